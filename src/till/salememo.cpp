/*
 * Prints the bill in gNextBillNo on a registered cash memo design, with a plain built-in design to
 * fall back on. The built-in design lays out its sections in the constructor, reads the sale's
 * stored lines when the report starts, fills the detail section from each line and adds price less
 * discount to a total shown at the end. gNextBillNo must therefore already hold the number of the
 * stored bill when printing begins.
 */
#include "salememo.h"

#include "cashmemo/design.h"
#include "core/session.h"

#include "platform/report/report.h"

namespace kv::till {

namespace {

using kv::report::SectionKind;

// The bill's lines with the shop's name, the bill and its totals.
class InterimMemo : public kv::cashmemo::ListReport
{
public:
    InterimMemo()
        : ListReport(kInterimMemo)
    {
        setTitle(QStringLiteral("Cash Memo"));
        setPrintWidth(4300);
        auto &ph = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        ph.addLabel(QStringLiteral("lblShop"), {0, 0, 4300, 300});
        ph.addLabel(QStringLiteral("lblBill"), {0, 300, 4300, 240});
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addField(QStringLiteral("txtPiece"), {0, 0, 2300, 240});
        d.addField(QStringLiteral("txtPrice"), {2300, 0, 1000, 240});
        d.addField(QStringLiteral("txtDiscount"), {3300, 0, 1000, 240});
        // The total's box stands in the detail section below the line's own fields. It starts at 0
        // and stays hidden until finishTotals shows it.
        d.addField(QStringLiteral("txtTotal"), {0, 300, 4300, 240}, QStringLiteral("0"))
            .setVisible(false);
        auto &pf = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
        pf.addLabel(QStringLiteral("lblDate"), {0, 0, 4300, 240});
    }

protected:
    void reportStart() override
    {
        // The query takes the bare number while the heading puts the initial before it: with
        // initial "A" and bill 57, the query binds 57 and the memo reads "Bill : A57".
        const qlonglong bill = gNextBillNo.toLongLong();
        // The initial is in column 6, so a settings row with six columns or fewer gives a bill
        // number without one.
        const QString initial = gAppConfig.isEmpty() || gAppConfig.fieldCount() <= 6
            ? QString()
            : gAppConfig.value(0, 6).toString().trimmed();
        label(QStringLiteral("lblShop"))
            .setText(gAppConfig.isEmpty() ? QString() : gAppConfig.value(0, 1).toString());
        label(QStringLiteral("lblBill")).setText(QStringLiteral("Bill : ") + initial + gNextBillNo);
        rows = openRecordSet(QStringLiteral("SELECT Barcodenum, UnitPrice, UnitDiscount FROM "
                                            "SaleDetail WHERE SBillno = ? ORDER BY Barcodenum"),
                             {bill});
        if (rows.eof())
            emptyResult();
    }
    void fillRow(const kv::db::RecordSet &row) override
    {
        field(QStringLiteral("txtPiece")).setText(row.field(0).toString());
        field(QStringLiteral("txtPrice"))
            .setText(kv::Money::fromVariant(row.field(1)).formatWhole());
        field(QStringLiteral("txtDiscount"))
            .setText(kv::Money::fromVariant(row.field(2)).formatWhole());
    }
    void addToTotals(const kv::db::RecordSet &row) override
    {
        // A line of 500 with a discount of 50 adds 450 to the total.
        addToTotal(QStringLiteral("txtTotal"),
                   kv::Money::fromVariant(row.field(1)) - kv::Money::fromVariant(row.field(2)));
    }
    void finishTotals() override { field(QStringLiteral("txtTotal")).setVisible(true); }
    void pageFooterFormat() override { fillPrintedOn(); }
};

} // namespace

void registerMemoDesigns()
{
    kv::cashmemo::registerDesign(kInterimMemo, [] { return std::make_unique<InterimMemo>(); });
}

bool printSaleMemo(const QString &design)
{
    const QString name
        = !design.isEmpty() && kv::cashmemo::hasDesign(design) ? design : kInterimMemo;
    // A design passed in was chosen only if registered, so the name missing here can only be the
    // interim memo's, which is registered on first use.
    if (!kv::cashmemo::hasDesign(name))
        registerMemoDesigns();
    return kv::cashmemo::printDesignNow(name);
}

} // namespace kv::till
