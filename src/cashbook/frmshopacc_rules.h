#pragma once

// The operation summary of a day: Show's fourteen figures, the close that stores the day in
// the day book, the VAT toggle on the Rest figure and the SMS text of the day.

#include "core/dayclose.h"

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kv::cashbook {

// The figures as the window's labels hold them: plain number texts, or empty.
struct DaySummaryTexts
{
    QString totalSale;   // lblsatotalsale
    QString cash;        // lblsacashamount
    QString card;        // lblsacardamount
    QString condAmount;  // lblsacondamount
    QString condInvoice; // lbltotal_invoice
    QString discount;    // lblsatotaldiscount
    QString refund;      // lblsacastreturn
    QString quantity;    // lblsalequantity
    QString deposit;     // lblsadepoamount
    QString expense;     // lblsashopexp
    QString previous;    // lblbefoamount
    QString cardReceive; // lblsacardreturn
    QString advance;     // lblempadvance
    QString rest;        // lblsarestamount
    bool operator==(const DaySummaryTexts &) const = default;
};

struct ShowResult
{
    bool refused = false;    // the date has no activity
    DaySummaryTexts figures; // all empty when refused
    bool smsEnabled = false; // the SMS number has 11 characters or more
};

inline QString refusedDateText()
{
    return QStringLiteral("Your selected sale date doesn't match with any sale date.");
}

// Show: every figure of the date as every reader of the day gives it (kv::core::readDay): a
// closed day's as its close stored them, an open day's from the stored records; writes
// nothing. A date whose book did not move is refused. The opening date is the shop profile's.
ShowResult showDay(kv::db::Database &db, const QDate &date, const QDate &openingDate);

// The Show of the operation summary on one connection, made where the window is built: it
// prepares the statements every Show runs ahead where that pays (kv::db::prepareAhead: the
// file database), each run for no day (which reads no row), so that the clerk's first Show
// finds them kept on the connection.
class DayShow
{
public:
    explicit DayShow(kv::db::Database &db);
    ShowResult show(const QDate &date, const QDate &openingDate) const
    {
        return showDay(m_db, date, openingDate);
    }

private:
    kv::db::Database &m_db;
};

using kv::core::previousAmount;

// The VAT toggle on the caption of the Rest figure.
struct RestToggle
{
    QString rest;                                    // lblsarestamount
    QString caption = QStringLiteral("Rest Amount"); // lblrestamount
    kv::Money addvat;
    bool isOn() const { return caption == QLatin1String("Rest Amount + V"); }
    QString tooltip() const;
};
// Adds the latest VAT balance into the Rest (off to on) or takes addvat out again (on to
// off). Nothing without a Rest, with a VAT percent "0", or with no day-book row at all.
void toggleVat(kv::db::Database &db, RestToggle &toggle, const QString &vatPercent);

// What a close stored.
struct ClosedDay
{
    DaySummaryTexts figures; // the day's figures as closed (the Rest without the toggle's VAT)
    kv::Money previous;
    kv::Money rest;
    QDate date;
    kv::Money vat;  // the day row's VAT balance
    kv::core::DaySummary stored; // the close as stored
};

// Closing the window after a Show (nothing when the Rest or the Previous Amount shown is
// empty): closes the day (kv::core::closeDayBook). The day's figures as the books hold them at
// this moment (what came in between the Show and the close included) are stored as the day's
// close, its previous amount and rest in the day book (one row per date, also when two tills
// close the same date at once), over what an earlier close of the day stored, and its rest
// carries into every later day at once; the head office's calls of the closes it changed are
// kept (kv::core::dayCloseArguments). Nothing for a date whose book did not move.
std::optional<ClosedDay> closeDay(kv::db::Database &db, const QDate &date,
                                  const DaySummaryTexts &shown, const QDate &openingDate,
                                  const QString &vatPercent, const QDateTime &now);

// Blanks before a figure of one to five characters, up to six; other texts unchanged.
QString genrate_string(QString &text);
// The SMS of the day: twelve lines, "\r\n" between them.
QString smsText(const DaySummaryTexts &figures);

} // namespace kv::cashbook
