#include "designs.h"

#include "core/session.h"

#include <cmath>

namespace kv::cashbook {

PrintPeriod PrintPeriod::fromPrintDialog()
{
    return {kv::designs::ShopReport::parameterDate(gStartDate),
            kv::designs::ShopReport::parameterDate(gEndDate),
            gReportKeyFrom,
            gReportKeyTo};
}

QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString groupedWhole(double value)
{
    const qint64 whole = qint64(std::llround(value));
    return whole == 0 ? QString() : english().toString(whole);
}

QString groupedAmount(const kv::Money &amount)
{
    const QString text = english().toString(std::abs(amount.toDouble()), 'f', 2);
    return amount < kv::Money() ? QStringLiteral("(%1)").arg(text) : text;
}

} // namespace kv::cashbook
