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
        QStringLiteral("SELECT PaidAmount FROM CustomerAccount WHERE SBillno = ?"), {invoiceNo});
    if (account.eof())
        return figures;
    figures.paidLessVat = Money::fromVariant(account.field(0));
    const RecordSet receipts = db.query(
        QStringLiteral("SELECT SUM(amount), SUM(lessamount) FROM money_received WHERE "
                       "Reference = ? AND COALESCE(payment_type, '') <> 'Condition'"),
        {invoiceNo});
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

Money customerOutstanding(Database &db, const QString &customerCode, const Money &vatRate)
{
    Money total;
    QStringList invoices;
    db.forEachRow(QStringLiteral("SELECT SBillno FROM CustomerAccount WHERE cus_code = ? "
                                 "ORDER BY SBillno"),
                  {customerCode},
                  [&](const RecordSet &row) { invoices << row.field(0).toString(); });
    for (const QString &invoice : invoices)
        total += invoiceFigures(db, invoice, vatRate).owed();

    // Condition receipts carry the condition's number, payments on account any other text:
    // counted on no invoice, they come off the balance here.
    const RecordSet free = db.query(
        QStringLiteral("SELECT SUM(amount), SUM(lessamount) FROM money_received WHERE cus_code "
                       "= ? AND (COALESCE(payment_type, '') = 'Condition' OR NOT EXISTS "
                       "(SELECT 1 FROM CustomerAccount WHERE CustomerAccount.SBillno = "
                       "money_received.Reference))"),
        {customerCode});
    return total - Money::fromVariant(free.field(0)) - Money::fromVariant(free.field(1));
}

bool vatInDayBook(Database &db, const QString &invoiceNo)
{
    const RecordSet account = db.query(
        QStringLiteral("SELECT PaymentType FROM CustomerAccount WHERE SBillno = ?"), {invoiceNo});
    if (account.eof() || account.field(0).toString() == QLatin1String("Card"))
        return false;
    return !db.scalar(db.dialect().selectFirst(
                          1,
                          QStringLiteral(
                              "1 FROM money_received WHERE (Reference = ? AND "
                              "COALESCE(payment_type, '') <> 'Condition') OR (payment_type = "
                              "'Condition' AND Reference IN (SELECT ConditionNo FROM "
                              "SaleCondition WHERE invoice_no = ? AND ConditionNo <> ''))")),
                      {invoiceNo, invoiceNo})
                .isNull();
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
