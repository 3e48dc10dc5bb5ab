// The card payments received in a period.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "core/shopprofile.h"

namespace kv::cashbook {

namespace {

// Lists the card payments received in a period from banks of type "Card Holder", the type the bank
// deposit list leaves out, and ends with their total. One joined query in reportStart supplies the
// whole list, so there are no groups: each row is written into the Detail controls by fillRow and
// counted separately by addToTotals. The total's caption and figure exist from the start but stay
// hidden until finishTotals. The class keeps no sum of its own; the running figure is held under
// the name of the total field.
class RptCardReceive : public kv::designs::ListReport
{
public:
    explicit RptCardReceive(const PrintPeriod &period)
        : ListReport(QStringLiteral("rptdcardcrcive"))
        , m_period(period)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Receive Card Amount"), 9720});
        h.addLabel(
             QStringLiteral("Label1"), {2500, 0, 5000, 400}, QStringLiteral("Receive Card Amount"))
            .setBold(true);
        h.addLabel(QStringLiteral("Label2"), {0, 450, 1200, 270}, QStringLiteral("Shop Name:"));
        h.addLabel(QStringLiteral("lblshop_name"), {1250, 450, 5000, 270});
        kv::designs::addBoxedHeads(h,
                                   {.top = 900, .height = 270, .headInset = 0, .headHeight = 270,
                                    .align = kv::report::Align::Left},
                                   {0, 1620, 4500, 6480, 8100, 9540},
                                   {{"Reference No."}, {"Bank Name "}, {"Card Name ", "", 1890},
                                    {"Receive Amount", "", 1530}, {"Receive Date"}});
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addShape(QStringLiteral("LineFrame"), {0, 0, 9540, 270});
        // These positions repeat the edges given to the heads by hand. The left-aligned cells
        // start 60 inside their column: the bank name begins at 1620 + 60 = 1680 and ends at 1680
        // + 2820 = 4500, the next edge. A change to the heads' edges has to be carried over here.
        d.addField(QStringLiteral("txtrefence"), {60, 0, 1560, 270});
        d.addLabel(QStringLiteral("lblbank_name"), {1680, 0, 2820, 270});
        d.addLabel(QStringLiteral("lblcard_name"), {4560, 0, 1830, 270});
        d.addField(QStringLiteral("txtreceive_amount"), {6480, 0, 1500, 270})
            .setAlignment(kv::report::Align::Right);
        d.addLabel(QStringLiteral("lblreceive_date"), {8160, 0, 1380, 270});
        // Lies at 450, clear of the row frame that ends at 270, but in the same section as the
        // rows, hence hidden until the list is done.
        d.addLabel(QStringLiteral("lbladvance_amount"),
                   {4320, 450, 2000, 270},
                   QStringLiteral("Total Receive Amount"))
            .setVisible(false);
        d.addField(QStringLiteral("txttotal_receive"), {6390, 450, 1500, 270}, QStringLiteral("0"))
            .setVisible(false);
        auto &f = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
        f.addLine(QStringLiteral("FootRule"), 0, 0, 9720, 0);
        f.addLabel(QStringLiteral("lblPage"), {7500, 60, 500, 240}, QStringLiteral("Page"));
        f.addField(QStringLiteral("txtPage"), {8000, 60, 400, 240});
        f.addLabel(QStringLiteral("lblOf"), {8450, 60, 300, 240}, QStringLiteral("of"));
        f.addField(QStringLiteral("txtPageCount"), {8800, 60, 400, 240});
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        // The five values fill the placeholders strictly in order: bank range, bank type, then
        // date range, with both ranges including their ends. The inner join drops a payment whose
        // BankID has no Bank row, so it is missing from the total too. Rows are sorted by date
        // alone, which mixes the banks and leaves the order within one day open.
        rows = openRecordSet(
            QStringLiteral("SELECT Bank.BankName, Bank.ServiceType, ReciveCardCash.RefenceNo, "
                           "ReciveCardCash.Reciveamount, ReciveCardCash.Recivedate FROM Bank "
                           "INNER JOIN ReciveCardCash ON Bank.BankID = ReciveCardCash.BankID "
                           "WHERE Bank.BankID BETWEEN ? AND ? AND Bank.BankType = ? AND "
                           "ReciveCardCash.Recivedate BETWEEN ? AND ? ORDER BY "
                           "ReciveCardCash.Recivedate"),
            {m_period.keyFrom,
             m_period.keyTo,
             QStringLiteral("Card Holder"),
             m_period.start,
             m_period.end});
        label(QStringLiteral("lblshop_name"))
            .setText(kv::core::shopProfileText(QStringLiteral("Sname")));
    }
    // Fields are read by their position in the SELECT of reportStart, 0 to 4; addToTotals relies
    // on the same order for the amount.
    void fillRow(const Rows &row) override
    {
        label(QStringLiteral("lblbank_name")).setText(row.field(0).toString());
        label(QStringLiteral("lblcard_name")).setText(row.field(1).toString());
        field(QStringLiteral("txtrefence")).setText(row.field(2).toString());
        field(QStringLiteral("txtreceive_amount"))
            .setText(Money::fromVariant(row.field(3)).toPlainString());
        label(QStringLiteral("lblreceive_date"))
            .setText(kv::designs::bodyDate(row.field(4).toDate()));
    }
    void addToTotals(const Rows &row) override
    {
        // Uses the same field 3 that fillRow prints, taken from the record and not from the text
        // on the page, so a change to the display format leaves the sum alone.
        addToTotal(QStringLiteral("txttotal_receive"), Money::fromVariant(row.field(3)));
    }
    void finishTotals() override
    {
        // Nothing is calculated here: the figure has been built up row by row, and only its
        // visibility changes.
        label(QStringLiteral("lbladvance_amount")).setVisible(true);
        field(QStringLiteral("txttotal_receive")).setVisible(true);
    }

private:
    PrintPeriod m_period;
};

} // namespace

std::unique_ptr<kv::report::Report> makeCardReceive(const PrintPeriod &period)
{
    return std::make_unique<RptCardReceive>(period);
}

} // namespace kv::cashbook
