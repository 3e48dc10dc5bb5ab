/*
 * Counts what one session sends by reading the server's log from a remembered offset and keeping
 * the lines that carry its process id. The constructor turns logging on and sets the offset last,
 * so its own set-up is not counted. Each query reads the file afresh from there.
 */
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
        // For process 4711 the marker is "[4711] LOG:  ", so the server's line prefix must end
        // with the bracketed process id.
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
    for (const QString &line : statementsWithValues())
        lines << line.section(QLatin1Char('\t'), 0, 0);
    return lines;
}

QStringList StatementLog::statementsWithValues() const
{
    QStringList lines;
    QFile f(m_path);
    if (!m_available || !f.open(QIODevice::ReadOnly))
        return lines;
    f.seek(m_offset);
    // the server's own detail of the line before: the values of an "execute"
    QString details = m_marker;
    details.replace(QLatin1String("LOG:  "), QLatin1String("DETAIL:  parameters: "));
    // True from an "execute" line until its values come; lines of other sessions may fall between,
    // and lines.last() is sure to exist.
    bool executed = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (const qsizetype at = line.indexOf(details); at >= 0 && executed) {
            lines.last() += line.mid(at + details.size());
            executed = false;
            continue;
        }
        // Other sessions' lines and the further lines of a multi-line statement lack the marker,
        // so such a statement counts once.
        const qsizetype at = line.indexOf(m_marker);
        if (at < 0)
            continue;
        const QString what = line.mid(at + m_marker.size());
        executed = what.startsWith(QLatin1String("execute "));
        if (executed)
            lines << what + QLatin1Char('\t');
        else if (what.startsWith(QLatin1String("statement: ")))
            lines << what;
    }
    return lines;
}

int StatementLog::count() const
{
    return int(statements().size());
}

} // namespace kv::test
