#pragma once

// Child windows of the main window's frame. The main window sets its frame area once; a
// child shows itself through these routines without knowing the main window.

#include <Qt>

class QMdiArea;
class QMdiSubWindow;
class QObject;
class QWidget;

namespace kv::ui {

// The frame area children are shown in; nullptr (the default) shows them as top-level
// windows. The area is forgotten when it is destroyed.
void setFrameArea(QMdiArea *area);
QMdiArea *frameArea();

// The frame's outer size in twips (0 without a frame); children place themselves at
// fractions of it.
int frameWidth();
int frameHeight();

// Shows a window as a child of the frame: added the first time (with the flags), restored
// when minimised and brought to the front afterwards. Returns its sub-window, or nullptr
// when there is no frame (then the window is shown on its own, the flags left as they are).
QMdiSubWindow *showChild(QWidget *form, Qt::WindowFlags flags = Qt::WindowFlags());
// The window a control (or a timer or menu item of a window) belongs to: the form inside its
// sub-window, or its own window (a pop-up menu stands for the window it drops from).
QWidget *formOf(QObject *control);
// The sub-window of a child of the frame, or nullptr.
QMdiSubWindow *childOf(const QWidget *form);
// Hides a child (its sub-window with it); closes it (the sub-window goes with the window).
void hideChild(QWidget *form);
bool closeChild(QWidget *form);

} // namespace kv::ui
