// The exchange links of the bills that are not of status "1", for the day's and the period's
// items sold: the bill each exchange bill replaced and the bill that replaced each other
// bill, with the lines of the bills they name. Read straight off the file's own statements
// where the connection has them, else through the record sets.

#include "daysales_internal.h"

#include <QSet>

#include <cstdio>

namespace kv::core::detail {

namespace {

// A linked bill's number as the link gives it: none when null, else as QVariant::toInt().
std::optional<std::int32_t> linkedNumber(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

// What the links need of a bill's lines: the day of its first line (as the bill's lines are
// found by its number) and how many of its lines name a piece.
struct BillLines
{
    QString firstDay;
    qint64 pieces = 0;
};

// The lines of the bills, by bill; a bill without lines is missing.
QHash<std::int32_t, BillLines> readBillLines(kv::db::Database &db,
                                             const std::vector<std::int32_t> &bills)
{
    QHash<std::int32_t, BillLines> out;
    if (bills.empty())
        return out;
    out.reserve(qsizetype(bills.size()));
    db.forEachRow(QStringLiteral("SELECT SBillno, SaleDate, CASE WHEN Pid IS NULL THEN 0 ELSE 1 "
                                 "END FROM SaleDetail WHERE %1")
                      .arg(kv::core::isOneOf(db, QStringLiteral("SBillno"))),
                  {kv::core::numberList(db, bills)}, [&](const kv::db::RecordSet &row) {
                      const std::int32_t bill = row.field(0).toInt();
                      auto found = out.find(bill);
                      if (found == out.end())
                          found = out.insert(bill, {dayKey(row.field(1)), 0});
                      found->pieces += row.field(2).toInt();
                  });
    return out;
}

// For each exchange bill (status 2) the bill it replaced: whether that bill's first piece
// was sold on the exchange bill's day, its pieces and the exchange bill's own; for each
// other bill the bill that replaced it: whether that bill's first piece was sold on the
// bill's day. A bill linked twice takes its first link, as a look-up of the first link by
// the bill takes it. The links are read by the range of the bills' numbers (a period's bills
// are numbered one after another) and kept for the bills asked about; then the lines of the
// bills they name, in one reading.
QHash<std::int32_t, Links> readLinks(kv::db::Database &db, const std::vector<const LinkedBill *> &bills)
{
    QHash<std::int32_t, Links> links;
    QHash<std::int32_t, const LinkedBill *> exchanges, others;
    std::int32_t lowE = 0, highE = -1, lowO = 0, highO = -1;
    for (const LinkedBill *b : bills) {
        if (b->status == 1)
            continue; // a bill of status "1" written otherwise needs no link
        const bool exchange = b->status == 2;
        (exchange ? exchanges : others).insert(b->bill, b);
        std::int32_t &low = exchange ? lowE : lowO, &high = exchange ? highE : highO;
        if (high < low) {
            low = high = b->bill;
        } else {
            low = std::min(low, b->bill);
            high = std::max(high, b->bill);
        }
    }
    if (exchanges.isEmpty() && others.isEmpty())
        return links;
    // an empty range matches nothing
    const auto bound = [](std::int32_t low, std::int32_t high) {
        return high < low ? QVariantList {QVariant(QMetaType::fromType<int>()),
                                          QVariant(QMetaType::fromType<int>())}
                          : QVariantList {low, high};
    };
    db.forEachRow(QStringLiteral("SELECT 0, CurBillNo, PrevBillNo FROM ChangeProduct WHERE "
                                 "CurBillNo BETWEEN ? AND ? "
                                 "UNION ALL "
                                 "SELECT 1, PrevBillNo, CurBillNo FROM ChangeProduct WHERE "
                                 "PrevBillNo BETWEEN ? AND ?"),
                  bound(lowE, highE) + bound(lowO, highO), [&](const kv::db::RecordSet &row) {
                      const std::int32_t bill = row.field(1).toInt();
                      if (row.field(0).toInt() == 0) {
                          if (!exchanges.contains(bill))
                              return;
                          Links &l = links[bill];
                          if (!l.seenPrev) {
                              l.seenPrev = true;
                              l.prev = linkedNumber(row.field(2));
                          }
                      } else if (others.contains(bill)) {
                          Links &l = links[bill];
                          if (!l.seenCur) {
                              l.seenCur = true;
                              l.cur = linkedNumber(row.field(2));
                          }
                      }
                  });

    std::vector<std::int32_t> named;
    QSet<std::int32_t> seen;
    const auto name = [&](std::int32_t bill) {
        if (!seen.contains(bill)) {
            seen.insert(bill);
            named.push_back(bill);
        }
    };
    for (auto l = links.cbegin(); l != links.cend(); ++l) {
        if (l->prev) {
            name(*l->prev);
            name(l.key());
        }
        if (l->cur)
            name(*l->cur);
    }
    const QHash<std::int32_t, BillLines> lines = readBillLines(db, named);
    const auto onDay = [&](std::int32_t other, const QString &day) -> std::int8_t {
        const auto found = lines.constFind(other);
        return found == lines.cend() ? -1 : found->firstDay == day ? 1 : 0;
    };
    const auto pieces = [&](std::int32_t bill) {
        const auto found = lines.constFind(bill);
        return found == lines.cend() ? qint64(0) : found->pieces;
    };
    for (auto l = links.begin(); l != links.end(); ++l) {
        const std::int32_t bill = l.key();
        if (l->prev) {
            l->prevOnDay = onDay(*l->prev, exchanges.value(bill)->day);
            l->before = pieces(*l->prev);
            l->now = pieces(bill);
        }
        if (l->cur)
            l->curOnDay = onDay(*l->cur, others.value(bill)->day);
    }
    return links;
}

// The links as the record sets read them: readLinks, the bills' days given as text.
QHash<std::int32_t, Links> readLinksQueried(kv::db::Database &db,
                                            std::vector<PeriodLinked> &linked)
{
    std::vector<const LinkedBill *> asked;
    asked.reserve(linked.size());
    for (PeriodLinked &l : linked) {
        l.bill.day = QString::fromStdString(l.day);
        asked.push_back(&l.bill);
    }
    return readLinks(db, asked);
}

// A bill asked about by its number, with its last entry (as a later entry replaces an earlier
// one of the same number in readLinks), and the bill its first link names.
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
    const kv::db::KeptNativeStatement keptChange(db, QStringLiteral(
        "SELECT 0, CurBillNo, PrevBillNo FROM ChangeProduct WHERE CurBillNo BETWEEN ? AND ? "
        "UNION ALL "
        "SELECT 1, PrevBillNo, CurBillNo FROM ChangeProduct WHERE PrevBillNo BETWEEN ? AND ?"));
    kv::db::NativeStatement &change = *keptChange;
    int parameter = 0;
    for (const std::vector<Asked> *bills : {&asked.exchanges, &asked.others}) {
        // an empty range matches nothing
        for (const bool high : {false, true}) {
            ++parameter;
            if (bills->empty())
                change.bind(parameter, kv::db::StoredValue());
            else
                change.bind(parameter, qint64(high ? bills->back().bill : bills->front().bill));
        }
    }
    const NativeColumns row {change};
    while (change.step()) {
        Asked *a = findAsked(change.column(0).integer == 0 ? asked.exchanges : asked.others,
                             row.bill(1).value_or(0));
        if (!a || a->seen)
            continue;
        a->seen = true;
        const kv::db::StoredValue v = change.column(2);
        if (v.type == kv::db::StoredValue::Type::Integer
            && v.integer >= std::numeric_limits<std::int32_t>::min()
            && v.integer <= std::numeric_limits<std::int32_t>::max())
            a->other = std::int32_t(v.integer);
        else
            a->other = linkedNumber(v.type == kv::db::StoredValue::Type::Integer
                                        ? QVariant(qlonglong(v.integer))
                                        : change.value(2));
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
        // bound where it lies: it outlives the statement's use
        const std::string list = numberListBytes(m_named);
        const kv::db::KeptNativeStatement keptRead(
            db, QStringLiteral("SELECT SBillno, SaleDate, CASE WHEN Pid IS NULL THEN 0 ELSE 1 "
                               "END FROM SaleDetail WHERE %1")
                    .arg(kv::core::isOneOf(db, QStringLiteral("SBillno"))));
        kv::db::NativeStatement &read = *keptRead;
        read.bind(1, list, kv::db::NativeStatement::Bytes::Borrowed);
        const NativeColumns line {read};
        std::string day;
        while (read.step()) {
            Lines *l = linesOf(line.bill(0).value_or(0));
            if (!l)
                continue;
            if (!l->found) {
                l->found = true;
                const kv::db::StoredValue v = read.column(1);
                if (const std::optional<std::int32_t> n = isoDayNumber(v)) {
                    l->firstDay = *n;
                } else {
                    line.day(1, day);
                    m_otherDays.push_back(day);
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

std::string numberListBytes(const std::vector<std::int32_t> &numbers)
{
    std::string list;
    list.reserve(numbers.size() * 8 + 2);
    list += '[';
    char digits[16];
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            list += ',';
        const int n = std::snprintf(digits, sizeof digits, "%d", numbers[i]);
        list.append(digits, size_t(n));
    }
    list += ']';
    return list;
}

QHash<std::int32_t, Links> readPeriodLinks(kv::db::Database &db,
                                           std::vector<PeriodLinked> &linked)
{
    if (!kv::db::NativeStatement::available(db))
        return readLinksQueried(db, linked);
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
