/*
 * Keeps each bank's deposits as a chain of BankAccount rows in which one row is running and
 * carries the total so far. saveDeposit opens the transaction, reads the bank afresh, has
 * checkDeposit judge the entry, appends the row through appendDeposit and deducts the amount from
 * the day's booking before it commits. The checks and the writes share that transaction, so they
 * work on the same bank type. appendDeposit opens no transaction itself and relies on its caller
 * for one.
 */
#include "frmbank_deposit_rules.h"

#include "core/daybook.h"
#include "core/dayclose.h"

#include "core/businessday.h"
#include "platform/db/retry.h"

namespace kv::cashbook {

namespace {

using kv::ui::Icon;
using kv::ui::Notice;

// Values of BankAccount.Status. A bank should have at most one running row, and appendDeposit
// refuses to go on when it finds more.
const QString kRunning = QStringLiteral("1");
const QString kClosed = QStringLiteral("0");
const QString kCardHolder = QStringLiteral("Card Holder");

const QString kBankBox = QStringLiteral("txtbankid");
const QString kSlipBox = QStringLiteral("txtslipnumber");
const QString kAmountBox = QStringLiteral("txtdipamount");

Notice noBank()
{
    return {QStringLiteral("Please insert your deposit bank id number."),
            QStringLiteral("Bank ID Number"), Icon::Information, kBankBox};
}

} // namespace

kv::Money runningDeposit(kv::db::Database &db, const QString &bankId)
{
    return kv::Money::fromVariant(db.scalar(
        db.dialect().selectFirst(1, QStringLiteral("TotalDeposit FROM BankAccount WHERE BankID = "
                                                   "? AND Status = ?")),
        {bankId, kRunning}));
}

// The checks run in the order of bank, slip number and amount, and the first failure is the one
// reported. Blanks alone count as empty.
std::optional<Notice> checkDeposit(const DepositEntry &entry)
{
    if (entry.bankId.trimmed().isEmpty())
        return noBank();
    if (entry.slip.trimmed().isEmpty())
        return Notice {QStringLiteral("Please insert your deposit slip number."),
                       QStringLiteral("Slip Number"), Icon::Information, kSlipBox};
    if (entry.amount.trimmed().isEmpty())
        return Notice {QStringLiteral("Please insert your deposit amount."),
                       QStringLiteral("Deposit Amount"), Icon::Information, kAmountBox};
    // parseAmount takes no sign and rounds to cents, so this comparison catches zero: "0.004"
    // becomes 0.00 and is refused as not valid.
    const std::optional<kv::Money> amount = parseAmount(entry.amount);
    if (!amount || *amount <= kv::Money())
        return Notice {QStringLiteral("Please insert valid deposit amount."),
                       QStringLiteral("Deposit Amount"), Icon::Exclamation, kAmountBox};
    // The cap is the current balance for the bank's type. An amount equal to it passes; with a cap
    // of 200.00, 200.00 is accepted and 200.01 is refused.
    const kv::Money cap = korv_CurrentBalance(entry.bankType);
    if (*amount > cap)
        return Notice {QStringLiteral("Deposit amount may not be greater than : ")
                           + cap.toPlainString(),
                       QStringLiteral("Deposit Amount"), Icon::Exclamation, kAmountBox};
    return std::nullopt;
}

QVariantList DepositRow::headOfficeArguments(const QString &kind, const QString &shopName) const
{
    // The order is fixed by the receiving call. The amount sent is this single deposit, not the
    // bank's running total.
    return {bankId, kind, QStringLiteral("None"), shopName, slip, amount.toVariant(),
            shortDate(date), longTime(time)};
}

DepositRow appendDeposit(kv::db::Database &db, const QString &bankId, const QString &slip,
                         const kv::Money &amount, const QDate &date, const QTime &at)
{
    // The total starts as the amount itself, which is right for a bank's first deposit. It is
    // replaced below when a running row exists.
    DepositRow row {bankId, slip, amount, amount, date, at};
    const kv::db::RecordSet running = db.query(
        QStringLiteral("SELECT TotalDeposit FROM BankAccount WHERE BankID = ? AND Status = ?"),
        {bankId, kRunning});
    if (!running.eof()) {
        // With two running rows there is no telling which total to continue, so the chain is left
        // as it is.
        if (running.recordCount() > 1)
            throw kv::db::DbError(QStringLiteral("The bank has more than one running deposit."));
        const kv::Money previous = kv::Money::fromVariant(running.field(0));
        // The old row is closed before the new one is inserted, so that the bank does not have two
        // running rows. The Status condition makes the update count only a row that is still
        // running.
        const int closed = db.exec(QStringLiteral("UPDATE BankAccount SET Status = ? WHERE "
                                                  "BankID = ? AND Status = ?"),
                                   {kClosed, bankId, kRunning});
        // Any other count means that the row read above is no longer the one running, and its
        // total must not be carried on.
        if (closed != 1)
            throw kv::db::DbError(QStringLiteral("The bank's running deposit changed meanwhile."));
        // A running total of 500.00 and a deposit of 120.50 give a new running row with
        // TotalDeposit 620.50 and DepositAmount 120.50.
        row.total = previous + amount;
    }
    db.exec(QStringLiteral("INSERT INTO BankAccount (BankID, DpSlipNumber, TotalDeposit, "
                           "DepositAmount, Status, DepositDate, DepositTime) VALUES (?, ?, ?, ?, "
                           "?, ?, ?)"),
            {bankId, slip, row.total.toVariant(), amount.toVariant(), kRunning, date, row.time});
    return row;
}

std::variant<DepositRow, Notice> saveDeposit(kv::db::Database &db, const DepositEntry &entry,
                                             std::int16_t userStatus, const QDateTime &now)
{
    // An empty bank id is refused before any transaction is opened.
    if (entry.bankId.trimmed().isEmpty())
        return noBank();
    // Run again as a whole when it meets another till's write (a deadlock, a busy file): the
    // bank and the running deposit are read inside the transaction that writes.
    return kv::db::retryTransientFor<std::variant<DepositRow, Notice>>(
        db, [&](kv::db::Attempt &attempt) -> std::variant<DepositRow, Notice> {
            kv::db::Transaction tx(db);
            // The typed date counts only for a user status other than 0.
            const QDate date = userStatus == 0 ? kv::core::businessDay(now) : entry.date;
            kv::core::DayBooking booking(db, date, attempt, kv::core::DayRecords::Deposits);
            const kv::db::RecordSet bank = db.query(
                db.dialect().selectFirst(1, QStringLiteral("BankType FROM Bank WHERE BankID = ?")),
                {entry.bankId});
            // Card Holder banks take no deposits here and get the same refusal as an id that is
            // not found.
            if (bank.eof() || bank.field(0).toString() == kCardHolder)
                return noBank();
            // The cap and the deduction follow the bank as it stands now.
            DepositEntry checked = entry;
            checked.bankType = bank.field(0).toString();
            // A refusal returns before appendDeposit, so no BankAccount row has been closed or
            // added.
            if (const auto refusal = checkDeposit(checked))
                return *refusal;
            const QString &bankType = checked.bankType;
            // Apostrophes go first and the cut to 16 characters follows, so a removed apostrophe
            // does not use up one of the 16.
            QString slip = entry.slip;
            slip.remove(QLatin1Char('\''));
            // checkDeposit has parsed this same text, so the optional holds a value here.
            const kv::Money amount = *parseAmount(entry.amount);
            DepositRow row = appendDeposit(db, entry.bankId, slip.left(16), amount, date,
                                           now.time());
            // Deducts under the bank type read in this transaction, the same one the cap was taken
            // from. The deduction and the new row take effect together with the commit.
            booking.deduct(date, bankType, amount);
            booking.commit(tx);
            return row;
        });
}

} // namespace kv::cashbook
