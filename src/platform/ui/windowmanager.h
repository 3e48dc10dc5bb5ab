#pragma once

// What a window asks of the desktop's window manager beyond what Qt's window flags say.

class QWidget;

namespace kv::ui {

// A box of fixed size (a message box, Baranch Change, the calendar) offers no minimise and no
// maximise. Qt's flags already ask for neither, but the desktop's window manager keeps a
// minimise button on every dialog and utility window whatever a window asks; it leaves it off a
// window of the toolbar type only. So the box is declared a toolbar first, ahead of the types Qt
// gave it; it stays modal and transient for its window as before. Call once the box is built
// and before it is first shown (its native window is made here). Does nothing off X11.
void offerNoMinimise(QWidget *box);

} // namespace kv::ui
