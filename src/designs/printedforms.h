#pragma once

// The printed text forms: every amount, date and time a design prints is turned into text
// here (the money type's own texts aside, see below). Where two designs print the same thing
// two ways, both ways are kept, each named for where it prints.
//
//   form                example                          printed by
//   -- amounts
//   plainAmount         "10.5", "100", "" for none       the payroll lists (entrylist, commission)
//   PlainAmountTexts    "10.5" (cached per amount)       rptsales_vat
//   PriceTexts          "1150.00" (cached per amount)    rptdailysales unit prices
//   lineAmount          "1150", "12.50"                  customer accounts, rptbranch_change
//   regionalAmount      "3,452.00" (the computer's way)  customer accounts, rptall_invoice
//   englishWholeAmount  "12,345.00" (a whole sum)        rptcredtsale_information,
//                                                        rptall_shop_bill_summary
//   wholeWithCents      "22.00"                          addRounded totals, rptdiscount_detail,
//                                                        rptshop_stock, rptall_shop_billno
//   challanAmount       "1150.00", "12.5.00"             rptall_shop_billno
//   cashBookAmount      "12,500.00", "(5.00)"            rptbank_deposit
//   cashBookWhole       "12,346", "" for 0               rptopration_summary
//   memoNumber          "10.5", a text kept as stored    the cash memos
//   -- dates
//   bodyDate            "05/03/2026"                     most designs' rows and headings
//   periodDate          "5 March 2026"                   the From and To of period reports
//   longEnglishDate     "Thursday, March 5, 2026"        printedOnText, rptsales_vat_summary,
//                                                        rptall_shop_bill_summary
//   lineDate            "05/03/2026", "05.03.2026"       customer accounts
//   regionalShortDate   the computer's short date        rptmoney_receive
//   regionalLongDate    the computer's long date         rptuser_activity
//   memoDate            "05/03/2026", a text as stored   the cash memos
//   -- times
//   storedTimeText      "1:05:09 PM", a text as stored   the sales reports
//   hourMinuteTime      "13:05"                          rptall_expense
//   memoTime            "1:05:09 PM", a text as stored   the cash memos
//   -- the page footer
//   printedOnText       "Printed On: 1:05:09 PM Thursday, March 5, 2026 Printed By : ann"
//                                                        every footer's lblDate
//
// Below the design room, because the till and the head-office packets write them too:
//   kv::clock::longTimeText  "1:05:09 PM"   (platform/clock.h) stock sheets, attendance,
//                                           rptbank_deposit, rshopaccount, rptuser_activity
//   Money::toPlainString     "10.5", "100"  (platform/money.h) most designs' amounts
//   Money::format            "1150.00"      (platform/money.h) unit prices and sub-totals

#include "platform/money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>

namespace kv::designs {

// ---- Amounts

// A stored amount as a line prints it: "10.5", "100"; nothing for no value.
QString plainAmount(const QVariant &amount);
// A whole amount as its number, an amount with a fraction with two decimals: "1150", "12.50".
QString lineAmount(const kv::Money &amount);
// Two decimals with the regional leading digit, sign and digit grouping: "3,452.00".
QString regionalAmount(const kv::Money &amount, const QLocale &locale);
// A whole sum with two decimals, grouped the US-English way: "12,345.00", "-5.00".
QString englishWholeAmount(qint64 whole);
// A whole number of the shop's money with ".00" after it: "22.00".
QString wholeWithCents(qint64 whole);
// The challan list's amounts: the plain amount with ".00" after it ("1150.00"); an amount with
// a fraction keeps its fraction before the ".00".
QString challanAmount(const kv::Money &amount);
// The cash book's amounts: two decimals, grouped, a negative in parentheses ("12,500.00",
// "(5.00)").
QString cashBookAmount(const kv::Money &amount);
// The cash book's whole figures ("##,##"): thousands grouped, no decimals ("12,346"); empty
// for 0.
QString cashBookWhole(double value);
// A cash memo's number: null prints empty, a stored text that reads as an amount in its
// shortest form ("10.50" as "10.5"), one that does not as stored.
QString memoNumber(const QVariant &value);

// Money::toPlainString for a list of many rows: a shop's amounts repeat (prices, their sums,
// their VAT), so each amount is turned into text once and its rows share that text.
class PlainAmountTexts
{
public:
    QString text(const kv::Money &amount);

private:
    QHash<qint64, QString> m_byUnits;
};

// Unit prices as the daily sales list prints them (Money::format, "1150.00"), each amount
// formatted once a run: the same goods' prices come back on many rows.
class PriceTexts
{
public:
    const QString &text(const kv::Money &price)
    {
        auto found = m_texts.constFind(price.units());
        if (found == m_texts.cend())
            found = m_texts.insert(price.units(), price.format());
        return *found;
    }

private:
    QHash<qint64, QString> m_texts;
};

// ---- Dates

// Body dates: "DD/MM/YYYY".
QString bodyDate(const QDate &date);
// Periods: the day, the month's name and the four-digit year ("5 March 2026").
QString periodDate(const QDate &date);
// The weekday, month, day and year, US English: "Thursday, March 5, 2026".
QString longEnglishDate(const QDate &date);
// Day, month and four-digit year joined by the regional date separator: "05/03/2026".
QString lineDate(const QDate &date, const QLocale &locale);
// The regional short and long date forms.
QString regionalShortDate(const QDate &date, const QLocale &locale);
QString regionalLongDate(const QDate &date, const QLocale &locale);
// A cash memo's date: "DD/MM/YYYY" from a date, a date-time or a date kept as text (the ISO
// form or a short date); null prints empty, a text that is no date as stored.
QString memoDate(const QVariant &value);

// ---- Times

// A stored time as text, as it is stored: a time kept as text (the till keeps the long form,
// "1:05:09 PM") as that text; a time the database keeps as a time of day (the server) in
// that long form; nothing when there is none.
QString storedTimeText(const QVariant &time);
// Hours and minutes on the 24-hour clock: "13:05".
QString hourMinuteTime(const QTime &time);
// A cash memo's time in the long form from a time, a date-time or a time kept as text; null
// prints empty, a text that is no time as stored.
QString memoTime(const QVariant &value);

// ---- The page footer

// "Printed On: <long time> <long date> Printed By : <user>"
QString printedOnText(const QDateTime &at, const QString &user);

} // namespace kv::designs
