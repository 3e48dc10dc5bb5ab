#pragma once

namespace kv::payroll {

// The attendance screens by identity card, opened by name from the menus and the chooser.
void registerScreens();
// The payroll reports' designs (none yet).
void registerDesigns();

} // namespace kv::payroll
