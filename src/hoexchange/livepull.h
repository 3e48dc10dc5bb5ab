#pragma once

// The live pull of challans from the head office, as rules over the connections it is given:
// the challans issued to the shop that it has not received, their lines, pieces and goods
// with the head office's recent master lists pulled into a fresh goods packet, and their
// lines copied into temReceiveProduct for the challan print. Every head-office argument and
// every value written is bound.

#include "receivegoods.h"

#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace kv::hoexchange {

// Where ReciveGoods gives a line's design number and the challan's receive date. The goods
// packet keeps them in these places too; the receiving window swaps them into the shop's
// order. Both readers (the pull and the preview) take them from here.
struct ChallanLineColumns
{
    static constexpr int designNo = 6;
    static constexpr int receiveDate = 7;
};

// The window of the master lists: from `today` less 15 days to `today` plus 15 days.
struct PullWindow
{
    QDate start;
    QDate end;
    static PullWindow around(const QDate &today) { return {today.addDays(-15), today.addDays(15)}; }
};

// The challans the head office issued to the shop (`shopNo`) that no line of the shop's
// ReceiveProduct carries, in the head office's order. Throws kv::db::DbError.
QStringList openChallans(kv::db::Database &headOffice, kv::db::Database &shop, const QString &shopNo);

// Called between the head office's answers and rows so that the rest of the program goes on.
using Yield = std::function<void()>;

// Pulls the challans, in the order given, with their lines, pieces and goods, then the master
// lists of the window once, into the goods packet open on `packet`, in one transaction: a
// goods or master-list row whose key the packet holds already is left out; any other failure
// leaves the packet as it was and throws kv::db::DbError. Returns the pieces pulled.
int pullChallans(kv::db::Database &headOffice, kv::db::Database &packet,
                 const QStringList &challans, const PullWindow &window, const Yield &yield = {});

// The challans' lines from the head office into the shop's temReceiveProduct, in one
// transaction, after the rows it held are gone. Throws kv::db::DbError (the table is then
// left empty).
void copyChallanLines(kv::db::Database &headOffice, kv::db::Database &shop,
                      const QStringList &challans, const Yield &yield = {});
// Empties temReceiveProduct; a failure is not reported.
void clearChallanLines(kv::db::Database &shop);

// ---- The goods packet of a pull, in the goods staging folder

// A fresh, empty goods packet for the shop, made in place of one that is there; `folderWasThere`
// tells whether the staging folder existed before. Throws std::runtime_error when the folder
// or the packet cannot be made (kv::db::DbError when the packet's tables cannot).
QString makePullPacket(const QString &shopName, bool &folderWasThere);
// Removes the packet of a pull that failed, and its folder when the pull made it.
void dropPullPacket(const QString &shopName, bool folderWasThere);

// What Receive does from the ticked challans to the receiving window's hand-over: a fresh
// packet, the pull into it, and the packet left open on `packet`. A failure removes what the
// pull made and gives the failure instead, for the window to tell once it knows it is still
// there.
struct PullOutcome
{
    std::exception_ptr failure;
    std::optional<ReceiveSession> session;
};
PullOutcome pullIntoPacket(kv::db::Database &headOffice, kv::db::Database &packet,
                           const QString &shopName, const QStringList &challans,
                           const PullWindow &window, bool &folderWasThere, const Yield &yield = {});

// "Please select a shop challan number."
kv::ui::Notice selectChallanNotice();

} // namespace kv::hoexchange
