/*
 * Decides and writes the booking of a condition sale. saveBooking first runs checkBooking on the
 * entry, then updates the condition row and the invoice in one transaction, and last builds the
 * head office's call from the same entry. A refusal comes back as a Notice that names the box to
 * correct, and in that case nothing has been written.
 */
#include "frmconditionsale_rules.h"

#include "core/businessday.h"
#include "core/dayclose.h"
#include "core/paymentkind.h"

#include "platform/db/retry.h"

namespace kv::wholesale {

using kv::ui::Icon;
using kv::ui::Notice;

BookingDates bookingDates(const QDateTime &now)
{
    // The booking date follows the business day of the given moment, which need not be its
    // calendar date. A booking on 31 January gives delivery on 1 February.
    const QDate booking = kv::core::businessDay(now);
    return {booking, booking.addDays(1)};
}

std::optional<Notice> checkBooking(const BookingEntry &e)
{
    // Holds a pointer to the entry's text instead of a copy, so a Check is usable only while the
    // entry lives. The box is the object name the screen searches for.
    struct Check
    {
        const QString *text;
        const char *message;
        const char *title;
        const char *box;
    };
    // clang-format off
    const Check checks[] = {
        {&e.invoiceNo, "Please insert invoice number.", "Invoice Number", "txtinvoiceno"},
        {&e.transporter, "Please insert a transport name.", "Transport Name", "txttranspoter"},
        {&e.bookingFrom, "Please insert booking point.", "Booking Point", "txtbooking"},
        {&e.deliveryFrom, "Please insert delivary point.", "Delivary Point", "txtdelivery"},
        {&e.reference, "Please insert booking reference number.", "Reference Number", "txtreference"},
        {&e.bookingBy, "Please insert booking by name", "Booking by Name", "txtbookingby"},
    };
    // clang-format on
    for (const Check &c : checks)
        if (c.text->trimmed().isEmpty())
            return Notice {QLatin1String(c.message),
                           QLatin1String(c.title),
                           Icon::Information,
                           QLatin1String(c.box)};
    // Reached when no listed text is blank. The table's order decides which message comes first:
    // with invoice and reference both blank, only the invoice is reported. The customer code and
    // the dates are not checked.
    return std::nullopt;
}

std::variant<kv::core::HeadOfficeCall, Notice>
saveBooking(kv::db::Database &db, const BookingEntry &e, const QString &shopNo)
{
    // The check trims only to judge blankness; the statements below get the texts as typed.
    if (auto refusal = checkBooking(e))
        return *refusal;
    // Booked, the invoice counts in its day's sales, no longer in the day's condition figures:
    // the booking is the invoice's day's.
    const bool booked = kv::db::retryTransientFor<bool>(db, [&](kv::db::Attempt &attempt) {
        // The transaction, the day and the DayBooking are all made inside the attempt, so a
        // repeated attempt starts afresh and takes over nothing from the one that failed.
        kv::db::Transaction tx(db);
        // The day comes from the invoice, not from the entry's booking date: an invoice of 3 March
        // booked for dispatch on 5 March counts on 3 March.
        const QDate day
            = db.scalar(QStringLiteral("SELECT InvoiceDate FROM CustomerAccount WHERE SBillno = ?"),
                        {e.invoiceNo})
                  .toDate();
        kv::core::DayBooking booking(db, day, attempt);
        // The row is set to status 1, and the WHERE accepts 2 as well as 1, so a second save for
        // the same invoice overwrites the first. No row changed means no condition to book, and
        // leaving here without a commit writes nothing.
        if (db.exec(QStringLiteral("UPDATE SaleCondition SET ConditionNo = ?, Transpoter = ?, "
                                   "BookingFrom = ?, DelivaryFrom = ?, BookingBy = ?, "
                                   "BookingDate = ?, Delivarydate = ?, Status = ? WHERE "
                                   "invoice_no = ? AND Status IN (?, ?)"),
                    {e.reference, e.transporter, e.bookingFrom, e.deliveryFrom, e.bookingBy,
                     e.bookingDate, e.deliveryDate, QStringLiteral("1"), e.invoiceNo,
                     QStringLiteral("2"), QStringLiteral("1")})
            == 0)
            return false;
        // Runs only once the condition row is updated, so an invoice is not marked as a condition
        // sale without one.
        db.exec(QStringLiteral("UPDATE CustomerAccount SET CardName = ? WHERE SBillno = ?"),
                {kv::core::paymentText(kv::core::PaymentKind::Condition), e.invoiceNo});
        // The commit goes through the day's booking, which is handed the transaction, so it must
        // stay the last step after both updates.
        booking.commit(tx);
        return true;
    });
    if (!booked)
        return Notice {QStringLiteral("This invoice has no condition sale to book."),
                       QStringLiteral("Invoice Number"),
                       Icon::Information,
                       QStringLiteral("txtinvoiceno")};
    // The arguments go by position, with the shop number first and "update" last. The customer
    // code is used only here, not in the shop's own statements.
    return kv::core::HeadOfficeCall {QStringLiteral("ConditionSale"),
                                     {shopNo,
                                      e.reference,
                                      e.customerCode,
                                      e.invoiceNo,
                                      e.transporter,
                                      e.bookingFrom,
                                      e.deliveryFrom,
                                      e.bookingBy,
                                      e.bookingDate,
                                      e.deliveryDate,
                                      QStringLiteral("update")}};
}

} // namespace kv::wholesale
