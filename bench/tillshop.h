#pragma once

// The till benchmark's own shop, shaped for selling: styles with their products and stock
// rows, a fixed number of pieces a style (piece 0 always in stock), and past bills with their
// lines. Deterministic for a given size.

#include "platform/db/database.h"

#include <QDate>
#include <QString>

namespace kv::bench::tillshop {

struct ShopSize
{
    int styles = 50'000;
    int piecesPerStyle = 20; // 1,000,000 pieces
    int pastBills = 300'000; // two pieces each, sold
};

// "ST" + 10 digits.
QString styleNo(int style);
// The piece key parts of piece n (0-based) of a style.
QString pieceBillNo(int style);
QString pieceBarcode(int style, int n);
// The price of every piece of a style.
int stylePrice(int style);

// The day the generated bills were sold up to; new sales go on the day after.
QDate lastSaleDay();

// Fills an empty shop database (made with the real schema). Returns the number of pieces
// left in stock. Sold pieces are taken from the end of each style, so piece 0 of every style
// is in stock.
long long generateShop(kv::db::Database &db, const ShopSize &size);

} // namespace kv::bench::tillshop
