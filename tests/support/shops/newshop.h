#pragma once

// A new shop's first-run set-up entries, as a test or a road saves them with
// kv::core::saveSetup: the shop "Pintrov-Central" (number LIC7, initial PC), its opening
// amount and opening date as given.

#include "core/shell/frminitialization_rules.h"

#include <QChar>
#include <QDate>
#include <QString>

namespace kv::test {

inline kv::core::SetupEntries newShopEntries(const QString &openingAmount, const QDate &openingDate)
{
    kv::core::SetupEntries e;
    e.shopNumber = QStringLiteral("LIC7");
    e.initial = QStringLiteral("PC");
    e.shopName = QStringLiteral("Pintrov-Central");
    e.openingAmount = openingAmount;
    e.phone = QStringLiteral("0171");
    e.changeDays = QStringLiteral("7");
    e.mark = QString(QChar(0x00AE));
    e.address = QStringLiteral("Road 1");
    e.openingDate = openingDate;
    return e;
}

} // namespace kv::test
