#pragma once

// The reports' windows and designs, registered by name.

namespace kv::reports {

// The report centre, by name.
void registerScreens();
// The sales designs, by name, reading the session's report parameters.
void registerDesigns();

} // namespace kv::reports
