#include "accounts.h"

#include "core/session.h"

#include "platform/clock.h"

#include <algorithm>

namespace kv::wholesale {

using kv::Money;
using kv::db::Database;
using kv::db::RecordSet;

namespace {

QString likePrefix(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return text + QLatin1Char('%');
}

} // namespace

Money unitVat(const Money &amount, const Money &vatRate)
{
    return (amount * vatRate).roundUp();
}

LineCharge
lineCharge(const Money &unitPrice, const Money &unitDiscount, qint64 quantity, const Money &vatRate)
{
    const Money net = unitPrice - unitDiscount;
    return {net * quantity, unitVat(net, vatRate) * quantity};
}

InvoiceFigures invoiceFigures(Database &db, const QString &invoiceNo, const Money &vatRate)
{
    InvoiceFigures figures;
    db.forEachRow(QStringLiteral("SELECT UnitPrice, discount, invoice_qnty FROM product_sales "
                                 "WHERE invoice_no = ?"),
                  {invoiceNo},
                  [&](const RecordSet &line) {
                      const LineCharge charge = lineCharge(Money::fromVariant(line.field(0)),
                                                           Money::fromVariant(line.field(1)),
                                                           line.field(2).toLongLong(),
                                                           vatRate);
                      figures.goods += charge.goods;
                      figures.vat += charge.vat;
                  });
    const RecordSet account = db.query(
        QStringLiteral("SELECT PaidAmount, cus_code FROM CustomerAccount WHERE SBillno = ?"),
        {invoiceNo});
    if (account.eof())
        return figures;
    figures.paidLessVat = Money::fromVariant(account.field(0));
    const RecordSet receipts = db.query(
        QStringLiteral("SELECT SUM(amount), SUM(lessamount) FROM (SELECT amount, lessamount "
                       "FROM money_received WHERE Reference = ? AND cus_code = ? AND "
                       "COALESCE(payment_type, '') <> 'Condition' UNION ALL SELECT amount, "
                       "lessamount FROM ReceiptSettlement WHERE invoice_no = ?) counted"),
        {invoiceNo, account.field(1), invoiceNo});
    figures.less = Money::fromVariant(receipts.field(1));
    figures.receipts = Money::fromVariant(receipts.field(0)) + figures.less;
    return figures;
}

Money invoiceNetAmount(Database &db, const QString &invoiceNo, const Money &vatRate)
{
    return invoiceFigures(db, invoiceNo, vatRate).charged();
}

Money invoiceDue(Database &db, const QString &invoiceNo, const Money &vatRate)
{
    return invoiceFigures(db, invoiceNo, vatRate).settled();
}

namespace {

std::vector<CustomerInvoice>
figuresOf(Database &db, const QString &sql, const QVariantList &values, const Money &vatRate)
{
    QStringList numbers;
    db.forEachRow(sql, values, [&](const RecordSet &row) { numbers << row.field(0).toString(); });
    std::vector<CustomerInvoice> invoices;
    invoices.reserve(size_t(numbers.size()));
    for (const QString &invoice : numbers)
        invoices.push_back({invoice, invoiceFigures(db, invoice, vatRate)});
    return invoices;
}

} // namespace

std::vector<CustomerInvoice>
customerInvoices(Database &db, const QString &customerCode, const Money &vatRate)
{
    return figuresOf(db,
                     QStringLiteral("SELECT SBillno FROM CustomerAccount WHERE cus_code = ? "
                                    "ORDER BY InvoiceDate, SBillno"),
                     {customerCode},
                     vatRate);
}

std::vector<CustomerInvoice> conditionInvoices(Database &db,
                                               const QString &customerCode,
                                               const QString &conditionNo,
                                               const Money &vatRate)
{
    return figuresOf(db,
                     QStringLiteral("SELECT CustomerAccount.SBillno FROM SaleCondition INNER "
                                    "JOIN CustomerAccount ON CustomerAccount.SBillno = "
                                    "SaleCondition.invoice_no WHERE SaleCondition.cus_code = ? "
                                    "AND SaleCondition.ConditionNo = ? AND "
                                    "CustomerAccount.cus_code = SaleCondition.cus_code ORDER BY "
                                    "CustomerAccount.InvoiceDate, CustomerAccount.SBillno"),
                     {customerCode, conditionNo},
                     vatRate);
}

Money owedOn(const std::vector<CustomerInvoice> &invoices)
{
    Money total;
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
                       "FROM money_received WHERE cus_code = ? AND (COALESCE(payment_type, '') "
                       "= 'Condition' OR NOT EXISTS (SELECT 1 FROM CustomerAccount WHERE "
                       "CustomerAccount.SBillno = money_received.Reference AND "
                       "CustomerAccount.cus_code = money_received.cus_code)) UNION ALL SELECT "
                       "-amount, -lessamount FROM ReceiptSettlement WHERE cus_code = ?) unsettled"),
        {customerCode, customerCode});
    return Money::fromVariant(free.field(0)) + Money::fromVariant(free.field(1));
}

Money customerOutstanding(Database &db, const QString &customerCode, const Money &vatRate)
{
    return owedOn(customerInvoices(db, customerCode, vatRate))
        - unsettledReceipts(db, customerCode);
}

std::vector<Settlement>
settleInOrder(const std::vector<CustomerInvoice> &invoices, const Money &paid, const Money &less)
{
    std::vector<Settlement> settled;
    Money paidLeft = paid, lessLeft = less;
    for (const CustomerInvoice &invoice : invoices) {
        const Money owed = invoice.figures.owed();
        if (owed <= Money() || (paidLeft <= Money() && lessLeft <= Money()))
            continue;
        const Money amount = std::min(std::max(paidLeft, Money()), owed);
        const Money lessTaken = std::min(std::max(lessLeft, Money()), owed - amount);
        paidLeft -= amount;
        lessLeft -= lessTaken;
        if (!amount.isZero() || !lessTaken.isZero())
            settled.push_back({invoice.invoiceNo, amount, lessTaken});
    }
    return settled;
}

bool vatInDayBook(Database &db, const QString &invoiceNo)
{
    const RecordSet account = db.query(
        QStringLiteral("SELECT PaymentType FROM CustomerAccount WHERE SBillno = ?"), {invoiceNo});
    if (account.eof() || account.field(0).toString() == QLatin1String("Card"))
        return false;
    // A receipt naming it; a part of a receipt settled on it; or a condition receipt of its
    // condition from before receipts were settled on invoices (none of its parts kept).
    return !db.query(QStringLiteral(
                         "SELECT 1 WHERE EXISTS (SELECT 1 FROM money_received WHERE Reference = "
                         "? AND COALESCE(payment_type, '') <> 'Condition') OR EXISTS (SELECT 1 "
                         "FROM ReceiptSettlement WHERE invoice_no = ?) OR EXISTS (SELECT 1 FROM "
                         "money_received WHERE payment_type = 'Condition' AND Reference IN "
                         "(SELECT ConditionNo FROM SaleCondition WHERE invoice_no = ? AND "
                         "ConditionNo <> '') AND NOT EXISTS (SELECT 1 FROM ReceiptSettlement "
                         "WHERE ReceiptSettlement.cus_code = money_received.cus_code AND "
                         "ReceiptSettlement.Reference = money_received.Reference AND "
                         "ReceiptSettlement.m_date = money_received.m_date))"),
                     {invoiceNo, invoiceNo, invoiceNo})
                .eof();
}

QString invoicePrefix(const QString &shopNo)
{
    return shopNo.mid(6).trimmed();
}

QString nextInvoiceNumber(Database &db, const QString &prefix, const QDate &today)
{
    const QString head = prefix.trimmed() + today.toString(QStringLiteral("yyMM"));
    const QString pattern = likePrefix(head);
    qint64 highest = 0;
    db.forEachRow(QStringLiteral("SELECT SBillno FROM CustomerAccount WHERE SBillno LIKE ? "
                                 "ESCAPE '\\' UNION SELECT invoice_no FROM product_sales WHERE "
                                 "invoice_no LIKE ? ESCAPE '\\'"),
                  {pattern, pattern},
                  [&](const RecordSet &row) {
                      const QString serial = row.field(0).toString().mid(head.size());
                      const bool digits = !serial.isEmpty()
                          && std::all_of(
                              serial.begin(), serial.end(), [](QChar c) { return c.isDigit(); });
                      if (digits)
                          highest = std::max(highest, serial.toLongLong());
                  });
    return head + QStringLiteral("%1").arg(highest + 1, 4, 10, QLatin1Char('0'));
}

bool customerExists(Database &db, const QString &customerCode)
{
    return !db.scalar(db.dialect().selectFirst(
                          1, QStringLiteral("1 FROM customer_info WHERE cus_code = ?")),
                      {customerCode})
                .isNull();
}

} // namespace kv::wholesale

kv::Money korv_InvoiceNetAmount(const QString &invoiceNo)
{
    return kv::wholesale::invoiceNetAmount(gShopConnection, invoiceNo, gVatRate);
}

kv::Money korv_InvoiceDue(const QString &invoiceNo)
{
    return kv::wholesale::invoiceDue(gShopConnection, invoiceNo, gVatRate);
}

kv::Money korv_CustomerOutstanding(const QString &customerCode)
{
    return kv::wholesale::customerOutstanding(gShopConnection, customerCode, gVatRate);
}

QString korv_NextInvoiceNumber(const QString &prefix)
{
    return kv::wholesale::nextInvoiceNumber(gShopConnection, prefix, kv::clock::today());
}

bool korv_CustomerExists(const QString &customerCode)
{
    return kv::wholesale::customerExists(gShopConnection, customerCode);
}
