#pragma once

// The head-office exchange's windows (the date interval, the live pull) and the receive action,
// registered by name.

namespace kv::hoexchange {
// The Receive Goods command and the receiving window, by name.
void registerScreens();
} // namespace kv::hoexchange
