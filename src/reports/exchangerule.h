#pragma once

// How the sales reports count an exchange. An exchange leaves two bills: the replaced bill P
// (status "0", or any status other than "1" and "2") and the exchange bill E (status "2")
// that ChangeProduct links to it. Each listed bill is classified against its partner
// (classify), and by its case its lines are shown in full, shown as "DUAL", or passed over
// with the difference added to the report's totals once per bill: line by line in the daily
// sales (LineRule), bill by bill in the sales VAT and the sales account (VatBillRule,
// AccountBillRule).
//
// The rule reads its partners through BillLookup: a statement per look-up (SqlBillLookup),
// a period's exchanges read a stretch of days at a time as the report reaches them
// (PeriodBillLookup, which the reports use), or rows held in memory (tests).
//
// Two rules more count an exchange, each its own: the day figures', day by day
// (core/daysales.h: the operation summary report, the sales VAT summary, the send packet's day
// rows), and the operation summary's Show, over one day's bills (cashbook/frmshopacc_rules.cpp).
// The three rules are kept apart; a change to how one counts an exchange is weighed against
// the other two.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <optional>

namespace kv::reports {

// A bill's account row.
struct BillAccount
{
    kv::Money total;    // t
    kv::Money discount; // d
    kv::Money gross;    // g
    QString paymentType;
    QDate saleDate; // invalid when empty
    kv::Money net() const { return total - discount; }
};

class BillLookup
{
public:
    virtual ~BillLookup() = default;
    // The bill an exchange bill replaced (ChangeProduct.PrevBillNo of CurBillNo = bill).
    virtual std::optional<qint64> replacedBill(qint64 exchangeBill) = 0;
    // The exchange bill that replaced a bill (ChangeProduct.CurBillNo of PrevBillNo = bill).
    virtual std::optional<qint64> exchangeBill(qint64 replacedBill) = 0;
    virtual std::optional<BillAccount> account(qint64 bill) = 0;
    // The bill's SaleDetail lines.
    virtual int lineCount(qint64 bill) = 0;
    // The bill's pieces (SaleDetail lines with a goods id).
    virtual int pieceCount(qint64 bill) = 0;
    // SaleDate of the bill's first SaleDetail line (invalid when it has none or it is empty).
    virtual QDate firstLineDate(qint64 bill) = 0;
    // Told before the bills of a day are asked about (a listed bill's SaleDate; invalid when it
    // has none): a look-up that reads ahead makes sure it has read that far.
    virtual void reach(const QDate &day) { Q_UNUSED(day) }
};

// Every look-up a bound statement on the connection.
class SqlBillLookup : public BillLookup
{
public:
    explicit SqlBillLookup(kv::db::Database &db)
        : m_db(db)
    {
    }
    std::optional<qint64> replacedBill(qint64 exchangeBill) override;
    std::optional<qint64> exchangeBill(qint64 replacedBill) override;
    std::optional<BillAccount> account(qint64 bill) override;
    int lineCount(qint64 bill) override;
    int pieceCount(qint64 bill) override;
    QDate firstLineDate(qint64 bill) override;

protected:
    kv::db::Database &m_db;
};

// The look-ups of one period's bills, read a stretch of days at a time in two statements a
// stretch: every exchange that names a bill sold in those days (SaleAccount.SaleDate) with
// the account rows of both its bills, then those bills' lines (their counts and first line).
// The rule asks only about the period's bills and their partners; anything else is looked up
// by statement. The link look-ups answer for the bills of the days reached: one that no
// exchange names has no partner. A report walking its days in order tells each day as it
// comes (reach): the period's first days are read when the first is told, the rest of the
// period when the run gets past them, so that the first page does not wait for the whole
// period. Asked before any day is told, the look-up reads the whole period at once.
class PeriodBillLookup : public SqlBillLookup
{
public:
    // How a stretch's links are found. A short stretch narrows the links to its bills'
    // numbers (a range of both link indexes), a long one looks at every link; BySize chooses
    // by the stretch's bill count against the link count. The answers are the same.
    enum class Driver { BySize, BillRange, EveryLink };
    PeriodBillLookup(kv::db::Database &db, const QDate &start, const QDate &end,
                     Driver driver = Driver::BySize);
    void reach(const QDate &day) override;
    // The period's bills as the caller has read them already: how many, and their least and
    // greatest number (nulls when none has one). A read of the whole period takes them
    // instead of counting the bills and finding the numbers itself.
    void setPeriodBills(qint64 count, const QVariant &least, const QVariant &greatest);
    std::optional<qint64> replacedBill(qint64 exchangeBill) override;
    std::optional<qint64> exchangeBill(qint64 replacedBill) override;
    std::optional<BillAccount> account(qint64 bill) override;
    int lineCount(qint64 bill) override;
    int pieceCount(qint64 bill) override;
    QDate firstLineDate(qint64 bill) override;

private:
    struct Facts
    {
        std::optional<BillAccount> account;
        int lines = 0;
        int pieces = 0;
        QDate firstLineDate;
        bool linesRead = false; // a later stretch naming the bill again leaves them
    };
    // The first partner of a bill, as SqlBillLookup's ORDER BY finds it: a null partner
    // first, else the least.
    struct Partner
    {
        std::optional<qint64> least;
        bool null = false;
    };
    void link(QHash<qint64, Partner> &links, qint64 bill, const QVariant &partner);
    std::optional<qint64> partnerOf(const QHash<qint64, Partner> &links, qint64 bill) const;
    const Facts *factsOf(qint64 bill);
    // Reads the exchanges of the days from `from` to `to`.
    void read(const QDate &from, const QDate &to);
    void readAll();

    QHash<qint64, Partner> m_replaced; // exchange bill -> the bill it replaced
    QHash<qint64, Partner> m_exchange; // replaced bill -> its exchange bill
    QHash<qint64, Facts> m_facts;
    Driver m_driver = Driver::BySize;
    QDate m_start;
    QDate m_end;
    QDate m_readTo; // the last day read
    bool m_reached = false; // a day was told
    bool m_allRead = false;
    struct
    {
        bool known = false;
        qint64 count = 0;
        QVariant least, greatest;
    } m_periodBills;
};

enum class BillCase {
    Ordinary = 1,       // shown in full
    SameDaySameType,    // exchange bill, shown in full
    Dual,               // exchange bill of the same day, another payment type: "DUAL"
    LaterDay,           // exchange bill of another day: only its difference counts
    ReplacedShown,      // replaced bill exchanged on another day, itself a first sale
    ReplacedOfExchange, // replaced bill exchanged on another day, itself an exchange bill
    ReplacedSameDay     // replaced bill exchanged the same day: passed over
};

// What a listed bill is, with its partners. A bill whose partner cannot be found (no
// ChangeProduct row, no account row of the partner) is counted as an ordinary bill, so that
// nothing it sold is lost from the report.
struct Classified
{
    BillCase kind = BillCase::Ordinary;
    qint64 partner = 0;              // P of an exchange bill, E of a replaced bill
    std::optional<BillAccount> prev; // P's account row (exchange bills)
    qint64 previousOfReplaced = 0;   // Q (ReplacedOfExchange)
};

struct ListedBill
{
    qint64 number = 0;
    QString paymentType;
    QString status;
    QDate saleDate;
};

Classified classify(BillLookup &lookup, const ListedBill &bill);

// Whole, as the rule compares amounts: halves to the even number.
inline kv::Money whole(const kv::Money &m)
{
    return m.roundBanker();
}

// ---- The per-line variant (daily sales): totals of unit prices and discounts.

struct LineTotals
{
    kv::Money subTotal;
    kv::Money discount;
    kv::Money cash;
    kv::Money card;
    qint64 quantity = 0;
    kv::Money gross() const { return subTotal - discount; }
};

struct SaleLine
{
    ListedBill bill;
    kv::Money unitPrice;
    kv::Money unitDiscount;
};

struct LineOutcome
{
    bool shown = false;
    QString saleType; // the payment type, or "DUAL"
};

class LineRule
{
public:
    explicit LineRule(BillLookup &lookup)
        : m_lookup(lookup)
    {
    }
    // The lines in the report's order (sale date, bill number).
    LineOutcome handle(const SaleLine &line, LineTotals &totals);

private:
    void laterDay(const ListedBill &e, const Classified &c, LineTotals &totals);

    BillLookup &m_lookup;
    qint64 m_lastBill = -1;
    Classified m_classified; // of m_lastBill
    std::optional<qint64> m_lastAdjusted;
    qint64 m_dualBill = -1;
    bool m_dualOn = false;
};

// ---- The per-bill variants (sales VAT, sales account).

// What a bill adds to the amount columns, and whether it gets a row.
struct BillOutcome
{
    bool shown = false;
    bool counted = false; // adds amount, discount and gross (the row's, or a difference)
    QString saleType;
    QString moneyType; // the payment type whose total takes the money
    kv::Money amount;
    kv::Money discount;
    kv::Money gross; // the net amount of the sales VAT report
    // Sales account, a replaced bill that was itself an exchange bill: only the cash or
    // card total moves.
    std::optional<kv::Money> moneyOnly;
};

struct AccountRow
{
    ListedBill bill;
    kv::Money total;
    kv::Money discount;
    kv::Money gross;
};

// The sales VAT report's bills.
class VatBillRule
{
public:
    explicit VatBillRule(BillLookup &lookup)
        : m_lookup(lookup)
    {
    }
    BillOutcome handle(const AccountRow &row);

private:
    BillLookup &m_lookup;
    std::optional<qint64> m_lastAdjusted;
    qint64 m_dualBill = -1;
    bool m_dualOn = false;
};

// The sales account report's bills.
class AccountBillRule
{
public:
    explicit AccountBillRule(BillLookup &lookup)
        : m_lookup(lookup)
    {
    }
    BillOutcome handle(const AccountRow &row);

private:
    BillLookup &m_lookup;
    std::optional<qint64> m_lastAdjusted;
};

} // namespace kv::reports
