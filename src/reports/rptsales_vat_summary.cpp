// The sales VAT summary: one row per sale date with the day book's figures of that day and
// the VAT on its net amount, closed by a grand-total line. "Save" writes a PDF file.

#include "billlist.h"

#include "designs/printedforms.h"

#include "core/daysales.h"
#include "core/session.h"

#include <algorithm>
#include <map>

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
        rows = walkRows(QStringLiteral("SELECT DISTINCT SaleDate FROM SaleAccount WHERE SaleDate "
                                       "BETWEEN ? AND ? ORDER BY SaleDate"),
                        {m_start, m_end});
        m_serial = 1;
        m_readFrom = m_readTo = QDate();
        m_sales.clear();
        m_items.clear();
        fillVatHeading(*this);
        // An empty range still opens, without rows.
    }

    void fillRow(const Rows &) override { }

    void detailFormat() override
    {
        if (rows.eof())
            return;
        const QDate day = rows.field(0).toDate();
        if (!(day >= m_readFrom && day <= m_readTo))
            readStretch(day);
        const auto sold = m_sales.find(day);
        const kv::core::DayFigures f = sold == m_sales.end() ? kv::core::DayFigures() : sold->second;
        const auto counted = m_items.find(day);
        const kv::core::DayItems items = counted == m_items.end() ? kv::core::DayItems() : counted->second;
        // As the day's own count leaves it.
        gLastExchangeBill = items.lastExchangeBill;
        const qint64 quantity = items.items;
        const Money net = f.total - f.discount;
        const Money vat = net * m_vatRate;
        field(QStringLiteral("lblsale_date")).setText(QString::number(m_serial) + QLatin1Char('.'));
        field(QStringLiteral("txtproduct_name")).setText(kv::designs::bodyDate(day));
        field(QStringLiteral("txtgross_amount")).setText(f.total.toPlainString());
        field(QStringLiteral("txtdiscount")).setText(f.discount.toPlainString());
        field(QStringLiteral("txtquantity")).setText(QString::number(quantity));
        field(QStringLiteral("txtnet_amount")).setText(net.toPlainString());
        field(QStringLiteral("txtvat_amount")).setText(vat.toPlainString());
        addToWholeTotal(QStringLiteral("totalquantity"), quantity);
        addToTotal(QStringLiteral("txtgrand_total"), f.total);
        addToTotal(QStringLiteral("txttotal_dis"), f.discount);
        addToTotal(QStringLiteral("txtnet_val"), net);
        addToTotal(QStringLiteral("txttotal_vat"), vat);
        ++m_serial;
        rows.moveNext();
        if (rows.eof())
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
    // The day figures and items of a stretch of days from the given one, read together.
    void readStretch(const QDate &day)
    {
        m_readFrom = day;
        m_readTo = std::min(day.addDays(kStretchDays - 1), m_end);
        if (m_readTo < m_readFrom)
            m_readTo = m_readFrom;
        m_sales = kv::core::computeDaySalesRange(connection(), m_readFrom, m_readTo);
        m_items = kv::core::countItemsSoldRange(connection(), m_readFrom, m_readTo);
    }

    // A month at a time: the first page does not wait for the whole period.
    static constexpr int kStretchDays = 31;

    QDate m_start;
    QDate m_end;
    Money m_vatRate;
    int m_serial = 1;
    QDate m_readFrom;
    QDate m_readTo;
    std::map<QDate, kv::core::DayFigures> m_sales;
    std::map<QDate, kv::core::DayItems> m_items;
};

} // namespace

DesignPtr makeSalesVatSummary(const QDate &start, const QDate &end, const Money &vatRate)
{
    return std::make_unique<RptSalesVatSummary>(start, end, vatRate);
}

} // namespace kv::reports
