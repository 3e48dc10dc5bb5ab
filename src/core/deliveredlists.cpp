#include "deliveredlists.h"

#include "schema.h"

#include "platform/db/rowinserter.h"
#include "platform/money.h"
#include "platform/outsidewords.h"
#include "platform/programfolder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <optional>
#include <variant>

namespace kv::core {

using kv::db::ColumnKind;
using kv::db::Database;

namespace {

// A list and the columns that name its rows. A post of an employee is named by the employee
// among the current posts only (Status "1"): an employee has one current post and may have
// had others.
struct ListDef
{
    const char *table;
    QStringList key;
    const char *currentOnly = nullptr;
};

const std::vector<ListDef> &lists()
{
    static const std::vector<ListDef> defs = {
        {"market", {QStringLiteral("market_code")}},
        {"Shop", {QStringLiteral("Slicensesno")}},
        {"ProductGroup", {QStringLiteral("Initial")}},
        {"Designation", {QStringLiteral("DesignationCode")}},
        {"DiscountDetail", {QStringLiteral("CardNo"), QStringLiteral("SBillno")}},
        {"DiscountHolderInfo", {QStringLiteral("CardNo")}},
        {"Bank", {QStringLiteral("BankID")}},
        {"AccountsName", {QStringLiteral("AccountsCode")}},
        {"customer_info", {QStringLiteral("cus_code")}},
        {"EmployeeInfo", {QStringLiteral("emp_code")}},
        {"Emp_Promotion", {QStringLiteral("emp_code")}, "Status"},
        {"Product", {QStringLiteral("Pid")}},
    };
    return defs;
}

// A head office's list of products is large, but not this large.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

// The file of a list in the folder, whatever the case of its name on disk; empty when none.
QString fileOf(const QDir &folder, const QString &table)
{
    const QString wanted = table + QStringLiteral(".csv");
    for (const QString &name : folder.entryList(QDir::Files))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder.filePath(name);
    return {};
}

bool tableIsEmpty(Database &db, const QString &table)
{
    return db.query(db.dialect().selectFirst(1, QStringLiteral("1 FROM %1").arg(table))).eof();
}

// One line of values as the file holds them (bytes), with the line it starts on.
struct Record
{
    int line = 0;
    std::vector<QByteArray> fields;
    bool blank() const
    {
        return fields.size() == 1 && fields.front().trimmed().isEmpty();
    }
};

struct Refused
{
    int line = 0;
    int column = 0;
    QString why;
    QString columnName;
};

// Splits CSV text (RFC 4180: commas, values in double quotes may hold commas, quotes doubled
// and line breaks) into records. A quote that opens a value must close it; nothing but the
// separator or the line's end may follow the closing quote.
std::optional<Refused> splitRecords(const QByteArray &bytes, std::vector<Record> &records)
{
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    int line = 1;
    const auto lineEnd = [&](qsizetype at) {
        return bytes.at(at) == '\n' || bytes.at(at) == '\r';
    };
    const auto skipLineEnd = [&] {
        if (bytes.at(i) == '\r' && i + 1 < n && bytes.at(i + 1) == '\n')
            ++i;
        ++i;
        ++line;
    };
    while (i < n) {
        Record r;
        r.line = line;
        for (;;) {
            QByteArray field;
            if (i < n && bytes.at(i) == '"') {
                const int opened = line;
                ++i;
                bool closed = false;
                while (i < n) {
                    const char c = bytes.at(i);
                    if (c == '"') {
                        if (i + 1 < n && bytes.at(i + 1) == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == '\n' || (c == '\r' && !(i + 1 < n && bytes.at(i + 1) == '\n')))
                        ++line;
                    field += c;
                    ++i;
                }
                if (!closed)
                    return Refused {opened, int(r.fields.size()) + 1,
                                    QStringLiteral("a value opened with \" is not closed")};
                if (i < n && bytes.at(i) != ',' && !lineEnd(i))
                    return Refused {line, int(r.fields.size()) + 1,
                                    QStringLiteral("text follows the closing \" of a value")};
            } else {
                const qsizetype from = i;
                while (i < n && bytes.at(i) != ',' && !lineEnd(i))
                    ++i;
                field = bytes.mid(from, i - from);
            }
            r.fields.push_back(field);
            if (i < n && bytes.at(i) == ',') {
                ++i;
                continue;
            }
            if (i < n)
                skipLineEnd();
            break;
        }
        if (!r.blank())
            records.push_back(std::move(r));
    }
    return std::nullopt;
}

std::optional<QString> decoded(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

// A value of its column's kind, or why it is not one. An empty value is no value (null); a
// text column keeps it as the empty text.
std::variant<QVariant, QString> valueOf(ColumnKind kind, const QString &raw)
{
    if (raw.contains(QChar(0)))
        return QStringLiteral("the value holds a NUL character");
    if (kind == ColumnKind::Text || kind == ColumnKind::Code)
        return QVariant(raw);
    const QString v = raw.trimmed();
    if (v.isEmpty())
        return QVariant();
    const QString shown = QLatin1Char('"') + kv::outsideWords(raw, kv::kOutsideValueShown)
        + QLatin1Char('"');
    static const QRegularExpression whole(QStringLiteral("^[-+]?[0-9]+$"));
    static const QRegularExpression decimal(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]+)?$"));
    static const QRegularExpression amount(QStringLiteral("^[-+]?[0-9]+(\\.[0-9]{1,4})?$"));
    switch (kind) {
    case ColumnKind::Integer: {
        bool ok = false;
        const int number = v.toInt(&ok);
        if (!whole.match(v).hasMatch() || !ok)
            return shown + QStringLiteral(" is not a whole number");
        return QVariant(number);
    }
    case ColumnKind::Number:
        if (!decimal.match(v).hasMatch() || !qIsFinite(v.toDouble()))
            return shown + QStringLiteral(" is not a number: write it with a point (2.5)");
        return QVariant(v.toDouble());
    case ColumnKind::Money: {
        if (!amount.match(v).hasMatch())
            return shown
                + QStringLiteral(" is not an amount: write it with a point, at most four "
                                 "decimals and no grouping (1250.50)");
        const std::optional<kv::Money> money = kv::Money::parse(v);
        if (!money || !money->fitsWholeDigits())
            return shown + QStringLiteral(" is too large an amount");
        return money->toVariant();
    }
    case ColumnKind::Date: {
        const QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            return shown + QStringLiteral(" is not a date: write it as yyyy-mm-dd (2024-03-01)");
        return QVariant(d);
    }
    case ColumnKind::Time: {
        QTime t = QTime::fromString(v, QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(v, QStringLiteral("HH:mm"));
        if (!t.isValid())
            return shown + QStringLiteral(" is not a time: write it as hh:mm:ss (14:05:00)");
        return QVariant(t);
    }
    case ColumnKind::DateTime: {
        QDateTime at = QDateTime::fromString(v, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!at.isValid()) {
            const QDate d = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
            if (d.isValid())
                at = QDateTime(d, QTime(0, 0));
        }
        if (!at.isValid())
            return shown
                + QStringLiteral(" is not a date and time: write it as yyyy-mm-dd hh:mm:ss");
        return QVariant(at);
    }
    case ColumnKind::YesNo:
        if (v == QLatin1String("0") || v == QLatin1String("1"))
            return QVariant(v.toInt());
        return shown + QStringLiteral(" is not 0 or 1");
    case ColumnKind::Text:
    case ColumnKind::Code:
        break;
    }
    return QVariant(raw);
}

// The rows of one file, read whole, or why the file cannot be read.
struct ReadList
{
    QStringList columns; // the table's own names, in the file's order
    std::vector<QVariantList> rows;
};

std::variant<ReadList, Refused> readList(const TableDef &table, const ListDef &def,
                                         QByteArray bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    std::vector<Record> records;
    if (const auto refused = splitRecords(bytes, records))
        return *refused;
    if (records.empty())
        return Refused {1, 0, QStringLiteral("the first line, which names the columns, is missing")};

    // The first line: every name one of the table's columns, each once, the key among them.
    ReadList list;
    std::vector<ColumnKind> kinds;
    const Record &head = records.front();
    QStringList known;
    for (const ColumnDef &c : table.columns)
        known << QLatin1String(c.name);
    for (size_t k = 0; k < head.fields.size(); ++k) {
        const int column = int(k) + 1;
        const auto name = decoded(head.fields[k]);
        if (!name)
            return Refused {head.line, column, QStringLiteral("the name is not UTF-8 text")};
        const QString wanted = name->trimmed();
        const ColumnDef *found = nullptr;
        for (const ColumnDef &c : table.columns)
            if (wanted.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                found = &c;
        if (!found)
            return Refused {head.line, column,
                            QStringLiteral("\"%1\" is not a column of %2 (its columns are %3)")
                                .arg(kv::outsideWords(wanted, kv::kOutsideValueShown),
                                     QLatin1String(table.name),
                                     known.join(QStringLiteral(", ")))};
        if (list.columns.contains(QLatin1String(found->name)))
            return Refused {head.line, column,
                            QStringLiteral("%1 is named twice").arg(QLatin1String(found->name)),
                            QLatin1String(found->name)};
        list.columns << QLatin1String(found->name);
        kinds.push_back(found->kind);
    }
    std::vector<int> keyAt;
    for (const QString &key : def.key) {
        const int at = int(list.columns.indexOf(key));
        if (at < 0)
            return Refused {head.line, 0,
                            QStringLiteral("the column %1 is missing: it names each row").arg(key)};
        keyAt.push_back(at);
    }
    const int currentAt = def.currentOnly
        ? int(list.columns.indexOf(QLatin1String(def.currentOnly)))
        : -1;

    // The rows: as many values as names, each of its column's kind, no key twice.
    QHash<QString, int> keysSeen;
    for (size_t r = 1; r < records.size(); ++r) {
        const Record &rec = records[r];
        const int width = int(list.columns.size());
        if (int(rec.fields.size()) != width) {
            const int column = std::min(int(rec.fields.size()), width) + 1;
            return Refused {rec.line, column,
                            QStringLiteral("%1 values, but the first line names %2 columns")
                                .arg(rec.fields.size())
                                .arg(width),
                            column <= width ? list.columns.at(column - 1) : QString()};
        }
        QVariantList row;
        QStringList texts;
        for (int k = 0; k < width; ++k) {
            const auto text = decoded(rec.fields[size_t(k)]);
            if (!text)
                return Refused {rec.line, k + 1, QStringLiteral("the value is not UTF-8 text"),
                                list.columns.at(k)};
            const auto value = valueOf(kinds[size_t(k)], *text);
            if (const QString *why = std::get_if<QString>(&value))
                return Refused {rec.line, k + 1, *why, list.columns.at(k)};
            row << std::get<QVariant>(value);
            texts << *text;
        }
        QStringList key;
        for (int at : keyAt) {
            if (texts.at(at).trimmed().isEmpty())
                return Refused {rec.line, at + 1, QStringLiteral("the value is empty: it names the row"),
                                list.columns.at(at)};
            key << texts.at(at).trimmed().toCaseFolded();
        }
        const bool counted = currentAt < 0 || texts.at(currentAt).trimmed() == QLatin1String("1");
        if (counted) {
            const QString joined = key.join(QChar(0x1F));
            if (const auto seen = keysSeen.constFind(joined); seen != keysSeen.constEnd()) {
                QStringList shown;
                for (int at : keyAt)
                    shown << kv::outsideWords(texts.at(at), kv::kOutsideValueShown);
                const QString what = QLatin1Char('"') + shown.join(QStringLiteral("\", \""))
                    + QLatin1Char('"');
                return Refused {rec.line, keyAt.front() + 1,
                                currentAt < 0
                                    ? QStringLiteral("%1 is already on line %2").arg(what).arg(*seen)
                                    : QStringLiteral("a second current post (%1 \"1\") of %2; the "
                                                     "first is on line %3")
                                          .arg(QLatin1String(def.currentOnly), what)
                                          .arg(*seen),
                                list.columns.at(keyAt.front())};
            }
            keysSeen.insert(joined, rec.line);
        }
        list.rows.push_back(std::move(row));
    }
    return list;
}

} // namespace

const QStringList &deliveredTables()
{
    static const QStringList tables = [] {
        QStringList t;
        for (const ListDef &d : lists())
            t << QLatin1String(d.table);
        return t;
    }();
    return tables;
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

DeliveredLoad loadDeliveredLists(Database &db, const QString &folder)
{
    DeliveredLoad load;
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return load;
    for (const ListDef &def : lists()) {
        const QString path = fileOf(dir, QLatin1String(def.table));
        if (path.isEmpty() || !tableIsEmpty(db, QLatin1String(def.table)))
            continue;
        const TableDef *table = findTable(QLatin1String(def.table));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            load.refused.push_back({path, 0, 0, {}, QStringLiteral("cannot be read: ") + f.errorString()});
            continue;
        }
        if (f.size() > kMaxFileBytes) {
            load.refused.push_back({path, 0, 0, {},
                                    QStringLiteral("is larger than %1 MB").arg(kMaxFileBytes >> 20)});
            continue;
        }
        const auto read = readList(*table, def, f.readAll());
        if (const Refused *r = std::get_if<Refused>(&read)) {
            load.refused.push_back({path, r->line, r->column, r->columnName, r->why});
            continue;
        }
        const ReadList &list = std::get<ReadList>(read);
        if (list.rows.empty())
            continue;
        kv::db::RowInserter::insertAll(db, QLatin1String(def.table), list.columns, list.rows);
        load.filled << QLatin1String(def.table);
    }
    return load;
}

bool deliveredListsWaiting(Database &db, const QString &folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return false;
    for (const ListDef &def : lists())
        if (!fileOf(dir, QLatin1String(def.table)).isEmpty()
            && tableIsEmpty(db, QLatin1String(def.table)))
            return true;
    return false;
}

DeliveredLoad fillWaitingDeliveredLists(Database &db, const QString &folder)
{
    if (!deliveredListsWaiting(db, folder))
        return {};
    DeliveredLoad load;
    underSchemaLock(db, [&] {
        // Read again under the lock, inside the writing transaction: another till may have
        // filled them meanwhile.
        kv::db::Transaction tx(db);
        load = loadDeliveredLists(db, folder);
        tx.commit();
    });
    return load;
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
