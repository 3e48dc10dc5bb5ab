#include "frmmoney_receive_rules.h"

#include "wholesale/accounts.h"
#include "wholesale/earlierreceipts.h"

#include "core/businessday.h"
#include "core/daybook.h"
#include "core/dayclose.h"
#include "core/paymentkind.h"

#include "core/session.h"

#include "platform/db/retry.h"
#include "platform/db/storeonce.h"

#include <algorithm>

namespace kv::customers {

using kv::Money;
using kv::core::HeadOfficeCall;
using kv::ui::Icon;
using kv::ui::Notice;

namespace {

const QString kReferenceBox = QStringLiteral("txtreference_no");
const QString kPaidBox = QStringLiteral("txtpaidamount");

bool isNumeric(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

Notice info(const char *text, const QString &focus)
{
    return {QLatin1String(text), QString(), Icon::Information, focus};
}

std::int64_t whole(const QString &amount)
{
    return Money::parse(amount.trimmed()).value_or(Money()).toWholeBanker();
}

QString plain(const Money &m)
{
    return m.toPlainString();
}

// What is still owed on an invoice: its net amount less its settled part.
Money stillOwed(kv::db::Database &db, const QString &invoice)
{
    return kv::wholesale::invoiceFigures(db, invoice, gVatRate).owed();
}

Notice conditionMismatch()
{
    return info("Your inserteed condition no does not match with selected coustomer record.",
                kReferenceBox);
}

Notice overDue()
{
    return info("Paid amoun may not be grather than due amount.", kPaidBox);
}

} // namespace

QStringList paymentTypes()
{
    return kv::core::paymentTexts(kv::core::receiptPaymentKinds());
}

bool namesBank(const QString &type)
{
    return kv::core::namesBank(kv::core::paymentKindOf(QStringView(type)));
}

bool isCondition(const QString &type)
{
    return kv::core::paymentKindOf(QStringView(type)) == kv::core::PaymentKind::Condition;
}

QString customerDue(kv::db::Database &db, const QString &customerCode)
{
    return kv::wholesale::customerOutstanding(db, customerCode, gVatRate).toPlainString();
}

ReferenceCheck checkReference(kv::db::Database &db,
                              const QString &customerCode,
                              const QString &type,
                              const QString &reference,
                              const QString &shopNo)
{
    ReferenceCheck out;
    const bool condition = isCondition(type);
    if (!isNumeric(reference)) {
        if (condition)
            out.clearReference = true;
        else
            out.today = true;
        return out;
    }
    if (condition) {
        const kv::db::RecordSet r = db.query(
            db.dialect().selectFirst(1,
                                     QStringLiteral("invoice_no FROM SaleCondition WHERE "
                                                    "cus_code = ? AND ConditionNo = ?")),
            {customerCode, reference});
        if (r.eof())
            out.refusal = conditionMismatch();
        else
            out.invoiceDue = out.conditionDue = kv::wholesale::owedOn(
                kv::wholesale::conditionInvoices(db, customerCode, reference, gVatRate));
        return out;
    }
    if (reference.left(2) != shopNo.right(2))
        return out;
    const kv::db::RecordSet r
        = db.query(db.dialect().selectFirst(1,
                                            QStringLiteral("InvoiceDate FROM CustomerAccount WHERE "
                                                           "cus_code = ? AND SBillno = ?")),
                   {customerCode, reference});
    if (r.eof()) {
        out.refusal = info("Your inserteed invoice does not match with selected coustomer record.",
                           kReferenceBox);
    } else {
        out.invoiceDate = r.field(0).toDate();
        out.invoiceDue = stillOwed(db, reference);
    }
    return out;
}

std::optional<Notice> checkPaidAmount(const QString &paid, const QString &limit)
{
    if (paid.trimmed().isEmpty() || limit.trimmed().isEmpty())
        return std::nullopt;
    const auto p = Money::parse(paid.trimmed());
    const auto d = Money::parse(limit.trimmed());
    if (p && d && *p > *d)
        return info("Paid amount may not be grater than due amount.", kPaidBox);
    return std::nullopt;
}

QString receiptLimit(const QString &due, const std::optional<Money> &invoiceDue)
{
    if (!invoiceDue)
        return due;
    const std::optional<Money> outstanding = Money::parse(due.trimmed());
    return plain(outstanding ? std::min(*invoiceDue, *outstanding) : *invoiceDue);
}

ReceiptCheck checkReceipt(const ReceiptEntry &e)
{
    if (e.customerCode.trimmed().isEmpty())
        return {info("Please select a customer code.", QStringLiteral("txtcustomer_code"))};
    // A type typed outside the list counts as none.
    if (kv::core::paymentIndexOf(kv::core::receiptPaymentKinds(),
                                 kv::core::paymentKindOf(QStringView(e.type)))
        < 0)
        return {info("Please select a payment type.", QStringLiteral("cmbtype"))};
    if (namesBank(e.type) && e.bankName.trimmed().isEmpty())
        return {info("Please insert a bank name.", QStringLiteral("cmbtype"))};
    if (e.reference.trimmed().isEmpty())
        return {info("Please insert a reference number.", kReferenceBox)};
    if (e.paid.trimmed().isEmpty() || !Money::parse(e.paid.trimmed()))
        return {info("Please insert as paid amount.", kPaidBox)};
    const std::int64_t paid = whole(e.paid);
    if (!isCondition(e.type) && paid < 1)
        return {info("Please insert as paid amount.", kPaidBox)};
    // A condition receipt of 0 closes a condition that still owes; one that owes nothing has
    // nothing to close.
    if (isCondition(e.type) && paid < 1 && e.invoiceDue && e.invoiceDue->toWholeBanker() <= 0)
        return {info("Please insert as paid amount.", kPaidBox)};
    if (e.conditionDue > Money::whole(paid) && !e.partialConfirmed)
        return {std::nullopt, true};
    if (whole(receiptLimit(e.due, e.invoiceDue)) < whole(e.less) + paid)
        return {overDue()};
    return {};
}

Notice partialQuestion()
{
    return {QStringLiteral("Are you sure want to receive a pirtial amount for this condition "
                           "sale."),
            QString(),
            Icon::Question,
            QStringLiteral("btnsave")};
}

namespace {

SavedReceipt saveReceiptOnce(kv::db::Database &db, const ReceiptEntry &e, const ReceiptContext &c,
                             kv::db::Attempt &attempt)
{
    using kv::wholesale::CustomerInvoice;
    const Money paid = *Money::parse(e.paid.trimmed());
    const Money less = Money::parse(e.less.trimmed()).value_or(Money());
    const std::int64_t paidWhole = paid.toWholeBanker();
    const std::int64_t owing = less.toWholeBanker() + paidWhole;
    SavedReceipt saved;
    kv::db::Transaction tx(db);
    // The day the money comes in: the business day.
    const QDate day = kv::core::businessDay(c.now);
    kv::core::DayBooking booking(db, day, attempt);
    kv::wholesale::settleEarlierReceiptsOf(db, e.customerCode, saved.calls);
    const QString key = kv::wholesale::newReceiptKey();

    // The customer's invoices are locked in number order before anything is read: the
    // limit and what the payment settles are decided on the rows as they stand, not on what
    // the screen saw.
    db.query(db.dialect().selectForUpdate(QStringLiteral("SBillno FROM CustomerAccount WHERE "
                                                         "cus_code = ? ORDER BY SBillno")),
             {e.customerCode});

    // What the receipt pays on: the invoice it names; the invoices of the condition it names;
    // otherwise (a payment on account) the customer's open invoices, oldest first. A
    // condition's number is no invoice number, even when an invoice carries the same digits.
    std::vector<CustomerInvoice> invoices;
    Money limit;
    bool onAccount = false;
    if (isCondition(e.type)) {
        // The condition as it stands now: gone (its invoice returned whole), or paid off
        // meanwhile, it takes neither a payment nor a closing.
        if (db.query(db.dialect().selectFirst(1,
                                              QStringLiteral("1 FROM SaleCondition WHERE cus_code "
                                                             "= ? AND ConditionNo = ?")),
                     {e.customerCode, e.reference})
                .eof())
            return {conditionMismatch(), {}};
        invoices = kv::wholesale::conditionInvoices(db, e.customerCode, e.reference, gVatRate);
        limit = kv::wholesale::owedOn(invoices);
        if (paidWhole == 0 && !invoices.empty() && limit.toWholeBanker() <= 0)
            return {info("Please insert as paid amount.", kPaidBox), {}};
    } else {
        invoices = kv::wholesale::customerInvoices(db, e.customerCode, gVatRate);
        const auto named = std::find_if(invoices.begin(), invoices.end(), [&](const auto &i) {
            return i.invoiceNo == e.reference;
        });
        if (named != invoices.end()) {
            limit = named->figures.owed();
            invoices = {*named};
        } else {
            onAccount = true;
            limit = kv::wholesale::owedOn(invoices)
                - kv::wholesale::unsettledReceipts(db, e.customerCode);
        }
    }
    // Nor more than the customer owes in all.
    const Money outstanding
        = kv::wholesale::customerOutstanding(db, e.customerCode, gVatRate);
    limit = std::min(limit, outstanding);
    // A condition without an invoice has no limit of its own; a condition receipt of 0
    // only closes the condition.
    const bool limited = !isCondition(e.type) || !invoices.empty();
    if (limited && (!isCondition(e.type) || paidWhole > 0) && limit.toWholeBanker() < owing)
        return {overDue(), {}};

    // Named: the whole receipt on its invoice. On account or on a condition: what each
    // invoice still owes, oldest first; those parts are kept beside the receipt.
    const bool named = !isCondition(e.type) && !onAccount;
    std::vector<kv::wholesale::Settlement> parts;
    if (paidWhole > 0 || named)
        parts = named ? std::vector<kv::wholesale::Settlement> {{e.reference, paid, less}}
                      : kv::wholesale::settleInOrder(invoices, paid, less);

    // The invoices this receipt pays on, as they stood before it.
    std::vector<std::pair<QString, kv::wholesale::InvoiceFigures>> paidOn;
    const QTime at = QTime(c.now.time().hour(), c.now.time().minute());
    for (const kv::wholesale::Settlement &part : parts) {
        const auto invoice = std::find_if(invoices.begin(), invoices.end(), [&](const auto &i) {
            return i.invoiceNo == part.invoiceNo;
        });
        paidOn.emplace_back(part.invoiceNo, invoice->figures);
        kv::wholesale::payOnAccountRow(
            db, part.invoiceNo, invoice->figures, part.amount, part.less, saved.calls);
        if (!named)
            db.exec(QStringLiteral("INSERT INTO ReceiptSettlement (cus_code, Reference, m_date, "
                                   "m_time, invoice_no, amount, lessamount, receipt_key) VALUES "
                                   "(?, ?, ?, ?, ?, ?, ?, ?)"),
                    {e.customerCode,
                     e.reference,
                     day,
                     at,
                     part.invoiceNo,
                     part.amount.toVariant(),
                     part.less.toVariant(),
                     key});
    }

    if (isCondition(e.type)) {
        const bool paidSome = paidWhole != 0;
        db.exec(QStringLiteral("UPDATE SaleCondition SET Status = ? WHERE ConditionNo = ? AND "
                               "cus_code = ?"),
                {QLatin1String(paidSome ? "0" : "4"), e.reference, e.customerCode});
        // The booking's particulars stay empty; its two dates go as no date.
        QVariantList args {c.shopNo, e.reference};
        for (int i = 0; i < 6; ++i)
            args << QString();
        args << QVariant(QMetaType::fromType<QDate>()) << QVariant(QMetaType::fromType<QDate>());
        args << QLatin1String(paidSome ? "money" : "money4");
        saved.calls.push_back({QStringLiteral("ConditionSale"), args});
    }

    // Each receipt is a row of its own, with its own type and bank.
    if (paidWhole > 0) {
        const QString bank
            = namesBank(e.type) ? e.bankName : c.shopName + QStringLiteral(" Bangladesh");
        db.exec(QStringLiteral("INSERT INTO money_received (cus_code, amount, lessamount, "
                               "payment_type, bank_name, Reference, m_date, m_time, "
                               "received_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {e.customerCode,
                 paid.toVariant(),
                 less.toVariant(),
                 e.type,
                 bank,
                 e.reference,
                 day,
                 at,
                 c.user});
        kv::wholesale::keepReceiptKey(db, {key, e.customerCode, e.reference, day, at, paid, less, e.type});
        saved.calls.push_back({QStringLiteral("MoneyRecive"),
                               {e.customerCode,
                                plain(paid),
                                plain(less),
                                e.type,
                                bank,
                                e.reference,
                                day,
                                at,
                                c.user}});
    }

    // The VAT the money collects on each invoice comes into the day book on the business day
    // the money comes in: that part of the receipt is the VAT, the rest the day's cash.
    for (const auto &[invoice, before] : paidOn)
        kv::wholesale::moveCollectedVat(db, e.customerCode, invoice, before, gVatRate, day, key,
                                        e.type);
    return booking.commitWith(tx, std::move(saved));
}

} // namespace

SavedReceipt saveReceipt(kv::db::Database &db, const ReceiptEntry &e, const ReceiptContext &c)
{
    const ReceiptCheck check = checkReceipt(e);
    if (check.refusal)
        return {check.refusal, {}};
    if (check.askPartial)
        return {partialQuestion(), {}};
    SavedReceipt saved;
    kv::db::retryTransient(db, [&](kv::db::Attempt &attempt) {
        saved = saveReceiptOnce(db, e, c, attempt);
    });
    return saved;
}

} // namespace kv::customers
