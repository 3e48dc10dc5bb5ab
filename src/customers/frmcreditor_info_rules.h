#pragma once

// Sundry debtors: registering a debtor with the opening balance, recalling one by id and
// updating it, each a unit of work on CreditorsInfo and its opening CreditSale row.

#include "platform/db/database.h"
#include "platform/money.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv::customers {

struct DebtorEntry
{
    QString id;
    QString name;
    QString designation;
    QString workOn;
    QString area;
    QString type; // "Department" or "Individual"
    QString salary;
    QString actualBalance;
    QString previousBalance;
    bool active = false;
    QDate date;
};

// The designation list: "Department", then every designation's name in stored order.
QStringList designationChoices(kv::db::Database &db);
// The work places some debtor already has.
QStringList workPlaces(kv::db::Database &db);

// True when CreditorsInfo holds the id.
bool debtorRegistered(kv::db::Database &db, const QString &id);

// The debtor of a six-character id with its opening-balance row; nothing otherwise.
std::optional<DebtorEntry> recallDebtor(kv::db::Database &db, const QString &id);

// The first refusal of Save's checks, then a registered id or a salary or balance that is
// not a number.
std::optional<kv::ui::Notice> checkDebtorSave(kv::db::Database &db, const DebtorEntry &entry);
// Stores the debtor and (when the previous balance holds a number) its opening-balance row in
// one transaction; a refusal writes nothing. Throws kv::db::DbError.
std::optional<kv::ui::Notice> saveDebtor(kv::db::Database &db, const DebtorEntry &entry);

// Rewrites the recalled debtor and its opening row in one transaction. The balance moves by
// the user's change (typed - recalled), so credit sales the till made since the recall stay.
std::optional<kv::ui::Notice> updateDebtor(kv::db::Database &db, const DebtorEntry &entry,
                                           const kv::Money &recalledBalance);

// A number typed into a salary or balance box; an empty box counts 0 when allowed.
std::optional<kv::Money> typedNumber(const QString &text, bool emptyIsZero);

} // namespace kv::customers
