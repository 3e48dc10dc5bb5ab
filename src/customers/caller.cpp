/*
 * Reads and writes the controls of the window that opened a look-up, finding each by its object
 * name at the time of the call. The window travels as a QObject pointer in a QVariant and is then
 * held by a QPointer. Once it is destroyed, reads give an empty text or false and writes do
 * nothing; an unknown control name ends the same way.
 */
#include "caller.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kv::customers {

Caller Caller::fromArgument(const QVariant &argument)
{
    // A variant of another type gives a null pointer, and an object that is no widget fails the
    // cast; both make a caller without a window.
    return Caller(qobject_cast<QWidget *>(argument.value<QObject *>()));
}

QVariant Caller::argument(QWidget *window)
{
    return QVariant::fromValue<QObject *>(window);
}

QString Caller::name() const
{
    return m_window ? m_window->objectName() : QString();
}

void Caller::setText(const QString &control, const QString &text) const
{
    if (!m_window)
        return;
    QWidget *w = m_window->findChild<QWidget *>(control);
    // The first matching type takes the text, and a control of another type is left alone. A list
    // takes it only when it is editable.
    if (auto *box = qobject_cast<QLineEdit *>(w))
        box->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
    else if (auto *list = qobject_cast<QComboBox *>(w))
        list->setEditText(text);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->setPlainText(text);
    else if (auto *rich = qobject_cast<QTextEdit *>(w))
        rich->setPlainText(text);
}

QString Caller::text(const QString &control) const
{
    if (!m_window)
        return {};
    QWidget *w = m_window->findChild<QWidget *>(control);
    if (auto *box = qobject_cast<QLineEdit *>(w))
        return box->text();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *list = qobject_cast<QComboBox *>(w))
        return list->currentText();
    // A missing control and any type not tested above, multi-line boxes among them, read as empty.
    return {};
}

bool Caller::isEnabled(const QString &control) const
{
    QWidget *w = m_window ? m_window->findChild<QWidget *>(control) : nullptr;
    // Qt counts a control as disabled while its window is, so this is false for the whole caller
    // after setEnabled(false).
    return w && w->isEnabled();
}

void Caller::focus(const QString &control) const
{
    // Qt ignores setFocus on a disabled control, so a disabled caller has to be enabled before it
    // is given the focus.
    if (QWidget *w = m_window ? m_window->findChild<QWidget *>(control) : nullptr)
        w->setFocus();
}

void Caller::setEnabled(bool on) const
{
    if (m_window)
        m_window->setEnabled(on);
}

} // namespace kv::customers
