#include "stockpieces.h"

namespace kv::core {

using kv::db::Database;

QString completeStyleNo(Database &db, const QString &code)
{
    if (code.size() != 11)
        return code;
    // The first character is matched as itself, not as a pattern.
    QString first = code.left(1);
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
        if (!keysTaken.contains(candidate, Qt::CaseSensitive))
            key = candidate;
    }
    if (key.isEmpty()) {
        result.outcome = PieceLookup::Outcome::AllTaken;
        return result;
    }

    StockPiece &p = result.piece;
    p.billNo = keyBillNo(key);
    p.barcodeNum = keyBarcode(key);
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

} // namespace kv::core
