#pragma once

// Card amounts received from the card-holder banks: the due amount, the checks of Receive
// and the save (an optional deposit into a deposit bank, the receipt and the card account,
// in one transaction).

#include "cashentry.h"
#include "frmbank_deposit_rules.h"

#include "platform/db/database.h"

#include <QDate>
#include <QDateTime>

#include <cstdint>
#include <optional>
#include <variant>

namespace kv::cashbook {

struct CardReceiptEntry
{
    QString bankId;        // the card-holder bank chosen in the bank list
    QString cardName;      // its card name, chosen with it
    QString reference;
    QString amount;        // the amount box's text
    QDate date;
    QString depositBankId; // empty: the payment is not deposited
};

// The due amount of the bank's running card account; nothing without one.
std::optional<kv::Money> cardDueAmount(kv::db::Database &db, const QString &bankId);

// Checks 1 to 4 (entries), without the card account: the first refusal, its focus on the
// screen's box ("txtrccbid", "txtrefenceno", "txtrcamount"), or nothing.
std::optional<kv::ui::Notice> checkCardReceipt(const CardReceiptEntry &entry);

struct SavedCardReceipt
{
    std::optional<DepositRow> deposit;
    QString bankId;
    QString cardName;
    QString reference;
    QString amount;
    QDate date;
    QVariantList headOfficeArguments(const QString &shopNo) const;
};

// Saves one payment: the deposit chain when a deposit bank is chosen, the receipt row and
// the card account's paid and due amounts, committed together. The due amount guards the
// card account's update, so two tills cannot take more than is due. An ordinary user's date
// is the business day of now.
std::variant<SavedCardReceipt, kv::ui::Notice> saveCardReceipt(kv::db::Database &db,
                                                               const CardReceiptEntry &entry,
                                                               std::int16_t userStatus,
                                                               const QDateTime &now);

// Sends a saved payment to the head office: its deposit ("EFT") first, then the receipt,
// each with its own ping.
void mirrorCardReceipt(kv::core::HeadOfficeLink &link, const SavedCardReceipt &saved, const QString &shopNo,
                       const QString &shopName);

} // namespace kv::cashbook
