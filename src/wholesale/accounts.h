#pragma once

// What the wholesale records add up to: an invoice's amount and the part of it settled, a
// customer's balance, the next invoice number and whether a customer is registered. Each
// routine reads the connection it is given and writes nothing; the korv_ names below run
// them on the shop connection at the shop's VAT rate.

#include "core/headofficelink.h"
#include "core/paymentkind.h"

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>
#include <span>
#include <vector>

namespace kv::wholesale {

// Per unit: the VAT of an amount at the rate, raised to the next whole unit when it has a
// fraction.
kv::Money unitVat(const kv::Money &amount, const kv::Money &vatRate);

// What some pieces of one invoice line cost the customer: their goods after discount and
// their VAT, the unit VAT of price less discount for each piece. Every figure of an invoice
// is made of these: what the screen charges, what the save stores, what a return gives back,
// what the print and the balances show.
struct LineCharge
{
    kv::Money goods; // (price - discount) x quantity
    kv::Money vat; // unit VAT of (price - discount) x quantity
    kv::Money total() const { return goods + vat; }
};
LineCharge lineCharge(const kv::Money &unitPrice,
                      const kv::Money &unitDiscount,
                      qint64 quantity,
                      const kv::Money &vatRate);

// One invoice's money as its rows hold it now.
struct InvoiceFigures
{
    kv::Money goods; // its lines' goods after discount
    kv::Money vat; // its lines' VAT
    kv::Money paidLessVat; // CustomerAccount.PaidAmount: paid on it less its VAT
    kv::Money less; // the Less of the receipts that count on it
    kv::Money receipts; // the receipts that count on it, amount and Less (a receipt written by
                        // the save holds the payment less the VAT)
    kv::Money otherMoney; // what of the receipts came by a road that does not pass through the
                          // drawer (a cheque, a transfer, a draft)
    bool card = false; // sold for a card: its VAT is never in the day book

    // What the invoice costs the customer, VAT included.
    kv::Money charged() const { return goods + vat; }
    // What the customer paid on it, VAT included.
    kv::Money paid() const { return paidLessVat + vat; }
    // What was paid and the Less let off.
    kv::Money settled() const { return paid() + less; }
    // What it still owes: charged less settled. Every writer stores this as DueAmount.
    kv::Money owed() const { return goods - paidLessVat - less; }
    // The part of its VAT the day book holds: its VAT as far as the money paid on it through
    // the drawer (a credit moved onto it counts as that money) reaches, the VAT first; none
    // for a card sale.
    kv::Money vatCollected() const;
};
// The receipts that count on an invoice: those naming its number (by its customer),
// condition receipts apart (a condition number is no invoice number), and the parts of
// payments on account and condition receipts that settled it (ReceiptSettlement). Every one
// of them was added to its account row when it came in. Without an account row nothing
// counts as paid. One reader makes these figures for one invoice and for all of a customer's
// (customerInvoices) alike.
InvoiceFigures
invoiceFigures(kv::db::Database &db, const QString &invoiceNo, const kv::Money &vatRate);

// The invoice's amount after discount, VAT included (its lines' charge).
kv::Money
invoiceNetAmount(kv::db::Database &db, const QString &invoiceNo, const kv::Money &vatRate);

// The settled part of the invoice: what was paid on it, VAT included, and its Less; the
// amount less this is what it still owes.
kv::Money invoiceDue(kv::db::Database &db, const QString &invoiceNo, const kv::Money &vatRate);

struct CustomerInvoice
{
    QString invoiceNo;
    InvoiceFigures figures;
    // Its account row's TotalAmount, TotalDiscount and InvoiceDate as stored.
    kv::Money total;
    kv::Money discount;
    QDate date;
};
// The customer's invoices, oldest first (by invoice date, then number), with their figures:
// read in a few statements whatever their number (the lines, the receipts and the parts of all
// of them at once), so that a reader of a customer's every invoice costs about what their rows
// do.
std::vector<CustomerInvoice>
customerInvoices(kv::db::Database &db, const QString &customerCode, const kv::Money &vatRate);

// The invoices a condition number names for the customer, oldest first, with their figures.
std::vector<CustomerInvoice> conditionInvoices(kv::db::Database &db,
                                               const QString &customerCode,
                                               const QString &conditionNo,
                                               const kv::Money &vatRate);

// What the invoices still owe together.
kv::Money owedOn(const std::vector<CustomerInvoice> &invoices);

// The customer's receipts that name no invoice of theirs (payments on account, references
// naming no invoice, condition receipts) less what they settled on invoices: what stands
// as the customer's credit beside the invoices.
kv::Money
unsettledReceipts(kv::db::Database &db, const QString &customerCode);

// The customer's balance: what the customer's invoices still owe, less the receipts that
// settled none of them.
kv::Money
customerOutstanding(kv::db::Database &db, const QString &customerCode, const kv::Money &vatRate);

// What a payment settles on the invoices, in the order given: each invoice that owes takes
// what it owes, from the paid amount first and then from the Less, until both are spent;
// what none takes is left over. Only the invoices that take something are given.
struct Settlement
{
    QString invoiceNo;
    kv::Money amount;
    kv::Money less;
};
std::vector<Settlement> settleInOrder(std::span<const CustomerInvoice> invoices,
                                      const kv::Money &paid,
                                      const kv::Money &less);

// The next move of the credit a return left on an invoice: from the oldest invoice in credit
// onto the oldest that owes, as much as the one holds and the other owes. The search starts at
// `credit` and `owing` (a credit and a debt only ever shrink, so a caller that moves them may
// start where the last search found them). None when no invoice holds a credit or none owes.
struct CreditMove
{
    size_t credit; // the invoice that gives
    size_t owing; // the invoice that takes
    kv::Money amount;
};
std::optional<CreditMove> nextCreditMove(std::span<const CustomerInvoice> invoices,
                                         size_t credit = 0,
                                         size_t owing = 0);

// A new receipt's key, told apart from every other receipt's (ReceiptKey.receipt_key and the
// parts it settled, ReceiptSettlement.receipt_key).
QString newReceiptKey();

// The receipt as it came in, kept under its key beside its row (ReceiptKey).
struct ReceiptIdentity
{
    QString key;
    QString customerCode;
    QString reference;
    QDate date;
    QTime time;
    kv::Money amount;
    kv::Money less;
    QString type;
};
void keepReceiptKey(kv::db::Database &db, const ReceiptIdentity &receipt);

// The head office's call of an invoice's account row as it now stands ("CustomAccount",
// "money").
kv::core::HeadOfficeCall customAccountCall(const QString &invoiceNo,
                                           const kv::Money &total,
                                           const kv::Money &discount,
                                           const kv::Money &paid,
                                           const kv::Money &due,
                                           const QDate &invoiceDate);

// The account row of an invoice a payment settled on, raised by what it paid and its Less as
// a receipt naming it raises it, with the head office's call ("money").
void payOnAccountRow(kv::db::Database &db,
                     const QString &invoiceNo,
                     const InvoiceFigures &figures,
                     const kv::Money &paid,
                     const kv::Money &less,
                     std::vector<kv::core::HeadOfficeCall> &calls);

// After a writer changed what was paid on an invoice or what its goods are (a receipt, a
// credit moved onto it or off it, a re-save, a return), the day book's VAT of `day` moves by
// what that changed of the VAT collected on it (InvoiceFigures::vatCollected, from `before` to
// the invoice as it stands now), and the move is kept beside it (ReceiptVat, under the key
// and the payment type given), so that the day's cash counts the money less it: the drawer's
// money is counted once, as cash or as VAT, and Rest + V moves only with money. Returns the
// move. Run it inside the writer's transaction, after its writes.
kv::Money moveCollectedVat(kv::db::Database &db,
                           const QString &customerCode,
                           const QString &invoiceNo,
                           const InvoiceFigures &before,
                           const kv::Money &vatRate,
                           const QDate &day,
                           const QString &key,
                           const QString &paymentType
                           = kv::core::paymentText(kv::core::PaymentKind::Cash));

// The customer's receipts that name no invoice of theirs (a payment on account, a condition
// receipt) and have a key, with what is left of each once its kept parts are taken off, in
// the order they came in; only those with something left.
struct Leftover
{
    QString key, reference, type;
    QVariant date, time;
    kv::Money amount, less;
};
std::vector<Leftover> receiptsWithSomethingLeft(kv::db::Database &db, const QString &customerCode);

// Money the customer holds on account settles the customer's open invoices, oldest first
// (by invoice date, then number), as a payment on account does: first what receipts that
// name no invoice left unsettled (oldest receipt first), then the credit a return left on an
// invoice (oldest invoice first). A receipt's part is kept under the receipt's key; a credit
// moved from one invoice to another is kept as the amount taken off the one and put on the
// other under a key of its own. Each invoice paid on has its account row raised and its
// call given. With `vatDay`, the VAT collected on each invoice paid on or off moves in that
// day's book (moveCollectedVat; the receipt's key and type, or the credit's key as cash).
// Run it inside the writer's transaction, after its own writes.
void applyCustomerCredit(kv::db::Database &db,
                         const QString &customerCode,
                         const kv::Money &vatRate,
                         const std::optional<QDate> &vatDay,
                         const QDateTime &now,
                         std::vector<kv::core::HeadOfficeCall> &calls);

// The next invoice number of the prefix in the month of `invoiceDate`, the day the clerk
// entered for the invoice: prefix, "yyMM", then one more than the highest serial stored under
// them in CustomerAccount or product_sales (a number whose lines were all returned stays
// taken), at least four digits ("0001"), and more digits past 9999. Run it inside the save's
// transaction.
QString nextInvoiceNumber(kv::db::Database &db, const QString &prefix, const QDate &invoiceDate);

// The invoice prefix of a shop: its number from the seventh character on.
QString invoicePrefix(const QString &shopNo);

bool customerExists(kv::db::Database &db, const QString &customerCode);

} // namespace kv::wholesale

// On the shop connection at the shop's VAT rate (gVatRate).
kv::Money korv_CustomerOutstanding(const QString &customerCode);
bool korv_CustomerExists(const QString &customerCode);
