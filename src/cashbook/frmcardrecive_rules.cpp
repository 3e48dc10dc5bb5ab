/*
 * Turns the texts of a card receipt into checked values, stores them and passes the result to the
 * head office. saveCardReceipt runs the entry checks and reads the due amount before it opens a
 * transaction, so most refusals cost no write. The due amount is then tested again by the
 * account's UPDATE, which is the test that holds between tills. mirrorCardReceipt works from the
 * SavedCardReceipt that a successful save returns, so it belongs after the save.
 */
#include "frmcardrecive_rules.h"

#include "core/businessday.h"
#include "core/daybook.h"
#include "core/dayclose.h"

#include "platform/db/retry.h"

namespace kv::cashbook {

namespace {

using kv::ui::Icon;
using kv::ui::Notice;

// The due-amount query and the save's UPDATE both ask for this Status, so the amount checked and
// the amount reduced belong to the same kind of account row.
const QString kRunning = QStringLiteral("1");
const QString kBankBox = QStringLiteral("txtrccbid");
const QString kReferenceBox = QStringLiteral("txtrefenceno");
const QString kAmountBox = QStringLiteral("txtrcamount");

// Shared by the check before the transaction and by the UPDATE that finds too little left, so the
// clerk gets the same words and the amount box in both cases.
Notice tooMuch()
{
    return {QStringLiteral("Card receive amount may not be grater than due amount."), QString(),
            Icon::Exclamation, kAmountBox};
}

} // namespace

std::optional<kv::Money> cardDueAmount(kv::db::Database &db, const QString &bankId)
{
    const kv::db::RecordSet rs = db.query(
        db.dialect().selectFirst(1, QStringLiteral("DueAmount FROM CardAccount WHERE BankID = ? "
                                                   "AND Status = ?")),
        {bankId, kRunning});
    if (rs.eof())
        return std::nullopt;
    // A due amount of zero is still a value and differs from no running account: zero leads to the
    // "grater than due" refusal, no row to the "no tranction" one.
    return kv::Money::fromVariant(rs.field(0));
}

// Tests bank, reference and amount in that order and stops at the first refusal. Text of blanks
// alone counts as empty, and an empty amount is caught before parsing so that it gets its own
// wording.
std::optional<Notice> checkCardReceipt(const CardReceiptEntry &entry)
{
    if (entry.bankId.trimmed().isEmpty())
        return Notice {QStringLiteral("Please insert a card holder bank id number."),
                       QStringLiteral("Bank ID Number"), Icon::Information, kBankBox};
    if (entry.reference.trimmed().isEmpty())
        return Notice {QStringLiteral("Please insert refence number."),
                       QStringLiteral("Refence Number"), Icon::Information, kReferenceBox};
    if (entry.amount.trimmed().isEmpty())
        return Notice {QStringLiteral("Please insert receive amount"),
                       QStringLiteral("Receive Amount"), Icon::Information, kAmountBox};
    if (!parseAmount(entry.amount))
        return Notice {QStringLiteral("Please insert valid receive amount"),
                       QStringLiteral("Receive Amount"), Icon::Exclamation, kAmountBox};
    return std::nullopt;
}

QVariantList SavedCardReceipt::headOfficeArguments(const QString &shopNo) const
{
    // The order is positional: the shop number comes first, and the amount goes as the plain text
    // made at the save.
    return {shopNo, bankId, cardName, reference, amount, shortDate(date)};
}

std::variant<SavedCardReceipt, Notice> saveCardReceipt(kv::db::Database &db,
                                                       const CardReceiptEntry &entry,
                                                       std::int16_t userStatus,
                                                       const QDateTime &now)
{
    if (const auto refusal = checkCardReceipt(entry))
        return *refusal;
    const std::optional<kv::Money> due = cardDueAmount(db, entry.bankId);
    if (!due)
        return Notice {QStringLiteral("Your inserted card hoder bank has no tranction."),
                       QString(), Icon::Exclamation, QString()};
    // parseAmount has a value here because checkCardReceipt has already refused text that does not
    // parse.
    const kv::Money amount = *parseAmount(entry.amount);
    // The full due amount may be paid: with 500.00 due, 500.00 passes and 500.01 is refused.
    if (amount > *due)
        return tooMuch();

    SavedCardReceipt saved;
    saved.bankId = entry.bankId;
    saved.cardName = entry.cardName;
    // Apostrophes go before the cut to 15 characters, so they use up no places: " ab'12 " is
    // stored as "AB12".
    saved.reference = entry.reference.trimmed().toUpper().remove(QLatin1Char('\'')).left(15);
    saved.amount = amount.toPlainString();
    // Only user status 0 has the entered date replaced; any other status keeps the date of the
    // entry.
    saved.date = userStatus == 0 ? kv::core::businessDay(now) : entry.date;

    return kv::db::retryTransientFor<std::variant<SavedCardReceipt, Notice>>(
        db, [&](kv::db::Attempt &attempt) -> std::variant<SavedCardReceipt, Notice> {
            kv::db::Transaction tx(db);
            kv::core::DayBooking booking(
                db, saved.date, attempt,
                kv::core::DayRecords::CardMoney | kv::core::DayRecords::Deposits);
            // Each attempt starts from a new copy, so the deposit row of an attempt that was
            // rolled back is not carried into the next one.
            SavedCardReceipt stored = saved;
            if (!entry.depositBankId.isEmpty())
                stored.deposit = appendDeposit(db, entry.depositBankId, stored.reference, amount,
                                               stored.date, now.time());
            // The test and the subtraction are one statement. With 100 due and two tills each
            // taking 80, both pass the earlier check; the first leaves 20, the second matches no
            // row and paid is 0. COALESCE lets an account without a paid amount start from 0.
            const int paid = db.exec(
                QStringLiteral("UPDATE CardAccount SET PaidAmount = COALESCE(PaidAmount, 0) + ?, "
                               "DueAmount = DueAmount - ? WHERE BankID = ? AND Status = ? AND "
                               "DueAmount >= ?"),
                {amount.toVariant(), amount.toVariant(), entry.bankId, kRunning,
                 amount.toVariant()});
            if (paid != 1)
                return tooMuch(); // another till took the due amount meanwhile: rolled back
            db.exec(QStringLiteral("INSERT INTO ReciveCardCash (BankID, CardName, RefenceNo, "
                                   "Reciveamount, Recivedate) VALUES (?, ?, ?, ?, ?)"),
                    {stored.bankId, stored.cardName, stored.reference, amount.toVariant(),
                     stored.date});
            // The booking commits the transaction; a return before this line leaves deposit,
            // account and receipt unwritten together.
            booking.commit(tx);
            return stored;
        });
}

void mirrorCardReceipt(kv::core::HeadOfficeLink &link, const SavedCardReceipt &saved, const QString &shopNo,
                       const QString &shopName)
{
    if (saved.deposit)
        link.mirror(QStringLiteral("BankDeposit"),
                    saved.deposit->headOfficeArguments(QStringLiteral("EFT"), shopName));
    link.mirror(QStringLiteral("ReciveCard"), saved.headOfficeArguments(shopNo));
}

} // namespace kv::cashbook
