#pragma once

// How the program drives a report design: the parameters a caller hands over (session.h),
// the design's own read-only record sets on the shop connection, the list and grouped-list
// passes of the Detail band, the preview toolbar rules, the common page footer and the two
// failure roads (a missing record, an empty result).

#include "platform/db/cursor.h"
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

// The rows a list design prints, read by position as a record set reads its current row:
// either a record set (a small result, or rows the design reads again elsewhere) or a cursor
// walked once as the report prints its rows (a list over a month or a year), which never holds
// them all. Moves forward with eof() and moveNext(); a cursor's statement ends as soon as
// its last row is passed.
class Rows
{
public:
    Rows() = default;
    Rows(kv::db::RecordSet rows)
        : m_set(std::move(rows))
    {
    }
    // Runs the cursor's statement and stands on its first row.
    explicit Rows(std::unique_ptr<kv::db::Cursor> walk);
    Rows(Rows &&) noexcept = default;
    Rows &operator=(Rows &&) noexcept = default;
    Rows(const Rows &) = delete;
    Rows &operator=(const Rows &) = delete;

    bool eof() const { return m_walk ? !m_atRow : m_set.eof(); }
    void moveNext();

    // The current row's column, as RecordSet reads it. Throw DbError at the end of the rows or
    // for a column that is not there.
    QVariant field(int index) const;
    QString text(int index) const;
    kv::Money money(int index) const;
    bool isNull(int index) const;

private:
    const kv::db::Cursor &at(int index) const;

    kv::db::RecordSet m_set;
    std::unique_ptr<kv::db::Cursor> m_walk;
    bool m_atRow = false;
};

class ShopReport : public kv::report::Report
{
public:
    // The names a design is written with, so that no design declares them again.
    using Align = kv::report::Align;
    using Money = kv::Money;
    using RecordSet = kv::db::RecordSet;
    using Rows = kv::designs::Rows;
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
    // A record set of the design's own on its connection, read-only; values are bound. For a
    // small result, or rows the design reads again.
    kv::db::RecordSet openRecordSet(const QString &sql, const QVariantList &values = {}) const;
    // Rows a design walks once (a list over a month or a year): a cursor on its connection
    // reads them as the report prints them, never all at once.
    Rows walkRows(const QString &sql, const QVariantList &values = {}) const;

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

// A list of rows: one row per pass; the pass after the last row ends the band. The controls
// that print totals start hidden and are shown with the last row. The list walks its rows
// once: a design opens them with walkRows unless it reads them again elsewhere.
class ListReport : public ShopReport
{
public:
    using ShopReport::ShopReport;

protected:
    Rows rows;

    // Whether the row prints: a row the list leaves out (a figure worked out for it says
    // so) is passed over within the pass. Asked once per row, before fillRow.
    virtual bool printsRow(const Rows &row)
    {
        Q_UNUSED(row)
        return true;
    }
    virtual void fillRow(const Rows &row) = 0;
    virtual void addToTotals(const Rows &row) { Q_UNUSED(row) }
    virtual void finishTotals() { }

    void detailFormat() override;

private:
    void skipUnprinted();
    bool m_rowTaken = false;
};

// A list in groups: outer rows of group keys and, per key, the group's rows. Every group
// after the first starts on a new page, whose header shows that group's heading; a key without
// rows prints nothing. A group's rows are walked once: openGroup opens them with walkRows
// unless the design reads them again elsewhere.
class GroupedListReport : public ShopReport
{
public:
    using ShopReport::ShopReport;

protected:
    Rows groups; // opened by the design in reportStart
    Rows rows; // the current group's rows

    // The rows of the group at the outer rows' current key.
    virtual Rows openGroup(const Rows &group) = 0;
    // Heading controls of the group, totals reset to "0" and hidden.
    virtual void beginGroup(const Rows &group) = 0;
    virtual void fillRow(const Rows &row) = 0;
    virtual void addToTotals(const Rows &row) { Q_UNUSED(row) }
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
    // The keys met in the range, in key order: the outer rows.
    RecordSet openKeysInRange(const DatedRows &range) const;
    // A key's rows in the range with their goods (Product, joined on Pid), walked once; a row
    // whose goods are unknown is left out.
    Rows openRowsInRange(const DatedRows &range,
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
