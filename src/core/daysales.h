#pragma once

// The day's sale figures: what the shop sold on one day, read from the shop database.
//
// An exchange is counted by three rules, kept apart: here by the day figures' own, from the
// day's bills with the links of its exchanged bills (the operation summary report, the sales
// VAT summary, the send packet's day rows); by the operation summary's Show by its own, over
// the day's bills read once (addExchange in cashbook/frmshopacc_rules.cpp); and by the sales
// reports, bill by bill against its partner (reports/exchangerule.h). A change to how one
// counts an exchange is weighed against the other two.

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

// The four day figures of the day on a given connection.
DayFigures computeDaySales(kv::db::Database &db, const QDate &day);
// The same figures for every day from first to last, in a few grouped statements; a day
// without sales is missing.
std::map<QDate, DayFigures>
computeDaySalesRange(kv::db::Database &db, const QDate &first, const QDate &last);
// The items sold on the day (pieces of retail bills, wholesale quantities).
QVariant countItemsSold(kv::db::Database &db, const QDate &day); // a whole number of items

// The items sold on each day from first to last, in a few grouped statements; a day without
// sales is missing. lastExchangeBill is the exchange bill whose added pieces the day counted
// last (what countItemsSold of that day leaves in gLastExchangeBill), 0 when none.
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
// The day's refund: what exchangeExtraAmountRange gives for the day, 0 without one.
kv::Money exchangeExtraAmount(kv::db::Database &db, const QDate &day);
// The refund of each day from first to last with one; the others are missing: the money paid
// back in cash out of the drawer for bills of another day exchanged for goods of a lower gross
// amount (a card or credit settlement pays nothing back from the drawer). Counted here alone,
// never taken off the day's cash as well.
std::map<QDate, kv::Money>
exchangeExtraAmountRange(kv::db::Database &db, const QDate &first, const QDate &last);
QVariant exchangeItemDifference(kv::db::Database &db, std::int32_t bill);

} // namespace kv::core

// On the shop connection. Sets gDaySaleTotal, gDayCashSale, gDayCardSale and gDayDiscount
// for the day.
void zunik_ComputeDaySales(const QDate &day);
QVariant zunik_CountItemsSold(const QDate &day); // a whole number of items
QVariant zunik_ExchangeExtraAmount(const QDate &day); // the refund, a double
QVariant zunik_ExchangeItemDifference(std::int32_t bill); // empty, or a whole number > 0
