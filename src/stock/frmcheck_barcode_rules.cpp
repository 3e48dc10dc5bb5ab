#include "frmcheck_barcode_rules.h"

#include "platform/money.h"

namespace kv::stock {

using kv::db::RecordSet;

QString statusCode(PieceStatus status)
{
    switch (status) {
    case PieceStatus::Stock:
        return QStringLiteral("1");
    case PieceStatus::Sale:
        return QStringLiteral("0");
    case PieceStatus::Return:
        return QStringLiteral("3");
    case PieceStatus::Reject:
        return QStringLiteral("2");
    case PieceStatus::All:
        break;
    }
    return {};
}

QString statusWord(PieceStatus status)
{
    return status == PieceStatus::All ? QStringLiteral("0123") : statusCode(status);
}

std::optional<kv::ui::Notice> checkSearch(const CheckEntries &e)
{
    const auto blank = [](const char *text, const char *title) {
        return kv::ui::Notice {QLatin1String(text), QLatin1String(title),
                               kv::ui::Icon::Information, QStringLiteral("txtsearch_key")};
    };
    // A style search is settled inside this branch, so a missing goods name matters to design
    // searches only.
    if (e.by == SearchBy::Style) {
        if (e.key.trimmed().isEmpty())
            return blank("Please enter a goods style number.", "Style Number");
        return std::nullopt;
    }
    if (e.goodsItem.isEmpty())
        return kv::ui::Notice {QStringLiteral("Please select a goods name."),
                               QStringLiteral("Goods Name"), kv::ui::Icon::Information,
                               QStringLiteral("proname")};
    if (e.key.trimmed().isEmpty())
        return blank("Please enter a goods design number.", "Design Number");
    return std::nullopt;
}

QStringList checkGoodsNames(kv::db::Database &db)
{
    QStringList out;
    // In SQL a NULL StockStatus fails the <> test too, so such a line adds no name to the list.
    for (kv::db::RecordSet r
         = db.query(QStringLiteral("SELECT DISTINCT Product.Pname, Product.Pdiscription FROM "
                                   "ShopStock INNER JOIN Product ON ShopStock.Pid = Product.Pid "
                                   "WHERE ShopStock.StockStatus <> '0' ORDER BY Product.Pname, "
                                   "Product.Pdiscription"));
         !r.eof();
         r.moveNext()) {
        out << r.field(0).toString() + QStringLiteral("..") + r.field(1).toString();
    }
    return out;
}

QString styleOfDesign(kv::db::Database &db, const QString &goodsItem, const QString &designNo)
{
    // Cuts at the first "..": "Shirt..Cotton" gives the name "Shirt" and the description "Cotton",
    // while "Shirt" alone gives an empty description.
    const int cut = goodsItem.indexOf(QStringLiteral(".."));
    const QString name = cut < 0 ? goodsItem : goodsItem.left(cut);
    const QString description = cut < 0 ? QString() : goodsItem.mid(cut + 2);
    const RecordSet r = db.query(
        db.dialect().selectFirst(1, QStringLiteral("ReceiveProduct.StyleNo FROM ReceiveProduct "
                                                   "INNER JOIN Product ON ReceiveProduct.Pid = "
                                                   "Product.Pid WHERE Product.Pname = ? AND "
                                                   "Product.Pdiscription = ? AND "
                                                   "ReceiveProduct.DesignNo = ? ORDER BY "
                                                   "ReceiveProduct.ReciveDate, "
                                                   "ReceiveProduct.Billno")),
        {name, description, designNo});
    return r.eof() ? QString() : r.field(0).toString();
}

std::optional<CheckedGoods>
checkStyle(kv::db::Database &db, const QString &styleNo, PieceStatus status)
{
    // A style may have several stock lines; the oldest wins, and on the same date the one with the
    // lowest price, so the price shown is that line's.
    const RecordSet g = db.query(
        db.dialect().selectFirst(1, QStringLiteral("Product.Pname, Product.Modelno, Product.Psize, "
                                                   "ShopStock.SalePrice, ShopStock.Colour FROM "
                                                   "Product INNER JOIN ShopStock ON Product.Pid "
                                                   "= ShopStock.Pid WHERE ShopStock.StyleNo = ? "
                                                   "ORDER BY ShopStock.StockDate, ShopStock.SalePrice")),
        {styleNo});
    if (g.eof())
        return std::nullopt;
    CheckedGoods out;
    out.goodsName = g.field(0).toString();
    out.modelNo = g.field(1).toString();
    out.size = g.field(2).toString();
    // A NULL price leaves the text empty, which keeps it apart from a price of zero.
    if (!g.field(3).isNull())
        out.unitPrice = kv::Money::fromVariant(g.field(3)).toPlainString();
    const QString colour = g.field(4).toString();
    // The comparison is case-sensitive: "Null" is dropped, "null" would be shown as a colour.
    if (colour.compare(QLatin1String("Null")) != 0)
        out.colour = colour;
    const QString code = statusCode(status);
    out.quantity = (code.isEmpty()
                        ? db.scalar(QStringLiteral("SELECT COUNT(Pid) FROM Barcode WHERE "
                                                   "StyleNo = ?"),
                                    {styleNo})
                        : db.scalar(QStringLiteral("SELECT COUNT(Pid) FROM Barcode WHERE "
                                                   "StyleNo = ? AND Status = ?"),
                                    {styleNo, code}))
                       .toLongLong();
    return out;
}

// With a row shown, status 0 may print Stock but not All, and status 1 may print either; without a
// row nobody may.
bool mayPrintStockBarcode(int userStatus, PieceStatus status, bool rowShown)
{
    return rowShown && (userStatus > 0 || status == PieceStatus::Stock);
}

} // namespace kv::stock
