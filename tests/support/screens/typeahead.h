#pragma once

// Keys as a clerk types them ahead of the screen, two ways: one after the other with no wait,
// each to whatever holds the focus as it comes (`typeAhead`), or arriving in bursts while the
// window is busy (`typeWhileStalled`: a slow disk or a database write holds the till, the keys
// typed meanwhile wait in its event queue, and it catches up between bursts). However they
// arrive, a screen that keeps its keys ends where the same keys typed slowly leave it.

#include <QList>
#include <QString>
#include <Qt>

class QWidget;

namespace kv::test {

struct TypedKey
{
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers;
};

// Keys by the names the end-to-end roads give them, separated by blanks: a single character
// ("c", "2", "%"), or Return, Tab, BackTab, Escape, space, Up, Down, BackSpace, Delete, F4.
QList<TypedKey> keysOf(const QString &names);

// Each key pressed and released on the control that has the focus when it comes (the open
// list of a drop-down included), with no wait between keys.
void typeAhead(const QString &names);

// The keys typed slowly (each handled, the event loop turning after it) except `count` of
// them from `from` on (-1: to the end), which come while the window is busy: they wait in its
// event queue, posted as the window system hands keys over (the shortcut notice, the press,
// the release), and are handled together before the event loop turns again.
void typeWhileStalled(QWidget *window, const QString &names, int from = 0, int count = -1);

// The rows of a test of `keys` keys typed ahead of `window` (its name in the rows' names),
// columns "from" and "count": typed slowly, typed with no wait, all of them queued while the
// window was busy, and the window busy over each two keys in turn.
void typeAheadRows(int keys, const QString &window);
// The keys typed as the row says: with no wait when `from` is -1, else typeWhileStalled.
void typeRow(QWidget *window, const QString &names, int from, int count);

} // namespace kv::test
