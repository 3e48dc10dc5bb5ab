/*
 * Builds the throwaway surroundings of a test: a program folder, PostgreSQL databases, shop
 * databases on either engine, and threads that work on one database together. A ShopDb does not
 * create the schema itself; it asks for the engine's template, built at first use, and copies it.
 * Database set-up failures are kept as text for ok() and error() instead of being thrown, and a
 * later stage takes over the text of the one before it. Destructors remove what was made, so a
 * connection has to be closed before its file or database goes.
 */
#include "support/databases/fixture.h"

#include "core/schema.h"
#include "platform/programfolder.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace kv::test {

namespace {
// Together with the process id this keeps database names apart; being atomic, it gives threads
// different numbers too.
QAtomicInt g_counter;
}

ProgramFolder::ProgramFolder()
{
    QDir d(m_dir.path());
    d.mkpath(QStringLiteral("Help"));
    d.mkpath(QStringLiteral("Image"));
    writeServerFile({});
    // The shipped settings file, as the build lays it out.
    const QString shipped = QStringLiteral(KELVORA_SOURCE_DIR)
        + QStringLiteral("/resources/program/Help/Kelvora.ini");
    QFile::copy(shipped, file(QStringLiteral("Help/Kelvora.ini")));
    // QFile::copy carries the source's permissions over, so a read-only shipped file would leave
    // setSetting unable to write.
    QFile::setPermissions(file(QStringLiteral("Help/Kelvora.ini")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    kv::setProgramFolder(m_dir.path());
}

ProgramFolder::~ProgramFolder()
{
    kv::setProgramFolder(QString());
}

QString ProgramFolder::file(const QString &relative) const
{
    return QDir(m_dir.path()).filePath(relative);
}

void ProgramFolder::writeServerFile(const QByteArray &content) const
{
    QFile f(file(QStringLiteral("Help/APPCONFIG.dat")));
    // Truncate makes each call replace the whole content rather than overwrite its beginning.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
}

void ProgramFolder::setSetting(const QString &key, const QVariant &value) const
{
    // The object lives for this call only, so its destructor writes the value out before the
    // caller goes on. A key such as "ShopServer/Port" becomes Port in the section ShopServer.
    QSettings s(file(QStringLiteral("Help/Kelvora.ini")), QSettings::IniFormat);
    s.setValue(key, value);
}

PgServer PgServer::fromEnvironment()
{
    PgServer s;
    s.host = qEnvironmentVariable("KELVORA_TEST_PG_HOST");
    s.port = qEnvironmentVariableIntValue("KELVORA_TEST_PG_PORT");
    s.user = qEnvironmentVariable("KELVORA_TEST_PG_USER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("KELVORA_TEST_PG_PASSWORD");
    // The port reads as 0 when the variable is unset or not a number, and both cases take
    // PostgreSQL's usual port.
    if (s.port == 0)
        s.port = 5432;
    return s;
}

QString PgServer::unavailableReason()
{
    // The server is probed once per process and the answer kept, so many skipped tests do not each
    // wait for the timeout. A server that starts or stops later is not noticed.
    static QString reason = [] {
        const PgServer s = fromEnvironment();
        if (!s.available())
            return QStringLiteral("PostgreSQL tests need KELVORA_TEST_PG_HOST (the README's test "
                                  "command starts a server and sets it)");
        kv::db::Database db;
        if (!db.open(s.spec(QStringLiteral("postgres"), 3)))
            return QStringLiteral("PostgreSQL test server not reachable: ") + db.errorText();
        return QString();
    }();
    return reason;
}

PgDatabase::PgDatabase(const QString &prefix, const QString &templateName)
    : m_server(PgServer::fromEnvironment())
{
    // The object still exists after this return, but with m_ok false, so its destructor drops
    // nothing.
    if (!PgServer::unavailableReason().isEmpty()) {
        m_error = PgServer::unavailableReason();
        return;
    }
    // Prefix "kvtest" in process 4242 gives "kvtest_4242_0", then "kvtest_4242_1". The prefix is
    // lowered because PostgreSQL folds unquoted names to lower case, while a connection asks for
    // the exact name.
    m_name = QStringLiteral("%1_%2_%3")
                 .arg(prefix.toLower())
                 .arg(QCoreApplication::applicationPid())
                 .arg(g_counter.fetchAndAddRelaxed(1));
    kv::db::Database admin;
    if (!admin.open(m_server.spec(QStringLiteral("postgres")))) {
        m_error = admin.errorText();
        return;
    }
    try {
        // Identifiers cannot be bound; the name is made here from digits and the prefix.
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_name));
        // With a template, PostgreSQL copies that database whole, which it refuses while another
        // session is connected to it.
        if (templateName.isEmpty())
            admin.exec(QStringLiteral("CREATE DATABASE %1").arg(m_name));
        else
            admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_name, templateName));
        // Set only once the database exists, as the destructor takes it as the sign that there is
        // something to drop.
        m_ok = true;
    } catch (const kv::db::DbError &e) {
        m_error = e.text();
    }
}

PgDatabase::~PgDatabase()
{
    if (!m_ok)
        return;
    kv::db::Database admin;
    if (admin.open(m_server.spec(QStringLiteral("postgres")))) {
        try {
            // FORCE ends sessions still connected, which would otherwise make the drop fail. An
            // error is swallowed because it must not leave a destructor.
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        } catch (const kv::db::DbError &) {
        }
    }
}

kv::db::ConnectionSpec PgServer::spec(const QString &database, int connectTimeoutSeconds) const
{
    kv::db::ConnectionSpec s;
    s.engine = kv::db::Engine::Postgres;
    s.host = host;
    s.port = port;
    s.user = user;
    s.password = password;
    s.database = database;
    s.connectTimeoutSeconds = connectTimeoutSeconds;
    return s;
}

kv::db::ConnectionSpec PgDatabase::spec() const
{
    return m_server.spec(m_name);
}

void PgDatabase::writeSettings(const ProgramFolder &folder, const QString &group) const
{
    folder.setSetting(group + QStringLiteral("/Port"), m_server.port);
    folder.setSetting(group + QStringLiteral("/Database"), m_name);
    folder.setSetting(group + QStringLiteral("/Login"), m_server.user);
    folder.setSetting(group + QStringLiteral("/Password"), m_server.password);
}

kv::db::ConnectionSpec tillSpec(const QString &engine, const QString &database)
{
    // Any text other than "postgres" is taken as SQLite, with database as the path of the file.
    if (engine == QLatin1String("postgres"))
        return PgServer::fromEnvironment().spec(database);
    kv::db::ConnectionSpec spec;
    spec.engine = kv::db::Engine::Sqlite;
    spec.database = database;
    return spec;
}

QString engineName(EngineUnderTest engine)
{
    return engine == EngineUnderTest::Postgres ? QStringLiteral("postgres")
                                               : QStringLiteral("sqlite");
}

void addEngineColumn()
{
    QTest::addColumn<EngineUnderTest>("engine");
}

void addEngineRows(const char *name, const std::function<void(QTestData &)> &fill)
{
    for (const auto &[engine, label] : {std::pair {EngineUnderTest::Sqlite, "sqlite"},
                                        std::pair {EngineUnderTest::Postgres, "postgres"}}) {
        // A name "refund" gives the rows "sqlite: refund" and "postgres: refund"; a null or empty
        // name leaves the label alone.
        const QString row = name && *name
            ? QStringLiteral("%1: %2").arg(QLatin1String(label), QLatin1String(name))
            : QLatin1String(label);
        // The engine is the row's first value, so addEngineColumn must come before the test's
        // further columns, and fill must add its values in the order of those columns.
        QTestData &d = QTest::newRow(qPrintable(row)) << engine;
        if (fill)
            fill(d);
    }
}

namespace {

// The shop schema is made once per test program and engine; every ShopDb starts as a copy
// of it (a file copy, or a PostgreSQL database made from a template database).
struct ShopTemplate
{
    // At most one of dir and pg is set, according to the engine.
    std::unique_ptr<QTemporaryDir> dir; // SQLite: the file Kelvora.db in it
    std::unique_ptr<PgDatabase> pg;
    QString error;
};

void dropPgTemplate();

ShopTemplate &shopTemplate(EngineUnderTest engine)
{
    static ShopTemplate sqlite, postgres;
    ShopTemplate &t = engine == EngineUnderTest::Sqlite ? sqlite : postgres;
    // A filled dir or pg, or an error, means the template was already tried. A failure is
    // therefore remembered and given to every later caller without another attempt.
    if (t.dir || t.pg || !t.error.isEmpty())
        return t;
    kv::db::ConnectionSpec spec;
    if (engine == EngineUnderTest::Sqlite) {
        t.dir = std::make_unique<QTemporaryDir>();
        spec.engine = kv::db::Engine::Sqlite;
        spec.database = t.dir->filePath(QStringLiteral("Kelvora.db"));
        spec.createIfMissing = true;
    } else {
        t.pg = std::make_unique<PgDatabase>(QStringLiteral("kvtpl"));
        if (!t.pg->ok()) {
            t.error = t.pg->error();
            // Only the error is left to mark the attempt, and no drop is registered for a database
            // that was not made.
            t.pg.reset();
            return t;
        }
        spec = t.pg->spec();
        // The routine runs while the QCoreApplication is being destroyed. Left to the static's own
        // destructor, the drop would come after main, when the application is gone.
        qAddPostRoutine(dropPgTemplate);
    }
    kv::db::Database db;
    if (!db.open(spec)) {
        t.error = db.errorText();
        return t;
    }
    try {
        kv::core::createShopSchema(db);
    } catch (const kv::db::DbError &e) {
        t.error = e.text();
    }
    db.close(); // a template database takes no copies while it has a connection
    return t;
}

void dropPgTemplate()
{
    // The template is normally still set here, so the call returns it without building. After the
    // reset a further call would build a new one.
    shopTemplate(EngineUnderTest::Postgres).pg.reset();
}

} // namespace

ShopDb::ShopDb(EngineUnderTest engine)
{
    // Held by reference: the template stays in its static, and this object owns only its copy.
    const ShopTemplate &t = shopTemplate(engine);
    if (!t.error.isEmpty()) {
        m_error = t.error;
        return;
    }
    if (engine == EngineUnderTest::Sqlite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_spec.engine = kv::db::Engine::Sqlite;
        m_spec.database = m_dir->filePath(QStringLiteral("Kelvora.db"));
        if (!QFile::copy(t.dir->filePath(QStringLiteral("Kelvora.db")), m_spec.database)) {
            m_error = QStringLiteral("cannot copy the shop template");
            return;
        }
        // The copy gets owner read and write rights before it is opened, whatever the template
        // file had.
        QFile::setPermissions(m_spec.database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } else {
        m_pg = std::make_unique<PgDatabase>(QStringLiteral("kvtest"), t.pg->name());
        if (!m_pg->ok()) {
            m_error = m_pg->error();
            return;
        }
        m_spec = m_pg->spec();
    }
    if (!m_db.open(m_spec)) {
        m_error = m_db.errorText();
        return;
    }
    m_ok = true;
}

ShopDb::~ShopDb()
{
    // The members' destructors, which remove the folder or drop the database, run after this body,
    // so the connection is gone by then.
    m_db.close();
}

QStringList runOnConnections(const kv::db::ConnectionSpec &spec,
                             int workers,
                             int units,
                             const std::function<void(kv::db::Database &, int)> &work)
{
    QStringList failures;
    std::mutex lock;
    // The workers share the list, so each addition takes the lock; the order of the texts follows
    // the timing of the threads.
    const auto fail = [&](const QString &why) {
        const std::lock_guard<std::mutex> hold(lock);
        failures << why;
    };
    // Every worker connects first; then all start at once, so that their first units meet.
    std::latch connected(workers);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&, w] {
            kv::db::Database db;
            const bool open = db.open(spec);
            // A worker whose connection failed arrives too; otherwise the others would wait at the
            // latch for good.
            connected.arrive_and_wait();
            if (!open) {
                // One text per unit keeps the count right: with 3 units, a connection that does
                // not open adds 3 failures.
                for (int i = 0; i < units; ++i)
                    fail(db.errorText());
                return;
            }
            for (int i = 0; i < units; ++i) {
                // A failed unit does not stop the ones after it. Only DbError is caught, and
                // another exception leaving a thread ends the program, so work must not let one
                // out.
                try {
                    work(db, w);
                } catch (const kv::db::DbError &e) {
                    fail(e.text());
                }
            }
        });
    // The threads use this function's locals by reference, so all must have ended before it
    // returns.
    for (std::thread &t : threads)
        t.join();
    return failures;
}

} // namespace kv::test
