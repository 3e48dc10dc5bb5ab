// What the payroll designs share: the page numbers, amounts and totals.

#include "designs.h"

#include "platform/money.h"

#include <algorithm>

namespace kv::payroll {

void setPrintWidthOnA4(kv::report::Report &report, int width)
{
    constexpr int a4Width = 11906;
    report.setPrintWidth(width);
    report.pageSetup().leftMargin = report.pageSetup().rightMargin
        = std::max(360, (a4Width - width) / 2);
}

void addPageNumbers(kv::report::Report &report, int width)
{
    auto &f = report.addSection(kv::report::SectionKind::PageFooter, QStringLiteral("PageFooter"));
    f.addLabel(QStringLiteral("lblPage"), {width - 1900, 0, 500, 240}, QStringLiteral("Page"));
    f.addField(QStringLiteral("txtPage"), {width - 1400, 0, 400, 240});
    f.addLabel(QStringLiteral("lblOf"), {width - 1000, 0, 300, 240}, QStringLiteral("of"));
    f.addField(QStringLiteral("txtPageCount"), {width - 700, 0, 700, 240});
}

QString plainAmount(const QVariant &amount)
{
    return amount.isNull() ? QString() : kv::Money::fromVariant(amount).toPlainString();
}

void addRounded(kv::report::Field &field, const QVariant &amount, bool withCents)
{
    const std::int64_t sum = kv::Money::parse(field.text()).value_or(kv::Money()).toWholeBanker()
                           + kv::Money::fromVariant(amount).toWholeBanker();
    field.setText(QString::number(sum) + (withCents ? QStringLiteral(".00") : QString()));
}

} // namespace kv::payroll
