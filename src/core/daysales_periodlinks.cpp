// The exchange links of the bills that are not of status "1", for the day's and the period's
// items sold: the bill each exchange bill replaced and the bill that replaced each other
// bill, with the lines of the bills they name.

#include "daysales_internal.h"

#include "platform/db/cursor.h"

#include <cstdio>

namespace kv::core::detail {

namespace {

// A bill asked about by its number, with its last entry (a later entry of the same number
// replaces an earlier one), and the bill its first link names.
struct Asked
{
    std::int32_t bill;
    const PeriodLinked *entry;
    bool seen = false;
    std::optional<std::int32_t> other;
};

// The asked bills that are not of status "1": the exchange bills (status 2) and the others,
// each sorted by number, one entry a number.
struct AskedBills
{
    std::vector<Asked> exchanges, others;
    bool empty() const { return exchanges.empty() && others.empty(); }
};

// Sorts the asked bills by number and keeps the last entry of each number.
void byNumber(std::vector<Asked> &asked)
{
    // a period's bills mostly come in the order of their numbers already
    const auto lower = [](const Asked &a, const Asked &b) { return a.bill < b.bill; };
    if (!std::is_sorted(asked.begin(), asked.end(), lower))
        std::stable_sort(asked.begin(), asked.end(), lower);
    size_t kept = 0;
    for (const Asked &entry : asked) {
        if (kept > 0 && asked[kept - 1].bill == entry.bill)
            asked[kept - 1] = entry;
        else
            asked[kept++] = entry;
    }
    asked.resize(kept);
}

AskedBills askedByNumber(const std::vector<PeriodLinked> &linked)
{
    AskedBills asked;
    for (const PeriodLinked &l : linked) {
        if (l.bill.status != 1)
            (l.bill.status == 2 ? asked.exchanges : asked.others).push_back({l.bill.bill, &l});
    }
    byNumber(asked.exchanges);
    byNumber(asked.others);
    return asked;
}

Asked *findAsked(std::vector<Asked> &asked, std::int32_t bill)
{
    const auto at = std::lower_bound(asked.begin(), asked.end(), bill,
                                     [](const Asked &a, std::int32_t n) { return a.bill < n; });
    return at != asked.end() && at->bill == bill ? &*at : nullptr;
}

// The first link of each asked bill, read by the range of the asked numbers: the bill each
// exchange bill replaced, the bill that replaced each other bill.
void readFirstLinks(kv::db::Database &db, AskedBills &asked)
{
    // both statements kept prepared: every Show reads the day's links through them
    kv::db::Cursor change(db,
                          QStringLiteral("SELECT 0, CurBillNo, PrevBillNo FROM ChangeProduct "
                                         "WHERE CurBillNo BETWEEN ? AND ? "
                                         "UNION ALL "
                                         "SELECT 1, PrevBillNo, CurBillNo FROM ChangeProduct "
                                         "WHERE PrevBillNo BETWEEN ? AND ?"),
                          kv::db::Cursor::Keep::Yes);
    int parameter = 0;
    for (const std::vector<Asked> *bills : {&asked.exchanges, &asked.others}) {
        // an empty range matches nothing
        for (const bool high : {false, true}) {
            ++parameter;
            if (bills->empty())
                change.bind(parameter, QVariant(QMetaType::fromType<int>()));
            else
                change.bind(parameter, qint64(high ? bills->back().bill : bills->front().bill));
        }
    }
    while (change.next()) {
        Asked *a = findAsked(change.integer(0) == 0 ? asked.exchanges : asked.others,
                             change.number(1).value_or(0));
        if (!a || a->seen)
            continue;
        a->seen = true;
        a->other = change.number(2);
    }
}

// The bills the first links name, sorted, each once: the bill each exchange bill replaced
// with the exchange bill itself, and the bill that replaced each other bill.
std::vector<std::int32_t> namedBills(const AskedBills &asked)
{
    std::vector<std::int32_t> named;
    named.reserve(2 * asked.exchanges.size() + asked.others.size());
    for (const Asked &a : asked.exchanges) {
        if (a.seen && a.other) {
            named.push_back(*a.other);
            named.push_back(a.bill);
        }
    }
    for (const Asked &a : asked.others) {
        if (a.seen && a.other)
            named.push_back(*a.other);
    }
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    return named;
}

// The lines of the named bills: the day of each bill's first line (its "yyyyMMdd" when kept
// so, else its place among the other forms met, from -1 down) and its pieces.
class NamedLines
{
public:
    explicit NamedLines(std::vector<std::int32_t> named)
        : m_named(std::move(named))
        , m_lines(m_named.size())
    {
    }

    void read(kv::db::Database &db)
    {
        if (m_named.empty())
            return;
        // made once for each engine: every Show with an exchange reads them
        static const kv::db::OncePerEngine<QString> sql([](const kv::db::Dialect &d) {
            return QStringLiteral("SELECT SBillno, SaleDate, CASE WHEN Pid IS NULL THEN 0 ELSE 1 "
                                  "END FROM SaleDetail WHERE %1")
                .arg(d.isOneOf(QStringLiteral("SBillno")));
        });
        kv::db::Cursor read(db, sql.of(db.dialect()), kv::db::Cursor::Keep::Yes);
        read.bind(1, db.dialect().numberList(m_named));
        using Kind = kv::db::StoredValue::Type;
        while (read.next()) {
            const kv::db::StoredValue bill = read.column(0);
            Lines *l = linesOf(bill.type == Kind::Integer
                                       && bill.integer >= std::numeric_limits<std::int32_t>::min()
                                       && bill.integer <= std::numeric_limits<std::int32_t>::max()
                                   ? std::int32_t(bill.integer)
                                   : read.number(0).value_or(0));
            if (!l)
                continue;
            if (!l->found) {
                l->found = true;
                if (const std::optional<std::int32_t> n = isoDayNumber(read.column(1))) {
                    l->firstDay = *n;
                } else {
                    m_otherDays.emplace_back(read.utf8(1)); // as dayKey gives it
                    l->firstDay = -std::int32_t(m_otherDays.size());
                }
            }
            l->pieces += read.column(2).integer;
        }
    }

    // Whether the other bill's first piece was sold on the day (1 or 0; -1 without lines).
    std::int8_t onDay(std::int32_t other, const std::string &day)
    {
        const Lines *l = linesOf(other);
        if (!l || !l->found)
            return -1;
        if (l->firstDay < 0)
            return m_otherDays[size_t(-l->firstDay - 1)] == day ? 1 : 0;
        const std::optional<std::int32_t> n = isoDayNumber({kv::db::StoredValue::Type::Text, 0, 0, day});
        return n && *n == l->firstDay ? 1 : 0;
    }

    qint64 pieces(std::int32_t bill)
    {
        const Lines *l = linesOf(bill);
        return !l || !l->found ? qint64(0) : l->pieces;
    }

private:
    struct Lines
    {
        qint64 pieces = 0;
        std::int32_t firstDay = 0;
        bool found = false;
    };

    Lines *linesOf(std::int32_t bill)
    {
        const auto at = std::lower_bound(m_named.begin(), m_named.end(), bill);
        return at != m_named.end() && *at == bill ? &m_lines[size_t(at - m_named.begin())]
                                                  : nullptr;
    }

    std::vector<std::int32_t> m_named; // sorted
    std::vector<std::string> m_otherDays;
    std::vector<Lines> m_lines; // beside m_named
};

// The links of the asked bills whose first link was found, put together with the lines of
// the bills they name.
QHash<std::int32_t, Links> linksOf(const AskedBills &asked, NamedLines &lines)
{
    QHash<std::int32_t, Links> links;
    links.reserve(qsizetype(asked.exchanges.size() + asked.others.size()));
    for (const Asked &a : asked.exchanges) {
        if (!a.seen)
            continue;
        Links &l = links[a.bill];
        l.seenPrev = true;
        l.prev = a.other;
        if (a.other) {
            l.prevOnDay = lines.onDay(*a.other, a.entry->day);
            l.before = lines.pieces(*a.other);
            l.now = lines.pieces(a.bill);
        }
    }
    for (const Asked &a : asked.others) {
        if (!a.seen)
            continue;
        Links &l = links[a.bill];
        l.seenCur = true;
        l.cur = a.other;
        if (a.other)
            l.curOnDay = lines.onDay(*a.other, a.entry->day);
    }
    return links;
}

} // namespace

QHash<std::int32_t, Links> readPeriodLinks(kv::db::Database &db,
                                           std::vector<PeriodLinked> &linked)
{
    AskedBills asked = askedByNumber(linked);
    if (asked.empty())
        return {};
    readFirstLinks(db, asked);
    NamedLines lines(namedBills(asked));
    lines.read(db);
    return linksOf(asked, lines);
}

void countLinked(const LinkedBill &b, const QHash<std::int32_t, Links> &links, qint64 &count,
                 std::int32_t &lastExchange)
{
    if (b.status == 1) {
        count += b.pieces;
        return;
    }
    const auto found = links.constFind(b.bill);
    if (found == links.cend())
        return;
    const Links &l = *found;
    if (b.status == 2) {
        // the bill it replaced: missing, or without pieces, adds nothing
        if (!l.prev || l.prevOnDay < 0)
            return;
        if (l.prevOnDay == 1) {
            count += b.pieces;
        } else if (b.bill != lastExchange) {
            // the pieces the exchange added
            lastExchange = b.bill;
            if (l.before < l.now)
                count += l.now - l.before;
        }
    } else if (l.cur && l.curOnDay >= 0 && l.curOnDay != 1) {
        // replaced by a bill of another day: it counts here in full
        count += b.pieces;
    }
}

} // namespace kv::core::detail
