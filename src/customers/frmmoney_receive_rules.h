#pragma once

// Money received from wholesale customers: the check of the reference, the checks of Save and
// the save (the invoice's account, the condition's status and the receipt row in one
// transaction) with the head office's calls.

#include "core/headofficelink.h"

#include "platform/db/database.h"
#include "platform/money.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kv::customers {

// The payment types the screen offers, in its list's order: "Cash", "Condition", "Cheque",
// "T.T", "D.D" (core/paymentkind.h: receiptPaymentKinds).
QStringList paymentTypes();
// The type names the bank the money came through (Cheque, T.T and D.D).
bool namesBank(const QString &type);
// The type is a condition's: the reference is the condition's number.
bool isCondition(const QString &type);

// The customer's outstanding balance as the due box shows it.
QString customerDue(kv::db::Database &db, const QString &customerCode);

// What leaving the reference box does.
struct ReferenceCheck
{
    std::optional<kv::ui::Notice> refusal; // the focus back to the reference
    std::optional<QDate> invoiceDate; // an own invoice: its date, the picker disabled
    bool today = false; // any other text: the picker enabled at today
    bool clearReference = false; // a condition needs a number
    kv::Money conditionDue; // what the named condition still owes
    std::optional<kv::Money> invoiceDue; // an own invoice, or the condition's: what it owes
};
ReferenceCheck checkReference(kv::db::Database &db,
                              const QString &customerCode,
                              const QString &type,
                              const QString &reference,
                              const QString &shopNo);

// The paid amount leaving its box: above the limit (receiptLimit) is refused.
std::optional<kv::ui::Notice> checkPaidAmount(const QString &paid, const QString &limit);

// The most a receipt may pay with its Less, as text: the customer's whole outstanding (the
// due box), and no more than the invoice the reference names (or the condition's invoices)
// still owes.
QString receiptLimit(const QString &due, const std::optional<kv::Money> &invoiceDue);

struct ReceiptEntry
{
    QString customerCode;
    QString type;
    QString bankName;
    QString reference;
    QString paid;
    QString less = QStringLiteral("0");
    QString due;
    kv::Money conditionDue;
    std::optional<kv::Money> invoiceDue; // the reference names an invoice or a condition
    bool partialConfirmed = false;
};

// Save's checks in order: a refusal, or the partial-amount question for a condition paid
// below what it owes (askPartial), or nothing.
struct ReceiptCheck
{
    std::optional<kv::ui::Notice> refusal;
    bool askPartial = false;
};
ReceiptCheck checkReceipt(const ReceiptEntry &entry);
kv::ui::Notice partialQuestion();

struct ReceiptContext
{
    QString shopNo;
    QString shopName;
    QString user;
    QDateTime now;
};
// Stores the receipt in one transaction after the checks, run again when another till's
// write is in the way. The receipt is dated the business day of `now`, the day its money
// comes in, whatever it pays on, and gets a key of its own; the customer's receipts stored
// before receipts had keys, if any are left, are settled first, their account rows' calls
// first among the save's (kv::wholesale::settleEarlierReceiptsOf). The receipt pays on the
// invoice it names; a condition receipt on its condition's invoices and a payment on account
// on the customer's open invoices, each oldest first as far as it owes, those parts kept
// beside the receipt (ReceiptSettlement).
// Each invoice paid on has its account row raised as a receipt naming it does; the
// condition gets its status; a receipt with something paid is a row of its own. The limit
// is checked again on the rows as they stand. Money into the drawer brings the VAT it
// collects on each invoice (the VAT first, a card sale's apart) into the day book of the
// business day of `now`, kept beside the receipt as the part of its money that is VAT
// (kv::wholesale::moveCollectedVat). Gives the head office's calls in order. Throws
// kv::db::DbError.
struct SavedReceipt
{
    std::optional<kv::ui::Notice> refusal;
    std::vector<kv::core::HeadOfficeCall> calls;
};
SavedReceipt
saveReceipt(kv::db::Database &db, const ReceiptEntry &entry, const ReceiptContext &context);

} // namespace kv::customers
