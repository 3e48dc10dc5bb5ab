#pragma once

// A delivered list's file read as a stream (deliveredlists.h): its records one at a time, split
// as RFC 4180 writes them, and each value as the shop's tables keep a value of its column's
// kind. What is held is one piece of the file and the record being read, whatever the size of
// the file.

#include "platform/db/dialect.h"
#include "platform/db/nativestatement.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace kv::core {

// Why a file cannot be read, and where: its line (from 1; 0 the file as a whole) and the
// column to blame (from 1; 0 the line as a whole).
struct Refused
{
    int line = 0;
    int column = 0;
    QString why;
    QString columnName;
};

// The records of a CSV file: values separated by commas, a value in double quotes may hold
// commas, line breaks and quotes (doubled); a quote that opens a value must close it, and
// nothing but the separator or the line's end may follow the closing quote. A byte-order mark
// at the start is passed over; blank lines are passed over.
class CsvRecords
{
public:
    explicit CsvRecords(QIODevice &file);

    // The next record; false at the end of the file, or when it cannot be read (refusal()).
    bool next();
    const std::optional<Refused> &refusal() const { return m_refusal; }

    // The current record: the line it starts on, its values as the file holds them (bytes,
    // valid until the next call of next()).
    int line() const { return m_recordLine; }
    size_t size() const { return m_fields.size(); }
    std::string_view field(size_t i) const;
    // How much of the file is read, in bytes.
    qint64 bytesRead() const { return m_offset + qint64(m_pos); }

private:
    enum class Step { Record, More, Refused };
    Step split();
    bool fill();

    QIODevice &m_file;
    std::string m_buffer;
    size_t m_pos = 0; // where the next record starts in the buffer
    size_t m_end = 0; // the end of what the buffer holds
    qint64 m_offset = 0; // the file's bytes before the buffer's start
    bool m_eof = false;
    bool m_started = false;
    int m_line = 1; // the line the next record starts on
    int m_recordLine = 0;
    struct Span
    {
        size_t from = 0;
        size_t size = 0;
        bool own = false; // in m_own (a quoted value with doubled quotes), else in m_buffer
    };
    std::vector<Span> m_fields;
    std::string m_own;
    std::optional<Refused> m_refusal;
};

// The text of a value when it is UTF-8, or none.
std::optional<QString> utf8Text(std::string_view bytes);

// A value of a column of `kind` as the shop's tables keep it: `out` is set (its text in
// `bytes` itself or in `scratch`, which must then outlive it), or why the value is none of its
// kind is returned, naming the value. An empty value is no value (null), but in a text column,
// which keeps it as the empty text. Dates and times are given as their text ("2024-03-01",
// "14:05:00", "2024-03-01 14:05:00"), which the file keeps and a server reads as the value.
std::optional<QString> storedValue(kv::db::ColumnKind kind, std::string_view bytes,
                                   kv::db::StoredValue &out, std::string &scratch);

// Whether the value, trimmed, is empty.
bool blankValue(std::string_view bytes);
// The value as a key compares: trimmed, its case folded.
QString keyText(std::string_view bytes);
// Whether the value compares as a key exactly as the shop's tables compare it: ASCII without
// blanks around it, so that the tables' own comparison (letters' case aside) agrees with
// keyText's.
bool plainKey(std::string_view bytes);

} // namespace kv::core
