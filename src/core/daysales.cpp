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

#include "platform/db/cursor.h"

#include <algorithm>
#include <string>

// the stored forms and the links shared with the period readers
using namespace kv::core::detail;

namespace {

using kv::Money;
using kv::core::DayBill;
using kv::core::DayBills;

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
    // The column's text as Cursor::text() gives it (null for null).
    QString column(const kv::db::Cursor &c, int column)
    {
        return c.isNull(column) ? QString() : text(c.utf8(column));
    }

private:
    std::vector<std::pair<std::string, QString>> m_seen;
};

// The day's bills, its lines and its wholesale quantity, in one statement of three parts told
// apart by the first column; each column has one type in all parts, as a server wants. The
// lines come off the index on their day and bill, in bill order, and are counted here
// (SQLite's grouping costs more than the reading).
void readDay(kv::db::Database &db, DayBills &out,
             std::vector<std::pair<std::int32_t, qint64>> &pieces)
{
    // kept prepared on the connection: the text is long and every Show runs it
    kv::db::Cursor c(
        db,
        QStringLiteral("SELECT 0, a.SBillNo, a.TotalAmount, a.TotalDiscount, a.GrossAmount, "
                       "a.PaymentType, a.Status FROM SaleAccount a WHERE a.SaleDate = ? "
                       "UNION ALL "
                       "SELECT 1, SBillno, NULL, NULL, NULL, NULL, NULL FROM SaleDetail "
                       "WHERE SaleDate = ? AND SBillno IS NOT NULL "
                       "UNION ALL "
                       "SELECT 2, NULL, CAST(SUM(invoice_qnty) AS NUMERIC), NULL, NULL, NULL, "
                       "NULL FROM product_sales WHERE invoice_date = ?"),
        kv::db::Cursor::Keep::Yes);
    for (int parameter = 1; parameter <= 3; ++parameter)
        c.bind(parameter, out.day);
    RepeatedTexts types, statuses;
    while (c.next()) {
        switch (c.int32(0)) {
        case 0: {
            const bool numbered = !c.isNull(1);
            const bool statusNull = c.isNull(6);
            // a bill without a number has no lines (marked until they are counted)
            out.bills.push_back({c.int32(1), c.money(2), c.money(3), c.money(4),
                                 types.column(c, 5),
                                 statusNull ? QString() : statuses.column(c, 6), statusNull,
                                 numbered ? 0 : -1});
            break;
        }
        case 1: {
            const std::int32_t bill = c.int32(1);
            if (!pieces.empty() && pieces.back().first == bill)
                ++pieces.back().second;
            else
                pieces.emplace_back(bill, 1);
            break;
        }
        default:
            out.wholesale = c.value(2);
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
    readDay(db, out, pieces);
    const auto byBill = [](const DayBill &a, const DayBill &b) { return a.bill < b.bill; };
    if (!std::is_sorted(out.bills.begin(), out.bills.end(), byBill))
        std::sort(out.bills.begin(), out.bills.end(), byBill);
    if (!std::is_sorted(pieces.begin(), pieces.end())) {
        // lines not in bill order (a server gives no order): one count a bill
        std::sort(pieces.begin(), pieces.end());
        auto kept = pieces.begin();
        for (auto line = pieces.begin() + 1; line != pieces.end(); ++line) {
            if (line->first == kept->first)
                kept->second += line->second;
            else
                *++kept = *line;
        }
        pieces.erase(kept + 1, pieces.end());
    }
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
    kv::db::Cursor c(db, sql, kv::db::Cursor::Keep::Yes);
    c.bind(1, numberList(db, exchanges));
    RepeatedTexts types;
    while (c.next()) {
        // the first row of each exchange bill: the lowest replaced number
        const std::int32_t bill = c.int32(0);
        if (out.empty() || out.back().exchange != bill)
            out.push_back({bill, c.money(1), c.money(2), c.money(3), types.column(c, 4),
                           c.date(5)});
    }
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
    kv::db::Cursor c(db, sql, kv::db::Cursor::Keep::Yes);
    int parameter = 0;
    for (const QString &type : {cash, cash, card, credit, card, credit})
        c.bind(++parameter, type);
    c.bind(++parameter, numberList(db, bills));
    if (!c.next())
        return out;
    for (const auto &[column, sums] : {std::pair {0, &out.cash}, std::pair {2, &out.card}})
        if (!c.isNull(column))
            *sums = {c.money(column), c.money(column + 1)};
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
