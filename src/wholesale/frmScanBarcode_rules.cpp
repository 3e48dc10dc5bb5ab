/*
 * Counts scanned styles against the shop's stock and later turns the counts into invoice lines.
 * scanStyle checks a number and either adds its style to the list with one piece or raises the
 * count already there; moveScanned then walks that list and appends a line for each style the
 * sheet lacks. The queries only read, so scanning by itself changes no stock figure.
 */
#include "frmScanBarcode_rules.h"

#include <numeric>

namespace kv::wholesale {

namespace {

ScanOutcome refused(const char *text, const char *title, kv::ui::Icon icon, bool inStock = false)
{
    return {kv::ui::Notice {
                QLatin1String(text), QLatin1String(title), icon, QStringLiteral("txtbarcode")},
            inStock};
}

} // namespace

qint64 ScanList::total() const
{
    return std::accumulate(m_counts.begin(),
                           m_counts.end(),
                           qint64(0),
                           [](qint64 sum, const ScanCount &c) { return sum + c.quantity; });
}

// Gives a pointer to the list's own entry, so scanStyle can raise the count in place. The
// comparison is exact, which works because scanStyle stores and looks up the upper-cased number.
ScanCount *ScanList::find(const QString &styleNo)
{
    for (ScanCount &c : m_counts)
        if (c.styleNo == styleNo)
            return &c;
    return nullptr;
}

ScanOutcome
scanStyle(kv::db::Database &db, ScanList &list, const QString &typed, const ScanInvoice &invoice)
{
    using kv::ui::Icon;
    if (typed.isEmpty())
        return refused("Please inset a barcode number.   ", "Insert Barcode", Icon::Information);
    if (typed.size() != 12)
        return refused("Invalid barcode number.   ", "Invalid Barcode", Icon::Critical);
    const QString style = typed.toUpper();
    // Only a recalled invoice is checked against its stored sales rows; for any other the query is
    // not run.
    if (invoice.recalled
        && !db.query(QStringLiteral("SELECT StyleNo FROM product_sales "
                                    "WHERE invoice_no = ? AND UPPER(StyleNo) = ?"),
                     {invoice.invoiceNo, style})
                .eof())
        return refused("Product Already Exist in the LIST.", "Invoice Creation", Icon::Information);

    // The goods id and price come from the style's oldest open row with pieces on hand.
    const kv::db::RecordSet first = db.query(
        db.dialect().selectFirst(1,
                                 QStringLiteral("Pid, SalePrice FROM ShopStock "
                                                "WHERE UPPER(StyleNo) = ? AND StockStatus = ? "
                                                "AND QuantityonHand > 0 ORDER BY StockDate")),
        {style, QStringLiteral("1")});
    if (first.eof())
        return refused(
            "Barcode number not found in shop stock.   ", "Not Found", Icon::Exclamation);
    // The limit is the sum over all the style's open rows, not just the oldest: rows of 2 and 3
    // pieces allow 5 scans.
    const qint64 onHand = db.scalar(QStringLiteral("SELECT SUM(QuantityonHand) FROM ShopStock "
                                                   "WHERE UPPER(StyleNo) = ? AND StockStatus = ?"),
                                    {style, QStringLiteral("1")})
                              .toLongLong();
    ScanCount *count = list.find(style);
    if (!count) {
        // The goods id and price are fixed by the first scan; later scans of the style raise only
        // the quantity.
        list.add({style, first.field(0).toString(), kv::Money::fromVariant(first.field(1)), 1});
        return {std::nullopt, true};
    }
    // Tested before the count is raised: with 5 on hand, a count of 4 becomes 5 and the next scan
    // is refused, leaving it at 5.
    if (count->quantity >= onHand)
        return refused(
            "This barcode holder's goods stock is not sufficient.", "", Icon::Critical, true);
    ++count->quantity;
    return {std::nullopt, true};
}

void moveScanned(kv::db::Database &db, const ScanList &list, InvoiceSheet &sheet)
{
    for (const ScanCount &count : list.counts()) {
        // A style already on the sheet keeps its line as it is; the scanned quantity is not added
        // to it.
        if (count.quantity <= 0 || sheet.hasStyle(count.styleNo))
            continue;
        const kv::db::RecordSet product = db.query(
            QStringLiteral("SELECT Pname, Modelno, Psize FROM Product WHERE Pid = ?"), {count.pid});
        if (product.eof())
            continue;
        // Discount and subtotal are worked from the rounded price, while the line keeps the
        // unrounded one. At a rounded price of 100 and 3 pieces, the discount is 30, taken on one
        // piece, and the subtotal is 300, before any discount.
        const kv::Money whole = count.unitPrice.roundBanker();
        SheetLine line;
        line.pid = count.pid;
        line.name = product.field(0).toString();
        line.model = product.field(1).toString();
        line.size = product.field(2).toString();
        line.styleNo = count.styleNo;
        line.orderQty = count.quantity;
        line.invoiceQty = count.quantity;
        line.price = count.unitPrice;
        line.discount = whole * 30 / 100;
        line.subTotal = whole * count.quantity;
        line.added = sheet.recalled;
        sheet.appendLine(line, true);
    }
}

} // namespace kv::wholesale
