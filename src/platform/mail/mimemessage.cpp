// GMime (and GLib under it) first: its headers use names that Qt's keywords would take.
#include <gmime/gmime.h>

#include "mimemessage.h"

#include <mutex>

namespace kv::mail {

namespace {

void ensureInit()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

struct Collect
{
    std::vector<Attachment> *out;
};

void takePart(GMimeObject *, GMimeObject *part, gpointer data)
{
    if (!GMIME_IS_PART(part))
        return;
    GMimePart *p = GMIME_PART(part);
    const char *name = g_mime_part_get_filename(p);
    if (!name)
        return;
    GMimeDataWrapper *content = g_mime_part_get_content(p);
    if (!content)
        return;
    GMimeStream *mem = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, mem);
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(mem));
    Attachment a;
    a.fileName = QString::fromUtf8(name);
    a.content = QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
    static_cast<Collect *>(data)->out->push_back(std::move(a));
    g_object_unref(mem);
}

} // namespace

std::optional<MimeMessage> parseMessage(const QByteArray &raw)
{
    ensureInit();
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    g_object_unref(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    if (!message)
        return std::nullopt;
    MimeMessage out;
    if (const char *subject = g_mime_message_get_subject(message))
        out.subject = QString::fromUtf8(subject);
    Collect c {&out.attachments};
    g_mime_message_foreach(message, &takePart, &c);
    g_object_unref(message);
    return out;
}

} // namespace kv::mail
