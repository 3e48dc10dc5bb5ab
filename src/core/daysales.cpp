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
using kv::core::BillStatus;
using kv::core::DayBill;
using kv::core::DayBills;
using kv::core::PaymentKind;

// A payment type column's kind, its text as Cursor::text() gives it (a null's is empty).
PaymentKind paymentKind(const kv::db::Cursor &c, int column)
{
    return kv::core::paymentKindOf(c.utf8(column));
}

// A status column read as its text (Cursor::text()) reads: the common one-digit status at once,
// any other text through QString, each met once. A null reads as an empty text does.
class Statuses
{
public:
    BillStatus column(const kv::db::Cursor &c, int column)
    {
        const std::string_view bytes = c.utf8(column);
        if (bytes.size() == 1 && bytes[0] >= '0' && bytes[0] <= '9')
            return {char16_t(bytes[0]), bytes[0] - '0', true};
        for (const auto &[raw, status] : m_seen)
            if (raw == bytes)
                return status;
        const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        BillStatus status;
        status.code = text.size() == 1 ? text.front().unicode() : char16_t(0);
        status.number = text.trimmed().toInt(&status.isNumber);
        if (m_seen.size() >= 16)
            m_seen.clear();
        m_seen.emplace_back(std::string(bytes), status);
        return status;
    }

private:
    std::vector<std::pair<std::string, BillStatus>> m_seen;
};

// The day's bills and its wholesale quantity, in one statement of two parts told apart by the
// first column; each column has one type in both parts, as a server wants.
QString dayBillsSql()
{
    return QStringLiteral("SELECT 0, a.SBillNo, a.TotalAmount, a.TotalDiscount, a.GrossAmount, "
                          "a.PaymentType, a.Status FROM SaleAccount a WHERE a.SaleDate = ? "
                          "UNION ALL "
                          "SELECT 2, NULL, CAST(SUM(invoice_qnty) AS NUMERIC), NULL, NULL, NULL, "
                          "NULL FROM product_sales WHERE invoice_date = ?");
}

// Some of the day's bills, by number; no wholesale quantity. Found by their numbers whatever
// the day's size: the day is weighed in a form no index of it serves.
const QString &someBillsSql(const kv::db::Database &db)
{
    static const kv::db::OncePerEngine<QString> made([](const kv::db::Dialect &d) {
        return QStringLiteral("SELECT 0, a.SBillNo, a.TotalAmount, a.TotalDiscount, "
                              "a.GrossAmount, a.PaymentType, a.Status FROM SaleAccount a WHERE "
                              "CASE WHEN a.SaleDate = ? THEN 1 ELSE 0 END = 1 AND %1")
            .arg(d.isOneOf(QStringLiteral("a.SBillNo")));
    });
    return made.of(db.dialect());
}

// The day's bills (all, or those of `only`) into `out`.
void readDayRows(kv::db::Database &db, DayBills &out,
                 const std::vector<std::int32_t> *only = nullptr)
{
    // kept prepared on the connection: every Show runs it
    kv::db::Cursor c(db, only ? someBillsSql(db) : dayBillsSql(), kv::db::Cursor::Keep::Yes);
    c.bind(1, out.day);
    if (only)
        c.bind(2, db.dialect().numberList(*only));
    else
        c.bind(2, out.day);
    Statuses statuses;
    while (c.next()) {
        if (c.int32(0) != 0) {
            out.wholesale = c.value(2);
            continue;
        }
        const bool numbered = !c.isNull(1);
        // a bill without a number has no lines (marked until they are counted)
        out.bills.push_back({c.int32(1), c.money(2), c.money(3), c.money(4), paymentKind(c, 5),
                             statuses.column(c, 6), numbered ? 0 : -1, c.isNull(4)});
    }
}

// Runs of bill numbers, each from its first to its last number.
using BillRuns = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Made once for each engine: every Show runs it.
const QString &dayLinesSql(const kv::db::Database &db)
{
    static const kv::db::OncePerEngine<QString> made([](const kv::db::Dialect &d) {
        return QStringLiteral("SELECT 0, NULL, COUNT(*) FROM %1 CROSS JOIN SaleDetail d WHERE "
                          "d.SaleDate = ? AND d.SBillno BETWEEN r.lo AND r.hi "
                          "UNION ALL "
                          "SELECT 1, SBillno, COUNT(*) FROM SaleDetail WHERE SaleDate = ? AND %2 "
                              "GROUP BY SBillno")
            .arg(d.numberRanges(QStringLiteral("r")), d.isOneOf(QStringLiteral("SBillno")));
    });
    return made.of(db.dialect());
}

// The day's lines of the day's bills (in bill order), counted inside the database: one count
// over the day's index for the runs of consecutive numbers the bills make, and a count of its
// own for each bill not of status "1", the few the items sold weigh one by one. A line of the
// day whose bill is not one of the day's counts nowhere.
void countDayLines(kv::db::Database &db, DayBills &out)
{
    BillRuns runs;
    std::vector<std::int32_t> apart;
    for (const DayBill &b : out.bills) {
        if (b.pieces < 0)
            continue;
        if (!runs.empty() && qint64(runs.back().second) + 1 >= b.bill)
            runs.back().second = b.bill;
        else
            runs.emplace_back(b.bill, b.bill);
        if (!b.isKept())
            apart.push_back(b.bill);
    }
    if (runs.empty())
        return;
    kv::db::Cursor c(db, dayLinesSql(db), kv::db::Cursor::Keep::Yes);
    c.bind(1, db.dialect().numberRangeList(runs));
    c.bind(2, out.day);
    c.bind(3, out.day);
    c.bind(4, db.dialect().numberList(apart));
    qint64 all = 0, own = 0;
    const auto byBill = [](const DayBill &b, std::int32_t bill) { return b.bill < bill; };
    while (c.next()) {
        if (c.int32(0) == 0) {
            all = c.integer(2);
            continue;
        }
        const std::int32_t bill = c.int32(1);
        const qint64 pieces = c.integer(2);
        own += pieces;
        for (auto b = std::lower_bound(out.bills.begin(), out.bills.end(), bill, byBill);
             b != out.bills.end() && b->bill == bill; ++b)
            if (b->pieces >= 0)
                b->pieces = pieces;
    }
    out.keptPieces = all - own;
}

// The bill each exchange bill of a list replaced, by exchange bill and replaced number.
const QString &replacedBillsSql(const kv::db::Database &db)
{
    static const kv::db::OncePerEngine<QString> made([](const kv::db::Dialect &d) {
        return QStringLiteral("SELECT c.CurBillNo, p.TotalAmount, p.TotalDiscount, p.GrossAmount, "
                          "p.PaymentType, p.SaleDate FROM ChangeProduct c INNER JOIN SaleAccount "
                          "p ON p.SBillNo = c.PrevBillNo WHERE %1 ORDER BY c.CurBillNo, "
                              "c.PrevBillNo")
            .arg(d.isOneOf(QStringLiteral("c.CurBillNo")));
    });
    return made.of(db.dialect());
}

// The sums of the bills of a list replaced on another day, by payment type as stored (its
// capitals kept apart: the kind is the table's to tell).
const QString &replacedSumsSql(const kv::db::Database &db)
{
    static const kv::db::OncePerEngine<QString> made([](const kv::db::Dialect &d) {
        return QStringLiteral("SELECT SaleAccount.PaymentType || '', SUM(GrossAmount), "
                              "SUM(TotalDiscount) FROM ChangeProduct INNER JOIN SaleAccount ON "
                              "(ChangeProduct.PrevBillNo = SaleAccount.SBillNo) AND "
                              "(ChangeProduct.ChangeDate <> SaleAccount.SaleDate) WHERE %1 "
                              "GROUP BY SaleAccount.PaymentType || ''")
            .arg(d.isOneOf(QStringLiteral("SaleAccount.SBillNo")));
    });
    return made.of(db.dialect());
}

} // namespace

namespace kv::core {

namespace {
// The bills of a day the day's reading makes room for before it reads them.
constexpr size_t kDayBillsAhead = 1024;
} // namespace

void addExchange(DayFigures &f, const ExchangeSide &n, const ExchangeSide &p, bool sameDay)
{
    const auto figure = [&f](PaymentKind type) -> Money & {
        return intoTheDrawer(type) ? f.cash : f.card;
    };
    const Money nTotal = n.gross + n.discount, pTotal = p.gross + p.discount;
    if (sameDay) {
        figure(p.type) += p.gross;
        figure(n.type) += n.gross - p.gross;
        f.discount += n.discount;
        f.total += nTotal;
    } else if (nTotal >= pTotal && n.discount >= p.discount) {
        // A larger discount on the new bill can make it cheaper: the cash paid back is the
        // day's refund alone. Settled otherwise (no cash paid back), the fall stays in its
        // own figure.
        if (!(intoTheDrawer(n.type) && n.gross < p.gross))
            figure(n.type) += n.gross - p.gross;
        f.discount += n.discount - p.discount;
        f.total += nTotal - pTotal;
    } else if (nTotal >= pTotal || (intoTheDrawer(n.type) && n.gross > p.gross)) {
        // A smaller discount: the gross amount rises.
        figure(n.type) += n.gross - p.gross;
        f.total += n.gross - p.gross;
    }
}

void KeptSums::add(PaymentKind type, const Money &gross, const Money &disc, bool grossNull)
{
    any = true;
    const bool isCash = intoTheDrawer(type);
    (isCash ? cashGross : otherGross) += gross;
    (isCash ? cashDisc : otherDisc) += disc;
    (isCash ? cash : other) |= !grossNull;
}

void KeptSums::addTo(DayFigures &f) const
{
    if (cash) {
        f.cash += cashGross;
        f.discount += cashDisc;
        f.total += cashGross + cashDisc;
    }
    if (other) {
        f.card += otherGross;
        f.discount += otherDisc;
        f.total += otherGross + otherDisc;
    }
}

std::map<QDate, InvoiceChanges>
invoiceChangesRange(kv::db::Database &db, const QDate &first, const QDate &last)
{
    // Each change twice: with its sign on the day it was made, against it on its invoice's.
    kv::db::Cursor c(db,
                     QStringLiteral("SELECT book_date, 1, TotalAmount, TotalDiscount, invoice_qnty "
                                    "FROM InvoiceChange WHERE book_date BETWEEN ? AND ? UNION ALL "
                                    "SELECT invoice_date, -1, TotalAmount, TotalDiscount, "
                                    "invoice_qnty FROM InvoiceChange WHERE invoice_date BETWEEN ? "
                                    "AND ?"),
                     kv::db::Cursor::Keep::Yes);
    c.bind(1, first);
    c.bind(2, last);
    c.bind(3, first);
    c.bind(4, last);
    std::map<QDate, InvoiceChanges> days;
    while (c.next()) {
        InvoiceChanges &d = days[c.date(0)];
        const bool made = c.int32(1) == 1;
        const Money total = c.money(2), discount = c.money(3);
        const std::int64_t pieces = c.integer(4);
        d.total += made ? total : Money() - total;
        d.discount += made ? discount : Money() - discount;
        d.pieces += made ? pieces : -pieces;
    }
    return days;
}

DayBills readDayBills(kv::db::Database &db, const QDate &day)
{
    return readDayBills(db, day, nullptr);
}

DayBills readDayBills(kv::db::Database &db, const QDate &day,
                      const std::vector<std::int32_t> *only)
{
    DayBills out;
    out.day = day;
    if (only && only->empty())
        return out;
    // Room for a busy day at once: grown a bill at a time, the list is copied into fresh
    // memory again and again, and memory a process touches for the first time is what a
    // Show just after login pays most for. Room never written costs nothing.
    if (!only)
        out.bills.reserve(kDayBillsAhead);
    readDayRows(db, out, only);
    const auto byBill = [](const DayBill &a, const DayBill &b) { return a.bill < b.bill; };
    if (!std::is_sorted(out.bills.begin(), out.bills.end(), byBill))
        std::sort(out.bills.begin(), out.bills.end(), byBill);
    countDayLines(db, out);
    // a bill without a number has none
    for (DayBill &b : out.bills)
        b.pieces = std::max<std::int64_t>(b.pieces, 0);
    return out;
}

void prepareDayReading(kv::db::Database &db)
{
    for (const QString &sql :
         {dayBillsSql(), dayLinesSql(db), replacedBillsSql(db), replacedSumsSql(db)})
        const kv::db::Cursor kept(db, sql, kv::db::Cursor::Keep::Yes);
}

DayItems countItemsSoldOf(kv::db::Database &db, const DayBills &bills)
{
    // The links as a period's are read: on SQLite straight off the file's statements.
    std::vector<PeriodLinked> linked;
    const QString day = dayKey(bills.day);
    const std::string dayBytes = day.toStdString();
    for (const DayBill &b : bills.bills)
        if (b.pieces > 0 && !b.isKept())
            linked.push_back({bills.day, {b.bill, b.status.number, b.pieces, day}, dayBytes});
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
    kv::db::Cursor c(db, replacedBillsSql(db), kv::db::Cursor::Keep::Yes);
    c.bind(1, db.dialect().numberList(exchanges));
    while (c.next()) {
        // the first row of each exchange bill: the lowest replaced number
        const std::int32_t bill = c.int32(0);
        if (out.empty() || out.back().exchange != bill)
            out.push_back({bill, c.money(1), c.money(2), c.money(3), paymentKind(c, 4),
                           c.date(5)});
    }
    return out;
}

ReplacedSums readReplacedSums(kv::db::Database &db, const std::vector<std::int32_t> &bills)
{
    ReplacedSums out;
    if (bills.empty())
        return out;
    kv::db::Cursor c(db, replacedSumsSql(db), kv::db::Cursor::Keep::Yes);
    c.bind(1, db.dialect().numberList(bills));
    // Each side sums its types' bills as one sum would: none while no bill of it has an amount.
    ReplacedSums::Sums sums[2];
    bool any[2] = {false, false};
    while (c.next()) {
        const int side = kv::core::intoTheDrawer(paymentKind(c, 0)) ? 0 : 1;
        any[side] |= !c.isNull(1);
        sums[side].gross += c.money(1);
        sums[side].discount += c.money(2);
    }
    if (any[0])
        out.cash = sums[0];
    if (any[1])
        out.card = sums[1];
    return out;
}

kv::Money exchangeRefundOf(kv::db::Database &db, const QDate &day,
                           const std::vector<std::int32_t> &exchanges)
{
    if (exchanges.empty())
        return {};
    static const kv::db::OncePerEngine<QString> made([](const kv::db::Dialect &d) {
        return QStringLiteral("SELECT n.PaymentType || '', SUM(p.GrossAmount - n.GrossAmount) "
                              "FROM ChangeProduct c INNER JOIN SaleAccount p ON p.SBillNo = "
                              "c.PrevBillNo INNER JOIN SaleAccount n ON n.SBillNo = c.CurBillNo "
                              "WHERE c.ChangeDate = ? AND n.GrossAmount <= p.GrossAmount AND "
                              "n.SaleDate <> p.SaleDate AND %1 GROUP BY n.PaymentType || ''")
            .arg(d.isOneOf(QStringLiteral("c.CurBillNo")));
    });
    kv::db::Cursor c(db, made.of(db.dialect()), kv::db::Cursor::Keep::Yes);
    c.bind(1, day);
    c.bind(2, db.dialect().numberList(exchanges));
    kv::Money refund;
    while (c.next())
        if (!c.isNull(1) && kv::core::intoTheDrawer(paymentKind(c, 0)))
            refund += c.money(1);
    return refund;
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

QVariant zunik_ExchangeItemDifference(std::int32_t bill)
{
    return kv::core::exchangeItemDifference(gShopConnection, bill);
}
