// The goods packet import on both engines: what a challan line, a piece and each master list
// become in the shop, the photos, and the packets refused whole.

#include "goodspacketfixture.h"

#include "support/shops/cleanslate.h"
#include "support/databases/fulldisk.h"
#include "support/databases/refusewrites.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopsession.h"

#include "hoexchange/goodsimport.h"

#include "platform/privatefiles.h"

#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::hoexchange;
using kv::test::countRows;
using kv::test::GoodsPacketFile;
using kv::test::ShopSession;

namespace {

// Sends goods packets through readGoodsPacket and importGoodsPacket and checks the rows, photo
// files, ImportResult or refusal that come out. The usual path is the same: GoodsPacketFile writes
// a packet into a temporary directory, close() ends the writing, openPacket opens the file as a
// second Database, and the import carries it into the shop. importGoodsPacket takes either that
// Database or a GoodsPacket read beforehand, which lets one reading serve several imports. Most
// values are dated R, so a date that turns up elsewhere can be traced to the packet.
const QDate R(2024, 5, 14);

// A file that cannot be opened yields a marker text instead of an empty array, so a photo that was
// never written cannot pass for one written with no bytes, as EMPTY.jpg is expected to be.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Byte n sits at position n, so mid(1) drops exactly the byte 0 and keeps the other 255 in order.
QByteArray everyByte()
{
    QByteArray b;
    for (int i = 0; i < 256; ++i)
        b.append(char(i));
    return b;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name, which then runs once for each row.
class tst_goodsimport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before each data row as well as before each plain test, so the second
    // engine's run gets the same cleaning as the first.
    void init() { kv::test::CleanSlate::clean(); }

    void challanLinePiecesAndMasterLists_data() { kv::test::engineRowsOnly(); }
    // One packet meets a shop that already holds some of its keys, so both outcomes show in a
    // single import: P01, C1 and account 7 exist and are updated, while P02 and C2 are new and are
    // added. The checks at the end go table by table.
    void challanLinePiecesAndMasterLists()
    {
        KV_OPEN_SHOP(shop);
        kv::db::Database &db = shop.db();
        QTemporaryDir dir;
        // Already in the shop: a product, a customer with its own market code, a posting.
        kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Old name"));
        // The shop's own market code differs from the packet's M-HO, so the check at the end can
        // tell which of the two survived.
        shop.insert(QStringLiteral("customer_info"), {QStringLiteral("market_code"), QStringLiteral("cus_code"), QStringLiteral("cus_name")},
                    {QStringLiteral("M-SHOP"), QStringLiteral("C1"), QStringLiteral("Old")});
        shop.insert(QStringLiteral("Emp_Promotion"), {QStringLiteral("emp_code"), QStringLiteral("designation"), QStringLiteral("Status")},
                    {QStringLiteral("E1"), QStringLiteral("Clerk"), QStringLiteral("1")});
        shop.insert(QStringLiteral("AccountsName"), {QStringLiteral("AccountsCode"), QStringLiteral("AccountsName")},
                    {7, QStringLiteral("Old head")});

        GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
        p.addLine(QStringLiteral("0000777"), QStringLiteral("P01"), 5, 900, QStringLiteral("ST1"), QStringLiteral("D1"), R);
        // Five pieces to agree with the line's quantity of 5. Their numbers grow from the prefix,
        // B0001 to B0005, which is why B0003 can be looked up later.
        p.addPieces(QStringLiteral("0000777"), QStringLiteral("P01"), 5, QStringLiteral("900"), QStringLiteral("ST1"), R,
                    QStringLiteral("B"), QStringLiteral("HO-55"));
        p.addRow(QStringLiteral("Product"), {QStringLiteral("P01"), QStringLiteral("Shirt"), QStringLiteral("Cotton"), QStringLiteral("L"), QStringLiteral("M-1"), R.toString(Qt::ISODate)});
        p.addRow(QStringLiteral("Product"), {QStringLiteral("P02"), QStringLiteral("Tie"), QStringLiteral("Silk"), QStringLiteral("S"), QStringLiteral("M-2"), R.toString(Qt::ISODate)});
        // Same code as the shop's customer but another market code and name: the name is to be
        // taken over, the market code not. C2, new to the shop, brings its market code along.
        p.addRow(QStringLiteral("customer_info"), {QStringLiteral("M-HO"), QStringLiteral("C1"), QStringLiteral("New name"), QString(), QString(), QString(), QString(), 10, QString()});
        p.addRow(QStringLiteral("customer_info"), {QStringLiteral("M-HO"), QStringLiteral("C2"), QStringLiteral("Second"), QString(), QString(), QString(), QString(), 0, QString()});
        // The current posting is overwritten (its status too); the employee's next posting
        // then finds no current one and is added.
        p.addRow(QStringLiteral("Emp_Promotion"), {QStringLiteral("E1"), QStringLiteral("Manager"), QString(), 100, QString(), QString(), QStringLiteral("0"), QStringLiteral("Null")});
        p.addRow(QStringLiteral("Emp_Promotion"), {QStringLiteral("E1"), QStringLiteral("Director"), QString(), 200, QString(), QString(), QStringLiteral("1"), QStringLiteral("Null")});
        p.addRow(QStringLiteral("AccountsName"), {7, QStringLiteral("Rent"), 1, QString()});
        p.close();
        kv::db::Database packet;
        QVERIFY(openPacket(packet, p.path()));

        // The two counts cover challan lines and pieces; rows of the master lists are in neither.
        const ImportResult r = importGoodsPacket(db, packet, dir.filePath(QStringLiteral("Image")));
        QCOMPARE(r.challanLines, 1);
        QCOMPARE(r.pieces, 5);

        // Fields are read by position, which pins the shop's column order. A packet line has the
        // design number at 6 and the date at 7, while here the date is at 6 and the design number
        // at 7, so a plain copy by position would swap them.
        const kv::db::RecordSet line = db.query(QStringLiteral("SELECT * FROM ReceiveProduct"));
        QCOMPARE(line.recordCount(), 1);
        // Compared as text, because the leading zeros belong to the challan number; stored as a
        // number it would come back as 777.
        QCOMPARE(line.field(0).toString(), QStringLiteral("0000777"));
        QCOMPARE(line.field(2).toInt(), 5);
        QCOMPARE(line.field(3).toDouble(), 900.0);
        QCOMPARE(line.field(6).toDate(), R); // the date before the design number
        QCOMPARE(line.field(7).toString(), QStringLiteral("D1"));

        // The line becomes a single stock row, not one row per piece: 5 received, 5 on hand, none
        // sold.
        const kv::db::RecordSet stock = db.query(QStringLiteral("SELECT ReceiveQuantity, QuantityonHand, SoldQuantity, SalePrice, StockStatus, StockDate, StyleNo FROM ShopStock"));
        QCOMPARE(stock.recordCount(), 1);
        QCOMPARE(stock.field(0).toInt(), 5);
        QCOMPARE(stock.field(1).toInt(), 5);
        QCOMPARE(stock.field(2).toInt(), 0);
        QCOMPARE(stock.field(3).toDouble(), 900.0);
        QCOMPARE(stock.field(4).toString(), QStringLiteral("1"));
        QCOMPARE(stock.field(5).toDate(), R);

        // The packet's Barcode table carries its date in a column called SaleDate, but the shop's
        // SaleDate must stay NULL for these pieces. The date goes to ReciveDate, which the next
        // check reads.
        QCOMPARE(countRows(db, QStringLiteral("Barcode"), QStringLiteral("Status = '1' AND SaleDate IS NULL AND SBillNo = 'HO-55' AND StyleNo = 'ST1'")), 5);
        QCOMPARE(db.scalar(QStringLiteral("SELECT ReciveDate FROM Barcode WHERE Barcodenum = 'B0003'")).toDate(), R);

        QCOMPARE(db.scalar(QStringLiteral("SELECT Pname FROM Product WHERE Pid = 'P01'")).toString(), QStringLiteral("Shirt"));
        // Two rows, not three: P01 was changed in place and only P02 was added.
        QCOMPARE(countRows(db, QStringLiteral("Product")), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT market_code FROM customer_info WHERE cus_code = 'C1'")).toString(), QStringLiteral("M-SHOP"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT cus_name FROM customer_info WHERE cus_code = 'C1'")).toString(), QStringLiteral("New name"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT market_code FROM customer_info WHERE cus_code = 'C2'")).toString(), QStringLiteral("M-HO"));
        // The seeded Clerk posting became Manager and Director was added, so two rows remain. A
        // third would mean that the current posting had been kept beside its replacement.
        QCOMPARE(countRows(db, QStringLiteral("Emp_Promotion")), 2);
        QCOMPARE(countRows(db, QStringLiteral("Emp_Promotion"), QStringLiteral("designation = 'Manager' AND Status = '0'")), 1);
        QCOMPARE(countRows(db, QStringLiteral("Emp_Promotion"), QStringLiteral("designation = 'Director' AND Status = '1'")), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT AccountsName FROM AccountsName WHERE AccountsCode = 7")).toString(), QStringLiteral("Rent"));
        QCOMPARE(countRows(db, QStringLiteral("AccountsName")), 1);
    }

    // "Null" and null leave a photo as it is; any other value, the empty text included,
    // replaces it byte for byte, text read as Windows-1252 or as Latin-1 alike; a code that
    // cannot name a file writes nothing; a text that stands for no bytes is left out and its
    // employee named.
    void photos_data() { kv::test::engineRowsOnly(); }
    // Each employee code stands for one kind of photo value. Four codes already have a file, so
    // "left as it is" can be told from "written" and from "never there".
    void photos()
    {
        KV_OPEN_SHOP(shop);
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("Image"));
        QVERIFY(QDir().mkpath(image));
        // The old content is the same three bytes in each file, so anything else read back later
        // was written by the import.
        for (const char *code : {"KEEP1", "KEEP2", "EMPTY", "BAD"}) {
            QFile f(image + QStringLiteral("/%1.jpg").arg(QLatin1String(code)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
        // Everything but the code and the photo, the last of the eight fields, is held constant,
        // so a difference between two employees can come only from the photo value.
        auto posting = [&](const char *code, const QVariant &photo) {
            p.addRow(QStringLiteral("Emp_Promotion"), {QLatin1String(code), QStringLiteral("Clerk"), QString(), 1, QString(), QString(), QStringLiteral("1"), photo});
        };
        posting("KEEP1", QStringLiteral("Null"));
        posting("KEEP2", QVariant());
        // Empty but not null, which sets it apart from the null QVariant of KEEP2: here the old
        // file is to be replaced by one of 0 bytes.
        posting("EMPTY", QString(""));
        // A text cannot hold the byte 0 (the database layer refuses a NUL); every other byte
        // travels as one character.
        posting("TEXT", photoText(everyByte().mid(1)));
        // The two encodings part between 0x80 and 0x9F: byte 0x80 is U+0080 in Latin-1 but U+20AC
        // in Windows-1252. Both characters have to come back as the one byte 0x80.
        posting("LATIN", QString::fromLatin1(everyByte().mid(1)));
        // Binary data can carry the byte 0, so here the full 256 bytes are used.
        posting("BLOB", everyByte());
        // Joined to the image folder, this code would lead to x.jpg one level up, in the temporary
        // directory itself. The last check of the test looks for that file there.
        posting("../x", QStringLiteral("bytes"));
        // U+4E00 exists in neither Latin-1 nor Windows-1252, so no byte can stand for it. The
        // photo is given up as a whole, readable letters included, and the old file stays.
        posting("BAD", QStringLiteral("JFIF \u4E00"));
        // Supplies the name that the report puts in brackets after the code.
        p.addRow(QStringLiteral("EmployeeInfo"), {QStringLiteral("BAD"), QStringLiteral("Rina Akter"), QString(), QDate(2024, 1, 2), QStringLiteral("1")});
        p.close();
        kv::db::Database packet;
        QVERIFY(openPacket(packet, p.path()));

        const ImportResult r = importGoodsPacket(shop.db(), packet, image);
        QCOMPARE(readAll(image + QStringLiteral("/KEEP1.jpg")), QByteArray("old"));
        QCOMPARE(readAll(image + QStringLiteral("/KEEP2.jpg")), QByteArray("old"));
        QCOMPARE(readAll(image + QStringLiteral("/EMPTY.jpg")), QByteArray());
        QCOMPARE(readAll(image + QStringLiteral("/TEXT.jpg")), everyByte().mid(1));
        QCOMPARE(readAll(image + QStringLiteral("/LATIN.jpg")), everyByte().mid(1));
        QCOMPARE(readAll(image + QStringLiteral("/BLOB.jpg")), everyByte());
        QCOMPARE(readAll(image + QStringLiteral("/BAD.jpg")), QByteArray("old"));
        // EMPTY, TEXT, LATIN and BLOB make 4, so a photo of 0 bytes counts as written.
        QCOMPARE(r.photos, 4);
        // The result keeps three lists apart: photoFailures for files that could not be written,
        // skippedPhotos for codes that cannot name a file, and unreadablePhotos for texts without
        // bytes. Nothing failed to write here, so the first stays empty although two photos were
        // left out.
        QVERIFY(r.photoFailures.isEmpty());
        QCOMPARE(r.skippedPhotos, QStringList {QStringLiteral("../x")});
        QCOMPARE(r.unreadablePhotos, QStringList {QStringLiteral("BAD (Rina Akter)")});
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.jpg"))));
    }

    // Photos on a full disk: none can be written, each photo stored before stays whole and no
    // half-written file is left; the employees are named with the reason, and the packet's
    // rows are stored.
    void photosOnAFullDisk()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("Image"));
        QVERIFY(QDir().mkpath(image));
        // Old and new photo are both 5000 bytes long and differ only in their letter, so comparing
        // sizes would not show an overwrite; the content has to be compared.
        const QByteArray old(5000, 'o');
        {
            QFile f(image + QStringLiteral("/EMP01.jpg"));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
        p.addRow(QStringLiteral("EmployeeInfo"), {QStringLiteral("EMP01"), QStringLiteral("Rahim Uddin"), QString(), QDate(2024, 1, 2), QStringLiteral("1")});
        p.addRow(QStringLiteral("Emp_Promotion"), {QStringLiteral("EMP01"), QStringLiteral("Clerk"), QString(), 1, QString(), QString(), QStringLiteral("1"), QByteArray(5000, 'n')});
        // Has no EmployeeInfo row, so it is reported by its code alone, and no earlier file, so
        // nothing of it may appear in the folder. At 300 bytes it also shows that a small photo
        // finds no room either.
        p.addRow(QStringLiteral("Emp_Promotion"), {QStringLiteral("EMP02"), QStringLiteral("Clerk"), QString(), 1, QString(), QString(), QStringLiteral("1"), QByteArray(300, 'n')});
        p.close();
        kv::db::Database packet;
        QVERIFY(openPacket(packet, p.path()));

        kv::test::FullDisk disk(image);
        KV_REQUIRE_FULL_DISK(disk);
        // Filling comes last, since the old photo has to be on the disk before the space runs out.
        disk.fill();
        const ImportResult r = importGoodsPacket(shop.db(), packet, image);
        QCOMPARE(readAll(image + QStringLiteral("/EMP01.jpg")), old);
        // Hidden files are listed too, so that a leftover under a dotted name would show. The one
        // expected besides the old photo is .filler, which takes up the space.
        QCOMPARE(QDir(image).entryList(QDir::Files | QDir::Hidden), (QStringList {QStringLiteral(".filler"), QStringLiteral("EMP01.jpg")}));
        QCOMPARE(r.photos, 0);
        QCOMPARE(r.photoFailures, (QStringList {QStringLiteral("EMP01 (Rahim Uddin)"), QStringLiteral("EMP02")}));
        QCOMPARE(r.photoFailureReason, kv::files::diskFullReason(image));
        // A photo that cannot be written does not undo the import: both postings are stored even
        // though neither has its picture.
        QCOMPARE(countRows(shop.db(), QStringLiteral("Emp_Promotion")), 2);
    }

    // A failure at the last statement, or a piece already in the shop, leaves nothing of the
    // packet: no row, no photo.
    void refusedWhole_data()
    {
        // The engine's column comes first, and addEngineRows fills it; the lambdas stream only the
        // values of the columns added after it.
        kv::test::addEngineColumn();
        QTest::addColumn<bool>("failLast");
        kv::test::addEngineRows("last statement fails", [](QTestData &d) { d << true; });
        kv::test::addEngineRows("same packet twice", [](QTestData &d) { d << false; });
    }
    // Runs one of two refusals. With failLast the only import breaks off and the shop must stay
    // empty. Otherwise a first import succeeds and the second is refused, so the counts at the end
    // are those of the first import alone.
    void refusedWhole()
    {
        QFETCH(bool, failLast);
        KV_OPEN_SHOP(shop);
        kv::db::Database &db = shop.db();
        QTemporaryDir dir;
        const QString image = dir.filePath(QStringLiteral("Image"));
        GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
        p.addLine(QStringLiteral("0000777"), QStringLiteral("P01"), 2, 900, QStringLiteral("ST1"), QStringLiteral("D1"), R);
        p.addPieces(QStringLiteral("0000777"), QStringLiteral("P01"), 2, QStringLiteral("900"), QStringLiteral("ST1"), R, QStringLiteral("B"));
        p.addRow(QStringLiteral("Emp_Promotion"), {QStringLiteral("E1"), QStringLiteral("Clerk"), QString(), 1, QString(), QString(), QStringLiteral("1"), QStringLiteral("jpeg")});
        p.addRow(QStringLiteral("customer_info"), {QStringLiteral("M"), QStringLiteral("C1"), QStringLiteral("Name"), QString(), QString(), QString(), QString(), 0, QString()});
        p.close();
        kv::db::Database packet;
        QVERIFY(openPacket(packet, p.path()));
        // Read once and handed to both imports, so the second one gets exactly the same packet.
        const GoodsPacket goods = readGoodsPacket(packet);

        if (failLast) {
            // Set up after the shop is open and just before the import. The refusal strikes at the
            // customer, when lines, stock, pieces and posting have been written and there is
            // something to roll back.
            kv::test::refuseWrites(db, QStringLiteral("customer_info"));
            QVERIFY_THROWS_EXCEPTION(kv::db::DbError, importGoodsPacket(db, goods, image));
        } else {
            importGoodsPacket(db, goods, image);
            // Removes the photo left by the first import. If E1.jpg is there at the end, the
            // refused import must have written it.
            QFile::remove(image + QStringLiteral("/E1.jpg"));
            db.exec(QStringLiteral("DELETE FROM ReceiveProduct")); // no challan to warn first
            try {
                importGoodsPacket(db, goods, image);
                // Reached only if the second import throws nothing; QFAIL then records the failure
                // and leaves the test.
                QFAIL("the same pieces were taken twice");
            } catch (const PacketRefused &e) {
                // Compared letter for letter, spelling included. sameTwiceAtOnce expects the same
                // text, so a change of wording in the import has to be made in both tests.
                QCOMPARE(e.text(), QStringLiteral("Current data is allrady recived.try newer than existing data."));
            }
        }
        // Zero in both cases, for different reasons: rolled back with failLast, otherwise deleted
        // above and not brought back by the refused import.
        QCOMPARE(countRows(db, QStringLiteral("ReceiveProduct")), 0);
        QCOMPARE(countRows(db, QStringLiteral("ShopStock")), failLast ? 0 : 1);
        // Two pieces from the first import; four would mean the second one's had been added as
        // well.
        QCOMPARE(countRows(db, QStringLiteral("Barcode")), failLast ? 0 : 2);
        QCOMPARE(countRows(db, QStringLiteral("Emp_Promotion")), failLast ? 0 : 1);
        QVERIFY(!QFile::exists(image + QStringLiteral("/E1.jpg")));
    }

    // A packet that does not read as one is refused before anything is written, naming the
    // table and the row.
    void damagedPackets_data()
    {
        // Each row holds a statement that spoils an otherwise sound packet and the exact message
        // expected for it. There is no engine column, because reading a packet involves no shop.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("a table missing") << "DROP TABLE Bank" << "The received packet is damaged (no table Bank).";
        QTest::newRow("a column missing") << "ALTER TABLE Barcode DROP COLUMN SBillNo" << "The received packet is damaged (table Barcode has 7 columns, not 8).";
        // Row 2, because damagedPackets has already put one sound piece into Barcode and rows are
        // counted from 1. The ReceiveProduct and EmployeeInfo cases below say row 1, as those
        // tables are still empty.
        QTest::newRow("a date unreadable") << "INSERT INTO Barcode VALUES ('1','P','B2','9','S','D','14.05.2024','H')" << "The received packet is damaged (table Barcode, row 2: SaleDate is not a date).";
        QTest::newRow("a number unreadable") << "INSERT INTO ReceiveProduct VALUES ('1','P','five',9,9,'S','D','2024-05-14','','','')" << "The received packet is damaged (table ReceiveProduct, row 1: Quantity is not a number).";
        // The NUL is made inside the statement with char(0), since the database layer would refuse
        // it in a text passed from here.
        QTest::newRow("a NUL in a name") << "INSERT INTO EmployeeInfo VALUES ('E1','Ra' || char(0) || 'him','','2024-01-02','1')" << "The received packet is damaged (table EmployeeInfo, row 1: emp_name holds a NUL character).";
        // clang-format on
    }
    void damagedPackets()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        QTemporaryDir dir;
        GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
        p.addPieces(QStringLiteral("1"), QStringLiteral("P"), 1, QStringLiteral("9"), QStringLiteral("S"), R, QStringLiteral("B"));
        // Runs on the packet's own database, so it has to come before close().
        p.db().exec(sql);
        p.close();
        kv::db::Database packet;
        // Opening succeeds even for these packets; the damage is found only when readGoodsPacket
        // goes through the tables.
        QVERIFY(openPacket(packet, p.path()));
        try {
            readGoodsPacket(packet);
            QFAIL("the packet was read");
        } catch (const PacketRefused &e) {
            QCOMPARE(e.text(), message);
        }
    }

    // A value that repeats from row to row, or nearly does, reads as it would alone: a day
    // with and without its time, a null beside an empty text, a price written as a number
    // and as text.
    void repeatedValuesReadAsTheirOwn()
    {
        QTemporaryDir dir;
        GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
        const QVariant none;
        // The first three members are what goes into the packet, the last two what must come out.
        // Neighbouring rows are alike in some values and differ in others: the text "7" is
        // followed by the number 7 and then by 7.0, and a null date by an empty one. A value
        // carried over from the row before would show up.
        struct Row
        {
            QVariant quantity, date, headOfficeBill;
            qint64 quantityRead;
            QDate dateRead;
        };
        // clang-format off
        const Row rows[] = {
            {5,                     QStringLiteral("2024-05-14"),          QStringLiteral("H"),  5, R},
            {5,                     QStringLiteral("2024-05-14"),          QStringLiteral("H"),  5, R},
            {QStringLiteral("5"),   none,                                  none,                 5, QDate()},
            {QStringLiteral("7"),   QString(""),                           QString(""),          7, QDate()},
            {7,                     QString(""),                           QString(""),          7, QDate()},
            {7.0,                   QStringLiteral("2024-05-14 10:30:00"), QStringLiteral("H"),  7, R},
            {QStringLiteral(" 7 "), QStringLiteral("2024-05-15"),          QStringLiteral("H "), 7, R.addDays(1)},
        };
        // clang-format on
        for (size_t i = 0; i < std::size(rows); ++i) {
            const Row &r = rows[i];
            // The same date is written to both tables, at position 7 here and at 6 in Barcode, so
            // its reading is checked in each. The quantity is tested only here and the head office
            // bill only in Barcode.
            p.addRow(QStringLiteral("ReceiveProduct"), {QString::number(i), QStringLiteral("P"), r.quantity, 9, 9, QStringLiteral("S"), QStringLiteral("D"), r.date, QString(), QString(), QString()});
            p.addRow(QStringLiteral("Barcode"), {QStringLiteral("1"), QStringLiteral("P"), QString::number(i), QStringLiteral("9"), QStringLiteral("S"), QStringLiteral("D"), r.date, r.headOfficeBill});
        }
        p.close();
        kv::db::Database packet;
        QVERIFY(openPacket(packet, p.path()));
        const GoodsPacket read = readGoodsPacket(packet);
        const auto &lines = read.table(QStringLiteral("ReceiveProduct"));
        const auto &pieces = read.table(QStringLiteral("Barcode"));
        // Checked before the loop, which reads pieces by index.
        QCOMPARE(pieces.size(), std::size(rows));
        for (size_t i = 0; i < std::size(rows); ++i) {
            const Row &r = rows[i];
            // Counts from 1, as the packet's own messages do, so a failure names the row in the
            // same way.
            const QByteArray at = "row " + QByteArray::number(qulonglong(i + 1));
            QVERIFY2(lines[i].at(2) == QVariant(r.quantityRead), at.constData());
            // A null date and an empty one both read as null: the expected QDate() is invalid for
            // either.
            QVERIFY2(lines[i].at(7).isNull() == !r.dateRead.isValid(), at.constData());
            // Only the day counts: "2024-05-14 10:30:00" has to equal R just as "2024-05-14" does.
            QVERIFY2(lines[i].at(7).toDate() == r.dateRead, at.constData());
            QVERIFY2(pieces[i].at(6).isNull() == !r.dateRead.isValid(), at.constData());
            QVERIFY2(pieces[i].at(6).toDate() == r.dateRead, at.constData());
            // Unlike the date, the bill keeps null and empty text apart, and the next check wants
            // "H " back with its trailing space.
            QVERIFY2(pieces[i].at(7).isNull() == r.headOfficeBill.isNull(), at.constData());
            QVERIFY2(pieces[i].at(7).toString() == r.headOfficeBill.toString(), at.constData());
        }
    }

    // Values a shop cannot sell from refuse the packet as damaged, naming table and row,
    // before anything is written.
    void wrongValues_data()
    {
        kv::test::addEngineColumn();
        // A key that wrongValues turns into packet rows. "short" has no branch of its own there
        // and is handled by the final else, so a new fault needs a branch before that one.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        // clang-format off
        kv::test::addEngineRows("a piece listed twice", [](QTestData &d) { d << "twice" << "The received packet is damaged (table Barcode, row 4: piece B0001 of challan 0000777 is listed twice)."; });
        // Row 2 in this and the next three messages, because a sound line and its piece of style
        // ST0 take row 1 of their tables.
        kv::test::addEngineRows("a price not an amount", [](QTestData &d) { d << "free" << "The received packet is damaged (table Barcode, row 2: Unitprice \"free\" is not an amount)."; });
        kv::test::addEngineRows("a line below 0", [](QTestData &d) { d << "negative" << "The received packet is damaged (table ReceiveProduct, row 2: Quantity -5 is below 0)."; });
        kv::test::addEngineRows("a line past its pieces", [](QTestData &d) { d << "short" << "The received packet is damaged (table ReceiveProduct, row 2: Quantity 11, but 4 pieces listed)."; });
        kv::test::addEngineRows("a price below 0", [](QTestData &d) { d << "below" << "The received packet is damaged (table Barcode, row 2: Unitprice -450 is below 0)."; });
        kv::test::addEngineRows("a piece without a number", [](QTestData &d) { d << "unnumbered" << "The received packet is damaged (table Barcode, row 3: Barcodenum is empty)."; });
        // clang-format on
    }
    void wrongValues()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        KV_OPEN_SHOP(shop);
        kv::db::Database &db = shop.db();
        QTemporaryDir dir;
        GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
        const QString challan = QStringLiteral("0000777");
        // A sound line of ST0 first.
        p.addLine(challan, QStringLiteral("P01"), 1, 900, QStringLiteral("ST0"), QStringLiteral("D1"), R);
        // The prefix A keeps this piece's number clear of the B numbers that the faults use.
        p.addPieces(challan, QStringLiteral("P01"), 1, QStringLiteral("900"), QStringLiteral("ST0"), R, QStringLiteral("A"));
        if (fault == QLatin1String("twice")) {
            p.addLine(challan, QStringLiteral("P01"), 2, 900, QStringLiteral("ST1"), QStringLiteral("D1"), R);
            p.addPieces(challan, QStringLiteral("P01"), 2, QStringLiteral("900"), QStringLiteral("ST1"), R, QStringLiteral("B"));
            // Starts again at B0001. The Barcode rows are then A0001, B0001, B0002, B0001, which
            // puts the repeat in row 4. The line's quantity of 2 no longer matches three listed
            // pieces either, but the message expected is the one about the repeat.
            p.addPieces(challan, QStringLiteral("P01"), 1, QStringLiteral("900"), QStringLiteral("ST1"), R, QStringLiteral("B"));
        } else if (fault == QLatin1String("free")) {
            p.addLine(challan, QStringLiteral("P01"), 1, 900, QStringLiteral("ST1"), QStringLiteral("D1"), R);
            p.addPieces(challan, QStringLiteral("P01"), 1, QStringLiteral("free"), QStringLiteral("ST1"), R, QStringLiteral("B"));
        } else if (fault == QLatin1String("below")) {
            // Line and piece agree on -450, so the fault is the sign and not a mismatch between
            // them; the message names the piece's row.
            p.addLine(challan, QStringLiteral("P01"), 1, -450, QStringLiteral("ST1"), QStringLiteral("D1"), R);
            p.addPieces(challan, QStringLiteral("P01"), 1, QStringLiteral("-450"), QStringLiteral("ST1"), R, QStringLiteral("B"));
        } else if (fault == QLatin1String("unnumbered")) {
            // Quantity 2 matches one numbered piece plus one without a number, so the count gives
            // no ground for refusal and the empty number has to be noticed itself.
            p.addLine(challan, QStringLiteral("P01"), 2, 900, QStringLiteral("ST1"), QStringLiteral("D1"), R);
            p.addPieces(challan, QStringLiteral("P01"), 1, QStringLiteral("900"), QStringLiteral("ST1"), R, QStringLiteral("B"));
            p.addRow(QStringLiteral("Barcode"), {challan, QStringLiteral("P01"), QVariant(), QStringLiteral("900"), QStringLiteral("ST1"),
                                                 QStringLiteral("D1"), R.toString(Qt::ISODate), QVariant()});
        } else if (fault == QLatin1String("negative")) {
            // No pieces are added for this line, since a quantity of -5 has none to match.
            p.addLine(challan, QStringLiteral("P01"), -5, 900, QStringLiteral("ST1"), QStringLiteral("D1"), R);
        } else {
            // The line claims 11 pieces while B0001 to B0004 are listed; both figures appear in
            // the message.
            p.addLine(challan, QStringLiteral("P01"), 11, 900, QStringLiteral("ST1"), QStringLiteral("D1"), R);
            p.addPieces(challan, QStringLiteral("P01"), 4, QStringLiteral("900"), QStringLiteral("ST1"), R, QStringLiteral("B"));
        }
        p.close();
        kv::db::Database packet;
        QVERIFY(openPacket(packet, p.path()));
        try {
            importGoodsPacket(db, packet, dir.filePath(QStringLiteral("Image")));
            QFAIL("the packet was imported");
        } catch (const PacketRefused &e) {
            QCOMPARE(e.text(), message);
        }
        // The ST0 line was sound and stands first, yet it must not be stored either: one bad row
        // refuses the whole packet.
        QCOMPARE(countRows(db, QStringLiteral("ReceiveProduct")), 0);
        QCOMPARE(countRows(db, QStringLiteral("ShopStock")), 0);
        QCOMPARE(countRows(db, QStringLiteral("Barcode")), 0);
    }

    // An import that meets a deadlock is run again from its start: the packet stored once.
    void deadlockRunAgain()
    {
        KV_REQUIRE_PG();
        // Tied to Postgres, so the engine is named here and there are no data rows.
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QTemporaryDir dir;
        GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
        p.addLine(QStringLiteral("0000777"), QStringLiteral("P01"), 2, 900, QStringLiteral("ST1"), QStringLiteral("D1"), R);
        p.addPieces(QStringLiteral("0000777"), QStringLiteral("P01"), 2, QStringLiteral("900"), QStringLiteral("ST1"), R, QStringLiteral("B"));
        p.close();
        kv::db::Database packet;
        QVERIFY(openPacket(packet, p.path()));
        // Set up after the packet is ready and just before the import, on a table the import has
        // to write to.
        kv::test::deadlockWrites(shop.db(), QStringLiteral("Barcode"), 1);
        // The count is that of the run that went through: 2, not 4 for two attempts added
        // together.
        QCOMPARE(importGoodsPacket(shop.db(), packet, dir.filePath(QStringLiteral("Image"))).pieces, 2);
        // A single stock row shows that what the first attempt had written was undone before the
        // second began.
        QCOMPARE(countRows(shop.db(), QStringLiteral("ShopStock")), 1);
        QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode")), 2);
    }

    // Into a shop holding many more pieces, the packet's pieces are written in the order of
    // their numbers, but each row is the one an import in the packet's order would store: the
    // same rowid for the same piece, following the pieces already in the shop.
    void piecesKeepThePacketsRowids()
    {
        // SQLite only, because rowid is what is being tested.
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::db::Database &db = shop.db();
        // Holds "rowid number" texts in rowid order: first the shop's 40 pieces, then the
        // packet's.
        QStringList expected;
        for (int i = 1; i <= 40; ++i) {
            // Odd numbers get a small m, even ones a capital A: m0001, A0002, m0003 and so on. The
            // shop's rowid order is therefore not the order of the numbers, and upper and lower
            // case are mixed.
            const QString number = QStringLiteral("%1%2").arg(i % 2 ? u'm' : u'A').arg(i, 4, 10, QLatin1Char('0'));
            // Status is not set, so these rows can later be told from the packet's pieces, which
            // get '1'.
            shop.insert(QStringLiteral("Barcode"), {QStringLiteral("Billno"), QStringLiteral("Barcodenum")},
                        {QStringLiteral("0000100"), number});
            expected << QStringLiteral("%1 %2").arg(i).arg(number);
        }
        QTemporaryDir dir;
        GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
        p.addLine(QStringLiteral("0000777"), QStringLiteral("P01"), 5, 900, QStringLiteral("ST1"), QStringLiteral("D1"), R);
        // Deliberately out of order, whether or not case counts: ignoring case they sort as a10,
        // b1, B2, then the two Z numbers. Written in sorted order, they must still get rowids by
        // packet position: z9 41, B2 42, a10 43, b1 44, Z1 45.
        for (const char *n : {"z9", "B2", "a10", "b1", "Z1"})
            p.addRow(QStringLiteral("Barcode"), {QStringLiteral("0000777"), QStringLiteral("P01"), QLatin1String(n), QStringLiteral("900"),
                                                 QStringLiteral("ST1"), QStringLiteral("D1"), R.toString(Qt::ISODate), QStringLiteral("HO-1")});
        p.close();
        kv::db::Database packet;
        QVERIFY(openPacket(packet, p.path()));
        const GoodsPacket goods = readGoodsPacket(packet);
        const auto &pieces = goods.table(QStringLiteral("Barcode"));
        // The 40 pieces before them end at rowid 40, so packet index 0 becomes 41. The number is
        // field 2 of a piece.
        for (size_t i = 0; i < pieces.size(); ++i)
            expected << QStringLiteral("%1 %2").arg(i + 41).arg(pieces[i].at(2).toString());
        importGoodsPacket(db, goods, dir.filePath(QStringLiteral("Image")));

        QStringList stored;
        kv::db::RecordSet rows = db.query(QStringLiteral("SELECT rowid, Barcodenum, Status FROM Barcode ORDER BY rowid"));
        for (; !rows.eof(); rows.moveNext()) {
            stored << rows.field(0).toString() + QLatin1Char(' ') + rows.field(1).toString();
            // The current row has just been appended to stored, so its size is the row's position
            // counted from 1: up to 40 the Status is empty, from 41 on it is '1'.
            QCOMPARE(rows.field(2).toString(), stored.size() <= 40 ? QString() : QStringLiteral("1"));
        }
        QCOMPARE(stored, expected);
        // Asking for 'A10' has to find the piece stored as a10, so the number is matched without
        // regard to case while its own spelling is kept.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Barcodenum FROM Barcode WHERE Barcodenum = 'A10'")).toString(), QStringLiteral("a10"));
        // SQLite's own check goes through the tables and their indexes and answers "ok" when they
        // agree, which matters after rows were written out of rowid order.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }

    // One packet imported by two tills at the same moment is stored once; the other import
    // is refused as already received. Three rounds.
    void sameTwiceAtOnce()
    {
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QTemporaryDir dir;
        GoodsPacketFile p(dir.filePath(QStringLiteral("p.dll")));
        // Twelve lines of two pieces each give the 12 lines, 12 stock rows and 24 pieces expected
        // after each round. A style and a number prefix per line keep them from merging.
        for (int line = 0; line < 12; ++line) {
            const QString style = QStringLiteral("ST%1").arg(line);
            p.addLine(QStringLiteral("0000777"), QStringLiteral("P01"), 2, 900, style, QStringLiteral("D1"), R);
            p.addPieces(QStringLiteral("0000777"), QStringLiteral("P01"), 2, QStringLiteral("900"), style, R,
                        QStringLiteral("B%1-").arg(line));
        }
        p.close();
        kv::db::Database packet;
        QVERIFY(openPacket(packet, p.path()));
        // Read once before the connections start; both imports then work from this one packet,
        // each through its own Database.
        const GoodsPacket goods = readGoodsPacket(packet);
        const QString image = dir.filePath(QStringLiteral("Image"));
        for (int round = 0; round < 3; ++round) {
            // The lambda runs on both connections at once, so the mutex guards the shared list of
            // refusals.
            QMutex mutex;
            QStringList refusals;
            const QStringList failures = kv::test::runOnConnections(
                shop.spec(), 2, 1, [&](kv::db::Database &db, int) {
                    try {
                        importGoodsPacket(db, goods, image);
                    } catch (const PacketRefused &e) {
                        // A refusal is an expected outcome, so it is caught here and noted;
                        // failures is left for anything else that goes wrong.
                        QMutexLocker lock(&mutex);
                        refusals << e.text();
                    }
                });
            QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
            // Exactly one entry: none would mean that both imports were stored, two that neither
            // was.
            QCOMPARE(refusals, QStringList({QStringLiteral("Current data is allrady recived.try newer than existing data.")}));
            QCOMPARE(countRows(shop.db(), QStringLiteral("ReceiveProduct")), 12);
            QCOMPARE(countRows(shop.db(), QStringLiteral("ShopStock")), 12);
            QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode")), 24);
            // Clears the lines, stock and pieces, or the next round would find the packet already
            // received and refuse both imports.
            for (const char *table : {"ReceiveProduct", "ShopStock", "Barcode"})
                shop.db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        }
    }
};

// The include after it brings in the code moc generates for the class, which is needed because a
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_goodsimport)
#include "tst_goodsimport.moc"
