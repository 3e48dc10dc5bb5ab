#pragma once

namespace kv::hoexchange {
// The Receive Goods command and the receiving window, by name.
void registerScreens();
} // namespace kv::hoexchange
