// GMime (and GLib under it) first: its headers use names that Qt's keywords would take.
#include <gmime/gmime.h>

// GMime's functions (and GObject's under them) are named here, loaded with the library on first
// use.
#include "platform/lazylib.h"

#define KV_GMIME(name) KV_LAZY("libgmime-3.0.so.0", name)
#define g_mime_content_type_is_type KV_GMIME(g_mime_content_type_is_type)
#define g_mime_data_wrapper_write_to_stream KV_GMIME(g_mime_data_wrapper_write_to_stream)
#define g_mime_init KV_GMIME(g_mime_init)
#define g_mime_message_foreach KV_GMIME(g_mime_message_foreach)
#define g_mime_message_get_subject KV_GMIME(g_mime_message_get_subject)
#define g_mime_object_get_content_type KV_GMIME(g_mime_object_get_content_type)
#define g_mime_object_get_header KV_GMIME(g_mime_object_get_header)
// The get_type functions are not called by name below: the cast and check macros, such as
// GMIME_PART and GMIME_IS_PART, expand to them.
#define g_mime_object_get_type KV_GMIME(g_mime_object_get_type)
#define g_mime_parser_construct_message KV_GMIME(g_mime_parser_construct_message)
#define g_mime_parser_new_with_stream KV_GMIME(g_mime_parser_new_with_stream)
#define g_mime_part_get_content KV_GMIME(g_mime_part_get_content)
#define g_mime_part_get_filename KV_GMIME(g_mime_part_get_filename)
#define g_mime_part_get_type KV_GMIME(g_mime_part_get_type)
#define g_mime_stream_mem_get_byte_array KV_GMIME(g_mime_stream_mem_get_byte_array)
#define g_mime_stream_mem_get_type KV_GMIME(g_mime_stream_mem_get_type)
#define g_mime_stream_mem_new KV_GMIME(g_mime_stream_mem_new)
#define g_mime_stream_mem_new_with_buffer KV_GMIME(g_mime_stream_mem_new_with_buffer)
// GObject's functions are found through GMime's handle, because dlsym also searches the libraries
// that one depends on.
#define g_object_unref KV_GMIME(g_object_unref)
#define g_type_check_instance_cast KV_GMIME(g_type_check_instance_cast)
#define g_type_check_instance_is_a KV_GMIME(g_type_check_instance_is_a)

#include "mimemessage.h"

#include <mutex>

namespace kv::mail {

namespace {

void ensureInit()
{
    // GMime must be initialised before its other calls. If loading the library throws, the flag
    // stays unset and the next mail tries again.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

struct Collect
{
    // Borrowed: it points at the result on parseMessage's stack, valid while the parts are being
    // visited.
    MimeMessage *out;
};

QByteArray decodedContent(GMimePart *p)
{
    GMimeDataWrapper *content = g_mime_part_get_content(p);
    if (!content)
        return {};
    GMimeStream *mem = g_mime_stream_mem_new();
    // Writing the wrapper out undoes the transfer encoding (base64, quoted-printable); the
    // characters stay in the part's own charset.
    g_mime_data_wrapper_write_to_stream(content, mem);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    // The bytes belong to the memory stream, so they are copied before it is released.
    QByteArray out(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    g_object_unref(mem);
    return out;
}

// Called for each object in the mail's tree. Multipart containers are passed over here, as their
// children come in calls of their own.
void takePart(GMimeObject *, GMimeObject *part, gpointer data)
{
    if (!GMIME_IS_PART(part))
        return;
    GMimePart *p = GMIME_PART(part);
    MimeMessage *out = static_cast<Collect *>(data)->out;
    const char *name = g_mime_part_get_filename(p);
    // The file name decides: a named part is an attachment even when it is plain text.
    if (!name) {
        GMimeContentType *type = g_mime_object_get_content_type(part);
        // Testing for empty text keeps the first part that had any; an empty one leaves room for
        // the next.
        if (out->text.isEmpty() && type && g_mime_content_type_is_type(type, "text", "plain"))
            out->text = decodedContent(p);
        return;
    }
    // A named part without content is left out rather than listed as an empty attachment.
    if (!g_mime_part_get_content(p))
        return;
    Attachment a;
    a.fileName = QString::fromUtf8(name);
    a.content = decodedContent(p);
    out->attachments.push_back(std::move(a));
}

QString header(GMimeMessage *message, const char *name)
{
    const char *value = g_mime_object_get_header(GMIME_OBJECT(message), name);
    return value ? QString::fromUtf8(value).trimmed() : QString();
}

} // namespace

std::optional<MimeMessage> parseMessage(const QByteArray &raw)
{
    ensureInit();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    // The parser holds its own reference to the stream, so this one can go at once.
    g_object_unref(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (!message)
        return std::nullopt;
    MimeMessage out;
    if (const char *subject = g_mime_message_get_subject(message))
        out.subject = QString::fromUtf8(subject);
    out.from = header(message, "From");
    out.to = header(message, "To");
    Collect c {&out};
    g_mime_message_foreach(message, &takePart, &c);
    // Everything in the result is a copy by now, so nothing in it depends on the message.
    g_object_unref(message);
    return out;
}

} // namespace kv::mail
