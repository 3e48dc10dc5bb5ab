#pragma once

// The cash book's printed designs: the one-page day summary, the operation summary report,
// the expense voucher and report, the bank deposit report and the card receipt report.

#include "cashmemo/design.h"

#include <QString>

namespace kv::cashbook {

// "##,##": a whole number, thousands grouped, no decimals ("12,346"); empty for 0.
QString groupedWhole(double value);
// Two decimals, grouped, a negative in parentheses ("12,500.00", "(5.00)").
QString groupedAmount(const kv::Money &amount);

} // namespace kv::cashbook
