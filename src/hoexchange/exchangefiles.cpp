/*
 * Lays out the files of the exchange: it names the packet files and folders, declares the goods
 * packet's tables as data, and turns such declarations into SQLite files. The list of tables is
 * built once, on first use, and createPacket reads the same PacketTable entries to write its
 * CREATE TABLE statements. Master lists take their columns from the shop's schema, so a change
 * there also changes the packet. Creating a packet and looking up a table throw on failure, while
 * openPacket answers false and stagingFolder an empty string, so callers must handle both ways.
 */
#include "exchangefiles.h"

#include "core/headofficelists.h"
#include "core/schema.h"

#include "platform/privatefiles.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

namespace kv::hoexchange {

using K = kv::db::ColumnKind;

QString goodsPacketFileName()
{
    return QStringLiteral("Recive Product.dll");
}

QString sendPacketFileName()
{
    return QStringLiteral("Send Data.dll");
}

QString incomingFolder(const QString &shopName)
{
    return kv::programPath(shopName + QLatin1Char('G'));
}

QString incomingPacket(const QString &shopName)
{
    return incomingFolder(shopName) + QLatin1Char('/') + goodsPacketFileName();
}

// The checks run on a trimmed copy, so " .. " is refused like "..", and a name of blanks counts as
// empty. A backslash is refused on every platform, not just where it separates folders.
bool isFolderName(const QString &shopName)
{
    const QString n = shopName.trimmed();
    return !n.isEmpty() && n != QLatin1String(".") && n != QLatin1String("..")
        && !n.contains(QLatin1Char('/')) && !n.contains(QLatin1Char('\\'));
}

QString outgoingFolder(const QString &shopName)
{
    return kv::programPath(shopName);
}

QString outgoingPacket(const QString &shopName)
{
    return outgoingFolder(shopName) + QLatin1Char('/') + sendPacketFileName();
}

QString stagingFolder()
{
    // A setting that is missing or holds only blanks gives the default folder.
    QString folder = kv::setting(QStringLiteral("Exchange/Staging")).toString().trimmed();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
               + QStringLiteral("/kelvora-exchange");
    // The empty string is the failure answer; a caller that joined a file name to it unchecked
    // would get a path outside any staging folder.
    if (!kv::files::makePrivatePath(folder))
        return {};
    // Set on each call, so a folder that was there already with wider rights is narrowed too. The
    // execute right is what lets the owner enter the folder.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
    return QDir(folder).absolutePath();
}

namespace {

// The master lists travel with the shop table's own columns, in its order, keyed on the
// column that names the list's rows.
PacketTable masterList(const QString &name)
{
    const kv::core::HeadOfficeList &list = kv::core::headOfficeList(name);
    // PacketTable::key holds a single position, so a list keyed on two columns could not be
    // described.
    if (list.key.size() != 1)
        throw std::out_of_range("a master list is keyed on one column");
    PacketTable t = shopShapedPacketTable(name);
    // The loop ends at the first match, as key is then no longer negative; a key column standing
    // third gives key 2.
    for (size_t i = 0; i < t.columns.size() && t.key < 0; ++i)
        if (t.columns[i].name == list.key.front())
            t.key = int(i);
    // A key left at -1 would make isMasterList() false, and the list would pass for a plain table.
    if (t.key < 0)
        throw std::out_of_range("no such key column");
    t.currentOnly = !list.currentOnly.isEmpty();
    return t;
}

std::vector<PacketTable> makeTables()
{
    std::vector<PacketTable> t;
    // ReceiveProduct and Barcode name no key, so theirs stays -1 and isMasterList() is false for
    // both.
    t.push_back({QStringLiteral("ReceiveProduct"),
                 {{QStringLiteral("Billno"), K::Text},
                  {QStringLiteral("Pid"), K::Text},
                  {QStringLiteral("Quantity"), K::Integer},
                  {QStringLiteral("Unitprice"), K::Money},
                  {QStringLiteral("Totalprice"), K::Money},
                  {QStringLiteral("StyleNo"), K::Text},
                  {QStringLiteral("DesignNo"), K::Text},
                  {QStringLiteral("SaleDate"), K::DateTime},
                  {QStringLiteral("FabricPattan"), K::Text},
                  {QStringLiteral("Colour"), K::Text},
                  {QStringLiteral("Reference"), K::Text}}});
    // Two columns differ in kind from their namesakes in ReceiveProduct: Unitprice is text here
    // and money there, SaleDate a date here and a date with time there.
    t.push_back({QStringLiteral("Barcode"),
                 {{QStringLiteral("Billno"), K::Text},
                  {QStringLiteral("Pid"), K::Text},
                  {QStringLiteral("Barcodenum"), K::Text},
                  {QStringLiteral("Unitprice"), K::Text},
                  {QStringLiteral("StyleNo"), K::Text},
                  {QStringLiteral("DesignNo"), K::Text},
                  {QStringLiteral("SaleDate"), K::Date},
                  {QStringLiteral("SBillNo"), K::Text}}});
    t.push_back(masterList(QStringLiteral("Product")));
    t.push_back(masterList(QStringLiteral("EmployeeInfo")));
    // Only the employee's current posting (Status "1") is overwritten.
    PacketTable promotion = masterList(QStringLiteral("Emp_Promotion"));
    // Appended behind the shop's columns, so the key position found by masterList still holds.
    promotion.columns.push_back({QStringLiteral("Photo"), K::Text, true});
    t.push_back(promotion);
    t.push_back(masterList(QStringLiteral("AccountsName")));
    t.push_back(masterList(QStringLiteral("Bank")));
    t.push_back(masterList(QStringLiteral("customer_info")));
    return t;
}

QString sqliteType(const PacketColumn &c)
{
    // Asked before the kind, because Photo is declared as Text and would otherwise become a TEXT
    // column.
    if (c.blob)
        return QStringLiteral("BLOB");
    switch (c.kind) {
    case K::Integer:
    case K::YesNo:
        return QStringLiteral("INTEGER");
    case K::Number:
    case K::Money:
        return QStringLiteral("NUMERIC");
    default:
        return QStringLiteral("TEXT");
    }
}

} // namespace

// A count of 0 gives a table without columns, and a count above the table's own gives the whole
// table. An unknown table name throws std::out_of_range.
PacketTable shopShapedPacketTable(const QString &shopTable, int columnCount)
{
    const kv::core::TableDef *t = kv::core::findTable(shopTable);
    if (!t)
        throw std::out_of_range("no such shop table");
    PacketTable p {shopTable, {}};
    for (const kv::core::ColumnDef &c : t->columns) {
        if (columnCount >= 0 && int(p.columns.size()) == columnCount)
            break;
        p.columns.push_back({QLatin1String(c.name), c.kind});
    }
    return p;
}

const std::vector<PacketTable> &goodsPacketTables()
{
    // Built at the first call and kept to the program's end, so references handed out here and by
    // goodsPacketTable stay valid. If makeTables throws, the next call tries again.
    static const std::vector<PacketTable> tables = makeTables();
    return tables;
}

const PacketTable &goodsPacketTable(const QString &name)
{
    for (const PacketTable &t : goodsPacketTables())
        if (t.name == name)
            return t;
    throw std::out_of_range("no such goods packet table");
}

void createGoodsPacket(const QString &path)
{
    createPacket(path, goodsPacketTables());
}

void createPacket(const QString &path, const std::vector<PacketTable> &tables)
{
    // Must come before the open: createIfMissing makes a file where none is, but would not by
    // itself refuse one that exists.
    if (QFileInfo::exists(path))
        throw kv::db::DbError(QStringLiteral("The packet file is there already: %1").arg(path));
    kv::db::Database db;
    kv::db::ConnectionSpec spec;
    spec.database = path;
    spec.createIfMissing = true;
    if (!db.open(spec))
        throw kv::db::DbError(db.errorText());
    // The tables are made in one transaction, and the commit is reached only when each CREATE
    // TABLE has succeeded.
    kv::db::Transaction tx(db);
    for (const PacketTable &t : tables) {
        QStringList cols;
        // Names are quoted and typed by sqliteType; Quantity, an Integer, becomes "Quantity"
        // INTEGER.
        for (const PacketColumn &c : t.columns)
            cols << QStringLiteral("\"%1\" %2").arg(c.name, sqliteType(c));
        db.exec(QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(t.name, cols.join(QStringLiteral(", "))));
    }
    tx.commit();
    // A packet travels as one file.
    db.query(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db.close();
}

bool openPacket(kv::db::Database &db, const QString &path, QString *error)
{
    // Whatever `db` had open is closed first, even when the new packet then turns out to be
    // missing.
    db.close();
    // isFile() is also false for a folder of that name, which is reported as a missing packet.
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("There is no packet file.");
        return false;
    }
    kv::db::ConnectionSpec spec;
    spec.database = path;
    if (!db.open(spec)) {
        if (error)
            *error = db.errorText();
        return false;
    }
    try {
        // A file that is not a database fails at its first read.
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
    } catch (const kv::db::DbError &e) {
        // SQLite can open a file without reading it, so the open may have succeeded on something
        // that is no database; it is closed again before the answer is false.
        db.close();
        if (error)
            *error = e.text();
        return false;
    }
    return true;
}

} // namespace kv::hoexchange
