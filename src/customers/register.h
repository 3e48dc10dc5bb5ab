#pragma once

// The customer windows and designs, registered by name.

namespace kv::customers {

// The customer accounts' windows under their names (screens.h).
void registerScreens();
// The sundry debtors' and the customer reports' designs under their names (designs/design.h).
void registerDesigns();

} // namespace kv::customers
