/*
 * Keeps the employees' attendance: who has arrived, who has left and who is absent on a date. An
 * open row, one whose AttendanceStatus is true, means the employee is in; an arrival inserts such
 * a row and a departure closes it. A card goes through checkCardCode, then a look-up that names
 * the employee, then a record step that writes; the by-hand lists are saved in one go through
 * saveBottomUp. The writing functions hand back head-office calls for the rows they changed, after
 * their transaction has committed, and leave the sending to the caller.
 */
#include "attendance_rules.h"

#include "platform/db/retry.h"
#include "platform/outsidewords.h"

#include <QStringList>

#include <functional>

using kv::core::HeadOfficeCall;
using kv::ui::Icon;
using kv::ui::Notice;

namespace kv::payroll {

namespace {

// The remark of by-hand arrivals and departures, stored in the row and repeated in the head-office
// call.
const QString kNone = QStringLiteral("None");

// Drops the milliseconds: 14:05:09.731 becomes 14:05:09. Card arrivals are kept at this precision.
QTime toSecond(const QTime &t)
{
    return QTime(t.hour(), t.minute(), t.second());
}

// Drops the seconds too: 14:05:09 becomes 14:05:00. Departures and by-hand arrivals use it.
QTime toMinute(const QTime &t)
{
    return QTime(t.hour(), t.minute());
}

// The values go by position: code, time, remark, date, then "Arrive" or "Leave". Callers pass the
// same time and remark they stored, so the call and the row agree.
HeadOfficeCall attendanceCall(const QString &code, const QTime &time, const QString &remark,
                              const QDate &date, const char *what)
{
    return {QStringLiteral("EmpAttendance"),
            {code, time, remark, date, QLatin1String(what)}};
}

// Rows still open on the date for the code.
bool hasOpenRow(kv::db::Database &db, const QString &code, const QDate &date)
{
    // An open row of another date does not count, and neither does a closed one, so an employee
    // who has left can arrive again on the same date.
    return !db.query(QStringLiteral("SELECT AttendanceStatus FROM EmployeeAttendance WHERE "
                                    "emp_code = ? AND AttendanceDate = ? AND AttendanceStatus = ?"),
                     {code, date, true})
                .eof();
}

// Holds the employee while his arrival is decided: two arrivals of one employee (a card
// tapped while a by-hand save runs) wait for each other, and the later one finds him in.
void lockEmployee(kv::db::Database &db, const QString &code)
{
    // Run for its lock, not its result. It belongs inside the transaction and before hasOpenRow:
    // checked the other way round, two arrivals could both find no open row and both insert one.
    db.query(db.dialect().selectForUpdate(
                 QStringLiteral("emp_code FROM EmployeeInfo WHERE emp_code = ?")),
             {code});
}

void insertArrival(kv::db::Database &db, const QString &code, const QTime &time,
                   const QString &remark, const QDate &date)
{
    // Status true is what makes the row open; LeaveTime and LeaveRemarks are left for
    // closeOpenRows to fill.
    db.exec(QStringLiteral("INSERT INTO EmployeeAttendance (emp_code, AttendanceStatus, "
                           "ArrivedTime, AttendanceRemarks, AttendanceDate) VALUES (?, ?, ?, ?, ?)"),
            {code, true, time, remark, date});
}

// Closes the open rows of the date; how many were closed.
int closeOpenRows(kv::db::Database &db, const QString &code, const QDate &date, const QTime &time,
                  const QString &remark)
{
    // The first three values are written and the last three choose the rows. Because a closed row
    // no longer matches, a second departure changes nothing, returns 0 and leaves the first leave
    // time as it was.
    return db.exec(QStringLiteral("UPDATE EmployeeAttendance SET LeaveTime = ?, LeaveRemarks = ?, "
                                  "AttendanceStatus = ? WHERE emp_code = ? AND AttendanceDate = ? "
                                  "AND AttendanceStatus = ?"),
                   {time, remark, false, code, date, true});
}

// Reads by position, so a query passed here must select name, designation and work_on in that
// order, and must stand on a row: both callers test eof first.
Employee employeeFrom(const QString &code, const kv::db::RecordSet &r)
{
    return {code, r.field(0).toString(), r.field(1).toString(), r.field(2).toString()};
}

} // namespace

// Returns a notice for a code that is refused, nothing for one that may go on. The chain prefix
// and the separate message for an empty entry apply only when lookUpStep is set. With chain "AB",
// AB0012 passes and XY0012 is refused at look-up but passes without it. The length is taken
// untrimmed, so blanks count towards the six characters. An empty chain matches every prefix,
// leaving the length as the one test.
std::optional<Notice> checkCardCode(const QString &typed, const QString &chain, bool lookUpStep)
{
    if (lookUpStep && typed.trimmed().isEmpty())
        return Notice {QStringLiteral("Please inset a Employee ID number.   "),
                       QStringLiteral("Employee ID"), Icon::Information,
                       QStringLiteral("txtemp_id")};
    // The code read and what a card's code must be are named: a shop whose chain code is not
    // its employees' prefix would otherwise see every card refused without a reason.
    if (typed.size() != 6 || (lookUpStep && !typed.startsWith(chain)))
        return Notice {QStringLiteral(" Invalid barcode number.   \n\nEmployee code looked for: "
                                      "%1\n%2")
                           .arg(typed,
                                chain.isEmpty()
                                    ? QStringLiteral("An identity card's code has 6 characters.")
                                    : QStringLiteral("An identity card's code has 6 characters "
                                                     "and begins with the chain code %1.")
                                          .arg(kv::outsideWords(chain, kv::kOutsideValueShown))),
                       QStringLiteral("Invalid Barcode"), Icon::Critical,
                       QStringLiteral("txtemp_id")};
    return std::nullopt;
}

// Tells whether the employee may arrive and who he is, without writing or locking. The answer can
// be out of date by the time it is confirmed, which is why recordArrival checks for an open row
// again under the lock.
std::variant<Notice, Employee> lookUpArrival(kv::db::Database &db, const QString &code,
                                             const QDate &today)
{
    if (hasOpenRow(db, code, today))
        return Notice {QStringLiteral("Your scaned employee ID is alrady attened."), {},
                       Icon::Exclamation, {}};
    // The inner join needs a promotion row with Status "1"; an employee without one gets the
    // no-match notice even though his code is in EmployeeInfo.
    const auto r = db.query(
        QStringLiteral("SELECT EmployeeInfo.emp_name, Emp_Promotion.designation, "
                       "Emp_Promotion.work_on FROM EmployeeInfo INNER JOIN Emp_Promotion ON "
                       "EmployeeInfo.emp_code = Emp_Promotion.emp_code WHERE "
                       "EmployeeInfo.emp_code = ? AND Emp_Promotion.Status = ?"),
        {code, QStringLiteral("1")});
    if (r.eof())
        return Notice {QStringLiteral("There is no record match with your inserted ID."), {},
                       Icon::Information, QStringLiteral("txtemp_id")};
    return employeeFrom(code, r);
}

// Returns nothing when the employee turns out to be in already, otherwise the call for the row
// just stored.
std::optional<HeadOfficeCall> recordArrival(kv::db::Database &db, const QString &checkedCode,
                                            const QString &remark, const QDateTime &now)
{
    const QTime time = toSecond(now.time());
    const QString kept = remark.trimmed();
    // Opened before the lock, so that the lock, the check and the insert belong to one
    // transaction.
    kv::db::Transaction tx(db);
    lockEmployee(db, checkedCode);
    // Leaves without a commit: nothing has been written at this point.
    if (hasOpenRow(db, checkedCode, now.date()))
        return std::nullopt;
    insertArrival(db, checkedCode, time, kept, now.date());
    // The commit comes before the call is built, so a commit that throws gives the caller no call
    // for a row that was not kept.
    tx.commit();
    return attendanceCall(checkedCode, time, kept, now.date(), "Arrive");
}

// One query asks for the employee, his Status "1" promotion and an open row on the business day
// together. Whichever of the three is lacking, the result is empty and the same notice is given.
std::variant<Notice, Employee> lookUpDeparture(kv::db::Database &db, const QString &code,
                                               const QDate &businessDay)
{
    const auto r = db.query(
        QStringLiteral("SELECT EmployeeInfo.emp_name, Emp_Promotion.designation, "
                       "Emp_Promotion.work_on FROM (Emp_Promotion INNER JOIN EmployeeInfo ON "
                       "Emp_Promotion.emp_code = EmployeeInfo.emp_code) INNER JOIN "
                       "EmployeeAttendance ON EmployeeInfo.emp_code = EmployeeAttendance.emp_code "
                       "WHERE EmployeeInfo.emp_code = ? AND Emp_Promotion.Status = ? AND "
                       "EmployeeAttendance.AttendanceDate = ? AND "
                       "EmployeeAttendance.AttendanceStatus = ?"),
        {code, QStringLiteral("1"), businessDay, true});
    if (r.eof())
        return Notice {QStringLiteral("Your scaned employee ID is not attened or may be leaved."),
                       {}, Icon::Exclamation, {}};
    return employeeFrom(code, r);
}

// The date comes from businessDay and the clock time from now, and the two may belong to different
// days: a departure at 00:20 booked to the previous business day stores that earlier date with
// 00:20.
std::optional<HeadOfficeCall> recordDeparture(kv::db::Database &db, const QString &checkedCode,
                                              const QDate &businessDay, const QString &remark,
                                              const QDateTime &now)
{
    const QTime time = toMinute(now.time());
    const QString kept = remark.trimmed();
    kv::db::Transaction tx(db);
    // No look beforehand is needed: the update itself picks the open rows, and its count tells
    // whether there was anything to close.
    const int closed = closeOpenRows(db, checkedCode, businessDay, time, kept);
    tx.commit();
    // Nothing was open, so head office gets no call.
    if (closed == 0)
        return std::nullopt;
    return attendanceCall(checkedCode, time, kept, businessDay, "Leave");
}

// Lists the shop's employees with no open row on the date. One who arrived and has left again is
// therefore listed, unlike in absentRows, where a row of either status keeps him out.
std::vector<Listed> notInOn(kv::db::Database &db, const QString &shopName, const QDate &date)
{
    std::vector<Listed> out;
    for (kv::db::RecordSet r = db.query(
             QStringLiteral(
                 "SELECT EmployeeInfo.emp_code, EmployeeInfo.emp_name FROM EmployeeInfo "
                 "INNER JOIN Emp_Promotion ON EmployeeInfo.emp_code = Emp_Promotion.emp_code "
                 "WHERE Emp_Promotion.work_on = ? AND Emp_Promotion.Status = ? AND NOT "
                 "EXISTS (SELECT 1 FROM EmployeeAttendance a WHERE a.emp_code = "
                 "EmployeeInfo.emp_code AND a.AttendanceDate = ? AND a.AttendanceStatus = ?) "
                 "ORDER BY EmployeeInfo.emp_code"),
             {shopName, QStringLiteral("1"), date, true});
         !r.eof();
         r.moveNext()) {
        out.push_back({r.field(0).toString(), r.field(1).toString()});
    }
    return out;
}

// Goes by open rows alone, with no test of shop or promotion, so an employee with two open rows on
// the date would be listed twice.
std::vector<Listed> inOn(kv::db::Database &db, const QDate &date)
{
    std::vector<Listed> out;
    for (kv::db::RecordSet r
         = db.query(QStringLiteral("SELECT EmployeeInfo.emp_code, EmployeeInfo.emp_name FROM "
                                   "EmployeeInfo INNER JOIN EmployeeAttendance ON "
                                   "EmployeeInfo.emp_code = EmployeeAttendance.emp_code WHERE "
                                   "EmployeeAttendance.AttendanceDate = ? AND "
                                   "EmployeeAttendance.AttendanceStatus = ? ORDER BY "
                                   "EmployeeInfo.emp_code"),
                    {date, true});
         !r.eof();
         r.moveNext()) {
        out.push_back({r.field(0).toString(), r.field(1).toString()});
    }
    return out;
}

namespace {

// The right list's rows from the last to the first, in one transaction: `write` stores one
// and tells whether it changed a row, which gives the head-office call.
std::vector<HeadOfficeCall> saveBottomUp(kv::db::Database &db, const QStringList &codes,
                                         const QDate &date, const QDateTime &now,
                                         const char *what,
                                         const std::function<bool(const QString &, const QTime &)> &write)
{
    std::vector<HeadOfficeCall> calls;
    // Taken once before the loop, so the whole list is stored with the same time however long the
    // saving lasts.
    const QTime time = toMinute(now.time());
    kv::db::Transaction tx(db);
    // Codes A, B, C are written, and their calls returned, as C, B, A. A code whose write reports
    // no change adds no call, but the loop goes on to the next.
    for (auto it = codes.crbegin(); it != codes.crend(); ++it)
        if (write(*it, time))
            calls.push_back(attendanceCall(*it, time, kNone, date, what));
    // An exception from a write skips this commit and the return, so the caller gets neither a
    // half-saved list nor its calls.
    tx.commit();
    return calls;
}

} // namespace

// Saves the list as arrivals and reports separately those who were in already. An open row does
// not stop the save; that employee is skipped and named.
ArrivalsByHand saveArrivalsByHand(kv::db::Database &db, const QStringList &codes,
                                  const QDate &date, const QDateTime &now)
{
    // Employees are held in the list's order: two saves that meet in another order wait,
    // deadlock or not, and the loser runs again from the start.
    return kv::db::retryTransientFor<ArrivalsByHand>(db, [&] {
        // Made inside the retried function so that a rerun starts empty. Kept outside, the skipped
        // names of a failed run would be listed again by the next.
        ArrivalsByHand saved;
        saved.calls = saveBottomUp(db, codes, date, now, "Arrive",
                               [&](const QString &code, const QTime &t) {
                                   // This runs inside saveBottomUp's transaction, so the employees
                                   // locked so far stay held until the whole list is committed.
                                   lockEmployee(db, code);
                                   // Also catches a code that stands twice in the list: the second
                                   // one finds the row the first has just inserted and is reported
                                   // as skipped.
                                   if (hasOpenRow(db, code, date)) {
                                       saved.skipped.push_back(
                                           {code, db.scalar(QStringLiteral("SELECT emp_name FROM "
                                                                           "EmployeeInfo WHERE "
                                                                           "emp_code = ?"),
                                                            {code})
                                                      .toString()});
                                       // False keeps the skipped employee out of the head-office
                                       // calls.
                                       return false;
                                   }
                                   insertArrival(db, code, t, kNone, date);
                                   return true;
                               });
        return saved;
    });
}

// Gives no notice when nobody was skipped. Otherwise the date is followed by one line per
// employee, code and name set apart by two blanks.
std::optional<Notice> skippedArrivalsNotice(const std::vector<Listed> &skipped, const QDate &date)
{
    if (skipped.empty())
        return std::nullopt;
    QStringList names;
    for (const Listed &l : skipped)
        names << l.code + QStringLiteral("  ") + l.name;
    return Notice {QStringLiteral("Already arrived on %1, not saved again:\n")
                           .arg(date.toString(QStringLiteral("dd/MM/yyyy")))
                       + names.join(QLatin1Char('\n')),
                   QStringLiteral("Employee Arrival"), Icon::Information, {}};
}

// An employee with no open row on the date is passed over without a notice; he is simply missing
// from the returned calls. Several open rows of one employee are closed together and give one
// call.
std::vector<HeadOfficeCall> saveDeparturesByHand(kv::db::Database &db, const QStringList &codes,
                                                 const QDate &date, const QDateTime &now)
{
    return saveBottomUp(db, codes, date, now, "Leave", [&](const QString &code, const QTime &t) {
        return closeOpenRows(db, code, date, t, kNone) > 0;
    });
}

// The inner condition has no status test: a row on the date, open or closed, means he attended.
// The shop is matched through work_on of the promotion with Status "1". The columns are code, name
// and designation, and absentOn reads them by that position.
kv::db::RecordSet absentRows(kv::db::Database &db, const QString &shopName, const QDate &date)
{
    return db.query(
        QStringLiteral("SELECT EmployeeInfo.emp_code, EmployeeInfo.emp_name, "
                       "Emp_Promotion.designation FROM EmployeeInfo INNER JOIN Emp_Promotion ON "
                       "EmployeeInfo.emp_code = Emp_Promotion.emp_code WHERE "
                       "Emp_Promotion.work_on = ? AND Emp_Promotion.Status = ? AND NOT EXISTS "
                       "(SELECT 1 FROM EmployeeAttendance a WHERE a.emp_code = "
                       "EmployeeInfo.emp_code AND a.AttendanceDate = ?) ORDER BY "
                       "EmployeeInfo.emp_code"),
        {shopName, QStringLiteral("1"), date});
}

// The same rows as absentRows, copied into a list that no longer depends on the record set; empty
// when nobody is absent.
std::vector<Absent> absentOn(kv::db::Database &db, const QString &shopName, const QDate &date)
{
    std::vector<Absent> out;
    for (auto r = absentRows(db, shopName, date); !r.eof(); r.moveNext())
        out.push_back({r.field(0).toString(), r.field(1).toString(), r.field(2).toString()});
    return out;
}

} // namespace kv::payroll
