// What the shop sold on one day: the four day figures, the items sold and the exchange
// refund. Read only.
//
// A bill of one day exchanged on a later day keeps counting in full on its own day; on the
// day of the exchange only the difference counts. Both bills on one day: the new bill
// counts in full and the replaced one not at all.
//
// An exchange whose other bill (or its ChangeProduct row, or its pieces) is missing is
// skipped: it adds nothing to the figures.

#include "daysales.h"

#include "session.h"

#include <QHash>

#include <algorithm>
#include <functional>


namespace {

using kv::Money;

const QString kCash = QStringLiteral("Cash");
const QString kCard = QStringLiteral("Card");

using Figures = kv::core::DayFigures;

Money money(const QVariant &value)
{
    return Money::fromVariant(value);
}

// A row of a per-day statement past its first column, the day.
struct DayRow
{
    const kv::db::RecordSet &rs;
    QVariant field(int i) const { return rs.field(i + 1); }
};

// Adds one row of sums: cash amount, cash discount, other amount, other discount. A null
// amount sum (no such bill) adds nothing.
void addBillSums(Figures &f, const DayRow &rs)
{
    const QVariant cashGross = rs.field(0), otherGross = rs.field(2);
    if (!cashGross.isNull()) {
        f.cash += money(cashGross);
        f.discount += money(rs.field(1));
        f.total += money(cashGross) + money(rs.field(1));
    }
    if (!otherGross.isNull()) {
        f.card += money(otherGross);
        f.discount += money(rs.field(3));
        f.total += money(otherGross) + money(rs.field(3));
    }
}

const QVariantList &payTypes()
{
    static const QVariantList types {kCash, kCash, kCash, kCash};
    return types;
}

// The day and the four sums of the bills a FROM/WHERE/GROUP BY tail selects; the payment
// type values (payTypes) come before the tail's own.
QString billSums(const QString &day, const QString &fromWhere)
{
    return QStringLiteral("SELECT %1, SUM(CASE WHEN SaleAccount.PaymentType = ? THEN "
                          "SaleAccount.GrossAmount END), SUM(CASE WHEN SaleAccount.PaymentType = "
                          "? THEN SaleAccount.TotalDiscount END), SUM(CASE WHEN "
                          "SaleAccount.PaymentType <> ? THEN SaleAccount.GrossAmount END), "
                          "SUM(CASE WHEN SaleAccount.PaymentType <> ? THEN "
                          "SaleAccount.TotalDiscount END) ")
               .arg(day)
        + fromWhere;
}

// One exchange made on the day: N the new bill, P the bill it replaced.
void addExchange(Figures &f, const DayRow &rs)
{
    const Money ng = money(rs.field(0)), nd = money(rs.field(1));
    const QString nType = rs.field(2).toString();
    const Money pg = money(rs.field(3)), pd = money(rs.field(4));
    const QString pType = rs.field(5).toString();
    const bool sameDay = rs.field(6).toInt() == 1;

    if (sameDay) {
        // P counts nowhere; N in full, P's money in P's type and the rest in N's.
        f.discount += nd;
        f.total += ng + nd;
        if (nType == pType && nType == kCash) {
            f.cash += ng;
        } else if (nType != pType && nType == kCash) {
            f.cash += ng - pg;
            f.card += pg;
        } else if (nType != pType) {
            f.cash += pg;
            f.card += ng - pg;
        } else {
            f.card += ng;
        }
        return;
    }

    // P counts on its own day; here only the difference, by N's type.
    Money *side = nType == kCash ? &f.cash : nType == kCard ? &f.card : nullptr;
    if (!side)
        return;
    if (ng >= pg && nd >= pd) {
        *side += ng - pg;
        f.discount += nd - pd;
        f.total += (ng + nd) - (pg + pd);
    } else if (ng >= pg && nd < pd) {
        *side += ng - pg;
        f.total += ng - pg;
    } else if (nType == kCash && ng < pg && nd > pd) {
        *side += ng - pg;
        f.discount += nd - pd;
        f.total += (ng + nd) - (pg + pd);
    }
}

} // namespace

namespace kv::core {

DayFigures computeDaySales(kv::db::Database &db, const QDate &day)
{
    return computeDaySalesRange(db, day, day)[day];
}

std::map<QDate, DayFigures>
computeDaySalesRange(kv::db::Database &db, const QDate &first, const QDate &last)
{
    std::map<QDate, Figures> days;
    // Each statement's first column is the day; the rows the rest of it.
    const auto perDay = [&](const QString &sql,
                            const QVariantList &values,
                            const std::function<void(Figures &, const DayRow &)> &add) {
        for (kv::db::RecordSet rs = db.query(sql, values); !rs.eof(); rs.moveNext())
            add(days[rs.field(0).toDate()], DayRow {rs});
    };
    const QVariantList range {first, last};

    // Ordinary bills of the day.
    perDay(billSums(QStringLiteral("SaleDate"),
                    QStringLiteral("FROM SaleAccount WHERE SaleDate BETWEEN ? AND ? AND Status = "
                                   "? GROUP BY SaleDate")),
           payTypes() + range + QVariantList {QStringLiteral("1")},
           addBillSums);
    // Bills of the day replaced by an exchange on another day count as if never exchanged.
    perDay(billSums(QStringLiteral("SaleAccount.SaleDate"),
                    QStringLiteral("FROM ChangeProduct INNER JOIN SaleAccount ON "
                                   "(ChangeProduct.PrevBillNo = SaleAccount.SBillNo) AND "
                                   "(ChangeProduct.ChangeDate <> SaleAccount.SaleDate) "
                                   "WHERE SaleAccount.SaleDate BETWEEN ? AND ? AND "
                                   "SaleAccount.Status = ? GROUP BY SaleAccount.SaleDate")),
           payTypes() + range + QVariantList {QStringLiteral("0")},
           addBillSums);

    // Bills made by an exchange on the day, with the bill each replaced.
    perDay(QStringLiteral("SELECT n.SaleDate, n.GrossAmount, n.TotalDiscount, n.PaymentType, "
                          "p.GrossAmount, p.TotalDiscount, p.PaymentType, CASE WHEN p.SaleDate = "
                          "n.SaleDate THEN 1 ELSE 0 END FROM ChangeProduct c INNER JOIN "
                          "SaleAccount n ON (c.CurBillNo = n.SBillNo) AND (c.ChangeDate = "
                          "n.SaleDate) INNER JOIN SaleAccount p ON p.SBillNo = c.PrevBillNo "
                          "WHERE n.SaleDate BETWEEN ? AND ? AND n.Status = ?"),
           range + QVariantList {QStringLiteral("2")},
           addExchange);

    // Wholesale invoices and customer payments, added as currency.
    perDay(QStringLiteral("SELECT InvoiceDate, SUM(TotalAmount), SUM(TotalDiscount) FROM "
                          "CustomerAccount WHERE InvoiceDate BETWEEN ? AND ? GROUP BY "
                          "InvoiceDate"),
           range,
           [](Figures &f, const DayRow &rs) {
               f.total += money(rs.field(0));
               f.discount += money(rs.field(1));
           });
    // The payment type compares exactly, capitals included: "payment_type || ''" is plain
    // text, outside the column's case-insensitive comparison.
    perDay(QStringLiteral("SELECT m_date, SUM(CASE WHEN (payment_type || '') = ? THEN amount "
                          "ELSE 0 END), SUM(CASE WHEN (payment_type || '') = ? THEN 0 ELSE amount "
                          "END), SUM(lessamount) FROM money_received WHERE m_date BETWEEN ? AND "
                          "? GROUP BY m_date"),
           QVariantList {kCard, kCard} + range,
           [](Figures &f, const DayRow &rs) {
               f.card += money(rs.field(0));
               f.cash += money(rs.field(1));
               f.discount += money(rs.field(2));
           });
    return days;
}

namespace {

// The exchange links of bills with pieces of their own day that are not of status "1".
struct Links
{
    QVariant prev, prevOnDay, cur, curOnDay;
    qint64 before = 0, now = 0;
    bool seenPrev = false, seenCur = false;
};

// For each exchange bill the bill it replaced (whether that bill's first piece was sold on
// the exchange bill's day, its pieces and the exchange bill's own), for each other bill the
// bill that replaced it (whether that bill's first piece was sold on the bill's day): one
// row per ChangeProduct row, told apart by the first column. A bill linked twice takes its
// first row, as a look-up of the first link by the bill takes it. A few thousand bills a
// statement.
QHash<std::int32_t, Links> readLinks(kv::db::Database &db, const QVariantList &exchangeBills,
                                     const QVariantList &others)
{
    QHash<std::int32_t, Links> links;
    const auto &d = db.dialect();
    const auto onDay = [&](const char *bill) {
        return QStringLiteral("(%1)").arg(d.selectFirst(
            1, QStringLiteral("CASE WHEN SaleDetail.SaleDate = n.SaleDate THEN 1 ELSE 0 END "
                              "FROM SaleDetail WHERE SBillno = c.%1")
                   .arg(QLatin1String(bill))));
    };
    const auto marks = [](qsizetype n) {
        return QStringList(int(n), QStringLiteral("?")).join(QStringLiteral(", "));
    };
    // an empty list matches nothing
    const QVariant none(QMetaType::fromType<int>());
    constexpr qsizetype chunk = 4000;
    for (qsizetype at = 0; at < std::max(exchangeBills.size(), others.size()); at += chunk) {
        QVariantList exchanged = exchangeBills.mid(at, chunk), replaced = others.mid(at, chunk);
        for (QVariantList *list : {&exchanged, &replaced})
            if (list->isEmpty())
                *list << none;
        const QString sql
            = QStringLiteral(
                  "SELECT 0, c.CurBillNo, c.PrevBillNo, %1, (SELECT COUNT(Pid) FROM SaleDetail "
                  "WHERE SBillno = c.PrevBillNo), (SELECT COUNT(Pid) FROM SaleDetail WHERE "
                  "SBillno = c.CurBillNo) FROM ChangeProduct c INNER JOIN SaleAccount n ON "
                  "n.SBillNo = c.CurBillNo WHERE c.CurBillNo IN (%3) "
                  "UNION ALL "
                  "SELECT 1, c.PrevBillNo, c.CurBillNo, %2, NULL, NULL FROM ChangeProduct c "
                  "INNER JOIN SaleAccount n ON n.SBillNo = c.PrevBillNo WHERE c.PrevBillNo IN "
                  "(%4)")
                  .arg(onDay("PrevBillNo"), onDay("CurBillNo"), marks(exchanged.size()),
                       marks(replaced.size()));
        db.forEachRow(sql, exchanged + replaced, [&](const kv::db::RecordSet &row) {
            Links &l = links[row.field(1).toInt()];
            if (row.field(0).toInt() == 0) {
                if (l.seenPrev)
                    return;
                l.seenPrev = true;
                l.prev = row.field(2);
                l.prevOnDay = row.field(3);
                l.before = row.field(4).toLongLong();
                l.now = row.field(5).toLongLong();
            } else if (!l.seenCur) {
                l.seenCur = true;
                l.cur = row.field(2);
                l.curOnDay = row.field(3);
            }
        });
    }
    return links;
}

// One bill with pieces of its own day that is not of status "1".
struct LinkedBill
{
    std::int32_t bill;
    int status; // the status as a number
    qint64 pieces;
};

// Puts such a bill among the exchange bills or the others, for readLinks; a bill of status
// "1" written otherwise needs no link.
void addLinked(const LinkedBill &b, QVariantList &exchangeBills, QVariantList &others)
{
    if (b.status != 1)
        (b.status == 2 ? exchangeBills : others) << b.bill;
}

// Adds one such bill to its day's count: a bill of status "1" written otherwise in full; an
// exchange bill in full when the bill it replaced was sold on its day, else the pieces the
// exchange added, once; a bill replaced by a bill of another day in full.
void countLinked(const LinkedBill &b, const QHash<std::int32_t, Links> &links, qint64 &count,
                 std::int32_t &lastExchange)
{
    if (b.status == 1) {
        count += b.pieces;
        return;
    }
    const auto found = links.constFind(b.bill);
    if (found == links.cend())
        return;
    const Links &l = *found;
    if (b.status == 2) {
        // the bill it replaced: missing, or without pieces, adds nothing
        if (l.prev.isNull() || l.prevOnDay.isNull())
            return;
        if (l.prevOnDay.toInt() == 1) {
            count += b.pieces;
        } else if (b.bill != lastExchange) {
            // the pieces the exchange added
            lastExchange = b.bill;
            if (l.before < l.now)
                count += l.now - l.before;
        }
    } else if (!l.cur.isNull() && !l.curOnDay.isNull() && l.curOnDay.toInt() != 1) {
        // replaced by a bill of another day: it counts here in full
        count += b.pieces;
    }
}

} // namespace

std::map<QDate, DayItems>
countItemsSoldRange(kv::db::Database &db, const QDate &first, const QDate &last)
{
    std::map<QDate, DayItems> days;
    std::map<QDate, qint64> counts;
    const QVariantList range {first, last};
    const QString kept = QStringLiteral("1");

    // One statement of three parts, told apart by the first column:
    // 0: the pieces of the bills of status "1" of each day (each piece one item, whatever its
    //    quantity), grouped;
    // 1: every other bill with its pieces of its own day, one by one (a bill number is
    //    unique); their exchange links are read after, by bill;
    // 2: the day's wholesale quantities.
    // Each column has one type in all three (the last one NUMERIC), as a server wants.
    // A line's day is compared as an expression, so that SQLite finds a bill's lines by its
    // number: through its index on the day it would walk all the day's lines for every bill.
    std::vector<std::pair<QDate, LinkedBill>> linked;
    db.forEachRow(
        QStringLiteral("SELECT 0, SaleAccount.SaleDate, NULL, NULL, COUNT(*), CAST(NULL AS "
                       "NUMERIC) FROM SaleDetail INNER JOIN SaleAccount ON "
                       "(COALESCE(SaleDetail.SaleDate, SaleDetail.SaleDate) = "
                       "SaleAccount.SaleDate) AND (SaleDetail.SBillno = SaleAccount.SBillNo) "
                       "WHERE "
                       "SaleAccount.SaleDate BETWEEN ? AND ? AND "
                       "SaleAccount.Status = ? GROUP BY SaleAccount.SaleDate "
                       "UNION ALL "
                       "SELECT 1, a.SaleDate, a.SBillNo, a.Status, (SELECT COUNT(*) FROM "
                       "SaleDetail WHERE SaleDetail.SBillno = a.SBillNo AND "
                       "COALESCE(SaleDetail.SaleDate, SaleDetail.SaleDate) = a.SaleDate), "
                       "CAST(NULL AS NUMERIC) FROM SaleAccount a WHERE "
                       "a.SaleDate BETWEEN ? AND ? AND (a.Status <> ? OR a.Status IS NULL) "
                       "UNION ALL "
                       "SELECT 2, invoice_date, NULL, NULL, NULL, CAST(SUM(invoice_qnty) AS "
                       "NUMERIC) FROM product_sales WHERE invoice_date BETWEEN ? AND ? GROUP BY "
                       "invoice_date "
                       "ORDER BY 2, 1, 3"),
        range + QVariantList {kept} + range + QVariantList {kept} + range,
        [&](const kv::db::RecordSet &row) {
            const QDate day = row.field(1).toDate();
            qint64 &count = counts[day];
            switch (row.field(0).toInt()) {
            case 0:
                count += row.field(4).toLongLong();
                break;
            case 1:
                if (const qint64 pieces = row.field(4).toLongLong(); pieces > 0)
                    linked.push_back({day,
                                      {row.field(2).toInt(),
                                       row.field(3).toString().trimmed().toInt(), pieces}});
                break;
            default:
                if (!row.field(5).isNull())
                    count += Money::fromVariant(row.field(5)).toWholeBanker();
            }
        });

    QVariantList exchangeBills, others;
    for (const auto &[day, b] : linked)
        addLinked(b, exchangeBills, others);
    const QHash<std::int32_t, Links> links = readLinks(db, exchangeBills, others);
    for (const auto &[day, b] : linked)
        countLinked(b, links, counts[day], days[day].lastExchangeBill);

    for (const auto &[day, count] : counts)
        days[day].items = std::int32_t(count);
    return days;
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
    // Three parts told apart by the first column: the bills, with the pieces of the day of
    // those not of status "1" (each piece one item, whatever its quantity); the pieces of
    // the day's bills of status "1", counted together; the day's wholesale quantity. Each
    // column has one type in all parts, as a server wants.
    // A line's day is compared as an expression, so that SQLite finds a bill's lines by its
    // number rather than walking all the day's lines for every bill.
    DayBills out;
    db.forEachRow(
        QStringLiteral("SELECT 0, a.SBillNo, a.TotalAmount, a.TotalDiscount, a.GrossAmount, "
                       "a.PaymentType, a.Status, CASE WHEN a.Status <> ? OR a.Status IS NULL "
                       "THEN (SELECT COUNT(*) FROM SaleDetail WHERE SaleDetail.SBillno = "
                       "a.SBillNo AND COALESCE(SaleDetail.SaleDate, SaleDetail.SaleDate) = "
                       "a.SaleDate) END FROM SaleAccount a "
                       "WHERE a.SaleDate = ? "
                       "UNION ALL "
                       "SELECT 1, NULL, NULL, NULL, NULL, NULL, NULL, COUNT(*) FROM SaleDetail "
                       "INNER JOIN SaleAccount ON (COALESCE(SaleDetail.SaleDate, "
                       "SaleDetail.SaleDate) = SaleAccount.SaleDate) "
                       "AND (SaleDetail.SBillno = SaleAccount.SBillNo) WHERE "
                       "SaleAccount.SaleDate = ? AND SaleAccount.Status = ? "
                       "UNION ALL "
                       "SELECT 2, NULL, CAST(SUM(invoice_qnty) AS NUMERIC), NULL, NULL, NULL, "
                       "NULL, NULL FROM product_sales WHERE invoice_date = ?"),
        {QStringLiteral("1"), day, day, QStringLiteral("1"), day},
        [&](const kv::db::RecordSet &row) {
            switch (row.field(0).toInt()) {
            case 0: {
                const QVariant status = row.field(6);
                out.bills.push_back({row.field(1).toInt(), row.field(2), row.field(3),
                                     row.field(4), row.field(5).toString(), status.toString(),
                                     status.isNull(), row.field(7).toLongLong()});
                break;
            }
            case 1:
                out.keptPieces = row.field(7).toLongLong();
                break;
            default:
                out.wholesale = row.field(2);
            }
        });
    const auto byBill = [](const DayBill &a, const DayBill &b) { return a.bill < b.bill; };
    if (!std::is_sorted(out.bills.begin(), out.bills.end(), byBill))
        std::sort(out.bills.begin(), out.bills.end(), byBill);
    return out;
}

DayItems countItemsSoldOf(kv::db::Database &db, const DayBills &bills)
{
    std::vector<LinkedBill> linked;
    for (const DayBill &b : bills.bills)
        if (b.pieces > 0 && !b.isKept())
            linked.push_back({b.bill, b.status.trimmed().toInt(), b.pieces});
    QVariantList exchangeBills, others;
    for (const LinkedBill &b : linked)
        addLinked(b, exchangeBills, others);
    const QHash<std::int32_t, Links> links = exchangeBills.isEmpty() && others.isEmpty()
        ? QHash<std::int32_t, Links>()
        : readLinks(db, exchangeBills, others);

    DayItems items;
    qint64 count = bills.keptPieces;
    if (!bills.wholesale.isNull())
        count += Money::fromVariant(bills.wholesale).toWholeBanker();
    for (const LinkedBill &b : linked)
        countLinked(b, links, count, items.lastExchangeBill);
    items.items = std::int32_t(count);
    return items;
}

std::map<QDate, double>
exchangeExtraAmountRange(kv::db::Database &db, const QDate &first, const QDate &last)
{
    std::map<QDate, double> days;
    for (kv::db::RecordSet rs = db.query(
             QStringLiteral("SELECT c.ChangeDate, SUM(p.GrossAmount - n.GrossAmount) FROM "
                            "ChangeProduct c INNER JOIN SaleAccount p ON p.SBillNo = c.PrevBillNo "
                            "INNER JOIN SaleAccount n ON n.SBillNo = c.CurBillNo WHERE "
                            "c.ChangeDate BETWEEN ? AND ? AND n.GrossAmount <= p.GrossAmount AND "
                            "n.SaleDate <> p.SaleDate GROUP BY c.ChangeDate"),
             {first, last});
         !rs.eof(); rs.moveNext())
        if (!rs.field(1).isNull())
            days[rs.field(0).toDate()] = rs.field(1).toDouble();
    return days;
}

QVariant exchangeExtraAmount(kv::db::Database &db, const QDate &day)
{
    const auto days = exchangeExtraAmountRange(db, day, day);
    const auto found = days.find(day);
    return QVariant(found == days.end() ? 0.0 : found->second);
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
    return kv::core::exchangeExtraAmount(gShopConnection, day);
}

QVariant zunik_ExchangeItemDifference(std::int32_t bill)
{
    return kv::core::exchangeItemDifference(gShopConnection, bill);
}
