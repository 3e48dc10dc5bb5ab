#pragma once

// Clicks, keys, focus and hovering reach a control's handler through these adapters, in place
// of per-window event filters; every handler runs inside the kit's net (net.h).

#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>

class QKeyEvent;
class QPushButton;
class QWidget;

namespace kv::ui {

// Click, double-click and key adapters in place of per-window event filters. The key
// handler returns true when it took the key (the box then never sees it).
void onClick(QWidget *w, std::function<void()> handler);
void onDoubleClick(QWidget *w, std::function<void()> handler);
// The right button's press at a point of the control, taken there (the control never sees
// it, so its current row stays the one before the click).
void onRightPress(QWidget *w, std::function<void(const QPoint &)> handler);
void onKey(QWidget *w, std::function<bool(QKeyEvent *)> handler);
// Enter or Return.
bool isEnter(const QKeyEvent *key);
// Focus leaving a box.
void onFocusOut(QWidget *w, std::function<void()> handler);
// The user leaving a box for another control of its window: by Tab, Backtab, the mouse, an
// Alt letter or the window's own move on (setFocus). Not when the box's own list drops down,
// a message box or another window takes the focus, the window's frame (its title bar, its
// close box) takes it, the window goes, or the control the focus goes to leaves the window
// unchecked (`leavesUnchecked`). A handler that keeps the focus (gives it back to the box, or
// sends it elsewhere) ends the click that was taking it away: the control clicked gets no
// press (a button is not pressed), and an Alt letter's button is not pressed either.
void onLeave(QWidget *w, std::function<void()> handler);
// The focus may come to `control` without the box it leaves being checked (onLeave): a
// button that leaves the window, its Cancel or Close.
void leavesUnchecked(QWidget *control);
// Whether `control` is marked so.
bool isLeftUnchecked(const QWidget *control);
// Gives `control` the focus for `why`; false when the box the focus was in kept it (its
// leaving was refused, onLeave) or sent it elsewhere.
bool takeFocus(QWidget *control, Qt::FocusReason why);
// The box getting the focus from the user (not back from its own list or a message box).
void onFocusIn(QWidget *w, std::function<void()> handler);
// Lets only the characters of `allowed` (and Backspace, Enter and the editing keys) reach
// the box; pasted text keeps only those characters too (and its first point).
void keepOnly(QWidget *lineBox, const QString &allowed);
inline QString digits()
{
    return QStringLiteral("0123456789");
}
// The window losing the keyboard focus to another window, of the program or not (a click on it,
// Alt+Tab to it), once it had the focus. Not while the window manager holds the keys for a
// moment, as it does while it moves the window by its title bar (windowmanager.h): the focus
// comes back to the window after. Nor as the window itself is hidden, closed or deleted.
void onWindowLeft(QWidget *window, std::function<void()> handler);
// The default button's frame follows the focus among the buttons of `window` (a window that is
// not a dialog, where Qt does not move it): a button that takes the focus draws as the default
// one, and `ownDefault` does again once the focus is in any other control of the window. The
// button Enter presses is the one drawn so.
void defaultFollowsFocus(QWidget *window, QPushButton *ownDefault);
// The mouse coming over a control or moving on it.
void onHover(QWidget *w, std::function<void()> handler);
// A control that shows no tooltip (not even its caption, as a toolbar button would).
void noToolTip(QWidget *w);

} // namespace kv::ui
