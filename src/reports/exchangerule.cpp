#include "exchangerule.h"

#include "core/daysales.h"
#include "core/paymentkind.h"

#include "platform/db/cursor.h"

#include <algorithm>
#include <limits>

namespace kv::reports {

using kv::Money;

// ---------------------------------------------------------------- SqlBillLookup

namespace {

// A bill's partner is the first of its links' in the order of their numbers, a missing
// number first (PeriodBillLookup finds the same one).
constexpr kv::db::Missing kPartnerOrder = kv::db::Missing::First;

std::optional<qint64> firstNumber(const kv::db::Database &db, const QString &sql, qint64 bill)
{
    const QVariant v = db.scalar(sql, {bill});
    if (v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

} // namespace

std::optional<qint64> SqlBillLookup::replacedBill(qint64 exchangeBill)
{
    return firstNumber(m_db,
                       QStringLiteral("SELECT PrevBillNo FROM ChangeProduct WHERE CurBillNo = ? ")
                           + m_db.dialect().orderBy({QStringLiteral("PrevBillNo")}, kPartnerOrder),
                       exchangeBill);
}

std::optional<qint64> SqlBillLookup::exchangeBill(qint64 replacedBill)
{
    return firstNumber(m_db,
                       QStringLiteral("SELECT CurBillNo FROM ChangeProduct WHERE PrevBillNo = ? ")
                           + m_db.dialect().orderBy({QStringLiteral("CurBillNo")}, kPartnerOrder),
                       replacedBill);
}

std::optional<BillAccount> SqlBillLookup::account(qint64 bill)
{
    const auto rs = m_db.query(QStringLiteral("SELECT TotalAmount, TotalDiscount, GrossAmount, "
                                              "PaymentType, SaleDate FROM SaleAccount WHERE "
                                              "SBillNo = ?"),
                               {bill});
    if (rs.eof())
        return std::nullopt;
    return BillAccount {Money::fromVariant(rs.field(0)), Money::fromVariant(rs.field(1)),
                        Money::fromVariant(rs.field(2)), rs.field(3).toString(),
                        rs.field(4).toDate()};
}

int SqlBillLookup::lineCount(qint64 bill)
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleDetail WHERE SBillno = ?"), {bill})
        .toInt();
}

int SqlBillLookup::pieceCount(qint64 bill)
{
    return m_db.scalar(QStringLiteral("SELECT COUNT(Pid) FROM SaleDetail WHERE SBillno = ?"), {bill})
        .toInt();
}

QDate SqlBillLookup::firstLineDate(qint64 bill)
{
    const auto rs = m_db.query(
        m_db.dialect().selectFirst(1, QStringLiteral("SaleDate FROM SaleDetail WHERE SBillno = ? "
                                                     "ORDER BY Billno, Barcodenum")),
        {bill});
    return rs.eof() ? QDate() : rs.field(0).toDate();
}

// ---------------------------------------------------------------- PeriodBillLookup

namespace {

// The exchanges that name a bill sold in the days (four values: the days twice), with the
// account rows of both their bills. `where` narrows the links first; empty, every link is
// looked at.
QString periodLinks(const QString &where)
{
    return QStringLiteral("SELECT c.CurBillNo, c.PrevBillNo, e.SBillNo, e.TotalAmount, e.TotalDiscount, "
                          "e.GrossAmount, e.PaymentType, e.SaleDate, p.SBillNo, p.TotalAmount, "
                          "p.TotalDiscount, p.GrossAmount, p.PaymentType, p.SaleDate FROM (ChangeProduct c "
                          "LEFT JOIN SaleAccount e ON e.SBillNo = c.CurBillNo) LEFT JOIN SaleAccount p ON "
                          "p.SBillNo = c.PrevBillNo WHERE %1(e.SaleDate BETWEEN ? AND ? OR p.SaleDate "
                          "BETWEEN ? AND ?)")
        .arg(where);
}

// The lines of those exchanges' bills, each bill's lines in the order its first line is
// taken by. The bills' lines are found through the bill index one bill at a time; ordered by
// the bill as it is (not as the index gives it), they are sorted once as a whole instead of
// bill by bill.
QString periodLines(const QString &where)
{
    return QStringLiteral("WITH links AS (SELECT c.CurBillNo, c.PrevBillNo FROM (ChangeProduct c LEFT JOIN "
                          "SaleAccount e ON e.SBillNo = c.CurBillNo) LEFT JOIN SaleAccount p ON p.SBillNo = "
                          "c.PrevBillNo WHERE %1(e.SaleDate BETWEEN ? AND ? OR p.SaleDate BETWEEN ? AND ?)) "
                          "SELECT l.SBillno, l.Pid, l.SaleDate FROM SaleDetail l WHERE l.SBillno IN (SELECT "
                          "CurBillNo FROM links UNION SELECT PrevBillNo FROM links) ORDER BY +l.SBillno, "
                          "l.Billno, l.Barcodenum")
        .arg(where);
}

// The same lines of bills already known, given as one list value (isOneOf): the links are
// not looked at again.
QString listedBillsLines(const kv::db::Database &db)
{
    return QStringLiteral("SELECT l.SBillno, l.Pid, l.SaleDate FROM SaleDetail l WHERE %1 ORDER BY +l.SBillno, "
                          "l.Billno, l.Barcodenum")
        .arg(db.dialect().isOneOf(QStringLiteral("l.SBillno")));
}

// A link names a bill of the days only if one of its numbers lies between the least and the
// greatest number of the days' bills (two values, twice): both indexes of the links give
// those in a range.
const QString kInBillRange = QStringLiteral("(c.CurBillNo BETWEEN ? AND ? OR c.PrevBillNo BETWEEN ? AND ?) AND ");

// Finding the least and greatest number of the days' bills reads each of their account rows
// once, in the order of the date index; looking at every link reads two account rows a link,
// here and there in the table, each costing some twenty times as much. Below this many bills
// a link the links are narrowed to the days' bill numbers first; from it on every link is
// looked at.
constexpr qint64 kBillsPerLink = 20;

// The days read before the first page: a report's first page rarely reaches past them.
constexpr int kFirstDays = 7;
// A period of up to this many days is read at once: a read costs about the same whatever its
// length, so a short period's first page waits for little more than a week's.
constexpr int kOneReadDays = 31;

std::optional<BillAccount> accountAt(const kv::db::Cursor &row, int at)
{
    if (row.isNull(at))
        return std::nullopt;
    return BillAccount {row.money(at + 1),
                        row.money(at + 2),
                        row.money(at + 3),
                        row.text(at + 4),
                        row.value(at + 5).toDate()};
}

} // namespace

PeriodBillLookup::PeriodBillLookup(kv::db::Database &db,
                                   const QDate &start,
                                   const QDate &end,
                                   Driver driver)
    : SqlBillLookup(db)
    , m_driver(driver)
    , m_start(start)
    , m_end(end)
    , m_readTo(start.addDays(-1))
{
    if (!start.isValid() || !end.isValid() || end < start)
        readAll();
}

void PeriodBillLookup::reach(const QDate &day)
{
    m_reached = true;
    if (m_allRead || (day.isValid() && day <= m_readTo))
        return;
    if (!day.isValid() || day > m_end) {
        readAll();
        return;
    }
    // A read costs about the same whatever its length (the exchanges are few and read
    // whole): after the first days, the rest of the period at once.
    const bool rest = m_readTo >= m_start || m_start.daysTo(m_end) < kOneReadDays;
    const QDate to = rest ? m_end : std::min(m_end, std::max(day, m_start.addDays(kFirstDays - 1)));
    read(m_readTo.addDays(1), to);
    m_readTo = to;
    m_allRead = to >= m_end;
}

void PeriodBillLookup::setPeriodBills(qint64 count, const QVariant &least, const QVariant &greatest)
{
    m_periodBills.known = true;
    m_periodBills.count = count;
    m_periodBills.least = least;
    m_periodBills.greatest = greatest;
}

void PeriodBillLookup::readAll()
{
    if (m_allRead)
        return;
    if (m_start.isValid() && m_end.isValid() && m_end >= m_start)
        read(m_readTo.addDays(1), m_end);
    else
        read(m_start, m_end);
    m_readTo = m_end;
    m_allRead = true;
}

void PeriodBillLookup::read(const QDate &from, const QDate &to)
{
    QVariantList values {from, to, from, to};
    QString where;
    bool narrow = m_driver == Driver::BillRange;
    const bool known = m_periodBills.known && from == m_start && to == m_end;
    if (m_driver == Driver::BySize) {
        const qint64 links = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM ChangeProduct")).toLongLong();
        if (links == 0)
            return;
        const qint64 cap = links * kBillsPerLink;
        const qint64 bills = known ? m_periodBills.count
                                   : m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM SaleAccount "
                                                                "WHERE SaleDate BETWEEN ? AND ? LIMIT ?) b"),
                                                 {from, to, cap})
                                         .toLongLong();
        if (bills == 0)
            return;
        narrow = bills < cap;
    }
    if (narrow) {
        QVariant lo = m_periodBills.least, hi = m_periodBills.greatest;
        if (!known) {
            const auto range = m_db.query(QStringLiteral("SELECT MIN(SBillNo), MAX(SBillNo) FROM SaleAccount "
                                                         "WHERE SaleDate BETWEEN ? AND ?"),
                                          {from, to});
            if (range.eof())
                return;
            lo = range.field(0);
            hi = range.field(1);
        }
        if (lo.isNull())
            return; // no bill sold in the days
        // Bound as read: the links' numbers are compared as the bills' were ordered.
        values = QVariantList {lo, hi, lo, hi} + values;
        where = kInBillRange;
    }
    kv::db::Cursor links(m_db, periodLinks(where));
    links.bind(values);
    while (links.next()) {
        const QVariant cur = links.value(0), prev = links.value(1);
        if (!cur.isNull()) {
            link(m_replaced, cur.toLongLong(), prev);
            m_facts[cur.toLongLong()].account = accountAt(links, 2);
        }
        if (!prev.isNull()) {
            link(m_exchange, prev.toLongLong(), cur);
            m_facts[prev.toLongLong()].account = accountAt(links, 8);
        }
    }
    if (m_facts.isEmpty())
        return;
    // A bill's lines come together, its first line first. Lines of an exchange stored since
    // the links were read are passed over: the links do not name its bills. A bill an earlier
    // stretch named has its lines already.
    qint64 last = 0;
    Facts *f = nullptr;
    bool first = true;
    // The bills still without their lines, bound as one list when their numbers allow.
    std::vector<std::int32_t> bills;
    for (auto it = m_facts.cbegin(); it != m_facts.cend(); ++it) {
        if (it->linesRead)
            continue;
        if (it.key() < std::numeric_limits<std::int32_t>::min() || it.key() > std::numeric_limits<std::int32_t>::max()) {
            bills.clear();
            break;
        }
        bills.push_back(std::int32_t(it.key()));
    }
    if (bills.empty() && std::all_of(m_facts.cbegin(), m_facts.cend(), [](const Facts &x) { return x.linesRead; }))
        return;
    std::sort(bills.begin(), bills.end());
    const bool listed = !bills.empty();
    kv::db::Cursor lines(m_db, listed ? listedBillsLines(m_db) : periodLines(where));
    lines.bind(listed ? QVariantList {m_db.dialect().numberList(bills)} : values);
    while (lines.next()) {
        const qint64 bill = lines.value(0).toLongLong();
        if (first || bill != last) {
            first = false;
            last = bill;
            const auto it = m_facts.find(bill);
            f = it == m_facts.end() || it->linesRead ? nullptr : &*it;
            if (f)
                f->firstLineDate = lines.value(2).toDate();
        }
        if (!f)
            continue;
        ++f->lines;
        if (!lines.isNull(1))
            ++f->pieces;
    }
    for (Facts &facts : m_facts)
        facts.linesRead = true;
}

void PeriodBillLookup::link(QHash<qint64, Partner> &links, qint64 bill, const QVariant &partner)
{
    Partner &p = links[bill];
    if (partner.isNull()) {
        p.null = true;
        return;
    }
    const qint64 n = partner.toLongLong();
    if (!p.least || n < *p.least)
        p.least = n;
}

std::optional<qint64> PeriodBillLookup::partnerOf(const QHash<qint64, Partner> &links, qint64 bill) const
{
    const auto it = links.constFind(bill);
    if (it == links.cend())
        return std::nullopt;
    // A missing partner comes first (kPartnerOrder).
    if (it->null)
        return std::nullopt;
    return it->least;
}

const PeriodBillLookup::Facts *PeriodBillLookup::factsOf(qint64 bill)
{
    if (!m_reached)
        readAll();
    const auto it = m_facts.constFind(bill);
    return it == m_facts.cend() ? nullptr : &*it;
}

std::optional<qint64> PeriodBillLookup::replacedBill(qint64 exchangeBill)
{
    if (!m_reached)
        readAll();
    return partnerOf(m_replaced, exchangeBill);
}

std::optional<qint64> PeriodBillLookup::exchangeBill(qint64 replacedBill)
{
    if (!m_reached)
        readAll();
    return partnerOf(m_exchange, replacedBill);
}

std::optional<BillAccount> PeriodBillLookup::account(qint64 bill)
{
    const Facts *f = factsOf(bill);
    return f ? f->account : SqlBillLookup::account(bill);
}

int PeriodBillLookup::lineCount(qint64 bill)
{
    const Facts *f = factsOf(bill);
    return f ? f->lines : SqlBillLookup::lineCount(bill);
}

int PeriodBillLookup::pieceCount(qint64 bill)
{
    const Facts *f = factsOf(bill);
    return f ? f->pieces : SqlBillLookup::pieceCount(bill);
}

QDate PeriodBillLookup::firstLineDate(qint64 bill)
{
    const Facts *f = factsOf(bill);
    return f ? f->firstLineDate : SqlBillLookup::firstLineDate(bill);
}

// ---------------------------------------------------------------- classification

Classified classify(BillLookup &lookup, const ListedBill &bill)
{
    lookup.reach(bill.saleDate);
    Classified c;
    if (bill.status == QLatin1String("1"))
        return c;
    if (bill.status == QLatin1String("2")) {
        const auto p = lookup.replacedBill(bill.number);
        if (!p)
            return c;
        c.prev = lookup.account(*p);
        if (!c.prev)
            return c;
        c.partner = *p;
        // An empty date on either side counts as another day.
        const bool sameDay = c.prev->saleDate.isValid() && bill.saleDate.isValid()
                          && c.prev->saleDate == bill.saleDate;
        if (!sameDay)
            c.kind = BillCase::LaterDay;
        else if (c.prev->paymentType == bill.paymentType)
            c.kind = BillCase::SameDaySameType;
        else
            c.kind = BillCase::Dual;
        return c;
    }
    const auto e = lookup.exchangeBill(bill.number);
    if (!e)
        return c;
    c.partner = *e;
    // An empty date on either side counts as the same day.
    const QDate exchangeDay = lookup.firstLineDate(*e);
    if (!exchangeDay.isValid() || !bill.saleDate.isValid() || exchangeDay == bill.saleDate) {
        c.kind = BillCase::ReplacedSameDay;
        return c;
    }
    if (const auto q = lookup.replacedBill(bill.number)) {
        c.kind = BillCase::ReplacedOfExchange;
        c.previousOfReplaced = *q;
    } else {
        c.kind = BillCase::ReplacedShown;
    }
    return c;
}

namespace {

// Money that came into the drawer (core/paymentkind.h) counts as cash, any other as card.
bool isCash(const QString &paymentType)
{
    return kv::core::intoTheDrawer(kv::core::paymentKindOf(QStringView(paymentType)));
}

Money &moneyTotal(LineTotals &totals, const QString &paymentType)
{
    return isCash(paymentType) ? totals.cash : totals.card;
}

// The gross of a bill that has no account row counts as 0.
Money grossOf(BillLookup &lookup, qint64 bill)
{
    const auto a = lookup.account(bill);
    return a ? a->gross : Money();
}

} // namespace

// ---------------------------------------------------------------- per line

LineOutcome LineRule::handle(const SaleLine &line, LineTotals &totals)
{
    const ListedBill &bill = line.bill;
    if (m_dualOn && bill.number != m_dualBill)
        m_dualOn = false;
    const bool firstLine = bill.number != m_lastBill;
    m_lastBill = bill.number;
    // A bill's lines come together: it is classified with its first line.
    if (firstLine)
        m_classified = classify(m_lookup, bill);
    const Classified &c = m_classified;

    const auto showLine = [&](const QString &saleType) {
        totals.subTotal += line.unitPrice;
        totals.discount += line.unitDiscount;
        totals.quantity += 1;
        return LineOutcome {true, saleType};
    };

    switch (c.kind) {
    case BillCase::Ordinary:
    case BillCase::SameDaySameType:
    case BillCase::ReplacedShown:
        moneyTotal(totals, bill.paymentType) += line.unitPrice - line.unitDiscount;
        return showLine(bill.paymentType);
    case BillCase::Dual:
        if (!m_dualOn) {
            const Money gP = c.prev->gross;
            const Money gE = grossOf(m_lookup, bill.number);
            const kv::core::PaymentKind prev
                = kv::core::paymentKindOf(QStringView(c.prev->paymentType));
            if (kv::core::intoTheDrawer(prev)) {
                totals.cash += gP;
                totals.card += gE - gP;
            } else if (prev == kv::core::PaymentKind::Card) {
                totals.card += gP;
                totals.cash += gE - gP;
            }
            m_dualBill = bill.number;
            m_dualOn = true;
        }
        return showLine(QStringLiteral("DUAL"));
    case BillCase::LaterDay:
        if (m_lastAdjusted != bill.number)
            laterDay(bill, c, totals);
        return {};
    case BillCase::ReplacedOfExchange:
        if (firstLine) {
            const Money diff = whole(grossOf(m_lookup, bill.number))
                             - whole(grossOf(m_lookup, c.previousOfReplaced));
            totals.subTotal += diff;
            moneyTotal(totals, bill.paymentType) += diff;
        }
        return {};
    case BillCase::ReplacedSameDay:
        return {};
    }
    return {};
}

void LineRule::laterDay(const ListedBill &e, const Classified &c, LineTotals &totals)
{
    m_lastAdjusted = e.number;
    const BillAccount &p = *c.prev;
    const BillAccount ea = m_lookup.account(e.number).value_or(BillAccount {});
    const int nE = m_lookup.lineCount(e.number);
    const int nP = m_lookup.lineCount(c.partner);
    const Money wgE = whole(ea.gross), wgP = whole(p.gross);
    const Money wdE = whole(ea.discount), wdP = whole(p.discount);
    if (wgE == wgP && nE != nP) {
        totals.quantity += 1;
        return;
    }
    if (wgP < wgE && nE != nP) {
        moneyTotal(totals, e.paymentType) += ea.gross - p.gross;
        if (wdE < wdP) {
            totals.subTotal += wgE - wgP;
        } else {
            totals.subTotal += (wdE + wgE) - (wdP + wgP);
            totals.discount += wdE - wdP;
        }
        totals.quantity += nE - nP;
        return;
    }
    if (ea.net() >= p.net()) {
        if (ea.discount > p.discount) {
            totals.discount += ea.discount - p.discount;
            totals.subTotal += ea.total - p.total;
        } else {
            totals.subTotal += ea.net() - p.net();
        }
        moneyTotal(totals, e.paymentType) += ea.net() - p.net();
        return;
    }
    const int piecesE = m_lookup.pieceCount(e.number);
    const int piecesP = m_lookup.pieceCount(c.partner);
    if (piecesE > piecesP)
        totals.quantity += piecesE - piecesP;
}

// ---------------------------------------------------------------- per bill

namespace {

BillOutcome fullRow(const AccountRow &row, const Money &gross)
{
    BillOutcome o;
    o.shown = o.counted = true;
    o.saleType = o.moneyType = row.bill.paymentType;
    o.amount = row.total;
    o.discount = row.discount;
    o.gross = gross;
    return o;
}

BillOutcome difference(const AccountRow &row, const Money &amount, const Money &discount)
{
    BillOutcome o;
    o.counted = true;
    o.moneyType = row.bill.paymentType;
    o.amount = amount;
    o.discount = discount;
    o.gross = amount - discount;
    return o;
}

// What an exchange bill of a later day than its replaced bill adds, once. A refund (a lower
// net with the same line count) adds nothing. When the discount did not grow, the discount
// change goes with the difference in the sales VAT report and not in the sales account.
BillOutcome laterDayDifference(BillLookup &lookup, const AccountRow &row, const Classified &c,
                               bool withDiscountChange)
{
    const BillAccount &p = *c.prev;
    const int nE = lookup.lineCount(row.bill.number);
    const int nP = lookup.lineCount(c.partner);
    const Money wgE = whole(row.gross), wgP = whole(p.gross);
    if (nE != nP && wgE == wgP)
        return {};
    if (nE != nP && wgP < wgE)
        return difference(row, row.gross - p.gross,
                          std::max(Money(), whole(row.discount) - whole(p.discount)));
    const Money netE = row.total - row.discount;
    if (netE < p.net())
        return {};
    if (row.discount > p.discount)
        return difference(row, row.total - p.total, row.discount - p.discount);
    return difference(row, netE - p.net(), withDiscountChange ? row.discount - p.discount : Money());
}

} // namespace

namespace {

// The cases both bill lists treat alike: full rows (a replaced bill's net as t - d), and a
// replaced bill of the same day passed over.
std::optional<BillOutcome> plainBill(const AccountRow &row, const Classified &c)
{
    switch (c.kind) {
    case BillCase::Ordinary:
    case BillCase::SameDaySameType:
        return fullRow(row, row.gross);
    case BillCase::ReplacedShown:
        return fullRow(row, row.total - row.discount);
    case BillCase::ReplacedSameDay:
        return BillOutcome {};
    default:
        return std::nullopt;
    }
}

} // namespace

BillOutcome VatBillRule::handle(const AccountRow &row)
{
    const qint64 number = row.bill.number;
    if (m_dualOn && number != m_dualBill)
        m_dualOn = false;
    const Classified c = classify(m_lookup, row.bill);
    if (const auto plain = plainBill(row, c))
        return *plain;
    switch (c.kind) {
    case BillCase::Dual: {
        if (m_dualOn)
            return {};
        m_dualBill = number;
        m_dualOn = true;
        BillOutcome o = fullRow(row, row.gross);
        o.saleType = QStringLiteral("DUAL");
        return o;
    }
    case BillCase::LaterDay:
        if (m_lastAdjusted == number)
            return {};
        m_lastAdjusted = number;
        return laterDayDifference(m_lookup, row, c, true);
    default: // a replaced bill that was itself an exchange bill adds nothing here
        return {};
    }
}

BillOutcome AccountBillRule::handle(const AccountRow &row)
{
    const qint64 number = row.bill.number;
    const Classified c = classify(m_lookup, row.bill);
    if (const auto plain = plainBill(row, c))
        return *plain;
    switch (c.kind) {
    case BillCase::Dual: {
        // Counted as it is printed, whatever the replaced bill was paid by: the rows add up
        // to the totals.
        BillOutcome o = fullRow(row, row.gross - c.prev->gross);
        o.saleType = QStringLiteral("DUAL");
        return o;
    }
    case BillCase::LaterDay:
        if (m_lastAdjusted == number)
            return {};
        m_lastAdjusted = number;
        return laterDayDifference(m_lookup, row, c, false);
    case BillCase::ReplacedOfExchange: {
        BillOutcome o;
        o.moneyType = row.bill.paymentType;
        o.moneyOnly = whole(row.gross) - whole(grossOf(m_lookup, c.previousOfReplaced));
        return o;
    }
    case BillCase::ReplacedSameDay:
        return {};
    }
    return {};
}

} // namespace kv::reports
