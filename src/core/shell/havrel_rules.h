#pragma once

// The main window's rules, kept apart from the window so that they can be reached without
// one: the rights check, the Sale Goods guard and the toolbar setting. Its caption is made
// from the shop profile (core/shopprofile.h).

#include "core/shopprofile.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kv::db {
class Database;
}

// The sale bill number (as stored) of the first sale line whose piece an unfinished
// exchange still holds (Barcode Status "9"), or "None". On the shop connection.
QString korv_PendingExchangeBill();

namespace kv::core {

// The pending-exchange check of korv_PendingExchangeBill on a given connection.
QString pendingExchangeBill(kv::db::Database &db);

// The message of the administrator-only items.
QString rightsMessage();
bool mayOpenAdministratorItem(int userStatus);

// Sale Goods guard: nothing when the sale screen may open, else the text of the refusal
// (shown with the critical icon and the title "Sale Goods").
std::optional<QString> saleGoodsRefusal(const QString &pendingBill, const QString &currentUser);

// The toolbar switch in MSysDV. It is read from this computer's row, or from the first row
// of the table when the computer has none; nothing stored (no row at all) means shown. The
// switch is written to every row, so every till of the shop starts the same way next time.
bool toolbarShown(kv::db::Database &db, const QString &computerName);
void storeToolbarShown(kv::db::Database &db, bool shown);

} // namespace kv::core
