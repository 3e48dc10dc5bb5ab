/*
 * Builds a throwaway PostgreSQL cluster and drives it with the installed initdb and pg_ctl. The
 * constructor finds the binaries, makes the folder, initialises the data directory, picks a port
 * and starts the server; the first step that fails leaves its text in m_error and m_ok false.
 * Server commands go through run(), which changes to the postgres account when the tests run as
 * root. The port is chosen once, so a spec() taken before a stop() still fits after the next
 * start(). m_running tells the destructor whether a server is left to shut down.
 */
#include "support/databases/privatepg.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QThread>

#include <unistd.h>

namespace kv::test {

namespace {

bool asRoot()
{
    return ::geteuid() == 0;
}

QString newestPgBin()
{
    QStringList found = QDir(QStringLiteral("/usr/lib/postgresql"))
                            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // Sorted as numbers, since by text 9 would come after 16. A name that is no whole number
    // counts as 0, so it is tried last.
    std::sort(found.begin(), found.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        const QString bin = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(*it);
        if (QFileInfo::exists(bin + QStringLiteral("/pg_ctl")))
            return bin;
    }
    return {};
}

int freePort()
{
    QTcpServer probe;
    // Port 0 lets the system pick a free port; the probe closes on return, which leaves the port
    // for the server to bind. The fallback is a guess from 20000 to 39999.
    if (probe.listen(QHostAddress::LocalHost, 0))
        return probe.serverPort();
    return 20000 + int(QRandomGenerator::global()->bounded(20000));
}

} // namespace

PrivatePgServer::PrivatePgServer()
{
    m_bin = newestPgBin();
    if (m_bin.isEmpty()) {
        m_error = QStringLiteral("PostgreSQL is not installed");
        return;
    }
    m_dir = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("kelvora-pgown-XXXXXX")));
    if (!m_dir->isValid()) {
        m_error = m_dir->errorString();
        return;
    }
    m_user = asRoot() ? QStringLiteral("postgres") : qEnvironmentVariable("USER", QStringLiteral("postgres"));
    // PostgreSQL refuses to run as root, and a temporary folder is open to its owner only, so
    // postgres must own it before initdb writes there.
    if (asRoot() && QProcess::execute(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), m_dir->path()}) != 0) {
        m_error = QStringLiteral("cannot hand the server's folder to postgres");
        return;
    }
    if (!run({m_bin + QStringLiteral("/initdb"), QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")),
              QStringLiteral("-U"), m_user, QStringLiteral("-A"), QStringLiteral("trust"),
              QStringLiteral("--no-sync"), QStringLiteral("-E"), QStringLiteral("UTF8"),
              QStringLiteral("--locale=C.UTF-8")}))
        return;
    m_port = freePort();
    m_ok = start();
}

PrivatePgServer::~PrivatePgServer()
{
    // An immediate stop skips the final checkpoint, as the data goes anyway. It must finish here:
    // m_dir removes the folder once this body has ended.
    if (m_running)
        run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")),
             QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")});
}

bool PrivatePgServer::run(const QStringList &command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args = command;
    QString program = args.takeFirst();
    // As root, "pg_ctl -w stop" becomes "runuser -u postgres -- pg_ctl -w stop"; the "--" keeps
    // runuser from taking the command's options as its own.
    if (asRoot()) {
        args = QStringList {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"), program} + args;
        program = QStringLiteral("runuser");
    }
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(p.readAll()).trimmed();
        if (m_error.isEmpty())
            m_error = p.errorString();
        return false;
    }
    return true;
}

bool PrivatePgServer::stop()
{
    // A fast stop disconnects open sessions and rolls back their transactions instead of waiting
    // for them to leave. If it fails, m_running stays true and the destructor tries again.
    if (!run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")),
              QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")}))
        return false;
    m_running = false;
    return true;
}

bool PrivatePgServer::start()
{
    // The socket goes into the temporary folder (-k), so the system's socket directory need not be
    // writable. pg_ctl appends to server.log, so log() also covers earlier starts.
    if (!run({m_bin + QStringLiteral("/pg_ctl"), QStringLiteral("-D"), m_dir->filePath(QStringLiteral("data")),
              QStringLiteral("-l"), m_dir->filePath(QStringLiteral("server.log")), QStringLiteral("-w"),
              QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-o"),
              QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off")
                  .arg(m_port)
                  .arg(m_dir->path()),
              QStringLiteral("start")}))
        return false;
    m_running = true;
    return true;
}

bool PrivatePgServer::createDatabase(const QString &name)
{
    kv::db::Database admin;
    if (!admin.open(spec(QStringLiteral("postgres")))) {
        m_error = admin.errorText();
        return false;
    }
    try {
        admin.exec(QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0").arg(name));
    } catch (const kv::db::DbError &e) {
        m_error = e.text();
        return false;
    }
    return true;
}

bool PrivatePgServer::setHostRules(const QStringList &lines)
{
    QFile rules(m_dir->filePath(QStringLiteral("data/pg_hba.conf")));
    if (!rules.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = rules.errorString();
        return false;
    }
    rules.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    rules.close();
    // A reload is read a moment later; a restart has read the rules once it is up.
    return (!m_running || stop()) && start();
}

QString PrivatePgServer::log() const
{
    QFile file(m_dir->filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool sessionEnded(qint64 pid)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
        // gone, or a zombie: its files, the connection among them, are closed
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray fields = stat.readAll();
        // The process name stands in parentheses and may itself hold spaces or ")", so the state
        // is found from the last one: in "812 (postgres) Z 1" it is two characters further on.
        const qsizetype name = fields.lastIndexOf(')');
        if (name < 0 || fields.mid(name + 2, 1) == "Z")
            return true;
        QThread::msleep(5);
    }
    return false;
}

kv::db::ConnectionSpec PrivatePgServer::spec(const QString &database) const
{
    kv::db::ConnectionSpec s;
    s.engine = kv::db::Engine::Postgres;
    s.host = QStringLiteral("127.0.0.1");
    s.port = m_port;
    s.user = m_user;
    s.database = database;
    s.connectTimeoutSeconds = 5;
    return s;
}

} // namespace kv::test
