/*
 * Turns typed codes into pieces in stock and takes sold goods off the books. Stock is kept twice:
 * Barcode has a row for each piece, ShopStock has lines with quantities for a style.
 * findPieceInStock and styleInStock only read; takePieces changes the piece rows and takeOffStock
 * the quantity lines, and neither calls the other, so a caller that needs both kept in step must
 * call both. Those two lock rows before changing them but begin no transaction themselves; the
 * caller has to hold one for the locks to last.
 */
#include "stockpieces.h"

namespace kv::core {

using kv::db::Database;

QString completeStyleNo(Database &db, const QString &code)
{
    if (code.size() != 11)
        return code;
    // The first character is matched as itself, not as a pattern.
    QString first = code.left(1);
    // Backslashes are doubled first; done later, this would also double the ones put before % and
    // _.
    first.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    const QVariant initial
        = db.scalar(db.dialect().selectFirst(1,
                                             QStringLiteral("Initial FROM ProductGroup "
                                                            "WHERE Initial LIKE ? ESCAPE '\\'")),
                    {first + QLatin1Char('%')});
    if (initial.isNull())
        return code;
    // The initial may be longer than the letter it replaces: with the initial AB, the code
    // A1234567890 becomes AB1234567890.
    return initial.toString() + code.mid(1);
}

PieceLookup
findPieceInStock(Database &db, const QString &code, const QStringList &keysTaken, const QDate &day)
{
    PieceLookup result;
    const QString style = completeStyleNo(db, code);
    const kv::db::RecordSet candidates
        = db.query(QStringLiteral("SELECT Billno, Barcodenum FROM Barcode WHERE StyleNo = ? "
                                  "AND Status = '1' ORDER BY Barcodenum"),
                   {style});
    if (candidates.eof()) {
        result.outcome = PieceLookup::Outcome::NoneInStock;
        return result;
    }
    QString key;
    for (int row = 0; row < candidates.recordCount() && key.isEmpty(); ++row) {
        const QString candidate
            = candidates.value(row, 0).toString() + candidates.value(row, 1).toString();
        // Keys taken are bill number and barcode joined, the same form as StockPiece::key().
        if (!keysTaken.contains(candidate, Qt::CaseSensitive))
            key = candidate;
    }
    if (key.isEmpty()) {
        result.outcome = PieceLookup::Outcome::AllTaken;
        return result;
    }

    StockPiece &p = result.piece;
    // From here on the result carries the key, even when the outcome is not Found; the other
    // fields are filled only at the end.
    p.billNo = keyBillNo(key);
    p.barcodeNum = keyBarcode(key);
    // The status is tested again because the candidates came from an earlier query and the piece
    // may have left stock since.
    const kv::db::RecordSet piece
        = db.query(QStringLiteral("SELECT Pid, StyleNo, DesignNo, Unitprice, ReciveDate "
                                  "FROM Barcode WHERE Billno = ? AND Barcodenum = ? "
                                  "AND Status = '1'"),
                   {p.billNo, p.barcodeNum});
    if (piece.eof()) {
        result.outcome = PieceLookup::Outcome::Gone;
        return result;
    }
    const QString pid = piece.field(0).toString();
    const kv::db::RecordSet goods = db.query(
        db.dialect().selectFirst(1,
                                 QStringLiteral("Pname, Pdiscription, Psize FROM Product "
                                                "WHERE Pid = ?")),
        {pid});
    const QDate received = piece.field(4).toDate();
    // A piece may be sold on the day it was received, but not before. Without a valid receiving
    // date the day is not checked.
    if (goods.eof() || (received.isValid() && day < received)) {
        result.outcome = PieceLookup::Outcome::GoodsMissing;
        return result;
    }
    result.outcome = PieceLookup::Outcome::Found;
    p.pid = pid;
    p.styleNo = piece.field(1).toString();
    p.designNo = piece.field(2).toString();
    p.unitPrice = piece.field(3).toString();
    p.goodsName = goods.field(0).toString();
    p.description = goods.field(1).toString();
    p.size = goods.field(2).toString();
    return result;
}

bool styleInStock(Database &db, const StockPiece &piece)
{
    // This asks for a ShopStock line of the piece's style with a quantity left; the status of the
    // piece itself is not looked at.
    return !db.query(db.dialect().selectFirst(
                         1,
                         QStringLiteral("ShopStock.QuantityonHand FROM Barcode INNER JOIN "
                                        "ShopStock ON Barcode.StyleNo = ShopStock.StyleNo "
                                        "WHERE Barcode.Billno = ? AND Barcode.Barcodenum = ? "
                                        "AND ShopStock.StockStatus = '1' "
                                        "AND ShopStock.QuantityonHand > 0")),
                     {piece.billNo, piece.barcodeNum})
                .isEmpty();
}

std::vector<TakenPiece> takePieces(Database &db,
                                   const QString &styleNo,
                                   qint64 n,
                                   const QString &status,
                                   const QDate &date,
                                   const std::optional<QString> &sBillNo)
{
    std::vector<TakenPiece> taken;
    if (n <= 0)
        return taken;
    const kv::db::RecordSet inStock = db.query(
        db.dialect().selectForUpdate(QStringLiteral("Billno, Barcodenum, SBillNo FROM Barcode "
                                                    "WHERE StyleNo = ? AND Status = '1' "
                                                    "ORDER BY Barcodenum, Billno")),
        {styleNo});
    // Repeating Status = '1' makes the update change nothing if the piece is no longer in stock,
    // and such a piece is not counted as taken.
    const QString where
        = QStringLiteral(" WHERE Billno = ? AND Barcodenum = ? AND StyleNo = ? AND Status = '1'");
    for (int row = 0; row < inStock.recordCount() && qint64(taken.size()) < n; ++row) {
        TakenPiece piece {inStock.value(row, 0).toString(), inStock.value(row, 1).toString(),
                          inStock.value(row, 2).toString()};
        int changed = 0;
        if (sBillNo) {
            changed = db.exec(QStringLiteral("UPDATE Barcode SET Status = ?, SaleDate = ?, "
                                             "SBillNo = ?")
                                  + where,
                              {status, date, *sBillNo, piece.billNo, piece.barcodeNum, styleNo});
            piece.sBillNo = *sBillNo;
        } else {
            // Without a bill number the column stays as it is, and the returned piece carries the
            // number read from the row.
            changed = db.exec(QStringLiteral("UPDATE Barcode SET Status = ?, SaleDate = ?") + where,
                              {status, date, piece.billNo, piece.barcodeNum, styleNo});
        }
        if (changed > 0)
            taken.push_back(piece);
    }
    // This can hold fewer than n pieces when stock runs short, so the caller has to compare the
    // size.
    return taken;
}

qint64 takeOffStock(Database &db,
                    const QString &styleNo,
                    qint64 quantity,
                    const std::optional<kv::Money> &price)
{
    QString where = QStringLiteral("StyleNo = ? AND StockStatus = '1'");
    QVariantList values {styleNo};
    if (price) {
        where += QStringLiteral(" AND SalePrice = ?");
        values << price->toVariant();
    }
    // Every line that may give up pieces is locked first: what is read of a line below still
    // holds when it is changed.
    db.query(db.dialect().selectForUpdate(QStringLiteral("QuantityonHand FROM ShopStock WHERE ")
                                          + where),
             values);
    const QString rowId = db.dialect().rowId();
    // The row id settles equal dates, so the read and the update that both embed this subselect
    // pick the same line.
    const QString oldest = db.dialect().selectFirst(
        1, QStringLiteral("%1 FROM ShopStock WHERE %2 ORDER BY StockDate, %1").arg(rowId, where));
    const QString onHandOfOldest
        = QStringLiteral("SELECT COALESCE(QuantityonHand, 0) FROM ShopStock WHERE %1 = (%2)")
              .arg(rowId, oldest);
    qint64 rest = quantity;
    while (rest != 0) {
        // COALESCE turns an empty quantity into 0, so null here can only mean that no open line
        // matched.
        const QVariant onHandValue = db.scalar(onHandOfOldest, values);
        if (onHandValue.isNull())
            break; // no open line left
        const qint64 onHand = onHandValue.toLongLong();
        QString sql;
        QVariantList bound;
        // With lines of 3 and 4 and a quantity of 5, the first line is closed and leaves a rest of
        // 2; the second keeps 2 on hand and the rest becomes 0. A line that holds exactly the rest
        // is closed too. Closing sets StockStatus to '0', which takes the line out of the
        // subselect, so the next pass moves on to the next oldest.
        if (onHand > rest) {
            sql = QStringLiteral("UPDATE ShopStock SET QuantityonHand = QuantityonHand - ?, "
                                 "SoldQuantity = COALESCE(SoldQuantity, 0) + ? WHERE %1 = (%2)");
            bound = {rest, rest};
            rest = 0;
        } else {
            sql = QStringLiteral("UPDATE ShopStock SET SoldQuantity = COALESCE(SoldQuantity, 0) + "
                                 "COALESCE(QuantityonHand, 0), QuantityonHand = 0, "
                                 "StockStatus = '0' WHERE %1 = (%2)");
            rest -= onHand;
        }
        // The values for SET come before those of the subselect, in the order of the question
        // marks. Any count but 1 must stop the loop, since rest has already been lowered for this
        // line.
        if (db.exec(sql.arg(rowId, oldest), bound + values) != 1)
            throw kv::db::DbError(
                QStringLiteral("The stock line of style %1 could not be updated.").arg(styleNo));
    }
    // What the open lines could not cover: 10 asked of 7 on hand returns 3, with all those lines
    // closed.
    return rest;
}

} // namespace kv::core

