#pragma once

// The stock rebuild: the stock table thrown away and built again from the pieces, all or
// nothing, and the progress bar that paces the window.

#include "platform/db/database.h"

#include <QString>

namespace kv::stock {

// Deletes every ShopStock row and writes one line per distinct style number, unit price and
// head-office bill number of the pieces, in one transaction: either the new table or the
// old one stays whole. Returns the number of lines written. Throws kv::db::DbError.
qint64 rebuildShopStock(kv::db::Database &db);
// The grouped insert of the rebuild (no values to bind).
const QString &rebuildShopStockInsert();

// Only the master user rebuilds the stock.
inline bool mayRebuildStock(int userStatus)
{
    return userStatus == 2;
}

// The paced bar, one tick every 100 ms: up by one to 50 under "Loading . . .", then "Please
// wait..." up to 100; at 100 the bar and its caption go and "Calculation Finish" shows. A
// rebuild that failed stops the bar where it is.
class ProgressPacer
{
public:
    void tick();
    void fail() { m_failed = true; }

    int value() const { return m_value; }
    QString caption() const { return m_caption; }
    bool finished() const { return m_value >= 100 && !m_failed; }
    bool failed() const { return m_failed; }

private:
    int m_value = 0;
    QString m_caption = QStringLiteral("Loading . . .");
    bool m_failed = false;
};

} // namespace kv::stock
