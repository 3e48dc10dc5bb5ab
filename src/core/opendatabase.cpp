#include "opendatabase.h"

#include "schema.h"
#include "session.h"

#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/programfolder.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

namespace kv::core {

QString shopDatabaseFile()
{
    return programPath(QStringLiteral("Kelvora.db"));
}

bool readServerFile(const QString &path, QString &serverName, QString &error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("File not found: %1").arg(QDir::toNativeSeparators(path));
        if (QFileInfo::exists(path))
            error = QStringLiteral("Permission denied: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    const QByteArray all = f.readAll();
    if (all.isEmpty())
        return true; // no line at all: the name stays as it was
    QString text = QString::fromLocal8Bit(all);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A line break that ends the file does not start another line.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const qsizetype lastBreak = text.lastIndexOf(QLatin1Char('\n'));
    serverName = lastBreak < 0 ? text : text.mid(lastBreak + 1);
    return true;
}

bool createFileDatabase(const QString &path, QString &error)
{
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    {
        kv::db::Database db;
        kv::db::ConnectionSpec spec;
        spec.engine = kv::db::Engine::Sqlite;
        spec.database = temp;
        spec.createIfMissing = true;
        if (!db.open(spec)) {
            error = db.errorText();
            QFile::remove(temp);
            return false;
        }
        try {
            createShopSchema(db);
            db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } catch (const kv::db::DbError &e) {
            error = e.text();
            db.close();
            QFile::remove(temp);
            return false;
        }
        db.close();
    }
    QFile::remove(temp + QStringLiteral("-wal"));
    QFile::remove(temp + QStringLiteral("-shm"));
    if (!QFile::rename(temp, path)) {
        error = QStringLiteral("Could not create the database file '%1'.")
                    .arg(QDir::toNativeSeparators(path));
        QFile::remove(temp);
        return false;
    }
    return true;
}

namespace {

[[noreturn]] void failOpening(const QString &text)
{
    gShopConnection.close();
    kv::ui::msgBox(text, kv::ui::Icon::Critical, kv::ui::Buttons::Ok);
    kv::endProgram(1);
}

} // namespace

} // namespace kv::core

void zunik_OpenDatabase()
{
    using namespace kv::core;

    QString error;
    if (!readServerFile(kv::programPath(QStringLiteral("Help/APPCONFIG.dat")), gServerName, error))
        failOpening(error);

    kv::db::ConnectionSpec spec;
    if (!gServerName.isEmpty()) {
        const auto settings = kv::openSettings();
        spec.engine = kv::db::Engine::Postgres;
        spec.host = gServerName;
        spec.port = settings->value(QStringLiteral("ShopServer/Port"), 5432).toInt();
        spec.database = settings->value(QStringLiteral("ShopServer/Database"),
                                        QStringLiteral("Kelvora"))
                            .toString();
        spec.user = settings->value(QStringLiteral("ShopServer/Login")).toString();
        spec.password = settings->value(QStringLiteral("ShopServer/Password")).toString();
        gDateDelimiter = QStringLiteral("'");
    } else {
        spec.engine = kv::db::Engine::Sqlite;
        spec.database = shopDatabaseFile();
        gDateDelimiter = QStringLiteral("#");
        if (!QFileInfo::exists(spec.database) && !createFileDatabase(spec.database, error))
            failOpening(error);
    }

    if (!gShopConnection.open(spec))
        failOpening(gShopConnection.errorText());

    try {
        if (!isShopDatabase(gShopConnection)) {
            // A new, empty server database is set up; anything else is not ours.
            const bool empty = gShopConnection.query(gShopConnection.dialect().listTablesSql())
                                   .isEmpty();
            if (spec.engine == kv::db::Engine::Sqlite || !empty)
                failOpening(QStringLiteral("'%1' is not a shop database.")
                                .arg(spec.engine == kv::db::Engine::Sqlite
                                         ? QDir::toNativeSeparators(spec.database)
                                         : spec.database));
            createShopSchema(gShopConnection);
        }
        upgradeShopSchema(gShopConnection);
    } catch (const kv::db::DbError &e) {
        failOpening(e.text());
    }

    gShopCommand.setActiveConnection(&gShopConnection);
    gHeadOfficeUrl = QStringLiteral("http://") + gHeadOfficeServer + QStringLiteral("/");
    gNotReadyMessage = QStringLiteral("This feature is under constriction.To get this feature "
                                      "contract your software vendor.");
}
