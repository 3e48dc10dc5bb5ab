// A server shop whose database server stops in the middle of the day: the clerk's Finish at the
// till and Show in Goods Information each show a message, nothing is stored and the program
// goes on; once the server is back the same Finish stores the bill. A server that restarted
// while the bill stood on the till is not noticed: the first Finish stores it. The same when another till
// holds the style's rows on the server, and when the till's own computer hangs inside its
// Finish for longer than the server keeps a session idle inside a transaction. When the
// connection goes just as Finish's COMMIT reached the server, and the server cannot be asked
// at once, the clerk is told that it is not known whether the bill was stored; the next Finish
// finds the bill stored and goes on with it, storing nothing twice.

#include "road.h"

#include "support/databases/pgrelay.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <memory>

using kv::e2e::Road;
using kv::e2e::twips;

namespace {

const QString kStyle = QStringLiteral("ST0000000001");

// The piece of a server shop on a cash bill in Sale Goods, 2000 typed as received (Enter
// there finishes); the main window and the screen's place, or an empty window when a step
// did not come.
struct CashBill
{
    kv::e2e::WindowId main;
    QPoint screen;
};

CashBill cashBillOnTheTill(Road &road, const QStringList &pieces = {QStringLiteral("A1")})
{
    road.seedShop({Road::kClerk});
    road.seedGoods({{kStyle, QStringLiteral("1000"), pieces}});
    road.start();
    CashBill bill {road.logInToMainWindow(), {}};
    if (bill.main.isEmpty())
        return {};
    bill.screen = road.openSaleGoodsAt(bill.main);
    if (bill.screen.isNull())
        return {};
    road.type(kStyle);
    road.key(QStringLiteral("Return Return"));
    if (!kv::e2e::poll([&] { return road.rows(QStringLiteral("GoodsScan")) == 1; },
                       kv::e2e::kSignBound))
        return {};
    road.key(QStringLiteral("c Return Return"));
    road.type(QStringLiteral("2000"));
    return bill;
}

// The same Finish pressed again (its button clicked): the bill stored once, its piece sold, and
// the missing printer's message answered. When the press finds the bill an earlier press
// stored, the clerk is told so first. Empty, or what went otherwise.
QString finishStoresTheBill(Road &road, const CashBill &bill, bool foundStored = false)
{
    road.clickIn(bill.main, bill.screen + twips(6450, 6600));
    if (!kv::e2e::poll([&] { return road.rows(QStringLiteral("SaleAccount")) == 1; },
                       kv::e2e::kSignBound))
        return QStringLiteral("the bill was not stored");
    if (foundStored && !road.answer(QStringLiteral("^Already stored$")))
        return QStringLiteral("the clerk was not told that the bill was found stored");
    if (!road.answer(QStringLiteral("^Kelvora$")))
        return QStringLiteral("the missing printer's message did not show");
    if (road.rows(QStringLiteral("SaleDetail")) != 1)
        return QStringLiteral("%1 bill lines").arg(road.rows(QStringLiteral("SaleDetail")));
    if (road.rows(QStringLiteral("Barcode"), QStringLiteral("Barcodenum = 'A1' AND Status = '0'"))
        != 1)
        return QStringLiteral("the piece is not sold");
    return {};
}

} // namespace

class TestServerRoad : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    void finishWhileTheServerIsStopped()
    {
        Road road(display());
        if (!road.useServer())
            QSKIP(qPrintable(road.serverError()));
        // The piece on the bill, paid in cash.
        const CashBill bill = cashBillOnTheTill(road);
        QVERIFY(!bill.main.isEmpty());
        const auto &main = bill.main;

        QVERIFY2(road.server().stop(), qPrintable(road.serverError()));

        // Finish: the till's own failure message; the bill stays on the screen.
        road.key(QStringLiteral("Return"));
        QVERIFY2(road.answer(QStringLiteral("^Process Error$")), "Finish told nothing");
        QVERIFY(road.running());

        // File, Open, Goods Information over the till; Enter presses its Show: the net's
        // message, under the program's name.
        road.key(QStringLiteral("alt+f Right Up Return"));
        road.key(QStringLiteral("Return"));
        QVERIFY2(road.answer(QStringLiteral("^Kelvora$")), "Show told nothing");
        QVERIFY(road.running());

        // The server back; the till brought to the front again and the same Finish pressed.
        QVERIFY2(road.server().start(), qPrintable(road.serverError()));
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 0);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 0);
        road.key(QStringLiteral("alt+f Right Down Down Down Return"));
        const QString stored = finishStoresTheBill(road, bill);
        QVERIFY2(stored.isEmpty(), qPrintable(stored));
        QCOMPARE(road.rows(QStringLiteral("SaleAccount"),
                           QStringLiteral("PaymentType = 'Cash' AND ReceiveAmount = 2000 AND "
                                          "ChangeAmount = 1000")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("GoodsScan"), QStringLiteral("Status = 'SOLD'")), 1);
        // The keys typed while it was not known, taken before this Finish, logged nothing.
        QCOMPARE(road.rows(QStringLiteral("GoodsScan")), 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"),
                           QStringLiteral("Barcodenum = 'A2' AND Status = '0'")),
                 0);

        QVERIFY(road.running());
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // The server restarted while the bill stood on the till (overnight, say): the first Finish
    // stores it, without a word of the restart.
    void finishAfterTheServerRestarted()
    {
        Road road(display());
        if (!road.useServer())
            QSKIP(qPrintable(road.serverError()));
        const CashBill bill = cashBillOnTheTill(road);
        QVERIFY(!bill.main.isEmpty());

        QVERIFY2(road.server().stop(), qPrintable(road.serverError()));
        QVERIFY2(road.server().start(), qPrintable(road.serverError()));

        const QString stored = finishStoresTheBill(road, bill);
        QVERIFY2(stored.isEmpty(), qPrintable(stored));
        QVERIFY(road.running());
        QVERIFY(road.exitFromMainWindow(bill.main));
        QCOMPARE(road.waitExit(), 0);
    }

    // Another till holds the style's stock line on the server while the clerk presses Finish:
    // after the wait for it, one message, nothing stored, the program goes on; once the line
    // is free, the same Finish stores the bill once.
    void finishWhileAnotherTillHoldsTheStyle()
    {
        Road road(display());
        if (!road.useServer())
            QSKIP(qPrintable(road.serverError()));
        // The piece on the bill, paid in cash.
        const CashBill bill = cashBillOnTheTill(road);
        QVERIFY(!bill.main.isEmpty());
        const auto &main = bill.main;

        const std::unique_ptr<kv::db::Database> otherTill = road.database();
        QVERIFY(otherTill && otherTill->isOpen());
        otherTill->beginTransaction();
        otherTill->query(QStringLiteral("SELECT SalePrice FROM ShopStock WHERE StyleNo = ? FOR "
                                        "UPDATE"),
                         {kStyle});

        QElapsedTimer waited;
        waited.start();
        road.key(QStringLiteral("Return"));
        QVERIFY2(road.answer(QStringLiteral("^Process Error$"),
                             QStringLiteral("Return"),
                             kv::e2e::kSignBound),
                 "Finish told nothing");
        QVERIFY2(waited.elapsed() >= 14000 && waited.elapsed() < 25000,
                 qPrintable(QString::number(waited.elapsed())));
        QVERIFY(road.running());
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 0);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 0);

        otherTill->rollback();
        const QString stored = finishStoresTheBill(road, bill);
        QVERIFY2(stored.isEmpty(), qPrintable(stored));

        QVERIFY(road.running());
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // Finish's COMMIT reaches the server and its answer is lost on the way back: the till
    // tells its clerk it is not known whether the bill was stored, and the same Finish, the
    // server within reach again, finds the bill stored and goes on with it, storing it once.
    void finishWhoseAnswerIsLost()
    {
        Road road(display());
        if (!road.useServer())
            QSKIP(qPrintable(road.serverError()));
        // The program reaches its server through a relay that can cut its connection.
        const auto relay = road.relayToServer();
        QVERIFY2(relay, qPrintable(road.serverError()));
        const CashBill bill
            = cashBillOnTheTill(road, {QStringLiteral("A1"), QStringLiteral("A2")});
        QVERIFY(!bill.main.isEmpty());

        // Finish: its COMMIT reaches the server, the answer is lost, and the server cannot be
        // reached to ask. Told under the Finish's title; the bill is stored, once.
        relay->cutNextCommit(kv::test::PgRelay::Cut::AfterCommit, true);
        road.key(QStringLiteral("Return"));
        QVERIFY2(road.answer(QStringLiteral("^Process Error$")), "Finish told nothing");
        QCOMPARE(relay->commitsCut(), 1);
        QVERIFY(road.running());
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 1);

        // While it is not known, the clerk scans the style's second piece into the barcode
        // box: the bill on the screen takes nothing more, so nothing of it is logged.
        road.clickIn(bill.main, bill.screen + twips(2440, 1290));
        road.type(kStyle);
        road.key(QStringLiteral("Return Return"));

        // The server within reach again: the same Finish finds the bill stored and goes on
        // with it (its memo: the missing printer's message), storing nothing again.
        relay->setRefusing(false);
        const QString stored = finishStoresTheBill(road, bill, true);
        QVERIFY2(stored.isEmpty(), qPrintable(stored));
        QCOMPARE(road.rows(QStringLiteral("SaleAccount"),
                           QStringLiteral("PaymentType = 'Cash' AND ReceiveAmount = 2000")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("GoodsScan"), QStringLiteral("Status = 'SOLD'")), 1);

        QVERIFY(road.running());
        QVERIFY(road.exitFromMainWindow(bill.main));
        QCOMPARE(road.waitExit(), 0);
    }

    // Clear All while it is not known whether Finish stored the bill: with the server still
    // away, nothing is cleared and the message says so (the bill stays as it was shown); the
    // server back, Clear All (Alt+A) finds the bill stored, tells the clerk so and goes on as
    // after a stored bill (its memo, the screen ready for the next bill): one bill, its piece
    // sold once, nothing left to store twice.
    void clearAllWhileNotKnown()
    {
        Road road(display());
        if (!road.useServer())
            QSKIP(qPrintable(road.serverError()));
        const auto relay = road.relayToServer();
        QVERIFY2(relay, qPrintable(road.serverError()));
        const CashBill bill = cashBillOnTheTill(road, {QStringLiteral("A1"), QStringLiteral("A2")});
        QVERIFY(!bill.main.isEmpty());

        relay->cutNextCommit(kv::test::PgRelay::Cut::AfterCommit, true);
        road.key(QStringLiteral("Return"));
        QVERIFY2(road.answer(QStringLiteral("^Process Error$")), "Finish told nothing");
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 1);

        // Still away: Clear All clears nothing and says so.
        road.key(QStringLiteral("alt+a"));
        QVERIFY2(road.answer(QStringLiteral("^Kelvora$")), "Clear All told nothing");
        QVERIFY(road.running());

        // Back: Clear All finds the bill stored and goes on with it.
        relay->setRefusing(false);
        road.key(QStringLiteral("alt+a"));
        QVERIFY2(road.answer(QStringLiteral("^Already stored$")),
                 "the clerk was not told the bill was found stored");
        QVERIFY2(road.answer(QStringLiteral("^Kelvora$")), "the memo's printer message");
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 1);
        QCOMPARE(road.rows(QStringLiteral("SaleDetail")), 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 1);
        QCOMPARE(road.rows(QStringLiteral("GoodsScan"), QStringLiteral("Status = 'SOLD'")), 1);

        QVERIFY(road.running());
        QVERIFY(road.exitFromMainWindow(bill.main));
        QCOMPARE(road.waitExit(), 0);
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 1);
    }

    // The till is killed while it is not known whether Finish stored the bill: the open
    // outcome was kept on its disk, and the next start, the server back, tells the clerk what
    // became of the bill ("Work left open") and forgets it; the bill is stored once.
    void tillKilledWhileNotKnown()
    {
        Road road(display());
        if (!road.useServer())
            QSKIP(qPrintable(road.serverError()));
        const auto relay = road.relayToServer();
        QVERIFY2(relay, qPrintable(road.serverError()));
        const CashBill bill = cashBillOnTheTill(road);
        QVERIFY(!bill.main.isEmpty());

        relay->cutNextCommit(kv::test::PgRelay::Cut::AfterCommit, true);
        road.key(QStringLiteral("Return"));
        QVERIFY2(road.answer(QStringLiteral("^Process Error$")), "Finish told nothing");
        const QDir kept(road.folder() + QStringLiteral("/Help/OpenWork"));
        QCOMPARE(kept.entryList(QDir::Files).size(), 1);

        road.killCopy();
        relay->setRefusing(false);
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY2(road.answer(QStringLiteral("^Work left open$")), "the start told nothing");
        QCOMPARE(kept.entryList(QDir::Files).size(), 0);
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 1);

        // Started again it says nothing more.
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(1), 0);
        road.start();
        const auto again = road.logInToMainWindow();
        QVERIFY(!again.isEmpty());
        QVERIFY(road.windows(QStringLiteral("^Work left open$")).isEmpty());
        QVERIFY(road.exitFromMainWindow(again));
        QCOMPARE(road.waitExit(2), 0);
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 1);
    }

    // The till's computer hangs inside Finish (the program stopped while another till holds
    // the style's stock line) for longer than the server keeps a session idle inside its
    // transaction: the server ends the session and the other till's rows come free. Running
    // again, the till tells its clerk (the lost connection, under the Finish's title), stores
    // nothing, and the same Finish pressed again connects again and stores the bill once.
    void finishWhileTheTillHangs()
    {
        Road road(display());
        if (!road.useServer())
            QSKIP(qPrintable(road.serverError()));
        // The server's bound on a session idle inside a transaction, two seconds for the road.
        road.setEnvironment(QStringLiteral("KELVORA_IDLE_IN_TRANSACTION_MS"),
                            QStringLiteral("2000"));
        const CashBill bill = cashBillOnTheTill(road);
        QVERIFY(!bill.main.isEmpty());
        const auto &main = bill.main;

        const std::unique_ptr<kv::db::Database> otherTill = road.database();
        const std::unique_ptr<kv::db::Database> watch = road.database();
        QVERIFY(otherTill && otherTill->isOpen() && watch && watch->isOpen());
        otherTill->beginTransaction();
        otherTill->query(QStringLiteral("SELECT SalePrice FROM ShopStock WHERE StyleNo = ? FOR "
                                        "UPDATE"),
                         {kStyle});
        const int otherBackend
            = otherTill->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();

        // Finish; the program is stopped while it waits for the line, its pieces locked.
        road.key(QStringLiteral("Return"));
        int backend = 0;
        QVERIFY(kv::e2e::poll(
            [&] {
                backend = watch->scalar(QStringLiteral("SELECT pid FROM pg_stat_activity WHERE "
                                                       "wait_event_type = 'Lock' AND pid <> ?"),
                                        {otherBackend})
                              .toInt();
                if (backend == 0)
                    return false;
                road.stopCopy();
                const bool inFinish
                    = watch->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE pid = ? "
                                                   "AND locktype = 'transactionid' AND granted"),
                                    {backend})
                          .toInt()
                    > 0;
                if (!inFinish)
                    road.continueCopy(); // between two runs of its Finish: caught at the next
                return inFinish;
            },
            kv::e2e::kSignBound));

        // The server ends the stopped till's session; then the other till lets the line go.
        QVERIFY2(kv::e2e::poll(
                     [&] {
                         return watch->scalar(QStringLiteral("SELECT COUNT(*) FROM "
                                                             "pg_stat_activity WHERE pid = ?"),
                                              {backend})
                                    .toInt()
                             == 0;
                     },
                     kv::e2e::kSignBound),
                 "the server kept the stopped till's session");
        otherTill->rollback();

        road.continueCopy();
        QVERIFY2(road.answer(QStringLiteral("^Process Error$")), "Finish told nothing");
        QVERIFY(road.running());
        QCOMPARE(road.rows(QStringLiteral("SaleAccount")), 0);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 0);
        QCOMPARE(road.rows(QStringLiteral("ShopStock"), QStringLiteral("QuantityonHand = 1")), 1);

        // The same Finish: a new connection, the bill stored once.
        const QString stored = finishStoresTheBill(road, bill);
        QVERIFY2(stored.isEmpty(), qPrintable(stored));
        QCOMPARE(road.rows(QStringLiteral("ShopStock"), QStringLiteral("QuantityonHand = 0")), 1);

        QVERIFY(road.running());
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }
};

QTEST_MAIN(TestServerRoad)
#include "tst_server_road.moc"
