#pragma once

// Prepared statements of one connection, kept by their SQL text for the next call.

#include <QHash>
#include <QSqlQuery>
#include <QString>

#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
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

    void clear()
    {
        m_index.clear();
        m_lru.clear();
        m_native.clear();
    }

    int size() const { return int(m_lru.size()); }

    // The cache of the connection `owner` (its Database) holds, from its opening to its
    // closing: a statement kept for one connection is never met on another.
    static void attach(const void *owner, const std::shared_ptr<StatementCache> &cache)
    {
        const std::lock_guard lock(registryLock());
        registry()[owner] = cache;
    }
    static void detach(const void *owner)
    {
        const std::lock_guard lock(registryLock());
        registry().erase(owner);
    }
    static std::shared_ptr<StatementCache> of(const void *owner)
    {
        const std::lock_guard lock(registryLock());
        const auto found = registry().find(owner);
        return found == registry().end() ? nullptr : found->second.lock();
    }

private:
    static constexpr int NativeCapacity = 16;
    static std::mutex &registryLock()
    {
        static std::mutex lock;
        return lock;
    }
    static std::unordered_map<const void *, std::weak_ptr<StatementCache>> &registry()
    {
        static std::unordered_map<const void *, std::weak_ptr<StatementCache>> caches;
        return caches;
    }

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
};

} // namespace kv::db
