#pragma once

// The exchange window and its designs, registered by name.

namespace kv::exchange {

// The exchange's windows and public procedures under their names (core/screens.h).
void registerScreens();
// The exchange report under its name (designs/design.h).
void registerDesigns();

} // namespace kv::exchange
