#pragma once

// A mail as the program reads it: its subject (encoded words decoded) and its attachments'
// names and contents (transfer encodings undone), parsed by GMime.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace kv::mail {

struct Attachment
{
    QString fileName; // as the sender named it; never a path to write to as it is
    QByteArray content;
};

struct MimeMessage
{
    QString subject;
    QString from;
    QString to;
    QByteArray text; // the first plain-text part without a file name, decoded

    std::vector<Attachment> attachments;
};

// Nothing when the bytes are not a mail.
std::optional<MimeMessage> parseMessage(const QByteArray &raw);

} // namespace kv::mail
