// How designs are driven: lists and grouped lists over the shop database, the failure
// roads, the toolbar rules and the common page footer.

#include "support/databases/fixture.h"

#include "designs/design.h"
#include "designs/printedforms.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/report/preview.h"
#include "platform/report/printtarget.h"

#include <QTest>

using namespace kv::designs;
using kv::db::RecordSet;
using kv::report::SectionKind;

namespace {

// Expenses of a period, with a total shown under the last row.
class ExpenseList : public ListReport
{
public:
    // selfUnloading decides what an empty period does, and forwardOnly decides how the rows are
    // read. Both default to false, so a plain ExpenseList holds its rows whole and prints its
    // headers even with no rows.
    explicit ExpenseList(bool selfUnloading = false, bool forwardOnly = false)
        : ListReport(QStringLiteral("rtestexpenses"))
        , m_selfUnloading(selfUnloading)
        , m_forwardOnly(forwardOnly)
    {
        setPrintWidth(6000);
        auto &ph = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        ph.addLabel(QStringLiteral("lblHeading"), {0, 0, 6000, 300}, QStringLiteral("Expenses"));
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addField(QStringLiteral("txtPurpose"), {0, 0, 3000, 240});
        d.addField(QStringLiteral("txtAmount"), {3000, 0, 1500, 240});
        // The total belongs to the same Detail section as the row, but 300 down, below the 240
        // high row fields. It starts hidden so that the rows before the last print without it, and
        // its text starts at 0 as the base for the sum.
        d.addField(QStringLiteral("txtTotal"), {4500, 300, 1500, 240}, QStringLiteral("0"))
            .setVisible(false);
        auto &pf = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
        pf.addLabel(QStringLiteral("lblDate"), {0, 0, 6000, 240});
    }

protected:
    // Runs before any row is printed: it sets the toolbar and opens the rows that the base class
    // then walks. The list test checks the two switches as tool 0 hidden and tool 2 disabled.
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        // Both ends of the period are included, so a row dated on the end date still prints. The
        // placeholders are bound in order, the start date first.
        const QString sql = QStringLiteral("SELECT Purpose, ExpenseAmount FROM ShopExpense "
                                           "WHERE ExpDate >= ? AND ExpDate <= ? ORDER BY Purpose");
        const QVariantList period = {parameterDate(gStartDate), parameterDate(gEndDate)};
        rows = m_forwardOnly ? walkRows(sql, period) : openRecordSet(sql, period);
        // Without the flag an empty result goes on as a normal run and gives one page with headers
        // and no Detail band. With it the run ends here and printNow returns false.
        if (m_selfUnloading && rows.eof())
            emptyResult();
    }
    void fillRow(const Rows &row) override
    {
        field(QStringLiteral("txtPurpose")).setText(row.field(0).toString());
        field(QStringLiteral("txtAmount"))
            .setText(kv::Money::fromVariant(row.field(1)).formatWhole());
    }
    // The amounts are added unrounded, unlike the row's own text, which goes through formatWhole:
    // 20.5 and 300 give 320.5.
    void addToTotals(const Rows &row) override
    {
        addToTotal(QStringLiteral("txtTotal"), kv::Money::fromVariant(row.field(1)));
    }
    // Makes the total visible in time for the last row, so it prints inside that row's band. Two
    // expenses therefore give two Detail bands and not three.
    void finishTotals() override
    {
        field(QStringLiteral("txtTotal")).setVisible(true);
        detail().emitSection(); // a second request in the same pass adds nothing
    }
    // Runs as each page closes, so the printed time is read from the clock at that moment and not
    // once for the whole report.
    void pageFooterFormat() override { fillPrintedOn(); }

private:
    bool m_selfUnloading;
    bool m_forwardOnly;
};

// Advances grouped by employee: one page per employee with rows.
class AdvancesByEmployee : public GroupedListReport
{
public:
    // The heading label has no caption and the group total is hidden at first. Both are set again
    // for each employee in beginGroup, because the same controls serve all the groups.
    explicit AdvancesByEmployee(bool forwardOnly = false)
        : GroupedListReport(QStringLiteral("rtestadvances"))
        , m_forwardOnly(forwardOnly)
    {
        auto &ph = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        ph.addLabel(QStringLiteral("lblEmployee"), {0, 0, 4000, 300});
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        d.addField(QStringLiteral("txtReason"), {0, 0, 3000, 240});
        d.addField(QStringLiteral("txtGroupTotal"), {3000, 300, 1500, 240}).setVisible(false);
    }

protected:
    // Opens the outer rows, one for each employee. Their order is the order of the pages.
    void reportStart() override
    {
        groups
            = openRecordSet(QStringLiteral("SELECT emp_code FROM EmployeeInfo ORDER BY emp_code"));
    }
    // Runs one query for each employee, with the code from the current outer row. An employee
    // whose query gives no rows gets no page.
    Rows openGroup(const Rows &group) override
    {
        const QString sql = QStringLiteral("SELECT AdvanceReason, AdvanceAmount FROM "
                                           "EmployeeAdvance WHERE emp_code = ? ORDER BY AdvanceReason");
        return m_forwardOnly ? walkRows(sql, {group.field(0)})
                             : openRecordSet(sql, {group.field(0)});
    }
    // The total must go back to 0 and be hidden before the group's first row. Otherwise KB0003
    // with its single advance of 70 would carry on from the 150 of KB0001 and show 220.
    void beginGroup(const Rows &group) override
    {
        label(QStringLiteral("lblEmployee")).setCaption(group.field(0).toString());
        field(QStringLiteral("txtGroupTotal")).setText(QStringLiteral("0")).setVisible(false);
    }
    void fillRow(const Rows &row) override
    {
        field(QStringLiteral("txtReason")).setText(row.field(0).toString());
    }
    void addToTotals(const Rows &row) override
    {
        // Each amount is made whole before it is added, so the group total is a sum of rounded
        // amounts, which can differ from the rounded sum.
        addToWholeTotal(QStringLiteral("txtGroupTotal"),
                        kv::Money::fromVariant(row.field(1)).toWholeBanker());
    }
    // Uncovers the total once the group's rows are added up, so it appears under the last of them
    // only.
    void endGroup() override { field(QStringLiteral("txtGroupTotal")).setVisible(true); }

private:
    bool m_forwardOnly;
};

// Gives one list of texts for each page, in page order. Comparing two such results catches a
// different page break as well as a different text.
QList<QStringList> pageTexts(const kv::report::Report &report)
{
    QList<QStringList> texts;
    for (const auto &page : report.renderedPages().pages)
        texts << page.texts();
    return texts;
}

// A memo of one bill: the missing-record road.
class OneBill : public ShopReport
{
public:
    OneBill()
        : ShopReport(QStringLiteral("rtestbill"))
    {
        addSection(SectionKind::Detail, QStringLiteral("Detail"))
            .addField(QStringLiteral("txtTotal"), {0, 0, 2000, 240});
    }

protected:
    // The toolbar rule comes first, so it holds whether or not the bill is found. The bill number
    // is text with leading zeros and is bound as a number: "0000041" looks for 41.
    void reportStart() override
    {
        switchOffPrintUnlessDuplicatesAllowed();
        m_bill = openRecordSet(QStringLiteral("SELECT * FROM SaleAccount WHERE SBillNo = ?"),
                               {gNextBillNo.toInt()});
        // With no record there is no field to read, so the method must return after reporting it.
        // The text, icon, dialog title and tab number given here are what
        // missingRecordReopensThePrintDialog checks.
        if (m_bill.eof()) {
            missingRecord(QStringLiteral("Bill not found."),
                          kv::ui::Icon::Critical,
                          QStringLiteral("Print Cash Memo"),
                          1);
            return;
        }
        // The total is read by position from SELECT *, so it depends on TotalAmount staying the
        // second column of SaleAccount.
        field(QStringLiteral("txtTotal")).setText(m_bill.field(1).toString());
    }

private:
    RecordSet m_bill;
};

} // namespace

// Each test runs between init and cleanup with a new SQLite database. The designs take their
// dates, bill number, user and connection from session globals, so a test sets those globals first
// and then runs the report.
class TestDesignContract : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ShopDb> m_shop;

    // Writes through the shop connection, so the rows a test needs must be inserted while that
    // connection is open.
    void exec(const QString &sql, const QVariantList &values) { gShopConnection.exec(sql, values); }

private slots:
    // Qt calls this before each test and skips the test if a check here fails. The session is
    // reset before the connection is opened and the user set, so those values stay in place for
    // the test.
    void init()
    {
        kv::core::resetSession();
        m_shop = std::make_unique<kv::test::ShopDb>(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(m_shop->ok());
        QVERIFY(gShopConnection.open(m_shop->spec()));
        gCurrentUser = QStringLiteral("KARIM");
    }
    // Qt calls this after each test, also after a failed one. Preview windows left open are
    // deleted first and the database goes last, after the things that may still refer to it.
    void cleanup()
    {
        kv::clock::reset();
        for (auto *w : kv::report::PreviewWindow::openWindows())
            delete w;
        kv::core::resetSession();
        m_shop.reset();
    }

    // The period takes in Tea and the van but not the expense of 1 April. The apostrophe in
    // "Rahim's van" has to come through the bound values unchanged, and the fixed clock makes the
    // footer text predictable.
    void listPrintsEveryRowOnceAndTheTotalWithTheLast()
    {
        const QString ins = QStringLiteral("INSERT INTO ShopExpense (AccountsCode, Purpose, "
                                           "ExpenseAmount, ExpDate) VALUES (?, ?, ?, ?)");
        exec(ins, {1, QStringLiteral("Tea"), 20.5, QDate(2026, 3, 2)});
        exec(ins, {1, QStringLiteral("Rahim's van"), 300, QDate(2026, 3, 3)});
        exec(ins, {1, QStringLiteral("Outside"), 999, QDate(2026, 4, 1)});
        gStartDate = QStringLiteral("01/03/2026");
        gEndDate = QStringLiteral("31/03/2026");
        kv::clock::setFixed(QDateTime(QDate(2026, 3, 31), QTime(17, 5, 0)));

        ExpenseList report;
        QVERIFY(report.run());
        const auto &pages = report.renderedPages();
        QCOMPARE(pages.count(), 1);
        const auto &page = pages.pages[0];
        QCOMPARE(page.bandsOf(QStringLiteral("Detail")).size(), size_t(2));
        const QStringList texts = page.texts();
        QVERIFY(texts.contains(QStringLiteral("Rahim's van")));
        QVERIFY(!texts.contains(QStringLiteral("Outside")));
        QCOMPARE(texts.count(QStringLiteral("320.5")), 1); // total only under the last row
        QVERIFY(texts.contains(QStringLiteral("Printed On: 5:05:00 PM Tuesday, March 31, 2026 "
                                              "Printed By : KARIM")));
        QVERIFY(!report.toolbar().tool(0).isVisible());
        QVERIFY(!report.toolbar().tool(2).isEnabled());
    }

    // The footer's time is that of the page it closes: a page closed a second later shows the
    // later second, pages closed within one second share its text.
    void footerFollowsTheClockFromPageToPage()
    {
        const QString ins = QStringLiteral("INSERT INTO ShopExpense (AccountsCode, Purpose, "
                                           "ExpenseAmount, ExpDate) VALUES (?, ?, ?, ?)");
        // Enough rows to fill at least three pages, which is checked below. The numbers are padded
        // with zeros so that sorting by Purpose keeps the order of insertion.
        for (int i = 0; i < 200; ++i)
            exec(ins, {1, QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), 1, QDate(2026, 3, 2)});
        gStartDate = QStringLiteral("01/03/2026");
        gEndDate = QStringLiteral("31/03/2026");
        kv::clock::setFixed(QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        // Returns the first footer text on the page, or an empty string if there is none, so that
        // a missing footer fails the comparisons.
        const auto footer = [](const kv::report::Page &page) {
            for (const QString &t : page.texts())
                if (t.startsWith(QStringLiteral("Printed On: ")))
                    return t;
            return QString();
        };

        ExpenseList report;
        QVERIFY(report.startRun());
        // Stops partway, with the first two pages closed and their footers already filled. Moving
        // the clock now can change the footers of later pages only.
        report.runSome(0, 2);
        kv::clock::advance(1); // past midnight: the day moves on with the second
        QCOMPARE(report.finishRun(), kv::report::Report::Progress::Done);
        const auto &pages = report.renderedPages().pages;
        QVERIFY(pages.size() >= 3);
        const QString before = QStringLiteral("Printed On: 11:59:59 PM Tuesday, March 31, 2026 Printed By : KARIM");
        QCOMPARE(footer(pages[0]), before);
        QCOMPARE(footer(pages[1]), before);
        QCOMPARE(footer(pages.back()),
                 QStringLiteral("Printed On: 12:00:00 AM Wednesday, April 1, 2026 Printed By : KARIM"));
    }

    void designReadsThroughTheConnectionItIsGiven()
    {
        exec(QStringLiteral("INSERT INTO ShopExpense (AccountsCode, Purpose, ExpenseAmount, "
                            "ExpDate) VALUES (?, ?, ?, ?)"),
             {1, QStringLiteral("Tea"), 20.5, QDate(2026, 3, 2)});
        gStartDate = QStringLiteral("01/03/2026");
        gEndDate = QStringLiteral("31/03/2026");
        // Must come after the insert, which uses this connection. From here on the report can only
        // succeed by reading through its own connection.
        gShopConnection.close(); // a worker thread's design never touches the shop connection

        // Opened on the same spec, so it sees the row inserted above. It is declared before the
        // report and so is destroyed after it.
        kv::db::Database own;
        QVERIFY(own.open(m_shop->spec()));
        ExpenseList report;
        report.setConnection(own);
        QVERIFY(report.run());
        QVERIFY(report.renderedPages().pages[0].texts().contains(QStringLiteral("Tea")));
    }

    void emptyListKeepsHeadersOrEndsSilently()
    {
        // Nothing is inserted in this test, so any period is empty. The one answerer covers both
        // reports, and its empty list at the end shows that neither gave a message.
        gStartDate = gEndDate = QStringLiteral("01/01/2026");
        kv::ui::ScriptedAnswerer answers;
        ExpenseList plain;
        QVERIFY(plain.run());
        QCOMPARE(plain.renderedPages().count(), 1);
        QVERIFY(plain.renderedPages().pages[0].texts().contains(QStringLiteral("Expenses")));
        QVERIFY(plain.renderedPages().pages[0].bandsOf(QStringLiteral("Detail")).empty());

        // Must exist before printNow, so that a print job would be recorded here. The list stays
        // empty because the run ends in reportStart.
        kv::report::CapturedPrints prints;
        ExpenseList selfUnloading(true);
        QVERIFY(!selfUnloading.printNow());
        QVERIFY(prints.jobs.empty());
        QVERIFY(answers.messages.empty());
    }

    // KB0002 stands between two employees with advances to show that an empty group is passed over
    // and the next one still prints. The second page must show 70, with no trace of the first
    // group's heading or sum.
    void groupsStartOnTheirOwnPageWithTheirHeading()
    {
        const QString emp = QStringLiteral("INSERT INTO EmployeeInfo (emp_code) VALUES (?)");
        for (const char *e : {"KB0001", "KB0002", "KB0003"})
            exec(emp, {QString::fromLatin1(e)});
        const QString adv = QStringLiteral("INSERT INTO EmployeeAdvance (emp_code, AdvanceAmount, "
                                           "AdvanceReason) VALUES (?, ?, ?)");
        exec(adv, {QStringLiteral("KB0001"), 100, QStringLiteral("a")});
        exec(adv, {QStringLiteral("KB0001"), 50, QStringLiteral("b")});
        exec(adv, {QStringLiteral("KB0003"), 70, QStringLiteral("c")}); // KB0002 has none

        AdvancesByEmployee report;
        QVERIFY(report.run());
        const auto &pages = report.renderedPages().pages;
        QCOMPARE(pages.size(), size_t(2)); // no page for KB0002, none empty at the end
        QVERIFY(pages[0].texts().contains(QStringLiteral("KB0001")));
        QCOMPARE(pages[0].bandsOf(QStringLiteral("Detail")).size(), size_t(2));
        QVERIFY(pages[0].texts().contains(QStringLiteral("150")));
        QVERIFY(pages[1].texts().contains(QStringLiteral("KB0003")));
        QVERIFY(!pages[1].texts().contains(QStringLiteral("KB0001")));
        QVERIFY(pages[1].texts().contains(QStringLiteral("70")));
    }

    // Rows walked forward only print the same pages, totals included, as rows held whole.
    void forwardOnlyRowsPrintTheSamePages()
    {
        // The amounts run from 10 to 69, so the total is 60 × 10 + 1770 = 2370. The days stay
        // between 1 and 28 and so all fall within March.
        const QString ins = QStringLiteral("INSERT INTO ShopExpense (AccountsCode, Purpose, "
                                           "ExpenseAmount, ExpDate) VALUES (?, ?, ?, ?)");
        for (int i = 0; i < 60; ++i) // more than one page
            exec(ins, {1, QStringLiteral("Item %1").arg(i, 2, 10, QLatin1Char('0')), 10 + i,
                       QDate(2026, 3, 1 + i % 28)});
        for (const char *e : {"KB0001", "KB0002", "KB0003"})
            exec(QStringLiteral("INSERT INTO EmployeeInfo (emp_code) VALUES (?)"),
                 {QString::fromLatin1(e)});
        const QString adv = QStringLiteral("INSERT INTO EmployeeAdvance (emp_code, AdvanceAmount, "
                                           "AdvanceReason) VALUES (?, ?, ?)");
        exec(adv, {QStringLiteral("KB0001"), 100, QStringLiteral("a")});
        exec(adv, {QStringLiteral("KB0001"), 50, QStringLiteral("b")});
        exec(adv, {QStringLiteral("KB0003"), 70, QStringLiteral("c")});
        gStartDate = QStringLiteral("01/03/2026");
        gEndDate = QStringLiteral("31/03/2026");
        // Both reports print the time in their footers, so without a fixed clock their pages could
        // differ by a second.
        kv::clock::setFixed(QDateTime(QDate(2026, 3, 31), QTime(17, 5, 0)));

        // The second argument is forwardOnly; the first keeps the normal handling of an empty
        // list.
        ExpenseList held, walked(false, true);
        QVERIFY(held.run());
        QVERIFY(walked.run());
        QVERIFY(held.renderedPages().count() > 1);
        QCOMPARE(pageTexts(walked), pageTexts(held));
        QCOMPARE(pageTexts(walked).last().count(QStringLiteral("2370")), 1); // the total, once

        AdvancesByEmployee heldGroups, walkedGroups(true);
        QVERIFY(heldGroups.run());
        QVERIFY(walkedGroups.run());
        QCOMPARE(pageTexts(walkedGroups), pageTexts(heldGroups));
        QCOMPARE(pageTexts(walkedGroups).size(), 2);
    }

    void missingRecordReopensThePrintDialog()
    {
        // The value 0 is the setting that switches the print tool off. It is read when a report
        // starts, which is why the later checks make a new OneBill after each change.
        exec(QStringLiteral("UPDATE sysinfo SET ReturnAmount = ?"), {0});
        QString caption;
        int tab = -1;
        // The hook stands in for the dialog and writes into the two locals by reference. It is
        // taken out again at the end of the test, before they go out of scope.
        setReopenPrintDialogHook([&](const QString &c, int t) {
            caption = c;
            tab = t;
        });
        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        gNextBillNo = QStringLiteral("0000041");
        registerDesign(QStringLiteral("rtestbill"), [] { return std::make_unique<OneBill>(); });
        // The bill table is still empty, so the same call that succeeds further down must fail
        // here, with one message and no job.
        QVERIFY(!printDesignNow(QStringLiteral("rtestbill")));
        QVERIFY(prints.jobs.empty());
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.lastText(), QStringLiteral("Bill not found."));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        QCOMPARE(caption, QStringLiteral("Print Cash Memo"));
        QCOMPARE(tab, 1);

        // with the bill there it prints; a preview's print tool follows the duplicate setting
        exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount) VALUES (?, ?)"),
             {41, 1250});
        // Now the lookup finds bill 41. The job count of 1 also confirms that the failed attempt
        // left nothing behind.
        QVERIFY(printDesignNow(QStringLiteral("rtestbill")));
        QCOMPARE(prints.jobs.size(), size_t(1));
        OneBill noDuplicates;
        QVERIFY(noDuplicates.run());
        QVERIFY(!noDuplicates.toolbar().tool(2).isEnabled());
        // Any other value, an empty one included, leaves the print tool as it is.
        for (const QVariant &setting : {QVariant(1), QVariant()}) {
            exec(QStringLiteral("UPDATE sysinfo SET ReturnAmount = ?"), {setting});
            OneBill duplicates;
            QVERIFY(duplicates.run());
            QVERIFY2(duplicates.toolbar().tool(2).isEnabled(), qPrintable(setting.toString()));
        }
        setReopenPrintDialogHook({});
    }

    // A design that fails while it is made: one message, as a fault in a handler gives,
    // and nothing opened or printed.
    void designThatFailsToBeMadeGivesOneMessage()
    {
        // The return type is written out because the body only throws. Without it the lambda would
        // return void and could not be used as a factory for designs.
        registerDesign(QStringLiteral("rtestbroken"), []() -> std::unique_ptr<kv::report::Report> {
            throw kv::db::DbError(QStringLiteral("no such table: sysinfo"));
        });
        kv::report::CapturedPrints prints;
        // Previewing and printing go through the same checks. The answerer is made anew in each
        // round, so the count of one message holds for each way of opening.
        for (const auto &open : {&previewDesign, &printDesignNow}) {
            kv::ui::ScriptedAnswerer answers;
            QVERIFY(!open(QStringLiteral("rtestbroken")));
            // Lets queued work run before counting, so that a second message sent later would be
            // noticed too.
            QCoreApplication::processEvents();
            QCOMPARE(answers.messages.size(), size_t(1));
            QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
            QVERIFY2(answers.lastText().contains(QLatin1String("could not be completed"))
                         && answers.lastText().contains(QLatin1String("no such table: sysinfo")),
                     qPrintable(answers.lastText()));
        }
        QVERIFY(prints.jobs.empty());
        QVERIFY(kv::report::PreviewWindow::openWindows().isEmpty());
    }

    void previewTwiceShowsTheSameTotals()
    {
        exec(QStringLiteral(
                 "INSERT INTO ShopExpense (AccountsCode, Purpose, ExpenseAmount, ExpDate) "
                 "VALUES (?, ?, ?, ?)"),
             {1, QStringLiteral("Tea"), 20, QDate(2026, 3, 2)});
        gStartDate = QStringLiteral("01/03/2026");
        gEndDate = QStringLiteral("31/03/2026");
        // The factory makes a new ExpenseList for each preview. A total carried over from the
        // first round would read 40 instead of 20.
        registerDesign(QStringLiteral("rtestexpenses"),
                       [] { return std::make_unique<ExpenseList>(); });
        QVERIFY(!previewDesign(QStringLiteral("rnosuchdesign")));
        for (int i = 0; i < 2; ++i) {
            QVERIFY(previewDesign(QStringLiteral("rtestexpenses")));
            QVERIFY(kv::report::PreviewWindow::openWindows().isEmpty()); // runs after we return
            // Waits with the event loop running, because the preview opens from there and not
            // inside previewDesign.
            QTRY_COMPARE(kv::report::PreviewWindow::openWindows().size(), 1);
            auto *w = kv::report::PreviewWindow::openWindows().first();
            QCOMPARE(w->report().renderedPages().pages[0].texts().count(QStringLiteral("20")), 1);
            QVERIFY(w->closeFromCode());
            // The window has to be gone before the next round, which starts by expecting no open
            // windows until the events run.
            QTRY_VERIFY(kv::report::PreviewWindow::openWindows().isEmpty());
        }
    }

    // The day and month are both below 13, so a mix-up of the two would give another valid date
    // and fail the comparison. Unreadable text gives an invalid date and not an error.
    void dateTexts()
    {
        QCOMPARE(bodyDate(QDate(2026, 3, 5)), QStringLiteral("05/03/2026"));
        QCOMPARE(periodDate(QDate(2026, 3, 5)), QStringLiteral("5 March 2026"));
        QCOMPARE(ShopReport::parameterDate(QStringLiteral("05/03/2026")), QDate(2026, 3, 5));
        QVERIFY(!ShopReport::parameterDate(QStringLiteral("nonsense")).isValid());
        // The computer's own short date (possibly with a two-digit year) reads back too.
        const QDate day(2026, 3, 5);
        QCOMPARE(ShopReport::parameterDate(QLocale::system().toString(day, QLocale::ShortFormat)),
                 day);
    }
};

// The previews need an application object and its event loop, which this macro sets up before the
// tests run.
QTEST_MAIN(TestDesignContract)
#include "tst_design_contract.moc"
