#pragma once

// The wholesale scan: each scan of a style number counts one more unit of the style into the
// invoice screen's own scan list, up to the pieces the shop holds; the counted styles then
// become lines of the invoice at 30 % off.

#include "frmproduct_sales_rules.h"

#include "platform/db/database.h"
#include "platform/money.h"
#include "platform/ui/notice.h"

#include <QString>

#include <optional>
#include <vector>

namespace kv::wholesale {

struct ScanCount
{
    QString styleNo; // in capitals
    QString pid;
    kv::Money unitPrice;
    qint64 quantity = 0;

    friend bool operator==(const ScanCount &, const ScanCount &) = default;
};

// The styles counted so far, in the order of their first scan. The invoice screen holds it;
// what a close by the close box leaves in it is there at the next opening.
class ScanList
{
public:
    const std::vector<ScanCount> &counts() const { return m_counts; }
    qint64 total() const;
    void clear() { m_counts.clear(); }
    ScanCount *find(const QString &styleNo);
    void add(const ScanCount &count) { m_counts.push_back(count); }

private:
    std::vector<ScanCount> m_counts;
};

// The invoice the scan counts for: a recalled invoice refuses a style it holds already.
struct ScanInvoice
{
    bool recalled = false;
    QString invoiceNo;
};

struct ScanOutcome
{
    std::optional<kv::ui::Notice> notice;
    bool inStock = false; // the style was found in stock (Process may move it)
};

// One scan of the typed text into the list.
ScanOutcome
scanStyle(kv::db::Database &db, ScanList &list, const QString &typed, const ScanInvoice &invoice);

// The invoice lines of the counted styles whose goods are known, skipping styles the sheet
// holds already: ordered and invoiced the count, 30 % of the whole price off each unit, the
// line value the whole price times the count. Appended to the sheet with their VAT.
void moveScanned(kv::db::Database &db, const ScanList &list, InvoiceSheet &sheet);

} // namespace kv::wholesale
