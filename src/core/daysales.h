#pragma once

// The day's sale figures: what the shop sold on one day, read from the shop database.
//
// The readings here give a day's figures as its records stand, by the cash book's rule; every
// reader takes a day's figures through daysummary.h, which gives a closed day's as its close
// stored them. An exchange is counted by two rules, kept apart: the cash book's (addExchange
// below: the day's reading, the period readers, the operation summary's Show), and the sales
// reports', bill by bill against its partner (reports/exchangerule.h). A change to how one
// counts an exchange is weighed against the other.

#include "paymentkind.h"

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QVariant>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace kv::core {

struct DayFigures
{
    kv::Money total;
    kv::Money cash;
    kv::Money card;
    kv::Money discount;
};

// One side of an exchange: a bill's gross amount (after discount), discount and payment kind.
struct ExchangeSide
{
    kv::Money gross, discount;
    PaymentKind type = PaymentKind::Unknown;
};
// The cash book's rule for a bill N made by an exchange against the bill P it replaced: what
// N adds to its own day's figures. A bill's total is its gross amount and discount. The money
// of a kind that comes into the drawer counts in cash, any other in card. Both bills of one
// day: P counts nowhere, N in full, P's money in P's figure and the rest in N's. P of another
// day, where it still counts in full: only what changed, by N's kind; the cash paid back for
// a cheaper bill is the day's refund (exchangeExtraAmountRange) alone, never taken off the
// cash as well.
void addExchange(DayFigures &f, const ExchangeSide &n, const ExchangeSide &p, bool sameDay);

// The sums of a day's bills of status "1" by the side their payment came in on: the drawer's
// money into cash, any other into card; a side none of whose bills has a gross amount adds
// nothing, as a sum over no amount is none.
struct KeptSums
{
    kv::Money cashGross, cashDisc, otherGross, otherDisc;
    bool cash = false, other = false;
    bool any = false; // a bill was added, of whatever kind

    void add(PaymentKind type, const kv::Money &gross, const kv::Money &disc, bool grossNull);
    void addTo(DayFigures &f) const;
};

// The figures of every day from first to last as the records stand, in a few grouped
// statements; a day without sales is missing.
std::map<QDate, DayFigures>
computeDaySalesRange(kv::db::Database &db, const QDate &first, const QDate &last);
// The items sold on each day from first to last (pieces of retail bills, wholesale
// quantities), in a few grouped statements; a day without sales is missing. lastExchangeBill
// is the exchange bill whose added pieces the day counted last, 0 when none.
struct DayItems
{
    std::int32_t items = 0;
    std::int32_t lastExchangeBill = 0;
};
std::map<QDate, DayItems>
countItemsSoldRange(kv::db::Database &db, const QDate &first, const QDate &last);
// The day figures and the items sold of every day from first to last, from one reading of
// the period's bills: what computeDaySalesRange and countItemsSoldRange give (the operation
// summary's and the send packet's reading of a long period). Its exchanges and refunds are
// worked out from the bills it reads where they are kept in the common forms, else by the
// statements of computeDaySalesRange and exchangeExtraAmountRange: two bodies of one figure,
// which tests/core/tst_daysales.cpp holds to the same result.
struct PeriodFigures
{
    std::map<QDate, DayFigures> sales;
    std::map<QDate, DayItems> items;
    std::map<QDate, kv::Money> refunds; // what exchangeExtraAmountRange gives
};
PeriodFigures periodSalesAndItems(kv::db::Database &db, const QDate &first, const QDate &last);
// A bill's status as the day's figures read it: the one character it is (0 when null or of
// another length), and the whole number its text trimmed reads as (0 when none).
struct BillStatus
{
    char16_t code = 0;
    std::int32_t number = 0;
    bool isNumber = false;
    bool operator==(const BillStatus &) const = default;
};
// One bill of a day, as the day's single reading gives it: for a bill whose status is not
// "1", with its pieces of that day.
struct DayBill
{
    std::int32_t bill = 0;
    kv::Money total, discount, gross;
    PaymentKind type = PaymentKind::Unknown; // paymentkind.h
    BillStatus status;
    std::int64_t pieces = 0;
    bool grossNull = false; // no gross amount stored
    bool isKept() const { return status.code == u'1'; }
};
// Every bill of the day in bill order, the pieces of the day's bills of status "1" and the
// day's wholesale quantity (null without wholesale): what the day's retail figures and items
// sold share. Two statements: the bills, then their lines counted inside the database.
struct DayBills
{
    QDate day;
    std::vector<DayBill> bills;
    std::int64_t keptPieces = 0;
    QVariant wholesale;
};
DayBills readDayBills(kv::db::Database &db, const QDate &day);
// The same for the bills of `only` alone (those of the day), without the wholesale quantity;
// every bill of the day with none.
DayBills readDayBills(kv::db::Database &db, const QDate &day,
                      const std::vector<std::int32_t> *only);
// Prepares the statements of readDayBills, readReplacedBills and readReplacedSums on the
// connection and keeps them there (on the embedded database; a server prepares on first use),
// reading nothing.
void prepareDayReading(kv::db::Database &db);
// The items sold on the day from its bills read once; what countItemsSoldRange gives for
// the day. The links of the day's exchanged bills are read in one statement more, only
// when the day has such a bill.
DayItems countItemsSoldOf(kv::db::Database &db, const DayBills &bills);
// The bill each exchange bill replaced, read by the exchange bills' numbers: one entry an
// exchange bill that has a link to a bill still kept (the lowest replaced number when it is
// linked twice), in the order of the exchange bills' numbers.
struct ReplacedBill
{
    std::int32_t exchange = 0;
    kv::Money total, discount, gross;
    PaymentKind type = PaymentKind::Unknown; // paymentkind.h
    QDate date;
};
std::vector<ReplacedBill> readReplacedBills(kv::db::Database &db,
                                            const std::vector<std::int32_t> &exchanges);
// The sums of the bills among `bills` replaced by an exchange on another day, once for
// each link: gross and discount of the bills whose money came into the drawer and of the
// others (paymentkind.h); none where no such bill has an amount.
struct ReplacedSums
{
    struct Sums
    {
        kv::Money gross, discount;
    };
    std::optional<Sums> cash, card;
};
ReplacedSums readReplacedSums(kv::db::Database &db, const std::vector<std::int32_t> &bills);
// The refund of each day from first to last with one; the others are missing: the money paid
// back in cash out of the drawer for bills of another day exchanged for goods of a lower gross
// amount (a card or credit settlement pays nothing back from the drawer). Counted here alone,
// never taken off the day's cash as well.
std::map<QDate, kv::Money>
exchangeExtraAmountRange(kv::db::Database &db, const QDate &first, const QDate &last);
// The part of the day's refund the exchange bills of a list paid back (of those made on the
// day).
kv::Money exchangeRefundOf(kv::db::Database &db, const QDate &day,
                           const std::vector<std::int32_t> &exchanges);
// The pieces an exchange bill has more than the bill it replaced: empty when it has none more,
// or when it is the bill last asked (gLastExchangeBill, which it then becomes).
QVariant exchangeItemDifference(kv::db::Database &db, std::int32_t bill);
// What re-saves and returns made on another day than their invoice's changed of each day from
// first to last: added on the day they were made, taken off their invoice's day (the rows of
// InvoiceChange). A day without one is missing.
struct InvoiceChanges
{
    kv::Money total, discount;
    std::int64_t pieces = 0;
};
std::map<QDate, InvoiceChanges>
invoiceChangesRange(kv::db::Database &db, const QDate &first, const QDate &last);

} // namespace kv::core

// On the shop connection.
QVariant zunik_ExchangeItemDifference(std::int32_t bill); // empty, or a whole number > 0
