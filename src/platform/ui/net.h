#pragma once

// The program's net under every action a clerk starts: a click, a key, a timer tick, a menu
// item. A failure that leaves the action (the database refused a statement, the server went
// away, a file could not be written) is shown as one clear message, in the program's words,
// and the window stays open with what was typed; a transaction the action had open has rolled
// back on the way out.
// The kit's adapters (`on` for any signal, onClicked, onClick, onKey, ...) and the screen
// opener run their handlers inside `guarded`; `NetApplication` is the last net for whatever
// else reaches a window through Qt's events. No window keeps a catch of its own for this.
// A handler is connected through an adapter, never straight to its signal: Qt's button, item
// view and event code does not clean up after an exception passing through it (what it made
// for the click is left behind), so the failure must be caught before it gets there.

#include <QAbstractButton>
#include <QApplication>
#include <QString>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QObject;
class QWidget;

namespace kv::ui {

// What a window, or one control of it, says when its action fails, in place of the net's
// "... could not be done": what could not be done ("The sale could not be finished"), what
// became of the work ("Nothing of this bill was stored. ..."), and the message's title (empty:
// the program's). The net adds why, in plain words, and what to do about it.
//
// A failure whose outcome is open (the connection went as the work was being stored, and the
// server could not be asked whether it was: kv::db::OutcomeUnknown) is never told with
// `afterwards`, which says what became of work the failure left unstored, but with `unknown`:
// that it is not known whether the work was stored, and how to find out (empty: the net's
// own words, which say to look before doing the work again).
struct FailureText
{
    QString what;
    QString afterwards;
    QString title;
    QString unknown;
};

// The words of a Finish whose store failed, under the title "Process Error": what could not be
// done, and that nothing of the `work` ("bill", "exchange", ...) was stored, that it is still on
// the screen and that Finish can be pressed again; when it is not known whether it was stored,
// that the next Finish looks first and stores it only if it was not.
FailureText finishFailed(const QString &what, const QString &work);
// The words for an action of `button` ("Finish", "Save") whose store looks first on its next
// press (kv::db::StoreOnce) when it is not known whether the `work` ("bill", "receipt", ...)
// was stored.
QString unknownWhetherStored(const QString &work, const QString &button);

// Runs one action of `window`. A kv::db::DbError or std::exception leaving it is shown through
// the dialog seam and swallowed; returns false then. `what` names the action as the clerk
// knows it (a button's caption, a menu item); empty: the window's title alone.
bool guarded(QWidget *window, const QString &what, const std::function<void()> &action);
// The same for one step of an action that goes on after the step failed (the window's clean-up,
// the next step): told in the step's own words.
//     if (!kv::ui::guarded(this, {QStringLiteral("The card names could not be read")}, [&] {
//             cmbptname->addItems(cardNames(gShopConnection));
//         }))
bool guarded(QWidget *window, const FailureText &text, const std::function<void()> &action);

// The same for an action started on `control` (a button, a box, a timer of a window): the
// window and the action's name are found from it.
bool guardedAt(QObject *control, const std::function<void()> &action);
// The same, the window being `owner`'s (when it has one) and the action's name `control`'s:
// for a window's handler of a signal sent from outside it (the frame's, a job's).
bool guardedAt(QObject *control, QObject *owner, const std::function<void()> &action);

namespace detail {

// Calls a handler with the signal's arguments when it takes them, else with none.
template<class Owner, class Handler, class... Args>
void callHandler(Owner *owner, const Handler &handler, Args &&...args)
{
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        if constexpr (std::is_invocable_v<Handler, Owner *, Args...>)
            std::invoke(handler, owner, std::forward<Args>(args)...);
        else
            std::invoke(handler, owner);
    } else if constexpr (std::is_invocable_v<const Handler &, Args...>) {
        std::invoke(handler, std::forward<Args>(args)...);
    } else {
        std::invoke(handler);
    }
}

} // namespace detail

// Runs `handler` (a member function of `owner`, or a callable) each time `sender` sends
// `signal`, inside guardedAt(sender, owner): a box's item picked or text changed, a grid's cell
// double-clicked, a menu item triggered, a timer's tick, a job's end. The handler takes the
// signal's arguments or none. Gone with `owner`. Every handler of a window is connected
// through here (or onClicked, onKey, ...), never straight to its signal.
//     kv::ui::on(cmbreturn_type, &QComboBox::activated, this, &frmfactoryreturn::cmbreturn_type_Click);
template<class Sender, class Signal, class Owner, class Handler>
QMetaObject::Connection on(Sender *sender, Signal signal, Owner *owner, Handler handler)
{
    return QObject::connect(sender, signal, owner,
                            [sender, owner, handler](auto &&...args) -> void {
                                guardedAt(sender, owner, [&] {
                                    detail::callHandler(owner, handler,
                                                        std::forward<decltype(args)>(args)...);
                                });
                            });
}

// Runs `handler` on each click of `button`: a click, the keyboard's Space or Enter, or
// click() from code. The handler may take the button's checked state.
template<class Owner, class Handler>
QMetaObject::Connection onClicked(QAbstractButton *button, Owner *owner, Handler handler)
{
    return on(button, &QAbstractButton::clicked, owner, std::move(handler));
}

// Shows the net's message for a failure of `what` in `window` (either may be empty).
void showFailure(QWidget *window, const QString &what, const std::exception &failure);

// The message the net shows: what could not be done, why in plain words (the disk is full,
// the server cannot be reached, another program holds the file, ...), what became of the work
// and what to do, and last the engine's own words as a detail, never a password. A window
// with its own failure text (setFailureText) says what could not be done in its words.
QString failureMessage(QWidget *window, const QString &what, const std::exception &failure);

// Why a failure happened, in plain words, as the net words it ("the disk that holds the file
// '…/Kelvora.db' is full"; a refusal with the engine's words after it): for code that tells a
// failure inside a message of its own (a report's fault, the exit backup). A failure thrown
// with std::throw_with_nested around a kv::db::DbError is worded by the DbError.
QString plainReason(const std::exception &failure);

// The engine's own words on one line, as a message gives them after "Details:": without the
// indents and line breaks of a server's report, an empty "()" where a driver had no code to
// give, or anything that could be a password.
QString engineWords(const QString &text);

// A window's (or one control's) own wording for its actions' failures, set once where the
// window is built; the control's wins over its window's for that control's action. Without a
// title the message carries the program's.
void setFailureText(QObject *where, const FailureText &text);
inline void setFailureText(QWidget *window, const QString &what)
{
    setFailureText(window, FailureText {what, {}, {}});
}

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
