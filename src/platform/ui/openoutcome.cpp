#include "openoutcome.h"

#include "mdichild.h"
#include "net.h"
#include "notice.h"
#include "waitnotice.h"

#include "platform/db/storeonce.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QResizeEvent>

#include <algorithm>

namespace kv::ui {

namespace {

const char *const kHoldName = "kvEditHold";

// Lives on the held window while it is held: takes every input meant for its controls but the
// free ones, and keeps the line below the window's controls. The line takes room of its own:
// the window grows by it (and shrinks back when the hold ends), so no button is covered.
class EditHold : public QObject
{
public:
    EditHold(QWidget *window, const QList<QWidget *> &free)
        : QObject(window)
        , m_window(window)
        , m_before(window->size())
        , m_fixed(window->minimumSize() == window->maximumSize())
        , m_below(controlsBottom(window))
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
        giveRoomBack();
    }

    void say(const QString &why)
    {
        m_line->setText(why);
        makeRoom();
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

    // Where the window's shown controls end, the line being none of them.
    static int controlsBottom(const QWidget *window)
    {
        int bottom = 0;
        for (const QWidget *child :
             window->findChildren<const QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisibleTo(window) && !child->isWindow())
                bottom = std::max(bottom, child->geometry().bottom() + 1);
        }
        return std::min(bottom, window->height());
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

    int lineWidth() const { return std::max(120, m_window->width() - 16); }

    // The window grows at its foot until the line fits below its controls.
    void makeRoom()
    {
        if (!m_window || !m_line)
            return;
        const int needed = m_below + 8 + m_line->heightForWidth(lineWidth()) + 8;
        const int more = needed - m_window->height();
        if (more <= 0)
            return;
        resizeBy(more);
        m_grown += more;
    }

    void giveRoomBack()
    {
        if (!m_window || m_grown == 0)
            return;
        resizeBy(-m_grown);
        m_grown = 0;
        if (m_fixed)
            m_window->setFixedSize(m_before);
    }

    void resizeBy(int dy)
    {
        const QSize to(m_window->width(), m_window->height() + dy);
        if (m_fixed)
            m_window->setFixedSize(to);
        QMdiSubWindow *sub = childOf(m_window);
        if (sub && !sub->isMaximized())
            sub->resize(sub->width(), sub->height() + dy);
        else if (!sub)
            m_window->resize(to);
    }

    void place()
    {
        if (!m_line || !m_window)
            return;
        const int height = m_line->heightForWidth(lineWidth());
        // Below the controls where the window has room for it, else at its foot.
        const int top = std::min(m_below + 8, m_window->height() - height - 8);
        m_line->setGeometry(8, std::max(0, top), lineWidth(), height);
    }

    QPointer<QWidget> m_window;
    QSize m_before;
    bool m_fixed;
    int m_below;
    int m_grown = 0;
    QList<QPointer<QWidget>> m_free;
    QPointer<QLabel> m_line;
};

// The words of a button that clears the work (Clear All, Revert) when the look it makes first
// cannot find out whether the work was stored.
QString keptOnTheScreen(const QString &work, const QString &action, const QString &clear)
{
    return QStringLiteral("It is not known whether this %1 was stored, so it was not cleared: "
                          "the %1 is still on the screen. Once the server is back, press %2 "
                          "(it looks first whether the %1 was stored, and stores it only if it "
                          "was not) or %3 again (it looks first too).")
        .arg(work, action, clear);
}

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

void holdWhileOpen(QWidget *window, kv::db::StoreOnce &once, const HeldWork &held)
{
    QList<QWidget *> untouched = held.free;
    untouched.append(held.action);
    const QString caption = held.action->text().remove(QLatin1Char('&'));
    for (QAbstractButton *clear : held.clears) {
        untouched.append(clear);
        setFailureText(
            clear,
            FailureText {
                {},
                {},
                {},
                keptOnTheScreen(held.work, caption, clear->text().remove(QLatin1Char('&')))});
    }
    once.describe(held.work, held.shown);
    once.keepOn(kv::db::tillShelf());
    const QPointer<QWidget> window_(window);
    const QPointer<QAbstractButton> button(held.action);
    once.whenOpenChanges([window_, button, work = held.work, untouched](
                             kv::db::StoreOnce::Change how, const QString &shown) {
        if (!window_ || !button)
            return;
        // The button's caption as it stands when the outcome opens (a Finish, a Save).
        const QString caption = button->text().remove(QLatin1Char('&'));
        holdEdits(window_,
                  how == kv::db::StoreOnce::Change::Opened,
                  heldBecause(work, caption),
                  untouched);
        if (how == kv::db::StoreOnce::Change::FoundStored)
            tell(window_,
                 Notice {foundStored(shown, work, caption),
                         QStringLiteral("Already stored"),
                         Icon::Information});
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

bool clearLooksFirst(kv::db::Database &db, kv::db::StoreOnce &once, QAbstractButton *action)
{
    switch (once.look(db)) {
    case kv::db::StoreOnce::Look::NoneOpen:
    case kv::db::StoreOnce::Look::NotStored:
        return true;
    case kv::db::StoreOnce::Look::Stored:
        // The press finds it stored and goes on with it, as after any stored work.
        action->click();
        return false;
    }
    return false;
}

QString foundStored(const QString &shown, const QString &work, const QString &button)
{
    const QString what
        = shown.isEmpty() ? QStringLiteral("The %1").arg(work) : shown + QLatin1Char(',');
    return QStringLiteral("%1 was stored by the earlier %2. Nothing was stored again.")
        .arg(what, button);
}

QString workAsShown(const QString &what, const QDateTime &at, const QStringList &holds)
{
    QStringList parts {what + QStringLiteral(" of ")
                       + at.toString(QStringLiteral("dd/MM/yyyy HH:mm"))};
    parts << holds;
    return parts.join(QStringLiteral(", "));
}

QString countOf(int n, const QString &one, const QString &many)
{
    return QStringLiteral("%1 %2").arg(n).arg(n == 1 ? one : many);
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
