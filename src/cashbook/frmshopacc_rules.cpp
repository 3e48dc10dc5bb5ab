// The figures are exact currency sums, shown as plain number texts. Records that are not
// whole (an exchange bill without its ChangeProduct row or its replaced bill, a null
// amount) add nothing.

#include "frmshopacc_rules.h"

#include "cashentry.h"

#include "core/daybook.h"
#include "core/daysales.h"
#include "core/session.h"

#include "platform/db/cursor.h"
#include "platform/db/retry.h"
#include "platform/db/wherepays.h"

#include <QHash>

#include <optional>

namespace kv::cashbook {

namespace {

using kv::Money;
using kv::core::PaymentKind;

using kv::core::kPreCondition;
const QString kRestCaption = QStringLiteral("Rest Amount");
const QString kRestWithVat = QStringLiteral("Rest Amount + V");

struct Sales
{
    Money total, cash, card, discount;
    // Cash Amount for money that came into the drawer, Card Amount for any other.
    Money &figure(PaymentKind type) { return kv::core::intoTheDrawer(type) ? cash : card; }
};

// The status's whole number, -1 when it is none.
int statusNumber(const kv::core::BillStatus &status)
{
    return status.isNumber ? status.number : -1;
}

// The bill an exchange bill replaced.
struct Replaced
{
    Money total, disc, gross;
    PaymentKind type = PaymentKind::Unknown;
    QDate date;
};

// An exchange bill N of the date against the bill P it replaced: the Show's own
// rule (the two others are named in core/daysales.h).
void addExchange(Sales &s, const kv::core::DayBill &b, const Replaced &p, const QDate &date)
{
    const Money &nTotal = b.total, &nDisc = b.discount, &nGross = b.gross;
    const PaymentKind nType = b.type;
    const Money &pTotal = p.total, &pDisc = p.disc, &pGross = p.gross;
    const PaymentKind pType = p.type;
    const bool sameDay = p.date == date;

    if (sameDay) {
        // The replaced bill's money stays with its own payment figure; the rest goes to the
        // exchange bill's (one figure when both are of one side).
        s.figure(pType) += pGross;
        s.figure(nType) += nGross - pGross;
        s.discount += nDisc;
        s.total += nTotal;
    } else if (nTotal >= pTotal && nDisc >= pDisc) {
        // A larger discount on the new bill can make it cheaper: the cash paid back is the
        // day's Customer Refund alone, not taken off the cash as well. Settled otherwise (no
        // cash paid back), the fall stays in its own figure.
        if (!(kv::core::intoTheDrawer(nType) && nGross < pGross))
            s.figure(nType) += nGross - pGross;
        s.discount += nDisc - pDisc;
        s.total += nTotal - pTotal;
    } else if (nTotal >= pTotal) {
        // A smaller discount on a bill not cheaper: the gross amount rises.
        s.figure(nType) += nGross - pGross;
        s.total += nGross - pGross;
    } else if (kv::core::intoTheDrawer(nType) && nGross > pGross) {
        s.figure(nType) += nGross - pGross;
        s.total += nGross - pGross;
    }
}

// The day's bills whose status is exactly the one character.
std::vector<std::int32_t> billsOfStatus(const kv::core::DayBills &day, char16_t code)
{
    std::vector<std::int32_t> out;
    for (const kv::core::DayBill &b : day.bills)
        if (b.status.code == code)
            out.push_back(b.bill);
    return out;
}

// The bills of the date replaced by an exchange on a later day, each into its payment figure.
// One statement, over the day's bills of status "0".
void addReplaced(Sales &s, kv::db::Database &db, const kv::core::DayBills &day)
{
    const std::vector<std::int32_t> replaced = billsOfStatus(day, u'0');
    if (replaced.empty())
        return;
    const kv::core::ReplacedSums sums = kv::core::readReplacedSums(db, replaced);
    const auto add = [&](const std::optional<kv::core::ReplacedSums::Sums> &from, Money &into) {
        if (!from)
            return;
        into += from->gross;
        s.discount += from->discount;
        s.total += from->gross + from->discount;
    };
    add(sums.cash, s.cash);
    add(sums.card, s.card);
}

// The replaced bills of the date's exchange bills (status "2"), by exchange bill (the lowest
// replaced number when a bill is linked twice).
QHash<qint64, Replaced> replacedBills(kv::db::Database &db, const kv::core::DayBills &day)
{
    QHash<qint64, Replaced> out;
    for (const kv::core::ReplacedBill &p :
         kv::core::readReplacedBills(db, billsOfStatus(day, u'2')))
        if (!out.contains(p.exchange))
            out.insert(p.exchange, {p.total, p.discount, p.gross, p.type, p.date});
    return out;
}

// The retail figures from the day's bills read once.
Sales retailSales(kv::db::Database &db, const kv::core::DayBills &day, const QDate &date)
{
    Sales s;
    const QHash<qint64, Replaced> replaced = replacedBills(db, day);
    for (const kv::core::DayBill &b : day.bills) {
        const int status = b.isKept() ? 1 : statusNumber(b.status);
        if (status == 1) {
            s.figure(b.type) += b.gross;
            s.discount += b.discount;
            s.total += b.total;
        } else if (status == 2) {
            // An exchange bill without its link or its replaced bill counts nothing.
            const auto p = replaced.constFind(b.bill);
            if (p != replaced.cend())
                addExchange(s, b, *p, date);
        }
    }
    // The bills of status "0" count once, by their sums.
    addReplaced(s, db, day);
    return s;
}

Money dayFigure(double value)
{
    return Money::fromDouble(value);
}

QString plain(const Money &m)
{
    return m.toPlainString();
}

kv::db::RecordSet latestVat(kv::db::Database &db)
{
    return db.query(db.dialect().selectFirst(
        1, QStringLiteral("VatAmount FROM AccountRecord ORDER BY RecordDate DESC")));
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
               "THEN 1 ELSE 0 END, %2, SUM(CASE WHEN CardName <> ? THEN TotalAmount END), "
               "SUM(CASE WHEN CardName <> ? THEN TotalDiscount END), SUM(CASE WHEN "
               "CardName = ? THEN DueAmount END), COUNT(CASE WHEN CardName = ? THEN "
               "SBillno END), CASE WHEN EXISTS (SELECT 1 FROM DayClose WHERE RecordDate = ?) "
                   "THEN 1 ELSE 0 END FROM CustomerAccount WHERE InvoiceDate = ?")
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

bool vatPercentIsZero(const QString &vatPercent)
{
    return vatPercent.trimmed().isEmpty() || vatPercent.trimmed().toDouble() == 0;
}

} // namespace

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

namespace {

DayFigures figuresOf(const kv::core::DayClose &c)
{
    return {plain(c.totalSale), plain(c.cash),     plain(c.card),
            plain(c.condAmount), QString::number(c.condInvoices), plain(c.discount),
            plain(c.refund),     QString::number(c.quantity), plain(c.deposit),
            plain(c.expense),    plain(c.previous), plain(c.cardReceive),
            plain(c.advance),    plain(c.rest)};
}

kv::core::DayClose closeOf(const DayFigures &f)
{
    const auto money = [](const QString &text) { return Money::fromVariant(text); };
    kv::core::DayClose c;
    c.totalSale = money(f.totalSale);
    c.cash = money(f.cash);
    c.card = money(f.card);
    c.condAmount = money(f.condAmount);
    c.condInvoices = f.condInvoice.toLongLong();
    c.discount = money(f.discount);
    c.refund = money(f.refund);
    c.quantity = f.quantity.toLongLong();
    c.deposit = money(f.deposit);
    c.expense = money(f.expense);
    c.previous = money(f.previous);
    c.cardReceive = money(f.cardReceive);
    c.advance = money(f.advance);
    c.rest = money(f.rest);
    return c;
}

} // namespace

ShowResult showDay(kv::db::Database &db, const QDate &date, const QDate &openingDate)
{
    ShowResult r;
    // the day's figures read on one state of the file
    const kv::db::ReadSnapshot snapshot(db);
    const std::optional<DayRow> day = dayRow(db, date);
    // A closed day shows what it was closed with.
    if (day && day->closed) {
        if (const std::optional<kv::core::DayClose> closed = kv::core::dayClose(db, date)) {
            r.figures = figuresOf(*closed);
            r.smsEnabled = day->smsHost.size() >= 11;
            return r;
        }
    }
    if (!(day && day->hasSales) && !kv::core::dayHasTransactions(db, date)) {
        r.refused = true;
        return r;
    }

    const Money previous
        = date == openingDate || !day ? previousAmount(db, date, openingDate) : day->previous;
    // The day's bills read once, for the retail figures and the items sold alike.
    const kv::core::DayBills bills = kv::core::readDayBills(db, date);
    Sales s = retailSales(db, bills, date);
    // The day book's four sums in one reading.
    const auto book = kv::core::dayBookSumsRange(db, date, date);
    const kv::core::DayBookSums sums = book.empty() ? kv::core::DayBookSums() : book.begin()->second;
    const Money &deposit = sums.deposits;
    const Money &expense = sums.expenses;
    const Money &cardReceive = sums.cardReceived;
    const kv::core::DayItems items = kv::core::countItemsSoldOf(db, bills);
    // What countItemsSold leaves for the exchange item difference.
    gLastExchangeBill = items.lastExchangeBill;
    const qint64 quantity = items.items;
    const Money &advance = sums.advances;
    const Money refund = kv::core::exchangeExtraAmount(db, date);

    // Wholesale invoices (condition sales apart) and the condition invoices, read above; then
    // customers' payments.
    if (day) {
        s.total += day->invoiceTotal;
        s.discount += day->invoiceDiscount;
    }
    {
        kv::db::Cursor payments(db, kPayments, kv::db::Cursor::Keep::Yes);
        payments.bind(1, date);
        while (payments.next()) {
            const Money amount = payments.money(0);
            s.figure(kv::core::paymentKindOf(payments.utf8(2))) += amount;
            s.discount += payments.money(1);
        }
    }
    // What the day book's VAT took in from customers' money on the day (a receipt's VAT, or
    // VAT an invoice's change moved between the drawer's cash and the VAT) is counted there,
    // not as cash.
    {
        kv::db::Cursor receiptVat(db, kReceiptVat, kv::db::Cursor::Keep::Yes);
        receiptVat.bind(1, date);
        while (receiptVat.next())
            s.figure(kv::core::paymentKindOf(receiptVat.utf8(0))) -= receiptVat.money(1);
    }

    DayFigures &f = r.figures;
    if (day && day->condAmount) {
        f.condAmount = plain(*day->condAmount);
        f.condInvoice = QString::number(day->condInvoices);
    } else {
        f.condAmount = f.condInvoice = QStringLiteral("0");
    }

    f.totalSale = plain(s.total);
    f.cash = plain(s.cash);
    f.card = plain(s.card);
    f.discount = plain(s.discount);
    f.refund = plain(refund);
    f.quantity = QString::number(quantity);
    f.deposit = plain(deposit);
    f.expense = plain(expense);
    f.previous = plain(previous);
    f.cardReceive = plain(cardReceive);
    f.advance = plain(advance);
    f.rest = plain(previous + s.cash + cardReceive - (deposit + expense + advance + refund));
    r.smsEnabled = day && day->smsHost.size() >= 11;
    return r;
}

DayShow::DayShow(kv::db::Database &db)
    : m_db(db)
{
    // Each run for no day finds no row; what the day's rows cost is left to the Show.
    kv::db::prepareAhead(db, [&db] {
        const QDate none;
        dayRow(db, none);
        kv::core::prepareDayReading(db);
        kv::core::dayBookSumsRange(db, none, none);
        kv::core::exchangeExtraAmountRange(db, none, none);
        for (const QString &sql : {kPayments, kReceiptVat}) {
            kv::db::Cursor c(db, sql, kv::db::Cursor::Keep::Yes);
            c.bind(1, none);
            c.next();
        }
    });
}

QString RestToggle::tooltip() const
{
    return isOn() ? QStringLiteral("Total Vat Amount : ") + addvat.toPlainString() : QString();
}

void toggleVat(kv::db::Database &db, RestToggle &toggle, const QString &vatPercent)
{
    if (toggle.rest.isEmpty() || vatPercentIsZero(vatPercent))
        return;
    const kv::db::RecordSet latest = latestVat(db);
    if (latest.eof())
        return;
    const Money rest = Money::fromVariant(toggle.rest);
    if (!toggle.isOn()) {
        toggle.addvat = Money::fromVariant(latest.field(0));
        toggle.rest = plain(rest + toggle.addvat);
        toggle.caption = kRestWithVat;
    } else {
        // Takes out what was added, even when the balance moved between the clicks.
        toggle.rest = plain(rest - toggle.addvat);
        toggle.caption = kRestCaption;
        toggle.addvat = Money();
    }
}

QVariantList ClosedDay::headOfficeArguments(const QString &shopNo) const
{
    const DayFigures &f = figures;
    const auto n = [](const QString &text) { return Money::fromVariant(text).toVariant(); };
    return {shopNo,           previous.toVariant(), n(f.totalSale), n(f.cash),
            n(f.card),        n(f.discount),        n(f.quantity),  n(f.expense),
            n(f.advance),     n(f.refund),          n(f.deposit),   n(f.cardReceive),
            rest.toVariant(), shortDate(date),      vat.toVariant()};
}

namespace {

// The day book's row of the day takes the close's previous amount and rest; a new row starts
// with the VAT balance of the latest row (none in a shop without VAT).
void storeDayRow(kv::db::Database &db, const QDate &date, const Money &previous,
                 const Money &rest, const QString &vatPercent)
{
    const QString update = QStringLiteral("UPDATE AccountRecord SET PreviousAmount = ?, "
                                          "RestAmount = ? WHERE RecordDate = ?");
    const QVariantList values {previous.toVariant(), rest.toVariant(), date};
    if (db.exec(update, values) != 0)
        return;
    // A new day row; when another till adds it first (the day's row is unique), the insert
    // does nothing and the update below takes this close's figures.
    const kv::db::RecordSet latest = latestVat(db);
    QStringList columns {QStringLiteral("PreviousAmount"), QStringLiteral("RestAmount"),
                         QStringLiteral("RecordDate")};
    QVariantList row = values;
    if (!vatPercentIsZero(vatPercent) && !latest.eof()) {
        columns << QStringLiteral("VatAmount");
        row << latest.field(0);
    }
    db.exec(db.dialect().insertUnlessPresent(QStringLiteral("AccountRecord"), columns), row);
    db.exec(update, values);
}

std::optional<ClosedDay> closeDayOnce(kv::db::Database &db, const QDate &date,
                                      const QDate &openingDate, const QString &vatPercent,
                                      const QDateTime &now)
{
    kv::db::Transaction tx(db);
    // Every unit of work that books on a day has stored what it books, or waits until the
    // close is stored and then books after it.
    kv::core::lockDayCloses(db, true);
    ClosedDay day;
    day.date = date;
    if (const std::optional<kv::core::DayClose> stored = kv::core::dayClose(db, date)) {
        // Closed already: it stays as it was closed.
        day.figures = figuresOf(*stored);
    } else {
        // The figures as the books hold them now, what came in since the Show included.
        const ShowResult shown = showDay(db, date, openingDate);
        if (shown.refused)
            return std::nullopt;
        day.figures = shown.figures;
        storeDayRow(db, date, Money::fromVariant(day.figures.previous),
                    Money::fromVariant(day.figures.rest), vatPercent);
        kv::core::storeDayClose(db, date, closeOf(day.figures), now);
    }
    day.previous = Money::fromVariant(day.figures.previous);
    day.rest = Money::fromVariant(day.figures.rest);
    day.vat = Money::fromVariant(db.scalar(
        db.dialect().selectFirst(1, QStringLiteral("VatAmount FROM AccountRecord WHERE "
                                                   "RecordDate = ?")),
        {date}));
    tx.commit();
    return day;
}

} // namespace

std::optional<ClosedDay> closeDay(kv::db::Database &db, const QDate &date,
                                  const DayFigures &shown, const QDate &openingDate,
                                  const QString &vatPercent, const QDateTime &now)
{
    if (shown.rest.isEmpty() || shown.previous.isEmpty())
        return std::nullopt;
    return kv::db::retryTransientFor<std::optional<ClosedDay>>(
        db, [&] { return closeDayOnce(db, date, openingDate, vatPercent, now); });
}

QString genrate_string(QString &text)
{
    if (!text.isEmpty() && text.size() < 6)
        text = QString(6 - text.size(), QLatin1Char(' ')) + text;
    return text;
}

QString smsText(const DayFigures &f)
{
    const std::pair<const char *, QString> lines[] = {
        {"Tsl:", f.totalSale}, {"Cas:", f.cash},     {"Crd:", f.card},
        {"Dis:", f.discount},  {"Crf:", f.refund},   {"Qty:", f.quantity},
        {"Dpo:", f.deposit},   {"Exp:", f.expense},  {"Pre:", f.previous},
        {"Cdr:", f.cardReceive}, {"Adv:", f.advance}, {"Rst:", f.rest},
    };
    QStringList out;
    for (const auto &[label, value] : lines) {
        QString padded = value;
        out << QLatin1String(label) + genrate_string(padded);
    }
    return out.join(QStringLiteral("\r\n"));
}

} // namespace kv::cashbook
