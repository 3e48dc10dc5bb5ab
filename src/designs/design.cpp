/*
 * Carries the shared machinery of the printed designs: reading rows, driving the detail band, and
 * making a report by name. Rows puts a forward cursor and a loaded record set behind one set of
 * readers. ListReport and GroupedListReport fill one detail band per call and look one row ahead,
 * so that totals can go into the last band before it is emitted. Designs are registered under a
 * lower-case name with a factory; the preview and print functions call that factory, report a
 * fault if it throws, and hand the new report on.
 */
#include "design.h"

#include "printedforms.h"

#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/report/preview.h"
#include "platform/ui/net.h"

#include <QHash>
#include <QLocale>

namespace kv::designs {

using kv::db::RecordSet;

namespace {

// Made on the first call, so a registration that runs during static initialisation finds the map
// ready whatever the order of the source files.
QHash<QString, ParameterisedDesign> &designs()
{
    static QHash<QString, ParameterisedDesign> d;
    return d;
}

PrintDialogHook &printDialogHook()
{
    static PrintDialogHook h;
    return h;
}

} // namespace

// ---------------------------------------------------------------- Rows

namespace {

QString noRowText()
{
    return QStringLiteral("Either BOF or EOF is True, or the current record has been deleted.");
}

} // namespace

// Steps onto the first row right away, so the end can be tested before anything is read. A walk
// without rows is released at once.
Rows::Rows(std::unique_ptr<kv::db::Cursor> walk)
    : m_walk(std::move(walk))
{
    m_atRow = m_walk->next();
    if (!m_atRow)
        m_walk.reset();
}

// Without a walk the loaded set moves instead. A walk is dropped as soon as it has no further row,
// which lets go of the cursor before the Rows object itself ends.
void Rows::moveNext()
{
    if (!m_walk) {
        m_set.moveNext();
        return;
    }
    if (!m_atRow)
        return;
    m_atRow = m_walk->next();
    if (!m_atRow) // the statement ends with its rows
        m_walk.reset();
}

// Guards each read from the walk: valid columns run from 0 to columnCount() - 1, and an index
// outside them throws a DbError.
const kv::db::Cursor &Rows::at(int index) const
{
    if (!m_atRow)
        throw kv::db::DbError(noRowText());
    if (index < 0 || index >= m_walk->columnCount())
        throw kv::db::DbError(QStringLiteral("Item cannot be found in the collection "
                                             "corresponding to the requested name or ordinal: %1")
                                  .arg(index));
    return *m_walk;
}

QVariant Rows::field(int index) const
{
    return m_walk ? at(index).value(index) : m_set.field(index);
}

QString Rows::text(int index) const
{
    return m_walk ? at(index).text(index) : m_set.text(index);
}

kv::Money Rows::money(int index) const
{
    return m_walk ? at(index).money(index) : m_set.money(index);
}

bool Rows::isNull(int index) const
{
    return m_walk ? at(index).isNull(index) : m_set.isNull(index);
}

// ---------------------------------------------------------------- ShopReport

ShopReport::ShopReport(const QString &name)
    : Report(name)
{
}

QDate ShopReport::parameterDate(const QString &text)
{
    const QString t = text.trimmed();
    // The first format that fits wins, so day comes before month: 03/04/2024 is 3 April.
    // 12/25/2024 fits no day-first format and is read by the last one as 25 December.
    for (const char *f : {"dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd", "M/d/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    // The computer's own short date, which may carry a two-digit year: 00-29 are read as
    // 2000-2029, 30-99 as 1930-1999.
    const QLocale system = QLocale::system();
    const QString format = system.dateFormat(QLocale::ShortFormat);
    QDate d = system.toDate(t, format);
    // Qt reads a two-digit year as 19xx. With the format dd/MM/yy, 05/03/24 first gives 1924 and
    // becomes 2024, while 05/03/85 stays 1985. Text that fits nothing returns an invalid date.
    if (d.isValid() && !format.contains(QLatin1String("yyyy")) && d.year() < 1930)
        d = d.addYears(100);
    return d;
}

// A report with a database of its own uses that one; otherwise it shares the shop's connection.
// Both query helpers below go through here.
kv::db::Database &ShopReport::connection() const
{
    return m_db ? *m_db : gShopConnection;
}

RecordSet ShopReport::openRecordSet(const QString &sql, const QVariantList &values) const
{
    return connection().query(sql, values);
}

Rows ShopReport::walkRows(const QString &sql, const QVariantList &values) const
{
    auto walk = std::make_unique<kv::db::Cursor>(connection(), sql);
    // The values must be bound before Rows takes the cursor, because its constructor already
    // fetches the first row.
    walk->bind(values);
    return Rows(std::move(walk));
}

// Hides the tool, whereas switchOffToolB leaves it in view but disabled.
void ShopReport::switchOffToolA(int index)
{
    toolbar().tool(index).setVisible(false);
}

void ShopReport::switchOffToolB(int index)
{
    toolbar().tool(index).setEnabled(false);
}

void ShopReport::switchOffPrintUnlessDuplicatesAllowed()
{
    const RecordSet rs = openRecordSet(QStringLiteral("SELECT ReturnAmount FROM sysinfo"));
    if (rs.eof()) {
        switchOffPrint(); // no settings row: no duplicates
        return;
    }
    // Compared as a number ("0" counts as 0); an empty setting leaves the tool alone.
    const QVariant setting = rs.field(0);
    if (!setting.isNull() && setting.toDouble() == 0)
        switchOffPrint();
}

void ShopReport::fillPrintedOn(const QString &labelName)
{
    // Every page footer asks; the text changes only with the second or the user, and the
    // time is read whole only when the second has moved on.
    const qint64 second = kv::clock::secondStamp();
    // The test for a null text makes the first call fill it even if the second and the user happen
    // to equal the members' starting values.
    if (second != m_printedOnSecond || gCurrentUser != m_printedOnUser || m_printedOnText.isNull()) {
        m_printedOnSecond = second;
        m_printedOnUser = gCurrentUser;
        m_printedOnText = printedOnText(kv::clock::now(), gCurrentUser);
    }
    label(labelName).setCaption(m_printedOnText);
}

// Gives up the run before the message, then brings the user back to the print dialog. An installed
// hook goes first and receives caption and tab; without one, frmprint is opened on the tab,
// provided that it is registered.
void ShopReport::missingRecord(const QString &message,
                               kv::ui::Icon icon,
                               const QString &dialogCaption,
                               int tab)
{
    abandon();
    kv::ui::msgBox(message, icon, kv::ui::Buttons::Ok);
    if (printDialogHook())
        printDialogHook()(dialogCaption, tab);
    else if (kv::core::isScreenRegistered(QStringLiteral("frmprint")))
        kv::core::openScreen(QStringLiteral("frmprint"), tab); // its tab sets its caption
}

// The running sum lives in the field's own text, so it is written plainly to be read back by the
// next call.
void ShopReport::addToTotal(const QString &fieldName, const kv::Money &amount)
{
    auto &f = field(fieldName);
    f.setText((kv::Money::fromVariant(f.text()) + amount).toPlainString());
}

// What the field holds is first rounded to a whole number, a half to the even one: 2.5 plus 3
// gives 5.
void ShopReport::addToWholeTotal(const QString &fieldName, std::int64_t amount)
{
    auto &f = field(fieldName);
    f.setText(QString::number(kv::Money::fromVariant(f.text()).toWholeBanker() + amount));
}

kv::Money ShopReport::totalOf(const QString &fieldName) const
{
    return kv::Money::fromVariant(field(fieldName).text());
}

// ---------------------------------------------------------------- ListReport

void ListReport::skipUnprinted()
{
    // Keeps printsRow to one question per row, as detailFormat looks at a row once as the next one
    // and again as the current one.
    if (m_rowTaken)
        return; // the current row was asked already
    while (!rows.eof() && !printsRow(rows))
        rows.moveNext();
    m_rowTaken = !rows.eof();
}

// Each call emits one band or, at the end, none, which tells the engine to stop.
void ListReport::detailFormat()
{
    skipUnprinted();
    if (rows.eof())
        return; // no copy: the band ends
    fillRow(rows);
    addToTotals(rows);
    // Moves on before the band is emitted to learn whether another printable row follows. With
    // rows A, B and C where C is not printed, finishTotals already runs in B's band.
    rows.moveNext();
    m_rowTaken = false;
    skipUnprinted();
    if (rows.eof())
        finishTotals();
    detail().emitSection();
}

// ---------------------------------------------------------------- GroupedListReport

bool GroupedListReport::openGroupAtKey()
{
    rows = openGroup(groups);
    if (!rowsLeft()) {
        rows = {};
        // Steps past the empty key here, so that the loops in openFirstGroup and detailFormat
        // always get further.
        groups.moveNext();
        return false; // a key without rows prints nothing
    }
    m_groupOpen = true;
    beginGroup(groups);
    return true;
}

RecordSet GroupedListReport::openKeysInRange(const DatedRows &range) const
{
    // Table and column names cannot be bound as values, so they are set into the text and only the
    // two dates are bound. The three-argument arg() replaces all markers in one pass.
    return openRecordSet(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %3 BETWEEN ? AND ? "
                                        "ORDER BY %1")
                             .arg(range.key, range.table, range.date),
                         {range.start, range.end});
}

Rows GroupedListReport::openRowsInRange(const DatedRows &range,
                                        const QVariant &key,
                                        const QString &columns,
                                        const QString &order) const
{
    // The inner join drops rows whose Pid has no Product, so a key with only such rows counts as
    // empty.
    return walkRows(
        QStringLiteral("SELECT %1 FROM %2 INNER JOIN Product ON %2.Pid = Product.Pid WHERE "
                       "%2.%3 = ? AND %2.%4 BETWEEN ? AND ? ORDER BY %5")
            .arg(columns, range.table, range.key, range.date, order),
        {key, range.start, range.end});
}

void GroupedListReport::openFirstGroup()
{
    while (!m_groupOpen && !groups.eof())
        openGroupAtKey();
}

void GroupedListReport::detailFormat()
{
    // Loops until a row was emitted or the keys run out, so keys without rows cost no band. If A
    // has two rows, X none and B one, the calls emit A1, A2 with A's total, then B1 with B's total
    // after passing X.
    for (;;) {
        if (groups.eof())
            return; // the band ends
        if (!m_groupOpen) {
            // Takes back the page break set on the last row of the group before; otherwise each
            // row of this group would also end its page.
            detail().setNewPageSetting(kv::report::NewPage::None);
            if (!openGroupAtKey())
                continue;
        }
        if (rowsLeft()) {
            fillRow(rows);
            addToTotals(rows);
            nextRow();
            // endGroup must run before emitSection, so that the group's total still gets into the
            // band of its last row.
            if (!rowsLeft()) {
                endGroup();
                // Another group may follow: it starts on a new page. The engine never
                // leaves an empty trailing page when none does.
                groups.moveNext();
                m_groupOpen = false;
                rows = {};
                if (!groups.eof())
                    detail().setNewPageSetting(kv::report::NewPage::After);
            }
            detail().emitSection();
            return;
        }
        // The group was open with no row left on entry.
        groups.moveNext();
        rows = {};
        m_groupOpen = false;
    }
}

// ---------------------------------------------------------------- opening by name

DesignParameters DesignParameters::ofSession()
{
    // Read at the moment of the call, so a design gets the session's values as they stand when it
    // is made. The dates are kept as text there and arrive invalid if parameterDate cannot read
    // them.
    return {gReportKeyFrom,
            gReportKeyTo,
            ShopReport::parameterDate(gStartDate),
            ShopReport::parameterDate(gEndDate),
            gReportMode};
}

void registerDesign(const QString &name, ParameterisedDesign factory)
{
    // Names are matched without regard to case, and registering a name again replaces the earlier
    // factory.
    designs().insert(name.toLower(), std::move(factory));
}

void registerDesign(const QString &name, DesignFactory factory)
{
    // Wraps a factory without parameters so that both kinds share one map; the parameters are then
    // ignored.
    registerDesign(name, ParameterisedDesign([make = std::move(factory)](const DesignParameters &) {
                       return make();
                   }));
}

bool hasDesign(const QString &name)
{
    return !name.isEmpty() && designs().contains(name.toLower());
}

QStringList registeredDesigns()
{
    QStringList names = designs().keys();
    // A hash has no fixed order, so the names are sorted; they come back in lower case.
    names.sort();
    return names;
}

std::unique_ptr<kv::report::Report> createDesign(const QString &name,
                                                 const DesignParameters &parameters)
{
    const auto it = designs().constFind(name.toLower());
    if (it == designs().constEnd())
        return nullptr;
    return (*it)(parameters);
}

std::unique_ptr<kv::report::Report> createDesign(const QString &name)
{
    // An unknown or empty name returns before the session's parameters are read.
    if (!hasDesign(name))
        return nullptr;
    return createDesign(name, DesignParameters::ofSession());
}

namespace {

// A fresh instance of the design; a fault while it is made is reported as a fault of the
// report's run is, and gives nullptr.
std::unique_ptr<kv::report::Report> createReported(const QString &name, const DesignFactory &make)
{
    // Faults stop here and become a report to the user and a nullptr. A factory that itself
    // returns nullptr, as for an unknown name, gives false in the callers without a fault report.
    try {
        return make();
    } catch (const std::exception &e) {
        kv::report::reportFault(name, kv::ui::plainReason(e));
    } catch (...) {
        kv::report::reportFault(name, QStringLiteral("unknown error"));
    }
    return nullptr;
}

DesignFactory registered(const QString &name)
{
    return [name] { return createDesign(name); };
}

} // namespace

bool previewReport(const QString &name, const DesignFactory &make)
{
    auto report = createReported(name, make);
    if (!report)
        return false;
    // The preview takes over ownership; true means that the report was made and handed on.
    kv::report::showPreview(std::move(report));
    return true;
}

bool printReportNow(const QString &name, const DesignFactory &make)
{
    auto report = createReported(name, make);
    if (!report)
        return false;
    // The report belongs to this function and ends with it, so the result is that of printNow
    // itself.
    return report->printNow();
}

bool previewDesign(const QString &name)
{
    return previewReport(name, registered(name));
}

bool previewDesignWith(const QString &name, const DesignParameters &parameters)
{
    // Capturing by reference is enough, since previewReport calls the factory before it returns
    // and does not keep it.
    return previewReport(name, [&] { return createDesign(name, parameters); });
}

bool printDesignNow(const QString &name)
{
    return printReportNow(name, registered(name));
}

void setReopenPrintDialogHook(PrintDialogHook hook)
{
    // Replaces any hook set before; an empty one brings back the frmprint way in missingRecord.
    printDialogHook() = std::move(hook);
}

} // namespace kv::designs
