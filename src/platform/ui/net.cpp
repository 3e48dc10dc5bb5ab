#include "net.h"

#include "mdichild.h"

#include "platform/db/database.h"
#include "platform/dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QWidget>
#include <QtDebug>

#include <exception>
#include <optional>

namespace kv::ui {

namespace {

const char *const kFailureWhat = "kvFailureWhat";
const char *const kFailureAfterwards = "kvFailureAfterwards";
const char *const kFailureTitle = "kvFailureTitle";
const char *const kFailureUnknown = "kvFailureUnknown";

int g_caught = 0;
bool g_showing = false;

QString plain(QString caption)
{
    caption.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    caption.remove(QLatin1Char('&'));
    caption.replace(QChar(0xE000), QLatin1Char('&'));
    return caption.simplified();
}

// A text without anything that could be a password.
QString withoutSecrets(QString text)
{
    static const QRegularExpression secret(
        QStringLiteral("\\b(password|passwd|pwd)\\s*=\\s*('[^']*'|\\{[^}]*\\}|[^;\\s]*)"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(secret, QStringLiteral("\\1=…"));
    return text.trimmed();
}


// The DbError a failure is, or carries as the exception it was thrown around.
std::optional<kv::db::DbError> dbErrorOf(const std::exception &failure)
{
    if (const auto *db = dynamic_cast<const kv::db::DbError *>(&failure))
        return *db;
    if (const auto *nested = dynamic_cast<const std::nested_exception *>(&failure);
        nested && nested->nested_ptr()) {
        try {
            nested->rethrow_nested();
        } catch (const kv::db::DbError &db) {
            return db;
        } catch (...) {
        }
    }
    return std::nullopt;
}

QString quoted(const QString &file)
{
    return QStringLiteral("the file '%1'").arg(file);
}

// Why the database failed, in plain words.
QString wordsFor(const kv::db::DbError &e)
{
    using kv::db::Cause;
    const QString file = e.file();
    const QString server
        = e.server().isEmpty() ? QStringLiteral("the database server") : e.server();
    const QString database = file.isEmpty() ? server : quoted(file);
    switch (e.cause()) {
    case Cause::Refused:
        break;
    case Cause::DiskFull:
        return file.isEmpty() ? server + QStringLiteral(" has no room left on its disk")
                              : QStringLiteral("the disk that holds %1 is full").arg(quoted(file));
    case Cause::Held:
        if (e.engine() != kv::db::Engine::Sqlite)
            return QStringLiteral("records it needs are in use by another till on %1 and did not "
                                  "come free within %2 seconds")
                .arg(server)
                .arg((kv::db::busyWaitLimitMs() + 500) / 1000);
        return QStringLiteral("%1 is held by another program (or another till) and did not come "
                              "free within %2 seconds")
            .arg(file.isEmpty() ? QStringLiteral("the database file") : quoted(file))
            .arg((kv::db::busyWaitLimitMs() + 500) / 1000);
    case Cause::Contention:
        return QStringLiteral("other tills kept changing the same records at the same moment");
    case Cause::Unreachable:
        return server + QStringLiteral(" cannot be reached");
    case Cause::Lost:
        if (e.isOutcomeUnknown())
            return QStringLiteral("the connection to ") + server
                + QStringLiteral(" was lost just as the work was being stored, and the server "
                                 "could not be asked afterwards whether it was stored");
        return QStringLiteral("the connection to ") + server + QStringLiteral(" was lost");
    case Cause::ReadOnly:
        return file.isEmpty() ? server + QStringLiteral(" takes no changes at the moment")
                              : QStringLiteral("%1 cannot be written: the file or its folder is "
                                               "read-only")
                                    .arg(quoted(file));
    case Cause::Damaged:
        return file.isEmpty() ? server + QStringLiteral(" reports damaged data")
                              : QStringLiteral("%1 is damaged").arg(quoted(file));
    case Cause::DiskFault:
        return file.isEmpty()
            ? server + QStringLiteral(" could not read or write its disk")
            : QStringLiteral("%1 could not be read or written (a fault of the disk or of the "
                             "file system)")
                  .arg(database);
    }
    return QStringLiteral("the database refused it");
}

// What the clerk can do about it.
QString adviceFor(const kv::db::DbError &e)
{
    using kv::db::Cause;
    switch (e.cause()) {
    case Cause::Refused:
        break;
    case Cause::DiskFull:
        return QStringLiteral(
            "Make room on that disk, or call your administrator, then try again.");
    case Cause::Held:
        if (e.engine() != kv::db::Engine::Sqlite)
            return QStringLiteral("Try again in a moment; if the records stay in use, call your "
                                  "administrator.");
        return QStringLiteral("Close the other program that uses the file (a copy, a backup or a "
                              "database tool), then try again.");
    case Cause::Contention:
        return QStringLiteral("Try again.");
    case Cause::Unreachable:
    case Cause::Lost:
        if (e.isOutcomeUnknown())
            return QStringLiteral("If the server stays away, call your administrator.");
        return QStringLiteral("The program connects again at your next action; if the server "
                              "stays away, call your administrator.");
    case Cause::ReadOnly:
    case Cause::Damaged:
    case Cause::DiskFault:
        return QStringLiteral("Call your administrator.");
    }
    return QStringLiteral("Try again, or call your administrator if this goes on.");
}

// "What could not be done: why." — or, after a whole sentence, why as a sentence of its own.
QString sentence(const QString &headline, const QString &why)
{
    if (headline.endsWith(QLatin1Char('.'))) {
        QString own = why;
        if (!own.isEmpty())
            own[0] = own[0].toUpper();
        return headline + QStringLiteral("\n\n") + own + QLatin1Char('.');
    }
    return headline + QStringLiteral(": ") + why + QLatin1Char('.');
}

FailureText ownTextOf(const QObject *o)
{
    if (!o)
        return {};
    return {o->property(kFailureWhat).toString(),
            o->property(kFailureAfterwards).toString(),
            o->property(kFailureTitle).toString(),
            o->property(kFailureUnknown).toString()};
}

// What became of the work, told after why it failed.
QString afterwardsFor(const kv::db::DbError &e, const FailureText &own)
{
    if (e.isOutcomeUnknown())
        return own.unknown.isEmpty()
            ? QStringLiteral("It is not known whether it was stored: look whether it is there "
                             "before you do it again.")
            : own.unknown;
    return own.afterwards.isEmpty() ? QStringLiteral("What you typed is still on the screen.")
                                    : own.afterwards;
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

QString composed(QWidget *window,
                 const QString &what,
                 const std::exception &failure,
                 const FailureText &own)
{
    QString headline = own.what;
    if (headline.isEmpty()) {
        const QString title = window ? plain(window->windowTitle()) : QString();
        if (!what.isEmpty() && !title.isEmpty())
            headline = QStringLiteral("\"%1\" in %2").arg(what, title);
        else if (!what.isEmpty())
            headline = QStringLiteral("\"%1\"").arg(what);
        else if (!title.isEmpty())
            headline = QStringLiteral("The last action in %1").arg(title);
        else
            headline = QStringLiteral("The last action");
        headline += QStringLiteral(" could not be done");
    }

    const std::optional<kv::db::DbError> db = dbErrorOf(failure);
    if (!db) {
        QString reason = withoutSecrets(QString::fromLocal8Bit(failure.what()));
        if (reason.isEmpty())
            reason = QStringLiteral("No reason was given.");
        QString text = headline
            + (headline.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral("."))
            + QStringLiteral("\n\n") + reason;
        if (!own.afterwards.isEmpty())
            text += QStringLiteral("\n\n") + own.afterwards;
        return text;
    }

    QString text = sentence(headline, wordsFor(*db));
    text += QStringLiteral("\n\n") + afterwardsFor(*db, own) + QLatin1Char(' ') + adviceFor(*db);
    // The engine's words for whoever looks into it; a lost server or a held file is said whole.
    if (db->cause() != kv::db::Cause::Unreachable && db->cause() != kv::db::Cause::Lost
        && db->cause() != kv::db::Cause::Held) {
        const QString detail = engineWords(dynamic_cast<const kv::db::DbError *>(&failure)
                                               ? db->text()
                                               : QString::fromLocal8Bit(failure.what()));
        if (!detail.isEmpty())
            text += QStringLiteral("\n\nDetails: ") + detail;
    }
    return text;
}

void showComposed(QWidget *window,
                  const QString &what,
                  const std::exception &failure,
                  const FailureText &own)
{
    ++g_caught;
    const QString text = composed(window, what, failure, own);
    // A failure met while the message of another is open (a timer ticking on under the
    // message, say) is not stacked on top of it.
    if (g_showing) {
        qWarning().noquote() << "not shown again:" << text;
        return;
    }
    g_showing = true;
    try {
        msgBox(text, Icon::Critical, Buttons::Ok, own.title);
    } catch (...) {
        g_showing = false;
        throw;
    }
    g_showing = false;
}

// The own text for an action on `control` of `window`: the control's, else the window's.
FailureText ownTextFor(QObject *control, QWidget *window)
{
    const FailureText mine = ownTextOf(control);
    if (!mine.what.isEmpty() || !mine.afterwards.isEmpty() || !mine.title.isEmpty()
        || !mine.unknown.isEmpty())
        return mine;
    return ownTextOf(window);
}

} // namespace

QString engineWords(const QString &text)
{
    QString words = withoutSecrets(text);
    words.remove(QStringLiteral("()"));
    return words.simplified();
}

FailureText finishFailed(const QString &what, const QString &work)
{
    return {what,
            QStringLiteral("Nothing of this %1 was stored. The %1 is still on the screen, and "
                           "Finish can be pressed again.")
                .arg(work),
            QStringLiteral("Process Error"),
            unknownWhetherStored(work, QStringLiteral("Finish"))};
}

QString unknownWhetherStored(const QString &work, const QString &button)
{
    return QStringLiteral("It is not known whether this %1 was stored. The %1 is still on the "
                          "screen: press %2 again once the server is back. %2 then looks "
                          "first whether the %1 was stored, and stores it only if it was not.")
        .arg(work, button);
}

QString failureMessage(QWidget *window, const QString &what, const std::exception &failure)
{
    return composed(window, what, failure, ownTextOf(window));
}

QString plainReason(const std::exception &failure)
{
    const std::optional<kv::db::DbError> db = dbErrorOf(failure);
    if (!db)
        return withoutSecrets(QString::fromLocal8Bit(failure.what()));
    // A refusal is only understood with the engine's words.
    if (db->cause() == kv::db::Cause::Refused && !engineWords(db->text()).isEmpty())
        return wordsFor(*db) + QStringLiteral(" (") + engineWords(db->text()) + QLatin1Char(')');
    return wordsFor(*db);
}

void setFailureText(QObject *where, const FailureText &text)
{
    if (!where)
        return;
    where->setProperty(kFailureWhat, text.what);
    where->setProperty(kFailureAfterwards, text.afterwards);
    where->setProperty(kFailureTitle, text.title);
    where->setProperty(kFailureUnknown, text.unknown);
}

void showFailure(QWidget *window, const QString &what, const std::exception &failure)
{
    showComposed(window, what, failure, ownTextOf(window));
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

bool guarded(QWidget *window, const FailureText &text, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        showComposed(window, QString(), e, text);
    }
    return false;
}

bool guardedAt(QObject *control, const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        QWidget *window = formOf(control);
        showComposed(window, actionOf(control), e, ownTextFor(control, window));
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
        if (!window)
            window = formOf(control);
        showComposed(window, actionOf(control), e, ownTextFor(control, window));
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
        QWidget *window = formOf(receiver);
        showComposed(window, actionOf(receiver), e, ownTextFor(receiver, window));
    }
    return true;
}

} // namespace kv::ui
