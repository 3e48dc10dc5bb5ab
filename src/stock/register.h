#pragma once

// The stock windows and designs, registered by name.

namespace kv::stock {

// The stock and goods windows and their public procedures, by name.
void registerScreens();
// The stock and goods designs, by name, reading the session's hand-over values.
void registerDesigns();

} // namespace kv::stock
