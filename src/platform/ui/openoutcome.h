#pragma once

// While it is not known whether a window's action stored its work (its Finish or Save met a
// lost connection and the server could not be asked: kv::db::StoreOnce is open), the window
// takes no edit. What the next press stores must be what the clerk was shown as maybe stored:
// a piece scanned or an amount typed meanwhile would otherwise stand on the screen and be
// dropped without a word when the press finds the earlier work stored.
//
// Held, every control of the window but its free ones (the action's button, the buttons that
// clear the work, the screen's way out) takes no key, click or wheel; what the clerk typed is
// not taken, and a line below the window's controls says why, as long as the outcome is open:
// the window grows by the line's height, so that no button is covered. Nothing is greyed and
// no box loses the keys: once the outcome is known the window is as it was.
//
// Whatever the clerk does next looks first: the action's next press, closing the window
// (closeLooksFirst) and clearing the work off it (clearLooksFirst). Work found stored is told
// so, with what the clerk was shown ("Bill PD0000001 of ..."), and the window goes on as after
// a stored one. The open outcome is kept on the till's own disk meanwhile (openwork.h), so a
// till stopped while it is open tells at its next start what became of it.
//
//     // as the window is built:
//     kv::ui::holdWhileOpen(this, m_saveOnce, {QStringLiteral("receipt"), btnsave, {btnrevert},
//                                              {btnexit}, [this] { return receiptShown(); }});
//     // the Revert button's handler, first:
//     if (!kv::ui::clearLooksFirst(gShopConnection, m_saveOnce, btnsave)) return;
//     // closeEvent:
//     if (!kv::ui::closeLooksFirst(m_saveOnce, btnsave)) { event->ignore(); return; }

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QWidget;

namespace kv::db {
class Database;
class StoreOnce;
}

namespace kv::ui {

// Holds (or lets go of) the edits of `window`; `why` is the line at its foot.
void holdEdits(QWidget *window, bool held, const QString &why, const QList<QWidget *> &free);

// The line said while the outcome of `button`'s action on the `work` ("bill", "receipt") is
// open.
QString heldBecause(const QString &work, const QString &button);

// A window's work whose outcome may stay open.
struct HeldWork
{
    QString work; // "bill", "receipt", ...
    QAbstractButton *action = nullptr; // its Finish (Save): pressed again, it looks first
    QList<QAbstractButton *> clears; // the buttons that drop the work: they look first
    QList<QWidget *> free; // further controls that stay free (the way out)
    // The work as the clerk sees it, asked as the outcome opens ("Bill PD0000001 of
    // 16/12/2026 14:05, 1 piece, 1,000"): told when it is found stored, and kept on the disk.
    std::function<QString()> shown;
};

// Holds the edits of `window` whenever `once` is open, keeps the open outcome on the till's
// disk, and tells the clerk when a look finds the work stored.
void holdWhileOpen(QWidget *window, kv::db::StoreOnce &once, const HeldWork &held);

// For a window closed while its outcome is open: presses `action`, which looks first (a stored
// work goes on as stored, one not stored is stored now; a failure is told by the net in the
// action's own words). True when the window may close: the outcome is no longer open.
bool closeLooksFirst(kv::db::StoreOnce &once, QAbstractButton *action);

// For a button that drops the work off the screen (Clear All, Revert) while its outcome may be
// open: looks first. Nothing open, or nothing of the work stored: true, the window clears it.
// Stored: the clerk is told so and `action` is pressed, going on with the stored work as after
// any stored one (false: there is nothing more to clear). Still not known: throws, and the net
// tells in the clear button's words (holdWhileOpen sets them) that the work stays on the screen.
bool clearLooksFirst(kv::db::Database &db, kv::db::StoreOnce &once, QAbstractButton *action);

// What a window tells when a look found the work stored: the work as the clerk was shown it
// (or the `work` when that is empty), that the earlier press of `button` stored it and that
// nothing was stored again.
QString foundStored(const QString &shown, const QString &work, const QString &button);

// The work as the clerk was shown it, in one form for every window: what it is and its number
// ("Bill PD0000001"), of when (16/12/2026 14:05), then what it holds ("1 piece", "1000").
QString workAsShown(const QString &what, const QDateTime &at, const QStringList &holds);
// "1 piece", "2 pieces".
QString countOf(int n, const QString &one, const QString &many);

// Whether `control` takes no edit now: its window is held and it is not one of the free ones.
// The kit's own presses (an Alt letter, Enter for the default button) ask it.
bool heldControl(const QWidget *control);

// The line held across `window`'s foot, empty when it takes edits (tests).
QString heldLine(const QWidget *window);

} // namespace kv::ui
