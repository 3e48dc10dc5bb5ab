// The first-run set-up: its checks in their order, the rows a save writes, and its roads out.

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/databases/refusewrites.h"
#include "support/shops/samplelists.h"

#include "core/deliveredlists.h"
#include "core/opendatabase.h"
#include "core/schemanotice.h"
#include "core/passwords.h"
#include "core/session.h"
#include "core/shell/frmlogin_rules.h"
#include "core/shell/frminitialization.h"
#include "core/shell/frminitialization_rules.h"
#include "core/shell/frmsplash.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programend.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using kv::ui::Icon;
using Field = kv::core::SetupRefusal::Field;

// QTest carries table cells by metatype, so the refusal's field type must be declared as one, at
// namespace scope and ahead of its first use, before checksInOrder_data can have a Field column
// and checksInOrder can fetch it.
Q_DECLARE_METATYPE(Field)

class TestSetup : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ProgramFolder> m_folder;
    // Counts how often the program was asked to end. init sets it back to 0 and installs the
    // handler that raises it, so a test reads only its own ends.
    int m_ends = 0;

    // Entries that pass every check of checkSetupEntries. A test that spoils one of them can
    // therefore lay the refusal at that one's door. The e-mail is left empty because it is the one
    // text entry that may be.
    static kv::core::SetupEntries valid()
    {
        kv::core::SetupEntries e;
        e.shopNumber = QStringLiteral("BR0042");
        e.initial = QStringLiteral("NG");
        e.shopName = QStringLiteral("Quarn - North Gate");
        e.openingAmount = QStringLiteral("1500");
        e.phone = QStringLiteral("01711");
        e.changeDays = QStringLiteral("7");
        e.mark = kv::core::registeredMark();
        e.email = QString();
        e.address = QStringLiteral("Road 1");
        e.openingDate = QDate(2024, 3, 1);
        e.systemPassword = QStringLiteral("Sys#42");
        e.systemConfirm = QStringLiteral("Sys#42");
        return e;
    }

    // Brings the window to the state in which it can be filled in: Form_Load is called by hand,
    // and Label7_Click reveals Frame2, which is hidden until then. The date offered depends on the
    // clock, so a test that wants another time must set it before calling this.
    frminitialization *open()
    {
        auto *w = new frminitialization;
        w->Form_Load();
        w->show();
        w->Label7_Click();
        return w;
    }

    // Looks a window up by its object name among the top-level widgets, so a test can ask whether
    // it is on screen without holding a pointer to it. A window that exists but is hidden counts
    // as absent, and nullptr is the answer then.
    static QWidget *visible(const char *objectName)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(objectName) && w->isVisible())
                return w;
        return nullptr;
    }

private slots:
    // QTest runs this before each test function, and before each row of a test with a data table,
    // so no row sees the database, clock or count another left behind.
    void init()
    {
        kv::test::CleanSlate::clean();
        m_folder = std::make_unique<kv::test::ProgramFolder>();
        m_ends = 0;
        // The handler only counts and returns, so the test process lives on after the program's
        // end was asked for and can go on checking the window.
        kv::setProgramEndHandler([this](int) { ++m_ends; });
        // 10:00 is past the 09:00 turn of the business day, so the opening date offered in these
        // tests is 6 May itself and not the day before.
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(10, 0)));
    }
    // Runs after a failed test too. The clean-up comes first, while the program folder is still
    // there, and only then is the folder given up.
    void cleanup()
    {
        kv::test::CleanSlate::clean();
        m_folder.reset();
    }

    // Each row replaces one entry of valid(), the one named by key, and gives the refusal
    // expected. An empty text means the entries must pass; the title, icon and field of such a row
    // are never compared. Apart from the shop number, which is Critical, a missing entry is
    // refused with Information and a wrong one with Exclamation.
    void checksInOrder_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::addColumn<Field>("field");
        // Some messages end in five blanks and others do not. The comparison is exact, so a row
        // must add them just where the message has them.
        const QString b = QStringLiteral("     ");
        // The value is two blanks, not an empty string: an entry of blanks alone counts as
        // missing.
        QTest::newRow("no shop number")
            << "shopNumber"
            << "  "
            << "You must enter a pre-defined  shop number." + b << "Shop Number"
            << int(Icon::Critical) << Field::ShopNumber;
        QTest::newRow("no initial") << "initial"
                                    << ""
                                    << "Please enter a shop initial." + b << "Shop Initial"
                                    << int(Icon::Information) << Field::Initial;
        QTest::newRow("no name") << "shopName"
                                 << " "
                                 << "Please enter a shop name." + b << "Shop Name"
                                 << int(Icon::Information) << Field::ShopName;
        // The hyphen stands at 3, a place the row "- at 3 passes" accepts, so it is the length of
        // 4 that is refused, and with its own message.
        QTest::newRow("4 characters with - at 3") << "shopName"
                                                  << "Ab-c"
                                                  << "Shop name too small." + b << "Shop Name"
                                                  << int(Icon::Exclamation) << Field::ShopName;
        // Seven characters are long enough, so here only the hyphen's place is at fault: its sole
        // hyphen is the second character.
        QTest::newRow("- only at 2") << "shopName"
                                     << "A-bcdef"
                                     << "Invalid shop name format." + b << "Shop Name"
                                     << int(Icon::Exclamation) << Field::ShopName;
        QTest::newRow("no -") << "shopName"
                              << "Abcdef"
                              << "Invalid shop name format." + b << "Shop Name"
                              << int(Icon::Exclamation) << Field::ShopName;
        QTest::newRow("- at 3 passes") << "shopName"
                                       << "Ab-cde"
                                       << ""
                                       << "" << 0 << Field::ShopName;
        QTest::newRow("no opening amount")
            << "openingAmount"
            << " "
            << "Please enter shop opening amount."
            << "Opening Amount" << int(Icon::Information) << Field::OpeningAmount;
        QTest::newRow("no phone") << "phone"
                                  << ""
                                  << "Please enter a shop phone number." + b << "Phone Number"
                                  << int(Icon::Information) << Field::Phone;
        QTest::newRow("no change days")
            << "changeDays"
            << ""
            << "Please enter number of change days."
            << "Change Days" << int(Icon::Information) << Field::ChangeDays;
        QTest::newRow("no mark") << "mark"
                                 << ""
                                 << "Please select a shop registation mark."
                                 << "Registation Mark" << int(Icon::Information) << Field::Mark;
        QTest::newRow("bad e-mail") << "email"
                                    << "shop@"
                                    << "Invalid E-mail Address"
                                    << "E-mail Address" << int(Icon::Exclamation) << Field::Email;
        QTest::newRow("good e-mail") << "email"
                                     << "shop@quarn.com"
                                     << ""
                                     << "" << 0 << Field::Email;
        // The address box takes several lines, so a line break followed by a blank must count as
        // empty too.
        QTest::newRow("no address") << "address"
                                    << "\n "
                                    << "Please enter your shop address." + b << "Shop Address"
                                    << int(Icon::Information) << Field::Address;
        // An address is taken whole up to the longest there is, and refused beyond it.
        QTest::newRow("e-mail of 38 characters")
            << "email" << "branch.dhanmondi@kelvora-retail.com.bd"
            << "" << "" << 0 << Field::Email;
        // 64 + 1 + 187 + 3 makes 255 characters, one more than the 254 the message allows.
        QTest::newRow("e-mail of 255 characters")
            << "email" << QString(64, QLatin1Char('a')) + "@" + QString(187, QLatin1Char('b')) + ".bd"
            << "The E-mail address may have at most 254 characters. Nothing was saved."
            << "E-mail Address" << int(Icon::Exclamation) << Field::Email;
        // SYSTEM's password: given, as the login takes it, typed twice alike.
        QTest::newRow("no SYSTEM password")
            << "systemPassword" << "  "
            << "Please enter a password for the user SYSTEM, who logs in with it after this first "
               "session."
            << "SYSTEM Password" << int(Icon::Information) << Field::SystemPassword;
        // The confirmation still holds Sys#42 and so differs as well. That the length is what gets
        // refused shows it is checked before the two passwords are compared.
        QTest::newRow("SYSTEM password of 3") << "systemPassword" << "Sy#"
            << "Password must be at least four charcter." << "SYSTEM Password"
            << int(Icon::Exclamation) << Field::SystemPassword;
        // Sys#4567890 has 11 characters, one over the limit. It is refused rather than cut to 10,
        // since a shortened password would not be the one the user typed.
        QTest::newRow("SYSTEM password of 11") << "systemPassword" << "Sys#4567890"
            << "The password may have at most 10 characters, as the login takes no more. Nothing "
               "was saved."
            << "SYSTEM Password" << int(Icon::Exclamation) << Field::SystemPassword;
        // Only the first letter differs in case from Sys#42, so the comparison must be
        // case-sensitive. The refusal points at the confirmation, not at the password.
        QTest::newRow("confirmation differs in case") << "systemConfirm" << "sys#42"
            << "Confirm password doesn't match with your password." << "Confirm Password"
            << int(Icon::Exclamation) << Field::SystemConfirm;
    }
    void checksInOrder()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, icon);
        QFETCH(Field, field);
        kv::core::SetupEntries e = valid();
        // boxes and names run in parallel: the pointer at an index leads to the entry in e that
        // the name at the same index stands for. A new text entry needs a line in both, in the
        // same place, and a higher bound in the loop below. The opening date is not among them,
        // being no string.
        QString *boxes[] = {&e.shopNumber,
                            &e.initial,
                            &e.shopName,
                            &e.openingAmount,
                            &e.phone,
                            &e.changeDays,
                            &e.mark,
                            &e.email,
                            &e.address,
                            &e.systemPassword,
                            &e.systemConfirm};
        const char *names[] = {"shopNumber",
                               "initial",
                               "shopName",
                               "openingAmount",
                               "phone",
                               "changeDays",
                               "mark",
                               "email",
                               "address",
                               "systemPassword",
                               "systemConfirm"};
        // A key that matches no name leaves the entries valid. A row expecting a refusal then
        // fails, but one expecting a pass would still pass, so keys must be spelt exactly as in
        // names.
        for (int i = 0; i < 11; ++i)
            if (key == QLatin1String(names[i]))
                *boxes[i] = value;
        const auto refusal = kv::core::checkSetupEntries(e);
        QCOMPARE(refusal.has_value(), !text.isEmpty());
        // A row that should pass is finished here; an empty optional must not be dereferenced by
        // the comparisons below.
        if (!refusal)
            return;
        QCOMPARE(refusal->text, text);
        QCOMPARE(refusal->title, title);
        QCOMPARE(int(refusal->icon), icon);
        QCOMPARE(refusal->field, field);
    }

    // Change days, mark, address and passwords are left empty as well, yet the message is about
    // the phone: the checks stop at the first entry that fails, in their order.
    void refusalTrimsAndKeepsTheEntries()
    {
        kv::ui::ScriptedAnswerer answers;
        frminitialization *w = open();
        w->txtlincencenumber->setText(QStringLiteral("br1"));
        w->txtshopinitial->setText(QStringLiteral("ng"));
        w->txtshopname->setText(QStringLiteral("Quarn - North"));
        w->txtopening_amount->setText(QStringLiteral("100"));
        w->txtphone->setText(QStringLiteral("   "));
        w->btnshopsave->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please enter a shop phone number.     "));
        // The three blanks typed are gone from the box, so the entries are trimmed in the window
        // itself even when the save is refused.
        QCOMPARE(w->txtphone->text(), QString());
        QCOMPARE(w->txtopening_amount->text(), QStringLiteral("100"));
        QVERIFY(w->isVisible());
        QVERIFY(gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM AppConfigure")).toInt()
                == 0);
    }

    void saveWritesTheProfileAndGoesOnToTheSplash()
    {
        kv::ui::ScriptedAnswerer answers;
        frminitialization *w = open();
        QCOMPARE(w->dtpstartdate->date(), QDate(2024, 5, 6)); // today
        // The number, initial, name and address are put in with the wrong case on purpose; the
        // rows read back below must hold them put right.
        w->txtlincencenumber->setText(QStringLiteral("br0042"));
        w->txtshopinitial->setText(QStringLiteral("ng"));
        w->txtshopname->setText(QStringLiteral("QUARN - NORTH-GATE"));
        w->txtopening_amount->setText(QStringLiteral("1500"));
        w->txtphone->setText(QStringLiteral("01711"));
        w->txtchangedate->setText(QStringLiteral("7"));
        // The second mark in the list is the trademark, which the profile's field 3 must hold
        // below.
        w->cmbmark->setCurrentIndex(1);
        w->txtaddress->setPlainText(QStringLiteral("ROAD 1\nDHAKA"));
        w->dtpstartdate->setDate(QDate(2024, 5, 1));
        w->chkduplicate->setChecked(true);
        w->txtsystempassword->setText(QStringLiteral("Sys#42"));
        w->txtsystemconfirm->setText(QStringLiteral("Sys#42"));
        w->btnshopsave->click();
        // A save that succeeds says nothing. If a message did come, its text is printed as the
        // reason for the failure.
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));

        // After the set-up the session is already SYSTEM's, with status 1, without passing through
        // the login window.
        QCOMPARE(gCurrentUser, QStringLiteral("SYSTEM"));
        QCOMPARE(gUserStatus, std::int16_t(1));
        QCOMPARE(gShopNameParts.value(0).trimmed(), QStringLiteral("Quarn"));
        QVERIFY(!visible("frminitialization"));
        QVERIFY(visible("frmSplash")); // which opened the main session's connection

        // The profile is read by column position, so these checks rest on the order of
        // AppConfigure's columns as well as on their values.
        const auto profile = gShopConnection.query(QStringLiteral("SELECT * FROM AppConfigure"));
        QCOMPARE(profile.recordCount(), 1);
        QCOMPARE(profile.field(0).toString(), QStringLiteral("BR0042"));
        // A hyphen does not begin a new word: NORTH-GATE becomes North-gate, while the word after
        // a blank gets its capital.
        QCOMPARE(profile.field(1).toString(), QStringLiteral("Quarn - North-gate"));
        QCOMPARE(profile.field(2).toString(), QStringLiteral("01711"));
        QCOMPARE(profile.field(3).toString(), kv::core::trademarkMark());
        QCOMPARE(profile.field(4).toString(), QStringLiteral("Road 1\nDhaka"));
        QVERIFY(profile.field(5).isNull()); // no e-mail
        QCOMPARE(profile.field(6).toString(), QStringLiteral("NG"));
        QCOMPARE(profile.field(7).toDate(), QDate(2024, 5, 1));
        QCOMPARE(profile.field(9).toDouble(), 0.0);
        QCOMPARE(profile.field(11).toString(), QStringLiteral("0"));
        QCOMPARE(profile.field(12).toInt(), 0);

        // This row is there before the save, which changes it in place. Hence one record still,
        // and a head office initial that the save leaves alone.
        const auto sys = gShopConnection.query(QStringLiteral("SELECT * FROM sysinfo"));
        QCOMPARE(sys.recordCount(), 1);
        QCOMPARE(sys.field(QStringLiteral("OpeningBalance")).toDouble(), 1500.0);
        QCOMPARE(sys.field(QStringLiteral("ReturnAmount")).toInt(), 1);
        QCOMPARE(sys.field(QStringLiteral("ChangeDate")).toInt(), 7);
        QCOMPARE(sys.field(QStringLiteral("hoInitial")).toString(), QStringLiteral("HO")); // kept

        // The account book starts with one row: the opening amount of 1500 stands in both of the
        // first two columns, and the row is dated by the date chosen, not by today, 6 May.
        const auto book = gShopConnection.query(QStringLiteral("SELECT * FROM AccountRecord"));
        QCOMPARE(book.recordCount(), 1);
        QCOMPARE(book.field(0).toDouble(), 1500.0);
        QCOMPARE(book.field(1).toDouble(), 1500.0);
        QCOMPARE(book.field(2).toDate(), QDate(2024, 5, 1)); // the opening date
        QCOMPARE(book.field(3).toDouble(), 0.0);
        QCOMPARE(book.field(4).toDouble(), 0.0);

        const auto dv = gShopConnection.query(QStringLiteral("SELECT * FROM MSysDV"));
        QCOMPARE(dv.recordCount(), 1);
        QCOMPARE(dv.field(QStringLiteral("backupdrive")).toString(), QStringLiteral("D:"));
        QVERIFY(dv.field(QStringLiteral("Toolvar")).toString() != QLatin1String("0"));

        // SYSTEM is a user of its own, an administrator, who logs in with the password given.
        const auto users = gShopConnection.query(QStringLiteral("SELECT * FROM login"));
        QCOMPARE(users.recordCount(), 1);
        QCOMPARE(users.field(1).toString(), QStringLiteral("SYSTEM"));
        // The login row must hold a hash, never the password as typed.
        QVERIFY(kv::core::isPasswordHash(users.field(2).toString()));
        QCOMPARE(users.field(3).toInt(), 1);
        QVERIFY(kv::core::checkLogin(gShopConnection, QStringLiteral("SYSTEM"),
                                     QStringLiteral("Sys#42"))
                    .accepted);
        // The same password in another case must fail. Without this, a login that accepted
        // anything would satisfy the check above.
        QVERIFY(!kv::core::checkLogin(gShopConnection, QStringLiteral("SYSTEM"),
                                      QStringLiteral("sys#42"))
                     .accepted);
    }

    // The opening date offered is the day the shop's windows date their work by: up to 09:00
    // the day before, so a sale made before nine on the opening morning is the opening day's.
    void openingDateIsTheBusinessDay_data()
    {
        QTest::addColumn<QTime>("at");
        QTest::addColumn<QDate>("offered");
        QTest::newRow("08:00") << QTime(8, 0) << QDate(2024, 5, 5);
        // 09:00 sharp still belongs to the day before, so on 6 May it offers 5 May; 09:01 is the
        // first minute that offers the 6th.
        QTest::newRow("09:00") << QTime(9, 0) << QDate(2024, 5, 5);
        QTest::newRow("09:01") << QTime(9, 1) << QDate(2024, 5, 6);
    }
    void openingDateIsTheBusinessDay()
    {
        QFETCH(QTime, at);
        QFETCH(QDate, offered);
        // Replaces the 10:00 set by init, and must come before open(), which is when the window
        // takes its date.
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 6), at));
        frminitialization *w = open();
        QCOMPARE(w->dtpstartdate->date(), offered);
        delete w;
    }

    // The initial completes the employee codes typed as digits: with employees delivered,
    // an initial that begins none of their codes is refused, naming their codes; without
    // employees yet, any initial passes.
    void initialMustBeTheEmployeesPrefix()
    {
        kv::ui::ScriptedAnswerer answers;
        frminitialization *w = open();
        QCOMPARE(w->lblinitialhint->text(),
                 QStringLiteral("Initial: also the prefix of\nthe employees' codes"));
        // No refusal, because EmployeeInfo is still empty: there are no codes the initial could
        // disagree with.
        QVERIFY(!kv::core::checkEmployeePrefix(gShopConnection, QStringLiteral("NG")));
        // The codes go in out of order, with DH0002 first. The message must still name DH0001 and
        // DH0002, so its examples are the lowest two codes and not the first two inserted.
        for (const char *code : {"DH0002", "DH0001", "DH0003"})
            gShopConnection.exec(QStringLiteral("INSERT INTO EmployeeInfo (emp_code, emp_name, "
                                                "Status) VALUES (?, 'Rahim', '1')"),
                                 {QLatin1String(code)});
        const QString said = QStringLiteral(
            "No employee delivered with the shop has a code that begins with the initial NG "
            "(their codes are like DH0001 and DH0002). The initial must be the prefix the head "
            "office gives this shop's employee codes: Employee Advance and Penalty complete a code "
            "typed as digits with it.");
        // The initial is given in small letters here and for dh below: the message shows it as NG,
        // and dh matches the DH codes, so case plays no part in this check.
        const auto refusal = kv::core::checkEmployeePrefix(gShopConnection, QStringLiteral("ng"));
        QVERIFY(refusal);
        QCOMPARE(refusal->text, said);
        QCOMPARE(refusal->field, Field::Initial);
        QVERIFY(!kv::core::checkEmployeePrefix(gShopConnection, QStringLiteral("dh")));

        // Through the window: refused with the focus on the initial, nothing saved.
        const kv::core::SetupEntries e = valid();
        w->txtlincencenumber->setText(e.shopNumber);
        w->txtshopinitial->setText(e.initial);
        w->txtshopname->setText(e.shopName);
        w->txtopening_amount->setText(e.openingAmount);
        w->txtphone->setText(e.phone);
        w->txtchangedate->setText(e.changeDays);
        w->cmbmark->setCurrentIndex(0);
        w->txtaddress->setPlainText(e.address);
        w->txtsystempassword->setText(e.systemPassword);
        w->txtsystemconfirm->setText(e.systemConfirm);
        w->btnshopsave->click();
        QCOMPARE(answers.lastText(), said);
        QCOMPARE(answers.last()->title, QStringLiteral("Shop Initial"));
        QVERIFY(w->isVisible());
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM AppConfigure")).toInt(), 0);
        // Only the initial is changed, in the same window, so the second save also shows that the
        // refusal kept the other entries.
        w->txtshopinitial->setText(QStringLiteral("DH"));
        w->btnshopsave->click();
        // The one message is the earlier refusal; the second save added none.
        QCOMPARE(int(answers.messages.size()), 1);
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT Sinitial FROM AppConfigure")).toString(),
                 QStringLiteral("DH"));
    }

    // The first start's loading of the head office's lists is shown: the notice names the file
    // it reads and its rows over a bar of how much of the file is read; the tables' steps show
    // no bar.
    void listsLoadUnderABar()
    {
        const QString lists = m_folder->file(QStringLiteral("Help/Delivered"));
        QVERIFY(kv::test::copySampleLists(lists));
        kv::core::SchemaNotice notice;
        QString error;
        kv::core::DeliveredLoad load;
        QVERIFY2(kv::core::createFileDatabase(m_folder->file(QStringLiteral("Kelvora.db")), error,
                                              lists, &load, notice.observer()),
                 qPrintable(error));
        QVERIFY(load.refused.empty());
        // The notice keeps the last text it showed, so after the load it still names the last file
        // read and its row count.
        QCOMPARE(notice.shown(), QStringLiteral("Loading the head office's lists into the new shop "
                                                "database: Product.csv, 4 rows so far. Please wait."));
        // 1000 is the full bar: the file was read to its end.
        QCOMPARE(notice.bar(), 1000);
        // A table step is reported by hand after the lists, while the bar is still full, so this
        // proves that the bar is taken away again. The notice answers -1 when it has none.
        notice.observer()(kv::core::SchemaProgress {false, 0, 1, 2});
        QVERIFY(notice.shown().startsWith(QStringLiteral("Making the shop database ready")));
        QCOMPARE(notice.bar(), -1);
    }

    // The save must be all or nothing. Writes to login are refused, the last row it writes, so the
    // rows before it have already been written and must be undone when the error is thrown.
    void aFailedSaveWritesNothing()
    {
        zunik_OpenDatabase();
        kv::test::refuseWrites(gShopConnection, QStringLiteral("login")); // the last row fails
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, kv::core::saveSetup(gShopConnection, valid()));
        for (const char *table : {"AppConfigure", "AccountRecord", "MSysDV"})
            QCOMPARE(
                gShopConnection
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
                    .toInt(),
                0);
        // The row in sysinfo exists before the save, so counting rows would prove nothing. Its
        // ChangeDate must still be 0 and not the 7 of valid().
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT ChangeDate FROM sysinfo")).toInt(),
                 0);
    }

    void amountsTakeDigitsOnly()
    {
        frminitialization *w = open();
        w->activateWindow();
        // Key presses and the focus widget are dependable only in an active window, so the test
        // waits for that before it types.
        QVERIFY(QTest::qWaitForWindowActive(w));
        for (QLineEdit *box : {w->txtopening_amount, w->txtchangedate}) {
            box->setFocus();
            // The slash is the character just before 0 in the character table, so it would catch a
            // digit check that is off by one at the lower end.
            QTest::keyClicks(box, QStringLiteral("1a/2"));
            QCOMPARE(box->text(), QStringLiteral("12"));
            // A key that is refused must not move the focus on either.
            QCOMPARE(QApplication::focusWidget(), box);
        }
        // With digits only, these lengths cap the opening amount at 999999 and the change days at
        // 99.
        QCOMPARE(w->txtopening_amount->maxLength(), 6);
        QCOMPARE(w->txtchangedate->maxLength(), 2);
    }

    void casingWhenTheBoxesAreLeft()
    {
        frminitialization *w = open();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->txtlincencenumber->setFocus();
        QTest::keyClicks(w->txtlincencenumber, QStringLiteral("br7"));
        // Moving the focus on is what makes the previous box put its text right, so each box is
        // left before its text is compared. The two blanks before mall must survive the casing.
        w->txtshopname->setFocus();
        QTest::keyClicks(w->txtshopname, QStringLiteral("NORTH-GATE  mall"));
        w->txtphone->setFocus();
        QCOMPARE(w->txtlincencenumber->text(), QStringLiteral("BR7"));
        QCOMPARE(w->txtshopname->text(), QStringLiteral("North-gate  Mall"));
    }

    void clearAllKeepsMarkDateAndDuplicate()
    {
        frminitialization *w = open();
        w->txtlincencenumber->setText(QStringLiteral("X"));
        w->txtaddress->setPlainText(QStringLiteral("Y"));
        w->txtchangedate->setText(QStringLiteral("3"));
        // Each kept entry is first given a value of its own: index 0 where a new window has -1,
        // and a January date where 6 May is offered. A reset to the start values would therefore
        // be noticed.
        w->cmbmark->setCurrentIndex(0);
        w->dtpstartdate->setDate(QDate(2024, 1, 2));
        w->chkduplicate->setChecked(true);
        w->btnallclear->click();
        QVERIFY(w->txtlincencenumber->text().isEmpty());
        QVERIFY(w->txtaddress->toPlainText().isEmpty());
        QVERIFY(w->txtchangedate->text().isEmpty());
        QCOMPARE(w->cmbmark->currentIndex(), 0);
        QCOMPARE(w->dtpstartdate->date(), QDate(2024, 1, 2));
        QVERIFY(w->chkduplicate->isChecked());
    }

    void cancelAndAnyOtherCloseEndTheProgram()
    {
        frminitialization *w = open();
        QVERIFY(!w->Frame2->isHidden());
        // The handler itself: the end this test's handler throws must not unwind through Qt's
        // button code, which does not clean up after exceptions.
        QVERIFY_THROWS_EXCEPTION(kv::ProgramEnded, w->btncancel_Click());
        QCOMPARE(m_ends, 1);
        // The same window can be closed after the cancel because the handler did not really end
        // the process. The count going from 1 to 2 shows that closing is a road out of its own.
        w->close(); // the close box: no splash without a profile
        QCOMPARE(m_ends, 2);
        QVERIFY(!visible("frmSplash"));
    }

    // Each caption reads whole: as wide as its text, clear of every box, inside the frame.
    void captionsReadWhole()
    {
        frminitialization w;
        // The children's geometry is relative to Frame2, so the frame is taken from 0,0 and not
        // from its place in the window.
        const QRect frame(QPoint(0, 0), w.Frame2->size());
        const QList<QLabel *> labels = w.Frame2->findChildren<QLabel *>();
        // Guards the loops below, which would pass without checking anything if no labels were
        // found.
        QVERIFY(labels.size() >= 10);
        QList<QWidget *> boxes;
        // Direct children only: the inner parts of a combo box or date box have positions relative
        // to that box, which would mean nothing against the frame.
        for (QWidget *c : w.Frame2->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QLabel *>(c)) {
                boxes << c;
                QVERIFY2(frame.contains(c->geometry()), qPrintable(c->objectName()));
            }
        for (QLabel *l : labels) {
            QVERIFY2(l->width() >= l->sizeHint().width(), qPrintable(l->text()));
            for (QWidget *b : boxes)
                QVERIFY2(!l->geometry().intersects(b->geometry()),
                         qPrintable(l->text() + QStringLiteral(" / ") + b->objectName()));
        }
    }

    // The state straight from the constructor, without Form_Load: the entry frame is hidden and no
    // mark is chosen (-1), so the user has to pick one before a save can pass.
    void windowBeforeClickHere()
    {
        frminitialization w;
        QCOMPARE(w.windowTitle(), QStringLiteral(" ApplicationInitialization"));
        QCOMPARE(w.size(), QSize(488, 306));
        QVERIFY(w.Frame2->isHidden());
        QCOMPARE(w.Label7->text(), QStringLiteral("click here"));
        QCOMPARE(w.cmbmark->count(), 2);
        QCOMPARE(w.cmbmark->currentIndex(), -1);
        QCOMPARE(w.btnshopsave->text(), QStringLiteral("&Save"));
        QCOMPARE(w.btnallclear->text(), QStringLiteral("Clear &All"));
        QCOMPARE(w.btncancel->text(), QStringLiteral("&Cancel"));
    }
};

// With the widgets module in use, this builds a main that creates a QApplication and runs the
// private slots. The moc include after it is needed because the Q_OBJECT class is declared in this
// source and not in a header.
QTEST_MAIN(TestSetup)
#include "tst_setup.moc"
