#pragma once

// A list of bills in which some bills get no row of their own (exchanges): a pass walks on to
// the next bill that gets one; the pass that reaches the last bill shows the closing line,
// under its row or, when the last bills got none, alone under blank row cells.

#include "designs.h"
#include "exchangerule.h"

#include <QStringList>

namespace kv::reports {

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
    // The current bill's additions; true when it filled the row.
    virtual bool handleBill(const AccountRow &bill) = 0;
    // Before the closing line shows: a design that keeps its totals aside writes them here.
    virtual void closing() { }

    void fillRow(const kv::db::RecordSet &) override { }
    void detailFormat() override;
    void pageFooterFormat() override { fillPrintedOn(); }

private:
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
