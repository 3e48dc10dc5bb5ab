/*
 * Judges an expense and books it against the day's cash. The screen fills its list from
 * ledgerHeads, then calls checkExpense and expenseNeedsConfirmation before saveExpense, which
 * repeats the check, looks up the head and writes the row together with its deduction. User status
 * 0 narrows the rights in the list and again at the save, so the two places must agree.
 */
#include "frmshopexpence_rules.h"

#include "core/daybook.h"
#include "core/dayclose.h"

#include "core/businessday.h"
#include "platform/db/retry.h"
#include "platform/entryfilter.h"

namespace kv::cashbook {

namespace {

using kv::ui::Icon;
using kv::ui::Notice;

// Both the cap in checkExpense and the deduction in saveExpense use this account, so the limit is
// measured on the balance that is reduced.
const QString kCashAccount = QStringLiteral("C.D Acc");
const QString kFiveBlanks = QStringLiteral("     ");
const QString kHeadBox = QStringLiteral("cmbaccount_head");
const QString kPurposeBox = QStringLiteral("txtpurpose");
const QString kAmountBox = QStringLiteral("txtexamount");

Notice noHead()
{
    return {QStringLiteral("Please select a account head.") + kFiveBlanks,
            QStringLiteral("Account Head"), Icon::Information, kHeadBox};
}

// Purpose as it is stored: no apostrophes (pasted text loses them too), proper case.
QString storedPurpose(const QString &purpose)
{
    QString p = purpose;
    // Apostrophes go before the cut so they don't use up the limit: 152 characters with two
    // apostrophes leave 150 for it.
    p.remove(QLatin1Char('\''));
    return kv::ui::EntryFilter::properCase(p).left(kPurposeChars);
}

} // namespace

QStringList ledgerHeads(kv::db::Database &db, std::int16_t userStatus)
{
    // The bound 2 is the counterpart of the test for 2 or more in saveExpense; change them
    // together, or the list offers heads the save refuses.
    kv::db::RecordSet rs =
        userStatus == 0
            ? db.query(QStringLiteral("SELECT AccountsName FROM AccountsName WHERE AccountsType < ?"),
                       {2})
            : db.query(QStringLiteral("SELECT AccountsName FROM AccountsName"));
    QStringList heads;
    for (; !rs.eof(); rs.moveNext())
        heads << rs.field(0).toString();
    return heads;
}

std::optional<Notice> checkExpense(const ExpenseEntry &entry)
{
    if (entry.head.isEmpty())
        return noHead();
    if (entry.purpose.trimmed().isEmpty())
        return Notice {QStringLiteral("Please enter a purpose name.") + kFiveBlanks,
                       QStringLiteral("Purpose Name"), Icon::Information, kPurposeBox};
    if (entry.amount.trimmed().isEmpty())
        return Notice {QStringLiteral("Please enter expense amount.") + kFiveBlanks,
                       QStringLiteral("Expense Amount"), Icon::Information, kAmountBox};
    // Text that can't be read as an amount, zero and negative amounts share one refusal.
    const std::optional<kv::Money> amount = parseAmount(entry.amount);
    if (!amount || *amount <= kv::Money())
        return Notice {QStringLiteral("Please enter valid expense amount.") + kFiveBlanks,
                       QStringLiteral("Expense Amount"), Icon::Exclamation, kAmountBox};
    // The balance is read last, once the boxes themselves are in order. An amount equal to it
    // passes: with 500 left, 500 is accepted and 501 refused.
    const kv::Money cap = korv_CurrentBalance(kCashAccount);
    if (*amount > cap)
        return Notice {QStringLiteral("Expense amount may not be greater than : ")
                           + cap.toPlainString(),
                       QStringLiteral("Expense Amount"), Icon::Exclamation, kAmountBox};
    return std::nullopt;
}

bool expenseNeedsConfirmation(const ExpenseEntry &entry, std::int16_t userStatus)
{
    const std::optional<kv::Money> amount = parseAmount(entry.amount);
    // Exactly 10000 raises no question, 10001 does. An unreadable amount gives false, as refusing
    // it is up to checkExpense.
    return userStatus == 0 && amount && *amount > kv::Money::whole(10000);
}

QString expenseConfirmationText()
{
    return QStringLiteral("Are your sure about this expense amount.") + kFiveBlanks;
}

QVariantList SavedExpense::headOfficeArguments(const QString &shopNo) const
{
    // The values go by position, so their order matters. Purpose and amount are the stored forms,
    // not the text typed.
    return {shopNo, QString::number(accountsCode), purpose, amount, shortDate(date),
            shortTime(time)};
}

std::variant<SavedExpense, Notice> saveExpense(kv::db::Database &db, const ExpenseEntry &entry,
                                               std::int16_t userStatus, const QDateTime &now)
{
    // Repeated because the cash balance may have changed since the screen's own check, for
    // instance while its question was open.
    if (const auto refusal = checkExpense(entry))
        return *refusal;
    const kv::db::RecordSet head = db.query(
        db.dialect().selectFirst(1, QStringLiteral("AccountsCode, AccountsType FROM AccountsName "
                                                   "WHERE AccountsName = ?")),
        {entry.head});
    // The type is read only if a row was found.
    if (head.eof() || (userStatus == 0 && head.field(1).toInt() >= 2))
        return noHead();

    SavedExpense saved;
    saved.accountsCode = head.field(0).toInt();
    saved.purpose = storedPurpose(entry.purpose);
    // Can be dereferenced since checkExpense has already parsed the same text.
    const kv::Money amount = *parseAmount(entry.amount);
    saved.amount = amount.toPlainString();
    saved.date = userStatus == 0 ? kv::core::businessDay(now) : entry.date;
    // Seconds are dropped: 14:35:48 is stored as 14:35:00.
    saved.time = QTime(now.time().hour(), now.time().minute());

    // The body may run more than once. Code, purpose, amount, date and time are fixed before it,
    // so a repeated attempt writes the same row, in a new transaction.
    kv::db::retryTransient(db, [&](kv::db::Attempt &attempt) {
        kv::db::Transaction tx(db);
        kv::core::DayBooking booking(db, saved.date, attempt, kv::core::DayRecords::Expenses);
        db.exec(QStringLiteral("INSERT INTO ShopExpense (AccountsCode, Purpose, ExpenseAmount, "
                               "ExpDate, ExpTime) VALUES (?, ?, ?, ?, ?)"),
                {saved.accountsCode, saved.purpose, amount.toVariant(), saved.date, saved.time});
        booking.stored(kv::core::DayRecords::Expenses, amount);
        booking.deduct(saved.date, kCashAccount, amount);
        // Comes last, so the row and the deduction take effect together.
        booking.commit(tx);
    });
    return saved;
}

} // namespace kv::cashbook
