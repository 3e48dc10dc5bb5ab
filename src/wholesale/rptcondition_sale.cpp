// The booked condition sales: one ruled row per condition booked in the range with its
// customer, transport, booking and delivery particulars and the invoice's open amount (its
// net amount less its settled part); "Sub Total =" with their sum under the last row.

#include "rptcondition_sale.h"

#include "designs/printedforms.h"

#include "accounts.h"

#include "core/session.h"

namespace kv::wholesale {

namespace {

// The controls of the sum's line, listed once because they change together: the constructor hides
// them and finishTotals shows them again.
const char *const TotalsLine[] = {"lblsub_total", "txtgross"};

// The constructor lays out the page, reportStart fills in the range and opens the query, fillRow
// writes one booking, and addToTotals adds what fillRow left in m_open. The steps find their
// controls by name, so a control renamed in the constructor must be renamed in each step that
// looks it up.
class RptConditionSales : public kv::designs::ListReport
{
public:
    RptConditionSales(const QDate &start, const QDate &end)
        : ListReport(QStringLiteral("rptcondition_sale"))
        , m_start(start)
        , m_end(end)
    {
        setTitle(QStringLiteral("Condition Sale Infrormation"));
        setPrintWidth(15120);
        pageSetup().orientation = QPageLayout::Landscape;
        pageSetup().leftMargin = pageSetup().rightMargin = 720;
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("lbltitle"),
                   {0, 0, 9000, 400},
                   QStringLiteral("Condition Sale Infrormation"))
            .setBold(true);
        h.addLabel(QStringLiteral("Label2"), {9500, 0, 700, 240}, QStringLiteral("From :"));
        h.addLabel(QStringLiteral("lblstart_date"), {10200, 0, 2000, 240});
        h.addLabel(QStringLiteral("Label3"), {12300, 0, 500, 240}, QStringLiteral("To :"));
        h.addLabel(QStringLiteral("lblend_date"), {12800, 0, 2300, 240});
        h.addShape(QStringLiteral("Shape1"), {0, 480, 15120, 300})
            .setBackColor(QColor(0xE0, 0xE0, 0xE0))
            .setBackStyle(1);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        struct Col
        {
            const char *head;
            const char *cell;
            int width;
        };
        // The widths add up to 15120, the print width and the width of the grey heading bar, so a
        // column made wider needs another made narrower by as much.
        const Col cols[] = {{"Reference", "txtbillno", 1200},
                            {"Customer  Code", "lblcus_code", 1500},
                            {"Invoice No.", "lblinv_no", 1300},
                            {"Customer Name", "lblcus_name", 2300},
                            {"Transport Name", "txttransport_name", 1800},
                            {"Booking From", "txtbooking_from", 1500},
                            {"Delivary From", "txtdelivery_from", 1500},
                            {"Booking By", "txtbooking_by", 1500},
                            {"Inv. Amount", "txtinvoice_amount", 1200},
                            {"Delivary Date", "txtdelivary_date", 1320}};
        int x = 0, n = 0;
        for (const Col &c : cols) {
            // The number is raised here, before the rules below use it, so a heading and the rule
            // at its left share it: lblhead2 goes with HeadRule2 and RowRule2.
            h.addLabel(QStringLiteral("lblhead%1").arg(++n),
                       {x, 510, c.width, 240},
                       QLatin1String(c.head));
            d.addField(QLatin1String(c.cell), {x, 0, c.width, 270});
            // Each rule stands at the left edge of its column, so the first column, at 0, gets
            // none.
            if (x > 0) {
                h.addLine(QStringLiteral("HeadRule%1").arg(n), x, 480, x, 780);
                d.addLine(QStringLiteral("RowRule%1").arg(n), x, 0, x, 270);
            }
            x += c.width;
        }
        d.addLine(QStringLiteral("RowLine"), 0, 270, x, 270);
        // The loop treats all columns alike, so the amount is set to the right afterwards, once
        // its field exists.
        field(QStringLiteral("txtinvoice_amount")).setAlignment(kv::report::Align::Right);
        // The first seven columns end at 11100 and the eighth at 12600, so the caption fills the
        // Booking By column and the sum stands exactly under Inv. Amount.
        d.addLabel(
            QStringLiteral("lblsub_total"), {11100, 330, 1500, 240}, QStringLiteral("Sub Total ="));
        // The starting "0" is what the sum shows if no row was added to it.
        d.addField(QStringLiteral("txtgross"), {12600, 330, 1200, 240}, QStringLiteral("0"))
            .setAlignment(kv::report::Align::Right);
        // Both belong to the Detail section, below the line at 270, so left visible they would
        // show from the first row on.
        for (const char *name : TotalsLine)
            control(QLatin1String(name)).setVisible(false);
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        label(QStringLiteral("lblstart_date")).setCaption(kv::designs::periodDate(m_start));
        label(QStringLiteral("lblend_date")).setCaption(kv::designs::periodDate(m_end));
        // BETWEEN takes in both end dates. The inner join leaves out a sale whose customer code
        // has no customer_info row. fillRow reads the columns by position, so their order here
        // must stay as it is there.
        rows = openRecordSet(
            QStringLiteral("SELECT SaleCondition.ConditionNo, SaleCondition.cus_code, "
                           "SaleCondition.invoice_no, customer_info.cus_name, "
                           "SaleCondition.Transpoter, SaleCondition.BookingFrom, "
                           "SaleCondition.DelivaryFrom, SaleCondition.BookingBy, "
                           "SaleCondition.Delivarydate FROM customer_info INNER JOIN "
                           "SaleCondition ON customer_info.cus_code = SaleCondition.cus_code "
                           "WHERE SaleCondition.BookingDate BETWEEN ? AND ? AND "
                           "SaleCondition.Status = ? ORDER BY SaleCondition.BookingDate, "
                           "SaleCondition.invoice_no"),
            {m_start, m_end, QStringLiteral("1")});
    }

    void fillRow(const Rows &row) override
    {
        // Same order as the first eight selected columns: cell 0 takes ConditionNo and cell 7
        // BookingBy. Column 8, the delivery date, is written apart because it needs formatting.
        const char *cells[] = {"txtbillno",
                               "lblcus_code",
                               "lblinv_no",
                               "lblcus_name",
                               "txttransport_name",
                               "txtbooking_from",
                               "txtdelivery_from",
                               "txtbooking_by"};
        for (int c = 0; c < 8; ++c)
            field(QLatin1String(cells[c])).setText(row.field(c).toString());
        const QString invoice = row.field(2).toString();
        // The amount is not in the query: it is worked out for each row from the invoice number,
        // with the session's VAT rate given to both calls so that the two parts agree.
        m_open = invoiceNetAmount(connection(), invoice, gVatRate)
            - invoiceDue(connection(), invoice, gVatRate);
        field(QStringLiteral("txtinvoice_amount")).setText(m_open.toPlainString());
        field(QStringLiteral("txtdelivary_date"))
            .setText(kv::designs::bodyDate(row.field(8).toDate()));
    }

    void addToTotals(const Rows &) override
    {
        // Uses the amount fillRow has just worked out, so fillRow must have run for the same row
        // first. The field is rewritten after each addition and so holds the running sum.
        m_sum += m_open;
        field(QStringLiteral("txtgross")).setText(m_sum.toPlainString());
    }

    void finishTotals() override
    {
        for (const char *name : TotalsLine)
            control(QLatin1String(name)).setVisible(true);
    }

private:
    QDate m_start;
    QDate m_end;
    // The open amount of the row being written, handed from fillRow to addToTotals so that it is
    // not worked out twice.
    Money m_open;
    Money m_sum;
};

} // namespace

// Callers get the report through its base type; the class itself stays private to this source.
std::unique_ptr<kv::report::Report> makeConditionSales(const QDate &start, const QDate &end)
{
    return std::make_unique<RptConditionSales>(start, end);
}

} // namespace kv::wholesale
