// The head office's lists delivered beside the program: the sample set fills every list with
// its values as their columns keep them, a file that cannot be read whole is refused by its
// line and column with nothing of it written, a list already holding rows is left alone, and
// tills that start together fill each list once.

#include "support/databases/fixture.h"
#include "support/shops/samplelists.h"

#include "core/deliveredlists.h"
#include "core/opendatabase.h"
#include "core/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

int count(kv::db::Database &db, const QString &table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// The data lines of a sample file (its lines after the first, a quoted line break not
// counted).
int sampleRows(const QString &table)
{
    QFile f(kv::test::sampleListsFolder() + QLatin1Char('/') + table + QStringLiteral(".csv"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(f.readAll().trimmed().count('\n'));
}

kv::core::DeliveredLoad loadInTransaction(kv::db::Database &db, const QString &folder)
{
    kv::db::Transaction tx(db);
    const kv::core::DeliveredLoad load = kv::core::loadDeliveredLists(db, folder);
    tx.commit();
    return load;
}

} // namespace

class TestDeliveredLists : public QObject
{
    Q_OBJECT

private slots:
    // Every list of the sample set is filled, each value as its column keeps it: amounts and
    // dates typed, a quoted value with a comma whole, an empty date null, an empty text empty.
    void sampleSetFillsEveryList_data() { kv::test::engineRowsOnly(); }
    void sampleSetFillsEveryList()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        const auto load = loadInTransaction(db, kv::test::sampleListsFolder());
        QVERIFY2(load.refused.empty(), qPrintable(kv::core::deliveredRefusalNotice(load)));
        QCOMPARE(load.filled, kv::core::deliveredTables());
        for (const QString &table : kv::core::deliveredTables())
            QVERIFY2(count(db, table) == sampleRows(table) && count(db, table) > 0,
                     qPrintable(table));

        const auto customer = db.query(QStringLiteral(
            "SELECT cus_name, cus_address, openbalance, add_date, market_code FROM customer_info "
            "WHERE cus_code = '0100000002'"));
        QCOMPARE(customer.field(0).toString(), QStringLiteral("Nadia Fashion House"));
        QCOMPARE(customer.field(1).toString(), QStringLiteral("Shop 41, New Market"));
        QCOMPARE(customer.field(2).toDouble(), 1500.0);
        QCOMPARE(customer.field(3).toDate(), QDate(2024, 2, 1));
        QCOMPARE(customer.field(4).toString(), QStringLiteral("M02"));
        const auto post = db.query(QStringLiteral(
            "SELECT designation, emp_salary, e_date FROM Emp_Promotion WHERE emp_code = 'DH0001' "
            "AND Status = '1'"));
        QCOMPARE(post.field(0).toString(), QStringLiteral("Shop Manager"));
        QCOMPARE(post.field(1).toDouble(), 22000.0);
        QVERIFY(post.field(2).isNull());
        QCOMPARE(db.scalar(QStringLiteral("SELECT Percentage FROM Bank WHERE BankID = 'B01'"))
                     .toDouble(),
                 1.5);
        QCOMPARE(db.scalar(QStringLiteral("SELECT ServiceType FROM Bank WHERE BankID = 'B02'"))
                     .toString(),
                 QString());
        QCOMPARE(db.scalar(QStringLiteral("SELECT AccountsCode FROM AccountsName WHERE "
                                          "AccountsName = 'Shop Rent'"))
                     .toInt(),
                 102);
        QCOMPARE(db.scalar(QStringLiteral("SELECT DiscountAmount FROM DiscountDetail WHERE "
                                          "CardNo = 'MC-10002'"))
                     .toDouble(),
                 185.05);
    }

    // A file that cannot be read whole is refused by its line and column, and nothing of it is
    // written; the good file beside it is loaded.
    void refusedFileIsToldByLineAndColumn_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("said");
        const QByteArray p = "Pid,Pname,CreationDate\n";
        // clang-format off
        QTest::newRow("unknown column") << "Product.csv" << QByteArray("Pid,Colour\nP1,Red\n")
            << "line 1, column 2: \"Colour\" is not a column of Product (its columns are Pid, Pname, Pdiscription, Psize, Modelno, CreationDate)";
        QTest::newRow("column named twice") << "Product.csv" << QByteArray("Pid,pname,PNAME\n")
            << "line 1, column 3 (Pname): Pname is named twice";
        QTest::newRow("key column missing") << "Product.csv" << QByteArray("Pname\nShirt\n")
            << "line 1: the column Pid is missing: it names each row";
        QTest::newRow("bad date") << "Product.csv" << p + "P1,Shirt,2024-01-05\nP2,Pant,05/01/2024\n"
            << "line 3, column 3 (CreationDate): \"05/01/2024\" is not a date: write it as yyyy-mm-dd (2024-03-01)";
        QTest::newRow("no such day") << "Product.csv" << p + "P1,Shirt,2024-02-30\n"
            << "line 2, column 3 (CreationDate): \"2024-02-30\" is not a date: write it as yyyy-mm-dd (2024-03-01)";
        QTest::newRow("grouped amount") << "customer_info.csv" << QByteArray("cus_code,openbalance\nC1,\"1,500\"\n")
            << "line 2, column 2 (openbalance): \"1,500\" is not an amount: write it with a point, at most four decimals and no grouping (1250.50)";
        QTest::newRow("amount too large") << "customer_info.csv" << QByteArray("cus_code,openbalance\nC1,99999999999999999999\n")
            << "line 2, column 2 (openbalance): \"99999999999999999999\" is too large an amount";
        QTest::newRow("not a whole number") << "AccountsName.csv" << QByteArray("AccountsCode,AccountsName\n10a,Rent\n")
            << "line 2, column 1 (AccountsCode): \"10a\" is not a whole number";
        QTest::newRow("not a number") << "Bank.csv" << QByteArray("BankID,Percentage\nB1,1.5%\n")
            << "line 2, column 2 (Percentage): \"1.5%\" is not a number: write it with a point (2.5)";
        QTest::newRow("too many values") << "Bank.csv" << QByteArray("BankID,Percentage\nB1,1,5\n")
            << "line 2, column 3: 3 values, but the first line names 2 columns";
        QTest::newRow("key twice, case apart") << "Product.csv" << p + "P1,Shirt,\nP2,Pant,\np1,Kurta,\n"
            << "line 4, column 1 (Pid): \"p1\" is already on line 2";
        QTest::newRow("key empty") << "Product.csv" << p + " ,Shirt,\n"
            << "line 2, column 1 (Pid): the value is empty: it names the row";
        QTest::newRow("too few values") << "Product.csv" << p + "P1,Shirt\n"
            << "line 2, column 3 (CreationDate): 2 values, but the first line names 3 columns";
        QTest::newRow("quoted line break counts its lines") << "Product.csv"
            << p + "P1,\"Shirt,\nlong \"\"sleeve\"\"\",2024-01-05\nP2,Pant,tomorrow\n"
            << "line 4, column 3 (CreationDate): \"tomorrow\" is not a date: write it as yyyy-mm-dd (2024-03-01)";
        QTest::newRow("quote not closed") << "Product.csv" << p + "P1,\"Shirt,2024-01-05\n"
            << "line 2, column 2: a value opened with \" is not closed";
        QTest::newRow("text after a closing quote") << "Product.csv" << p + "P1,\"Shirt\" L,\n"
            << "line 2, column 2: text follows the closing \" of a value";
        QTest::newRow("not UTF-8") << "Product.csv" << p + "P1,Sh\xE9rt,\n"
            << "line 2, column 2 (Pname): the value is not UTF-8 text";
        QTest::newRow("NUL in a text") << "Product.csv" << p + QByteArray("P1,Sh\0rt,\n", 10)
            << "line 2, column 2 (Pname): the value holds a NUL character";
        QTest::newRow("second current post") << "Emp_Promotion.csv"
            << QByteArray("emp_code,designation,Status\nDH1,Cashier,0\nDH1,Manager,1\nDH1,Seller,1\n")
            << "line 4, column 1 (emp_code): a second current post (Status \"1\") of \"DH1\"; the first is on line 3";
        QTest::newRow("empty file") << "Product.csv" << QByteArray("\n\n")
            << "line 1: the first line, which names the columns, is missing";
        // clang-format on
    }
    void refusedFileIsToldByLineAndColumn()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, said);
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QTemporaryDir dir;
        writeFile(dir.filePath(file), content);
        writeFile(dir.filePath(QStringLiteral("market.csv")), "market_code,market_name\nM1,North\n");
        const auto load = loadInTransaction(shop.db(), dir.path());
        QCOMPARE(load.filled, QStringList {QStringLiteral("market")});
        QCOMPARE(int(load.refused.size()), 1);
        QCOMPARE(load.refused.front().text(),
                 QDir::toNativeSeparators(dir.filePath(file)) + QStringLiteral(", ") + said);
        QCOMPARE(count(shop.db(), file.section(QLatin1Char('.'), 0, 0)), 0);
        QCOMPARE(count(shop.db(), QStringLiteral("market")), 1);
        // The notice the start shows names the file and says nothing of it was loaded.
        const QString notice = kv::core::deliveredRefusalNotice(load);
        QVERIFY(notice.contains(load.refused.front().text()));
        QVERIFY(notice.startsWith(QStringLiteral("One of the head office's lists could not be read, "
                                                 "and nothing of it was loaded")));
    }

    // The files' names are found whatever their case; a list that holds rows already is left
    // as it is, and a later fill takes only the lists still empty, once.
    void onlyEmptyListsAreFilled_data() { kv::test::engineRowsOnly(); }
    void onlyEmptyListsAreFilled()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("MARKET.CSV")), "\xEF\xBB\xBFmarket_code,market_name\r\nM1,North\r\nM2,South\r\n");
        writeFile(dir.filePath(QStringLiteral("Shop.csv")), "Slicensesno,Sname\nS1,Pintrov-gulshan\n");
        db.exec(QStringLiteral("INSERT INTO Shop (Slicensesno, Sname) VALUES ('S9', 'Kept')"));
        QVERIFY(kv::core::deliveredListsWaiting(db, dir.path()));
        const auto load = kv::core::fillWaitingDeliveredLists(db, dir.path());
        QCOMPARE(load.filled, QStringList {QStringLiteral("market")});
        QVERIFY(load.refused.empty());
        QCOMPARE(db.scalar(QStringLiteral("SELECT market_name FROM market WHERE market_code = 'M2'")).toString(),
                 QStringLiteral("South"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT Sname FROM Shop")).toString(), QStringLiteral("Kept"));
        QCOMPARE(count(db, QStringLiteral("Shop")), 1);
        QVERIFY(!kv::core::deliveredListsWaiting(db, dir.path()));
        QVERIFY(kv::core::fillWaitingDeliveredLists(db, dir.path()).filled.isEmpty());
        QCOMPARE(count(db, QStringLiteral("market")), 2);
        // No folder, or none there: nothing waits.
        QVERIFY(!kv::core::deliveredListsWaiting(db, QString()));
        QVERIFY(!kv::core::deliveredListsWaiting(db, dir.filePath(QStringLiteral("none"))));
    }

    // A new shop database takes the lists in the transaction that makes its tables: on the
    // file and on a new server database alike.
    void newShopDatabaseTakesTheLists_data() { kv::test::engineRowsOnly(); }
    void newShopDatabaseTakesTheLists()
    {
        KV_FETCH_ENGINE();
        QTemporaryDir dir;
        const QString lists = dir.filePath(QStringLiteral("Delivered"));
        QVERIFY(kv::test::copySampleLists(lists));
        writeFile(lists + QStringLiteral("/Designation.csv"), "DesignationCode,DesignationName\nD1,A,B\n");
        kv::core::DeliveredLoad load;
        kv::db::Database db;
        std::unique_ptr<kv::test::PgDatabase> pg;
        if (engine == kv::test::EngineUnderTest::Sqlite) {
            QString error;
            QVERIFY2(kv::core::createFileDatabase(dir.filePath(QStringLiteral("Kelvora.db")), error,
                                                 lists, &load),
                     qPrintable(error));
            kv::db::ConnectionSpec spec;
            spec.database = dir.filePath(QStringLiteral("Kelvora.db"));
            QVERIFY(db.open(spec));
        } else {
            pg = std::make_unique<kv::test::PgDatabase>();
            QVERIFY2(pg->ok(), qPrintable(pg->error()));
            QVERIFY(db.open(pg->spec()));
            kv::core::createShopSchema(db, {}, lists, &load);
        }
        QCOMPARE(int(load.refused.size()), 1);
        QVERIFY(load.refused.front().text().endsWith(
            QStringLiteral("Designation.csv, line 2, column 3: 3 values, but the first line names 2 columns")));
        QCOMPARE(load.filled.size(), kv::core::deliveredTables().size() - 1);
        QCOMPARE(count(db, QStringLiteral("Product")), sampleRows(QStringLiteral("Product")));
        QCOMPARE(count(db, QStringLiteral("Designation")), 0);
        QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());
        // Corrected, the refused list is filled at a later start.
        QVERIFY(QFile::remove(lists + QStringLiteral("/Designation.csv")));
        QVERIFY(QFile::copy(kv::test::sampleListsFolder() + QStringLiteral("/Designation.csv"),
                            lists + QStringLiteral("/Designation.csv")));
        QCOMPARE(kv::core::fillWaitingDeliveredLists(db, lists).filled,
                 QStringList {QStringLiteral("Designation")});
        QCOMPARE(count(db, QStringLiteral("Designation")), sampleRows(QStringLiteral("Designation")));
    }

    // Tills that start together on a shop whose lists are empty fill each list once.
    void tillsStartingTogetherFillEachListOnce_data() { kv::test::engineRowsOnly(); }
    void tillsStartingTogetherFillEachListOnce()
    {
        KV_OPEN_SHOP_DB(shop);
        QProcess tills[3];
        for (QProcess &till : tills)
            till.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--fill"), kv::test::engineName(engine), shop.spec().database,
                        kv::test::sampleListsFolder()});
        int filled = 0;
        for (QProcess &till : tills) {
            QVERIFY(till.waitForFinished(60000));
            const QString out = QString::fromLocal8Bit(till.readAllStandardOutput()).trimmed();
            QVERIFY2(till.exitStatus() == QProcess::NormalExit && till.exitCode() == 0,
                     qPrintable(out + QString::fromLocal8Bit(till.readAllStandardError())));
            filled += out.toInt();
        }
        QCOMPARE(filled, int(kv::core::deliveredTables().size()));
        for (const QString &table : kv::core::deliveredTables())
            QVERIFY2(count(shop.db(), table) == sampleRows(table), qPrintable(table));
    }
};

// A till's start against the shop: fills the lists still empty and says how many it filled.
int fillingTill(const QString &engine, const QString &database, const QString &folder)
{
    kv::db::Database db;
    if (!db.open(kv::test::tillSpec(engine, database))) {
        std::printf("%s\n", qPrintable(db.errorText()));
        return 2;
    }
    try {
        const auto load = kv::core::fillWaitingDeliveredLists(db, folder);
        if (!load.refused.empty()) {
            std::printf("%s\n", qPrintable(kv::core::deliveredRefusalNotice(load)));
            return 1;
        }
        std::printf("%d\n", int(load.filled.size()));
    } catch (const kv::db::DbError &e) {
        std::printf("%s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], "--fill") == 0)
        return fillingTill(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           QString::fromLocal8Bit(argv[4]));
    TestDeliveredLists t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_deliveredlists.moc"
