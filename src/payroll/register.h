#pragma once

// The payroll windows and designs, registered by name.

namespace kv::payroll {

// The attendance screens by card and by hand, the advance and the penalty, opened by name.
void registerScreens();
// The payroll reports' designs, opened by the report centre by name.
void registerDesigns();

} // namespace kv::payroll
