#include "openoutcome.h"

#include "waitnotice.h"

#include "platform/db/storeonce.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

namespace kv::ui {

namespace {

const char *const kHoldName = "kvEditHold";

// Lives on the held window while it is held: takes every input meant for its controls but the
// free ones, and keeps the line at the window's foot.
class EditHold : public QObject
{
public:
    EditHold(QWidget *window, const QList<QWidget *> &free)
        : QObject(window)
        , m_window(window)
    {
        setObjectName(QLatin1String(kHoldName));
        for (QWidget *w : free)
            m_free.append(w);
        m_line = footLine(window, QStringLiteral("kvHeldLine"),
                          QStringLiteral("background: #FFD9B3; border: 1px solid #9A4A00;"));
        qApp->installEventFilter(this);
        window->installEventFilter(this);
    }
    ~EditHold() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
        delete m_line.data();
    }

    void say(const QString &why)
    {
        m_line->setText(why);
        place();
        m_line->show();
        m_line->raise();
    }
    QString said() const { return m_line ? m_line->text() : QString(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window) {
            if (event->type() == QEvent::Resize)
                place();
            return false;
        }
        if (!isInput(event->type()) || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (!covers(w) || closesTheWindow(event))
            return false;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress) {
            QApplication::beep();
            m_line->raise();
        }
        return true;
    }

private:
    static bool isInput(QEvent::Type t)
    {
        switch (t) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::InputMethod:
        case QEvent::Shortcut:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
        }
    }

    // Ctrl+F4 closes the window as its close box does: closing looks first, so it is let by.
    static bool closesTheWindow(const QEvent *event)
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<const QKeyEvent *>(event);
        return key->key() == Qt::Key_F4 && key->modifiers() == Qt::ControlModifier;
    }

public:
    // A control of the held window that is not free.
    bool covers(const QWidget *w) const
    {
        return m_window && w != m_window.data() && m_window->isAncestorOf(w) && !isFree(w);
    }

private:
    bool isFree(const QWidget *w) const
    {
        return std::any_of(m_free.begin(), m_free.end(), [w](const QPointer<QWidget> &f) {
            return f && (f == w || f->isAncestorOf(w));
        });
    }

    void place()
    {
        if (m_line && m_window)
            placeAtFoot(m_line, m_window);
    }

    QPointer<QWidget> m_window;
    QList<QPointer<QWidget>> m_free;
    QPointer<QLabel> m_line;
};

EditHold *holdOf(const QWidget *window)
{
    return window ? window->findChild<EditHold *>(QLatin1String(kHoldName),
                                                  Qt::FindDirectChildrenOnly)
                  : nullptr;
}

} // namespace

void holdEdits(QWidget *window, bool held, const QString &why, const QList<QWidget *> &free)
{
    EditHold *hold = holdOf(window);
    if (!held) {
        delete hold;
        return;
    }
    if (!hold)
        hold = new EditHold(window, free);
    hold->say(why);
}

QString heldBecause(const QString &work, const QString &button)
{
    return QStringLiteral("It is not known whether this %1 was stored, so nothing on this screen "
                          "can be changed until it is known. Press %2 once the server is back: "
                          "it looks first whether the %1 was stored, and stores it only if it "
                          "was not.")
        .arg(work, button);
}

void holdWhileOpen(QWidget *window,
                   kv::db::StoreOnce &once,
                   const QString &work,
                   QAbstractButton *action,
                   const QList<QWidget *> &free)
{
    QList<QWidget *> untouched = free;
    untouched.append(action);
    const QPointer<QWidget> held(window);
    const QPointer<QAbstractButton> button(action);
    once.whenOpenChanges([held, work, button, untouched](bool open) {
        if (!held || !button)
            return;
        // The button's caption as it stands when the outcome opens (a Finish, a Save).
        const QString caption = button->text().remove(QLatin1Char('&'));
        holdEdits(held, open, heldBecause(work, caption), untouched);
    });
}

bool closeLooksFirst(kv::db::StoreOnce &once, QAbstractButton *action)
{
    if (!once.open())
        return true;
    // Told by the net in the action's words, as a press of it is.
    action->click();
    return !once.open();
}

bool heldControl(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        if (const EditHold *hold = holdOf(w))
            return hold->covers(control);
    }
    return false;
}

QString heldLine(const QWidget *window)
{
    const EditHold *hold = holdOf(window);
    return hold ? hold->said() : QString();
}

} // namespace kv::ui
