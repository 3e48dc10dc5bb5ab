// The one-page day sheet printed from the operation summary.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "platform/clock.h"

#include <utility>

namespace kv::cashbook {

using kv::designs::ShopReport;

namespace {

// Prints a narrow one-page sheet of a day's figures with a line for the signature. The figures
// arrive as finished texts in the sheet handed over, so this class neither queries nor sums them;
// it only places them. The constructor draws a grid of twelve empty caption and value pairs, and
// reportStart fills them by number, which ties the two loops and the rows table to the same count
// and order.
class RShopAccount : public ShopReport
{
public:
    explicit RShopAccount(ShopAccountSheet sheet)
        : ShopReport(QStringLiteral("rshopaccount"))
        , m_sheet(std::move(sheet))
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Daily Operation Summary"), 3255});
        kv::designs::addShopLines(h, {.width = 3060, .phoneHeight = 240});
        kv::designs::addHeadingPairs(h, {{"Sale Date :", "lblsaledate", 90, 900, 1100, 1000}},
                                     {.gap = 10});
        h.addLabel(QStringLiteral("lblsale_time"), {2250, 900, 1000, 240});
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        // Thirteen bands of 270 make the box 3510 high: one for the heads and twelve for the
        // figures.
        d.addShape(QStringLiteral("Shape1"), {0, 0, 3200, 270 * 13});
        d.addLine(QStringLiteral("LineMid"), 1900, 0, 1900, 270 * 13);
        d.addLabel(QStringLiteral("lblcriteria"), {60, 0, 1800, 270}, QStringLiteral("Criteria  "))
            .setBold(true);
        d.addLabel(QStringLiteral("lblamount"), {1950, 0, 1200, 270}, QStringLiteral("Amount"))
            .setBold(true);
        for (int i = 0; i < 12; ++i) {
            // The first band belongs to the heads, so figure 0 starts at 270 and figure 11 at
            // 3240, ending at 3510 on the bottom of the box.
            const int top = 270 * (i + 1);
            d.addLine(QStringLiteral("Rule%1").arg(i), 0, top, 3200, top);
            d.addLabel(QStringLiteral("cap%1").arg(i), {60, top, 1800, 270});
            d.addLabel(QStringLiteral("val%1").arg(i), {1950, top, 1200, 270})
                .setAlignment(kv::report::Align::Right);
        }
        d.addLine(QStringLiteral("Line5"), 600, 270 * 13 + 700, 2600, 270 * 13 + 700);
        d.addLabel(QStringLiteral("Label15"),
                   {600, 270 * 13 + 760, 2000, 240},
                   QStringLiteral("Authorized Signature"));
    }

protected:
    void reportStart() override
    {
        kv::designs::fillShopLines(*this, QStringLiteral("Phone : "));
        label(QStringLiteral("lblsale_time")).setText(kv::clock::longTimeText(m_sheet.printedAt));
        // Without a valid day the sheet still carries the shop lines and the print time, but the
        // sale date and the grid stay blank.
        if (!m_sheet.day.isValid())
            return;
        label(QStringLiteral("lblsaledate")).setText(kv::designs::bodyDate(m_sheet.day));
        const DaySummaryTexts &f = m_sheet.figures;
        // The position in this table decides the band on the page. A further figure needs both
        // loop limits and the box height raised with it. The last caption comes from the sheet, so
        // the caller words the rest line.
        const std::pair<QString, QString> rows[] = {
            {QStringLiteral("Total Sales"), f.totalSale},
            {QStringLiteral("Cash Amount"), f.cash},
            {QStringLiteral("Card Amount"), f.card},
            {QStringLiteral("Total Discount"), f.discount},
            {QStringLiteral("Customer Refund"), f.refund},
            {QStringLiteral("Sold Quantity"), f.quantity},
            {QStringLiteral("Deposit Amount"), f.deposit},
            {QStringLiteral("Daily Expense"), f.expense},
            {QStringLiteral("Previous Amount"), f.previous},
            {QStringLiteral("Advance Amount"), f.advance},
            {QStringLiteral("Card Receive"), f.cardReceive},
            {m_sheet.restCaption, f.rest},
        };
        for (int i = 0; i < 12; ++i) {
            label(QStringLiteral("cap%1").arg(i)).setText(rows[i].first);
            label(QStringLiteral("val%1").arg(i)).setText(rows[i].second);
        }
    }

private:
    ShopAccountSheet m_sheet;
};

} // namespace

std::unique_ptr<kv::report::Report> makeShopAccount(const ShopAccountSheet &sheet)
{
    // The sheet is copied here and the copy moved into the report, so the caller's own sheet need
    // not outlive it.
    return std::make_unique<RShopAccount>(sheet);
}

} // namespace kv::cashbook
