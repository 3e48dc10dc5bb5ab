#pragma once

// The first-run set-up's rules: the checks of its entries, in their fixed order, and the
// save of the shop profile with the rows that go with it.

#include "platform/db/database.h"
#include "platform/dialogs.h"

#include <QDate>
#include <QString>

#include <optional>

namespace kv::core {

struct SetupEntries
{
    QString shopNumber;
    QString initial;
    QString shopName;
    QString openingAmount; // digits
    QString phone;
    QString changeDays; // digits
    QString mark; // "" when none chosen
    QString email;
    QString address;
    QDate openingDate;
    bool printDuplicate = false;
    // The password of the built-in user SYSTEM, who logs in with it after this first session,
    // typed twice.
    QString systemPassword;
    QString systemConfirm;
};

struct SetupRefusal
{
    enum class Field {
        ShopNumber,
        Initial,
        ShopName,
        OpeningAmount,
        Phone,
        ChangeDays,
        Mark,
        Email,
        Address,
        SystemPassword,
        SystemConfirm
    };
    QString text;
    QString title;
    kv::ui::Icon icon = kv::ui::Icon::Information;
    Field field = Field::ShopNumber;
    bool trim = false; // the box is first set to its trimmed text
};

// The longest password the login takes.
inline constexpr int kLoginPasswordChars = 10;

// The first failing check, or nothing when the entries can be saved.
std::optional<SetupRefusal> checkSetupEntries(const SetupEntries &e);
// The shop initial completes the employee codes typed as digits, so it must be the prefix the
// head office gives the shop's employees: when employees were delivered with the shop and
// none of their codes begins with it, the initial is refused.
std::optional<SetupRefusal> checkEmployeePrefix(kv::db::Database &db, const QString &initial);

// Proper case of the set-up's name and address: the first character of every word in
// capitals, the others small; words are separated by blanks, tabs, line breaks and null
// characters only ("NORTH-GATE" gives "North-gate").
QString setupProperCase(const QString &text);

// The two registration marks of the mark list.
QString registeredMark();
QString trademarkMark();

// Writes the opening row of the day book, the shop's sysinfo values, the shop profile, this
// computer's MSysDV row and, given its password, the user SYSTEM (an administrator, the
// password stored as a salted hash), all in one transaction. Throws kv::db::DbError (nothing
// is written then).
void saveSetup(kv::db::Database &db, const SetupEntries &e);

} // namespace kv::core
