#pragma once

// The till's dialogs (discount reference, discount card, print) and the discount report, by
// name.

namespace kv::till {

// The discount reference and discount card dialogs and the print dialog, by name.
void registerDialogs();
// The discount report.
void registerDiscountReport();

} // namespace kv::till
