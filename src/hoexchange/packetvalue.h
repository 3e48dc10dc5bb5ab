#pragma once

// A value as a packet keeps it. The pull writes the head office's rows into the goods
// packet, the send the shop's rows into the send packet; the readers at each end expect
// their own forms:
//
//   packet  date          date and time                               time of day  numbers
//   Pulled  "2024-03-05"  "2024-03-05T14:30:00"                       as it came   as they came
//   Sent    "2024-03-05"  "2024-03-05 14:30:00" (a file's text as kept) "14:30:00"  typed
//
// Texts are texts in both; a value that does not read as its kind is written as its text.
// Inline: both writers call it once a value.

#include "platform/db/dialect.h"
#include "platform/db/storedtime.h"

#include <QVariant>

namespace kv::hoexchange {

enum class PacketForm {
    Pulled, // the goods packet, from the head office's rows
    Sent    // the send packet, from the shop's rows
};

inline QVariant packetValue(const QVariant &v, kv::db::ColumnKind kind, PacketForm form)
{
    using K = kv::db::ColumnKind;
    const bool sent = form == PacketForm::Sent;
    if (v.isNull())
        return sent ? v : QVariant();
    switch (kind) {
    case K::Date: {
        const QDate d = kv::db::readDate(v);
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(v.toString());
    }
    case K::DateTime: {
        if (sent) {
            // The server's date and time in the head office's form; a file's text as it is kept
            // (a midnight one is its date alone).
            if (v.typeId() == QMetaType::QDateTime)
                return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return v.toString();
        }
        const QDateTime dt = kv::db::readDateTime(v);
        return dt.isValid() ? QVariant(dt.toString(Qt::ISODate)) : QVariant(v.toString());
    }
    case K::Time:
        if (!sent)
            return v;
        if (const QTime t = kv::db::readTime(v); t.isValid())
            return t.toString(QStringLiteral("HH:mm:ss"));
        return v.toString();
    case K::Text:
    case K::Code:
        return v.toString();
    case K::Number:
    case K::Money:
        return sent ? QVariant(v.toDouble()) : v;
    case K::Integer:
    case K::YesNo:
        return sent ? QVariant(v.toLongLong()) : v;
    }
    return sent ? QVariant(v.toString()) : v;
}

} // namespace kv::hoexchange
