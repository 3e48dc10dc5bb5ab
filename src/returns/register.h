#pragma once

// The returns and transfers windows and designs, registered by name.

namespace kv::returns {

// The central return and branch transfer screens, and the central return screen as a target of
// the till's barcode entry dialog.
void registerScreens();
// rptreturn_goods and rptbranch_change, opened by the report centre.
void registerDesigns();

} // namespace kv::returns
