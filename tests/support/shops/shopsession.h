#pragma once

// A fresh shop database on one engine that the session's shop connection points to, with
// small writers for the rows the tests seed.

#include "support/databases/fixture.h"

#include "core/session.h"

#include "platform/clock.h"

#include <QDate>
#include <QTest>

#include <functional>

namespace kv::test {

class ShopSession
{
public:
    explicit ShopSession(EngineUnderTest engine);
    ~ShopSession();
    bool ok() const;
    QString error() const;
    kv::db::Database &db();
    // Where the database is, for further connections (other tills).
    kv::db::ConnectionSpec spec() const { return m_db.spec(); }

    // Inserts one row: the column names and their values, in order.
    void insert(const QString &table, const QStringList &columns, const QVariantList &values);
    // The first column of the first row of a query.
    QVariant value(const QString &sql, const QVariantList &values = {});
    // The first row of a query, its dates as dates on every engine; empty without a row.
    QVariantList row(const QString &sql, const QVariantList &values = {});
    int count(const QString &table);

private:
    ShopDb m_db;
};

} // namespace kv::test

// Opens the session's shop on the row's engine (column "engine"); skips PostgreSQL rows
// when no test server is reachable.
#define KV_OPEN_SHOP(shop) KV_OPEN_SHOP_AS(kv::test::ShopSession, shop)

// The slots a test class of the shop's windows, rules and designs starts with: a fresh
// session and a fixed clock for each test, and the data column of tests run once per engine.
#define KV_SHOP_TEST_SLOTS(at)                                                                     \
    void init()                                                                                    \
    {                                                                                              \
        kv::core::resetSession();                                                                  \
        kv::clock::setFixed(at);                                                                   \
    }                                                                                              \
    void cleanup()                                                                                 \
    {                                                                                              \
        kv::core::resetSession();                                                                  \
        kv::clock::reset();                                                                        \
    }                                                                                              \
    void engines_data()                                                                            \
    {                                                                                              \
        kv::test::engineRowsOnly();                                                                \
    }
