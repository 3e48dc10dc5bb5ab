// What the shop sold on one day: the four day figures, the items sold and the exchange
// refund. Read only.
//
// A bill of one day exchanged on a later day keeps counting in full on its own day; on the
// day of the exchange only the difference counts. Both bills on one day: the new bill
// counts in full and the replaced one not at all.
//
// An exchange whose other bill (or its ChangeProduct row, or its pieces) is missing is
// skipped: it adds nothing to the figures.
//
// Here one day's reading; the same for a period in daysales_period.cpp, the exchange links
// both weigh their bills by in daysales_periodlinks.cpp.

#include "daysales.h"
#include "daysales_internal.h"

#include "session.h"

#include <algorithm>
#include <string>

// the stored forms and the links shared with the period readers
using namespace kv::core::detail;

namespace {

using kv::Money;
using kv::core::DayBill;
using kv::core::DayBills;
using kv::db::StoredValue;

// The day's bills, its lines counted by bill and its wholesale quantity, in one statement of
// three parts told apart by the first column; each column has one type in all parts, as a
// server wants.
void readDayQueried(kv::db::Database &db, DayBills &out,
                    std::vector<std::pair<std::int32_t, qint64>> &pieces)
{
    db.forEachRow(
        QStringLiteral("SELECT 0, a.SBillNo, a.TotalAmount, a.TotalDiscount, a.GrossAmount, "
                       "a.PaymentType, a.Status, CAST(NULL AS BIGINT) FROM SaleAccount a "
                       "WHERE a.SaleDate = ? "
                       "UNION ALL "
                       "SELECT 1, SBillno, NULL, NULL, NULL, NULL, NULL, COUNT(*) FROM "
                       "SaleDetail WHERE SaleDate = ? AND SBillno IS NOT NULL GROUP BY SBillno "
                       "UNION ALL "
                       "SELECT 2, NULL, CAST(SUM(invoice_qnty) AS NUMERIC), NULL, NULL, NULL, "
                       "NULL, NULL FROM product_sales WHERE invoice_date = ?"),
        {out.day, out.day, out.day},
        [&](const kv::db::RecordSet &row) {
            switch (row.field(0).toInt()) {
            case 0: {
                const QVariant status = row.field(6);
                // a bill without a number has no lines (marked until they are counted)
                out.bills.push_back({row.field(1).toInt(), Money::fromVariant(row.field(2)),
                                     Money::fromVariant(row.field(3)),
                                     Money::fromVariant(row.field(4)), row.field(5).toString(),
                                     status.toString(), status.isNull(),
                                     row.field(1).isNull() ? -1 : 0});
                break;
            }
            case 1:
                pieces.emplace_back(row.field(1).toInt(), row.field(7).toLongLong());
                break;
            default:
                out.wholesale = row.field(2);
            }
        });
}

// Texts of one column met again and again (payment types, statuses): each made once.
class RepeatedTexts
{
public:
    const QString &text(std::string_view bytes)
    {
        for (const auto &[raw, text] : m_seen)
            if (raw == bytes)
                return text;
        if (m_seen.size() >= 16)
            m_seen.clear();
        m_seen.emplace_back(std::string(bytes), QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        return m_seen.back().second;
    }

private:
    std::vector<std::pair<std::string, QString>> m_seen;
};

QString storedText(const StoredValue &v, const kv::db::NativeStatement &st, int column,
                   RepeatedTexts &texts)
{
    if (v.type == StoredValue::Type::Text)
        return texts.text(v.bytes);
    return st.value(column).toString();
}

std::int32_t storedInt(const StoredValue &v, const kv::db::NativeStatement &st, int column)
{
    return v.type == StoredValue::Type::Integer ? std::int32_t(v.integer)
                                                : st.value(column).toInt();
}

// Two stored values alike, as SQLite's GROUP BY puts them together.
bool sameStored(const StoredValue &a, const StoredValue &b)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case StoredValue::Type::Integer:
        return a.integer == b.integer;
    case StoredValue::Type::Real:
        return a.real == b.real;
    case StoredValue::Type::Null:
        return true;
    default:
        return a.bytes == b.bytes;
    }
}

// The same on the embedded database, read straight through the engine: the day's lines are
// read one by one off the index on their day and bill, in bill order, and counted here
// (SQLite's grouping costs more than the reading).
void readDayNative(kv::db::Database &db, DayBills &out,
                   std::vector<std::pair<std::int32_t, qint64>> &pieces)
{
    // kept prepared on the connection: the text is long and every Show runs it
    const kv::db::KeptNativeStatement kept(
        db, QStringLiteral("SELECT 0, a.SBillNo, a.TotalAmount, a.TotalDiscount, a.GrossAmount, "
                           "a.PaymentType, a.Status FROM SaleAccount a WHERE a.SaleDate = :day "
                           "UNION ALL "
                           "SELECT 1, SBillno, NULL, NULL, NULL, NULL, NULL FROM SaleDetail "
                           "WHERE SaleDate = :day AND SBillno IS NOT NULL "
                           "UNION ALL "
                           "SELECT 2, NULL, CAST(SUM(invoice_qnty) AS NUMERIC), NULL, NULL, "
                           "NULL, NULL FROM product_sales WHERE invoice_date = :day"));
    kv::db::NativeStatement &st = *kept;
    const QByteArray day = db.dialect().storedForm(out.day).toString().toUtf8();
    st.bind(1, std::string_view(day.constData(), size_t(day.size())));
    RepeatedTexts types, statuses;
    StoredValue lastLine;
    std::string lastBytes; // the last line's bill when it is text or bytes
    bool inLine = false;
    while (st.step()) {
        switch (st.column(0).integer) {
        case 0: {
            const StoredValue number = st.column(1), status = st.column(6);
            const bool statusNull = status.type == StoredValue::Type::Null;
            // a bill without a number has no lines (marked until they are counted)
            out.bills.push_back({storedInt(number, st, 1), storedMoney(st.column(2), st, 2),
                                 storedMoney(st.column(3), st, 3), storedMoney(st.column(4), st, 4),
                                 storedText(st.column(5), st, 5, types),
                                 statusNull ? QString() : storedText(status, st, 6, statuses),
                                 statusNull, number.type == StoredValue::Type::Null ? -1 : 0});
            break;
        }
        case 1: {
            StoredValue bill = st.column(1);
            if (inLine && sameStored(bill, lastLine)) {
                ++pieces.back().second;
                break;
            }
            pieces.emplace_back(storedInt(bill, st, 1), 1);
            if (bill.type == StoredValue::Type::Text || bill.type == StoredValue::Type::Blob) {
                lastBytes.assign(bill.bytes);
                bill.bytes = lastBytes;
            }
            lastLine = bill;
            inLine = true;
            break;
        }
        default:
            out.wholesale = st.value(2);
        }
    }
}

} // namespace

namespace kv::core {

namespace {
// The bills of a day the day's reading makes room for before it reads them.
constexpr size_t kDayBillsAhead = 1024;
} // namespace

DayFigures computeDaySales(kv::db::Database &db, const QDate &day)
{
    return computeDaySalesRange(db, day, day)[day];
}

QVariant countItemsSold(kv::db::Database &db, const QDate &day)
{
    const auto days = countItemsSoldRange(db, day, day);
    const auto found = days.find(day);
    const DayItems items = found == days.end() ? DayItems() : found->second;
    gLastExchangeBill = items.lastExchangeBill;
    return QVariant::fromValue(items.items);
}

DayBills readDayBills(kv::db::Database &db, const QDate &day)
{
    DayBills out;
    out.day = day;
    std::vector<std::pair<std::int32_t, qint64>> pieces;
    // Room for a busy day at once: grown a bill at a time, the lists are copied into fresh
    // memory again and again, and memory a process touches for the first time is what a
    // Show just after login pays most for. Room never written costs nothing.
    out.bills.reserve(kDayBillsAhead);
    pieces.reserve(kDayBillsAhead);
    if (kv::db::NativeStatement::available(db))
        readDayNative(db, out, pieces);
    else
        readDayQueried(db, out, pieces);
    const auto byBill = [](const DayBill &a, const DayBill &b) { return a.bill < b.bill; };
    if (!std::is_sorted(out.bills.begin(), out.bills.end(), byBill))
        std::sort(out.bills.begin(), out.bills.end(), byBill);
    if (!std::is_sorted(pieces.begin(), pieces.end()))
        std::sort(pieces.begin(), pieces.end());
    // The pieces of the bills of status "1" counted together; every other bill keeps its own.
    auto line = pieces.cbegin();
    for (DayBill &b : out.bills) {
        if (b.pieces < 0) {
            b.pieces = 0;
            continue;
        }
        while (line != pieces.cend() && line->first < b.bill)
            ++line;
        if (line == pieces.cend() || line->first != b.bill)
            continue;
        if (b.isKept())
            out.keptPieces += line->second;
        else
            b.pieces = line->second;
    }
    return out;
}

DayItems countItemsSoldOf(kv::db::Database &db, const DayBills &bills)
{
    // The links as a period's are read: on SQLite straight off the file's statements.
    std::vector<PeriodLinked> linked;
    const QString day = dayKey(bills.day);
    const std::string dayBytes = day.toStdString();
    for (const DayBill &b : bills.bills)
        if (b.pieces > 0 && !b.isKept())
            linked.push_back({bills.day, {b.bill, b.status.trimmed().toInt(), b.pieces, day},
                              dayBytes});
    const QHash<std::int32_t, Links> links = readPeriodLinks(db, linked);

    DayItems items;
    qint64 count = bills.keptPieces;
    if (!bills.wholesale.isNull())
        count += Money::fromVariant(bills.wholesale).toWholeBanker();
    for (const PeriodLinked &b : linked)
        countLinked(b.bill, links, count, items.lastExchangeBill);
    items.items = std::int32_t(count);
    return items;
}

std::vector<ReplacedBill> readReplacedBills(kv::db::Database &db,
                                            const std::vector<std::int32_t> &exchanges)
{
    std::vector<ReplacedBill> out;
    if (exchanges.empty())
        return out;
    const QString sql = QStringLiteral("SELECT c.CurBillNo, p.TotalAmount, p.TotalDiscount, "
                                       "p.GrossAmount, p.PaymentType, p.SaleDate FROM "
                                       "ChangeProduct c INNER JOIN SaleAccount p ON p.SBillNo = "
                                       "c.PrevBillNo WHERE %1 ORDER BY c.CurBillNo, c.PrevBillNo")
                            .arg(isOneOf(db, QStringLiteral("c.CurBillNo")));
    const QVariant list = numberList(db, exchanges);
    // the first row of each exchange bill: the lowest replaced number
    const auto add = [&](std::int32_t bill, auto &&read) {
        if (out.empty() || out.back().exchange != bill)
            out.push_back(read(bill));
    };
    if (kv::db::NativeStatement::available(db)) {
        const kv::db::KeptNativeStatement kept(db, sql);
        kv::db::NativeStatement &st = *kept;
        const QByteArray bytes = list.toString().toUtf8();
        st.bind(1, std::string_view(bytes.constData(), size_t(bytes.size())));
        RepeatedTexts types;
        while (st.step())
            add(storedInt(st.column(0), st, 0), [&](std::int32_t bill) {
                return ReplacedBill {bill,
                                     storedMoney(st.column(1), st, 1),
                                     storedMoney(st.column(2), st, 2),
                                     storedMoney(st.column(3), st, 3),
                                     storedText(st.column(4), st, 4, types),
                                     st.value(5).toDate()};
            });
        return out;
    }
    db.forEachRow(sql, {list}, [&](const kv::db::RecordSet &rs) {
        add(rs.field(0).toInt(), [&](std::int32_t bill) {
            return ReplacedBill {bill,
                                 Money::fromVariant(rs.field(1)),
                                 Money::fromVariant(rs.field(2)),
                                 Money::fromVariant(rs.field(3)),
                                 rs.field(4).toString(),
                                 rs.field(5).toDate()};
        });
    });
    return out;
}

ReplacedSums readReplacedSums(kv::db::Database &db, const std::vector<std::int32_t> &bills)
{
    ReplacedSums out;
    if (bills.empty())
        return out;
    const QString sql
        = QStringLiteral("SELECT SUM(CASE WHEN PaymentType IN (?) THEN GrossAmount END), SUM(CASE "
                         "WHEN PaymentType IN (?) THEN TotalDiscount END), SUM(CASE WHEN "
                         "PaymentType IN (?, ?) THEN GrossAmount END), SUM(CASE WHEN PaymentType "
                         "IN (?, ?) THEN TotalDiscount END) FROM ChangeProduct INNER JOIN "
                         "SaleAccount ON (ChangeProduct.PrevBillNo = SaleAccount.SBillNo) AND "
                         "(ChangeProduct.ChangeDate <> SaleAccount.SaleDate) WHERE %1")
              .arg(isOneOf(db, QStringLiteral("SaleAccount.SBillNo")));
    const QString cash = QStringLiteral("Cash"), card = QStringLiteral("Card"),
                  credit = QStringLiteral("Credit");
    const QVariant list = numberList(db, bills);
    if (kv::db::NativeStatement::available(db)) {
        const kv::db::KeptNativeStatement kept(db, sql);
        kv::db::NativeStatement &st = *kept;
        int parameter = 0;
        for (const QString *type : {&cash, &cash, &card, &credit, &card, &credit}) {
            const QByteArray bytes = type->toUtf8();
            st.bind(++parameter, std::string_view(bytes.constData(), size_t(bytes.size())));
        }
        const QByteArray bytes = list.toString().toUtf8();
        st.bind(++parameter, std::string_view(bytes.constData(), size_t(bytes.size())));
        if (st.step()) {
            for (const auto &[column, sums] : {std::pair {0, &out.cash}, std::pair {2, &out.card}}) {
                const StoredValue gross = st.column(column);
                if (gross.type == StoredValue::Type::Null)
                    continue;
                *sums = {storedMoney(gross, st, column),
                         storedMoney(st.column(column + 1), st, column + 1)};
            }
        }
        return out;
    }
    const kv::db::RecordSet rs = db.query(sql, {cash, cash, card, credit, card, credit, list});
    if (rs.eof())
        return out;
    for (const auto &[column, sums] : {std::pair {0, &out.cash}, std::pair {2, &out.card}})
        if (!rs.field(column).isNull())
            *sums = {Money::fromVariant(rs.field(column)), Money::fromVariant(rs.field(column + 1))};
    return out;
}

kv::Money exchangeExtraAmount(kv::db::Database &db, const QDate &day)
{
    const auto days = exchangeExtraAmountRange(db, day, day);
    const auto found = days.find(day);
    return found == days.end() ? kv::Money() : found->second;
}

QString isOneOf(const kv::db::Database &db, const QString &column)
{
    return db.engine() == kv::db::Engine::Sqlite
        ? QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(column)
        : QStringLiteral("%1 = ANY(CAST(? AS INTEGER[]))").arg(column);
}

QVariant numberList(const kv::db::Database &db, const std::vector<std::int32_t> &numbers)
{
    const bool server = db.engine() != kv::db::Engine::Sqlite;
    QString list;
    list.reserve(qsizetype(numbers.size()) * 8 + 2);
    list += QLatin1Char(server ? '{' : '[');
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            list += QLatin1Char(',');
        list += QString::number(numbers[i]);
    }
    list += QLatin1Char(server ? '}' : ']');
    return list;
}

QVariant exchangeItemDifference(kv::db::Database &db, std::int32_t bill)
{
    if (bill == gLastExchangeBill)
        return {};
    gLastExchangeBill = bill;
    const QVariant replaced
        = db.scalar(db.dialect().selectFirst(
                        1, QStringLiteral("PrevBillNo FROM ChangeProduct WHERE CurBillNo = ?")),
                    {bill});
    if (replaced.isNull())
        return {};
    const QString countSql = QStringLiteral("SELECT COUNT(Pid) FROM SaleDetail WHERE SBillno = ?");
    const qint64 before = db.scalar(countSql, {replaced}).toLongLong();
    const qint64 now = db.scalar(countSql, {bill}).toLongLong();
    if (before < now)
        return QVariant::fromValue(std::int32_t(now - before));
    return {};
}

} // namespace kv::core

void zunik_ComputeDaySales(const QDate &day)
{
    gDaySaleTotal = gDayCashSale = gDayCardSale = gDayDiscount = 0;
    const kv::core::DayFigures f = kv::core::computeDaySales(gShopConnection, day);
    // The session keeps the figures as doubles: converted once, here.
    gDaySaleTotal = f.total.toDouble();
    gDayCashSale = f.cash.toDouble();
    gDayCardSale = f.card.toDouble();
    gDayDiscount = f.discount.toDouble();
}

QVariant zunik_CountItemsSold(const QDate &day)
{
    return kv::core::countItemsSold(gShopConnection, day);
}

QVariant zunik_ExchangeExtraAmount(const QDate &day)
{
    // a double, as the routine has always given it
    return QVariant(kv::core::exchangeExtraAmount(gShopConnection, day).toDouble());
}

QVariant zunik_ExchangeItemDifference(std::int32_t bill)
{
    return kv::core::exchangeItemDifference(gShopConnection, bill);
}
