// Closing a day and booking on one: the closes, the day book's rest carried from day to day,
// and the head office's copy of the closes.

#include "dayclose.h"

#include "daybook.h"
#include "daysummary_internal.h"
#include "headofficequeue.h"
#include "paymentkind.h"

#include "platform/db/retry.h"

#include <algorithm>
#include <set>

namespace kv::core {

namespace {

using kv::Money;

QStringList closeColumns()
{
    return QString::fromLatin1(kCloseColumns).split(QStringLiteral(", "));
}

QVariantList closeValues(const DaySummary &c)
{
    return {c.totalSale.toVariant(), c.cash.toVariant(), c.card.toVariant(),
            c.condAmount.toVariant(), QVariant::fromValue(qint64(c.condInvoices)),
            c.discount.toVariant(), c.refund.toVariant(), QVariant::fromValue(qint64(c.quantity)),
            c.deposit.toVariant(), c.expense.toVariant(), c.previous.toVariant(),
            c.cardReceive.toVariant(), c.advance.toVariant(), c.rest.toVariant()};
}

// The day's close takes the figures: written over the one stored (its time kept when `at` is
// none, as for an amendment), or added.
void storeClose(kv::db::Database &db, const QDate &day, const DaySummary &c,
                const std::optional<QDateTime> &at)
{
    QStringList sets;
    for (const QString &column : closeColumns())
        sets << column + QStringLiteral(" = ?");
    QVariantList values = closeValues(c);
    if (at) {
        sets << QStringLiteral("closed_at = ?");
        values << *at;
    }
    values << day;
    if (db.exec(QStringLiteral("UPDATE DayClose SET %1 WHERE RecordDate = ?")
                    .arg(sets.join(QStringLiteral(", "))),
                values)
        != 0
        || !at)
        return;
    QStringList columns {QStringLiteral("RecordDate")};
    columns << closeColumns() << QStringLiteral("closed_at");
    QVariantList row {day};
    row << closeValues(c) << *at;
    db.exec(db.dialect().insertUnlessPresent(QStringLiteral("DayClose"), columns), row);
}

// The day book's row of the day takes the close's previous amount and rest; a new row starts
// with the VAT balance of the day before it (of the latest row when none is before it; none in
// a shop without VAT), which every VAT moved since the day holds already.
void storeDayRow(kv::db::Database &db, const QDate &date, const Money &previous,
                 const Money &rest, const QString &vatPercent)
{
    const QString update = QStringLiteral("UPDATE AccountRecord SET PreviousAmount = ?, "
                                          "RestAmount = ? WHERE RecordDate = ?");
    const QVariantList values {previous.toVariant(), rest.toVariant(), date};
    if (db.exec(update, values) != 0)
        return;
    QStringList columns {QStringLiteral("PreviousAmount"), QStringLiteral("RestAmount"),
                         QStringLiteral("RecordDate")};
    QVariantList row = values;
    if (!vatPercentIsZero(vatPercent))
        if (const std::optional<Money> vat = vatBalanceOn(db, date)) {
            columns << QStringLiteral("VatAmount");
            row << vat->toVariant();
        }
    db.exec(db.dialect().insertUnlessPresent(QStringLiteral("AccountRecord"), columns), row);
}

// The rest of `day` carried into the days after it: each later row's Previous Amount follows
// the rest of the row before it, and its Rest moves by as much (what the day itself moved
// stays); a closed day's close follows its row. Stops at the first row whose Previous Amount
// already follows. The days whose close it changed go into `changedCloses`.
void carryForward(kv::db::Database &db, const QDate &day, const QDate &openingDate,
                  std::set<QDate> &changedCloses)
{
    std::vector<BookRow> rows;
    for (kv::db::RecordSet rs = db.query(
             QStringLiteral("SELECT RecordDate, PreviousAmount, RestAmount FROM AccountRecord "
                            "WHERE RecordDate >= ? ORDER BY RecordDate"),
             {day.addDays(-16)});
         !rs.eof(); rs.moveNext())
        rows.push_back({rs.field(0).toDate(), Money::fromVariant(rs.field(1)),
                        Money::fromVariant(rs.field(2))});
    for (BookRow &r : rows) {
        if (r.day <= day)
            continue;
        const Money previous = previousFrom(rows, r.day, r.previous, openingDate);
        if (previous == r.previous)
            break;
        r.rest += previous - r.previous;
        r.previous = previous;
        const QVariantList values {r.previous.toVariant(), r.rest.toVariant(), r.day};
        db.exec(QStringLiteral("UPDATE AccountRecord SET PreviousAmount = ?, RestAmount = ? "
                               "WHERE RecordDate = ?"),
                values);
        if (db.exec(QStringLiteral("UPDATE DayClose SET PreviousAmount = ?, RestAmount = ? "
                                   "WHERE RecordDate = ?"),
                    values)
            != 0)
            changedCloses.insert(r.day);
    }
}

// An open day with its day-book row and later days in the book takes its row's Previous Amount
// and Rest as its records now give them. A day without its row is left for its close.
void restateOpenDay(kv::db::Database &db, const QDate &day, const QDate &openingDate)
{
    const kv::db::RecordSet row = db.query(
        QStringLiteral("SELECT PreviousAmount, RestAmount FROM AccountRecord WHERE RecordDate = ?"),
        {day});
    if (row.eof())
        return;
    const std::optional<DaySummary> now = workOutDay(db, day, openingDate);
    if (!now)
        return;
    if (Money::fromVariant(row.field(0)) != now->previous
        || Money::fromVariant(row.field(1)) != now->rest)
        db.exec(QStringLiteral("UPDATE AccountRecord SET PreviousAmount = ?, RestAmount = ? "
                               "WHERE RecordDate = ?"),
                {now->previous.toVariant(), now->rest.toVariant(), day});
}

// A closed day's close moves by `moved`, its day-book row's Rest with it, the row first (the
// lock order). Where the unit moved its bills alone nothing else moved the row's Rest, and it
// moves by as much: units selling side by side add up whatever their order. Else the unit holds
// the day alone and the row takes the close's rest as it becomes (an expense, a deposit or an
// advance took its amount off the row already). False when nothing moved.
bool amendClose(kv::db::Database &db, const QDate &day, const DaySummary &moved, bool billsAlone)
{
    if (moved == DaySummary())
        return false;
    if (billsAlone) {
        if (!moved.rest.isZero())
            db.exec(QStringLiteral("UPDATE AccountRecord SET RestAmount = RestAmount + ? WHERE "
                                   "RecordDate = ?"),
                    {moved.rest.toVariant(), day});
    } else {
        db.exec(QStringLiteral("UPDATE AccountRecord SET RestAmount = (SELECT c.RestAmount FROM "
                               "DayClose c WHERE c.RecordDate = ?) + ? WHERE RecordDate = ?"),
                {day, moved.rest.toVariant(), day});
    }
    QStringList sets;
    for (const QString &column : closeColumns())
        sets << QStringLiteral("%1 = %1 + ?").arg(column);
    QVariantList values = closeValues(moved);
    values << day;
    db.exec(QStringLiteral("UPDATE DayClose SET %1 WHERE RecordDate = ?")
                .arg(sets.join(QStringLiteral(", "))),
            values);
    return true;
}

// What a unit booking on the days finds as it starts, in one question: the shop's opening
// date, whether each day is closed and has later days in the day book, and whether one of the
// days has no row yet while an earlier day has one (the unit may add the row, which starts
// from the earlier day's balances).
struct BookingStart
{
    QDate opening;
    std::vector<std::pair<bool, bool>> closedAndLater; // of each day
    bool newRow = false;
    bool heldAlone = false; // taken so, or the whole file is held
};
// The day close's lock taken, and what the unit asks as it starts read once it is held, in one
// round trip. Unless the attempt holds it alone, it is held alone where what the unit finds as
// it asks for it needs that (a day with later days, a day's first row, a closed day's other
// records moved: `records`), shared elsewhere; what it then reads is checked again.
BookingStart bookingStart(kv::db::Database &db, const std::vector<QDate> &days, bool alone,
                          bool records)
{
    QStringList flags, rowless, aloneWhen;
    QVariantList values, rowlessValues, whenValues;
    const QString later
        = QStringLiteral("EXISTS (SELECT 1 FROM AccountRecord WHERE RecordDate > ?)");
    const QString closed = QStringLiteral("EXISTS (SELECT 1 FROM DayClose WHERE RecordDate = ?)");
    const QString firstRow = QStringLiteral("(NOT EXISTS (SELECT 1 FROM AccountRecord WHERE "
                                            "RecordDate = ?) AND EXISTS (SELECT 1 FROM "
                                            "AccountRecord WHERE RecordDate < ?))");
    for (const QDate &d : days) {
        flags << QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END, CASE WHEN %2 THEN 1 ELSE 0 END")
                     .arg(closed, later);
        values << d << d;
        rowless << firstRow;
        rowlessValues << d << d;
        aloneWhen << later << firstRow;
        whenValues << d << d << d;
        if (records) {
            aloneWhen << closed;
            whenValues << d;
        }
    }
    const QString read
        = QStringLiteral("SELECT (SELECT MIN(OpeningDate) FROM AppConfigure), %1, CASE WHEN %2 "
                         "THEN 1 ELSE 0 END")
              .arg(flags.join(QStringLiteral(", ")), rowless.join(QStringLiteral(" OR ")));
    const kv::db::SharedLockRead locked = alone
        ? lockDayCloses(db, true, read, values + rowlessValues)
        : lockDayClosesAloneWhen(db, QLatin1Char('(') + aloneWhen.join(QStringLiteral(" OR "))
                                         + QLatin1Char(')'),
                                 whenValues, read, values + rowlessValues);
    BookingStart start;
    start.heldAlone = locked.alone;
    const std::optional<QVariantList> &row = locked.row;
    for (size_t i = 0; i < days.size(); ++i)
        start.closedAndLater.emplace_back(row && row->at(1 + 2 * int(i)).toInt() == 1,
                                          row && row->at(2 + 2 * int(i)).toInt() == 1);
    if (row) {
        start.opening = row->at(0).toDate();
        start.newRow = row->at(1 + 2 * int(days.size())).toInt() == 1;
    }
    return start;
}

// A day's close as the head office's queue keeps it: its date.
QString dayCloseKey(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

// The head office is sent the closes of `days` as they stand when the call goes, kept in the
// unit's transaction: never lost, nor sent for a change rolled back.
void queueDayCloses(kv::db::Database &db, const std::set<QDate> &days)
{
    if (days.empty())
        return;
    QStringList keys;
    for (const QDate &d : days)
        keys << dayCloseKey(d);
    queueHeadOfficeCalls(db, kDayCloseCall, keys);
    sendQueuedCallsMeanwhile();
}

// The VAT balance of each of the days' day-book rows.
std::map<QDate, std::optional<Money>> vatBalances(kv::db::Database &db,
                                                  const std::vector<QDate> &days)
{
    std::map<QDate, std::optional<Money>> out;
    for (const QDate &d : days) {
        const auto row = db.firstRow(
            QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"), {d});
        // a day without its row: the balance its row would start from
        out[d] = row ? std::optional(Money::fromVariant(row->at(0))) : vatBalanceOn(db, d);
    }
    return out;
}

} // namespace

QVariantList dayCloseArguments(const QString &shopNo, const QDate &day, const DaySummary &c,
                               const Money &vat)
{
    return {shopNo,
            c.previous.toVariant(),
            c.totalSale.toVariant(),
            c.cash.toVariant(),
            c.card.toVariant(),
            c.discount.toVariant(),
            Money::whole(c.quantity).toVariant(),
            c.expense.toVariant(),
            c.advance.toVariant(),
            c.refund.toVariant(),
            c.deposit.toVariant(),
            c.cardReceive.toVariant(),
            c.rest.toVariant(),
            day.toString(QStringLiteral("dd/MM/yyyy")),
            vat.toVariant()};
}

std::optional<QVariantList> storedDayCloseArguments(kv::db::Database &db, const QDate &day)
{
    const std::optional<DaySummary> close = dayClose(db, day);
    if (!close)
        return std::nullopt;
    const auto shop = db.firstRow(QStringLiteral(
        "SELECT (SELECT MIN(Slicensesno) FROM AppConfigure), (SELECT VatAmount FROM "
        "AccountRecord WHERE RecordDate = ?)"),
                                  {day});
    return dayCloseArguments(shop ? shop->at(0).toString() : QString(), day, *close,
                             shop ? Money::fromVariant(shop->at(1)) : Money());
}

void queueEveryStoredClose(kv::db::Database &db)
{
    QStringList keys;
    for (kv::db::RecordSet r = db.query(QStringLiteral("SELECT RecordDate FROM DayClose ORDER BY "
                                                       "RecordDate"));
         !r.eof();
         r.moveNext())
        keys << dayCloseKey(r.field(0).toDate());
    queueHeadOfficeCalls(db, kDayCloseCall, keys);
}

void registerDayCloseCalls()
{
    addQueuedCallArguments(kDayCloseCall, [](kv::db::Database &db, const QString &key) {
        return storedDayCloseArguments(db, QDate::fromString(key, Qt::ISODate));
    });
}

bool vatPercentIsZero(const QString &vatPercent)
{
    return vatPercent.trimmed().isEmpty() || vatPercent.trimmed().toDouble() == 0;
}

std::optional<ClosedDayBook> closeDayBook(kv::db::Database &db, const QDate &day,
                                          const QDate &openingDate, const QString &vatPercent,
                                          const QDateTime &at)
{
    return kv::db::retryTransientFor<std::optional<ClosedDayBook>>(
        db, [&]() -> std::optional<ClosedDayBook> {
            kv::db::Transaction tx(db);
            // Every unit of work that books meanwhile has stored what it books, or waits
            // until the close is stored and then amends it.
            lockDayCloses(db, true);
            // A closed day's figures are its close as it stands (every booking since moved it),
            // what its Show gives; else as the books hold them now, what came in since the Show
            // included.
            std::optional<DaySummary> figures = dayClose(db, day);
            if (!figures)
                figures = workOutDay(db, day, openingDate);
            if (!figures)
                return std::nullopt;
            storeDayRow(db, day, figures->previous, figures->rest, vatPercent);
            storeClose(db, day, *figures, at);
            std::set<QDate> changed {day};
            carryForward(db, day, openingDate, changed);
            queueDayCloses(db, changed);
            ClosedDayBook closed {*figures, Money::fromVariant(db.scalar(
                                                db.dialect().selectFirst(
                                                    1, QStringLiteral("VatAmount FROM "
                                                                      "AccountRecord WHERE "
                                                                      "RecordDate = ?")),
                                                {day}))};
            tx.commit();
            return closed;
        });
}

DayBooking::DayBooking(kv::db::Database &db, std::initializer_list<QDate> days,
                       kv::db::Attempt &attempt, Moves moves, DayRecords records)
    : m_db(db)
    , m_moves(moves)
    , m_records(records)
{
    std::vector<QDate> dates;
    for (const QDate &d : days)
        if (d.isValid())
            dates.push_back(d);
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    if (dates.empty()) {
        m_days.push_back({QDate()});
        lockDayCloses(db, attempt.lockAlone);
        return;
    }
    const BookingStart start
        = bookingStart(db, dates, attempt.lockAlone, moves == Moves::Records);
    if (start.opening.isValid() && dates.front() < start.opening)
        throw BookedBeforeOpening(dates.front(), start.opening);
    bool alone = start.newRow;
    for (size_t i = 0; i < dates.size(); ++i) {
        const auto [isClosed, later] = start.closedAndLater[i];
        Day d {dates[i]};
        d.state = isClosed ? (later ? DayState::ClosedBeforeLater : DayState::Closed)
                           : (later ? DayState::OpenBeforeLater : DayState::Open);
        alone |= later || (isClosed && moves == Moves::Records);
        m_settle |= d.state != DayState::Open;
        m_days.push_back(d);
    }
    // A shared lock is never raised to an alone one while other units hold it shared (they
    // would wait for each other): a unit that finds it must hold it alone only once it holds
    // it shared (a close came in meanwhile) is run again from its start, its attempt noting
    // that it takes the lock alone.
    if (alone && !start.heldAlone) {
        attempt.lockAlone = true;
        throw kv::db::RunAgain();
    }
    if (!m_settle)
        return;
    bool carries = false;
    for (Day &d : m_days) {
        carries |= d.state == DayState::OpenBeforeLater || d.state == DayState::ClosedBeforeLater;
        if (closed(d) && moves == Moves::Records)
            d.before = dayShare(db, d.date, DayPart::Records, {}, &d.vatBefore, records);
    }
    // VAT moved on a day moves the balance of every later row: the closes from there on are
    // sent with it.
    if (carries) {
        std::vector<QDate> all;
        for (const Day &d : m_days)
            all.push_back(d.date);
        m_vatBefore = vatBalances(db, all);
    }
}

void DayBooking::changesBill(std::int32_t bill)
{
    m_bills.push_back(bill);
    for (Day &d : m_days)
        if (closed(d))
            d.before += dayShare(m_db, d.date, DayPart::Bills, {bill});
}

void DayBooking::addedBill(std::int32_t bill)
{
    m_bills.push_back(bill);
}

void DayBooking::settle()
{
    if (!m_settle)
        return;
    std::set<QDate> changed;
    std::optional<QDate> opening;
    const auto openingDate = [&] {
        if (!opening)
            opening = openingDay(m_db);
        return *opening;
    };
    const bool billsAlone = m_moves == Moves::Bills;
    for (const Day &d : m_days) {
        if (d.state == DayState::OpenBeforeLater)
            restateOpenDay(m_db, d.date, openingDate());
        if (closed(d)) {
            std::optional<Money> vat;
            const DaySummary after = billsAlone
                ? dayShare(m_db, d.date, DayPart::Bills, m_bills)
                : dayShare(m_db, d.date, DayPart::Records, {}, &vat, m_records);
            // A bill stored or changed moves its day's close; the VAT the drawer took with it,
            // or VAT moved by the day's other records, is in the close's call as well.
            if (amendClose(m_db, d.date, after - d.before, billsAlone)
                || (billsAlone ? !m_bills.empty() : vat != d.vatBefore))
                changed.insert(d.date);
        }
        if (d.state == DayState::OpenBeforeLater || d.state == DayState::ClosedBeforeLater)
            carryForward(m_db, d.date, openingDate(), changed);
    }
    if (!m_vatBefore.empty()) {
        std::vector<QDate> all;
        for (const Day &d : m_days)
            all.push_back(d.date);
        const auto vatNow = vatBalances(m_db, all);
        for (const QDate &day : all)
            if (vatNow.at(day) != m_vatBefore.at(day)) {
                for (kv::db::RecordSet rs = m_db.query(
                         QStringLiteral("SELECT RecordDate FROM DayClose WHERE RecordDate >= ?"),
                         {day});
                     !rs.eof(); rs.moveNext())
                    changed.insert(rs.field(0).toDate());
                break;
            }
    }
    queueDayCloses(m_db, changed);
}

void setOpeningAmount(kv::db::Database &db, const QDate &openingDate, const Money &amount)
{
    lockDayCloses(db, true);
    const auto row = db.firstRow(
        QStringLiteral("SELECT PreviousAmount FROM AccountRecord WHERE RecordDate = ?"),
        {openingDate});
    if (!row)
        return;
    const Money moved = amount - Money::fromVariant(row->at(0));
    if (moved.isZero())
        return;
    db.exec(QStringLiteral("UPDATE AccountRecord SET PreviousAmount = ?, RestAmount = "
                           "COALESCE(RestAmount, 0) + ? WHERE RecordDate = ?"),
            {amount.toVariant(), moved.toVariant(), openingDate});
    std::set<QDate> changed;
    if (db.exec(QStringLiteral("UPDATE DayClose SET PreviousAmount = PreviousAmount + ?, "
                               "RestAmount = RestAmount + ? WHERE RecordDate = ?"),
                {moved.toVariant(), moved.toVariant(), openingDate})
        != 0)
        changed.insert(openingDate);
    carryForward(db, openingDate, openingDate, changed);
    queueDayCloses(db, changed);
}

void keepInvoiceChange(kv::db::Database &db, const InvoiceChange &change, const QDateTime &at)
{
    if (!change.bookDay.isValid() || change.bookDay == change.invoiceDate)
        return;
    if (change.total.isZero() && change.discount.isZero() && change.pieces == 0)
        return;
    // A condition invoice's totals count in no day's sales; its pieces do.
    const bool condition
        = db.scalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM CustomerAccount "
                                   "WHERE SBillno = ? AND CardName = ?) THEN 1 ELSE 0 END"),
                    {change.invoiceNo, kPreCondition})
              .toInt()
        == 1;
    db.exec(QStringLiteral("INSERT INTO InvoiceChange (book_date, invoice_no, invoice_date, "
                           "TotalAmount, TotalDiscount, invoice_qnty, changed_at) VALUES (?, ?, "
                           "?, ?, ?, ?, ?)"),
            {change.bookDay, change.invoiceNo, change.invoiceDate,
             (condition ? Money() : change.total).toVariant(),
             (condition ? Money() : change.discount).toVariant(),
             QVariant::fromValue(qint64(change.pieces)), at});
}

} // namespace kv::core
