// Every expense of a period, head by head.

#include "designs.h"

#include "core/shopprofile.h"
#include "designs/listkit.h"
#include "designs/printedforms.h"

namespace kv::cashbook {

using kv::designs::ShopReport;
namespace NewPage = kv::report::NewPage;

namespace {

// Prints the heads one after another through a single Detail section whose labels are refilled for
// each band. Each call of detailFormat handles one stage: the head's captions, the head, the
// captions of its lines, then one expense per call. A head with 3 expenses therefore takes 3 + 3 =
// 6 bands, and the last of them also shows the total.
class RptAllExpense : public ShopReport
{
public:
    explicit RptAllExpense(const PrintPeriod &period)
        : ShopReport(QStringLiteral("rptall_expense"))
        , m_start(period.start)
        , m_end(period.end)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("All Expense Information"), 10065});
        h.addLabel(QStringLiteral("Label9"),
                   {2340, 0, 5580, 400},
                   QStringLiteral("All Expense Information"))
            .setBold(true);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addShape(QStringLiteral("Frame"), {0, 0, 9720, 270});
        for (int x : {2610, 5310, 8280})
            d.addLine(QStringLiteral("Div%1").arg(x), x, 0, x, 270);
        // The lblmpo and lblarea labels and the lblcus and lblc_person labels lie over each other
        // in the same row, so showSet must show only one set at a time.
        d.addLabel(QStringLiteral("lblmpo_code"), {0, 0, 2430, 270});
        d.addLabel(QStringLiteral("lblmpo_name"), {2610, 0, 2700, 270});
        d.addLabel(QStringLiteral("lblarea_name"), {5400, 0, 2610, 270});
        d.addLabel(QStringLiteral("lblcus_code"), {0, 0, 2520, 270});
        d.addLabel(QStringLiteral("lblcus_name"), {2610, 0, 2700, 270});
        d.addLabel(QStringLiteral("lblcus_address"), {5490, 0, 2610, 270});
        d.addLabel(QStringLiteral("lblc_person"), {8280, 0, 1440, 270});
        // The rule and the total lie below the 270 high row and stay hidden until showTotal turns
        // them on for a head's last expense.
        d.addLine(QStringLiteral("Line22"), 2700, 540, 5400, 540).setVisible(false);
        d.addLabel(QStringLiteral("lblgross_amount"),
                   {2790, 630, 1400, 240},
                   QStringLiteral("Total Amount ="))
            .setVisible(false);
        d.addField(QStringLiteral("txtgross"), {4230, 630, 1400, 240}, QStringLiteral("0"))
            .setVisible(false);
        kv::designs::addPageFooter(*this, {.right = 9720, .countWidth = 690});
    }

protected:
    // Names the band the next call prints; Lines repeats until the head's expenses run out.
    enum class Stage { HeadCaptions, Head, LineCaptions, Lines };

    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        // The inner join yields only heads with an expense in the period, and DISTINCT yields each
        // once. The Lines stage relies on this: it reads its first row without testing for one.
        // BETWEEN includes both the start and the end day.
        m_heads = openRecordSet(
            QStringLiteral("SELECT DISTINCT AccountsName.AccountsCode, AccountsName.AccountsName "
                           "FROM AccountsName INNER JOIN ShopExpense ON AccountsName.AccountsCode "
                           "= ShopExpense.AccountsCode WHERE ExpDate BETWEEN ? AND ? ORDER BY "
                           "AccountsName.AccountsCode"),
            {m_start, m_end});
    }

    void showSet(bool head, bool lines)
    {
        for (const char *n : {"lblmpo_code", "lblmpo_name", "lblarea_name"})
            label(QLatin1String(n)).setVisible(head);
        for (const char *n : {"lblcus_code", "lblcus_name", "lblcus_address", "lblc_person"})
            label(QLatin1String(n)).setVisible(lines);
    }
    void showTotal(bool on)
    {
        line(QStringLiteral("Line22")).setVisible(on);
        label(QStringLiteral("lblgross_amount")).setVisible(on);
        field(QStringLiteral("txtgross")).setVisible(on);
    }
    void setLine(const QStringList &texts, bool bold)
    {
        const char *names[] = {"lblcus_code", "lblcus_name", "lblcus_address", "lblc_person"};
        // value() gives an empty text for a missing entry, so a shorter list blanks the remaining
        // columns.
        for (int i = 0; i < 4; ++i)
            label(QLatin1String(names[i])).setText(texts.value(i)).setBold(bold);
    }

    void detailFormat() override
    {
        // True after the last head, and from the start if the period has no expense. Leaving here
        // skips emitSection, so no band is printed.
        if (m_heads.eof())
            return;
        switch (m_stage) {
        case Stage::HeadCaptions:
            // Takes back the page break that the previous head's last line set; otherwise every
            // band of this head would be followed by a new page.
            detail().setNewPageSetting(NewPage::None);
            showSet(true, false);
            label(QStringLiteral("lblmpo_code")).setText(QStringLiteral("Account Code"));
            label(QStringLiteral("lblmpo_name")).setText(QStringLiteral("Account Name"));
            label(QStringLiteral("lblarea_name")).setText(QStringLiteral("Organization Name"));
            showTotal(false);
            // The total belongs to one head, so it starts again from zero here.
            m_total = Money();
            field(QStringLiteral("txtgross")).setText(QStringLiteral("0"));
            m_stage = Stage::Head;
            break;
        case Stage::Head:
            label(QStringLiteral("lblmpo_code")).setText(m_heads.field(0).toString());
            label(QStringLiteral("lblmpo_name")).setText(m_heads.field(1).toString());
            // The shop's own name from its profile, the same for every head.
            label(QStringLiteral("lblarea_name"))
                .setText(kv::core::shopProfileText(QStringLiteral("Sname")));
            m_stage = Stage::LineCaptions;
            break;
        case Stage::LineCaptions:
            showSet(false, true);
            showTotal(false);
            setLine({QStringLiteral("Expense Purpose"),
                     QStringLiteral("Expense Amount"),
                     QStringLiteral("Expense Date"),
                     QStringLiteral("Expense Time")},
                    true);
            // m_heads still stands on the current head, because it moves on only after that head's
            // last line. Both queries must use the same period, or a head could arrive here
            // without lines. The code is fixed by the condition, so the date alone decides the
            // order.
            m_lines = openRecordSet(
                QStringLiteral("SELECT Purpose, ExpenseAmount, ExpDate, ExpTime FROM ShopExpense "
                               "WHERE AccountsCode = ? AND ExpDate BETWEEN ? AND ? ORDER BY "
                               "AccountsCode, ExpDate"),
                {m_heads.field(0), m_start, m_end});
            m_stage = Stage::Lines;
            break;
        case Stage::Lines: {
            const Money amount = Money::fromVariant(m_lines.field(1));
            setLine({m_lines.field(0).toString(),
                     amount.toPlainString(),
                     kv::designs::bodyDate(m_lines.field(2).toDate()),
                     kv::designs::hourMinuteTime(m_lines.field(3).toTime())},
                    false);
            // Runs along with the lines: expenses of 120 and 80 set the field to 120, then 200.
            // The field is filled each time but shown only with the last line.
            m_total += amount;
            field(QStringLiteral("txtgross")).setText(m_total.toPlainString());
            // Moves on before the band is emitted, since only then is it known whether this
            // expense was the last and the total belongs under it. The labels already hold this
            // row's texts.
            m_lines.moveNext();
            if (m_lines.eof()) {
                showTotal(true);
                m_heads.moveNext();
                m_lines = {};
                // Set before emitSection below, so the break follows this last line and its total,
                // and the next head begins on a new page.
                detail().setNewPageSetting(NewPage::After);
                m_stage = Stage::HeadCaptions;
            }
            break;
        }
        }
        // Shared by all stages, so one call prints one band. m_stage may already name the next one
        // by now.
        detail().emitSection();
    }

private:
    RecordSet m_heads, m_lines;
    QDate m_start, m_end;
    Stage m_stage = Stage::HeadCaptions;
    // The sum of the current head's expenses printed so far, not of the whole report.
    Money m_total;
};

} // namespace

std::unique_ptr<kv::report::Report> makeAllExpense(const PrintPeriod &period)
{
    return std::make_unique<RptAllExpense>(period);
}

} // namespace kv::cashbook
