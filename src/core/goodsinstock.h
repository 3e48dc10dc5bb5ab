#pragma once

// Pieces in the shop's stock: a typed code to its style, the style to the first piece in
// stock that is not already taken, and the stock test before a piece goes on a bill. The till
// and the exchange sell through these.
//
// Every writer of stock lines (ShopStock) lives here. Each window moves stock its own way,
// always pieces first, then stock lines (style, price, stored order):
//
//   window                     out of stock                       back into stock
//   -------------------------  ---------------------------------  ------------------------------
//   till Finish                lowerStock (lines at the piece's   -
//                              price, stored order)
//   exchange, a sold piece     -                                  countPieceBackIntoStock (first
//   taken back                                                    line at its price)
//   exchange, a take-back      countPieceOutOfStockAgain (the     -
//   undone or kept on the      same first line at its price)
//   new bill
//   exchange Finish            lowerStock for the pieces sold     -
//   wholesale invoice          takePieces + takeOffStockOfPieces  putPiecesBackOnStock (line
//                              (oldest StockDate first)           return)
//   branch transfer,           takePieces + takeOffStockOfPieces  -
//   central return
//   customer return            -                                  putPiecesBackOnStock; what no
//                                                                 piece was found for:
//                                                                 addToOldestLine
//
// The stock count (stock/frmcalculatestock_rules) rebuilds the lines instead of moving them.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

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
    // Found: what styleInStock gives for the piece, read by the same statement. A screen that
    // puts the piece on the bill in the same action may use it instead of asking again.
    bool styleInStock = false;
};

// The typed code's style to its first piece in stock, in text order of Barcodenum, whose key
// is not among keysTaken, with the piece's goods, checked against the day it is sold on, and
// its stock test; one statement, so all of it is read at one moment.
PieceLookup findPieceInStock(kv::db::Database &db,
                             const QString &code,
                             const QStringList &keysTaken,
                             const QDate &day);

// The stock test right before a piece is added: its style has a stock row in stock (the
// piece's style as the look-up read it).
bool styleInStock(kv::db::Database &db, const StockPiece &piece);

// ---- Pieces leaving the stock other than by a sale (returns, transfers, staff)

// A piece given a new status, as its row stands after the change.
struct TakenPiece
{
    QString billNo;
    QString barcodeNum;
    QString sBillNo;
    QString unitPrice; // Barcode.Unitprice as stored: the price of the stock line it counts on
};

// Gives up to n in-stock pieces (status "1") of the style the status and the date, and the
// bill number SBillNo when one is given: lowest Barcodenum first in text order (only pieces at
// the price when one is given). The pieces are locked before they are chosen and each change holds only while the piece is still in
// stock, so a piece another till took meanwhile is passed over. Returns the pieces changed,
// in order; fewer than n when the style has no more. Run it inside the caller's transaction.
std::vector<TakenPiece> takePieces(kv::db::Database &db,
                                   const QString &styleNo,
                                   qint64 n,
                                   const QString &status,
                                   const QDate &date,
                                   const std::optional<QString> &sBillNo = std::nullopt,
                                   const std::optional<kv::Money> &price = std::nullopt);

// Takes a quantity off the style's open stock lines (StockStatus "1"; only those at the price
// when one is given), oldest StockDate first: a line holding more than is still to be taken
// gives it up and stays open; a line holding that much or less is emptied and closed ("0").
// What a line gives up counts as sold. Returns the quantity no line was left to cover. Run it
// inside the caller's transaction.
qint64 takeOffStock(kv::db::Database &db,
                    const QString &styleNo,
                    qint64 quantity,
                    const std::optional<kv::Money> &price = std::nullopt);

// The price a piece counts at on the stock lines (its Unitprice as an amount; 0 when it is
// not one), as the till counts it.
kv::Money piecePrice(const QString &unitPrice);

// The taken pieces counted off the stock lines of their own prices (takeOffStock for each
// price, lowest price first), so that each line keeps as many on hand as it has pieces in
// stock; what no open line at a piece's price covers comes off the style's open lines of any
// price, oldest first. Returns the quantity no line was left to cover. Run it inside the caller's
// transaction, after the pieces were taken.
qint64 takeOffStockOfPieces(kv::db::Database &db,
                            const QString &styleNo,
                            const std::vector<TakenPiece> &pieces);

// A quantity of the style's pieces at the price counted back onto its stock lines: the lines
// at that price (any price when none is given) oldest first, each taking back as much as it
// sold, the last one the rest; each line raised is open again. Returns false, with nothing
// changed, when the style has no such line. Run it inside the caller's transaction.
bool putBackOnStock(kv::db::Database &db,
                    const QString &styleNo,
                    qint64 quantity,
                    const std::optional<kv::Money> &price);

// The returned pieces counted back onto the stock lines of their own prices (a price the
// style has no line at goes back onto its lines of any price). Returns false, with nothing
// changed, when the style has no stock line at all.
bool putPiecesBackOnStock(kv::db::Database &db,
                          const QString &styleNo,
                          const std::vector<TakenPiece> &pieces);

// ---- Stock lines moved by the till's and the exchange's Finish, and the customer return

// A piece's style and price, as the stock counts it.
using StyleAndPrice = std::pair<QString, kv::Money>;

// How many of the pieces are of each style at each price.
std::map<StyleAndPrice, int> countByStyleAndPrice(const std::vector<StyleAndPrice> &pieces);

// One piece less on hand for each of the pieces: the current stock rows of its style at its
// price are used up in their stored order, a row's status "0" once none is left on hand. The
// rows are read and locked in one statement and each row changed once. Returns how many of the
// pieces found no such row.
int lowerStock(kv::db::Database &db, const std::vector<StyleAndPrice> &pieces);

// A piece taken back by an exchange counted into the first stock row of its style at its
// price (one more on hand, one less sold, the row in stock), and the undoing of that count.
// The style's rows at the price are locked first, so a till or another exchange changing them
// at the same moment waits or is waited for. False when the style has no row at that price;
// kv::db::DbError when the row could not be changed.
bool countPieceBackIntoStock(kv::db::Database &db, const QString &styleNo, const kv::Money &price);
bool countPieceOutOfStockAgain(kv::db::Database &db,
                               const QString &styleNo,
                               const kv::Money &price);

// A quantity counted back onto the style's oldest stock line (StockDate, then stored order),
// as sold there no more; a closed line is open again. Nothing when the style has no line. Run
// it inside the caller's transaction.
void addToOldestLine(kv::db::Database &db, const QString &styleNo, qint64 q);

} // namespace kv::core
