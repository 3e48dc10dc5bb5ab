// A day's figures, the closes and the units that book on a day. The figures are exact currency
// sums. Records that are not whole (an exchange bill without its ChangeProduct row or its
// replaced bill, a null amount) add nothing.

#include "daysummary.h"

#include "daybook.h"
#include "daysales.h"
#include "headofficequeue.h"
#include "paymentkind.h"
#include "session.h"
#include "shopprofile.h"

#include "platform/db/cursor.h"
#include "platform/db/retry.h"
#include "platform/db/wherepays.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <set>

namespace kv::core {

namespace {

using kv::Money;

// The day's bills whose status is exactly the one character.
std::vector<std::int32_t> billsOfStatus(const DayBills &day, char16_t code)
{
    std::vector<std::int32_t> out;
    for (const DayBill &b : day.bills)
        if (b.status.code == code)
            out.push_back(b.bill);
    return out;
}

// The bills of the date replaced by an exchange on a later day, each into its payment figure.
// One statement, over the day's bills of status "0".
void addReplaced(DayFigures &f, kv::db::Database &db, const DayBills &day)
{
    const std::vector<std::int32_t> replaced = billsOfStatus(day, u'0');
    if (replaced.empty())
        return;
    const ReplacedSums sums = readReplacedSums(db, replaced);
    const auto add = [&](const std::optional<ReplacedSums::Sums> &from, Money &into) {
        if (!from)
            return;
        into += from->gross;
        f.discount += from->discount;
        f.total += from->gross + from->discount;
    };
    add(sums.cash, f.cash);
    add(sums.card, f.card);
}

struct Replaced
{
    ExchangeSide side;
    QDate date;
};

// The replaced bills of the date's exchange bills (status "2"), by exchange bill (the lowest
// replaced number when a bill is linked twice).
QHash<qint64, Replaced> replacedBills(kv::db::Database &db, const DayBills &day)
{
    QHash<qint64, Replaced> out;
    for (const ReplacedBill &p : readReplacedBills(db, billsOfStatus(day, u'2')))
        if (!out.contains(p.exchange))
            out.insert(p.exchange, {{p.gross, p.discount, p.type}, p.date});
    return out;
}

// The retail figures from the day's bills read once.
DayFigures retailSales(kv::db::Database &db, const DayBills &day, const QDate &date)
{
    DayFigures f;
    KeptSums kept;
    const QHash<qint64, Replaced> replaced = replacedBills(db, day);
    for (const DayBill &b : day.bills) {
        if (b.isKept()) {
            kept.add(b.type, b.gross, b.discount, b.grossNull);
        } else if (b.status.code == u'2') {
            // An exchange bill without its link or its replaced bill counts nothing.
            const auto p = replaced.constFind(b.bill);
            if (p != replaced.cend())
                addExchange(f, {b.gross, b.discount, b.type}, p->side, p->date == date);
        }
    }
    kept.addTo(f);
    // The bills of status "0" count once, by their sums.
    addReplaced(f, db, day);
    return f;
}

// The rest of the latest day-book row of a range of days, as the tail of a one-row select.
const char *const kRestBefore
    = "RestAmount FROM AccountRecord WHERE RecordDate BETWEEN ? AND ? ORDER BY RecordDate DESC";

// The day's one-row figures.
struct DayRow
{
    QString smsHost;
    bool hasSales = false;
    Money previous; // as previousAmount() reads it off the opening date
    // the wholesale invoices (condition sales apart) and the condition invoices
    Money invoiceTotal, invoiceDiscount;
    std::optional<Money> condAmount;
    qint64 condInvoices = 0;
    bool closed = false; // the day has its close
};

// Made once for each engine: every Show runs it.
const QString &dayRowSql(const kv::db::Dialect &dialect)
{
    static const kv::db::OncePerEngine<QString> made([](const kv::db::Dialect &d) {
        const auto inner = [&d](const char *tail) -> QString {
            return QLatin1Char('(') + d.selectFirst(1, QLatin1String(tail)) + QLatin1Char(')');
        };
        return QStringLiteral(
                   "SELECT %1, CASE WHEN EXISTS (SELECT 1 FROM SaleAccount WHERE SaleDate = ?) "
                   "THEN 1 ELSE 0 END, %2, SUM(CASE WHEN CardName IS NULL OR CardName <> ? THEN "
                   "TotalAmount END), SUM(CASE WHEN CardName IS NULL OR CardName <> ? THEN "
                   "TotalDiscount END), SUM(CASE WHEN CardName = ? THEN DueAmount END), "
                   "COUNT(CASE WHEN CardName = ? THEN SBillno END), CASE WHEN EXISTS (SELECT 1 "
                   "FROM DayClose WHERE RecordDate = ?) THEN 1 ELSE 0 END FROM CustomerAccount "
                   "WHERE InvoiceDate = ?")
            .arg(inner("SMSHost FROM MediaSetup"), inner(kRestBefore));
    });
    return made.of(dialect);
}

// The day's one-row figures in one reading: the SMS host, whether the day has sales, the
// previous rest, the day's invoices and whether the day is closed. Kept prepared on the
// connection: every Show runs it.
std::optional<DayRow> dayRow(kv::db::Database &db, const QDate &date)
{
    kv::db::Cursor c(db, dayRowSql(db.dialect()), kv::db::Cursor::Keep::Yes);
    c.bind(1, date);
    c.bind(2, date.addDays(-16));
    c.bind(3, date.addDays(-1));
    for (int p = 4; p <= 7; ++p)
        c.bind(p, kPreCondition);
    c.bind(8, date);
    c.bind(9, date);
    if (!c.next())
        return std::nullopt;
    DayRow row;
    row.smsHost = c.text(0);
    row.hasSales = c.int32(1) == 1;
    row.previous = c.money(2);
    row.invoiceTotal = c.money(3);
    row.invoiceDiscount = c.money(4);
    if (!c.isNull(5))
        row.condAmount = c.money(5);
    row.condInvoices = c.integer(6);
    row.closed = c.int32(7) == 1;
    return row;
}

// The customers' payments of a day, and the receipts' VAT the day book counts.
const QString kPayments
    = QStringLiteral("SELECT amount, lessamount, payment_type FROM money_received WHERE m_date = ?");
const QString kReceiptVat
    = QStringLiteral("SELECT payment_type, vatamount FROM ReceiptVat WHERE book_date = ?");

Money restOf(const DaySummary &s)
{
    return s.previous + s.cash + s.cardReceive - (s.deposit + s.expense + s.advance + s.refund);
}

// The day's figures from its records (whether it is closed or not), by the cash book's rule;
// none when its book did not move. `row` is the day's one-row reading; `lastExchange`, when
// given, takes the exchange bill whose added pieces the day counted last.
std::optional<DaySummary> workOutDay(kv::db::Database &db, const QDate &date,
                                     const QDate &openingDate, const std::optional<DayRow> &row,
                                     std::int32_t *lastExchange = nullptr)
{
    if (!(row && row->hasSales) && !dayHasTransactions(db, date))
        return std::nullopt;
    DaySummary s;
    s.previous = date == openingDate || !row ? previousAmount(db, date, openingDate)
                                             : row->previous;
    // The day's bills read once, for the retail figures and the items sold alike.
    const DayBills bills = readDayBills(db, date);
    DayFigures sales = retailSales(db, bills, date);
    // The day book's four sums in one reading.
    const auto book = dayBookSumsRange(db, date, date);
    const DayBookSums sums = book.empty() ? DayBookSums() : book.begin()->second;
    const DayItems items = countItemsSoldOf(db, bills);
    if (lastExchange)
        *lastExchange = items.lastExchangeBill;
    const auto refunds = exchangeExtraAmountRange(db, date, date);
    s.refund = refunds.empty() ? Money() : refunds.begin()->second;
    // A re-save or a return counts on the day it was made, not on its invoice's.
    const auto changes = invoiceChangesRange(db, date, date);
    const InvoiceChanges changed = changes.empty() ? InvoiceChanges() : changes.begin()->second;

    // Wholesale invoices (condition sales apart) and the condition invoices, read above; then
    // customers' payments.
    if (row) {
        sales.total += row->invoiceTotal;
        sales.discount += row->invoiceDiscount;
    }
    sales.total += changed.total;
    sales.discount += changed.discount;
    {
        kv::db::Cursor payments(db, kPayments, kv::db::Cursor::Keep::Yes);
        payments.bind(1, date);
        while (payments.next()) {
            const PaymentKind kind = paymentKindOf(payments.utf8(2));
            (intoTheDrawer(kind) ? sales.cash : sales.card) += payments.money(0);
            sales.discount += payments.money(1);
        }
    }
    // What the day book's VAT took in from customers' money on the day (a receipt's VAT, or
    // VAT an invoice's change moved between the drawer's cash and the VAT) is counted there,
    // not as cash.
    {
        kv::db::Cursor receiptVat(db, kReceiptVat, kv::db::Cursor::Keep::Yes);
        receiptVat.bind(1, date);
        while (receiptVat.next()) {
            const PaymentKind kind = paymentKindOf(receiptVat.utf8(0));
            (intoTheDrawer(kind) ? sales.cash : sales.card) -= receiptVat.money(1);
        }
    }
    if (row && row->condAmount) {
        s.condAmount = *row->condAmount;
        s.condInvoices = row->condInvoices;
    }
    s.totalSale = sales.total;
    s.cash = sales.cash;
    s.card = sales.card;
    s.discount = sales.discount;
    s.quantity = items.items + changed.pieces;
    s.deposit = sums.deposits;
    s.expense = sums.expenses;
    s.cardReceive = sums.cardReceived;
    s.advance = sums.advances;
    s.rest = restOf(s);
    return s;
}

std::optional<DaySummary> workOutDay(kv::db::Database &db, const QDate &date,
                                     const QDate &openingDate)
{
    return workOutDay(db, date, openingDate, dayRow(db, date));
}

const char *const kCloseColumns
    = "TotalSales, CashAmount, CardAmount, CondAmount, CondInvoice, TotalDiscount, "
      "CustomerRefund, SoldQuantity, DepositAmount, DailyExpense, PreviousAmount, CardReceive, "
      "Advanced, RestAmount";

QStringList closeColumns()
{
    return QString::fromLatin1(kCloseColumns).split(QStringLiteral(", "));
}

QVariantList closeValues(const DaySummary &c)
{
    return {c.totalSale.toVariant(), c.cash.toVariant(), c.card.toVariant(),
            c.condAmount.toVariant(), QVariant::fromValue(qint64(c.condInvoices)),
            c.discount.toVariant(), c.refund.toVariant(), QVariant::fromValue(qint64(c.quantity)),
            c.deposit.toVariant(), c.expense.toVariant(), c.previous.toVariant(),
            c.cardReceive.toVariant(), c.advance.toVariant(), c.rest.toVariant()};
}

// A close from the columns of kCloseColumns, from `first` on.
DaySummary closeOf(const kv::db::RecordSet &rs, int first)
{
    const auto money = [&](int i) { return Money::fromVariant(rs.field(first + i)); };
    DaySummary c;
    c.totalSale = money(0);
    c.cash = money(1);
    c.card = money(2);
    c.condAmount = money(3);
    c.condInvoices = rs.field(first + 4).toLongLong();
    c.discount = money(5);
    c.refund = money(6);
    c.quantity = rs.field(first + 7).toLongLong();
    c.deposit = money(8);
    c.expense = money(9);
    c.previous = money(10);
    c.cardReceive = money(11);
    c.advance = money(12);
    c.rest = money(13);
    return c;
}

// The day's close takes the figures: written over the one stored (its time kept when `at` is
// none, as for an amendment), or added.
void storeClose(kv::db::Database &db, const QDate &day, const DaySummary &c,
                const std::optional<QDateTime> &at)
{
    QStringList sets;
    for (const QString &column : closeColumns())
        sets << column + QStringLiteral(" = ?");
    QVariantList values = closeValues(c);
    if (at) {
        sets << QStringLiteral("closed_at = ?");
        values << *at;
    }
    values << day;
    if (db.exec(QStringLiteral("UPDATE DayClose SET %1 WHERE RecordDate = ?")
                    .arg(sets.join(QStringLiteral(", "))),
                values)
        != 0
        || !at)
        return;
    QStringList columns {QStringLiteral("RecordDate")};
    columns << closeColumns() << QStringLiteral("closed_at");
    QVariantList row {day};
    row << closeValues(c) << *at;
    db.exec(db.dialect().insertUnlessPresent(QStringLiteral("DayClose"), columns), row);
}

// The day book's row of the day takes the close's previous amount and rest; a new row starts
// with the VAT balance of the day before it (of the latest row when none is before it; none in
// a shop without VAT), which every VAT moved since the day holds already.
void storeDayRow(kv::db::Database &db, const QDate &date, const Money &previous,
                 const Money &rest, const QString &vatPercent)
{
    const QString update = QStringLiteral("UPDATE AccountRecord SET PreviousAmount = ?, "
                                          "RestAmount = ? WHERE RecordDate = ?");
    const QVariantList values {previous.toVariant(), rest.toVariant(), date};
    if (db.exec(update, values) != 0)
        return;
    QStringList columns {QStringLiteral("PreviousAmount"), QStringLiteral("RestAmount"),
                         QStringLiteral("RecordDate")};
    QVariantList row = values;
    if (!vatPercentIsZero(vatPercent))
        if (const std::optional<Money> vat = vatBalanceOn(db, date)) {
            columns << QStringLiteral("VatAmount");
            row << vat->toVariant();
        }
    db.exec(db.dialect().insertUnlessPresent(QStringLiteral("AccountRecord"), columns), row);
}

// A day-book row as the carrying forward reads it.
struct BookRow
{
    QDate day;
    Money previous, rest;
};

// The Previous Amount a day takes from the day-book rows (`rows`, in date order), by the rule
// of previousAmount(): on the opening date its own row's (`own`, when it has a row), else the
// rest of the latest row before it within 16 days, else 0.
Money previousFrom(const std::vector<BookRow> &rows, const QDate &day,
                   const std::optional<Money> &own, const QDate &openingDate)
{
    if (day == openingDate && own)
        return *own;
    const auto after = std::lower_bound(rows.begin(), rows.end(), day,
                                        [](const BookRow &r, const QDate &d) { return r.day < d; });
    if (after == rows.begin())
        return Money();
    const BookRow &before = *std::prev(after);
    return before.day >= day.addDays(-16) ? before.rest : Money();
}

// The rest of `day` carried into the days after it: each later row's Previous Amount follows
// the rest of the row before it, and its Rest moves by as much (what the day itself moved
// stays); a closed day's close follows its row. Stops at the first row whose Previous Amount
// already follows. The days whose close it changed go into `changedCloses`.
void carryForward(kv::db::Database &db, const QDate &day, const QDate &openingDate,
                  std::set<QDate> &changedCloses)
{
    std::vector<BookRow> rows;
    for (kv::db::RecordSet rs = db.query(
             QStringLiteral("SELECT RecordDate, PreviousAmount, RestAmount FROM AccountRecord "
                            "WHERE RecordDate >= ? ORDER BY RecordDate"),
             {day.addDays(-16)});
         !rs.eof(); rs.moveNext())
        rows.push_back({rs.field(0).toDate(), Money::fromVariant(rs.field(1)),
                        Money::fromVariant(rs.field(2))});
    for (BookRow &r : rows) {
        if (r.day <= day)
            continue;
        const Money previous = previousFrom(rows, r.day, r.previous, openingDate);
        if (previous == r.previous)
            break;
        r.rest += previous - r.previous;
        r.previous = previous;
        const QVariantList values {r.previous.toVariant(), r.rest.toVariant(), r.day};
        db.exec(QStringLiteral("UPDATE AccountRecord SET PreviousAmount = ?, RestAmount = ? "
                               "WHERE RecordDate = ?"),
                values);
        if (db.exec(QStringLiteral("UPDATE DayClose SET PreviousAmount = ?, RestAmount = ? "
                                   "WHERE RecordDate = ?"),
                    values)
            != 0)
            changedCloses.insert(r.day);
    }
}

// A closed day, or a day with its day-book row, takes its figures as the records now give
// them: its close is written again (as the close would store it now) and its row's Previous
// Amount and Rest with it. A day without either is left for its close. The day goes into
// `changedCloses` when its close changed.
void restate(kv::db::Database &db, const QDate &day, const QDate &openingDate,
             std::set<QDate> &changedCloses)
{
    const kv::db::RecordSet row = db.query(
        QStringLiteral("SELECT PreviousAmount, RestAmount, CASE WHEN EXISTS (SELECT 1 FROM "
                       "DayClose WHERE RecordDate = ?) THEN 1 ELSE 0 END FROM AccountRecord "
                       "WHERE RecordDate = ?"),
        {day, day});
    if (row.eof())
        return;
    const std::optional<DaySummary> now = workOutDay(db, day, openingDate);
    if (!now)
        return;
    if (row.field(2).toInt() == 1 && dayClose(db, day) != now) {
        storeClose(db, day, *now, std::nullopt);
        changedCloses.insert(day);
    }
    if (Money::fromVariant(row.field(0)) != now->previous
        || Money::fromVariant(row.field(1)) != now->rest)
        db.exec(QStringLiteral("UPDATE AccountRecord SET PreviousAmount = ?, RestAmount = ? "
                               "WHERE RecordDate = ?"),
                {now->previous.toVariant(), now->rest.toVariant(), day});
}

// What a unit booking on the days finds as it starts, in one question: the shop's opening
// date, and whether it changes more than its own day's row as it stands (one of the days is
// closed, or a later day has its row in the day book).
struct BookingStart
{
    QDate opening;
    bool settle = false;
    // One of the unit's days has no day-book row yet while an earlier day has one: the unit
    // may add the row, which starts from the earlier day's balances.
    bool newRow = false;
    // The lock is held alone (taken so, or the whole file is held).
    bool heldAlone = false;
};
// The day close's lock taken, and what the unit asks as it starts read once it is held, in one
// round trip.
BookingStart bookingStart(kv::db::Database &db, const std::vector<QDate> &days, bool alone)
{
    QStringList closed, rowless;
    QVariantList closedValues, rowlessValues;
    for (const QDate &d : days) {
        closed << QStringLiteral("RecordDate = ?");
        closedValues << d;
        rowless << QStringLiteral("(NOT EXISTS (SELECT 1 FROM AccountRecord WHERE RecordDate = ?) "
                                  "AND EXISTS (SELECT 1 FROM AccountRecord WHERE RecordDate < ?))");
        rowlessValues << d << d;
    }
    const kv::db::SharedLockRead locked = lockDayCloses(
        db, alone,
        QStringLiteral("SELECT (SELECT MIN(OpeningDate) FROM AppConfigure), CASE WHEN EXISTS "
                       "(SELECT 1 FROM DayClose WHERE %1) OR EXISTS (SELECT 1 FROM "
                       "AccountRecord WHERE RecordDate > ?) THEN 1 ELSE 0 END, CASE WHEN %2 "
                       "THEN 1 ELSE 0 END")
            .arg(closed.join(QStringLiteral(" OR ")), rowless.join(QStringLiteral(" OR "))),
        closedValues + QVariantList {days.front()} + rowlessValues);
    const std::optional<QVariantList> &row = locked.row;
    BookingStart start;
    if (row)
        start = {row->at(0).toDate(), row->at(1).toInt() == 1, row->at(2).toInt() == 1};
    start.heldAlone = locked.alone;
    return start;
}

// The days of a range on which the book moved (what dayHasTransactions looks at).
std::vector<QDate> movedDays(kv::db::Database &db, const QDate &first, const QDate &last)
{
    QStringList parts;
    QVariantList values;
    for (const auto &[table, column] : bookMovingTables()) {
        parts << QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 BETWEEN ? AND ?")
                     .arg(QLatin1String(column), QLatin1String(table));
        values << first << last;
    }
    // Each table's days off its day's index; the few left twice are put together here.
    std::vector<QDate> days;
    for (kv::db::RecordSet rs = db.query(parts.join(QStringLiteral(" UNION ALL ")), values);
         !rs.eof(); rs.moveNext())
        if (const QDate d = rs.field(0).toDate(); d.isValid())
            days.push_back(d);
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

// The condition invoices of each day from first to last: the sum they owe and how many.
std::map<QDate, std::pair<Money, qint64>> conditionsRange(kv::db::Database &db,
                                                          const QDate &first, const QDate &last)
{
    std::map<QDate, std::pair<Money, qint64>> days;
    for (kv::db::RecordSet rs = db.query(
             QStringLiteral("SELECT InvoiceDate, SUM(DueAmount), COUNT(SBillno) FROM "
                            "CustomerAccount WHERE InvoiceDate BETWEEN ? AND ? AND CardName = ? "
                            "GROUP BY InvoiceDate"),
             {first, last, kPreCondition});
         !rs.eof(); rs.moveNext())
        if (!rs.field(1).isNull())
            days[rs.field(0).toDate()] = {Money::fromVariant(rs.field(1)),
                                          rs.field(2).toLongLong()};
    return days;
}

// A day's close as the head office's queue keeps it: its date.
QString dayCloseKey(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

// The head office is sent the closes of `days` as they stand when the call goes, kept in the
// unit's transaction: never lost, nor sent for a change rolled back.
void queueDayCloses(kv::db::Database &db, const std::set<QDate> &days)
{
    if (days.empty())
        return;
    QStringList keys;
    for (const QDate &d : days)
        keys << dayCloseKey(d);
    queueHeadOfficeCalls(db, kDayCloseCall, keys);
    sendQueuedCallsMeanwhile();
}

// The VAT balance of each of the days' day-book rows.
std::map<QDate, std::optional<Money>> vatBalances(kv::db::Database &db,
                                                  const std::vector<QDate> &days)
{
    std::map<QDate, std::optional<Money>> out;
    for (const QDate &d : days) {
        const auto row = db.firstRow(
            QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"), {d});
        // a day without its row: the balance its row would start from
        out[d] = row ? std::optional(Money::fromVariant(row->at(0))) : vatBalanceOn(db, d);
    }
    return out;
}

} // namespace

QVariantList dayCloseArguments(const QString &shopNo, const QDate &day, const DaySummary &c,
                               const Money &vat)
{
    return {shopNo,
            c.previous.toVariant(),
            c.totalSale.toVariant(),
            c.cash.toVariant(),
            c.card.toVariant(),
            c.discount.toVariant(),
            Money::whole(c.quantity).toVariant(),
            c.expense.toVariant(),
            c.advance.toVariant(),
            c.refund.toVariant(),
            c.deposit.toVariant(),
            c.cardReceive.toVariant(),
            c.rest.toVariant(),
            day.toString(QStringLiteral("dd/MM/yyyy")),
            vat.toVariant()};
}

std::optional<QVariantList> storedDayCloseArguments(kv::db::Database &db, const QDate &day)
{
    const std::optional<DaySummary> close = dayClose(db, day);
    if (!close)
        return std::nullopt;
    const auto shop = db.firstRow(QStringLiteral(
        "SELECT (SELECT MIN(Slicensesno) FROM AppConfigure), (SELECT VatAmount FROM "
        "AccountRecord WHERE RecordDate = ?)"),
                                  {day});
    return dayCloseArguments(shop ? shop->at(0).toString() : QString(), day, *close,
                             shop ? Money::fromVariant(shop->at(1)) : Money());
}

void registerDayCloseCalls()
{
    addQueuedCallArguments(kDayCloseCall, [](kv::db::Database &db, const QString &key) {
        return storedDayCloseArguments(db, QDate::fromString(key, Qt::ISODate));
    });
}

bool vatPercentIsZero(const QString &vatPercent)
{
    return vatPercent.trimmed().isEmpty() || vatPercent.trimmed().toDouble() == 0;
}

Money previousAmount(kv::db::Database &db, const QDate &date, const QDate &openingDate)
{
    // The opening day's row carries the opening amount in. Its rest is that day's own: the
    // day's expenses and deposits come off it and every close rewrites it, so it is never
    // the amount the day started with.
    if (date == openingDate) {
        const auto opening = db.firstRow(
            QStringLiteral("SELECT PreviousAmount FROM AccountRecord WHERE RecordDate = ?"),
            {date});
        if (opening)
            return Money::fromVariant(opening->at(0));
    }
    const auto rest = db.firstRow(db.dialect().selectFirst(1, QLatin1String(kRestBefore)),
                                  {date.addDays(-16), date.addDays(-1)});
    return rest ? Money::fromVariant(rest->at(0)) : Money();
}

QDate openingDay(kv::db::Database &db)
{
    const QDate profile = shopProfile(QStringLiteral("OpeningDate")).toDate();
    if (profile.isValid())
        return profile;
    return db.scalar(QStringLiteral("SELECT MIN(RecordDate) FROM AccountRecord")).toDate();
}

DayReading readDay(kv::db::Database &db, const QDate &day, const QDate &openingDate)
{
    // the day's figures read on one state of the file
    const kv::db::ReadSnapshot snapshot(db);
    const std::optional<DayRow> row = dayRow(db, day);
    DayReading r;
    r.smsHost = row ? row->smsHost : QString();
    // A closed day gives what its close stored.
    if (row && row->closed)
        if ((r.summary = dayClose(db, day)))
            return r;
    std::int32_t lastExchange = 0;
    r.summary = workOutDay(db, day, openingDate, row, &lastExchange);
    // What countItemsSold leaves for the exchange item difference.
    if (r.summary)
        gLastExchangeBill = lastExchange;
    return r;
}

void prepareDaySummary(kv::db::Database &db)
{
    // Each run for no day finds no row; what the day's rows cost is left to the Show.
    kv::db::prepareAhead(db, [&db] {
        const QDate none;
        dayRow(db, none);
        prepareDayReading(db);
        dayBookSumsRange(db, none, none);
        exchangeExtraAmountRange(db, none, none);
        invoiceChangesRange(db, none, none);
        for (const QString &sql : {kPayments, kReceiptVat}) {
            kv::db::Cursor c(db, sql, kv::db::Cursor::Keep::Yes);
            c.bind(1, none);
            c.next();
        }
    });
}

std::optional<DaySummary> daySummary(kv::db::Database &db, const QDate &day,
                                     const QDate &openingDate)
{
    return readDay(db, day, openingDate).summary;
}

std::map<QDate, DaySummary> daySummaries(kv::db::Database &db, const QDate &first,
                                         const QDate &last, const QDate &openingDate,
                                         SummaryParts parts)
{
    std::map<QDate, DaySummary> out = dayCloses(db, first, last);
    if (parts == SummaryParts::Sales) {
        // The sales of the open days alone: no day book, conditions or rest to read.
        const PeriodFigures period = periodSalesAndItems(db, first, last);
        std::map<QDate, DaySummary> open;
        for (const auto &[day, sales] : period.sales) {
            DaySummary &s = open[day];
            s.totalSale = sales.total;
            s.cash = sales.cash;
            s.card = sales.card;
            s.discount = sales.discount;
        }
        for (const auto &[day, items] : period.items)
            open[day].quantity = items.items;
        for (const auto &[day, refund] : period.refunds)
            open[day].refund = refund;
        for (auto &[day, s] : open)
            out.try_emplace(day, std::move(s));
        return out;
    }
    std::vector<QDate> open;
    for (const QDate &d : movedDays(db, first, last))
        if (!out.count(d))
            open.push_back(d);
    if (open.empty())
        return out;
    const QDate from = open.front(), to = open.back();
    const PeriodFigures period = periodSalesAndItems(db, from, to);
    const std::map<QDate, DayBookSums> book = dayBookSumsRange(db, from, to);
    const auto conditions = conditionsRange(db, from, to);
    std::vector<BookRow> rows;
    for (kv::db::RecordSet rs = db.query(
             QStringLiteral("SELECT RecordDate, PreviousAmount, RestAmount FROM AccountRecord "
                            "WHERE RecordDate BETWEEN ? AND ? ORDER BY RecordDate"),
             {from.addDays(-16), to});
         !rs.eof(); rs.moveNext())
        rows.push_back({rs.field(0).toDate(), Money::fromVariant(rs.field(1)),
                        Money::fromVariant(rs.field(2))});
    const auto of = [](const auto &days, const QDate &day) {
        const auto found = days.find(day);
        return found == days.end() ? typename std::decay_t<decltype(days)>::mapped_type()
                                   : found->second;
    };
    for (const QDate &day : open) {
        DaySummary s;
        const DayFigures sales = of(period.sales, day);
        s.totalSale = sales.total;
        s.cash = sales.cash;
        s.card = sales.card;
        s.discount = sales.discount;
        s.quantity = of(period.items, day).items;
        s.refund = of(period.refunds, day);
        const DayBookSums sums = of(book, day);
        s.deposit = sums.deposits;
        s.expense = sums.expenses;
        s.advance = sums.advances;
        s.cardReceive = sums.cardReceived;
        const auto cond = conditions.find(day);
        if (cond != conditions.end()) {
            s.condAmount = cond->second.first;
            s.condInvoices = cond->second.second;
        }
        const auto own = std::lower_bound(
            rows.begin(), rows.end(), day, [](const BookRow &r, const QDate &d) { return r.day < d; });
        s.previous = previousFrom(
            rows, day, own != rows.end() && own->day == day ? std::optional(own->previous) : std::nullopt,
            openingDate);
        s.rest = restOf(s);
        out[day] = s;
    }
    return out;
}

std::optional<DaySummary> dayClose(kv::db::Database &db, const QDate &day)
{
    const kv::db::RecordSet rs
        = db.query(QStringLiteral("SELECT %1 FROM DayClose WHERE RecordDate = ?")
                       .arg(QLatin1String(kCloseColumns)),
                   {day});
    if (rs.eof())
        return std::nullopt;
    return closeOf(rs, 0);
}

std::map<QDate, DaySummary> dayCloses(kv::db::Database &db, const QDate &first, const QDate &last)
{
    std::map<QDate, DaySummary> out;
    for (kv::db::RecordSet rs
         = db.query(QStringLiteral("SELECT RecordDate, %1 FROM DayClose WHERE RecordDate "
                                   "BETWEEN ? AND ?")
                        .arg(QLatin1String(kCloseColumns)),
                    {first, last});
         !rs.eof(); rs.moveNext())
        out.emplace(rs.field(0).toDate(), closeOf(rs, 1));
    return out;
}

std::optional<ClosedDayBook> closeDayBook(kv::db::Database &db, const QDate &day,
                                          const QDate &openingDate, const QString &vatPercent,
                                          const QDateTime &at)
{
    return kv::db::retryTransientFor<std::optional<ClosedDayBook>>(
        db, [&]() -> std::optional<ClosedDayBook> {
            kv::db::Transaction tx(db);
            // Every unit of work that books meanwhile has stored what it books, or waits
            // until the close is stored and then amends it.
            lockDayCloses(db, true);
            // The figures as the books hold them now, what came in since the Show included.
            const std::optional<DaySummary> figures = workOutDay(db, day, openingDate);
            if (!figures)
                return std::nullopt;
            storeDayRow(db, day, figures->previous, figures->rest, vatPercent);
            storeClose(db, day, *figures, at);
            std::set<QDate> changed {day};
            carryForward(db, day, openingDate, changed);
            queueDayCloses(db, changed);
            ClosedDayBook closed {*figures, Money::fromVariant(db.scalar(
                                                db.dialect().selectFirst(
                                                    1, QStringLiteral("VatAmount FROM "
                                                                      "AccountRecord WHERE "
                                                                      "RecordDate = ?")),
                                                {day}))};
            tx.commit();
            return closed;
        });
}

DayBooking::DayBooking(kv::db::Database &db, std::initializer_list<QDate> days,
                       kv::db::Attempt &attempt)
    : m_db(db)
{
    for (const QDate &d : days)
        if (d.isValid())
            m_days.push_back(d);
    std::sort(m_days.begin(), m_days.end());
    m_days.erase(std::unique(m_days.begin(), m_days.end()), m_days.end());
    if (m_days.empty())
        m_days.push_back(QDate());
    // Shared with every other unit that books; alone, as a close is, where the unit amends a
    // closed day, carries a day into the days after it or adds a day's first row. A unit that
    // finds so only once it holds the lock shared (a close came in meanwhile) is run again from
    // its start, its attempt noting that it takes the lock alone: a shared lock is never raised
    // to an alone one while other units hold it shared (they would wait for each other).
    if (!m_days.front().isValid()) {
        lockDayCloses(db, attempt.lockAlone);
        return;
    }
    const BookingStart start = bookingStart(db, m_days, attempt.lockAlone);
    if (start.opening.isValid() && m_days.front() < start.opening)
        throw BookedBeforeOpening(m_days.front(), start.opening);
    m_settle = start.settle;
    if (!start.settle && !start.newRow)
        return;
    if (!start.heldAlone) {
        attempt.lockAlone = true;
        throw kv::db::RunAgain();
    }
    if (m_settle)
        m_vatBefore = vatBalances(db, m_days);
}

void DayBooking::settle()
{
    if (!m_settle)
        return;
    const QDate opening = openingDay(m_db);
    std::set<QDate> changed;
    for (const QDate &day : m_days) {
        restate(m_db, day, opening, changed);
        carryForward(m_db, day, opening, changed);
    }
    // VAT moved on one of the days moved the balance of every later row: the closes from there
    // on are sent with it.
    const auto vatNow = vatBalances(m_db, m_days);
    for (const QDate &day : m_days)
        if (vatNow.at(day) != m_vatBefore.at(day)) {
            for (kv::db::RecordSet rs = m_db.query(
                     QStringLiteral("SELECT RecordDate FROM DayClose WHERE RecordDate >= ?"), {day});
                 !rs.eof(); rs.moveNext())
                changed.insert(rs.field(0).toDate());
            break;
        }
    queueDayCloses(m_db, changed);
}

void keepInvoiceChange(kv::db::Database &db, const InvoiceChange &change, const QDateTime &at)
{
    if (!change.bookDay.isValid() || change.bookDay == change.invoiceDate)
        return;
    if (change.total.isZero() && change.discount.isZero() && change.pieces == 0)
        return;
    // A condition invoice's totals count in no day's sales; its pieces do.
    const bool condition
        = db.scalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM CustomerAccount "
                                   "WHERE SBillno = ? AND CardName = ?) THEN 1 ELSE 0 END"),
                    {change.invoiceNo, kPreCondition})
              .toInt()
        == 1;
    db.exec(QStringLiteral("INSERT INTO InvoiceChange (book_date, invoice_no, invoice_date, "
                           "TotalAmount, TotalDiscount, invoice_qnty, changed_at) VALUES (?, ?, "
                           "?, ?, ?, ?, ?)"),
            {change.bookDay, change.invoiceNo, change.invoiceDate,
             (condition ? Money() : change.total).toVariant(),
             (condition ? Money() : change.discount).toVariant(),
             QVariant::fromValue(qint64(change.pieces)), at});
}

} // namespace kv::core
