#pragma once

// The window that opened a look-up, named explicitly when the look-up is opened (the
// argument of kv::core::openScreen holds it as a QObject*). The look-up writes its answer
// into the caller's controls by their object names, gives the caller its focus and enables it
// again however the look-up closes.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

namespace kv::customers {

class Caller
{
public:
    Caller() = default;
    explicit Caller(QWidget *window)
        : m_window(window)
    {
    }
    // The window an openScreen argument names (none for anything else).
    static Caller fromArgument(const QVariant &argument);
    // The argument that names a window for openScreen.
    static QVariant argument(QWidget *window);

    QWidget *window() const { return m_window.data(); }
    // The caller's object name ("frmcustomer_info", "frmproduct_sales", ...); empty when gone.
    QString name() const;
    // Writes the text into the caller's line box, label or list of that name.
    void setText(const QString &control, const QString &text) const;
    QString text(const QString &control) const;
    bool isEnabled(const QString &control) const;
    void focus(const QString &control) const;
    void setEnabled(bool on) const;

private:
    QPointer<QWidget> m_window;
};

} // namespace kv::customers
