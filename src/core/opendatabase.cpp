#include "opendatabase.h"
#include "schemanotice.h"

#include "deliveredlists.h"

#include "schema.h"
#include "session.h"
#include "shopserverfailure.h"

#include "platform/dialogs.h"
#include "platform/outsidewords.h"
#include "platform/net/ipaddress.h"
#include "platform/privatefiles.h"
#include "platform/programend.h"
#include "platform/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>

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
    // A server file is a few short lines; a huge one is not read at all.
    const QByteArray all = f.read(kMaxServerFileBytes + 1);
    if (all.size() > kMaxServerFileBytes) {
        error = QStringLiteral("%1 is too large to be the server file.")
                    .arg(QDir::toNativeSeparators(path));
        return false;
    }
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

bool isServerName(const QString &name)
{
    if (name.isEmpty() || name.size() > 253)
        return false;
    if (kv::net::isIpAddress(name))
        return true;
    // Host names: labels of letters, digits, '-' (and '_', which LAN names carry), split by dots.
    static const QRegularExpression label(
        QStringLiteral("^[A-Za-z0-9_](?:[A-Za-z0-9_-]{0,61}[A-Za-z0-9_])?$"));
    const QStringList labels = name.split(QLatin1Char('.'));
    for (const QString &l : labels)
        if (!label.match(l).hasMatch())
            return false;
    return true;
}

QString quotedPrefix(const QString &text)
{
    constexpr int kShown = 40;
    return QLatin1Char('"') + (text.size() > kShown ? text.left(kShown) + QChar(0x2026) : text)
         + QLatin1Char('"');
}

bool journalHoldsFrames(const QString &path)
{
    constexpr qint64 walHeaderBytes = 32;
    return QFileInfo(path + QStringLiteral("-wal")).size() > walHeaderBytes;
}

namespace {

// Where a shop whose file cannot be used finds its last good copy.
QString restoreHint()
{
    return QStringLiteral("\n\nThe copy made at each exit is in Backup/Kelvora/ beside the "
                          "program, unless [Backup] Folder or View, Option names another place: "
                          "restore it as the README's \"Backup and moving\" says.");
}

QString damagedMessage(const QString &path, const QString &why)
{
    return QStringLiteral("The shop database '%1' is damaged: %2")
               .arg(QDir::toNativeSeparators(path), kv::outsideWords(why))
        + restoreHint();
}

QString notOursMessage(const QString &path)
{
    return QStringLiteral("'%1' is not a shop database.").arg(QDir::toNativeSeparators(path))
        + restoreHint();
}

// SQLite's own words for a file whose pages are spoilt, or whose first page no longer reads
// as a database's (the file began as one: its first bytes are looked at before).
bool saysDamaged(const QString &engineText)
{
    return engineText.contains(QLatin1String("malformed"), Qt::CaseInsensitive)
        || engineText.contains(QLatin1String("file is not a database"), Qt::CaseInsensitive);
}

// Why a sound-looking file could not be read, in the shop's words: its disk is full, or the
// program may not read it; otherwise the engine's reason, the file named.
QString unusableMessage(const QString &path, const QString &engineText)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString folder = QFileInfo(path).absolutePath();
    if (kv::files::diskFull(folder))
        return QStringLiteral("The shop database '%1' cannot be opened: %2. Make room on that "
                              "disk, then start the program again.")
            .arg(shown, kv::files::diskFullReason(folder));
    const auto readable = [](const QString &file) {
        return !QFileInfo::exists(file)
            || ::faccessat(AT_FDCWD, QFile::encodeName(file).constData(), R_OK, AT_EACCESS) == 0;
    };
    if (!readable(path))
        return QStringLiteral("The shop database '%1' cannot be read: the program's account has "
                              "no right to read it.")
            .arg(shown);
    for (const QString &journal : {path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        if (!readable(journal))
            return QStringLiteral("The shop database '%1' cannot be read: the program's account "
                                  "has no right to read '%2' beside it.")
                .arg(shown, QDir::toNativeSeparators(journal));
    return QStringLiteral("The shop database '%1' could not be opened: %2")
               .arg(shown, kv::outsideWords(engineText))
        + restoreHint();
}

// What a failure of the engine on the file at start means: spoilt pages, or a file that is
// sound as far as can be seen but cannot be used here.
QString failureMessage(const QString &path, const QString &engineText)
{
    return saysDamaged(engineText) ? damagedMessage(path, engineText)
                                   : unusableMessage(path, engineText);
}

// The first bytes of every SQLite database file.
bool hasDatabaseHeader(QFile &file)
{
    static const QByteArray header("SQLite format 3", 16); // with its closing NUL
    return file.read(header.size()) == header;
}

// Opens the file database at `path` only to look: nothing in it changes.
bool openReadOnly(kv::db::Database &db, const QString &path)
{
    kv::db::ConnectionSpec spec;
    spec.engine = kv::db::Engine::Sqlite;
    spec.database = path;
    spec.readOnly = true;
    return db.open(spec);
}

// Reads every page of the file on `db`: empty when they are sound, else the message.
QString pageVerdict(const kv::db::Database &db, const QString &path)
{
    try {
        const QString verdict
            = db.scalar(QStringLiteral("PRAGMA quick_check(1)")).toString().trimmed();
        if (verdict.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0)
            return damagedMessage(path, verdict);
    } catch (const kv::db::DbError &e) {
        return failureMessage(path, e.text());
    }
    return {};
}

// What can be told of an existing file database without opening it: empty when it may be
// opened, else the message naming the file (empty or no database at all, read-only file or
// folder).
QString lookAtFileFirst(const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QString notOurs = notOursMessage(path);
    const QFileInfo file(path);
    if (file.size() == 0)
        return notOurs;
    // Only a file that is no database at all is called so; one the program may not read is
    // told as that.
    {
        QFile content(path);
        if (!content.open(QIODevice::ReadOnly))
            return unusableMessage(path, content.errorString());
        if (!hasDatabaseHeader(content))
            return notOurs;
    }
    // Writing needs the file and, for the journal beside it, its folder. Checked with the
    // rights the program actually runs with.
    const auto writable = [](const QString &p) {
        return ::faccessat(AT_FDCWD, QFile::encodeName(p).constData(), W_OK, AT_EACCESS) == 0;
    };
    if (!writable(path))
        return QStringLiteral("The shop database '%1' is read-only: the program cannot save "
                              "anything in it.")
            .arg(shown);
    if (!writable(file.absolutePath()))
        return QStringLiteral("The folder '%1' is read-only: the program cannot save anything "
                              "in the shop database '%2'.")
            .arg(QDir::toNativeSeparators(file.absolutePath()), shown);
    return {};
}

} // namespace

QString checkFileDatabase(const QString &path, bool checkPages)
{
    if (QString told = lookAtFileFirst(path); !told.isEmpty())
        return told;
    const QString notOurs = notOursMessage(path);
    kv::db::Database db;
    if (!openReadOnly(db, path))
        return failureMessage(path, db.errorText());
    try {
        if (!db.tablesExist({QStringLiteral("AppConfigure"), QStringLiteral("SaleAccount")}))
            return notOurs;
        if (checkPages)
            return pageVerdict(db, path);
    } catch (const kv::db::DbError &e) {
        // A file that reads as a database: its pages are spoilt, or it cannot be read here
        // (a full disk, no right to read it).
        return failureMessage(path, e.text());
    }
    return {};
}

bool createFileDatabase(const QString &path, QString &error, const QString &deliveredFolder,
                        DeliveredLoad *delivered, const SchemaProgressObserver &progress)
{
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    // The file holds password hashes and the shop's money: the shop's account only. SQLite
    // gives its -wal and -shm files the mode of the database file.
    if (!kv::files::createPrivateFile(temp, &error))
        return false;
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
            const DeliveredLoad load = createShopWithLists(db, deliveredFolder, progress);
            if (delivered)
                *delivered = load;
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

// The page check after a run that did not end properly: reading every page of a large file
// takes a second or more, so it runs on a thread of its own, with a read-only connection of
// its own, while the login window opens. That connection stays open until the program is
// done with the verdict: while it is open, closing the program's own connection does not
// copy the journal into the file, so a file found damaged is left exactly as it was found.
class PageCheck
{
public:
    explicit PageCheck(const QString &path)
    {
        m_thread = std::thread([this, path] { run(path); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_opened; });
    }
    ~PageCheck() { release(); }

    // Lets the reading begin (once the program's start has had its turn).
    void begin()
    {
        {
            std::lock_guard lock(m_mutex);
            m_begun = true;
        }
        m_changed.notify_all();
    }

    // Waits for the verdict: empty when the pages are sound, else the message.
    QString verdict()
    {
        begin();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
        return m_verdict;
    }
    bool done()
    {
        std::lock_guard lock(m_mutex);
        return m_done;
    }
    // Lets the check's connection go and waits for its thread to end.
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run(const QString &path)
    {
        QString verdict;
        {
            kv::db::Database db;
            const bool open = openReadOnly(db, path);
            {
                std::lock_guard lock(m_mutex);
                m_opened = true;
            }
            m_changed.notify_all();
            bool begun = false;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return m_begun || m_released; });
                begun = m_begun;
            }
            // A program that ends before the reading began has no use for a verdict.
            if (begun && open)
                verdict = pageVerdict(db, path);
            else if (begun)
                verdict = failureMessage(path, db.errorText());
            {
                std::lock_guard lock(m_mutex);
                m_verdict = verdict;
                m_done = true;
            }
            m_changed.notify_all();
            if (auto *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, [] { kv::core::awaitPageCheck(); },
                                          Qt::QueuedConnection);
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_released; });
        }
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_opened = false;
    bool m_begun = false;
    bool m_done = false;
    bool m_released = false;
    QString m_verdict;
};

std::unique_ptr<PageCheck> g_pageCheck;

// The shop databases whose delivered lists this run has looked at: the connection is opened
// again by the set-up, the splash and the tools, and a refused file is told once a run.
QStringList &deliveredListsLooked()
{
    static QStringList looked;
    return looked;
}

// Lets a running page check go (the program ends, or its verdict is known).
void endPageCheck()
{
    if (g_pageCheck) {
        g_pageCheck->release();
        g_pageCheck.reset();
    }
}

// `details`: the server's words whole, where the message cut them.
[[noreturn]] void failOpening(const QString &text, const QString &details = QString())
{
    gShopConnection.close();
    endPageCheck();
    kv::ui::msgBox(text, kv::ui::Icon::Critical, kv::ui::Buttons::Ok, QString(), details);
    kv::endProgram(1);
}

} // namespace

} // namespace kv::core

void zunik_OpenDatabase()
{
    kv::core::openShopDatabase(false);
}

void kv::core::openShopDatabase(bool checkPagesMeanwhile)
{
    QString error;
    DeliveredLoad delivered;
    bool deliveredLooked = false;
    // Says what the start waits for: the tables made ready, the head office's lists loaded.
    std::optional<SchemaNotice> readiness(std::in_place);
    QString chainNotice;
    if (!readServerFile(kv::programPath(QStringLiteral("Help/APPCONFIG.dat")), gServerName, error))
        failOpening(error);

    kv::db::ConnectionSpec spec;
    if (!gServerName.isEmpty()) {
        if (!isServerName(gServerName))
            failOpening(QStringLiteral("The server named in %1 is not a host name or address: %2")
                            .arg(QDir::toNativeSeparators(
                                     kv::programPath(QStringLiteral("Help/APPCONFIG.dat"))),
                                 quotedPrefix(gServerName)));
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
        if (!QFileInfo::exists(spec.database)) {
            if (!createFileDatabase(spec.database, error, deliveredFolder(), &delivered,
                                    readiness->observer()))
                failOpening(error);
            deliveredLooked = true;
        } else {
            // Looked at before anything changes in it: its tables on the program's own
            // connection below, before the connection is settled. A journal left beside the
            // file holding writes means the last run did not end properly: then its pages are
            // checked as well, while the login window opens; nothing writes the file before
            // they pass.
            const bool unclean = journalHoldsFrames(spec.database);
            error = unclean && !checkPagesMeanwhile ? checkFileDatabase(spec.database, true)
                                                    : lookAtFileFirst(spec.database);
            if (!error.isEmpty())
                failOpening(error);
            endPageCheck();
            if (unclean && checkPagesMeanwhile) {
                g_pageCheck = std::make_unique<PageCheck>(spec.database);
                if (auto *app = QCoreApplication::instance()) {
                    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &endPageCheck,
                                     Qt::UniqueConnection);
                    // The reading starts once the events of the start (the login window shown)
                    // are handled, so that it does not hold the start up on a busy machine.
                    QMetaObject::invokeMethod(
                        app, [] { if (g_pageCheck) g_pageCheck->begin(); }, Qt::QueuedConnection);
                } else {
                    g_pageCheck->begin();
                }
            }
        }
    }

    const bool file = spec.engine == kv::db::Engine::Sqlite;
    const ShopServerPlace place {spec.host, spec.port, spec.database, spec.user};
    ShopServerStep step = ShopServerStep::Connect;
    // The file's failures say what they mean (a full disk, a file that may not be read); the
    // server's what to check (the server, the login, the database, its set-up).
    const auto failOn = [&](const QString &engineText) {
        if (file)
            failOpening(failureMessage(spec.database, engineText));
        const kv::ui::Notice told = shopServerFailure(place, step, engineText);
        failOpening(told.text, told.details);
    };
    if (!(file ? gShopConnection.openToLook(spec) : gShopConnection.open(spec)))
        failOn(gShopConnection.errorText());
    step = ShopServerStep::Open;

    try {
        // A file that reads as a database: its pages spoilt, or a file that cannot be read
        // here, is told as such.
        const bool ours = file ? gShopConnection.tablesExist(
                              {QStringLiteral("AppConfigure"), QStringLiteral("SaleAccount")})
                               : isShopDatabase(gShopConnection);
        if (!ours) {
            // A new, empty server database is set up; anything else is not ours.
            const bool empty = gShopConnection.query(gShopConnection.dialect().listTablesSql())
                                   .isEmpty();
            if (file || !empty)
                failOpening(file ? notOursMessage(spec.database)
                                 : QStringLiteral("'%1' is not a shop database.").arg(spec.database));
            step = ShopServerStep::SetUp;
            delivered = createShopWithLists(gShopConnection, deliveredFolder(), readiness->observer());
            deliveredLooked = true;
            step = ShopServerStep::Open;
        }
        // The shop's own file: its journal from here on.
        gShopConnection.settleFile();
        // Nothing writes the file before its pages passed.
        if (shopNeedsReadying(gShopConnection)) {
            awaitPageCheck();
            upgradeShopSchema(gShopConnection, readiness->observer());
        }
        // A list the head office delivered after the shop database was made, or one refused
        // then and corrected since: filled while its table is still empty.
        const QString shop = spec.host + QLatin1Char('/') + spec.database;
        if (!deliveredListsLooked().contains(shop)) {
            deliveredListsLooked() << shop;
            if (!deliveredLooked && deliveredListsWaiting(gShopConnection, deliveredFolder())) {
                awaitPageCheck();
                delivered = fillWaitingDeliveredLists(gShopConnection, deliveredFolder(),
                                                      readiness->observer());
            }
        }
        chainNotice = chainCodeNotice(gShopConnection, delivered);
    } catch (const kv::db::DbError &e) {
        failOn(e.text());
    }
    readiness.reset();
    // A refused list is told; the start goes on without it.
    if (const QString refused = deliveredRefusalNotice(delivered); !refused.isEmpty())
        kv::ui::msgBox(refused, kv::ui::Icon::Exclamation, kv::ui::Buttons::Ok,
                       QStringLiteral("Delivered Lists"));
    // A chain code or head office's name the head office corrected is told with what it was.
    if (const QString changed = headOfficeChangeNotice(delivered); !changed.isEmpty())
        kv::ui::msgBox(changed, kv::ui::Icon::Information, kv::ui::Buttons::Ok,
                       QStringLiteral("Delivered Lists"));
    if (!chainNotice.isEmpty())
        kv::ui::msgBox(chainNotice, kv::ui::Icon::Exclamation, kv::ui::Buttons::Ok,
                       QStringLiteral("Delivered Lists"));

    gShopCommand.setActiveConnection(&gShopConnection);
    gHeadOfficeUrl = QStringLiteral("http://") + gHeadOfficeServer + QStringLiteral("/");
    gNotReadyMessage = QStringLiteral("This feature is under constriction.To get this feature "
                                      "contract your software vendor.");
}

namespace kv::core {

void forgetDeliveredListsLooked()
{
    deliveredListsLooked().clear();
}

void awaitPageCheck()
{
    if (!g_pageCheck)
        return;
    const QString verdict = g_pageCheck->verdict();
    if (!verdict.isEmpty())
        failOpening(verdict);
    endPageCheck();
}

bool pageCheckRunning()
{
    return g_pageCheck && !g_pageCheck->done();
}

} // namespace kv::core
