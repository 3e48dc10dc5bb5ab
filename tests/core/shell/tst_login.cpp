// The login window's start: version check, one running copy, the login check with its
// refusals, the administrator's welcome and the master user's two roads; password hashes.

#include "support/shops/cleanslate.h"
#include "support/shops/shopprofile.h"
#include "support/databases/fixture.h"

#include "core/opendatabase.h"
#include "core/passwords.h"
#include "core/runningcopy.h"
#include "core/session.h"
#include "core/shell/frmadmin_log_in.h"
#include "core/shell/frmadmintool.h"
#include "core/shell/frmlogin.h"
#include "core/shell/frmlogin_rules.h"
#include "core/shell/frmsplash.h"
#include "core/shell/pictures.h"
#include "core/shopprofile.h"
#include "platform/ui/windowshape.h"

#include "platform/dialogs.h"
#include "platform/ui/screen.h"
#include "platform/programend.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QPasswordDigestor>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <optional>

using kv::ui::Icon;

// This test's own master passwords (string literals, so that the data tables can use them).
#define kSession "mst-sess1"
// Both passwords are nine characters long, which fits the ten that the password box takes (see
// loginWindowLayout). A longer one would be cut by the box before the master check could see it.
#define kTool "Mst@tool2"

// The test's stored hashes take few iterations; verification follows the stored count, so
// the roads are the same as with the program's own hashes (checked in passwordHashes).
static QString cheapHash(const QString &password)
{
    // The second argument is the iteration count, and it becomes part of the stored text: here the
    // hash starts with "pbkdf2-sha256$2$". Because the count is passed outright, the helper gives
    // the same kind of hash whether or not m_cheapHashes is set.
    return kv::core::hashPassword(password, 2);
}

// The window tests share one path: makeShop writes a shop and closes the connection, load runs the
// window's start, and the test then reads the program's globals, the open windows and the scripted
// answers. As gShopConnection, gCurrentUser and their like belong to the whole process, init and
// cleanup wipe the slate around each test.
class TestLogin : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ProgramFolder> m_folder;
    // Counts the calls of the program-end handler that init installs, so a test can tell a start
    // that ended the program (1) from one that ran on or handed over (0).
    int m_ends = 0;
    // A good login rewrites a plain or older password as a new hash: with a few iterations
    // here, but in passwordHashes, which checks the program's own count.
    std::optional<kv::core::CheapPasswordHashes> m_cheapHashes;

    // A shop database with its profile (stored version `version`) and two users.
    void makeShop(const QString &version)
    {
        // Has to come first, since both inserts below go through gShopConnection.
        zunik_OpenDatabase();
        kv::test::ShopProfile {.licence = QStringLiteral("LIC1"),
                               .name = QStringLiteral("Quarn - North Gate"),
                               .phone = QStringLiteral("0171"),
                               .mark = QString(QChar(0x00AE)),
                               .address = QStringLiteral("Road 1"),
                               .initial = QStringLiteral("NG"),
                               .appVersion = version,
                               .discountType = 0}
            .insert(gShopConnection);
        // The two rows cover both forms of a stored password: CLERK's is plain text, BOSS's is a
        // hash. The ustatus values 0 and 1 come back as gUserStatus after a login and decide
        // whether the administrator's welcome is shown. The name typed in the login box is matched
        // with Initial, not with EMP_CODE.
        gShopConnection.exec(QStringLiteral("INSERT INTO login (EMP_CODE, Initial, Password, "
                                            "ustatus) VALUES (?, ?, ?, ?), (?, ?, ?, ?)"),
                             {QStringLiteral("E1"),
                              QStringLiteral("CLERK"),
                              QStringLiteral("secret1"),
                              0,
                              QStringLiteral("E2"),
                              QStringLiteral("BOSS"),
                              cheapHash(QStringLiteral("Boss#9")),
                              1});
        // The load must open the connection itself, as at a real start, so none is left open for
        // it.
        gShopConnection.close();
    }

    // Runs the login window's load; null when it ended the program.
    frmLogin *load()
    {
        // There are two ways to a null result: Form_Load returns false, or the program end inside
        // it arrives here as kv::ProgramEnded. A test that must tell them apart looks at m_ends or
        // calls Form_Load itself, as noProfileHandsOverToTheSetUp does.
        auto *w = new frmLogin;
        try {
            if (!w->Form_Load())
                return nullptr;
        } catch (const kv::ProgramEnded &) {
            // The exception left Form_Load before the window was shown or handed to a caller, so
            // it is deleted here.
            delete w;
            return nullptr;
        }
        w->show();
        return w;
    }

    template<typename T> static T *openWindow()
    {
        // Hidden windows are passed over on purpose: a closed window can stay in the list until
        // its deferred deletion runs, and it must not count as open. Null therefore means that no
        // window of the type is visible, which the tests use for "did not open".
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
                return t;
        return nullptr;
    }

    QString storedVersion()
    {
        // Reads over a connection of its own, so the answer does not depend on whether the load
        // left gShopConnection open or closed.
        kv::db::Database db;
        kv::db::ConnectionSpec spec;
        spec.database = kv::core::shopDatabaseFile();
        db.open(spec);
        return db.scalar(QStringLiteral("SELECT Appversion FROM AppConfigure")).toString();
    }

private slots:
    // As in the program: Enter presses the window's buttons through the screen kit.
    void initTestCase() { kv::ui::installScreenKit(); }

    void init()
    {
        // The order matters: the slate is wiped before the new program folder is made, and the
        // folder must exist before setSetting can write the master hashes into it.
        kv::test::CleanSlate::clean();
        m_folder = std::make_unique<kv::test::ProgramFolder>();
        // This test's own master passwords; the shipped ones are checked below.
        m_folder->setSetting(QStringLiteral("Master/Session"), cheapHash(QStringLiteral(kSession)));
        m_folder->setSetting(QStringLiteral("Master/AdminTool"), cheapHash(QStringLiteral(kTool)));
        m_ends = 0;
        // The handler captures this test object and adds to its counter; the argument it is given
        // is not looked at. The counter is set back just before, so an end in one test does not
        // show in the next.
        kv::setProgramEndHandler([this](int) { ++m_ends; });
        m_cheapHashes.emplace();
    }
    void cleanup()
    {
        // Wiped while the test's program folder still exists; the folder goes afterwards.
        // Resetting m_cheapHashes last gives new hashes the program's own iteration count again.
        kv::test::CleanSlate::clean();
        m_folder.reset();
        m_cheapHashes.reset();
    }

    // The rows stand on each side of the program's 2727: 2700 is below it and is raised, 3001 is
    // above it and refuses. With the master user as current user the same 2700 refuses instead,
    // and the stored number stays as it was.
    void versionCheck_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("after");
        QTest::newRow("older database is raised") << "2700"
                                                  << "" << true << "2727";
        QTest::newRow("same version, no write") << "2727"
                                                << "" << true << "2727";
        QTest::newRow("newer database refuses") << "3001"
                                                << "" << false << "3001";
        QTest::newRow("master user never raises") << "2700"
                                                  << "AD" << false << "2700";
    }
    void versionCheck()
    {
        QFETCH(QString, stored);
        QFETCH(QString, user);
        QFETCH(bool, runs);
        QFETCH(QString, after);
        // The rows are written for this number. When the program's version moves on, the test
        // stops here with a clear reason, and the rows have to be moved with it.
        QCOMPARE(kv::core::programVersionNumber(), 2727);
        makeShop(stored);
        // Set before the load, because the version check looks at the current user: "AD" is what
        // turns the 2700 row from a raise into a refusal.
        gCurrentUser = user;
        kv::ui::ScriptedAnswerer answers;
        frmLogin *w = load();
        QCOMPARE(w != nullptr, runs);
        QCOMPARE(m_ends, runs ? 0 : 1);
        QCOMPARE(storedVersion(), after);
        if (runs) {
            QVERIFY(answers.messages.empty());
            // The shop name made by makeShop is split at its hyphen, and the first part is the
            // company. The trim takes off a blank left beside the hyphen, and value(0) gives an
            // empty string, not a failed access, if the list is empty.
            QCOMPARE(gShopNameParts.value(0).trimmed(), QStringLiteral("Quarn"));
        } else {
            QCOMPARE(answers.messages.size(), size_t(1));
            QCOMPARE(answers.messages[0].text,
                     QStringLiteral("Application version does not support.Please contract your "
                                    "software vendor."));
            QCOMPARE(answers.messages[0].icon, Icon::Critical);
            QCOMPARE(answers.messages[0].title, kv::ui::programTitle());
        }
    }

    // The start: the shop database opens while the picture is drawn on a thread; the window
    // shows the login picture with the outline cut from it, the load's checks done as ever.
    void startShowsThePictureAndItsOutline()
    {
        makeShop(QStringLiteral("2727"));
        gShopConnection.close();
        kv::ui::ScriptedAnswerer answers;
        // Hands back no window, so the test has to look it up among the visible ones.
        showLoginWindow();
        auto *w = openWindow<frmLogin>();
        QVERIFY(w);
        QVERIFY(answers.messages.empty());
        QVERIFY(gShopConnection.isOpen());
        QCOMPARE(gShopNameParts.value(0).trimmed(), QStringLiteral("Quarn"));
        const QImage shown = w->picBox->pixmap().toImage();
        // The expected picture takes the same way through a QPixmap as the shown one. Images are
        // compared pixel by pixel, and the conversion to a pixmap may change the format, so a
        // direct comparison with the drawn image could fail for that reason alone.
        QCOMPARE(shown, QPixmap::fromImage(kv::core::loginPicture(w->size())).toImage());
        QCOMPARE(w->mask(), kv::ui::make_window_region(shown));
        w->close();
    }

    void noProfileHandsOverToTheSetUp()
    {
        // Opens the database but inserts no profile, which is the state of a shop that has not
        // been set up.
        zunik_OpenDatabase();
        gShopConnection.close();
        kv::ui::ScriptedAnswerer answers;
        auto *w = new frmLogin;
        // False here does not mean that the program ended: the login window steps back and the
        // set-up window takes its place, which is checked below.
        QVERIFY(!w->Form_Load());
        QVERIFY(gShopConnection.isOpen()); // the set-up's own connection
        QWidget *setup = nullptr;
        // Found by its object name, so this test does not need the set-up window's type.
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("frminitialization") && t->isVisible())
                setup = t;
        QVERIFY(setup);
        QVERIFY(answers.messages.empty());
        // A second running copy also makes the load give way, so this rules it out as the reason
        // for the false above.
        QVERIFY(!gInstanceFound);
    }

    void secondCopy_data()
    {
        QTest::addColumn<QString>("otherCaption");
        QTest::addColumn<bool>("ends");
        // Another copy's main window: company part, mark, a blank and the product name.
        QTest::newRow("main window open") << QStringLiteral("Quarn\u00AE Kelvora") << true;
        // Mark, blank and product name are the same as in the row above; the company part alone
        // differs. The whole caption is compared, so two different shops can run side by side.
        QTest::newRow("another shop") << QStringLiteral("Trubal\u00AE Kelvora") << false;
        // A copy still at its login window has announced nothing.
        QTest::newRow("copy at its login") << QString() << false;
    }
    void secondCopy()
    {
        QFETCH(QString, otherCaption);
        QFETCH(bool, ends);
        makeShop(QStringLiteral("2727"));
        // what the other copy holds
        std::optional<kv::core::RunningCopyMark> other;
        // The mark is kept in an optional declared outside this block, because it must live
        // through load() below. Were it a local of the block, its lock would be given up before
        // the load looked for it.
        if (!otherCaption.isEmpty())
            QVERIFY(other.emplace(otherCaption).held());
        kv::ui::ScriptedAnswerer answers;
        // The load works out its own caption from the profile that makeShop stored, and finds the
        // other copy when the two captions are equal.
        QCOMPARE(load() == nullptr, ends);
        QCOMPARE(gInstanceFound, ends);
        QCOMPARE(m_ends, ends ? 1 : 0);
        if (ends) {
            QCOMPARE(answers.lastText(), QStringLiteral("This program is alrady running."));
            QCOMPARE(answers.last()->icon, Icon::Critical);
            QCOMPARE(answers.last()->title, kv::ui::programTitle());
        }
    }

    void ownAnnouncementIsNotAnotherCopy()
    {
        const QString caption = QStringLiteral("Vantu\u2122 Kelvora");
        // The process's own announcement is held, yet isCopyRunning says no: it answers for other
        // copies. A RunningCopyMark made in this same process counts as another copy, which lets
        // the test play both sides without a second program.
        QVERIFY(kv::core::announceRunningCopy(caption));
        QVERIFY(!kv::core::isCopyRunning(caption));
        // A second announcement under the caption is refused while the first holds.
        QVERIFY(!kv::core::RunningCopyMark(caption).held());
        // The own announcement must be given up first; while it holds, the mark made below would
        // be refused just like the one above.
        kv::core::stopAnnouncingCopy();
        QVERIFY(!kv::core::isCopyRunning(caption));
        {
            // The block sets the lifetime of this mark. At its end the destructor frees the lock,
            // and the same caption can be announced again right after it.
            const kv::core::RunningCopyMark other(caption);
            QVERIFY(other.held());
            QVERIFY(kv::core::isCopyRunning(caption));
            QVERIFY(!kv::core::announceRunningCopy(caption));
        }
        // The lock goes with the copy that held it.
        QVERIFY(!kv::core::isCopyRunning(caption));
        QVERIFY(kv::core::announceRunningCopy(caption));
        // Given up again so that no announcement outlives this test.
        kv::core::stopAnnouncingCopy();
    }

    // The "after" columns hold what the user finds for the next try. A blank name keeps the typed
    // password, an unknown user empties both boxes, and a wrong or blank password empties its own
    // box while the name stays. The focus goes to the box that has to be filled next. Boxes with
    // nothing but blanks count as empty, so "  " gives the same refusal as no entry.
    void loginRefusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("userAfter");
        QTest::addColumn<QString>("passwordAfter");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no name") << "  "
                                 << "x"
                                 << "Please insert your login name."
                                 << "User Name" << int(Icon::Exclamation) << ""
                                 << "x"
                                 << "txtUserName";
        QTest::newRow("no password") << "CLERK"
                                     << "  "
                                     << "Please insert your user password."
                                     << "Password" << int(Icon::Exclamation) << "CLERK"
                                     << ""
                                     << "txtPassword";
        QTest::newRow("unknown user") << "NOBODY"
                                      << "pw"
                                      << "Invalid user name and password. Access Denied !!"
                                      << "Invalid User Name" << int(Icon::Critical) << ""
                                      << ""
                                      << "txtUserName";
        QTest::newRow("password differs in case")
            << "CLERK"
            << "SECRET1"
            << "Invalid user password. Access Denied !!"
            << "Invalid Password" << int(Icon::Exclamation) << "CLERK"
            << ""
            << "txtPassword";
        // The same refusal as for the plain password above, down to text and icon: the form in
        // which a password is stored does not show in the answer.
        QTest::newRow("hashed password, wrong")
            << "BOSS"
            << "boss#9"
            << "Invalid user password. Access Denied !!"
            << "Invalid Password" << int(Icon::Exclamation) << "BOSS"
            << ""
            << "txtPassword";
    }
    void loginRefusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(QString, userAfter);
        QFETCH(QString, passwordAfter);
        QFETCH(QString, focus);
        makeShop(QStringLiteral("2727"));
        kv::ui::ScriptedAnswerer answers;
        frmLogin *w = load();
        QVERIFY(w);
        w->activateWindow();
        // QApplication::focusWidget() belongs to the active window and is null without one, so the
        // focus check below needs the window to be active before the click.
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->txtUserName->setText(user);
        w->txtPassword->setText(password);
        w->cmdOK->click();
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.messages[0].text, text);
        QCOMPARE(answers.messages[0].title, title);
        QCOMPARE(int(answers.messages[0].icon), icon);
        QCOMPARE(w->txtUserName->text(), userAfter);
        QCOMPARE(w->txtPassword->text(), passwordAfter);
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                             : QString(),
                 focus);
        QVERIFY(w->isVisible());
        // A refused login must not leave a name behind as the current user, not even when the name
        // itself was known.
        QCOMPARE(gCurrentUser, QString());
    }

    void goodLoginRewritesAPlainPasswordAsAHash()
    {
        makeShop(QStringLiteral("2727"));
        kv::ui::ScriptedAnswerer answers;
        frmLogin *w = load();
        QVERIFY(w);
        w->txtUserName->setText(QStringLiteral("CLERK"));
        w->txtPassword->setText(QStringLiteral("secret1"));
        w->cmdOK->click();
        QVERIFY(answers.messages.empty());
        QCOMPARE(gCurrentUser, QStringLiteral("CLERK"));
        // Status 0 is CLERK's ustatus. It is the reason for the checks below: no beep, no welcome
        // window, and the splash at once.
        QCOMPARE(gUserStatus, std::int16_t(0));
        QVERIFY(openWindow<frmSplash>()); // straight to the splash
        QVERIFY(!openWindow<frmadmin_log_in>());
        QCOMPARE(answers.beeps, 0);
        // The query goes through gShopConnection, which is still open on this road. On the
        // administrator's road it is closed by this point, so the same query would not work there.
        const QString stored = gShopConnection
                                   .scalar(QStringLiteral("SELECT Password FROM login WHERE "
                                                          "EMP_CODE = ?"),
                                           {QStringLiteral("E1")})
                                   .toString();
        QVERIFY(kv::core::isPasswordHash(stored));
        // The new hash was made with the lowered count that m_cheapHashes sets, and needsRehash
        // measures against that same current count, so the hash passes as up to date.
        QVERIFY(!kv::core::needsRehash(stored));
        QVERIFY(kv::core::verifyPassword(stored, QStringLiteral("secret1")));
        QVERIFY(!kv::core::verifyPassword(stored, QStringLiteral("Secret1")));
    }

    // A hash made with less work than new ones get keeps working and is renewed by the
    // next good login; a refused login leaves it as it is.
    void goodLoginRenewsAnOlderHash()
    {
        makeShop(QStringLiteral("2727"));
        kv::db::Database db;
        kv::db::ConnectionSpec spec;
        spec.database = kv::core::shopDatabaseFile();
        QVERIFY(db.open(spec));
        const QByteArray salt("0123456789abcdef");
        // One iteration below the current count is enough to make a hash count as old. The text
        // below is built by hand, as prefix, count, salt and a 32-byte key (the length of SHA-256)
        // joined by "$", with salt and key in Base64. hashPassword is not used, so the test also
        // pins down this stored format.
        const int fewer = kv::core::hashIterations() - 1;
        const QString older
            = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                  .arg(fewer)
                  .arg(QString::fromLatin1(salt.toBase64()),
                       QString::fromLatin1(QPasswordDigestor::deriveKeyPbkdf2(
                                               QCryptographicHash::Sha256, "Boss#9", salt, fewer, 32)
                                               .toBase64()));
        QVERIFY(kv::core::verifyPassword(older, QStringLiteral("Boss#9")));
        QVERIFY(kv::core::needsRehash(older));
        db.exec(QStringLiteral("UPDATE login SET Password = ? WHERE Initial = ?"),
                {older, QStringLiteral("BOSS")});
        // Asks the database at each call, so the checks below see the row as the latest checkLogin
        // left it.
        const auto stored = [&db] {
            return db
                .scalar(QStringLiteral("SELECT Password FROM login WHERE Initial = ?"),
                        {QStringLiteral("BOSS")})
                .toString();
        };

        // The refused login comes first: after the good one the old hash is gone, and there would
        // be nothing left to show that a refusal leaves it alone.
        QVERIFY(
            !kv::core::checkLogin(db, QStringLiteral("BOSS"), QStringLiteral("boss#9")).accepted);
        QCOMPARE(stored(), older);
        QVERIFY(
            kv::core::checkLogin(db, QStringLiteral("BOSS"), QStringLiteral("Boss#9")).accepted);
        QVERIFY(stored() != older);
        QVERIFY(!kv::core::needsRehash(stored()));
        QVERIFY(kv::core::verifyPassword(stored(), QStringLiteral("Boss#9")));
    }

    // SYSTEM logs in by its own row of login. A shop set up before it had one gets it from a
    // hash in [Master] System: the first good login as SYSTEM makes the row, an administrator's,
    // which from then on is SYSTEM's login; the setting is not asked again.
    void systemWithoutItsRowLogsInOnceByTheSetting_data() { kv::test::engineRowsOnly(); }
    void systemWithoutItsRowLogsInOnceByTheSetting()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        // Calls checkLogin without a window. The title of the refusal then tells how far the check
        // came: "Invalid User Name" means that no login was found for SYSTEM, "Invalid Password"
        // that its row was found and did not match.
        const auto login = [&db](const char *password) {
            return kv::core::checkLogin(db, QStringLiteral("SYSTEM"), QLatin1String(password));
        };
        const auto systemRows = [&db] {
            return db.scalar(QStringLiteral("SELECT COUNT(*) FROM login WHERE Initial = 'SYSTEM'"))
                .toInt();
        };
        QCOMPARE(login("Sys#42").refusal.title, QStringLiteral("Invalid User Name"));
        m_folder->setSetting(QStringLiteral("Master/System"), QStringLiteral("Sys#42"));
        QVERIFY(!login("Sys#42").accepted); // a plain password in the settings is no hash
        m_folder->setSetting(QStringLiteral("Master/System"), cheapHash(QStringLiteral("Sys#42")));
        // A wrong password against the setting is refused as an unknown user, not as a wrong
        // password, and makes no row. Only the exact password two lines further on does.
        QCOMPARE(login("sys#42").refusal.title, QStringLiteral("Invalid User Name"));
        QCOMPARE(systemRows(), 0);

        const kv::core::LoginResult in = login("Sys#42");
        QVERIFY(in.accepted);
        QCOMPARE(in.userStatus, std::int16_t(1));
        QCOMPARE(systemRows(), 1);
        const auto row = db.query(QStringLiteral("SELECT Password, ustatus FROM login WHERE Initial = 'SYSTEM'"));
        // The typed password goes into the new row as a hash, and ustatus 1 is the same
        // administrator's status that BOSS has in makeShop.
        QVERIFY(kv::core::isPasswordHash(row.field(0).toString()));
        QCOMPARE(row.field(1).toInt(), 1);

        // The row decides from now on: a new hash in the settings is not taken.
        m_folder->setSetting(QStringLiteral("Master/System"), cheapHash(QStringLiteral("Other#1")));
        // The title has changed from the one seen before the row existed. That shows the row was
        // asked and the setting was not, although the setting's new hash would fit this password.
        QCOMPARE(login("Other#1").refusal.title, QStringLiteral("Invalid Password"));
        QVERIFY(login("Sys#42").accepted);
        QCOMPARE(systemRows(), 1);
    }

    // Shop staff press Enter after typing: in either box it runs the Login button.
    void enterInEitherBoxPressesLogin_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("refusal");
        // Enter in the name box with an empty password must bring the refusal that the Login
        // button gives. If Enter just moved the focus on, there would be no message.
        QTest::newRow("user name box, no password") << "txtUserName"
                                                    << ""
                                                    << "Please insert your user password.";
        QTest::newRow("password box, good password") << "txtPassword"
                                                     << "secret1"
                                                     << "";
    }
    void enterInEitherBoxPressesLogin()
    {
        QFETCH(QString, box);
        QFETCH(QString, password);
        QFETCH(QString, refusal);
        makeShop(QStringLiteral("2727"));
        kv::ui::ScriptedAnswerer answers;
        frmLogin *w = load();
        QVERIFY(w);
        w->txtUserName->setText(QStringLiteral("CLERK"));
        w->txtPassword->setText(password);
        // The box is looked up by the object name given in the row. Enter reaches the button
        // through the screen kit, so this relies on the installation in initTestCase.
        QTest::keyClick(w->findChild<QLineEdit *>(box), Qt::Key_Return);
        if (refusal.isEmpty()) {
            QVERIFY(answers.messages.empty());
            QCOMPARE(gCurrentUser, QStringLiteral("CLERK"));
            QVERIFY(openWindow<frmSplash>());
        } else {
            QCOMPARE(answers.messages.size(), size_t(1));
            QCOMPARE(answers.messages[0].text, refusal);
            QVERIFY(w->isVisible());
        }
    }

    void administratorSeesTheWelcomeThenTheSplash()
    {
        makeShop(QStringLiteral("2727"));
        kv::ui::ScriptedAnswerer answers;
        frmLogin *w = load();
        QVERIFY(w);
        w->txtUserName->setText(QStringLiteral("BOSS"));
        w->txtPassword->setText(QStringLiteral("Boss#9"));
        w->cmdOK->click();
        // The beep belongs to the administrator's road; the clerk's login above expects none.
        QCOMPARE(answers.beeps, 1);
        QCOMPARE(gUserStatus, std::int16_t(1));
        QVERIFY(!gShopConnection.isOpen()); // the login phase is over
        auto *welcome = openWindow<frmadmin_log_in>();
        QVERIFY(welcome);
        QCOMPARE(welcome->windowTitle(), QStringLiteral("Admin Login"));
        QVERIFY(welcome->isModal());
        QVERIFY(!openWindow<frmSplash>());
        // After 1.5 seconds the welcome gives way to the splash.
        QVERIFY(welcome->Timer1->isActive());
        QCOMPARE(welcome->Timer1->interval(), 1500);
        // The timer's handler is called by hand, so the test checks the step from welcome to
        // splash without waiting out the interval.
        welcome->Timer1_Timer();
        QVERIFY(openWindow<frmSplash>());
        QVERIFY(!openWindow<frmadmin_log_in>());
    }

    void keyOnTheWelcomeSkipsTheSplash()
    {
        makeShop(QStringLiteral("2727"));
        kv::ui::ScriptedAnswerer answers;
        frmLogin *w = load();
        w->txtUserName->setText(QStringLiteral("BOSS"));
        w->txtPassword->setText(QStringLiteral("Boss#9"));
        w->cmdOK->click();
        auto *welcome = openWindow<frmadmin_log_in>();
        QVERIFY(welcome);
        // A QPointer turns null when its object is destroyed, so it can be asked after the window
        // is gone; the plain pointer could not.
        QPointer<frmadmin_log_in> alive(welcome);
        QTest::keyClick(welcome, Qt::Key_Space);
        QVERIFY(!openWindow<frmadmin_log_in>());
        // Deferred deletions normally wait for the event loop, to which this test does not return
        // in between. Sending them by hand, with nullptr for all receivers, carries them out now,
        // so the next check sees the real end of the window and not just that it is hidden.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive); // gone with its timer: no splash can follow
        QVERIFY(!openWindow<frmSplash>());
    }

    void masterUserOpensTheSessionWhileTyping()
    {
        makeShop(QStringLiteral("2727"));
        kv::ui::ScriptedAnswerer answers;
        frmLogin *w = load();
        QVERIFY(w);
        // The typed letters go to the boxes, but the move of the focus can only be seen in an
        // active window.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->txtUserName->setFocus();
        QTest::keyClicks(w->txtUserName, QStringLiteral("ad"));
        // The focus moves on by itself and the box is in capitals.
        QCOMPARE(QApplication::focusWidget(), w->txtPassword);
        QCOMPARE(w->txtUserName->text(), QStringLiteral("AD"));
        // Typing only starts the pause; the check runs when it ends.
        QTest::keyClicks(w->txtPassword, QStringLiteral("mst-sess"));
        QVERIFY(w->tmrMasterCheck->isActive());
        QCOMPARE(w->tmrMasterCheck->interval(), 150);
        w->tmrMasterCheck_Timer();
        QVERIFY(!openWindow<frmSplash>());
        QTest::keyClicks(w->txtPassword, QStringLiteral("1"));
        // The password is now complete, but the check belongs to the end of the pause: until the
        // handler runs, nothing may open.
        QVERIFY(!openWindow<frmSplash>());
        w->tmrMasterCheck_Timer();
        QVERIFY(openWindow<frmSplash>());
        // Status 2 marks the master user, beside 0 for CLERK and 1 for BOSS. No row of the login
        // table is behind it, since makeShop stores no user AD.
        QCOMPARE(gUserStatus, std::int16_t(2));
        QCOMPARE(gCurrentUser, QStringLiteral("AD"));
        QVERIFY(answers.messages.empty());
    }

    void masterUserSecondPasswordOpensTheAdministrativeTool()
    {
        makeShop(QStringLiteral("2727"));
        kv::ui::ScriptedAnswerer answers;
        frmLogin *w = load();
        QVERIFY(w);
        w->txtUserName->setText(QStringLiteral("AD"));
        w->txtPassword->setText(QStringLiteral(kTool));
        // Login pressed within the pause: the master check runs first, not the user table.
        w->cmdOK->click();
        // On failure this prints the text of the message that came up, which would show that the
        // login fell through to the user table.
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        frmadmintool *tool = kv::ui::openedOne<frmadmintool>();
        QVERIFY(tool && tool->isVisible());
        QCOMPARE(tool->windowTitle(), QStringLiteral("Administrative Tool"));
        QVERIFY(!gShopConnection.isOpen()); // the tool runs without the shop connection
        QVERIFY(!openWindow<frmSplash>());
        QCOMPARE(gUserStatus, std::int16_t(2));
        QCOMPARE(gCurrentUser, QStringLiteral("AD"));
    }

    void masterRoads_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // The road is carried as an int, so the enum need not be made known to Qt's meta types for
        // the column.
        QTest::addColumn<int>("road");
        using R = kv::core::MasterRoad;
        QTest::newRow("session") << "AD" << kSession << int(R::Session);
        QTest::newRow("admin tool") << "AD" << kTool << int(R::AdminTool);
        // masterRoad compares the name exactly. The login window still accepts "ad", because its
        // box turns the letters into capitals before the check sees them.
        QTest::newRow("small letters name") << "ad" << kSession << int(R::None);
        QTest::newRow("case of the password") << "AD"
                                              << "Mst-sess1" << int(R::None);
        QTest::newRow("another user") << "BOSS" << kSession << int(R::None);
        // The tool password without its last character: the whole password must match, not just
        // its beginning.
        QTest::newRow("prefix") << "AD"
                                << "Mst@tool" << int(R::None);
    }
    void masterRoads()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, road);
        QCOMPARE(int(kv::core::masterRoad(user, password)), road);
    }

    void masterPasswordsLiveInTheSettingsAsHashes()
    {
        // The shipped settings hold the two master passwords as hashes only.
        QSettings shipped(QStringLiteral(KELVORA_SOURCE_DIR)
                              + QStringLiteral("/resources/program/Help/Kelvora.ini"),
                          QSettings::IniFormat);
        for (const char *key : {"Master/Session", "Master/AdminTool"})
            QVERIFY2(kv::core::isPasswordHash(shipped.value(QLatin1String(key)).toString()), key);
        // No unused secret is shipped.
        QVERIFY(!shipped.childGroups().contains(QStringLiteral("FileDatabase")));
        QVERIFY(shipped.value(QStringLiteral("Master/Session"))
                != shipped.value(QStringLiteral("Master/AdminTool")));
        // Another hash in the settings changes the road.
        m_folder->setSetting(QStringLiteral("Master/Session"),
                             cheapHash(QStringLiteral("n3wpass")));
        QCOMPARE(kv::core::masterRoad(QStringLiteral("AD"), QStringLiteral("n3wpass")),
                 kv::core::MasterRoad::Session);
        QCOMPARE(kv::core::masterRoad(QStringLiteral("AD"), QStringLiteral(kSession)),
                 kv::core::MasterRoad::None);
    }

    void passwordHashes()
    {
        // The program's own hashes take the full count of iterations.
        m_cheapHashes.reset();
        const QString full = kv::core::hashPassword(QStringLiteral("pässwort"));
        QVERIFY(full.startsWith(QStringLiteral("pbkdf2-sha256$600000$")));
        // Starts as true so that the call has to write false itself. The flag tells whether the
        // stored text was a plain password.
        bool plain = true;
        QVERIFY(kv::core::verifyPassword(full, QStringLiteral("pässwort"), &plain));
        QVERIFY(!plain);

        // The same password hashed twice: the texts differ by their salts, yet each verifies. The
        // "ä" also shows that letters beyond ASCII count, as "passwort" is refused below.
        const QString a = cheapHash(QStringLiteral("pässwort"));
        const QString b = cheapHash(QStringLiteral("pässwort"));
        QVERIFY(a != b); // salted
        QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$2$")));
        QVERIFY(kv::core::verifyPassword(a, QStringLiteral("pässwort"), &plain));
        QVERIFY(!kv::core::verifyPassword(a, QStringLiteral("passwort")));
        QVERIFY(!kv::core::verifyPassword(a + QStringLiteral("x"), QStringLiteral("pässwort")));
        // Stored text without the hash form is compared as a plain password, exactly and with
        // regard to case, and the flag reports it.
        QVERIFY(kv::core::verifyPassword(QStringLiteral("old"), QStringLiteral("old"), &plain));
        QVERIFY(plain);
        QVERIFY(!kv::core::verifyPassword(QStringLiteral("old"), QStringLiteral("OLD")));
        // Text that begins like a hash but is malformed is not taken as a plain password. The very
        // same text is given as the password here and is still refused.
        QVERIFY(!kv::core::verifyPassword(QStringLiteral("pbkdf2-sha256$x$y"),
                                          QStringLiteral("pbkdf2-sha256$x$y")));

        // Tests may have new hashes made cheaply; every hash still verifies by its own count,
        // and the program's count comes back when the tests are done.
        QString cheap;
        {
            // Lowers the count to 3 for this block. Inside it a hash with 3 iterations is up to
            // date, and the full hash still verifies by the 600000 written in its own text.
            const kv::core::CheapPasswordHashes few(3);
            cheap = kv::core::hashPassword(QStringLiteral("pässwort"));
            QVERIFY(cheap.startsWith(QStringLiteral("pbkdf2-sha256$3$")));
            QVERIFY(!kv::core::needsRehash(cheap));
            QVERIFY(kv::core::verifyPassword(full, QStringLiteral("pässwort")));
        }
        // The end of the block brought the program's count back. The cheap hash still verifies
        // with its 3 iterations, but measured against 600000 it is now due for renewal.
        QCOMPARE(kv::core::hashIterations(), 600000);
        QVERIFY(kv::core::verifyPassword(cheap, QStringLiteral("pässwort")));
        QVERIFY(!kv::core::verifyPassword(cheap, QStringLiteral("passwort")));
        QVERIFY(kv::core::needsRehash(cheap));
    }

    void windowRegionFollowsThePicture()
    {
        // W = the corner colour (cut away), B = shape. The white inside the shape is cut
        // away too: colours compare exactly.
        const char *rows[] = {"WWBBW", "WBWBB", "BBBBB"};
        QImage img(5, 3, QImage::Format_RGB32);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                img.setPixel(x, y, rows[y][x] == 'W' ? qRgb(255, 255, 255) : qRgb(10, 20, 30));
        // This pixel is a B in the rows, so the loop below expects it inside the region. It
        // differs from the corner colour by one step of blue; a comparison with any tolerance
        // would cut it away.
        img.setPixel(4, 2, qRgb(255, 255, 254)); // almost white is shape
        const QRegion r = kv::ui::make_window_region(img);
        // Checks all 15 points both ways: in the first row, WWBBW, x 2 and 3 must be inside and x
        // 0, 1 and 4 outside. The white at x 2 of the second row is enclosed by shape and must be
        // outside too.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(r.contains(QPoint(x, y)), rows[y][x] == 'B');
        // The box spans the whole picture although its upper corners are cut, because the bottom
        // row reaches from x 0 to x 4.
        QCOMPARE(r.boundingRect(), QRect(0, 0, 5, 3));
        // A null image has no corner pixel to take the colour from; the answer is an empty region.
        QVERIFY(kv::ui::make_window_region(QImage()).isEmpty());
    }

    void loginWindowLayout()
    {
        frmLogin w;
        QCOMPARE(w.size(), QSize(299, 200));
        QCOMPARE(w.windowTitle(), QStringLiteral("Login"));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        // The lengths bound the other tests' data as well: names of up to 8 and passwords of up to
        // 10 characters arrive whole through these boxes.
        QCOMPARE(w.txtUserName->maxLength(), 8);
        QCOMPARE(w.txtPassword->maxLength(), 10);
        QCOMPARE(w.txtPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(w.cmdOK->text(), QStringLiteral("&Login"));
        QCOMPARE(w.cmdCancel->text(), QStringLiteral("&Cancel"));
    }

    // The window's look comes without style sheets (which would put the whole window through
    // Qt's style sheet machinery at start): light captions, buttons in their own colours that
    // light up under the mouse and when pressed, with their outline.
    void loginWindowColours_data()
    {
        // The four rows are all the combinations of the two states. The last one settles the
        // order: pressed wins over under the mouse.
        QTest::addColumn<bool>("underMouse");
        QTest::addColumn<bool>("down");
        QTest::addColumn<QColor>("face");
        QTest::newRow("plain") << false << false << QColor(0xd8, 0xdc, 0xe6);
        QTest::newRow("under the mouse") << true << false << QColor(0xf3, 0xc9, 0x69);
        QTest::newRow("pressed") << false << true << QColor(0xe0, 0xa9, 0x3a);
        QTest::newRow("pressed under the mouse") << true << true << QColor(0xe0, 0xa9, 0x3a);
    }

    void loginWindowColours()
    {
        QFETCH(bool, underMouse);
        QFETCH(bool, down);
        QFETCH(QColor, face);
        frmLogin w;
        QVERIFY(w.styleSheet().isEmpty());
        for (const QWidget *c : w.findChildren<QWidget *>())
            QVERIFY2(c->styleSheet().isEmpty(), qPrintable(c->objectName()));
        // Labels without text have no caption colour to check and are skipped. The count of 2
        // afterwards makes sure that the loop did check the captions and did not pass by finding
        // none.
        int captions = 0;
        for (const QLabel *l : w.findChildren<QLabel *>()) {
            if (l->text().isEmpty())
                continue;
            ++captions;
            QCOMPARE(l->palette().color(QPalette::WindowText), QColor(0xf8, 0xf8, 0xe8));
        }
        QCOMPARE(captions, 2);
        for (QPushButton *b : {w.cmdOK, w.cmdCancel}) {
            // Both states are set directly on the button, so the test needs neither a real mouse
            // pointer nor a shown window; grab() then draws the button in that state.
            b->setAttribute(Qt::WA_UnderMouse, underMouse);
            b->setDown(down);
            const QImage drawn = b->grab().toImage();
            // The point (4, 4) lies inside the outline and shows the face; the middle of the top
            // row, below, lies on the outline, whose colour stays the same in all four states.
            QCOMPARE(drawn.pixelColor(4, 4), face);
            QCOMPARE(drawn.pixelColor(drawn.width() / 2, 0), QColor(0x34, 0x40, 0x5a));
        }
    }
};

// Makes a main with a QApplication, which the widgets here need, and runs the private slots as
// tests. The include after it brings in the moc output, which is needed because the Q_OBJECT class
// is declared in this source file and not in a header.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
