// A day's figures, the closes and the units that book on a day. The figures are exact currency
// sums. Records that are not whole (an exchange bill without its ChangeProduct row or its
// replaced bill, a null amount) add nothing.

#include "daysummary.h"
#include "daysummary_internal.h"

#include "daybook.h"
#include "daysales.h"
#include "headofficequeue.h"
#include "paymentkind.h"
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
                   "THEN 1 ELSE 0 END, %2, CASE WHEN EXISTS (SELECT 1 FROM DayClose WHERE "
                   "RecordDate = ?) THEN 1 ELSE 0 END")
            .arg(inner("SMSHost FROM MediaSetup"), inner(kRestBefore));
    });
    return made.of(dialect);
}

// The day's one-row figures in one reading: the SMS host, whether the day has sales, the
// previous rest and whether the day is closed. Kept prepared on the connection: every Show
// runs it.
std::optional<DayRow> dayRow(kv::db::Database &db, const QDate &date)
{
    kv::db::Cursor c(db, dayRowSql(db.dialect()), kv::db::Cursor::Keep::Yes);
    c.bind(1, date);
    c.bind(2, date.addDays(-16));
    c.bind(3, date.addDays(-1));
    c.bind(4, date);
    if (!c.next())
        return std::nullopt;
    DayRow row;
    row.smsHost = c.text(0);
    row.hasSales = c.int32(1) == 1;
    row.previous = c.money(2);
    row.closed = c.int32(3) == 1;
    return row;
}

} // namespace

Money restOf(const DaySummary &s)
{
    return s.previous + s.cash + s.cardReceive - (s.deposit + s.expense + s.advance + s.refund);
}

DaySummary &operator+=(DaySummary &a, const DaySummary &b)
{
    a.totalSale += b.totalSale;
    a.cash += b.cash;
    a.card += b.card;
    a.condAmount += b.condAmount;
    a.condInvoices += b.condInvoices;
    a.discount += b.discount;
    a.refund += b.refund;
    a.quantity += b.quantity;
    a.deposit += b.deposit;
    a.expense += b.expense;
    a.previous += b.previous;
    a.cardReceive += b.cardReceive;
    a.advance += b.advance;
    a.rest += b.rest;
    return a;
}

DaySummary operator-(const DaySummary &a, const DaySummary &b)
{
    DaySummary d;
    d.totalSale = a.totalSale - b.totalSale;
    d.cash = a.cash - b.cash;
    d.card = a.card - b.card;
    d.condAmount = a.condAmount - b.condAmount;
    d.condInvoices = a.condInvoices - b.condInvoices;
    d.discount = a.discount - b.discount;
    d.refund = a.refund - b.refund;
    d.quantity = a.quantity - b.quantity;
    d.deposit = a.deposit - b.deposit;
    d.expense = a.expense - b.expense;
    d.previous = a.previous - b.previous;
    d.cardReceive = a.cardReceive - b.cardReceive;
    d.advance = a.advance - b.advance;
    d.rest = a.rest - b.rest;
    return d;
}

namespace {

// What the bills read give of the day's figures: its retail sales, their pieces (the wholesale
// quantity the reading holds apart) and the cash paid back by its exchanges.
DaySummary billsShare(kv::db::Database &db, DayBills bills, bool wholeDay)
{
    DaySummary s;
    const DayFigures sales = retailSales(db, bills, bills.day);
    s.totalSale = sales.total;
    s.cash = sales.cash;
    s.card = sales.card;
    s.discount = sales.discount;
    bills.wholesale = QVariant();
    s.quantity = countItemsSoldOf(db, bills).items;
    if (wholeDay) {
        const auto refunds = exchangeExtraAmountRange(db, bills.day, bills.day);
        s.refund = refunds.empty() ? Money() : refunds.begin()->second;
    } else {
        s.refund = exchangeRefundOf(db, bills.day, billsOfStatus(bills, u'2'));
    }
    s.rest = restOf(s);
    return s;
}

// The day's records other than its bills in one statement of parts told apart by the first
// column, each column of one type in every part, as a server wants: its wholesale invoices
// (condition sales apart) and its condition invoices; the day book's deposits (to banks other
// than the VAT's), expenses, advances and card money; the re-saves and returns made on it and
// those of its invoices made on another day; the customers' payments and the VAT the day book
// took of them, each by payment type; the wholesale pieces; and its day-book row's VAT balance.
// A branch for each part: its number (its rows' first column, what recordsShare counts them
// by), the kind of records it reads (the row's VAT balance is read with every kind), its text
// and the values its first '?' take; the day's date goes to the rest.
enum class Leading { None, PreCondition, VatAccount };
struct RecordsBranch
{
    DayRecords kind;
    const char *sql;
    Leading leading = Leading::None;
};
constexpr RecordsBranch kRecordsBranches[] = {
    {DayRecords::Invoices,
     "SELECT 0, NULL, SUM(CASE WHEN CardName IS NULL OR CardName <> ? THEN TotalAmount END), "
     "SUM(CASE WHEN CardName IS NULL OR CardName <> ? THEN TotalDiscount END), SUM(CASE WHEN "
     "CardName = ? THEN DueAmount END), COUNT(CASE WHEN CardName = ? THEN SBillno END) FROM "
     "CustomerAccount WHERE InvoiceDate = ?",
     Leading::PreCondition},
    {DayRecords::Deposits,
     "SELECT 1, NULL, SUM(DepositAmount), NULL, NULL, NULL FROM Bank INNER JOIN BankAccount ON "
     "Bank.BankID = BankAccount.BankID WHERE Bank.BankType <> ? AND DepositDate = ?",
     Leading::VatAccount},
    {DayRecords::Expenses,
     "SELECT 2, NULL, SUM(ExpenseAmount), NULL, NULL, NULL FROM ShopExpense WHERE ExpDate = ?"},
    {DayRecords::Advances,
     "SELECT 3, NULL, SUM(AdvanceAmount), NULL, NULL, NULL FROM EmployeeAdvance WHERE "
     "AdvanceDate = ?"},
    {DayRecords::CardMoney,
     "SELECT 4, NULL, SUM(Reciveamount), NULL, NULL, NULL FROM ReciveCardCash WHERE "
     "Recivedate = ?"},
    {DayRecords::Invoices,
     "SELECT 5, NULL, TotalAmount, TotalDiscount, NULL, invoice_qnty FROM InvoiceChange WHERE "
     "book_date = ?"},
    {DayRecords::Invoices,
     "SELECT 6, NULL, TotalAmount, TotalDiscount, NULL, invoice_qnty FROM InvoiceChange WHERE "
     "invoice_date = ?"},
    {DayRecords::Payments,
     "SELECT 7, payment_type, amount, lessamount, NULL, NULL FROM money_received WHERE "
     "m_date = ?"},
    {DayRecords::Payments,
     "SELECT 8, payment_type, vatamount, NULL, NULL, NULL FROM ReceiptVat WHERE book_date = ?"},
    {DayRecords::Invoices,
     "SELECT 9, NULL, CAST(SUM(invoice_qnty) AS NUMERIC), NULL, NULL, NULL FROM product_sales "
     "WHERE invoice_date = ?"},
    {DayRecords::All,
     "SELECT 10, NULL, VatAmount, NULL, NULL, NULL FROM AccountRecord WHERE RecordDate = ?"},
};

// What the day's records other than its bills of the kinds named (every kind: each reader of
// the day) give of its figures: the wholesale invoices and their pieces, the re-saves and
// returns made on it, the customers' payments less the VAT the day book took of them, the
// condition invoices, and the day book's deposits, expenses, advances and card money. Its
// previous amount is left at nothing. `vat`, when given, takes the day's day-book row's VAT
// balance (none without the row). In one reading, kept prepared on the connection: every Show
// runs it.
DaySummary recordsShare(kv::db::Database &db, const QDate &date,
                        std::optional<Money> *vat = nullptr,
                        DayRecords records = DayRecords::All)
{
    QStringList branches;
    QVariantList values;
    for (const RecordsBranch &branch : kRecordsBranches) {
        if (!(branch.kind & records))
            continue;
        branches << QLatin1String(branch.sql);
        if (branch.leading == Leading::PreCondition)
            values << kPreCondition << kPreCondition << kPreCondition << kPreCondition;
        else if (branch.leading == Leading::VatAccount)
            values << kVatAccount;
        values << date;
    }
    kv::db::Cursor c(db, branches.join(QStringLiteral(" UNION ALL ")), kv::db::Cursor::Keep::Yes);
    c.bind(values);
    DaySummary s;
    DayFigures sales;
    if (vat)
        vat->reset();
    while (c.next()) {
        const Money a = c.money(2), b = c.money(3);
        switch (c.int32(0)) {
        case 0:
            // wholesale invoices (condition sales apart), and the condition invoices
            sales.total += a;
            sales.discount += b;
            if (!c.isNull(4)) {
                s.condAmount = c.money(4);
                s.condInvoices = c.integer(5);
            }
            break;
        case 1: s.deposit = a; break;
        case 2: s.expense = a; break;
        case 3: s.advance = a; break;
        case 4: s.cardReceive = a; break;
        case 5:
        case 6: {
            // A re-save or a return counts on the day it was made, not on its invoice's.
            const bool made = c.int32(0) == 5;
            sales.total += made ? a : Money() - a;
            sales.discount += made ? b : Money() - b;
            s.quantity += made ? c.integer(5) : -c.integer(5);
            break;
        }
        case 7:
            // a customer's payment
            (intoTheDrawer(paymentKindOf(c.utf8(1))) ? sales.cash : sales.card) += a;
            sales.discount += b;
            break;
        case 8:
            // What the day book's VAT took in from customers' money on the day (a receipt's
            // VAT, or VAT an invoice's change moved between the drawer's cash and the VAT) is
            // counted there, not as cash.
            (intoTheDrawer(paymentKindOf(c.utf8(1))) ? sales.cash : sales.card) -= a;
            break;
        case 9:
            if (!c.isNull(2))
                s.quantity += a.toWholeBanker();
            break;
        case 10:
            if (vat)
                *vat = a;
            break;
        }
    }
    s.totalSale = sales.total;
    s.cash = sales.cash;
    s.card = sales.card;
    s.discount = sales.discount;
    s.rest = restOf(s);
    return s;
}

// The day's figures from its records (whether it is closed or not), by the cash book's rule;
// none when its book did not move. `row` is the day's one-row reading.
std::optional<DaySummary> workOutDay(kv::db::Database &db, const QDate &date,
                                     const QDate &openingDate, const std::optional<DayRow> &row)
{
    if (!(row && row->hasSales) && !dayHasTransactions(db, date))
        return std::nullopt;
    DaySummary s;
    s.previous = date == openingDate || !row ? previousAmount(db, date, openingDate)
                                             : row->previous;
    // The day's bills read once, for the retail figures and the items sold alike.
    const DayBills bills = readDayBills(db, date);
    s += billsShare(db, bills, true);
    s += recordsShare(db, date);
    s.rest = restOf(s);
    return s;
}

} // namespace

std::optional<DaySummary> workOutDay(kv::db::Database &db, const QDate &date,
                                     const QDate &openingDate)
{
    return workOutDay(db, date, openingDate, dayRow(db, date));
}

DaySummary dayShare(kv::db::Database &db, const QDate &day, DayPart part,
                    const std::vector<std::int32_t> &bills, std::optional<Money> *vat,
                    DayRecords records)
{
    if (part == DayPart::Bills)
        return billsShare(db, readDayBills(db, day, &bills), false);
    return recordsShare(db, day, vat, records);
}

const char *const kCloseColumns
    = "TotalSales, CashAmount, CardAmount, CondAmount, CondInvoice, TotalDiscount, "
      "CustomerRefund, SoldQuantity, DepositAmount, DailyExpense, PreviousAmount, CardReceive, "
      "Advanced, RestAmount";

namespace {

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

} // namespace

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
    r.summary = workOutDay(db, day, openingDate, row);
    return r;
}

void prepareDaySummary(kv::db::Database &db)
{
    // Each run for no day finds no row; what the day's rows cost is left to the Show.
    kv::db::prepareAhead(db, [&db] {
        const QDate none;
        dayRow(db, none);
        prepareDayReading(db);
        exchangeExtraAmountRange(db, none, none);
        recordsShare(db, none);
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

} // namespace kv::core
