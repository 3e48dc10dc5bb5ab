#include "goodsinstock.h"

#include <map>

namespace kv::core {

using kv::Money;
using kv::db::Database;

namespace {

// The first character of an 11-character code, matched as itself in a LIKE pattern.
QString groupInitialPattern(const QString &code)
{
    QString first = code.left(1);
    first.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return first + QLatin1Char('%');
}

QString firstGroupInitialSql(const kv::db::Dialect &d)
{
    return d.selectFirst(1,
                         QStringLiteral("Initial FROM ProductGroup WHERE Initial LIKE ? ESCAPE '\\'"));
}

const QChar kKeySeparator = QLatin1Char('|');

// The stock test of a piece (its style given as an expression): a stock row in stock of its
// style, at any price. A piece's style never changes once received, so the style read with
// the piece stands for the piece's row, which the test need not find again. The tail of a
// SELECT.
QString styleInStockSql(const QString &styleNo)
{
    return QStringLiteral("QuantityonHand FROM ShopStock WHERE StyleNo = %1 AND StockStatus = "
                          "'1' AND QuantityonHand > 0")
        .arg(styleNo);
}

} // namespace

QString completeStyleNo(Database &db, const QString &code)
{
    if (code.size() != 11)
        return code;
    const QVariant initial = db.scalar(firstGroupInitialSql(db.dialect()), {groupInitialPattern(code)});
    if (initial.isNull())
        return code;
    return initial.toString() + code.mid(1);
}

namespace {

// The look-up's statements of one engine, with and without the style completed from an
// 11-character code and the taken keys ranked last; made once.
struct LookupStatements
{
    QString sql[2][2]; // completed, ranked
    QString stockTest;
};

QString lookupSql(const kv::db::Dialect &d, bool completed, bool ranked)
{
    // One statement: the style (an 11-character code completed by its group's initial), its
    // first piece in stock in Barcodenum order among those not taken (a taken one only when
    // every piece is taken), and that piece's goods. With no key taken every piece ranks
    // alike, so there is nothing to rank.
    const QString style
        = completed ? d.asText(QStringLiteral("COALESCE((%1) || ?, ?)").arg(firstGroupInitialSql(d)))
                    : QStringLiteral("?");
    const QString order
        = ranked ? QStringLiteral("CASE WHEN %1 > 0 THEN 1 ELSE 0 END, b.Barcodenum")
                       .arg(d.textPosition(QStringLiteral("?"),
                                           QStringLiteral("'|' || b.Billno || b.Barcodenum || '|'")))
                 : QStringLiteral("b.Barcodenum");
    // The piece is chosen first; its goods and its style's stock are read for it alone.
    const QString piece = d.selectFirst(
        1,
        QStringLiteral("b.Billno, b.Barcodenum, b.Pid, b.StyleNo, b.DesignNo, b.Unitprice, "
                       "b.ReciveDate FROM Barcode b WHERE b.StyleNo = %1 AND b.Status = '1' "
                       "ORDER BY %2")
            .arg(style, order));
    return d.selectFirst(1,
                         QStringLiteral("t.Billno, t.Barcodenum, t.Pid, t.StyleNo, t.DesignNo, "
                                        "t.Unitprice, t.ReciveDate, g.Pid, g.Pname, g.Pdiscription, "
                                        "g.Psize, CASE WHEN EXISTS (SELECT %1) THEN 1 ELSE 0 END "
                                        "FROM (%2) t LEFT JOIN Product g ON g.Pid = t.Pid")
                             .arg(styleInStockSql(QStringLiteral("t.StyleNo")), piece));
}

const LookupStatements &lookupStatements(const kv::db::Dialect &dialect)
{
    static const kv::db::OncePerEngine<LookupStatements> made([](const kv::db::Dialect &d) {
        LookupStatements s;
        for (int completed = 0; completed < 2; ++completed)
            for (int ranked = 0; ranked < 2; ++ranked)
                s.sql[completed][ranked] = lookupSql(d, completed, ranked);
        s.stockTest = d.selectFirst(1, styleInStockSql(QStringLiteral("?")));
        return s;
    });
    return made.of(dialect);
}

} // namespace

PieceLookup
findPieceInStock(Database &db, const QString &code, const QStringList &keysTaken, const QDate &day)
{
    const bool completed = code.size() == 11;
    const bool ranked = !keysTaken.isEmpty();
    QVariantList values;
    values.reserve(4);
    if (completed)
        values << groupInitialPattern(code) << code.mid(1);
    values << code;
    if (ranked)
        values << kKeySeparator + keysTaken.join(kKeySeparator) + kKeySeparator;
    const std::optional<QVariantList> found
        = db.firstRow(lookupStatements(db.dialect()).sql[completed][ranked], values);

    PieceLookup result;
    if (!found) {
        result.outcome = PieceLookup::Outcome::NoneInStock;
        return result;
    }
    const QVariantList &row = *found;
    const QString key = row.at(0).toString() + row.at(1).toString();
    if (ranked && keysTaken.contains(key, Qt::CaseSensitive)) {
        result.outcome = PieceLookup::Outcome::AllTaken;
        return result;
    }
    StockPiece &p = result.piece;
    p.billNo = keyBillNo(key);
    p.barcodeNum = keyBarcode(key);
    const QDate received = row.at(6).toDate();
    if (row.at(7).isNull() || (received.isValid() && day < received)) {
        result.outcome = PieceLookup::Outcome::GoodsMissing;
        return result;
    }
    result.outcome = PieceLookup::Outcome::Found;
    result.styleInStock = row.at(11).toInt() == 1;
    p.pid = row.at(2).toString();
    p.styleNo = row.at(3).toString();
    p.designNo = row.at(4).toString();
    p.unitPrice = row.at(5).toString();
    p.goodsName = row.at(8).toString();
    p.description = row.at(9).toString();
    p.size = row.at(10).toString();
    return result;
}

bool styleInStock(Database &db, const StockPiece &piece)
{
    return db.firstRow(lookupStatements(db.dialect()).stockTest, {piece.styleNo}).has_value();
}

std::vector<TakenPiece> takePieces(Database &db,
                                   const QString &styleNo,
                                   qint64 n,
                                   const QString &status,
                                   const QDate &date,
                                   const std::optional<QString> &sBillNo,
                                   const std::optional<kv::Money> &price)
{
    std::vector<TakenPiece> taken;
    if (n <= 0)
        return taken;
    const kv::db::RecordSet inStock = db.query(
        db.dialect().selectForUpdate(QStringLiteral("Billno, Barcodenum, SBillNo, Unitprice FROM "
                                                    "Barcode WHERE StyleNo = ? AND Status = '1' "
                                                    "ORDER BY Barcodenum, Billno")),
        {styleNo});
    const QString where
        = QStringLiteral(" WHERE Billno = ? AND Barcodenum = ? AND StyleNo = ? AND Status = '1'");
    for (int row = 0; row < inStock.recordCount() && qint64(taken.size()) < n; ++row) {
        TakenPiece piece {inStock.value(row, 0).toString(), inStock.value(row, 1).toString(),
                          inStock.value(row, 2).toString(), inStock.value(row, 3).toString()};
        if (price && piecePrice(piece.unitPrice) != *price)
            continue;
        int changed = 0;
        if (sBillNo) {
            changed = db.exec(QStringLiteral("UPDATE Barcode SET Status = ?, SaleDate = ?, "
                                             "SBillNo = ?")
                                  + where,
                              {status, date, *sBillNo, piece.billNo, piece.barcodeNum, styleNo});
            piece.sBillNo = *sBillNo;
        } else {
            changed = db.exec(QStringLiteral("UPDATE Barcode SET Status = ?, SaleDate = ?") + where,
                              {status, date, piece.billNo, piece.barcodeNum, styleNo});
        }
        if (changed > 0)
            taken.push_back(piece);
    }
    return taken;
}

kv::Money piecePrice(const QString &unitPrice)
{
    return kv::Money::parse(unitPrice).value_or(kv::Money());
}

qint64 takeOffStockOfPieces(Database &db,
                            const QString &styleNo,
                            const std::vector<TakenPiece> &pieces)
{
    std::map<kv::Money, qint64> byPrice;
    for (const TakenPiece &piece : pieces)
        ++byPrice[piecePrice(piece.unitPrice)];
    qint64 uncovered = 0;
    for (const auto &[price, count] : byPrice) {
        // Pieces whose price no open line of the style carries count off its lines of any
        // price, as far as they reach.
        if (const qint64 rest = takeOffStock(db, styleNo, count, price); rest > 0)
            uncovered += takeOffStock(db, styleNo, rest);
    }
    return uncovered;
}

bool putBackOnStock(Database &db,
                    const QString &styleNo,
                    qint64 quantity,
                    const std::optional<kv::Money> &price)
{
    const QString rowId = db.dialect().rowId();
    QString where = QStringLiteral("StyleNo = ?");
    QVariantList values {styleNo};
    if (price) {
        where += QStringLiteral(" AND SalePrice = ?");
        values << price->toVariant();
    }
    // Locked in the order every writer locks stock lines; given back oldest first.
    db.query(db.dialect().selectForUpdate(
                 QStringLiteral("QuantityonHand FROM ShopStock WHERE %1 ORDER BY SalePrice, %2")
                     .arg(where, rowId)),
             values);
    const kv::db::RecordSet rows = db.query(
        QStringLiteral("SELECT %1, COALESCE(SoldQuantity, 0) FROM ShopStock WHERE %2 ORDER BY "
                       "StockDate, %1")
            .arg(rowId, where),
        values);
    if (rows.recordCount() == 0)
        return false;
    qint64 rest = quantity;
    for (int r = 0; r < rows.recordCount() && rest > 0; ++r) {
        const bool last = r == rows.recordCount() - 1;
        const qint64 sold = std::max<qint64>(rows.value(r, 1).toLongLong(), 0);
        const qint64 back = last ? rest : std::min(rest, sold);
        if (back <= 0)
            continue;
        db.exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = COALESCE(QuantityonHand, 0) "
                               "+ ?, SoldQuantity = COALESCE(SoldQuantity, 0) - ?, StockStatus = "
                               "'1' WHERE %1 = ?")
                    .arg(rowId),
                {back, std::min(back, sold), rows.value(r, 0)});
        rest -= back;
    }
    return true;
}

bool putPiecesBackOnStock(Database &db, const QString &styleNo, const std::vector<TakenPiece> &pieces)
{
    if (db.scalar(db.dialect().selectFirst(1, QStringLiteral("1 FROM ShopStock WHERE StyleNo = ?")),
                  {styleNo})
            .isNull())
        return false;
    std::map<kv::Money, qint64> byPrice;
    for (const TakenPiece &piece : pieces)
        ++byPrice[piecePrice(piece.unitPrice)];
    for (const auto &[price, count] : byPrice)
        if (!putBackOnStock(db, styleNo, count, price))
            putBackOnStock(db, styleNo, count, std::nullopt);
    return true;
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
                                          + where
                                          + QStringLiteral(" ORDER BY SalePrice, %1")
                                                .arg(db.dialect().rowId())),
             values);
    const QString rowId = db.dialect().rowId();
    const QString oldest = db.dialect().selectFirst(
        1, QStringLiteral("%1 FROM ShopStock WHERE %2 ORDER BY StockDate, %1").arg(rowId, where));
    const QString onHandOfOldest
        = QStringLiteral("SELECT COALESCE(QuantityonHand, 0) FROM ShopStock WHERE %1 = (%2)")
              .arg(rowId, oldest);
    qint64 rest = quantity;
    while (rest != 0) {
        const QVariant onHandValue = db.scalar(onHandOfOldest, values);
        if (onHandValue.isNull())
            break; // no open line left
        const qint64 onHand = onHandValue.toLongLong();
        QString sql;
        QVariantList bound;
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
        if (db.exec(sql.arg(rowId, oldest), bound + values) != 1)
            throw kv::db::DbError(
                QStringLiteral("The stock line of style %1 could not be updated.").arg(styleNo));
    }
    return rest;
}

std::map<StyleAndPrice, int> countByStyleAndPrice(const std::vector<StyleAndPrice> &pieces)
{
    std::map<StyleAndPrice, int> counts;
    for (const StyleAndPrice &piece : pieces)
        ++counts[piece];
    return counts;
}

// Every matching row is read and locked at once, so tills selling the same style wait for each
// other and count from what the other stored. The groups travel as one list and the rows
// changed as another, so the two statements read the same whatever the bill holds.
int lowerStock(Database &db, const std::vector<StyleAndPrice> &pieces)
{
    const std::map<StyleAndPrice, int> wanted = countByStyleAndPrice(pieces);
    if (wanted.empty())
        return 0;
    const std::vector<kv::db::ListKind> groupKinds {kv::db::ListKind::Text,
                                                    kv::db::ListKind::Money};
    std::vector<QVariantList> groups;
    for (const auto &[group, n] : wanted)
        groups.push_back({group.first, group.second.toVariant()});
    const QString rowId = db.dialect().rowId();
    // Each group's rows on hand, in stored order, each with its row id.
    struct OnHand
    {
        QVariant id;
        int quantity = 0;
    };
    std::map<StyleAndPrice, std::vector<OnHand>> onHand;
    const kv::db::RecordSet rows = db.query(
        db.dialect().selectForUpdate(
            QStringLiteral("%1, StyleNo, SalePrice, QuantityonHand FROM ShopStock WHERE (StyleNo, "
                           "SalePrice) IN (SELECT l.c1, l.c2 FROM (%2) l) AND StockStatus = '1' "
                           "AND QuantityonHand > 0 ORDER BY StyleNo, SalePrice, %1")
                .arg(rowId, db.dialect().listRows(groupKinds))),
        db.dialect().listValues(groupKinds, groups));
    for (int row = 0; row < rows.recordCount(); ++row)
        onHand[{rows.value(row, 1).toString(), Money::fromVariant(rows.value(row, 2))}].push_back(
            {rows.value(row, 0), rows.value(row, 3).toInt()});
    // The first row on hand of the group gives what it has, then the next. The rows are
    // locked, so what each gives is known here and all of them change in one statement.
    int missing = 0;
    std::vector<QVariantList> taking;
    for (const auto &[group, pieceCount] : wanted) {
        int left = pieceCount;
        for (const OnHand &row : onHand[group]) {
            if (left == 0)
                break;
            const int taken = std::min(left, row.quantity);
            taking.push_back({row.id, taken});
            left -= taken;
        }
        missing += left;
    }
    if (taking.empty())
        return missing;
    const std::vector<kv::db::ListKind> takenKinds {kv::db::ListKind::RowId,
                                                    kv::db::ListKind::Integer};
    const int changed = db.exec(
        QStringLiteral("UPDATE ShopStock SET QuantityonHand = QuantityonHand - t.c2, "
                       "SoldQuantity = COALESCE(SoldQuantity, 0) + t.c2, "
                       "StockStatus = CASE WHEN QuantityonHand - t.c2 <= 0 THEN '0' "
                       "ELSE StockStatus END FROM (%1) t WHERE ShopStock.%2 = t.c1")
            .arg(db.dialect().listRows(takenKinds), rowId),
        db.dialect().listValues(takenKinds, taking));
    if (changed != int(taking.size()))
        throw kv::db::DbError(QStringLiteral("The stock rows of the bill could not be updated."));
    return missing;
}

namespace {

// The first stock row of the style at the price, whatever its status, after every such row is
// locked: nothing else changes them until this transaction ends, so the row picked here is the
// row changed. Empty when the style has no row at that price.
QString lockFirstStockRow(Database &db, const QString &styleNo, const Money &price)
{
    const QString where = QStringLiteral("StyleNo = ? AND SalePrice = ?");
    if (db.query(db.dialect().selectForUpdate(QStringLiteral("QuantityonHand FROM ShopStock "
                                                             "WHERE ")
                                              + where),
                 {styleNo, price.toVariant()})
            .eof())
        return QString();
    const QString rowId = db.dialect().rowId();
    return QStringLiteral("%1 = (%2)").arg(
        rowId,
        db.dialect().selectFirst(1, rowId + QStringLiteral(" FROM ShopStock WHERE ") + where));
}

} // namespace

namespace {

bool changeFirstStockRow(Database &db,
                         const QString &styleNo,
                         const Money &price,
                         const QString &assignments)
{
    const QString row = lockFirstStockRow(db, styleNo, price);
    if (row.isEmpty())
        return false;
    if (db.exec(QStringLiteral("UPDATE ShopStock SET ") + assignments + QStringLiteral(" WHERE ")
                    + row,
                {styleNo, price.toVariant()})
        != 1)
        throw kv::db::DbError(
            QStringLiteral("The stock row of style %1 could not be updated.").arg(styleNo));
    return true;
}

} // namespace

bool countPieceBackIntoStock(Database &db, const QString &styleNo, const Money &price)
{
    return changeFirstStockRow(db,
                               styleNo,
                               price,
                               QStringLiteral("QuantityonHand = COALESCE(QuantityonHand, 0) + 1, "
                                              "SoldQuantity = COALESCE(SoldQuantity, 0) - 1, "
                                              "StockStatus = '1'"));
}

bool countPieceOutOfStockAgain(Database &db, const QString &styleNo, const Money &price)
{
    return changeFirstStockRow(db,
                               styleNo,
                               price,
                               QStringLiteral("QuantityonHand = COALESCE(QuantityonHand, 0) - 1, "
                                              "SoldQuantity = COALESCE(SoldQuantity, 0) + 1, "
                                              "StockStatus = CASE WHEN COALESCE(QuantityonHand, "
                                              "0) - 1 <= 0 THEN '0' ELSE StockStatus END"));
}

void addToOldestLine(Database &db, const QString &styleNo, qint64 q)
{
    const kv::db::Dialect &d = db.dialect();
    const kv::db::RecordSet stock = db.query(
        d.selectForUpdate(QStringLiteral("%1 FROM ShopStock WHERE StyleNo = ? ORDER BY "
                                         "StockDate, %1")
                              .arg(d.rowId())),
        {styleNo});
    if (stock.eof())
        return;
    db.exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = COALESCE(QuantityonHand, 0) + "
                           "?, SoldQuantity = COALESCE(SoldQuantity, 0) - ?, StockStatus = CASE "
                           "WHEN StockStatus = '0' THEN '1' ELSE StockStatus END WHERE %1 = ?")
                .arg(d.rowId()),
            {q, q, stock.field(0)});
}

} // namespace kv::core
