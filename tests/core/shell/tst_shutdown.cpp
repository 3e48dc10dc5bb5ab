// Closing the main session: the question, the exit backup and the Print Screen block.

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"

#include "core/opendatabase.h"
#include "core/runningcopy.h"
#include "core/session.h"
#include "core/shell/frmlogin_rules.h"
#include "core/shell/shutdown.h"
#include "core/shopprofile.h"
#include "platform/ui/windowshape.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/privatefiles.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <cstdio>

#include <sys/stat.h>

using kv::ui::Answer;

// Counts the Print Screen and A keys that reach it.
class KeyCounter : public QWidget
{
public:
    // Both counts rise only for events delivered to the widget; a key that an event filter
    // consumes leaves them as they were.
    int presses = 0;
    int releases = 0;

protected:
    void keyPressEvent(QKeyEvent *e) override { presses += counted(e); }
    void keyReleaseEvent(QKeyEvent *e) override { releases += counted(e); }

private:
    // The result is added to the counts as 1 or 0. The A key is the control: it shows that the
    // block lets other keys through.
    static int counted(QKeyEvent *e) { return e->key() == Qt::Key_Print || e->key() == Qt::Key_A; }
};

// Runs the real close and backup code on a database in a temporary program folder. Each test opens
// its own session, scripted answers stand in for the clerk, and the results are read back from the
// backup files and the global session state.
class TestShutdown : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ProgramFolder> m_folder;

    // The main session of a file database, with this computer's settings row.
    void session(int userStatus, bool withSettingsRow = true)
    {
        // Can be called again after a close has shut the connection. The database file stays in
        // the folder, so each further call adds another "Shirts" row to those already there.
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
        // The place used when no backup folder is configured; the test that sets Backup/Folder
        // builds its paths itself.
        return m_folder->file(QStringLiteral("Backup/Kelvora/") + name);
    }

    // Lists the groups with their duplicates, so a test can see how many sessions went into the
    // copy. A file that does not open yields a text in place of the groups, which then shows up in
    // the failed comparison.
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

    // What a backup holds, read without changing anything in it: the groups, or why not.
    static QStringList groupsInBackup(const QString &file)
    {
        kv::db::Database db;
        kv::db::ConnectionSpec spec;
        spec.database = file;
        // Read-only, so the check cannot repair or alter the file it is judging.
        spec.readOnly = true;
        if (!db.open(spec))
            return {QStringLiteral("cannot open: ") + db.errorText()};
        try {
            // SQLite answers "ok" for a sound database; other text describes the damage and is
            // returned in place of the groups.
            const QString check = db.scalar(QStringLiteral("PRAGMA quick_check")).toString();
            if (check != QLatin1String("ok"))
                return {check};
            QStringList out;
            // DISTINCT folds the thousands of equal rows of the kill test into a single "Shirts".
            for (auto rs = db.query(QStringLiteral("SELECT DISTINCT GroupName FROM ProductGroup "
                                                   "ORDER BY 1"));
                 !rs.eof();
                 rs.moveNext())
                out << rs.field(0).toString();
            return out;
        } catch (const kv::db::DbError &e) {
            return {e.text()};
        }
    }

    // Returns the permission bits alone, without the file type. The -1 for a path that cannot be
    // examined equals no real mode, so the comparison fails.
    static int modeOf(const QString &path)
    {
        // The word struct is needed because the function stat hides the type of the same name; the
        // empty braces set the fields to zero.
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        return int(st.st_mode & 0777);
    }

    // A head-office connection that is open (any database will do for closing it).
    void openHeadOffice()
    {
        kv::db::ConnectionSpec spec;
        spec.database = m_folder->file(QStringLiteral("ho.db"));
        spec.createIfMissing = true;
        // A failed QVERIFY leaves only this helper, before the online flag is set; the calling
        // test goes on.
        QVERIFY(gHeadOfficeConnection.open(spec));
        gHeadOfficeOnline = true;
    }

private slots:
    void init()
    {
        kv::test::CleanSlate::clean();
        m_folder = std::make_unique<kv::test::ProgramFolder>();
        // The clock stands still so that the date and time in the stamp file can be compared
        // exactly.
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(21, 15, 30)));
    }
    void cleanup()
    {
        // A test that fails halfway returns before its own removal, so the block is taken down
        // here for the next one.
        kv::core::removePrintScreenBlock();
        kv::test::CleanSlate::clean();
        m_folder.reset();
    }

    // The backup drive is this computer's (else the first row's by name): "d:" the backup
    // folder, another letter the volume the drive list shows under it.
    void backupDriveOfThisComputer()
    {
        session(1); // a row without a computer name, "D:"
        gShopConnection.exec(QStringLiteral("INSERT INTO MSysDV (Toolvar, backupdrive, ComputerName) "
                                            "VALUES (?, ?, ?)"),
                             {QStringLiteral("1"), QStringLiteral("z:"), QStringLiteral("TILL1")});
        QString error;
        // TILL1 has a row of its own, and its drive z: is missing, so the backup is refused. TILL2
        // has none and falls back on the first row, whose D: is the backup folder.
        gComputerName = QStringLiteral("TILL1");
        QVERIFY(!kv::core::restore_backup(&error));
        QCOMPARE(error, QStringLiteral("The backup drive z: is not there."));
        // The refused backup must not have written its stamp either.
        QVERIFY(!QFileInfo::exists(backupFile(QStringLiteral("Date_Time.txt"))));
        gComputerName = QStringLiteral("TILL2");
        QVERIFY2(kv::core::restore_backup(&error), qPrintable(error));
        QVERIFY(QFileInfo::exists(backupFile(QStringLiteral("Date_Time.txt"))));

        using kv::drives::Volume;
        using kv::drives::VolumeKind;
        // Letters start at e: and follow the order of the list. The CD and the card, whose flag is
        // false, get none and leave no gap, so the USB volume after them becomes f: and not h:.
        const std::vector<Volume> volumes {
            {QStringLiteral("/mnt/data"), QStringLiteral("/dev/sda2"), VolumeKind::Fixed, true, QStringLiteral("DATA"), {}},
            {QStringLiteral("/media/cd"), QStringLiteral("/dev/sr0"), VolumeKind::CdRom, true, QStringLiteral("CD"), {}},
            {QStringLiteral("/media/card"), QStringLiteral("/dev/sdb1"), VolumeKind::Removable, false, {}, {}},
            {QStringLiteral("/media/usb"), QStringLiteral("/dev/sdc1"), VolumeKind::Removable, true, QStringLiteral("USB"), {}}};
        QStringList drives;
        // The root of d: depends on the temporary folder, so a fixed word takes its place here and
        // the real path is compared separately below.
        for (const kv::core::BackupDrive &d : kv::core::backupDrives(volumes))
            drives << d.letter + QLatin1Char(' ') + (d.letter == QLatin1String("d:") ? QStringLiteral("folder") : d.root);
        QCOMPARE(drives, QStringList({"d: folder", "e: /mnt/data", "f: /media/usb"}));
        QCOMPARE(kv::core::backupDrives(volumes).front().root, kv::core::backupFolder());
    }

    void noKeepsTheWindowOpen()
    {
        session(1);
        openHeadOffice();
        kv::core::installPrintScreenBlock();
        // Takes the questions in place of real boxes: it gives the queued answers and keeps each
        // message for the checks that follow.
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
        // The stamp is missing, so answering No started no backup.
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
        // The copy is opened as a database of its own after the shop connection has closed, so the
        // rows must really be in the backup file.
        QCOMPARE(groupsIn(backupFile(QStringLiteral("Kelvora.db"))), QStringList {"Shirts"});

        QFile stamp(backupFile(QStringLiteral("Date_Time.txt")));
        QVERIFY(stamp.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(stamp.readAll());
        // The expected text is built with the system locale, so the comparison does not depend on
        // the language of the machine.
        const QLocale l = QLocale::system();
        QCOMPARE(text,
                 QStringLiteral("\"Date : ") + l.toString(QDate(2024, 5, 6), QLocale::LongFormat)
                     + QStringLiteral("\r\n Time : ")
                     + l.toString(QTime(21, 15, 30), QLocale::LongFormat)
                     + QStringLiteral("\r\n Email: ") + kv::core::contactEmail()
                     + QStringLiteral("\r\n") + kv::core::legalCopyright()
                     + QStringLiteral("\"\r\n"));
        // The closing quote and line end are the last thing in the file. The kill test relies on
        // this ending to recognise a stamp that was written to its end.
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
        // The shop database kept "Shirts" from the first session; the second added "Shirts" again
        // and then "Pants", which makes three rows in sorted order.
        QCOMPARE(groupsIn(backupFile(QStringLiteral("Kelvora.db"))),
                 (QStringList {"Pants", "Shirts", "Shirts"}));
        // Two files in all: the second close left neither an older copy nor a temporary file
        // behind.
        QVERIFY(QDir(m_folder->file(QStringLiteral("Backup/Kelvora"))).entryList(QDir::Files).size()
                == 2);
    }

    // Each row removes one condition for the backup: the first has the settings row but user
    // status 2, the second has status 1 but no settings row.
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
        // Only the question was asked; a backup that is not due is skipped without a message, and
        // the close goes through.
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY(!gShopConnection.isOpen());
        QVERIFY(!QFile::exists(backupFile(QStringLiteral("Kelvora.db"))));
        QVERIFY(!QFile::exists(backupFile(QStringLiteral("Date_Time.txt"))));
    }

    void configuredFolderThatIsNotThereStillCloses()
    {
        // The setting names a folder that does not exist yet, as with a drive that is not plugged
        // in.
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
        // With the folder in place the same setting works, and the files go into a Kelvora folder
        // that the backup makes inside it.
        QVERIFY(QFile::exists(m_folder->file(QStringLiteral("usb/Kelvora/Kelvora.db"))));
        QVERIFY(QFile::exists(m_folder->file(QStringLiteral("usb/Kelvora/Date_Time.txt"))));
    }

    // The exit backup killed at random points, again and again: the whole last backup is
    // always there under its own name, and each file is the shop account's only.
    void killedBackupAlwaysLeavesAWholeOne()
    {
        session(1);
        {
            // Enough rows that a copy takes a moment to write.
            kv::db::Transaction tx(gShopConnection);
            // One transaction holds all the inserts; without it SQLite would commit each of the
            // 3000 rows separately, which is far slower.
            for (int i = 0; i < 3000; ++i)
                gShopConnection.exec(QStringLiteral("INSERT INTO ProductGroup (Initial, "
                                                    "GroupName) VALUES (?, ?)"),
                                     {QString::number(i), QStringLiteral("Shirts")});
            tx.commit();
        }
        // Times one complete backup, which sets the scale for the kill delays. It also leaves a
        // whole backup in place, so a child killed before finishing its first one still has
        // something to preserve.
        QElapsedTimer oneCopy;
        oneCopy.start();
        QString error;
        QVERIFY2(kv::core::restore_backup(&error), qPrintable(error));
        // At least one millisecond, so the range for the random delay below cannot shrink to zero.
        const qint64 copyNs = std::max<qint64>(oneCopy.nsecsElapsed(), 1'000'000);
        // Closed before the children start, as each of them opens the same database file.
        gShopConnection.close();

        const QString db = backupFile(QStringLiteral("Kelvora.db"));
        const QString stamp = backupFile(QStringLiteral("Date_Time.txt"));
        // The seed is printed with a failure, so the sequence of random choices behind it is
        // known.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator rng(seed);
        int interrupted = 0;
        constexpr int kRuns = 30;
        for (int run = 0; run < kRuns; ++run) {
            QProcess child;
            // Starts this same test program again; main() recognises the switch and runs
            // backupChild() instead of the tests.
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--backup-child"), m_folder->path()});
            QVERIFY(child.waitForStarted(10000));
            // The child reports each finished backup; the kill lands after 0 to 2 of them
            // and a random part of the next one.
            const int finished = int(rng.bounded(3));
            QByteArray seen;
            // Counts the dots the child writes, one for each finished backup. The state check ends
            // the loop if the child stops by itself.
            while (seen.count('.') < finished && child.state() == QProcess::Running)
                if (child.waitForReadyRead(10000))
                    seen += child.readAllStandardOutput();
            QElapsedTimer spin;
            spin.start();
            // The delay covers up to two copies, drawn in microseconds and turned back into
            // nanoseconds. For a copy of 5,000,000 ns the bound is 10,000, so the wait is 0 to
            // 9,999 microseconds.
            const qint64 wait = qint64(rng.bounded(quint32(2 * copyNs / 1000))) * 1000;
            // Spins because a sleep may overrun by far more than the microsecond steps the delay
            // is drawn in.
            while (spin.nsecsElapsed() < wait) { }
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(10000));
            // A temporary file beside either target is taken as the sign of a kill during a
            // backup. The count is only reported at the end and decides nothing.
            if (QFile::exists(kv::files::temporaryFor(db))
                || QFile::exists(kv::files::temporaryFor(stamp)))
                ++interrupted;

            // Checked after every kill: the file under the final name must open, pass the SQLite
            // check and hold the expected group.
            const QStringList groups = groupsInBackup(db);
            QVERIFY2(groups == QStringList {QStringLiteral("Shirts")},
                     qPrintable(QStringLiteral("run %1 (seed %2): %3")
                                    .arg(run)
                                    .arg(seed)
                                    .arg(groups.join(QLatin1Char('|')))));
            QFile text(stamp);
            QVERIFY(text.open(QIODevice::ReadOnly));
            QVERIFY2(text.readAll().endsWith("\"\r\n"), qPrintable(QString::number(run)));
        }
        // The last number can be kRuns itself, because a run without a whole backup would have
        // ended the test in the loop.
        qInfo("%d of %d kills landed inside a backup; a whole backup was there after all %d",
              interrupted,
              kRuns,
              kRuns);

        // The next backup clears what an interrupted one left.
        session(1, false);
        // The session above adds no settings row, because the one from the start of the test is
        // still in the database and supplies the drive.
        QVERIFY2(kv::core::restore_backup(&error), qPrintable(error));
        // entryList() sorts by name, which gives the fixed order compared below; a leftover
        // temporary file would appear as an extra entry.
        const QStringList left
            = QDir(m_folder->file(QStringLiteral("Backup/Kelvora"))).entryList(QDir::Files);
        QCOMPARE(left,
                 (QStringList {QStringLiteral("Date_Time.txt"), QStringLiteral("Kelvora.db")}));

        // Files are readable and writable by their owner alone, and the folders can be entered by
        // the owner alone.
        QCOMPARE(modeOf(db), 0600);
        QCOMPARE(modeOf(stamp), 0600);
        QCOMPARE(modeOf(m_folder->file(QStringLiteral("Backup"))), 0700);
        QCOMPARE(modeOf(m_folder->file(QStringLiteral("Backup/Kelvora"))), 0700);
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
        // Each click sends a press and a release, so both counts show whether the block stops the
        // whole keystroke, with and without Alt.
        QTest::keyClick(&w, Qt::Key_Print);
        QTest::keyClick(&w, Qt::Key_Print, Qt::AltModifier);
        QCOMPARE(w.presses, 0);
        QCOMPARE(w.releases, 0);
        QTest::keyClick(&w, Qt::Key_A);
        QCOMPARE(w.presses, 1);
        kv::core::korv_RemoveKeyboardHook();
        QCOMPARE(gKeyboardHook, std::intptr_t(0));
        QTest::keyClick(&w, Qt::Key_Print);
        // One press came from the A key and one from this Print Screen, which gets through now
        // that the block is down.
        QCOMPARE(w.presses, 2);

        // A session started afresh forgets the hook's handle while the block stays up; the
        // next install must not stack a second filter that no removal reaches.
        kv::core::korv_InstallKeyboardHook();
        kv::core::resetSession();
        QVERIFY(kv::core::korv_InstallKeyboardHook() != 0);
        // One removal has to be enough. With a second filter still in place the next Print Screen
        // would be swallowed and the count would stay at 2.
        kv::core::korv_RemoveKeyboardHook();
        QTest::keyClick(&w, Qt::Key_Print);
        QCOMPARE(w.presses, 3);
    }
};

// The child of the kill test: exit backups of the program folder's database, one after
// the other, a dot on standard output after each, until it is killed.
static int backupChild(const QString &folder)
{
    // Points this process at the parent's folder, so its backups land where the test looks for
    // them.
    kv::setProgramFolder(folder);
    kv::db::ConnectionSpec spec;
    spec.database = QDir(folder).filePath(QStringLiteral("Kelvora.db"));
    // The spec does not ask for a missing database to be created, so the parent must have made it.
    // The exit codes 2 and 3 tell a failed open from a failed backup.
    if (!gShopConnection.open(spec))
        return 2;
    for (;;) {
        if (!kv::core::restore_backup())
            return 3;
        std::fputc('.', stdout);
        // Standard output to a pipe is buffered; without the flush the parent would not see the
        // dots as the backups finish.
        std::fflush(stdout);
    }
}

int main(int argc, char **argv)
{
    // Decided before the QApplication and Qt Test are set up: the child needs no windows, and the
    // switch never reaches the test runner's own argument handling.
    if (argc == 3 && qstrcmp(argv[1], "--backup-child") == 0) {
        QCoreApplication app(argc, argv);
        return backupChild(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestShutdown test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_shutdown.moc"
