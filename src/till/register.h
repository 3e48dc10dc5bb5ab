#pragma once

// The till's windows and designs, registered by name.

namespace kv::till {

// The sale screen, its dialogs (barcode entry, discounts, print) and their actions, by name.
void registerScreens();
// The discount report.
void registerDesigns();

} // namespace kv::till
