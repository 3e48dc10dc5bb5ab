/*
 * Decides at program start whether the version fits the database, whether a login is good and
 * whether the shop's window is already open in another copy. Version and login checks work on the
 * database handed in, and each may write one correction back to it. The caption ties the copy
 * check together: it becomes a socket name, isCopyRunning tries to connect to that name, and
 * announceRunningCopy listens on it through the one server kept in g_copyServer. Copies find each
 * other only under identical captions, so the session's shop name and profile must be loaded
 * before mainCaptionFromProfile builds one.
 */
#include "startup.h"

#include "havrel_rules.h"
#include "passwords.h"
#include "session.h"

#include "platform/programfolder.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace kv::core {

// ---- Version check

QString versionRefusedMessage()
{
    return QStringLiteral(
        "Application version does not support.Please contract your software vendor.");
}

VersionOutcome checkProgramVersion(kv::db::Database &db,
                                   const kv::db::RecordSet &profile,
                                   int programVersion,
                                   const QString &currentUser)
{
    // Column 11 is taken by position, so the profile's column order matters. A null or a text that
    // is no number counts as 0, and any program version above 0 is then newer.
    const QVariant stored = profile.field(11);
    const int storedNumber = stored.toString().trimmed().toInt();
    if (programVersion > storedNumber && currentUser != QLatin1String("AD")) {
        const QString newVersion = QString::number(programVersion);
        // In SQL a NULL never equals a bound value, so a missing version needs its own statement.
        // The other one compares with the text as stored, untrimmed, so that it still finds the
        // row.
        if (stored.isNull())
            db.exec(QStringLiteral("Update AppConfigure set Appversion=? Where Appversion IS NULL"),
                    {newVersion});
        else
            db.exec(QStringLiteral("Update AppConfigure set Appversion=? Where Appversion=?"),
                    {newVersion, stored.toString()});
        return VersionOutcome::Recorded;
    }
    // A newer program gets here only while AD is in: with 120 against a stored 118, AD is refused,
    // while another user has already had 120 recorded above.
    if (programVersion != storedNumber)
        return VersionOutcome::Refused;
    return VersionOutcome::Same;
}

// ---- Login

LoginResult checkLogin(kv::db::Database &db, const QString &userName, const QString &password)
{
    using kv::ui::Icon;
    using Focus = LoginRefusal::Focus;
    LoginResult r;
    if (userName.trimmed().isEmpty()) {
        // The four flags follow the order in LoginRefusal: trim user name, trim password, clear
        // user name, clear password.
        r.refusal = {QStringLiteral("Please insert your login name."),
                     QStringLiteral("User Name"),
                     Icon::Exclamation,
                     Focus::UserName,
                     true,
                     false,
                     false,
                     false};
        return r;
    }
    if (password.trimmed().isEmpty()) {
        r.refusal = {QStringLiteral("Please insert your user password."),
                     QStringLiteral("Password"),
                     Icon::Exclamation,
                     Focus::Password,
                     false,
                     true,
                     false,
                     false};
        return r;
    }
    const kv::db::RecordSet row
        = db.query(QStringLiteral("Select * from login where initial=?"), {userName});
    if (row.eof()) {
        r.refusal = {QStringLiteral("Invalid user name and password. Access Denied !!"),
                     QStringLiteral("Invalid User Name"),
                     Icon::Critical,
                     Focus::UserName,
                     false,
                     false,
                     true,
                     true};
        return r;
    }
    const QString stored = row.field(2).toString();
    bool plain = false;
    if (!verifyPassword(stored, password, &plain)) {
        r.refusal = {QStringLiteral("Invalid user password. Access Denied !!"),
                     QStringLiteral("Invalid Password"),
                     Icon::Exclamation,
                     Focus::Password,
                     false,
                     false,
                     false,
                     true};
        return r;
    }
    // The old stored value in the WHERE keeps this from overwriting a password that was changed
    // after the row was read; the update then matches no row and the login still counts.
    if (plain || needsRehash(stored)) {
        // An account from before hashing, or hashed with less work than now: keep the
        // password, store it with a fresh hash from now on.
        db.exec(QStringLiteral("UPDATE login SET Password=? WHERE Initial=? AND Password=?"),
                {hashPassword(password), row.field(1), stored});
    }
    r.accepted = true;
    r.userStatus = std::int16_t(row.field(3).toInt());
    return r;
}

MasterRoad masterRoad(const QString &userName, const QString &password)
{
    if (userName != QLatin1String("AD") || password.isEmpty())
        return MasterRoad::None;
    const QString session = kv::setting(QStringLiteral("Master/Session")).toString();
    // A setting that is not a hash opens nothing, so a plain text password in the settings has no
    // effect. Session is tried first and wins if both settings hold the same password.
    if (!session.isEmpty() && isPasswordHash(session) && verifyPassword(session, password))
        return MasterRoad::Session;
    const QString tool = kv::setting(QStringLiteral("Master/AdminTool")).toString();
    if (!tool.isEmpty() && isPasswordHash(tool) && verifyPassword(tool, password))
        return MasterRoad::AdminTool;
    return MasterRoad::None;
}

// ---- One running copy

QString mainCaption(const QString &companyPart, const QString &mark)
{
    return mainWindowCaption(QStringList{companyPart}, mark);
}

QString mainCaptionFromProfile()
{
    const QString company = gShopNameParts.isEmpty() ? QString() : gShopNameParts.first();
    QString mark;
    if (!gAppConfig.isEmpty() && gAppConfig.fieldCount() > 3)
        mark = gAppConfig.value(0, 3).toString();
    return mainCaption(company, mark);
}

namespace {

QLocalServer *g_copyServer = nullptr;

} // namespace

// A socket name for the caption: the caption may hold any character.
QString runningCopyName(const QString &caption)
{
    // The same caption gives the same name in every copy. The first 24 of the 40 hex digits are
    // kept, which makes a name of 37 plain characters however long the caption is.
    const QByteArray digest = QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("kelvora-main-") + QString::fromLatin1(digest.toHex().left(24));
}

bool isCopyRunning(const QString &caption)
{
    // Without this test the connection below would reach this copy's own server and report it as
    // another one.
    if (g_copyServer && g_copyServer->serverName() == runningCopyName(caption))
        return false; // that is this copy
    QLocalSocket socket;
    socket.connectToServer(runningCopyName(caption));
    const bool found = socket.waitForConnected(1000);
    socket.abort();
    return found;
}

bool announceRunningCopy(const QString &caption)
{
    stopAnnouncingCopy();
    const QString name = runningCopyName(caption);
    g_copyServer = new QLocalServer;
    g_copyServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Later copies only connect to learn that this one is up.
    QObject::connect(g_copyServer, &QLocalServer::newConnection, g_copyServer, [] {
        while (QLocalSocket *s = g_copyServer->nextPendingConnection()) {
            s->disconnectFromServer();
            s->deleteLater();
        }
    });
    if (g_copyServer->listen(name))
        return true;
    // A socket left behind by a copy that did not end properly.
    if (!isCopyRunning(caption)) {
        // Removing the name is right only after isCopyRunning found nobody answering, or a living
        // copy would lose its socket. The failed listen left this server without a name, so that
        // check really tries the socket instead of taking it for this copy.
        QLocalServer::removeServer(name);
        if (g_copyServer->listen(name))
            return true;
    }
    delete g_copyServer;
    g_copyServer = nullptr;
    return false;
}

void stopAnnouncingCopy()
{
    if (g_copyServer) {
        // Deleting the server also ends the newConnection handler, which reads g_copyServer, so
        // the pointer is not used there after this.
        g_copyServer->close();
        delete g_copyServer;
        g_copyServer = nullptr;
    }
}

// ---- Shaped windows

QRegion make_window_region(const QImage &picture)
{
    QRegion region;
    if (picture.isNull())
        return region;
    // With 32 bits a pixel, each scan line can be read below as an array of QRgb. The comparison
    // includes alpha.
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = img.pixel(0, 0);
    const int width = img.width();
    const int height = img.height();
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        int x = 0;
        while (x < width) {
            while (x < width && line[x] == transparent)
                ++x;
            if (x >= width)
                break;
            const int start = x;
            while (x < width && line[x] != transparent)
                ++x;
            // One rectangle covers a whole run: in a row of six pixels where 2, 3 and 5 differ
            // from the corner colour, the rectangles start at 2 with width 2 and at 5 with width
            // 1.
            region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

// ---- Texts

QString legalCopyright()
{
    return programCopyright();
}

QString contactEmail()
{
    return QStringLiteral("support@kelvora.invalid");
}

QStringList splitShopName(const QString &shopName)
{
    return shopName.split(QLatin1Char('-'));
}

} // namespace kv::core
