#pragma once

// A list of bills in which some bills get no row of their own (exchanges): a pass walks on to
// the next bill that gets one; the pass that reaches the last bill shows the closing line,
// under its row or, when the last bills got none, alone under blank row cells.

#include "designs.h"
#include "exchangerule.h"

#include "platform/db/cursor.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace kv::reports {

// The bills of a list read whole, then walked in the list's order (by SBillNo, then SaleDate,
// missing values first): bills without a number first, then by number; bills of one number by
// day, one without a day first; bills of the same number and day in the order they were read
// (the order of the date index, as SQLite's sort keeps them). Taken where the program sorts
// more quickly than the engine (kv::db::sortInProgram): SQLite reads a period's bills through
// its date index in about half the time it takes to read and sort them.
//
// The rows read SBillNo, PaymentType, Status, TotalAmount, TotalDiscount, GrossAmount,
// SaleDate and SaleTime. A number that is not kept as a whole number, or a day that is not
// stored as a date's text, makes read() give up (false): the list lets the engine sort those.
class BillsByNumber
{
public:
    bool read(kv::db::Cursor &rows);
    bool atEnd() const { return m_at >= m_order.size(); }
    qint64 count() const { return qint64(m_bills.size()); }
    // The least and greatest number, integers as the record set gave them; nulls when no bill
    // has one.
    QVariant leastNumber() const;
    QVariant greatestNumber() const;
    void next() { ++m_at; }
    AccountRow current() const;
    // The current bill's number as the record set gave it (an integer or a null).
    QVariant number() const;
    // The current bill's time as the record set gave it.
    QVariant storedTime() const { return bill().time; }

private:
    struct Bill
    {
        qint64 number = 0;
        kv::Money total, discount, gross;
        QDate day;
        QVariant time;
        quint16 paymentType = 0, status = 0; // in m_texts
        bool numbered = false;
    };
    const Bill &bill() const { return m_bills[m_order[m_at]]; }
    int textIndex(const QString &text); // -1: too many

    std::vector<Bill> m_bills;
    std::vector<quint32> m_order;
    size_t m_at = 0;
    std::vector<QString> m_texts; // payment types and statuses: a handful
};

class BillListReport : public kv::designs::ListReport
{
public:
    BillListReport(const QString &name, const QStringList &rowFields, const QStringList &closingControls)
        : ListReport(name)
        , m_rowFields(rowFields)
        , m_closing(closingControls)
    {
    }

protected:
    // Opens the list's bills: `select` reads the columns BillsByNumber reads, without an
    // order. Where the program sorts more quickly they are read whole and ordered by
    // BillsByNumber; elsewhere (or when it gives up) the engine orders them by SBillNo and
    // SaleDate, missing values first, and `rows` walks them.
    void openBills(const QString &select, const QVariantList &values);
    bool noBills() const { return m_held ? m_held->atEnd() : rows.eof(); }
    // The current bill's number and time, as the record set gives them.
    QVariant billNumber() const { return m_held ? m_held->number() : rows.field(0); }
    // The current bill's time as stored (storedTimeText).
    QString billTime() const;
    // The bills read whole by openBills, or null.
    const BillsByNumber *heldBills() const { return m_held.get(); }

    // The current bill's additions; true when it filled the row.
    virtual bool handleBill(const AccountRow &bill) = 0;
    // Before the closing line shows: a design that keeps its totals aside writes them here.
    virtual void closing() { }

    void fillRow(const Rows &) override { }
    void detailFormat() override;
    void pageFooterFormat() override { fillPrintedOn(); }

private:
    bool billsLeft() const { return m_held ? !m_held->atEnd() : !rows.eof(); }
    AccountRow currentBill();
    void nextBill();

    std::unique_ptr<BillsByNumber> m_held;
    QStringList m_rowFields;
    QStringList m_closing;
    bool m_closed = false;
    // The last sale date read and its text: most bills share their neighbour's day.
    QString m_dayText;
    QDate m_day;
};

// The heading of the two VAT reports: title, shop name and address, the dates, the VAT
// registration number.
// Sets the design's stored title (" " + caption), width and margins and returns its page
// header with the heading.
kv::report::Section &addVatHeading(kv::report::Report &report, const QString &caption, int width, int margin);
void fillVatHeading(kv::report::Report &report);

} // namespace kv::reports
