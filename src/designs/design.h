#pragma once

// How the program drives a report design: the parameters a caller hands over (session.h),
// the design's own read-only record sets on the shop connection, the list and grouped-list
// passes of the Detail band, the preview toolbar rules, the common page footer and the two
// failure roads (a missing record, an empty result).

#include "platform/db/database.h"
#include "platform/dialogs.h"
#include "platform/money.h"
#include "platform/report/report.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace kv::designs {

class ShopReport : public kv::report::Report
{
public:
    // The names a design is written with, so that no design declares them again.
    using Align = kv::report::Align;
    using Money = kv::Money;
    using RecordSet = kv::db::RecordSet;
    using SectionKind = kv::report::SectionKind;

    explicit ShopReport(const QString &name);

    // A short-date parameter (gStartDate, gEndDate) read back as a date
    // (DesignParameters::ofSession() reads them so).
    static QDate parameterDate(const QString &text);

    // The connection the design reads its rows from: gShopConnection unless set (a design
    // run on a worker thread reads through that thread's own connection).
    void setConnection(kv::db::Database &db) { m_db = &db; }
    kv::db::Database &connection() const;

protected:
    // A record set of the design's own on its connection, read-only; values are bound.
    kv::db::RecordSet openRecordSet(const QString &sql, const QVariantList &values = {}) const;
    // The same, forward only: its rows are read as the report prints them and never held
    // all at once. For rows a design walks once (a list over a month or a year).
    kv::db::RecordSet openForwardOnly(const QString &sql, const QVariantList &values = {}) const;

    // Preview toolbar rules.
    void switchOffToolA(int index); // the tool is hidden
    void switchOffToolB(int index); // the tool is greyed out
    void switchOffPrint() { switchOffToolB(kv::report::Tools::Print); }
    // The cash memos: a preview cannot be printed when duplicate memos are not allowed
    // (sysinfo.ReturnAmount is 0).
    void switchOffPrintUnlessDuplicatesAllowed();

    // Writes the common footer text into the page footer's label lblDate.
    void fillPrintedOn(const QString &labelName = QStringLiteral("lblDate"));

    // A missing record: the message (no title of its own), the run abandoned, and the print
    // dialog reopened on the document's tab with its caption.
    void
    missingRecord(const QString &message, kv::ui::Icon icon, const QString &dialogCaption, int tab);
    // An empty result: the run abandoned without a word.
    void emptyResult() { abandon(); }

    // Running totals live in the text of the control that prints them.
    void addToTotal(const QString &fieldName, const kv::Money &amount);
    void addToWholeTotal(const QString &fieldName, std::int64_t amount);
    kv::Money totalOf(const QString &fieldName) const;

private:
    kv::db::Database *m_db = nullptr;
    // The last footer text and what it was made from.
    qint64 m_printedOnSecond = -1; // kv::clock::secondStamp()
    QString m_printedOnUser;
    QString m_printedOnText;
};

// A list of rows from one record set: one row per pass; the pass after the last row ends
// the band. The controls that print totals start hidden and are shown with the last row.
// The list walks its rows once: a design opens them with openForwardOnly unless it reads
// them again elsewhere.
class ListReport : public ShopReport
{
public:
    using ShopReport::ShopReport;

protected:
    kv::db::RecordSet rows;

    // Whether the row prints: a row the list leaves out (a figure worked out for it says
    // so) is passed over within the pass. Asked once per row, before fillRow.
    virtual bool printsRow(const kv::db::RecordSet &row)
    {
        Q_UNUSED(row)
        return true;
    }
    virtual void fillRow(const kv::db::RecordSet &row) = 0;
    virtual void addToTotals(const kv::db::RecordSet &row) { Q_UNUSED(row) }
    virtual void finishTotals() { }

    void detailFormat() override;

private:
    void skipUnprinted();
    bool m_rowTaken = false;
};

// A list in groups: an outer record set of group keys and, per key, an inner record set of
// the group's rows. Every group after the first starts on a new page, whose header shows
// that group's heading; a key without rows prints nothing. A group's rows are walked once:
// openGroup opens them with openForwardOnly unless the design reads them again elsewhere.
class GroupedListReport : public ShopReport
{
public:
    using ShopReport::ShopReport;

protected:
    kv::db::RecordSet groups; // opened by the design in reportStart
    kv::db::RecordSet rows; // the current group's rows

    // The rows of the group at the outer record set's current key.
    virtual kv::db::RecordSet openGroup(const kv::db::RecordSet &group) = 0;
    // Heading controls of the group, totals reset to "0" and hidden.
    virtual void beginGroup(const kv::db::RecordSet &group) = 0;
    virtual void fillRow(const kv::db::RecordSet &row) = 0;
    virtual void addToTotals(const kv::db::RecordSet &row) { Q_UNUSED(row) }
    // The group's last row: show its totals.
    virtual void endGroup() { }
    // Whether the group has a line left to print, and the move past the line just printed.
    // A design whose lines are not its rows one for one (two sorted streams merged into one
    // line order) answers from its own state; its fillRow then takes the next line itself.
    virtual bool rowsLeft() const { return !rows.eof(); }
    virtual void nextRow() { rows.moveNext(); }

    // For a design whose report header opens the first page, which lays out the first page
    // header at once: called at the end of reportStart, it opens the first group with rows,
    // so that the first page's header already shows that group's heading.
    void openFirstGroup();

    // Groups by a key column of one table's rows dated in a range. The names are the
    // design's own; the key and the dates are bound.
    struct DatedRows
    {
        QString table;
        QString key;
        QString date;
        QDate start;
        QDate end;
    };
    // The keys met in the range, in key order: the outer record set.
    RecordSet openKeysInRange(const DatedRows &range) const;
    // A key's rows in the range with their goods (Product, joined on Pid), walked once; a row
    // whose goods are unknown is left out.
    RecordSet openRowsInRange(const DatedRows &range,
                              const QVariant &key,
                              const QString &columns,
                              const QString &order) const;

    void detailFormat() override;

private:
    bool openGroupAtKey();
    bool m_groupOpen = false;
};

// ---- Opening designs by name (gCashMemoReport holds a design's name)

// What a design is made with: the key range, the dates and the mode word its caller chose.
struct DesignParameters
{
    QString keyFrom;
    QString keyTo;
    QDate start;
    QDate end;
    QString mode;

    // The parameters as the session holds them (gReportKeyFrom, gReportKeyTo, gStartDate,
    // gEndDate, gReportMode), the short dates read back: what a window that hands over
    // through the session gives.
    static DesignParameters ofSession();
};

using DesignFactory = std::function<std::unique_ptr<kv::report::Report>()>;
// A design made with the parameters it is opened with.
using ParameterisedDesign
    = std::function<std::unique_ptr<kv::report::Report>(const DesignParameters &)>;
void registerDesign(const QString &name, DesignFactory factory);
void registerDesign(const QString &name, ParameterisedDesign factory);
bool hasDesign(const QString &name);
// The names of every registered design, sorted.
QStringList registeredDesigns();
// A fresh instance of the design made with `parameters`; nullptr for an unknown name.
std::unique_ptr<kv::report::Report> createDesign(const QString &name,
                                                 const DesignParameters &parameters);
// The same with the session's parameters.
std::unique_ptr<kv::report::Report> createDesign(const QString &name);

// Both below show the report's one fault message and return false when making the design
// fails (as a fault in one of its handlers does).
// Opens a fresh instance as a preview (the run follows once the caller has returned).
bool previewDesign(const QString &name);
// The same, made with `parameters` rather than the session's.
bool previewDesignWith(const QString &name, const DesignParameters &parameters);
// Runs a fresh instance and prints it on the default printer without a dialog. Returns
// whether it printed; a design that abandons its run prints nothing.
bool printDesignNow(const QString &name);
// The same for a design that make builds with its arguments; name titles a fault message.
bool previewReport(const QString &name, const DesignFactory &make);
bool printReportNow(const QString &name, const DesignFactory &make);

// The print dialog that the missing-record road reopens. Without a hook the screen
// "frmprint" is opened on the tab when it is registered; otherwise only the message shows.
using PrintDialogHook = std::function<void(const QString &caption, int tab)>;
void setReopenPrintDialogHook(PrintDialogHook hook);

} // namespace kv::designs
