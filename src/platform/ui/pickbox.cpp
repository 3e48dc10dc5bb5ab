#include "pickbox.h"

#include "net.h"
#include "screen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>

#include <utility>

namespace kv::ui {

namespace {

bool isPrintable(const QKeyEvent *key)
{
    return !key->text().isEmpty() && key->text().at(0).isPrint()
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool isTab(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// The keys that close the list: taken by the list as key presses, never as shortcuts.
bool closesTheList(const QKeyEvent *key)
{
    const bool altArrow = (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)
                       && (key->modifiers() & Qt::AltModifier);
    return isEnter(key) || key->key() == Qt::Key_Escape || key->key() == Qt::Key_F4 || altArrow
        || isTab(key);
}

} // namespace

PickBox::PickBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    m_list = view();
    m_listArea = view()->viewport();
    m_popup = view()->window();
    for (QObject *watched : {m_list.data(), m_listArea.data(), m_popup.data()})
        watched->installEventFilter(this);
}

QWidget *PickBox::leavingControlAt(const QPoint &global) const
{
    QWidget *form = formOf(const_cast<PickBox *>(this));
    for (QWidget *w = QApplication::widgetAt(global); w && !w->isWindow(); w = w->parentWidget()) {
        if (isLeftUnchecked(w))
            return w->isEnabled() && formOf(w) == form ? w : nullptr;
    }
    return nullptr;
}

QWidget *PickBox::leavingControlFor(const QKeyEvent *key) const
{
    if (!(key->modifiers() & Qt::AltModifier) || (key->modifiers() & Qt::ControlModifier))
        return nullptr;
    const QKeySequence pressed(key->keyCombination());
    QWidget *form = formOf(const_cast<PickBox *>(this));
    if (!form)
        return nullptr;
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        if (isLeftUnchecked(b) && b->isEnabled() && b->isVisibleTo(form)
            && QKeySequence::mnemonic(b->text()) == pressed)
            return b;
    }
    return nullptr;
}

void PickBox::leaveBy(QWidget *control, Qt::FocusReason why)
{
    const QPointer<QWidget> to(control);
    QComboBox::hidePopup();
    if (!to || !takeFocus(to, why))
        return;
    if (auto *button = qobject_cast<QAbstractButton *>(to.data()))
        button->click();
}

void PickBox::moveOn()
{
    if (m_moveOn)
        guardedAt(this, m_moveOn);
    else
        focusNextChild();
}

bool PickBox::listOpen() const
{
    return m_list && view()->isVisible();
}

void PickBox::showPopup()
{
    if (!m_list)
        return; // the list went with its popup (a window being torn down)
    QComboBox::showPopup();
    if (!listOpen())
        return;
    // The row Enter takes is the row shown current: the chosen one, else the first that can
    // be picked (the list opens highlighting it, and the first Down goes to the second).
    QModelIndex row = view()->currentIndex();
    if (!row.isValid() || !(row.flags() & Qt::ItemIsEnabled)) {
        row = QModelIndex();
        for (int i = 0; i < count() && !row.isValid(); ++i) {
            const QModelIndex candidate = model()->index(i, modelColumn(), rootModelIndex());
            if (candidate.flags() & Qt::ItemIsEnabled)
                row = candidate;
        }
    }
    if (row.isValid())
        view()->setCurrentIndex(row);
}

void PickBox::pick(int row)
{
    const QPointer<PickBox> self(this);
    QComboBox::hidePopup();
    setCurrentIndex(row);
    emit activated(row);
    if (self)
        emit textActivated(itemText(row));
    if (self)
        moveOn();
}

void PickBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    const Qt::FocusReason r = event->reason();
    const bool byKeyboard = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason
                         || r == Qt::OtherFocusReason || r == Qt::ShortcutFocusReason;
    // At once, while the focus arrives: the next key typed goes to the open list. A window
    // being placed is not where it will stay yet: its list opens when it is (`place`).
    if (m_opensOnFocus && byKeyboard && count() > 0 && isEnabled() && isVisible() && !listOpen()) {
        if (beingPlaced(this))
            m_openPutOff = true;
        else
            showPopup();
    }
}

void PickBox::focusOutEvent(QFocusEvent *event)
{
    m_openPutOff = false;
    QComboBox::focusOutEvent(event);
}

void PickBox::openPutOff()
{
    if (!std::exchange(m_openPutOff, false))
        return;
    if (hasFocus() && count() > 0 && isEnabled() && isVisible() && !listOpen())
        showPopup();
}

void openListPutOff(QWidget *window)
{
    if (!window)
        return;
    for (PickBox *box : window->findChildren<PickBox *>())
        box->openPutOff();
}

void PickBox::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
        if (m_list && count() > 0 && isEnabled())
            showPopup();
        else
            moveOn();
        return;
    }
    if (event->key() == Qt::Key_Delete && m_clearable) {
        setCurrentIndex(-1);
        emit cleared();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    if (isPrintable(event))
        return; // a pick-only list takes no typing
    QComboBox::keyPressEvent(event);
}

bool PickBox::listKey(QKeyEvent *key)
{
    if (QWidget *control = leavingControlFor(key)) {
        leaveBy(control, Qt::ShortcutFocusReason);
        return true;
    }
    if (isEnter(key)) {
        const QModelIndex row = view()->currentIndex();
        if (row.isValid() && (row.flags() & Qt::ItemIsEnabled))
            pick(row.row());
        return true;
    }
    if (isTab(key)) {
        // Tab leaves the box as Escape closes the list: nothing picked.
        QComboBox::hidePopup();
        focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        return true;
    }
    if (closesTheList(key)) {
        // Escape only closes the list: the focus stays in the box, and only a pick moves on
        // (a card list closed by Escape must not jump to Finish with no card name).
        QComboBox::hidePopup();
        return true;
    }
    return isPrintable(key); // no search by typing
}

bool PickBox::eventFilter(QObject *watched, QEvent *event)
{
    const auto type = event->type();
    const bool keyEvent = type == QEvent::KeyPress || type == QEvent::KeyRelease
                       || type == QEvent::ShortcutOverride;
    if (watched == m_list && keyEvent) {
        if (!listOpen()) {
            // A key typed for the list that reaches it once it has closed belongs to the
            // control the focus is in now.
            QWidget *focus = QApplication::focusWidget();
            if (!focus || focus == watched)
                return true;
            QCoreApplication::sendEvent(focus, event);
            return true;
        }
        auto *key = static_cast<QKeyEvent *>(event);
        if (type == QEvent::ShortcutOverride) {
            // The keys that close the list come as key presses, one at a time, in the order
            // typed (the list's own handling would close it already on this notice, and the
            // key itself would then reach whatever has the focus after the close).
            if (!closesTheList(key))
                return false;
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress)
            return listKey(key);
        return false;
    }
    if (watched == m_popup && type == QEvent::MouseButtonPress && listOpen()) {
        // A press outside the list closes it and goes no further (the desktop's platform does
        // not hand it on): one on the window's Cancel presses it.
        auto *popup = static_cast<QWidget *>(watched);
        const QPoint at = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        if (QWidget *control = popup->rect().contains(popup->mapFromGlobal(at)) ? nullptr : leavingControlAt(at)) {
            popup->setAttribute(Qt::WA_NoMouseReplay);
            leaveBy(control, Qt::MouseFocusReason);
            return true;
        }
        return false;
    }
    if (watched == m_listArea && type == QEvent::MouseButtonPress) {
        m_pressedInList = true;
    } else if (watched == m_listArea && type == QEvent::MouseButtonRelease) {
        // A click on a row picks it. Only a press made in the list counts: the release of
        // the click that opened the list picks nothing.
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex row = view()->indexAt(mouse->position().toPoint());
        const bool pressed = std::exchange(m_pressedInList, false);
        if (pressed && mouse->button() == Qt::LeftButton && row.isValid()
            && (row.flags() & Qt::ItemIsEnabled)) {
            pick(row.row());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void pickOnly(QLineEdit *box, std::function<void()> open, std::function<void()> clear)
{
    onKey(box, [open = std::move(open), clear = std::move(clear)](QKeyEvent *key) {
        if (isEnter(key)) {
            open();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            clear();
            return true;
        }
        return !key->text().isEmpty(); // typed characters are dropped
    });
}

} // namespace kv::ui
