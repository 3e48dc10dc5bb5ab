#pragma once

// The staff's attendance rows (EmployeeAttendance): an arrival adds a row that stays open
// (AttendanceStatus true) until the departure closes it with the leave time. By identity card
// one employee at a time, by hand a list of employees for a chosen date.

#include "core/headofficelink.h"

#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace kv::payroll {

// The card code's check at a press of Save. The look-up step refuses an empty code, a code
// that is not 6 characters long and one that does not begin with the chain code; the record
// step tests the length only. A refused code is named, with what a card's code must be.
std::optional<kv::ui::Notice> checkCardCode(const QString &typed, const QString &chain,
                                            bool lookUpStep);

struct Employee
{
    QString code;
    QString name;
    QString designation;
    QString workOn;
};

// Arrival look-up: refused while an arrival of `today` is still open, or when the code has no
// current posting.
std::variant<kv::ui::Notice, Employee> lookUpArrival(kv::db::Database &db, const QString &code,
                                                     const QDate &today);
// Stores the arrival of the checked employee: a new open row of the press's date, the time to
// the minute and second, the remark trimmed. Gives the head-office call for after the commit;
// nothing (and no row) while an arrival of that date is still open, as when the look-up was
// made before midnight and the press after it.
std::optional<kv::core::HeadOfficeCall> recordArrival(kv::db::Database &db,
                                                      const QString &checkedCode,
                                                      const QString &remark,
                                                      const QDateTime &now);

// Departure look-up: the employee's open arrival of the business day, with a current posting.
std::variant<kv::ui::Notice, Employee> lookUpDeparture(kv::db::Database &db,
                                                       const QString &code,
                                                       const QDate &businessDay);
// Closes the checked employee's open arrival of the business day with the leave time
// (hours and minutes) and the trimmed remark. Nothing when no open row is left.
std::optional<kv::core::HeadOfficeCall> recordDeparture(kv::db::Database &db,
                                                        const QString &checkedCode,
                                                        const QDate &businessDay,
                                                        const QString &remark,
                                                        const QDateTime &now);

// ---- By hand

struct Listed
{
    QString code;
    QString name;

    friend bool operator==(const Listed &, const Listed &) = default;
};

// The shop's currently posted staff without an open arrival on the date, by code.
std::vector<Listed> notInOn(kv::db::Database &db, const QString &shopName, const QDate &date);
// Everyone with an open arrival on the date, by code.
std::vector<Listed> inOn(kv::db::Database &db, const QDate &date);

struct ArrivalsByHand
{
    std::vector<kv::core::HeadOfficeCall> calls; // one per arrival stored, in that order
    std::vector<Listed> skipped; // already in on the date: nothing stored, nothing sent
};
// The right list's arrivals, stored from its last row to its first in one transaction; the
// head-office calls in that order. An employee in on the date (arrived by card since the
// list was filled, or listed twice) is checked under the lock every arrival takes and
// skipped.
ArrivalsByHand saveArrivalsByHand(kv::db::Database &db,
                                  const QStringList &codes,
                                  const QDate &date,
                                  const QDateTime &now);
// What the clerk is told of the employees a save skipped; nothing when none was.
std::optional<kv::ui::Notice> skippedArrivalsNotice(const std::vector<Listed> &skipped,
                                                    const QDate &date);
// The right list's departures, last row first, in one transaction: only rows still open on
// the date are closed, and only a row closed gives a call.
std::vector<kv::core::HeadOfficeCall> saveDeparturesByHand(kv::db::Database &db,
                                                           const QStringList &codes,
                                                           const QDate &date,
                                                           const QDateTime &now);

// ---- Absent list

struct Absent
{
    QString code;
    QString name;
    QString designation;
};

// The shop's currently posted staff without any attendance row on the date, by code: the
// rows code, name, designation.
kv::db::RecordSet absentRows(kv::db::Database &db, const QString &shopName, const QDate &date);
std::vector<Absent> absentOn(kv::db::Database &db, const QString &shopName, const QDate &date);

} // namespace kv::payroll
