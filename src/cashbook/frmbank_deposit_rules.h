#pragma once

// Bank deposits: the bank's running total, the checks of Deposit and the save (the running
// row closed, the new running row, the deduction from the day book, in one transaction).

#include "cashentry.h"

#include "platform/db/database.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdint>
#include <optional>
#include <variant>

namespace kv::cashbook {

struct DepositEntry
{
    QString bankId;   // the bank chosen in the bank list
    QString bankType; // its BankType, chosen with it
    QString slip;
    QString amount;   // the amount box's text
    QDate date;
};

// The bank's running total ("0" without a running row), as the total label shows it.
kv::Money runningDeposit(kv::db::Database &db, const QString &bankId);

// The first refusal of Deposit's checks, its focus on the screen's box ("txtbankid",
// "txtslipnumber", "txtdipamount"), or nothing.
std::optional<kv::ui::Notice> checkDeposit(const DepositEntry &entry);

// One deposit appended to a bank's chain inside the caller's transaction: the running row
// is closed by a status-checked update and the new running row carries the new total.
// Throws kv::db::DbError when another till moved the chain meanwhile.
struct DepositRow
{
    QString bankId;
    QString slip;
    kv::Money total;
    kv::Money amount;
    QDate date;
    QTime time;
    // BankDeposit's arguments; kind is "Cash" for a deposit, "EFT" for a card payment.
    QVariantList headOfficeArguments(const QString &kind, const QString &shopName) const;
};
DepositRow appendDeposit(kv::db::Database &db, const QString &bankId, const QString &slip,
                         const kv::Money &amount, const QDate &date, const QTime &at);

// Saves one deposit. The bank's type is read again from Bank (an id no longer there is
// refused as no bank); an ordinary user's date is the business day of now.
std::variant<DepositRow, kv::ui::Notice> saveDeposit(kv::db::Database &db,
                                                     const DepositEntry &entry,
                                                     std::int16_t userStatus, const QDateTime &now);

} // namespace kv::cashbook
