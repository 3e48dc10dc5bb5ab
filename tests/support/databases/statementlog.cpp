#include "support/databases/statementlog.h"

#include <QFile>
#include <QFileInfo>

namespace kv::test {

StatementLog::StatementLog(kv::db::Database &db)
    : m_db(db)
    , m_path(qEnvironmentVariable("KELVORA_TEST_PG_LOG"))
{
    if (db.engine() != kv::db::Engine::Postgres || m_path.isEmpty()
        || !QFileInfo(m_path).isReadable())
        return;
    try {
        const int pid = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        m_marker = QStringLiteral("[%1] LOG:  ").arg(pid);
        db.exec(QStringLiteral("SET log_statement = 'all'"));
    } catch (const kv::db::DbError &) {
        return;
    }
    m_available = true;
    restart();
}

StatementLog::~StatementLog()
{
    if (!m_available || !m_db.isOpen())
        return;
    try {
        m_db.exec(QStringLiteral("SET log_statement = 'none'"));
    } catch (const kv::db::DbError &) {
    }
}

void StatementLog::restart()
{
    m_offset = QFileInfo(m_path).size();
}

QStringList StatementLog::statements() const
{
    QStringList lines;
    QFile f(m_path);
    if (!m_available || !f.open(QIODevice::ReadOnly))
        return lines;
    f.seek(m_offset);
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        const qsizetype at = line.indexOf(m_marker);
        if (at < 0)
            continue;
        const QString what = line.mid(at + m_marker.size());
        if (what.startsWith(QLatin1String("statement: ")) || what.startsWith(QLatin1String("execute ")))
            lines << what;
    }
    return lines;
}

int StatementLog::count() const
{
    return int(statements().size());
}

} // namespace kv::test
