#pragma once

// Pieces in the shop's stock: a typed code to its style, the style to the first piece in
// stock that is not already taken, and the stock test before a piece goes on a bill. The till
// and the exchange sell through these.

#include "platform/db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv::core {

// A piece looked up by its style number, waiting to be added to a bill.
struct StockPiece
{
    QString billNo; // the receiving challan, 7 characters
    QString barcodeNum;
    QString pid;
    QString goodsName;
    QString description;
    QString styleNo;
    QString designNo;
    QString size;
    QString unitPrice; // Barcode.Unitprice as stored

    QString key() const { return billNo + barcodeNum; }
};

// Splits a piece key after its seventh character.
inline QString keyBillNo(const QString &key)
{
    return key.left(7);
}
inline QString keyBarcode(const QString &key)
{
    return key.mid(7);
}

// An 11-character code is short for a style number whose product group initial replaces its
// first letter; other codes are used as typed.
QString completeStyleNo(kv::db::Database &db, const QString &code);

struct PieceLookup
{
    enum class Outcome {
        Found, // piece holds the piece
        NoneInStock, // no piece of the style is in stock
        AllTaken, // every in-stock piece of the style is among the keys taken
        GoodsMissing // its goods are missing, or it was received after the day: key only
    };
    Outcome outcome = Outcome::NoneInStock;
    StockPiece piece;
};

// The typed code's style to its first piece in stock, in text order of Barcodenum, whose key
// is not among keysTaken, with the piece's goods, checked against the day it is sold on; one
// statement, so the piece and its goods are read together.
PieceLookup findPieceInStock(kv::db::Database &db,
                             const QString &code,
                             const QStringList &keysTaken,
                             const QDate &day);

// The stock test right before a piece is added: its style has a stock row in stock.
bool styleInStock(kv::db::Database &db, const StockPiece &piece);

} // namespace kv::core
