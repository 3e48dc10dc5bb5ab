#pragma once

// What the wholesale records add up to: an invoice's amount and the part of it settled, a
// customer's balance, the next invoice number and whether a customer is registered. Each
// routine reads the connection it is given and writes nothing; the korv_ names below run
// them on the shop connection at the shop's VAT rate.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QString>

namespace kv::wholesale {

// Per unit: the VAT of an amount at the rate, raised to the next whole unit when it has a
// fraction.
kv::Money unitVat(const kv::Money &amount, const kv::Money &vatRate);

// The invoice's amount after discount. With a VAT rate: over its lines, (price + unit VAT)
// less (discount + unit VAT), times the quantity (0 without lines). Without one: the
// account's TotalAmount less TotalDiscount (0 without an account row).
kv::Money
invoiceNetAmount(kv::db::Database &db, const QString &invoiceNo, const kv::Money &vatRate);

// The settled part of the invoice: its receipts' amounts and Less, plus the invoice's VAT
// (the unit VAT of price less discount, times the quantity) once any receipt exists; 0
// without a receipt.
kv::Money invoiceDue(kv::db::Database &db, const QString &invoiceNo, const kv::Money &vatRate);

// The customer's balance: over the customer's invoices, net amount less the settled part,
// less the customer's condition receipts and less the receipts on account (a reference that
// is not a number).
kv::Money
customerOutstanding(kv::db::Database &db, const QString &customerCode, const kv::Money &vatRate);

// The next invoice number of the prefix in the month of `today`: prefix, "yyMM", then one
// more than the highest serial stored under them in CustomerAccount or product_sales (a
// number whose lines were all returned stays taken), at least four digits ("0001"), and
// more digits past 9999. Run it inside the save's transaction.
QString nextInvoiceNumber(kv::db::Database &db, const QString &prefix, const QDate &today);

// The invoice prefix of a shop: its number from the seventh character on.
QString invoicePrefix(const QString &shopNo);

bool customerExists(kv::db::Database &db, const QString &customerCode);

} // namespace kv::wholesale

// On the shop connection at the shop's VAT rate (gVatRate); the number on today's date.
kv::Money korv_InvoiceNetAmount(const QString &invoiceNo);
kv::Money korv_InvoiceDue(const QString &invoiceNo);
kv::Money korv_CustomerOutstanding(const QString &customerCode);
QString korv_NextInvoiceNumber(const QString &prefix);
bool korv_CustomerExists(const QString &customerCode);
