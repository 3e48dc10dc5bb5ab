// The figures come from the day's figures of the core (kv::core::readDay); here they become
// the window's texts, and the close, the VAT toggle and the SMS use them.

#include "frmshopacc_rules.h"

#include "cashentry.h"

#include "core/daybook.h"

namespace kv::cashbook {

namespace {

using kv::Money;

const QString kRestCaption = QStringLiteral("Rest Amount");
// This text is also the toggle's state: RestToggle::isOn compares the caption with the same words
// in the header, so the two must be changed together.
const QString kRestWithVat = QStringLiteral("Rest Amount + V");

QString plain(const Money &m)
{
    return m.toPlainString();
}

// Sorts the whole table by date, so the balance is that of the newest day row, whichever day the
// window shows.
kv::db::RecordSet latestVat(kv::db::Database &db)
{
    return db.query(db.dialect().selectFirst(
        1, QStringLiteral("VatAmount FROM AccountRecord ORDER BY RecordDate DESC")));
}

// Filled by position, so the order must follow the members of DaySummaryTexts. The condition
// invoices and the quantity are counts and not Money, hence QString::number.
DaySummaryTexts figuresOf(const kv::core::DaySummary &c)
{
    return {plain(c.totalSale), plain(c.cash),     plain(c.card),
            plain(c.condAmount), QString::number(c.condInvoices), plain(c.discount),
            plain(c.refund),     QString::number(c.quantity), plain(c.deposit),
            plain(c.expense),    plain(c.previous), plain(c.cardReceive),
            plain(c.advance),    plain(c.rest)};
}

} // namespace

ShowResult showDay(kv::db::Database &db, const QDate &date, const QDate &openingDate)
{
    ShowResult r;
    const kv::core::DayReading day = kv::core::readDay(db, date, openingDate);
    if (!day.summary) {
        r.refused = true;
        return r;
    }
    r.figures = figuresOf(*day.summary);
    r.smsEnabled = day.smsHost.size() >= 11;
    return r;
}

// Keeps only a reference to the connection, which must therefore outlive this object.
DayShow::DayShow(kv::db::Database &db)
    : m_db(db)
{
    kv::core::prepareDaySummary(db);
}

QString RestToggle::tooltip() const
{
    return isOn() ? QStringLiteral("Total Vat Amount : ") + addvat.toPlainString() : QString();
}

void toggleVat(kv::db::Database &db, RestToggle &toggle, const QString &vatPercent)
{
    // Tested before the query, so a click with nothing to toggle does not reach the database.
    if (toggle.rest.isEmpty() || kv::core::vatPercentIsZero(vatPercent))
        return;
    const kv::db::RecordSet latest = latestVat(db);
    if (latest.eof())
        return;
    const Money rest = Money::fromVariant(toggle.rest);
    if (!toggle.isOn()) {
        // Remembered for the way back: a Rest of 1000 with a balance of 50 becomes 1050, and the
        // next click subtracts that 50 even if the newest balance is 70 by then.
        toggle.addvat = Money::fromVariant(latest.field(0));
        toggle.rest = plain(rest + toggle.addvat);
        toggle.caption = kRestWithVat;
    } else {
        // Takes out what was added, even when the balance moved between the clicks.
        toggle.rest = plain(rest - toggle.addvat);
        toggle.caption = kRestCaption;
        toggle.addvat = Money();
    }
}

std::optional<ClosedDay> closeDay(kv::db::Database &db, const QDate &date,
                                  const DaySummaryTexts &shown, const QDate &openingDate,
                                  const QString &vatPercent, const QDateTime &now)
{
    // Empty texts mean that no day is on show: Show has not run, it was refused, or the date was
    // changed since. The test is for missing text, not for a zero amount.
    if (shown.rest.isEmpty() || shown.previous.isEmpty())
        return std::nullopt;
    const std::optional<kv::core::ClosedDayBook> closed
        = kv::core::closeDayBook(db, date, openingDate, vatPercent, now);
    if (!closed)
        return std::nullopt;
    ClosedDay day;
    day.date = date;
    // Taken from the close just stored, so these can differ from the figures in shown.
    day.figures = figuresOf(closed->figures);
    day.stored = closed->figures;
    day.previous = closed->figures.previous;
    day.rest = closed->figures.rest;
    day.vat = closed->vat;
    return day;
}

QString genrate_string(QString &text)
{
    // Changes the caller's text as well as returning it. "450" gets three blanks in front;
    // "1200.50" has seven characters and stays as it is, and an empty text stays empty.
    if (!text.isEmpty() && text.size() < 6)
        text = QString(6 - text.size(), QLatin1Char(' ')) + text;
    return text;
}

QString smsText(const DaySummaryTexts &f)
{
    // Twelve of the fourteen figures: the condition amount and the condition invoices are left
    // out.
    const std::pair<const char *, QString> lines[] = {
        {"Tsl:", f.totalSale}, {"Cas:", f.cash},     {"Crd:", f.card},
        {"Dis:", f.discount},  {"Crf:", f.refund},   {"Qty:", f.quantity},
        {"Dpo:", f.deposit},   {"Exp:", f.expense},  {"Pre:", f.previous},
        {"Cdr:", f.cardReceive}, {"Adv:", f.advance}, {"Rst:", f.rest},
    };
    QStringList out;
    for (const auto &[label, value] : lines) {
        // genrate_string writes into its argument and the array is const, so each value is copied
        // first.
        QString padded = value;
        out << QLatin1String(label) + genrate_string(padded);
    }
    return out.join(QStringLiteral("\r\n"));
}

} // namespace kv::cashbook
