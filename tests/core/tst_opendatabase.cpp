// Opening the shop database from the server file: which database, the failures that end the
// program, and the shared command after every reopening.

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/databases/fulldisk.h"
#include "support/databases/privatepg.h"
#include "support/shops/samplelists.h"

#include "core/opendatabase.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/shopserverfailure.h"

#include "platform/dialogs.h"
#include "platform/programend.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTest>

#include <functional>
#include <optional>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The rights of a plain user for this thread while it lives: root's power to read and write
// files and folders whatever their rights is set aside (it comes back afterwards).
class AsPlainUser
{
public:
    AsPlainUser()
    {
        if (::geteuid() != 0)
            return;
        m_header = {_LINUX_CAPABILITY_VERSION_3, 0};
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_dropped = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~AsPlainUser()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    AsPlainUser(const AsPlainUser &) = delete;
    AsPlainUser &operator=(const AsPlainUser &) = delete;

private:
    __user_cap_header_struct m_header {};
    __user_cap_data_struct m_saved[2] {};
    bool m_dropped = false;
};

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

// A shop database whose pages after the first few are spoilt.
void damageShopDatabase(const QString &path)
{
    QString error;
    QVERIFY2(kv::core::createFileDatabase(path, error), qPrintable(error));
    {
        kv::db::Database db;
        kv::db::ConnectionSpec spec;
        spec.database = path;
        QVERIFY(db.open(spec));
        kv::db::Transaction tx(db);
        for (int i = 0; i < 3000; ++i)
            db.exec(QStringLiteral("INSERT INTO ProductGroup (Initial, GroupName) VALUES (?, ?)"),
                    {QString::number(i), QStringLiteral("Shirts and trousers")});
        tx.commit();
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    QVERIFY(size > 8 * 4096);
    f.seek(size - 6 * 4096);
    f.write(QByteArray(4 * 4096, '\xA5'));
}

// What a run that ended without closing leaves: a journal holding its last writes.
void leaveUnfinishedWrites(const QString &path)
{
    const QString wal = path + QStringLiteral("-wal");
    const QString kept = wal + QStringLiteral(".kept");
    {
        kv::db::Database db;
        kv::db::ConnectionSpec spec;
        spec.database = path;
        QVERIFY(db.open(spec));
        db.query(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        db.exec(QStringLiteral("UPDATE sysinfo SET hoName = ?"), {QStringLiteral("Head")});
        QVERIFY(QFile::copy(wal, kept));
    }
    QFile::remove(wal);
    QVERIFY(QFile::rename(kept, wal));
    QVERIFY(kv::core::journalHoldsFrames(path));
}

// A shop database whose first page, where the list of its tables starts, is spoilt.
void damageFirstPage(const QString &path)
{
    QString error;
    QVERIFY2(kv::core::createFileDatabase(path, error), qPrintable(error));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    f.seek(100); // past the file's header
    f.write(QByteArray(4096 - 100, '\xA5'));
}

struct BadFile
{
    const char *name;
    std::function<void(const kv::test::ProgramFolder &)> make;
    const char *named; // the file the message names
    const char *says;
    bool fullDisk = false; // the program folder's disk is full once the file is made
};

// Only these are called damaged or not a shop database.
bool callsTheFileBad(const char *says)
{
    return qstrcmp(says, "is not a shop database") == 0 || qstrcmp(says, "is damaged") == 0;
}

const QString kDb = QStringLiteral("Kelvora.db");

// clang-format off
const std::vector<BadFile> &badFiles()
{
    static const std::vector<BadFile> rows = {
        {"empty database file",
         [](const auto &f) { QFile e(f.file(kDb)); e.open(QIODevice::WriteOnly); },
         "Kelvora.db", "is not a shop database"},
        {"another program's SQLite file",
         [](const auto &f) {
             kv::db::Database other;
             kv::db::ConnectionSpec s;
             s.database = f.file(kDb);
             s.createIfMissing = true;
             other.open(s);
             other.query(QStringLiteral("PRAGMA journal_mode=DELETE"));
             other.exec(QStringLiteral("CREATE TABLE notes (t TEXT)"));
         },
         "Kelvora.db", "is not a shop database"},
        {"damaged shop database after a run that did not end",
         [](const auto &f) {
             damageShopDatabase(f.file(kDb));
             leaveUnfinishedWrites(f.file(kDb));
         },
         "Kelvora.db", "is damaged"},
        {"damaged first page",
         [](const auto &f) { damageFirstPage(f.file(kDb)); },
         "Kelvora.db", "is damaged"},
        {"sound shop database on a full disk",
         [](const auto &f) { QString error; kv::core::createFileDatabase(f.file(kDb), error); },
         "Kelvora.db", "is full", true},
        {"unreadable database file",
         [](const auto &f) {
             QString error;
             kv::core::createFileDatabase(f.file(kDb), error);
             QFile::setPermissions(f.file(kDb), QFile::WriteOwner);
         },
         "Kelvora.db", "cannot be read"},
        {"read-only database file",
         [](const auto &f) {
             QString error;
             kv::core::createFileDatabase(f.file(kDb), error);
             QFile::setPermissions(f.file(kDb), QFile::ReadOwner | QFile::ReadGroup);
         },
         "Kelvora.db", "is read-only"},
        {"read-only program folder",
         [](const auto &f) {
             QString error;
             kv::core::createFileDatabase(f.file(kDb), error);
             QFile::setPermissions(f.path(), QFile::ReadOwner | QFile::ExeOwner);
         },
         "Kelvora.db", "is read-only"},
        {"server file of one huge line",
         [](const auto &f) { f.writeServerFile(QByteArray(1024 * 1024, 'a')); },
         "APPCONFIG.dat", "too large"},
        {"server name that is not a host name",
         [](const auto &f) { f.writeServerFile("shop srv;sslmode=disable " + QByteArray(5000, 'x')); },
         "APPCONFIG.dat", "is not a host name or address"},
    };
    return rows;
}
// clang-format on

// A port on 127.0.0.1 where nothing listens: the server machine is off.
int closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

// A login role on the test server, dropped when it goes: it may log in, and nothing more.
class PlainRole
{
public:
    explicit PlainRole(const kv::test::PgServer &server)
        : m_server(server)
    {
        kv::db::Database admin;
        if (admin.open(m_server.spec(QStringLiteral("postgres"))))
            admin.exec(QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE "
                                      "rolname = 'kvtill') THEN CREATE ROLE kvtill LOGIN; END IF; "
                                      "END $$"));
    }
    ~PlainRole()
    {
        kv::db::Database admin;
        try {
            if (admin.open(m_server.spec(QStringLiteral("postgres"))))
                admin.exec(QStringLiteral("DROP ROLE IF EXISTS kvtill"));
        } catch (const kv::db::DbError &e) {
            qWarning().noquote() << "the role kvtill stays:" << e.text();
        }
    }
    static QString name() { return QStringLiteral("kvtill"); }

private:
    kv::test::PgServer m_server;
};

// What a start against the server left in the database: its tables and extensions.
int madeIn(const kv::test::PgDatabase &pg)
{
    kv::db::Database db;
    if (!db.open(pg.spec()))
        return -1;
    return db.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM pg_tables WHERE schemaname = "
                                    "'public') + (SELECT COUNT(*) FROM pg_extension WHERE "
                                    "extname = 'citext')"))
        .toInt();
}

} // namespace

class TestOpenDatabase : public QObject
{
    Q_OBJECT

    int m_ends = 0;

    // Runs zunik_OpenDatabase; true when it ended the program.
    bool open()
    {
        try {
            zunik_OpenDatabase();
            return false;
        } catch (const kv::ProgramEnded &) {
            return true;
        }
    }

private slots:
    void init()
    {
        kv::test::CleanSlate::clean();
        m_ends = 0;
        kv::setProgramEndHandler([this](int) { ++m_ends; });
    }
    void cleanup() { kv::test::CleanSlate::clean(); }

    void serverFileLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name");
        QTest::newRow("no line keeps the name") << QByteArray() << QStringLiteral("KEPT");
        QTest::newRow("one line") << QByteArray("SRV1") << QStringLiteral("SRV1");
        QTest::newRow("last line wins") << QByteArray("SRV1\r\nSRV2\r\n") << QStringLiteral("SRV2");
        QTest::newRow("empty last line") << QByteArray("SRV1\r\n\r\n") << QString();
        QTest::newRow("blanks are kept") << QByteArray("SRV1\n  ") << QStringLiteral("  ");
        QTest::newRow("untrimmed") << QByteArray(" SRV3 \n") << QStringLiteral(" SRV3 ");
    }
    void serverFileLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        kv::test::ProgramFolder folder;
        folder.writeServerFile(content);
        QString got = QStringLiteral("KEPT"), error;
        QVERIFY(kv::core::readServerFile(
            folder.file(QStringLiteral("Help/APPCONFIG.dat")), got, error));
        QCOMPARE(got, name);
    }

    void emptyServerFileCreatesTheFileDatabase()
    {
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        // an empty last line selects the file database, whatever an earlier line names
        folder.writeServerFile("no-such-server.invalid\r\n\r\n");
        QVERIFY(!open());
        QVERIFY(gShopConnection.isOpen());
        QCOMPARE(gShopConnection.engine(), kv::db::Engine::Sqlite);
        QCOMPARE(gDateDelimiter, QStringLiteral("#"));
        QVERIFY(QFile::exists(folder.file(QStringLiteral("Kelvora.db"))));
        QVERIFY(answers.messages.empty());
        QCOMPARE(gNotReadyMessage,
                 QStringLiteral("This feature is under constriction.To get this feature contract "
                                "your software vendor."));
        QCOMPARE(gHeadOfficeUrl, QStringLiteral("http:///"));
        QCOMPARE(gShopConnection.query(QStringLiteral("PRAGMA journal_mode")).field(0).toString(),
                 QStringLiteral("wal"));
        QCOMPARE(gShopConnection.query(QStringLiteral("PRAGMA synchronous")).field(0).toInt(), 2);
        // password hashes and the shop's money: the shop's account only, journal files too
        gShopConnection.exec(QStringLiteral("UPDATE sysinfo SET ChangeDate = ChangeDate"));
        const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        for (const char *suffix : {"", "-wal", "-shm"}) {
            const QString path = folder.file(QStringLiteral("Kelvora.db") + QLatin1String(suffix));
            QVERIFY2(QFile::exists(path), qPrintable(path));
            QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), ownerOnly);
        }

        // the shared command works after every reopening
        for (int phase = 0; phase < 3; ++phase) {
            gShopCommand.execute(QStringLiteral("INSERT INTO Designation VALUES (?, ?)"),
                                 {phase, QStringLiteral("Salesman")});
            gShopConnection.close();
            QVERIFY(!open());
        }
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM Designation")).toInt(),
                 3);
    }

    // The head office's lists beside the program are in a new shop database from its first
    // start (the file's and a new server database's alike); a refused file is told once, by
    // its line and column, and the start goes on. A later start fills a list still empty
    // whose file is there then.
    void deliveredListsAtTheFirstAndALaterStart_data() { kv::test::engineRowsOnly(); }
    void deliveredListsAtTheFirstAndALaterStart()
    {
        KV_FETCH_ENGINE();
        kv::test::ProgramFolder folder;
        std::unique_ptr<kv::test::PgDatabase> pg;
        if (engine == kv::test::EngineUnderTest::Postgres) {
            pg = std::make_unique<kv::test::PgDatabase>();
            QVERIFY2(pg->ok(), qPrintable(pg->error()));
            pg->writeSettings(folder, QStringLiteral("ShopServer"));
            folder.writeServerFile(pg->server().host.toUtf8());
        }
        const QString lists = folder.file(QStringLiteral("Help/Delivered"));
        QVERIFY(kv::test::copySampleLists(lists));
        {
            QFile bad(lists + QStringLiteral("/Shop.csv"));
            QVERIFY(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
            bad.write("Slicensesno,Sname\nS1,Pintrov-gulshan\nS1,Pintrov-uttara\n");
        }
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(!open());
        QVERIFY(gShopConnection.isOpen());
        QCOMPARE(int(answers.messages.size()), 1);
        QCOMPARE(answers.last()->title, QStringLiteral("Delivered Lists"));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Exclamation);
        QVERIFY2(answers.lastText().contains(QDir::toNativeSeparators(lists + QStringLiteral("/Shop.csv"))
                                             + QStringLiteral(", line 3, column 1 (Slicensesno): "
                                                              "\"S1\" is already on line 2")),
                 qPrintable(answers.lastText()));
        const auto rows = [](const char *table) {
            return gShopConnection
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
                .toInt();
        };
        QCOMPARE(rows("Shop"), 0);
        QCOMPARE(rows("customer_info"), 3);
        QCOMPARE(rows("ProductGroup"), 4);

        // Opened again in the same run (the set-up, the splash): not told again.
        gShopConnection.close();
        QVERIFY(!open());
        QCOMPARE(int(answers.messages.size()), 1);

        // Corrected, and the program started anew: the list still empty is filled, the others
        // are left as they are.
        QVERIFY(QFile::remove(lists + QStringLiteral("/Shop.csv")));
        QVERIFY(QFile::copy(kv::test::sampleListsFolder() + QStringLiteral("/Shop.csv"),
                            lists + QStringLiteral("/Shop.csv")));
        gShopConnection.exec(QStringLiteral("DELETE FROM market WHERE market_code = 'M03'"));
        gShopConnection.close();
        kv::core::forgetDeliveredListsLooked();
        QVERIFY(!open());
        QCOMPARE(int(answers.messages.size()), 1);
        QCOMPARE(rows("Shop"), 3);
        QCOMPARE(rows("market"), 2);
    }

    // A new shop whose delivered employees' codes do not begin with the chain code (none was
    // delivered: the new database's "HO") is told so once, at its first start, with the file
    // that brings the chain code; the start goes on.
    void chainCodeToldOnceAtTheFirstStart()
    {
        kv::test::ProgramFolder folder;
        const QString lists = folder.file(QStringLiteral("Help/Delivered"));
        QVERIFY(QDir().mkpath(lists));
        {
            QFile employees(lists + QStringLiteral("/EmployeeInfo.csv"));
            QVERIFY(employees.open(QIODevice::WriteOnly));
            employees.write("emp_code,emp_name\nQZ0001,Shirin\nQZ0003,Kamal\n");
        }
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(!open());
        QCOMPARE(int(answers.messages.size()), 1);
        QCOMPARE(answers.last()->title, QStringLiteral("Delivered Lists"));
        QVERIFY2(answers.lastText().contains(QStringLiteral("do not begin with the chain code HO: "
                                                            "QZ0001, QZ0003")),
                 qPrintable(answers.lastText()));
        QVERIFY(answers.lastText().contains(QStringLiteral("sysinfo.csv")));
        gShopConnection.close();
        QVERIFY(!open());
        gShopConnection.close();
        kv::core::forgetDeliveredListsLooked();
        QVERIFY(!open());
        QCOMPARE(int(answers.messages.size()), 1);
    }

    // A wrong chain code the head office delivered is corrected by its sysinfo.csv put in
    // Help/Delivered/: the next start takes it and tells the code and name before and after,
    // once; the employees' cards are no longer told.
    void correctedChainCodeToldAtTheNextStart()
    {
        kv::test::ProgramFolder folder;
        const QString lists = folder.file(QStringLiteral("Help/Delivered"));
        QVERIFY(QDir().mkpath(lists));
        const auto deliver = [&](const QString &file, const QByteArray &content) {
            QFile f(lists + QLatin1Char('/') + file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        };
        deliver(QStringLiteral("EmployeeInfo.csv"), "emp_code,emp_name\nQZ0001,Shirin\n");
        deliver(QStringLiteral("sysinfo.csv"), "hoName,hoInitial\nQuarn HO,ma\n");
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(!open());
        QCOMPARE(int(answers.messages.size()), 1);
        QVERIFY(answers.lastText().contains(QStringLiteral("ask the head office which is right")));

        deliver(QStringLiteral("sysinfo.csv"), "hoName,hoInitial\nQuarn Head Office,QZ\n");
        gShopConnection.close();
        kv::core::forgetDeliveredListsLooked();
        QVERIFY(!open());
        QCOMPARE(int(answers.messages.size()), 2);
        QCOMPARE(answers.last()->title, QStringLiteral("Delivered Lists"));
        QVERIFY2(answers.lastText().contains(QStringLiteral(
                     "Chain code: \"ma\", now \"QZ\"\nHead office's name: \"Quarn HO\", now "
                     "\"Quarn Head Office\"")),
                 qPrintable(answers.lastText()));
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT hoInitial FROM sysinfo")).toString(),
                 QStringLiteral("QZ"));

        // The same file at the next start: nothing to tell.
        gShopConnection.close();
        kv::core::forgetDeliveredListsLooked();
        QVERIFY(!open());
        QCOMPARE(int(answers.messages.size()), 2);
    }

    void failuresShowTheirTextAndEndTheProgram()
    {
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;

        // missing server file
        QFile::remove(folder.file(QStringLiteral("Help/APPCONFIG.dat")));
        QVERIFY(open());
        QCOMPARE(m_ends, 1);
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        QVERIFY2(answers.lastText().contains(QLatin1String("APPCONFIG.dat")),
                 qPrintable(answers.lastText()));
        QVERIFY(!gShopConnection.isOpen());

        // a file that is not a shop database
        folder.writeServerFile({});
        {
            QFile junk(folder.file(QStringLiteral("Kelvora.db")));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write(QByteArray(4096, 'x'));
        }
        QVERIFY(open());
        QCOMPARE(m_ends, 2);
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        QVERIFY(!gShopConnection.isOpen());

        // a SQLite file of something else
        QFile::remove(folder.file(QStringLiteral("Kelvora.db")));
        {
            kv::db::Database other;
            kv::db::ConnectionSpec s;
            s.database = folder.file(QStringLiteral("Kelvora.db"));
            s.createIfMissing = true;
            QVERIFY(other.open(s));
            other.exec(QStringLiteral("CREATE TABLE notes (t TEXT)"));
        }
        QVERIFY(open());
        QVERIFY(answers.lastText().contains(QLatin1String("not a shop database")));
    }

    // A file the program cannot use gets one message naming it, the program ends, and
    // nothing in the file has changed.
    void badFilesAreRefusedUntouched_data()
    {
        QTest::addColumn<int>("row");
        for (size_t i = 0; i < badFiles().size(); ++i)
            QTest::newRow(badFiles()[i].name) << int(i);
    }
    void badFilesAreRefusedUntouched()
    {
        QFETCH(int, row);
        const BadFile &bad = badFiles()[size_t(row)];
        kv::test::ProgramFolder folder;
        bad.make(folder);
        std::optional<kv::test::FullDisk> disk;
        if (bad.fullDisk) {
            disk.emplace(folder.path(), 8 * 1024 * 1024);
            KV_REQUIRE_FULL_DISK(*disk);
            disk->fill();
        }
        const QStringList before = QDir(folder.path()).entryList(QDir::Files);
        const QByteArray content = contentOf(folder.file(kDb));
        kv::ui::ScriptedAnswerer answers;
        {
            AsPlainUser plain;
            QVERIFY(open());
        }
        QFile::setPermissions(folder.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(m_ends, 1);
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        const QString text = answers.lastText();
        QVERIFY2(text.contains(QLatin1String(bad.named)) && text.contains(QLatin1String(bad.says)),
                 qPrintable(text));
        QCOMPARE(text.contains(QLatin1String("not a shop database")) || text.contains(QLatin1String("damaged")),
                 callsTheFileBad(bad.says));
        // Only a file the exit copy can stand in for sends to it and to the restore steps.
        QCOMPARE(text.contains(QLatin1String("Backup/Kelvora/"))
                     && text.contains(QLatin1String("\"Backup and moving\"")),
                 callsTheFileBad(bad.says));
        QVERIFY2(text.size() < 400, qPrintable(text.left(400)));
        QVERIFY(!gShopConnection.isOpen());
        QCOMPARE(contentOf(folder.file(kDb)), content);
        QStringList after = QDir(folder.path()).entryList(QDir::Files);
        after.removeAll(kDb + QStringLiteral("-shm")); // a reader's shared index, nothing written
        if (!before.contains(kDb + QStringLiteral("-wal")) && QFileInfo(folder.file(kDb + QStringLiteral("-wal"))).size() == 0)
            after.removeAll(kDb + QStringLiteral("-wal")); // the journal a reader opens, empty
        QCOMPARE(after, before);
    }

    // The shop's file is looked at on the program's own connection before that connection
    // changes anything: a shop file found in another journal mode (a copy made elsewhere) is
    // set to the write-ahead log once found to be the shop's, another program's file is not.
    void onlyTheShopsFileTakesTheJournal()
    {
        kv::test::ProgramFolder folder;
        QString error;
        QVERIFY2(kv::core::createFileDatabase(folder.file(kDb), error), qPrintable(error));
        const auto journalMode = [&] {
            kv::db::Database db;
            kv::db::ConnectionSpec spec;
            spec.database = folder.file(kDb);
            spec.readOnly = true;
            return db.open(spec) ? db.scalar(QStringLiteral("PRAGMA journal_mode")).toString()
                                 : QString();
        };
        {
            kv::db::Database db;
            kv::db::ConnectionSpec spec;
            spec.database = folder.file(kDb);
            QVERIFY(db.openToLook(spec));
            db.query(QStringLiteral("PRAGMA journal_mode=DELETE"));
            QCOMPARE(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                     QStringLiteral("delete"));
        }
        QCOMPARE(journalMode(), QStringLiteral("delete"));
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(!open());
        QVERIFY(answers.messages.empty());
        QCOMPARE(gShopConnection.scalar(QStringLiteral("PRAGMA journal_mode")).toString(),
                 QStringLiteral("wal"));
        gShopConnection.close();
        QCOMPARE(journalMode(), QStringLiteral("wal"));
    }

    // A journal left empty, or holding its header only, kept no writes: the start skips the
    // page check (the spoilt pages at the end of this file go unnoticed until they are read).
    void emptyJournalSkipsThePageCheck_data()
    {
        QTest::addColumn<QByteArray>("journal");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("header only") << QByteArray(32, '\0');
    }
    void emptyJournalSkipsThePageCheck()
    {
        QFETCH(QByteArray, journal);
        kv::test::ProgramFolder folder;
        damageShopDatabase(folder.file(kDb));
        {
            QFile wal(folder.file(kDb + QStringLiteral("-wal")));
            QVERIFY(wal.open(QIODevice::WriteOnly));
            wal.write(journal);
        }
        QVERIFY(!kv::core::journalHoldsFrames(folder.file(kDb)));
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(!open());
        QVERIFY(answers.messages.empty());
        QVERIFY(gShopConnection.isOpen());
    }

    // At the login the page check after an unclean end runs while the window opens: a sound
    // file is open at once and the check ends on its own; a damaged one is told once the
    // check has read it, the program ends, and neither the file nor its journal has changed.
    void pageCheckWhileTheLoginOpens()
    {
        {
            kv::test::ProgramFolder folder;
            QString error;
            QVERIFY2(kv::core::createFileDatabase(folder.file(kDb), error), qPrintable(error));
            leaveUnfinishedWrites(folder.file(kDb));
            kv::ui::ScriptedAnswerer answers;
            kv::core::openShopDatabase(true);
            QVERIFY(gShopConnection.isOpen());
            QTRY_VERIFY(!kv::core::pageCheckRunning());
            kv::core::awaitPageCheck();
            QVERIFY(answers.messages.empty());
            QCOMPARE(m_ends, 0);
            gShopConnection.close();
        }
        kv::test::ProgramFolder folder;
        damageShopDatabase(folder.file(kDb));
        leaveUnfinishedWrites(folder.file(kDb));
        const QByteArray content = contentOf(folder.file(kDb));
        const QByteArray journal = contentOf(folder.file(kDb + QStringLiteral("-wal")));
        kv::ui::ScriptedAnswerer answers;
        kv::core::openShopDatabase(true);
        QVERIFY(gShopConnection.isOpen());
        QVERIFY(answers.messages.empty());
        bool ended = false;
        try {
            kv::core::awaitPageCheck();
        } catch (const kv::ProgramEnded &) {
            ended = true;
        }
        QVERIFY(ended);
        QCOMPARE(m_ends, 1);
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY2(answers.lastText().contains(QLatin1String("is damaged")), qPrintable(answers.lastText()));
        QVERIFY(!gShopConnection.isOpen());
        QCOMPARE(contentOf(folder.file(kDb)), content);
        QCOMPARE(contentOf(folder.file(kDb + QStringLiteral("-wal"))), journal);
    }

    void serverNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        // clang-format off
        const std::pair<const char *, bool> rows[] = {
            {"SHOPSRV", true}, {"db-1.shop.example", true}, {"shop_srv", true},
            {"192.168.10.4", true}, {"::1", true}, {"fe80::1%eth0", true},
            {"", false}, {" SRV3 ", false}, {"a b", false}, {"host;sslmode=disable", false},
            {"-lead.example", false}, {"two..dots", false}, {"host/path", false},
        };
        // clang-format on
        for (const auto &[name, ok] : rows)
            QTest::newRow(*name ? name : "(empty)") << QString::fromLatin1(name) << ok;
        QTest::newRow("254 characters") << QString(254, QLatin1Char('a')) << false;
    }
    void serverNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        QCOMPARE(kv::core::isServerName(name), accepted);
    }

    void lastLineNamesTheServer()
    {
        KV_REQUIRE_PG();
        kv::test::PgDatabase pg;
        QVERIFY2(pg.ok(), qPrintable(pg.error()));
        kv::test::ProgramFolder folder;
        pg.writeSettings(folder, QStringLiteral("ShopServer"));
        folder.writeServerFile("no-such-server.invalid\r\n" + pg.server().host.toUtf8() + "\r\n");
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(!open());
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        QCOMPARE(gShopConnection.engine(), kv::db::Engine::Postgres);
        QCOMPARE(gServerName, pg.server().host);
        QCOMPARE(gDateDelimiter, QStringLiteral("'"));
        QVERIFY(kv::core::isShopDatabase(gShopConnection)); // a new server database is set up
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Kelvora.db"))));
        gShopCommand.execute(QStringLiteral("INSERT INTO Designation VALUES (?, ?)"),
                             {QStringLiteral("1"), QStringLiteral("Manager")});
        gShopConnection.close();
        QVERIFY(!open());
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM Designation")).toInt(),
                 1);
        gShopConnection.close();

        // a last line of blanks tries a server of that name and fails (not a host name)
        folder.writeServerFile(pg.server().host.toUtf8() + "\r\n   ");
        QVERIFY(open());
        QCOMPARE(gServerName, QStringLiteral("   "));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        QVERIFY(!answers.lastText().isEmpty());
    }

    // A server shop that cannot be opened or set up is told in the program's words, naming
    // what to check; the engine's words come last as Details; the program ends and leaves
    // nothing half made in the database.
    void serverFailuresAreToldInTheProgramsWords_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("says");
        // clang-format off
        QTest::newRow("server down") << "down"
            << QStringList {"cannot be reached", "switched on", "Help/APPCONFIG.dat", "[ShopServer] Port"};
        QTest::newRow("login refused") << "no role"
            << QStringList {"refused the login kvnosuchrole", "[ShopServer]", "Shop server"};
        QTest::newRow("database missing") << "no database"
            << QStringList {"does not exist on the server", "[ShopServer] Database", "Shop server"};
        QTest::newRow("login without the right to set it up") << "plain role"
            << QStringList {"The login kvtill may not set up", "nothing was made", "OWNER TO", "Shop server"};
        QTest::newRow("citext there, tables refused") << "plain role, citext"
            << QStringList {"The login kvtill may not set up", "nothing was made", "Shop server"};
        QTest::newRow("owner sets it up") << "owner" << QStringList {};
        // clang-format on
    }
    void serverFailuresAreToldInTheProgramsWords()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, says);
        KV_REQUIRE_PG();
        PlainRole role(kv::test::PgServer::fromEnvironment());
        kv::test::PgDatabase pg; // dropped before the role
        QVERIFY2(pg.ok(), qPrintable(pg.error()));
        kv::test::ProgramFolder folder;
        pg.writeSettings(folder, QStringLiteral("ShopServer"));
        folder.writeServerFile(pg.server().host.toUtf8() + "\r\n");
        kv::db::Database admin;
        QVERIFY(admin.open(pg.spec()));
        if (setup == QLatin1String("down"))
            folder.setSetting(QStringLiteral("ShopServer/Port"), closedPort());
        else if (setup == QLatin1String("no role"))
            folder.setSetting(QStringLiteral("ShopServer/Login"), QStringLiteral("kvnosuchrole"));
        else if (setup == QLatin1String("no database"))
            folder.setSetting(QStringLiteral("ShopServer/Database"), pg.name() + QStringLiteral("_gone"));
        if (setup.startsWith(QLatin1String("plain role")) || setup == QLatin1String("owner"))
            folder.setSetting(QStringLiteral("ShopServer/Login"), PlainRole::name());
        if (setup.endsWith(QLatin1String("citext")))
            admin.exec(QStringLiteral("CREATE EXTENSION citext"));
        if (setup == QLatin1String("owner"))
            admin.exec(QStringLiteral("ALTER DATABASE %1 OWNER TO kvtill").arg(pg.name()));
        const int before = madeIn(pg);
        admin.close();

        kv::ui::ScriptedAnswerer answers;
        const bool ended = open();
        if (says.isEmpty()) {
            QVERIFY2(!ended, qPrintable(answers.lastText()));
            QVERIFY(kv::core::isShopDatabase(gShopConnection));
            gShopConnection.close();
            return;
        }
        QVERIFY(ended);
        QCOMPARE(m_ends, 1);
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        const QString text = answers.lastText();
        for (const QString &words : says)
            QVERIFY2(text.contains(words), qPrintable(text));
        // the engine's words only last, as Details, on one line
        const qsizetype details = text.indexOf(QLatin1String("\n\nDetails: "));
        QVERIFY2(details > 0, qPrintable(text));
        QVERIFY2(!text.left(details).contains(QLatin1String("FATAL")), qPrintable(text));
        QVERIFY(!text.mid(details + 2).contains(QLatin1Char('\n')));
        QVERIFY(!gShopConnection.isOpen());
        QCOMPARE(madeIn(pg), before);
    }

    // A shop server set up as the README says lets the tills in to the shop's database only
    // (its pg_hba.conf line names it): a misspelt [ShopServer] Database is refused there,
    // before the server looks for the database. The message names the database asked for and
    // sends the administrator to [ShopServer] Database as well as to pg_hba.conf; the right
    // name opens.
    void misspeltDatabaseRefusedByTheServersRules()
    {
        kv::test::PrivatePgServer server;
        if (!server.ok()) {
            if (qEnvironmentVariable("CI") == QLatin1String("true"))
                QFAIL(qPrintable(server.error()));
            QSKIP(qPrintable(server.error()));
        }
        QVERIFY2(server.createDatabase(QStringLiteral("Kelvora")), qPrintable(server.error()));
        QVERIFY2(server.setHostRules({QStringLiteral("host Kelvora all 127.0.0.1/32 trust")}),
                 qPrintable(server.error()));
        const kv::db::ConnectionSpec spec = server.spec(QStringLiteral("Kelvora"));
        kv::test::ProgramFolder folder;
        folder.writeServerFile(spec.host.toUtf8() + "\r\n");
        folder.setSetting(QStringLiteral("ShopServer/Port"), spec.port);
        folder.setSetting(QStringLiteral("ShopServer/Login"), spec.user);
        folder.setSetting(QStringLiteral("ShopServer/Database"), QStringLiteral("Kelvroa"));
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(open());
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        const QString text = answers.lastText();
        for (const QString &words :
             {QStringLiteral("does not let this computer in to the database Kelvroa with the login ")
                  + spec.user,
              QStringLiteral("[ShopServer] Database"), QStringLiteral("pg_hba.conf"),
              QStringLiteral("Shop server")})
            QVERIFY2(text.contains(words), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("no pg_hba.conf entry")), qPrintable(text)); // Details

        folder.setSetting(QStringLiteral("ShopServer/Database"), QStringLiteral("Kelvora"));
        QVERIFY2(!open(), qPrintable(answers.lastText()));
        QVERIFY(kv::core::isShopDatabase(gShopConnection));
        gShopConnection.close();
    }

    // A server without PostgreSQL's contrib package: the engine's words for an extension it
    // does not have, as a real server gives them, are told as the missing citext.
    void missingExtensionIsNamed()
    {
        KV_REQUIRE_PG();
        kv::test::PgDatabase pg;
        QVERIFY2(pg.ok(), qPrintable(pg.error()));
        kv::db::Database db;
        QVERIFY(db.open(pg.spec()));
        QString engineText;
        try {
            db.exec(QStringLiteral("CREATE EXTENSION kvtest_not_installed"));
        } catch (const kv::db::DbError &e) {
            engineText = e.text();
        }
        QVERIFY(!engineText.isEmpty());
        const kv::ui::Notice told = kv::core::shopServerFailure(
            {QStringLiteral("shopsrv"), 5432, QStringLiteral("Kelvora"), QStringLiteral("till")},
            kv::core::ShopServerStep::SetUp, engineText);
        for (const char *words : {"lacks PostgreSQL's extension citext", "postgresql-contrib",
                                  "nothing was made", "Shop server", "Details: "})
            QVERIFY2(told.text.contains(QLatin1String(words)), qPrintable(told.text));
        QCOMPARE(told.icon, kv::ui::Icon::Critical);
    }

    // Records the start needs held by another till past the wait for them, in the server's
    // words: told as that, not as a setting to check.
    void rowsHeldAtTheStartAreToldAsHeld_data()
    {
        QTest::addColumn<QString>("engineText");
        QTest::newRow("lock timeout")
            << "ERROR:  canceling statement due to lock timeout\nCONTEXT:  while locking tuple "
               "(0,1) in relation \"receiptkey\"\n(55P03)";
        QTest::newRow("deadlock") << "ERROR:  deadlock detected\n(40P01)";
    }
    void rowsHeldAtTheStartAreToldAsHeld()
    {
        QFETCH(QString, engineText);
        const kv::ui::Notice told = kv::core::shopServerFailure(
            {QStringLiteral("shopsrv"), 5432, QStringLiteral("Kelvora"), QStringLiteral("till")},
            kv::core::ShopServerStep::Open, engineText);
        for (const char *words : {"in use by another till", "Start the program again", "Details: "})
            QVERIFY2(told.text.contains(QLatin1String(words)), qPrintable(told.text));
        QVERIFY2(!told.text.contains(QLatin1String("[ShopServer]")), qPrintable(told.text));
    }

    // The server's state at a start, in the engine's words as the server and its client library
    // give them: told as what it is, in the program's words, never as settings to check.
    void serverStateAtTheStartIsToldAsIt()
    {
        using Step = kv::core::ShopServerStep;
        const QString refused = QStringLiteral(
            "connection to server at \"shopsrv\" (192.168.1.10), port 5432 failed: ");
        const QString closed = QStringLiteral(
            "server closed the connection unexpectedly\n\tThis probably means the server "
            "terminated abnormally\n\tbefore or while processing the request.\n");
        const QString ended = QStringLiteral(
                                  "FATAL:  terminating connection due to administrator command\n")
            + closed;
        const QStringList full {"has no free connection", "max_connections", "number of tills"};
        const QStringList byAdministrator {"was ended by the server's administrator",
                                           "stopped or restarted", "Start the program again"};
        const QStringList lost {"was lost while the program was starting",
                                "Start the program again"};
        struct Case
        {
            const char *name;
            Step step;
            QString engineText;
            QStringList says;
        };
        // clang-format off
        const Case cases[] = {
            {"too many clients", Step::Connect, refused + "FATAL:  sorry, too many clients already\n", full},
            {"slots kept for superusers", Step::Connect, refused + "FATAL:  remaining connection slots are reserved for non-replication superuser connections\n", full},
            {"full when connecting again", Step::Open, "The database server cannot be reached: " + refused + "FATAL:  sorry, too many clients already", full},
            {"ended while connecting", Step::Connect, ended + "(57P01)", byAdministrator},
            {"ended while opening", Step::Open, ended + "(57P01)", byAdministrator},
            {"ended while setting up", Step::SetUp, ended + "(57P01)", byAdministrator},
            {"lost in the middle of a step", Step::Open, "The connection to the database server was lost in the middle of the work; none of it was stored.", lost},
            {"closed under a statement", Step::Open, closed, lost},
            {"gone when connecting again", Step::Open, "The database server cannot be reached: " + refused + "Connection refused\n\tIs the server running on that host and accepting TCP/IP connections?", lost},
        };
        // clang-format on
        for (const Case &c : cases) {
            const QString text = kv::core::shopServerFailure(
                                     {QStringLiteral("shopsrv"), 5432, QStringLiteral("Kelvora"),
                                      QStringLiteral("till")},
                                     c.step, c.engineText)
                                     .text;
            const qsizetype details = text.indexOf(QLatin1String("\n\nDetails: "));
            QVERIFY2(details > 0, c.name);
            for (const QString &words : c.says)
                QVERIFY2(text.left(details).contains(words),
                         qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), text)));
            QVERIFY2(text.contains(QLatin1String("shopsrv (port 5432)")), c.name);
            // the settings are not what to check
            QVERIFY2(!text.contains(QLatin1String("[ShopServer]")), qPrintable(text));
            QVERIFY2(!text.contains(QLatin1String("APPCONFIG")), qPrintable(text));
        }
    }
};

QTEST_GUILESS_MAIN(TestOpenDatabase)
#include "tst_opendatabase.moc"
