#pragma once

// Small wiring helpers of the customers' windows.

#include <QString>

#include <functional>

class QKeyEvent;
class QWidget;

namespace kv::customers {

// The user leaving a box by Tab, Backtab or the mouse (not a message box or another window
// taking the focus).
void onLeave(QWidget *box, std::function<void()> handler);

// The box getting the focus, however it came.
void onFocusIn(QWidget *box, std::function<void()> handler);

// Enter or Return.
bool isEnter(const QKeyEvent *event);

// Lets only the characters of `allowed` (and Backspace, Enter and the editing keys) reach
// the box; pasted text keeps only those characters too.
void keepOnly(QWidget *lineBox, const QString &allowed);

// "0123456789"
QString digits();

} // namespace kv::customers
