// Closing the main session: the question, the exit backup and the Print Screen block.

#include "support/cleanslate.h"
#include "support/fixture.h"

#include "core/opendatabase.h"
#include "core/runningcopy.h"
#include "core/session.h"
#include "core/shell/frmlogin_rules.h"
#include "core/shell/shutdown.h"
#include "core/shopprofile.h"
#include "platform/ui/windowshape.h"

#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using kv::ui::Answer;

// Counts the Print Screen and A keys that reach it.
class KeyCounter : public QWidget
{
public:
    int presses = 0;
    int releases = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override { presses += counted(e); }
    void keyReleaseEvent(QKeyEvent *e) override { releases += counted(e); }

private:
    static int counted(QKeyEvent *e) { return e->key() == Qt::Key_Print || e->key() == Qt::Key_A; }
};

class TestShutdown : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ProgramFolder> m_folder;

    // The main session of a file database, with this computer's settings row.
    void session(int userStatus, bool withSettingsRow = true)
    {
        zunik_OpenDatabase();
        if (withSettingsRow)
            gShopConnection.exec(QStringLiteral("INSERT INTO MSysDV (Toolvar, backupdrive) "
                                                "VALUES (?, ?)"),
                                 {QStringLiteral("1"), QStringLiteral("D:")});
        gShopConnection.exec(QStringLiteral("INSERT INTO ProductGroup (Initial, GroupName) "
                                            "VALUES (?, ?)"),
                             {QStringLiteral("S"), QStringLiteral("Shirts")});
        gUserStatus = std::int16_t(userStatus);
    }

    QString backupFile(const QString &name) const
    {
        return m_folder->file(QStringLiteral("Backup/Kelvora/") + name);
    }

    static QStringList groupsIn(const QString &file)
    {
        kv::db::Database db;
        kv::db::ConnectionSpec spec;
        spec.database = file;
        if (!db.open(spec))
            return {QStringLiteral("cannot open")};
        QStringList out;
        for (auto rs = db.query(QStringLiteral("SELECT GroupName FROM ProductGroup ORDER BY 1"));
             !rs.eof();
             rs.moveNext())
            out << rs.field(0).toString();
        return out;
    }

    // A head-office connection that is open (any database will do for closing it).
    void openHeadOffice()
    {
        kv::db::ConnectionSpec spec;
        spec.database = m_folder->file(QStringLiteral("ho.db"));
        spec.createIfMissing = true;
        QVERIFY(gHeadOfficeConnection.open(spec));
        gHeadOfficeOnline = true;
    }

private slots:
    void init()
    {
        kv::test::CleanSlate::clean();
        m_folder = std::make_unique<kv::test::ProgramFolder>();
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(21, 15, 30)));
    }
    void cleanup()
    {
        kv::core::removePrintScreenBlock();
        kv::test::CleanSlate::clean();
        m_folder.reset();
    }

    void noKeepsTheWindowOpen()
    {
        session(1);
        openHeadOffice();
        kv::core::installPrintScreenBlock();
        kv::ui::ScriptedAnswerer answers;
        answers.queue(Answer::No);
        QVERIFY(!kv::core::mainWindowQueryClose());
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.messages[0].text, QStringLiteral("Are you sure about to close now?"));
        QCOMPARE(answers.messages[0].icon, kv::ui::Icon::Question);
        QCOMPARE(answers.messages[0].buttons, kv::ui::Buttons::YesNo);
        QCOMPARE(answers.messages[0].title, kv::ui::programTitle());
        QVERIFY(gShopConnection.isOpen());
        QVERIFY(!gHeadOfficeConnection.isOpen()); // closed after either answer
        QCOMPARE(gKeyboardHook, std::intptr_t(0)); // the block is gone for the rest of the run
        QVERIFY(!QFile::exists(backupFile(QStringLiteral("Date_Time.txt"))));
    }

    void yesBacksUpAndCloses()
    {
        session(1);
        openHeadOffice();
        kv::ui::ScriptedAnswerer answers;
        answers.queue(Answer::Yes);
        QVERIFY(kv::core::mainWindowQueryClose());
        QCOMPARE(answers.messages.size(), size_t(1)); // the question only
        QVERIFY(!gShopConnection.isOpen());
        QVERIFY(!gHeadOfficeConnection.isOpen());
        QCOMPARE(groupsIn(backupFile(QStringLiteral("Kelvora.db"))), QStringList {"Shirts"});

        QFile stamp(backupFile(QStringLiteral("Date_Time.txt")));
        QVERIFY(stamp.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(stamp.readAll());
        const QLocale l = QLocale::system();
        QCOMPARE(text,
                 QStringLiteral("\"Date : ") + l.toString(QDate(2024, 5, 6), QLocale::LongFormat)
                     + QStringLiteral("\r\n Time : ")
                     + l.toString(QTime(21, 15, 30), QLocale::LongFormat)
                     + QStringLiteral("\r\n Email: ") + kv::core::contactEmail()
                     + QStringLiteral("\r\n") + kv::core::legalCopyright()
                     + QStringLiteral("\"\r\n"));
        QVERIFY(text.endsWith(QStringLiteral("\"\r\n")));
        QCOMPARE(text.count(QStringLiteral("\r\n")), 4);

        // The next close overwrites both files.
        session(0);
        gShopConnection.exec(QStringLiteral("INSERT INTO ProductGroup (Initial, GroupName) "
                                            "VALUES (?, ?)"),
                             {QStringLiteral("P"), QStringLiteral("Pants")});
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 7), QTime(20, 0)));
        answers.queue(Answer::Yes);
        QVERIFY(kv::core::mainWindowQueryClose());
        QCOMPARE(groupsIn(backupFile(QStringLiteral("Kelvora.db"))),
                 (QStringList {"Pants", "Shirts", "Shirts"}));
        QVERIFY(QDir(m_folder->file(QStringLiteral("Backup/Kelvora"))).entryList(QDir::Files).size()
                == 2);
    }

    void noBackup_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("settingsRow");
        QTest::newRow("master user") << 2 << true;
        QTest::newRow("no settings row") << 1 << false;
    }
    void noBackup()
    {
        QFETCH(int, status);
        QFETCH(bool, settingsRow);
        session(status, settingsRow);
        kv::ui::ScriptedAnswerer answers;
        answers.queue(Answer::Yes);
        QVERIFY(kv::core::mainWindowQueryClose());
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY(!gShopConnection.isOpen());
        QVERIFY(!QFile::exists(backupFile(QStringLiteral("Kelvora.db"))));
        QVERIFY(!QFile::exists(backupFile(QStringLiteral("Date_Time.txt"))));
    }

    void configuredFolderThatIsNotThereStillCloses()
    {
        m_folder->setSetting(QStringLiteral("Backup/Folder"),
                             m_folder->file(QStringLiteral("usb")));
        session(1);
        kv::ui::ScriptedAnswerer answers;
        answers.queue(Answer::Yes);
        QVERIFY(kv::core::mainWindowQueryClose());
        QCOMPARE(answers.messages.size(), size_t(2)); // the question, then why there is no backup
        QCOMPARE(answers.messages[1].icon, kv::ui::Icon::Exclamation);
        QVERIFY(!gShopConnection.isOpen());
        QVERIFY(!QDir(m_folder->file(QStringLiteral("usb"))).exists()); // the drive is not made

        // A configured folder that exists receives the backup in its own Kelvora folder.
        QDir().mkpath(m_folder->file(QStringLiteral("usb")));
        session(1);
        answers.queue(Answer::Yes);
        QVERIFY(kv::core::mainWindowQueryClose());
        QVERIFY(QFile::exists(m_folder->file(QStringLiteral("usb/Kelvora/Kelvora.db"))));
        QVERIFY(QFile::exists(m_folder->file(QStringLiteral("usb/Kelvora/Date_Time.txt"))));
    }

    void printScreenIsSwallowedWhileTheBlockIsUp()
    {
        KeyCounter w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const std::intptr_t hook = kv::core::korv_InstallKeyboardHook();
        QVERIFY(hook != 0);
        QCOMPARE(kv::core::korv_InstallKeyboardHook(), hook); // twice does nothing
        QCOMPARE(gKeyboardHook, hook);
        QTest::keyClick(&w, Qt::Key_Print);
        QTest::keyClick(&w, Qt::Key_Print, Qt::AltModifier);
        QCOMPARE(w.presses, 0);
        QCOMPARE(w.releases, 0);
        QTest::keyClick(&w, Qt::Key_A);
        QCOMPARE(w.presses, 1);
        kv::core::korv_RemoveKeyboardHook();
        QCOMPARE(gKeyboardHook, std::intptr_t(0));
        QTest::keyClick(&w, Qt::Key_Print);
        QCOMPARE(w.presses, 2);
    }
};

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
