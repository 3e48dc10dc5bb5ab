// What the shop sold on one day: the four day figures, the items sold and the exchange
// refund. Read only.
//
// A bill of one day exchanged on a later day keeps counting in full on its own day; on the
// day of the exchange only the difference counts. Both bills on one day: the new bill
// counts in full and the replaced one not at all.
//
// An exchange whose other bill (or its ChangeProduct row, or its pieces) is missing is
// skipped: it adds nothing to the figures.

#include "daysales.h"

#include "session.h"

#include "platform/db/rowinserter.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

namespace {

using kv::Money;

const QString kCash = QStringLiteral("Cash");
const QString kCard = QStringLiteral("Card");

using Figures = kv::core::DayFigures;

Money money(const QVariant &value)
{
    return Money::fromVariant(value);
}

// A column's stored amount made into money (defined with the day's reading below).
Money storedMoney(const kv::db::StoredValue &v, const kv::db::NativeStatement &st, int column);

// A row of a per-day statement past its first column, the day.
struct DayRow
{
    const kv::db::RecordSet &rs;
    QVariant field(int i) const { return rs.field(i + 1); }
};

// Adds one row of sums: cash amount, cash discount, other amount, other discount. A null
// amount sum (no such bill) adds nothing.
void addBillSums(Figures &f, const DayRow &rs)
{
    const QVariant cashGross = rs.field(0), otherGross = rs.field(2);
    if (!cashGross.isNull()) {
        f.cash += money(cashGross);
        f.discount += money(rs.field(1));
        f.total += money(cashGross) + money(rs.field(1));
    }
    if (!otherGross.isNull()) {
        f.card += money(otherGross);
        f.discount += money(rs.field(3));
        f.total += money(otherGross) + money(rs.field(3));
    }
}

const QVariantList &payTypes()
{
    static const QVariantList types {kCash, kCash, kCash, kCash};
    return types;
}

// The day and the four sums of the bills a FROM/WHERE/GROUP BY tail selects; the payment
// type values (payTypes) come before the tail's own.
QString billSums(const QString &day, const QString &fromWhere)
{
    return QStringLiteral("SELECT %1, SUM(CASE WHEN SaleAccount.PaymentType = ? THEN "
                          "SaleAccount.GrossAmount END), SUM(CASE WHEN SaleAccount.PaymentType = "
                          "? THEN SaleAccount.TotalDiscount END), SUM(CASE WHEN "
                          "SaleAccount.PaymentType <> ? THEN SaleAccount.GrossAmount END), "
                          "SUM(CASE WHEN SaleAccount.PaymentType <> ? THEN "
                          "SaleAccount.TotalDiscount END) ")
               .arg(day)
        + fromWhere;
}

// One exchange made on the day: N the new bill, P the bill it replaced; sameDay when P was
// sold on N's day.
void addExchange(Figures &f, const Money &ng, const Money &nd, const QString &nType,
                 const Money &pg, const Money &pd, const QString &pType, bool sameDay)
{
    if (sameDay) {
        // P counts nowhere; N in full, P's money in P's type and the rest in N's.
        f.discount += nd;
        f.total += ng + nd;
        if (nType == pType && nType == kCash) {
            f.cash += ng;
        } else if (nType != pType && nType == kCash) {
            f.cash += ng - pg;
            f.card += pg;
        } else if (nType != pType) {
            f.cash += pg;
            f.card += ng - pg;
        } else {
            f.card += ng;
        }
        return;
    }

    // P counts on its own day; here only the difference, by N's type.
    Money *side = nType == kCash ? &f.cash : nType == kCard ? &f.card : nullptr;
    if (!side)
        return;
    if (ng >= pg && nd >= pd) {
        *side += ng - pg;
        f.discount += nd - pd;
        f.total += (ng + nd) - (pg + pd);
    } else if (ng >= pg && nd < pd) {
        *side += ng - pg;
        f.total += ng - pg;
    } else if (nType == kCash && ng < pg && nd > pd) {
        *side += ng - pg;
        f.discount += nd - pd;
        f.total += (ng + nd) - (pg + pd);
    }
}

// The same from a row of exchangesSql.
void addExchangeRow(Figures &f, const DayRow &rs)
{
    addExchange(f, money(rs.field(0)), money(rs.field(1)), rs.field(2).toString(),
                money(rs.field(3)), money(rs.field(4)), rs.field(5).toString(),
                rs.field(6).toInt() == 1);
}

// Bills made by an exchange on a day from the first to the last (the first two values), with
// the bill each replaced, and the status "2" (the third): the new bill's day, gross, discount
// and type, the replaced bill's gross, discount and type, whether both are of one day.
QString exchangesSql()
{
    return QStringLiteral("SELECT n.SaleDate, n.GrossAmount, n.TotalDiscount, n.PaymentType, "
                          "p.GrossAmount, p.TotalDiscount, p.PaymentType, CASE WHEN p.SaleDate = "
                          "n.SaleDate THEN 1 ELSE 0 END FROM ChangeProduct c INNER JOIN "
                          "SaleAccount n ON (c.CurBillNo = n.SBillNo) AND (c.ChangeDate = "
                          "n.SaleDate) INNER JOIN SaleAccount p ON p.SBillNo = c.PrevBillNo "
                          "WHERE n.SaleDate BETWEEN ? AND ? AND n.Status = ?");
}

} // namespace

namespace kv::core {

DayFigures computeDaySales(kv::db::Database &db, const QDate &day)
{
    return computeDaySalesRange(db, day, day)[day];
}

namespace {

// Each statement's first column is the day; the rows the rest of it.
void addPerDay(kv::db::Database &db, std::map<QDate, Figures> &days, const QString &sql,
               const QVariantList &values,
               const std::function<void(Figures &, const DayRow &)> &add)
{
    for (kv::db::RecordSet rs = db.query(sql, values); !rs.eof(); rs.moveNext())
        add(days[rs.field(0).toDate()], DayRow {rs});
}

// Everything of the day figures but the bills of status "1": bills replaced on another
// day, exchanges, wholesale invoices and customer payments.
// With withReplaced false the bills replaced on another day are left to the caller, with
// withExchanges false the exchanges.
void addOtherSales(kv::db::Database &db, std::map<QDate, Figures> &days, const QDate &first,
                   const QDate &last, bool withReplaced = true, bool withExchanges = true)
{
    const auto perDay = [&](const QString &sql, const QVariantList &values,
                            const std::function<void(Figures &, const DayRow &)> &add) {
        addPerDay(db, days, sql, values, add);
    };
    const QVariantList range {first, last};
    // Bills of the day replaced by an exchange on another day count as if never exchanged.
    if (withReplaced)
        perDay(billSums(QStringLiteral("SaleAccount.SaleDate"),
                    QStringLiteral("FROM ChangeProduct INNER JOIN SaleAccount ON "
                                   "(ChangeProduct.PrevBillNo = SaleAccount.SBillNo) AND "
                                   "(ChangeProduct.ChangeDate <> SaleAccount.SaleDate) "
                                   "WHERE SaleAccount.SaleDate BETWEEN ? AND ? AND "
                                   "SaleAccount.Status = ? GROUP BY SaleAccount.SaleDate")),
           payTypes() + range + QVariantList {QStringLiteral("0")},
           addBillSums);

    // Bills made by an exchange on the day, with the bill each replaced.
    if (withExchanges)
        perDay(exchangesSql(), range + QVariantList {QStringLiteral("2")}, addExchangeRow);

    // Wholesale invoices and customer payments, added as currency.
    perDay(QStringLiteral("SELECT InvoiceDate, SUM(TotalAmount), SUM(TotalDiscount) FROM "
                          "CustomerAccount WHERE InvoiceDate BETWEEN ? AND ? GROUP BY "
                          "InvoiceDate"),
           range,
           [](Figures &f, const DayRow &rs) {
               f.total += money(rs.field(0));
               f.discount += money(rs.field(1));
           });
    // The payment type compares exactly, capitals included: "payment_type || ''" is plain
    // text, outside the column's case-insensitive comparison.
    perDay(QStringLiteral("SELECT m_date, SUM(CASE WHEN (payment_type || '') = ? THEN amount "
                          "ELSE 0 END), SUM(CASE WHEN (payment_type || '') = ? THEN 0 ELSE amount "
                          "END), SUM(lessamount) FROM money_received WHERE m_date BETWEEN ? AND "
                          "? GROUP BY m_date"),
           QVariantList {kCard, kCard} + range,
           [](Figures &f, const DayRow &rs) {
               f.card += money(rs.field(0));
               f.cash += money(rs.field(1));
               f.discount += money(rs.field(2));
           });
}

} // namespace

std::map<QDate, DayFigures>
computeDaySalesRange(kv::db::Database &db, const QDate &first, const QDate &last)
{
    std::map<QDate, Figures> days;
    // Ordinary bills of the day.
    addPerDay(db, days,
              billSums(QStringLiteral("SaleDate"),
                       QStringLiteral("FROM SaleAccount WHERE SaleDate BETWEEN ? AND ? AND "
                                      "Status = ? GROUP BY SaleDate")),
              payTypes() + QVariantList {first, last, QStringLiteral("1")}, addBillSums);
    addOtherSales(db, days, first, last);
    return days;
}

namespace {

// The exchange links of bills with pieces of their own day that are not of status "1": the
// bill the first link names (none when it names none), as a number, and whether that bill's
// first piece was sold on this bill's day (1 or 0; -1 when that bill has no lines).
struct Links
{
    std::optional<std::int32_t> prev, cur;
    std::int8_t prevOnDay = -1, curOnDay = -1;
    bool seenPrev = false, seenCur = false;
    qint64 before = 0, now = 0;
};

// A linked bill's number as the link gives it: none when null, else as QVariant::toInt().
std::optional<std::int32_t> linkedNumber(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

// One bill with pieces of its own day that is not of status "1".
struct LinkedBill
{
    std::int32_t bill;
    int status; // the status as a number
    qint64 pieces;
    QString day; // the bill's day as stored (dayKey)
};

// A day as the engine gives it back: the text a file database keeps, or the server's date.
// Two lines are of one day when these agree, as the engine compares the stored values.
QString dayKey(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

// What the links need of a bill's lines: the day of its first line (as the bill's lines are
// found by its number) and how many of its lines name a piece.
struct BillLines
{
    QString firstDay;
    qint64 pieces = 0;
};

// A day kept in the common form, "yyyy-MM-dd", as a number in the same order (yyyyMMdd).
std::optional<std::int32_t> isoDayNumber(const kv::db::StoredValue &v)
{
    const std::string_view t = v.bytes;
    if (v.type != kv::db::StoredValue::Type::Text || t.size() != 10 || t[4] != '-' || t[7] != '-')
        return std::nullopt;
    const auto digit = [&t](size_t i) { return unsigned(t[i]) - unsigned('0'); };
    std::int32_t n = 0;
    for (const size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (digit(i) > 9)
            return std::nullopt;
        n = n * 10 + std::int32_t(digit(i));
    }
    return n;
}

// The date of a day kept as "yyyy-MM-dd", from its number, as its text gives it.
QDate dateOfDayNumber(std::int32_t day)
{
    const QString text = QStringLiteral("%1-%2-%3")
                             .arg(day / 10000, 4, 10, QLatin1Char('0'))
                             .arg(day / 100 % 100, 2, 10, QLatin1Char('0'))
                             .arg(day % 100, 2, 10, QLatin1Char('0'));
    return QVariant(text).toDate();
}

// A period's column read straight off the embedded database's statement, as the record set
// would give it: the common stored forms without a QVariant, any other through one.
struct NativeColumns
{
    const kv::db::NativeStatement &st;

    static bool ascii(std::string_view bytes)
    {
        return std::all_of(bytes.begin(), bytes.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }
    // The day as dayKey gives it, into `day` (left as it is when it already holds it).
    void day(int column, std::string &day) const
    {
        const kv::db::StoredValue v = st.column(column);
        if (v.type == kv::db::StoredValue::Type::Text && ascii(v.bytes)) {
            if (day != v.bytes)
                day.assign(v.bytes);
            return;
        }
        day = dayKey(st.value(column)).toStdString();
    }
    // A bill number: none when null, else as QVariant::toInt() gives it.
    std::optional<std::int32_t> bill(int column) const
    {
        const kv::db::StoredValue v = st.column(column);
        if (v.type == kv::db::StoredValue::Type::Null)
            return std::nullopt;
        if (v.type == kv::db::StoredValue::Type::Integer
            && v.integer >= std::numeric_limits<std::int32_t>::min()
            && v.integer <= std::numeric_limits<std::int32_t>::max())
            return std::int32_t(v.integer);
        const QVariant value = st.value(column);
        if (value.isNull())
            return std::nullopt;
        return value.toInt();
    }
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

// A bill of a period weighed by its exchange links, with its day as the period keeps it.
struct PeriodLinked
{
    QDate date;
    LinkedBill bill; // its day left empty where the links are read off the file's statements
    std::string day;
};

// Bill numbers as the one value of an isOneOf statement on the file database ("[1,2,3]",
// what numberList gives), written straight as the bytes bound.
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

// readLinks for the many bills of a period. Where the connection has the file's own
// statements, read straight off them and kept by bill number in sorted lists: the same links.
QHash<std::int32_t, Links> readPeriodLinks(kv::db::Database &db,
                                           std::vector<PeriodLinked> &linked)
{
    if (!kv::db::NativeStatement::available(db)) {
        std::vector<const LinkedBill *> asked;
        asked.reserve(linked.size());
        for (PeriodLinked &l : linked) {
            l.bill.day = QString::fromStdString(l.day);
            asked.push_back(&l.bill);
        }
        return readLinks(db, asked);
    }
    // The asked bills by number, each with its last entry (as a later entry replaces an
    // earlier one of the same number in readLinks), and the bill its first link names.
    struct Asked
    {
        std::int32_t bill;
        const PeriodLinked *entry;
        bool seen = false;
        std::optional<std::int32_t> other;
    };
    std::vector<Asked> exchanges, others;
    for (const PeriodLinked &l : linked) {
        if (l.bill.status != 1)
            (l.bill.status == 2 ? exchanges : others).push_back({l.bill.bill, &l});
    }
    const auto byNumber = [](std::vector<Asked> &asked) {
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
    };
    byNumber(exchanges);
    byNumber(others);
    QHash<std::int32_t, Links> links;
    if (exchanges.empty() && others.empty())
        return links;
    const auto find = [](std::vector<Asked> &asked, std::int32_t bill) -> Asked * {
        const auto at = std::lower_bound(asked.begin(), asked.end(), bill,
                                         [](const Asked &a, std::int32_t n) { return a.bill < n; });
        return at != asked.end() && at->bill == bill ? &*at : nullptr;
    };

    // both statements kept prepared: every Show reads the day's links through them
    const kv::db::KeptNativeStatement keptChange(db, QStringLiteral(
        "SELECT 0, CurBillNo, PrevBillNo FROM ChangeProduct WHERE CurBillNo BETWEEN ? AND ? "
        "UNION ALL "
        "SELECT 1, PrevBillNo, CurBillNo FROM ChangeProduct WHERE PrevBillNo BETWEEN ? AND ?"));
    kv::db::NativeStatement &change = *keptChange;
    int parameter = 0;
    for (const std::vector<Asked> *asked : {&exchanges, &others}) {
        // an empty range matches nothing
        for (const bool high : {false, true}) {
            ++parameter;
            if (asked->empty())
                change.bind(parameter, kv::db::StoredValue());
            else
                change.bind(parameter, qint64(high ? asked->back().bill : asked->front().bill));
        }
    }
    const NativeColumns row {change};
    while (change.step()) {
        Asked *a = find(change.column(0).integer == 0 ? exchanges : others,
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

    std::vector<std::int32_t> named;
    named.reserve(2 * exchanges.size() + others.size());
    for (const Asked &a : exchanges) {
        if (a.seen && a.other) {
            named.push_back(*a.other);
            named.push_back(a.bill);
        }
    }
    for (const Asked &a : others) {
        if (a.seen && a.other)
            named.push_back(*a.other);
    }
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    // The lines of the bills they name: the day of each bill's first line (its "yyyyMMdd"
    // when kept so, else its place among the other forms met, from -1 down) and its pieces.
    struct Lines
    {
        qint64 pieces = 0;
        std::int32_t firstDay = 0;
        bool found = false;
    };
    std::vector<std::string> otherDays;
    std::vector<Lines> lines(named.size());
    const auto linesOf = [&](std::int32_t bill) -> Lines * {
        const auto at = std::lower_bound(named.begin(), named.end(), bill);
        return at != named.end() && *at == bill ? &lines[size_t(at - named.begin())] : nullptr;
    };
    if (!named.empty()) {
        // bound where it lies: it outlives the statement's use
        const std::string list = numberListBytes(named);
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
                    otherDays.push_back(day);
                    l->firstDay = -std::int32_t(otherDays.size());
                }
            }
            l->pieces += read.column(2).integer;
        }
    }
    const auto onDay = [&](std::int32_t other, const std::string &day) -> std::int8_t {
        const Lines *l = linesOf(other);
        if (!l || !l->found)
            return -1;
        if (l->firstDay < 0)
            return otherDays[size_t(-l->firstDay - 1)] == day ? 1 : 0;
        const std::optional<std::int32_t> n = isoDayNumber({kv::db::StoredValue::Type::Text, 0, 0, day});
        return n && *n == l->firstDay ? 1 : 0;
    };
    const auto pieces = [&](std::int32_t bill) {
        const Lines *l = linesOf(bill);
        return !l || !l->found ? qint64(0) : l->pieces;
    };
    links.reserve(qsizetype(exchanges.size() + others.size()));
    for (const Asked &a : exchanges) {
        if (!a.seen)
            continue;
        Links &l = links[a.bill];
        l.seenPrev = true;
        l.prev = a.other;
        if (a.other) {
            l.prevOnDay = onDay(*a.other, a.entry->day);
            l.before = pieces(*a.other);
            l.now = pieces(a.bill);
        }
    }
    for (const Asked &a : others) {
        if (!a.seen)
            continue;
        Links &l = links[a.bill];
        l.seenCur = true;
        l.cur = a.other;
        if (a.other)
            l.curOnDay = onDay(*a.other, a.entry->day);
    }
    return links;
}

// Adds one such bill to its day's count: a bill of status "1" written otherwise in full; an
// exchange bill in full when the bill it replaced was sold on its day, else the pieces the
// exchange added, once; a bill replaced by a bill of another day in full.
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

} // namespace

namespace {

// The pieces of one bill sold on one day. The day is kept as the UTF-8 of its dayKey: a
// period's rows mostly repeat the day of the row before, and a short text is copied without
// taking memory.
struct DayBillPieces
{
    std::string day;
    std::int32_t bill;
    qint64 pieces;
    bool operator<(const DayBillPieces &o) const
    {
        return day != o.day ? day < o.day : bill < o.bill;
    }
};

// Binds the first and the last day of a period as the connection stores them.
void bindPeriod(const kv::db::Database &db, kv::db::NativeStatement &st, const QVariant &first,
                const QVariant &last)
{
    int parameter = 0;
    for (const QVariant &day : {first, last}) {
        const QByteArray text = db.dialect().storedForm(day).toString().toUtf8();
        st.bind(++parameter, std::string_view(text.constData(), size_t(text.size())));
    }
}

// The day and bill of each of the period's lines with a bill number, in the order read.
template <class Add>
void readPeriodLines(kv::db::Database &db, const QVariant &first, const QVariant &last,
                     const Add &add)
{
    const QString sql = QStringLiteral("SELECT SaleDate, SBillno FROM SaleDetail WHERE SaleDate "
                                       "BETWEEN ? AND ? AND SBillno IS NOT NULL");
    if (!kv::db::NativeStatement::available(db)) {
        db.forEachRow(sql, {first, last}, [&](const kv::db::RecordSet &row) {
            add(dayKey(row.field(0)).toStdString(), row.field(1).toInt());
        });
        return;
    }
    kv::db::NativeStatement st(db, sql);
    bindPeriod(db, st, first, last);
    const NativeColumns row {st};
    std::string day;
    while (st.step()) {
        row.day(0, day);
        if (const std::optional<std::int32_t> bill = row.bill(1))
            add(day, *bill);
    }
}

// The lines of the days from first to last counted by day and bill, in that order: read
// straight off the index on the lines' day and bill, and counted here (SQLite groups them
// several times slower than it reads them).
std::vector<DayBillPieces> piecesByDayAndBill(kv::db::Database &db, const QVariant &first,
                                              const QVariant &last)
{
    std::vector<DayBillPieces> out;
    readPeriodLines(db, first, last, [&](const std::string &day, std::int32_t bill) {
        if (!out.empty() && out.back().bill == bill && out.back().day == day)
            ++out.back().pieces;
        else
            out.push_back({day, bill, 1});
    });
    if (std::is_sorted(out.begin(), out.end()))
        return out;
    // Read in another order: the counts of one day and bill put together.
    std::sort(out.begin(), out.end());
    std::vector<DayBillPieces> merged;
    for (DayBillPieces &p : out) {
        if (!merged.empty() && merged.back().bill == p.bill && merged.back().day == p.day)
            merged.back().pieces += p.pieces;
        else
            merged.push_back(std::move(p));
    }
    return merged;
}

} // namespace

namespace {

// The sums of a day's bills of status "1", as the grouped statement of computeDaySalesRange
// makes them: a bill of type "Cash" (in any capitals) into the cash sums, any other type into
// the others, a bill without a type into neither; a side whose amounts are all missing adds
// nothing.
enum class PayType : std::int8_t { None, Cash, Other };

struct KeptSums
{
    Money cashGross, cashDisc, otherGross, otherDisc;
    bool cash = false, other = false;

    void add(PayType type, const Money &gross, const Money &disc, bool grossNull)
    {
        if (type == PayType::None)
            return;
        const bool isCash = type == PayType::Cash;
        (isCash ? cashGross : otherGross) += gross;
        (isCash ? cashDisc : otherDisc) += disc;
        (isCash ? cash : other) |= !grossNull;
    }

    void addTo(Figures &f) const
    {
        if (cash) {
            f.cash += cashGross;
            f.discount += cashDisc;
            f.total += cashGross + cashDisc;
        }
        if (other) {
            f.card += otherGross;
            f.discount += otherDisc;
            f.total += otherGross + otherDisc;
        }
    }
};

// A bill's status as the period weighs it.
struct BillStatus
{
    bool kept = false; // "1"
    bool zero = false; // "0"
    int number = 0;    // the status as a number
};

BillStatus billStatus(const QVariant &status)
{
    const QString text = status.toString();
    const bool kept = !status.isNull() && text == QLatin1String("1");
    return {kept, !status.isNull() && text == QLatin1String("0"),
            kept ? 1 : text.trimmed().toInt()};
}

BillStatus billStatus(const NativeColumns &row, int column)
{
    const kv::db::StoredValue v = row.st.column(column);
    if (v.type == kv::db::StoredValue::Type::Text && v.bytes.size() == 1) {
        switch (v.bytes.front()) {
        case '0':
            return {false, true, 0};
        case '1':
            return {true, false, 1};
        case '2':
            return {false, false, 2};
        default:
            break;
        }
    }
    return billStatus(row.st.value(column));
}

// "Cash" in any capitals, as the column compares
PayType payType(const QVariant &type)
{
    if (type.isNull())
        return PayType::None;
    return type.toString().compare(kCash, Qt::CaseInsensitive) == 0 ? PayType::Cash
                                                                     : PayType::Other;
}

PayType payType(const NativeColumns &row, int column)
{
    const kv::db::StoredValue v = row.st.column(column);
    if (v.type == kv::db::StoredValue::Type::Null)
        return PayType::None;
    if (v.type != kv::db::StoredValue::Type::Text || !NativeColumns::ascii(v.bytes))
        return payType(row.st.value(column));
    constexpr std::string_view cash = "cash";
    const bool isCash = v.bytes.size() == cash.size()
        && std::equal(v.bytes.begin(), v.bytes.end(), cash.begin(), [](char a, char b) {
                            return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
                        });
    return isCash ? PayType::Cash : PayType::Other;
}

// The exchanges made in a period, worked out from the bills the period reads anyway: the
// ChangeProduct rows of the period's days, and for each bill they name what the exchange
// figures and the refunds read of it. Only the common stored forms are taken (bill numbers
// as whole numbers, days as text or missing); anything else leaves `usable` false, and the
// statements are run instead. A bill's number is unique (uxSaleAccountBill): a named bill
// found in the period is not looked for outside it.
struct ChangedBill
{
    bool found = false;
    bool inPeriod = false; // read with the period's bills
    bool exchange = false; // of status "2", exactly as the column compares it
    bool dayNull = false;
    std::int32_t day = 0; // "yyyyMMdd"
    Money gross, disc;
    QString type;
    bool grossNull = true;
    std::optional<qint64> wholeGross; // the gross amount when stored as a whole number
};

class PeriodChanges
{
public:
    struct Row
    {
        std::int32_t cur, prev;
        std::int32_t day; // ChangeDate as stored, "yyyyMMdd"
    };

    bool usable = true;
    std::vector<Row> rows;

    // The ChangeProduct rows of the days from first to last.
    void read(kv::db::Database &db, const QDate &first, const QDate &last)
    {
        kv::db::NativeStatement st(db, QStringLiteral("SELECT CurBillNo, PrevBillNo, ChangeDate "
                                                      "FROM ChangeProduct WHERE ChangeDate "
                                                      "BETWEEN ? AND ?"));
        bindPeriod(db, st, first, last);
        while (usable && st.step()) {
            const kv::db::StoredValue cur = st.column(0), prev = st.column(1), day = st.column(2);
            // a row without one of its bills joins nothing
            if (cur.type == kv::db::StoredValue::Type::Null
                || prev.type == kv::db::StoredValue::Type::Null)
                continue;
            const std::optional<std::int32_t> dayNumber = isoDayNumber(day);
            if (!whole(cur) || !whole(prev) || !dayNumber) {
                usable = false;
                break;
            }
            rows.push_back({std::int32_t(cur.integer), std::int32_t(prev.integer), *dayNumber});
        }
        if (!usable)
            return;
        m_numbers.reserve(2 * rows.size());
        for (const Row &r : rows) {
            m_numbers.push_back(r.cur);
            m_numbers.push_back(r.prev);
        }
        std::sort(m_numbers.begin(), m_numbers.end());
        m_numbers.erase(std::unique(m_numbers.begin(), m_numbers.end()), m_numbers.end());
        m_bills.resize(m_numbers.size());
        if (!m_numbers.empty()
            && qint64(m_numbers.back()) - m_numbers.front() < qint64(1) << 24) {
            m_low = m_numbers.front();
            m_named.assign(size_t(m_numbers.back() - m_low + 1), false);
            for (const std::int32_t n : m_numbers)
                m_named[size_t(n - m_low)] = true;
        }
    }

    bool empty() const { return m_numbers.empty(); }

    // Forgets the bills taken so far, for a pass over the period's bills made again.
    void forgetTaken()
    {
        std::fill(m_bills.begin(), m_bills.end(), ChangedBill());
        usable = true;
    }

    // A bill row (number, status, type, gross, discount and day in these columns) kept when
    // a ChangeProduct row names it.
    void take(const kv::db::NativeStatement &st, int number, int status, int type, int gross,
              int disc, int day, bool inPeriod)
    {
        const kv::db::StoredValue n = st.column(number);
        if (mayName(n))
            take(n, st, status, type, gross, disc, day, inPeriod);
    }
    // Whether a ChangeProduct row may name the bill of that number (a quick test first).
    bool mayName(const kv::db::StoredValue &n) const
    {
        if (n.type != kv::db::StoredValue::Type::Integer || m_numbers.empty())
            return false; // no other stored number equals a whole number of the links
        return m_named.empty()
            || (n.integer >= m_low && n.integer - m_low < qint64(m_named.size())
                && m_named[size_t(n.integer - m_low)]);
    }
    // The same with the bill's number read already.
    void take(const kv::db::StoredValue &n, const kv::db::NativeStatement &st, int status,
              int type, int gross, int disc, int day, bool inPeriod)
    {
        ChangedBill *b = find(n.integer);
        if (!b)
            return;
        const kv::db::StoredValue when = st.column(day);
        const std::optional<std::int32_t> dayNumber = isoDayNumber(when);
        if (b->found || (!dayNumber && when.type != kv::db::StoredValue::Type::Null)) {
            usable = false;
            return;
        }
        b->found = true;
        b->inPeriod = inPeriod;
        const kv::db::StoredValue s = st.column(status);
        b->exchange = s.type == kv::db::StoredValue::Type::Text && s.bytes == "2";
        b->dayNull = !dayNumber;
        b->day = dayNumber.value_or(0);
        const kv::db::StoredValue t = st.column(type);
        b->type = t.type == kv::db::StoredValue::Type::Text && t.bytes == "Cash" ? kCash
            : t.type == kv::db::StoredValue::Type::Text && t.bytes == "Card"     ? kCard
                                                                                 : st.value(type).toString();
        const kv::db::StoredValue g = st.column(gross);
        b->grossNull = g.type == kv::db::StoredValue::Type::Null;
        if (g.type == kv::db::StoredValue::Type::Integer)
            b->wholeGross = g.integer;
        b->gross = storedMoney(g, st, gross);
        b->disc = storedMoney(st.column(disc), st, disc);
    }

    // The named bills the period's own bills did not hold (sold before or after the period).
    void readOthers(kv::db::Database &db)
    {
        std::vector<std::int32_t> missing;
        for (size_t i = 0; i < m_numbers.size(); ++i)
            if (!m_bills[i].found)
                missing.push_back(m_numbers[i]);
        if (missing.empty() || !usable)
            return;
        // bound where it lies: it outlives the statement
        const std::string list = numberListBytes(missing);
        kv::db::NativeStatement st(db, QStringLiteral("SELECT SBillNo, Status, PaymentType, "
                                                      "GrossAmount, TotalDiscount, SaleDate FROM "
                                                      "SaleAccount WHERE %1")
                                           .arg(kv::core::isOneOf(db, QStringLiteral("SBillNo"))));
        st.bind(1, list, kv::db::NativeStatement::Bytes::Borrowed);
        while (usable && st.step())
            take(st, 0, 1, 2, 3, 4, 5, false);
    }

    const ChangedBill *bill(std::int32_t number)
    {
        const ChangedBill *b = find(number);
        return b && b->found ? b : nullptr;
    }

private:
    static bool whole(const kv::db::StoredValue &v)
    {
        return v.type == kv::db::StoredValue::Type::Integer
            && v.integer >= std::numeric_limits<std::int32_t>::min()
            && v.integer <= std::numeric_limits<std::int32_t>::max();
    }
    ChangedBill *find(qint64 number)
    {
        const auto at = std::lower_bound(m_numbers.begin(), m_numbers.end(), number,
                                         [](std::int32_t a, qint64 n) { return a < n; });
        return at != m_numbers.end() && *at == number ? &m_bills[size_t(at - m_numbers.begin())]
                                                      : nullptr;
    }

    std::vector<std::int32_t> m_numbers; // sorted
    std::vector<ChangedBill> m_bills;    // beside m_numbers
    std::vector<bool> m_named;           // m_numbers as a bitmap from m_low, when not too wide
    qint64 m_low = 0;
};

// One bill of a period.
struct PeriodBill
{
    DayBillPieces key; // pieces < 0: a bill without a number, which has no lines
    bool kept;         // of status "1"
    bool replaced;     // of status "0"
    bool grossNull = true;
    PayType type = PayType::None;
    int status; // the status as a number
    Money gross, disc;

    PeriodBill(const std::string &day, std::optional<std::int32_t> bill, const BillStatus &s)
        : key {day, bill.value_or(0), bill ? 0 : -1}
        , kept(s.kept)
        , replaced(s.zero && bill)
        , status(s.number)
    {
    }
    bool withSums() const { return kept || replaced; }
    void setSums(PayType t, const QVariant &grossAmount, const QVariant &discount)
    {
        type = t;
        grossNull = grossAmount.isNull();
        gross = money(grossAmount);
        disc = money(discount);
    }
    // The same off the file's statement, the amounts kept as whole or real numbers made into
    // money straight.
    void setSums(PayType t, const kv::db::NativeStatement &st, int grossColumn, int discColumn)
    {
        type = t;
        const kv::db::StoredValue g = st.column(grossColumn);
        grossNull = g.type == kv::db::StoredValue::Type::Null;
        gross = storedMoney(g, st, grossColumn);
        disc = storedMoney(st.column(discColumn), st, discColumn);
    }
};

// The bills of the days from first to last, with their type and amounts when withSums (for
// the bills of status "1" and "0" only).
std::vector<PeriodBill> readPeriodBills(kv::db::Database &db, const QDate &first,
                                        const QDate &last, bool withSums, size_t expected,
                                        PeriodChanges *changes = nullptr)
{
    std::vector<PeriodBill> bills;
    bills.reserve(expected);
    const QString sql = QStringLiteral("SELECT SaleDate, SBillNo, Status, PaymentType, "
                                       "GrossAmount, TotalDiscount FROM SaleAccount WHERE "
                                       "SaleDate BETWEEN ? AND ?");
    if (!kv::db::NativeStatement::available(db)) {
        db.forEachRow(sql, {first, last}, [&](const kv::db::RecordSet &row) {
            const QVariant bill = row.field(1);
            PeriodBill b(dayKey(row.field(0)).toStdString(),
                         bill.isNull() ? std::nullopt : std::optional(bill.toInt()),
                         billStatus(row.field(2)));
            if (withSums && b.withSums())
                b.setSums(payType(row.field(3)), row.field(4), row.field(5));
            bills.push_back(std::move(b));
        });
        return bills;
    }
    kv::db::NativeStatement st(db, sql);
    bindPeriod(db, st, first, last);
    const NativeColumns row {st};
    std::string day;
    while (st.step()) {
        row.day(0, day);
        PeriodBill b(day, row.bill(1), billStatus(row, 2));
        if (withSums && b.withSums())
            b.setSums(payType(row, 3), st, 4, 5);
        bills.push_back(std::move(b));
        if (changes)
            changes->take(st, 1, 2, 3, 4, 5, 0, true);
    }
    return bills;
}

// What one pass over a period's bills and lines gives: the sums of each day's bills of status
// "1" (when asked for), the pieces they sold by day, the other bills with pieces of their own
// day (weighed by their exchange links after), and the bills of status "0" with a number
// (with their sums, when asked for), in day and bill order.
struct PeriodPass
{
    std::map<QDate, Figures> kept;
    std::map<QDate, qint64> counts;
    std::vector<PeriodLinked> linked;
    std::vector<PeriodBill> replaced;
};

// The pass with the period's bills and its lines' counts held whole and put together in day
// and bill order: any stored forms, in any order.
void bufferedPass(kv::db::Database &db, const QDate &first, const QDate &last, bool withSums,
                  PeriodChanges *changes, PeriodPass &out)
{
    // The lines first: a period has about as many bills as bills with lines.
    const std::vector<DayBillPieces> pieces = piecesByDayAndBill(db, first, last);
    std::vector<PeriodBill> bills = readPeriodBills(db, first, last, withSums,
                                                    pieces.size() + pieces.size() / 8, changes);
    const auto byKey = [](const PeriodBill &a, const PeriodBill &b) { return a.key < b.key; };
    if (!std::is_sorted(bills.begin(), bills.end(), byKey))
        std::sort(bills.begin(), bills.end(), byKey);

    std::string lastDay;
    QDate date;
    qint64 *dayCount = nullptr; // the count of the bill's day, once it has one
    KeptSums sums;
    bool anyKept = false;
    const auto endOfDay = [&] {
        if (anyKept)
            sums.addTo(out.kept[date]);
        sums = KeptSums();
        anyKept = false;
    };
    auto line = pieces.cbegin();
    for (const PeriodBill &b : bills) {
        if (b.key.day != lastDay || date.isNull()) {
            if (withSums)
                endOfDay();
            lastDay = b.key.day;
            date = QVariant(QString::fromStdString(lastDay)).toDate();
            dayCount = nullptr;
        }
        const bool isKept = b.kept;
        if (withSums && isKept) {
            anyKept = true;
            sums.add(b.type, b.gross, b.disc, b.grossNull);
        }
        if (withSums && b.replaced)
            out.replaced.push_back(b);
        if (b.key.pieces < 0)
            continue;
        while (line != pieces.cend() && *line < b.key)
            ++line;
        if (line == pieces.cend() || line->day != b.key.day || line->bill != b.key.bill)
            continue;
        if (isKept) {
            if (!dayCount)
                dayCount = &out.counts[date];
            *dayCount += line->pieces;
        } else {
            out.linked.push_back({date, {b.key.bill, b.status, line->pieces, {}}, b.key.day});
        }
    }
    if (withSums)
        endOfDay();
}

// The same pass on the file database in one go: the bills stepped through in the order of
// their day's index, each summed into its day as it comes, and each day's lines stepped
// beside them off the index on their day and bill, so nothing of the period is held but the
// few bills weighed later. Only for the common stored forms in the common order: every bill's
// day kept as "yyyy-MM-dd", every bill number a whole number, a day's bills in the order of
// their numbers (as the till writes them), no number twice on a day. A line counts only with
// a bill of the very same day and number, so the lines of a day kept in another form, which
// no such bill has, are rightly never read. Returns false when the rows are otherwise; `out`
// and the bills taken by `changes` are then to be made again.
bool streamedPass(kv::db::Database &db, const QDate &first, const QDate &last, bool withSums,
                  PeriodChanges *changes, PeriodPass &out)
{
    using Type = kv::db::StoredValue::Type;
    kv::db::NativeStatement bills(db, QStringLiteral("SELECT SaleDate, SBillNo, Status, "
                                                     "PaymentType, GrossAmount, TotalDiscount "
                                                     "FROM SaleAccount WHERE SaleDate BETWEEN ? "
                                                     "AND ?"));
    bindPeriod(db, bills, first, last);
    const NativeColumns row {bills};
    // one day's lines at a time, in the order of their bills' numbers
    kv::db::NativeStatement lines(db, QStringLiteral("SELECT SBillno FROM SaleDetail WHERE "
                                                     "SaleDate = ?"));
    if (changes) {
        out.linked.reserve(2 * changes->rows.size());
        if (withSums)
            out.replaced.reserve(changes->rows.size());
    }
    const auto whole = [](const kv::db::StoredValue &v) {
        return v.type == Type::Integer && v.integer >= std::numeric_limits<std::int32_t>::min()
            && v.integer <= std::numeric_limits<std::int32_t>::max();
    };

    // The lines of the day at hand, a bill at a time: the bill of the group at hand and its
    // lines (none once the day's lines are read), and the first line of the next group.
    std::optional<std::int32_t> lineBill, nextBill;
    qint64 linePieces = 0;
    bool linesUsable = true;
    const auto readLine = [&]() -> std::optional<std::int32_t> {
        while (lines.step()) {
            const kv::db::StoredValue bill = lines.column(0);
            if (bill.type == Type::Null)
                continue; // a line without a bill: no bill's
            if (!whole(bill)) {
                linesUsable = false;
                return std::nullopt;
            }
            return std::int32_t(bill.integer);
        }
        return std::nullopt;
    };
    const auto nextGroup = [&] {
        lineBill = nextBill;
        linePieces = 0;
        if (!lineBill)
            return;
        do {
            ++linePieces;
            nextBill = readLine();
        } while (nextBill && *nextBill == *lineBill);
        if (nextBill && *nextBill < *lineBill)
            linesUsable = false;
    };
    // The rest of the day's lines read for their order: a line out of order would have been
    // passed by before its bill came.
    const auto dayLinesInOrder = [&] {
        while (lineBill)
            nextGroup();
        return linesUsable;
    };

    std::int32_t dayNumber = -1;
    std::string dayText;
    QDate date;
    std::optional<std::int32_t> lastBill; // of the day
    qint64 *dayCount = nullptr;
    KeptSums sums;
    bool anyKept = false;
    const auto endOfDay = [&] {
        if (anyKept)
            sums.addTo(out.kept[date]);
        sums = KeptSums();
        anyKept = false;
    };
    while (bills.step()) {
        const kv::db::StoredValue day = bills.column(0);
        if (day.type != Type::Text || day.bytes != dayText) {
            const std::optional<std::int32_t> n = isoDayNumber(day);
            if (!n || *n <= dayNumber || !dayLinesInOrder())
                return false;
            if (withSums)
                endOfDay();
            dayNumber = *n;
            dayText.assign(day.bytes);
            date = QVariant(QString::fromLatin1(dayText.data(), qsizetype(dayText.size()))).toDate();
            dayCount = nullptr;
            lastBill.reset();
            lines.reset();
            lines.bind(1, std::string_view(dayText));
            nextBill = readLine();
            nextGroup();
        }
        const kv::db::StoredValue number = bills.column(1);
        if (number.type != Type::Null && !whole(number))
            return false;
        const bool numbered = number.type == Type::Integer;
        const std::int32_t bill = std::int32_t(number.integer);
        const BillStatus status = billStatus(row, 2);
        if (withSums && (status.kept || (status.zero && numbered))) {
            const PayType type = payType(row, 3);
            const kv::db::StoredValue g = bills.column(4);
            const Money gross = storedMoney(g, bills, 4);
            const Money disc = storedMoney(bills.column(5), bills, 5);
            const bool grossNull = g.type == Type::Null;
            if (status.kept) {
                anyKept = true;
                sums.add(type, gross, disc, grossNull);
            } else {
                PeriodBill &b = out.replaced.emplace_back(dayText, bill, status);
                b.type = type;
                b.gross = gross;
                b.disc = disc;
                b.grossNull = grossNull;
            }
        }
        if (changes && changes->mayName(number))
            changes->take(number, bills, 2, 3, 4, 5, 0, true);
        if (!numbered)
            continue; // no lines
        if (lastBill && bill <= *lastBill)
            return false;
        lastBill = bill;
        while (lineBill && *lineBill < bill)
            nextGroup();
        if (!linesUsable)
            return false;
        if (!lineBill || *lineBill != bill)
            continue;
        if (status.kept) {
            if (!dayCount)
                dayCount = &out.counts[date];
            *dayCount += linePieces;
        } else {
            out.linked.push_back({date, {bill, status.number, linePieces, {}}, dayText});
        }
        nextGroup();
    }
    if (!dayLinesInOrder())
        return false;
    if (withSums)
        endOfDay();
    return true;
}

// The items sold on each day of the period and, when kept is given, the sums of each day's
// bills of status "1" into it, from one reading of the period's bills.
//
// The period's bills and the pieces of each bill of its own day (counted off the lines'
// index) are put together in day and bill order. The pieces of a bill of status "1" count
// on its day (each piece one item, whatever its quantity); every other bill with pieces of
// its own day is weighed by its exchange links after.
std::map<QDate, kv::core::DayItems> readPeriod(kv::db::Database &db, const QDate &first,
                                               const QDate &last,
                                               std::map<QDate, Figures> *kept,
                                               PeriodChanges *changes = nullptr)
{
    std::map<QDate, kv::core::DayItems> days;
    const QVariantList range {first, last};

    PeriodPass pass;
    if (!kv::db::NativeStatement::available(db)
        || !streamedPass(db, first, last, kept != nullptr, changes, pass)) {
        pass = PeriodPass();
        if (changes)
            changes->forgetTaken();
        bufferedPass(db, first, last, kept != nullptr, changes, pass);
    }
    std::map<QDate, qint64> &counts = pass.counts;

    // The bills of status "0" replaced by an exchange on another day count on their own day
    // as if never exchanged, once for each such exchange, as the bills of status "1" count.
    const auto addReplaced = [](kv::db::Database &db, const std::vector<PeriodBill> &bills,
                                std::map<QDate, Figures> &into) {
        QHash<std::int32_t, const PeriodBill *> replaced;
        std::int32_t low = 0, high = -1;
        for (const PeriodBill &b : bills) {
            replaced.insert(b.key.bill, &b);
            low = high < low ? b.key.bill : std::min(low, b.key.bill);
            high = std::max(high, b.key.bill);
        }
        if (replaced.isEmpty())
            return;
        std::map<std::string, KeptSums> byDay;
        db.forEachRow(QStringLiteral("SELECT PrevBillNo, ChangeDate FROM ChangeProduct WHERE "
                                     "PrevBillNo BETWEEN ? AND ?"),
                      {low, high}, [&](const kv::db::RecordSet &row) {
                          const PeriodBill *b = replaced.value(row.field(0).toInt());
                          const QVariant changed = row.field(1);
                          if (!b || row.field(0).isNull() || changed.isNull()
                              || dayKey(changed).toStdString() == b->key.day)
                              return;
                          byDay[b->key.day].add(b->type, b->gross, b->disc, b->grossNull);
                      });
        for (const auto &[day, sums] : byDay)
            sums.addTo(into[QVariant(QString::fromStdString(day)).toDate()]);
    };

    if (kept) {
        for (const auto &[day, f] : pass.kept) {
            Figures &into = (*kept)[day];
            into.total += f.total;
            into.cash += f.cash;
            into.card += f.card;
            into.discount += f.discount;
        }
        addReplaced(db, pass.replaced, *kept);
    }
    // The day's wholesale quantities.
    db.forEachRow(QStringLiteral("SELECT invoice_date, CAST(SUM(invoice_qnty) AS NUMERIC) FROM "
                                 "product_sales WHERE invoice_date BETWEEN ? AND ? GROUP BY "
                                 "invoice_date"),
                  range, [&](const kv::db::RecordSet &row) {
                      qint64 &count = counts[row.field(0).toDate()];
                      if (!row.field(1).isNull())
                          count += Money::fromVariant(row.field(1)).toWholeBanker();
                  });

    const QHash<std::int32_t, Links> links = readPeriodLinks(db, pass.linked);
    for (const PeriodLinked &l : pass.linked)
        countLinked(l.bill, links, counts[l.date], days[l.date].lastExchangeBill);

    for (const auto &[day, count] : counts)
        days[day].items = std::int32_t(count);
    return days;
}

} // namespace

std::map<QDate, DayItems>
countItemsSoldRange(kv::db::Database &db, const QDate &first, const QDate &last)
{
    return readPeriod(db, first, last, nullptr);
}

namespace {

// The exchanges made on the days from first to last into their days' figures (what
// addOtherSales adds for them), read straight off the file's statement where the connection
// has one.
void addPeriodExchanges(kv::db::Database &db, std::map<QDate, Figures> &days, const QDate &first,
                        const QDate &last)
{
    if (!kv::db::NativeStatement::available(db)) {
        addPerDay(db, days, exchangesSql(), {first, last, QStringLiteral("2")}, addExchangeRow);
        return;
    }
    kv::db::NativeStatement st(db, exchangesSql());
    bindPeriod(db, st, first, last);
    st.bind(3, std::string_view("2"));
    // A payment type as its text: the two usual ones shared, any other made.
    const auto typeOf = [&](int column) {
        const kv::db::StoredValue v = st.column(column);
        if (v.type == kv::db::StoredValue::Type::Text) {
            if (v.bytes == "Cash")
                return kCash;
            if (v.bytes == "Card")
                return kCard;
        }
        return st.value(column).toString();
    };
    std::string lastDay;
    Figures *f = nullptr;
    while (st.step()) {
        // the day as the row's value gives it, worked out once a day
        const kv::db::StoredValue day = st.column(0);
        if (day.type != kv::db::StoredValue::Type::Text) {
            f = &days[st.value(0).toDate()];
            lastDay.clear();
        } else if (!f || lastDay.empty() || day.bytes != lastDay) {
            lastDay = day.bytes;
            f = &days[QVariant(QString::fromUtf8(day.bytes.data(), qsizetype(day.bytes.size())))
                          .toDate()];
        }
        addExchange(*f, money(st.value(1)), money(st.value(2)), typeOf(3), money(st.value(4)),
                    money(st.value(5)), typeOf(6), st.column(7).integer == 1);
    }
}

// The exchanges made on the period's days into their days' figures, as addPeriodExchanges
// adds them, from the period's exchange rows and bills.
void addChangedExchanges(PeriodChanges &changes, std::map<QDate, Figures> &days)
{
    std::int32_t lastDay = 0;
    Figures *f = nullptr;
    for (const PeriodChanges::Row &r : changes.rows) {
        // the new bill: of the period, of status "2" and of the exchange's day
        const ChangedBill *n = changes.bill(r.cur);
        if (!n || !n->inPeriod || !n->exchange || n->dayNull || n->day != r.day)
            continue;
        const ChangedBill *p = changes.bill(r.prev);
        if (!p)
            continue;
        if (!f || lastDay != n->day) {
            lastDay = n->day;
            f = &days[dateOfDayNumber(n->day)];
        }
        addExchange(*f, n->gross, n->disc, n->type, p->gross, p->disc, p->type,
                    !p->dayNull && p->day == n->day);
    }
}

// The refunds of the exchanges made on the period's days (what exchangeExtraAmountRange
// gives) from the period's exchange rows and bills; none when an amount that counts is not
// kept as a whole number, whose sum the engine makes its own way.
std::optional<std::map<QDate, double>> changedRefunds(PeriodChanges &changes)
{
    std::map<std::int32_t, qint64> byDay; // in the order the engine groups the days
    for (const PeriodChanges::Row &r : changes.rows) {
        const ChangedBill *p = changes.bill(r.prev), *n = changes.bill(r.cur);
        if (!p || !n || p->grossNull || n->grossNull)
            continue;
        if (!p->wholeGross || !n->wholeGross)
            return std::nullopt;
        // a cheaper or equal bill of another day than the bill it replaced
        if (*n->wholeGross > *p->wholeGross || n->dayNull || p->dayNull || n->day == p->day)
            continue;
        qint64 &sum = byDay[r.day];
        qint64 difference = 0;
        if (__builtin_sub_overflow(*p->wholeGross, *n->wholeGross, &difference)
            || __builtin_add_overflow(sum, difference, &sum))
            return std::nullopt;
    }
    std::map<QDate, double> days;
    for (const auto &[day, sum] : byDay)
        days[dateOfDayNumber(day)] = double(sum);
    return days;
}

} // namespace

PeriodFigures periodSalesAndItems(kv::db::Database &db, const QDate &first, const QDate &last)
{
    PeriodFigures out;
    // On the file database the period's exchanges come from the bills read for the period.
    std::optional<PeriodChanges> changes;
    if (kv::db::NativeStatement::available(db)) {
        changes.emplace();
        changes->read(db, first, last);
        if (!changes->usable || changes->empty())
            changes.reset();
    }
    out.items = readPeriod(db, first, last, &out.sales, changes ? &*changes : nullptr);
    if (changes)
        changes->readOthers(db);
    std::optional<std::map<QDate, double>> refunds;
    if (changes && changes->usable) {
        addChangedExchanges(*changes, out.sales);
        refunds = changedRefunds(*changes);
    } else {
        addPeriodExchanges(db, out.sales, first, last);
    }
    out.refunds = refunds ? std::move(*refunds) : exchangeExtraAmountRange(db, first, last);
    addOtherSales(db, out.sales, first, last, false, false);
    return out;
}

} // namespace kv::core

namespace {

using kv::core::DayBill;
using kv::core::DayBills;
using kv::db::StoredValue;

// The day's bills, its lines counted by bill and its wholesale quantity, in one statement of
// three parts told apart by the first column; each column has one type in all parts, as a
// server wants.
void readDayQueried(kv::db::Database &db, DayBills &out,
                    std::vector<std::pair<std::int32_t, qint64>> &pieces)
{
    db.forEachRow(
        QStringLiteral("SELECT 0, a.SBillNo, a.TotalAmount, a.TotalDiscount, a.GrossAmount, "
                       "a.PaymentType, a.Status, CAST(NULL AS BIGINT) FROM SaleAccount a "
                       "WHERE a.SaleDate = ? "
                       "UNION ALL "
                       "SELECT 1, SBillno, NULL, NULL, NULL, NULL, NULL, COUNT(*) FROM "
                       "SaleDetail WHERE SaleDate = ? AND SBillno IS NOT NULL GROUP BY SBillno "
                       "UNION ALL "
                       "SELECT 2, NULL, CAST(SUM(invoice_qnty) AS NUMERIC), NULL, NULL, NULL, "
                       "NULL, NULL FROM product_sales WHERE invoice_date = ?"),
        {out.day, out.day, out.day},
        [&](const kv::db::RecordSet &row) {
            switch (row.field(0).toInt()) {
            case 0: {
                const QVariant status = row.field(6);
                // a bill without a number has no lines (marked until they are counted)
                out.bills.push_back({row.field(1).toInt(), Money::fromVariant(row.field(2)),
                                     Money::fromVariant(row.field(3)),
                                     Money::fromVariant(row.field(4)), row.field(5).toString(),
                                     status.toString(), status.isNull(),
                                     row.field(1).isNull() ? -1 : 0});
                break;
            }
            case 1:
                pieces.emplace_back(row.field(1).toInt(), row.field(7).toLongLong());
                break;
            default:
                out.wholesale = row.field(2);
            }
        });
}

// Texts of one column met again and again (payment types, statuses): each made once.
class RepeatedTexts
{
public:
    const QString &text(std::string_view bytes)
    {
        for (const auto &[raw, text] : m_seen)
            if (raw == bytes)
                return text;
        if (m_seen.size() >= 16)
            m_seen.clear();
        m_seen.emplace_back(std::string(bytes), QString::fromUtf8(bytes.data(), qsizetype(bytes.size())));
        return m_seen.back().second;
    }

private:
    std::vector<std::pair<std::string, QString>> m_seen;
};

// A column's stored value v made into what Database::query() and the day's reading make of
// it; the unusual ones go the long way.
Money storedMoney(const StoredValue &v, const kv::db::NativeStatement &st, int column)
{
    switch (v.type) {
    case StoredValue::Type::Null:
        return {};
    case StoredValue::Type::Integer:
        return Money::whole(v.integer);
    case StoredValue::Type::Real:
        return Money::fromDouble(v.real);
    default:
        return Money::fromVariant(st.value(column));
    }
}

QString storedText(const StoredValue &v, const kv::db::NativeStatement &st, int column,
                   RepeatedTexts &texts)
{
    if (v.type == StoredValue::Type::Text)
        return texts.text(v.bytes);
    return st.value(column).toString();
}

std::int32_t storedInt(const StoredValue &v, const kv::db::NativeStatement &st, int column)
{
    return v.type == StoredValue::Type::Integer ? std::int32_t(v.integer)
                                                : st.value(column).toInt();
}

// Two stored values alike, as SQLite's GROUP BY puts them together.
bool sameStored(const StoredValue &a, const StoredValue &b)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case StoredValue::Type::Integer:
        return a.integer == b.integer;
    case StoredValue::Type::Real:
        return a.real == b.real;
    case StoredValue::Type::Null:
        return true;
    default:
        return a.bytes == b.bytes;
    }
}

// The same on the embedded database, read straight through the engine: the day's lines are
// read one by one off the index on their day and bill, in bill order, and counted here
// (SQLite's grouping costs more than the reading).
void readDayNative(kv::db::Database &db, DayBills &out,
                   std::vector<std::pair<std::int32_t, qint64>> &pieces)
{
    // kept prepared on the connection: the text is long and every Show runs it
    const kv::db::KeptNativeStatement kept(
        db, QStringLiteral("SELECT 0, a.SBillNo, a.TotalAmount, a.TotalDiscount, a.GrossAmount, "
                           "a.PaymentType, a.Status FROM SaleAccount a WHERE a.SaleDate = :day "
                           "UNION ALL "
                           "SELECT 1, SBillno, NULL, NULL, NULL, NULL, NULL FROM SaleDetail "
                           "WHERE SaleDate = :day AND SBillno IS NOT NULL "
                           "UNION ALL "
                           "SELECT 2, NULL, CAST(SUM(invoice_qnty) AS NUMERIC), NULL, NULL, "
                           "NULL, NULL FROM product_sales WHERE invoice_date = :day"));
    kv::db::NativeStatement &st = *kept;
    const QByteArray day = db.dialect().storedForm(out.day).toString().toUtf8();
    st.bind(1, std::string_view(day.constData(), size_t(day.size())));
    RepeatedTexts types, statuses;
    StoredValue lastLine;
    std::string lastBytes; // the last line's bill when it is text or bytes
    bool inLine = false;
    while (st.step()) {
        switch (st.column(0).integer) {
        case 0: {
            const StoredValue number = st.column(1), status = st.column(6);
            const bool statusNull = status.type == StoredValue::Type::Null;
            // a bill without a number has no lines (marked until they are counted)
            out.bills.push_back({storedInt(number, st, 1), storedMoney(st.column(2), st, 2),
                                 storedMoney(st.column(3), st, 3), storedMoney(st.column(4), st, 4),
                                 storedText(st.column(5), st, 5, types),
                                 statusNull ? QString() : storedText(status, st, 6, statuses),
                                 statusNull, number.type == StoredValue::Type::Null ? -1 : 0});
            break;
        }
        case 1: {
            StoredValue bill = st.column(1);
            if (inLine && sameStored(bill, lastLine)) {
                ++pieces.back().second;
                break;
            }
            pieces.emplace_back(storedInt(bill, st, 1), 1);
            if (bill.type == StoredValue::Type::Text || bill.type == StoredValue::Type::Blob) {
                lastBytes.assign(bill.bytes);
                bill.bytes = lastBytes;
            }
            lastLine = bill;
            inLine = true;
            break;
        }
        default:
            out.wholesale = st.value(2);
        }
    }
}

} // namespace

namespace kv::core {

QVariant countItemsSold(kv::db::Database &db, const QDate &day)
{
    const auto days = countItemsSoldRange(db, day, day);
    const auto found = days.find(day);
    const DayItems items = found == days.end() ? DayItems() : found->second;
    gLastExchangeBill = items.lastExchangeBill;
    return QVariant::fromValue(items.items);
}

DayBills readDayBills(kv::db::Database &db, const QDate &day)
{
    DayBills out;
    out.day = day;
    std::vector<std::pair<std::int32_t, qint64>> pieces;
    if (kv::db::NativeStatement::available(db))
        readDayNative(db, out, pieces);
    else
        readDayQueried(db, out, pieces);
    const auto byBill = [](const DayBill &a, const DayBill &b) { return a.bill < b.bill; };
    if (!std::is_sorted(out.bills.begin(), out.bills.end(), byBill))
        std::sort(out.bills.begin(), out.bills.end(), byBill);
    if (!std::is_sorted(pieces.begin(), pieces.end()))
        std::sort(pieces.begin(), pieces.end());
    // The pieces of the bills of status "1" counted together; every other bill keeps its own.
    auto line = pieces.cbegin();
    for (DayBill &b : out.bills) {
        if (b.pieces < 0) {
            b.pieces = 0;
            continue;
        }
        while (line != pieces.cend() && line->first < b.bill)
            ++line;
        if (line == pieces.cend() || line->first != b.bill)
            continue;
        if (b.isKept())
            out.keptPieces += line->second;
        else
            b.pieces = line->second;
    }
    return out;
}

DayItems countItemsSoldOf(kv::db::Database &db, const DayBills &bills)
{
    // The links as a period's are read: on SQLite straight off the file's statements.
    std::vector<PeriodLinked> linked;
    const QString day = dayKey(bills.day);
    const std::string dayBytes = day.toStdString();
    for (const DayBill &b : bills.bills)
        if (b.pieces > 0 && !b.isKept())
            linked.push_back({bills.day, {b.bill, b.status.trimmed().toInt(), b.pieces, day},
                              dayBytes});
    const QHash<std::int32_t, Links> links = readPeriodLinks(db, linked);

    DayItems items;
    qint64 count = bills.keptPieces;
    if (!bills.wholesale.isNull())
        count += Money::fromVariant(bills.wholesale).toWholeBanker();
    for (const PeriodLinked &b : linked)
        countLinked(b.bill, links, count, items.lastExchangeBill);
    items.items = std::int32_t(count);
    return items;
}

std::vector<ReplacedBill> readReplacedBills(kv::db::Database &db,
                                            const std::vector<std::int32_t> &exchanges)
{
    std::vector<ReplacedBill> out;
    if (exchanges.empty())
        return out;
    const QString sql = QStringLiteral("SELECT c.CurBillNo, p.TotalAmount, p.TotalDiscount, "
                                       "p.GrossAmount, p.PaymentType, p.SaleDate FROM "
                                       "ChangeProduct c INNER JOIN SaleAccount p ON p.SBillNo = "
                                       "c.PrevBillNo WHERE %1 ORDER BY c.CurBillNo, c.PrevBillNo")
                            .arg(isOneOf(db, QStringLiteral("c.CurBillNo")));
    const QVariant list = numberList(db, exchanges);
    // the first row of each exchange bill: the lowest replaced number
    const auto add = [&](std::int32_t bill, auto &&read) {
        if (out.empty() || out.back().exchange != bill)
            out.push_back(read(bill));
    };
    if (kv::db::NativeStatement::available(db)) {
        const kv::db::KeptNativeStatement kept(db, sql);
        kv::db::NativeStatement &st = *kept;
        const QByteArray bytes = list.toString().toUtf8();
        st.bind(1, std::string_view(bytes.constData(), size_t(bytes.size())));
        RepeatedTexts types;
        while (st.step())
            add(storedInt(st.column(0), st, 0), [&](std::int32_t bill) {
                return ReplacedBill {bill,
                                     storedMoney(st.column(1), st, 1),
                                     storedMoney(st.column(2), st, 2),
                                     storedMoney(st.column(3), st, 3),
                                     storedText(st.column(4), st, 4, types),
                                     st.value(5).toDate()};
            });
        return out;
    }
    db.forEachRow(sql, {list}, [&](const kv::db::RecordSet &rs) {
        add(rs.field(0).toInt(), [&](std::int32_t bill) {
            return ReplacedBill {bill,
                                 Money::fromVariant(rs.field(1)),
                                 Money::fromVariant(rs.field(2)),
                                 Money::fromVariant(rs.field(3)),
                                 rs.field(4).toString(),
                                 rs.field(5).toDate()};
        });
    });
    return out;
}

ReplacedSums readReplacedSums(kv::db::Database &db, const std::vector<std::int32_t> &bills)
{
    ReplacedSums out;
    if (bills.empty())
        return out;
    const QString sql
        = QStringLiteral("SELECT SUM(CASE WHEN PaymentType IN (?) THEN GrossAmount END), SUM(CASE "
                         "WHEN PaymentType IN (?) THEN TotalDiscount END), SUM(CASE WHEN "
                         "PaymentType IN (?, ?) THEN GrossAmount END), SUM(CASE WHEN PaymentType "
                         "IN (?, ?) THEN TotalDiscount END) FROM ChangeProduct INNER JOIN "
                         "SaleAccount ON (ChangeProduct.PrevBillNo = SaleAccount.SBillNo) AND "
                         "(ChangeProduct.ChangeDate <> SaleAccount.SaleDate) WHERE %1")
              .arg(isOneOf(db, QStringLiteral("SaleAccount.SBillNo")));
    const QString cash = QStringLiteral("Cash"), card = QStringLiteral("Card"),
                  credit = QStringLiteral("Credit");
    const QVariant list = numberList(db, bills);
    if (kv::db::NativeStatement::available(db)) {
        const kv::db::KeptNativeStatement kept(db, sql);
        kv::db::NativeStatement &st = *kept;
        int parameter = 0;
        for (const QString *type : {&cash, &cash, &card, &credit, &card, &credit}) {
            const QByteArray bytes = type->toUtf8();
            st.bind(++parameter, std::string_view(bytes.constData(), size_t(bytes.size())));
        }
        const QByteArray bytes = list.toString().toUtf8();
        st.bind(++parameter, std::string_view(bytes.constData(), size_t(bytes.size())));
        if (st.step()) {
            for (const auto &[column, sums] : {std::pair {0, &out.cash}, std::pair {2, &out.card}}) {
                const StoredValue gross = st.column(column);
                if (gross.type == StoredValue::Type::Null)
                    continue;
                *sums = {storedMoney(gross, st, column),
                         storedMoney(st.column(column + 1), st, column + 1)};
            }
        }
        return out;
    }
    const kv::db::RecordSet rs = db.query(sql, {cash, cash, card, credit, card, credit, list});
    if (rs.eof())
        return out;
    for (const auto &[column, sums] : {std::pair {0, &out.cash}, std::pair {2, &out.card}})
        if (!rs.field(column).isNull())
            *sums = {Money::fromVariant(rs.field(column)), Money::fromVariant(rs.field(column + 1))};
    return out;
}

std::map<QDate, double>
exchangeExtraAmountRange(kv::db::Database &db, const QDate &first, const QDate &last)
{
    const QString sql = QStringLiteral(
        "SELECT c.ChangeDate, SUM(p.GrossAmount - n.GrossAmount) FROM ChangeProduct c INNER JOIN "
        "SaleAccount p ON p.SBillNo = c.PrevBillNo INNER JOIN SaleAccount n ON n.SBillNo = "
        "c.CurBillNo WHERE c.ChangeDate BETWEEN ? AND ? AND n.GrossAmount <= p.GrossAmount AND "
        "n.SaleDate <> p.SaleDate GROUP BY c.ChangeDate");
    std::map<QDate, double> days;
    if (kv::db::NativeStatement::available(db)) {
        // kept prepared on the connection: every Show asks for its day's refund
        const kv::db::KeptNativeStatement kept(db, sql);
        kv::db::NativeStatement &st = *kept;
        bindPeriod(db, st, first, last);
        while (st.step())
            if (st.column(1).type != kv::db::StoredValue::Type::Null)
                days[st.value(0).toDate()] = st.value(1).toDouble();
        return days;
    }
    for (kv::db::RecordSet rs = db.query(sql, {first, last}); !rs.eof(); rs.moveNext())
        if (!rs.field(1).isNull())
            days[rs.field(0).toDate()] = rs.field(1).toDouble();
    return days;
}

QVariant exchangeExtraAmount(kv::db::Database &db, const QDate &day)
{
    const auto days = exchangeExtraAmountRange(db, day, day);
    const auto found = days.find(day);
    return QVariant(found == days.end() ? 0.0 : found->second);
}

QString isOneOf(const kv::db::Database &db, const QString &column)
{
    return db.engine() == kv::db::Engine::Sqlite
        ? QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(column)
        : QStringLiteral("%1 = ANY(CAST(? AS INTEGER[]))").arg(column);
}

QVariant numberList(const kv::db::Database &db, const std::vector<std::int32_t> &numbers)
{
    const bool server = db.engine() != kv::db::Engine::Sqlite;
    QString list;
    list.reserve(qsizetype(numbers.size()) * 8 + 2);
    list += QLatin1Char(server ? '{' : '[');
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            list += QLatin1Char(',');
        list += QString::number(numbers[i]);
    }
    list += QLatin1Char(server ? '}' : ']');
    return list;
}

QVariant exchangeItemDifference(kv::db::Database &db, std::int32_t bill)
{
    if (bill == gLastExchangeBill)
        return {};
    gLastExchangeBill = bill;
    const QVariant replaced
        = db.scalar(db.dialect().selectFirst(
                        1, QStringLiteral("PrevBillNo FROM ChangeProduct WHERE CurBillNo = ?")),
                    {bill});
    if (replaced.isNull())
        return {};
    const QString countSql = QStringLiteral("SELECT COUNT(Pid) FROM SaleDetail WHERE SBillno = ?");
    const qint64 before = db.scalar(countSql, {replaced}).toLongLong();
    const qint64 now = db.scalar(countSql, {bill}).toLongLong();
    if (before < now)
        return QVariant::fromValue(std::int32_t(now - before));
    return {};
}

} // namespace kv::core

void zunik_ComputeDaySales(const QDate &day)
{
    gDaySaleTotal = gDayCashSale = gDayCardSale = gDayDiscount = 0;
    const kv::core::DayFigures f = kv::core::computeDaySales(gShopConnection, day);
    // The session keeps the figures as doubles: converted once, here.
    gDaySaleTotal = f.total.toDouble();
    gDayCashSale = f.cash.toDouble();
    gDayCardSale = f.card.toDouble();
    gDayDiscount = f.discount.toDouble();
}

QVariant zunik_CountItemsSold(const QDate &day)
{
    return kv::core::countItemsSold(gShopConnection, day);
}

QVariant zunik_ExchangeExtraAmount(const QDate &day)
{
    return kv::core::exchangeExtraAmount(gShopConnection, day);
}

QVariant zunik_ExchangeItemDifference(std::int32_t bill)
{
    return kv::core::exchangeItemDifference(gShopConnection, bill);
}
