#pragma once

// The shell's windows (log-in, splash, administrator's tool, about) and its actions, registered
// by name.

namespace kv::shell {

// Registers the start-up windows and the main window's own screens and actions: "frmLogin",
// "frmSplash", "frmadmintool", "frmabout", "frmmoreinfo"; "havrel.showChallanButton",
// "havrel.close", "frmabout.showAgain".
void registerScreens();

} // namespace kv::shell
