/*
 * Finds the styles for the goods list and turns a chosen row into the goods to sell. The list goes
 * by stock status, while a pick counts only stock rows with a quantity above zero, so a listed
 * style can still give no pick. Both work on ShopStock, where one style may have several rows.
 */
#include "frmproduct_list_rules.h"

namespace kv::wholesale {

QList<StyleRow> listStyles(kv::db::Database &db, const QString &find)
{
    const QString text = find.trimmed();
    // DISTINCT folds the stock rows of a style into one line, but it compares all four columns, so
    // a style held in two designs is listed twice.
    QString sql = QStringLiteral("SELECT DISTINCT ShopStock.StyleNo, Product.Pname, "
                                 "Product.Pdiscription, ShopStock.DesignNo FROM ShopStock "
                                 "INNER JOIN Product ON ShopStock.Pid = Product.Pid "
                                 "WHERE ShopStock.StockStatus = ?");
    QVariantList values {QStringLiteral("1")};
    if (!text.isEmpty()) {
        // A position above zero means anywhere in the number: "20" finds A2041. A blank text adds
        // no condition. Values are bound in the order of their question marks, so the status must
        // stay ahead of the text.
        sql += QStringLiteral(" AND %1 > 0")
                   .arg(db.dialect().textPosition(QStringLiteral("ShopStock.StyleNo"),
                                                  QStringLiteral("?")));
        values << text;
    }
    sql += QStringLiteral(" ORDER BY Product.Pname, ShopStock.StyleNo");
    QList<StyleRow> rows;
    for (kv::db::RecordSet r = db.query(sql, values); !r.eof(); r.moveNext()) {
        rows.append({r.field(0).toString(),
                     r.field(1).toString(),
                     r.field(2).toString(),
                     r.field(3).toString()});
    }
    return rows;
}

std::optional<GoodsPick> pickStyle(kv::db::Database &db, const StyleRow &row)
{
    if (row.styleNo.isEmpty())
        return std::nullopt;
    // The oldest stock row that still has a quantity supplies the Pid and the price. The
    // statement's text starts after the word SELECT, which selectFirst has to supply along with
    // the limit of one row.
    const kv::db::RecordSet first = db.query(
        db.dialect().selectFirst(1,
                                 QStringLiteral("Pid, SalePrice FROM ShopStock "
                                                "WHERE StyleNo = ? AND QuantityonHand > 0 "
                                                "ORDER BY StockDate")),
        {row.styleNo});
    if (first.eof())
        return std::nullopt;
    // The quantity is the sum over all rows of the style, not just the first. With rows of 0, 3
    // and 4 pieces by date, Pid and price come from the row of 3, and the pick shows 7.
    const QVariant onHand = db.scalar(QStringLiteral("SELECT SUM(QuantityonHand) FROM ShopStock "
                                                     "WHERE StyleNo = ? AND QuantityonHand > 0"),
                                      {row.styleNo});
    return GoodsPick {first.field(0).toString(),
                      row.name + QLatin1Char(' ') + row.description + QLatin1Char(' ') + row.design,
                      QString::number(onHand.toLongLong()),
                      row.styleNo,
                      kv::Money::fromVariant(first.field(1))};
}

} // namespace kv::wholesale
