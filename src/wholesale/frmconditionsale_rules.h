#pragma once

// Booking a condition sale for dispatch: the dates the screen opens with, the checks of Save
// and the save itself (the condition row booked and the invoice marked "Condition" in one
// transaction), with the head office's ConditionSale call.

#include "core/headofficelink.h"

#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>

namespace kv::wholesale {

struct BookingEntry
{
    QString invoiceNo;
    QString customerCode;
    QString transporter;
    QString bookingFrom;
    QString deliveryFrom;
    QString reference;
    QString bookingBy;
    QDate bookingDate;
    QDate deliveryDate;
};

// The booking date by the business-day rule and the delivery date the day after it.
struct BookingDates
{
    QDate booking;
    QDate delivery;
};
BookingDates bookingDates(const QDateTime &now);

// The first box left blank (spaces trimmed), with its message, title and focus.
std::optional<kv::ui::Notice> checkBooking(const BookingEntry &entry);

// Books the invoice's condition (new, or booked already for a re-booking) and marks the
// invoice "Condition", in one transaction that books on the invoice's day
// (kv::core::DayBooking). An invoice without such a condition is refused and
// nothing is written. Gives the head office's call. Throws kv::db::DbError.
std::variant<kv::core::HeadOfficeCall, kv::ui::Notice>
saveBooking(kv::db::Database &db, const BookingEntry &entry, const QString &shopNo);

} // namespace kv::wholesale
