#pragma once

// Prepared statements of one connection, kept by their SQL text for the next call.

#include <QHash>
#include <QSqlQuery>
#include <QString>

#include <list>
#include <optional>

namespace kv::db {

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

    void clear()
    {
        m_index.clear();
        m_lru.clear();
    }

    int size() const { return int(m_lru.size()); }

private:
    struct Entry
    {
        QString sql;
        QSqlQuery query;
    };
    int m_capacity;
    std::list<Entry> m_lru; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};

} // namespace kv::db
