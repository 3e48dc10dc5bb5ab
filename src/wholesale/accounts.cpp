#include "accounts.h"

#include "core/session.h"

#include "platform/clock.h"

#include <algorithm>

namespace kv::wholesale {

using kv::Money;
using kv::db::Database;
using kv::db::RecordSet;

namespace {

bool hasRate(const Money &vatRate)
{
    return vatRate > Money();
}

// Sums of a receipts query: empty when no receipt matched.
struct ReceiptSums
{
    bool any = false;
    Money total; // amount + lessamount
};

ReceiptSums receiptSums(Database &db, const QString &where, const QVariantList &values)
{
    ReceiptSums sums;
    db.forEachRow(
        QStringLiteral("SELECT amount, lessamount, Reference FROM money_received WHERE ") + where,
        values,
        [&](const RecordSet &row) {
            sums.any = true;
            sums.total += Money::fromVariant(row.field(0)) + Money::fromVariant(row.field(1));
        });
    return sums;
}

// A reference that reads as a number (an invoice's number) is a payment against an invoice.
bool isNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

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

Money invoiceNetAmount(Database &db, const QString &invoiceNo, const Money &vatRate)
{
    if (!hasRate(vatRate)) {
        const RecordSet rs = db.query(
            QStringLiteral(
                "SELECT TotalAmount, TotalDiscount FROM CustomerAccount WHERE SBillno = ?"),
            {invoiceNo});
        return rs.eof() ? Money()
                        : Money::fromVariant(rs.field(0)) - Money::fromVariant(rs.field(1));
    }
    Money net;
    db.forEachRow(QStringLiteral("SELECT UnitPrice, discount, invoice_qnty FROM product_sales "
                                 "WHERE invoice_no = ?"),
                  {invoiceNo},
                  [&](const RecordSet &line) {
                      const Money price = Money::fromVariant(line.field(0));
                      const Money discount = Money::fromVariant(line.field(1));
                      const qint64 quantity = line.field(2).toLongLong();
                      net += (price + unitVat(price, vatRate)) * quantity
                          - (discount + unitVat(discount, vatRate)) * quantity;
                  });
    return net;
}

Money invoiceDue(Database &db, const QString &invoiceNo, const Money &vatRate)
{
    const ReceiptSums paid = receiptSums(db, QStringLiteral("Reference = ?"), {invoiceNo});
    if (!paid.any)
        return Money();
    Money vat;
    if (hasRate(vatRate))
        db.forEachRow(QStringLiteral("SELECT UnitPrice, discount, invoice_qnty FROM "
                                     "product_sales WHERE invoice_no = ?"),
                      {invoiceNo},
                      [&](const RecordSet &line) {
                          vat += unitVat(Money::fromVariant(line.field(0))
                                             - Money::fromVariant(line.field(1)),
                                         vatRate)
                              * line.field(2).toLongLong();
                      });
    return paid.total + vat;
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
        total += invoiceNetAmount(db, invoice, vatRate) - invoiceDue(db, invoice, vatRate);

    // Condition receipts carry the condition's number, payments on account any other text:
    // neither is counted against an invoice, so both come off the balance here.
    db.forEachRow(QStringLiteral("SELECT amount, lessamount, payment_type, Reference FROM "
                                 "money_received WHERE cus_code = ?"),
                  {customerCode},
                  [&](const RecordSet &row) {
                      const bool condition = row.field(2).toString() == QLatin1String("Condition");
                      if (condition || !isNumber(row.field(3).toString()))
                          total -= Money::fromVariant(row.field(0))
                              + Money::fromVariant(row.field(1));
                  });
    return total;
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
