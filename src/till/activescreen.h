#pragma once

// The screen a dialog of the till was opened over: the active child window of the main
// window, or the active top-level window without one.

#include <QString>

class QWidget;

namespace kv::till {

QWidget *activeScreen();
// Its caption, "" when there is none.
QString activeScreenCaption();
} // namespace kv::till
