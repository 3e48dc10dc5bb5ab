#include "deliveredlists.h"

#include "headofficelists.h"
#include "listfile.h"
#include "shopprofile.h"

#include "platform/db/rowstream.h"
#include "platform/outsidewords.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <climits>
#include <optional>
#include <variant>

namespace kv::core {

using kv::db::ColumnKind;
using kv::db::Database;
using kv::db::StoredValue;

namespace {

// A head office's list of products is large, but not this large.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

// The settings row the head office's name and chain code are loaded into.
const QString kHeadOffice = QStringLiteral("sysinfo");
const QString kHeadOfficeName = QStringLiteral("hoName");
const QString kChainCode = QStringLiteral("hoInitial");

// The file of a list in the folder, whatever the case of its name on disk; empty when none.
QString fileOf(const QDir &folder, const QString &table)
{
    const QString wanted = table + QStringLiteral(".csv");
    for (const QString &name : folder.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return {};
}

// Whether the list of `table` waits for its file: its table holds no rows, or (the settings
// row) still the head office's name and chain code a new shop database is made with.
bool waitsForItsFile(Database &db, const QString &table)
{
    if (table == kHeadOffice)
        return !db.query(db.dialect().selectFirst(
                             1, QStringLiteral("1 FROM sysinfo WHERE hoName = ? AND hoInitial = ?")),
                         {undeliveredHeadOfficeName(), undeliveredChainCode()})
                    .eof();
    return db.query(db.dialect().selectFirst(1, QStringLiteral("1 FROM %1").arg(table))).eof();
}

// The first line: the table's own names of the columns the file names, in its order, each
// once.
struct Header
{
    QStringList columns;
    std::vector<ColumnKind> kinds;
    int width() const { return int(columns.size()); }
};

// The first line of `records` (read already) against the columns of `table` the file may name
// (`named`; all of them when empty).
std::variant<Header, Refused> readHeader(const CsvRecords &records, const TableDef &table,
                                         const QStringList &named = {})
{
    Header header;
    QStringList known;
    for (const ColumnDef &c : table.columns)
        if (named.isEmpty() || named.contains(QLatin1String(c.name)))
            known << QLatin1String(c.name);
    for (size_t k = 0; k < records.size(); ++k) {
        const int column = int(k) + 1;
        const auto name = utf8Text(records.field(k));
        if (!name)
            return Refused {records.line(), column, QStringLiteral("the name is not UTF-8 text")};
        const QString wanted = name->trimmed();
        const ColumnDef *found = nullptr;
        for (const ColumnDef &c : table.columns)
            if (known.contains(QLatin1String(c.name))
                && wanted.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                found = &c;
        if (!found)
            return Refused {records.line(), column,
                            QStringLiteral("\"%1\" is not a column of %2 (its columns are %3)")
                                .arg(kv::outsideWords(wanted, kv::kOutsideValueShown),
                                     QLatin1String(table.name),
                                     known.join(QStringLiteral(", ")))};
        if (header.columns.contains(QLatin1String(found->name)))
            return Refused {records.line(), column,
                            QStringLiteral("%1 is named twice").arg(QLatin1String(found->name)),
                            QLatin1String(found->name)};
        header.columns << QLatin1String(found->name);
        header.kinds.push_back(found->kind);
    }
    return header;
}

// The first line of a file, read: the refusal when there is none.
std::optional<Refused> firstLine(CsvRecords &records)
{
    if (records.next())
        return std::nullopt;
    if (records.refusal())
        return records.refusal();
    return Refused {1, 0, QStringLiteral("the first line, which names the columns, is missing")};
}

// A line with as many values as the first line names columns, or the refusal.
std::optional<Refused> widthRefusal(const CsvRecords &records, const Header &header)
{
    const int width = header.width();
    if (int(records.size()) == width)
        return std::nullopt;
    const int column = std::min(int(records.size()), width) + 1;
    return Refused {records.line(), column,
                    QStringLiteral("%1 values, but the first line names %2 columns")
                        .arg(records.size())
                        .arg(width),
                    column <= width ? header.columns.at(column - 1) : QString()};
}

// Whether a post is current: its Status, trimmed, "1".
bool currentMark(std::string_view status)
{
    return !blankValue(status) && keyText(status) == QLatin1String("1");
}

// The columns that name a list's rows, found in the first line.
struct Keys
{
    std::vector<int> at; // the key columns' places
    int currentAt = -1; // Status, for a list whose key names its current rows only
};

// How far a list's loading is told, about every tenth of a second.
class Teller
{
public:
    Teller(const SchemaProgressObserver &progress, const QString &file, qint64 size)
        : m_progress(progress)
        , m_file(QFileInfo(file).fileName())
        , m_size(std::max<qint64>(1, size))
    {
        if (m_progress)
            m_clock.start();
    }
    void rowRead(const CsvRecords &records, qint64 rows)
    {
        if (!m_progress || (rows & 1023) != 0 || m_clock.elapsed() < 100)
            return;
        tell(records.bytesRead(), rows);
    }
    void done(qint64 rows) { tell(m_size, rows); }

private:
    void tell(qint64 bytes, qint64 rows)
    {
        if (!m_progress)
            return;
        SchemaProgress p;
        p.list = m_file;
        p.listRows = rows;
        p.listPermille = int(std::min<qint64>(1000, bytes * 1000 / m_size));
        m_progress(p);
        m_clock.restart();
    }

    const SchemaProgressObserver &m_progress;
    QString m_file;
    qint64 m_size;
    QElapsedTimer m_clock;
};

// The first line on which a row's key stands again, among the lines before `before`: the
// file read once more, every key kept. Only a file refused, or one whose keys the table may
// compare otherwise than the files' rules do (blanks around a key, letters beyond ASCII), is
// read so.
std::optional<Refused> repeatedKey(QFile &file, const HeadOfficeList &list, const Header &header,
                                   const Keys &keys, int before)
{
    if (!file.seek(0))
        return Refused {0, 0, QStringLiteral("cannot be read: ") + file.errorString()};
    CsvRecords records(file);
    if (!records.next())
        return records.refusal();
    QHash<QString, int> seen;
    while (records.next() && records.line() < before) {
        if (int(records.size()) != header.width())
            continue;
        if (keys.currentAt >= 0 && !currentMark(records.field(size_t(keys.currentAt))))
            continue;
        QStringList key;
        for (const int at : keys.at)
            key << keyText(records.field(size_t(at)));
        const QString joined = key.join(QChar(0x1F));
        const auto first = seen.constFind(joined);
        if (first == seen.constEnd()) {
            seen.insert(joined, records.line());
            continue;
        }
        QStringList shown;
        for (const int at : keys.at)
            shown << kv::outsideWords(utf8Text(records.field(size_t(at))).value_or(QString()),
                                     kv::kOutsideValueShown);
        const QString what = QLatin1Char('"') + shown.join(QStringLiteral("\", \"")) + QLatin1Char('"');
        return Refused {records.line(), keys.at.front() + 1,
                        keys.currentAt < 0
                            ? QStringLiteral("%1 is already on line %2").arg(what).arg(*first)
                            : QStringLiteral("a second current post (%1 \"1\") of %2; the first "
                                             "is on line %3")
                                  .arg(list.currentOnly, what)
                                  .arg(*first),
                        header.columns.at(keys.at.front())};
    }
    return records.refusal(); // read to its end, or what stopped the reading
}

// Whether a key stands twice among the rows written, as the table compares its keys (the
// letters' case aside).
bool keyStoredTwice(Database &db, const HeadOfficeList &list, const Keys &keys)
{
    const QString keyColumns = list.key.join(QStringLiteral(", "));
    QString from = list.table;
    QVariantList values;
    if (keys.currentAt >= 0) {
        from += QStringLiteral(" WHERE %1 = ?").arg(list.currentOnly);
        values << QStringLiteral("1");
    }
    return !db.query(db.dialect().selectFirst(
                         1, QStringLiteral("%1 FROM %2 GROUP BY %1 HAVING COUNT(*) > 1")
                                .arg(keyColumns, from)),
                     values)
                .eof();
}

// A list streamed from its file into its empty table: how many rows, or the first fault in the
// file's order. A refused list leaves rows written; the caller undoes them.
struct Streamed
{
    qint64 rows = 0;
    std::optional<Refused> refused;
};

Streamed streamList(Database &db, const HeadOfficeList &list, const TableDef &table, QFile &file,
                    const SchemaProgressObserver &progress)
{
    Teller teller(progress, file.fileName(), file.size());
    CsvRecords records(file);
    if (auto refused = firstLine(records))
        return {0, refused};
    const auto read = readHeader(records, table);
    if (const Refused *r = std::get_if<Refused>(&read))
        return {0, *r};
    const Header &header = std::get<Header>(read);
    Keys keys;
    for (const QString &key : list.key) {
        const int at = int(header.columns.indexOf(key));
        if (at < 0)
            return {0, Refused {records.line(), 0,
                                QStringLiteral("the column %1 is missing: it names each row").arg(key)}};
        keys.at.push_back(at);
    }
    if (!list.currentOnly.isEmpty())
        keys.currentAt = int(header.columns.indexOf(list.currentOnly));

    // The rows, each checked and written as it is read. Keys are compared once the rows are
    // written, by the table; a fault on the way is told unless a key stood twice before it.
    const size_t width = size_t(header.width());
    std::vector<StoredValue> row(width);
    std::vector<std::string> scratch(width);
    kv::db::RowStream stream(db, list.table, header.columns);
    bool plain = true; // every key compares in the table as the files' rules compare it
    std::optional<Refused> fault;
    while (!fault && records.next()) {
        fault = widthRefusal(records, header);
        for (size_t k = 0; !fault && k < width; ++k)
            if (const auto why = storedValue(header.kinds[k], records.field(k), row[k], scratch[k]))
                fault = Refused {records.line(), int(k) + 1, *why, header.columns.at(qsizetype(k))};
        for (size_t k = 0; !fault && k < keys.at.size(); ++k) {
            const int at = keys.at[k];
            const std::string_view key = records.field(size_t(at));
            if (blankValue(key))
                fault = Refused {records.line(), at + 1,
                                 QStringLiteral("the value is empty: it names the row"),
                                 header.columns.at(at)};
            plain = plain && plainKey(key);
        }
        if (fault)
            break;
        if (keys.currentAt >= 0) {
            const std::string_view status = records.field(size_t(keys.currentAt));
            plain = plain && currentMark(status) == (status == "1");
        }
        stream.add(row);
        teller.rowRead(records, stream.written());
    }
    if (!fault)
        fault = records.refusal();
    stream.finish();
    // A key twice before the fault (or anywhere in a file without one) is the first fault. Where
    // the table compares the keys as the files' rules do, it is asked; otherwise the file is
    // read again under those rules.
    const bool twice = !plain || keyStoredTwice(db, list, keys);
    if (twice) {
        if (auto repeated = repeatedKey(file, list, header, keys, fault ? fault->line : INT_MAX))
            return {stream.written(), repeated};
        if (plain && !fault)
            return {stream.written(),
                    Refused {0, keys.at.front() + 1, QStringLiteral("a key names two rows"),
                             header.columns.at(keys.at.front())}};
    }
    if (!fault)
        teller.done(stream.written());
    return {stream.written(), fault};
}

// The head office's name and the chain code: one row under the first line, both columns
// named, the chain code letters and digits (it names the head office's folder on the exchange
// web server and begins every identity card's code). Loaded into the shop's settings row while
// it holds what a new shop database is made with. `changed`: the row now holds other values.
std::optional<Refused> loadHeadOffice(Database &db, QFile &file, bool &changed)
{
    CsvRecords records(file);
    if (auto refused = firstLine(records))
        return refused;
    const QStringList named {kHeadOfficeName, kChainCode};
    const auto read = readHeader(records, *findTable(kHeadOffice), named);
    if (const Refused *r = std::get_if<Refused>(&read))
        return *r;
    const Header &header = std::get<Header>(read);
    for (const QString &column : named)
        if (!header.columns.contains(column))
            return Refused {records.line(), 0,
                            QStringLiteral("the column %1 is missing: the file holds the head "
                                           "office's name (hoName) and the chain code (hoInitial)")
                                .arg(column)};
    if (!records.next()) {
        if (records.refusal())
            return records.refusal();
        return Refused {1, 0,
                        QStringLiteral("no row follows the first line: the head office's name "
                                       "and the chain code are one row under it")};
    }
    if (auto refused = widthRefusal(records, header))
        return refused;
    QString values[2];
    for (int k = 0; k < 2; ++k) {
        const auto text = utf8Text(records.field(size_t(k)));
        if (!text)
            return Refused {records.line(), k + 1, QStringLiteral("the value is not UTF-8 text"),
                            header.columns.at(k)};
        if (text->contains(QChar(0)))
            return Refused {records.line(), k + 1,
                            QStringLiteral("the value holds a NUL character"),
                            header.columns.at(k)};
        values[header.columns.at(k) == kChainCode ? 1 : 0] = text->trimmed();
    }
    const int codeAt = int(header.columns.indexOf(kChainCode)) + 1;
    const QString &code = values[1];
    if (code.isEmpty())
        return Refused {records.line(), codeAt,
                        QStringLiteral("the value is empty: it is the chain code, which every "
                                       "identity card's code begins with"),
                        kChainCode};
    for (const QChar c : code)
        if (c.unicode() >= 0x80 || !c.isLetterOrNumber())
            return Refused {records.line(), codeAt,
                            QStringLiteral("%1 is not a chain code: write it in letters and "
                                           "digits only (it begins every identity card's code "
                                           "and names the head office's folder on the exchange "
                                           "web server)")
                                .arg(QLatin1Char('"') + kv::outsideWords(code, kv::kOutsideValueShown)
                                     + QLatin1Char('"')),
                            kChainCode};
    if (records.next())
        return Refused {records.line(), 0,
                        QStringLiteral("a second row: the file holds the head office's one row")};
    if (records.refusal())
        return records.refusal();
    const int rows = db.exec(QStringLiteral("UPDATE sysinfo SET hoName = ?, hoInitial = ? WHERE "
                                            "hoName = ? AND hoInitial = ?"),
                             {values[0], values[1], undeliveredHeadOfficeName(),
                              undeliveredChainCode()});
    changed = rows > 0
        && (values[0] != undeliveredHeadOfficeName() || values[1] != undeliveredChainCode());
    return std::nullopt;
}

// The tables of the delivered files, in the order they are filled: the head office's name and
// chain code, then its lists.
const QStringList &tablesInOrder()
{
    static const QStringList tables = [] {
        QStringList t {kHeadOffice};
        for (const HeadOfficeList &list : headOfficeLists())
            t << list.table;
        return t;
    }();
    return tables;
}

} // namespace

const QStringList &deliveredTables()
{
    return tablesInOrder();
}

QString deliveredFolder()
{
    return kv::programPath(QStringLiteral("Help/Delivered"));
}

QString ListRefusal::text() const
{
    QString where = QDir::toNativeSeparators(file);
    if (line > 0)
        where += QStringLiteral(", line %1").arg(line);
    if (column > 0) {
        where += QStringLiteral(", column %1").arg(column);
        if (!columnName.isEmpty())
            where += QStringLiteral(" (%1)").arg(columnName);
    }
    return where + QStringLiteral(": ") + why;
}

void DeliveredLoad::add(const DeliveredLoad &other)
{
    filled << other.filled;
    refused.insert(refused.end(), other.refused.begin(), other.refused.end());
}

DeliveredLoad loadDeliveredLists(Database &db, const QString &folder,
                                 const SchemaProgressObserver &progress)
{
    DeliveredLoad load;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return load;
    for (const QString &table : deliveredTables()) {
        const QString path = fileOf(dir, table);
        if (path.isEmpty() || !waitsForItsFile(db, table))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            load.refused.push_back({path, 0, 0, {}, QStringLiteral("cannot be read: ") + f.errorString()});
            continue;
        }
        if (f.size() > kMaxFileBytes) {
            load.refused.push_back({path, 0, 0, {},
                                    QStringLiteral("is larger than %1 MB").arg(kMaxFileBytes >> 20)});
            continue;
        }
        // Written as it is read, and undone when a fault is met: a refused file leaves nothing.
        kv::db::Savepoint part(db);
        std::optional<Refused> refused;
        bool filled = false;
        if (table == kHeadOffice) {
            refused = loadHeadOffice(db, f, filled);
        } else {
            const Streamed s = streamList(db, headOfficeList(table), *findTable(table), f, progress);
            refused = s.refused;
            filled = s.rows > 0;
        }
        if (refused) {
            part.undo();
            load.refused.push_back({path, refused->line, refused->column, refused->columnName,
                                    refused->why});
            continue;
        }
        part.keep();
        if (filled)
            load.filled << table;
    }
    return load;
}

DeliveredLoad createShopWithLists(Database &db, const QString &folder,
                                  const SchemaProgressObserver &progress)
{
    DeliveredLoad load;
    createShopSchema(db, progress, [&] { load = loadDeliveredLists(db, folder, progress); });
    return load;
}

bool deliveredListsWaiting(Database &db, const QString &folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    for (const QString &table : deliveredTables())
        if (!fileOf(dir, table).isEmpty() && waitsForItsFile(db, table))
            return true;
    return false;
}

DeliveredLoad fillWaitingDeliveredLists(Database &db, const QString &folder,
                                        const SchemaProgressObserver &progress)
{
    if (!deliveredListsWaiting(db, folder))
        return {};
    DeliveredLoad load;
    underSchemaLock(db, [&] {
        // Read again under the lock, inside the writing transaction: another till may have
        // filled them meanwhile.
        kv::db::Transaction tx(db);
        load = loadDeliveredLists(db, folder, progress);
        tx.commit();
    });
    return load;
}

QString chainCodeNotice(Database &db, const DeliveredLoad &load)
{
    if (!load.filled.contains(kHeadOffice) && !load.filled.contains(QStringLiteral("EmployeeInfo")))
        return {};
    const QString chain = chainCode(db);
    if (chain.isEmpty())
        return {};
    QStringList others;
    int employees = 0;
    for (kv::db::RecordSet r
         = db.query(QStringLiteral("SELECT emp_code FROM EmployeeInfo ORDER BY emp_code"));
         !r.eof();
         r.moveNext()) {
        ++employees;
        const QString code = r.field(0).toString();
        // As card attendance compares them: letter by letter, the case counting.
        if (!code.startsWith(chain))
            others << code;
    }
    if (others.isEmpty())
        return {};
    QStringList shown;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, others.size()); ++i)
        shown << kv::outsideWords(others.at(i), kv::kOutsideValueShown);
    if (others.size() > 3)
        shown << QStringLiteral("%1 more").arg(others.size() - 3);
    const bool delivered = load.filled.contains(kHeadOffice);
    return QStringLiteral("The codes of %1 of the shop's %2 employees do not begin with the chain "
                          "code %3: %4. Card attendance takes an identity card only when its code "
                          "begins with the chain code, so they cannot arrive or leave by card.\n\n%5")
        .arg(others.size())
        .arg(employees)
        .arg(kv::outsideWords(chain, kv::kOutsideValueShown), shown.join(QStringLiteral(", ")),
             delivered ? QStringLiteral("The chain code came with the head office's lists "
                                        "(sysinfo.csv): ask the head office which is right.")
                       : QStringLiteral("The chain code comes with the head office's lists: put "
                                        "their file sysinfo.csv (columns hoName and hoInitial) in "
                                        "Help/Delivered/ beside the program and start the program "
                                        "again."));
}

QString deliveredRefusalNotice(const DeliveredLoad &load)
{
    if (load.refused.empty())
        return {};
    QStringList lines;
    for (const ListRefusal &r : load.refused)
        lines << r.text();
    return QStringLiteral("%1 of the head office's lists could not be read, and nothing of %2 "
                          "was loaded:\n\n%3\n\nThe program goes on without %2. Correct %4 "
                          "(the README's \"First start\" says how the lists are written) and start "
                          "the program again: a list that is still empty is loaded then.")
        .arg(load.refused.size() == 1 ? QStringLiteral("One") : QString::number(load.refused.size()),
             load.refused.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"),
             lines.join(QStringLiteral("\n")),
             load.refused.size() == 1 ? QStringLiteral("the file") : QStringLiteral("the files"));
}

} // namespace kv::core
