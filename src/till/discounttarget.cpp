/*
 * Finds the open screen a discount goes to and works out its line discounts and, for an exchange,
 * its new balance. Screens register a finder under a caption, and the finder is run at each
 * lookup, so the answer follows whether the screen is open at that moment. The arithmetic reaches
 * the screen through DiscountTarget alone.
 */
#include "discounttarget.h"

#include "core/session.h"
#include "core/shopprofile.h"

#include <QHash>

#include <algorithm>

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
    // Any caption but the sale screen's is looked up as the empty one, so the exchange screen has
    // to register under "" and not under its own title.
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
    // At 5 percent a price of 250 gives 12.5 and so 12, while 350 gives 17.5 and so 18.
    return price.percentOf(percent).toWholeBanker();
}

ExchangeBalance exchangeBalance(const Money &newDiscount,
                                const Money &newTotal,
                                const Money &changeAmount,
                                bool payableState,
                                const Money &currentReturn,
                                const VatSettings &vat)
{
    const Money taxable = newTotal - newDiscount - changeAmount;
    const Money tax = vat.hasVat ? (vat.rate * taxable).roundUp() : Money();

    ExchangeBalance b;
    b.returnAmount = payableState ? taxable : currentReturn;
    // For a payable balance, new goods of 1,000 less 100 discount and 600 credit leave 300; at a
    // rate of 0.05 the VAT is 15 and the payable 315. With goods of 500, discount 50 and credit
    // 600 the result is -150: a refund shown as 150, its VAT and payable left at zero.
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
    Money discount;
    for (int i = std::max(0, target.firstDiscountLine()); i < target.lineCount(); ++i) {
        const std::int64_t amount = lineDiscount(target.unitPrice(i), percent);
        target.setUnitDiscount(i, amount);
        // The sum is taken from the rounded line amounts: two lines of 250 at 5 percent give 12 +
        // 12 = 24, not the 25 that a percent of their total would give.
        discount += Money::whole(amount);
    }
    // The new goods' prices, read before the screen takes the discount in.
    const Money newTotal = target.discountableTotal();
    target.discountsApplied();
    if (target.isExchange())
        target.showBalance(exchangeBalance(discount,
                                           newTotal,
                                           target.changeAmount(),
                                           target.balancePayable(),
                                           target.returnAmount(),
                                           vat));
}

} // namespace kv::till
