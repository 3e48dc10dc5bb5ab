/*
 * Attaches small behaviours to existing widgets: a handler run when focus comes or goes, and a
 * character filter for line boxes. Both focus helpers share one event filter object, which the box
 * owns as its child.
 */
#include "boxkit.h"

#include "platform/ui/screen.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace kv::customers {

namespace {

class FocusFilter : public QObject
{
public:
    // The box as parent keeps the filter alive as long as the box and deletes it with it, so the
    // callers of `new` below keep no pointer.
    FocusFilter(QWidget *box, QEvent::Type type, std::function<void()> handler)
        : QObject(box)
        , m_type(type)
        , m_handler(std::move(handler))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != m_type)
            return false;
        if (m_type == QEvent::FocusIn) {
            m_handler();
        } else {
            // Popup and active-window reasons are left out, so a message box does not count as
            // leaving. A plain setFocus() in code does count, since its default reason is
            // OtherFocusReason.
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason
                || why == Qt::MouseFocusReason || why == Qt::OtherFocusReason)
                m_handler();
        }
        // The event is only watched: the box must still get it to draw its cursor and focus frame.
        return false;
    }

private:
    QEvent::Type m_type;
    std::function<void()> m_handler;
};

} // namespace

void onLeave(QWidget *box, std::function<void()> handler)
{
    new FocusFilter(box, QEvent::FocusOut, std::move(handler));
}

void onFocusIn(QWidget *box, std::function<void()> handler)
{
    new FocusFilter(box, QEvent::FocusIn, std::move(handler));
}

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

void keepOnly(QWidget *lineBox, const QString &allowed)
{
    kv::ui::onKey(lineBox, [allowed](QKeyEvent *e) {
        const QString t = e->text();
        // Control characters pass here, so Ctrl+V still pastes; what it brings in is cleaned by
        // the textEdited handler below.
        if (t.isEmpty() || e->key() == Qt::Key_Backspace || isEnter(e) || !t.at(0).isPrint())
            return false;
        return !allowed.contains(t.at(0));
    });
    if (auto *box = qobject_cast<QLineEdit *>(lineBox))
        QObject::connect(box, &QLineEdit::textEdited, box, [box, allowed](const QString &text) {
            QString kept;
            for (const QChar c : text)
                if (allowed.contains(c))
                    kept += c;
            // setText does not emit textEdited, so the correction cannot call itself. With digits
            // allowed, a pasted "12a3" becomes "123", with the cursor at the end.
            if (kept != text)
                box->setText(kept);
        });
}

QString digits()
{
    return QStringLiteral("0123456789");
}

} // namespace kv::customers
