// The live pull's rules against the head-office stand-in: the open challans, the pull into a
// goods packet (positions, keys, the master lists' window, whole or nothing) and the
// preview's lines in temReceiveProduct, the shop on both engines.

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/standins/headoffice_standin.h"
#include "support/databases/refusewrites.h"
#include "support/shops/shopgoods.h"

#include "hoexchange/exchangefiles.h"
#include "hoexchange/livepull.h"

#include "core/session.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace kv::hoexchange;
using kv::test::countRows;

namespace {

const QString kShopNo = QStringLiteral("042");
const QString kShop = QStringLiteral("Shop-1");
// A fixed day keeps the date checks independent of the clock. A window of 15 days either way runs
// from 5 June to 5 July 2024.
const QDate kToday(2024, 6, 20);

// The two challans most tests pull: C1 of 3 pieces, C2 of 4 whose colour holds an
// apostrophe, both of goods P1 (C2 brings P2 as well), and the master lists around kToday.
void seed(kv::test::HeadOfficeStandIn &ho)
{
    ho.addChallan(kShopNo, QStringLiteral("C1"), QStringLiteral("P1"), 3, QStringLiteral("ST1"), kToday);
    ho.addChallan(kShopNo, QStringLiteral("C2"), QStringLiteral("P1"), 4, QStringLiteral("ST2"), kToday,
                  QStringLiteral("O'Neil blue"));
    // P2 gets a goods row but no challan line and no pieces, so it adds to the packet's Product
    // and leaves the counts of lines (2) and pieces (7) alone.
    ho.addRow(QStringLiteral("GoodsInfo"), {QStringLiteral("C2"), QStringLiteral("P2"), QStringLiteral("Trouser"),
                                            QString(), QStringLiteral("L"), QStringLiteral("MD-2"), kToday});
    // One bank a day from 16 days before to 16 days after: the window takes the middle three.
    for (int day : {-16, -15, 0, 15, 16})
        ho.addRow(QStringLiteral("BankAcc"),
                  {QStringLiteral("B%1").arg(day), QStringLiteral("Title"), QStringLiteral("Card Holder"),
                   QStringLiteral("VISA"), QStringLiteral("Bank"), QStringLiteral("Branch"), QStringLiteral("1"),
                   QStringLiteral("Road"), 2.5, kToday.addDays(day)});
    // Dated kToday and so inside the window: one customer is expected after the pull.
    ho.addRow(QStringLiteral("CusInfo"), {QStringLiteral("M1"), QStringLiteral("CU1"), QStringLiteral("Cus"),
                                          QStringLiteral("Addr"), QStringLiteral("Per"), QStringLiteral("017"),
                                          QStringLiteral("A"), 100, kToday});
    ho.addRow(QStringLiteral("EmpInfo"), {QStringLiteral("E1"), QStringLiteral("Emp"), QString(), QString(),
                                          QString(), QVariant(), QString(), QString(), QString(),
                                          QStringLiteral("0171"), kToday, QStringLiteral("1")});
    // A closed promotion, ended on 19 June with status 0. Its end date must arrive as a plain ISO
    // date.
    ho.addRow(QStringLiteral("EmpPromo"), {QStringLiteral("E1"), QStringLiteral("Clerk"), QStringLiteral("Till"),
                                           5000, kToday.addDays(-10), kToday.addDays(-1), QStringLiteral("0")});
    // The promotion still running has no end date. The null must come through the pull as null,
    // not as an empty text or a date.
    ho.addRow(QStringLiteral("EmpPromo"), {QStringLiteral("E1"), QStringLiteral("Manager"), QStringLiteral("Shop"),
                                           8000, kToday, QVariant(), QStringLiteral("1")});
    ho.addRow(QStringLiteral("LedgerHead"), {7, QStringLiteral("Tea"), 1, kToday});
}

} // namespace

class tst_livepull : public QObject
{
    Q_OBJECT

private slots:
    // Cleaned before as well as after, so that a test does not start on what an interrupted run
    // left behind.
    void init() { kv::test::CleanSlate::clean(); }
    void cleanup() { kv::test::CleanSlate::clean(); }

    // Issued challans less those the shop's ReceiveProduct holds, in the head office's order.
    void openChallansLeaveOutReceived_data() { kv::test::engineRowsOnly(); }
    void openChallansLeaveOutReceived()
    {
        KV_REQUIRE_PG(); // the head office stands in on PostgreSQL
        KV_OPEN_SHOP_DB(shop);
        kv::test::HeadOfficeStandIn ho;
        QVERIFY2(ho.ok(), qPrintable(ho.error()));
        // Inserted out of alphabetical order, so that a list sorted by number cannot pass for the
        // head office's order.
        for (const char *c : {"C3", "C1", "C2"})
            ho.addRow(QStringLiteral("ChallanPreview"), {kShopNo, QLatin1String(c)});
        // Another shop's challan, which must not be offered to shop 042.
        ho.addRow(QStringLiteral("ChallanPreview"), {QStringLiteral("043"), QStringLiteral("C9")});
        shop.db().exec(QStringLiteral("INSERT INTO ReceiveProduct (Billno, Pid) VALUES (?, ?)"),
                       {QStringLiteral("C1"), QStringLiteral("P1")});
        // C3, C1, C2 less the received C1 leaves C3, C2; a sorted list would read C2, C3.
        QCOMPARE(openChallans(ho.db(), shop.db(), kShopNo), (QStringList {QStringLiteral("C3"), QStringLiteral("C2")}));
    }

    void pullFillsThePacket()
    {
        KV_REQUIRE_PG();
        // The incoming folder lies in the program folder, so this temporary one must stand before
        // the pull and outlive the packet database declared after it.
        kv::test::ProgramFolder folder;
        kv::test::HeadOfficeStandIn ho;
        QVERIFY2(ho.ok(), qPrintable(ho.error()));
        seed(ho);
        kv::db::Database packet;
        // Starts as the opposite of the expected answer, so the check below proves that the pull
        // set it.
        bool folderWasThere = true;
        int yields = 0;
        // A failure comes back in the outcome and is not thrown, so the test looks at failure
        // before it reads the session. The last argument is an optional callback, here just
        // counted.
        const PullOutcome out = pullIntoPacket(ho.db(), packet, kShop, {QStringLiteral("C2"), QStringLiteral("C1")},
                                               PullWindow::around(kToday), folderWasThere, [&] { ++yields; });
        QVERIFY(!out.failure);
        QVERIFY(!folderWasThere);
        // 4 pieces of C2 and 3 of C1.
        QCOMPARE(out.session->pieceCount, 7.0);
        QCOMPARE(out.session->shopName, kShop);
        QCOMPARE(out.session->packetFolder, incomingFolder(kShop));
        QVERIFY(packet.isOpen());
        // The callback must come more often than there are pieces; a pull that yielded once a
        // challan would fail here.
        QVERIFY(yields > 7);

        // C2 first, as it was asked for first; design number from 6, receive date from 7.
        const kv::db::RecordSet lines = packet.query(QStringLiteral("SELECT * FROM ReceiveProduct ORDER BY rowid"));
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(lines.field(0).toString(), QStringLiteral("C2"));
        QCOMPARE(lines.field(6).toString(), QStringLiteral("D-C2"));
        // Compared by its beginning, since the line's date may carry a time after it. The piece's
        // date, checked further down, must be the bare date.
        QVERIFY(lines.field(7).toString().startsWith(kToday.toString(Qt::ISODate)));
        QCOMPARE(lines.field(9).toString(), QStringLiteral("O'Neil blue"));
        QCOMPARE(countRows(packet, QStringLiteral("Barcode")), 7);
        // A piece of C1, the challan pulled last: its style and design must come from its own
        // challan and not from C2 before it.
        const kv::db::RecordSet piece = packet.query(
            QStringLiteral("SELECT * FROM Barcode WHERE Barcodenum = ?"), {QStringLiteral("C10002")});
        QCOMPARE(piece.field(1).toString(), QStringLiteral("P1"));
        QCOMPARE(piece.field(4).toString(), QStringLiteral("ST1"));
        QCOMPARE(piece.field(5).toString(), QStringLiteral("D-C1"));
        QCOMPARE(piece.field(6).toString(), kToday.toString(Qt::ISODate));
        QCOMPARE(piece.field(7).toString(), QStringLiteral("HO-C1"));
        // P1 came with both challans: the second is left out.
        QCOMPARE(countRows(packet, QStringLiteral("Product")), 2);
        // The master lists once, from 15 days before to 15 days after.
        QCOMPARE(packet.query(QStringLiteral("SELECT BankID FROM Bank ORDER BY BankID")).recordCount(), 3);
        // Both ends belong to the window: 5 June and 5 July are in, 4 June and 6 July are out.
        // Three banks after two challans also show that the lists are not copied once a challan.
        QCOMPARE(countRows(packet, QStringLiteral("Bank"), QStringLiteral("BankID IN ('B-16', 'B16')")), 0);
        QCOMPARE(countRows(packet, QStringLiteral("customer_info")), 1);
        QCOMPARE(packet.scalar(QStringLiteral("SELECT contact_no FROM EmployeeInfo")).toString(), QStringLiteral("0171"));
        QCOMPARE(countRows(packet, QStringLiteral("Emp_Promotion")), 2);
        QVERIFY(packet.scalar(QStringLiteral("SELECT e_date FROM Emp_Promotion WHERE Status = '1'")).isNull());
        QCOMPARE(packet.scalar(QStringLiteral("SELECT e_date FROM Emp_Promotion WHERE Status = '0'")).toString(),
                 kToday.addDays(-1).toString(Qt::ISODate));
        QCOMPARE(packet.scalar(QStringLiteral("SELECT AccountsName FROM AccountsName")).toString(), QStringLiteral("Tea"));
        packet.close();
    }

    // Whole or nothing: a head-office function failing mid-pull, or an unknown challan read
    // fine, and a packet that refuses pieces.
    void failedPullLeavesNothing_data()
    {
        // The first column names the head-office function made to fail. The second decides whether
        // the test makes the incoming folder beforehand, and so what must be left of it
        // afterwards.
        QTest::addColumn<QString>("broken");
        QTest::addColumn<bool>("folderThere");
        QTest::newRow("master list fails, folder made by the pull") << QStringLiteral("EmpPromo") << false;
        QTest::newRow("pieces fail, folder there before") << QStringLiteral("ReciveBarcode") << true;
    }
    void failedPullLeavesNothing()
    {
        QFETCH(QString, broken);
        QFETCH(bool, folderThere);
        KV_REQUIRE_PG();
        kv::test::ProgramFolder folder;
        kv::test::HeadOfficeStandIn ho;
        QVERIFY2(ho.ok(), qPrintable(ho.error()));
        seed(ho);
        // Broken after the seeding, so the challan itself is complete and what fails is the
        // reading of it.
        ho.breakFunction(broken);
        if (folderThere)
            QVERIFY(QDir().mkpath(incomingFolder(kShop)));
        kv::db::Database packet;
        bool folderWasThere = false;
        const PullOutcome out = pullIntoPacket(ho.db(), packet, kShop, {QStringLiteral("C1")},
                                               PullWindow::around(kToday), folderWasThere);
        // The outcome carries the failure as an exception pointer, so its type is checked by
        // throwing it again.
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, std::rethrow_exception(out.failure));
        QVERIFY(!out.session);
        QVERIFY(!packet.isOpen());
        QCOMPARE(folderWasThere, folderThere);
        // The packet file is gone in both rows. The folder goes if the pull made it and stays if
        // the pull found it there.
        QVERIFY(!QFileInfo::exists(incomingPacket(kShop)));
        QCOMPARE(QFileInfo(incomingFolder(kShop)).isDir(), folderThere);
    }

    // Calls pullChallans directly and not pullIntoPacket, because the refusal has to be set on an
    // open packet before the pull writes to it.
    void refusedPieceRollsThePacketBack()
    {
        KV_REQUIRE_PG();
        QTemporaryDir dir;
        kv::test::HeadOfficeStandIn ho;
        QVERIFY2(ho.ok(), qPrintable(ho.error()));
        seed(ho);
        const QString path = dir.filePath(goodsPacketFileName());
        createGoodsPacket(path);
        kv::db::Database packet;
        QVERIFY(openPacket(packet, path));
        kv::test::refuseWrites(packet, QStringLiteral("Barcode"));
        // pullChallans throws to its caller, where pullIntoPacket keeps the exception in its
        // outcome.
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, pullChallans(ho.db(), packet, {QStringLiteral("C1")}, PullWindow::around(kToday)));
        // C1's line must go with its refused pieces; a line left without them would mean that the
        // two were not written as one.
        QCOMPARE(countRows(packet, QStringLiteral("ReceiveProduct")), 0);
    }

    // The preview's lines: the receive date from column 7, the design number from 6, the
    // table emptied first; a failing read leaves it empty.
    void previewLines_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<bool>("fails");
        kv::test::addEngineRows("read", [](QTestData &d) { d << false; });
        kv::test::addEngineRows("head office fails", [](QTestData &d) { d << true; });
    }
    void previewLines()
    {
        KV_REQUIRE_PG(); // the head office stands in on PostgreSQL
        QFETCH(bool, fails);
        KV_OPEN_SHOP_DB(shop);
        kv::test::HeadOfficeStandIn ho;
        QVERIFY2(ho.ok(), qPrintable(ho.error()));
        seed(ho);
        // A leftover of an earlier preview. It must be gone in both rows: the failing one expects
        // 0 lines, the good one 2 and not 3.
        shop.db().exec(QStringLiteral("INSERT INTO temReceiveProduct (Billno, Pid) VALUES ('OLD', 'P9')"));
        if (fails) {
            ho.breakFunction(QStringLiteral("ReciveGoods"));
            QVERIFY_THROWS_EXCEPTION(kv::db::DbError, copyChallanLines(ho.db(), shop.db(), {QStringLiteral("C2")}));
            QCOMPARE(countRows(shop.db(), QStringLiteral("temReceiveProduct")), 0);
            return;
        }
        copyChallanLines(ho.db(), shop.db(), {QStringLiteral("C2"), QStringLiteral("C1")});
        QCOMPARE(countRows(shop.db(), QStringLiteral("temReceiveProduct")), 2);
        // Read by column name, so a value copied into the wrong column of temReceiveProduct shows
        // up.
        const kv::db::RecordSet r = shop.db().query(
            QStringLiteral("SELECT Quantity, ReciveDate, DesignNo, Colour FROM temReceiveProduct WHERE Billno = ?"),
            {QStringLiteral("C2")});
        QCOMPARE(r.field(0).toInt(), 4);
        // Taken through a date and time so that a column holding both still compares by its day on
        // either engine.
        QCOMPARE(r.field(1).toDateTime().date(), kToday);
        QCOMPARE(r.field(2).toString(), QStringLiteral("D-C2"));
        QCOMPARE(r.field(3).toString(), QStringLiteral("O'Neil blue"));
    }
};

// The class with Q_OBJECT is declared in this source file, so moc's output has to be included
// below it; without that the class's meta-object is missing when linking.
QTEST_MAIN(tst_livepull)
#include "tst_livepull.moc"
