#pragma once

// The screen a discount dialog works on: the sale screen ("Sale Goods") or the exchange
// screen (any other caption). The dialogs learn their caller from the caption of the window
// that was active when they opened, find its target here, and rewrite its discount column and
// totals through it. Nothing here knows a widget.

#include "platform/money.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace kv::till {

inline QString saleScreenCaption()
{
    return QStringLiteral("Sale Goods");
}

// The balance of an exchange after a discount on its new goods.
struct ExchangeBalance
{
    kv::Money returnAmount; // shown as a positive amount
    bool refund = false;    // red "Return Amount" instead of green "Amount Payable"
    kv::Money vat;
    kv::Money payable;

    friend bool operator==(const ExchangeBalance &, const ExchangeBalance &) = default;
};

class DiscountTarget
{
public:
    virtual ~DiscountTarget() = default;

    // The goods lines: grid rows 1 to serialnum - 1.
    virtual int lineCount() const = 0;
    virtual kv::Money unitPrice(int line) const = 0; // column 4, line from 0
    // Column 5 of a line; column 6 follows as the whole price less it.
    virtual void setUnitDiscount(int line, std::int64_t amount) = 0;

    virtual kv::Money totalAmount() const = 0;   // lbltotalamount
    virtual kv::Money totalDiscount() const = 0; // lbltotaldis
    // Every line has its new discount: the screen shows its total discount and gross, and
    // reacts as it does to a new gross (the sale screen recomputes its VAT and payable).
    virtual void discountsApplied() = 0;

    // The hidden boxes that Finish stores.
    virtual QString discountCard() const = 0;
    virtual void setDiscountCard(const QString &number) = 0;
    virtual QString discountReference() const = 0;
    virtual void setDiscountReference(const QString &text) = 0;

    // The card dialog hides its caller while it is open.
    virtual void setScreenVisible(bool visible) = 0;

    // The lines a percent goes on: from this line to the last. On the exchange screen only
    // the new goods take it; the lines kept from the old bill keep the discount they were
    // sold with.
    virtual int firstDiscountLine() const { return 0; }
    // The price and the discount of those lines: what an amount discount is a share of.
    virtual kv::Money discountableTotal() const { return totalAmount(); }
    virtual kv::Money discountableDiscount() const { return totalDiscount(); }

    // ---- The exchange screen only
    virtual bool isExchange() const { return false; }
    virtual kv::Money changeAmount() const { return {}; } // lblchangeamount
    virtual bool balancePayable() const { return true; }  // lblreturnamount is green
    virtual kv::Money returnAmount() const { return {}; } // lblreturnamount
    // A refund also switches the received amount off (disable_calculateprice).
    virtual void showBalance(const ExchangeBalance &balance) { Q_UNUSED(balance) }
};

// How a screen is found: the caption "" stands for every other screen (the exchange
// screen). The finder returns the open screen's target, or nullptr when it is closed.
using DiscountTargetFinder = std::function<DiscountTarget *()>;
void registerDiscountTarget(const QString &caption, DiscountTargetFinder finder);
// The target of a caller's caption: "Sale Goods" the sale screen, any other the exchange
// screen; nullptr when that screen is not open.
DiscountTarget *discountTarget(const QString &caption);
// Forgets every target (tests).
void clearDiscountTargets();

// What the shop's settings say about VAT.
struct VatSettings
{
    bool hasVat = false;  // the VAT percent is not "0"
    kv::Money rate;       // gVatRate: the percent / 100

    // From the session (shop profile column 9 and gVatRate).
    static VatSettings fromSession();
};

// The discount of one line at a percent: the price's share, a half to the even one.
std::int64_t lineDiscount(const kv::Money &price, const kv::Money &percent);

// Spreads a percent over the target's discountable lines (every line of a sale, the new
// goods of an exchange) and brings its totals up to date; on the exchange screen also its
// balance, worked out on the new goods only.
void applyDiscountPercent(DiscountTarget &target, const kv::Money &percent, const VatSettings &vat);

// The exchange balance after a discount on the new goods: their prices less the discount
// their lines now carry (the sum of the lines' discounts, so that the balance is what the
// stored lines add up to), less the credit for the pieces taken back.
ExchangeBalance exchangeBalance(const kv::Money &newDiscount,
                                const kv::Money &newTotal,
                                const kv::Money &changeAmount,
                                bool payableState,
                                const kv::Money &currentReturn,
                                const VatSettings &vat);

} // namespace kv::till
