// The sales VAT report: one row per bill with the VAT on its net amount, closed by a sub-total
// line; exchanges counted per bill by the exchange rule. "Save" writes a PDF file.

#include "billlist.h"

#include "designs/printedforms.h"

#include "core/shopprofile.h"

#include <vector>

namespace kv::reports {

namespace {

// Each bill passes through m_rule, which says in separate flags whether it counts and whether it
// shows, so a bill can enter the sums without a row, or have a row without entering the sums.
// reportStart must have run before handleBill, because the cells, the lookup and the rule are made
// there. The eight row names given to the base class, the columns vector and m_cells name the same
// fields and have to change together.
class RptSalesVat : public BillListReport
{
public:
    RptSalesVat(const QDate &start, const QDate &end, const Money &vatRate)
        : BillListReport(QStringLiteral("rptsales_vat"),
                         {"lblsale_date", "txtsaletime", "txtsale_type", "lblbillno", "txttotal_amount",
                          "txttotal_dis", "txtnet_amount", "txtvat_amount"},
                         {"lblsub_total", "total_amount", "total_discount", "gross_amount", "txttotal_vat"})
        , m_start(start)
        , m_end(end)
        , m_vatRate(vatRate)
    {
        auto &h = addVatHeading(*this, QStringLiteral("Sales Vat Information"), 10410, 720);
        // clang-format off
        const std::vector<kv::designs::ListColumn> columns {
            {"Sale Date",    "lblsale_date",    1200},
            {"Sale Time",    "txtsaletime",     1500},
            {"Sale Type",    "txtsale_type",    1100},
            {"Bill No.",     "lblbillno",       1400},
            {"Total Amount", "txttotal_amount", 1300, kv::report::Align::Right},
            {"Total Dis.",   "txttotal_dis",    1100, kv::report::Align::Right},
            {"Net Amount",   "txtnet_amount",   1300, kv::report::Align::Right},
            {"Vat Amount",   "txtvat_amount",   1510, kv::report::Align::Right}};
        // clang-format on
        kv::designs::addRuledHeads(h, QStringLiteral("Head"), 1300, 300, columns);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        // The second text of each column becomes the name of its field, which is how reportStart
        // finds the cells again.
        kv::designs::addRuledFields(d, 270, columns);
        // The closing line lies lower in the same Detail section as the row's cells, so its label
        // and sums start hidden and do not print under ordinary rows.
        d.addLabel(QStringLiteral("lblsub_total"), {3830, 330, 1340, 240}, QStringLiteral("Sub Total ="))
            .setVisible(false);
        // 5200 is the left edge of the Total Amount column: 1200 + 1500 + 1100 + 1400 for the four
        // columns before it. The widths below repeat those of the last four columns, so a changed
        // column width must be changed here too.
        int x = 5200;
        for (auto [name, w] : {std::pair {"total_amount", 1300}, {"total_discount", 1100}, {"gross_amount", 1300},
                               {"txttotal_vat", 1510}}) {
            // Each sum is inset by 30 on both sides of its column: the first one starts at 5230
            // and is 1240 wide, and the next column begins at 6500.
            d.addField(QLatin1String(name), {x + 30, 330, w - 60, 240}, QStringLiteral("0")).setVisible(false);
            x += w;
        }
        for (const char *name : {"total_amount", "total_discount", "gross_amount", "txttotal_vat"})
            field(QLatin1String(name)).setAlignment(kv::report::Align::Right);
        kv::designs::addPageFooter(*this, kv::designs::ruledFooter(10410));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        for (int tool : {2, 3, 4})
            switchOffToolB(tool);
        // toolbarClick knows this tool by its caption, so the text here and the one compared there
        // must stay equal.
        toolbar().insertTool(3, QStringLiteral("Save"));
        fillVatHeading(*this);
        label(QStringLiteral("lblstart_date")).setCaption(kv::designs::periodDate(m_start));
        label(QStringLiteral("lblend_date")).setCaption(kv::designs::periodDate(m_end));
        m_shopInitial = kv::core::shopProfileText(QStringLiteral("Sinitial"));
        // Sums and cells start afresh, so a report started again neither adds to the old sums nor
        // appends a second set of cells.
        m_totals = {};
        m_cells.clear();
        // The fields are looked up by name once here, and handleBill then reaches them by
        // position. The order of this list is therefore the meaning of the indexes 0 to 7.
        for (const char *name : {"lblsale_date", "txtsaletime", "txtsale_type", "lblbillno", "txttotal_amount",
                                 "txttotal_dis", "txtnet_amount", "txtvat_amount"})
            m_cells.push_back(&field(QLatin1String(name)));
        // The lookup comes first because the rule is built on it.
        m_lookup = std::make_unique<PeriodBillLookup>(connection(), m_start, m_end);
        m_rule = std::make_unique<VatBillRule>(*m_lookup);
        // Both end days belong to the period, as BETWEEN includes its bounds.
        openBills(QStringLiteral("SELECT SBillNo, PaymentType, Status, TotalAmount, TotalDiscount, "
                                 "GrossAmount, SaleDate, SaleTime FROM SaleAccount WHERE SaleDate "
                                 "BETWEEN ? AND ?"),
                  {m_start, m_end});
        // Without bills there is no number range to hand to the lookup, so the start ends here.
        if (noBills()) {
            emptyResult();
            return;
        }
        // The bills come by number, not by day, and are all read before the first page: the
        // period's exchanges are read in one go too.
        if (const BillsByNumber *bills = heldBills())
            m_lookup->setPeriodBills(bills->count(), bills->leastNumber(), bills->greatestNumber());
        m_lookup->reach(m_end);
    }

    // Judges one bill, adds it to the sums and fills its row; the result tells whether the bill
    // has a row to print.
    bool handleBill(const AccountRow &row) override
    {
        const BillOutcome o = m_rule->handle(row);
        // The rate is multiplied in as it stands, so it has to be a fraction: 0.05 on a net amount
        // of 200 gives 10. The outcome's gross is the figure printed under Net Amount.
        const Money vat = o.gross * m_vatRate;
        // This stands before the test of o.shown, so that a counted bill without a row still
        // reaches the sums.
        if (o.counted) {
            m_totals.amount += o.amount;
            m_totals.discount += o.discount;
            m_totals.gross += o.gross;
            // The total adds up the bills' own VAT amounts instead of applying the rate to the
            // summed net, so it agrees with the amounts worked out per bill.
            m_totals.vat += vat;
        }
        if (!o.shown)
            return false;
        // The day's text is made anew only when the date changes from the last shown row. The null
        // test covers the first row, when no text exists yet.
        if (row.bill.saleDate != m_shownDay || m_shownDayText.isNull()) {
            m_shownDay = row.bill.saleDate;
            m_shownDayText = kv::designs::bodyDate(m_shownDay);
        }
        m_cells[0]->setText(m_shownDayText);
        m_cells[1]->setText(billTime());
        m_cells[2]->setText(o.saleType);
        m_cells[3]->setText(printedBillNumber(m_shopInitial, billNumber()));
        m_cells[4]->setText(m_amounts.text(o.amount));
        m_cells[5]->setText(m_amounts.text(o.discount));
        m_cells[6]->setText(m_amounts.text(o.gross));
        m_cells[7]->setText(m_amounts.text(vat));
        // The section is reused from row to row, so the colour is set for each shown bill;
        // otherwise the previous row's colour would remain.
        detail().setBackColor(saleTypeColour(o.saleType));
        return true;
    }

    void closing() override
    {
        // The sums are kept as Money and turned into text here, once the bills have been added.
        field(QStringLiteral("total_amount")).setText(m_totals.amount.toPlainString());
        field(QStringLiteral("total_discount")).setText(m_totals.discount.toPlainString());
        field(QStringLiteral("gross_amount")).setText(m_totals.gross.toPlainString());
        field(QStringLiteral("txttotal_vat")).setText(m_totals.vat.toPlainString());
    }

    void toolbarClick(kv::report::ReportTool &tool) override
    {
        if (tool.caption() == QLatin1String("Save"))
            saveVatPdf(*this, m_start);
    }

private:
    QDate m_start;
    QDate m_end;
    Money m_vatRate;
    std::unique_ptr<PeriodBillLookup> m_lookup;
    // Declared after m_lookup, so it is destroyed before the lookup it was built on.
    std::unique_ptr<VatBillRule> m_rule;
    // The closing line's sums, written when it shows.
    struct
    {
        Money amount, discount, gross, vat;
    } m_totals;
    // The row's cells, in the column order.
    std::vector<kv::report::Field *> m_cells;
    QString m_shopInitial;
    kv::designs::PlainAmountTexts m_amounts;
    QDate m_shownDay;
    QString m_shownDayText;
};

} // namespace

DesignPtr makeSalesVat(const QDate &start, const QDate &end, const Money &vatRate)
{
    return std::make_unique<RptSalesVat>(start, end, vatRate);
}

} // namespace kv::reports
