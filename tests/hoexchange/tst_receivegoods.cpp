// The Receive Goods command up to the receiving window, on both engines: the drive road, the
// HTTP road, the mail road (headers read, the winner fetched, TLS demanded), the
// already-received check, the piece count, and the archives refused whole.

#include "goodspacketfixture.h"

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/standins/pop3standin.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopsession.h"

#include "hoexchange/exchangefiles.h"
#include "hoexchange/receivecommand.h"
#include "hoexchange/receivegoods.h"

#include "platform/archive/archive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::hoexchange;
using kv::drives::Volume;
using kv::drives::VolumeKind;
using kv::test::countRows;
using kv::test::GoodsPacketFile;

namespace {

const QString kShop = QStringLiteral("Shop-1");
// The day in the packets' dates. The mail tests write it as 14/05/2024 in their subjects and pass
// R as the day to look for, so the two must change together.
const QDate R(2024, 5, 14);

// Builds a volume as a drive scan would report it, so that the tests need no real device. Label
// and serial are read as Latin-1 text; ready defaults to true because a single row needs a drive
// that is not.
Volume volume(const QString &root, VolumeKind kind, const char *label, const char *serial, bool ready = true)
{
    Volume v;
    v.root = root;
    v.kind = kind;
    v.ready = ready;
    v.label = QLatin1String(label);
    v.serial = QLatin1String(serial);
    return v;
}

// A packet of challans A, B and C, one piece each (and one piece without a goods id).
QString packetOfThreeChallans(const QTemporaryDir &dir)
{
    // The file has a name of its own in src; putOnDrive and zipPacket bring it under the name the
    // program looks for. The returned path lies in dir, so the caller's folder must outlive its
    // use.
    GoodsPacketFile p(dir.filePath(QStringLiteral("src/p.dll")));
    for (const char *c : {"A", "B", "C"}) {
        // Each line claims one piece and one piece is added for it, so lines and pieces agree.
        p.addLine(QLatin1String(c), QStringLiteral("P01"), 1, 100, QStringLiteral("S"), QStringLiteral("D"), R);
        p.addPieces(QLatin1String(c), QStringLiteral("P01"), 1, QStringLiteral("100"), QStringLiteral("S"), R, QLatin1String(c));
    }
    // A fourth piece, with a null goods id. The packet holds four pieces while the tests expect a
    // count of 3, which shows that such a piece is left out of the count.
    p.addPieces(QStringLiteral("C"), QString(), 1, QStringLiteral("100"), QStringLiteral("S"), R, QStringLiteral("Z"));
    return p.path();
}

} // namespace

// A data table keeps each column under its Qt meta-type and QFETCH asks for it by that type, so
// the vector must be known to Qt before it can be a column.
Q_DECLARE_METATYPE(std::vector<Volume>)

class tst_receivegoods : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well, so one row's leftovers cannot decide the next.
    void init() { kv::test::CleanSlate::clean(); }
    void cleanup() { kv::test::CleanSlate::clean(); }

    // The first removable drive ends the scan, registered or not; drives that are not ready
    // or not removable are passed over.
    void driveScan_data()
    {
        QTest::addColumn<std::vector<Volume>>("volumes");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("registered");
        // The root tells which volume was chosen. The two flags alone cannot, as several volumes
        // of a row may share label and serial.
        QTest::addColumn<QString>("root");
        // clang-format off
        QTest::newRow("C fixed, D CD, E not ready, F removable")
            << std::vector<Volume> {volume("C", VolumeKind::Fixed, "SYS", "1"), volume("D", VolumeKind::CdRom, "DRV", "-42"),
                                    volume("E", VolumeKind::Removable, "DRV", "-42", false), volume("F", VolumeKind::Removable, "DRV", "-42")}
            << true << true << "F";
        // E ends the scan although F is the registered drive, so the result is E with registered
        // false.
        QTest::newRow("first removable unregistered, second registered")
            << std::vector<Volume> {volume("E", VolumeKind::Removable, "OTHER", "7"), volume("F", VolumeKind::Removable, "DRV", "-42")}
            << true << false << "E";
        // The serial is the registered one and the label is not, so both must agree for a drive to
        // count as registered. The apostrophe must reach the lookup as data and not break its
        // statement.
        QTest::newRow("a label with an apostrophe is looked up like any")
            << std::vector<Volume> {volume("E", VolumeKind::Removable, "O'Neil", "-42")} << true << false << "E";
        // The fixed disk carries the registered label and serial and is still not found: its kind
        // rules it out whatever the registration says.
        QTest::newRow("none removable") << std::vector<Volume> {volume("C", VolumeKind::Fixed, "DRV", "-42")} << false << false << "";
        // clang-format on
    }
    void driveScan()
    {
        QFETCH(std::vector<Volume>, volumes);
        QFETCH(bool, found);
        QFETCH(bool, registered);
        QFETCH(QString, root);
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        shop.db().exec(QStringLiteral("INSERT INTO MSysDV (dVolumeName, dSerialNumber) VALUES (?, ?)"),
                       {QStringLiteral("DRV"), QStringLiteral("-42")});
        // In the first row D and E carry the registered label and serial too, so a scan that took
        // either would also report found and registered. The root F is what shows that the CD
        // drive and the drive not ready were passed over.
        const TransferDrive d = findTransferDrive(shop.db(), volumes);
        QCOMPARE(d.found, found);
        QCOMPARE(d.registered, registered);
        QCOMPARE(d.root, root);
    }

    // A packet whose challan B is in the shop is refused whole: message, no row, the incoming
    // folder gone, the drive's copy kept. Without B it is accepted, its pieces with a goods
    // id counted.
    void penDrive_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<bool>("bReceived");
        kv::test::addEngineRows("B received before", [](QTestData &d) { d << true; });
        kv::test::addEngineRows("all new", [](QTestData &d) { d << false; });
    }
    void penDrive()
    {
        QFETCH(bool, bReceived);
        KV_OPEN_SHOP(shop);
        kv::test::ProgramFolder folder;
        QTemporaryDir dir;
        const QString drive = dir.filePath(QStringLiteral("drive"));
        QVERIFY(kv::test::putOnDrive(drive, kShop, packetOfThreeChallans(dir)));
        // The same label and serial as the volume reported below; otherwise the command would stop
        // at the drive check and never come to the challans.
        shop.db().exec(QStringLiteral("INSERT INTO MSysDV (dVolumeName, dSerialNumber) VALUES ('DRV', '5')"));
        // B is the middle one of A, B and C, so a check that looked at the first or the last
        // challan alone would miss it.
        if (bReceived)
            shop.insert(QStringLiteral("ReceiveProduct"), {QStringLiteral("Billno"), QStringLiteral("Pid")},
                        {QStringLiteral("B"), QStringLiteral("P01")});

        ReceiveRoads roads;
        roads.medium = mediumOf(QStringLiteral("By Pen Drive"));
        roads.shopName = kShop;
        // The list of volumes comes from a callback, so a plain folder can stand in as the
        // removable drive. It holds drive by reference, which is sound because the command runs
        // before this function ends.
        roads.volumes = [&] { return std::vector<Volume> {volume(drive, VolumeKind::Removable, "DRV", "5")}; };
        kv::db::Database packet;
        // The answer takes one of two forms: a notice to show, with no packet left open, or a
        // session with the packet open for the receiving window.
        const ReceiveOutcome out = receiveGoods(shop.db(), packet, roads);

        // Checked before the two cases part, since the drive's copy must outlast an accepted
        // packet as well as a refused one.
        QVERIFY(QFile::exists(drive + QStringLiteral("/Shop-1G/Recive Product.dll")));
        if (bReceived) {
            QVERIFY(out.notice);
            // Compared letter for letter, so a change to the message has to be made here too.
            QCOMPARE(out.notice->text, QStringLiteral("Current data is allrady recived.try newer than existing data."));
            QCOMPARE(out.notice->icon, kv::ui::Icon::Exclamation);
            QVERIFY(!packet.isOpen());
            QVERIFY(!QFileInfo::exists(incomingFolder(kShop)));
            // The one row is the B put in above. A and C were new, and still nothing of them may
            // be written.
            QCOMPARE(countRows(shop.db(), QStringLiteral("ReceiveProduct")), 1);
        } else {
            // The description may be evaluated when the check passes as well, so it must not read
            // the text of an empty notice.
            QVERIFY2(!out.notice, qPrintable(out.notice ? out.notice->text : QString()));
            QVERIFY(packet.isOpen());
            QCOMPARE(out.session->pieceCount, 3.0);
            // The incoming folder is named like the one on the drive, the shop's name with a G
            // after it, and lies in the program folder.
            QCOMPARE(out.session->packetFolder, folder.path() + QStringLiteral("/Shop-1G"));
            QVERIFY(QFile::exists(incomingPacket(kShop)));
        }
    }

    void driveRefusals_data()
    {
        // Each row breaks one condition: the first has the shop's folder on a drive with the wrong
        // label, the second the right label on a drive without the folder. So the message points
        // to that condition.
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("withFolder");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("drive not registered") << "OTHER" << true << "Removable device does not match. Use the drive registered for this shop, or register this one: View, Option, Change Device, Show, then Update.";
        QTest::newRow("no folder for the shop") << "DRV" << false << "There is no data for Shop-1.";
        // clang-format on
    }
    void driveRefusals()
    {
        QFETCH(QString, label);
        QFETCH(bool, withFolder);
        QFETCH(QString, message);
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        kv::test::ProgramFolder folder;
        QTemporaryDir dir;
        if (withFolder)
            QVERIFY(kv::test::putOnDrive(dir.path(), kShop, packetOfThreeChallans(dir)));
        shop.db().exec(QStringLiteral("INSERT INTO MSysDV (dVolumeName, dSerialNumber) VALUES ('DRV', '5')"));
        // No medium is set, so this runs on the default of ReceiveRoads, which leads to the drive
        // road, as the two messages show.
        ReceiveRoads roads;
        roads.shopName = kShop;
        // The lambda keeps its own UTF-8 copy of the label in l because volume takes a bare
        // character pointer; the bytes stay valid for as long as the callback exists.
        roads.volumes = [&, l = label.toUtf8()] { return std::vector<Volume> {volume(dir.path(), VolumeKind::Removable, l.constData(), "5")}; };
        kv::db::Database packet;
        const ReceiveOutcome out = receiveGoods(shop.db(), packet, roads);
        QVERIFY(out.notice);
        QVERIFY2(out.notice->text.startsWith(message), qPrintable(out.notice->text));
        if (!withFolder) // the folder looked for, named after the shop as stored
            QVERIFY2(out.notice->text.contains(QDir(dir.path()).filePath(QStringLiteral("Shop-1G"))),
                     qPrintable(out.notice->text));
        QVERIFY(!QFileInfo::exists(incomingFolder(kShop)));
    }

    // Every medium but the drive and the mail receives by HTTP: GET /<hoInitial>/<shop>G.rar.
    void httpRoad_data()
    {
        // An empty message stands for an accepted packet; the test branches on it further down.
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // clang-format off
        QTest::newRow("packet served") << 200 << "";
        // A 404 means that no packet was put up for the shop, so it gets the same words as a drive
        // without the shop's folder. A 500 is told as a failed transfer instead.
        QTest::newRow("404") << 404 << "There is no data for Shop-1.";
        QTest::newRow("500") << 500 << "server replied";
        // clang-format on
    }
    void httpRoad()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        kv::test::ProgramFolder folder;
        QTemporaryDir dir;
        // A staging folder of the test's own can be listed at the end without meeting files from
        // elsewhere.
        folder.setSetting(QStringLiteral("Exchange/Staging"), dir.filePath(QStringLiteral("staging")));
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        // The entry is stored with a backslash and in other letter case than Shop-1G/Recive
        // Product.dll. That the packet is accepted shows that neither hinders finding it. The file
        // is a zip although it is served under a .rar name, so the name does not decide the
        // format.
        QVERIFY(kv::test::zipPacket(archive, packetOfThreeChallans(dir), QStringLiteral("shop-1g\\RECIVE PRODUCT.DLL")));
        kv::test::WebStandIn web;
        QVERIFY(web.ok());
        QFile zip(archive);
        QVERIFY(zip.open(QIODevice::ReadOnly));
        web.serve(QStringLiteral("/HO/Shop-1G.rar"), zip.readAll());
        // For the failing rows the status takes the place of the archive just served under the
        // same path.
        if (status != 200)
            web.answer(QStringLiteral("/HO/Shop-1G.rar"), status);

        ReceiveRoads roads;
        roads.medium = mediumOf(QStringLiteral("By FTP"));
        QCOMPARE(roads.medium, Medium::Http);
        roads.shopName = kShop;
        roads.internetConnected = [] { return true; };
        // The limit of 1 << 20 is 1,048,576 bytes, or 1 MiB, which this packet stays under. The
        // cancel flag is handed on by address, so a stop set while the download runs can still
        // reach it.
        roads.fetch = [&](const QString &target, const std::atomic<bool> &cancel) {
            return downloadGoodsArchive(goodsArchiveUrl(web.hostAndPort(), QStringLiteral("HO"), kShop), target, 1 << 20, &cancel);
        };
        kv::db::Database packet;
        const ReceiveOutcome out = receiveGoods(shop.db(), packet, roads);
        // One request for exactly this address, in all three rows: no probing beforehand and no
        // second try after a failure.
        QCOMPARE(web.requested(), QStringList {QStringLiteral("/HO/Shop-1G.rar")});
        if (message.isEmpty()) {
            QVERIFY2(!out.notice, qPrintable(out.notice ? out.notice->text : QString()));
            QCOMPARE(out.session->pieceCount, 3.0);
        } else {
            QVERIFY(out.notice);
            QVERIFY2(out.notice->text.contains(message), qPrintable(out.notice->text));
            if (status == 404) // the address looked at
                QVERIFY2(out.notice->text.contains(QStringLiteral("http://%1/HO/Shop-1G.rar").arg(web.hostAndPort())),
                         qPrintable(out.notice->text));
            QVERIFY(!QFileInfo::exists(incomingFolder(kShop)));
        }
        // The staging folder keeps nothing.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("staging"))).entryList(QDir::Files), QStringList());
    }

    void archiveAddress()
    {
        // The space becomes %20, the ampersand %26 and the slash %2F, so a shop's name stays one
        // step of the path and cannot begin a query. The G.rar is put after the encoded name.
        QCOMPARE(goodsArchiveUrl(QStringLiteral("ex.example:8080"), QStringLiteral("HO"), QStringLiteral("Shop 1&x/..")),
                 QStringLiteral("http://ex.example:8080/HO/Shop%201%26x%2F..G.rar"));
        // Mail has a medium of its own, while HTTP shares one with FTP, as the test above shows.
        QCOMPARE(mediumOf(QStringLiteral("By E-mail")), Medium::Email);
        QCOMPARE(mediumOf(QStringLiteral("By HTTP")), Medium::Http);
    }

    // An archive that is not the shop's, or not whole, or that holds an unsafe entry, or is
    // too large: its message, naming what is too large, and nothing put in place or written.
    void archivesRefused_data()
    {
        // The entry column also picks how the archive is made: empty copies the bare packet file,
        // ../x adds a second entry, filler and noise add a large one, and another value is the
        // name the packet is stored under. cutTo is a length in bytes, with 0 for an archive left
        // whole.
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("cutTo");
        QTest::addColumn<QString>("message");
        kv::test::addEngineRows("another shop's", [](QTestData &d) { d << "Shop-2G/Recive Product.dll" << 0 << "The received packet is not for Shop-1."; });
        // The entry's name is the right one here, so the refusal comes from the missing bytes and
        // not from the shop check.
        kv::test::addEngineRows("truncated", [](QTestData &d) { d << "Shop-1G/Recive Product.dll" << 300 << "The received packet is damaged."; });
        kv::test::addEngineRows("an entry ../x", [](QTestData &d) { d << "../x" << 0 << "The received packet is damaged."; });
        kv::test::addEngineRows("not an archive", [](QTestData &d) { d << "" << 0 << "The received packet is damaged."; });
        // A small archive whose other entry is above the packet's limit, and one above its own.
        kv::test::addEngineRows("a filler beside the packet", [](QTestData &d) { d << "filler" << 0 << "The received archive is refused: besides the packet it holds \"Shop-1G/filler.bin\", which is larger than 1 MiB."; });
        kv::test::addEngineRows("the archive above its limit", [](QTestData &d) { d << "noise" << 0 << "The received archive is larger than 1 MiB."; });
    }
    void archivesRefused()
    {
        QFETCH(QString, entry);
        QFETCH(int, cutTo);
        QFETCH(QString, message);
        KV_OPEN_SHOP(shop);
        kv::test::ProgramFolder folder;
        QTemporaryDir dir;
        folder.setSetting(QStringLiteral("Exchange/Staging"), dir.filePath(QStringLiteral("staging")));
        const QString packetFile = packetOfThreeChallans(dir);
        const QString archive = dir.filePath(QStringLiteral("a.zip"));
        if (entry.isEmpty()) {
            QVERIFY(QFile::copy(packetFile, archive));
        } else if (entry == QLatin1String("filler") || entry == QLatin1String("noise")) {
            // 2 MiB of zeros packs into a few KB; 1.5 MiB of noise does not pack at all.
            QByteArray bytes(entry == QLatin1String("filler") ? 2 << 20 : 3 << 19, 0);
            // The fixed seed gives the same bytes, and so the same archive size, on each run. The
            // generator fills 32-bit words, hence the division: 1,572,864 bytes are 393,216 words.
            if (entry == QLatin1String("noise"))
                QRandomGenerator(5).fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            // The zip writer takes its files by path, so the bytes go to disk first. The file is
            // closed before packing, or buffered bytes could be missing from the archive.
            QFile other(dir.filePath(QStringLiteral("other")));
            QVERIFY(other.open(QIODevice::WriteOnly) && other.write(bytes) == bytes.size());
            other.close();
            // One limit is lowered per row. The filler archive is small enough as a whole and
            // fails on its 2 MiB entry; the noise archive, about 1.5 MiB, fails on its own size.
            folder.setSetting(entry == QLatin1String("filler") ? QStringLiteral("Exchange/MaxPacketMiB") : QStringLiteral("Exchange/MaxArchiveMiB"), 1);
            // The packet itself is present and rightly named in both rows. For the filler the
            // second name becomes Shop-1G/filler.bin, the one the message quotes.
            QVERIFY(kv::archive::writeZip(archive, {{QStringLiteral("Shop-1G/Recive Product.dll"), packetFile},
                                                    {QStringLiteral("Shop-1G/") + entry + QStringLiteral(".bin"), other.fileName()}}));
        } else if (entry == QLatin1String("../x")) {
            // A good packet with a stray entry beside it: the archive must be refused whole, not
            // the packet taken and the stray skipped.
            QVERIFY(kv::archive::writeZip(archive, {{QStringLiteral("Shop-1G/Recive Product.dll"), packetFile},
                                                    {entry, packetFile}}));
        } else {
            QVERIFY(kv::test::zipPacket(archive, packetFile, entry));
        }
        // A zip keeps its central directory at the end, so cutting the tail takes away the list of
        // entries.
        if (cutTo > 0)
            QVERIFY(QFile::resize(archive, cutTo));

        ReceiveRoads roads;
        // The callback below replaces the mailbox, so the mail medium means no more here than that
        // an archive is fetched.
        roads.medium = Medium::Email;
        roads.shopName = kShop;
        roads.internetConnected = [] { return true; };
        // Reports a successful fetch whatever the archive holds, so each refusal has to come from
        // the checks made after it.
        roads.fetch = [&](const QString &target, const std::atomic<bool> &) {
            QFile::copy(archive, target);
            return FetchResult {FetchResult::Status::Fetched, {}};
        };
        kv::db::Database packet;
        const ReceiveOutcome out = receiveGoods(shop.db(), packet, roads);
        QVERIFY(out.notice);
        QCOMPARE(out.notice->text, message);
        QVERIFY(!QFileInfo::exists(incomingFolder(kShop)));
        // Where ../x would land if it were unpacked relative to the incoming folder Shop-1G.
        QVERIFY(!QFileInfo::exists(folder.path() + QStringLiteral("/x")));
        QCOMPARE(countRows(shop.db(), QStringLiteral("ReceiveProduct")), 0);
        QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode")), 0);
    }

    // The highest goods mail of the shop for the day wins: a subject of two parts, or of
    // another shop (case counts), is passed over; only <shop>G.rar (any case) is kept. The
    // scan reads each mail's header lines and fetches only the winner.
    void mailRoad()
    {
        const QDate day(2024, 5, 14);
        const QString d = QStringLiteral("14/05/2024");
        // Each mail has a text file to be ignored and the archive under a name in mixed case. The
        // content differs from mail to mail, so the saved bytes tell which one won.
        auto mail = [&](const QString &subject, const QByteArray &content) {
            return kv::test::goodsMail(subject, {{QStringLiteral("notes.txt"), "x"}, {QStringLiteral("SHOP-1g.RAR"), content}});
        };
        // Numbered 1 to 4 in this order and scanned from the top: 4 names the shop in lower case
        // and is passed over, 3 fits and wins, and 2, which has no G part, and 1 are not reached.
        kv::test::Pop3StandIn box({mail(QStringLiteral("Shop-1~G~") + d, "first"), mail(QStringLiteral("Shop-1~") + d, "second"),
                                   mail(QStringLiteral("Shop-1~G~") + d, "third"), mail(QStringLiteral("shop-1~G~") + d, "fourth")});
        QVERIFY2(box.ok(), qPrintable(box.error()));
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Shop-1G.rar"));
        // The date format is passed in, and the subject looked for follows from it:
        // Shop-1~G~14/05/2024.
        const FetchResult r = receiveGoodsMail(box.account(), kShop, day, QStringLiteral("dd/MM/yyyy"), target, 1 << 20);
        QCOMPARE(int(r.status), int(FetchResult::Status::Fetched));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("third"));
        // Nothing but the archive is saved, under the target's spelling and not the attachment's.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList {QStringLiteral("Shop-1G.rar")});
        QCOMPARE(box.commands().filter(QStringLiteral("RETR")), QStringList {QStringLiteral("RETR tls")});
        // The headers of mails 4 and 3; the scan stopped at the match.
        QCOMPARE(box.commands().filter(QStringLiteral("TOP")).size(), 2);

        // Removed so that a file found afterwards could come from the second call alone.
        QFile::remove(target);
        const FetchResult none = receiveGoodsMail(box.account(), kShop, day.addDays(1), QStringLiteral("dd/MM/yyyy"), target, 1 << 20);
        QCOMPARE(int(none.status), int(FetchResult::Status::NoData));
        // The outcome names what was searched for, here Shop-1~G~15/05/2024 and Shop-1G.rar, so
        // that a user can compare it with what is in the mailbox.
        QVERIFY2(none.lookedFor.contains(QStringLiteral("\"Shop-1~G~%1\"").arg(day.addDays(1).toString(QStringLiteral("dd/MM/yyyy"))))
                     && none.lookedFor.contains(QStringLiteral("Shop-1G.rar")),
                 qPrintable(none.lookedFor));
        QVERIFY(!QFile::exists(target));
        QCOMPARE(box.commands().filter(QStringLiteral("RETR")).size(), 1);
        // The log runs on from the first call: 2 header reads then and 4 now, since no subject of
        // the 15th ends the scan early. RETR stays at 1, so no mail was downloaded to learn that
        // none fits.
        QCOMPARE(box.commands().filter(QStringLiteral("TOP")).size(), 6);
    }

    // A mailbox or web server that fails the transfer is told in the program's words: which
    // server, what to check, that nothing was imported and the packet stays on the server,
    // the transport's words last as Details (never the password); nothing is left behind.
    void transportFailuresAreToldInTheProgramsWords_data()
    {
        // The first column picks the failure to set up. The second lists fragments and not the
        // whole message, because ports differ from run to run.
        QTest::addColumn<QString>("road");
        QTest::addColumn<QStringList>("says");
        // clang-format off
        QTest::newRow("POP3 login refused") << "wrong password"
            << QStringList {"exchange mailbox 127.0.0.1 (port", "refused the login box", "POP3 password in Data Transfer Media Setup"};
        QTest::newRow("POP3 certificate not trusted") << "no ca"
            << QStringList {"certificate could not be verified", "[Exchange] Pop3CaFile"};
        QTest::newRow("POP3 TLS on a STLS port") << "implicit on stls"
            << QStringList {"does not speak TLS from the first byte", "host:995", "host:110"};
        QTest::newRow("download cut off") << "cut"
            << QStringList {"exchange web server 127.0.0.1:", "broke off before the whole of http://127.0.0.1:", "/HO/Shop-1G.rar"};
        // clang-format on
    }
    void transportFailuresAreToldInTheProgramsWords()
    {
        QFETCH(QString, road);
        QFETCH(QStringList, says);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Shop-1G.rar"));
        FetchResult r;
        if (road == QLatin1String("cut")) {
            kv::test::WebStandIn web;
            QVERIFY(web.ok());
            // 64 KiB is far below the 1 MiB limit, so what ends the download is the broken
            // connection and not the size.
            web.serve(QStringLiteral("/HO/Shop-1G.rar"), QByteArray(64 * 1024, 'r'));
            web.cutOff(QStringLiteral("/HO/Shop-1G.rar"));
            r = downloadGoodsArchive(goodsArchiveUrl(web.hostAndPort(), QStringLiteral("HO"), kShop), target, 1 << 20);
        } else {
            // The mail fits the shop and the day R, so that the one setting changed below is what
            // makes the fetch fail.
            kv::test::Pop3StandIn box({kv::test::goodsMail(QStringLiteral("Shop-1~G~14/05/2024"), {{QStringLiteral("Shop-1G.rar"), "rar"}})},
                                      kv::test::Pop3StandIn::Tls::Stls);
            QVERIFY2(box.ok(), qPrintable(box.error()));
            kv::mail::Pop3Account account = box.account();
            if (road == QLatin1String("wrong password"))
                account.password = QStringLiteral("wrong-one");
            else if (road == QLatin1String("no ca"))
                account.caFile.clear();
            else
                account.implicitTls = true;
            r = receiveGoodsMail(account, kShop, R, QStringLiteral("dd/MM/yyyy"), target, 1 << 20);
            // Looks for the password just tried, and then for the one the mailbox accepts.
            QVERIFY(!r.error.contains(QLatin1String("wrong-one")));
            QVERIFY(!r.error.contains(QLatin1String("secret")));
        }
        QCOMPARE(int(r.status), int(FetchResult::Status::Failed));
        // The words that these failures share are added to the row's own. The blank line before
        // Details sets the transport's text apart from the program's.
        for (const QString &words : says + QStringList {"could not be received", "Nothing was imported. The packet stays on the server", "\n\nDetails: "})
            QVERIFY2(r.error.contains(words), qPrintable(r.error));
        QVERIFY(!QFile::exists(target));
    }

    // The exchange mailbox demands TLS unless the settings allow plain POP3: the delivered
    // settings say so, a shop whose settings lack the line gets it too, and port 995 speaks
    // TLS from the first byte. A server that offers no STLS never sees the login.
    void mailboxDemandsTls()
    {
        // Reads the settings file as it stands in the source tree, so a change to the delivered
        // default fails here.
        QSettings delivered(QStringLiteral(KELVORA_SOURCE_DIR "/resources/program/Help/Kelvora.ini"), QSettings::IniFormat);
        QCOMPARE(delivered.value(QStringLiteral("Exchange/Pop3RequireTls")).toString(), QStringLiteral("true"));

        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        kv::test::ProgramFolder folder;
        kv::test::Pop3StandIn box({kv::test::goodsMail(QStringLiteral("Shop-1~G~14/05/2024"), {{QStringLiteral("Shop-1G.rar"), "rar"}})},
                                  kv::test::Pop3StandIn::Tls::None);
        QVERIFY2(box.ok(), qPrintable(box.error()));
        // Leaves the test's own row as the one exchangeMailbox can read.
        shop.db().exec(QStringLiteral("DELETE FROM MediaSetup"));
        // Host and port share one column, so exchangeMailbox has to split them; without a port it
        // falls back to 110, as the last check shows.
        shop.db().exec(QStringLiteral("INSERT INTO MediaSetup (POP3Host, RecipientEmail, POP3Password) VALUES (?, ?, ?)"),
                       {QStringLiteral("127.0.0.1:%1").arg(box.account().port), QStringLiteral("box"), QStringLiteral("secret")});
        kv::mail::Pop3Account account = exchangeMailbox(shop.db());
        QVERIFY(account.requireTls);
        QVERIFY(!account.implicitTls);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Shop-1G.rar"));
        const FetchResult refused = receiveGoodsMail(account, kShop, R, QStringLiteral("dd/MM/yyyy"), target, 1 << 20);
        QCOMPARE(int(refused.status), int(FetchResult::Status::Failed));
        QCOMPARE(refused.error, QStringLiteral("The mail server 127.0.0.1 offers no secure connection, so the mailbox was not read "
                                               "and the password was not sent. The setting Pop3RequireTls ([Exchange] in "
                                               "Help/Kelvora.ini) decides whether mail may be read without one."));
        QVERIFY(!QFile::exists(target));
        // Bears out what the message claims: no PASS command reached the server.
        QVERIFY(box.commands().filter(QStringLiteral("PASS")).isEmpty());

        // The shop that must speak plain POP3 says so in its settings.
        folder.setSetting(QStringLiteral("Exchange/Pop3RequireTls"), false);
        // Read again because the account holds the settings as they were at the earlier call; the
        // old one would still demand TLS.
        account = exchangeMailbox(shop.db());
        QVERIFY(!account.requireTls);
        QCOMPARE(int(receiveGoodsMail(account, kShop, R, QStringLiteral("dd/MM/yyyy"), target, 1 << 20).status),
                 int(FetchResult::Status::Fetched));

        // From here on just the address is evaluated and no connection is made. Port 995 turns on
        // implicit TLS although Pop3RequireTls is still false.
        shop.db().exec(QStringLiteral("UPDATE MediaSetup SET POP3Host = 'pop.example.com:995'"));
        account = exchangeMailbox(shop.db());
        QCOMPARE(account.port, 995);
        QVERIFY(account.implicitTls);
        shop.db().exec(QStringLiteral("UPDATE MediaSetup SET POP3Host = 'pop.example.com'"));
        QCOMPARE(exchangeMailbox(shop.db()).port, 110);
    }

    // A head-office server that takes the connection and never answers: the download ends at
    // its silence limit, saying that the server did not answer in that time, or at once when
    // stopped, and leaves no archive behind.
    void httpSilent()
    {
        kv::test::SilentStandIn silent;
        QVERIFY(silent.ok());
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Shop-1G.rar"));
        const QString url = goodsArchiveUrl(silent.hostAndPort(), QStringLiteral("HO"), kShop);
        QElapsedTimer t;
        t.start();
        // Null is accepted where no stop flag is wanted. The second number is the silence limit in
        // milliseconds: 2000 comes back as 2 seconds in the message.
        const FetchResult timedOut = downloadGoodsArchive(url, target, 1 << 20, nullptr, {1000, 2000});
        QCOMPARE(int(timedOut.status), int(FetchResult::Status::Failed));
        QCOMPARE(timedOut.error, QStringLiteral("The exchange web server %1 did not answer within 2 seconds.").arg(silent.hostAndPort()));
        QVERIFY(t.elapsed() < 5000);
        // Set before the call starts, so the download has to notice it without waiting for the
        // server. The outcome is Cancelled and not Failed, which lets a caller tell a stop from an
        // error.
        const std::atomic<bool> stop {true};
        t.restart();
        QCOMPARE(int(downloadGoodsArchive(url, target, 1 << 20, &stop).status), int(FetchResult::Status::Cancelled));
        QVERIFY(t.elapsed() < 2000);
        // Checked once for both calls, as they share the target.
        QVERIFY(!QFile::exists(target));
    }

    void noInternet()
    {
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        ReceiveRoads roads;
        roads.medium = Medium::Http;
        roads.shopName = kShop;
        roads.internetConnected = [] { return false; };
        // Must not be reached: a call would throw and fail the test. The return type is spelled
        // out because a body that just throws would be deduced as void and would not fit the
        // callback.
        roads.fetch = [](const QString &, const std::atomic<bool> &) -> FetchResult { throw std::logic_error("fetched without a connection"); };
        kv::db::Database packet;
        const ReceiveOutcome out = receiveGoods(shop.db(), packet, roads);
        QCOMPARE(out.notice->text, QStringLiteral("There is no available internet conection to receive data."));
        // A missing connection is shown as Critical, where a packet received before gets an
        // Exclamation.
        QCOMPARE(out.notice->icon, kv::ui::Icon::Critical);
    }
};

QTEST_MAIN(tst_receivegoods)
#include "tst_receivegoods.moc"
