#pragma once

// What the kit asks of the desktop's window manager for a box, decided here for the window
// manager that runs. A box is a small dialog window of its own with a title bar: a message or
// input box, a dialog the caller waits on (openModal), the calendar (openOver), a fixed-size
// dialog placed as a window of its own (place). The kit declares each one where it makes or
// opens it; no window does it itself.

#include <QString>

class QWidget;

namespace kv::ui {

// The running window manager's name for itself (the _NET_WM_NAME of the window that the root
// window's _NET_SUPPORTING_WM_CHECK names: "Openbox", "Metacity", "Xfwm4", "IceWM 3.3.1 ...",
// "Fluxbox"); empty off X11 or when no window manager runs.
QString windowManagerName();

// The window type a box is declared with under a window manager of that name:
// - Dialog, Qt's own (a dialog, or a utility window for the calendar): metacity 3.46, xfwm4
//   4.18, icewm 3.3 and fluxbox 1.3 frame it with its title and close button, and offer neither
//   minimise nor maximise for it; a toolbar type would take the frame away (metacity) or the
//   buttons and the border (fluxbox).
// - Toolbar ahead of Qt's own type: openbox 3.6 offers minimise and maximise on every dialog and
//   utility window whatever its hints ask, and minimising a box there hides its main window with
//   it; a toolbar window keeps its title, close button and frame but can be neither.
enum class BoxType { Dialog, Toolbar };
BoxType boxTypeFor(const QString &windowManager);

// Declares a box before it first shows: its title bar and close button, no minimise, maximise
// or help button, the type `boxTypeFor` gives for the running window manager. A modal box that
// the window manager minimises all the same (asked from outside) is shown again at once.
void declareBox(QWidget *box);

// True while the display's keyboard focus is still on `window` although the program lost its
// active window: the window manager holds the keyboard for a moment, as it does while it moves
// the window by its title bar, and gives the focus back after. False off X11.
bool windowManagerHoldsTheKeys(const QWidget *window);

} // namespace kv::ui
