// Closing a day and booking on one: the lock between them, the closes, the day book's rest
// carried from day to day, and the head office's copy of the closes.

#include "dayclose.h"

#include "daybook.h"
#include "daysummary_internal.h"
#include "headofficequeue.h"
#include "paymentkind.h"

#include "platform/db/retry.h"
#include "platform/db/worklocks.h"

#include <algorithm>
#include <set>

namespace kv::core {

namespace {

using kv::Money;
using kv::db::Statement;

// The name of the lock between the days' closes and the units that book on a day.
const QString kDayCloseLock = QStringLiteral("kelvora day close");

// The day close's lock held alone until the transaction ends, as a close and a change of the
// opening amount hold it: every unit of work booking on a day meanwhile has stored what it books
// or waits until this one ends. On the embedded database the write transaction holds the file:
// nothing to take.
void lockDayClosesAlone(kv::db::Database &db)
{
    kv::db::lockNameForWork(db, kDayCloseLock);
}

QStringList closeColumnNames()
{
    QStringList names;
    for (const CloseColumn &column : closeColumns())
        names << QLatin1String(column.name);
    return names;
}

// The day's close takes the figures: written over the one stored (its time kept when `at` is
// none, as for an amendment), or added.
void storeClose(kv::db::Database &db, const QDate &day, const DaySummary &c,
                const std::optional<QDateTime> &at)
{
    QStringList sets;
    for (const QString &column : closeColumnNames())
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
    columns << closeColumnNames() << QStringLiteral("closed_at");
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

// The day book's rows from `first` on, in date order, with their closes' rests, as the rest is
// carried over them (and the day book's first day with each): read into `book` and
// `closeRests`, and each row's VAT balance into `vats` where given. The first day, none
// without a row.
QDate readBook(kv::db::Database &db, const QDate &first, std::vector<BookRow> &book,
               std::map<QDate, Money> &closeRests, std::map<QDate, std::optional<Money>> *vats)
{
    // The rows and the closes read apart, in one round trip: each a look along its own index,
    // which a server plans and runs in less than the one joined to the other.
    const std::vector<kv::db::StatementOutcome> read = db.together(
        {{QStringLiteral("SELECT RecordDate, PreviousAmount, RestAmount, VatAmount, (%1) FROM "
                         "AccountRecord WHERE RecordDate >= ? ORDER BY RecordDate")
              .arg(QLatin1String(kFirstBookDay)),
          {first}},
         {QStringLiteral("SELECT RecordDate, RestAmount FROM DayClose WHERE RecordDate >= ?"),
          {first}}});
    book.clear();
    closeRests.clear();
    for (const QVariantList &r : read.at(0).rows) {
        const QDate day = r.at(0).toDate();
        book.push_back({day, Money::fromVariant(r.at(1)), Money::fromVariant(r.at(2))});
        if (vats)
            (*vats)[day] = Money::fromVariant(r.at(3));
    }
    // the closes of the days the book has
    std::map<QDate, Money> closes;
    for (const QVariantList &r : read.at(1).rows)
        closes[r.at(0).toDate()] = Money::fromVariant(r.at(1));
    for (const BookRow &r : book)
        if (const auto close = closes.find(r.day); close != closes.end())
            closeRests[r.day] = close->second;
    return read.at(0).rows.empty() ? QDate() : read.at(0).rows.front().at(4).toDate();
}

// The rest of `day` (as `book` holds it) carried into the days after it: each later row's
// Previous Amount follows the rest of the row before it, and its Rest moves by as much (what
// the day itself moved stays); a closed day's close follows its row. Stops at the first row
// whose Previous Amount already follows. `book` takes the rows as they become, and `writes` the
// statements that store them: the rows that move by one amount (every later day, where each
// followed the one before it) in one statement a table. The days whose close it changed go into
// `changed`.
void carryForward(std::vector<BookRow> &book, std::map<QDate, Money> &closeRests,
                  const QDate &day, const QDate &openingDate, std::vector<Statement> &writes,
                  std::set<QDate> &changed)
{
    struct Moved
    {
        QDate day;
        Money by;
    };
    std::vector<Moved> moved;
    for (BookRow &r : book) {
        if (r.day <= day)
            continue;
        const Money previous = previousFrom(book, r.day, r.previous, openingDate);
        if (previous == r.previous)
            break;
        const Money by = previous - r.previous;
        r.previous = previous;
        r.rest += by;
        if (const auto close = closeRests.find(r.day); close != closeRests.end())
            close->second = r.rest;
        moved.push_back({r.day, by});
    }
    for (size_t i = 0, j = 0; i < moved.size(); i = j) {
        bool closes = false;
        for (j = i; j < moved.size() && moved[j].by == moved[i].by; ++j)
            if (closeRests.count(moved[j].day)) {
                closes = true;
                changed.insert(moved[j].day);
            }
        const QDate first = moved[i].day, last = moved[j - 1].day;
        const QVariant by = moved[i].by.toVariant();
        writes.push_back({QStringLiteral("UPDATE AccountRecord SET PreviousAmount = "
                                         "COALESCE(PreviousAmount, 0) + ?, RestAmount = "
                                         "COALESCE(RestAmount, 0) + ? WHERE RecordDate BETWEEN ? "
                                         "AND ?"),
                          {by, by, first, last}});
        // The closes take both columns from one look at their rows (a server runs it in half
        // the time of a look for each).
        if (closes)
            writes.push_back(
                {QStringLiteral("UPDATE DayClose SET (PreviousAmount, RestAmount) = "
                                "(SELECT a.PreviousAmount, a.RestAmount FROM "
                                "AccountRecord a WHERE a.RecordDate = "
                                "DayClose.RecordDate) WHERE RecordDate BETWEEN ? AND ?"),
                 {first, last}});
    }
}

// The same for a unit that holds the lock alone and has written the day's row: the rows read
// and the carry written.
void carryForward(kv::db::Database &db, const QDate &day, const QDate &openingDate,
                  std::set<QDate> &changed)
{
    std::vector<BookRow> book;
    std::map<QDate, Money> closeRests;
    readBook(db, day, book, closeRests, nullptr);
    std::vector<Statement> writes;
    carryForward(book, closeRests, day, openingDate, writes, changed);
    db.together(writes);
}

// The statement that moves a close by `moved`, column by column.
Statement closeMoved(const QDate &day, const DaySummary &moved)
{
    static const QString sql = [] {
        QStringList sets;
        for (const QString &column : closeColumnNames())
            sets << QStringLiteral("%1 = %1 + ?").arg(column);
        return QStringLiteral("UPDATE DayClose SET %1 WHERE RecordDate = ?")
            .arg(sets.join(QStringLiteral(", ")));
    }();
    QVariantList values = closeValues(moved);
    values << day;
    return {sql, values};
}

// What a unit booking on the days finds as it starts, in the lock's round trip: the shop's
// opening date, each day's state and whether it has its day-book row, and whether one of the
// days has no row yet while an earlier day has one (the unit may add the row, which starts from
// the earlier day's balances).
struct BookingStart
{
    QDate opening;
    std::vector<std::pair<DayState, bool>> days; // each day's state, and whether it has its row
    bool newRow = false;
    bool heldAlone = false; // taken so, or the whole file is held
};
// The day close's lock taken, and what the unit asks as it starts read once it is held, in one
// round trip. Unless the attempt holds it alone, it is held alone where what the unit finds as
// it asks for it needs that (a day with later days, a day's first row, a closed day's records
// read as sums before and after: `sums`), shared elsewhere; what it then reads is checked
// again.
BookingStart bookingStart(kv::db::Database &db, const std::vector<QDate> &days, bool alone,
                          bool sums)
{
    QStringList flags, aloneWhen;
    QVariantList values, whenValues;
    const QString later
        = QStringLiteral("EXISTS (SELECT 1 FROM AccountRecord WHERE RecordDate > ?)");
    const QString closed = QStringLiteral("EXISTS (SELECT 1 FROM DayClose WHERE RecordDate = ?)");
    const QString own = QStringLiteral("EXISTS (SELECT 1 FROM AccountRecord WHERE RecordDate = ?)");
    const QString earlier
        = QStringLiteral("EXISTS (SELECT 1 FROM AccountRecord WHERE RecordDate < ?)");
    const auto flag = [](const QString &condition) {
        return QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(condition);
    };
    for (const QDate &d : days) {
        flags << flag(closed) << flag(later) << flag(own) << flag(earlier);
        values << d << d << d << d;
        aloneWhen << later << QStringLiteral("(NOT %1 AND %2)").arg(own, earlier);
        whenValues << d << d << d;
        if (sums) {
            aloneWhen << closed;
            whenValues << d;
        }
    }
    const Statement read {QStringLiteral("SELECT (SELECT MIN(OpeningDate) FROM AppConfigure), %1")
                              .arg(flags.join(QStringLiteral(", "))),
                          values};
    const kv::db::LockedRun locked = kv::db::lockNameForWorkThenRun(
        db, kDayCloseLock, alone,
        QLatin1Char('(') + aloneWhen.join(QStringLiteral(" OR ")) + QLatin1Char(')'),
        whenValues, {read});
    BookingStart start;
    start.heldAlone = locked.alone;
    const std::vector<QVariantList> &rows = locked.outcomes.at(0).rows;
    const std::optional<QVariantList> row
        = rows.empty() ? std::nullopt : std::optional(rows.front());
    const auto yes = [&](int column) { return row && row->at(column).toInt() == 1; };
    for (size_t i = 0; i < days.size(); ++i) {
        const int at = 1 + 4 * int(i);
        const bool isClosed = yes(at), hasLater = yes(at + 1), hasRow = yes(at + 2);
        start.days.emplace_back(
            isClosed ? (hasLater ? DayState::ClosedBeforeLater : DayState::Closed)
                     : (hasLater ? DayState::OpenBeforeLater : DayState::Open),
            hasRow);
        // A day without its row while an earlier day has one: the unit may add the row.
        start.newRow |= !hasRow && yes(at + 3);
    }
    if (row)
        start.opening = row->at(0).toDate();
    return start;
}

// A day's close as the head office's queue keeps it: its date.
QString dayCloseKey(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

// The head office is sent the closes of `days` as they stand when the call goes, kept in the
// unit's transaction: never lost, nor sent for a change rolled back. The statement that keeps
// them, none without a day.
std::optional<Statement> dayClosesKept(const std::set<QDate> &days)
{
    if (days.empty())
        return std::nullopt;
    QStringList keys;
    for (const QDate &d : days)
        keys << dayCloseKey(d);
    return headOfficeCallsKept(kDayCloseCall, keys);
}
void queueDayCloses(kv::db::Database &db, const std::set<QDate> &days)
{
    if (const std::optional<Statement> keep = dayClosesKept(days)) {
        db.exec(keep->sql, keep->values);
        sendQueuedCallsMeanwhile();
    }
}

// The VAT balance of the day's day-book row (of the row it would start with, without one).
std::optional<Money> vatBalance(kv::db::Database &db, const QDate &day)
{
    const auto row = db.firstRow(
        QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"), {day});
    return row ? std::optional(Money::fromVariant(row->at(0))) : vatBalanceOn(db, day);
}

bool carries(DayState state)
{
    return state == DayState::OpenBeforeLater || state == DayState::ClosedBeforeLater;
}

bool isClosed(DayState state)
{
    return state == DayState::Closed || state == DayState::ClosedBeforeLater;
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
            lockDayClosesAlone(db);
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

BookedBeforeOpening::BookedBeforeOpening(const QDate &day, const QDate &opening)
    : std::runtime_error(QStringLiteral("Nothing can be booked on %1: the shop's books begin on "
                                        "its opening date, %2.")
                             .arg(day.toString(QStringLiteral("dd/MM/yyyy")),
                                  opening.toString(QStringLiteral("dd/MM/yyyy")))
                             .toStdString())
{
}

DayBooking::DayBooking(kv::db::Database &db, std::initializer_list<QDate> days,
                       kv::db::Attempt &attempt, DayPart part, DayRecords records)
    : m_db(db)
    , m_part(part)
    , m_records(records)
    , m_told(part == DayPart::Records && records != DayRecords::All
             && (unsigned(records) & ~unsigned(kToldRecords)) == 0)
{
    std::vector<QDate> dates;
    for (const QDate &d : days)
        if (d.isValid())
            dates.push_back(d);
    std::sort(dates.begin(), dates.end());
    dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
    if (dates.empty()) {
        m_days.push_back({QDate()});
        kv::db::lockNameForWorkThenRun(db, kDayCloseLock, attempt.lockAlone, {}, {}, {});
        return;
    }
    const bool sums = !knowsItsShare();
    const BookingStart start = bookingStart(db, dates, attempt.lockAlone, sums);
    if (start.opening.isValid() && dates.front() < start.opening)
        throw BookedBeforeOpening(dates.front(), start.opening);
    bool alone = start.newRow;
    for (size_t i = 0; i < dates.size(); ++i) {
        Day d {dates[i], start.days[i].first, start.days[i].second};
        alone |= carries(d.state) || (isClosed(d.state) && sums);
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
    // The day book from the first day on, where a day's rest is carried into later days.
    std::map<QDate, std::optional<Money>> vats;
    if (std::any_of(m_days.begin(), m_days.end(), [](const Day &d) { return carries(d.state); }))
        m_firstBookDay = readBook(db, m_days.front().date, m_book, m_closeRests, &vats);
    if (!sums)
        return;
    // What the unit's records are before its writes, and its rows' VAT balances where the unit
    // moves them unseen: VAT moved on a day moves the balance of every later row, and the
    // closes from there on are sent with it.
    for (Day &d : m_days) {
        if (isClosed(d.state))
            d.before = dayShare(db, d.date, DayPart::Records, {}, &d.vatBefore, records);
        else if (carries(d.state))
            d.vatBefore = vats.count(d.date) ? vats[d.date] : vatBalance(db, d.date);
    }
}

DayBooking::~DayBooking()
{
    // A transaction committed past its booking (the closes not amended): said in a build with
    // debug checks. One left unfinished (refused, failed) ends without it.
    Q_ASSERT_X(m_committed || m_db.inTransaction(), "DayBooking",
               "a unit of work that books on a day commits through its DayBooking");
}

DayBooking::Day *DayBooking::dayOf(const QDate &date)
{
    for (Day &d : m_days)
        if (d.date == date)
            return &d;
    return nullptr;
}

void DayBooking::changesBill(std::int32_t bill)
{
    m_bills.push_back(bill);
    for (Day &d : m_days)
        if (isClosed(d.state))
            d.before += dayShare(m_db, d.date, DayPart::Bills, {bill});
}

void DayBooking::addedBill(std::int32_t bill)
{
    m_bills.push_back(bill);
}

void DayBooking::stored(DayRecords kind, const Money &amount)
{
    if (!m_told || !(kind & m_records) || !(kind & kToldRecords))
        throw std::logic_error("a unit of work tells only records of the told kinds it names");
    m_days.front().told += toldShare(kind, amount);
}

DayBooking::Day *DayBooking::keeps(const QDate &day)
{
    Day *d = dayOf(day);
    if (!d)
        return nullptr;
    // A unit whose share is read as sums reads the row's VAT with them: its moves are written
    // at once. So is a day's first row, with the balances of the row before it.
    if (!knowsItsShare() || !d->hasRow) {
        d->hasRow = true;
        return nullptr;
    }
    return d;
}

void DayBooking::addVat(const Money &vat, const QDate &day)
{
    if (Day *d = dayOf(day))
        d->vatMoved += vat;
    if (Day *d = keeps(day))
        d->vatKept += vat;
    else
        addVatToDayBook(m_db, vat, day);
}

void DayBooking::deduct(const QDate &day, const QString &accountType, const Money &amount)
{
    const bool vat = accountType == kVatAccount;
    if (Day *d = dayOf(day); d && vat)
        d->vatMoved -= amount;
    if (Day *d = keeps(day))
        (vat ? d->vatKept : d->restKept) -= amount;
    else
        deductFromDayBook(m_db, day, accountType, amount);
}

void DayBooking::commit(kv::db::Transaction &tx)
{
    settle();
    m_committed = true;
    tx.commit();
}

void DayBooking::settle()
{
    std::vector<Statement> writes;
    std::set<QDate> changed;
    // The day book's first day as the lock was taken, unless the unit added a row before it.
    std::optional<QDate> openingDate;
    const auto opening = [&] {
        if (!openingDate)
            openingDate = m_firstBookDay.isValid() && m_firstBookDay <= m_days.front().date
                ? openingDay(m_firstBookDay)
                : openingDay(m_db);
        return *openingDate;
    };
    const auto bookRow = [&](const QDate &day) -> BookRow * {
        const auto at = std::lower_bound(m_book.begin(), m_book.end(), day,
                                         [](const BookRow &r, const QDate &d) { return r.day < d; });
        return at != m_book.end() && at->day == day ? &*at : nullptr;
    };
    // A day that had no row as the unit began may have one now, which the carry starts from.
    if (std::any_of(m_days.begin(), m_days.end(), [](const Day &d) { return carries(d.state); })
        && std::any_of(m_days.begin(), m_days.end(),
                       [&](const Day &d) { return !bookRow(d.date); }))
        m_firstBookDay = readBook(m_db, m_days.front().date, m_book, m_closeRests, nullptr);
    for (Day &d : m_days) {
        // Whether the unit moved the day's VAT balance: through the booking, and where it moves
        // the balance unseen as well (its share read as sums), what the row holds now against
        // before.
        bool vatMoved = !d.vatMoved.isZero();
        // The day's row moves by what the unit kept of its moves, and a closed day's by what a
        // unit that moves bills moved of it.
        Money rest = d.restKept;
        DaySummary moved;
        if (d.state == DayState::OpenBeforeLater) {
            // Its rest as its records give it now, with everything the unit wrote before.
            if (!rest.isZero())
                writes.push_back(dayRowMove(d.date, QString(), rest));
            if (!d.vatKept.isZero())
                writes.push_back(dayRowMove(d.date, kVatAccount, d.vatKept));
            m_db.together(writes);
            writes.clear();
            if (!knowsItsShare())
                vatMoved |= vatBalance(m_db, d.date) != d.vatBefore;
            const auto row = m_db.firstRow(
                QStringLiteral("SELECT PreviousAmount, RestAmount FROM AccountRecord WHERE "
                               "RecordDate = ?"),
                {d.date});
            if (row) {
                BookRow now {d.date, Money::fromVariant(row->at(0)), Money::fromVariant(row->at(1))};
                const std::optional<DaySummary> figures = workOutDay(m_db, d.date, opening());
                if (figures && (figures->previous != now.previous || figures->rest != now.rest)) {
                    now.previous = figures->previous;
                    now.rest = figures->rest;
                    writes.push_back({QStringLiteral("UPDATE AccountRecord SET PreviousAmount = "
                                                     "?, RestAmount = ? WHERE RecordDate = ?"),
                                      {now.previous.toVariant(), now.rest.toVariant(), d.date}});
                }
                if (BookRow *kept = bookRow(d.date))
                    *kept = now;
                else
                    m_book.insert(std::lower_bound(m_book.begin(), m_book.end(), d.date,
                                                   [](const BookRow &r, const QDate &day) {
                                                       return r.day < day;
                                                   }),
                                  now);
            }
        } else {
            if (isClosed(d.state)) {
                if (m_part == DayPart::Bills) {
                    moved = dayShare(m_db, d.date, DayPart::Bills, m_bills) - d.before;
                    rest += moved.rest;
                } else if (m_told) {
                    moved = d.told;
                } else {
                    std::optional<Money> vat;
                    moved = dayShare(m_db, d.date, DayPart::Records, {}, &vat, m_records)
                        - d.before;
                    vatMoved |= vat != d.vatBefore;
                }
            }
            // The row first, then its close (the lock order). A unit whose share is read from
            // what it stored adds what it moved (units on the day side by side add up whatever
            // their order); one that holds the day alone sets the row from the close. The VAT
            // moves every later row's balance as well: with none, the day's row is moved once.
            if (!d.vatKept.isZero() && !rest.isZero() && !carries(d.state)) {
                writes.push_back({QStringLiteral("UPDATE AccountRecord SET VatAmount = "
                                                 "COALESCE(VatAmount, 0) + ?, RestAmount = "
                                                 "COALESCE(RestAmount, 0) + ? WHERE RecordDate = ?"),
                                  {d.vatKept.toVariant(), rest.toVariant(), d.date}});
            } else {
                if (!rest.isZero())
                    writes.push_back(dayRowMove(d.date, QString(), rest));
                if (!d.vatKept.isZero())
                    writes.push_back(dayRowMove(d.date, kVatAccount, d.vatKept));
            }
            BookRow *row = bookRow(d.date);
            if (row)
                row->rest += rest;
            if (moved != DaySummary()) {
                const auto close = m_closeRests.find(d.date);
                if (!knowsItsShare()) {
                    writes.push_back({QStringLiteral("UPDATE AccountRecord SET RestAmount = "
                                                     "(SELECT c.RestAmount FROM DayClose c WHERE "
                                                     "c.RecordDate = ?) + ? WHERE RecordDate = ?"),
                                      {d.date, moved.rest.toVariant(), d.date}});
                    if (row && close != m_closeRests.end())
                        row->rest = close->second + moved.rest;
                }
                writes.push_back(closeMoved(d.date, moved));
                if (close != m_closeRests.end())
                    close->second += moved.rest;
                changed.insert(d.date);
            }
            // A bill stored or changed moves its day's close; the VAT the drawer took with it,
            // or moved by the day's other records, is in the close's call as well.
            if (isClosed(d.state) && (vatMoved || (m_part == DayPart::Bills && !m_bills.empty())))
                changed.insert(d.date);
        }
        if (carries(d.state) && bookRow(d.date)) {
            carryForward(m_book, m_closeRests, d.date, opening(), writes, changed);
            // VAT moved on a day moves the balance of every later row.
            if (vatMoved)
                for (auto later = m_closeRests.upper_bound(d.date); later != m_closeRests.end();
                     ++later)
                    changed.insert(later->first);
        }
    }
    const std::optional<Statement> keep = dayClosesKept(changed);
    if (keep)
        writes.push_back(*keep);
    m_db.together(writes);
    if (keep)
        sendQueuedCallsMeanwhile();
}

void setOpeningAmount(kv::db::Database &db, const QDate &openingDate, const Money &amount)
{
    lockDayClosesAlone(db);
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
