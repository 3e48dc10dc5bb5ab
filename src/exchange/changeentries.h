#pragma once

// The main window's two entries to the exchange: toolbar button 7 "Change" and the menu
// item "Change Goods". They are switched off while an exchange is under way.

namespace kv::exchange {

void setChangeGoodsEntriesEnabled(bool enabled);
// True when both entries are enabled (or there is no main window).
bool changeGoodsEntriesEnabled();

} // namespace kv::exchange
