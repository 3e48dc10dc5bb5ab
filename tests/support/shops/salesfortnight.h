#pragma once

// A fortnight of a shop's sales with every kind of bill the day's and the period's readers of
// the sale figures must tell apart: cash, card, credit and other payment types, statuses
// written with a blank or missing, exchanges on the same day and on later days (dearer,
// cheaper, with more or fewer pieces, a link without its bill, a bill linked twice), bills
// without pieces, wholesale and condition invoices, customers' payments, a day of nothing but
// an expense, types in other capitals, bills without a type, an amount or a number, amounts
// with cents and (on the file database, which keeps any value in any column) amounts and a
// link that are no numbers, and a day whose bills were written out of the order of their
// numbers. The same rows every time.

#include "platform/db/database.h"

#include <QDate>

namespace kv::test {

struct SalesFortnight
{
    QDate first, last; // the middle day, a week each side
};

// Seeds the fortnight around `middle` (a day of nothing but an expense) on `db`.
SalesFortnight seedSalesFortnight(kv::db::Database &db, const QDate &middle);

} // namespace kv::test
