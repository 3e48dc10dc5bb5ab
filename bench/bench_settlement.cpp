// The settlement of receipts stored before receipts had keys, as an older shop's first start
// meets it: six customers, as many invoices of 1000 as old receipts (payments on account of
// 900, every tenth naming an invoice instead), every receipt listed without a key. Each run
// settles a fresh copy of the shop (a copied file; on PostgreSQL a database made from a
// template), beside a bare run just before it, on a copy of its own, of the writes no settlement
// can do without, in one transaction: every receipt's key (one UPDATE), a part for each
// (one INSERT ... SELECT) and every account row (one UPDATE). The rule as it was first written
// (tests/support/shops/firstsettlement.h: a receipt at a time, every invoice of its customer
// read again for each) runs at the small sizes only: its time grows with the square.
//
//     (source scripts/pg-test-server.sh; ./build/bench/bench_settlement)
//
// KELVORA_SETTLEMENT_SIZES lists the sizes (default "2000,20000,200000"),
// KELVORA_SETTLEMENT_FIRST those of the first rule (default "100,200,400"); KELVORA_BENCH_ROUNDS
// the pairs a size (default 3; 1 at 100,000 receipts and more).

#include "paired.h"
#include "shopgen.h"
#include "support/shops/firstsettlement.h"

#include "core/schema.h"
#include "wholesale/earlierreceipts.h"

#include "platform/db/database.h"
#include "platform/db/rowinserter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

using kv::db::ConnectionSpec;
using kv::db::Database;

constexpr int kCustomers = 6;

// The older shop of `receipts` old receipts, written into a database that holds the schema.
void fillShop(Database &db, int receipts)
{
    const QDate first(2020, 1, 1);
    kv::db::Transaction tx(db);
    kv::db::RowInserter accounts(db,
                                 QStringLiteral("CustomerAccount"),
                                 {QStringLiteral("SBillno"),
                                  QStringLiteral("market_code"),
                                  QStringLiteral("cus_code"),
                                  QStringLiteral("TotalAmount"),
                                  QStringLiteral("TotalDiscount"),
                                  QStringLiteral("PaidAmount"),
                                  QStringLiteral("DueAmount"),
                                  QStringLiteral("InvoiceDate"),
                                  QStringLiteral("PaymentType")});
    kv::db::RowInserter lines(db,
                              QStringLiteral("product_sales"),
                              {QStringLiteral("invoice_no"),
                               QStringLiteral("invoice_date"),
                               QStringLiteral("cus_code"),
                               QStringLiteral("StyleNo"),
                               QStringLiteral("invoice_qnty"),
                               QStringLiteral("UnitPrice"),
                               QStringLiteral("discount")});
    const QStringList receiptColumns {QStringLiteral("cus_code"),
                                      QStringLiteral("amount"),
                                      QStringLiteral("lessamount"),
                                      QStringLiteral("payment_type"),
                                      QStringLiteral("Reference"),
                                      QStringLiteral("m_date"),
                                      QStringLiteral("m_time")};
    kv::db::RowInserter money(db, QStringLiteral("money_received"), receiptColumns);
    kv::db::RowInserter listed(db, QStringLiteral("ReceiptKey"), receiptColumns);
    for (int i = 0; i < receipts; ++i) {
        const QString customer
            = QStringLiteral("17%1").arg(i % kCustomers, 8, 10, QLatin1Char('0'));
        const QString invoice = QStringLiteral("07%1").arg(i, 8, 10, QLatin1Char('0'));
        const QDate day = first.addDays(i / kCustomers / 4);
        accounts.add({invoice,
                      QStringLiteral("M1"),
                      customer,
                      1000.0,
                      0.0,
                      0.0,
                      1000.0,
                      day,
                      QStringLiteral("Cash")});
        lines.add({invoice, day, customer, QStringLiteral("AB0000000001"), 1, 1000.0, 0.0});
        const QVariantList receipt {customer,
                                    900.0,
                                    0.0,
                                    QStringLiteral("Cash"),
                                    i % 10 == 9 ? invoice : QStringLiteral("ADVANCE"),
                                    day.addDays(1),
                                    QTime(10 + i % 8, i % 60)};
        money.add(receipt);
        listed.add(receipt);
    }
    accounts.finish();
    lines.finish();
    money.finish();
    listed.finish();
    tx.commit();
}

// Where the shops are made: a SQLite file a copy, or a PostgreSQL database a copy of a template.
class Shops
{
public:
    virtual ~Shops() = default;
    // A fresh copy of the shop of that size, open.
    virtual std::unique_ptr<Database> fresh(int receipts) = 0;
    // Removes what it made (before the program's end: the benchmarks keep the engines).
    virtual void removeMade() {}
};

std::unique_ptr<Database> opened(const ConnectionSpec &spec)
{
    auto db = std::make_unique<Database>();
    if (!db->open(spec))
        throw kv::db::DbError(db->errorText());
    return db;
}

class SqliteShops : public Shops
{
public:
    std::unique_ptr<Database> fresh(int receipts) override
    {
        const QString made = m_dir.filePath(QStringLiteral("made-%1.db").arg(receipts));
        if (!QFile::exists(made)) {
            ConnectionSpec spec;
            spec.database = made;
            spec.createIfMissing = true;
            auto db = opened(spec);
            kv::core::createShopSchema(*db);
            fillShop(*db, receipts);
            db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        const QString copy = m_dir.filePath(QStringLiteral("run.db"));
        for (const QString &f :
             {copy, copy + QStringLiteral("-wal"), copy + QStringLiteral("-shm")})
            QFile::remove(f);
        QFile::copy(made, copy);
        ConnectionSpec spec;
        spec.database = copy;
        return opened(spec);
    }

private:
    QTemporaryDir m_dir;
};

class PgShops : public Shops
{
public:
    explicit PgShops(ConnectionSpec server)
        : m_server(std::move(server))
    {
        m_server.database = QStringLiteral("postgres");
        m_admin = opened(m_server);
    }
    void removeMade() override
    {
        for (const QString &name : m_made)
            drop(name);
        m_made.clear();
        drop(QStringLiteral("kvsettle_run"));
    }
    std::unique_ptr<Database> fresh(int receipts) override
    {
        // Identifiers cannot be bound; these are made of digits.
        const QString made = QStringLiteral("kvsettle_%1").arg(receipts);
        if (!m_made.contains(made)) {
            drop(made);
            m_admin->exec(QStringLiteral("CREATE DATABASE %1").arg(made));
            {
                ConnectionSpec spec = m_server;
                spec.database = made;
                auto db = opened(spec);
                kv::core::createShopSchema(*db);
                fillShop(*db, receipts);
                db->exec(QStringLiteral("VACUUM ANALYZE"));
            }
            m_made << made;
        }
        drop(QStringLiteral("kvsettle_run"));
        m_admin->exec(QStringLiteral("CREATE DATABASE kvsettle_run TEMPLATE %1").arg(made));
        ConnectionSpec spec = m_server;
        spec.database = QStringLiteral("kvsettle_run");
        return opened(spec);
    }

private:
    void drop(const QString &name) noexcept
    {
        try {
            m_admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        } catch (const kv::db::DbError &e) {
            std::fprintf(stderr, "%s stays: %s\n", qPrintable(name), qPrintable(e.text()));
        }
    }
    ConnectionSpec m_server;
    std::unique_ptr<Database> m_admin;
    QStringList m_made;
};

// What no settlement can do without, in one transaction: every receipt's key, a part for each
// receipt and every account row written.
void bareWrites(Database &db)
{
    const bool postgres = db.dialect().engine() == kv::db::Engine::Postgres;
    kv::db::Transaction tx(db);
    db.exec(QStringLiteral("UPDATE ReceiptKey SET receipt_key = %1 WHERE receipt_key IS NULL")
                .arg(postgres ? QStringLiteral("md5(random()::text)")
                              : QStringLiteral("lower(hex(randomblob(16)))")));
    db.exec(QStringLiteral("INSERT INTO ReceiptSettlement (cus_code, Reference, m_date, m_time, "
                           "invoice_no, amount, lessamount, receipt_key) SELECT cus_code, "
                           "Reference, m_date, m_time, Reference, amount, lessamount, "
                           "receipt_key FROM ReceiptKey"));
    db.exec(QStringLiteral("UPDATE CustomerAccount SET PaidAmount = TotalAmount, DueAmount = 0"));
    tx.commit();
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1e9;
}

std::vector<int> sizes(const char *variable, const char *fallback)
{
    std::vector<int> out;
    for (const QString &s : qEnvironmentVariable(variable, QLatin1String(fallback))
                                .split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.push_back(s.trimmed().toInt());
    return out;
}

struct Engine
{
    const char *name;
    std::shared_ptr<Shops> shops;
};

void addSettlement(const Engine &engine, int receipts, bool firstRule)
{
    const std::string name = std::string(firstRule ? "first rule" : "settlement") + "/"
        + engine.name + "/" + std::to_string(receipts);
    benchmark::RegisterBenchmark(
        name.c_str(),
        [engine, receipts, firstRule](benchmark::State &state) {
            bool ok = false;
            int rounds = qEnvironmentVariableIntValue("KELVORA_BENCH_ROUNDS", &ok);
            if (!ok || rounds < 1)
                rounds = receipts >= 100000 ? 1 : 3;
            kv::bench::Pairs pairs;
            for (auto _ : state) {
                for (int round = 0; round < rounds; ++round) {
                    state.PauseTiming();
                    double bare = 0;
                    {
                        auto db = engine.shops->fresh(receipts);
                        bare = timed([&] { bareWrites(*db); });
                    }
                    auto db = engine.shops->fresh(receipts);
                    state.ResumeTiming();
                    const double ours = timed([&] {
                        if (firstRule)
                            kv::test::settleAsFirstWritten(*db);
                        else
                            kv::wholesale::settleEarlierReceipts(*db);
                    });
                    pairs.add(ours, bare);
                    if (kv::wholesale::earlierReceiptsWaiting(*db))
                        state.SkipWithError("receipts left without a key");
                }
            }
            state.counters["seconds"] = pairs.medianOurs();
            state.counters["bare_s"] = pairs.medianBare();
            state.counters["x_bare"] = pairs.medianRatio();
            state.counters["us_per_receipt"] = pairs.medianOurs() * 1e6 / receipts;
        })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<Engine> engines {{"sqlite", std::make_shared<SqliteShops>()}};
    if (const std::optional<ConnectionSpec> server = kv::bench::benchPgServer())
        engines.push_back({"postgres", std::make_shared<PgShops>(*server)});
    for (const Engine &engine : engines) {
        for (const int receipts : sizes("KELVORA_SETTLEMENT_FIRST", "100,200,400"))
            addSettlement(engine, receipts, true);
        for (const int receipts : sizes("KELVORA_SETTLEMENT_SIZES", "2000,20000,200000"))
            addSettlement(engine, receipts, false);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const Engine &engine : engines)
        engine.shops->removeMade();
    return 0;
}
