/*
 * Checks and stores salary advances and penalties, and answers the look-ups that come before them.
 * Both kinds run through the same functions: words() supplies the table, column and message words,
 * and branches on the kind add what only an advance needs, namely a posting with Status 1, enough
 * cash and a day-book booking. saveMoneyEntry() runs the checks and the insert in one transaction
 * and returns the head-office call for the caller to send. Expected refusals come back as a Notice
 * naming the box to correct.
 */
#include "moneyentry_rules.h"

#include "core/daybook.h"
#include "core/dayclose.h"
#include "core/zunik.h"

#include "platform/db/retry.h"
#include "platform/money.h"

using kv::core::HeadOfficeCall;
using kv::ui::Icon;
using kv::ui::Notice;

namespace kv::payroll {

namespace {

// The balance that limits an advance and the account the advance is deducted from have to be the
// same one, so both use this name.
const QString kCashAccount = QStringLiteral("C.D Acc");

// Table and column names cannot be bound as parameters, so they are put into the SQL text from
// these fixed words. Values from the window go in through placeholders.
struct Words
{
    const char *table, *amount, *month, *reason, *date, *time, *procedure, *noun, *heading;
};

const Words &words(EntryKind kind)
{
    static const Words advance {"EmployeeAdvance", "AdvanceAmount", "AdvanceMonth",
                                "AdvanceReason",   "AdvanceDate",   "AdvanceTime",
                                "EmpAdvance",      "advance",       "Advance"};
    static const Words penalty {"EmployeePenalty", "PenaltyAmount", "PenaltyMonth",
                                "PenaltyReason",   "PenaltyDate",   "PenaltyTime",
                                "EmpPenalty",      "penalty",       "Penalty"};
    return kind == EntryKind::Advance ? advance : penalty;
}

QString w(const char *s)
{
    return QString::fromLatin1(s);
}

// The last value names the box to go to; the window also compares it with "txtseid" to trim that
// box, so the name has to match there.
Notice idRefusal(const char *text, Icon icon)
{
    return {QLatin1String(text), QStringLiteral("ID Number"), icon, QStringLiteral("txtseid")};
}

// Returns the first failed check, or nothing when the entry may be stored. For an advance it is
// called after the booking has been set up, inside the same transaction, so the balance is read
// there.
std::optional<Notice> checkEntry(kv::db::Database &db, EntryKind kind, const MoneyEntry &e)
{
    const Words &k = words(kind);
    const QString heading = w(k.heading);
    if (e.code.trimmed().isEmpty())
        return idRefusal("Please insert a employee id number.", Icon::Critical);
    // The name is there only after a successful look-up, so this stops a code that was typed but
    // never looked up.
    if (e.shownName.trimmed().isEmpty())
        return idRefusal("Please insert a valid employee id number.", Icon::Exclamation);
    if (e.month.isEmpty())
        return Notice {QStringLiteral("Please select a %1 month.").arg(w(k.noun)),
                       heading + QStringLiteral(" Month"), Icon::Information,
                       QStringLiteral("salarymonth")};
    const QString amountTitle = heading + QStringLiteral(" Amount");
    const QString amountBox = QStringLiteral("txtpenalty");
    if (e.amount.isEmpty())
        return Notice {QStringLiteral("Please isnert a %1 amount.").arg(w(k.noun)), amountTitle,
                       Icon::Information, amountBox};
    // A lone point cannot be stored as a number: the penalty asks for an amount as if empty.
    const auto amount = e.amount == QStringLiteral(".") ? std::nullopt : kv::Money::parse(e.amount);
    if (kind == EntryKind::Penalty && !amount)
        return Notice {QStringLiteral("Please isnert a penalty amount."), amountTitle,
                       Icon::Information, amountBox};
    if (kind == EntryKind::Advance) {
        if (!amount || amount->units() <= 0)
            return Notice {QStringLiteral("Please enter valid advance amount.     "),
                           amountTitle, Icon::Exclamation, amountBox};
        const kv::Money cash = kv::core::currentBalance(db, kCashAccount);
        // An advance may use up the cash exactly: with 1000.00 in hand, 1000.00 passes and 1000.01
        // is refused.
        if (cash < *amount)
            return Notice {QStringLiteral("Advance amount may not be greater than : ") +
                               cash.toPlainString(),
                           amountTitle, Icon::Exclamation, amountBox};
    }
    if (e.reason.trimmed().isEmpty())
        return Notice {QStringLiteral("Please insert a %1 reason.").arg(w(k.noun)),
                       heading + QStringLiteral(" Reason"), Icon::Information,
                       QStringLiteral("txtpanalty_reason")};
    return std::nullopt;
}

} // namespace

const QStringList &monthNames()
{
    // These spellings are data: the chosen name is stored with each entry and monthTotal()
    // searches for it letter by letter, so a changed name would no longer match rows already
    // stored.
    static const QStringList names {"January", "February", "March",     "April",
                                    "May",     "June",     "July",      "Auguest",
                                    "September", "October", "November", "December"};
    return names;
}

QStringList monthsUpTo(const QDate &date)
{
    // A date in March gives the first three names. Cutting only the end keeps each name's
    // position, so index plus one is still the month number; an invalid date has month 0 and gives
    // an empty list.
    return monthNames().mid(0, date.month());
}

std::optional<Notice> checkMonthChoice(EntryKind kind, int month, const QDate &date)
{
    if (month == date.month())
        return std::nullopt;
    return Notice {QStringLiteral("Your selected %1 month is not accurate.")
                       .arg(kind == EntryKind::Advance ? QStringLiteral("advance")
                                                       : QStringLiteral("panalty")),
                   {}, Icon::Exclamation, QStringLiteral("salarymonth")};
}

QString monthTotal(kv::db::Database &db, EntryKind kind, const QString &code, int month,
                   const QDate &date)
{
    const Words &k = words(kind);
    // The month has to be 1 to 12, as it also picks the name below. For month 2 of 2024 the range
    // is 1 to 29 February, and a row counts only when both its month name and its date match.
    const QDate first(date.year(), month, 1);
    const QDate last(date.year(), month, first.daysInMonth());
    kv::Money total;
    for (kv::db::RecordSet r
         = db.query(QStringLiteral("SELECT %1 FROM %2 WHERE emp_code = ? AND %3 = ? AND %4 "
                                   "BETWEEN ? AND ?")
                        .arg(w(k.amount), w(k.table), w(k.month), w(k.date)),
                    {code, monthNames().at(month - 1), first, last});
         !r.eof();
         r.moveNext()) {
        total += kv::Money::fromVariant(r.field(0));
    }
    // Rounding is done once on the sum, not row by row, and two decimals are always written:
    // 1500.5 becomes "1500.50".
    return QString::number(total.roundCents().toDouble(), 'f', 2);
}

std::variant<Notice, Payee> lookUpPayee(kv::db::Database &db, EntryKind kind,
                                        const QString &typed, const QString &shopInitial)
{
    const QString code = kv::core::expandEmployeeCode(typed, shopInitial);
    QString sql = QStringLiteral(
        "SELECT EmployeeInfo.emp_name, Emp_Promotion.designation, Emp_Promotion.work_on FROM "
        "EmployeeInfo INNER JOIN Emp_Promotion ON EmployeeInfo.emp_code = Emp_Promotion.emp_code "
        "WHERE EmployeeInfo.emp_code = ?");
    QVariantList values {code};
    // The extra condition and its value are added together, because the placeholders are filled in
    // order.
    if (kind == EntryKind::Advance) {
        sql += QStringLiteral(" AND Emp_Promotion.Status = ?");
        values << QStringLiteral("1");
    }
    const auto r = db.query(sql, values);
    // The code looked for is named: a short code was completed with the shop initial, which
    // may not be the prefix the head office gave the shop's employees.
    if (r.eof())
        return Notice {QStringLiteral("There is no record match with your inserted ID.\n\n"
                                      "Employee code looked for: %1")
                           .arg(code),
                       {}, Icon::Information, QStringLiteral("txtseid")};
    // Only the first row is read and the query sets no order, so with several matching postings
    // the database decides which one is shown.
    return Payee {code.toUpper(), r.field(0).toString(), r.field(1).toString(),
                  r.field(2).toString()};
}

std::variant<Notice, HeadOfficeCall> saveMoneyEntry(kv::db::Database &db, EntryKind kind,
                                                    const MoneyEntry &entry, const QDateTime &now)
{
    const Words &k = words(kind);
    // Cut to whole seconds, 14:05:09.730 becomes 14:05:09, and the row and the head-office call
    // carry the same time. It comes from the clock while the date comes from the entry, so a
    // back-dated entry has its own date with the present time.
    const QTime time(now.time().hour(), now.time().minute(), now.time().second());
    // The transaction, the booking and the checks are all made inside the lambda, so each run
    // starts afresh and reads the cash again instead of relying on an earlier attempt.
    return kv::db::retryTransientFor<std::variant<Notice, HeadOfficeCall>>(
        db, [&](kv::db::Attempt &attempt) -> std::variant<Notice, HeadOfficeCall> {
            kv::db::Transaction tx(db);
            // An advance is booked on its date.
            std::optional<kv::core::DayBooking> booking;
            if (kind == EntryKind::Advance)
                booking.emplace(db, entry.date, attempt, kv::core::DayRecords::Advances);
            // Leaves before the insert, the deduction and the commit, so a refused entry stores no
            // row.
            if (const auto refusal = checkEntry(db, kind, entry))
                return *refusal;
            // The parse can be dereferenced because checkEntry() has already refused an empty box,
            // a lone point and text that is no number, for both kinds.
            const kv::Money amount = *kv::Money::parse(entry.amount);
            const QDate &date = entry.date;
            db.exec(QStringLiteral("INSERT INTO %1 (emp_code, %2, %3, %4, %5, %6) VALUES (?, ?, "
                                   "?, ?, ?, ?)")
                        .arg(w(k.table), w(k.amount), w(k.month), w(k.reason), w(k.date),
                             w(k.time)),
                    {entry.code, amount.toVariant(), entry.month, entry.reason, date, time});
            // The advance's row and its deduction from the cash have to stand or fall together, so
            // the booking is given the transaction to commit. A penalty has no booking and commits
            // directly.
            if (booking) {
                booking->stored(kv::core::DayRecords::Advances, amount);
                booking->deduct(date, kCashAccount, amount);
                booking->commit(tx);
            } else {
                tx.commit();
            }
            // Built after the commit, so the caller only ever gets a call for an entry that is
            // stored.
            return HeadOfficeCall {w(k.procedure),
                                   {entry.code, amount.toDouble(), entry.month, entry.reason,
                                    date, time}};
        });
}

} // namespace kv::payroll
