#pragma once

namespace kv::till {

// The sale screen, the barcode entry dialog and their actions, by name.
void registerScreens();

} // namespace kv::till
