#pragma once

// The till's windows and designs, registered by name.

namespace kv::till {

// The sale screen, its dialogs (barcode entry, discounts, print) and their actions, by name.
void registerScreens();
// The discount reference and discount card dialogs and the print dialog alone, by name (part
// of registerScreens).
void registerDialogs();
// The discount report.
void registerDesigns();

} // namespace kv::till
