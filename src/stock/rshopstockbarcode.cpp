// The pieces of one style with a chosen status, printed at once from Check Goods.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "platform/clock.h"

namespace kv::stock {

namespace {

// Lists the pieces of one style, either those of one status or all of them, with their number in
// the footer. reportStart turns the status word into a query, takes the count from the opened
// record set and hands the same set on as the rows; fillRow then prints each piece.
class RShopStockBarcode : public kv::designs::ListReport
{
public:
    RShopStockBarcode(const QString &styleNo, const QString &word)
        : ListReport(QStringLiteral("rshopstockbarcode"))
        , m_style(styleNo)
        , m_word(word)
    {
        auto &h = addStockHeading(*this, {QStringLiteral("Stock Barcode Information"), 3255});
        kv::designs::addPlainHeads(
            h, 1080, 270, {{"Model No.", "", 1170}, {"U.Price", "", 720}, {"Barcode No.", "", 1260}});
        h.addLine(QStringLiteral("Line2"), 0, 1350, 3150, 1350);
        addSection(SectionKind::GroupHeader, QStringLiteral("GroupHeader1"));
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addLabel(QStringLiteral("lblmodelno"), {0, 0, 1170, 240});
        // The label names do not tell the content here: lblshopstock holds the unit price and
        // lblamount the barcode, as the column heads above say.
        d.addLabel(QStringLiteral("lblshopstock"), {1170, 0, 720, 240});
        d.addLabel(QStringLiteral("lblamount"), {1890, 0, 1350, 240});
        auto &f = addSection(SectionKind::GroupFooter, QStringLiteral("GroupFooter1"));
        f.addLine(QStringLiteral("Line3"), 0, 0, 3150, 0);
        f.addLabel(QStringLiteral("Label5"), {180, 90, 1440, 240}, QStringLiteral("Total Quantity :"));
        f.addLabel(QStringLiteral("lblstockquantity"), {1980, 90, 630, 240}, QStringLiteral("0"));
        f.addLine(QStringLiteral("Line4"), 540, 900, 2340, 900);
        f.addLabel(QStringLiteral("Label6"), {630, 900, 1620, 240}, QStringLiteral("Manager Signature"));
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    void reportStart() override
    {
        label(QStringLiteral("lblstockdate")).setCaption(kv::designs::bodyDate(kv::clock::today()));
        kv::designs::fillShopLines(*this, QStringLiteral("Phone : "));
        static const QString head = QStringLiteral(
            "SELECT Product.Modelno, Barcode.Unitprice, Barcode.Billno, Barcode.Barcodenum FROM "
            "Barcode INNER JOIN Product ON Barcode.Pid = Product.Pid WHERE Barcode.StyleNo = ?");
        static const QString order = QStringLiteral(" ORDER BY Barcode.Billno, Barcode.Barcodenum");
        bool isNumber = false;
        // Only a whole number from 0 to 3 filters by status. " 1 " and "01" both become "1", while
        // an empty word, "abc" or "7" leaves the status out and lists every piece of the style.
        const int word = m_word.trimmed().toInt(&isNumber);
        // The number goes back to text for the query, so the stored status is compared with the
        // plain digit and not with the word as typed.
        const RecordSet pieces
            = isNumber && word >= 0 && word <= 3
            ? openRecordSet(head + QStringLiteral(" AND Barcode.Status = ?") + order,
                            {m_style, QString::number(word)})
            : openRecordSet(head + order, {m_style});
        // The total is known before a row is printed, so this report needs no addToTotals.
        // Counting the same set that becomes rows keeps the footer in step with the list.
        label(QStringLiteral("lblstockquantity")).setCaption(QString::number(pieces.recordCount()));
        rows = pieces;
    }

    void fillRow(const Rows &row) override
    {
        label(QStringLiteral("lblmodelno")).setCaption(row.field(0).toString());
        label(QStringLiteral("lblshopstock")).setCaption(row.field(1).toString());
        // Challan number and barcode number are joined without a separator, as on the sold goods
        // list.
        label(QStringLiteral("lblamount")).setCaption(row.field(2).toString() + row.field(3).toString());
    }

private:
    QString m_style;
    QString m_word;
};

} // namespace

// Any text may be passed as statusWord, as reportStart settles what it means.
DesignPtr makeStockBarcodeList(const QString &styleNo, const QString &statusWord)
{
    return std::make_unique<RShopStockBarcode>(styleNo, statusWord);
}

} // namespace kv::stock
