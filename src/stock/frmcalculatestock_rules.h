#pragma once

// The stock rebuild: the stock table thrown away and built again from the pieces, all or
// nothing, and the progress bar that paces the window.

#include "platform/db/database.h"

#include <QString>

#include <functional>

namespace kv::stock {

// How far the rebuild has come, in percent (called on the rebuild's own thread).
using RebuildProgress = std::function<void(int percent)>;

// Deletes every ShopStock row and writes one line per distinct style number, unit price and
// head-office bill number of the pieces, in one transaction: either the new table or the
// old one stays whole. The pieces are read once and grouped in memory (on a server a range
// of styles at a time), `progress` told as the pieces are read and the lines written, each
// part of the bar as long as that part of the work takes. 100 is told once the new table is
// committed. On the file the lines are numbered from 1 in the order of their keys, as an
// emptied table numbers them, and only the rows that do not hold their line exactly (or are
// missing) are written, the rows beyond the last line deleted; where most rows differ the
// table is emptied and written whole. A busy file or a deadlock runs the whole rebuild
// again. Returns the number of lines the table then holds. Throws kv::db::DbError.
// On a file in write-ahead mode `readers` connections of their own read the pieces on
// threads of their own, chunks of them by row number, while this connection reads the
// fabric patterns and then reads beside them (0: as many as the number of pieces and the
// machine's cores make worth it; none below 150,000 pieces).
qint64 rebuildShopStock(kv::db::Database &db, const RebuildProgress &progress = {},
                        int readers = 0);

// The grouped insert of the rebuild for one engine. `styles` is the condition on StyleNo that
// both Barcode and ReceiveProduct are read with (e.g. "StyleNo >= ? AND StyleNo < ?"; its
// values are bound twice, once for each table). The rebuild writes the same lines as this
// statement; on the file also in the same order as it over the pieces with a style, then
// over those without one.
QString rebuildShopStockInsert(kv::db::Engine engine, const QString &styles);

// Only the master user rebuilds the stock.
inline bool mayRebuildStock(int userStatus)
{
    return userStatus == 2;
}

// The paced bar, one tick every 100 ms: up by one under "Loading . . ." until the rebuild
// says how far it has come, then with the rebuild's own share of its work (above 50 under
// "Please wait..."), never back and below 100 until the rebuild has ended; the next tick
// then fills it, the bar and its caption go and "Calculation Finish" shows. A rebuild that
// failed stops the bar where it is.
class ProgressPacer
{
public:
    void tick();
    // The rebuild has done this share of its work (percent).
    void workDone(int percent);
    void workEnded() { m_ended = true; }
    void fail() { m_failed = true; }

    int value() const { return m_value; }
    QString caption() const { return m_caption; }
    bool finished() const { return m_value >= 100 && !m_failed; }
    bool failed() const { return m_failed; }

private:
    void moveTo(int value);

    int m_value = 0;
    QString m_caption = QStringLiteral("Loading . . .");
    bool m_told = false; // the rebuild has told its share
    bool m_ended = false;
    bool m_failed = false;
};

} // namespace kv::stock
