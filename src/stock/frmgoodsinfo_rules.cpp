/*
 * Reads the shop's stock and one day's sales from the database and turns them into display rows
 * with running totals. On the stock side a goods type leads to goods names, a name (or none) to
 * goods ids, and listStock turns the ids into lines, quantity and amount. On the sales side
 * soldGoods goes through the day's retail bills and then its wholesale lines, weighing an
 * exchanged bill against its partner so that the same goods aren't counted twice on one day.
 * Nothing is kept between calls: the caller passes in the database, and a Notice tells it why
 * there is nothing to list.
 */
#include "frmgoodsinfo_rules.h"

#include "core/zunik.h"

namespace kv::stock {

using kv::Money;
using kv::db::Database;
using kv::db::RecordSet;

// goodsNamesOfType looks a type up by its exact GroupName, so an entry that matches no
// ProductGroup row leads to an empty list of names.
QStringList goodsTypes()
{
    return {QStringLiteral("Accessories"), QStringLiteral("Product")};
}

QStringList goodsNamesOfType(Database &db, const QString &goodsType)
{
    // The group's initial is the link between a type and its goods, whose ids begin with it. A
    // missing row and a null initial both end in an empty list.
    const QVariant initial = db.scalar(
        QStringLiteral("SELECT Initial FROM ProductGroup WHERE GroupName = ?"), {goodsType});
    if (initial.isNull())
        return {};
    const QString prefix = initial.toString();
    QStringList names;
    // The prefix length is a parameter, so the comparison covers as many characters as the initial
    // has, and UPPER on both sides ignores case: with the initial "AC" the id "ac015" matches and
    // "a0015" does not.
    for (kv::db::RecordSet r = db.query(
             QStringLiteral("SELECT DISTINCT Product.Pname FROM ShopStock INNER JOIN Product "
                            "ON ShopStock.Pid = Product.Pid WHERE UPPER(SUBSTR(Product.Pid, "
                            "1, ?)) = UPPER(?) AND ShopStock.StockStatus <> '0' "
                            "ORDER BY Product.Pname"),
             {int(prefix.size()), prefix});
         !r.eof();
         r.moveNext()) {
        names << r.field(0).toString();
    }
    return names;
}

// Stock status isn't looked at here, so ids without a status '1' line are returned too; listStock
// then finds nothing to add for them.
QStringList stockGoodsIds(Database &db, const QString &goodsName)
{
    QStringList ids;
    for (RecordSet r = goodsName.isEmpty()
             ? db.query(QStringLiteral("SELECT DISTINCT ShopStock.Pid FROM Product INNER JOIN "
                                       "ShopStock ON Product.Pid = ShopStock.Pid "
                                       "ORDER BY ShopStock.Pid"))
             : db.query(QStringLiteral("SELECT DISTINCT ShopStock.Pid FROM Product INNER JOIN "
                                       "ShopStock ON Product.Pid = ShopStock.Pid "
                                       "WHERE Product.Pname = ? ORDER BY ShopStock.Pid"),
                        {goodsName});
         !r.eof();
         r.moveNext())
        ids << r.field(0).toString();
    return ids;
}

// One query runs per id, which keeps the lines in the order of goodsIds. An id passed twice would
// be listed and totalled twice.
StockListing listStock(Database &db, const QStringList &goodsIds)
{
    StockListing out;
    for (const QString &pid : goodsIds) {
        for (kv::db::RecordSet r
             = db.query(QStringLiteral(
                            "SELECT Product.Modelno, ShopStock.QuantityonHand, "
                            "ShopStock.SoldQuantity, ShopStock.SalePrice FROM ShopStock INNER "
                            "JOIN Product ON ShopStock.Pid = Product.Pid WHERE ShopStock.Pid = ? "
                            "AND ShopStock.StockStatus = '1' ORDER BY ShopStock.SalePrice"),
                        {pid});
             !r.eof();
             r.moveNext()) {
            const std::int64_t onHand = r.field(1).toLongLong();
            const Money price = Money::fromVariant(r.field(3));
            // 3 on hand at 500.00 give a subtotal of 1500.00, and the totals grow by 3 and
            // 1500.00. The sold count is shown as stored and enters neither total.
            const Money sub = price * onHand;
            out.lines.push_back({r.field(0).toString(),
                                 QString::number(onHand),
                                 r.field(2).toString(),
                                 price.toPlainString(),
                                 amountText(sub)});
            out.quantity += onHand;
            out.amount += sub;
        }
    }
    return out;
}

// The type is tested before the name, so with both empty the user is asked for the type first.
// Each notice carries the name of the box it is about.
std::optional<kv::ui::Notice> checkSelection(const QString &goodsType, const QString &goodsName)
{
    if (goodsType.isEmpty())
        return kv::ui::Notice {QStringLiteral("Please select a goods type."), QString(),
                               kv::ui::Icon::Information, QStringLiteral("cmbpro_type")};
    if (goodsName.isEmpty())
        return kv::ui::Notice {QStringLiteral("Please select a product name."),
                               QStringLiteral("Produt Name"), kv::ui::Icon::Information,
                               QStringLiteral("cmbpro_name")};
    return std::nullopt;
}

// Stock subtotals go through here, while unit prices are written with toPlainString.
QString amountText(const Money &amount)
{
    return amount.format();
}

// ---------------------------------------------------------------- Sale tab

namespace {

struct BillTotals
{
    Money total;
    Money discount;
    // What the customer owed: a total of 1500.00 with a discount of 100.00 gives 1400.00.
    Money net() const { return total - discount; }
};

BillTotals totalsOf(Database &db, qint64 bill)
{
    const RecordSet r = db.query(
        QStringLiteral("SELECT TotalAmount, TotalDiscount FROM SaleAccount WHERE SBillNo = ?"),
        {bill});
    // A bill without a SaleAccount row gets default totals, so the caller can subtract without a
    // check of its own.
    if (r.eof())
        return {};
    return {Money::fromVariant(r.field(0)), Money::fromVariant(r.field(1))};
}

// The partner bill of an exchange: the replaced bill of a bill the exchange made, or the
// other way round. Null when no ChangeProduct row links it.
QVariant partnerOf(Database &db, qint64 bill, bool madeByExchange)
{
    // One value is wanted, so if several ChangeProduct rows name the bill, the ordering settles on
    // the lowest number.
    return db.scalar(madeByExchange
                         ? QStringLiteral("SELECT PrevBillNo FROM ChangeProduct WHERE CurBillNo = "
                                          "? ORDER BY PrevBillNo")
                         : QStringLiteral("SELECT CurBillNo FROM ChangeProduct WHERE PrevBillNo = "
                                          "? ORDER BY CurBillNo"),
                     {bill});
}

// The sale date of a bill's first item and the number of its items (every line, joined to
// nothing). A bill without items has no date.
struct BillItems
{
    QDate firstSaleDate;
    std::int64_t count = 0;
};

BillItems itemsOf(Database &db, const QVariant &bill)
{
    BillItems out;
    // A null bill means there is no partner; soldGoods recognises that by the count of 0.
    if (bill.isNull())
        return out;
    for (kv::db::RecordSet r
         = db.query(QStringLiteral("SELECT SaleDate FROM SaleDetail WHERE SBillno = ? ORDER BY "
                                   "Billno, Barcodenum"),
                    {bill});
         !r.eof();
         r.moveNext()) {
        // The post-increment counts every row but makes the test true for the first one alone.
        if (out.count++ == 0)
            out.firstSaleDate = r.field(0).toDate();
    }
    return out;
}

} // namespace

SoldGoods soldGoods(Database &db, const QDate &day, const QString &shopInitial)
{
    SoldGoods out;
    const RecordSet bills = db.query(QStringLiteral("SELECT SBillNo, Status FROM SaleAccount "
                                                    "WHERE SaleDate = ? ORDER BY SBillNo"),
                                     {day});
    // The left join keeps a line whose goods code has no Product row; its name and description are
    // then blank.
    const RecordSet wholesale = db.query(
        QStringLiteral("SELECT product_sales.invoice_no, product_sales.UnitPrice, "
                       "product_sales.invoice_qnty, Product.Pname, Product.Modelno FROM "
                       "product_sales LEFT JOIN Product ON Product.Pid = product_sales.pro_code "
                       "WHERE product_sales.invoice_date = ? ORDER BY product_sales.invoice_no"),
        {day});
    // Refused when both lists are empty; a day with nothing but wholesale lines is still listed.
    if (bills.eof() && wholesale.eof()) {
        out.refusal = kv::ui::Notice {QStringLiteral("Your selected date doesn't match with any "
                                                     "sale date."),
                                      QStringLiteral("Sale Date"), kv::ui::Icon::Information,
                                      QStringLiteral("txtgoodsdate")};
        return out;
    }

    // Items of a bill joined to their goods: one retail row each. Returns how many.
    const auto retailRows = [&](qint64 bill) {
        std::int64_t n = 0;
        // The inner join passes over items whose goods id has no Product row, so they reach
        // neither the rows nor the totals.
        for (kv::db::RecordSet r = db.query(
                 QStringLiteral("SELECT Product.Pname, Product.Modelno, SaleDetail.UnitPrice "
                                "FROM SaleDetail INNER JOIN Product ON SaleDetail.Pid = "
                                "Product.Pid WHERE SaleDetail.SBillno = ? ORDER BY "
                                "SaleDetail.Billno, SaleDetail.Barcodenum"),
                 {bill});
             !r.eof();
             r.moveNext()) {
            const Money price = Money::fromVariant(r.field(2));
            QString no = QString::number(bill);
            // Bill 42 of a shop with the initial K reads K0000042.
            out.rows.push_back({shopInitial + zunik_PadBillNumber(no),
                                r.field(0).toString(),
                                r.field(1).toString(),
                                price.toPlainString()});
            out.quantity += 1;
            out.amount += price;
            ++n;
        }
        return n;
    };
    // Uses the same join as retailRows, so it gives the number of rows that would be listed
    // without adding them.
    const auto joinedCount = [&](qint64 bill) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleDetail INNER JOIN Product ON "
                                        "SaleDetail.Pid = Product.Pid WHERE SaleDetail.SBillno = ?"),
                         {bill})
            .toLongLong();
    };

    for (RecordSet b = bills; !b.eof(); b.moveNext()) {
        const qint64 bill = b.field(0).toLongLong();
        // Status 1 is a plain bill and 2 one made by an exchange; whatever else is handled as a
        // bill that an exchange replaced. Text that isn't a number becomes 0 and lands in that
        // last group.
        const int status = b.field(1).toString().trimmed().toInt();
        if (status == 1) {
            retailRows(bill);
            continue;
        }
        const bool madeByExchange = status == 2;
        const QVariant partner = partnerOf(db, bill, madeByExchange);
        const BillItems partnerItems = itemsOf(db, partner);
        // Without a partner on file the bill stands for itself and is listed whole.
        const bool sameDay = partnerItems.count > 0 && partnerItems.firstSaleDate == day;
        // Beside the bill without partner items, two kinds are listed whole: an exchange bill
        // whose replaced bill is of this day, and a replaced bill whose exchange is of another
        // day. In the first case the replaced bill is skipped below, which keeps the day from
        // counting both.
        if (partnerItems.count == 0 || (madeByExchange && sameDay)
            || (!madeByExchange && !sameDay)) {
            retailRows(bill);
            continue;
        }
        if (!madeByExchange)
            continue; // the exchange bill of the same day stands in its place
        // An exchange of an earlier bill: only what it adds.
        const std::int64_t extra = joinedCount(bill) - partnerItems.count;
        // 3 items against 2 add 1, while 2 against 3 add nothing. No row is pushed for such a
        // bill, so the totals can be higher than the listed rows add up to.
        if (extra > 0)
            out.quantity += extra;
        const BillTotals prev = totalsOf(db, partner.toLongLong());
        const BillTotals cur = totalsOf(db, bill);
        // With a larger discount than before, the totals before discount are compared: going from
        // 1000.00 with none to 1500.00 less 100.00 adds 500.00. Otherwise the net difference
        // counts: from 1000.00 less 100.00 to 1500.00 less 50.00 adds 550.00. An equal or lower
        // net adds nothing.
        if (cur.net() > prev.net())
            out.amount += cur.discount > prev.discount ? cur.total - prev.total
                                                       : cur.net() - prev.net();
    }

    for (RecordSet w = wholesale; !w.eof(); w.moveNext()) {
        const Money price = Money::fromVariant(w.field(1));
        const std::int64_t qty = w.field(2).toLongLong();
        // A line gives one row whatever its quantity: 3 pieces at 200.00 show once at 200.00 but
        // add 3 and 600.00 to the totals.
        out.rows.push_back({w.field(0).toString(), w.field(3).toString(), w.field(4).toString(),
                            price.toPlainString()});
        out.quantity += qty;
        out.amount += price * qty;
    }
    return out;
}

} // namespace kv::stock
