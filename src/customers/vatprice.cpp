/*
 * Turns unit price and VAT rate into the price paid: 102 at 0.15 has 15.3 VAT, giving 102 + 15 + 1
 * = 118.
 */
#include "vatprice.h"

namespace kv::customers {

kv::Money priceWithVat(const kv::Money &unitPrice, const kv::Money &vatRate)
{
    if (vatRate <= kv::Money())
        return unitPrice;
    const kv::Money vat = unitPrice * vatRate;
    const kv::Money rounded = vat.roundBanker();
    if (rounded < vat)
        return unitPrice + rounded + kv::Money::whole(1);
    return unitPrice.roundBanker() + rounded;
}

} // namespace kv::customers
