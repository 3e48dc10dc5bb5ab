#pragma once

// The screen a dialog of the till was opened over: the active child window of the main
// window, or the active top-level window without one.

#include <QString>

class QWidget;

namespace kv::till {

QWidget *activeScreen();
// Its caption, "" when there is none.
QString activeScreenCaption();
// Shows a modal dialog, a window of its own, at fractions of the main window's outer size
// (its captions fitted), as a child of it when there is one; without a main window it is
// shown on its own.
void showOverMainWindow(QWidget *dialog, double leftFraction, double topFraction);

} // namespace kv::till
