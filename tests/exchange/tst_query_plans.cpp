// The statements of the till, the exchange and the day's figures find their bills, lines,
// pieces and exchanges through an index: none of them reads a whole table of those.

#include "support/databases/fixture.h"
#include "support/shops/shopgoods.h"
#include "support/shops/soldbills.h"

#include "core/daybook.h"
#include "core/daysales.h"
#include "core/daysummary.h"
#include "core/session.h"
#include "exchange/frmchangeproduct_rules.h"
#include "till/frmsaleproduct_rules.h"
#include "till/salefinish.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QTest>

#include <sqlite3.h>

using kv::Money;

namespace {

const QDate kDay(2024, 5, 30);
const QString kStyle = QStringLiteral("ST0000000001");

sqlite3 *handleOf(kv::db::Database &db)
{
    const QVariant h = db.handle().driver()->handle();
    return *static_cast<sqlite3 *const *>(h.constData());
}

// Every statement the connection starts, by its text.
class StatementTrace
{
public:
    explicit StatementTrace(kv::db::Database &db)
        : m_handle(handleOf(db))
    {
        sqlite3_trace_v2(m_handle, SQLITE_TRACE_STMT, &StatementTrace::seen, this);
    }
    ~StatementTrace() { sqlite3_trace_v2(m_handle, 0, nullptr, nullptr); }
    const QSet<QString> &statements() const { return m_sql; }

private:
    static int seen(unsigned, void *self, void *stmt, void *)
    {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt));
        if (sql)
            static_cast<StatementTrace *>(self)->m_sql.insert(QString::fromUtf8(sql));
        return 0;
    }
    sqlite3 *m_handle;
    QSet<QString> m_sql;
};

// The plan's lines of a statement as the connection runs it; its values are left unbound
// (statements prepared through QtSql name them, those bound straight number them).
QStringList planOf(kv::db::Database &db, const QString &sql)
{
    const QByteArray text = (QStringLiteral("EXPLAIN QUERY PLAN ") + sql).toUtf8();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(handleOf(db), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        throw kv::db::DbError(QString::fromUtf8(sqlite3_errmsg(handleOf(db))));
    QStringList details;
    while (sqlite3_step(st) == SQLITE_ROW)
        details << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return details;
}

} // namespace

class TestQueryPlans : public QObject
{
    Q_OBJECT

private slots:
    void noWholeTableOfBillsLinesPiecesOrExchanges()
    {
        kv::core::resetSession();
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
        for (int i = 1; i <= 6; ++i)
            kv::test::addPiece(db, {.barcodeNum = QStringLiteral("A%1").arg(i), .styleNo = kStyle});
        kv::test::addStock(db, kStyle, QStringLiteral("1000"), 6);
        kv::test::addSoldBill(db, 7, kDay.addDays(-2),
                              {{.piece = {.barcodeNum = QStringLiteral("OLD1"), .styleNo = kStyle}}});
        kv::test::addSoldBill(db, 8, kDay,
                              {{.piece = {.barcodeNum = QStringLiteral("OLD2"), .styleNo = kStyle}}});
        db.exec(QStringLiteral("UPDATE SaleAccount SET Status = ? WHERE SBillNo = ?"), {QStringLiteral("0"), 7});
        db.exec(QStringLiteral("UPDATE SaleAccount SET Status = ? WHERE SBillNo = ?"), {QStringLiteral("2"), 8});
        db.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo, ChangeDate) VALUES (?, ?, ?)"),
                {7, 8, kDay});
        db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                               "VatAmount, Spare) VALUES (0, 0, ?, 0, 0)"),
                {kDay.addDays(-1)});

        StatementTrace trace(db);
        // the till: two look-ups, the stock test, Finish of a cash sale
        kv::till::TillSettings s;
        s.shopNo = QStringLiteral("042");
        s.initial = QStringLiteral("S");
        kv::till::SaleBill bill(s);
        for (int i = 0; i < 2; ++i) {
            const auto l = kv::till::findGoods(db, kStyle, bill.keys(), kDay);
            QCOMPARE(int(l.outcome), int(kv::till::Lookup::Outcome::Found));
            QVERIFY(kv::core::styleInStock(db, l.piece));
            bill.addLine(l.piece, 0);
            kv::till::logScan(db, QStringLiteral("TBA"), l.piece, QStringLiteral("ANN"),
                              QStringLiteral("TILL1"), kDay, QTime(10, 0));
        }
        bill.received = QStringLiteral("5000");
        kv::till::FinishInput in;
        in.saleDate = kDay;
        in.saleTime = QTime(10, 5);
        in.billLabel = QStringLiteral("TBA");
        in.serverDatabase = true;
        in.user = QStringLiteral("ANN");
        in.computerName = in.terminal = QStringLiteral("TILL1");
        kv::till::storeSale(db, bill, in);
        // the exchange screen: an old bill opened, a new piece looked up
        kv::exchange::ExchangeState exchange(db, kv::exchange::ExchangeSettings {});
        exchange.open(QStringLiteral("0000007"), kDay);
        exchange.pressAdd(kStyle);
        exchange.pressAdd(kStyle, QStringLiteral("0"), true);
        // the day's figures
        kv::core::daySummary(db, kDay, kv::core::openingDay(db));
        kv::core::exchangeItemDifference(db, 8);
        kv::core::dayBankDeposits(db, kDay);
        kv::core::dayExpenses(db, kDay);
        kv::core::dayAdvances(db, kDay);
        kv::core::dayCardCashReceived(db, kDay);
        // the same figures over a period, as the operation summary reads them
        const QDate monthBefore = kDay.addDays(-30);
        kv::core::computeDaySalesRange(db, monthBefore, kDay);
        kv::core::countItemsSoldRange(db, monthBefore, kDay);
        kv::core::exchangeExtraAmountRange(db, monthBefore, kDay);
        kv::core::dayBookSumsRange(db, monthBefore, kDay);

        static const QRegularExpression wholeScan(
            QStringLiteral("^SCAN (\\w+)$|^SCAN (\\w+) AS (\\w+)$"));
        static const QSet<QString> watched = {QStringLiteral("saleaccount"),
                                              QStringLiteral("saledetail"),
                                              QStringLiteral("barcode"),
                                              QStringLiteral("changeproduct")};
        QStringList faults;
        QVERIFY(trace.statements().size() > 10);
        for (const QString &sql : trace.statements()) {
            if (!sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)
                && !sql.trimmed().startsWith(QLatin1String("UPDATE"), Qt::CaseInsensitive)
                && !sql.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive)
                && !sql.trimmed().startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive))
                continue;
            for (const QString &detail : planOf(db, sql)) {
                const auto m = wholeScan.match(detail);
                if (!m.hasMatch())
                    continue;
                // the table's own name, or the alias the statement gave it
                const QString name = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
                QString table = name;
                const QRegularExpression aliased(QStringLiteral("(\\w+)\\s+(?:AS\\s+)?%1\\b").arg(name),
                                                 QRegularExpression::CaseInsensitiveOption);
                if (name.size() <= 2) {
                    const auto a = aliased.match(sql);
                    if (a.hasMatch())
                        table = a.captured(1);
                }
                if (watched.contains(table.toLower()))
                    faults << detail + QStringLiteral(" in: ") + sql;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The items sold count a day's lines off the index on their day and bill, without reading
    // a line itself, and look other lines up by their bill, never walking all the lines.
    void itemsSoldReadLinesOffTheIndex()
    {
        kv::core::resetSession();
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        StatementTrace trace(db);
        kv::core::countItemsSoldRange(db, kDay.addDays(-30), kDay);
        kv::core::readDayBills(db, kDay);
        QStringList faults;
        QVERIFY(!trace.statements().isEmpty());
        for (const QString &sql : trace.statements())
            for (const QString &detail : planOf(db, sql)) {
                if (detail.contains(QLatin1String("SaleDetail USING INDEX ixSaleDetailDayBill"))
                    || detail.startsWith(QLatin1String("SCAN SaleDetail")))
                    faults << detail;
            }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The period's bills are summed a day at a time as the index on their day gives them,
    // never put in order again by payment type in a tree of their own.
    void periodBillsSummedOffTheDayIndex()
    {
        kv::core::resetSession();
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        StatementTrace trace(db);
        kv::core::computeDaySalesRange(db, kDay.addDays(-30), kDay);
        QStringList sums, faults;
        for (const QString &sql : trace.statements()) {
            if (!sql.contains(QLatin1String("FROM SaleAccount WHERE SaleDate BETWEEN")))
                continue;
            sums << sql;
            for (const QString &detail : planOf(db, sql))
                if (detail.contains(QLatin1String("TEMP B-TREE")) || detail.startsWith(QLatin1String("SCAN SaleAccount")))
                    faults << detail + QStringLiteral(" in: ") + sql;
        }
        QCOMPARE(sums.size(), 1);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestQueryPlans)
#include "tst_query_plans.moc"
