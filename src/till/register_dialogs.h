#pragma once

namespace kv::till {

// The discount reference and discount card dialogs and the print dialog, by name.
void registerDialogs();
// The discount report.
void registerDiscountReport();

} // namespace kv::till
