/*
 * Loads rows through one of two writers chosen when the stream is made, and lets a part of a
 * transaction be undone. add() gives each row to the writer in place; finish() has work only for
 * the server's stream, as the other writer has run each insert already. Savepoint's keep() and
 * undo() both set m_done, which tells its destructor to do nothing.
 */
#include "rowstream.h"

namespace kv::db {

RowStream::RowStream(const Database &db, const QString &table, const QStringList &columns)
{
    // The table and its columns are the program's own names, never a user's text.
    if (NativeStatement::available(db)) {
        m_file = std::make_unique<NativeStatement>(
            db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, columns.join(u','),
                         QStringList(columns.size(), QStringLiteral("?")).join(u',')));
        return;
    }
    m_server = CopyIn::open(db, table, columns);
    if (!m_server)
        throw DbError(QStringLiteral("The rows of %1 cannot be streamed in.").arg(table));
}

RowStream::~RowStream() = default;

void RowStream::add(std::span<const StoredValue> row)
{
    if (m_server) {
        m_server->add(row);
    } else {
        // Parameters count from 1, so row[0] fills the first mark; the step runs before this
        // returns, while the borrowed bytes still live.
        for (size_t c = 0; c < row.size(); ++c)
            m_file->bind(int(c) + 1, row[c], NativeStatement::Bytes::Borrowed);
        m_file->step();
        m_file->reset();
    }
    ++m_written;
}

void RowStream::finish()
{
    if (m_server) {
        m_server->finish();
        m_server.reset();
    }
}

namespace {
const QString kSavepoint = QStringLiteral("kv_part");
}

Savepoint::Savepoint(Database &db)
    : m_db(db)
{
    if (!m_db.inTransaction())
        throw DbError(QStringLiteral("A savepoint is taken inside a transaction."));
    m_db.exec(QStringLiteral("SAVEPOINT ") + kSavepoint);
}

Savepoint::~Savepoint()
{
    if (m_done)
        return;
    try {
        undo();
    } catch (...) {
        // The transaction around it fails then, and rolls everything back.
    }
}

void Savepoint::keep()
{
    m_done = true;
    m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
}

void Savepoint::undo()
{
    // Set before the statements run, so that the destructor does not roll back again if one
    // throws.
    m_done = true;
    m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kSavepoint);
    // Rolling back to a savepoint leaves it standing, so it is released too.
    m_db.exec(QStringLiteral("RELEASE SAVEPOINT ") + kSavepoint);
}

} // namespace kv::db
