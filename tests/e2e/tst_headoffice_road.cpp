// A head office that took the connection and then never answers holds no till: the clerk sells
// two bills one after the other while the first bill's calls wait on it, and File, Exit ends
// the program though a call still waits. Both bills are stored; nothing reached the head
// office (each reaches it in the next exchange packet).

#include "road.h"

#include "support/databases/pgrelay.h"
#include "support/standins/headoffice_standin.h"

#include <QTest>

using kv::e2e::Road;

namespace {

const QString kStyle = QStringLiteral("ST0000000001");

} // namespace

class TestHeadOfficeRoad : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    void aSilentHeadOfficeHoldsNoTill()
    {
        KV_REQUIRE_PG();
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        kv::test::PgRelay relay(office.spec().host, office.spec().port);
        QVERIFY2(relay.ok(), qPrintable(relay.error()));
        Road road(display());
        road.seedShop({Road::kClerk});
        road.seedGoods(
            {{kStyle, QStringLiteral("1000"), {QStringLiteral("A1"), QStringLiteral("A2")}}});
        QVERIFY(road.linkHeadOffice(relay.through(office.spec())));
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.openSaleGoods(main));
        // The program's connection to the head office stands (made after the splash) ...
        QVERIFY(kv::e2e::poll(
            [&] {
                return office.db()
                           .scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                                  "datname = current_database() AND pid <> "
                                                  "pg_backend_pid()"))
                           .toInt()
                    > 0;
            },
            kv::e2e::kSignBound));
        // ... and the head office stops answering on it.
        relay.setSilent(true);

        QVERIFY(road.sellForCash({kStyle}, QStringLiteral("1000")));
        QVERIFY(road.sellForCash({kStyle}, QStringLiteral("1000")));
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 2);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 2);

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
        QVERIFY(office.calls(QStringLiteral("SaleGoods")).isEmpty());
    }
};

QTEST_MAIN(TestHeadOfficeRoad)
#include "tst_headoffice_road.moc"
