#include "adapters.h"

#include "mdichild.h"
#include "net.h"
#include "windowmanager.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <memory>

namespace kv::ui {

namespace {

class Adapter : public QObject
{
public:
    Adapter(QWidget *w, QEvent::Type type, std::function<bool(QEvent *)> handler)
        : QObject(w)
        , m_type(type)
        , m_handler(std::move(handler))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != m_type)
            return false;
        return m_handler(event);
    }

private:
    QEvent::Type m_type;
    std::function<bool(QEvent *)> m_handler;
};

const char *const kLeavesUnchecked = "kvLeavesUnchecked";

// Whether the control is the one its window gives the keys to, whether the window has them
// now or gets them back once a message box has gone.
bool holdsTheFocus(const QWidget *control)
{
    return control->window()->focusWidget() == control;
}

// Ends a click whose focus change a box refused: its press, on its way to the control clicked
// (or a part of it), goes no further. Gone after that press, or at the next turn of the event
// loop when no press came.
class PressEnded : public QObject
{
public:
    explicit PressEnded(QWidget *clicked)
        : m_clicked(clicked)
    {
        qApp->installEventFilter(this);
        deleteLater();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (!m_clicked || !w || (w != m_clicked && !m_clicked->isAncestorOf(w)))
            return false;
        qApp->removeEventFilter(this);
        return true;
    }

private:
    QPointer<QWidget> m_clicked;
};

} // namespace

void onClick(QWidget *w, std::function<void()> handler)
{
    new Adapter(w, QEvent::MouseButtonRelease, [w, handler = std::move(handler)](QEvent *e) {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() != Qt::LeftButton || !w->rect().contains(m->position().toPoint()))
            return false;
        guardedAt(w, handler);
        return true;
    });
}

void onDoubleClick(QWidget *w, std::function<void()> handler)
{
    new Adapter(w, QEvent::MouseButtonDblClick, [w, handler = std::move(handler)](QEvent *) {
        guardedAt(w, handler);
        return true;
    });
}

void onRightPress(QWidget *w, std::function<void(const QPoint &)> handler)
{
    new Adapter(w, QEvent::MouseButtonPress, [w, handler = std::move(handler)](QEvent *e) {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() != Qt::RightButton)
            return false;
        const QPoint at = m->position().toPoint();
        guardedAt(w, [&] { handler(at); });
        return true;
    });
}

void onKey(QWidget *w, std::function<bool(QKeyEvent *)> handler)
{
    new Adapter(w, QEvent::KeyPress, [w, handler = std::move(handler)](QEvent *e) {
        bool taken = true; // a key whose handler failed goes no further
        guardedAt(w, [&] { taken = handler(static_cast<QKeyEvent *>(e)); });
        return taken;
    });
}

void onFocusOut(QWidget *w, std::function<void()> handler)
{
    new Adapter(w, QEvent::FocusOut, [w, handler = std::move(handler)](QEvent *) {
        guardedAt(w, handler);
        return false;
    });
}

void onLeave(QWidget *w, std::function<void()> handler)
{
    new Adapter(w, QEvent::FocusOut, [w, handler = std::move(handler)](QEvent *e) {
        const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
        if (why != Qt::TabFocusReason && why != Qt::BacktabFocusReason
            && why != Qt::MouseFocusReason && why != Qt::ShortcutFocusReason
            && why != Qt::OtherFocusReason)
            return false;
        // Where the focus goes (Qt has made it the focus widget already).
        const QPointer<QWidget> to = QApplication::focusWidget();
        if (!to || to == w || !w->isVisible() || formOf(to) != formOf(w)
            || isLeftUnchecked(to))
            return false;
        guardedAt(w, handler);
        // The handler kept the focus: the press of the click that took it must not reach the
        // control clicked either. Qt hands it over as soon as this returns.
        if (why == Qt::MouseFocusReason && to && !holdsTheFocus(to))
            new PressEnded(to);
        return false;
    });
}

void leavesUnchecked(QWidget *control)
{
    control->setProperty(kLeavesUnchecked, true);
}

bool isLeftUnchecked(const QWidget *control)
{
    return control && control->property(kLeavesUnchecked).toBool();
}

bool takeFocus(QWidget *control, Qt::FocusReason why)
{
    control->setFocus(why);
    return holdsTheFocus(control);
}

void onFocusIn(QWidget *w, std::function<void()> handler)
{
    new Adapter(w, QEvent::FocusIn, [w, handler = std::move(handler)](QEvent *e) {
        // Not when the box's own list or a message hands the focus back.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
        if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason)
            guardedAt(w, handler);
        return false;
    });
}

void onWindowLeft(QWidget *window, std::function<void()> handler)
{
    // Whether the window manager holds the keys of the window that lost the program's focus.
    auto held = std::make_shared<bool>(false);
    // A window going away is not left: it is hidden before it loses the focus, whether it
    // closes or is deleted (then its own part is gone already, and its handler must not run).
    const auto goingAway = [window] { return window->isHidden() || !window->isVisible(); };
    auto left = [window, held, goingAway, handler = std::move(handler)] {
        *held = false;
        if (!goingAway())
            guardedAt(window, handler);
    };
    new Adapter(window, QEvent::ActivationChange, [window, held, goingAway, left](QEvent *) {
        if (QApplication::activeWindow() == window || goingAway())
            return false;
        // The program has no active window, yet the display's keys are still the window's.
        if (!QApplication::activeWindow() && windowManagerHoldsTheKeys(window))
            *held = true;
        else
            left();
        return false;
    });
    // Once the window manager lets the keys go, they come back to the window, or go on to
    // another window of the program.
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, window,
                     [window, held, left](QWindow *now) {
                         if (!*held || !now)
                             return;
                         if (now == window->windowHandle())
                             *held = false;
                         else
                             left();
                     });
}

void defaultFollowsFocus(QWidget *window, QPushButton *ownDefault)
{
    QPointer<QPushButton> own = ownDefault;
    QObject::connect(
        qApp, &QApplication::focusChanged, window, [window, own](QWidget *, QWidget *now) {
            // A list's popup or another window taking the focus leaves the frame where it is.
            if (!now || !window->isAncestorOf(now))
                return;
            auto *focused = qobject_cast<QPushButton *>(now);
            QPushButton *drawn = focused ? focused : own.data();
            if (!drawn)
                return;
            for (QPushButton *b : window->findChildren<QPushButton *>())
                if (b != drawn && b->isDefault() && b->window() == window->window())
                    b->setDefault(false);
            drawn->setDefault(true);
        });
}

void keepOnly(QWidget *lineBox, const QString &allowed)
{
    onKey(lineBox, [allowed](QKeyEvent *e) {
        const QString t = e->text();
        if (t.isEmpty() || e->key() == Qt::Key_Backspace || isEnter(e) || !t.at(0).isPrint())
            return false;
        return !allowed.contains(t.at(0));
    });
    if (auto *box = qobject_cast<QLineEdit *>(lineBox))
        QObject::connect(box, &QLineEdit::textEdited, box, [box, allowed](const QString &text) {
            // A pasted amount keeps its first point only.
            QString kept;
            for (const QChar c : text)
                if (allowed.contains(c) && (c != QLatin1Char('.') || !kept.contains(c)))
                    kept += c;
            if (kept != text)
                box->setText(kept);
        });
}

void onHover(QWidget *w, std::function<void()> handler)
{
    w->setMouseTracking(true);
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    for (const QEvent::Type type : {QEvent::Enter, QEvent::MouseMove}) {
        new Adapter(w, type, [w, shared](QEvent *) {
            guardedAt(w, *shared);
            return false;
        });
    }
}

void noToolTip(QWidget *w)
{
    new Adapter(w, QEvent::ToolTip, [](QEvent *) { return true; });
}

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace kv::ui
