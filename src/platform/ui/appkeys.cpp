#include "appkeys.h"

#include "adapters.h"
#include "mdichild.h"
#include "openoutcome.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcutEvent>
#include <QTextEdit>
#include <QWindow>

namespace kv::ui {

namespace {

bool isEditingKey(const QKeyEvent *key)
{
    for (auto standard : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                          QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll}) {
        if (key->matches(standard))
            return true;
    }
    return false;
}

// A shortcut of the main window's menus that the key calls.
bool isMenuShortcut(const QWidget *focus, const QKeyEvent *key)
{
    auto *main = qobject_cast<const QMainWindow *>(focus->window());
    if (!main || !main->menuWidget())
        return false;
    const QKeySequence pressed(key->keyCombination());
    for (const QAction *a : main->menuWidget()->findChildren<QAction *>()) {
        if (!a->isEnabled())
            continue;
        for (const QKeySequence &s : a->shortcuts()) {
            if (s.matches(pressed) == QKeySequence::ExactMatch)
                return true;
        }
    }
    return false;
}

// Qt presses a button by its Alt letter a tenth of a second later (it shows the button down
// meanwhile); keys typed in that time, a scan above all, would land in the box the clerk is
// leaving. The button is pressed at once instead, taking the focus first as Qt would; a box
// whose leaving is refused (onLeave) keeps the focus, and nothing is pressed then.
void pressNow(QAbstractButton *button)
{
    if ((button->focusPolicy() & Qt::TabFocus) && !takeFocus(button, Qt::ShortcutFocusReason))
        return;
    button->click();
}

bool pressable(const QAbstractButton *button)
{
    if (!button || !button->isEnabled() || heldControl(button))
        return false;
    auto *push = qobject_cast<const QPushButton *>(button);
    return !push || !push->menu();
}

bool pressedAtOnce(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!pressable(button) || static_cast<QShortcutEvent *>(event)->isAmbiguous())
        return false;
    pressNow(button);
    return true;
}

// The window inside the frame that holds the focus, or none (the focus in the main window
// itself, in a dialog or a window of its own).
QWidget *frontChild()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w->isWindow())
            return nullptr;
        if (qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            return w;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            return sub->widget();
    }
    return nullptr;
}

bool insideOf(const QWidget *control, const QWidget *window)
{
    return control && window && (control == window || window->isAncestorOf(control));
}

// An Alt letter goes to the window in front first: a button of the window inside the frame
// that holds the focus is pressed (at once), a caption naming a box moves the focus to it;
// the main window's menu bar gets the letter only when that window has no control of it.
bool takenByTheFrontWindow(QObject *watched, QEvent *event)
{
    auto *shortcut = static_cast<QShortcutEvent *>(event);
    QWidget *front = frontChild();
    if (!front || shortcut->key().count() != 1
        || !(shortcut->key()[0].keyboardModifiers() & Qt::AltModifier))
        return false;
    if (insideOf(qobject_cast<QWidget *>(watched), front) && !shortcut->isAmbiguous())
        return false; // the window's own control, alone with its letter
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *b : front->findChildren<QAbstractButton *>()) {
        if (pressable(b) && b->isVisibleTo(front)
            && QKeySequence::mnemonic(b->text()) == shortcut->key())
            buttons << b;
    }
    if (buttons.size() == 1) {
        pressNow(buttons.first());
        return true;
    }
    if (!buttons.isEmpty())
        return false; // several: Qt's own turn through them
    for (QLabel *l : front->findChildren<QLabel *>()) {
        QWidget *buddy = l->buddy();
        if (buddy && buddy->isEnabled() && l->isVisibleTo(front) && buddy->isVisibleTo(front)
            && QKeySequence::mnemonic(l->text()) == shortcut->key()) {
            buddy->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return false;
}

// Ctrl+F4 closes the window inside the frame that holds the focus, as its close box does.
bool closedByCtrlF4(QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F4 || key->modifiers() != Qt::ControlModifier)
        return false;
    QWidget *front = frontChild();
    if (!front)
        return false;
    closeChild(front);
    return true;
}

// Tab and Backtab move between controls everywhere: a read-only grid is one stop (Tab never
// walks its cells) and a text box never takes Tab as a character. Set as the key arrives, so
// a grid or box made at any time is covered.
void tabMovesOn(QObject *watched, QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    if (auto *grid = qobject_cast<QAbstractItemView *>(watched);
        grid && grid->editTriggers() == QAbstractItemView::NoEditTriggers)
        grid->setTabKeyNavigation(false);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(watched))
        text->setTabChangesFocus(true);
    else if (auto *rich = qobject_cast<QTextEdit *>(watched))
        rich->setTabChangesFocus(true);
}

// Enter in a window that is not a dialog (Qt presses buttons on Enter only in dialogs): a
// focused button is pressed, as on Windows; from anywhere else in the window, its default
// button. The key reaches the window only when the box the clerk is in left it alone.
bool isWindowOfItsOwn(const QWidget *w)
{
    if (!w || qobject_cast<const QDialog *>(w) || qobject_cast<const QMainWindow *>(w))
        return false;
    return w->isWindow() || qobject_cast<const QMdiSubWindow *>(w->parentWidget()) != nullptr;
}

// The window a control belongs to: the nearest window of its own above it.
const QWidget *windowOf(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        if (isWindowOfItsOwn(w) || w->isWindow())
            return w;
    }
    return nullptr;
}

// Shown in its window (not on a hidden tab or panel), enabled, and not a menu button.
bool pressable(const QPushButton *b, const QWidget *window)
{
    return b && b->isEnabled() && !heldControl(b) && b->isVisibleTo(window) && !b->menu();
}

QPushButton *defaultButtonOf(QWidget *window)
{
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->isDefault() && pressable(b, window) && windowOf(b) == window)
            return b;
    }
    return nullptr;
}

bool pressedByEnter(QObject *watched, QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *window = qobject_cast<QWidget *>(watched);
    if (!isWindowOfItsOwn(window))
        return false;
    auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
    QPushButton *button = focused && windowOf(focused) == window ? focused
                                                                  : defaultButtonOf(window);
    if (!pressable(button, window))
        return false;
    event->accept();
    button->click();
    return true;
}

class KeyFilter : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut
            && (takenByTheFrontWindow(watched, event) || pressedAtOnce(watched, event)))
            return true;
        if (event->type() == QEvent::KeyPress) {
            if (pressedByEnter(watched, event) || closedByCtrlF4(event))
                return true;
            tabMovesOn(watched, event);
        }
        if (event->type() == QEvent::ShortcutOverride) {
            auto *w = qobject_cast<QWidget *>(watched);
            auto *key = static_cast<QKeyEvent *>(event);
            if (w && key->modifiers() != Qt::NoModifier && !isEditingKey(key)
                && isMenuShortcut(w, key)) {
                event->ignore(); // the box lets the menu have it
                return true;
            }
        }
        return false;
    }
};

// A list's popup shown and closed within one key's handling may still be made the active
// window afterwards, when the window system's notice of it comes in (the offscreen platform
// activates every window it shows): the window the list belonged to would lose the keys. The
// window the keys were in is made active again then.
void keepTheActiveWindow()
{
    static QPointer<QWindow> lastActive;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow *now) {
        if (!now)
            return;
        if (now->type() != Qt::Popup && now->type() != Qt::ToolTip) {
            lastActive = now;
            return;
        }
        if (now->isVisible() || !lastActive || !lastActive->isVisible())
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == lastActive) {
                QApplication::setActiveWindow(w); // at once: the next key finds it active
                break;
            }
        }
        lastActive->requestActivate();
    });
}

} // namespace

void installApplicationKeys()
{
    static KeyFilter *filter = nullptr;
    if (!filter && qApp) {
        filter = new KeyFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
        keepTheActiveWindow();
    }
}

} // namespace kv::ui
