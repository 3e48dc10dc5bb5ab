#pragma once

// While it is not known whether a window's action stored its work (its Finish or Save met a
// lost connection and the server could not be asked: kv::db::StoreOnce is open), the window
// takes no edit. What the next press stores must be what the clerk was shown as maybe stored:
// a piece scanned or an amount typed meanwhile would otherwise stand on the screen and be
// dropped without a word when the press finds the earlier work stored.
//
// Held, every control of the window but its free ones (the action's button, the screen's way
// out) takes no key, click or wheel; what the clerk typed is not taken, and a line across the
// window's foot says why, as long as the outcome is open. Nothing is greyed and no box loses
// the keys: once the outcome is known the window is as it was.
//
//     // as the window is built:
//     kv::ui::holdWhileOpen(this, m_saveOnce, QStringLiteral("receipt"), btnsave,
//                           {btnsave, btnrevert, btnexit});
//     // closeEvent:
//     if (!kv::ui::closeLooksFirst(m_saveOnce, btnsave)) { event->ignore(); return; }

#include <QList>
#include <QString>

class QAbstractButton;
class QWidget;

namespace kv::db {
class StoreOnce;
}

namespace kv::ui {

// Holds (or lets go of) the edits of `window`; `why` is the line at its foot.
void holdEdits(QWidget *window, bool held, const QString &why, const QList<QWidget *> &free);

// The line said while the outcome of `button`'s action on the `work` ("bill", "receipt") is
// open.
QString heldBecause(const QString &work, const QString &button);

// Holds the edits of `window` whenever `once` is open. `action` is the button whose press
// looks first; it is free, and so are `free`.
void holdWhileOpen(QWidget *window,
                   kv::db::StoreOnce &once,
                   const QString &work,
                   QAbstractButton *action,
                   const QList<QWidget *> &free);

// For a window closed while its outcome is open: presses `action`, which looks first (a stored
// work goes on as stored, one not stored is stored now; a failure is told by the net in the
// action's own words). True when the window may close: the outcome is no longer open.
bool closeLooksFirst(kv::db::StoreOnce &once, QAbstractButton *action);

// Whether `control` takes no edit now: its window is held and it is not one of the free ones.
// The kit's own presses (an Alt letter, Enter for the default button) ask it.
bool heldControl(const QWidget *control);

// The line held across `window`'s foot, empty when it takes edits (tests).
QString heldLine(const QWidget *window);

} // namespace kv::ui
