#pragma once

namespace kv::payroll {

// The attendance screens by card and by hand, the advance and the penalty, opened by name.
void registerScreens();
// The payroll reports' designs (none yet).
void registerDesigns();

} // namespace kv::payroll
