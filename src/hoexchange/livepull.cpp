/*
 * Pulls the chosen goods challans, together with the master lists of a date window, from the head
 * office database into a packet file for the shop. Each answer of a head office table function
 * goes through a writer that picks fields by position, converts them to the kind of the packet
 * column and inserts them. The packet is filled in one transaction, and a failed pull closes and
 * deletes it before the error is handed back as a value. A separate path copies challan lines
 * straight into the shop's temReceiveProduct table. Both paths call the caller's yield between
 * steps so that events can be served during a long pull.
 */
#include "livepull.h"

#include "exchangefiles.h"
#include "packetvalue.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <map>
#include <stdexcept>
#include <vector>

namespace kv::hoexchange {

using K = kv::db::ColumnKind;
using kv::db::Database;
using kv::db::RecordSet;

namespace {

// One packet table as the pull fills it: the packet's columns written, each from a position
// of the head office's row.
struct Filling
{
    QString table;
    // Runs parallel to `from`: the value of columns[i] is read at position from[i], so the two
    // must keep the same length and order.
    QStringList columns;
    std::vector<int> from;
};

// clang-format off
const Filling kLines {QStringLiteral("ReceiveProduct"),
    {QStringLiteral("Billno"), QStringLiteral("Pid"), QStringLiteral("Quantity"), QStringLiteral("Unitprice"),
     QStringLiteral("Totalprice"), QStringLiteral("StyleNo"), QStringLiteral("DesignNo"), QStringLiteral("SaleDate"),
     QStringLiteral("FabricPattan"), QStringLiteral("Colour"), QStringLiteral("Reference")},
    {0, 1, 2, 3, 4, 5, ChallanLineColumns::designNo, ChallanLineColumns::receiveDate, 8, 9, 10}};
// Positions 1, 5, 6, 7 and 9 of the answer are passed over, and SaleDate at 8 is written after
// DesignNo at 11. The fields are found by position alone, so a change in the function's column
// order would put values under the wrong names.
const Filling kPieces {QStringLiteral("Barcode"),
    {QStringLiteral("Billno"), QStringLiteral("Pid"), QStringLiteral("Barcodenum"), QStringLiteral("Unitprice"),
     QStringLiteral("StyleNo"), QStringLiteral("DesignNo"), QStringLiteral("SaleDate"), QStringLiteral("SBillNo")},
    {0, 2, 3, 4, 10, 11, 8, 12}};
const Filling kGoods {QStringLiteral("Product"),
    {QStringLiteral("Pid"), QStringLiteral("Pname"), QStringLiteral("Pdiscription"), QStringLiteral("Psize"),
     QStringLiteral("Modelno"), QStringLiteral("CreationDate")},
    {0, 1, 2, 3, 4, 5}};
const Filling kBanks {QStringLiteral("Bank"),
    {QStringLiteral("BankID"), QStringLiteral("AccTitle"), QStringLiteral("BankType"), QStringLiteral("ServiceType"),
     QStringLiteral("BankName"), QStringLiteral("BranchName"), QStringLiteral("BPhone"), QStringLiteral("BAddress"),
     QStringLiteral("Percentage"), QStringLiteral("AddDate")},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}};
const Filling kCustomers {QStringLiteral("customer_info"),
    {QStringLiteral("market_code"), QStringLiteral("cus_code"), QStringLiteral("cus_name"), QStringLiteral("cus_address"),
     QStringLiteral("contact_person"), QStringLiteral("contract_no"), QStringLiteral("cus_grade"),
     QStringLiteral("openbalance"), QStringLiteral("add_date")},
    {0, 1, 2, 3, 4, 5, 6, 7, 8}};
// Positions 2 to 8 of the answer have no place here, so contact_no is read at 9.
const Filling kEmployees {QStringLiteral("EmployeeInfo"),
    {QStringLiteral("emp_code"), QStringLiteral("emp_name"), QStringLiteral("contact_no"), QStringLiteral("joint_date"),
     QStringLiteral("Status")},
    {0, 1, 9, 10, 11}};
// e_date stands at position 5, the one write() tests to choose between this filling and the one
// without an end date.
const Filling kPostings {QStringLiteral("Emp_Promotion"),
    {QStringLiteral("emp_code"), QStringLiteral("designation"), QStringLiteral("work_on"), QStringLiteral("emp_salary"),
     QStringLiteral("s_date"), QStringLiteral("e_date"), QStringLiteral("Status")},
    {0, 1, 2, 3, 4, 5, 6}};
// A posting without an end date leaves e_date out.
const Filling kOpenPostings {QStringLiteral("Emp_Promotion"),
    {QStringLiteral("emp_code"), QStringLiteral("designation"), QStringLiteral("work_on"), QStringLiteral("emp_salary"),
     QStringLiteral("s_date"), QStringLiteral("Status")},
    {0, 1, 2, 3, 4, 6}};
const Filling kHeads {QStringLiteral("AccountsName"),
    {QStringLiteral("AccountsCode"), QStringLiteral("AccountsName"), QStringLiteral("AccountsType"),
     QStringLiteral("CreationDate")},
    {0, 1, 2, 3}};
// clang-format on

bool isNullText(const QVariant &v)
{
    // A missing value may also come as the text "Null". The comparison is case-sensitive, so
    // "NULL" counts as a real value.
    return v.isNull() || (v.typeId() == QMetaType::QString && v.toString() == QLatin1String("Null"));
}

// Where in the filling's columns the packet's table is keyed, so that the packet holds one row
// of a key; -1 where it holds them all: the goods, and a list whose every row of a key comes
// (an employee's postings).
int keyPosition(const Filling &f)
{
    const PacketTable &t = goodsPacketTable(f.table);
    if (!t.isMasterList() || t.currentOnly)
        return -1;
    return int(f.columns.indexOf(t.keyColumn()));
}

// The kind decides how packetValue converts a field. A column the packet table does not list is
// treated as text.
K packetKind(const QString &table, const QString &column)
{
    for (const PacketColumn &c : goodsPacketTable(table).columns)
        if (c.name == column)
            return c.kind;
    return K::Text;
}

// For kHeads this gives INSERT INTO "AccountsName"
// (AccountsCode,AccountsName,AccountsType,CreationDate) VALUES (?,?,?,?). Names go into the text
// because they cannot be bound; the row's values are bound.
QString insertText(const Filling &f)
{
    return QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
        .arg(f.table, f.columns.join(u','), QStringList(f.columns.size(), QStringLiteral("?")).join(u','));
}

// One writer serves a whole pull, because the keys it has seen must carry over from one write() to
// the next. It keeps references to the packet and the yield function, so both must outlive it.
class PacketWriter
{
public:
    PacketWriter(Database &packet, const Yield &yield)
        : m_packet(packet)
        , m_yield(yield)
    {}

    // Every row of the answer into its table; returns the rows read.
    int write(const RecordSet &answer, const Filling &filling, const Filling *withoutEndDate = nullptr)
    {
        // The key is looked up in each filling separately, since leaving a column out may shift
        // its place among the values.
        const int filledKey = keyPosition(filling);
        const int openKey = withoutEndDate ? keyPosition(*withoutEndDate) : -1;
        int n = 0;
        // The cursor moves on a copy because the answer is const. The count rises in the loop
        // header, so a row skipped as a repeat is still counted.
        for (RecordSet r = answer; !r.eof(); r.moveNext(), ++n) {
            yield();
            // Field 5 is looked at only when a second filling is given; for other tables that
            // position means something else.
            const bool open = withoutEndDate && isNullText(r.field(5));
            const Filling &f = open ? *withoutEndDate : filling;
            QVariantList values;
            values.reserve(f.columns.size());
            for (int i = 0; i < f.columns.size(); ++i)
                values << packetValue(r.field(f.from[size_t(i)]), kind(f, i), PacketForm::Pulled);
            if (const int at = open ? openKey : filledKey; at >= 0) {
                // The packet holds one row of a key: a later one is left out.
                QSet<QString> &seen = m_keys[f.table];
                // Keys are compared after conversion, as the text of the value that would be
                // written, so the first row of a key is the one kept.
                const QString key = values.at(at).toString();
                if (seen.contains(key))
                    continue;
                seen.insert(key);
            }
            m_packet.exec(insertText(f), values);
        }
        return n;
    }

    void yield() const
    {
        if (m_yield)
            m_yield();
    }

private:
    // Remembers the kind under "table.column", such as "Bank.BankID", so the column list is
    // searched once per column and not for every row.
    K kind(const Filling &f, int i)
    {
        const QString id = f.table + QLatin1Char('.') + f.columns.at(i);
        auto it = m_kinds.find(id);
        if (it == m_kinds.end())
            it = m_kinds.emplace(id, packetKind(f.table, f.columns.at(i))).first;
        return it->second;
    }

    Database &m_packet;
    const Yield &m_yield;
    std::map<QString, QSet<QString>> m_keys;
    std::map<QString, K> m_kinds;
};

RecordSet challanRows(Database &headOffice, const QString &function, const QString &challan)
{
    // The function's name is one of ours; the challan is bound.
    return headOffice.query(QStringLiteral("SELECT * FROM dbo.%1(?)").arg(function), {challan});
}

} // namespace

// Keeps the issued challans in the head office's order and drops those the shop already holds. A
// single line in ReceiveProduct is enough to count a challan as received.
QStringList openChallans(Database &headOffice, Database &shop, const QString &shopNo)
{
    QStringList open;
    const RecordSet issued
        = headOffice.query(QStringLiteral("SELECT Billno FROM dbo.ChallanPreview(?)"), {shopNo});
    for (RecordSet r = issued; !r.eof(); r.moveNext()) {
        const QString challan = r.field(0).toString();
        if (shop.scalar(QStringLiteral("SELECT Billno FROM ReceiveProduct WHERE Billno = ?"), {challan}).isNull())
            open << challan;
    }
    return open;
}

// Returns the number of piece rows read. With no challans the master lists are still written and
// the result is 0.
int pullChallans(Database &headOffice, Database &packet, const QStringList &challans,
                 const PullWindow &window, const Yield &yield)
{
    PacketWriter writer(packet, yield);
    kv::db::Transaction tx(packet);
    int pieces = 0;
    for (const QString &challan : challans) {
        // A query holds the thread until its answer is there, so events are served before and
        // after it as well as at each row.
        writer.yield();
        const RecordSet lines = challanRows(headOffice, QStringLiteral("ReciveGoods"), challan);
        writer.yield();
        writer.write(lines, kLines);
        writer.yield();
        pieces += writer.write(challanRows(headOffice, QStringLiteral("ReciveBarcode"), challan), kPieces);
        writer.write(challanRows(headOffice, QStringLiteral("GoodsInfo"), challan), kGoods);
    }
    // The master lists once, whatever the number of challans.
    const QVariantList dates {window.start, window.end};
    const auto master = [&](const char *function) {
        return headOffice.query(QStringLiteral("SELECT * FROM dbo.%1(?, ?)").arg(QLatin1String(function)), dates);
    };
    writer.write(master("BankAcc"), kBanks);
    writer.write(master("CusInfo"), kCustomers);
    writer.write(master("EmpInfo"), kEmployees);
    writer.write(master("EmpPromo"), kPostings, &kOpenPostings);
    writer.write(master("LedgerHead"), kHeads);
    // Reached only when every challan and list has been written; an exception before it skips the
    // commit.
    tx.commit();
    return pieces;
}

// Replaces the whole content of temReceiveProduct with the lines of the given challans.
void copyChallanLines(Database &headOffice, Database &shop, const QStringList &challans, const Yield &yield)
{
    // Read whole first: the shop's transaction never waits on the head office or on the
    // events served between the challans.
    try {
        std::vector<RecordSet> answers;
        for (const QString &challan : challans) {
            answers.push_back(challanRows(headOffice, QStringLiteral("ReciveGoods"), challan));
            if (yield)
                yield();
        }
        kv::db::Transaction tx(shop);
        // Shares the transaction with the inserts, so the old lines go only if the new ones are
        // stored.
        shop.exec(QStringLiteral("DELETE FROM temReceiveProduct"));
        const QString insert = QStringLiteral(
            "INSERT INTO temReceiveProduct (Billno, Pid, Quantity, Unitprice, Totalprice, "
            "StyleNo, ReciveDate, DesignNo, FabricPattan, Colour, Reference) VALUES "
            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const RecordSet &answer : answers)
            for (RecordSet r = answer; !r.eof(); r.moveNext()) {
                // A null date is bound as null and never reaches readDateTime. Note that
                // ReciveDate comes before DesignNo in the insert, and the values below follow that
                // order.
                const QVariant date = r.field(ChallanLineColumns::receiveDate);
                shop.exec(insert, {r.field(0).toString(), r.field(1).toString(), r.field(2),
                                   r.field(3), r.field(4), r.field(5).toString(),
                                   date.isNull() ? QVariant() : QVariant(kv::db::readDateTime(date)),
                                   r.field(ChallanLineColumns::designNo).toString(),
                                   r.field(8).toString(), r.field(9).toString(), r.field(10).toString()});
            }
        tx.commit();
    } catch (const kv::db::DbError &) {
        // The transaction object was destroyed on leaving the try block, so this delete runs
        // outside it. It also removes lines of an earlier selection, which must not pass for the
        // one that failed.
        clearChallanLines(shop);
        throw;
    }
}

// Swallows a database error so that a caller already handling one can rethrow its own.
void clearChallanLines(Database &shop)
{
    try {
        shop.exec(QStringLiteral("DELETE FROM temReceiveProduct"));
    } catch (const kv::db::DbError &) {
    }
}

QString makePullPacket(const QString &shopName, bool &folderWasThere)
{
    const QString folder = incomingFolder(shopName);
    // Must be read before mkpath, which would make the answer true every time; the cleanup relies
    // on it.
    folderWasThere = QFileInfo(folder).isDir();
    if (!isFolderName(shopName))
        throw std::runtime_error("The shop name cannot name a folder.");
    if (!QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("The folder %1 cannot be made.")
                                     .arg(QDir::toNativeSeparators(folder))
                                     .toStdString());
    const QString packet = incomingPacket(shopName);
    // Every pull starts from an empty packet.
    if (QFileInfo::exists(packet) && !QFile::remove(packet))
        throw std::runtime_error(QStringLiteral("The packet %1 cannot be replaced.")
                                     .arg(QDir::toNativeSeparators(packet))
                                     .toStdString());
    createGoodsPacket(packet);
    return packet;
}

void dropPullPacket(const QString &shopName, bool folderWasThere)
{
    // Guards the recursive delete below from a path built out of a name that is not a folder name.
    if (!isFolderName(shopName))
        return;
    QFile::remove(incomingPacket(shopName));
    // A folder that existed before the pull keeps its other files and loses only the packet; one
    // made for the pull goes whole.
    if (!folderWasThere)
        QDir(incomingFolder(shopName)).removeRecursively();
}

// Does not let a failure inside the try escape: the outcome carries the exception, or an empty one
// and the session. On success the packet is left open for the caller.
PullOutcome pullIntoPacket(Database &headOffice, Database &packet, const QString &shopName,
                           const QStringList &challans, const PullWindow &window,
                           bool &folderWasThere, const Yield &yield)
{
    folderWasThere = QFileInfo(incomingFolder(shopName)).isDir();
    try {
        const QString path = makePullPacket(shopName, folderWasThere);
        QString why;
        if (!openPacket(packet, path, &why))
            throw std::runtime_error(QStringLiteral("The packet %1 cannot be opened: %2")
                                         .arg(QDir::toNativeSeparators(path), why)
                                         .toStdString());
        const int pieces = pullChallans(headOffice, packet, challans, window, yield);
        return {{}, ReceiveSession {shopName, incomingFolder(shopName), double(pieces)}};
    } catch (...) {
        // Closed before the delete, since Windows does not remove a file that is still held open.
        packet.close();
        dropPullPacket(shopName, folderWasThere);
        return {std::current_exception(), {}};
    }
}

kv::ui::Notice selectChallanNotice()
{
    return {QStringLiteral("Please select a shop challan number."), {}, kv::ui::Icon::Exclamation, {}};
}

} // namespace kv::hoexchange
