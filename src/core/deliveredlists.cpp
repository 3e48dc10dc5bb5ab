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

// An employee's code has six characters: the prefix of the chain and its shop, which
// zunik_ExpandEmployeeCode completes with zeros and the first-run set-up takes in at most three
// characters, then the employee's number in digits. Card attendance takes a card whose code
// begins with the chain code, so the chain code is no longer than that prefix.
constexpr int kLongestChainCode = 3;
// The member discount card's check characters stand for the chain code's second character.
constexpr int kShortestChainCode = 2;
// The head office's name stands on one line (Options, the exchange with the head office): no
// longer than a text column holds where the engine gives it a width (NVARCHAR(255)).
constexpr int kLongestHeadOfficeName = 255;

// The head office's name and chain code, as a file or the settings row holds them.
struct HeadOffice
{
    QString name;
    QString code;
};

// A direction mark (one that sets or turns the text's direction) is not seen where the name is
// shown: two names that differ by such marks alone read the same.
bool directionMark(QChar c)
{
    return kv::turnsDirection(c) || kv::marksDirection(c);
}

bool sameNameShown(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    QString left = a, right = b;
    left.removeIf(directionMark);
    right.removeIf(directionMark);
    return left == right;
}

// The file of a list in the folder, whatever the case of its name on disk; empty when none.
QString fileOf(const QDir &folder, const QString &table)
{
    const QString wanted = table + QStringLiteral(".csv");
    for (const QString &name : folder.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return {};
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
// web server and begins every identity card's code) and no longer than the prefix of an
// employee's code, the name not empty and no longer than a text column holds. The name is
// kept as the head office wrote it (blanks around it aside) and shown as words from outside.
std::variant<HeadOffice, Refused> readHeadOffice(QFile &file)
{
    CsvRecords records(file);
    if (auto refused = firstLine(records))
        return *refused;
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
            return *records.refusal();
        return Refused {1, 0,
                        QStringLiteral("no row follows the first line: the head office's name "
                                       "and the chain code are one row under it")};
    }
    if (auto refused = widthRefusal(records, header))
        return *refused;
    HeadOffice values;
    for (int k = 0; k < 2; ++k) {
        const auto text = utf8Text(records.field(size_t(k)));
        if (!text)
            return Refused {records.line(), k + 1, QStringLiteral("the value is not UTF-8 text"),
                            header.columns.at(k)};
        if (text->contains(QChar(0)))
            return Refused {records.line(), k + 1,
                            QStringLiteral("the value holds a NUL character"),
                            header.columns.at(k)};
        (header.columns.at(k) == kChainCode ? values.code : values.name) = text->trimmed();
    }
    const int codeAt = int(header.columns.indexOf(kChainCode)) + 1;
    const QString &code = values.code;
    const auto quoted = [](const QString &value) {
        return QLatin1Char('"') + kv::outsideWords(value, kv::kOutsideValueShown)
            + QLatin1Char('"');
    };
    if (code.isEmpty())
        return Refused {records.line(), codeAt,
                        QStringLiteral("the value is empty: it is the chain code, which every "
                                       "identity card's code begins with"),
                        kChainCode};
    const QString lettersAndDigits
        = QStringLiteral("write it in letters and digits only (it begins every identity card's "
                         "code and names the head office's folder on the exchange web server)");
    // A character that shows as nothing (a direction mark, a zero-width space) is named, and
    // where it stands: the code quoted reads as letters and digits.
    for (qsizetype at = 0; at < code.size(); ++at) {
        const QChar c = code.at(at);
        if (c.category() != QChar::Other_Format)
            continue;
        const QString mark
            = QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        return Refused {records.line(),
                        codeAt,
                        QStringLiteral("%1 is not a chain code: it holds %2 (%3) %4; %5")
                            .arg(quoted(code),
                                 directionMark(c) ? QStringLiteral("an invisible direction mark")
                                                  : QStringLiteral("an invisible character"),
                                 mark,
                                 at == 0 ? QStringLiteral("at its start")
                                         : QStringLiteral("after ") + quoted(code.left(at)),
                                 lettersAndDigits),
                        kChainCode};
    }
    for (const QChar c : code)
        if (c.unicode() >= 0x80 || !c.isLetterOrNumber())
            return Refused {
                records.line(),
                codeAt,
                QStringLiteral("%1 is not a chain code: %2").arg(quoted(code), lettersAndDigits),
                kChainCode};
    if (code.size() > kLongestChainCode)
        return Refused {records.line(), codeAt,
                        QStringLiteral("%1 is not a chain code: it has %2 characters, and the "
                                       "six characters of an employee's code begin with at most "
                                       "%3 of the chain's own before the employee's number")
                            .arg(quoted(code))
                            .arg(code.size())
                            .arg(kLongestChainCode),
                        kChainCode};
    if (code.size() < kShortestChainCode)
        return Refused {records.line(),
                        codeAt,
                        QStringLiteral("%1 is not a chain code: it has %2, and the member "
                                       "discount card checks every card against the chain "
                                       "code's second character")
                            .arg(quoted(code),
                                 code.size() == 1
                                     ? QStringLiteral("one character")
                                     : QStringLiteral("%1 characters").arg(code.size())),
                        kChainCode};
    const int nameAt = int(header.columns.indexOf(kHeadOfficeName)) + 1;
    if (values.name.isEmpty())
        return Refused {records.line(), nameAt,
                        QStringLiteral("the value is empty: it is the head office's name, shown "
                                       "in Options and on the exchange with the head office"),
                        kHeadOfficeName};
    if (values.name.size() > kLongestHeadOfficeName)
        return Refused {records.line(), nameAt,
                        QStringLiteral("%1 has %2 characters: the head office's name has at most "
                                       "%3")
                            .arg(quoted(values.name))
                            .arg(values.name.size())
                            .arg(kLongestHeadOfficeName),
                        kHeadOfficeName};
    if (records.next())
        return Refused {records.line(), 0,
                        QStringLiteral("a second row: the file holds the head office's one row")};
    if (records.refusal())
        return *records.refusal();
    return values;
}

// The settings rows' head office's names and chain codes (a missing value as an empty one).
std::vector<HeadOffice> storedHeadOffice(Database &db)
{
    std::vector<HeadOffice> rows;
    for (kv::db::RecordSet r = db.query(QStringLiteral("SELECT hoName, hoInitial FROM sysinfo"));
         !r.eof();
         r.moveNext())
        rows.push_back({r.field(0).toString(), r.field(1).toString()});
    return rows;
}

// The file's name and chain code, read, or why they cannot be taken.
std::variant<HeadOffice, Refused> readHeadOffice(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Refused {0, 0, QStringLiteral("cannot be read: ") + f.errorString()};
    if (f.size() > kMaxFileBytes)
        return Refused {0, 0, QStringLiteral("is larger than %1 MB").arg(kMaxFileBytes >> 20)};
    return readHeadOffice(f);
}

// The head office's name and chain code of its file put into the one settings row, when they
// differ from what it holds: the row changed only as it was read, inside the caller's
// transaction. `change`: what it held and holds now.
std::optional<Refused> takeHeadOffice(Database &db, const QString &path,
                                      std::optional<HeadOfficeChange> &change)
{
    const auto read = readHeadOffice(path);
    if (const Refused *r = std::get_if<Refused>(&read))
        return *r;
    HeadOffice wanted = std::get<HeadOffice>(read);
    const std::vector<HeadOffice> stored = storedHeadOffice(db);
    if (stored.size() != 1)
        return Refused {0, 0,
                        QStringLiteral("not taken: the shop database holds %1 settings rows "
                                       "(sysinfo) where it holds one")
                            .arg(stored.size())};
    const HeadOffice &before = stored.front();
    // A name that reads as the shop's is the shop's: no change to tell.
    if (sameNameShown(before.name, wanted.name))
        wanted.name = before.name;
    if (before.name == wanted.name && before.code == wanted.code)
        return std::nullopt;
    const int rows = db.exec(QStringLiteral("UPDATE sysinfo SET hoName = ?, hoInitial = ? WHERE "
                                            "COALESCE(hoName, '') = ? AND "
                                            "COALESCE(hoInitial, '') = ?"),
                             {wanted.name, wanted.code, before.name, before.code});
    if (rows != 1)
        return Refused {0, 0,
                        QStringLiteral("not taken: the shop's settings row (sysinfo) changed "
                                       "while it was read; start the program again")};
    change = HeadOfficeChange {path, before.name, before.code, wanted.name, wanted.code};
    return std::nullopt;
}

// Whether the list of `table` waits for its file at `path`: its table holds no rows; the settings
// row: it holds another head office's name or chain code than the file, or the file cannot be
// taken (which the load tells).
bool waitsForItsFile(Database &db, const QString &table, const QString &path)
{
    if (table == kHeadOffice) {
        const auto read = readHeadOffice(path);
        const HeadOffice *file = std::get_if<HeadOffice>(&read);
        const std::vector<HeadOffice> stored = storedHeadOffice(db);
        return !file || stored.size() != 1 || !sameNameShown(stored.front().name, file->name)
            || stored.front().code != file->code;
    }
    return db.query(db.dialect().selectFirst(1, QStringLiteral("1 FROM %1").arg(table))).eof();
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
    if (other.headOffice)
        headOffice = other.headOffice;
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
        if (path.isEmpty() || !waitsForItsFile(db, table, path))
            continue;
        // Written as it is read, and undone when a fault is met: a refused file leaves nothing.
        kv::db::Savepoint part(db);
        std::optional<Refused> refused;
        bool filled = false;
        if (table == kHeadOffice) {
            refused = takeHeadOffice(db, path, load.headOffice);
            filled = load.headOffice.has_value();
        } else {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                refused = Refused {0, 0, QStringLiteral("cannot be read: ") + f.errorString()};
            else if (f.size() > kMaxFileBytes)
                refused = Refused {0, 0, QStringLiteral("is larger than %1 MB")
                                             .arg(kMaxFileBytes >> 20)};
            else {
                const Streamed s = streamList(db, headOfficeList(table), *findTable(table), f,
                                              progress);
                refused = s.refused;
                filled = s.rows > 0;
            }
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
        if (const QString path = fileOf(dir, table);
            !path.isEmpty() && waitsForItsFile(db, table, path))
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
    // The shop's employees are those whose current post is at the shop; before the shop is set
    // up, or while none is posted there, the head office's list counts the chain's.
    const QString shop
        = db.scalar(QStringLiteral("SELECT MIN(Sname) FROM AppConfigure")).toString();
    QStringList others;
    int employees = 0;
    const auto count = [&](const QString &sql, const QVariantList &values) {
        for (kv::db::RecordSet r = db.query(sql, values); !r.eof(); r.moveNext()) {
            ++employees;
            const QString code = r.field(0).toString();
            // As card attendance compares them: letter by letter, the case counting.
            if (!code.startsWith(chain))
                others << code;
        }
    };
    if (!shop.isEmpty())
        count(QStringLiteral("SELECT e.emp_code FROM EmployeeInfo e WHERE EXISTS (SELECT 1 FROM "
                             "Emp_Promotion p WHERE p.emp_code = e.emp_code AND p.Status = ? AND "
                             "p.work_on = ?) ORDER BY e.emp_code"),
              {QStringLiteral("1"), shop});
    const bool shops = employees > 0;
    if (!shops)
        count(QStringLiteral("SELECT emp_code FROM EmployeeInfo ORDER BY emp_code"), {});
    if (others.isEmpty())
        return {};
    QStringList shown;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, others.size()); ++i)
        shown << kv::outsideWords(others.at(i), kv::kOutsideValueShown);
    if (others.size() > 3)
        shown << QStringLiteral("%1 more").arg(others.size() - 3);
    const bool delivered = load.filled.contains(kHeadOffice);
    return QStringLiteral("The codes of %1 of %2 do not begin with the chain code %3: %4. Card "
                          "attendance takes an identity card only when its code begins with the "
                          "chain code, so they cannot arrive or leave by card.\n\n%5")
        .arg(others.size())
        .arg(shops
                 ? QStringLiteral("the shop's %1 employees (posted at %2)").arg(employees).arg(shop)
                 : QStringLiteral("the chain's %1 employees (the head office's list)")
                       .arg(employees),
             kv::outsideWords(chain, kv::kOutsideValueShown),
             shown.join(QStringLiteral(", ")),
             delivered ? QStringLiteral("The chain code came with the head office's lists "
                                        "(sysinfo.csv): ask the head office which is right.")
                       : QStringLiteral("The chain code comes with the head office's lists: put "
                                        "their file sysinfo.csv (columns hoName and hoInitial) in "
                                        "Help/Delivered/ beside the program and start the program "
                                        "again."));
}

QString headOfficeChangeNotice(const DeliveredLoad &load)
{
    if (!load.headOffice)
        return {};
    const HeadOfficeChange &c = *load.headOffice;
    if (c.nameBefore == undeliveredHeadOfficeName() && c.codeBefore == undeliveredChainCode())
        return {};
    const auto shown = [](const QString &before, const QString &after) {
        const QString was = QLatin1Char('"') + kv::outsideWords(before, kv::kOutsideValueShown)
            + QLatin1Char('"');
        if (before == after)
            return was + QStringLiteral(" (unchanged)");
        return QStringLiteral("%1, now \"%2\"")
            .arg(was, kv::outsideWords(after, kv::kOutsideValueShown));
    };
    return QStringLiteral("The head office's sysinfo.csv holds another chain code or head "
                          "office's name than the shop had, and the shop now keeps the head "
                          "office's:\n\nChain code: %1\nHead office's name: %2\n\nRead from "
                          "%3.\n\nCard attendance, the member discount card and the exchange "
                          "with the head office go by the chain code %4 from now on.")
        .arg(shown(c.codeBefore, c.codeAfter), shown(c.nameBefore, c.nameAfter),
             QDir::toNativeSeparators(c.file),
             kv::outsideWords(c.codeAfter, kv::kOutsideValueShown));
}

QString deliveredRefusalNotice(const DeliveredLoad &load)
{
    if (load.refused.empty())
        return {};
    QStringList lines;
    bool headOffice = false;
    for (const ListRefusal &r : load.refused) {
        lines << r.text();
        headOffice = headOffice
            || QFileInfo(r.file).completeBaseName().compare(kHeadOffice, Qt::CaseInsensitive) == 0;
    }
    return QStringLiteral("%1 of the head office's lists could not be read, and nothing of %2 "
                          "was loaded:\n\n%3\n\nThe program goes on without %2%5. Correct %4 "
                          "(the README's \"First start\" says how the lists are written) and start "
                          "the program again: a list that is still empty is loaded then.")
        .arg(load.refused.size() == 1 ? QStringLiteral("One") : QString::number(load.refused.size()),
             load.refused.size() == 1 ? QStringLiteral("it") : QStringLiteral("them"),
             lines.join(QStringLiteral("\n")),
             load.refused.size() == 1 ? QStringLiteral("the file") : QStringLiteral("the files"),
             headOffice ? QStringLiteral(" (the shop keeps the head office's name and chain code "
                                         "it has)")
                        : QString());
}

} // namespace kv::core
