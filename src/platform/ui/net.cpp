#include "net.h"

#include "platform/db/database.h"
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QWidget>
#include <QtDebug>

namespace kv::ui {

namespace {

const char *const kFailureText = "kvFailureText";

int g_caught = 0;
bool g_showing = false;

QString plain(QString caption)
{
    caption.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(0xE000), QLatin1Char('&'));
    return caption.simplified();
}

// The window a control (or a timer or menu item of a window) belongs to: the form inside its
// sub-window, or its own window (a pop-up menu stands for the window it drops from).
QWidget *formOf(QObject *o)
{
    while (o && !o->isWidgetType())
        o = o->parent();
    for (QWidget *p = static_cast<QWidget *>(o); p; p = p->parentWidget()) {
        if (qobject_cast<QMenu *>(p) && p->parentWidget())
            continue;
        if (p->isWindow() || qobject_cast<QMdiSubWindow *>(p->parentWidget()))
            return p;
    }
    return nullptr;
}

// The engine's reason, without anything that could be a password.
QString reasonOf(const std::exception &failure)
{
    QString reason;
    if (const auto *db = dynamic_cast<const kv::db::DbError *>(&failure))
        reason = db->text();
    else
        reason = QString::fromLocal8Bit(failure.what());
    static const QRegularExpression secret(
        QStringLiteral("\\b(password|passwd|pwd)\\s*=\\s*('[^']*'|\\{[^}]*\\}|[^;\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    reason.replace(secret, QStringLiteral("\\1=…"));
    reason = reason.trimmed();
    return reason.isEmpty() ? QStringLiteral("no reason was given") : reason;
}

// What the clerk was doing on `receiver`.
QString actionOf(QObject *receiver)
{
    if (auto *menu = qobject_cast<QMenu *>(receiver)) {
        if (QAction *a = menu->activeAction())
            return plain(a->text());
    }
    if (auto *item = qobject_cast<QAction *>(receiver)) {
        if (!item->text().isEmpty())
            return plain(item->text());
    }
    if (auto *button = qobject_cast<QAbstractButton *>(receiver)) {
        if (!button->text().isEmpty())
            return plain(button->text());
    }
    return QString();
}

} // namespace

QString failureMessage(QWidget *window, const QString &what, const std::exception &failure)
{
    const QString reason = reasonOf(failure);
    if (window) {
        const QString own = window->property(kFailureText).toString();
        if (!own.isEmpty())
            return own + QStringLiteral("\n\n") + reason;
    }
    const QString title = window ? plain(window->windowTitle()) : QString();
    QString action;
    if (!what.isEmpty() && !title.isEmpty())
        action = QStringLiteral("\"%1\" in %2").arg(what, title);
    else if (!what.isEmpty())
        action = QStringLiteral("\"%1\"").arg(what);
    else if (!title.isEmpty())
        action = QStringLiteral("The last action in %1").arg(title);
    else
        action = QStringLiteral("The last action");

    const auto *db = dynamic_cast<const kv::db::DbError *>(&failure);
    if (db && db->isConnectionLost())
        return QStringLiteral("%1 could not be done: the connection to the shop's database "
                              "server is lost.\n\n%2\n\nWhat you typed is still on the screen. "
                              "The program connects again at your next action; if the server "
                              "stays away, call your administrator.")
            .arg(action, reason);
    if (db)
        return QStringLiteral("%1 could not be done: the database refused it.\n\n%2\n\nWhat "
                              "you typed is still on the screen; try again, or call your "
                              "administrator if this goes on.")
            .arg(action, reason);
    return QStringLiteral("%1 could not be done.\n\n%2").arg(action, reason);
}

void setFailureText(QWidget *window, const QString &text)
{
    if (window)
        window->setProperty(kFailureText, text);
}

void showFailure(QWidget *window, const QString &what, const std::exception &failure)
{
    ++g_caught;
    const QString text = failureMessage(window, what, failure);
    // A failure met while the message of another is open (a timer ticking on under the
    // message, say) is not stacked on top of it.
    if (g_showing) {
        qWarning().noquote() << "not shown again:" << text;
        return;
    }
    g_showing = true;
    try {
        msgBox(text, Icon::Critical, Buttons::Ok);
    } catch (...) {
        g_showing = false;
        throw;
    }
    g_showing = false;
}

bool guarded(QWidget *window, const QString &what, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        showFailure(window, what, e);
    }
    return false;
}

bool guardedAt(QObject *control, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        showFailure(formOf(control), actionOf(control), e);
    }
    return false;
}

bool guardedAt(QObject *control, QObject *owner, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        QWidget *window = formOf(owner);
        showFailure(window ? window : formOf(control), actionOf(control), e);
    }
    return false;
}

int failuresCaught()
{
    return g_caught;
}

NetApplication::NetApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool NetApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showFailure(formOf(receiver), actionOf(receiver), e);
    }
    return true;
}

} // namespace kv::ui
