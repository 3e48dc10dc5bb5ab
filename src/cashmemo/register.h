#pragma once

// The printed cash memos, registered by name.

namespace kv::cashmemo {

// Registers the eleven cash memo designs under their names, so that the till, the exchange
// screen and the print dialog open the shop's memo through gCashMemoReport.
void registerDesigns();

} // namespace kv::cashmemo
