// The sold goods of a day, printed at once from the Goods Information window's Sale tab.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/session.h"
#include "core/shopprofile.h"
#include "core/zunik.h"

#include "platform/clock.h"

namespace kv::stock {

namespace {

// Prints one day's sale lines on a narrow slip, two text lines to a piece, with a footer for
// quantity and amount. The constructor lays out the sections and puts the caller's two totals
// straight into the footer. reportStart then fills the heading and opens the day's rows, and
// fillRow writes each of them into the Detail labels. Nothing is summed here, so the footer agrees
// with the rows only if the caller counted the same sales.
class RSalesGoods : public kv::designs::ListReport
{
public:
    RSalesGoods(const QDate &day, const QString &quantity, const QString &amount)
        : ListReport(QStringLiteral("rsalesgoods"))
        , m_day(day)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Daily Sales Goods "), 3300});
        kv::designs::addShopLines(h, {.width = 3150});
        kv::designs::addHeadingPairs(h, {{"Sale Date & Time :", "lblsaledate", 90, 810, 1350, 1800}});
        h.addLine(QStringLiteral("Line1"), 0, 1080, 3240, 1080);
        kv::designs::addPlainHeads(
            h, 1080, 270, {{"Bill No", "", 900}, {"Goods Name", "", 1530}, {"Amount", "", 810}});
        h.addLine(QStringLiteral("Line2"), 0, 1350, 3240, 1350);
        addSection(SectionKind::GroupHeader, QStringLiteral("GroupHeader1"));
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        // Bill, goods name and amount stand on the first line, style and barcode 180 lower on the
        // second. Only the first line has column heads.
        d.addLabel(QStringLiteral("lblshopbill"), {0, 0, 990, 180});
        d.addLabel(QStringLiteral("lblgoodsname"), {1020, 0, 1600, 180});
        d.addLabel(QStringLiteral("lblamount"), {2610, 0, 540, 180});
        d.addLabel(QStringLiteral("lblstyle"), {0, 180, 990, 180});
        d.addLabel(QStringLiteral("lblbarcode"), {990, 180, 1620, 180});
        auto &c = addSection(SectionKind::GroupFooter, QStringLiteral("calculation"));
        c.addLine(QStringLiteral("Line3"), 0, 0, 3330, 0);
        c.addLabel(QStringLiteral("Label5"), {0, 90, 990, 240}, QStringLiteral("S.Quantity :"));
        // Printed as the text handed in; no later step of this class changes it or lblsaletotal.
        c.addLabel(QStringLiteral("lblsalequantity"), {990, 90, 540, 240}, quantity);
        c.addLabel(QStringLiteral("Label6"), {1530, 90, 990, 240}, QStringLiteral("T. Amount :"));
        c.addLabel(QStringLiteral("lblsaletotal"), {2520, 90, 720, 240}, amount);
        c.addLine(QStringLiteral("Line4"), 540, 1080, 2610, 1080);
        c.addLabel(QStringLiteral("Label7"), {720, 1080, 1620, 240}, QStringLiteral("Manager Signature"));
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        // The date is the day asked for, but the time is the moment of printing, so a list for an
        // earlier day still carries the present time.
        label(QStringLiteral("lblsaledate"))
            .setCaption(kv::designs::bodyDate(m_day) + QLatin1Char('-')
                        + kv::clock::longTimeText(kv::clock::now().time()));
        kv::designs::fillShopLines(*this, QStringLiteral("Phone : "));
        // Read once, since fillRow needs the prefix for every row.
        m_initial = kv::core::shopProfileText(QStringLiteral("Sinitial"));
        // The bill is matched on date and number together. A line without its SaleAccount or
        // Barcode record drops out, while the LEFT JOIN keeps one whose product is gone, with a
        // NULL name. fillRow reads the columns by position.
        rows = walkRows(
            QStringLiteral("SELECT SaleDetail.SBillno, Product.Pname, SaleDetail.UnitPrice, "
                           "SaleDetail.Billno, SaleDetail.Barcodenum, Barcode.StyleNo FROM "
                           "((SaleDetail INNER JOIN SaleAccount ON SaleDetail.SaleDate = "
                           "SaleAccount.SaleDate AND SaleDetail.SBillno = SaleAccount.SBillNo) "
                           "INNER JOIN Barcode ON SaleDetail.Barcodenum = Barcode.Barcodenum AND "
                           "SaleDetail.Billno = Barcode.Billno) LEFT JOIN Product ON "
                           "Product.Pid = SaleDetail.Pid WHERE SaleDetail.SaleDate = ? ORDER BY "
                           "SaleDetail.SBillno, SaleDetail.Billno, SaleDetail.Barcodenum"),
            {m_day});
    }

    void fillRow(const Rows &row) override
    {
        QString bill = row.field(0).toString();
        label(QStringLiteral("lblshopbill")).setCaption(m_initial + zunik_PadBillNumber(bill));
        label(QStringLiteral("lblgoodsname")).setCaption(row.field(1).toString());
        // The unit price as stored on the sale line; the discount is not selected, so it is not
        // taken off here.
        label(QStringLiteral("lblamount")).setCaption(Money::fromVariant(row.field(2)).toPlainString());
        label(QStringLiteral("lblstyle")).setCaption(row.field(5).toString());
        // Billno and Barcodenum run together with nothing between them: 1204 and 17 print as
        // 120417.
        label(QStringLiteral("lblbarcode"))
            .setCaption(row.field(3).toString() + row.field(4).toString());
    }

private:
    QDate m_day;
    QString m_initial;
};

} // namespace

DesignPtr makeSoldGoodsList(const QDate &day, const QString &quantity, const QString &amount)
{
    return std::make_unique<RSalesGoods>(day, quantity, amount);
}

} // namespace kv::stock
