// The program's start-up roads, run in the real `kelvora` on a display of its own: first start
// and set-up, the ordinary user, the administrator, the master user's two passwords and the
// administrative tool's two ways back, and the refusals that end the program (a newer
// database, a full disk, a server shop's server down or its login refused).

#include "road.h"

#include "support/databases/fulldisk.h"

#include "core/passwords.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTest>

using kv::e2e::Road;
using kv::e2e::twips;

namespace {

const QString kLogin = QStringLiteral("^Login$");
const QString kMessage = QStringLiteral("^Kelvora$");
const QString kAdminTool = QStringLiteral("^Administrative Tool$");

const std::vector<Road::User> kUsers{Road::kClerk,
                                     {QStringLiteral("BOSS"), QStringLiteral("Boss#9"), 1}};

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// The bytes of the files under a folder.
qint64 bytesUnder(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

} // namespace

class TestStartupRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

    // A shop without users; the master user types a password (the login completes as typed).
    static void startAsMaster(Road &road, const QString &password)
    {
        road.seedShop({});
        road.start();
        road.logIn(QStringLiteral("AD"), password, false);
    }

private slots:
    // First start: the set-up (refusals over it keep the program), splash, main window as
    // SYSTEM; the exit backup follows the closing question; the next start shows the login.
    void firstStartSetUpToMainWindow()
    {
        Road road(display());
        road.start();
        const auto setup = road.waitWindow(QStringLiteral("ApplicationInitialization$"));
        QVERIFY(!setup.isEmpty());
        road.clickIn(setup, twips(3650, 2050)); // "click here"
        // Save with nothing typed, twice: a refusal each time, the window and program stay.
        const QPoint save = twips(240 + 5350 + 575, 600 + 3300 + 180);
        for (int i = 0; i < 2; ++i) {
            road.clickIn(setup, save);
            QVERIFY(road.answer(QStringLiteral("^Shop Number$")));
            QVERIFY(road.running());
            QVERIFY(road.windows(QStringLiteral("ApplicationInitialization$")).contains(setup));
        }
        road.clickIn(setup, twips(240 + 2800, 600 + 300)); // the shop number box
        road.type(QStringLiteral("lic7"));
        for (const QString &entry : {QStringLiteral("pc"), QStringLiteral("pintrov-central"),
                                     QStringLiteral("500"), QStringLiteral("0171"),
                                     QStringLiteral("7")}) {
            road.key(QStringLiteral("Tab"));
            road.type(entry);
        }
        road.key(QStringLiteral("Tab Down Tab Tab")); // the first mark; no e-mail
        road.type(QStringLiteral("Sys#2024")); // SYSTEM's password, twice
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("Sys#2024"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("road 1"));
        road.clickIn(setup, save);

        const auto main = road.throughSplashToMainWindow();
        QVERIFY(!main.isEmpty());
        QCOMPARE(road.windowName(main), QStringLiteral("Pintrov\u00AE Kelvora"));
        QVERIFY(road.windows(QStringLiteral("ApplicationInitialization$")).isEmpty());
        {
            const auto db = road.database();
            QCOMPARE(db->scalar(QStringLiteral("SELECT Sname FROM AppConfigure")).toString(),
                     QStringLiteral("Pintrov-central"));
            QCOMPARE(db->scalar(QStringLiteral("SELECT Slicensesno FROM AppConfigure")).toString(),
                     QStringLiteral("LIC7"));
            QCOMPARE(db->scalar(QStringLiteral("SELECT COUNT(*) FROM MSysDV")).toInt(), 1);
            const auto system = db->query(
                QStringLiteral("SELECT Password, ustatus FROM login WHERE Initial = 'SYSTEM'"));
            QVERIFY(kv::core::verifyPassword(system.field(0).toString(), QStringLiteral("Sys#2024")));
            QCOMPARE(system.field(1).toInt(), 1);
        }
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
        QVERIFY(road.exists(QStringLiteral("Backup/Kelvora/Date_Time.txt")));
        QVERIFY(road.exists(QStringLiteral("Backup/Kelvora/Kelvora.db")));

        // The next start shows the login, not the set-up; with no employee's user yet, the
        // master user gets in.
        const int next = road.start();
        road.logIn(QStringLiteral("AD"), QStringLiteral("quespira"), false);
        const auto again = road.throughSplashToMainWindow();
        QVERIFY(!again.isEmpty());
        QVERIFY(road.windows(QStringLiteral("ApplicationInitialization$")).isEmpty());
        QVERIFY(road.exitFromMainWindow(again));
        QCOMPARE(road.waitExit(next), 0);
    }

    // An ordinary user: a refusal first, then Enter after the password leads through the
    // splash to the main window; a second copy is refused; the exit backs the database up.
    void ordinaryUserToMainWindow()
    {
        Road road(display());
        road.seedShop(kUsers);
        road.start();
        road.logIn(QStringLiteral("clerk"), QStringLiteral("wrong"));
        QVERIFY(road.answer(QStringLiteral("^Invalid Password$")));
        QVERIFY(road.running());
        const auto login = road.waitWindow(kLogin);
        QVERIFY(!login.isEmpty());
        road.clickIn(login, twips(2900, 1545));
        road.type(QStringLiteral("secret1"));
        road.key(QStringLiteral("Return"));

        const auto main = road.throughSplashToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.windows(kLogin).isEmpty());
        {
            // The plain password was rewritten as a hash at the good login.
            const auto db = road.database();
            const QString stored
                = db->scalar(QStringLiteral("SELECT Password FROM login WHERE Initial = ?"),
                             {QStringLiteral("CLERK")})
                      .toString();
            QVERIFY(kv::core::isPasswordHash(stored));
        }

        // A second copy on the same desktop is told so and ends; the first runs on.
        const int second = road.start();
        QVERIFY(road.answer(kMessage));
        QCOMPARE(road.waitExit(second), 1);
        QVERIFY(road.running(0));

        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
        QVERIFY(road.exists(QStringLiteral("Backup/Kelvora/Date_Time.txt")));
    }

    // An administrator: the welcome window, then the splash and the main window; No at the
    // closing question keeps the program, Yes ends it.
    void administratorThroughWelcome()
    {
        Road road(display());
        road.seedShop(kUsers);
        road.start();
        road.logIn(QStringLiteral("BOSS"), QStringLiteral("Boss#9"));
        QVERIFY(!road.waitWindow(QStringLiteral("^Admin Login$")).isEmpty());
        const auto main = road.throughSplashToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.windows(QStringLiteral("^Admin Login$")).isEmpty());

        QVERIFY(road.exitFromMainWindow(main, QStringLiteral("alt+n")));
        QVERIFY(road.running());
        QVERIFY(road.windows(Road::kMainWindow).contains(main));
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // A key on the welcome window closes it before the splash: no window is left, so the
    // program ends.
    void keyOnTheWelcomeEndsTheProgram()
    {
        Road road(display());
        road.seedShop(kUsers);
        road.start();
        road.logIn(QStringLiteral("BOSS"), QStringLiteral("Boss#9"));
        const auto welcome = road.waitWindow(QStringLiteral("^Admin Login$"));
        QVERIFY(!welcome.isEmpty());
        road.clickIn(welcome, QPoint(20, 20));
        road.key(QStringLiteral("space"));
        QCOMPARE(road.waitExit(), 0);
    }

    // The master user's first password opens the session as typed, without a row in login
    // and without the Login button; no exit backup for the master user.
    void masterUserFirstPassword()
    {
        Road road(display());
        startAsMaster(road, QStringLiteral("quespira"));
        const auto main = road.throughSplashToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
        QVERIFY(!road.exists(QStringLiteral("Backup/Kelvora")));
    }

    // The second password opens the administrative tool; its button leads back to the login
    // (whose Cancel ends the program), its menu entry on into the session.
    void masterUserToolBackToLogin()
    {
        Road road(display());
        startAsMaster(road, QStringLiteral("Bop@kir58"));
        const auto tool = road.waitWindow(kAdminTool);
        QVERIFY(!tool.isEmpty());
        QVERIFY(road.waitNoWindow(kLogin));
        QVERIFY(road.running());

        // "Go To Login >>>", below the menu bar.
        road.clickIn(tool, twips(4200, 1920) + QPoint(0, 24));
        const auto login = road.waitWindow(kLogin);
        QVERIFY(!login.isEmpty());
        QVERIFY(road.waitNoWindow(kAdminTool));
        road.clickIn(login, twips(3500, 2300)); // Cancel
        QCOMPARE(road.waitExit(), 0);
    }
    void masterUserToolOnToSession()
    {
        Road road(display());
        startAsMaster(road, QStringLiteral("Bop@kir58"));
        const auto tool = road.waitWindow(kAdminTool);
        QVERIFY(!tool.isEmpty());
        // File, "Go To Login >>" (the menu's last entry).
        road.clickIn(tool, QPoint(16, 10));
        road.key(QStringLiteral("Up Return"));
        const auto main = road.throughSplashToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.windows(kAdminTool).isEmpty());
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // A database written by a newer program refuses this one: the message, then status 1.
    void newerDatabaseRefusesTheProgram()
    {
        Road road(display());
        road.seedShop(kUsers, QStringLiteral("9999"));
        road.start();
        QVERIFY(road.answer(kMessage));
        QCOMPARE(road.waitExit(), 1);
        QVERIFY(road.windows(kLogin).isEmpty());
    }

    // A server shop whose server is down, and then one whose login the server refuses: each
    // start tells it in one message and ends with status 1 before any login.
    void serverDownOrLoginRefusedEndsTheProgram()
    {
        Road road(display());
        if (!road.useServer())
            QSKIP(qPrintable(road.serverError()));
        road.seedShop(kUsers);
        QVERIFY2(road.server().stop(), qPrintable(road.serverError()));
        road.start();
        QVERIFY(road.answer(kMessage));
        QCOMPARE(road.waitExit(), 1);
        QVERIFY(road.windows(kLogin).isEmpty());

        QVERIFY2(road.server().start(), qPrintable(road.serverError()));
        {
            QSettings ini(road.file(QStringLiteral("Help/Kelvora.ini")), QSettings::IniFormat);
            ini.setValue(QStringLiteral("ShopServer/Login"), QStringLiteral("kvnosuchrole"));
        }
        const int refused = road.start();
        QVERIFY(road.answer(kMessage));
        QCOMPARE(road.waitExit(refused), 1);
        QVERIFY(road.windows(kLogin).isEmpty());
    }

    // A sound shop on a full disk (its words are the start-up table's): one message, the
    // program ends with status 1 before any login or set-up, and the file is as it was.
    void fullDiskEndsTheProgram()
    {
        Road road(display());
        road.seedShop(kUsers);
        const QByteArray stored = contentOf(road.file(QStringLiteral("Kelvora.db")));
        kv::test::FullDisk disk(road.folder(), bytesUnder(road.folder()) + 8 * 1024 * 1024);
        KV_REQUIRE_FULL_DISK(disk);
        disk.fill();
        road.start();
        QVERIFY(road.answer(kMessage));
        QCOMPARE(road.waitExit(), 1);
        QVERIFY(road.windows(kLogin).isEmpty());
        QCOMPARE(contentOf(road.file(QStringLiteral("Kelvora.db"))), stored);
    }
};

QTEST_GUILESS_MAIN(TestStartupRoads)
#include "tst_startup_roads.moc"
