/*
 * Runs small in-memory reports through the report engine and compares the bands, texts, page
 * breaks, pictures, PDFs and preview windows they yield with sizes worked out in twips (1440 to
 * the inch, 20 to the point). The report classes override the engine's handlers: a detail pass
 * fills controls and asks for a copy with emitSection, and a pass that asks for none ends the
 * band. RowList serves most of the tests: its public fields steer a run and then record what the
 * engine called. A report object runs once, so tests build fresh ones. Preview tests also share
 * process-wide state: the open windows, the pacing and the frame area.
 */
#include "support/screens/keeppicture.h"

#include "platform/dialogs.h"
#include "platform/report/preview.h"
#include "platform/report/printtarget.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "platform/ui/mdichild.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QFontInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <set>

using namespace kv::report;

namespace {

// A list over in-memory rows: a page header with a heading, one Detail line per row with
// a total line (stored hidden) shown under the last row, and a page footer "Page x of y".
// Paper 3 x 3 inches with half-inch margins: nine rows fit on a page.
class RowList : public Report
{
public:
    // The constructor only describes the design; nothing is laid out until run, printNow or
    // showPreview. Tests may therefore still change the knobs, the toolbar and the page setup of a
    // finished object, as long as they do so before the run starts.
    explicit RowList(int rows)
        : Report(QStringLiteral("rptrows"))
    {
        // Row i carries the amount 10 * i, so the total of n rows is 5 * n * (n + 1): 60 for three
        // rows and 780 for twelve. Several tests look for these sums as literal text.
        for (int i = 1; i <= rows; ++i)
            m_rows.push_back({QStringLiteral("row %1").arg(i), i * 10});
        setTitle(QStringLiteral("Row List"));
        // 2880 twips is the 4320 of the 3 inch paper less the two side margins of 720. Changing
        // the paper, the margins or a section's height changes the page breaks that many tests
        // expect.
        setPrintWidth(2880);
        pageSetup().paper
            = QPageSize(QSizeF(3, 3), QPageSize::Inch, QString(), QPageSize::ExactMatch);
        pageSetup().leftMargin = pageSetup().rightMargin = 720;
        pageSetup().topMargin = pageSetup().bottomMargin = 720;

        // The header is 300 high and the footer 240, which leaves 2880 - 300 - 240 = 2340 twips
        // for rows of 240. That is 9.75 rows, so a tenth one starts a new page.
        auto &header = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        header.addLabel(QStringLiteral("lblHeading"), {0, 0, 2880, 300}, QStringLiteral("Rows"));
        header.addLine(QStringLiteral("Line1"), 0, 300, 2880, 300);

        auto &detail = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        detail.addField(QStringLiteral("txtName"), {0, 0, 1800, 240});
        detail.addField(QStringLiteral("txtAmount"), {1800, 0, 1000, 240});
        // The total line sits below the row's own 240 twips. While it is hidden it adds no height,
        // so ordinary rows stay 240 tall and the last one grows to 480 once detailFormat shows it.
        detail.addLabel(QStringLiteral("lblTotal"), {0, 240, 1800, 240}, QStringLiteral("Total"))
            .setVisible(false);
        // The text must start as a number, because detailFormat keeps the running sum in this
        // control and reads it back on each row.
        detail.addField(QStringLiteral("txtTotal"), {1800, 240, 1000, 240}, QStringLiteral("0"))
            .setVisible(false);

        auto &footer = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
        footer.addLabel(QStringLiteral("lblPrinted"), {0, 0, 1200, 240});
        // The two page fields hold marks, not values: "#" is replaced by the page's number and
        // "##" by the page count. The count can be filled in only when the run has ended.
        footer.addField(QStringLiteral("txtPage"), {1800, 0, 400, 240}, QStringLiteral("#"));
        footer.addField(QStringLiteral("txtPageCount"), {2300, 0, 400, 240}, QStringLiteral("##"));
    }

    // Knobs.
    bool emitTwiceOnLast = false;
    // Writes the row's name into the page header on each pass, which lets a test see which row's
    // values a page's header was printed with.
    bool headingPerRow = false;
    std::set<int> breakAfter; // 1-based rows that end their page
    int abandonAtRow = 0; // 0: never; -1: in report start
    int throwAtRow = 0; // 0: never; -1: in report start; -2: in the page footer
    int marginInStart = 0; // a left margin the start handler sets

    // What the engine called.
    int starts = 0;
    // Counts calls of the detail handler, including the last one that finds no row left. A full
    // run over n rows therefore makes n + 1 passes.
    int passes = 0;
    int footerFormats = 0;
    std::vector<QString> clicked;
    // Refuses one close and then clears itself, so the next attempt can go through.
    bool cancelNextClose = false;
    std::vector<CloseMode> closes;

protected:
    // Runs once, before any detail pass. The page setup can still be changed here: a left margin
    // set now places the rows of this same run.
    void reportStart() override
    {
        ++starts;
        if (abandonAtRow == -1)
            abandon();
        if (throwAtRow == -1)
            throw std::runtime_error("record set not open");
        if (marginInStart)
            pageSetup().leftMargin = marginInStart;
    }

    // One pass handles one row: it takes the row, fills the controls, then asks for a copy. The
    // order matters, since a copy taken for a new page also fixes what that page's header shows,
    // so the heading has to be written before emitSection.
    void detailFormat() override
    {
        ++passes;
        // Returning without a request is what tells the engine that the band is finished. With no
        // rows at all this happens on the first pass, and the headers and footers still print.
        if (m_next >= m_rows.size())
            return;
        // m_next moves on before the row number is taken from it, so row counts from 1 and matches
        // the 1-based knobs. After the last row m_next equals the number of rows.
        const auto &[name, amount] = m_rows[m_next++];
        const int row = int(m_next);
        if (row == abandonAtRow) {
            abandon();
            return;
        }
        // Looking up a name that no control has throws from inside the handler, which stands for a
        // slip in a design. The engine has to turn it into a message and an abandoned run.
        if (row == throwAtRow)
            field(QStringLiteral("txtNmae")).setText(name); // a misspelt control
        field(QStringLiteral("txtName")).setText(name);
        field(QStringLiteral("txtAmount")).setText(QString::number(amount));
        // The sum lives in the control's text between passes: for amounts 10, 20 and 30 it reads
        // "10", "30" and then "60". This is why the same object could not give a right total in a
        // second run.
        auto &total = field(QStringLiteral("txtTotal"));
        total.setText(QString::number(total.text().toInt() + amount));
        if (headingPerRow)
            label(QStringLiteral("lblHeading")).setCaption(QStringLiteral("Heading ") + name);
        // The setting stays on the section from pass to pass, so it is written on each row.
        // Without the reset to None, one break would repeat after all the rows that follow.
        detail().setNewPageSetting(breakAfter.count(row) ? NewPage::After : NewPage::None);
        detail().emitSection();
        // The total is made visible only on the last row. A second emitSection in the same pass
        // must not print a second copy, which the "double request" case of detailBand checks.
        if (m_next == m_rows.size()) {
            // Shown after the request: still printed with this pass's copy.
            label(QStringLiteral("lblTotal")).setVisible(true);
            total.setVisible(true);
            if (emitTwiceOnLast)
                detail().emitSection();
        }
    }

    // The counter is raised before it is printed, so the first page reads "footer 1". One call per
    // page makes the number equal to the page's own.
    void pageFooterFormat() override
    {
        ++footerFormats;
        if (throwAtRow == -2)
            throw std::runtime_error("footer fault");
        label(QStringLiteral("lblPrinted"))
            .setCaption(QStringLiteral("footer %1").arg(footerFormats));
    }

    // The caption is noted before the throw, so a failing tool is still recorded as clicked.
    // Built-in tools that are switched off must leave this list empty.
    void toolbarClick(ReportTool &tool) override
    {
        clicked.push_back(tool.caption());
        if (tool.caption() == QLatin1String("Fail"))
            throw std::runtime_error("could not save");
    }

    // The mode is recorded even when the close is refused. A test can thus tell that the design
    // was asked, and an empty list proves that it was not.
    void queryClose(bool &cancel, CloseMode mode) override
    {
        closes.push_back(mode);
        if (cancelNextClose) {
            cancel = true;
            cancelNextClose = false;
        }
    }

private:
    std::vector<std::pair<QString, int>> m_rows;
    // The index of the next row to print. It is never set back, which is another reason a report
    // serves for a single run.
    size_t m_next = 0;
};

// Every section kind, no handlers at all.
class AllSections : public Report
{
public:
    // Keeps the default paper and margins, which the test reads as A4 and 1440 twips. Each section
    // holds one visible label of 240, so the bands stack in equal steps.
    AllSections()
        : Report(QStringLiteral("rptall"))
    {
        // The page footer is added before the report footer here, yet the test expects it last on
        // the page. The kind of a section decides its place, not the order in which the sections
        // were added.
        const std::pair<SectionKind, const char *> kinds[] = {
            {SectionKind::ReportHeader, "ReportHeader"},
            {SectionKind::PageHeader, "PageHeader"},
            {SectionKind::GroupHeader, "BillHeader"},
            {SectionKind::Detail, "Detail"},
            {SectionKind::GroupFooter, "summary"},
            {SectionKind::PageFooter, "PageFooter"},
            {SectionKind::ReportFooter, "ReportFooter"},
        };
        for (const auto &[kind, name] : kinds) {
            const QString n = QString::fromLatin1(name);
            addSection(kind, n).addLabel(QStringLiteral("lbl") + n, {0, 0, 3000, 240}, n);
        }
    }
};

// A title printed once, and a page header naming what the first line's pass wrote into it.
class TitledGroups : public Report
{
public:
    TitledGroups()
        : Report(QStringLiteral("rpttitled"))
    {
        addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"))
            .addLabel(QStringLiteral("lblTitle"), {0, 0, 3000, 240}, QStringLiteral("Title"));
        addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"))
            .addLabel(QStringLiteral("lblWho"), {0, 0, 3000, 240});
        addSection(SectionKind::Detail, QStringLiteral("Detail"))
            .addField(QStringLiteral("txtLine"), {0, 0, 3000, 240});
    }

protected:
    void detailFormat() override
    {
        if (m_pass == 2)
            return;
        label(QStringLiteral("lblWho")).setCaption(QStringLiteral("group %1").arg(m_pass));
        field(QStringLiteral("txtLine")).setText(QStringLiteral("line %1").arg(m_pass));
        detail().setNewPageSetting(m_pass == 0 ? NewPage::After : NewPage::None);
        ++m_pass;
        detail().emitSection();
    }

private:
    int m_pass = 0;
};

// One row a pass whose look changes from row to row: its text's colour (one of ten, more
// than the engine keeps at hand), bold every fourth row, a rule under every third, the
// section shaded on odd rows.
class RestyledRows : public Report
{
public:
    // There is no page header or footer, so the whole printable height is left to rows of 240
    // twips. The rule at 120 lies inside the text's height and does not make a ruled row taller.
    explicit RestyledRows(int rows)
        : Report(QStringLiteral("rptrestyled"))
        , m_rows(rows)
    {
        setPrintWidth(2880);
        pageSetup().paper = QPageSize(QSizeF(3, 3), QPageSize::Inch, QString(), QPageSize::ExactMatch);
        pageSetup().leftMargin = pageSetup().rightMargin = 720;
        pageSetup().topMargin = pageSetup().bottomMargin = 720;
        auto &detail = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        detail.addField(QStringLiteral("txtRow"), {0, 0, 1800, 240});
        detail.addLine(QStringLiteral("linRule"), 0, 120, 2880, 120);
    }

    // The look of a row is worked out from its number alone, so the handler and the test share
    // these functions. The hue is (row % 10) * 36: row 13 gives 108, the same as row 3.
    static QColor colourOf(int row) { return QColor::fromHsv(row % 10 * 36, 255, 200); }
    static bool boldOf(int row) { return row % 4 == 0; }
    static bool ruledOf(int row) { return row % 3 == 0; }
    // Even rows get an invalid colour, which stands for no shading. The test relies on isValid()
    // to tell the two kinds of row apart.
    static QColor shadeOf(int row) { return row % 2 ? QColor(224, 224, 224) : QColor(); }

protected:
    // Every property is set anew on each row, because the one set of controls is reused for all
    // copies. A property left alone would carry over from the row before.
    void detailFormat() override
    {
        if (m_row == m_rows)
            return;
        ++m_row;
        field(QStringLiteral("txtRow")).setText(QStringLiteral("r%1").arg(m_row)).setBold(boldOf(m_row));
        field(QStringLiteral("txtRow")).setForeColor(colourOf(m_row));
        line(QStringLiteral("linRule")).setVisible(ruledOf(m_row));
        detail().setBackColor(shadeOf(m_row));
        detail().emitSection();
    }

private:
    int m_rows;
    int m_row = 0;
};

// Gives the section names in the order in which the page holds its bands, so a comparison checks
// order and number at once.
QStringList bandNames(const Page &page)
{
    QStringList out;
    for (const auto &b : page.bands)
        out << b.section;
    return out;
}

// Gives the number of detail copies on each page, in page order: {9, 9, 2} stands for twenty rows
// over three pages.
QList<int> detailCounts(const RenderedPages &pages)
{
    QList<int> out;
    for (const auto &p : pages.pages)
        out << int(p.bandsOf(QStringLiteral("Detail")).size());
    return out;
}

} // namespace

class TestReportEngine : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row. A preview left open, by a
    // failed check or on purpose, would spoil the window counts that the next test waits for.
    void cleanup()
    {
        for (auto *w : PreviewWindow::openWindows())
            delete w;
    }

    // The rows cover an ordinary band, a repeated request in one pass, a band whose first row is
    // also its last, and a band with no rows.
    void detailBand_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("emitTwice");
        QTest::newRow("three rows") << 3 << false;
        QTest::newRow("double request on the last row") << 3 << true;
        QTest::newRow("one row") << 1 << false;
        QTest::newRow("empty band") << 0 << false;
    }
    void detailBand()
    {
        QFETCH(int, rows);
        QFETCH(bool, emitTwice);
        RowList r(rows);
        r.emitTwiceOnLast = emitTwice;
        QVERIFY(r.run());
        QCOMPARE(r.starts, 1);
        QCOMPARE(r.passes, rows + 1); // the pass without a request ends the band

        // Three rows need 2 * 240 + 480 = 960 twips of the 2340 a page offers, so everything stays
        // on one page and a single page can be checked whole.
        const RenderedPages &pages = r.renderedPages();
        QCOMPARE(pages.count(), 1);
        const Page &page = pages.pages[0];
        const auto details = page.bandsOf(QStringLiteral("Detail"));
        QCOMPARE(int(details.size()), rows);
        // Headers and footers print also around an empty band.
        QCOMPARE(page.bandsOf(QStringLiteral("PageHeader")).size(), size_t(1));
        QCOMPARE(page.bandsOf(QStringLiteral("PageFooter")).size(), size_t(1));
        QVERIFY(page.findText(QStringLiteral("Rows")));

        // The expected body is built from the same rule as the rows: for two rows it would be "row
        // 1", "10", "row 2", "20", "Total", "30". An empty band expects no total line either.
        QStringList expected;
        for (int i = 1; i <= rows; ++i)
            expected << QStringLiteral("row %1").arg(i) << QString::number(i * 10);
        int sum = 0;
        for (int i = 1; i <= rows; ++i)
            sum += i * 10;
        if (rows > 0)
            expected << QStringLiteral("Total") << QString::number(sum);
        const QStringList texts = page.texts();
        QStringList body;
        // Keeps the detail texts and drops the rest. The heading "Rows" begins with a capital and
        // so does not match "row", while the page number 1 is below 10. Amounts and totals are
        // multiples of ten and pass.
        for (const QString &t : texts) {
            if (t.startsWith(QLatin1String("row")) || t == QLatin1String("Total")
                || (t.toInt() >= 10 && t.toInt() % 10 == 0))
                body << t;
        }
        QCOMPARE(body, expected);
        // The total line, shown after the request, makes the last copy two rows tall;
        // while hidden it took no height.
        for (int i = 0; i < rows; ++i)
            QCOMPARE(details[size_t(i)].height, i == rows - 1 ? 480 : 240);
    }

    // The detail band has no handler here and still prints exactly one copy.
    void sectionsAroundTheBandWithoutHandlers()
    {
        AllSections r;
        QVERIFY(r.run());
        QCOMPARE(r.renderedPages().count(), 1);
        const Page &page = r.renderedPages().pages[0];
        QCOMPARE(bandNames(page),
                 QStringList({"ReportHeader",
                              "PageHeader",
                              "BillHeader",
                              "Detail",
                              "summary",
                              "ReportFooter",
                              "PageFooter"}));
        // Stacked top to bottom in that order, page footer at the foot of the paper.
        QCOMPARE(page.bands[0].top, 1440);
        // Bands 1 to 5 follow one another at 1680, 1920, 2160, 2400 and 2640. Band 6, the page
        // footer, does not follow them: it stands at 16838 - 1440 - 240 = 15158.
        for (int i = 1; i < 6; ++i)
            QCOMPARE(page.bands[size_t(i)].top, 1440 + 240 * i);
        QCOMPARE(page.bands[6].top, r.renderedPages().paper.height() - 1440 - 240);
        QCOMPARE(r.renderedPages().paper, QSize(11906, 16838)); // A4

        // Turning the page swaps the paper's two sides, and the footer follows the new height:
        // 11906 - 1440 - 240 = 10226.
        AllSections wide;
        wide.pageSetup().orientation = QPageLayout::Landscape;
        QVERIFY(wide.run());
        QCOMPARE(wide.renderedPages().paper, QSize(16838, 11906));
        QCOMPARE(wide.renderedPages().pages[0].bands[6].top, 11906 - 1440 - 240);
    }

    // Under the report header the first page's header waits for the first line, so it shows
    // what that line's pass wrote into it, as every later page's header does.
    void pageHeaderUnderTheReportHeaderShowsTheFirstLinesGroup()
    {
        TitledGroups r;
        QVERIFY(r.run());
        QCOMPARE(r.renderedPages().count(), 2);
        const Page &first = r.renderedPages().pages[0];
        QCOMPARE(bandNames(first), QStringList({"ReportHeader", "PageHeader", "Detail"}));
        QCOMPARE(first.texts(), QStringList({"Title", "group 0", "line 0"}));
        // The report header is printed once, so the second page begins with its page header. That
        // header shows what the pass of that page's own line wrote into it.
        QCOMPARE(r.renderedPages().pages[1].texts(), QStringList({"group 1", "line 1"}));
    }

    // The height is the lowest edge among the visible controls, and it is worked out afresh when
    // visibility changes. The label reaches 100 + 200 = 300; the line counts by its lower end,
    // 900, whichever end is given first. With the line and the box hidden the label decides again,
    // and with nothing visible the height is 0.
    void sectionHeightFollowsVisibleControls()
    {
        Report r(QStringLiteral("rpth"));
        auto &s = r.addSection(SectionKind::Detail, QStringLiteral("Detail"));
        QCOMPARE(s.height(), 0);
        s.addLabel(QStringLiteral("a"), {0, 100, 500, 200});
        QCOMPARE(s.height(), 300);
        s.addLine(QStringLiteral("l"), 0, 900, 500, 400);
        QCOMPARE(s.height(), 900);
        r.line(QStringLiteral("l")).setVisible(false);
        s.addShape(QStringLiteral("box"), {0, 0, 100, 2000}).setVisible(false);
        QCOMPARE(s.height(), 300);
        r.control(QStringLiteral("a")).setVisible(false);
        QCOMPARE(s.height(), 0);
    }

    // A run can stop in two ways. An abandon by the design is silent, while an exception gives one
    // critical message that carries its text and the report's title.
    void abandonedRuns_data()
    {
        QTest::addColumn<int>("abandonAt");
        QTest::addColumn<int>("throwAt");
        QTest::addColumn<QString>("message"); // part of the one message, empty: none
        QTest::newRow("abandon in report start") << -1 << 0 << QString();
        QTest::newRow("abandon mid-band") << 2 << 0 << QString();
        QTest::newRow("throw in report start") << 0 << -1 << "record set not open";
        QTest::newRow("unknown control mid-band") << 0 << 2 << "txtNmae";
        QTest::newRow("throw in page footer") << 0 << -2 << "footer fault";
    }
    void abandonedRuns()
    {
        QFETCH(int, abandonAt);
        QFETCH(int, throwAt);
        QFETCH(QString, message);
        kv::ui::ScriptedAnswerer answerer;
        CapturedPrints prints;
        RowList r(4);
        r.abandonAtRow = abandonAt;
        r.throwAtRow = throwAt;
        // In the cases that stop at row 2 the first row has already been copied. The result must
        // still be empty and nothing may reach the printer, so a stopped run never leaves half a
        // report behind.
        QVERIFY(!r.printNow()); // never throws to the caller
        QVERIFY(r.isAbandoned());
        QVERIFY(r.renderedPages().isEmpty());
        QVERIFY(prints.jobs.empty());
        if (message.isEmpty()) {
            QVERIFY(answerer.messages.empty());
        } else {
            QCOMPARE(answerer.messages.size(), size_t(1));
            QVERIFY2(answerer.messages[0].text.contains(message), qPrintable(answerer.lastText()));
            QVERIFY(answerer.messages[0].text.contains(QLatin1String("Row List")));
            QCOMPARE(answerer.messages[0].icon, kv::ui::Icon::Critical);
        }
    }

    // What is set on a control before the run must survive into the print, and what reportStart
    // sets must still count for the first row.
    void printNowPrintsTheCompletedRun()
    {
        CapturedPrints prints;
        RowList r(2);
        r.marginInStart = 1000;
        r.label(QStringLiteral("lblHeading")).setCaption(QStringLiteral("Set before printing"));
        QVERIFY(r.printNow());
        QCOMPARE(prints.jobs.size(), size_t(1));
        QCOMPARE(prints.jobs[0].mode, PrintMode::DefaultPrinter);
        QCOMPARE(prints.jobs[0].pages.count(), 1);
        // The margin set by the start handler places the rows.
        QCOMPARE(prints.jobs[0].pages.pages[0].findText(QStringLiteral("row 1"))->rect,
                 QRect(1000, 720 + 300, 1800, 240));
        QVERIFY(prints.jobs[0].pages.pages[0].findText(QStringLiteral("Set before printing")));
        QVERIFY(prints.jobs[0].pages.pages[0].findText(QStringLiteral("row 2")));

        prints.answer = false; // the printer refused
        RowList again(2);
        QVERIFY(!again.printNow());
    }

    // Twenty rows fill two pages of nine and leave two for the third. The last page has room for
    // the taller last row: 240 + 480 = 720 of the 2340 twips.
    void paginationAndPageNumbers()
    {
        RowList r(20);
        r.headingPerRow = true;
        QVERIFY(r.run());
        const RenderedPages &pages = r.renderedPages();
        QCOMPARE(detailCounts(pages), QList<int>({9, 9, 2}));
        QCOMPARE(r.footerFormats, 3); // once per page
        const QString firstRows[] = {"row 1", "row 10", "row 19"};
        for (int p = 0; p < 3; ++p) {
            const Page &page = pages.pages[size_t(p)];
            // Page x of y, filled after the run.
            QVERIFY(page.findText(QString::number(p + 1)));
            const auto footer = page.bandsOf(QStringLiteral("PageFooter"));
            QCOMPARE(footer.size(), size_t(1));
            // The footer's top is 3360. Nine rows end at 720 + 300 + 2160 = 3180, and the 180
            // twips left are too few for another row of 240.
            QCOMPARE(footer[0].top, 4320 - 720 - 240);
            QVERIFY(page.findText(QStringLiteral("footer %1").arg(p + 1)));
            QStringList pageFields;
            for (const auto &item : page.items) {
                // Picks out the texts that the engine filled in for the "#" and "##" fields, so an
                // equal number elsewhere on the page cannot pass for a page number.
                if (auto *t = std::get_if<TextItem>(&item); t && t->pageField != PageField::None)
                    pageFields << t->text;
            }
            QCOMPARE(pageFields, QStringList({QString::number(p + 1), "3"}));
            // The page header carries the values of the page's first copy.
            QVERIFY(page.findText(QStringLiteral("Heading ") + firstRows[p]));
            // Rows stay clear of the reserved footer.
            for (const auto &b : page.bandsOf(QStringLiteral("Detail")))
                QVERIFY(b.top + b.height <= footer[0].top);
        }
    }

    // A page is laid out when it is looked at, from what each copy held when it was taken:
    // every row keeps its own colour, weight, rule and shade, and the page's texts read
    // without laying it out are the texts of its items.
    void copiesKeepTheLookTheyWereTakenIn()
    {
        RestyledRows r(40);
        QVERIFY(r.run());
        const RenderedPages &pages = r.renderedPages();
        QVERIFY(pages.count() > 2);
        int row = 0;
        for (const Page &page : pages.pages) {
            // Gives up the items already laid out, so that texts() has to answer from the stored
            // copies. Going through page.items afterwards lays the page out again for the
            // comparison.
            page.items.release();
            const QStringList unlaid = page.texts();
            QStringList laid;
            int shades = 0;
            for (const auto &item : page.items) {
                if (const auto *t = std::get_if<TextItem>(&item))
                    laid << t->text;
                if (const auto *b = std::get_if<BoxItem>(&item); b && b->fill.isValid())
                    ++shades;
            }
            QCOMPARE(unlaid, laid);
            int shaded = 0;
            // Each band must match its own row. A copy that only pointed at the shared controls
            // would show the last row's look in all the bands.
            for (const Band &band : page.bandsOf(QStringLiteral("Detail"))) {
                ++row;
                if (RestyledRows::shadeOf(row).isValid())
                    ++shaded;
                const TextItem *text = page.findText(QStringLiteral("r%1").arg(row));
                QVERIFY2(text, qPrintable(QString::number(row)));
                QCOMPARE(text->rect.top(), band.top);
                QCOMPARE(text->color, RestyledRows::colourOf(row));
                QCOMPARE(text->font.bold, RestyledRows::boldOf(row));
                // The rule is found by its height on the page, 120 twips below the top of its
                // band. It carries no row number, so its position is what ties it to a row.
                const bool ruled = std::any_of(page.items.begin(), page.items.end(), [&](const DisplayItem &i) {
                    const auto *l = std::get_if<LineItem>(&i);
                    return l && l->from.y() == band.top + 120;
                });
                QCOMPARE(ruled, RestyledRows::ruledOf(row));
            }
            // Boxes are counted for the page as a whole: as many filled boxes as shaded rows, so
            // even rows leave no box behind.
            QCOMPARE(shades, shaded);
        }
        QCOMPARE(row, 40);
    }

    // On a roll each page is cut after its last section, its page footer right under it;
    // a page breaks where the paper's length would be passed, and the printed pages (here
    // the PDF's) take each page's own length.
    void rollPaperIsCutAfterTheLastSection()
    {
        RowList r(20);
        r.pageSetup().rollPaper = true;
        QVERIFY(r.run());
        const RenderedPages &pages = r.renderedPages();
        QCOMPARE(detailCounts(pages), QList<int>({9, 9, 2}));
        // margin 720, heading 300, rows of 240 (the last with its total, 480), footer 240
        const int full = 720 + 300 + 9 * 240 + 240 + 720;
        const int last = 720 + 300 + 240 + 480 + 240 + 720;
        QList<int> lengths, footers;
        for (int p = 0; p < pages.count(); ++p) {
            QCOMPARE(pages.paperOf(p).width(), 4320);
            lengths << pages.paperOf(p).height();
            footers << pages.pages[size_t(p)].bandsOf(QStringLiteral("PageFooter"))[0].top;
        }
        QCOMPARE(lengths, QList<int>({full, full, last}));
        QCOMPARE(footers, QList<int>({full - 720 - 240, full - 720 - 240, last - 720 - 240}));
        QCOMPARE(pages.paper, QSize(4320, 4320)); // the longest a page may be

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("roll.pdf"));
        QVERIFY(exportPdf(pages, path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Latin-1 turns each byte into one character, so a file with binary parts can still be
        // searched as text for its page sizes.
        const QString pdf = QString::fromLatin1(file.readAll());
        static const QRegularExpression mediaBox(
            QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
        // The second number of a MediaBox is the page's height in points, and 207 points times 20
        // gives the 4140 twips of a full page. The boxes are expected in page order.
        QList<int> printed;
        for (const auto &m : mediaBox.globalMatch(pdf))
            printed << qRound(m.captured(2).toDouble() * 20); // points to twips
        QCOMPARE(printed, lengths);
        // At scale 1.0 a pixel covers 15 twips, so the short third page is 2700 / 15 = 180 pixels
        // high.
        QCOMPARE(renderPage(pages, 2, 1.0).height(), last / 15);
    }

    // A box of 648 twips takes six characters of 108. With a padding of 60 on both sides 528
    // remain, less than the 540 that five characters need.
    void textFitsItsBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("box");
        QTest::addColumn<int>("padding");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("fits");
        // Liberation Mono at 9 points: 108 twips a character, lines 204 apart, baseline 150
        // clang-format off
        QTest::newRow("five characters in six")      << "12345"     << QRect(0, 0, 648, 180) << 0  << false << true;
        QTest::newRow("padding takes the room")      << "12345"     << QRect(0, 0, 648, 180) << 60 << false << false;
        QTest::newRow("trailing blanks print none")  << "12345   "  << QRect(0, 0, 648, 180) << 0  << false << true;
        // Nine characters need 972 twips, so this text wraps at its blank. The second baseline
        // lies at 150 + 204 = 354, which is below a box of 180 but inside one of 360.
        QTest::newRow("a second line below the box") << "1234 6789" << QRect(0, 0, 648, 180) << 0  << true  << false;
        QTest::newRow("a second line in the box")    << "1234 6789" << QRect(0, 0, 648, 360) << 0  << true  << true;
        // The box is tall enough for several lines, yet a single word offers no place to break, so
        // its 972 twips cannot fit the width of 648.
        QTest::newRow("a word wider than the box")   << "123456789" << QRect(0, 0, 648, 900) << 0  << true  << false;
        // clang-format on
    }
    void textFitsItsBox()
    {
        QFETCH(QString, text);
        QFETCH(QRect, box);
        QFETCH(int, padding);
        QFETCH(bool, wrap);
        QFETCH(bool, fits);
        TextItem item;
        item.rect = box;
        item.text = text;
        item.font = Font {QStringLiteral("Courier New"), 9};
        item.align = Align::Right;
        item.wordWrap = wrap;
        item.padding = padding;
        QCOMPARE(textFits(item), fits);
        // Right-aligned lines end at the padding, whatever their length.
        QVERIFY(qAbs(placeText(item).lines.right() - (box.right() + 1 - padding)) < 1);
    }

    // A remembered fit answers as a fresh one: the same text set anew for another box size,
    // font or wrapping, and the same size wherever the box stands.
    void fitRemembered()
    {
        // The height is fixed at 204 twips, room for one line but not for a second, so a text that
        // has to wrap must shrink.
        const auto item = [](const QString &text, int width, double size, bool wrap, int x = 0) {
            TextItem t;
            t.rect = QRect(x, 0, width, 204);
            t.text = text;
            t.font = Font {QStringLiteral("Courier New"), size};
            t.wordWrap = wrap;
            return t;
        };
        FitCache cache;
        // The items repeat one text with a single thing changed at a time, so a cache that left
        // the width, the size or the wrapping out of its key would give a wrong answer. The
        // entries that differ in x alone must get equal sizes.
        const std::vector<TextItem> items {item("1234 6789", 1080, 9, true),  item("1234 6789", 648, 9, true),
                                           item("1234 6789", 1080, 9, true, 3000), item("1234 6789", 972, 10, true),
                                           item("1234 6789", 648, 9, false),  item("1234 6789", 648, 9, true, 60),
                                           item("123456789", 648, 9, true)};
        QList<double> fresh, remembered;
        // The items are taken by copy, because fitToBox writes the reduced size into the item. The
        // second loop has to start from the untouched sizes.
        for (TextItem t : items) {
            fitToBox(t);
            fresh << t.font.size;
        }
        // One cache serves all the items, so later ones meet what earlier ones left in it. Its
        // answers must equal those of the plain function.
        for (TextItem t : items) {
            cache.fitToBox(t);
            remembered << t.font.size;
        }
        QCOMPARE(remembered, fresh);
        // Nine characters at 9 points take 972 of the 1080 twips, so the size stays. In 648 the
        // text would need a second line, and at 10 points it needs 1080 twips where there are 972;
        // both must shrink.
        QCOMPARE(fresh.first(), 9.0);
        QVERIFY(fresh.at(1) < 9.0);
        QVERIFY(fresh.at(3) < 10.0);
    }

    // A break asked for on the last copy adds no empty page. In the overflow case the count starts
    // anew after the break: rows 1 to 3, then 4 to 12, then 13 and 14.
    void newPageSetting_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("breaks");
        QTest::addColumn<QList<int>>("perPage");
        QTest::newRow("none") << 5 << QList<int> {} << QList<int> {5};
        QTest::newRow("mid-report") << 5 << QList<int> {2} << QList<int> {2, 3};
        QTest::newRow("on the last copy") << 5 << QList<int> {5} << QList<int> {5};
        QTest::newRow("every group") << 4 << QList<int> {1, 2, 3} << QList<int> {1, 1, 1, 1};
        QTest::newRow("with overflow") << 14 << QList<int> {3} << QList<int> {3, 9, 2};
    }
    void newPageSetting()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, breaks);
        QFETCH(QList<int>, perPage);
        RowList r(rows);
        r.headingPerRow = true;
        r.breakAfter = std::set<int>(breaks.begin(), breaks.end());
        QVERIFY(r.run());
        QCOMPARE(detailCounts(r.renderedPages()), perPage);
        // first is the number of the row that opens the page. With 3, 9 and 2 rows to a page it
        // takes the values 1, 4 and 13, and the page's heading must name that row.
        int first = 1;
        for (int p = 0; p < perPage.size(); ++p) {
            QVERIFY(r.renderedPages().pages[size_t(p)].findText(
                QStringLiteral("Heading row %1").arg(first)));
            first += perPage[p];
        }
    }

    // Wrong use has to throw rather than pass unnoticed: an unknown name, a control of another
    // kind, a tool index past the last one, and a request outside a pass.
    void controlLookupFailsLoudly()
    {
        RowList r(1);
        QVERIFY_THROWS_EXCEPTION(ReportError, r.label(QStringLiteral("lblNothing")));
        QVERIFY_THROWS_EXCEPTION(ReportError, r.label(QStringLiteral("txtName"))); // a field
        QVERIFY_THROWS_EXCEPTION(ReportError, r.section(QStringLiteral("Nowhere")));
        QVERIFY_THROWS_EXCEPTION(ReportError, r.toolbar().tool(11));
        // Control names are compared without regard to case, so this one clashes with the detail's
        // txtName.
        QVERIFY_THROWS_EXCEPTION(ReportError,
                                 r.detail().addLabel(QStringLiteral("TXTNAME"), {0, 0, 10, 10}));
        QVERIFY_THROWS_EXCEPTION(ReportError, r.detail().emitSection()); // outside a pass
        QVERIFY_THROWS_EXCEPTION(ReportError, r.detail().setNewPageSetting(1));
    }

    void freshInstancePerOpen()
    {
        RowList once(3);
        QVERIFY(once.run());
        // A second run would go on from the used-up rows and the old total, so the engine refuses
        // it with a logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, once.run());

        // Two previews, closed in between, show the same total.
        QStringList totals;
        // Closing takes effect with some delay, so the loop waits until no window is left before
        // it opens the next. Otherwise first() could return the window of the round before.
        for (int i = 0; i < 2; ++i) {
            showPreview(std::make_unique<RowList>(3));
            QTRY_COMPARE(PreviewWindow::openWindows().size(), 1);
            PreviewWindow *w = PreviewWindow::openWindows().first();
            totals << w->report().field(QStringLiteral("txtTotal")).text();
            QVERIFY(w->close());
            QTRY_COMPARE(PreviewWindow::openWindows().size(), 0);
        }
        QCOMPARE(totals, QStringList({"60", "60"}));
    }

    void previewRunsAfterTheCallerReturns()
    {
        auto report = std::make_unique<RowList>(2);
        // The raw pointer is taken before the move and is used to look at the report from outside.
        // The preview takes over that same object, as the comparison with w->report() shows.
        RowList *r = report.get();
        showPreview(std::move(report));
        QCOMPARE(r->starts, 0); // nothing has run inside the caller
        QVERIFY(PreviewWindow::openWindows().isEmpty());
        QTRY_COMPARE(PreviewWindow::openWindows().size(), 1);
        PreviewWindow *w = PreviewWindow::openWindows().first();
        QCOMPARE(&w->report(), r);
        QCOMPARE(w->windowTitle(), QStringLiteral("Row List"));
        QVERIFY(!w->isModal());

        // Paging and zoom.
        w->close();
        auto big = std::make_unique<RowList>(20);
        showPreview(std::move(big));
        QTRY_COMPARE(PreviewWindow::openWindows().size(), 1);
        w = PreviewWindow::openWindows().first();
        // Twenty rows make three pages and pages count from 0, so the third click has nowhere to
        // go and the view stays at index 2.
        w->clickTool(Tools::NextPage);
        w->clickTool(Tools::NextPage);
        w->clickTool(Tools::NextPage);
        QCOMPARE(w->currentPage(), 2);
        w->clickTool(Tools::ZoomIn);
        QVERIFY(w->zoom() > 1.0);
    }

    void abandonedPreviewShowsNothing()
    {
        kv::ui::ScriptedAnswerer answerer;
        auto report = std::make_unique<RowList>(2);
        report->abandonAtRow = -1;
        showPreview(std::move(report));
        // There is no window to wait for, so the event loop is given a little time in which one
        // could have appeared.
        QTest::qWait(50);
        QVERIFY(PreviewWindow::openWindows().isEmpty());
        QVERIFY(answerer.messages.empty());
    }

    void toolbar()
    {
        CapturedPrints prints;
        ReportToolbar fresh;
        // The built-in tools take the indices 0 to 10. That is also why tool(11) throws in
        // controlLookupFailsLoudly.
        QCOMPARE(fresh.count(), 11);
        QCOMPARE(fresh.tool(Tools::Print).action(), ToolAction::Print);

        auto report = std::make_unique<RowList>(2);
        RowList *r = report.get();
        ReportToolbar &tools = r->toolbar();
        tools.tool(0).setVisible(false);
        // The three switches are set by index before the insertion, and inserting at 3 moves the
        // later tools up by one. Copy goes from 3 to 4 and Find from 4 to 5, each taking its
        // disabled state with it, and the new tool arrives usable.
        tools.tool(2).setEnabled(false);
        tools.tool(3).setEnabled(false);
        tools.tool(4).setEnabled(false);
        tools.insertTool(3, QStringLiteral("Save"));
        QCOMPARE(tools.tool(3).caption(), QStringLiteral("Save"));
        QCOMPARE(tools.tool(4).action(), ToolAction::Copy);
        QVERIFY(!tools.tool(4).isUsable());
        QVERIFY(!tools.tool(5).isUsable()); // Find moved up with its switch
        showPreview(std::move(report));
        QTRY_COMPARE(PreviewWindow::openWindows().size(), 1);
        PreviewWindow *w = PreviewWindow::openWindows().first();
        QVERIFY(QTest::qWaitForWindowActive(w));

        QVERIFY(!w->toolAction(0)->isVisible());
        QVERIFY(!w->toolAction(2)->isEnabled());
        QVERIFY(w->toolAction(3)->isEnabled());
        QCOMPARE(w->toolAction(3)->text(), QStringLiteral("Save"));

        // The switched-off print tool: no click, no shortcut.
        w->clickTool(2);
        w->toolAction(2)->trigger();
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
        QVERIFY(prints.jobs.empty());
        QVERIFY(r->clicked.empty());

        // The design's own tool reaches its handler only.
        w->toolAction(3)->trigger();
        // A tool without a built-in action does nothing but call toolbarClick, so the list holds
        // its one caption and no print job appears.
        QCOMPARE(r->clicked, std::vector<QString> {QStringLiteral("Save")});
        QVERIFY(prints.jobs.empty());

        // A fault in the design's tool handler is reported; the preview stays.
        kv::ui::ScriptedAnswerer answerer;
        // The tool is added while the window is open. A click by index works at once, but its
        // action on the window's bar may come later, so the check further down waits for it.
        tools.insertTool(tools.count(), QStringLiteral("Fail"));
        w->clickTool(tools.count() - 1);
        QCOMPARE(answerer.messages.size(), size_t(1));
        QVERIFY(answerer.lastText().contains(QLatin1String("could not save")));
        QVERIFY(w->isVisible());
        QTRY_VERIFY(w->toolAction(tools.count() - 1));
        QCOMPARE(w->toolAction(tools.count() - 1)->text(), QStringLiteral("Fail"));

        // A usable print tool, by shortcut, prints the rendered pages.
        w->close();
        showPreview(std::make_unique<RowList>(12));
        QTRY_COMPARE(PreviewWindow::openWindows().size(), 1);
        w = PreviewWindow::openWindows().first();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
        // Twelve rows take two pages, nine and three. Printing from the preview asks for the
        // printer, whereas printNow goes to the default one.
        QCOMPARE(prints.jobs.size(), size_t(1));
        QCOMPARE(prints.jobs[0].mode, PrintMode::AskPrinter);
        QCOMPARE(prints.jobs[0].pages.count(), 2);
        QVERIFY(prints.jobs[0].pages.pages[1].findText(QStringLiteral("row 12")));
    }

    // With Print switched off the page does not leave the preview by the copy tool either,
    // and no menu of the window opens what a switched-off tool would.
    void switchedOffToolsHaveNoOtherRoad()
    {
        // The text is a mark: if a page were copied in spite of the switch, the clipboard would
        // hold an image and this text would be gone.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        auto report = std::make_unique<RowList>(2);
        report->toolbar().tool(Tools::Contents).setVisible(false);
        report->toolbar().tool(Tools::Print).setEnabled(false);
        showPreview(std::move(report));
        QTRY_COMPARE(PreviewWindow::openWindows().size(), 1);
        PreviewWindow *w = PreviewWindow::openWindows().first();
        QVERIFY(QTest::qWaitForWindowActive(w));
        const int copy = Tools::Copy;
        QCOMPARE(w->report().toolbar().tool(copy).action(), ToolAction::Copy);

        // The report switched off Print and said nothing about Copy, so the preview itself has to
        // derive the second from the first.
        QVERIFY(!w->toolAction(copy)->isEnabled());
        w->clickTool(copy);
        w->toolAction(copy)->trigger();
        QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(QGuiApplication::clipboard()->image().isNull());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

        auto *contents = w->findChild<QDockWidget *>();
        QVERIFY(contents);
        // By default a QMainWindow offers a menu that shows and hides its docks and bars, on a
        // right click on the bar or on the window. Both places are tried, as either would bring
        // back the hidden contents pane.
        for (QWidget *target : {static_cast<QWidget *>(w->findChild<QToolBar *>()),
                                static_cast<QWidget *>(w)}) {
            QWidget *popup = nullptr;
            // A popup menu may run an event loop of its own, so the timer is set before the event
            // is sent. It fires inside that loop, notes the popup and closes it, which keeps the
            // test from hanging.
            QTimer::singleShot(0, w, [&popup] {
                popup = QApplication::activePopupWidget();
                if (popup)
                    popup->close();
            });
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                                   target->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(target, &menu);
            // When no menu opened, the timer is still pending. It has to fire here, while the
            // local variable it writes to is alive.
            QCoreApplication::processEvents();
            QVERIFY2(!popup, target->metaObject()->className());
        }
        // The dock's own toggle action is one more way to the pane, and triggering it must leave
        // the pane hidden.
        contents->toggleViewAction()->trigger();
        QVERIFY(!contents->isVisible());

        // Print switched on: the copy tool lets the page go to the clipboard.
        w->close();
        showPreview(std::make_unique<RowList>(2));
        QTRY_COMPARE(PreviewWindow::openWindows().size(), 1);
        w = PreviewWindow::openWindows().first();
        QVERIFY(w->toolAction(copy)->isEnabled());
        w->clickTool(copy);
        QVERIFY(!QGuiApplication::clipboard()->image().isNull());
    }

    void queryCloseCanKeepTheWindow()
    {
        auto report = std::make_unique<RowList>(1);
        RowList *r = report.get();
        r->cancelNextClose = true;
        showPreview(std::move(report));
        QTRY_COMPARE(PreviewWindow::openWindows().size(), 1);
        PreviewWindow *w = PreviewWindow::openWindows().first();
        // close() returns false because the design refused. The window must stay in view, and the
        // design must have been asked exactly once, in User mode.
        QVERIFY(!w->close());
        QVERIFY(w->isVisible());
        QCOMPARE(r->closes, std::vector<CloseMode> {CloseMode::User});
        // The refusal has used itself up by now, so this close from code goes through.
        QVERIFY(w->closeFromCode());
        QTRY_VERIFY(PreviewWindow::openWindows().isEmpty());
    }

    // A long report shows its first page while the rest are laid out: the page count is
    // "so far" until the run ends, then every page prints "Page N of M" right. Each slice
    // is one pass here (slices of 0 ms), ticked by calling the timer's slot.
    void previewShowsPagesAsTheyAreLaidOut()
    {
        // The pacing holds for the whole process, so the old values are kept and set again once
        // the window is open. Windows opened by later tests then run at the usual pace.
        const PreviewPacing kept = previewPacing();
        setPreviewPacing({0, 0});
        auto report = std::make_unique<RowList>(40); // 9 rows a page: 5 pages
        RowList *r = report.get();
        showPreview(std::move(report));
        QTRY_COMPARE(PreviewWindow::openWindows().size(), 1);
        PreviewWindow *w = PreviewWindow::openWindows().first();
        setPreviewPacing(kept);

        QVERIFY(!w->isRunDone());
        // Page 1 holds nine rows, and the engine learns that it is full only when the tenth does
        // not fit. By then ten passes have been made and one page is finished.
        QCOMPARE(r->passes, 10); // page 1 is done with the tenth row's copy
        QCOMPARE(w->report().finishedPages(), 1);
        QVERIFY(w->pageCountText().contains(QLatin1String("so far")));
        const Page &first = w->report().renderedPages().pages[0];
        QVERIFY(first.findText(QStringLiteral("row 9")));
        QVERIFY(first.findText(QStringLiteral("1"))); // its number, the count still empty
        w->clickTool(Tools::NextPage);
        QCOMPARE(w->currentPage(), 0); // page 2 is not laid out yet

        // The loop drives the run by hand. It ends after 41 passes, forty rows and the one that
        // asks for nothing, and only then is the count put on the pages, the first one included.
        while (!w->isRunDone())
            w->continueRun();
        QCOMPARE(r->passes, 41);
        QCOMPARE(w->pageCountText(), QStringLiteral(" of 5 "));
        for (int p = 0; p < 5; ++p) {
            const Page &page = w->report().renderedPages().pages[size_t(p)];
            QVERIFY(page.findText(QString::number(p + 1)));
            QVERIFY2(page.findText(QStringLiteral("5")), qPrintable(page.texts().join('|')));
        }
        w->setCurrentPage(4);
        QCOMPARE(w->currentPage(), 4);
        w->continueRun(); // a tick after the end does nothing
        QCOMPARE(r->passes, 41);
    }

    // The first look waits for a short report to end, but a long one shows once the first
    // look's pages are done, without waiting for more (the time it may take set long here, so
    // only the pages decide).
    void previewFirstLookEndsAfterItsPages()
    {
        const PreviewPacing kept = previewPacing();
        // The first look may take 60 seconds but ends after three pages, and later slices are 0 ms
        // long.
        setPreviewPacing({60000, 0, 3});
        // The QTRY macros leave their function with a plain return and do not suit a lambda that
        // returns a pointer. qWaitFor is used instead, and a null result is checked by the caller.
        // The cast gives both returns one type.
        const auto open = [](int rows) {
            showPreview(std::make_unique<RowList>(rows)); // 9 rows a page
            if (!QTest::qWaitFor([] { return PreviewWindow::openWindows().size() == 1; }))
                return static_cast<PreviewWindow *>(nullptr);
            return PreviewWindow::openWindows().first();
        };
        PreviewWindow *shortOne = open(20); // 3 pages
        QVERIFY(shortOne);
        // The short report has exactly the three pages of the first look and must count as
        // finished, not as "so far".
        QVERIFY(shortOne->isRunDone());
        QCOMPARE(shortOne->pageCountText(), QStringLiteral(" of 3 "));
        QVERIFY(shortOne->closeFromCode());
        QTRY_VERIFY(PreviewWindow::openWindows().isEmpty());
        // 200 rows make 22 full pages and one with two rows. The first look stops at three of
        // them, and the loop below lays out the other twenty.
        PreviewWindow *longOne = open(200); // 23 pages
        setPreviewPacing(kept);
        QVERIFY(longOne);
        QVERIFY(!longOne->isRunDone());
        QCOMPARE(longOne->report().finishedPages(), 3);
        while (!longOne->isRunDone())
            longOne->continueRun();
        QCOMPARE(longOne->pageCountText(), QStringLiteral(" of 23 "));
        QVERIFY(longOne->closeFromCode());
        QTRY_VERIFY(PreviewWindow::openWindows().isEmpty());
    }

    // Print waits for the whole run; a run abandoned after the window opened closes it
    // without asking the design; closing mid-run ends the run.
    void previewMidRun()
    {
        CapturedPrints prints;
        const PreviewPacing kept = previewPacing();
        setPreviewPacing({0, 0});
        // Opens a preview and waits for its window, or returns null. It expects no other window to
        // be open, so each step below first gets rid of the one before.
        auto openRows = [](std::unique_ptr<RowList> report) -> PreviewWindow * {
            showPreview(std::move(report));
            if (!QTest::qWaitFor([] { return PreviewWindow::openWindows().size() == 1; }))
                return nullptr;
            return PreviewWindow::openWindows().first();
        };

        auto saving = std::make_unique<RowList>(30);
        saving->toolbar().insertTool(saving->toolbar().count(), QStringLiteral("Save"));
        RowList *r = saving.get();
        PreviewWindow *w = openRows(std::move(saving));
        QVERIFY(w);
        QVERIFY(!w->isRunDone());
        // The click finds the run unfinished. It must bring the run to its end before it calls the
        // handler, or a tool that saves the report would save part of it.
        w->clickTool(r->toolbar().count() - 1); // a design's own tool sees every page
        QVERIFY(w->isRunDone());
        QCOMPARE(r->clicked, std::vector<QString> {QStringLiteral("Save")});
        delete w;

        w = openRows(std::make_unique<RowList>(30));
        QVERIFY(w);
        QVERIFY(!w->isRunDone());
        w->clickTool(Tools::Print);
        QCOMPARE(prints.jobs.size(), size_t(1));
        // Thirty rows make four pages. The job holds all of them although one was laid out when
        // Print was clicked, and the window's page count is final afterwards.
        QCOMPARE(prints.jobs[0].pages.count(), 4);
        QVERIFY(prints.jobs[0].pages.pages[3].findText(QStringLiteral("row 30")));
        QVERIFY(w->isRunDone());
        QCOMPARE(w->pageCountText(), QStringLiteral(" of 4 "));
        delete w;

        kv::ui::ScriptedAnswerer answerer;
        auto abandoning = std::make_unique<RowList>(30);
        // Row 15 lies on the second page, so the window is already open when the run is abandoned.
        // It has to close without a message and without asking queryClose.
        abandoning->abandonAtRow = 15;
        r = abandoning.get();
        w = openRows(std::move(abandoning));
        QVERIFY(w);
        QPointer<PreviewWindow> watched(w);
        // The window may be gone after a tick, so the loop looks through the QPointer, which turns
        // null when its object is deleted.
        while (watched && watched->isVisible())
            w->continueRun();
        QVERIFY(PreviewWindow::openWindows().isEmpty());
        QVERIFY(r->closes.empty());
        QVERIFY(answerer.messages.empty());

        auto throwing = std::make_unique<RowList>(30);
        // Row 12 is past the first page as well, but here an exception ends the run. The window
        // closes too, and this time one message is shown.
        throwing->throwAtRow = 12;
        w = openRows(std::move(throwing));
        QVERIFY(w);
        watched = w;
        while (watched && watched->isVisible())
            w->continueRun();
        QVERIFY(PreviewWindow::openWindows().isEmpty());
        QCOMPARE(answerer.messages.size(), size_t(1));

        w = openRows(std::make_unique<RowList>(30));
        QVERIFY(w);
        // Closing by hand in the middle of a run ends the run there. The job list still has the
        // single entry of the Print step above.
        QVERIFY(w->close());
        QTRY_VERIFY(PreviewWindow::openWindows().isEmpty());
        QCOMPARE(prints.jobs.size(), size_t(1));
        setPreviewPacing(kept);
    }

    // The preview closes by its Close button and by Escape, and opens whole inside the main
    // window's frame, however small the frame is.
    void previewClosesByKeyboardAndFitsTheFrame()
    {
        QMainWindow main;
        auto *area = new QMdiArea(&main);
        main.setCentralWidget(area);
        main.resize(800, 600);
        main.show();
        // From here on previews take their place from this area. The setting outlasts the test, so
        // it is set back to null before the local main window goes.
        kv::ui::setFrameArea(area);
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        showPreview(std::make_unique<RowList>(20));
        QTRY_COMPARE(PreviewWindow::openWindows().size(), 1);
        PreviewWindow *w = PreviewWindow::openWindows().first();
        // A window of its own, laid over the frame and no larger than it.
        QVERIFY(!kv::ui::childOf(w));
        // The viewport is turned into screen coordinates, since the preview is a top-level window
        // and its geometry is given in those.
        const QRect room(area->viewport()->mapToGlobal(QPoint()), area->viewport()->size());
        // (a few pixels of give for the frame's border)
        QVERIFY2(room.adjusted(-4, -4, 4, 4).contains(w->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(w->x())
                                .arg(w->y())
                                .arg(w->width())
                                .arg(w->height())));
        QVERIFY(w->width() > 300 && w->height() > 300);
        QVERIFY(w->closeAction());
        QVERIFY(w->closeAction()->isVisible() && w->closeAction()->isEnabled());
        w->closeAction()->trigger();
        QTRY_VERIFY(PreviewWindow::openWindows().isEmpty());

        showPreview(std::make_unique<RowList>(3));
        QTRY_COMPARE(PreviewWindow::openWindows().size(), 1);
        w = PreviewWindow::openWindows().first();
        QTRY_VERIFY(w->hasFocus() || w->isAncestorOf(QApplication::focusWidget()));
        // The key goes to the widget that has the focus, as a person's would, so Escape has to
        // work from wherever the preview puts the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(PreviewWindow::openWindows().isEmpty());
        QTRY_VERIFY(area->subWindowList().isEmpty());
        kv::ui::setFrameArea(nullptr);
    }

    void pdfExport()
    {
        RowList r(12);
        QVERIFY(r.run());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rows.pdf"));
        QVERIFY(exportPdf(r.renderedPages(), path));
        // A folder that does not exist and a report without pages both have to give false instead
        // of an exception.
        QVERIFY(!exportPdf(r.renderedPages(), dir.filePath(QStringLiteral("no/such/dir/x.pdf"))));
        QVERIFY(!exportPdf(RenderedPages(), dir.filePath(QStringLiteral("empty.pdf"))));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        // The checks up to here need no outside program. The rest reads the file back with
        // pdftotext and is skipped where that is missing.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        QProcess p;
        p.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-layout"), path, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        // pdftotext ends each page with a form feed, so two of them mean two pages. The "780"
        // looked for below is the total of twelve rows, 10 + 20 + ... + 120.
        QCOMPARE(text.count(QLatin1Char('\f')), 2); // two pages
        QVERIFY2(text.contains(QLatin1String("row 9")), qPrintable(text));
        QVERIFY(text.contains(QLatin1String("row 12")));
        QVERIFY(text.contains(QLatin1String("Total")));
        QVERIFY(text.contains(QLatin1String("780")));
    }

    void fontsMapToInstalledFaces_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("face");
        QTest::newRow("Arial") << "Arial"
                               << "Liberation Sans";
        QTest::newRow("Arial Narrow") << "Arial Narrow"
                                      << "Liberation Sans Narrow";
        QTest::newRow("Courier New") << "Courier New"
                                     << "Liberation Mono";
        QTest::newRow("Times New Roman") << "Times New Roman"
                                         << "Liberation Serif";
        QTest::newRow("case-blind") << "courier new"
                                    << "Liberation Mono";
    }
    void fontsMapToInstalledFaces()
    {
        QFETCH(QString, design);
        QFETCH(QString, face);
        QCOMPARE(fontFamilyFor(design), face);
        const QFont f = qfontFor(Font {design, 9, true});
        // QFontInfo tells which face is really used, not the one asked for, so this check fails
        // where the Liberation fonts are not installed.
        QCOMPARE(QFontInfo(f).family(), face);
        QCOMPARE(f.pixelSize(), 180); // 9 points in twips
        QVERIFY(f.bold());
    }

    // Declared here and defined further down, because its body needs the complete SampleReceipt
    // class.
    void sampleDesignRendersWhereItIsPlaced();
};

// A narrow receipt: shop block framed by rules, column heads, lines, a shaded total row.
class SampleReceipt : public Report
{
public:
    // The paper is the print width of 3900 plus two margins of 360, given in points: 4620 / 20 =
    // 231 wide and 6480 / 20 = 324 high.
    SampleReceipt()
        : Report(QStringLiteral("rsample"))
    {
        setTitle(QStringLiteral("Sample Receipt"));
        setPrintWidth(3900);
        pageSetup().paper = QPageSize(QSizeF((3900 + 720) / 20.0, 6480 / 20.0),
                                      QPageSize::Point,
                                      QString(),
                                      QPageSize::ExactMatch);
        pageSetup().leftMargin = pageSetup().rightMargin = 360;
        pageSetup().topMargin = pageSetup().bottomMargin = 360;
        const Font mono {QStringLiteral("Courier New"), 9};

        auto &ph = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        // The heading's three blocks end at 400, 900 and 1080, and the last of these is the height
        // of the page header.
        ph.addLabel(QStringLiteral("lblBrand"), {0, 0, 3870, 400}, QStringLiteral("KELVORA"))
            .setFont(Font {QStringLiteral("Times New Roman"), 18, true})
            .setAlignment(Align::Center);
        ph.addLine(QStringLiteral("Line5"), 0, 450, 3870, 450);
        ph.addLabel(QStringLiteral("lblAddress"),
                    {0, 450, 3870, 450},
                    QStringLiteral("12 Station Road, Riverside Market, Block C"))
            .setFont(mono)
            .setAlignment(Align::Center);
        ph.addLine(QStringLiteral("Line3"), 0, 900, 3870, 900);
        ph.addLabel(
              QStringLiteral("lblPhone"), {0, 900, 3870, 180}, QStringLiteral("Phone : 555-0142"))
            .setFont(mono)
            .setAlignment(Align::Center);

        auto &gh = addSection(SectionKind::GroupHeader, QStringLiteral("BillHeader"));
        gh.addLine(QStringLiteral("Line4"), 0, 90, 3870, 90);
        const std::tuple<const char *, int, int, Align> heads[] = {
            {"Goods Details", 0, 1530, Align::Center},
            {"Qty", 1800, 360, Align::Left},
            {"U.Price", 2250, 810, Align::Left},
            {"Amount", 3150, 720, Align::Left},
        };
        int n = 0;
        // The column heads are named head1 to head4 in the order of the table, because control
        // names have to differ within a report.
        for (const auto &[text, left, width, align] : heads)
            gh.addLabel(QStringLiteral("head%1").arg(++n),
                        {left, 120, width, 180},
                        QString::fromLatin1(text))
                .setFont(mono)
                .setAlignment(align);
        gh.addLine(QStringLiteral("Line1"), 0, 330, 3870, 330);

        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addLabel(QStringLiteral("lblName"), {90, 0, 1530, 180})
            .setFont(Font {QStringLiteral("Arial"), 8.5});
        d.addLabel(QStringLiteral("lblQty"), {1800, 0, 360, 180}).setAlignment(Align::Center);
        d.addLabel(QStringLiteral("lblPrice"), {2250, 0, 630, 180}).setAlignment(Align::Right);
        d.addLabel(QStringLiteral("lblAmount"), {2970, 0, 810, 180}).setAlignment(Align::Right);
        // The style stands on a second line from 180 to 360, which makes each copy of the detail
        // 360 high.
        d.addLabel(QStringLiteral("lblStyle"), {1170, 180, 1530, 180})
            .setFont(Font {QStringLiteral("Arial"), 8.5});

        // The lowest control is the frame, which ends at 450 + 360 = 810. The shading covers this
        // whole height across the print width of 3900, a little wider than the rules above.
        auto &calc = addSection(SectionKind::GroupFooter, QStringLiteral("calculation"));
        calc.setBackColor(QColor(224, 224, 224));
        calc.addLine(QStringLiteral("Line2"), 0, 0, 3900, 0);
        calc.addLabel(
                QStringLiteral("lblNet"), {1620, 90, 1620, 270}, QStringLiteral("Net Payable"))
            .setFont(mono)
            .setAlignment(Align::Right);
        calc.addField(QStringLiteral("txtNet"), {3240, 90, 630, 270}, QStringLiteral("0"))
            .setFont(Font {QStringLiteral("Courier New"), 10, true})
            .setAlignment(Align::Right);
        calc.addShape(QStringLiteral("shapCompany"), {90, 450, 3600, 360});
        calc.addLabel(
                QStringLiteral("lblCompany"), {180, 510, 3420, 240}, QStringLiteral("Thank you"))
            .setAlignment(Align::Center);
    }

protected:
    // The net amount belongs to the footer section but is summed here, pass by pass: 1250, then
    // 3140, then 3780. The footer is printed after the band and so shows the final sum without a
    // handler of its own.
    void detailFormat() override
    {
        static const std::tuple<const char *, const char *, int> lines[] = {
            {"Cotton Shirt", "A1102-BLU", 1250},
            {"Denim Trouser", "D2201-NVY", 1890},
            {"Silk Scarf", "S0310-RED", 640},
        };
        if (m_line >= std::size(lines))
            return;
        const auto &[name, style, price] = lines[m_line++];
        label(QStringLiteral("lblName")).setCaption(QString::fromLatin1(name));
        label(QStringLiteral("lblStyle")).setCaption(QString::fromLatin1(style));
        label(QStringLiteral("lblQty")).setCaption(QStringLiteral("1"));
        label(QStringLiteral("lblPrice")).setCaption(QString::number(price));
        label(QStringLiteral("lblAmount")).setCaption(QString::number(price));
        auto &net = field(QStringLiteral("txtNet"));
        net.setText(QString::number(net.text().toInt() + price));
        detail().emitSection();
    }

private:
    size_t m_line = 0;
};

void TestReportEngine::sampleDesignRendersWhereItIsPlaced()
{
    SampleReceipt r;
    QVERIFY(r.run());
    const RenderedPages &pages = r.renderedPages();
    QCOMPARE(pages.count(), 1);
    const Page &page = pages.pages[0];
    QCOMPARE(
        bandNames(page),
        QStringList({"PageHeader", "BillHeader", "Detail", "Detail", "Detail", "calculation"}));
    // Page header 1080, bill header 330, three lines of 360.
    QCOMPARE(page.bandsOf(QStringLiteral("calculation"))[0].top, 360 + 1080 + 330 + 3 * 360);
    QVERIFY(page.findText(QStringLiteral("3780")));
    // The section's shading lies under its controls.
    const auto calcTop = page.bandsOf(QStringLiteral("calculation"))[0].top;
    // Takes the first box with the footer's fill and checks that it covers the whole section, from
    // the left margin on.
    const auto shade = std::find_if(page.items.begin(), page.items.end(), [](const auto &i) {
        const auto *b = std::get_if<BoxItem>(&i);
        return b && b->fill == QColor(224, 224, 224);
    });
    QVERIFY(shade != page.items.end());
    QCOMPARE(std::get<BoxItem>(*shade).rect, QRect(360, calcTop, 3900, 810));

    QTemporaryDir dir;
    const QImage image = renderPage(pages, 0, 2.0); // two screen pixels per 15 twips
    QVERIFY(!image.isNull());
    // A picture for people only on request (scripts/screens.sh).
    QVERIFY(kv::test::keepPicture(QStringLiteral("report-sample"), image));
    // Pixels where the design puts a rule, the shading and blank paper.
    auto at = [&](int x, int y) {
        return image.pixelColor(qRound(x * 2.0 / 15), qRound(y * 2.0 / 15));
    };
    QVERIFY(at(360 + 2000, 360 + 450).lightness() < 100); // Line5
    // The point lies 400 twips into the footer, below the total line, which ends at 360, and above
    // the frame, which starts at 450. Nothing but the shading is there.
    QCOMPARE(at(360 + 300, calcTop + 400), QColor(224, 224, 224)); // shaded footer
    // 1500 twips below the footer's top is well past its height of 810 and still on the paper,
    // which is 6480 long.
    QCOMPARE(at(360 + 2000, calcTop + 1500), QColor(Qt::white)); // below the report

    // The same pages through PDF, turned back into a picture for a person to compare.
    const QString pdf = dir.filePath(QStringLiteral("sample.pdf"));
    QVERIFY(exportPdf(pages, pdf));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // The layout, the direct picture and the export have been checked by now. Only the way back
    // from the PDF to a picture needs pdftoppm.
    if (pdftoppm.isEmpty())
        QSKIP("pdftoppm is not installed");
    QProcess p;
    p.start(pdftoppm, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("96"),
                       QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("sample"))});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QImage fromPdf(dir.filePath(QStringLiteral("sample.png")));
    QVERIFY(!fromPdf.isNull());
    QVERIFY(kv::test::keepPicture(QStringLiteral("report-sample-pdf"), fromPdf));
    // The rule under the shop's name sits where the design puts it (96 dpi: 15 twips a pixel).
    const auto pdfAt = [&](int x, int y) { return fromPdf.pixelColor(x / 15, y / 15); };
    // The limits are looser than for the direct picture, as another program draws this one: the
    // rule has to be dark rather than near black, and the blank paper near white rather than
    // exactly white.
    QVERIFY(pdfAt(360 + 2000, 360 + 450).lightness() < 160);
    QVERIFY(pdfAt(360 + 2000, calcTop + 1500).lightness() > 240);
}

// Supplies main with an application object for the windows and the clipboard. The moc file
// included after it is needed because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_MAIN(TestReportEngine)
#include "tst_report_engine.moc"
