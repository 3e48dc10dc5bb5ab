// What the payroll designs share: the page numbers, amounts and totals.

#include "designs.h"

#include "platform/money.h"

#include <algorithm>

namespace kv::payroll {

// Centres the print on A4 by halving what the width leaves over, in twips: a width of 10000 gives
// margins of 953. The floor of 360 takes over once the width passes 11186.
void setPrintWidthOnA4(kv::report::Report &report, int width)
{
    constexpr int a4Width = 11906;
    report.setPrintWidth(width);
    report.pageSetup().leftMargin = report.pageSetup().rightMargin
        = std::max(360, (a4Width - width) / 2);
}

// Head i spans rules[i] to rules[i + 1], so rules needs one entry more than heads. Rules at 720
// and 2790 give a label starting at 735 and 2040 wide.
void addColumnHeads(kv::report::Section &header, int top, const std::vector<int> &rules,
                    const QStringList &heads, double points)
{
    for (qsizetype i = 0; i < heads.size(); ++i) {
        auto &head = header.addLabel(QStringLiteral("Head%1").arg(i),
                                     {rules[size_t(i)] + 15, top + 15,
                                      rules[size_t(i) + 1] - rules[size_t(i)] - 30, 240},
                                     heads.at(i));
        kv::report::Font font = head.font();
        font.bold = true;
        font.size = points;
        head.setFont(font);
        head.setWordWrap(false);
        head.setAlignment(kv::report::Align::Center);
    }
}

void addPageNumbers(kv::report::Report &report, int width)
{
    auto &f = report.addSection(kv::report::SectionKind::PageFooter, QStringLiteral("PageFooter"));
    f.addLabel(QStringLiteral("lblPage"), {width - 1900, 0, 500, 240}, QStringLiteral("Page"));
    f.addField(QStringLiteral("txtPage"), {width - 1400, 0, 400, 240});
    f.addLabel(QStringLiteral("lblOf"), {width - 1000, 0, 300, 240}, QStringLiteral("of"));
    f.addField(QStringLiteral("txtPageCount"), {width - 700, 0, 700, 240});
}

// Null gives an empty text, so a missing amount prints blank and stays distinct from a zero.
QString plainAmount(const QVariant &amount)
{
    return amount.isNull() ? QString() : kv::Money::fromVariant(amount).toPlainString();
}

// The field's text is itself the running total; text that does not parse counts as zero. Amounts
// are rounded singly before adding, halves to the even whole: 2.50 twice gives 2 + 2 = 4, not 5.
void addRounded(kv::report::Field &field, const QVariant &amount, bool withCents)
{
    const std::int64_t sum = kv::Money::parse(field.text()).value_or(kv::Money()).toWholeBanker()
                           + kv::Money::fromVariant(amount).toWholeBanker();
    field.setText(QString::number(sum) + (withCents ? QStringLiteral(".00") : QString()));
}

} // namespace kv::payroll
