// The head office's lists delivered beside the program: the sample set fills every list with
// its values as their columns keep them (the chain code into the settings row), a file that
// cannot be read whole is refused by its first fault's line and column with nothing of it
// written, however far in the fault stands, a list already holding rows is left alone, the head
// office's corrected name and chain code are taken at a later start and told, tills that start
// together fill each list once, and the start tells when the employees' codes do not begin with
// the chain code.

#include "support/databases/fixture.h"
#include "support/shops/samplelists.h"
#include "support/shops/shopprofile.h"

#include "core/deliveredlists.h"
#include "core/opendatabase.h"
#include "core/schema.h"
#include "core/shopprofile.h"

#include "platform/db/rowinserter.h"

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
        // The chain code and the head office's name, in the one settings row.
        QCOMPARE(count(db, QStringLiteral("sysinfo")), 1);
        QCOMPARE(kv::core::chainCode(db), QStringLiteral("DH"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT hoName FROM sysinfo")).toString(),
                 QStringLiteral("Pintrov Retail Head Office"));
        // Its employees' codes begin with it: nothing to tell.
        QCOMPARE(kv::core::chainCodeNotice(db, load), QString());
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
        QTest::newRow("a key twice before a bad value") << "Product.csv" << p + "P1,Shirt,\nP1,Pant,\nP2,Kurta,soon\n"
            << "line 3, column 1 (Pid): \"P1\" is already on line 2";
        QTest::newRow("keys with blanks around them") << "Product.csv" << p + "P1,Shirt,\nP2,Pant,\n\"p1 \",Kurta,\n"
            << "line 4, column 1 (Pid): \"p1\" is already on line 2";
        QTest::newRow("keys beyond ASCII, case apart") << "customer_info.csv" << QByteArray("cus_code,cus_name\n\xC3\x84" "1,A\n\xC3\xA4" "1,B\n")
            << "line 3, column 1 (cus_code): \"\u00E41\" is already on line 2";
        QTest::newRow("a post current by its blanks") << "Emp_Promotion.csv"
            << QByteArray("emp_code,designation,Status\nDH1,Manager,1\nDH1,Seller, 1\n")
            << "line 3, column 1 (emp_code): a second current post (Status \"1\") of \"DH1\"; the first is on line 2";
        QTest::newRow("chain code: a column of its own") << "sysinfo.csv" << QByteArray("hoName,hoInitial,OpeningBalance\nPintrov,PR,100\n")
            << "line 1, column 3: \"OpeningBalance\" is not a column of sysinfo (its columns are hoName, hoInitial)";
        QTest::newRow("chain code: its column missing") << "sysinfo.csv" << QByteArray("hoName\nPintrov\n")
            << "line 1: the column hoInitial is missing: the file holds the head office's name (hoName) and the chain code (hoInitial)";
        QTest::newRow("chain code: no row") << "sysinfo.csv" << QByteArray("hoName,hoInitial\n")
            << "line 1: no row follows the first line: the head office's name and the chain code are one row under it";
        QTest::newRow("chain code: two rows") << "sysinfo.csv" << QByteArray("hoName,hoInitial\nPintrov,PR\nQuarn,QU\n")
            << "line 3: a second row: the file holds the head office's one row";
        QTest::newRow("chain code: empty") << "sysinfo.csv" << QByteArray("hoInitial,hoName\n  ,Pintrov\n")
            << "line 2, column 1 (hoInitial): the value is empty: it is the chain code, which every identity card's code begins with";
        QTest::newRow("chain code: a path in it") << "sysinfo.csv" << QByteArray("hoName,hoInitial\nPintrov,../PR\n")
            << "line 2, column 2 (hoInitial): \"../PR\" is not a chain code: write it in letters and digits only (it begins every identity card's code and names the head office's folder on the exchange web server)";
        QTest::newRow("chain code: longer than an employee code's prefix") << "sysinfo.csv" << QByteArray("hoName,hoInitial\nPintrov,PRTV\n")
            << "line 2, column 2 (hoInitial): \"PRTV\" is not a chain code: it has 4 characters, and the six characters of an employee's code begin with at most 3 of the chain's own before the employee's number";
        QTest::newRow("chain code: one character, the line cut") << "sysinfo.csv" << QByteArray("hoName,hoInitial\nPintrov Retail Head Office,D")
            << "line 2, column 2 (hoInitial): \"D\" is not a chain code: it has one character, and the member discount card checks every card against the chain code's second character";
        QTest::newRow("chain code: a direction mark in it") << "sysinfo.csv" << QByteArray("hoName,hoInitial\nPintrov,D\xE2\x80\x8FH\n")
            << "line 2, column 2 (hoInitial): \"DH\" is not a chain code: it holds an invisible direction mark (U+200F) after \"D\"; write it in letters and digits only (it begins every identity card's code and names the head office's folder on the exchange web server)";
        QTest::newRow("chain code: a direction mark before it") << "sysinfo.csv" << QByteArray("hoName,hoInitial\nPintrov,\xE2\x80\x8E" "DH\n")
            << "line 2, column 2 (hoInitial): \"DH\" is not a chain code: it holds an invisible direction mark (U+200E) at its start; write it in letters and digits only (it begins every identity card's code and names the head office's folder on the exchange web server)";
        QTest::newRow("chain code: a zero-width space in it") << "sysinfo.csv" << QByteArray("hoName,hoInitial\nPintrov,DH\xE2\x80\x8B\n")
            << "line 2, column 2 (hoInitial): \"DH\u200B\" is not a chain code: it holds an invisible character (U+200B) after \"DH\"; write it in letters and digits only (it begins every identity card's code and names the head office's folder on the exchange web server)";
        QTest::newRow("head office's name: empty") << "sysinfo.csv" << QByteArray("hoName,hoInitial\n   ,PR\n")
            << "line 2, column 1 (hoName): the value is empty: it is the head office's name, shown in Options and on the exchange with the head office";
        // Values from outside are quoted short and readable: a megabyte cut with "…", a control
        // character shown as "�", the marks that turn the text's direction dropped.
        const QString cut59 = QString(58, u'9') + QChar(0x2026);
        QTest::newRow("a megabyte in a date") << "Product.csv" << p + "P1,Shirt,\xE2\x80\x8F\x07" + QByteArray(1 << 20, '9') + "\n"
            << "line 2, column 3 (CreationDate): \"\uFFFD" + cut59 + "\" is not a date: write it as yyyy-mm-dd (2024-03-01)";
        QTest::newRow("a column turned round") << "Product.csv" << QByteArray("Pid,\xE2\x80\xAEruoloC\xE2\x80\xAC\nP1,Red\n")
            << "line 1, column 2: \"ruoloC\" is not a column of Product (its columns are Pid, Pname, Pdiscription, Psize, Modelno, CreationDate)";
        QTest::newRow("a long key twice") << "Product.csv" << p + "K" + QByteArray(5000, '9') + ",Shirt,\nK" + QByteArray(5000, '9') + ",Pant,\n"
            << "line 3, column 1 (Pid): \"K" + QString(58, u'9') + QChar(0x2026) + "\" is already on line 2";
        QTest::newRow("chain code: a bell and a megabyte") << "sysinfo.csv" << "hoName,hoInitial\nPintrov,PR\x07" + QByteArray(1 << 20, 'R') + "\n"
            << "line 2, column 2 (hoInitial): \"PR\uFFFD" + QString(56, u'R') + QChar(0x2026) + "\" is not a chain code: write it in letters and digits only (it begins every identity card's code and names the head office's folder on the exchange web server)";
        QTest::newRow("chain code: a megabyte of letters") << "sysinfo.csv" << "hoName,hoInitial\nPintrov,PR" + QByteArray(1 << 20, 'R') + "\n"
            << "line 2, column 2 (hoInitial): \"PR" + QString(57, u'R') + QChar(0x2026) + "\" is not a chain code: it has 1048578 characters, and the six characters of an employee's code begin with at most 3 of the chain's own before the employee's number";
        QTest::newRow("head office's name: a megabyte") << "sysinfo.csv" << "hoInitial,hoName\nPR,Pintrov\x1B" + QByteArray(1 << 20, 'v') + "\n"
            << "line 2, column 2 (hoName): \"Pintrov\uFFFD" + QString(51, u'v') + QChar(0x2026) + "\" has 1048584 characters: the head office's name has at most 255";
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
        const QString table = file.section(QLatin1Char('.'), 0, 0);
        if (table == QLatin1String("sysinfo")) {
            QCOMPARE(kv::core::chainCode(shop.db()), kv::core::undeliveredChainCode());
            QVERIFY(kv::core::deliveredRefusalNotice(load).contains(
                QStringLiteral("(the shop keeps the head office's name and chain code it has)")));
        } else
            QCOMPARE(count(shop.db(), table), 0);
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
            load = kv::core::createShopWithLists(db, lists);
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

    // Every value is stored as the layer stores the same value given as its kind (a quoted
    // value whole, a text kept as written, blanks around a number or a date taken off, an empty
    // value none but in a text column, UTF-8 beyond ASCII, a byte-order mark before a value
    // dropped), on both engines.
    void valuesStoredAsTheirKindsAre_data() { kv::test::engineRowsOnly(); }
    void valuesStoredAsTheirKindsAre()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("customer_info.csv")),
                  "cus_code,cus_name,openbalance,add_date,cus_address\r\n"
                  "C1,\"Rivo \"\"Traders\"\"\",1500.5, 2024-02-01 ,\"House 3,\nRoad 8\"\r\n"
                  "C2,,  -0.25,,\r\n"
                  "C3,\xEF\xBB\xBF" "Bom,12,2024-12-31,   \r\n"
                  "C4,\xE0\xA6\xA8\xE0\xA6\xBE\xE0\xA6\xA6\xE0\xA6\xBF\xE0\xA6\xAF\xE0\xA6\xBC\xE0\xA6\xBE,0,\xC2\xA0" "2024-01-01,x");
        writeFile(dir.filePath(QStringLiteral("Bank.csv")),
                  "BankID,Percentage,AddDate\nB1,+1.5,2024-03-01\nB2,,\nB3, 2.25 ,0999-03-02\n");
        writeFile(dir.filePath(QStringLiteral("AccountsName.csv")),
                  "AccountsCode,AccountsName,AccountsType\n101,Rent,+1\n007,Bill,-3\n");
        writeFile(dir.filePath(QStringLiteral("Emp_Promotion.csv")),
                  "emp_code,designation,Status,emp_salary\nDH1,Cashier, 1,14000\nDH1,Seller,0,\n");
        const auto load = loadInTransaction(db, dir.path());
        QVERIFY2(load.refused.empty(), qPrintable(kv::core::deliveredRefusalNotice(load)));
        QCOMPARE(load.filled.size(), 4);

        const QString nabila = QString::fromUtf8("\xE0\xA6\xA8\xE0\xA6\xBE\xE0\xA6\xA6\xE0\xA6\xBF\xE0\xA6\xAF\xE0\xA6\xBC\xE0\xA6\xBE");
        const QString none;
        struct Given
        {
            QString table;
            QStringList columns;
            std::vector<QVariantList> rows;
        };
        // clang-format off
        const Given given[] = {
            {"customer_info", {"cus_code", "cus_name", "openbalance", "add_date", "cus_address"}, {
                {"C1", "Rivo \"Traders\"", 1500.5, QDate(2024, 2, 1), "House 3,\nRoad 8"},
                {"C2", "", -0.25, QVariant(), ""},
                {"C3", "Bom", 12.0, QDate(2024, 12, 31), "   "},
                {"C4", nabila, 0.0, QDate(2024, 1, 1), "x"}}},
            {"Bank", {"BankID", "Percentage", "AddDate"}, {
                {"B1", 1.5, QDate(2024, 3, 1)},
                {"B2", QVariant(), QVariant()},
                {"B3", 2.25, QDate(999, 3, 2)}}},
            {"AccountsName", {"AccountsCode", "AccountsName", "AccountsType"}, {
                {101, "Rent", 1},
                {7, "Bill", -3}}},
            {"Emp_Promotion", {"emp_code", "designation", "Status", "emp_salary"}, {
                {"DH1", "Cashier", " 1", 14000.0},
                {"DH1", "Seller", "0", QVariant()}}},
        };
        // clang-format on
        // Each value read back with the kind it came back as.
        const auto stored = [&](const Given &g) {
            QStringList out;
            for (kv::db::RecordSet r = db.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1")
                                                    .arg(g.columns.join(QStringLiteral(", ")), g.table));
                 !r.eof();
                 r.moveNext())
                for (int c = 0; c < g.columns.size(); ++c)
                    out << QStringLiteral("%1 %2 %3")
                               .arg(g.columns.at(c), QLatin1String(r.field(c).typeName()),
                                    r.field(c).isNull() ? QStringLiteral("null")
                                                        : QLatin1Char('[') + r.field(c).toString() + QLatin1Char(']'));
            return out;
        };
        for (const Given &g : given) {
            const QStringList loaded = stored(g);
            QCOMPARE(loaded.size(), int(g.rows.size() * g.columns.size()));
            db.exec(QStringLiteral("DELETE FROM %1").arg(g.table));
            kv::db::Transaction tx(db);
            kv::db::RowInserter::insertAll(db, g.table, g.columns, g.rows);
            tx.commit();
            QCOMPARE(loaded, stored(g));
        }
    }

    // A list far larger than a piece of the file read at a time: its rows cross the pieces'
    // edges (quoted line breaks, CR LF and lone CR line ends, doubled quotes), every one
    // loaded, the bar told of the list's rows; a fault on its last line refuses it by that
    // line, a key twice far apart by both lines, with nothing of it written and the list beside
    // it loaded.
    void largeListReadInPieces_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QByteArray>("last");
        QTest::addColumn<QString>("said");
        kv::test::addEngineRows("whole", [](QTestData &row) { row << QByteArray() << QString(); });
        kv::test::addEngineRows("a bad date last", [](QTestData &row) {
            row << QByteArray("P9,Shirt,,2024-13-01\n")
                << QStringLiteral("line 30002, column 4 (CreationDate): \"2024-13-01\" is not a date: write it as yyyy-mm-dd (2024-03-01)");
        });
        kv::test::addEngineRows("a key twice far apart", [](QTestData &row) {
            row << QByteArray("p00007,Shirt,,\n")
                << QStringLiteral("line 30002, column 1 (Pid): \"p00007\" is already on line 13");
        });
    }
    void largeListReadInPieces()
    {
        KV_OPEN_SHOP_DB(shop);
        QFETCH(QByteArray, last);
        QFETCH(QString, said);
        auto &db = shop.db();
        QTemporaryDir dir;
        constexpr int kRows = 20000;
        QByteArray csv = "Pid,Pname,Pdiscription,CreationDate\r\n";
        for (int i = 0; i < kRows; ++i) {
            const QByteArray id = QByteArray::number(i).rightJustified(5, '0');
            if (i % 2 == 0) // two lines of its own, and a quoted quote
                csv += "P" + id + ",\"Shirt \"\"" + id + "\"\"\",\"Cotton, full sleeve\nsize M\",2024-01-05\r\n";
            else
                csv += "P" + id + ",Pant " + id + ",," + (i % 3 == 0 ? "\r" : "\n");
        }
        writeFile(dir.filePath(QStringLiteral("Product.csv")), csv + last);
        writeFile(dir.filePath(QStringLiteral("market.csv")), "market_code,market_name\nM1,North\n");
        std::vector<kv::core::SchemaProgress> told;
        kv::db::Transaction tx(db);
        const auto load = kv::core::loadDeliveredLists(db, dir.path(), [&](const kv::core::SchemaProgress &p) {
            told.push_back(p);
        });
        tx.commit();
        QCOMPARE(count(db, QStringLiteral("market")), 1);
        if (said.isEmpty()) {
            QVERIFY2(load.refused.empty(), qPrintable(kv::core::deliveredRefusalNotice(load)));
            QCOMPARE(count(db, QStringLiteral("Product")), kRows);
            QCOMPARE(db.scalar(QStringLiteral("SELECT Pname FROM Product WHERE Pid = 'P12344'")).toString(),
                     QStringLiteral("Shirt \"12344\""));
            QCOMPARE(db.scalar(QStringLiteral("SELECT Pdiscription FROM Product WHERE Pid = 'P12344'")).toString(),
                     QStringLiteral("Cotton, full sleeve\nsize M"));
            QCOMPARE(db.scalar(QStringLiteral("SELECT Pname FROM Product WHERE Pid = 'P19999'")).toString(),
                     QStringLiteral("Pant 19999"));
            QVERIFY(!told.empty());
            QCOMPARE(told.back().list, QStringLiteral("Product.csv"));
            QCOMPARE(told.back().listRows, qint64(kRows));
            QCOMPARE(told.back().listPermille, 1000);
            return;
        }
        QCOMPARE(int(load.refused.size()), 1);
        QCOMPARE(load.refused.front().text(),
                 QDir::toNativeSeparators(dir.filePath(QStringLiteral("Product.csv"))) + QStringLiteral(", ") + said);
        QCOMPARE(count(db, QStringLiteral("Product")), 0);
    }

    // The head office's sysinfo.csv is its word at every later start: another chain code or
    // name replaces the shop's (told with both, before and after), the same says nothing, and
    // one that cannot be taken is told by line and column at every start it is there, the
    // shop's kept. A name is kept as written and shown readable.
    void headOfficeCorrectedAtALaterStart_data()
    {
        struct Case
        {
            const char *name;
            QByteArray file;
            const char *nameAfter, *codeAfter;
            QString told; // the change's notice or the refusal (after the file's path)
        };
        const QByteArray h = "hoName,hoInitial\n";
        // clang-format off
        static const Case cases[] = {
            {"corrected code taken and told", h + "Quarn HO,QZ\n", "Quarn HO", "QZ",
             "Chain code: \"ma\", now \"QZ\"\nHead office's name: \"Quarn HO\" (unchanged)"},
            {"corrected name taken and told", h + "Quarn Head Office,ma\n", "Quarn Head Office", "ma",
             "Chain code: \"ma\" (unchanged)\nHead office's name: \"Quarn HO\", now \"Quarn Head Office\""},
            {"the same file says nothing", h + "\" Quarn HO \",ma\n", "Quarn HO", "ma", {}},
            {"a megabyte of letters refused", h + "Quarn HO,QZ" + QByteArray(1 << 20, 'Z') + "\n", "Quarn HO", "ma",
             ", line 2, column 2 (hoInitial): \"QZ" + QString(57, u'Z') + QChar(0x2026) + "\" is not a chain code: it has 1048578 characters, and the six characters of an employee's code begin with at most 3 of the chain's own before the employee's number"},
            {"a megabyte name refused", h + QByteArray(1 << 20, 'Q') + ",QZ\n", "Quarn HO", "ma",
             ", line 2, column 1 (hoName): \"" + QString(59, u'Q') + QChar(0x2026) + "\" has 1048576 characters: the head office's name has at most 255"},
            {"empty code refused", h + "Quarn HO,\n", "Quarn HO", "ma",
             ", line 2, column 2 (hoInitial): the value is empty: it is the chain code, which every identity card's code begins with"},
            {"empty name refused", h + ",QZ\n", "Quarn HO", "ma",
             ", line 2, column 1 (hoName): the value is empty: it is the head office's name, shown in Options and on the exchange with the head office"},
            {"a name read the same, but for a direction mark, says nothing", h + "\xE2\x80\x8FQuarn HO\xE2\x80\x8E,ma\n", "Quarn HO", "ma", {}},
            {"corrected code told, the name read the same kept", h + "Quarn\xE2\x80\xAA HO,QZ\n", "Quarn HO", "QZ",
             "Chain code: \"ma\", now \"QZ\"\nHead office's name: \"Quarn HO\" (unchanged)"},
            {"ESC and a direction mark kept, shown readable", h + "\xE2\x80\x8FQuarn\x1BHO,QZ\n", "\u200FQuarn\x1BHO", "QZ",
             "Chain code: \"ma\", now \"QZ\"\nHead office's name: \"Quarn HO\", now \"Quarn\uFFFDHO\""},
        };
        // clang-format on
        kv::test::addEngineColumn();
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<QString>("codeAfter");
        QTest::addColumn<QString>("told");
        for (const Case &c : cases)
            kv::test::addEngineRows(c.name, [&c](QTestData &row) {
                row << c.file << QString::fromUtf8(c.nameAfter) << QString::fromUtf8(c.codeAfter)
                    << c.told;
            });
    }
    void headOfficeCorrectedAtALaterStart()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, nameAfter);
        QFETCH(QString, codeAfter);
        QFETCH(QString, told);
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        // A chain code the employees do not begin with, delivered before.
        db.exec(QStringLiteral("UPDATE sysinfo SET hoName = ?, hoInitial = ?"),
                {QStringLiteral("Quarn HO"), QStringLiteral("ma")});
        db.exec(QStringLiteral("INSERT INTO EmployeeInfo (emp_code, emp_name) VALUES ('QZ0001', 'Shirin')"));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sysinfo.csv"));
        writeFile(path, file);
        const bool same = told.isEmpty();
        const bool refused = told.startsWith(QLatin1Char(','));
        QCOMPARE(kv::core::deliveredListsWaiting(db, dir.path()), !same);
        const auto load = kv::core::fillWaitingDeliveredLists(db, dir.path());
        QCOMPARE(db.scalar(QStringLiteral("SELECT hoName FROM sysinfo")).toString(), nameAfter);
        QCOMPARE(kv::core::chainCode(db), codeAfter);
        QCOMPARE(count(db, QStringLiteral("sysinfo")), 1);
        const QString notice = kv::core::headOfficeChangeNotice(load);
        if (refused) {
            QCOMPARE(int(load.refused.size()), 1);
            QCOMPARE(load.refused.front().text(), QDir::toNativeSeparators(path) + told);
            QVERIFY(load.filled.isEmpty());
            QCOMPARE(notice, QString());
            // Left there, it is told again at the next start.
            QVERIFY(kv::core::deliveredListsWaiting(db, dir.path()));
            return;
        }
        QVERIFY(load.refused.empty());
        QCOMPARE(load.filled, same ? QStringList() : QStringList {QStringLiteral("sysinfo")});
        QVERIFY2(same ? notice.isEmpty() : notice.contains(QStringLiteral(":\n\n") + told + QStringLiteral("\n\n")),
                 qPrintable(notice));
        QVERIFY(notice.size() < 1000);
        // Taken once: the next start finds nothing to take.
        QVERIFY(!kv::core::deliveredListsWaiting(db, dir.path()));
        // The employees are told again when they still do not begin with the chain code.
        QCOMPARE(kv::core::chainCodeNotice(db, load).isEmpty(), same || codeAfter == QLatin1String("QZ"));
    }

    // The start tells once, after the load that brought the employees or the chain code, when
    // employees' codes do not begin with the chain code card attendance looks for: what to do
    // depends on whether the chain code came with the lists.
    void employeesBeyondTheChainCodeAreTold_data() { kv::test::engineRowsOnly(); }
    void employeesBeyondTheChainCodeAreTold()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("EmployeeInfo.csv")),
                  "emp_code,emp_name\nQZ0001,Shirin\nQZ0003,Kamal\nQZ0004,Rahim\nQZ0005,Nila\n");
        auto load = loadInTransaction(db, dir.path());
        QString notice = kv::core::chainCodeNotice(db, load);
        QVERIFY2(notice.startsWith(QStringLiteral("The codes of 4 of the chain's 4 employees (the "
                                                  "head office's list) do not begin with the chain "
                                                  "code HO: QZ0001, QZ0003, QZ0004, 1 more.")),
                 qPrintable(notice));
        QVERIFY(notice.contains(QStringLiteral("put their file sysinfo.csv")));
        // Told once: a load that brings neither has nothing to tell.
        QCOMPARE(kv::core::chainCodeNotice(db, kv::core::DeliveredLoad {}), QString());

        // The chain's own chain code, delivered later: the cards pass.
        writeFile(dir.filePath(QStringLiteral("sysinfo.csv")), "hoName,hoInitial\nQuarn Head Office,QZ\n");
        load = kv::core::fillWaitingDeliveredLists(db, dir.path());
        QCOMPARE(load.filled, QStringList {QStringLiteral("sysinfo")});
        QCOMPARE(kv::core::chainCode(db), QStringLiteral("QZ"));
        QCOMPARE(kv::core::chainCodeNotice(db, load), QString());
        // The chain's code delivered over the one a new shop is made with: no correction to tell.
        QVERIFY(load.headOffice);
        QCOMPARE(kv::core::headOfficeChangeNotice(load), QString());
        QVERIFY(!kv::core::deliveredListsWaiting(db, dir.path()));

        // A chain code the employees do not begin with, delivered: the head office is asked.
        db.exec(QStringLiteral("UPDATE sysinfo SET hoName = ?, hoInitial = ?"),
                {kv::core::undeliveredHeadOfficeName(), kv::core::undeliveredChainCode()});
        writeFile(dir.filePath(QStringLiteral("sysinfo.csv")), "hoName,hoInitial\nQuarn Head Office,QU\n");
        load = kv::core::fillWaitingDeliveredLists(db, dir.path());
        notice = kv::core::chainCodeNotice(db, load);
        QVERIFY2(notice.contains(QStringLiteral("chain code QU: ")), qPrintable(notice));
        QVERIFY(notice.contains(QStringLiteral("ask the head office which is right")));

        // Once the shop is set up, its employees are those whose current post is at the shop,
        // and the notice says so.
        kv::test::ShopProfile {.name = QStringLiteral("Pintrov-dhanmondi")}.insert(db);
        db.exec(QStringLiteral("INSERT INTO Emp_Promotion (emp_code, work_on, Status) VALUES "
                               "('QZ0001', 'Pintrov-dhanmondi', '1'), ('QZ0003', "
                               "'Pintrov-dhanmondi', '1'), ('QZ0004', 'Pintrov-dhanmondi', '0'), "
                               "('QZ0005', 'Pintrov-gulshan', '1')"));
        writeFile(dir.filePath(QStringLiteral("sysinfo.csv")),
                  "hoName,hoInitial\nQuarn Head Office,QV\n");
        load = kv::core::fillWaitingDeliveredLists(db, dir.path());
        notice = kv::core::chainCodeNotice(db, load);
        QVERIFY2(
            notice.startsWith(QStringLiteral("The codes of 2 of the shop's 2 employees (posted "
                                             "at Pintrov-dhanmondi) do not begin with the "
                                             "chain code QV: QZ0001, QZ0003. ")),
            qPrintable(notice));
    }

    // Employees' codes from outside are quoted short and readable in the start's notice: a code
    // of a megabyte cut with "…", a right-to-left mark dropped, a control character shown.
    void employeesCodesToldReadably()
    {
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("EmployeeInfo.csv")),
                  "emp_code,emp_name\n\xE2\x80\x8F" "QZ\x1B" + QByteArray(1 << 20, '7') + ",Shirin\n");
        const auto load = loadInTransaction(shop.db(), dir.path());
        QCOMPARE(load.filled, QStringList {QStringLiteral("EmployeeInfo")});
        const QString notice = kv::core::chainCodeNotice(shop.db(), load);
        QVERIFY2(notice.startsWith(QStringLiteral("The codes of 1 of the chain's 1 employees (the "
                                                  "head office's list) do not begin with the chain "
                                                  "code HO: QZ\uFFFD")
                                   + QString(56, u'7') + QChar(0x2026) + QStringLiteral(". ")),
                 qPrintable(notice.left(300)));
        QVERIFY(notice.size() < 1000);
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
