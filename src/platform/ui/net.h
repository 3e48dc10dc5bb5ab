#pragma once

// The program's net under every action a clerk starts: a click, a key, a timer tick, a menu
// item. A failure that leaves the action (the database refused a statement, the server went
// away, a file could not be written) is shown as one clear message and the window stays open
// with what was typed; a transaction the action had open has rolled back on the way out.
// The kit's adapters (onClick, onKey, ...) and the screen opener run their handlers inside
// `guarded`; `NetApplication` is the last net for everything else that reaches a window
// through Qt's events (signals of buttons and timers included). No window keeps a catch of its
// own for this.

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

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
