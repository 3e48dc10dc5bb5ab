// The cursor on the embedded database: its own statement stepped, each column of the current
// row read where the engine keeps it, with no QVariant and no allocation on the way; a value
// of another form than the read asks for is read as Database::query()'s value converts it.

#include "cursor.h"

#include "storedtime.h"

#include <sqlite3.h>

#include <limits>

namespace kv::db {

// Moves values between the cursor and SQLite by the form each value has in its own row, since one
// SQLite column can hold an integer in one row and a text in the next. A typed read looks at that
// form, returns the forms it handles directly and sends the rest through value(c) and its QVariant
// conversion, or keptUtf8() for UTF-8. bindOnFile() goes the other way, picking the form to bind
// from the QVariant's type. Reads need a current row, and what they point to in SQLite's memory
// ends with the next step.
sqlite3_value *Cursor::fileValue(int c) const
{
    // One call into the connection for the column; its value is then read in place, without
    // taking the connection's lock again for each part (a statement serves only its
    // connection's thread).
    return sqlite3_column_value(m_fileStatement, c);
}

// Does not restart the statement itself: bind(int, const QVariant &) has done so before calling
// it.
void Cursor::bindOnFile(int parameter, const QVariant &stored)
{
    // Tested before the type, so a null QVariant of a number type is bound as null and not as 0.
    if (stored.isNull()) {
        m_native->bind(parameter, StoredValue {});
        return;
    }
    switch (stored.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        m_native->bind(parameter, stored.toLongLong());
        return;
    case QMetaType::ULongLong: {
        const qulonglong n = stored.toULongLong();
        // SQLite's integers are signed 64-bit: 9223372036854775807 is still bound as an integer,
        // while 9223372036854775808 becomes a real, which may round the larger values.
        if (n > qulonglong(std::numeric_limits<qint64>::max()))
            m_native->bind(parameter, StoredValue {StoredValue::Type::Real, 0, double(n), {}});
        else
            m_native->bind(parameter, qint64(n));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        m_native->bind(parameter, StoredValue {StoredValue::Type::Real, 0, stored.toDouble(), {}});
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        m_native->bind(parameter, StoredValue {StoredValue::Type::Blob, 0, 0,
                                               std::string_view(bytes.constData(), size_t(bytes.size()))});
        return;
    }
    default:
        // Goes to the QString overload, which refuses a text holding a NUL character and sends a
        // null text back here as a null QVariant, where the first test ends it.
        bind(parameter, stored.toString());
    }
}

bool Cursor::fileIsNull(int c) const
{
    // An empty text or a zero is not null; asking for the type converts nothing.
    return sqlite3_column_type(m_fileStatement, c) == SQLITE_NULL;
}

qint64 Cursor::fileInteger(int c) const
{
    sqlite3_value *v = fileValue(c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_NULL:
        return 0;
    default:
        // SQLite's own conversion would read the text "12abc" as 12, where QVariant gives 0, so
        // other forms are not left to SQLite.
        return value(c).toLongLong();
    }
}

std::int32_t Cursor::fileInt32(int c) const
{
    sqlite3_value *v = fileValue(c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        // 2147483647 is returned here; 2147483648 does not fit and is left to QVariant's toInt()
        // below.
        if (const qint64 n = sqlite3_value_int64(v); fitsInt32(n))
            return std::int32_t(n);
        break;
    case SQLITE_NULL:
        return 0;
    default:
        break;
    }
    return value(c).toInt();
}

double Cursor::fileReal(int c) const
{
    sqlite3_value *v = fileValue(c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_INTEGER:
        // Whole numbers above 2^53 may round: 9007199254740993 reads as 9007199254740992.
        return double(sqlite3_value_int64(v));
    case SQLITE_NULL:
        return 0;
    default:
        return value(c).toDouble();
    }
}

// A null gives a default Money. An integer goes to Money::whole(), not fromUnits(), as
// serverMoney() does for its integer columns.
kv::Money Cursor::fileMoney(int c) const
{
    sqlite3_value *v = fileValue(c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return kv::Money::whole(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return kv::Money::fromDouble(sqlite3_value_double(v));
    default:
        return kv::Money::fromVariant(value(c));
    }
}

QString Cursor::fileText(int c) const
{
    sqlite3_value *v = fileValue(c);
    // Asking SQLite for the text of a number would convert the value in place and could change the
    // type later reads see, so other forms go through value(c).
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        // The length is passed, so the text is not cut at a NUL character inside it.
        return QString::fromUtf8(text, qsizetype(sqlite3_value_bytes(v)));
    }
    return value(c).toString();
}

QDate Cursor::fileDate(int c) const
{
    sqlite3_value *v = fileValue(c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        if (const QDate d = isoDay(std::string_view(text, size_t(sqlite3_value_bytes(v))));
            d.isValid())
            return d;
        // A text that isoDay() does not take as a valid day is not given up but tried again by
        // readDate().
        break;
    }
    default:
        break;
    }
    return readDate(value(c));
}

std::string_view Cursor::fileUtf8(int c) const
{
    sqlite3_value *v = fileValue(c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(v));
        // The view points into SQLite's own memory without a copy. An empty text and a null both
        // have length 0, so isNull() is needed to tell them apart.
        return std::string_view(text, size_t(sqlite3_value_bytes(v)));
    }
    case SQLITE_NULL:
        return {};
    default:
        break;
    }
    // A number has no text of its own in the row, so 42 is written as "42" into this column's
    // string in m_texts.
    return keptUtf8(c);
}

// Answers for the current row's value, not for the column's declared type, so it can change from
// row to row.
StoredValue::Type Cursor::fileKind(int c) const
{
    switch (sqlite3_column_type(m_fileStatement, c)) {
    case SQLITE_INTEGER:
        return StoredValue::Type::Integer;
    case SQLITE_FLOAT:
        return StoredValue::Type::Real;
    case SQLITE_TEXT:
        return StoredValue::Type::Text;
    case SQLITE_BLOB:
        return StoredValue::Type::Blob;
    default:
        return StoredValue::Type::Null;
    }
}

} // namespace kv::db
