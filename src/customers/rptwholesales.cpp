// The wholesale sales: every wholesale invoice line of a period by invoice date and number,
// with goods, style, quantity, unit price and discount, the invoice's sale type, the line's
// sub total and the sale date, and under the last line the totals. A period without lines
// opens nothing.

#include "customerreports.h"

#include "designs.h"
#include "designs/printedforms.h"

#include "core/paymentkind.h"

namespace kv::customers {

namespace {

// The three colour channels are equal, a light grey, so the byte order of a Windows colour makes
// no difference here.
const QColor kCardSale = kv::report::winColor(0xC0C0C0);

// fillRow leaves quantity, price and discount of the line in members, and addToTotals works from
// them, so the two must run in that order for each row, as ListReport::detailFormat does.
class RptWholesales : public kv::designs::ListReport
{
public:
    explicit RptWholesales(const WholesalePeriod &request)
        : ListReport(QStringLiteral("rptwholesales"))
        , m_request(request)
    {
        auto &h = addTitledSection(*this,
                                   QStringLiteral("Whole Sales Goods Information"),
                                   10800,
                                   SectionKind::PageHeader,
                                   QStringLiteral("Label1"),
                                   {2610, 0, 4980, 360});
        h.addLabel(QStringLiteral("Label9"), {2640, 405, 1740, 270}, QStringLiteral("Shop Name :"));
        h.addLabel(QStringLiteral("lblshop_name"), {4380, 405, 3400, 270});
        h.addLabel(QStringLiteral("Field1"), {7920, 30, 700, 270}, QStringLiteral("From :"));
        h.addLabel(QStringLiteral("lblstart_date"), {8625, 30, 2160, 270});
        h.addLabel(QStringLiteral("Field2"), {8130, 375, 450, 270}, QStringLiteral("To :"));
        h.addLabel(QStringLiteral("lblend_date"), {8580, 375, 2200, 270});
        h.addShape(QStringLiteral("Shape1"), {0, 810, 10785, 270});

        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        // Ten edges bound nine columns. Two control names mislead: txtunit_discount takes the
        // quantity, while the discount per piece goes to txtdiscount. Bill number and sale date
        // are labels, so they are set by caption.
        addGrid(h,
                810,
                270,
                d,
                270,
                {0, 1095, 3930, 5355, 6135, 7025, 7785, 8655, 9690, 10775},
                {{"Bill Number", "lblbillno", 0, Align::Left, true},
                 {"Goods Name", "txtproduct_name"},
                 {"Style No.", "txtmodel_no"},
                 {"Quantity", "txtunit_discount", 0, Align::Right},
                 {"Unit Price", "txtunit_price", 0, Align::Right},
                 {"Unit Dis.", "txtdiscount", 0, Align::Right},
                 {"Sale Type", "txtsale_type"},
                 {"Sub Total", "txtsub_total", 0, Align::Right},
                 {"Sale Date", "lblsale_date", 0, Align::Left, true}});
        addTotalCaption(d,
                        QStringLiteral("lbltotal_quantity"),
                        {4260, 330, 1125, 270},
                        QStringLiteral("Sub Total ="));
        // The four figures share one top and height and differ only in name, left edge and width.
        // At 330 they lie below the 270 high row, within the detail band.
        const struct
        {
            const char *name;
            int left;
            int width;
        } totals[] = {{"totalquantity", 5415, 840},
                      {"txttotal_discout", 6810, 990},
                      {"txtsubtotal", 8370, 1260},
                      {"txtgross", 9705, 1080}};
        for (const auto &t : totals)
            addTotalFigure(d, QLatin1String(t.name), {t.left, 330, t.width, 270});
        // Has to come after the loop, because showControls finds the controls by name. The totals
        // stay hidden until finishTotals, or they would print under every line.
        showTotals(false);

        kv::designs::addPageFooter(*this, {.right = 10620});
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        label(QStringLiteral("lblshop_name")).setCaption(m_request.shopName);
        // Gives, for example, 5 March 2024, with the month name in the language of the request's
        // locale.
        const QString longDate = QStringLiteral("d MMMM yyyy");
        label(QStringLiteral("lblstart_date"))
            .setCaption(m_request.locale.toString(m_request.start, longDate));
        label(QStringLiteral("lblend_date"))
            .setCaption(m_request.locale.toString(m_request.end, longDate));
        // A line whose invoice has no account row is not listed.
        rows = walkRows(
            QStringLiteral("SELECT product_sales.invoice_no, product_sales.pro_code, "
                           "product_sales.invoice_qnty, product_sales.UnitPrice, "
                           "product_sales.StyleNo, product_sales.discount, "
                           "product_sales.invoice_date, CustomerAccount.PaymentType FROM "
                           "product_sales INNER JOIN CustomerAccount ON product_sales.invoice_no = "
                           "CustomerAccount.SBillno WHERE product_sales.invoice_date BETWEEN ? AND "
                           "? ORDER BY product_sales.invoice_date, product_sales.invoice_no"),
            {m_request.start, m_request.end});
        // The answer is known at once, because Rows fetches its first row when it is made. The
        // same row is then the first one fillRow gets, so nothing is lost by asking.
        if (rows.eof())
            emptyResult();
    }

    void fillRow(const Rows &row) override
    {
        // One lookup per invoice line. It is kept apart from the main query so that a line whose
        // product is missing still prints; an inner join to Product would drop it.
        const RecordSet product
            = openRecordSet(QStringLiteral("SELECT Pname, Pdiscription FROM Product WHERE Pid = ?"),
                            {row.field(1)});
        // These three are read before any text is set, since the sub total below and addToTotals
        // both need them as numbers.
        m_quantity = row.field(2).toLongLong();
        m_price = Money::fromVariant(row.field(3));
        m_discount = Money::fromVariant(row.field(5));
        const QString saleType = row.field(7).toString();
        label(QStringLiteral("lblbillno")).setCaption(row.field(0).toString());
        // A product the shop does not know prints without a name.
        field(QStringLiteral("txtproduct_name"))
            .setText(product.eof() ? QString()
                                   : product.field(0).toString() + QLatin1Char(' ')
                             + product.field(1).toString());
        field(QStringLiteral("txtmodel_no")).setText(row.field(4).toString());
        field(QStringLiteral("txtunit_discount")).setText(QString::number(m_quantity));
        field(QStringLiteral("txtunit_price")).setText(m_price.format());
        field(QStringLiteral("txtdiscount")).setText(m_discount.toPlainString());
        // The same field serves every row, so the colour is set both ways: without the black
        // branch, lines after a card sale would stay grey.
        field(QStringLiteral("txtsale_type"))
            .setText(saleType)
            .setForeColor(kv::core::paymentKindOf(QStringView(saleType)) == kv::core::PaymentKind::Card
                              ? kCardSale
                              : QColor(Qt::black));
        // The line's sub total is price times quantity before any discount; the discount comes off
        // only in the last total.
        field(QStringLiteral("txtsub_total")).setText((m_price * m_quantity).format());
        label(QStringLiteral("lblsale_date"))
            .setCaption(kv::designs::lineDate(row.field(6).toDate(), m_request.locale));
    }

    void addToTotals(const Rows &) override
    {
        m_totalQuantity += m_quantity;
        // The discount is per piece, so it is multiplied like the price. Three pieces at 100 with
        // a discount of 5 add 3 to the quantity, 15 to the discount and 300 to the sub total, and
        // the last figure grows by 285.
        m_totalDiscount += m_discount * m_quantity;
        m_subTotal += m_price * m_quantity;
        // The four texts are renewed with every line although hidden, so they are already final
        // when finishTotals shows them.
        field(QStringLiteral("totalquantity")).setText(QString::number(m_totalQuantity));
        field(QStringLiteral("txttotal_discout")).setText(m_totalDiscount.toPlainString());
        field(QStringLiteral("txtsubtotal")).setText(m_subTotal.toPlainString());
        field(QStringLiteral("txtgross")).setText((m_subTotal - m_totalDiscount).toPlainString());
    }

    // Called after the last row was added and just before its band is emitted, so the totals come
    // out once, under that line.
    void finishTotals() override { showTotals(true); }

private:
    // The constructor and finishTotals both go through this one list of names; a further total
    // needs its name here to be hidden and shown with the rest.
    void showTotals(bool on)
    {
        showControls(
            *this,
            {"lbltotal_quantity", "totalquantity", "txttotal_discout", "txtsubtotal", "txtgross"},
            on);
    }

    WholesalePeriod m_request;
    // Quantity, price and discount describe the current line only and are overwritten by each
    // fillRow; the three members after them grow over the whole run.
    qint64 m_quantity = 0;
    Money m_price;
    Money m_discount;
    qint64 m_totalQuantity = 0;
    Money m_totalDiscount;
    Money m_subTotal;
};

} // namespace

DesignPtr makeWholesales(const WholesalePeriod &request)
{
    return std::make_unique<RptWholesales>(request);
}

} // namespace kv::customers
