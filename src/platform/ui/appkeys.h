#pragma once

// The keys the whole program answers alike, whatever window has them: the main window's menu
// shortcuts win over the boxes' editing keys; an Alt letter goes to the window in front first
// and presses its button at once; Enter presses the focused or default button of a window that
// is not a dialog; Ctrl+F4 closes the window in front; Tab moves on from grids and text boxes;
// the window the keys were in stays active when a list's popup closes.

namespace kv::ui {

void installApplicationKeys();

} // namespace kv::ui
