#include "frmmoney_receive_rules.h"

#include "wholesale/accounts.h"

#include "core/daybook.h"

#include "core/session.h"

namespace kv::customers {

using kv::Money;
using kv::core::HeadOfficeCall;
using kv::ui::Icon;
using kv::ui::Notice;

namespace {

const QString kCondition = QStringLiteral("Condition");
const QString kCash = QStringLiteral("Cash");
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

Notice overDue()
{
    return info("Paid amoun may not be grather than due amount.", kPaidBox);
}

// The invoices a condition number names for the customer.
QStringList conditionInvoices(kv::db::Database &db,
                              const QString &customerCode,
                              const QString &conditionNo)
{
    QStringList invoices;
    db.forEachRow(QStringLiteral("SELECT invoice_no FROM SaleCondition WHERE cus_code = ? AND "
                                 "ConditionNo = ? ORDER BY invoice_no"),
                  {customerCode, conditionNo},
                  [&](const kv::db::RecordSet &row) { invoices << row.field(0).toString(); });
    return invoices;
}

} // namespace

const QStringList &paymentTypes()
{
    static const QStringList types {
        kCash, kCondition, QStringLiteral("Cheque"), QStringLiteral("T.T"), QStringLiteral("D.D")};
    return types;
}

bool namesBank(const QString &type)
{
    return paymentTypes().indexOf(type) >= 2;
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
    const bool condition = type == kCondition;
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
            out.refusal = info("Your inserteed condition no does not match with selected "
                               "coustomer record.",
                               kReferenceBox);
        else
            out.invoiceDue = out.conditionDue = stillOwed(db, r.field(0).toString());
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
    return invoiceDue ? plain(*invoiceDue) : due;
}

ReceiptCheck checkReceipt(const ReceiptEntry &e)
{
    if (e.customerCode.trimmed().isEmpty())
        return {info("Please select a customer code.", QStringLiteral("txtcustomer_code"))};
    // A type typed outside the list counts as none.
    if (!paymentTypes().contains(e.type))
        return {info("Please select a payment type.", QStringLiteral("cmbtype"))};
    if (namesBank(e.type) && e.bankName.trimmed().isEmpty())
        return {info("Please insert a bank name.", QStringLiteral("cmbtype"))};
    if (e.reference.trimmed().isEmpty())
        return {info("Please insert a reference number.", kReferenceBox)};
    if (e.paid.trimmed().isEmpty() || !Money::parse(e.paid.trimmed()))
        return {info("Please insert as paid amount.", kPaidBox)};
    const std::int64_t paid = whole(e.paid);
    if (e.type != kCondition && paid < 1)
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

SavedReceipt saveReceipt(kv::db::Database &db, const ReceiptEntry &e, const ReceiptContext &c)
{
    const ReceiptCheck check = checkReceipt(e);
    if (check.refusal)
        return {check.refusal, {}};
    if (check.askPartial)
        return {partialQuestion(), {}};
    const Money paid = *Money::parse(e.paid.trimmed());
    const Money less = Money::parse(e.less.trimmed()).value_or(Money());
    const std::int64_t paidWhole = paid.toWholeBanker();
    SavedReceipt saved;
    kv::db::Transaction tx(db);
    const std::int64_t owing = less.toWholeBanker() + paidWhole;

    // The invoices whose VAT this payment may bring into the day book, as they stood.
    struct Watched
    {
        QString invoice;
        bool counted = false;
        Money vat;
    };
    std::vector<Watched> watched;
    const auto watch = [&](const QString &invoice, const kv::wholesale::InvoiceFigures &figures) {
        watched.push_back({invoice, kv::wholesale::vatInDayBook(db, invoice), figures.vat});
    };

    // The invoice's account. A condition's number is no invoice number, even when an invoice
    // carries the same digits. The limit is what the rows owe now, not what the screen saw.
    if (e.type != kCondition) {
        const kv::db::RecordSet row = db.query(
            db.dialect().selectForUpdate(QStringLiteral("TotalAmount, TotalDiscount, PaidAmount, "
                                                        "InvoiceDate FROM CustomerAccount WHERE "
                                                        "SBillno = ?")),
            {e.reference});
        if (!row.eof()) {
            const kv::wholesale::InvoiceFigures figures
                = kv::wholesale::invoiceFigures(db, e.reference, gVatRate);
            if (figures.owed().toWholeBanker() < owing)
                return {overDue(), {}};
            const Money total = Money::fromVariant(row.field(0));
            const Money discount = Money::fromVariant(row.field(1)) + less;
            const Money paidSoFar = Money::fromVariant(row.field(2)) + paid;
            const Money due = figures.owed() - paid - less;
            db.exec(QStringLiteral("UPDATE CustomerAccount SET TotalDiscount = ?, PaidAmount = ?, "
                                   "DueAmount = ? WHERE SBillno = ?"),
                    {discount.toVariant(), paidSoFar.toVariant(), due.toVariant(), e.reference});
            saved.calls.push_back({QStringLiteral("CustomAccount"),
                                   {e.reference,
                                    QString(),
                                    QString(),
                                    total.toVariant(),
                                    discount.toVariant(),
                                    paidSoFar.toVariant(),
                                    due.toVariant(),
                                    row.field(3).toDate(),
                                    QString(),
                                    QString(),
                                    QString(),
                                    QStringLiteral("money")}});
            watch(e.reference, figures);
        } else if (kv::wholesale::customerOutstanding(db, e.customerCode, gVatRate)
                       .toWholeBanker()
                   < owing) {
            // A payment on account: the customer's whole outstanding.
            return {overDue(), {}};
        }
    }

    if (e.type == kCondition) {
        const QStringList invoices = conditionInvoices(db, e.customerCode, e.reference);
        if (!invoices.isEmpty() && stillOwed(db, invoices.first()).toWholeBanker() < owing)
            return {overDue(), {}};
        for (const QString &invoice : invoices)
            watch(invoice, kv::wholesale::invoiceFigures(db, invoice, gVatRate));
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

    if (paidWhole > 0) {
        const QTime at = QTime(c.now.time().hour(), c.now.time().minute());
        const kv::db::RecordSet existing = db.query(
            db.dialect().selectFirst(1,
                                     QStringLiteral("amount, lessamount FROM money_received "
                                                    "WHERE cus_code = ? AND Reference = ? AND "
                                                    "m_date = ?")),
            {e.customerCode, e.reference, e.date});
        if (existing.eof()) {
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
                     e.date,
                     at,
                     c.user});
            saved.calls.push_back({QStringLiteral("MoneyRecive"),
                                   {e.customerCode,
                                    plain(paid),
                                    plain(less),
                                    e.type,
                                    bank,
                                    e.reference,
                                    e.date,
                                    at,
                                    c.user}});
        } else {
            // A second receipt of the day adds to the first: both payments stay counted.
            const Money amount = Money::fromVariant(existing.field(0)) + paid;
            const Money lessTotal = Money::fromVariant(existing.field(1)) + less;
            db.exec(
                QStringLiteral("UPDATE money_received SET amount = ?, lessamount = ? WHERE "
                               "cus_code = ? AND Reference = ? AND m_date = ?"),
                {amount.toVariant(), lessTotal.toVariant(), e.customerCode, e.reference, e.date});
            saved.calls.push_back({QStringLiteral("MoneyRecive"),
                                   {e.customerCode,
                                    plain(amount),
                                    plain(lessTotal),
                                    QString(),
                                    QString(),
                                    e.reference,
                                    e.date,
                                    at,
                                    QString()}});
        }
    }
    // An invoice's first payment brings its VAT into the day book.
    if (paidWhole > 0)
        for (const Watched &w : watched)
            if (!w.counted && !w.vat.isZero() && kv::wholesale::vatInDayBook(db, w.invoice))
                kv::core::addVatToDayBook(db, w.vat.toDouble(), e.date);
    tx.commit();
    return saved;
}

} // namespace kv::customers
