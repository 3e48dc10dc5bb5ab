// The daily sales report: every piece sold in a range, one row per piece, with the range's
// totals; exchanges counted by the exchange rule.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"
#include "exchangerule.h"

#include "core/shopprofile.h"

#include <optional>
#include <vector>

namespace kv::reports {

namespace {

// Lists sold pieces row by row and closes with the range's totals. reportStart resets the running
// state and opens the rows of dailySalesRowsQuery. detailFormat passes each row to the line rule,
// which adds to m_totals and decides whether the row is printed; hidden rows are skipped within
// the same call. When the rows run out, writeTotals copies the sums into the summary footer.
// Columns are read by position, so the query's select list and detailFormat have to change
// together.
class RptDailySales : public kv::designs::ListReport
{
public:
    RptDailySales(const QDate &start, const QDate &end)
        : ListReport(QStringLiteral("rptdailysales"))
        , m_start(start)
        , m_end(end)
    {
        // 12105 is the sum of the widths in kColumns and is repeated for the head box, the totals
        // frame and the page footer. A changed column width has to be carried into all of them.
        auto &h = kv::designs::startList(*this, {QStringLiteral(" Sales Goods Information"), 12105, true});
        h.addLabel(QStringLiteral("Label1"), {3000, 0, 6000, 400}, QStringLiteral("Daily Sales Information"))
            .setBold(true)
            .setAlignment(kv::report::Align::Center);
        h.addLabel(QStringLiteral("Label2"), {0, 500, 1300, 240}, QStringLiteral("Shop Name :"));
        h.addLabel(QStringLiteral("lblshop_name"), {1300, 500, 5000, 240});
        h.addLabel(QStringLiteral("Label3"), {9000, 450, 700, 240}, QStringLiteral("From :"));
        h.addLabel(QStringLiteral("lblstart_date"), {9700, 450, 2400, 240});
        h.addLabel(QStringLiteral("Label4"), {9000, 720, 700, 240}, QStringLiteral("To :"));
        h.addLabel(QStringLiteral("lblend_date"), {9700, 720, 2400, 240});
        h.addShape(QStringLiteral("Shape1"), {0, 1050, 12105, 300})
            .setBackColor(QColor(224, 224, 224))
            .setBackStyle(1);
        kv::designs::addRuledHeads(h, QStringLiteral("Head"), 1050, 300, kColumns);
        addSection(SectionKind::GroupHeader, QStringLiteral("GroupHeader1"));
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        kv::designs::addRuledFields(d, 270, kColumns);
        auto &s = addSection(SectionKind::GroupFooter, QStringLiteral("summary"));
        s.addShape(QStringLiteral("Frame1"), {0, 60, 12105, 640});
        int i = 0;
        // Three pairs across (x 0, 4000, 8000) and two rows down (y 120, 400). A pair ends at x +
        // 3800, which leaves 200 before the next one, and the lower row ends at 640, inside the
        // frame's bottom edge at 700.
        for (auto [caption, name, x, y] :
             {std::tuple {"Sub Total =", "txtsub_total", 0, 120}, {"Total Discount =", "txtdiscount", 4000, 120},
              {"Gross Amount =", "txtgross", 8000, 120}, {"Total Card =", "txtcard", 0, 400},
              {"Total Cash =", "txtcash", 4000, 400}, {"Total Quantity =", "txtquantity", 8000, 400}}) {
            s.addLabel(QStringLiteral("Sum%1").arg(i++), {x + 100, y, 1800, 240}, QLatin1String(caption));
            s.addField(QLatin1String(name), {x + 1900, y, 1900, 240}, QStringLiteral("0"));
        }
        kv::designs::addPageFooter(*this, kv::designs::ruledFooter(12105));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        m_lookup = std::make_unique<PeriodBillLookup>(connection(), m_start, m_end);
        // The rule is built on the lookup object, so the lookup has to exist first and has to be
        // replaced together with it.
        m_rule = std::make_unique<LineRule>(*m_lookup);
        // Totals and last bill are cleared here rather than in the constructor, so a second run
        // doesn't add to the first and its first row writes its bill texts afresh.
        m_totals = {};
        m_bill.reset();
        m_shopInitial = kv::core::shopProfileText(QStringLiteral("Sinitial"));
        m_cells.clear();
        // Looks the fields up by name once instead of for each row. detailFormat addresses them by
        // index, 0 for the bill number to 8 for the time, so this order must not change. Size and
        // Colour have no field name and are not filled.
        for (const char *name : {"txtbillno", "txtgoods_name", "txtstyle_no", "txtdesign_no", "txtunit_price",
                                 "txtunit_discount", "txtsale_type", "txtsale_date", "txtsale_time"})
            m_cells.push_back(&field(QLatin1String(name)));
        label(QStringLiteral("lblshop_name")).setCaption(kv::core::shopProfileText(QStringLiteral("Sname")));
        label(QStringLiteral("lblstart_date")).setCaption(kv::designs::periodDate(m_start));
        label(QStringLiteral("lblend_date")).setCaption(kv::designs::periodDate(m_end));
        rows = walkRows(dailySalesRowsQuery(), {m_start, m_end});
        if (rows.eof())
            emptyResult();
    }

    // Left empty because detailFormat is overridden as well and fills the cells itself, after the
    // rule has decided on the row.
    void fillRow(const Rows &) override { }

    void detailFormat() override
    {
        while (!rows.eof()) {
            // Takes number, payment type, status and day from columns 0, 1, 2 and 7, then unit
            // price and unit discount from 5 and 6.
            const SaleLine line {{rows.field(0).toLongLong(), rows.field(1).toString(),
                                  rows.field(2).toString(), rows.field(7).toDate()},
                                 Money::fromVariant(rows.field(5)),
                                 Money::fromVariant(rows.field(6))};
            // Has to run exactly once for each row, and before the test for hidden ones, because
            // this call is what feeds m_totals.
            const LineOutcome o = m_rule->handle(line, m_totals);
            if (!o.shown) {
                rows.moveNext();
                continue;
            }
            // A bill's pieces come one after another: its number, day and time are written
            // out once for all of them, a day once for all its bills.
            if (!m_bill || *m_bill != line.bill.number) {
                m_bill = line.bill.number;
                m_billText = printedBillNumber(m_shopInitial, rows.field(0));
                // The null test makes the first row write its date even if that date equals the
                // initial, invalid m_day.
                if (m_dateText.isNull() || m_day != line.bill.saleDate) {
                    m_day = line.bill.saleDate;
                    m_dateText = kv::designs::bodyDate(m_day);
                }
                m_timeText = kv::designs::storedTimeText(rows.field(8));
            }
            m_cells[0]->setText(m_billText);
            m_cells[1]->setText(rows.field(3).toString() + QLatin1Char(' ') + rows.field(4).toString());
            m_cells[2]->setText(rows.field(9).toString());
            m_cells[3]->setText(rows.field(10).toString());
            m_cells[4]->setText(m_prices.text(line.unitPrice));
            // A null discount prints as a plain 0; a stored one is printed as a money amount.
            m_cells[5]->setText(rows.field(6).isNull() ? QStringLiteral("0") : line.unitDiscount.toPlainString());
            m_cells[6]->setText(o.saleType);
            m_cells[7]->setText(m_dateText);
            m_cells[8]->setText(m_timeText);
            // The section is reused from row to row, so the colour is set for each printed row;
            // otherwise the one before would carry over.
            detail().setBackColor(saleTypeColour(o.saleType));
            // The cells already hold copies of the values, so the row can be left now, and the
            // next call starts on an unread one.
            rows.moveNext();
            detail().emitSection();
            return;
        }
        writeTotals(); // the band ends: the summary under it shows the totals
    }

private:
    // Runs once the rows are used up. Until then the summary fields hold the 0 they were created
    // with.
    void writeTotals()
    {
        field(QStringLiteral("txtsub_total")).setText(m_totals.subTotal.toPlainString());
        field(QStringLiteral("txtdiscount")).setText(m_totals.discount.toPlainString());
        field(QStringLiteral("txtgross")).setText(m_totals.gross().toPlainString());
        field(QStringLiteral("txtcard")).setText(m_totals.card.toPlainString());
        field(QStringLiteral("txtcash")).setText(m_totals.cash.toPlainString());
        field(QStringLiteral("txtquantity")).setText(QString::number(m_totals.quantity));
    }

    // clang-format off
    static inline const std::vector<kv::designs::ListColumn> kColumns {
        {"Bill Number", "txtbillno",        1200},
        {"Goods Name",  "txtgoods_name",    2300},
        {"Style No.",   "txtstyle_no",      1300},
        {"Design No.",  "txtdesign_no",     1000},
        {"Size",        "",                 600},
        {"Colour",      "",                 700},
        {"Unit Price",  "txtunit_price",    1000, kv::report::Align::Right},
        {" U. Dis.",    "txtunit_discount", 800,  kv::report::Align::Right},
        {"Sale Type",   "txtsale_type",     900},
        {"Sale Date",   "txtsale_date",     1100},
        {"Sale Time",   "txtsale_time",     1205}};
    // clang-format on

    QDate m_start;
    QDate m_end;
    std::unique_ptr<PeriodBillLookup> m_lookup;
    // Declared after m_lookup and so destroyed before it, which matters because the rule is built
    // on that object.
    std::unique_ptr<LineRule> m_rule;
    LineTotals m_totals;
    // The row's cells, in the column order.
    std::vector<kv::report::Field *> m_cells;
    QString m_shopInitial;
    std::optional<qint64> m_bill; // the bill of the row before
    QString m_billText;
    QDate m_day; // of m_dateText
    QString m_dateText;
    QString m_timeText;
    kv::designs::PriceTexts m_prices;
};

} // namespace

// Barcode.Billno and Barcode.Barcodenum are not read by the report, but they keep DISTINCT from
// merging two pieces of one bill with equal goods, style and price. The inner joins drop a sale
// line that has no matching product or barcode. The two placeholders are the first and last day,
// both included.
QString dailySalesRowsQuery()
{
    return QStringLiteral(
        "SELECT DISTINCT SaleAccount.SBillNo, SaleAccount.PaymentType, SaleAccount.Status, "
        "Product.Pname, Product.Pdiscription, SaleDetail.UnitPrice, SaleDetail.UnitDiscount, "
        "SaleAccount.SaleDate, SaleAccount.SaleTime, Barcode.StyleNo, Barcode.DesignNo, "
        "Barcode.Billno, Barcode.Barcodenum FROM ((SaleAccount INNER JOIN SaleDetail ON "
        "SaleAccount.SBillNo = SaleDetail.SBillno) INNER JOIN Product ON SaleDetail.Pid = "
        "Product.Pid) INNER JOIN Barcode ON (SaleDetail.Barcodenum = Barcode.Barcodenum) "
        "AND (SaleDetail.Billno = Barcode.Billno) WHERE SaleAccount.SaleDate BETWEEN ? AND ? "
        "ORDER BY SaleAccount.SaleDate, SaleAccount.SBillNo, Barcode.Billno, Barcode.Barcodenum");
}

DesignPtr makeDailySales(const QDate &start, const QDate &end)
{
    return std::make_unique<RptDailySales>(start, end);
}

} // namespace kv::reports
