#pragma once

// Shop settings: the shop profile, three sysinfo values and the opening day-book row; the
// entry rules of the boxes, the checks of Update in their order, and the save (one
// transaction).

#include "boxrefusal.h"

#include "platform/db/database.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace kv::admin {

struct ShopSettings
{
    QString shopNumber;
    QString initial;
    QString shopName;
    QString phone;
    QString mark;
    QString address;
    QString email;
    QString vatPercent;
    QString vatRegNo;
    QString commission;
    QDate openingDate;
    QString discountType; // "Regular", "Reference" or "Member"
    QString openingAmount;
    bool duplicateMemo = false;
    QString changeDays;
};

// The stored settings as the window shows them (an e-mail "Null" or a registration number
// "0" shows empty; a null shows empty).
ShopSettings loadShopSettings(kv::db::Database &db);

// The discount type's entry for a stored DiscountType, and back.
QString discountTypeText(int stored);
int discountTypeValue(const QString &text);

// Entry rules on leaving a box.
QString changeDaysOnLeave(const QString &text); // below 1 or above 30: "15"; empty stays
QString vatOnLeave(const QString &text);        // empty or not a number: "0"
// The registration number box is usable unless the VAT percent is empty or exactly "0".
bool vatRegNoUsable(const QString &vatPercent);
// Leaving the VAT box with a value above 50.
std::optional<kv::ui::Notice> vatLimitNotice(const QString &vatPercent);

// The first refusal of Update, with what happens to its box, or nothing.
std::optional<BoxRefusal> checkShopSettings(const ShopSettings &s);

// Writes the profile, the sysinfo values and the day-book row of the opening date in one
// transaction. Below status 2 the shop name and the VAT percent stay as stored; at status 0
// nothing is written (returns false). Throws kv::db::DbError (nothing is written then).
bool saveShopSettings(kv::db::Database &db, const ShopSettings &s, std::int16_t userStatus);
QString settingsSavedMessage();

} // namespace kv::admin
