// Opening the shop database from the server file: which database, the failures that end the
// program, and the shared command after every reopening.

#include "support/cleanslate.h"
#include "support/fixture.h"

#include "core/opendatabase.h"
#include "core/schema.h"
#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/programend.h"

#include <QFile>
#include <QTest>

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

    void lastLineNamesTheServer()
    {
        KV_REQUIRE_PG();
        kv::test::PgDatabase pg;
        QVERIFY2(pg.ok(), qPrintable(pg.error()));
        kv::test::ProgramFolder folder;
        folder.setSetting(QStringLiteral("ShopServer/Port"), pg.server().port);
        folder.setSetting(QStringLiteral("ShopServer/Database"), pg.name());
        folder.setSetting(QStringLiteral("ShopServer/Login"), pg.server().user);
        folder.setSetting(QStringLiteral("ShopServer/Password"), pg.server().password);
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

        // a last line of blanks tries a server of that name and fails
        folder.writeServerFile(pg.server().host.toUtf8() + "\r\n   ");
        QVERIFY(open());
        QCOMPARE(gServerName, QStringLiteral("   "));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        QVERIFY(!answers.lastText().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOpenDatabase)
#include "tst_opendatabase.moc"
