#pragma once

// A shop whose days are closed one after another, through the session's shop connection: the
// wholesale shop (wholesale_seed.h) opened 30 days before the first day, the day book's row of
// the day before it, an expense on each day (each has a book to close) and pieces of a style in
// stock to sell on them.

#include "support/shops/wholesale_seed.h"

#include "core/dayclose.h"
#include "core/session.h"
#include "core/shopprofile.h"

#include <QDate>

namespace kv::test {

// Days `first` .. `first` + `days`, `pieces` pieces of `style` received three days before the
// first, the clock fixed at `now`.
inline void seedDaysToClose(ShopSession &shop,
                            const QDate &first,
                            int days,
                            const QString &style,
                            int pieces,
                            const QDateTime &now)
{
    wholesale::seedShop(shop, QStringLiteral("1712345678"), now);
    shop.db().exec(QStringLiteral("UPDATE AppConfigure SET OpeningDate = ?"), {first.addDays(-30)});
    gAppConfig = kv::core::readShopProfile(shop.db());
    shop.insert(QStringLiteral("AccountRecord"),
                {"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"},
                {5000, 5000, first.addDays(-1), 0});
    shop.insert(QStringLiteral("AccountsName"),
                {"AccountsCode", "AccountsName", "AccountsType"},
                {1, QStringLiteral("Office"), 1});
    for (int d = 0; d <= days; ++d)
        shop.insert(QStringLiteral("ShopExpense"),
                    {"AccountsCode", "Purpose", "ExpenseAmount", "ExpDate"},
                    {1, QStringLiteral("Tea"), 100, first.addDays(d)});
    wholesale::receive(shop.db(), style, pieces, first.addDays(-3));
}

// Closes `day` as the cash book closes it (at 20:00, without VAT), in the shop seedDaysToClose
// made for `first`. False for a day whose book did not move.
inline bool closeDayAsTheCashBook(const QDate &day, const QDate &first)
{
    return kv::core::closeDayBook(gShopConnection,
                                  day,
                                  first.addDays(-30),
                                  QStringLiteral("0"),
                                  QDateTime(day, QTime(20, 0)))
        .has_value();
}

} // namespace kv::test
