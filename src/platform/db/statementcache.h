#pragma once

// Prepared statements of one connection, kept by their SQL text for the next call. The
// Database owns the one cache of its connection from its opening to its closing, so a
// statement kept for one connection is never met on another.

#include "boundstatement.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>

#include <list>
#include <map>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv::db {

class NativeStatement;

// A statement is taken out while it runs and put back once its rows are read and it is reset,
// so a statement in the cache never holds an open result: a second run of the same text while
// the first is still being walked gets a statement of its own. The least recently used goes
// when the cache is full; clearing or destroying the cache frees every statement it holds.
class StatementCache
{
public:
    explicit StatementCache(int capacity)
        : m_capacity(capacity)
    {}
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    std::optional<QSqlQuery> take(const QString &sql)
    {
        const auto at = m_index.find(sql);
        if (at == m_index.end())
            return std::nullopt;
        QSqlQuery q = std::move(at.value()->query);
        m_lru.erase(at.value());
        m_index.erase(at);
        return q;
    }

    // `q` is prepared from `sql` and holds no result.
    void put(const QString &sql, QSqlQuery q)
    {
        if (m_capacity <= 0 || m_index.contains(sql))
            return;
        m_lru.push_front(Entry {sql, std::move(q)});
        m_index.insert(sql, m_lru.begin());
        while (int(m_lru.size()) > m_capacity) {
            m_index.remove(m_lru.back().sql);
            m_lru.pop_back();
        }
    }

    // The embedded database's own statements kept the same way, a few only (the hot reads
    // that prepare a long text on every call).
    std::shared_ptr<NativeStatement> takeNative(const QString &sql)
    {
        for (auto at = m_native.begin(); at != m_native.end(); ++at) {
            if (at->first == sql) {
                std::shared_ptr<NativeStatement> st = std::move(at->second);
                m_native.erase(at);
                return st;
            }
        }
        return nullptr;
    }
    // `st` is prepared from `sql` on this cache's connection and reset.
    void putNative(const QString &sql, std::shared_ptr<NativeStatement> st)
    {
        if (m_capacity <= 0 || int(m_native.size()) >= NativeCapacity)
            return;
        for (const auto &kept : m_native)
            if (kept.first == sql)
                return;
        m_native.emplace_back(sql, std::move(st));
    }

    // Database::firstRow()'s statements on the embedded database, bound and run where they
    // are kept (a run reads its first row and resets): a handful of look-ups, so a text never
    // seen before past that many starts them afresh.
    BoundStatement *firstRowStatement(const QString &sql) const
    {
        const auto at = m_firstRows.find(sql);
        return at == m_firstRows.end() ? nullptr : at->second.get();
    }
    // `st` is prepared from `sql` on this cache's connection.
    BoundStatement &keepFirstRowStatement(const QString &sql, std::unique_ptr<BoundStatement> st)
    {
        if (m_firstRows.size() >= FirstRowCapacity)
            m_firstRows.clear();
        return *(m_firstRows[sql] = std::move(st));
    }

    // A server's statements the cursor runs through the client library, prepared there under a
    // name of their own (a session frees them when it ends): the name, and, once a result told
    // it, whether the statement's rows are of the kinds read straight off the client's result
    // (else the walk runs through the portable layer, and the name is left unused).
    struct ServerStatement
    {
        std::string name;
        bool readable = false;
        bool told = false;
    };
    const ServerStatement *serverStatement(const QString &sql) const
    {
        const auto at = m_serverStatements.find(sql);
        return at == m_serverStatements.end() ? nullptr : &at.value();
    }
    // A name no statement of this connection had before, even one forgotten by clear().
    std::string newServerStatementName() { return "kv_kept_" + std::to_string(++m_serverStatementNames); }
    const ServerStatement &keepServerStatement(const QString &sql, ServerStatement statement)
    {
        return m_serverStatements[sql] = std::move(statement);
    }

    void clear()
    {
        m_index.clear();
        m_lru.clear();
        m_native.clear();
        m_firstRows.clear();
        m_serverStatements.clear();
    }

    int size() const { return int(m_lru.size()); }

private:
    static constexpr int NativeCapacity = 16;
    static constexpr size_t FirstRowCapacity = 32;

    struct Entry
    {
        QString sql;
        QSqlQuery query;
    };
    int m_capacity;
    std::list<Entry> m_lru; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    // freed with the connection's other statements, before it closes
    std::vector<std::pair<QString, std::shared_ptr<NativeStatement>>> m_native;
    std::map<QString, std::unique_ptr<BoundStatement>> m_firstRows;
    QHash<QString, ServerStatement> m_serverStatements;
    std::uint64_t m_serverStatementNames = 0;
};

} // namespace kv::db
