#pragma once

// The cash book's windows and designs, registered by name.

namespace kv::cashbook {

// The cash book's windows under their names (screens.h).
void registerScreens();
// The cash book's report designs under their names (designs/design.h).
void registerDesigns();

} // namespace kv::cashbook
