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
        Address
    };
    QString text;
    QString title;
    kv::ui::Icon icon = kv::ui::Icon::Information;
    Field field = Field::ShopNumber;
    bool trim = false; // the box is first set to its trimmed text
};

// The first failing check, or nothing when the entries can be saved.
std::optional<SetupRefusal> checkSetupEntries(const SetupEntries &e);

// Proper case of the set-up's name and address: the first character of every word in
// capitals, the others small; words are separated by blanks, tabs, line breaks and null
// characters only ("NORTH-GATE" gives "North-gate").
QString setupProperCase(const QString &text);

// The two registration marks of the mark list.
QString registeredMark();
QString trademarkMark();

// Writes the opening row of the day book, the shop's sysinfo values, the shop profile and
// this computer's MSysDV row, all in one transaction. Throws kv::db::DbError (nothing is
// written then).
void saveSetup(kv::db::Database &db, const SetupEntries &e);

} // namespace kv::core
