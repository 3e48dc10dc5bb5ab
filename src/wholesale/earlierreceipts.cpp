#include "earlierreceipts.h"

#include "accounts.h"

#include "core/businessday.h"
#include "core/headofficequeue.h"
#include "core/paymentkind.h"
#include "core/schema.h"

#include "platform/clock.h"
#include "platform/db/cursor.h"
#include "platform/db/retry.h"
#include "platform/db/rowinserter.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <limits>

namespace kv::wholesale {

using kv::Money;
using kv::db::Database;
using kv::db::ListKind;
using kv::db::RecordSet;

namespace {

constexpr int kPieceReceipts = 5000;
std::atomic<int> g_pieceReceipts {0};

qint64 pieceReceipts()
{
    const int piece = g_pieceReceipts.load();
    return piece > 0 ? piece : kPieceReceipts;
}

QString customAccount()
{
    return QStringLiteral("CustomAccount");
}

// A date's or a time's value as one text: two values the database finds equal give one text.
QString stamp(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return value.toString();
    }
}

// What ties parts an earlier version kept to their receipt: its reference, date and minute (the
// customer being the same). Empty when one is missing: the database matches nothing then.
QString partsTie(const QVariant &reference, const QVariant &date, const QVariant &time)
{
    if (reference.isNull() || date.isNull() || time.isNull())
        return {};
    return reference.toString().toCaseFolded() + QChar(0x1f) + stamp(date) + QChar(0x1f)
        + stamp(time);
}

// The customer as the rows name it: "cus_code = ?", or "cus_code IS NULL" for receipts stored
// without one.
struct Customer
{
    QVariant code;

    QString is() const
    {
        return code.isNull() ? QStringLiteral("cus_code IS NULL") : QStringLiteral("cus_code = ?");
    }
    QVariantList bound() const { return code.isNull() ? QVariantList {} : QVariantList {code}; }
};

// A receipt stored before receipts had keys, as its row holds it.
struct Earlier
{
    QVariant row, customer, reference, date, time;
    QString type;
    Money amount, less;
    bool named = false; // it names an invoice of its customer
};

// What became of an invoice's account row.
struct AccountMarks
{
    bool unwritten = false; // changed since the last write
    bool changed = false; // changed by this settlement
};

// Gives rows of a table their keys by their row ids ({row id, key} each), in one statement.
void keyRows(Database &db, const QString &table, const std::vector<QVariantList> &rows)
{
    if (rows.empty())
        return;
    const std::vector<ListKind> kinds {ListKind::RowId, ListKind::Text};
    const int keyed = db.exec(QStringLiteral("UPDATE %1 SET receipt_key = l.c2 FROM (%2) l WHERE "
                                             "%1.%3 = l.c1")
                                  .arg(table, db.dialect().listRows(kinds), db.dialect().rowId()),
                              db.dialect().listValues(kinds, rows));
    if (keyed != int(rows.size()))
        throw kv::db::DbError(QStringLiteral("The old receipts could not be given their keys."));
}

// One customer's receipts without keys, settled in one pass over the customer's rows: its
// invoices' figures are read once and kept as the settlement changes them, an invoice that
// owes nothing any more is passed over for good (settling only lowers what an invoice owes),
// and the writes of a piece go in a few statements.
class CustomerSettling
{
public:
    CustomerSettling(QVariant customer, bool queueCalls)
        : m_customer {std::move(customer)}
        , m_queueCalls(queueCalls)
    {
    }

    // Settles up to `most` of the customer's receipts left and, once none is left, lets what
    // the customer holds pay; writes it all. Runs inside the caller's write transaction; reads
    // the customer's rows again unless the last piece was committed and no other till settled
    // any of them since. Returns how many receipts got their keys.
    qint64 piece(Database &db, qint64 most)
    {
        const bool current = m_current && keyless(db) == qint64(m_earlier.size() - m_next);
        m_current = false;
        if (!current)
            load(db);
        const size_t end
            = m_next + size_t(std::min<qint64>(most, qint64(m_earlier.size() - m_next)));
        const qint64 keyed = qint64(end - m_next);
        for (; m_next < end; ++m_next)
            settle(m_earlier[m_next]);
        write(db);
        if (m_next == m_earlier.size()) {
            // The last of them settled here: what the customer holds pays, in the same
            // transaction. Found with none left, another till settled the last of them and
            // let the customer's money pay then.
            if (!m_earlier.empty() && !m_customer.code.isNull()) {
                creditPays(db);
                write(db);
            }
            m_finished = true;
        }
        return keyed;
    }
    // The piece's transaction was committed.
    void committed() { m_current = true; }
    bool finished() const { return m_finished; }

    // The head office's calls of the account rows changed, as they now stand.
    std::vector<kv::core::HeadOfficeCall> calls() const
    {
        std::vector<kv::core::HeadOfficeCall> made;
        for (size_t i = 0; i < m_invoices.size(); ++i) {
            const CustomerInvoice &invoice = m_invoices[i];
            if (m_marks[i].changed)
                made.push_back(customAccountCall(invoice.invoiceNo,
                                                 invoice.total,
                                                 invoice.discount,
                                                 invoice.figures.paidLessVat,
                                                 invoice.figures.owed(),
                                                 invoice.date));
        }
        return made;
    }

private:
    qint64 keyless(Database &db) const
    {
        return db
            .scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiptKey WHERE %1 AND receipt_key IS "
                                   "NULL")
                        .arg(m_customer.is()),
                    m_customer.bound())
            .toLongLong();
    }

    void load(Database &db)
    {
        m_earlier.clear();
        m_next = 0;
        m_invoices.clear();
        m_marks.clear();
        m_byNumber.clear();
        m_byFolded.clear();
        m_conditions.clear();
        m_partsKept.clear();
        m_adoptable.clear();
        m_keys.clear();
        m_adopted.clear();
        m_parts.clear();
        m_owing = 0;
        m_finished = false;
        const QString rowId = db.dialect().rowId();
        // Locked as read: of two tills that settle them at once, one does.
        {
            kv::db::Cursor r(
                db,
                db.dialect().selectForUpdate(
                    QStringLiteral("%1, cus_code, Reference, payment_type, m_date, m_time, "
                                   "amount, lessamount, CASE WHEN EXISTS (SELECT 1 FROM "
                                   "CustomerAccount WHERE CustomerAccount.SBillno = "
                                   "ReceiptKey.Reference AND CustomerAccount.cus_code = "
                                   "ReceiptKey.cus_code) THEN 1 ELSE 0 END FROM ReceiptKey WHERE "
                                   "%2 AND receipt_key IS NULL ORDER BY m_date, m_time, %1")
                        .arg(rowId, m_customer.is())));
            r.bind(m_customer.bound());
            while (r.next())
                m_earlier.push_back({r.value(0),
                                     r.value(1),
                                     r.value(2),
                                     r.value(4),
                                     r.value(5),
                                     r.value(3).toString(),
                                     Money::fromVariant(r.value(6)),
                                     Money::fromVariant(r.value(7)),
                                     r.value(8).toInt() != 0});
        }
        // Receipts without a customer get their keys; nothing of theirs pays.
        if (m_earlier.empty() || m_customer.code.isNull())
            return;
        const QVariantList customer = m_customer.bound();
        // The customer's invoices are locked in number order, as Money Receive's save locks
        // them, before their figures are read.
        db.query(db.dialect().selectForUpdate(QStringLiteral("SBillno FROM CustomerAccount WHERE "
                                                             "cus_code = ? ORDER BY SBillno")),
                 customer);
        // Their figures as every reader of a customer's invoices has them (the VAT aside: what
        // an invoice owes is its goods less what was paid and let off).
        m_invoices = customerInvoices(db, m_customer.code.toString(), Money());
        m_marks.resize(m_invoices.size());
        for (size_t at = 0; at < m_invoices.size(); ++at) {
            const QString &number = m_invoices[at].invoiceNo;
            m_byNumber.insert(number, int(at));
            if (!m_byFolded.contains(number.toCaseFolded()))
                m_byFolded.insert(number.toCaseFolded(), int(at));
        }
        // The customer's conditions: each one's invoices, oldest first.
        for (RecordSet r = db.query(QStringLiteral("SELECT ConditionNo, invoice_no FROM "
                                                   "SaleCondition WHERE cus_code = ?"),
                                    customer);
             !r.eof();
             r.moveNext()) {
            const int at = m_byFolded.value(r.field(1).toString().toCaseFolded(), -1);
            if (!r.field(0).isNull() && at >= 0)
                m_conditions[r.field(0).toString().toCaseFolded()].push_back(at);
        }
        for (std::vector<int> &invoices : m_conditions)
            std::sort(invoices.begin(), invoices.end());
        // The parts an earlier version kept, and those of them not yet taken over by their
        // receipt.
        {
            kv::db::Cursor r(db,
                             QStringLiteral("SELECT %1, Reference, m_date, m_time, receipt_key "
                                            "FROM ReceiptSettlement WHERE cus_code = ?")
                                 .arg(rowId));
            r.bind(customer);
            while (r.next()) {
                const QString tie = partsTie(r.value(1), r.value(2), r.value(3));
                if (tie.isEmpty())
                    continue;
                m_partsKept.insert(tie);
                if (r.isNull(4))
                    m_adoptable[tie].push_back(r.value(0));
            }
        }
        passSettled();
    }

    // Passes over the invoices that owe nothing, from the first that may owe.
    void passSettled()
    {
        while (m_owing < m_invoices.size() && m_invoices[m_owing].figures.owed() <= Money())
            ++m_owing;
    }
    bool anyOwing() const { return m_owing < m_invoices.size(); }

    void pay(const QString &invoice, const Money &amount, const Money &less)
    {
        CustomerInvoice &paid = m_invoices[size_t(m_byNumber.value(invoice))];
        paid.figures.paidLessVat += amount;
        paid.figures.less += less;
        paid.discount += less;
        AccountMarks &marks = m_marks[size_t(m_byNumber.value(invoice))];
        marks.unwritten = marks.changed = true;
    }

    void keepPart(const QVariant &customer,
                  const QVariant &reference,
                  const QVariant &date,
                  const QVariant &time,
                  const Settlement &part,
                  const QString &key)
    {
        pay(part.invoiceNo, part.amount, part.less);
        m_parts.push_back({customer,
                           reference,
                           date,
                           time,
                           part.invoiceNo,
                           part.amount.toVariant(),
                           part.less.toVariant(),
                           key});
    }

    // One receipt, as the rule takes it (see settleEarlierReceipts).
    void settle(const Earlier &receipt)
    {
        const QString key = newReceiptKey();
        m_keys.push_back({receipt.row, key});
        if (m_customer.code.isNull())
            return;
        const bool condition
            = kv::core::paymentKindOf(QStringView(receipt.type)) == kv::core::PaymentKind::Condition;
        if (!condition && receipt.named)
            return; // it names its invoice, which counted it when it came in
        const QString tie = partsTie(receipt.reference, receipt.date, receipt.time);
        if (!tie.isEmpty()) {
            // It was settled when it came in, and those parts are its own.
            if (const auto adopt = m_adoptable.find(tie); adopt != m_adoptable.end()) {
                for (const QVariant &row : *adopt)
                    m_adopted.push_back({row, key});
                m_adoptable.erase(adopt);
                return;
            }
            if (m_partsKept.contains(tie))
                return;
        }
        std::vector<CustomerInvoice> ofCondition;
        if (condition && !receipt.reference.isNull())
            for (const int at : m_conditions.value(receipt.reference.toString().toCaseFolded()))
                ofCondition.push_back(m_invoices[size_t(at)]);
        const std::span<const CustomerInvoice> on = condition
            ? std::span<const CustomerInvoice>(ofCondition)
            : std::span<const CustomerInvoice>(m_invoices).subspan(m_owing);
        const std::vector<Settlement> parts = settleInOrder(on, receipt.amount, receipt.less);
        for (const Settlement &part : parts)
            keepPart(receipt.customer, receipt.reference, receipt.date, receipt.time, part, key);
        if (!parts.empty() && !tie.isEmpty())
            m_partsKept.insert(tie);
        passSettled();
    }

    // What the customer holds pays what is still owed, as applyCustomerCredit lets it (no day
    // book: the money counted on its own day): first what receipts left unsettled, then the
    // credit a return left on an invoice, moved onto the invoices that owe, oldest from oldest.
    // Reads the receipts as written: the piece's writes go first.
    void creditPays(Database &db)
    {
        passSettled();
        if (!anyOwing())
            return;
        const QString code = m_customer.code.toString();
        for (const Leftover &receipt : receiptsWithSomethingLeft(db, code)) {
            for (const Settlement &part :
                 settleInOrder(std::span<const CustomerInvoice>(m_invoices).subspan(m_owing),
                               receipt.amount,
                               receipt.less))
                keepPart(code, receipt.reference, receipt.date, receipt.time, part, receipt.key);
            passSettled();
            if (!anyOwing())
                return;
        }
        const QDateTime now = kv::clock::now();
        const QDate day = kv::core::businessDay(now);
        const QTime at(now.time().hour(), now.time().minute());
        size_t credit = 0;
        while (const std::optional<CreditMove> move
               = nextCreditMove(m_invoices, credit, m_owing)) {
            credit = move->credit;
            m_owing = move->owing;
            const QString from = m_invoices[move->credit].invoiceNo;
            const QString onto = m_invoices[move->owing].invoiceNo;
            const QString key = newReceiptKey();
            keepPart(code, from, day, at, {from, Money() - move->amount, Money()}, key);
            keepPart(code, from, day, at, {onto, move->amount, Money()}, key);
        }
    }

    // What the piece changed: the receipts' keys, the parts taken over and kept, the account
    // rows (and their calls kept for the head office).
    void write(Database &db)
    {
        keyRows(db, QStringLiteral("ReceiptKey"), m_keys);
        keyRows(db, QStringLiteral("ReceiptSettlement"), m_adopted);
        if (!m_parts.empty())
            kv::db::RowInserter::insertAll(db,
                                           QStringLiteral("ReceiptSettlement"),
                                           {QStringLiteral("cus_code"),
                                            QStringLiteral("Reference"),
                                            QStringLiteral("m_date"),
                                            QStringLiteral("m_time"),
                                            QStringLiteral("invoice_no"),
                                            QStringLiteral("amount"),
                                            QStringLiteral("lessamount"),
                                            QStringLiteral("receipt_key")},
                                           m_parts);
        m_keys.clear();
        m_adopted.clear();
        m_parts.clear();
        std::vector<QVariantList> accounts;
        QStringList numbers;
        for (size_t i = 0; i < m_invoices.size(); ++i) {
            if (!m_marks[i].unwritten)
                continue;
            m_marks[i].unwritten = false;
            const InvoiceFigures &f = m_invoices[i].figures;
            accounts.push_back({m_invoices[i].invoiceNo,
                                m_invoices[i].discount.toVariant(),
                                f.paidLessVat.toVariant(),
                                f.owed().toVariant()});
            numbers << m_invoices[i].invoiceNo;
        }
        if (accounts.empty())
            return;
        const std::vector<ListKind> kinds {
            ListKind::Text, ListKind::Money, ListKind::Money, ListKind::Money};
        db.exec(QStringLiteral("UPDATE CustomerAccount SET TotalDiscount = l.c2, PaidAmount = "
                               "l.c3, DueAmount = l.c4 FROM (%1) l WHERE CustomerAccount.SBillno "
                               "= l.c1")
                    .arg(db.dialect().listRows(kinds)),
                db.dialect().listValues(kinds, accounts));
        if (m_queueCalls)
            kv::core::queueHeadOfficeCalls(db, customAccount(), numbers);
    }

    Customer m_customer;
    bool m_queueCalls;
    bool m_current = false;
    bool m_finished = false;
    std::vector<Earlier> m_earlier;
    size_t m_next = 0;
    std::vector<CustomerInvoice> m_invoices; // oldest first, figures as they stand
    std::vector<AccountMarks> m_marks; // beside them
    QHash<QString, int> m_byNumber;
    QHash<QString, int> m_byFolded; // as the database compares numbers
    QHash<QString, std::vector<int>> m_conditions; // condition number: its invoices
    QSet<QString> m_partsKept; // ties of the customer's kept parts
    QHash<QString, QVariantList> m_adoptable; // tie: row ids of parts without a key
    size_t m_owing = 0; // the first invoice that may owe
    std::vector<QVariantList> m_keys, m_adopted, m_parts; // the piece's writes
};

} // namespace

bool earlierReceiptsWaiting(Database &db)
{
    return !db.query(db.dialect().selectFirst(
                         1, QStringLiteral("1 FROM ReceiptKey WHERE receipt_key IS NULL")))
                .eof();
}

void settleEarlierReceipts(Database &db, const std::function<void(qint64, qint64)> &told)
{
    const qint64 of = db.scalar(QStringLiteral("SELECT COUNT(*) FROM ReceiptKey WHERE "
                                               "receipt_key IS NULL"))
                          .toLongLong();
    if (of == 0)
        return;
    std::vector<QVariant> customers;
    {
        kv::db::Cursor r(db,
                         QStringLiteral("SELECT DISTINCT cus_code FROM ReceiptKey WHERE "
                                        "receipt_key IS NULL ORDER BY cus_code"));
        while (r.next())
            customers.push_back(r.value(0));
    }
    qint64 done = 0;
    if (told)
        told(done, of);
    for (const QVariant &customer : customers) {
        CustomerSettling settling(customer, true);
        while (!settling.finished()) {
            qint64 keyed = 0;
            kv::db::retryTransient(db, [&] {
                kv::db::Transaction tx(db);
                keyed = settling.piece(db, pieceReceipts());
                tx.commit();
                settling.committed();
            });
            done = std::min(of, done + keyed);
            if (told)
                told(done, of);
        }
    }
}

void settleEarlierReceiptsOf(Database &db,
                             const QString &customerCode,
                             std::vector<kv::core::HeadOfficeCall> &calls)
{
    CustomerSettling settling(customerCode, false);
    settling.piece(db, std::numeric_limits<qint64>::max());
    for (kv::core::HeadOfficeCall &call : settling.calls())
        calls.push_back(std::move(call));
}

void registerEarlierReceipts()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    kv::core::addReadyingStep({QStringLiteral("old receipts"),
                               &earlierReceiptsWaiting,
                               [](Database &db, const std::function<void(qint64, qint64)> &told) {
                                   settleEarlierReceipts(db, told);
                               }});
    kv::core::addQueuedCallArguments(
        customAccount(), [](Database &db, const QString &invoice) -> std::optional<QVariantList> {
            const RecordSet row = db.query(
                QStringLiteral("SELECT TotalAmount, TotalDiscount, PaidAmount, DueAmount, "
                               "InvoiceDate FROM CustomerAccount WHERE SBillno = ?"),
                {invoice});
            if (row.eof())
                return std::nullopt;
            return customAccountCall(invoice,
                                     Money::fromVariant(row.field(0)),
                                     Money::fromVariant(row.field(1)),
                                     Money::fromVariant(row.field(2)),
                                     Money::fromVariant(row.field(3)),
                                     row.field(4).toDate())
                .arguments;
        });
}

void setEarlierReceiptsPiece(int receipts)
{
    g_pieceReceipts.store(std::max(0, receipts));
}

} // namespace kv::wholesale
