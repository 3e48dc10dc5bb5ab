#pragma once

// The goods packet import: a goods packet checked whole, then its challan lines, stock lines,
// pieces and master lists written into the shop database in one transaction, and the
// employees' photos written after it is committed.

#include "exchangefiles.h"

#include "platform/db/database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kv::hoexchange {

// A packet the shop does not take; the text is what the clerk is told.
class PacketRefused : public std::runtime_error
{
public:
    explicit PacketRefused(const QString &text)
        : std::runtime_error(text.toStdString())
        , m_text(text)
    {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

QString alreadyReceivedMessage(); // "Current data is allrady recived.try newer than existing data."

class PacketRows;

// One row of a packet table: its values, converted to what the shop columns take.
class PacketRow
{
public:
    const QVariant &at(int column) const;
    // The value, or a null one past the last column.
    QVariant value(int column) const;
    int size() const;
    // `count` values from `from`.
    QVariantList mid(int from, int count) const;

private:
    friend class PacketRows;
    PacketRow(const PacketRows &rows, size_t row)
        : m_rows(&rows)
        , m_row(row)
    {}
    const PacketRows *m_rows;
    size_t m_row;
};

// The rows of one packet table. A value that repeats (the challan, goods, style and day of
// every piece of a line) is kept once and shared by the rows that hold it.
class PacketRows
{
public:
    explicit PacketRows(int columns = 0)
        : m_columns(columns)
    {}
    size_t size() const { return m_columns ? m_cells.size() / size_t(m_columns) : 0; }
    bool empty() const { return m_cells.empty(); }
    int columns() const { return m_columns; }
    PacketRow operator[](size_t row) const { return PacketRow(*this, row); }

    // Building the rows: a new value, or the value the last one added is again.
    void addValue(QVariant value)
    {
        m_cells.push_back(quint32(m_values.size()));
        m_values.push_back(std::move(value));
    }
    void repeatValue(quint32 value) { m_cells.push_back(value); }
    quint32 lastValue() const { return quint32(m_values.size() - 1); }

private:
    friend class PacketRow;
    int m_columns;
    std::vector<quint32> m_cells; // a row's columns one after another: where its value is
    std::vector<QVariant> m_values;
};

inline const QVariant &PacketRow::at(int column) const
{
    return m_rows->m_values[m_rows->m_cells[m_row * size_t(m_rows->m_columns) + size_t(column)]];
}

// A goods packet read and checked: every table's rows, values converted to what the shop
// columns take, in the order the import writes them.
struct GoodsPacket
{
    std::map<QString, PacketRows> rows;
    const PacketRows &table(const QString &name) const;
};

// Reads every table of the packet: the eight tables must be there with their positions, and
// every number and date must read as one. Throws PacketRefused naming the table and row of
// the first fault, kv::db::DbError when the packet cannot be read at all.
GoodsPacket readGoodsPacket(kv::db::Database &packet);

struct ImportResult
{
    int challanLines = 0;
    int pieces = 0;
    int masterRows = 0;
    int photos = 0;
    // Photos that could not be written, the old file kept (the rows are stored): "<code>
    // (<name>)", and why the first of them could not.
    QStringList photoFailures;
    QString photoFailureReason;
    QStringList unreadablePhotos; // text photos that stand for no bytes: "<code> (<name>)"
    QStringList skippedPhotos;    // codes that cannot name a photo file: passed over
};

// Writes the packet into the shop in one transaction (nothing stays when any row fails),
// then the employees' photos into `imageFolder`. A piece already in the shop (same challan
// and barcode number) refuses the whole packet with alreadyReceivedMessage(). Throws
// PacketRefused or kv::db::DbError.
ImportResult importGoodsPacket(kv::db::Database &shop, const GoodsPacket &packet,
                               const QString &imageFolder);
// Reads and imports the packet open on `packet`.
ImportResult importGoodsPacket(kv::db::Database &shop, kv::db::Database &packet,
                               const QString &imageFolder);

// An employee code that may name a photo file: letters, digits, "_" and "-", 1 to 30.
bool isPhotoName(const QString &empCode);
// The bytes of a photo held as text, one character per byte: the byte's Windows-1252
// character, or the character of the byte's number (as a Latin-1 reading gives it), so every
// byte survives either way; nothing when a character stands for no byte. A photo held as
// bytes is taken as it is.
std::optional<QByteArray> photoBytes(const QVariant &photo);
// The text a head office writes for photo bytes (the inverse of photoBytes for text).
QString photoText(const QByteArray &bytes);

} // namespace kv::hoexchange
