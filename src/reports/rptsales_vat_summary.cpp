// The sales VAT summary: one row per sale date with the day's figures as every reader gives
// them (a closed day's as its close stored them) and the VAT on its net amount, closed by a
// grand-total line. Every day with a sale bill is listed, and every other day whose figures
// count anything (an invoice, a customer's payment, a re-save or return of an invoice of
// another day), so that the period's totals are the sum of its days'. "Save" writes a PDF file.

#include "billlist.h"

#include "designs/printedforms.h"

#include "core/daysummary.h"
#include "core/session.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace kv::reports {

namespace {

class RptSalesVatSummary : public kv::designs::ListReport
{
public:
    RptSalesVatSummary(const QDate &start, const QDate &end, const Money &vatRate)
        : ListReport(QStringLiteral("rptsales_vat_summary"))
        , m_start(start)
        , m_end(end)
        , m_vatRate(vatRate)
    {
        auto &h = addVatHeading(*this, QStringLiteral("Sales Vat Summary"), 10800, 500);
        // clang-format off
        const std::vector<kv::designs::ListColumn> columns {
            {"SL",          "lblsale_date",    600},
            {"Sale Date",   "txtproduct_name", 1500},
            {"Gross Total", "txtgross_amount", 1800, kv::report::Align::Right},
            {"Quantity",    "txtquantity",     1200, kv::report::Align::Right},
            {"Total Dis.",  "txtdiscount",     1700, kv::report::Align::Right},
            {"Net Amount",  "txtnet_amount",   1900, kv::report::Align::Right},
            {"Vat Amount",  "txtvat_amount",   2100, kv::report::Align::Right}};
        // clang-format on
        kv::designs::addRuledHeads(h, QStringLiteral("Head"), 1300, 300, columns);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        kv::designs::addRuledFields(d, 270, columns);
        d.addLabel(QStringLiteral("lblsub_total"), {0, 330, 2100, 240}, QStringLiteral("Grand Total ="))
            .setVisible(false);
        int x = 2100;
        for (auto [name, w] : {std::pair {"txtgrand_total", 1800}, {"totalquantity", 1200}, {"txttotal_dis", 1700},
                               {"txtnet_val", 1900}, {"txttotal_vat", 2100}}) {
            d.addField(QLatin1String(name), {x + 30, 330, w - 60, 240}, QStringLiteral("0")).setVisible(false);
            x += w;
        }
        for (const char *name : {"txtgrand_total", "totalquantity", "txttotal_dis", "txtnet_val", "txttotal_vat"})
            field(QLatin1String(name)).setAlignment(kv::report::Align::Right);
        kv::designs::addPageFooter(*this, kv::designs::ruledFooter(10800));
    }

protected:
    void reportStart() override
    {
        for (int tool : {0, 2, 3, 4})
            switchOffToolB(tool);
        toolbar().insertTool(3, QStringLiteral("Save"));
        label(QStringLiteral("lblstart_date")).setCaption(kv::designs::longEnglishDate(m_start));
        label(QStringLiteral("lblend_date")).setCaption(kv::designs::longEnglishDate(m_end));
        m_serial = 1;
        m_readTo = QDate();
        m_days.clear();
        m_at = 0;
        m_figures.clear();
        fillVatHeading(*this);
        // An empty range still opens, without rows.
    }

    void fillRow(const Rows &) override { }

    void detailFormat() override
    {
        if (!dayLeft())
            return;
        const QDate day = m_days[m_at];
        const auto found = m_figures.find(day);
        const kv::core::DaySummary f
            = found == m_figures.end() ? kv::core::DaySummary() : found->second;
        const qint64 quantity = f.quantity;
        const Money net = f.totalSale - f.discount;
        const Money vat = net * m_vatRate;
        field(QStringLiteral("lblsale_date")).setText(QString::number(m_serial) + QLatin1Char('.'));
        field(QStringLiteral("txtproduct_name")).setText(kv::designs::bodyDate(day));
        field(QStringLiteral("txtgross_amount")).setText(f.totalSale.toPlainString());
        field(QStringLiteral("txtdiscount")).setText(f.discount.toPlainString());
        field(QStringLiteral("txtquantity")).setText(QString::number(quantity));
        field(QStringLiteral("txtnet_amount")).setText(net.toPlainString());
        field(QStringLiteral("txtvat_amount")).setText(vat.toPlainString());
        addToWholeTotal(QStringLiteral("totalquantity"), quantity);
        addToTotal(QStringLiteral("txtgrand_total"), f.totalSale);
        addToTotal(QStringLiteral("txttotal_dis"), f.discount);
        addToTotal(QStringLiteral("txtnet_val"), net);
        addToTotal(QStringLiteral("txttotal_vat"), vat);
        ++m_serial;
        ++m_at;
        if (!dayLeft())
            for (const char *name : {"lblsub_total", "txtgrand_total", "totalquantity", "txttotal_dis",
                                     "txtnet_val", "txttotal_vat"})
                control(QLatin1String(name)).setVisible(true);
        detail().emitSection();
    }

    void pageFooterFormat() override { fillPrintedOn(); }

    void toolbarClick(kv::report::ReportTool &tool) override
    {
        if (tool.caption() == QLatin1String("Save"))
            saveVatPdf(*this, m_start);
    }

private:
    // Whether a day is left to list, the next stretch read when the one at hand is through.
    bool dayLeft()
    {
        while (m_at >= m_days.size()) {
            const QDate from = m_readTo.isValid() ? m_readTo.addDays(1) : m_start;
            if (from > m_end)
                return false;
            readStretch(from);
        }
        return true;
    }

    // The days of a stretch from the given one and their figures, read together: the days with
    // a sale bill and the days whose figures count anything.
    void readStretch(const QDate &from)
    {
        m_readTo = std::min(from.addDays(kStretchDays - 1), m_end);
        m_figures = kv::core::daySummaries(connection(), from, m_readTo,
                                           kv::core::openingDay(connection()),
                                           kv::core::SummaryParts::Sales);
        std::set<QDate> days;
        for (kv::db::RecordSet rs = connection().query(
                 QStringLiteral("SELECT DISTINCT SaleDate FROM SaleAccount WHERE SaleDate "
                                "BETWEEN ? AND ?"),
                 {from, m_readTo});
             !rs.eof(); rs.moveNext())
            days.insert(rs.field(0).toDate());
        for (const auto &[day, f] : m_figures)
            if (!f.totalSale.isZero() || !f.discount.isZero() || f.quantity != 0)
                days.insert(day);
        m_days.assign(days.begin(), days.end());
        m_at = 0;
    }

    // A month at a time: the first page does not wait for the whole period.
    static constexpr int kStretchDays = 31;

    QDate m_start;
    QDate m_end;
    Money m_vatRate;
    int m_serial = 1;
    QDate m_readTo; // the last day read
    std::vector<QDate> m_days; // the stretch's days to list
    size_t m_at = 0;
    std::map<QDate, kv::core::DaySummary> m_figures;
};

} // namespace

DesignPtr makeSalesVatSummary(const QDate &start, const QDate &end, const Money &vatRate)
{
    return std::make_unique<RptSalesVatSummary>(start, end, vatRate);
}

} // namespace kv::reports
