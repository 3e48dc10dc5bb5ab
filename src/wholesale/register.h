#pragma once

// The wholesale windows and designs, registered by name.

namespace kv::wholesale {

// The wholesale windows and their public procedures, by name.
void registerScreens();
// The wholesale designs, by name, reading the session's hand-over values.
void registerDesigns();

} // namespace kv::wholesale
