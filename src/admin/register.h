#pragma once

// The administration windows and designs, registered by name.

namespace kv::admin {

// The administration windows and the tool's data reset, by name.
void registerScreens();
// The users' scan log, by name, reading the session's hand-over dates.
void registerDesigns();

} // namespace kv::admin
