// The cursor on a server: the rows read as they come over the connection (the portable
// layer's forward-only query, a row at a time), each row's values read off the server's client
// library's result where the driver gives it, and the rest of a walk taken into memory when
// another statement is about to run on the connection; a kept statement run through the client
// library itself and its result, taken whole, read where the client library keeps it. A value
// of a kind read only through the portable layer is read as Database::query()'s value gives it.

#include "cursor.h"

#include "serverclient.h"

#include "recordstore.h"
#include "statementcache.h"
#include "storedtime.h"

#include <QSqlError>
#include <QSqlResult>

#include <libpq-fe.h>

#include "platform/lazylib.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <tuple>

// The server's client library, which the portable layer's driver has loaded already: the
// current row's values are read where it keeps them, without a QVariant on the way, and the
// kept statements run through it.
#define PQgetvalue KV_LAZY("libpq.so.5", PQgetvalue)
#define PQgetlength KV_LAZY("libpq.so.5", PQgetlength)
#define PQgetisnull KV_LAZY("libpq.so.5", PQgetisnull)
#define PQftype KV_LAZY("libpq.so.5", PQftype)
#define PQntuples KV_LAZY("libpq.so.5", PQntuples)
#define PQnfields KV_LAZY("libpq.so.5", PQnfields)
#define PQprepare KV_LAZY("libpq.so.5", PQprepare)
#define PQexecPrepared KV_LAZY("libpq.so.5", PQexecPrepared)
#define PQenterPipelineMode KV_LAZY("libpq.so.5", PQenterPipelineMode)
#define PQexitPipelineMode KV_LAZY("libpq.so.5", PQexitPipelineMode)
#define PQpipelineSync KV_LAZY("libpq.so.5", PQpipelineSync)
#define PQsendPrepare KV_LAZY("libpq.so.5", PQsendPrepare)
#define PQsendQueryPrepared KV_LAZY("libpq.so.5", PQsendQueryPrepared)
#define PQgetResult KV_LAZY("libpq.so.5", PQgetResult)

namespace kv::db {

namespace {

// How the portable layer's driver gives a server's column (by the column's type), for the
// kinds read here straight off the client library's row; anything else is read as the driver
// gives it.
enum class ColumnForm { Other, Text, Integer, Real, Date };

ColumnForm columnForm(unsigned type)
{
    switch (type) {
    case 20: // int8
    case 21: // int2
    case 23: // int4
        return ColumnForm::Integer;
    case 1082: // date
        return ColumnForm::Date;
    case 701: case 1700: // float8, numeric: a double (the driver's low precision)
        return ColumnForm::Real;
    case 16: case 17: case 24: case 26: case 28: case 29: // bool, bytea, regproc, oid, xid, cid
    case 700: // float4
    case 702: case 703: case 1083: case 1266: case 1114: case 1184: // times and dates
        return ColumnForm::Other;
    default:
        return ColumnForm::Text; // text, varchar, citext and whatever else the driver gives as text
    }
}

// The client library's result holding the query's current row, and the row's place in it: a
// result of its own for each row where the driver takes the rows one by one as they come,
// the whole result (the row at the query's place) where it takes them at once.
std::pair<const PGresult *, int> resultOf(const QSqlQuery &q)
{
    const QSqlResult *r = q.result();
    if (!r)
        return {nullptr, 0};
    const QVariant h = r->handle();
    // the driver names the client library's result by its struct
    if (!h.isValid()
        || (qstrcmp(h.typeName(), "pg_result*") != 0 && qstrcmp(h.typeName(), "PGresult*") != 0))
        return {nullptr, 0};
    const PGresult *result = *static_cast<PGresult *const *>(h.constData());
    if (!result)
        return {nullptr, 0};
    const int rows = PQntuples(result);
    if (rows == 1)
        return {result, 0};
    const int at = q.at();
    if (at >= 0 && at < rows)
        return {result, at};
    return {nullptr, 0};
}

// A server's number as the driver reads its text: whole numbers exactly, the others to the
// nearest double; nothing when the text is no such number (the driver's own road then).
std::optional<qint64> wholeOfText(std::string_view t)
{
    qint64 n = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (error != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return n;
}

// A short decimal ("-1234.50") of at most `most` digits: its digits as a whole number, how
// many of them are decimals, its sign; nothing for any other text.
struct ShortDecimal
{
    std::uint64_t digits = 0;
    int decimals = 0;
    bool negative = false;
};

std::optional<ShortDecimal> shortDecimal(std::string_view t, int most)
{
    ShortDecimal d;
    size_t i = 0;
    d.negative = !t.empty() && t[0] == '-';
    if (d.negative)
        ++i;
    int decimals = -1, count = 0;
    for (; i < t.size(); ++i) {
        const char ch = t[i];
        if (ch == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        const unsigned digit = unsigned(ch) - unsigned('0');
        if (digit > 9 || ++count > most)
            return std::nullopt;
        d.digits = d.digits * 10 + digit;
        if (decimals >= 0)
            ++decimals;
    }
    if (count == 0)
        return std::nullopt;
    d.decimals = std::max(decimals, 0);
    return d;
}

std::optional<double> realOfText(std::string_view t)
{
    // The common short decimal: its digits as a whole number below 2^53 and a power of ten a
    // double holds exactly, divided once, which rounds as the full reading does.
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (const auto d = shortDecimal(t, 15)) {
        const double n = double(d->digits) / kTens[d->decimals];
        return d->negative ? -n : n;
    }
    double n = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), n);
    if (error != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    return n;
}

// A column of the client library's current row: its form, whether null, its text as sent.
struct ResultColumn
{
    ColumnForm form = ColumnForm::Other;
    bool null = true;
    std::string_view text;
};

// `forms`: each column's form, where told already (a kept statement's result), else empty.
ResultColumn resultColumn(const void *result, int at, int c, const std::vector<std::uint8_t> &forms)
{
    const auto *rows = static_cast<const PGresult *>(result);
    if (PQgetisnull(rows, at, c))
        return {};
    return {forms.empty() ? columnForm(PQftype(rows, c)) : ColumnForm(forms[size_t(c)]), false,
            std::string_view(PQgetvalue(rows, at, c), size_t(PQgetlength(rows, at, c)))};
}

// A server's decimal as money units, where reading it to the nearest double and rounding
// that to a unit (Money::fromDouble) is sure to give the decimal's own units: at most four
// decimals and under 10^14 units; nothing otherwise (the double's road then).
std::optional<std::int64_t> unitsOfText(std::string_view t)
{
    const auto d = shortDecimal(t, 14);
    if (!d || d->decimals > 4)
        return std::nullopt;
    auto units = std::int64_t(d->digits);
    for (int decimals = d->decimals; decimals < 4; ++decimals)
        units *= 10;
    if (units >= 100'000'000'000'000)
        return std::nullopt;
    return d->negative ? -units : units;
}

constexpr unsigned kBool = 16;

// A column of a kind whose value keptResultValue() makes as the driver does.
bool readableOffResult(unsigned type)
{
    return type == kBool || columnForm(type) != ColumnForm::Other;
}

// The statement with its '?' placeholders numbered as the server wants them ($1, $2, ...), as
// the driver numbers them (none inside a quoted text or name).
QByteArray numberedPlaceholders(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    for (const QChar ch : sql) {
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == u'\'' || ch == u'"') {
            quote = ch;
        } else if (ch == u'?') {
            out += u'$' + QString::number(++n);
            continue;
        }
        out += ch;
    }
    return out.toUtf8();
}

// A bound value as the driver sends it, as text: nothing for a null (and for a text or day
// that is null, as the driver sends those); false for a value of a kind sent otherwise.
bool textToSend(const QVariant &value, std::optional<QByteArray> &text)
{
    text.reset();
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar:
        text = QByteArray::number(value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        text = QByteArray::number(value.toULongLong());
        return true;
    case QMetaType::QString: {
        const QString t = value.toString();
        if (!t.isNull())
            text = t.toUtf8();
        return true;
    }
    case QMetaType::QDate: {
        const QDate day = value.toDate();
        if (day.isNull())
            return true;
        if (day.year() < 1 || day.year() > 9999)
            return false;
        text = day.toString(Qt::ISODate).toLatin1();
        return true;
    }
    default:
        return false;
    }
}

// What a statement's first run gave: whether the server took it as `name`, and the result of
// its run (or the failure that stopped it), for the caller to clear.
struct FirstRun
{
    bool prepared = false;
    PGresult *result = nullptr;
};

// The statement prepared as `name` and run with `values` in one round trip: the prepare, the
// run and the end of both go to the server in one message, and their answers are read back in
// that order. The connection is back in its usual mode after, whatever came back.
FirstRun prepareAndRun(PGconn *conn, const char *name, const QByteArray &sql, int n,
                       const char *const *values)
{
    FirstRun out;
    // What the portable layer's driver left unread of its last statement (its end), read first
    // as the client library's own calls read it.
    while (PGresult *left = PQgetResult(conn))
        PQclear(left);
    if (PQenterPipelineMode(conn) != 1) {
        // the connection was busy or broken: the client library says why on the next call
        PGresult *prepared = PQprepare(conn, name, sql.constData(), 0, nullptr);
        out.prepared = PQresultStatus(prepared) == PGRES_COMMAND_OK;
        if (!out.prepared)
            return {false, prepared};
        PQclear(prepared);
        out.result = PQexecPrepared(conn, name, n, values, nullptr, nullptr, 0);
        return out;
    }
    const bool sent = PQsendPrepare(conn, name, sql.constData(), 0, nullptr) == 1
        && PQsendQueryPrepared(conn, name, n, values, nullptr, nullptr, 0) == 1
        && PQpipelineSync(conn) == 1;
    // Each answer ends with no result; the first result of each is its outcome. Where the
    // prepare failed, its failure is what the caller is told (the run was skipped).
    const auto answer = [&] {
        PGresult *first = PQgetResult(conn);
        if (first)
            while (PGresult *more = PQgetResult(conn))
                PQclear(more);
        return first;
    };
    if (sent) {
        PGresult *prepared = answer();
        out.prepared = prepared && PQresultStatus(prepared) == PGRES_COMMAND_OK;
        PGresult *run = answer();
        if (out.prepared) {
            out.result = run;
            PQclear(prepared);
        } else {
            out.result = prepared;
            PQclear(run);
        }
        // the end of the message
        for (int i = 0; i < 4 && PQexitPipelineMode(conn) != 1; ++i)
            if (PGresult *sync = PQgetResult(conn))
                PQclear(sync);
            else if (PQstatus(conn) != CONNECTION_OK)
                break;
    } else {
        PQexitPipelineMode(conn);
    }
    return out;
}

} // namespace

void Cursor::runOnServer()
{
    endStreaming();
    dropKeptResult();
    m_rows.reset();
    if (!(m_keep && runKeptOnServer()))
        m_streaming.emplace(m_db->startWalk(m_sql, m_values, *this));
}

bool Cursor::runKeptOnServer()
{
    const Database &db = *m_db;
    if (db.engine() != Engine::Postgres || !db.m_statements)
        return false;
    const size_t n = size_t(m_values.size());
    std::vector<std::optional<QByteArray>> texts(n);
    std::vector<const char *> values(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        const QVariant &v = m_values.at(qsizetype(i));
        if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
            throw DbError(nulInTextMessage());
        if (!textToSend(db.dialect().storedForm(v), texts[i]))
            return false;
        if (texts[i])
            values[i] = texts[i]->constData();
    }
    const Database::StatementWait through(db);
    PGconn *conn = db.serverForStatement();
    if (!conn || !db.m_statements)
        return false;
    const auto failure = [&](PGresult *r) {
        const QSqlError e = resultError(conn, r);
        PQclear(r);
        return db.failed(e);
    };
    StatementCache &cache = *db.m_statements;
    const StatementCache::ServerStatement *kept = cache.serverStatement(m_sql);
    if (kept && kept->told && !kept->readable)
        return false;
    PGresult *r = nullptr;
    if (kept) {
        r = PQexecPrepared(conn, kept->name.c_str(), int(n), values.data(), nullptr, nullptr, 0);
    } else {
        // Its first run on the connection: prepared and run in one round trip.
        StatementCache::ServerStatement s;
        s.name = cache.newServerStatementName();
        const FirstRun first = prepareAndRun(conn, s.name.c_str(), numberedPlaceholders(m_sql),
                                             int(n), values.data());
        if (!first.prepared)
            throw failure(first.result);
        kept = &cache.keepServerStatement(m_sql, std::move(s));
        r = first.result;
    }
    const std::string name = kept->name;
    const bool told = kept->told;
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        throw failure(r);
    if (!told) {
        // the kinds of its rows, told by its first result: a statement whose rows hold another
        // kind runs through the portable layer from now on (a read, run again there)
        bool readable = true;
        for (int c = 0; c < PQnfields(r); ++c)
            readable = readable && readableOffResult(PQftype(r, c));
        cache.keepServerStatement(m_sql, {name, readable, true});
        if (!readable) {
            PQclear(r);
            return false;
        }
    }
    m_keptResult = r;
    m_keptRows = PQntuples(r);
    m_keptForms.resize(size_t(PQnfields(r)));
    for (size_t c = 0; c < m_keptForms.size(); ++c)
        m_keptForms[c] = std::uint8_t(columnForm(PQftype(r, int(c))));
    m_resultRow = -1;
    m_result = nullptr;
    return true;
}

bool Cursor::nextOnServer()
{
    if (m_rows && m_atRow)
        m_rows->moveNext();
    if (m_keptResult) {
        const bool atRow = ++m_resultRow < m_keptRows;
        m_result = atRow ? m_keptResult : nullptr;
        return atRow;
    }
    if (m_streaming) {
        const bool atRow = m_streaming->next();
        if (atRow) {
            std::tie(m_result, m_resultRow) = resultOf(*m_streaming);
            return true;
        }
        m_result = nullptr;
        const QSqlError e = m_streaming->lastError();
        endStreaming();
        if (e.type() != QSqlError::NoError)
            throw m_db->failed(e);
        return false;
    }
    return m_rows && !m_rows->eof();
}

void Cursor::holdTheRest()
{
    if (!m_streaming)
        return;
    QSqlQuery &q = *m_streaming;
    auto store = std::make_shared<RecordStore>(q.record());
    const bool atRow = m_atRow;
    if (atRow) {
        store->appendRow(q);
        while (q.next())
            store->appendRow(q);
    }
    const QSqlError e = q.lastError();
    m_result = nullptr;
    QSqlQuery done = std::move(q);
    m_streaming.reset();
    m_db->endWalk(m_sql, m_values, std::move(done), *this);
    m_rows = RecordSet(std::shared_ptr<const RecordStore>(std::move(store)));
    if (!atRow)
        m_rows->moveNext(); // at the end, as the walk was
    if (e.type() != QSqlError::NoError)
        throw m_db->failed(e);
}

void Cursor::endStreaming()
{
    m_result = nullptr;
    if (m_streaming && m_db) {
        QSqlQuery q = std::move(*m_streaming);
        m_streaming.reset();
        m_db->endWalk(m_sql, m_values, std::move(q), *this);
    }
}

void Cursor::dropKeptResult()
{
    if (!m_keptResult)
        return;
    if (m_result == m_keptResult)
        m_result = nullptr;
    PQclear(std::exchange(m_keptResult, nullptr));
    m_keptRows = 0;
    m_keptForms.clear();
}

int Cursor::serverColumnCount() const
{
    if (m_keptResult)
        return PQnfields(m_keptResult);
    if (m_streaming)
        return m_streaming->record().count();
    return m_rows ? m_rows->fieldCount() : 0;
}

QVariant Cursor::serverValue(int c) const
{
    if (m_keptResult)
        return keptResultValue(c);
    return m_streaming ? m_streaming->value(c) : m_rows->field(c);
}

QVariant Cursor::keptResultValue(int c) const
{
    // as the driver makes the value of a column of these kinds (readableOffResult)
    const PGresult *r = m_keptResult;
    const unsigned type = PQftype(r, c);
    const bool null = PQgetisnull(r, m_resultRow, c) != 0;
    const char *text = PQgetvalue(r, m_resultRow, c);
    if (type == kBool)
        return null ? QVariant(QMetaType::fromType<bool>()) : QVariant(text[0] == 't');
    switch (columnForm(type)) {
    case ColumnForm::Integer:
        if (type != 20)
            return null ? QVariant(QMetaType::fromType<int>()) : QVariant(std::atoi(text));
        if (null)
            return QVariant(QMetaType::fromType<qlonglong>());
        if (text[0] == '-')
            return QByteArray::fromRawData(text, qsizetype(std::strlen(text))).toLongLong();
        return QByteArray::fromRawData(text, qsizetype(std::strlen(text))).toULongLong();
    case ColumnForm::Real: {
        if (null)
            return QVariant(QMetaType::fromType<double>());
        const auto n = realOfText(std::string_view(text, size_t(PQgetlength(r, m_resultRow, c))));
        return n ? QVariant(*n) : QVariant();
    }
    case ColumnForm::Date:
        return null ? QVariant(QMetaType::fromType<QDate>())
                    : QVariant(QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
    default:
        return null ? QVariant(QMetaType::fromType<QString>())
                    : QVariant(QString::fromUtf8(text, qsizetype(PQgetlength(r, m_resultRow, c))));
    }
}

bool Cursor::serverIsNull(int c) const
{
    if (m_result)
        return PQgetisnull(static_cast<const PGresult *>(m_result), m_resultRow, c) != 0;
    return serverValue(c).isNull();
}

qint64 Cursor::serverInteger(int c) const
{
    if (m_result) {
        const ResultColumn v = resultColumn(m_result, m_resultRow, c, m_keptForms);
        if (v.null)
            return 0;
        if (v.form == ColumnForm::Integer)
            if (const auto n = wholeOfText(v.text))
                return *n;
    }
    return serverValue(c).toLongLong();
}

std::int32_t Cursor::serverInt32(int c) const
{
    if (m_result) {
        const ResultColumn v = resultColumn(m_result, m_resultRow, c, m_keptForms);
        if (v.null)
            return 0;
        if (v.form == ColumnForm::Integer)
            if (const auto n = wholeOfText(v.text); n && fitsInt32(*n))
                return std::int32_t(*n);
    }
    return serverValue(c).toInt();
}

double Cursor::serverReal(int c) const
{
    if (m_result) {
        const ResultColumn v = resultColumn(m_result, m_resultRow, c, m_keptForms);
        if (v.null)
            return 0;
        if (v.form == ColumnForm::Real)
            if (const auto n = realOfText(v.text))
                return *n;
        if (v.form == ColumnForm::Integer)
            if (const auto n = wholeOfText(v.text))
                return double(*n);
    }
    return serverValue(c).toDouble();
}

kv::Money Cursor::serverMoney(int c) const
{
    if (m_result) {
        const ResultColumn v = resultColumn(m_result, m_resultRow, c, m_keptForms);
        if (v.null)
            return {};
        if (v.form == ColumnForm::Real) {
            if (const auto units = unitsOfText(v.text))
                return kv::Money::fromUnits(*units);
            if (const auto n = realOfText(v.text))
                return kv::Money::fromDouble(*n);
        }
        if (v.form == ColumnForm::Integer)
            if (const auto n = wholeOfText(v.text))
                return kv::Money::whole(*n);
    }
    return kv::Money::fromVariant(serverValue(c));
}

QString Cursor::serverText(int c) const
{
    if (m_result) {
        // a null reads as the driver's value of the column's type reads (a number's "0")
        const ResultColumn v = resultColumn(m_result, m_resultRow, c, m_keptForms);
        if (!v.null && v.form == ColumnForm::Text)
            return QString::fromUtf8(v.text.data(), qsizetype(v.text.size()));
    }
    return serverValue(c).toString();
}

QDate Cursor::serverDate(int c) const
{
    if (m_result) {
        const ResultColumn v = resultColumn(m_result, m_resultRow, c, m_keptForms);
        if (v.null)
            return {};
        if (v.form == ColumnForm::Date)
            if (const QDate d = isoDay(v.text); d.isValid())
                return d;
    }
    return readDate(serverValue(c));
}

std::string_view Cursor::serverUtf8(int c) const
{
    if (m_result) {
        // Text and days as the server sends them: the very text the driver's value gives.
        const auto *row = static_cast<const PGresult *>(m_result);
        if (PQgetisnull(row, m_resultRow, c))
            return {};
        const ColumnForm as = columnForm(PQftype(row, c));
        const int n = PQgetlength(row, m_resultRow, c);
        if (as == ColumnForm::Text || as == ColumnForm::Integer || (as == ColumnForm::Date && n == 10)) {
            // a kept statement's result is the cursor's own until it runs again
            if (m_keptResult)
                return std::string_view(PQgetvalue(row, m_resultRow, c), size_t(n));
            // kept until the next row, whatever runs on the connection meanwhile
            std::string &kept = m_texts[size_t(c)];
            kept.assign(PQgetvalue(row, m_resultRow, c), size_t(n));
            return kept;
        }
    }
    return keptUtf8(c);
}

StoredValue::Type Cursor::serverKind(int c) const
{
    if (m_result) {
        const auto *row = static_cast<const PGresult *>(m_result);
        if (PQgetisnull(row, m_resultRow, c))
            return StoredValue::Type::Null;
        switch (columnForm(PQftype(row, c))) {
        case ColumnForm::Text:
        case ColumnForm::Date:
            return StoredValue::Type::Text;
        case ColumnForm::Integer:
            return StoredValue::Type::Integer;
        case ColumnForm::Real:
            return StoredValue::Type::Real;
        case ColumnForm::Other:
            break;
        }
    }
    const QVariant v = serverValue(c);
    if (v.isNull())
        return StoredValue::Type::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return StoredValue::Type::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return StoredValue::Type::Real;
    case QMetaType::QByteArray:
        return StoredValue::Type::Blob;
    default:
        return StoredValue::Type::Text;
    }
}

StoredValue Cursor::serverColumn(int c) const
{
    StoredValue v;
    v.type = kind(c);
    switch (v.type) {
    case StoredValue::Type::Integer:
        if (m_result) {
            const std::string_view digits = utf8(c);
            v.integer = QByteArray::fromRawData(digits.data(), qsizetype(digits.size())).toLongLong();
        } else {
            v.integer = integer(c);
        }
        break;
    case StoredValue::Type::Real:
        v.real = real(c);
        break;
    case StoredValue::Type::Text:
        v.bytes = utf8(c);
        break;
    case StoredValue::Type::Blob: {
        // bytes kept as they are, not through a text
        const QByteArray bytes = serverValue(c).toByteArray();
        std::string &kept = m_texts[size_t(c)];
        kept.assign(bytes.constData(), size_t(bytes.size()));
        v.bytes = kept;
        break;
    }
    case StoredValue::Type::Null:
        break;
    }
    return v;
}

} // namespace kv::db
