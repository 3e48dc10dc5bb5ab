#pragma once

// The price of one piece of a wholesale invoice line as the customer paid it: the unit price
// with its VAT, as the customer return shows it and its report prints it.

#include "platform/money.h"

namespace kv::customers {

// With a VAT rate above 0: v = price × rate; r = v rounded to a whole number (a half to the
// even one). When r falls short of v the price is price + r + 1, otherwise the price rounded
// the same way + r. Without VAT the price unchanged.
kv::Money priceWithVat(const kv::Money &unitPrice, const kv::Money &vatRate);

} // namespace kv::customers
