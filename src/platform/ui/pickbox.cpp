#include "pickbox.h"

#include "screen.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

namespace kv::ui {

namespace {

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

PickBox::PickBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    view()->window()->installEventFilter(this); // the drop-down's own popup window
}

void PickBox::moveOn()
{
    if (m_moveOn)
        m_moveOn();
    else
        focusNextChild();
}

void PickBox::hidePopup()
{
    QComboBox::hidePopup();
    listClosed();
}

void PickBox::listClosed()
{
    if (!m_moveOnWhenClosed)
        return;
    m_moveOnWhenClosed = false;
    // After the list has handed the focus back and the pick is taken, so the next control
    // keeps the focus.
    QTimer::singleShot(0, this, [self = QPointer<PickBox>(this)] {
        if (self && self->hasFocus())
            self->moveOn();
    });
}

void PickBox::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    const Qt::FocusReason r = event->reason();
    const bool byKeyboard = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason
                         || r == Qt::OtherFocusReason || r == Qt::ShortcutFocusReason;
    if (!m_opensOnFocus || !byKeyboard || count() == 0)
        return;
    QTimer::singleShot(0, this, [self = QPointer<PickBox>(this)] {
        if (self && self->hasFocus() && self->isEnabled() && !self->view()->isVisible())
            self->showPopup();
    });
}

void PickBox::keyPressEvent(QKeyEvent *event)
{
    if (isEnter(event)) {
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
    if (!event->text().isEmpty() && event->text().at(0).isPrint())
        return; // a pick-only list takes no typing
    QComboBox::keyPressEvent(event);
}

bool PickBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view()
        && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        // The list closes on Enter and Escape as their shortcut override arrives, before the
        // key itself; a key that comes after the list closed moves nothing.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key) || key->key() == Qt::Key_Escape) {
            if (view()->isVisible())
                m_moveOnWhenClosed = true;
        } else if (event->type() == QEvent::KeyPress && !key->text().isEmpty()
                   && key->text().at(0).isPrint())
            return true; // no search by typing
    } else if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (view()->indexAt(mouse->position().toPoint()).isValid())
            m_moveOnWhenClosed = true;
    } else if (watched == view()->window() && event->type() == QEvent::Hide) {
        listClosed();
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
