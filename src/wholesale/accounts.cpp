/*
 * Works out what wholesale customers owe and spreads their receipts and credits over their
 * invoices. Figures are computed afresh from the account rows, sales lines and receipts by one
 * reader, which the single-invoice, customer and condition look-ups share. Applying credit writes
 * each payment to the account row, records the settlement, then compares the VAT collected before
 * and after. After each receipt or credit move that wrote something, the invoices are read again,
 * since the next step depends on the new figures. Head-office calls are only collected in the
 * caller's list here.
 */
#include "accounts.h"

#include "core/businessday.h"
#include "core/daybook.h"
#include "core/paymentkind.h"
#include "core/session.h"

#include "platform/db/cursor.h"

#include <QHash>

#include <QUuid>

#include <algorithm>

namespace kv::wholesale {

using kv::Money;
using kv::db::Database;
using kv::db::RecordSet;
using kv::core::PaymentKind;
using kv::core::paymentText;

namespace {

// Makes text match literally at the start of a LIKE pattern that uses backslash as its escape:
// "A_1" becomes "A\_1%".
QString likePrefix(QString text)
{
    // The backslash must be doubled first; done last, it would also double the ones put before %
    // and _.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return text + QLatin1Char('%');
}

} // namespace

Money unitVat(const Money &amount, const Money &vatRate)
{
    // Rounding happens on a single unit, and lineCharge multiplies afterwards, so the VAT on three
    // pieces is exactly three times the VAT on one.
    return (amount * vatRate).roundUp();
}

LineCharge
lineCharge(const Money &unitPrice, const Money &unitDiscount, qint64 quantity, const Money &vatRate)
{
    // A price of 100 with a discount of 10 and quantity 3 gives goods of 270 and three times the
    // rounded VAT on 90.
    const Money net = unitPrice - unitDiscount;
    return {net * quantity, unitVat(net, vatRate) * quantity};
}

// How much of the invoice's VAT the money paid has brought in. A card invoice counts none here,
// and money that came by a type that does not go into the drawer is taken off first.
Money InvoiceFigures::vatCollected() const
{
    if (card)
        return {};
    // VAT is filled before goods: with VAT of 15, 10 of drawer money collects 10 and 200 collects
    // 15. The upper bound is raised to zero because std::clamp needs it to be no lower than the
    // lower bound, even when the VAT is negative.
    return std::clamp(paid() - otherMoney, Money(), std::max(vat, Money()));
}

namespace {

// Which invoices a reading takes: the account rows a condition on CustomerAccount picks (all of
// one customer's), with its values; or one invoice by its number, whose lines count without an
// account row too.
struct InvoiceSelection
{
    // SQL text placed into several statements, so its placeholders are bound from `values` once
    // for each place it appears.
    QString accounts;
    QVariantList values;
    QString alone; // the one invoice's number, or empty
};

// The figures of the selected invoices, oldest first (by invoice date, then number): what each
// one's lines charge, what was paid on it, and the receipts that count on it (see
// invoiceFigures). A few statements whatever the number of invoices, their rows walked once.
std::vector<CustomerInvoice>
readInvoices(Database &db, const InvoiceSelection &selection, const Money &vatRate)
{
    std::vector<CustomerInvoice> invoices;
    // Holds positions rather than pointers, because the vector may move its elements while it
    // grows.
    QHash<QString, size_t> at; // by the number folded, as the database compares numbers
    // Taken from the account rows and used to bind the receipts query, which is why a selection
    // must stay within one customer.
    QVariant customer;
    {
        kv::db::Cursor account(db,
                               QStringLiteral("SELECT SBillno, PaidAmount, cus_code, PaymentType, "
                                              "TotalAmount, TotalDiscount, InvoiceDate FROM "
                                              "CustomerAccount WHERE %1 ORDER BY InvoiceDate, "
                                              "SBillno")
                                   .arg(selection.accounts),
                               kv::db::Cursor::Keep::Yes);
        account.bind(selection.values);
        while (account.next()) {
            InvoiceFigures figures;
            figures.paidLessVat = account.money(1);
            figures.card = kv::core::paymentKindOf(account.utf8(3)) == PaymentKind::Card;
            customer = account.value(2);
            // The position is noted before the push, when the size is still the index the new
            // invoice will get.
            at.insert(account.text(0).toCaseFolded(), invoices.size());
            invoices.push_back({account.text(0), figures, account.money(4), account.money(5),
                                account.date(6)});
        }
    }
    // Tells a lone invoice that has only sales lines from one with an account. For a customer or
    // condition selection, no account rows means no invoices at all.
    const bool accounted = !invoices.empty();
    if (!accounted && selection.alone.isEmpty())
        return invoices;
    const QString chosen
        = QStringLiteral("IN (SELECT SBillno FROM CustomerAccount WHERE %1)").arg(selection.accounts);
    // The pointer leads into the vector and is good only until the next push_back.
    const auto invoiceOf = [&](const QString &number) -> InvoiceFigures * {
        const auto found = at.constFind(number.toCaseFolded());
        return found == at.cend() ? nullptr : &invoices[*found].figures;
    };
    {
        // A lone invoice is looked up by its number directly, since the sub-select on
        // CustomerAccount would find no lines for an invoice without an account row.
        kv::db::Cursor line(db,
                            QStringLiteral("SELECT invoice_no, UnitPrice, discount, invoice_qnty "
                                           "FROM product_sales WHERE invoice_no %1")
                                .arg(selection.alone.isEmpty() ? chosen : QStringLiteral("= ?")),
                            kv::db::Cursor::Keep::Yes);
        line.bind(selection.alone.isEmpty() ? selection.values : QVariantList {selection.alone});
        while (line.next()) {
            InvoiceFigures *figures = invoiceOf(line.text(0));
            // Only the first line creates the entry; the following lines find it through the map
            // and add to the same figures.
            if (!figures && !accounted) {
                // The one invoice, without an account row: its lines alone.
                at.insert(line.text(0).toCaseFolded(), invoices.size());
                invoices.push_back({selection.alone, {}, {}, {}, {}});
                figures = &invoices.back().figures;
            }
            if (!figures)
                continue;
            const LineCharge charge
                = lineCharge(line.money(1), line.money(2), line.integer(3), vatRate);
            figures->goods += charge.goods;
            figures->vat += charge.vat;
        }
    }
    if (!accounted)
        return invoices; // without an account row nothing counts as paid
    // Each receipt with the type it came by: a part a receipt settled takes its receipt's
    // (a credit moved from another invoice has none).
    kv::db::Cursor r(
        db,
        QStringLiteral("SELECT Reference, amount, lessamount, payment_type FROM money_received "
                       "WHERE cus_code = ? AND COALESCE(payment_type || '', '') <> ? AND "
                       "Reference %1 UNION ALL SELECT s.invoice_no, s.amount, s.lessamount, "
                       "k.payment_type FROM ReceiptSettlement s LEFT JOIN ReceiptKey k ON "
                       "k.receipt_key = s.receipt_key WHERE s.invoice_no %1")
            .arg(chosen),
        kv::db::Cursor::Keep::Yes);
    // The selection's values are bound twice because its sub-select stands in both halves of the
    // union.
    r.bind(QVariantList {customer, paymentText(PaymentKind::Condition)} + selection.values
           + selection.values);
    while (r.next()) {
        InvoiceFigures *figures = invoiceOf(r.text(0));
        if (!figures)
            continue;
        const Money amount = r.money(1);
        // An amount of 90 with 10 let off adds 100 to receipts and 10 to less. If its type does
        // not go into the drawer, otherMoney grows by 90 only, as the part let off was never
        // money. A row without a type adds nothing to otherMoney.
        figures->receipts += amount + r.money(2);
        figures->less += r.money(2);
        if (!r.isNull(3) && !kv::core::intoTheDrawer(kv::core::paymentKindOf(r.utf8(3))))
            figures->otherMoney += amount;
    }
    return invoices;
}

} // namespace

InvoiceFigures invoiceFigures(Database &db, const QString &invoiceNo, const Money &vatRate)
{
    // The number is passed both as the account condition and as the lone invoice, so lines without
    // an account row still give charges. An unknown number gives empty figures.
    const std::vector<CustomerInvoice> one = readInvoices(
        db, {QStringLiteral("SBillno = ?"), {invoiceNo}, invoiceNo}, vatRate);
    return one.empty() ? InvoiceFigures() : one.front().figures;
}

Money invoiceNetAmount(Database &db, const QString &invoiceNo, const Money &vatRate)
{
    return invoiceFigures(db, invoiceNo, vatRate).charged();
}

Money invoiceDue(Database &db, const QString &invoiceNo, const Money &vatRate)
{
    return invoiceFigures(db, invoiceNo, vatRate).settled();
}

std::vector<CustomerInvoice>
customerInvoices(Database &db, const QString &customerCode, const Money &vatRate)
{
    return readInvoices(db, {QStringLiteral("cus_code = ?"), {customerCode}, {}}, vatRate);
}

std::vector<CustomerInvoice> conditionInvoices(Database &db,
                                               const QString &customerCode,
                                               const QString &conditionNo,
                                               const Money &vatRate)
{
    // The customer is bound twice, so a condition number counts only where it belongs to this same
    // customer.
    return readInvoices(db,
                        {QStringLiteral("cus_code = ? AND SBillno IN (SELECT invoice_no FROM "
                                        "SaleCondition WHERE cus_code = ? AND ConditionNo = ?)"),
                         {customerCode, customerCode, conditionNo},
                         {}},
                        vatRate);
}

Money owedOn(const std::vector<CustomerInvoice> &invoices)
{
    Money total;
    // Invoices in credit count too and lower the sum: 100 owed on one and 30 in credit on another
    // give 70.
    for (const CustomerInvoice &invoice : invoices)
        total += invoice.figures.owed();
    return total;
}

Money unsettledReceipts(Database &db, const QString &customerCode)
{
    // Condition receipts carry the condition's number, payments on account any other text:
    // they name no invoice. What they settled counts on the invoices instead.
    const RecordSet free = db.query(
        QStringLiteral("SELECT SUM(amount), SUM(lessamount) FROM (SELECT amount, lessamount "
                       "FROM money_received WHERE cus_code = ? AND (COALESCE(payment_type || '', "
                       "'') = ? OR NOT EXISTS (SELECT 1 FROM CustomerAccount WHERE "
                       "CustomerAccount.SBillno = money_received.Reference AND "
                       "CustomerAccount.cus_code = money_received.cus_code)) UNION ALL SELECT "
                       "-amount, -lessamount FROM ReceiptSettlement WHERE cus_code = ?) unsettled"),
        {customerCode, paymentText(PaymentKind::Condition), customerCode});
    return Money::fromVariant(free.field(0)) + Money::fromVariant(free.field(1));
}

Money customerOutstanding(Database &db, const QString &customerCode, const Money &vatRate)
{
    // Unsettled receipts have not yet lowered any invoice, so they come off here: 800 owed with
    // 200 unsettled leaves 600. Below zero, the customer is in credit.
    return owedOn(customerInvoices(db, customerCode, vatRate))
        - unsettledReceipts(db, customerCode);
}

// Spreads a payment and the amount let off over the invoices in the order given, paid money first
// on each. Invoices owing 100 and 50, with 120 paid and 10 let off, give 100 and 0 on the first,
// then 20 and 10 on the second. What exceeds the debts is not in the result.
std::vector<Settlement>
settleInOrder(std::span<const CustomerInvoice> invoices, const Money &paid, const Money &less)
{
    std::vector<Settlement> settled;
    Money paidLeft = paid, lessLeft = less;
    for (const CustomerInvoice &invoice : invoices) {
        if (paidLeft <= Money() && lessLeft <= Money())
            break;
        const Money owed = invoice.figures.owed();
        // An invoice that is settled or in credit takes nothing and is passed over.
        if (owed <= Money())
            continue;
        // Either remainder may be zero or negative while the other still has something to give, so
        // both are held at zero from below.
        const Money amount = std::min(std::max(paidLeft, Money()), owed);
        const Money lessTaken = std::min(std::max(lessLeft, Money()), owed - amount);
        paidLeft -= amount;
        lessLeft -= lessTaken;
        if (!amount.isZero() || !lessTaken.isZero())
            settled.push_back({invoice.invoiceNo, amount, lessTaken});
    }
    return settled;
}

QString newReceiptKey()
{
    // A random UUID of 36 characters, so a key is made without asking the database for a next
    // number.
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Adds one payment to an invoice's account row and queues the same new values for head office. The
// figures must be those from before this payment, because the new due is worked out from them. A
// negative payment takes credit away: with -30 owed, paying -30 leaves 0 due.
void payOnAccountRow(Database &db,
                     const QString &invoice,
                     const InvoiceFigures &figures,
                     const Money &paid,
                     const Money &less,
                     std::vector<kv::core::HeadOfficeCall> &calls)
{
    const RecordSet row = db.query(
        QStringLiteral("SELECT TotalAmount, TotalDiscount, PaidAmount, InvoiceDate FROM "
                       "CustomerAccount WHERE SBillno = ?"),
        {invoice});
    const Money total = Money::fromVariant(row.field(0));
    // The amount let off is stored as further discount, not as money paid.
    const Money discount = Money::fromVariant(row.field(1)) + less;
    const Money paidSoFar = Money::fromVariant(row.field(2)) + paid;
    const Money due = figures.owed() - paid - less;
    db.exec(QStringLiteral("UPDATE CustomerAccount SET TotalDiscount = ?, PaidAmount = ?, "
                           "DueAmount = ? WHERE SBillno = ?"),
            {discount.toVariant(), paidSoFar.toVariant(), due.toVariant(), invoice});
    calls.push_back(
        customAccountCall(invoice, total, discount, paidSoFar, due, row.field(3).toDate()));
}

kv::core::HeadOfficeCall customAccountCall(const QString &invoiceNo,
                                           const Money &total,
                                           const Money &discount,
                                           const Money &paid,
                                           const Money &due,
                                           const QDate &invoiceDate)
{
    // The arguments go by position, so the empty strings must stay to keep the later values in
    // their places.
    return {QStringLiteral("CustomAccount"),
            {invoiceNo,
             QString(),
             QString(),
             total.toVariant(),
             discount.toVariant(),
             paid.toVariant(),
             due.toVariant(),
             invoiceDate,
             QString(),
             QString(),
             QString(),
             QStringLiteral("money")}};
}

// This row lets later steps find the receipt: receiptsWithSomethingLeft reads its remaining amount
// here, and readInvoices takes the payment type of settled parts from it.
void keepReceiptKey(Database &db, const ReceiptIdentity &r)
{
    db.exec(QStringLiteral("INSERT INTO ReceiptKey (receipt_key, cus_code, Reference, m_date, "
                           "m_time, amount, lessamount, payment_type) VALUES (?, ?, ?, ?, ?, ?, "
                           "?, ?)"),
            {r.key, r.customerCode, r.reference, r.date, r.time, r.amount.toVariant(),
             r.less.toVariant(), r.type});
}

// Books the change in an invoice's collected VAT. `before` must be read ahead of the payment, and
// this must run after the payment and its settlement are written, or the change would not show.
Money moveCollectedVat(Database &db,
                       const QString &customerCode,
                       const QString &invoiceNo,
                       const InvoiceFigures &before,
                       const Money &vatRate,
                       const QDate &day,
                       const QString &key,
                       const QString &paymentType)
{
    // Collected VAT going from 10 to 15 books 5. When an invoice gives up credit the result can be
    // negative, which takes VAT back out. No change writes no row.
    const Money move
        = invoiceFigures(db, invoiceNo, vatRate).vatCollected() - before.vatCollected();
    if (move.isZero())
        return move;
    kv::core::addVatToDayBook(db, move, day);
    db.exec(QStringLiteral("INSERT INTO ReceiptVat (cus_code, receipt_key, invoice_no, book_date, "
                           "vatamount, payment_type) VALUES (?, ?, ?, ?, ?, ?)"),
            {customerCode, key, invoiceNo, day, move.toVariant(), paymentType});
    return move;
}

namespace {

void keepSettlement(Database &db,
                    const QString &customerCode,
                    const QString &reference,
                    const QVariant &date,
                    const QVariant &time,
                    const QString &invoice,
                    const Money &amount,
                    const Money &less,
                    const QString &key)
{
    db.exec(QStringLiteral("INSERT INTO ReceiptSettlement (cus_code, Reference, m_date, m_time, "
                           "invoice_no, amount, lessamount, receipt_key) VALUES (?, ?, ?, ?, ?, "
                           "?, ?, ?)"),
            {customerCode, reference, date, time, invoice, amount.toVariant(), less.toVariant(),
             key});
}

// The pointer is valid until the caller replaces the vector, and the number must be spelled as it
// is in the list.
const CustomerInvoice *findInvoice(const std::vector<CustomerInvoice> &invoices,
                                   const QString &number)
{
    for (const CustomerInvoice &i : invoices)
        if (i.invoiceNo == number)
            return &i;
    return nullptr;
}

bool anyOwing(const std::vector<CustomerInvoice> &invoices)
{
    return std::any_of(invoices.begin(), invoices.end(), [](const CustomerInvoice &i) {
        // Each invoice is judged alone, so a credit on one does not hide a debt on another.
        return i.figures.owed() > Money();
    });
}

} // namespace

// Lists the customer's receipts that still have money or an amount let off to give, oldest first.
// It picks condition receipts and those whose Reference is none of the customer's invoices, as
// unsettledReceipts does, but reads them from ReceiptKey because each part must be settled under a
// key.
std::vector<Leftover> receiptsWithSomethingLeft(Database &db, const QString &customerCode)
{
    std::vector<Leftover> left;
    for (kv::db::RecordSet r
         = db.query(QStringLiteral(
                        "SELECT ReceiptKey.receipt_key, ReceiptKey.Reference, ReceiptKey.m_date, "
                        "ReceiptKey.m_time, ReceiptKey.amount, ReceiptKey.lessamount, (SELECT "
                        "SUM(amount) FROM ReceiptSettlement WHERE ReceiptSettlement.receipt_key = "
                        "ReceiptKey.receipt_key), (SELECT SUM(lessamount) FROM ReceiptSettlement "
                        "WHERE ReceiptSettlement.receipt_key = ReceiptKey.receipt_key), "
                        "ReceiptKey.payment_type FROM ReceiptKey WHERE ReceiptKey.cus_code = ? "
                        "AND ReceiptKey.receipt_key IS NOT NULL AND "
                        "(COALESCE(ReceiptKey.payment_type || '', '') = ? OR NOT EXISTS "
                        "(SELECT 1 FROM CustomerAccount WHERE CustomerAccount.SBillno = "
                        "ReceiptKey.Reference AND CustomerAccount.cus_code = ReceiptKey.cus_code)) "
                        "ORDER BY ReceiptKey.m_date, ReceiptKey.m_time"),
                    {customerCode, paymentText(PaymentKind::Condition)});
         !r.eof();
         r.moveNext()) {
        // What earlier settlements used is taken off: a receipt of 500 with 300 settled has 200
        // left.
        const Money amount = Money::fromVariant(r.field(4)) - Money::fromVariant(r.field(6));
        const Money less = Money::fromVariant(r.field(5)) - Money::fromVariant(r.field(7));
        // One side is enough to list the receipt; settleInOrder treats a negative other side as
        // nothing.
        if (amount > Money() || less > Money())
            left.push_back({r.field(0).toString(),
                            r.field(1).toString(),
                            r.field(8).toString(),
                            r.field(2),
                            r.field(3),
                            amount,
                            less});
    }
    return left;
}

// Finds the next pair of one invoice in credit and one that owes, each searched separately from
// its own start position. With -30, 50 and 20 owed, it pairs the first two and moves 30. Without
// one of each kind there is nothing to move.
std::optional<CreditMove>
nextCreditMove(std::span<const CustomerInvoice> invoices, size_t credit, size_t owing)
{
    while (credit < invoices.size() && invoices[credit].figures.owed() >= Money())
        ++credit;
    while (owing < invoices.size() && invoices[owing].figures.owed() <= Money())
        ++owing;
    if (credit == invoices.size() || owing == invoices.size())
        return std::nullopt;
    // The smaller of the credit and the debt, so neither invoice is pushed past zero.
    return CreditMove {credit,
                       owing,
                       std::min(Money() - invoices[credit].figures.owed(),
                                invoices[owing].figures.owed())};
}

// Uses up what the customer already has to his credit: first the unsettled receipts, then invoices
// that are overpaid. Without a vatDay the payments and settlements are still written, but no VAT
// is booked.
void applyCustomerCredit(Database &db,
                         const QString &customerCode,
                         const Money &vatRate,
                         const std::optional<QDate> &vatDay,
                         const QDateTime &now,
                         std::vector<kv::core::HeadOfficeCall> &calls)
{
    std::vector<CustomerInvoice> invoices = customerInvoices(db, customerCode, vatRate);
    if (!anyOwing(invoices))
        return;
    // What receipts left unsettled, each receipt's part under its own key; an invoice it pays
    // first brings its VAT in as the receipt's.
    for (const Leftover &receipt : receiptsWithSomethingLeft(db, customerCode)) {
        // An invoice appears at most once in the parts, so the figures read before this receipt
        // are still right for each of them.
        const std::vector<Settlement> parts = settleInOrder(invoices, receipt.amount, receipt.less);
        for (const Settlement &part : parts) {
            const CustomerInvoice *invoice = findInvoice(invoices, part.invoiceNo);
            // Account row, settlement, then VAT: moveCollectedVat reads the invoice again and must
            // find the first two written.
            payOnAccountRow(db, part.invoiceNo, invoice->figures, part.amount, part.less, calls);
            keepSettlement(db, customerCode, receipt.reference, receipt.date, receipt.time,
                           part.invoiceNo, part.amount, part.less, receipt.key);
            if (vatDay)
                moveCollectedVat(db, customerCode, part.invoiceNo, invoice->figures, vatRate,
                                 *vatDay, receipt.key, receipt.type);
        }
        // The next receipt must see the reduced debts. This also ends the use of the pointers into
        // the old list.
        if (!parts.empty())
            invoices = customerInvoices(db, customerCode, vatRate);
        if (!anyOwing(invoices))
            return;
    }
    // The credit a return left on an invoice, moved onto the invoices that owe, oldest from
    // oldest. No money moves: the VAT it collects on the one and gives up on the other moves
    // between the drawer's cash and the day book's VAT.
    const QDate day = kv::core::businessDay(now);
    // The time is cut to whole minutes before it is stored with the settlements.
    const QTime at(now.time().hour(), now.time().minute());
    // Each move is as large as the smaller side, so it uses up a credit or a debt: -30 and 50
    // become 0 and 20. The loop ends when one kind has run out.
    while (const std::optional<CreditMove> move = nextCreditMove(invoices)) {
        const CustomerInvoice *credit = &invoices[move->credit];
        const CustomerInvoice *owing = &invoices[move->owing];
        const Money amount = move->amount;
        const QString key = newReceiptKey();
        // The credit is taken from one invoice as a negative payment and put on the other as a
        // positive one of the same size.
        payOnAccountRow(db, credit->invoiceNo, credit->figures, Money() - amount, Money(), calls);
        payOnAccountRow(db, owing->invoiceNo, owing->figures, amount, Money(), calls);
        // Both halves share one new key and name the credit's invoice as their reference. No
        // ReceiptKey row is stored for this key here, so the parts are read back without a payment
        // type.
        keepSettlement(db, customerCode, credit->invoiceNo, day, at, credit->invoiceNo,
                       Money() - amount, Money(), key);
        keepSettlement(db, customerCode, credit->invoiceNo, day, at, owing->invoiceNo, amount,
                       Money(), key);
        if (vatDay)
            for (const CustomerInvoice *moved : {credit, owing})
                moveCollectedVat(db, customerCode, moved->invoiceNo, moved->figures, vatRate,
                                 *vatDay, key);
        // The figures must be fresh before the next pair is sought, or the same credit would be
        // moved again.
        invoices = customerInvoices(db, customerCode, vatRate);
    }
}

QString invoicePrefix(const QString &shopNo)
{
    // Drops the first six characters: "SHOP01AB" gives "AB", and a number of six characters or
    // fewer gives an empty prefix.
    return shopNo.mid(6).trimmed();
}

// Builds the next number as prefix, two-digit year, month and a serial. If the highest stored for
// "AB2403" is "AB24030007", the result is "AB24030008"; the first of a month ends in 0001.
QString nextInvoiceNumber(Database &db, const QString &prefix, const QDate &invoiceDate)
{
    const QString head = prefix.trimmed() + invoiceDate.toString(QStringLiteral("yyMM"));
    const QString pattern = likePrefix(head);
    qint64 highest = 0;
    // Sales lines are searched as well as accounts, because an invoice can have lines without an
    // account row and its number is then taken too.
    for (kv::db::RecordSet row
         = db.query(QStringLiteral("SELECT SBillno FROM CustomerAccount WHERE SBillno LIKE ? "
                                   "ESCAPE '\\' UNION SELECT invoice_no FROM product_sales WHERE "
                                   "invoice_no LIKE ? ESCAPE '\\'"),
                    {pattern, pattern});
         !row.eof();
         row.moveNext()) {
        const QString serial = row.field(0).toString().mid(head.size());
        // Numbers with anything but digits after the head are passed over, such as "AB24030007R",
        // so they do not affect the serial.
        const bool digits = !serial.isEmpty()
            && std::all_of(serial.begin(), serial.end(), [](QChar c) { return c.isDigit(); });
        if (digits)
            highest = std::max(highest, serial.toLongLong());
    }
    // Four is the least width, so the serial after 9999 is written in full as 10000.
    return head + QStringLiteral("%1").arg(highest + 1, 4, 10, QLatin1Char('0'));
}

bool customerExists(Database &db, const QString &customerCode)
{
    // Selects a constant from at most one row, so a null result means that no customer has this
    // code.
    return !db.scalar(db.dialect().selectFirst(
                          1, QStringLiteral("1 FROM customer_info WHERE cus_code = ?")),
                      {customerCode})
                .isNull();
}

} // namespace kv::wholesale

// Ties the calculation to the shop's open connection and the VAT rate in force, for callers that
// hold neither.
kv::Money korv_CustomerOutstanding(const QString &customerCode)
{
    return kv::wholesale::customerOutstanding(gShopConnection, customerCode, gVatRate);
}

bool korv_CustomerExists(const QString &customerCode)
{
    return kv::wholesale::customerExists(gShopConnection, customerCode);
}
