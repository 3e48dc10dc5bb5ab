#pragma once

// The shop profile row (AppConfigure) a test needs, written in one statement:
//
//     gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("042"),
//                                         .name = QStringLiteral("Shop-Main"),
//                                         .vatRate = 15}
//                      .insert(gShopConnection);
//
// Fields left empty stay NULL in the row.

#include "platform/db/database.h"

#include <QVariant>

namespace kv::test {

struct ShopProfile
{
    QVariant licence;        // Slicensesno
    QVariant name;           // Sname
    QVariant phone;          // Sphone
    QVariant mark;           // Smark
    QVariant address;        // Saddress
    QVariant email;          // Semail
    QVariant initial;        // Sinitial
    QVariant openingDate;    // OpeningDate
    QVariant vatRegNo;       // VatRegNo
    QVariant vatRate;        // VatRate
    QVariant commissionRate; // CommisionRate
    QVariant appVersion;     // Appversion
    QVariant discountType;   // DiscountType

    // Replaces the shop's profile with this one and returns the profile as the program reads
    // it (kv::core::readShopProfile).
    kv::db::RecordSet insert(kv::db::Database &db) const;
};

} // namespace kv::test
