/*
 * Decides whether a bill may be exchanged and supplies the texts for a refusal.
 * allowedExchangeDays gives the age limit that the caller passes on to checkBill. The check goes
 * from the typed text to the stored bill and then to its lines, and the first failing test decides
 * the message. Nothing is written to the database; the whole answer goes back in a BillCheck.
 */
#include "frmchange_rules.h"

#include "core/zunik.h"

#include <algorithm>

namespace kv::exchange {

using kv::ui::Icon;
using kv::ui::Notice;

namespace {

// Has to equal the object name that frmchange gives its number box, as the notices name the box by
// it.
const QString kBillBox = QStringLiteral("txtshopbill");

} // namespace

int allowedExchangeDays(kv::db::Database &db, std::int16_t userStatus)
{
    // A status other than 0 settles the limit without reading the database.
    if (userStatus != 0)
        return AdministratorExchangeDays;
    const QVariant setting = db.scalar(QStringLiteral("SELECT ChangeDate FROM sysinfo"));
    bool ok = false;
    // Read through text, so " 7 " gives 7, while an empty value or "7.5" fails the conversion and
    // gives 0.
    const int days = setting.toString().trimmed().toInt(&ok);
    return ok ? days : 0;
}

Notice enterBillNumberMessage()
{
    return {QStringLiteral("Please enter a shop bill number."),
            QStringLiteral("Bill Number"),
            Icon::Information,
            kBillBox};
}

Notice billNotFoundMessage()
{
    return {
        QStringLiteral("This bill number allrady damaged."), QString(), Icon::Critical, kBillBox};
}

Notice billChangedBeforeMessage()
{
    return {QStringLiteral("This bill number allrady changed one time."),
            QString(),
            Icon::Critical,
            kBillBox};
}

Notice billTooOldMessage()
{
    // The text names 7 days whatever the allowed days are.
    return {QStringLiteral("This bill number purchase date is more than 7 days."),
            QString(),
            Icon::Critical,
            kBillBox};
}

Notice billTooLongMessage()
{
    return {QStringLiteral("This bill has more goods than the change screen can hold."),
            QString(),
            Icon::Critical,
            kBillBox};
}

Notice notANumberMessage()
{
    return {QStringLiteral("Bill number should be integer number,like [1,2,3......]."),
            QStringLiteral("Bill Number"),
            Icon::Exclamation,
            kBillBox};
}

BillCheck checkBill(kv::db::Database &db, const QString &typed, int allowedDays, const QDate &today)
{
    BillCheck check;
    if (typed.trimmed().isEmpty()) {
        check.outcome = BillCheck::Outcome::Refused;
        check.boxText = typed.trimmed();
        check.message = enterBillNumberMessage();
        return check;
    }
    // The untrimmed length counts: six digits between two blanks make 8 characters and are
    // ignored.
    if (typed.size() > 7) {
        check.boxText = typed;
        return check; // Ignored, without a word
    }

    QString padded = typed;
    zunik_PadBillNumber(padded);
    // Empties the box text and returns a copy of check, so each later test can leave with one
    // return.
    const auto refuse = [&check](const Notice &message) {
        check.outcome = BillCheck::Outcome::Refused;
        check.boxText.clear();
        check.message = message;
        return check;
    };
    // Only digits can be typed; a pasted text that is not a number names no bill.
    const bool digitsOnly = std::all_of(padded.cbegin(), padded.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (!digitsOnly)
        return refuse(notANumberMessage());
    // Leading zeros drop out for the lookup: "0000123" is searched as 123, while billNo keeps the
    // padded text.
    const qint64 number = padded.toLongLong();

    const kv::db::RecordSet bill
        = db.query(QStringLiteral("SELECT SaleDate, Status FROM SaleAccount WHERE SBillNo = ? AND "
                                  "Status <> '0'"),
                   {number});
    if (bill.eof())
        return refuse(billNotFoundMessage());
    if (bill.field(1).toString().trimmed().toInt() == 2)
        return refuse(billChangedBeforeMessage());
    // Counted in calendar days: with 7 allowed, a bill of the 1st passes on the 8th (age 7) and is
    // refused on the 9th (age 8).
    const qint64 age = bill.field(0).toDate().daysTo(today);
    if (age > allowedDays)
        return refuse(billTooOldMessage());
    const qint64 lines
        = db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleDetail WHERE SBillno = ?"), {number})
              .toLongLong();
    // A bill of exactly 25 lines still passes; one of 26 is refused.
    if (lines > ExchangeGridLines)
        return refuse(billTooLongMessage());

    check.outcome = BillCheck::Outcome::Open;
    check.billNo = padded;
    check.boxText = padded;
    return check;
}

} // namespace kv::exchange
