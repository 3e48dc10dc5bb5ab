#pragma once

// Bills a test shop sold earlier, paid in cash: the exchange takes their pieces back.

#include "support/shops/shopgoods.h"

#include "platform/db/database.h"

#include <vector>
#include <QDate>

namespace kv::test {

struct SoldLine
{
    GoodsPiece piece; // stored as sold (status "0")
    int discount = 0; // the line's unit discount, a whole amount
};

// The bill's SaleAccount row (cash, "BDT", status "1", totals from the lines), one SaleDetail
// row and one sold piece per line. Products and stock rows are the caller's.
void addSoldBill(kv::db::Database &db,
                 int number,
                 const QDate &saleDate,
                 const std::vector<SoldLine> &lines);

// What taking a sold piece back on the exchange screen leaves before its Finish: the bill's
// line of the piece marked, the piece held ("9"), its style's stock counted back.
void takeBackPiece(kv::db::Database &db, int number, const QString &barcodeNum);

} // namespace kv::test
