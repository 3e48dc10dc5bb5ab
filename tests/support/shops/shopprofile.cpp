/*
 * Builds one AppConfigure row out of the fields a test has set, puts it in place of what the table
 * held, and reads it back through the program's own reader.
 */
#include "support/shops/shopprofile.h"

#include "core/shopprofile.h"

#include <QStringList>

namespace kv::test {

kv::db::RecordSet ShopProfile::insert(kv::db::Database &db) const
{
    // The pairs refer to the members without copying them, and their order is the order of the
    // columns.
    const std::pair<const char *, const QVariant &> columns[] = {
        {"Slicensesno", licence},
        {"Sname", name},
        {"Sphone", phone},
        {"Smark", mark},
        {"Saddress", address},
        {"Semail", email},
        {"Sinitial", initial},
        {"OpeningDate", openingDate},
        {"VatRegNo", vatRegNo},
        {"VatRate", vatRate},
        {"CommisionRate", commissionRate},
        {"Appversion", appVersion},
        {"DiscountType", discountType},
    };
    QStringList names, marks;
    QVariantList values;
    for (const auto &[column, value] : columns) {
        // Only an unset QVariant is left out; a 0 or an empty string is still written.
        if (!value.isValid())
            continue;
        names << QLatin1String(column);
        marks << QStringLiteral("?");
        values << value;
    }
    db.exec(QStringLiteral("DELETE FROM AppConfigure"));
    db.exec(QStringLiteral("INSERT INTO AppConfigure (%1) VALUES (%2)")
                .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            values);
    return kv::core::readShopProfile(db);
}

} // namespace kv::test
