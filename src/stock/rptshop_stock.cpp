// The stock goods report: the active stock lines of a range of goods ids with their pieces by
// status, and the value of the pieces in stock.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/shopprofile.h"

namespace kv::stock {

namespace {

// Lists stock lines by style, price and goods, with the number of pieces in different states, and
// closes with sums and a stock value. reportStart builds the query from the request and opens it
// as rows; fillRow looks up the goods, collects six counts in m_counts and adds to the stock
// value; addToTotals carries the counts and the value to the report footer. The index in m_counts
// ties these steps together, so the lists of control names in both row methods must follow its
// order.
class RptShopStock : public kv::designs::ListReport
{
public:
    explicit RptShopStock(const StockGoodsRequest &request)
        : ListReport(QStringLiteral("rptshop_stock"))
        , m_request(request)
    {
        auto &rh = kv::designs::startList(*this, {QStringLiteral("Stock Goods Information"), 15000, true}, SectionKind::ReportHeader);
        rh.addLabel(QStringLiteral("Label1"), {5000, 0, 5000, 400}, QStringLiteral("Stock Goods Information"));
        kv::designs::addHeadingPairs(rh,
                                     {{"Start Date :", "txtstart_date", 0, 450, 1200, 2400},
                                      {"End Date :", "txtend_date", 3800, 450, 1100, 2400}},
                                     {.valueFields = true});
        kv::designs::addHeadingPairs(rh, {{"Shop Name :", "lblexpoter_name", 7600, 450, 1200, 6000}});
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        // The returned x serves as the right end of both rules. The widths also fix the footer's
        // lefts below: In Qty. starts at 3000 + 1500 + 1100 + 800 + 1100 + 1000 = 8500, where
        // txtreceive_quantity stands. A changed width means changing those numbers by hand.
        const int x = kv::designs::addHeadsOverFields(h, 0, d, {
            {"Goods  Name", "txtproduct_name", 3000}, {"Style No", "txtstyleno", 1500},
            {"Design No", "txtmodel_no", 1100}, {"Size", "txtsize", 800}, {"Colour", "txtcolour", 1100},
            {"U. Price", "txtunit_price", 1000}, {"In Qty.", "lblrecv_quantity", 900},
            {"Sold Qty.", "lblsold_quantity", 1000}, {"Return", "txtreturn", 900},
            {"Reject", "txtreject", 900}, {"Lost", "txtlost", 800}, {"Stock ", "lblstock_quantity", 900}});
        h.addLine(QStringLiteral("Line1"), 0, 270, x, 270);
        kv::designs::addPageFooter(*this, {.right = 14250, .pageWidth = 450, .numberWidth = 450,
                                           .countWidth = 450});
        auto &rf = addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"));
        rf.addLine(QStringLiteral("Line2"), 0, 0, x, 0);
        rf.addLabel(QStringLiteral("Label32"), {3000, 60, 1500, 240}, QStringLiteral("Sub Total = "));
        for (auto [name, left, w] :
             {std::tuple {"txtcurrentbill", 5600, 1900}, {"txtreceive_quantity", 8500, 900},
              {"txtsold_quantity", 9400, 1000}, {"txttotalreturn", 10400, 900},
              {"txttotal_reject", 11300, 900}, {"txttotal_lost", 12200, 800},
              {"txttotal_quantity", 13000, 900}})
            rf.addField(QLatin1String(name), {left, 60, w, 240}, QStringLiteral("0"));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        field(QStringLiteral("txtstart_date")).setText(kv::designs::periodDate(m_request.start));
        field(QStringLiteral("txtend_date")).setText(kv::designs::periodDate(m_request.end));
        label(QStringLiteral("lblexpoter_name")).setCaption(kv::core::shopProfileText(QStringLiteral("Sname")));
        // The join needs a receipt with the same date, style and price, so a stock line without
        // one is not listed. Two colours or design numbers in the matching receipts give two rows.
        QString sql = QStringLiteral(
            "SELECT DISTINCT ShopStock.StyleNo, ShopStock.SalePrice, ShopStock.Pid, "
            "ReceiveProduct.DesignNo, ReceiveProduct.Colour FROM ShopStock INNER JOIN "
            "ReceiveProduct ON ShopStock.StockDate = ReceiveProduct.ReciveDate AND "
            "ShopStock.StyleNo = ReceiveProduct.StyleNo AND ShopStock.SalePrice = "
            "ReceiveProduct.Unitprice WHERE ShopStock.Pid BETWEEN ? AND ? AND "
            "ShopStock.StockStatus = '1'");
        QVariantList values {m_request.keyFrom, m_request.keyTo};
        // A start date equal to today turns the date filter off, and stock of whatever date is
        // listed, while the heading still prints both dates. The dates are appended after the two
        // ids because the values are bound in the order of the question marks.
        if (m_request.start != m_request.today) {
            sql += QStringLiteral(" AND ShopStock.StockDate BETWEEN ? AND ?");
            values << m_request.start << m_request.end;
        }
        rows = openRecordSet(sql + QStringLiteral(" ORDER BY ShopStock.StyleNo, ShopStock.SalePrice, "
                                                  "ShopStock.Pid, ReceiveProduct.DesignNo, "
                                                  "ReceiveProduct.Colour"),
                             values);
    }

    void fillRow(const Rows &row) override
    {
        const QString style = row.field(0).toString();
        const Money price = Money::fromVariant(row.field(1));
        // A Pid that Product does not hold leaves the name and size blank, and the row still
        // prints.
        const RecordSet product = openRecordSet(
            QStringLiteral("SELECT Pname, Pdiscription, Psize FROM Product WHERE Pid = ?"), {row.field(2)});
        field(QStringLiteral("txtproduct_name"))
            .setText(product.eof() ? QString()
                                   : product.field(0).toString() + QLatin1Char(' ') + product.field(1).toString());
        field(QStringLiteral("txtsize")).setText(product.eof() ? QString() : product.field(2).toString());
        field(QStringLiteral("txtstyleno")).setText(style);
        field(QStringLiteral("txtmodel_no")).setText(row.field(3).toString());
        field(QStringLiteral("txtcolour")).setText(row.field(4).toString());
        field(QStringLiteral("txtunit_price")).setText(price.toPlainString());
        // Received pieces come from the receipts of this style and price, with no limit on dates,
        // and the barcode counts below have none either.
        m_counts[0] = connection()
                          .scalar(QStringLiteral("SELECT SUM(Quantity) FROM ReceiveProduct WHERE "
                                                 "StyleNo = ? AND Unitprice = ?"),
                                  {style, price.toVariant()})
                          .toLongLong();
        // The grouped query returns no row for a status without pieces, so the previous row's
        // count would remain here if it were not cleared.
        for (int s = 1; s < 6; ++s)
            m_counts[s] = 0;
        for (kv::db::RecordSet r = connection().query(
                 QStringLiteral("SELECT Status, COUNT(Pid) FROM Barcode WHERE StyleNo = ? "
                                "AND Unitprice = ? GROUP BY Status"),
                 {style, price.toPlainString()});
             !r.eof();
             r.moveNext()) {
            const QString status = r.field(0).toString();
            // The place in the string gives the slot, shifted by one for the received quantity:
            // "0" goes to 1, "1" to 2 and "5", found at 4, to 5. The length test is needed because
            // indexOf also finds longer text: "12" is found at 1 and would otherwise overwrite the
            // pieces in stock.
            const int at = QStringLiteral("01235").indexOf(status);
            if (status.size() == 1 && at >= 0)
                m_counts[at + 1] = r.field(1).toLongLong();
        }
        // Follows the order of m_counts, not of the printed columns: reject comes before return
        // here, after it on the sheet.
        const char *cells[] = {"lblrecv_quantity", "lblsold_quantity", "lblstock_quantity",
                               "txtreject", "txtreturn", "txtlost"};
        for (int c = 0; c < 6; ++c)
            field(QLatin1String(cells[c])).setText(QString::number(m_counts[c]));
        // Slot 2 holds the pieces in stock, so 3 pieces at 450 add 1350. The price is made whole
        // before the multiplication. The value grows here and not in addToTotals, so a second
        // fillRow for the same record would add it twice.
        m_stockValue += price.toWholeBanker() * m_counts[2];
    }

    void addToTotals(const Rows &) override
    {
        // The same order as cells in fillRow, with stock third.
        const char *totals[] = {"txtreceive_quantity", "txtsold_quantity", "txttotal_quantity",
                                "txttotal_reject", "txttotalreturn", "txttotal_lost"};
        for (int c = 0; c < 6; ++c)
            addToWholeTotal(QLatin1String(totals[c]), m_counts[c]);
        field(QStringLiteral("txtcurrentbill")).setText(kv::designs::wholeWithCents(m_stockValue));
    }

private:
    StockGoodsRequest m_request;
    // In Qty., then the pieces sold "0", in stock "1", rejected "2", returned "3", lost "5".
    qint64 m_counts[6] = {};
    // A running sum over the rows in whole money units; addToTotals formats it again after each
    // row.
    qint64 m_stockValue = 0;
};

} // namespace

DesignPtr makeStockGoods(const StockGoodsRequest &request)
{
    return std::make_unique<RptShopStock>(request);
}

} // namespace kv::stock
