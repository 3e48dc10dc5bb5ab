#pragma once

// While a statement waits for the embedded database's file held by another program (or
// another till), the clerk sees that the program waits and for what: the busy pointer, and a
// line of text across the foot of the window being worked in, saying which file and how long
// the program waits at most. The wait holds the window's thread, so the line is painted at
// once, without the event loop; it goes when the wait is over. Only waits of the window's own
// thread show: work on another thread says what it waits for in its own window.

#include <QString>

class QLabel;
class QWidget;

namespace kv::ui {

// Installed by installScreenKit().
void installWaitNotice();

// The line the notice shows now, or empty when none is shown (tests).
QString waitNoticeShown();

// A line of text across the foot of `window` (the wait notice's, the open outcome's), in its
// colours (a style sheet's background and border); placeAtFoot lays it out again at the
// window's present size.
QLabel *footLine(QWidget *window, const QString &name, const QString &colours);
void placeAtFoot(QLabel *line, QWidget *window);

} // namespace kv::ui
