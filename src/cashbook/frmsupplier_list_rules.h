#pragma once

// The bank list: the banks of a mode, the find by the beginning of the name, and the bank a
// choice writes into its caller.

#include "platform/db/database.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv::cashbook {

// The mode word in gPacketName: "Deposit", "Card Deposit", any other the card-holder banks.
enum class BankListMode { Deposit, CardDeposit, CardReceive };
BankListMode bankListMode(const QString &word);

struct BankRow
{
    QString id;
    QString name;
    bool operator==(const BankRow &) const = default;
};

// The banks of the mode in the order of their ids.
QList<BankRow> listBanks(kv::db::Database &db, BankListMode mode);
// The banks of the mode whose name begins with the find text (taken as typed, blanks and
// wildcards included), in the order of their names.
QList<BankRow> findBanks(kv::db::Database &db, BankListMode mode, const QString &findText);

struct BankChoice
{
    QString id;
    QString accTitle;
    QString name;
    QString serviceType; // the account number of a deposit bank, the card name of a card bank
    QString bankType;
};
// The bank of an id; nothing for an empty row or an id no longer there.
std::optional<BankChoice> chooseBank(kv::db::Database &db, const QString &id);

} // namespace kv::cashbook
