#pragma once

// A sale at the till without its window, as its Finish stores it on a server database: for
// the tests of what goes on around a Finish (other tills, a lost connection).

#include "till/frmsaleproduct_rules.h"
#include "till/salefinish.h"

#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <stdexcept>

namespace kv::test {

// The first piece of the style the look-up finds, on a bill of its own at its price, paid in
// cash with `received`, finished at 10:05 of `day` by "ANN" on `terminal` ("TBA" shown: the
// number is taken at Finish). Throws when no piece of the style is in stock, and as Finish
// throws.
inline kv::till::StoredSale sellAtTill(kv::db::Database &db,
                                       const kv::till::TillSettings &settings,
                                       const QString &style,
                                       const QDate &day,
                                       const QString &received,
                                       const QString &terminal = QStringLiteral("TILL1"))
{
    kv::till::SaleBill bill(settings);
    const kv::till::Lookup found = kv::till::findGoods(db, style, {}, day);
    if (found.outcome != kv::till::Lookup::Outcome::Found)
        throw std::runtime_error("no piece of the style");
    bill.addLine(found.piece, 0);
    bill.received = received;
    kv::till::FinishInput in;
    in.saleDate = day;
    in.saleTime = QTime(10, 5);
    in.billLabel = QStringLiteral("TBA");
    in.serverDatabase = true;
    in.user = QStringLiteral("ANN");
    in.computerName = terminal;
    in.terminal = terminal;
    return kv::till::storeSale(db, bill, in);
}

} // namespace kv::test
