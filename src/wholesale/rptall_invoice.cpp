// The printed wholesale invoice: the shop and the invoice's particulars in the page header,
// one ruled row per line, and under the last line the totals block with the net payable in
// words.

#include "accounts.h"
#include "designs.h"

#include "designs/printedforms.h"

#include "cashmemo/memopictures.h"

#include "core/zunik.h"

#include <QPainter>

namespace kv::wholesale {

using kv::report::Align;
using kv::report::Section;

namespace {

// In twips, like all measures here. The widths in kColumns must add up to it (500 + 1600 + 3300 +
// 1200 + 1200 + 1100 + 1900 = 10800), or the closing rule at the right edge misses the last
// column.
constexpr int kWidth = 10800;
// Height of a goods row, and also the step between the rows of particulars and of totals.
constexpr int kRow = 270;

// One entry drives the heading, the field and the rules of a column. The field name must be the
// one fillRow writes to, and buildDetail places the totals by the indices 3, 5 and 6, so a column
// inserted or moved needs changes there too.
struct Column
{
    const char *head;
    const char *field;
    int width;
    Align align;
};

// clang-format off
const Column kColumns[] = {
    {"SN",                "txtsl",       500,  Align::Center},
    {"Style No.",         "txtcode",     1600, Align::Left},
    {"Goods Discription", "txtpro_name", 3300, Align::Left},
    {"U.Price",           "txtrate",     1200, Align::Right},
    {"U.Discount",        "txtdis",      1200, Align::Right},
    {"Quantity",          "txtqntity",   1100, Align::Right},
    {"Sub Total",         "txtnet_val",  1900, Align::Right},
};
// clang-format on

// Left edge of a column.
int columnLeft(int index)
{
    // Adds the widths of the columns before it: column 3 starts at 500 + 1600 + 3300 = 5400,
    // column 5 at 7800 and column 6 at 8900.
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += kColumns[i].width;
    return x;
}

// The emblem beside the word mark: a ringed initial.
QImage emblem(const QSize &twips)
{
    // Fifteen twips make one pixel at 96 dots per inch, so 720 twips become 48 pixels. The ring is
    // set in by 3 pixels so that its thick outline stays on the image; it is then 42 pixels high
    // and the letter 25.
    QImage image(twips / 15, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(image.rect()).adjusted(3, 3, -3, -3);
    p.setPen(QPen(Qt::black, 3));
    p.drawEllipse(ring);
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(int(ring.height() * 0.6));
    font.setBold(true);
    p.setFont(font);
    p.drawText(ring, Qt::AlignCenter, QStringLiteral("W"));
    return image;
}

// The constructor lays out every control by name, reportStart loads the invoice and fills the
// header, fillRow writes one line and adds it to the running sums, and finishTotals writes the
// sums and shows the totals block. The sums start at zero because makeInvoicePrint creates a new
// object for each print.
class RptAllInvoice : public kv::designs::ListReport
{
public:
    explicit RptAllInvoice(const InvoicePrintRequest &request)
        : ListReport(QStringLiteral("rptall_invoice"))
        , m_request(request)
    {
        setTitle(QStringLiteral("Invoice Information"));
        setPrintWidth(kWidth);
        // The 10800 twips of the page fit A4 between narrow margins.
        pageSetup().leftMargin = pageSetup().rightMargin = 540;
        pageSetup().topMargin = pageSetup().bottomMargin = 720;
        // The sections come first: reportStart, fillRow and finishTotals look their controls up by
        // the names given here.
        buildPageHeader();
        buildDetail();
        buildPageFooter();
    }

protected:
    // Needs both the account row and at least one joined line; without either the report ends as
    // an empty result before a header field is written.
    void reportStart() override
    {
        const RecordSet header = openRecordSet(
            QStringLiteral("SELECT cus_code, SBillno, InvoiceDate, PaidAmount, TotalDiscount, "
                           "PaymentType, CardName FROM CustomerAccount WHERE SBillno = ?"),
            {m_request.invoiceNo});
        if (header.eof())
            return emptyResult();
        // A line whose goods, customer or area is missing drops out.
        const RecordSet lines = openRecordSet(
            QStringLiteral("SELECT product_sales.StyleNo, product_sales.invoice_qnty, "
                           "product_sales.UnitPrice, product_sales.discount, "
                           "product_sales.prepared_by, Product.Pname, Product.Psize, "
                           "Product.Modelno, customer_info.cus_name, customer_info.cus_address, "
                           "market.market_name FROM ((product_sales INNER JOIN Product ON "
                           "Product.Pid = product_sales.pro_code) INNER JOIN customer_info ON "
                           "customer_info.cus_code = product_sales.cus_code) INNER JOIN market ON "
                           "market.market_code = customer_info.market_code WHERE "
                           "product_sales.invoice_no = ? ORDER BY product_sales.pro_code"),
            {m_request.invoiceNo});
        if (lines.eof())
            return emptyResult();
        // From here on fillRow gets these records and reads them by position, as the header below
        // does. The order of the SELECT list is therefore fixed: 0 to 3 are style, quantity, price
        // and discount, 4 the preparer, 5 to 7 the goods' name, size and model, 8 to 10 the
        // customer's name, address and area.
        rows = lines;
        // The figures the invoice's rows hold: the same the screens and the balances show.
        m_figures = invoiceFigures(connection(), m_request.invoiceNo, vatRate());
        // Kept from the stored figures because the layout below already depends on it, before any
        // line is filled.
        m_less = m_figures.less;

        label(QStringLiteral("lbladdress")).setCaption(m_request.shopAddress);
        label(QStringLiteral("lblphone"))
            .setCaption(QStringLiteral("Phone : ") + m_request.shopPhone);
        // Customer, area and preparer are taken from the first joined line; the code, number, date
        // and payment particulars come from the account row.
        const auto set = [this](const char *name, const QString &text) {
            field(QLatin1String(name)).setText(text);
        };
        set("txtareaname", lines.value(0, 10).toString());
        set("txtcus_code", printedCustomerCode(header.field(0).toString()));
        set("txtcus_name", lines.value(0, 8).toString());
        set("txtaddress", lines.value(0, 9).toString());
        set("txtinvoice_no", header.field(1).toString());
        set("txtinvoice_date", kv::designs::bodyDate(header.field(2).toDate()));
        set("txtmpo_name", lines.value(0, 4).toString());
        set("txtsale_type", header.field(5).toString());
        set("txtcard_name", header.field(6).toString());

        // Without a Less the due and words rows move up: no gap in the block.
        const bool withLess = m_less > Money();
        // A Less row takes 1710 to 1980, so the due row starts at 1980 below it, or at 1710 in its
        // place. The words row moves by the same 270 twips, from 2520 to 2250.
        const int dueTop = withLess ? 1980 : 1710;
        // The cast is unchecked: the names listed must belong to labels or fields. The line has no
        // top and is moved by its two ends instead, both to the same height so that it stays
        // level.
        for (const char *name : {"lbldueamount", "txtdueamount"})
            static_cast<kv::report::BoxControl &>(control(QLatin1String(name))).setTop(dueTop);
        line(QStringLiteral("Line31")).setY1(dueTop).setY2(dueTop);
        for (const char *name : {"lblword", "txtword"})
            static_cast<kv::report::BoxControl &>(control(QLatin1String(name)))
                .setTop(withLess ? 2520 : 2250);
    }

    // Runs for each joined line and also feeds the sums that finishTotals prints. If a price of
    // 100.00 carries 5.00 VAT and one piece is charged at 94.50, the rate is 105.00 and the unit
    // discount 10.50; three pieces give a sub total of 315.00 and add 31.50 to the discount sum.
    void fillRow(const Rows &row) override
    {
        const Money price = Money::fromVariant(row.field(2));
        const Money discount = Money::fromVariant(row.field(3));
        const qint64 quantity = row.field(1).toLongLong();
        // The price with its VAT; the discount is what a piece comes to less than that.
        const Money rate = price + unitVat(price, vatRate());
        // Charging a quantity of 1 gives the amount per piece, so the discount shown includes the
        // VAT that falls away with it.
        const Money unitDiscount = rate - lineCharge(price, discount, 1, vatRate()).total();
        // The sub total is taken before the discount, which is shown per unit in its own column
        // and subtracted in the totals block, not here.
        const Money subTotal = rate * quantity;
        // Raised before it is printed, so the first line is number 1.
        field(QStringLiteral("txtsl")).setText(QString::number(++m_lineNo));
        field(QStringLiteral("txtcode")).setText(row.field(0).toString());
        field(QStringLiteral("txtpro_name"))
            .setText(row.field(5).toString() + QLatin1Char('-') + row.field(6).toString()
                     + QLatin1Char('-') + row.field(7).toString());
        field(QStringLiteral("txtrate")).setText(rate.toPlainString());
        field(QStringLiteral("txtdis")).setText(unitDiscount.toPlainString());
        field(QStringLiteral("txtqntity")).setText(QString::number(quantity));
        field(QStringLiteral("txtnet_val")).setText(subTotal.toPlainString());
        // These sums cover the printed lines, unlike the payable, paid and due amounts, which come
        // from m_figures.
        m_quantity += quantity;
        m_amount += subTotal;
        m_discount += unitDiscount * quantity;
    }

    // Mixes two sources: quantity, grand total and discount are the sums of the printed lines, the
    // rest is stored figures. When a line dropped out, the grand total less the discount can
    // therefore differ from the net payable.
    void finishTotals() override
    {
        // Net payable, paid, Less and due are the invoice's own figures, also when a line
        // whose goods, customer or area is unknown dropped out of the rows.
        const Money payable = m_figures.charged();
        field(QStringLiteral("txttotalquantity")).setText(QString::number(m_quantity));
        field(QStringLiteral("txttotal_amount")).setText(m_amount.toPlainString());
        field(QStringLiteral("txtdiscount")).setText(m_discount.toPlainString());
        field(QStringLiteral("txttotal_pay_amount"))
            .setText(kv::designs::regionalAmount(payable, m_request.locale));
        field(QStringLiteral("txtpaidamount"))
            .setText(kv::designs::regionalAmount(m_figures.paid(), m_request.locale));
        field(QStringLiteral("txtless_amount")).setText(m_less.toPlainString());
        field(QStringLiteral("txtdueamount")).setText(m_figures.owed().toPlainString());
        // The words are made from the plain text of the amount, not from the regional form printed
        // in the net payable field.
        field(QStringLiteral("txtword"))
            .setText(zunik_AmountInWords(payable.toPlainString()) + QStringLiteral("only "));
        // The block lies in the Detail section, so it is built hidden and shown here; visible from
        // the start, it would come out under each line of goods.
        for (const char *name : kTotals)
            control(QLatin1String(name)).setVisible(true);
        const bool less = m_less.toWholeBanker() > 0;
        for (const char *name : {"lblless", "txtless_amount"})
            control(QLatin1String(name)).setVisible(less);
    }

private:
    // Each name must match a control made in buildDetail. The two Less controls are left out
    // because finishTotals decides on them separately, by the amount.
    static constexpr const char *kTotals[] = {"lbltotal",
                                              "txttotalquantity",
                                              "txttotal_amount",
                                              "lbldiscount",
                                              "txtdiscount",
                                              "Line22",
                                              "lbltotalpay",
                                              "txttotal_pay_amount",
                                              "lblpaidamount",
                                              "txtpaidamount",
                                              "Line31",
                                              "lbldueamount",
                                              "txtdueamount",
                                              "lblword",
                                              "txtword"};

    // Lays out the page header from top to bottom: brand, address and phone, two columns of
    // particulars, then the ruled heading row. The texts that depend on the invoice stay empty
    // until reportStart sets them.
    void buildPageHeader()
    {
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        // The word mark ends at 6900, the emblem runs from 7000 to 7720 and the trade mark sign
        // follows at 7740; a change to one width moves the room for the next.
        h.addImage(QStringLiteral("Image1"),
                   {2700, 0, 4200, 720},
                   kv::cashmemo::brandPicture(QStringLiteral("WHOLESALE"), QSize(4200, 720)));
        h.addImage(QStringLiteral("Image2"), {7000, 0, 720, 720}, emblem(QSize(720, 720)));
        h.addLabel(QStringLiteral("lbltm"), {7740, 0, 300, 300}, QStringLiteral("™"));
        h.addLabel(QStringLiteral("lbladdress"), {0, 780, kWidth, 260}).setAlignment(Align::Center);
        h.addLabel(QStringLiteral("lblphone"), {0, 1040, kWidth, 260}).setAlignment(Align::Center);
        // Caption and value together are 5300 wide. The left column thus ends at 5300, before the
        // right one starts at 5500, and the right one ends at 10800, exactly the print width.
        // Values do not wrap, as the next particular starts one row height below.
        const auto particular = [&h](int left, int top, const char *caption, const char *name) {
            h.addLabel(QStringLiteral("lbl_") + QLatin1String(name),
                       {left, top, 1800, kRow},
                       QString::fromUtf8(caption));
            h.addField(QLatin1String(name), {left + 1850, top, 3450, kRow}).setWordWrap(false);
        };
        particular(0, 1400, "Customer Number:", "txtcus_code");
        particular(0, 1670, "Area Name:", "txtareaname");
        particular(0, 1940, "Customer Name:", "txtcus_name");
        particular(0, 2210, "Address      :", "txtaddress");
        particular(0, 2480, "Prepard By :", "txtmpo_name");
        particular(5500, 1400, "Invoice No :", "txtinvoice_no");
        particular(5500, 1670, "Invoice Date", "txtinvoice_date");
        particular(5500, 1940, "Sale Type  :", "txtsale_type");
        particular(5500, 2210, "Name       :", "txtcard_name");
        // The last particular ends at 2480 + 270 = 2750, which leaves 100 twips above the heading
        // row.
        const int top = 2850;
        h.addLine(QStringLiteral("HeadTop"), 0, top, kWidth, top);
        h.addLine(QStringLiteral("HeadBottom"), 0, top + 300, kWidth, top + 300);
        for (int i = 0; i < int(std::size(kColumns)); ++i) {
            const int x = columnLeft(i);
            h.addLabel(QStringLiteral("Head%1").arg(i),
                       {x + 30, top + 30, kColumns[i].width - 60, 240},
                       QLatin1String(kColumns[i].head))
                .setBold(true)
                .setAlignment(Align::Center);
            // Each column draws the rule at its left edge; the right edge of the last one is
            // closed after the loop.
            h.addLine(QStringLiteral("HeadRule%1").arg(i), x, top, x, top + 300);
        }
        h.addLine(QStringLiteral("HeadRuleEnd"), kWidth, top, kWidth, top + 300);
    }

    // One section holds both the goods row, from 0 to 270, and the totals block from 540 down.
    // fillRow writes the upper part; the lower part stays hidden until finishTotals.
    void buildDetail()
    {
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        for (int i = 0; i < int(std::size(kColumns)); ++i) {
            const int x = columnLeft(i);
            // The text is set in by 45 twips on both sides, hence the 90 taken off the width, so
            // that it does not touch the rules.
            d.addField(QLatin1String(kColumns[i].field), {x + 45, 15, kColumns[i].width - 90, 240})
                .setAlignment(kColumns[i].align)
                .setWordWrap(false);
            // The vertical rules reach from the top of the row to its bottom line, both measured
            // with kRow; text height and rules have to change together.
            d.addLine(QStringLiteral("RowRule%1").arg(i), x, 0, x, kRow);
        }
        d.addLine(QStringLiteral("RowRuleEnd"), kWidth, 0, kWidth, kRow);
        d.addLine(QStringLiteral("RowBottom"), 0, kRow, kWidth, kRow);

        // The captions of the totals start at the U.Price column (5400) and run up to the Quantity
        // column (7800), which makes them 2400 wide; the amounts stand under Sub Total, from 8900.
        const int quantityLeft = columnLeft(5), totalLeft = columnLeft(6);
        const int captionLeft = columnLeft(3);
        const int captionWidth = quantityLeft - captionLeft;
        // These rows show no quantity, so the caption may also cover that column: 1100 is the
        // Quantity width in kColumns and must follow it, or the caption runs into the amount or
        // stops short of it.
        const auto total
            = [&](const char *labelName, const char *caption, const char *fieldName, int top) {
                  d.addLabel(QLatin1String(labelName),
                             {captionLeft, top, captionWidth + 1100, kRow},
                             QString::fromUtf8(caption))
                      .setBold(true)
                      .setVisible(false);
                  d.addField(QLatin1String(fieldName),
                             {totalLeft + 45, top, kColumns[6].width - 90, kRow})
                      .setAlignment(Align::Right)
                      .setVisible(false);
              };
        // Built without the helper because this row also shows a quantity, so its caption has to
        // end at 7800. The quantity field is 1010 wide, the column's 1100 less the inset on both
        // sides.
        d.addLabel(QStringLiteral("lbltotal"),
                   {captionLeft, 540, captionWidth, kRow},
                   QStringLiteral("Grand Total    :"))
            .setBold(true)
            .setVisible(false);
        d.addField(QStringLiteral("txttotalquantity"), {quantityLeft + 45, 540, 1010, kRow})
            .setAlignment(Align::Right)
            .setVisible(false);
        d.addField(QStringLiteral("txttotal_amount"),
                   {totalLeft + 45, 540, kColumns[6].width - 90, kRow})
            .setAlignment(Align::Right)
            .setVisible(false);
        total("lbldiscount", "Total Discount :", "txtdiscount", 810);
        // Lies at the lower edge of the discount row (810 + 270) and sets the sums of the lines
        // apart from the payable amounts.
        d.addLine(QStringLiteral("Line22"), captionLeft, 1080, kWidth, 1080).setVisible(false);
        total("lbltotalpay", "Net Payable Amount :", "txttotal_pay_amount", 1170);
        total("lblpaidamount", "Paid Amount :", "txtpaidamount", 1440);
        total("lblless", "Less Amount :", "txtless_amount", 1710);
        // Line and due row are built at their place below a Less row; reportStart moves them up
        // when there is no Less.
        d.addLine(QStringLiteral("Line31"), captionLeft, 1980, kWidth, 1980).setVisible(false);
        total("lbldueamount", "Due Amount :", "txtdueamount", 1980);
        d.addLabel(QStringLiteral("lblword"),
                   {0, 2520, 2300, kRow},
                   QStringLiteral("Value In Words: BDT"))
            .setBold(true)
            .setVisible(false);
        // Takes all the width right of its caption, 8500 twips, because an amount in words can be
        // long.
        d.addField(QStringLiteral("txtword"), {2300, 2520, kWidth - 2300, kRow}).setVisible(false);
    }

    void buildPageFooter()
    {
        auto &f = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
        // The lines lie 600 twips down to leave room for the signatures, with each caption 60
        // twips below its line and as wide as the line.
        f.addLine(QStringLiteral("SignLeft"), 0, 600, 2400, 600);
        f.addLabel(
             QStringLiteral("lblreceived"), {0, 660, 2400, kRow}, QStringLiteral("Received By"))
            .setAlignment(Align::Center);
        f.addLine(QStringLiteral("SignRight"), kWidth - 2800, 600, kWidth, 600);
        f.addLabel(QStringLiteral("lblauthorized"),
                   {kWidth - 2800, 660, 2800, kRow},
                   QStringLiteral("Authorized Signature "))
            .setAlignment(Align::Center);
    }

    // No VAT percent, no VAT.
    Money vatRate() const
    {
        // The stored figures and the single rows both take their rate from here, so they agree on
        // whether VAT applies. A shop with a percent of 0 gets a rate of 0 even when the request
        // carries another rate.
        return m_request.vatPercent > Money() ? m_request.vatRate : Money();
    }

    // Held by value, so the report can run after the caller's request is gone.
    InvoicePrintRequest m_request;
    // Filled by reportStart and read again in finishTotals, so both use the same reading of the
    // stored rows.
    InvoiceFigures m_figures;
    Money m_less;
    Money m_amount;
    Money m_discount;
    qint64 m_quantity = 0;
    int m_lineNo = 0;
};

} // namespace

// Puts a dash into the code for printing; the stored code is not changed.
QString printedCustomerCode(const QString &code)
{
    // Ten characters get a leading zero and split after the second: "1712345678" becomes
    // "017-12345678". The left two and the right eight cover all ten, so none is lost or doubled.
    if (code.size() == 10)
        return QLatin1Char('0') + code.left(2) + QLatin1Char('-') + code.right(8);
    // Any other length gets no zero: "01712345678" becomes "01-712345678". A code of up to two
    // characters ends in the dash, and an empty one prints as the dash alone.
    return code.left(2) + QLatin1Char('-') + code.mid(2);
}

std::unique_ptr<kv::report::Report> makeInvoicePrint(const InvoicePrintRequest &request)
{
    // Nothing is read from the database yet; the invoice is looked up in reportStart, so an
    // unknown number shows up there and not here.
    return std::make_unique<RptAllInvoice>(request);
}

} // namespace kv::wholesale
