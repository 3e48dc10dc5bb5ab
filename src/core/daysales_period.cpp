// The period readers: the four day figures, the items sold and the refunds of every day from
// a first to a last, in a few grouped statements and one pass over the period's bills and
// lines, each read once for both engines on the typed cursor. What each day gives is what the
// day's reading gives for it (daysales.cpp holds how exchanges count).

#include "daysales_internal.h"
#include "paymentkind.h"

#include "platform/db/cursor.h"
#include "platform/db/rowsbyday.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

// the stored forms and the links shared with the day's reading
using namespace kv::core::detail;

namespace {

using kv::Money;
using kv::core::PaymentKind;
using kv::core::intoTheDrawer;
using kv::core::paymentKindOf;

using Figures = kv::core::DayFigures;

Money money(const QVariant &value)
{
    return Money::fromVariant(value);
}

using kv::core::KeptSums;

// The end of a day in a pass over the period: a day with a kept bill gets its figures, and the
// sums start again for the next day.
void endDay(KeptSums &sums, std::map<QDate, Figures> &days, const QDate &date)
{
    if (sums.any)
        sums.addTo(days[date]);
    sums = KeptSums();
}

// The day and the sums of gross amount and discount of the bills a FROM/WHERE tail selects,
// on each side their payment came in on: the drawer's money (its payment type as stored, its
// capitals kept apart: the kinds are the table's to tell), then any other type or none. One
// row a day, so that the day's index gives the days in their order without the bills being
// sorted by type.
QString billSums(const QString &day, const QString &fromWhere)
{
    // The drawer's texts are bound (addBillSums gives them, once for each of the four sums).
    QStringList marks;
    for (qsizetype i = 0; i < kv::core::drawerPaymentTexts().size(); ++i)
        marks << QStringLiteral("?");
    const QString drawer = QStringLiteral("SaleAccount.PaymentType || '' IN (%1)")
                               .arg(marks.join(QStringLiteral(", ")));
    return QStringLiteral("SELECT %1, SUM(CASE WHEN %2 THEN SaleAccount.GrossAmount END), "
                          "SUM(CASE WHEN %2 THEN SaleAccount.TotalDiscount END), "
                          "SUM(CASE WHEN %2 THEN NULL ELSE SaleAccount.GrossAmount END), "
                          "SUM(CASE WHEN %2 THEN NULL ELSE SaleAccount.TotalDiscount END) ")
               .arg(day, drawer)
        + fromWhere + QStringLiteral(" GROUP BY %1").arg(day);
}

// Adds the rows of a billSums statement (the drawer's texts bound before `values`) into their
// days' figures; a side whose amounts are all missing adds nothing.
void addBillSums(kv::db::Database &db, std::map<QDate, Figures> &days, const QString &sql,
                 const QVariantList &values)
{
    QVariantList bound;
    const QStringList drawerTexts = kv::core::drawerPaymentTexts();
    for (int sum = 0; sum < 4; ++sum)
        for (const QString &text : drawerTexts)
            bound << text;
    bound += values;
    for (kv::db::RecordSet rs = db.query(sql, bound); !rs.eof(); rs.moveNext()) {
        KeptSums sums;
        sums.any = true;
        sums.cash = !rs.field(1).isNull();
        sums.cashGross = money(rs.field(1));
        sums.cashDisc = money(rs.field(2));
        sums.other = !rs.field(3).isNull();
        sums.otherGross = money(rs.field(3));
        sums.otherDisc = money(rs.field(4));
        sums.addTo(days[rs.field(0).toDate()]);
    }
}

// One exchange made on the day: N the new bill, P the bill it replaced; sameDay when P was
// sold on N's day. The cash book's rule (kv::core::addExchange).
void addExchangeOf(Figures &f, const Money &ng, const Money &nd, PaymentKind nType,
                   const Money &pg, const Money &pd, PaymentKind pType, bool sameDay)
{
    kv::core::addExchange(f, {ng, nd, nType}, {pg, pd, pType}, sameDay);
}

// Bills made by an exchange on a day from the first to the last (the first two values), with
// the bill each replaced, and the status "2" (the third): the new bill's day, gross, discount
// and type, the replaced bill's gross, discount and type, whether both are of one day.
QString exchangesSql()
{
    return QStringLiteral("SELECT n.SaleDate, n.GrossAmount, n.TotalDiscount, n.PaymentType, "
                          "p.GrossAmount, p.TotalDiscount, p.PaymentType, CASE WHEN p.SaleDate = "
                          "n.SaleDate THEN 1 ELSE 0 END FROM ChangeProduct c INNER JOIN "
                          "SaleAccount n ON (c.CurBillNo = n.SBillNo) AND (c.ChangeDate = "
                          "n.SaleDate) INNER JOIN SaleAccount p ON p.SBillNo = c.PrevBillNo "
                          "WHERE n.SaleDate BETWEEN ? AND ? AND n.Status = ?");
}

} // namespace

namespace kv::core {

namespace {

// Each statement's first column is the day; the rows the rest of it.
void addPerDay(kv::db::Database &db, std::map<QDate, Figures> &days, const QString &sql,
               const QVariantList &values,
               const std::function<void(Figures &, const QVariant &type, const kv::db::RecordSet &)> &add)
{
    for (kv::db::RecordSet rs = db.query(sql, values); !rs.eof(); rs.moveNext())
        add(days[rs.field(0).toDate()], rs.field(1), rs);
}

void addExchangesByStatement(kv::db::Database &db,
                             std::map<QDate, Figures> &days,
                             const QDate &first,
                             const QDate &last);

// Everything of the day figures but the bills of status "1": bills replaced on another
// day, exchanges, wholesale invoices and customer payments.
// With withReplaced false the bills replaced on another day are left to the caller, with
// withExchanges false the exchanges.
void addOtherSales(kv::db::Database &db, std::map<QDate, Figures> &days, const QDate &first,
                   const QDate &last, bool withReplaced = true, bool withExchanges = true)
{
    const QVariantList range {first, last};
    // Bills of the day replaced by an exchange on another day count as if never exchanged.
    if (withReplaced)
        addBillSums(db, days,
                    billSums(QStringLiteral("SaleAccount.SaleDate"),
                             QStringLiteral("FROM ChangeProduct INNER JOIN SaleAccount ON "
                                            "(ChangeProduct.PrevBillNo = SaleAccount.SBillNo) AND "
                                            "(ChangeProduct.ChangeDate <> SaleAccount.SaleDate) "
                                            "WHERE SaleAccount.SaleDate BETWEEN ? AND ? AND "
                                            "SaleAccount.Status = ?")),
                    range + QVariantList {QStringLiteral("0")});

    // Bills made by an exchange on the day, with the bill each replaced.
    if (withExchanges)
        addExchangesByStatement(db, days, first, last);

    // Wholesale invoices, condition sales apart, and customer payments, added as currency.
    addPerDay(db, days,
              QStringLiteral("SELECT InvoiceDate, SUM(TotalAmount), SUM(TotalDiscount) FROM "
                             "CustomerAccount WHERE InvoiceDate BETWEEN ? AND ? AND (CardName "
                             "IS NULL OR CardName <> ?) GROUP BY InvoiceDate"),
              range + QVariantList {kPreCondition},
              [](Figures &f, const QVariant &total, const kv::db::RecordSet &rs) {
                  f.total += money(total);
                  f.discount += money(rs.field(2));
              });
    // A re-save or a return counts on the day it was made, not on its invoice's.
    for (const auto &[day, change] : kv::core::invoiceChangesRange(db, first, last)) {
        Figures &f = days[day];
        f.total += change.total;
        f.discount += change.discount;
    }
    // A customer's payment counts as the cash book counts it: the drawer's money as cash, any
    // other (a card, a cheque, a transfer, a draft) as card. The payment type as stored
    // ("payment_type || ''" is plain text, outside the column's case-insensitive grouping).
    addPerDay(db, days,
              QStringLiteral("SELECT m_date, payment_type || '', SUM(amount), SUM(lessamount) "
                             "FROM money_received WHERE m_date BETWEEN ? AND ? GROUP BY m_date, "
                             "payment_type || ''"),
              range, [](Figures &f, const QVariant &type, const kv::db::RecordSet &rs) {
                  (intoTheDrawer(paymentKindOf(type)) ? f.cash : f.card) += money(rs.field(2));
                  f.discount += money(rs.field(3));
              });
    // The part of a receipt that brought an invoice's VAT into the day book is that VAT, not
    // money of the day's sales: taken off on the day it was booked, where its money counted.
    addPerDay(db, days,
              QStringLiteral("SELECT book_date, payment_type || '', SUM(vatamount) FROM "
                             "ReceiptVat WHERE book_date BETWEEN ? AND ? GROUP BY book_date, "
                             "payment_type || ''"),
              range, [](Figures &f, const QVariant &type, const kv::db::RecordSet &rs) {
                  (intoTheDrawer(paymentKindOf(type)) ? f.cash : f.card) -= money(rs.field(2));
              });
}

} // namespace

std::map<QDate, DayFigures>
computeDaySalesRange(kv::db::Database &db, const QDate &first, const QDate &last)
{
    std::map<QDate, Figures> days;
    // Ordinary bills of the day.
    addBillSums(db, days,
                billSums(QStringLiteral("SaleDate"),
                         QStringLiteral("FROM SaleAccount WHERE SaleDate BETWEEN ? AND ? AND "
                                        "Status = ?")),
                QVariantList {first, last, QStringLiteral("1")});
    addOtherSales(db, days, first, last);
    return days;
}

namespace {

// The date of a day kept as "yyyy-MM-dd", from its number, as its text gives it.
QDate dateOfDayNumber(std::int32_t day)
{
    const QString text = QStringLiteral("%1-%2-%3")
                             .arg(day / 10000, 4, 10, QLatin1Char('0'))
                             .arg(day / 100 % 100, 2, 10, QLatin1Char('0'))
                             .arg(day % 100, 2, 10, QLatin1Char('0'));
    return QVariant(text).toDate();
}

// The pieces of one bill sold on one day. The day is kept as the UTF-8 of its dayKey: a
// period's rows mostly repeat the day of the row before, and a short text is copied without
// taking memory.
struct DayBillPieces
{
    std::string day;
    std::int32_t bill;
    qint64 pieces;
    bool operator<(const DayBillPieces &o) const
    {
        return day != o.day ? day < o.day : bill < o.bill;
    }
};

using Kind = kv::db::StoredValue::Type;

// Binds the first and the last day of a period (the first two values).
void bindPeriod(kv::db::Cursor &c, const QDate &first, const QDate &last)
{
    c.bind(1, first);
    c.bind(2, last);
}

// The day of column `column` as the value read gives it (QVariant::toDate()): a day kept as
// "yyyy-MM-dd" without the long way.
QDate dayOf(const kv::db::Cursor &c, int column)
{
    if (const std::optional<std::int32_t> n = isoDayNumber(c.column(column)))
        return QDate(*n / 10000, *n / 100 % 100, *n % 100);
    return c.value(column).toDate();
}

// A day kept as "yyyy-MM-dd" (a server's day is), as a number in the same order.
std::optional<std::int32_t> dayNumber(const kv::db::Cursor &c, int column)
{
    return isoDayNumber(c.column(column));
}

// A number kept as a whole number that fits in 32 bits.
bool whole(const kv::db::StoredValue &v)
{
    return v.type == Kind::Integer && v.integer >= std::numeric_limits<std::int32_t>::min()
        && v.integer <= std::numeric_limits<std::int32_t>::max();
}

bool whole(const kv::db::Cursor &c, int column)
{
    return whole(c.column(column));
}

// An amount kept as v in column `column`, as Cursor::money reads it: the common forms straight.
Money moneyOf(const kv::db::Cursor &c, const kv::db::StoredValue &v, int column)
{
    switch (v.type) {
    case Kind::Null:
        return {};
    case Kind::Integer:
        return Money::whole(v.integer);
    case Kind::Real:
        return Money::fromDouble(v.real);
    default:
        return c.money(column);
    }
}

// The day and bill of each of the period's lines with a bill number, in the order read.
template <class Add>
void readPeriodLines(kv::db::Database &db, const QDate &first, const QDate &last, const Add &add)
{
    kv::db::Cursor c(db, QStringLiteral("SELECT SaleDate, SBillno FROM SaleDetail WHERE "
                                        "SaleDate BETWEEN ? AND ? AND SBillno IS NOT NULL"));
    bindPeriod(c, first, last);
    std::string day; // as dayKey gives it; mostly the day of the line before
    while (c.next()) {
        const std::optional<std::int32_t> bill = c.number(1);
        if (!bill)
            continue;
        if (const std::string_view d = c.utf8(0); d != day)
            day.assign(d);
        add(day, *bill);
    }
}

// The lines of the days from first to last counted by day and bill, in that order: read
// straight off the index on the lines' day and bill, and counted here (SQLite groups them
// several times slower than it reads them).
std::vector<DayBillPieces> piecesByDayAndBill(kv::db::Database &db, const QDate &first,
                                              const QDate &last)
{
    std::vector<DayBillPieces> out;
    readPeriodLines(db, first, last, [&](const std::string &day, std::int32_t bill) {
        if (!out.empty() && out.back().bill == bill && out.back().day == day)
            ++out.back().pieces;
        else
            out.push_back({day, bill, 1});
    });
    if (std::is_sorted(out.begin(), out.end()))
        return out;
    // Read in another order: the counts of one day and bill put together.
    std::sort(out.begin(), out.end());
    std::vector<DayBillPieces> merged;
    for (DayBillPieces &p : out) {
        if (!merged.empty() && merged.back().bill == p.bill && merged.back().day == p.day)
            merged.back().pieces += p.pieces;
        else
            merged.push_back(std::move(p));
    }
    return merged;
}

} // namespace

namespace {

// A bill's status as the period weighs it.
struct BillStatus
{
    bool kept = false; // "1"
    bool zero = false; // "0"
    int number = 0;    // the status as a number
};

BillStatus billStatus(const QVariant &status)
{
    const QString text = status.toString();
    const bool kept = !status.isNull() && text == QLatin1String("1");
    return {kept, !status.isNull() && text == QLatin1String("0"),
            kept ? 1 : text.trimmed().toInt()};
}

BillStatus billStatus(const kv::db::Cursor &c, int column)
{
    const kv::db::StoredValue v = c.column(column);
    if (v.type == Kind::Text && v.bytes.size() == 1) {
        switch (v.bytes.front()) {
        case '0':
            return {false, true, 0};
        case '1':
            return {true, false, 1};
        case '2':
            return {false, false, 2};
        default:
            break;
        }
    }
    return billStatus(c.value(column));
}

// The payment kind of a type column, as stored (paymentkind.h); a null reads as an empty text.
PaymentKind payType(const kv::db::Cursor &c, int column)
{
    return paymentKindOf(c.utf8(column));
}

// The exchanges made in a period, worked out from the bills the period reads anyway: the
// ChangeProduct rows of the period's days, and for each bill they name what the exchange
// figures and the refunds read of it. Only the common stored forms are taken (bill numbers
// as whole numbers, days as text or missing); anything else leaves `usable` false, and the
// statements are run instead. A bill's number is unique (uxSaleAccountBill): a named bill
// found in the period is not looked for outside it.
struct ChangedBill
{
    bool found = false;
    bool inPeriod = false; // read with the period's bills
    bool exchange = false; // of status "2", exactly as the column compares it
    bool dayNull = false;
    std::int32_t day = 0; // "yyyyMMdd"
    Money gross, disc;
    PaymentKind type = PaymentKind::Unknown;
    bool grossNull = true;
    std::optional<qint64> wholeGross; // the gross amount when stored as a whole number
};

// Where a bill row's values stand among a statement's columns, and whether its bill was sold
// in the period.
struct BillRowColumns
{
    int number, status, type, gross, disc, day;
    bool inPeriod;
};
// The period's own bills, as periodBillsSql() reads them.
constexpr BillRowColumns kPeriodBillRow {
    .number = 1, .status = 2, .type = 3, .gross = 4, .disc = 5, .day = 0, .inPeriod = true};
// Named bills sold before or after the period (PeriodChanges::readOthers).
constexpr BillRowColumns kOtherBillRow {
    .number = 0, .status = 1, .type = 2, .gross = 3, .disc = 4, .day = 5, .inPeriod = false};

class PeriodChanges
{
public:
    struct Row
    {
        std::int32_t cur, prev;
        std::int32_t day; // ChangeDate as stored, "yyyyMMdd"
    };

    bool usable = true;
    std::vector<Row> rows;

    // The ChangeProduct rows of the days from first to last.
    void read(kv::db::Database &db, const QDate &first, const QDate &last)
    {
        kv::db::Cursor c(db, QStringLiteral("SELECT CurBillNo, PrevBillNo, ChangeDate FROM "
                                            "ChangeProduct WHERE ChangeDate BETWEEN ? AND ?"));
        bindPeriod(c, first, last);
        while (usable && c.next()) {
            const kv::db::StoredValue cur = c.column(0), prev = c.column(1);
            // a row without one of its bills joins nothing
            if (cur.type == Kind::Null || prev.type == Kind::Null)
                continue;
            const std::optional<std::int32_t> day = dayNumber(c, 2);
            if (!whole(cur) || !whole(prev) || !day) {
                usable = false;
                break;
            }
            rows.push_back({std::int32_t(cur.integer), std::int32_t(prev.integer), *day});
        }
        if (!usable)
            return;
        m_numbers.reserve(2 * rows.size());
        for (const Row &r : rows) {
            m_numbers.push_back(r.cur);
            m_numbers.push_back(r.prev);
        }
        std::sort(m_numbers.begin(), m_numbers.end());
        m_numbers.erase(std::unique(m_numbers.begin(), m_numbers.end()), m_numbers.end());
        m_bills.resize(m_numbers.size());
        if (!m_numbers.empty()
            && qint64(m_numbers.back()) - m_numbers.front() < qint64(1) << 24) {
            m_low = m_numbers.front();
            m_named.assign(size_t(m_numbers.back() - m_low + 1), false);
            for (const std::int32_t n : m_numbers)
                m_named[size_t(n - m_low)] = true;
        }
    }

    bool empty() const { return m_numbers.empty(); }

    // Forgets the bills taken so far, for a pass over the period's bills made again.
    void forgetTaken()
    {
        std::fill(m_bills.begin(), m_bills.end(), ChangedBill());
        usable = true;
    }

    // A bill row, its values in the columns `at` names, kept when a ChangeProduct row names it.
    void take(const kv::db::Cursor &c, const BillRowColumns &at)
    {
        const kv::db::StoredValue n = c.column(at.number);
        if (mayName(n))
            take(c, n, at);
    }
    // Whether a ChangeProduct row may name the bill of that number (a quick test first).
    bool mayName(const kv::db::StoredValue &n) const
    {
        if (n.type != Kind::Integer || m_numbers.empty())
            return false; // no other stored number equals a whole number of the links
        return m_named.empty()
            || (n.integer >= m_low && n.integer - m_low < qint64(m_named.size())
                && m_named[size_t(n.integer - m_low)]);
    }
    // The same with the bill's number read already.
    void take(const kv::db::Cursor &c, const kv::db::StoredValue &n, const BillRowColumns &at)
    {
        const int status = at.status, type = at.type, gross = at.gross, disc = at.disc,
                  day = at.day;
        const bool inPeriod = at.inPeriod;
        ChangedBill *b = find(n.integer);
        if (!b)
            return;
        const std::optional<std::int32_t> when = dayNumber(c, day);
        if (b->found || (!when && !c.isNull(day))) {
            usable = false;
            return;
        }
        b->found = true;
        b->inPeriod = inPeriod;
        const kv::db::StoredValue s = c.column(status);
        b->exchange = s.type == Kind::Text && s.bytes == "2";
        b->dayNull = !when;
        b->day = when.value_or(0);
        b->type = payType(c, type);
        const kv::db::StoredValue g = c.column(gross);
        b->grossNull = g.type == Kind::Null;
        if (g.type == Kind::Integer)
            b->wholeGross = g.integer;
        b->gross = moneyOf(c, g, gross);
        b->disc = moneyOf(c, c.column(disc), disc);
    }

    // The named bills the period's own bills did not hold (sold before or after the period).
    void readOthers(kv::db::Database &db)
    {
        std::vector<std::int32_t> missing;
        for (size_t i = 0; i < m_numbers.size(); ++i)
            if (!m_bills[i].found)
                missing.push_back(m_numbers[i]);
        if (missing.empty() || !usable)
            return;
        kv::db::Cursor c(db, QStringLiteral("SELECT SBillNo, Status, PaymentType, GrossAmount, "
                                            "TotalDiscount, SaleDate FROM SaleAccount WHERE %1")
                                 .arg(db.dialect().isOneOf(QStringLiteral("SBillNo"))));
        c.bind(1, db.dialect().numberList(missing));
        while (usable && c.next())
            take(c, kOtherBillRow);
    }

    const ChangedBill *bill(std::int32_t number)
    {
        const ChangedBill *b = find(number);
        return b && b->found ? b : nullptr;
    }

private:
    ChangedBill *find(qint64 number)
    {
        const auto at = std::lower_bound(m_numbers.begin(), m_numbers.end(), number,
                                         [](std::int32_t a, qint64 n) { return a < n; });
        return at != m_numbers.end() && *at == number ? &m_bills[size_t(at - m_numbers.begin())]
                                                      : nullptr;
    }

    std::vector<std::int32_t> m_numbers; // sorted
    std::vector<ChangedBill> m_bills;    // beside m_numbers
    std::vector<bool> m_named;           // m_numbers as a bitmap from m_low, when not too wide
    qint64 m_low = 0;
};

// One bill of a period.
struct PeriodBill
{
    DayBillPieces key; // pieces < 0: a bill without a number, which has no lines
    bool kept;         // of status "1"
    bool replaced;     // of status "0"
    bool grossNull = true;
    PaymentKind type = PaymentKind::Unknown;
    int status; // the status as a number
    Money gross, disc;

    PeriodBill(const std::string &day, std::optional<std::int32_t> bill, const BillStatus &s)
        : key {day, bill.value_or(0), bill ? 0 : -1}
        , kept(s.kept)
        , replaced(s.zero && bill)
        , status(s.number)
    {
    }
    bool withSums() const { return kept || replaced; }
    void setSums(PaymentKind t, const kv::db::Cursor &c, int grossColumn, int discColumn)
    {
        type = t;
        const kv::db::StoredValue g = c.column(grossColumn);
        grossNull = g.type == Kind::Null;
        gross = moneyOf(c, g, grossColumn);
        disc = moneyOf(c, c.column(discColumn), discColumn);
    }
};

// The bills of the days from first to last: day, number, status, type, gross and discount.
QString periodBillsSql()
{
    return QStringLiteral("SELECT SaleDate, SBillNo, Status, PaymentType, GrossAmount, "
                          "TotalDiscount FROM SaleAccount WHERE SaleDate BETWEEN ? AND ?");
}

// The bills of the days from first to last, with their type and amounts when withSums (for
// the bills of status "1" and "0" only).
std::vector<PeriodBill> readPeriodBills(kv::db::Database &db, const QDate &first,
                                        const QDate &last, bool withSums, size_t expected,
                                        PeriodChanges *changes = nullptr)
{
    std::vector<PeriodBill> bills;
    bills.reserve(expected);
    kv::db::Cursor c(db, periodBillsSql());
    bindPeriod(c, first, last);
    std::string day; // as dayKey gives it; mostly the day of the bill before
    while (c.next()) {
        if (const std::string_view d = c.utf8(0); d != day)
            day.assign(d);
        PeriodBill b(day, c.number(1), billStatus(c, 2));
        if (withSums && b.withSums())
            b.setSums(payType(c, 3), c, 4, 5);
        bills.push_back(std::move(b));
        if (changes)
            changes->take(c, kPeriodBillRow);
    }
    return bills;
}

// What one pass over a period's bills and lines gives: the sums of each day's bills of status
// "1" (when asked for), the pieces they sold by day, the other bills with pieces of their own
// day (weighed by their exchange links after), and the bills of status "0" with a number
// (with their sums, when asked for), in day and bill order.
struct PeriodPass
{
    std::map<QDate, Figures> kept;
    std::map<QDate, qint64> counts;
    std::vector<PeriodLinked> linked;
    std::vector<PeriodBill> replaced;
};

// The pass with the period's bills and its lines' counts held whole and put together in day
// and bill order: any stored forms, in any order.
void bufferedPass(kv::db::Database &db, const QDate &first, const QDate &last, bool withSums,
                  PeriodChanges *changes, PeriodPass &out)
{
    // The lines first: a period has about as many bills as bills with lines.
    const std::vector<DayBillPieces> pieces = piecesByDayAndBill(db, first, last);
    std::vector<PeriodBill> bills = readPeriodBills(db, first, last, withSums,
                                                    pieces.size() + pieces.size() / 8, changes);
    const auto byKey = [](const PeriodBill &a, const PeriodBill &b) { return a.key < b.key; };
    if (!std::is_sorted(bills.begin(), bills.end(), byKey))
        std::sort(bills.begin(), bills.end(), byKey);

    std::string lastDay;
    QDate date;
    qint64 *dayCount = nullptr; // the count of the bill's day, once it has one
    KeptSums sums;
    auto line = pieces.cbegin();
    for (const PeriodBill &b : bills) {
        if (b.key.day != lastDay || date.isNull()) {
            if (withSums)
                endDay(sums, out.kept, date);
            lastDay = b.key.day;
            date = QVariant(QString::fromStdString(lastDay)).toDate();
            dayCount = nullptr;
        }
        const bool isKept = b.kept;
        if (withSums && isKept) {
            sums.add(b.type, b.gross, b.disc, b.grossNull);
        }
        if (withSums && b.replaced)
            out.replaced.push_back(b);
        if (b.key.pieces < 0)
            continue;
        while (line != pieces.cend() && *line < b.key)
            ++line;
        if (line == pieces.cend() || line->day != b.key.day || line->bill != b.key.bill)
            continue;
        if (isKept) {
            if (!dayCount)
                dayCount = &out.counts[date];
            *dayCount += line->pieces;
        } else {
            out.linked.push_back({date, {b.key.bill, b.status, line->pieces, {}}, b.key.day});
        }
    }
    if (withSums)
        endDay(sums, out.kept, date);
}

// The bill numbers of the lines of one day at a time, in the order of their bills (lines
// without a bill passed by), a day's lines read as the database layer reads a day's rows
// (kv::db::RowsByDay). A line of a day kept in another form is of no day asked for. `usable`
// turns false on a bill number that is no whole number, or on days that do not come in the
// order of their bytes.
class DayLines
{
public:
    DayLines(kv::db::Database &db, const QDate &first, const QDate &last)
        : m_lines(db, QStringLiteral("SaleDetail"), QStringLiteral("SaleDate"),
                  QStringLiteral("SBillno"), QStringLiteral("SBillno"), first, last)
    {
    }

    bool usable = true;

    // The lines of the day kept as `day` ("yyyy-MM-dd") from now on.
    void startDay(const std::string &day) { m_lines.startDay(day); }

    // The next line's bill of the day, none once the day's lines are through.
    std::optional<std::int32_t> next()
    {
        while (usable && m_lines.next()) {
            const kv::db::StoredValue bill = m_lines.column(0);
            if (bill.type == Kind::Null)
                continue;
            if (!whole(bill))
                usable = false;
            else
                return std::int32_t(bill.integer);
        }
        if (!m_lines.inOrder())
            usable = false;
        return std::nullopt;
    }

private:
    kv::db::RowsByDay m_lines;
};

// The same pass in one go: the bills stepped through in the order of their day's index, each
// summed into its day as it comes, and each day's lines stepped beside them in the order of
// their bills (DayLines), so nothing of the period is held but the few bills weighed later.
// Only for the common stored forms in the common order: every bill's day kept as
// "yyyy-MM-dd" (or a server's day), every bill number a whole number, a day's bills in the
// order of their numbers (as the till writes them), no number twice on a day. A line counts
// only with a bill of the very same day and number, so the lines of a day kept in another
// form, which no such bill has, are rightly never read. Returns false when the rows are
// otherwise; `out` and the bills taken by `changes` are then to be made again.
bool streamedPass(kv::db::Database &db, const QDate &first, const QDate &last, bool withSums,
                  PeriodChanges *changes, PeriodPass &out)
{
    kv::db::Cursor bills(db, periodBillsSql());
    bindPeriod(bills, first, last);
    DayLines lines(db, first, last);
    if (changes) {
        out.linked.reserve(2 * changes->rows.size());
        if (withSums)
            out.replaced.reserve(changes->rows.size());
    }

    // The lines of the day at hand, a bill at a time: the bill of the group at hand and its
    // lines (none once the day's lines are read), and the first line of the next group.
    std::optional<std::int32_t> lineBill, nextBill;
    qint64 linePieces = 0;
    const auto nextGroup = [&] {
        lineBill = nextBill;
        linePieces = 0;
        if (!lineBill)
            return;
        do {
            ++linePieces;
            nextBill = lines.next();
        } while (nextBill && *nextBill == *lineBill);
        if (nextBill && *nextBill < *lineBill)
            lines.usable = false;
    };
    // The rest of the day's lines read for their order: a line out of order would have been
    // passed by before its bill came.
    const auto dayLinesInOrder = [&] {
        while (lineBill && lines.usable)
            nextGroup();
        return lines.usable;
    };

    std::int32_t lastDay = -1;
    std::string dayText;
    QDate date;
    std::optional<std::int32_t> lastBill; // of the day
    qint64 *dayCount = nullptr;
    KeptSums sums;
    while (bills.next()) {
        const kv::db::StoredValue day = bills.column(0);
        if (day.type != Kind::Text || day.bytes != dayText) {
            const std::optional<std::int32_t> n = isoDayNumber(day);
            if (!n || *n <= lastDay || !dayLinesInOrder())
                return false;
            if (withSums)
                endDay(sums, out.kept, date);
            lastDay = *n;
            dayText.assign(day.bytes);
            date = QDate(*n / 10000, *n / 100 % 100, *n % 100);
            dayCount = nullptr;
            lastBill.reset();
            lines.startDay(dayText);
            nextBill = lines.next();
            nextGroup();
        }
        const kv::db::StoredValue number = bills.column(1);
        const bool numbered = number.type != Kind::Null;
        if (numbered && !whole(number))
            return false;
        const std::int32_t bill = std::int32_t(number.integer);
        const BillStatus status = billStatus(bills, 2);
        if (withSums && (status.kept || (status.zero && numbered))) {
            const PaymentKind type = payType(bills, 3);
            const kv::db::StoredValue g = bills.column(4);
            const Money gross = moneyOf(bills, g, 4);
            const Money disc = moneyOf(bills, bills.column(5), 5);
            const bool grossNull = g.type == Kind::Null;
            if (status.kept) {
                sums.add(type, gross, disc, grossNull);
            } else {
                PeriodBill &b = out.replaced.emplace_back(dayText, bill, status);
                b.type = type;
                b.gross = gross;
                b.disc = disc;
                b.grossNull = grossNull;
            }
        }
        if (changes && changes->mayName(number))
            changes->take(bills, number, kPeriodBillRow);
        if (!numbered)
            continue; // no lines
        if (lastBill && bill <= *lastBill)
            return false;
        lastBill = bill;
        while (lineBill && *lineBill < bill)
            nextGroup();
        if (!lines.usable)
            return false;
        if (!lineBill || *lineBill != bill)
            continue;
        if (status.kept) {
            if (!dayCount)
                dayCount = &out.counts[date];
            *dayCount += linePieces;
        } else {
            out.linked.push_back({date, {bill, status.number, linePieces, {}}, dayText});
        }
        nextGroup();
    }
    if (!dayLinesInOrder())
        return false;
    if (withSums)
        endDay(sums, out.kept, date);
    return true;
}

// The items sold on each day of the period and, when kept is given, the sums of each day's
// bills of status "1" into it, from one reading of the period's bills.
//
// The period's bills and the pieces of each bill of its own day (counted off the lines'
// index) are put together in day and bill order. The pieces of a bill of status "1" count
// on its day (each piece one item, whatever its quantity); every other bill with pieces of
// its own day is weighed by its exchange links after.
std::map<QDate, kv::core::DayItems> readPeriod(kv::db::Database &db, const QDate &first,
                                               const QDate &last,
                                               std::map<QDate, Figures> *kept,
                                               PeriodChanges *changes = nullptr)
{
    std::map<QDate, kv::core::DayItems> days;
    const QVariantList range {first, last};

    PeriodPass pass;
    if (!streamedPass(db, first, last, kept != nullptr, changes, pass)) {
        pass = PeriodPass();
        if (changes)
            changes->forgetTaken();
        bufferedPass(db, first, last, kept != nullptr, changes, pass);
    }
    std::map<QDate, qint64> &counts = pass.counts;

    // The bills of status "0" replaced by an exchange on another day count on their own day
    // as if never exchanged, once for each such exchange, as the bills of status "1" count.
    const auto addReplaced = [](kv::db::Database &db, const std::vector<PeriodBill> &bills,
                                std::map<QDate, Figures> &into) {
        QHash<std::int32_t, const PeriodBill *> replaced;
        std::int32_t low = 0, high = -1;
        for (const PeriodBill &b : bills) {
            replaced.insert(b.key.bill, &b);
            low = high < low ? b.key.bill : std::min(low, b.key.bill);
            high = std::max(high, b.key.bill);
        }
        if (replaced.isEmpty())
            return;
        std::map<std::string, KeptSums> byDay;
        kv::db::Cursor links(db,
                             QStringLiteral("SELECT PrevBillNo, ChangeDate FROM ChangeProduct "
                                            "WHERE PrevBillNo BETWEEN ? AND ?"));
        links.bind(1, low);
        links.bind(2, high);
        while (links.next()) {
            const QVariant prev = links.value(0), changed = links.value(1);
            const PeriodBill *b = replaced.value(prev.toInt());
            if (!b || prev.isNull() || changed.isNull()
                || dayKey(changed).toStdString() == b->key.day)
                continue;
            byDay[b->key.day].add(b->type, b->gross, b->disc, b->grossNull);
        }
        for (const auto &[day, sums] : byDay)
            sums.addTo(into[QVariant(QString::fromStdString(day)).toDate()]);
    };

    if (kept) {
        for (const auto &[day, f] : pass.kept) {
            Figures &into = (*kept)[day];
            into.total += f.total;
            into.cash += f.cash;
            into.card += f.card;
            into.discount += f.discount;
        }
        addReplaced(db, pass.replaced, *kept);
    }
    // The day's wholesale quantities, a re-save's or a return's on the day it was made.
    for (const auto &[day, change] : kv::core::invoiceChangesRange(db, first, last))
        if (change.pieces != 0)
            counts[day] += change.pieces;
    for (kv::db::RecordSet row
         = db.query(QStringLiteral("SELECT invoice_date, CAST(SUM(invoice_qnty) "
                                   "AS NUMERIC) FROM product_sales WHERE "
                                   "invoice_date BETWEEN ? AND ? GROUP BY "
                                   "invoice_date"),
                    range);
         !row.eof();
         row.moveNext()) {
        qint64 &count = counts[row.field(0).toDate()];
        if (!row.field(1).isNull())
            count += Money::fromVariant(row.field(1)).toWholeBanker();
    }

    const QHash<std::int32_t, Links> links = readPeriodLinks(db, pass.linked);
    for (const PeriodLinked &l : pass.linked)
        countLinked(l.bill, links, counts[l.date], days[l.date].lastExchangeBill);

    for (const auto &[day, count] : counts)
        days[day].items = std::int32_t(count);
    return days;
}

} // namespace

std::map<QDate, DayItems>
countItemsSoldRange(kv::db::Database &db, const QDate &first, const QDate &last)
{
    return readPeriod(db, first, last, nullptr);
}

namespace {

// The exchanges made on the days from first to last into their days' figures (what
// addOtherSales adds for them), by their own statement: for rows in any stored form, and for
// the period readers that do not read the period's bills (computeDaySalesRange). The other
// body, for the period's one pass, is addExchangesFromReadBills; both give one figure
// (tests/core/tst_daysales.cpp holds them to it).
void addExchangesByStatement(kv::db::Database &db,
                             std::map<QDate, Figures> &days,
                             const QDate &first,
                             const QDate &last)
{
    kv::db::Cursor c(db, exchangesSql());
    bindPeriod(c, first, last);
    c.bind(3, QStringLiteral("2"));
    const auto typeOf = [&](int column) { return payType(c, column); };
    std::string lastDay; // the day of the figures at hand, when kept as text
    Figures *f = nullptr;
    while (c.next()) {
        // the day as the row's value gives it, worked out once a day
        const kv::db::StoredValue day = c.column(0);
        if (day.type != Kind::Text) {
            f = &days[c.value(0).toDate()];
            lastDay.clear();
        } else if (!f || lastDay.empty() || day.bytes != lastDay) {
            lastDay = day.bytes;
            f = &days[dayOf(c, 0)];
        }
        addExchangeOf(*f, moneyOf(c, c.column(1), 1), moneyOf(c, c.column(2), 2), typeOf(3),
                    moneyOf(c, c.column(4), 4), moneyOf(c, c.column(5), 5), typeOf(6),
                    c.column(7).integer == 1);
    }
}

// The exchanges made on the period's days into their days' figures, as addExchangesByStatement
// adds them, from the period's exchange rows and the bills its one pass read anyway: what the
// operation summary and the send packet take where the rows are kept in the common forms.
void addExchangesFromReadBills(PeriodChanges &changes, std::map<QDate, Figures> &days)
{
    std::int32_t lastDay = 0;
    Figures *f = nullptr;
    for (const PeriodChanges::Row &r : changes.rows) {
        // the new bill: of the period, of status "2" and of the exchange's day
        const ChangedBill *n = changes.bill(r.cur);
        if (!n || !n->inPeriod || !n->exchange || n->dayNull || n->day != r.day)
            continue;
        const ChangedBill *p = changes.bill(r.prev);
        if (!p)
            continue;
        if (!f || lastDay != n->day) {
            lastDay = n->day;
            f = &days[dateOfDayNumber(n->day)];
        }
        addExchangeOf(*f, n->gross, n->disc, n->type, p->gross, p->disc, p->type,
                    !p->dayNull && p->day == n->day);
    }
}

// The refunds of the exchanges made on the period's days (what the statement of
// exchangeExtraAmountRange gives) from the period's exchange rows and the bills its one pass
// read; none when an amount that counts is not kept as a whole number, whose sum the engine
// makes its own way.
std::optional<std::map<QDate, Money>> refundsFromReadBills(PeriodChanges &changes)
{
    std::map<std::int32_t, qint64> byDay; // in the order the engine groups the days
    for (const PeriodChanges::Row &r : changes.rows) {
        const ChangedBill *p = changes.bill(r.prev), *n = changes.bill(r.cur);
        // only what was paid back in cash
        if (!p || !n || p->grossNull || n->grossNull || !intoTheDrawer(n->type))
            continue;
        if (!p->wholeGross || !n->wholeGross)
            return std::nullopt;
        // a cheaper or equal bill of another day than the bill it replaced
        if (*n->wholeGross > *p->wholeGross || n->dayNull || p->dayNull || n->day == p->day)
            continue;
        qint64 &sum = byDay[r.day];
        qint64 difference = 0;
        if (__builtin_sub_overflow(*p->wholeGross, *n->wholeGross, &difference)
            || __builtin_add_overflow(sum, difference, &sum))
            return std::nullopt;
    }
    std::map<QDate, Money> days;
    for (const auto &[day, sum] : byDay) {
        std::int64_t units = 0;
        if (__builtin_mul_overflow(sum, Money::Scale, &units))
            return std::nullopt;
        days[dateOfDayNumber(day)] = Money::fromUnits(units);
    }
    return days;
}

} // namespace

PeriodFigures periodSalesAndItems(kv::db::Database &db, const QDate &first, const QDate &last)
{
    PeriodFigures out;
    // The period's exchanges and refunds come from the bills read for the period where they
    // are kept in the common forms, else from their statements.
    std::optional<PeriodChanges> changes;
    changes.emplace();
    changes->read(db, first, last);
    if (!changes->usable || changes->empty())
        changes.reset();
    out.items = readPeriod(db, first, last, &out.sales, changes ? &*changes : nullptr);
    if (changes)
        changes->readOthers(db);
    std::optional<std::map<QDate, Money>> refunds;
    if (changes && changes->usable) {
        addExchangesFromReadBills(*changes, out.sales);
        refunds = refundsFromReadBills(*changes);
    } else {
        addExchangesByStatement(db, out.sales, first, last);
    }
    out.refunds = refunds ? std::move(*refunds) : exchangeExtraAmountRange(db, first, last);
    addOtherSales(db, out.sales, first, last, false, false);
    return out;
}

std::map<QDate, Money>
exchangeExtraAmountRange(kv::db::Database &db, const QDate &first, const QDate &last)
{
    // By the new bill's payment type as stored: the table tells the drawer's money.
    const QString sql = QStringLiteral(
        "SELECT c.ChangeDate, n.PaymentType || '', SUM(p.GrossAmount - n.GrossAmount) FROM "
        "ChangeProduct c INNER JOIN SaleAccount p ON p.SBillNo = c.PrevBillNo INNER JOIN "
        "SaleAccount n ON n.SBillNo = c.CurBillNo WHERE c.ChangeDate BETWEEN ? AND ? AND "
        "n.GrossAmount <= p.GrossAmount AND n.SaleDate <> p.SaleDate GROUP BY c.ChangeDate, "
        "n.PaymentType || ''");
    // kept prepared on the connection: every Show asks for its day's refund
    kv::db::Cursor c(db, sql, kv::db::Cursor::Keep::Yes);
    bindPeriod(c, first, last);
    std::map<QDate, Money> days;
    while (c.next())
        if (!c.isNull(2) && intoTheDrawer(payType(c, 1)))
            days[c.value(0).toDate()] += c.money(2);
    return days;
}

} // namespace kv::core
