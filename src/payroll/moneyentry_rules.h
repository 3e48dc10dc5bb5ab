#pragma once

// The salary advance and the penalty: an amount booked to an employee and a month of the
// entry date's year. An advance is paid out of the cash in hand and lowers the day book; a
// penalty takes no cash.

#include "core/headofficelink.h"

#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace kv::payroll {

enum class EntryKind { Advance, Penalty };

// The twelve month names as they are stored.
const QStringList &monthNames();
// January up to the date's month.
QStringList monthsUpTo(const QDate &date);
// Leaving the month list: only the date's own month may stay chosen (month 1 to 12).
std::optional<kv::ui::Notice> checkMonthChoice(EntryKind kind, int month, const QDate &date);
// The employee's total of the month in the date's year: "1500.00", "0.00" for none.
QString monthTotal(kv::db::Database &db, EntryKind kind, const QString &code, int month,
                   const QDate &date);

struct Payee
{
    QString code; // completed with the shop initial
    QString name;
    QString designation;
    QString workOn;
};

// The completed code and the employee it names: the advance needs a current posting, the
// penalty takes the first of any posting.
std::variant<kv::ui::Notice, Payee> lookUpPayee(kv::db::Database &db, EntryKind kind,
                                                const QString &typed,
                                                const QString &shopInitial);

struct MoneyEntry
{
    QString code;
    QString shownName; // the name the look-up showed; empty when none
    QString month; // empty when none is chosen
    QString amount;
    QString reason;
    QDate date;
};

// The checks of a save in order, then the row (the advance with the day book lowered on its
// date, the cash in hand checked inside the same transaction). Gives the head-office call.
std::variant<kv::ui::Notice, kv::core::HeadOfficeCall>
saveMoneyEntry(kv::db::Database &db, EntryKind kind, const MoneyEntry &entry,
               const QDateTime &now);

} // namespace kv::payroll
