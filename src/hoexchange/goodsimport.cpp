#include "goodsimport.h"

#include "core/schema.h"

#include "platform/db/cursor.h"
#include "platform/db/retry.h"
#include "platform/db/rownumbers.h"
#include "platform/db/rowinserter.h"
#include "platform/db/storedtime.h"
#include "platform/db/worklocks.h"
#include "platform/money.h"
#include "platform/outsidewords.h"
#include "platform/privatefiles.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>
#include <string>
#include <map>
#include <tuple>
#include <utility>

namespace kv::hoexchange {

using K = kv::db::ColumnKind;

QString alreadyReceivedMessage()
{
    return QStringLiteral("Current data is allrady recived.try newer than existing data.");
}

QVariant PacketRow::value(int column) const
{
    return column >= 0 && column < size() ? at(column) : QVariant();
}

int PacketRow::size() const
{
    return m_rows->m_columns;
}

QVariantList PacketRow::mid(int from, int count) const
{
    QVariantList values;
    values.reserve(count);
    for (int c = from; c < from + count && c < size(); ++c)
        values << at(c);
    return values;
}

const PacketRows &GoodsPacket::table(const QString &name) const
{
    static const PacketRows none;
    const auto it = rows.find(name);
    return it == rows.end() ? none : it->second;
}

namespace {

// ---------------------------------------------------------------- Windows-1252

// Code points of the bytes 0x80 to 0x9F; the five bytes the code page leaves free map onto
// the control characters of the same number, as Windows reads them.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte a character of a text photo stands for: the Windows-1252 character of the byte,
// or the character of the same number (a head office that wrote the bytes as Latin-1); -1
// for a character that stands for no byte.
int photoByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u <= 0xFF)
        return u;
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == u)
            return 0x80 + i;
    return -1;
}

// ---------------------------------------------------------------- reading

// A text value as read (a null one reads as no text), without going through a conversion.
QString textOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString *>(v.constData());
    return v.toString();
}

QString asText(const QVariant &v)
{
    return textOf(v).trimmed();
}

// The dates of one packet as read: a packet repeats a few dates (the challan's day) over
// every piece, and a date and time read as local time costs far more than a look-up.
class DateReader
{
public:
    // `text` is the trimmed text of a date column; the date and time it reads as.
    QDateTime dateTime(const QString &text)
    {
        const auto it = m_read.constFind(text);
        if (it != m_read.cend())
            return it.value();
        const QDateTime dt = kv::db::readDateTime(text);
        if (m_read.size() < 4096)
            m_read.insert(text, dt);
        return dt;
    }
    // The day a date column holds: a plain "yyyy-MM-dd" needs no time of day.
    QDate date(const QString &text)
    {
        if (text.size() == 10)
            if (const QDate d = kv::db::readDate(text); d.isValid())
                return d;
        const QDateTime dt = dateTime(text);
        return dt.isValid() ? dt.date() : QDate();
    }

private:
    QHash<QString, QDateTime> m_read;
};

// The value as the shop column takes it; false when it does not read as one.
bool convert(const QVariant &in, const PacketColumn &c, QVariant &out, DateReader &dates)
{
    out = QVariant();
    if (in.isNull())
        return true;
    if (c.blob) {
        out = in;
        return true;
    }
    switch (c.kind) {
    case K::Text:
    case K::Code:
        out = in.typeId() == QMetaType::QString ? in : QVariant(in.toString());
        return true;
    case K::Integer:
    case K::YesNo: {
        if (in.typeId() == QMetaType::LongLong) {
            out = in;
            return true;
        }
        const QString s = asText(in);
        if (s.isEmpty())
            return true;
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (!ok) {
            const double d = s.toDouble(&ok);
            if (!ok || d != double(qlonglong(d)))
                return false;
            out = qlonglong(d);
            return true;
        }
        out = n;
        return true;
    }
    case K::Number:
    case K::Money: {
        // A number the packet holds as one reads as its text would.
        if (in.typeId() == QMetaType::Double || in.typeId() == QMetaType::LongLong) {
            out = in.toDouble();
            return true;
        }
        const QString s = asText(in);
        if (s.isEmpty())
            return true;
        bool ok = false;
        const double d = s.toDouble(&ok);
        out = d;
        return ok;
    }
    case K::Date:
    case K::DateTime: {
        if (in.typeId() == QMetaType::QDateTime || in.typeId() == QMetaType::QDate) {
            const QDateTime dt = kv::db::readDateTime(in);
            if (!dt.isValid())
                return false;
            out = c.kind == K::Date ? QVariant(dt.date()) : QVariant(dt);
            return true;
        }
        const QString s = asText(in);
        if (s.isEmpty())
            return true;
        if (c.kind == K::Date) {
            const QDate d = dates.date(s);
            out = d;
            return d.isValid();
        }
        const QDateTime dt = dates.dateTime(s);
        out = dt;
        return dt.isValid();
    }
    case K::Time: {
        const QString s = asText(in);
        if (s.isEmpty())
            return true;
        QTime t = kv::db::readTime(s);
        if (!t.isValid())
            t = kv::db::readDateTime(in).time(); // a time kept with a date before it
        out = t;
        return t.isValid();
    }
    }
    return false;
}

// A column's value in the row before, as the packet file holds it, and what it was
// converted to. The same value (same type, and the same text or number) takes that
// conversion again; bytes are always converted anew.
class LastValue
{
public:
    bool sameAs(const kv::db::StoredValue &v) const
    {
        using T = kv::db::StoredValue::Type;
        if (!m_read || v.type != m_type)
            return false;
        switch (v.type) {
        case T::Null:
            return true;
        case T::Integer:
            return v.integer == m_integer;
        case T::Real:
            // The same bits: 0.0 and -0.0 stay apart.
            return std::memcmp(&v.real, &m_real, sizeof m_real) == 0;
        case T::Text:
            return v.bytes == m_bytes;
        case T::Blob:
            return false;
        }
        return false;
    }
    void keep(const kv::db::StoredValue &v, quint32 converted)
    {
        m_type = v.type;
        m_integer = v.integer;
        m_real = v.real;
        if (v.type == kv::db::StoredValue::Type::Text)
            m_bytes.assign(v.bytes);
        m_converted = converted;
        m_read = true;
    }
    // Where the rows keep what it was converted to.
    quint32 converted() const { return m_converted; }

private:
    kv::db::StoredValue::Type m_type = kv::db::StoredValue::Type::Null;
    qint64 m_integer = 0;
    double m_real = 0;
    std::string m_bytes;
    quint32 m_converted = 0;
    bool m_read = false;
};

QString kindWord(K kind)
{
    switch (kind) {
    case K::Date:
    case K::DateTime:
        return QStringLiteral("a date");
    case K::Time:
        return QStringLiteral("a time");
    default:
        return QStringLiteral("a number");
    }
}

// A value of the packet as a message quotes it.
QString quoted(const QString &value)
{
    return kv::outsideWords(value, kv::kOutsideValueShown);
}

QString damaged(const QString &detail)
{
    return QStringLiteral("The received packet is damaged (%1).").arg(detail);
}

// ---------------------------------------------------------------- writing

QStringList shopColumns(const QString &table)
{
    QStringList names;
    for (const kv::core::ColumnDef &c : kv::core::findTable(table)->columns)
        names << QLatin1String(c.name);
    return names;
}

// A piece of the packet already in the shop (same challan and barcode number) refuses the
// packet. The shop's pieces of the packet's challans are few or none, and found by index.
void refuseKnownPieces(kv::db::Database &shop, const PacketRows &pieces)
{
    QSet<QString> challans;
    for (size_t i = 0; i < pieces.size(); ++i)
        challans.insert(pieces[i].at(0).toString());
    const QVariantList wantedChallans(challans.cbegin(), challans.cend());
    constexpr qsizetype perQuery = 500;
    QSet<QString> known;
    for (qsizetype start = 0; start < wantedChallans.size(); start += perQuery) {
        const QVariantList some = wantedChallans.mid(start, perQuery);
        const QString sql = QStringLiteral("SELECT Billno, Barcodenum FROM Barcode WHERE Billno IN (%1)")
                                .arg(QStringList(some.size(), QStringLiteral("?")).join(u','));
        for (kv::db::RecordSet r = shop.query(sql, some); !r.eof(); r.moveNext())
            known.insert(r.field(0).toString().toLower() + QChar(0x1F)
                         + r.field(1).toString().toLower());
    }
    if (known.isEmpty())
        return;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const PacketRow p = pieces[i];
        if (known.contains(p.at(0).toString().toLower() + QChar(0x1F) + p.at(2).toString().toLower()))
            throw PacketRefused(alreadyReceivedMessage());
    }
}

// The goods' values a shop can sell from, checked before anything is written: each piece
// numbered and listed once, its price an amount not below 0, each challan line's quantity not
// below 0 and equal to the pieces the packet lists for it (same challan, goods, style and
// price). A packet that fails is refused as damaged, naming the table and the row.
void checkGoodsValues(const GoodsPacket &packet)
{
    const PacketRows &lines = packet.table(QStringLiteral("ReceiveProduct"));
    const PacketRows &pieces = packet.table(QStringLiteral("Barcode"));
    auto refuse = [](const QString &table, size_t row, const QString &what) {
        throw PacketRefused(
            damaged(QStringLiteral("table %1, row %2: %3").arg(table).arg(row + 1).arg(what)));
    };
    using LineKey = std::tuple<QString, QString, QString, kv::Money>;
    std::map<LineKey, qint64> piecesOfLine;
    QSet<std::pair<QString, QString>> seen; // challan and piece number, in small letters
    seen.reserve(qsizetype(pieces.size()));
    // The pieces of one challan line come one after another: the line they count for is
    // worked out again only when the challan, goods, style or price text changes.
    QString challan, challanKey, pid, style, priceText;
    std::optional<kv::Money> price;
    qint64 *count = nullptr;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const PacketRow p = pieces[i];
        const QString pieceChallan = textOf(p.at(0));
        if (!count || pieceChallan != challan) {
            challan = pieceChallan;
            challanKey = challan.toLower();
            count = nullptr;
        }
        // A piece without a number cannot be sold: the till offers it and finds no such piece.
        if (asText(p.at(2)).isEmpty())
            refuse(QStringLiteral("Barcode"), i, QStringLiteral("Barcodenum is empty"));
        const qsizetype before = seen.size();
        seen.insert({challanKey, textOf(p.at(2)).toLower()});
        if (seen.size() == before)
            refuse(QStringLiteral("Barcode"), i,
                   QStringLiteral("piece %1 of challan %2 is listed twice")
                       .arg(quoted(p.at(2).toString()), quoted(p.at(0).toString())));
        const QString piecePrice = asText(p.at(3));
        if (!count || piecePrice != priceText || textOf(p.at(1)) != pid || textOf(p.at(4)) != style) {
            priceText = piecePrice;
            price = kv::Money::parse(priceText);
            if (!priceText.isEmpty() && !price)
                refuse(QStringLiteral("Barcode"), i,
                       QStringLiteral("Unitprice \"%1\" is not an amount").arg(quoted(priceText)));
            if (price && *price < kv::Money())
                refuse(QStringLiteral("Barcode"), i,
                       QStringLiteral("Unitprice %1 is below 0").arg(quoted(priceText)));
            pid = textOf(p.at(1));
            style = textOf(p.at(4));
            count = &piecesOfLine[{challanKey, pid, style, price.value_or(kv::Money())}];
        }
        ++*count;
    }
    std::map<LineKey, std::pair<size_t, qint64>> lineQuantity; // first row, quantity
    for (size_t i = 0; i < lines.size(); ++i) {
        const PacketRow l = lines[i];
        const qint64 quantity = l.at(2).toLongLong();
        if (quantity < 0)
            refuse(QStringLiteral("ReceiveProduct"), i,
                   QStringLiteral("Quantity %1 is below 0").arg(quantity));
        const LineKey key {l.at(0).toString().toLower(), l.at(1).toString(), l.at(5).toString(),
                           l.at(3).isNull() ? kv::Money() : kv::Money::fromDouble(l.at(3).toDouble())};
        auto [it, added] = lineQuantity.try_emplace(key, i, 0);
        it->second.second += quantity;
    }
    for (const auto &[key, line] : lineQuantity) {
        const auto found = piecesOfLine.find(key);
        const qint64 listed = found == piecesOfLine.end() ? 0 : found->second;
        if (listed != line.second)
            refuse(QStringLiteral("ReceiveProduct"), line.first,
                   QStringLiteral("Quantity %1, but %2 pieces listed").arg(line.second).arg(listed));
    }
}

int writeMasterList(kv::db::Database &shop, const PacketTable &m, const PacketRows &rows)
{
    const QStringList cols = shopColumns(m.name);
    const kv::db::Dialect &d = shop.dialect();
    QStringList sets;
    for (int i = 1; i < cols.size(); ++i)
        sets << cols.at(i) + QStringLiteral(" = ?");
    QString where = cols.at(m.key) + QStringLiteral(" = ?");
    if (m.currentOnly)
        where += QStringLiteral(" AND Status = ?");
    // The first row the key finds is the one overwritten.
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = (%4)")
                               .arg(m.name, sets.join(QStringLiteral(", ")), d.rowId(),
                                    d.selectFirst(1, d.rowId() + QStringLiteral(" FROM ") + m.name
                                                         + QStringLiteral(" WHERE ") + where));
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(m.name, cols.join(u','),
                                    QStringList(cols.size(), QStringLiteral("?")).join(u','));
    for (size_t i = 0; i < rows.size(); ++i) {
        const PacketRow row = rows[i];
        QVariantList values = row.mid(1, int(cols.size()) - 1);
        values << row.at(m.key);
        if (m.currentOnly)
            values << QStringLiteral("1");
        if (shop.exec(update, values) == 0)
            shop.exec(insert, row.mid(0, int(cols.size())));
    }
    return int(rows.size());
}

// An employee as the clerk knows them: the code, and the name the shop keeps for it.
QString employeeNamed(kv::db::Database &shop, const QString &code)
{
    QString name;
    try {
        name = shop.scalar(QStringLiteral("SELECT emp_name FROM EmployeeInfo WHERE emp_code = ?"), {code})
                   .toString()
                   .trimmed();
    } catch (const kv::db::DbError &) {
    }
    return name.isEmpty() ? code : code + QStringLiteral(" (") + name + QLatin1Char(')');
}

// Where the shop file already holds many more pieces than the packet brings, the pieces go
// in the order of their barcode numbers, as the number index keeps them (SQLite's NOCASE:
// ASCII letters folded): each leaf page of that large index is then read and written once,
// not once for each piece landing on it. Each piece keeps the rowid it would get in the
// packet's order: the first of them is returned. Nothing where the pieces go in as they come:
// an engine whose row addresses are its own, a shop that is small beside the packet (the
// table's rows, which then come out of order, weigh more than the index) or no room above the
// table's last rowid.
std::optional<qint64> firstPieceRowid(const kv::db::Database &shop, size_t pieces)
{
    constexpr qint64 kManyMore = 8;
    if (pieces < 2)
        return std::nullopt;
    const std::optional<qint64> lastNumber = kv::db::lastRowNumber(shop, QStringLiteral("Barcode"));
    if (!lastNumber)
        return std::nullopt;
    const qint64 last = *lastNumber;
    if (last / kManyMore < qint64(pieces) || last > std::numeric_limits<qint64>::max() - qint64(pieces))
        return std::nullopt;
    return last + 1;
}

std::vector<size_t> packetOrder(size_t pieces)
{
    std::vector<size_t> order(pieces);
    std::iota(order.begin(), order.end(), size_t(0));
    return order;
}

std::vector<size_t> piecesByNumber(const PacketRows &pieces)
{
    std::vector<QByteArray> keys(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        QByteArray key = pieces[i].at(2).toString().toUtf8();
        for (char &c : key)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        keys[i] = std::move(key);
    }
    std::vector<size_t> order = packetOrder(pieces.size());
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::string_view(keys[a].constData(), size_t(keys[a].size()))
             < std::string_view(keys[b].constData(), size_t(keys[b].size()));
    });
    return order;
}

// The packet's rows stored in one transaction. Imports of the shop wait for each other
// (server database: a lock on the challan table, which only imports write), so that a packet
// two tills receive at once is stored by the first and found already received by the second.
void storeGoods(kv::db::Database &shop, const GoodsPacket &packet, ImportResult &result)
{
    const PacketRows &lines = packet.table(QStringLiteral("ReceiveProduct"));
    const PacketRows &pieces = packet.table(QStringLiteral("Barcode"));

    kv::db::Transaction tx(shop);
    kv::db::lockTableForWork(shop, QStringLiteral("ReceiveProduct"));
    // Looked at again under the lock: another till may have stored the packet meanwhile.
    QSet<QString> challans;
    for (size_t i = 0; i < lines.size(); ++i)
        challans.insert(lines[i].at(0).toString());
    for (const QString &challan : challans)
        if (!shop.scalar(shop.dialect().selectFirst(
                             1, QStringLiteral("1 FROM ReceiveProduct WHERE Billno = ?")),
                         {challan})
                 .isNull())
            throw PacketRefused(alreadyReceivedMessage());
    refuseKnownPieces(shop, pieces);

    // A challan line: its own row (the date before the design number) and a stock line.
    kv::db::RowInserter challan(shop, QStringLiteral("ReceiveProduct"), shopColumns(QStringLiteral("ReceiveProduct")));
    kv::db::RowInserter stock(shop, QStringLiteral("ShopStock"), shopColumns(QStringLiteral("ShopStock")));
    QVariantList row;
    for (size_t i = 0; i < lines.size(); ++i) {
        const PacketRow p = lines[i];
        row = {p.at(0), p.at(1), p.at(2), p.at(3), p.at(4), p.at(5), p.at(7), p.at(6), p.at(8), p.at(9), p.at(10)};
        challan.add(row);
    }
    challan.finish();
    for (size_t i = 0; i < lines.size(); ++i) {
        const PacketRow p = lines[i];
        row = {p.at(1), p.at(2), p.at(2), 0, p.at(3), p.at(5), p.at(6), QStringLiteral("1"),
               p.at(7).isNull() ? QVariant() : QVariant(p.at(7).toDateTime().date()), p.at(8), p.at(9), p.at(10)};
        stock.add(row);
    }
    stock.finish();
    // A piece arrives in shop stock, not sold.
    const std::optional<qint64> firstRowid = firstPieceRowid(shop, pieces.size());
    kv::db::RowInserter shopPieces(shop, QStringLiteral("Barcode"), shopColumns(QStringLiteral("Barcode")),
                                   firstRowid ? kv::db::RowInserter::RowNumbers::Given
                                              : kv::db::RowInserter::RowNumbers::Engine);
    const QVariant inStock = QStringLiteral("1");
    const QVariant none;
    for (const size_t i : firstRowid ? piecesByNumber(pieces) : packetOrder(pieces.size())) {
        const PacketRow p = pieces[i];
        const QVariant *const piece[] = {&p.at(0), &p.at(1), &p.at(2), &p.at(3), &inStock,
                                         &p.at(6), &none,    &p.at(4), &p.at(5), &p.at(7)};
        shopPieces.add(firstRowid ? std::optional(*firstRowid + qint64(i)) : std::nullopt, piece);
    }
    shopPieces.finish();
    result.challanLines = int(lines.size());
    result.pieces = int(pieces.size());

    for (const PacketTable &m : goodsPacketTables())
        if (m.isMasterList())
            result.masterRows += writeMasterList(shop, m, packet.table(m.name));
    tx.commit();
}

} // namespace

bool isPhotoName(const QString &empCode)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]{1,30}$"));
    return name.match(empCode).hasMatch();
}

std::optional<QByteArray> photoBytes(const QVariant &photo)
{
    if (photo.typeId() == QMetaType::QByteArray)
        return photo.toByteArray();
    const QString text = photo.toString();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        const int b = photoByte(c);
        if (b < 0)
            return std::nullopt;
        bytes.append(char(b));
    }
    return bytes;
}

QString photoText(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        text.append(u >= 0x80 && u < 0xA0 ? QChar(kHighControls[u - 0x80]) : QChar(u));
    }
    return text;
}

GoodsPacket readGoodsPacket(kv::db::Database &packet)
{
    GoodsPacket out;
    DateReader dates;
    for (const PacketTable &t : goodsPacketTables()) {
        if (!packet.tableExists(t.name))
            throw PacketRefused(damaged(QStringLiteral("no table %1").arg(t.name)));
        // The master lists are read in the order of their key; the goods in the packet's order.
        const QString key = t.keyColumn();
        const QString sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY %2rowid")
                                .arg(t.name, key.isEmpty() ? QString() : key + QStringLiteral(", "));
        PacketRows &rows = out.rows.insert_or_assign(t.name, PacketRows(int(t.columns.size()))).first->second;
        // A column mostly holds what it held in the row before (the challan, the goods, the
        // price, the day of every piece of a line): such a value is not read or converted
        // again.
        const int columns = int(t.columns.size());
        std::vector<LastValue> lastOf(t.columns.size());
        kv::db::Cursor st(packet, sql);
        int rowNumber = 0;
        while (st.next()) {
            ++rowNumber;
            if (rowNumber == 1 && st.columnCount() != columns)
                throw PacketRefused(damaged(QStringLiteral("table %1 has %2 columns, not %3")
                                                .arg(t.name)
                                                .arg(st.columnCount())
                                                .arg(columns)));
            for (int i = 0; i < columns; ++i) {
                const kv::db::StoredValue stored = st.column(i);
                LastValue &last = lastOf[size_t(i)];
                if (last.sameAs(stored)) {
                    rows.repeatValue(last.converted());
                    continue;
                }
                QVariant v;
                if (!convert(st.value(i), t.columns[size_t(i)], v, dates))
                    throw PacketRefused(damaged(QStringLiteral("table %1, row %2: %3 is not %4")
                                                    .arg(t.name)
                                                    .arg(rowNumber)
                                                    .arg(t.columns[size_t(i)].name,
                                                         kindWord(t.columns[size_t(i)].kind))));
                // No text the head office writes holds a NUL: the packet was spoilt.
                if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(u'\0')))
                    throw PacketRefused(damaged(QStringLiteral("table %1, row %2: %3 holds a NUL "
                                                               "character")
                                                    .arg(t.name)
                                                    .arg(rowNumber)
                                                    .arg(t.columns[size_t(i)].name)));
                rows.addValue(std::move(v));
                last.keep(stored, rows.lastValue());
            }
        }
    }
    return out;
}

ImportResult importGoodsPacket(kv::db::Database &shop, const GoodsPacket &packet,
                               const QString &imageFolder)
{
    ImportResult result;
    checkGoodsValues(packet);
    kv::db::retryTransient(shop, [&] {
        result = ImportResult {};
        storeGoods(shop, packet, result);
    });

    // The photos, once the rows are stored: "Null" or none leaves the file as it is.
    const PacketRows &postings = packet.table(QStringLiteral("Emp_Promotion"));
    if (!postings.empty())
        QDir().mkpath(imageFolder);
    for (size_t i = 0; i < postings.size(); ++i) {
        const PacketRow p = postings[i];
        const QVariant photo = p.value(7);
        if (photo.isNull() || (photo.typeId() == QMetaType::QString && photo.toString() == QLatin1String("Null")))
            continue;
        const QString code = p.at(0).toString();
        // A code that cannot name a file in the folder is passed over on purpose.
        if (!isPhotoName(code)) {
            result.skippedPhotos << code;
            continue;
        }
        // A photo that stands for no bytes is left out, and its employee named; the file
        // there stays as it is.
        const std::optional<QByteArray> read = photoBytes(photo);
        if (!read) {
            result.unreadablePhotos << employeeNamed(shop, code);
            continue;
        }
        // A photo that cannot be written whole (a full disk) leaves the one stored before.
        QString why;
        if (kv::files::replaceContent(QDir(imageFolder).filePath(code + QStringLiteral(".jpg")), *read, &why)) {
            ++result.photos;
        } else {
            result.photoFailures << employeeNamed(shop, code);
            if (result.photoFailureReason.isEmpty())
                result.photoFailureReason = why;
        }
    }
    return result;
}

ImportResult importGoodsPacket(kv::db::Database &shop, kv::db::Database &packet,
                               const QString &imageFolder)
{
    return importGoodsPacket(shop, readGoodsPacket(packet), imageFolder);
}

} // namespace kv::hoexchange
