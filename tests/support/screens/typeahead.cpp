/*
 * Turns key names into keys and hands them to the screen in one of two ways. One sends each key
 * straight to the focused widget without turning the event loop itself; the other posts the keys
 * to the native window and decides after which of them the queue is emptied. The test rows carry
 * just two numbers, from and count, and typeRow reads them to choose the way.
 */
#include "support/screens/typeahead.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace kv::test {

QList<TypedKey> keysOf(const QString &names)
{
    // clang-format off
    static const QHash<QString, TypedKey> named {
        {QStringLiteral("Return"),    {Qt::Key_Return,    QStringLiteral("\r"), Qt::NoModifier}},
        {QStringLiteral("Tab"),       {Qt::Key_Tab,       QStringLiteral("\t"), Qt::NoModifier}},
        {QStringLiteral("BackTab"),   {Qt::Key_Backtab,   QString(),            Qt::ShiftModifier}},
        {QStringLiteral("Escape"),    {Qt::Key_Escape,    QStringLiteral("\x1b"), Qt::NoModifier}},
        {QStringLiteral("space"),     {Qt::Key_Space,     QStringLiteral(" "),  Qt::NoModifier}},
        {QStringLiteral("Up"),        {Qt::Key_Up,        QString(),            Qt::NoModifier}},
        {QStringLiteral("Down"),      {Qt::Key_Down,      QString(),            Qt::NoModifier}},
        {QStringLiteral("BackSpace"), {Qt::Key_Backspace, QStringLiteral("\b"), Qt::NoModifier}},
        {QStringLiteral("Delete"),    {Qt::Key_Delete,    QStringLiteral("\x7f"), Qt::NoModifier}},
        {QStringLiteral("F4"),        {Qt::Key_F4,        QString(),            Qt::NoModifier}},
    };
    // clang-format on
    QList<TypedKey> keys;
    for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (named.contains(name)) {
            keys << named.value(name);
            continue;
        }
        Q_ASSERT(name.size() == 1);
        const QChar c = name.at(0);
        // Qt numbers the letter keys from Key_A in alphabetical order and gives ASCII digits and
        // signs their own character code: "c" becomes Key_A + 2, "%" Key_Percent. Only a capital
        // letter brings Shift with it, so "%" comes without.
        const Qt::Key key = c.isLetter() ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'))
                                         : Qt::Key(c.unicode());
        keys << TypedKey {key, name, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier};
    }
    return keys;
}

void typeAhead(const QString &names)
{
    for (const TypedKey &k : keysOf(names)) {
        // Asked again for each key, since the key before may have moved the focus. Once nothing
        // has the focus, the remaining keys are dropped.
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return;
        QTest::sendKeyEvent(QTest::Press, focus, k.key, k.text, k.modifiers);
        // The release goes where the press left the focus, as the keyboard's does.
        if (QWidget *now = QApplication::focusWidget())
            QTest::sendKeyEvent(QTest::Release, now, k.key, k.text, k.modifiers);
    }
}

void typeWhileStalled(QWidget *window, const QString &names, int from, int count)
{
    // The native window exists only once the widget has been shown or otherwise created, so that
    // has to happen before typing.
    QWindow *target = window->window()->windowHandle();
    Q_ASSERT(target);
    const QList<TypedKey> keys = keysOf(names);
    const int stallEnd = count < 0 ? int(keys.size()) : from + count;
    for (int i = 0; i < keys.size(); ++i) {
        const TypedKey &k = keys.at(i);
        for (const QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease})
            QCoreApplication::postEvent(target, new QKeyEvent(type, k.key, k.modifiers, k.text));
        // Counting keys from 0, from 1 and count 2 put stallEnd at 3: key 1 is held back, key 2 is
        // not, and both are then delivered together. A count of 0 holds none back.
        if (i >= from && i + 1 < stallEnd)
            continue; // the window is busy: the next key queues behind this one
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

void typeAheadRows(int keys, const QString &window)
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("count");
    QTest::newRow("typed slowly") << 0 << 0;
    QTest::newRow("typed with no wait") << -1 << 0;
    QTest::addRow("all queued while the %s was busy", qPrintable(window)) << 0 << -1;
    // Three keys give the pairs 1 and 2, then 2 and 3; a single key gives no such row.
    for (int i = 0; i + 1 < keys; ++i)
        QTest::addRow("the %s busy over keys %d and %d", qPrintable(window), i + 1, i + 2) << i << 2;
}

void typeRow(QWidget *window, const QString &names, int from, int count)
{
    if (from < 0)
        typeAhead(names);
    else
        typeWhileStalled(window, names, from, count);
}

} // namespace kv::test
