#pragma once

// The program's net under every action a clerk starts: a click, a key, a timer tick, a menu
// item. A failure that leaves the action (the database refused a statement, the server went
// away, a file could not be written) is shown as one clear message and the window stays open
// with what was typed; a transaction the action had open has rolled back on the way out.
// The kit's adapters (onClick, onKey, onClicked, ...) and the screen opener run their handlers
// inside `guarded`; `NetApplication` is the last net for everything else that reaches a window
// through Qt's events (timers' ticks included). No window keeps a catch of its own for this.
// A button's handler is connected with onClicked, never straight to the signal: Qt's button
// and event code does not clean up after an exception passing through it (what it made for the
// click is left behind), so the failure must be caught before it gets there.

#include <QAbstractButton>
#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

class QObject;
class QWidget;

namespace kv::ui {

// Runs one action of `window`. A kv::db::DbError or std::exception leaving it is shown through
// the dialog seam and swallowed; returns false then. `what` names the action as the clerk
// knows it (a button's caption, a menu item); empty: the window's title alone.
bool guarded(QWidget *window, const QString &what, const std::function<void()> &action);

// The same for an action started on `control` (a button, a box, a timer of a window): the
// window and the action's name are found from it.
bool guardedAt(QObject *control, const std::function<void()> &action);

// Runs `handler` (a member function of `owner`, or a callable) on each click of `button`,
// inside guardedAt: a click, the keyboard's Space or Enter, or click() from code. Gone with
// `owner`.
template<class Owner, class Handler>
QMetaObject::Connection onClicked(QAbstractButton *button, Owner *owner, Handler handler)
{
    return QObject::connect(
        button, &QAbstractButton::clicked, owner, [button, owner, handler](bool checked) {
            guardedAt(button, [&] {
                if constexpr (std::is_member_function_pointer_v<Handler>) {
                    if constexpr (std::is_invocable_v<Handler, Owner *, bool>)
                        (owner->*handler)(checked);
                    else
                        (owner->*handler)();
                } else if constexpr (std::is_invocable_v<Handler, bool>) {
                    handler(checked);
                } else {
                    handler();
                }
            });
        });
}

// Shows the net's message for a failure of `what` in `window` (either may be empty).
void showFailure(QWidget *window, const QString &what, const std::exception &failure);

// The message the net shows: what could not be done and why, in the engine's words with any
// password taken out. A window with its own failure text (setFailureText) shows that text,
// with the reason below it.
QString failureMessage(QWidget *window, const QString &what, const std::exception &failure);

// A window's own wording for "this could not be done", used by the net for its actions.
void setFailureText(QWidget *window, const QString &text);

// The application object of the program (and of the tests that drive whole windows): any
// failure leaving an event's handler is shown as the net shows it, and the program goes on.
class NetApplication : public QApplication
{
public:
    NetApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// How many failures the net has caught since the program started (tests).
int failuresCaught();

} // namespace kv::ui
