#include "discounttarget.h"

#include "core/session.h"
#include "core/shopprofile.h"

#include <QHash>

namespace kv::till {

using kv::Money;

namespace {

QHash<QString, DiscountTargetFinder> &targets()
{
    static QHash<QString, DiscountTargetFinder> t;
    return t;
}

} // namespace

void registerDiscountTarget(const QString &caption, DiscountTargetFinder finder)
{
    targets().insert(caption, std::move(finder));
}

DiscountTarget *discountTarget(const QString &caption)
{
    const QString key = caption == saleScreenCaption() ? caption : QString();
    const auto it = targets().constFind(key);
    if (it == targets().constEnd() || !*it)
        return nullptr;
    return (*it)();
}

void clearDiscountTargets()
{
    targets().clear();
}

VatSettings VatSettings::fromSession()
{
    VatSettings s;
    s.hasVat = !Money::fromVariant(kv::core::shopProfile(QStringLiteral("VatRate"))).isZero();
    s.rate = gVatRate;
    return s;
}

std::int64_t lineDiscount(const Money &price, const Money &percent)
{
    return price.percentOf(percent).toWholeBanker();
}

ExchangeBalance exchangeBalance(const Money &percent,
                                const Money &newTotal,
                                const Money &changeAmount,
                                bool payableState,
                                const Money &currentReturn,
                                const VatSettings &vat)
{
    const Money d = Money::whole(lineDiscount(newTotal, percent));
    const Money taxable = newTotal - d - changeAmount;
    const Money tax = vat.hasVat ? (vat.rate * taxable).roundUp() : Money();

    ExchangeBalance b;
    b.returnAmount = payableState ? taxable : currentReturn;
    if (b.returnAmount > Money()) {
        b.vat = tax;
        b.payable = b.returnAmount + tax;
    } else {
        // The discount turned the balance into a refund (or nothing to pay).
        b.refund = true;
        b.returnAmount = -b.returnAmount;
    }
    return b;
}

void applyDiscountPercent(DiscountTarget &target, const Money &percent, const VatSettings &vat)
{
    // Every line is worked out afresh from its price: applying again never accumulates.
    for (int i = 0; i < target.lineCount(); ++i)
        target.setUnitDiscount(i, lineDiscount(target.unitPrice(i), percent));
    target.discountsApplied();
    if (target.isExchange())
        target.showBalance(exchangeBalance(percent, gExchangeNewTotal, target.changeAmount(),
                                           target.balancePayable(), target.returnAmount(), vat));
}

} // namespace kv::till
