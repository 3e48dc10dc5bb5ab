// A new shop in the real `kelvora`: the first start loads the head office's lists delivered
// in Help/Delivered/ (the repository's sample set) with the shop database, and the shop set up
// by its first-run set-up then sells wholesale to a delivered customer of a delivered area,
// takes a customer return, sends goods to a delivered shop and completes an 11-character
// style by its delivered product group; a delivered employee arrives by card (the chain code
// came with the lists). And SYSTEM, given a password at the set-up, logs in after the first
// session and corrects the exchange mailbox's password, which the next receiving by e-mail
// uses.

#include "road.h"

#include "hoexchange/goodspacketfixture.h"
#include "support/standins/pop3standin.h"

#include "platform/net/netprobe.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using kv::e2e::Road;

namespace {

const QString kShirt = QStringLiteral("SH0000000001"); // group SH, product P1001
const QString kPanjabi = QStringLiteral("PN0000000002"); // group PN, product P1002

// Goods of the delivered products on sale in the new shop.
void seedDeliveredGoods(Road &road)
{
    road.seedGoods({{kShirt, QStringLiteral("1200"), {"101", "102", "103"}, QStringLiteral("P1001")},
                    {kPanjabi, QStringLiteral("2500"), {"201", "202"}, QStringLiteral("P1002")}});
}

} // namespace

class TestNewShopRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

    // The sample lists beside the program, the first start's set-up, the goods: the main window
    // of the new shop, as SYSTEM; empty when it did not show.
    static kv::e2e::WindowId newShopWithGoods(Road &road)
    {
        road.deliverSampleLists();
        road.start();
        const auto main = road.setUpNewShop();
        if (main.isEmpty())
            return main;
        // Every list came with the shop database; the goods come from the head office's
        // packets, stored here beside the running program.
        for (const char *table : {"market", "customer_info", "Shop", "ProductGroup", "Product",
                                  "EmployeeInfo", "Emp_Promotion", "Bank", "AccountsName"})
            if (road.rows(QLatin1String(table)) == 0)
                return {};
        seedDeliveredGoods(road);
        return main;
    }

private slots:
    // Whole Sale by the keyboard: the customer list's first customer (by name: Ahsan Garments
    // of the area M03), two pieces of the goods list's first style for cash. Then Customer
    // Return: "c" and Enter take the same customer, two pieces of that style scanned, Finish.
    void deliveredCustomerBuysWholesaleAndReturns()
    {
        Road road(display());
        const auto main = newShopWithGoods(road);
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Right Down Down Down Down Return"));
        road.key(QStringLiteral("Return Return")); // the customer list, its first customer
        road.key(QStringLiteral("Return")); // the goods list
        road.key(QStringLiteral("Return"));
        road.type(QStringLiteral("2"));
        road.key(QStringLiteral("Return Return Return"));
        road.key(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab Tab"));
        road.key(QStringLiteral("Down Return")); // Cash
        road.key(QStringLiteral("Tab Tab space")); // Save
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("CustomerAccount")) == 1; }, kv::e2e::kSignBound));
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("cus_code = '0100000003' AND market_code = 'M03' AND "
                                          "PaymentType = 'Cash'")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("product_sales"),
                           QStringLiteral("cus_code = '0100000003' AND invoice_qnty = 2")),
                 1);
        const QString style = road.database()
                                  ->scalar(QStringLiteral("SELECT StyleNo FROM product_sales"))
                                  .toString();
        QVERIFY(style == kShirt || style == kPanjabi);
        QCOMPARE(road.rows(QStringLiteral("Barcode"),
                           QStringLiteral("StyleNo = '%1' AND Status = '0'").arg(style)),
                 2);

        // The customer return of both pieces.
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Down Down Down Return"));
        road.type(QStringLiteral("c"));
        road.key(QStringLiteral("Return"));
        for (int piece = 1; piece <= 2; ++piece) {
            road.type(style);
            road.key(QStringLiteral("Return"));
            QVERIFY(kv::e2e::poll(
                [&] {
                    return road.rows(QStringLiteral("CusReturnScan"),
                                     QStringLiteral("Quantity = %1").arg(piece))
                        == 1;
                },
                kv::e2e::kSignBound));
        }
        road.key(QStringLiteral("Tab Tab Tab space")); // Finish
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("CustomerReturn")) == 1; }, kv::e2e::kSignBound));
        QCOMPARE(road.rows(QStringLiteral("CustomerReturn"),
                           QStringLiteral("cus_code = '0100000003' AND market_code = 'M03' AND "
                                          "StyleNo = '%1' AND return_qnty = 2")
                               .arg(style)),
                 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"),
                           QStringLiteral("StyleNo = '%1' AND Status = '1'").arg(style)),
                 style == kShirt ? 3 : 2);
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // The till completes "S0000000001" to the shirt's style by its product group SH and sells
    // it; Baranch Change sends a shirt and a panjabi to a shop of the delivered list.
    void deliveredGroupsAndShopsAtTheTillAndTransfer()
    {
        Road road(display());
        const auto main = newShopWithGoods(road);
        QVERIFY(!main.isEmpty());
        const QPoint till = road.openSaleGoodsAt(main);
        QVERIFY(!till.isNull());
        QVERIFY(road.sellForCash({QStringLiteral("S0000000001")}, QStringLiteral("1500")));
        QCOMPARE(road.rows(QStringLiteral("SaleDetail"),
                           QStringLiteral("Barcodenum = '101' AND UnitPrice = 1200")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"),
                           QStringLiteral("StyleNo = '%1' AND Status = '0'").arg(kShirt)),
                 1);
        QVERIFY(road.cancelSaleGoods(main, till));

        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Down Down Return"));
        QVERIFY(!road.waitWindow(QStringLiteral("^Inter Branch Change Goods Information$")).isEmpty());
        for (const QString &style : {kShirt, kPanjabi}) {
            road.type(style);
            road.key(QStringLiteral("Return"));
        }
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("BranchScanData")) == 2; }, kv::e2e::kSignBound));
        const QStringList before = road.shownWindows();
        road.key(QStringLiteral("shift+Tab"));
        QVERIFY(!road.waitNewWindow(before, kv::e2e::kSignBound).isEmpty());
        road.key(QStringLiteral("Down Return"));
        road.key(QStringLiteral("Tab Tab Tab space"));
        QVERIFY(road.waitNoWindow(QStringLiteral("^Inter Branch Change Goods Information$")));
        QCOMPARE(road.rows(QStringLiteral("BranchChange"),
                           QStringLiteral("Slicensesno IN (SELECT Slicensesno FROM Shop)")),
                 2);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '3'")), 2);
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // Payroll, Employee Attendance, Employee Arrival in the first session: the card of an
    // employee the head office delivered with the shop is taken (the lists brought the chain
    // code its employees' codes begin with), the employee shown, and the arrival stored.
    void deliveredEmployeeArrivesByCard()
    {
        Road road(display());
        road.deliverSampleLists();
        road.start();
        const auto main = road.setUpNewShop();
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        road.key(QStringLiteral("alt+v Right Down Right Return"));
        // The screen has the keys once Enter in its empty code box asks for a code.
        QVERIFY(road.pressUntilAnswered(QStringLiteral("Return"), QStringLiteral("^Employee ID$")));
        road.type(QStringLiteral("DH0001"));
        road.key(QStringLiteral("Return")); // the employee shown
        road.key(QStringLiteral("Return")); // and the arrival stored
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QCOMPARE(road.rows(QStringLiteral("EmployeeAttendance")), 1);
        QCOMPARE(road.rows(QStringLiteral("EmployeeAttendance"), QStringLiteral("emp_code = 'DH0001'")), 1);
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // The first session, as SYSTEM: Media Setup by the keyboard, "By E-mail", the chain's own
    // servers and addresses (a 38-character sender), the mailbox's password of then. The head
    // office changes that password. At a later start SYSTEM logs in with the password given at
    // the set-up, types the new one in Media Setup, and Receive Goods by e-mail logs in with it
    // and imports the goods mail.
    void systemCorrectsTheMailboxPasswordLater()
    {
        if (!kv::net::hasActiveNetworkInterface())
            QSKIP("the program receives by e-mail only on a computer that is on a network");
        Road road(display());
        const QString shop = QStringLiteral("Pintrov-dhanmondi"); // the name as the set-up keeps it
        const QString recipient = QStringLiteral("exchange.dhanmondi@kelvora-retail.com.bd");
        const QString sender = QStringLiteral("branch.dhanmondi@kelvora-retail.com.bd");
        const QDate today = QDate::currentDate();
        QTemporaryDir dir;
        QByteArray archive;
        {
            kv::test::GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
            p.addLine(QStringLiteral("0000901"), QStringLiteral("P1001"), 3, 1200, kShirt,
                      QStringLiteral("D1"), today);
            p.addPieces(QStringLiteral("0000901"), QStringLiteral("P1001"), 3, QStringLiteral("1200"),
                        kShirt, today, QStringLiteral("M"));
            p.close();
            const QString zip = dir.filePath(QStringLiteral("a.zip"));
            QVERIFY(kv::test::zipPacket(zip, p.path(), shop + QStringLiteral("G/Recive Product.dll")));
            QFile f(zip);
            QVERIFY(f.open(QIODevice::ReadOnly));
            archive = f.readAll();
        }
        const QString subject = shop + QStringLiteral("~G~") + today.toString(QStringLiteral("dd-MM-yyyy"));
        kv::test::Pop3StandIn pop3({kv::test::goodsMail(subject, {{shop + QStringLiteral("G.rar"), archive}})},
                                   kv::test::Pop3StandIn::Tls::Stls, {recipient, QStringLiteral("NewBox#2")});
        QVERIFY2(pop3.ok(), qPrintable(pop3.error()));
        {
            QSettings ini(road.file(QStringLiteral("Help/Kelvora.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Exchange/Pop3CaFile"), pop3.account().caFile);
            ini.setValue(QStringLiteral("Exchange/MailDateFormat"), QStringLiteral("dd-MM-yyyy"));
        }
        const QString pop3Host = QStringLiteral("127.0.0.1:%1").arg(pop3.account().port);

        road.start();
        const auto first = road.setUpNewShop();
        QVERIFY(!first.isEmpty());
        road.clickFrame(first);
        road.key(QStringLiteral("alt+v"));
        road.key(QStringLiteral("Up Up Return")); // Media Setup
        road.key(QStringLiteral("Down Return")); // "By E-mail", on to the SMS box
        road.type(QStringLiteral("01711000000"));
        road.key(QStringLiteral("Tab Tab")); // past the WEB box
        road.type(pop3Host);
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("smtp.mail.kelvora-retail.com.bd:465"));
        road.key(QStringLiteral("Tab"));
        road.type(sender);
        road.key(QStringLiteral("Tab"));
        road.type(recipient);
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("OldBox#1"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("Out#9"));
        road.key(QStringLiteral("alt+s"));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        {
            const auto db = road.database();
            const kv::db::RecordSet row = db->query(QStringLiteral(
                "SELECT POP3Host, SMTPHost, SenderEmail, RecipientEmail, POP3Password, MediaType "
                "FROM MediaSetup"));
            QStringList stored;
            for (int i = 0; i < 6; ++i)
                stored << row.field(i).toString();
            QCOMPARE(stored, QStringList({pop3Host, "smtp.mail.kelvora-retail.com.bd:465", sender,
                                          recipient, "OldBox#1", "By E-mail"}));
        }
        QVERIFY(road.exitFromMainWindow(first));
        QCOMPARE(road.waitExit(), 0);

        // A later start: SYSTEM, an administrator, through the welcome to the main window.
        road.start();
        const auto main = road.logInToMainWindow({QStringLiteral("SYSTEM"), Road::kSampleShop.systemPassword, 1});
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        road.key(QStringLiteral("alt+v"));
        road.key(QStringLiteral("Up Up Return"));
        road.key(QStringLiteral("Return")); // "By E-mail" as stored, on to the SMS box
        road.key(QStringLiteral("Tab Tab Tab Tab Tab Tab")); // the POP3 password, its mask taken
        road.type(QStringLiteral("NewBox#2"));
        road.key(QStringLiteral("alt+s"));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QCOMPARE(road.database()->scalar(QStringLiteral("SELECT POP3Password FROM MediaSetup")).toString(),
                 QStringLiteral("NewBox#2"));

        // Receive Goods by e-mail: the day asked, Ok; the mailbox takes the new password.
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Right Down Down Return"));
        const auto day = road.waitWindow(QStringLiteral("^Receive Date$"));
        QVERIFY(!day.isEmpty());
        road.clickIn(day, kv::e2e::twips(2460 + 600, 840 + 187));
        QVERIFY2(kv::e2e::poll([&] { return road.rows(QStringLiteral("Barcode")) == 3; }, kv::e2e::kSignBound),
                 qPrintable(pop3.commands().join(QStringLiteral(", "))));
        QVERIFY(pop3.commands().contains(QStringLiteral("PASS tls")));
        QCOMPARE(road.rows(QStringLiteral("ShopStock"),
                           QStringLiteral("StyleNo = '%1' AND QuantityonHand = 3").arg(kShirt)),
                 1);
        road.key(QStringLiteral("ctrl+e"));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QCOMPARE(road.waitExit(), 0);
    }
};

QTEST_MAIN(TestNewShopRoads)
#include "tst_newshop_roads.moc"
