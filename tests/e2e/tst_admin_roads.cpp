// The administration roads in the real `kelvora`: SYSTEM creates an ordinary user in Manage
// User, who then logs in and sells; SYSTEM sets the shop's mail up in Media Setup; the master
// user's tool empties the business tables; an administrator sees in Options the head-office
// calls the shop keeps.

#include "road.h"

#include "core/passwords.h"

#include <QDir>
#include <QSettings>
#include <QTest>

using kv::e2e::Road;

namespace {

const QString kAdminTool = QStringLiteral("^Administrative Tool$");
const QString kMessage = QStringLiteral("^Kelvora$");
const QString kAnnasStyle = QStringLiteral("ST0000000009");

} // namespace

class TestAdminRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    // F9 opens Manage User on its Create User tab with the keys in the employee box; the boxes
    // are filled by the keyboard and Enter in the last one creates the user.
    void systemCreatesAUserWhoLogsIn()
    {
        Road road(display());
        const Road::User system {QStringLiteral("SYSTEM"), QStringLiteral("sys#Pass1"), 1};
        road.seedShop({system});
        road.seedGoods({{kAnnasStyle, QStringLiteral("900"), {QStringLiteral("N1")}}});
        {
            const auto db = road.database();
            db->exec(QStringLiteral("INSERT INTO EmployeeInfo (emp_code, emp_name, Status) VALUES (?, ?, ?)"),
                     {QStringLiteral("E7"), QStringLiteral("Anna Karim"), QStringLiteral("1")});
        }
        road.start();
        const auto main = road.logInToMainWindow(system);
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        road.key(QStringLiteral("F9"));
        road.type(QStringLiteral("e7"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("anna"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("Anna#1"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("Anna#1"));
        road.key(QStringLiteral("Return"));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("login"), QStringLiteral("Initial = 'ANNA'")) == 1; },
                              15000));
        road.key(QStringLiteral("alt+a")); // C&ancel
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
        {
            const auto db = road.database();
            const kv::db::RecordSet row = db->query(
                QStringLiteral("SELECT EMP_CODE, Password, ustatus FROM login WHERE Initial = 'ANNA'"));
            QCOMPARE(row.field(0).toString(), QStringLiteral("E7"));
            QVERIFY(kv::core::isPasswordHash(row.field(1).toString()));
            QCOMPARE(row.field(2).toInt(), 0);
        }

        // The new user sells: the bill is stored under her name with its line.
        road.start();
        const auto second = road.logInToMainWindow({QStringLiteral("ANNA"), QStringLiteral("Anna#1"), 0});
        QVERIFY(!second.isEmpty());
        QVERIFY(road.openSaleGoods(second));
        QVERIFY(road.sellForCash({kAnnasStyle}, QStringLiteral("1000")));
        QCOMPARE(road.rows(QStringLiteral("SaleAccount"),
                           QStringLiteral("UserName = 'ANNA' AND PaymentType = 'Cash' AND "
                                          "ReceiveAmount = 1000 AND ChangeAmount = 100")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("SaleDetail"),
                           QStringLiteral("Barcodenum = 'N1' AND SBillno IN (SELECT SBillno FROM "
                                          "SaleAccount WHERE UserName = 'ANNA')")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Barcodenum = 'N1' AND Status = '0'")), 1);
        QVERIFY(road.exitFromMainWindow(second));
        QCOMPARE(road.waitExit(), 0);
    }

    // View, Media Setup by the keyboard as SYSTEM: "By E-mail", the chain's own mail addresses
    // under a country domain and passwords of 16 characters; Save's message is answered and
    // the row holds every box as typed (its words are the offscreen window test's).
    void systemSetsUpTheMailMedium()
    {
        Road road(display());
        const Road::User system {QStringLiteral("SYSTEM"), QStringLiteral("sys#Pass1"), 1};
        road.seedShop({system});
        road.start();
        const auto main = road.logInToMainWindow(system);
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        road.key(QStringLiteral("alt+v"));
        road.key(QStringLiteral("Up Up Return")); // Media Setup, above Option.....
        // The medium list has the keys: its rows are the four media, "By Pen Drive" stored. The
        // pick moves on to the SMS box.
        road.key(QStringLiteral("Down Return"));
        road.type(QStringLiteral("01711000000"));
        road.key(QStringLiteral("Tab Tab")); // past the WEB box
        road.type(QStringLiteral("mail.pintrov.com.bd:995"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("mail.pintrov.com.bd"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("dhanmondi@pintrov.com.bd"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("ho@mail.pin-trov.com"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("Rx7#pintrov:Box1"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("Sm9!pintrov/Out2"));
        road.key(QStringLiteral("alt+s"));
        QVERIFY(road.answer(kMessage));
        {
            const auto db = road.database();
            const kv::db::RecordSet row = db->query(QStringLiteral(
                "SELECT SMSHost, POP3Host, SMTPHost, SenderEmail, RecipientEmail, POP3Password, "
                "SMTPPassword, MediaType FROM MediaSetup"));
            QVERIFY(!row.eof());
            QStringList stored;
            for (int i = 0; i < 8; ++i)
                stored << row.field(i).toString();
            QCOMPARE(stored, QStringList({"01711000000", "mail.pintrov.com.bd:995", "mail.pintrov.com.bd",
                                          "dhanmondi@pintrov.com.bd", "ho@mail.pin-trov.com", "Rx7#pintrov:Box1",
                                          "Sm9!pintrov/Out2", "By E-mail"}));
        }
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // Options by the keyboard: the Change Device tab, Show finds the drive, Update registers it
    // in every settings row.
    void clerkRegistersTheTransferDrive()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        const QString drive = road.folder() + QStringLiteral("/../TRANSFER");
        QVERIFY(QDir().mkpath(drive));
        {
            QSettings ini(road.file(QStringLiteral("Help/Kelvora.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Exchange/TransferDrive"), drive);
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        road.key(QStringLiteral("ctrl+o"));
        road.key(QStringLiteral("Right")); // Change Device
        road.key(QStringLiteral("alt+s")); // &Show
        // A button's access key clicks it a moment later: "&Update" is there once Show ran.
        const QString changed = QStringLiteral("^  Device Change$");
        for (int i = 0; i < 5 && road.windows(changed).isEmpty(); ++i) {
            road.key(QStringLiteral("alt+u"));
            road.waitWindow(changed, 2000);
        }
        QVERIFY(road.answer(changed));
        QCOMPARE(road.rows(QStringLiteral("MSysDV"), QStringLiteral("dVolumeName = 'TRANSFER' AND dSerialNumber = '0'")),
                 road.rows(QStringLiteral("MSysDV")));
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // An administrator opens Options (Ctrl+O) on a shop that keeps a call the head office
    // refused: the keys reach the link beside "View Scan log" (Tab from the tab bar) and Enter
    // says which call is kept and why (its words are the offscreen window test's).
    void administratorSeesTheHeadOfficeCallsKept()
    {
        Road road(display());
        const Road::User admin {QStringLiteral("RANA"), QStringLiteral("rana#Pass1"), 1};
        road.seedShop({admin});
        {
            const auto db = road.database();
            db->exec(QStringLiteral("INSERT INTO HeadOfficeQueue (procedure_name, record_key, "
                                    "queued_at, refusals, refused_at, refusal) VALUES (?, ?, ?, "
                                    "?, ?, ?)"),
                     {QStringLiteral("CustomAccount"), QStringLiteral("07050001"),
                      QDateTime(QDate(2026, 5, 12), QTime(9, 0)), 2,
                      QDateTime(QDate(2026, 5, 13), QTime(9, 0)),
                      QStringLiteral("Invoice 07050001 is closed at the head office.")});
        }
        road.start();
        const auto main = road.logInToMainWindow(admin);
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        road.key(QStringLiteral("ctrl+o"));
        road.key(QStringLiteral("Tab Tab Tab Tab Return"));
        QVERIFY(road.answer(QStringLiteral("^Head Office$")));
        QCOMPARE(road.rows(QStringLiteral("HeadOfficeQueue")), 1); // seeing it changes nothing
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // View, Data Reset: the question, Yes, the message; the business tables are empty, the
    // users and the goods list kept.
    void masterUserResetsTheData()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.seedGoods({{QStringLiteral("ST0000000001"), QStringLiteral("1000"), {QStringLiteral("1"), QStringLiteral("2")}}});
        road.start();
        road.logIn(QStringLiteral("AD"), QStringLiteral("Bop@kir58"), false);
        const auto tool = road.waitWindow(kAdminTool);
        QVERIFY(!tool.isEmpty());
        // File, then Right to View, whose last entry is Data Reset.
        road.clickIn(tool, QPoint(16, 10));
        road.key(QStringLiteral("Right"));
        road.key(QStringLiteral("Up Return"));
        QVERIFY(road.answer(kMessage, QStringLiteral("Return"))); // Yes
        QVERIFY(road.answer(kMessage, QStringLiteral("Return"))); // Task Complite Successfully.
        QVERIFY(road.running());
        QVERIFY(!road.windows(kAdminTool).isEmpty());
        QCOMPARE(road.rows(QStringLiteral("Barcode")), 0);
        QCOMPARE(road.rows(QStringLiteral("ShopStock")), 0);
        QCOMPARE(road.rows(QStringLiteral("AccountRecord")), 0);
        QCOMPARE(road.rows(QStringLiteral("login")), 1);
        QCOMPARE(road.rows(QStringLiteral("Product")), 1);
    }
};

QTEST_MAIN(TestAdminRoads)
#include "tst_admin_roads.moc"
