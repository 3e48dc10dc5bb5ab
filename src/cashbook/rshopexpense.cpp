// The expense voucher of one day.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

namespace kv::cashbook {

namespace {

// Prints the expenses of one day as a numbered list on a narrow voucher, with the total and a
// signature line at the end. The day comes in as text and is turned into a date in reportStart,
// which also opens the records and stops with a message when the day has none. Each record then
// passes through fillRow for its line and addToTotals for the sum. The closing block stays hidden
// until finishTotals writes the sum and shows it.
class RShopExpense : public kv::designs::ListReport
{
public:
    explicit RShopExpense(const QString &dayText)
        : ListReport(QStringLiteral("rshopexpense"))
        , m_dayText(dayText)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Daily Shop Expense"), 3195});
        kv::designs::addShopLines(h, {});
        kv::designs::addHeadingPairs(h, {{"Expense Date :", "lblexpdate", 270, 810, 1400, 1400}},
                                     {.gap = 40});
        h.addLine(QStringLiteral("Line1"), 0, 1080, 3150, 1080);
        h.addLine(QStringLiteral("Line2"), 0, 1350, 3150, 1350);
        h.addLabel(QStringLiteral("Label10"), {90, 1080, 300, 240}, QStringLiteral("#"));
        h.addLabel(QStringLiteral("Label11"), {450, 1080, 1500, 240}, QStringLiteral("Purpose"));
        h.addLabel(QStringLiteral("Label12"), {2340, 1080, 800, 240}, QStringLiteral("Amount"));
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addField(QStringLiteral("n"), {0, 0, 360, 270});
        d.addField(QStringLiteral("p"), {450, 0, 1710, 270});
        d.addField(QStringLiteral("a"), {2250, 0, 900, 270}).setAlignment(kv::report::Align::Right);
        // From here down the controls form the closing block. They lie below the row's height of
        // 270 but in the same Detail section, so each starts hidden and has to be named again in
        // finishTotals to appear.
        d.addLine(QStringLiteral("Line3"), 0, 360, 3150, 360).setVisible(false);
        d.addLabel(
             QStringLiteral("Label13"), {360, 450, 1400, 240}, QStringLiteral("Total Amount ="))
            .setVisible(false);
        d.addLabel(QStringLiteral("lblexptotal"), {1800, 450, 1300, 240}, QStringLiteral("0"))
            .setVisible(false);
        d.addLine(QStringLiteral("Line5"), 540, 1170, 2340, 1170).setVisible(false);
        d.addLabel(QStringLiteral("Label15"),
                   {630, 1260, 2000, 240},
                   QStringLiteral("Authorized Signature"))
            .setVisible(false);
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        const QDate day = parameterDate(m_dayText);
        label(QStringLiteral("lblexpdate")).setText(kv::designs::bodyDate(day));
        // The match is on exactly one day, and no order is asked for, so the line numbers follow
        // whatever order the database returns.
        rows = openRecordSet(
            QStringLiteral("SELECT Purpose, ExpenseAmount FROM ShopExpense WHERE ExpDate = ?"),
            {day});
        // Tested before the shop lines are filled: on a day without expenses the report leaves
        // here with the date set, but neither shop lines nor a starting total.
        if (rows.eof()) {
            missingRecord(m_dayText
                              + QStringLiteral(" date does not match with any expense date.This "
                                               "date out of range or your application\n may be "
                                               "in serious problem.Contract your software vendor."),
                          kv::ui::Icon::Exclamation,
                          QStringLiteral("Print Shop Expense"),
                          2);
            return;
        }
        kv::designs::fillShopLines(*this, QStringLiteral("Phone :"));
        label(QStringLiteral("lblexptotal")).setText(QStringLiteral("0.00"));
    }

    void fillRow(const Rows &row) override
    {
        // Pads the number to two digits with zeros: 1 gives "01.", 12 gives "12.", and 100 keeps
        // its three digits as "100.".
        field(QStringLiteral("n"))
            .setText(QStringLiteral("%1.").arg(m_line, 2, 10, QLatin1Char('0')));
        field(QStringLiteral("p")).setText(row.field(0).toString());
        field(QStringLiteral("a")).setText(Money::fromVariant(row.field(1)).toPlainString());
        // Counts on only after the number is printed; m_line starts at 1 and is not reset, so
        // numbering runs through the whole voucher.
        ++m_line;
    }
    void addToTotals(const Rows &row) override { m_total += Money::fromVariant(row.field(1)); }
    void finishTotals() override
    {
        // The exact sum, with two decimals ("350.00", "350.50").
        label(QStringLiteral("lblexptotal")).setText(m_total.format());
        // The block mixes lines and labels, so each is fetched through control() by name. These
        // names must match those given in the constructor.
        for (const char *name : {"Label13", "lblexptotal", "Line3", "Line5", "Label15"})
            control(QLatin1String(name)).setVisible(true);
    }

private:
    QString m_dayText; // the day as the print dialog passes it
    int m_line = 1;
    Money m_total;
};

} // namespace

std::unique_ptr<kv::report::Report> makeShopExpense(const QString &dayText)
{
    return std::make_unique<RShopExpense>(dayText);
}

} // namespace kv::cashbook
