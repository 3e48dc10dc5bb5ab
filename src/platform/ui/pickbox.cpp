#include "pickbox.h"

#include "net.h"
#include "screen.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace kv::ui {

PickBox::PickBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    m_list = view();
    m_listArea = view()->viewport();
    m_popup = view()->window(); // the drop-down's own popup window
    for (QObject *watched : {m_list.data(), m_listArea.data(), m_popup.data()})
        watched->installEventFilter(this);
}

void PickBox::moveOn()
{
    if (m_moveOn)
        guardedAt(this, m_moveOn);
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
    const auto type = event->type();
    if (watched == m_list && (type == QEvent::KeyPress || type == QEvent::ShortcutOverride)) {
        // The list takes Enter already when it is offered as a shortcut, and closes: the
        // pick is marked then, and not again by the key press that follows the close.
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key)) {
            if (view()->isVisible())
                m_moveOnWhenClosed = true;
        } else if (key->key() == Qt::Key_Escape) {
            // Escape only closes the list: the focus stays in the box, and only a pick moves
            // on (a card list closed by Escape must not jump to Finish with no card name).
            m_moveOnWhenClosed = false;
        } else if (type == QEvent::KeyPress && !key->text().isEmpty()
                   && key->text().at(0).isPrint()) {
            return true; // no search by typing
        }
    } else if (watched == m_listArea && type == QEvent::MouseButtonPress) {
        m_pressedInList = true;
    } else if (watched == m_listArea && type == QEvent::MouseButtonRelease) {
        // A click on a row picks it. Only a press made in the list counts: the release of
        // the click that opened the list picks nothing.
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QModelIndex row = view()->indexAt(mouse->position().toPoint());
        const bool pressed = std::exchange(m_pressedInList, false);
        if (pressed && mouse->button() == Qt::LeftButton && row.isValid()
            && (row.flags() & Qt::ItemIsEnabled)) {
            m_moveOnWhenClosed = true;
            setCurrentIndex(row.row());
            QComboBox::hidePopup();
            emit activated(row.row());
            emit textActivated(itemText(row.row()));
            listClosed();
            return true;
        }
    } else if (watched == m_popup && type == QEvent::Hide) {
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
