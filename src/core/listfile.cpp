/*
 * Splits a comma-separated file into records and turns the bytes of their values into typed values
 * for a database column. CsvRecords keeps a sliding buffer: next() has split() cut one record out
 * of it and calls fill() whenever the record may go on past the bytes read so far. storedValue()
 * then reads common ASCII forms directly and leaves the rest to generalValue() and valueOf(), so
 * the quick and the general reading must agree on what they accept. A fault in the file's
 * structure ends the reading for good, while a refused value only gives back its reason.
 */
#include "listfile.h"

#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <cstring>
#include <variant>

namespace kv::core {

using kv::db::ColumnKind;
using kv::db::StoredValue;

namespace {

// The file is read in pieces of this size; a record longer than a piece makes it larger.
constexpr size_t kPiece = 64 * 1024;

bool lineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// The blanks QString::trimmed and QByteArray::trimmed take off an ASCII text.
bool asciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool ascii(std::string_view bytes)
{
    // Without the cast a signed char from 0x80 up would be negative and pass as ASCII.
    for (const char c : bytes)
        if ((unsigned char)c >= 0x80)
            return false;
    return true;
}

std::string_view asciiTrimmed(std::string_view v)
{
    while (!v.empty() && asciiBlank(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && asciiBlank(v.back()))
        v.remove_suffix(1);
    return v;
}

bool digits(std::string_view v)
{
    // No digits at all is a no: this is what turns down "5." and ".5" in storedValue(), where one
    // side of the point is empty.
    if (v.empty())
        return false;
    for (const char c : v)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The value without the one sign that may stand before it.
std::string_view unsignedPart(std::string_view v)
{
    return !v.empty() && (v.front() == '+' || v.front() == '-') ? v.substr(1) : v;
}

// The value as std::from_chars reads it: without a plus before it.
std::string_view withoutPlus(std::string_view v)
{
    return !v.empty() && v.front() == '+' ? v.substr(1) : v;
}

// Needs a short view that digits() has passed, as there is no check for overflow; the date reading
// gives it two or four digits.
int number(std::string_view v)
{
    int n = 0;
    for (const char c : v)
        n = n * 10 + (c - '0');
    return n;
}

StoredValue textValue(std::string_view bytes)
{
    StoredValue v;
    v.type = StoredValue::Type::Text;
    v.bytes = bytes;
    return v;
}

// A value of its column's kind, or why it is not one, from the value's text: every form the
// files may hold.
std::variant<QVariant, QString> valueOf(ColumnKind kind, const QString &raw)
{
    if (raw.contains(QChar(0)))
        return QStringLiteral("the value holds a NUL character");
    // Text and codes keep their blanks. For the other kinds blanks around the value do not count,
    // and a value of blanks alone is no value rather than a refusal.
    if (kind == ColumnKind::Text || kind == ColumnKind::Code)
        return QVariant(raw);
    const QString v = raw.trimmed();
    if (v.isEmpty())
        return QVariant();
    const QString shown = QLatin1Char('"') + raw + QLatin1Char('"');
    static const QRegularExpression whole(QStringLiteral("^[-+]?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    static const QRegularExpression amount(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]{1,4})?$"));
    switch (kind) {
    case ColumnKind::Integer: {
        bool ok = false;
        const int number = v.toInt(&ok);
        // Form and range are two tests: 2147483648 looks like a whole number but does not fit an
        // int.
        if (!whole.match(v).hasMatch() || !ok)
            return shown + QStringLiteral(" is not a whole number");
        return QVariant(number);
    }
    case ColumnKind::Number:
        if (!decimal.match(v).hasMatch() || !qIsFinite(v.toDouble()))
            return shown + QStringLiteral(" is not a number: write it with a point (2.5)");
        return QVariant(v.toDouble());
    case ColumnKind::Money: {
        if (!amount.match(v).hasMatch())
            return shown
                + QStringLiteral(" is not an amount: write it with a point, at most four "
                                 "decimals and no grouping (1250.50)");
        const std::optional<kv::Money> money = kv::Money::parse(v);
        if (!money || !money->fitsWholeDigits())
            return shown + QStringLiteral(" is too large an amount");
        return money->toVariant();
    }
    case ColumnKind::Date: {
        const QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return shown + QStringLiteral(" is not a date: write it as yyyy-mm-dd (2024-03-01)");
        return QVariant(d);
    }
    case ColumnKind::Time: {
        QTime t = QTime::fromString(v, QStringLiteral("HH:mm:ss"));
        // Seconds may be left out: "14:05" is read as 14:05:00.
        if (!t.isValid())
            t = QTime::fromString(v, QStringLiteral("HH:mm"));
        if (!t.isValid())
            return shown + QStringLiteral(" is not a time: write it as hh:mm:ss (14:05:00)");
        return QVariant(t);
    }
    case ColumnKind::DateTime: {
        QDateTime at = QDateTime::fromString(v, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A date alone stands for its midnight: "2024-03-01" becomes 2024-03-01 00:00:00.
        if (!at.isValid()) {
            const QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                at = QDateTime(d, QTime(0, 0));
        }
        if (!at.isValid())
            return shown
                + QStringLiteral(" is not a date and time: write it as yyyy-mm-dd hh:mm:ss");
        return QVariant(at);
    }
    case ColumnKind::YesNo:
        if (v == QLatin1String("0") || v == QLatin1String("1"))
            return QVariant(v.toInt());
        return shown + QStringLiteral(" is not 0 or 1");
    case ColumnKind::Text:
    case ColumnKind::Code:
        break;
    }
    return QVariant(raw);
}

// The value from its text, by the rules every form goes through.
std::optional<QString> generalValue(ColumnKind kind, const QString &raw, StoredValue &out,
                                    std::string &scratch)
{
    // What comes back is the reason for a refusal; nullopt means that `out` is set, be it to a
    // value or to none.
    const auto value = valueOf(kind, raw);
    if (const QString *why = std::get_if<QString>(&value))
        return *why;
    const QVariant &v = std::get<QVariant>(value);
    out = {};
    if (v.isNull())
        return std::nullopt;
    // Goes by the type valueOf() gave, not by the column's kind, so a YesNo value is stored as an
    // integer like any other int.
    switch (v.typeId()) {
    case QMetaType::Int:
        out.type = StoredValue::Type::Integer;
        out.integer = v.toInt();
        return std::nullopt;
    case QMetaType::Double:
        out.type = StoredValue::Type::Real;
        out.real = v.toDouble();
        return std::nullopt;
    case QMetaType::QString:
        scratch = v.toString().toUtf8().toStdString();
        break;
    default: {
        // A date or time in the one text form of its kind, as the file keeps it; a server
        // reads the same text as its value.
        static const kv::db::Dialect fileForms(kv::db::Engine::Sqlite);
        scratch = fileForms.storedForm(v).toString().toUtf8().toStdString();
        break;
    }
    }
    out = textValue(scratch);
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------- CsvRecords

CsvRecords::CsvRecords(QIODevice &file)
    : m_file(file)
{
}

// The view lies in m_buffer, or in m_own for a value that held doubled quotes. It holds only until
// the next call of next(), which may move the buffer and clears m_own. `i` must be below the
// number of fields.
std::string_view CsvRecords::field(size_t i) const
{
    const Span &s = m_fields[i];
    return std::string_view(s.own ? m_own : m_buffer).substr(s.from, s.size);
}

// False means a read error only. The end of the file sets m_eof and returns true, so that split()
// can still finish a last record without a line break.
bool CsvRecords::fill()
{
    // What is not split yet moves to the front, and the piece after it is read behind it.
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
        // m_offset counts the bytes that have left the buffer's front, so m_offset + m_pos is the
        // reader's place in the file.
        m_offset += qint64(m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    // Keeps at least half a piece free, so the read never asks for 0 bytes and mistakes the answer
    // for the end of the file. With 40000 bytes unsplit in a buffer of 65536 it doubles to 131072;
    // with 30000 it stays.
    if (m_end + kPiece / 2 > m_buffer.size())
        m_buffer.resize(std::max(kPiece, m_buffer.size() * 2));
    const qint64 got = m_file.read(m_buffer.data() + m_end, qint64(m_buffer.size() - m_end));
    if (got < 0) {
        m_refusal = Refused {0, 0, QStringLiteral("cannot be read: ") + m_file.errorString()};
        return false;
    }
    if (got == 0)
        m_eof = true;
    m_end += size_t(got);
    // The first read may bring fewer than three bytes, so the test for the UTF-8 byte order mark
    // waits for them or for the end. A mark left in would become part of the first value and hide
    // a quote that opens it.
    if (!m_started && (m_end >= 3 || m_eof)) {
        m_started = true;
        if (m_end >= 3 && std::memcmp(m_buffer.data(), "\xEF\xBB\xBF", 3) == 0)
            m_pos = 3;
    }
    return true;
}

bool CsvRecords::next()
{
    // A refusal stays: after one, each further call returns false without reading on.
    if (m_refusal)
        return false;
    for (;;) {
        if (!m_started || (m_pos == m_end && !m_eof)) {
            if (!fill())
                return false;
            continue;
        }
        if (m_pos == m_end)
            return false;
        switch (split()) {
        // split() has left m_pos and m_line alone, so once there are more bytes the same record is
        // split again from its start.
        case Step::More:
            if (!fill())
                return false;
            continue;
        case Step::Refused:
            return false;
        case Step::Record:
            break;
        }
        // A quoted empty value alone on its line counts as blank too; a line with just a comma has
        // two fields and is a record.
        if (m_fields.size() == 1 && asciiTrimmed(field(0)).empty())
            continue; // a blank line
        return true;
    }
}

// Splits the record that starts at m_pos, or asks for more of the file when it may go on past
// what the buffer holds.
CsvRecords::Step CsvRecords::split()
{
    const char *b = m_buffer.data();
    const size_t n = m_end;
    // Position and line are worked on as copies and written back only when the record is complete;
    // returning More halfway therefore loses nothing.
    size_t i = m_pos;
    int line = m_line;
    m_fields.clear();
    m_own.clear();
    // The value at fault is not in m_fields yet, hence the + 1: with two values split, the refusal
    // names the third.
    const auto refuse = [&](int at, QString why) {
        m_refusal = Refused {at, int(m_fields.size()) + 1, std::move(why), {}};
        return Step::Refused;
    };
    for (;;) {
        Span span;
        if (i < n && b[i] == '"') {
            const int opened = line;
            ++i;
            size_t from = i;
            bool closed = false;
            bool doubled = false;
            const size_t ownFrom = m_own.size();
            while (i < n) {
                const char c = b[i];
                if (c == '"') {
                    // A quote as the last byte read may close the value or be the first of a
                    // doubled pair; only the next byte tells.
                    if (i + 1 == n && !m_eof)
                        return Step::More;
                    if (i + 1 < n && b[i + 1] == '"') {
                        // Copies up to and including the first quote of the pair and skips the
                        // second. For "a""b" this appends a" here and b after the loop, which
                        // gives a"b.
                        m_own.append(b + from, i + 1 - from);
                        doubled = true;
                        i += 2;
                        from = i;
                        continue;
                    }
                    closed = true;
                    break;
                }
                if (c == '\n') {
                    ++line;
                } else if (c == '\r') {
                    // The two bytes \r\n are one line end, counted at the \n; a \r by itself
                    // counts here.
                    if (i + 1 == n && !m_eof)
                        return Step::More;
                    if (!(i + 1 < n && b[i + 1] == '\n'))
                        ++line;
                }
                ++i;
            }
            // A missing closing quote shows only at the end of the file, after the rest has been
            // read into the buffer, so the refusal names the line where the value was opened.
            if (!closed) {
                if (!m_eof)
                    return Step::More;
                return refuse(opened, QStringLiteral("a value opened with \" is not closed"));
            }
            if (doubled) {
                m_own.append(b + from, i - from);
                // Offsets, not pointers, because m_own may be moved in memory when a later value
                // is appended.
                span = {ownFrom, m_own.size() - ownFrom, true};
            } else {
                span = {from, i - from, false};
            }
            ++i; // the closing quote
            if (i == n && !m_eof)
                return Step::More;
            if (i < n && b[i] != ',' && !lineEnd(b[i]))
                return refuse(line, QStringLiteral("text follows the closing \" of a value"));
        } else {
            // A quote that does not come first is an ordinary character: 5" pipe is kept as it is
            // written.
            const size_t from = i;
            while (i < n && b[i] != ',' && !lineEnd(b[i]))
                ++i;
            if (i == n && !m_eof)
                return Step::More;
            span = {from, i - from, false};
        }
        m_fields.push_back(span);
        // Going round again after a comma gives the value behind it even when nothing follows:
        // "a,b," has three fields, the last one empty.
        if (i < n && b[i] == ',') {
            ++i;
            continue;
        }
        if (i < n) {
            if (b[i] == '\r') {
                // Ending the record at a \r whose \n is not read yet would leave that \n to count
                // as one more line.
                if (i + 1 == n && !m_eof)
                    return Step::More;
                if (i + 1 < n && b[i + 1] == '\n')
                    ++i;
            }
            ++i;
            ++line;
        }
        break;
    }
    // Takes the line the record began on before m_line moves to the next record's; the two differ
    // by more than one when a quoted value holds line breaks.
    m_recordLine = m_line;
    m_line = line;
    m_pos = i;
    return Step::Record;
}

// ---------------------------------------------------------------- values

std::optional<QString> utf8Text(std::string_view bytes)
{
    // Stateless makes a character cut off at the end an error instead of something kept for a
    // following call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> storedValue(ColumnKind kind, std::string_view bytes, StoredValue &out,
                                   std::string &scratch)
{
    // Other bytes need the general way even for numbers and dates, since QString::trimmed also
    // takes off blanks beyond ASCII, such as a no-break space.
    if (!ascii(bytes)) {
        const auto text = utf8Text(bytes);
        if (!text)
            return QStringLiteral("the value is not UTF-8 text");
        return generalValue(kind, *text, out, scratch);
    }
    // ASCII, the common case, read where it lies: what the rules above take, taken the same.
    if (bytes.find('\0') != std::string_view::npos)
        return QStringLiteral("the value holds a NUL character");
    if (kind == ColumnKind::Text || kind == ColumnKind::Code) {
        out = textValue(bytes);
        return std::nullopt;
    }
    const std::string_view v = asciiTrimmed(bytes);
    if (v.empty()) {
        out = {};
        return std::nullopt;
    }
    // A quick reading that fails refuses nothing: it breaks out to generalValue(), which decides
    // and words the refusal. Kinds without a case here, such as Money and Time, go there directly.
    switch (kind) {
    case ColumnKind::Integer:
        if (digits(unsignedPart(v))) {
            // std::from_chars takes a minus but no plus, so "+12" is read as 12 only once the sign
            // is off.
            const std::string_view d = withoutPlus(v);
            int n = 0;
            const auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), n);
            if (ec == std::errc() && end == d.data() + d.size()) {
                out = {};
                out.type = StoredValue::Type::Integer;
                out.integer = n;
                return std::nullopt;
            }
        }
        break;
    case ColumnKind::Number: {
        const std::string_view u = unsignedPart(v);
        const size_t point = u.find('.');
        if (digits(u.substr(0, point))
            && (point == std::string_view::npos || digits(u.substr(point + 1)))) {
            const std::string_view d = withoutPlus(v);
            double x = 0;
            const auto [end, ec] = std::from_chars(d.data(), d.data() + d.size(), x);
            if (ec == std::errc() && end == d.data() + d.size() && std::isfinite(x)) {
                out = {};
                out.type = StoredValue::Type::Real;
                out.real = x;
                return std::nullopt;
            }
        }
        break;
    }
    // The length is tested first because substr throws past the end of a shorter value. 2024-02-30
    // has the form but is no day, and a year that starts with 0 is left to the general reading.
    case ColumnKind::Date:
        // yyyy-mm-dd of a day there is: kept as it is written, the one form of a date.
        if (v.size() == 10 && v[4] == '-' && v[7] == '-' && digits(v.substr(0, 4))
            && digits(v.substr(5, 2)) && digits(v.substr(8, 2))
            && QDate(number(v.substr(0, 4)), number(v.substr(5, 2)), number(v.substr(8, 2)))
                   .isValid()
            && v[0] != '0') {
            out = textValue(v);
            return std::nullopt;
        }
        break;
    case ColumnKind::YesNo:
        if (v == "0" || v == "1") {
            out = {};
            out.type = StoredValue::Type::Integer;
            out.integer = v == "1" ? 1 : 0;
            return std::nullopt;
        }
        break;
    default:
        break;
    }
    // Latin-1 is exact here, as the bytes are known to be ASCII. They go on untrimmed, so a
    // refusal shows the value as the file has it.
    return generalValue(kind, QString::fromLatin1(bytes.data(), qsizetype(bytes.size())), out,
                        scratch);
}

bool blankValue(std::string_view bytes)
{
    if (ascii(bytes))
        return asciiTrimmed(bytes).empty();
    // Bytes that are not UTF-8 count as blank here, while storedValue() refuses them with a
    // reason.
    const auto text = utf8Text(bytes);
    return !text || text->trimmed().isEmpty();
}

// Keys that differ only in case or in blanks around them come out the same: " Ab1" and "AB1" both
// give "ab1". Bytes that are not UTF-8 give an empty key.
QString keyText(std::string_view bytes)
{
    return utf8Text(bytes).value_or(QString()).trimmed().toCaseFolded();
}

// True for a key that keyText() could change only by making its capitals small; an empty key is
// not plain.
bool plainKey(std::string_view bytes)
{
    return ascii(bytes) && !bytes.empty() && !asciiBlank(bytes.front())
        && !asciiBlank(bytes.back());
}

} // namespace kv::core
