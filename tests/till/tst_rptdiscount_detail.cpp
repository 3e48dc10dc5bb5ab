// The discount report in both modes: rows of the range in bill order, grey rows of replaced
// bills left out of the totals, the totals under the last row only.

#include "support/databases/fixture.h"
#include "support/shops/shopprofile.h"

#include "core/session.h"
#include "till/rptdiscount_detail.h"

#include "platform/clock.h"
#include "platform/report/controls.h"

#include <QTest>

using kv::till::rptdiscount_detail;

// Runs the discount report against a shop database made for one test and checks the texts, bands
// and colours of the rendered page. The report gets no arguments: the date range, the user and the
// mode reach it through session globals, so a test must set them before run(). openShop() puts the
// shared values in place and the tests add their own rows. init() and cleanup() reset the session
// around each test, so no range or mode carries over to the next one.
class TestRptDiscountDetail : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ShopDb> m_shop;

    // Stores one discount given by reference. The name is built from the bill number, so the bill
    // number alone tells the rows apart. The values are bound by position and must keep the order
    // of the column list.
    void reference(const QString &bill, double purchase, double discount, const QDate &day,
                   const QString &status)
    {
        gShopConnection.exec(QStringLiteral("INSERT INTO DiscountReference (Name, contact_no, SBillno, "
                                            "PurchaseAmount, DiscountAmount, PurchaseDate, ApproveBy, "
                                            "Status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                             {QStringLiteral("Guest ") + bill, QStringLiteral("017"), bill, purchase,
                              discount, day, QStringLiteral("BOSS"), status});
    }

    // The colour checks dereference the result directly, so they may only ask for a text that is
    // on the page.
    static const kv::report::TextItem *row(const kv::report::Page &page, const QString &text)
    {
        return page.findText(text);
    }

    // The order matters: the database must exist before the connection opens on its spec, and the
    // connection must be open before the profile is inserted through it.
    void openShop(kv::test::EngineUnderTest engine)
    {
        m_shop = std::make_unique<kv::test::ShopDb>(engine);
        QVERIFY2(m_shop->ok(), qPrintable(m_shop->error()));
        QVERIFY(gShopConnection.open(m_shop->spec()));
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("1001"),
                                            .name = QStringLiteral("Vantu-Mirpur")}
                         .insert(gShopConnection);
        gCurrentUser = QStringLiteral("KARIM");
        gStartDate = QStringLiteral("01/12/2026");
        gEndDate = QStringLiteral("10/12/2026");
        // The footer prints the time of the run, so the clock is held at 17:05:00 to give the
        // fixed text 5:05:00 PM.
        kv::clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(17, 5, 0)));
    }

private slots:
    void init()
    {
        kv::core::resetSession();
    }
    void cleanup()
    {
        kv::clock::reset();
        kv::core::resetSession();
        // The connection is closed before the shop it points to is destroyed.
        gShopConnection.close();
        m_shop.reset();
    }

    // Qt Test calls this before the test of the same name and runs that test once per row, with
    // init() and cleanup() around each, so every engine row starts with its own shop.
    void referenceModeTotalsLeaveReplacedBillsOut_data()
    {
        kv::test::engineRowsOnly();
    }
    void referenceModeTotalsLeaveReplacedBillsOut()
    {
        // Provides the engine variable for the current data row, so it has to come before
        // openShop().
        KV_FETCH_ENGINE();
        openShop(engine);
        // The rows go in out of bill order (12, 3, 7, 9, 20), so the order checks below can't pass
        // on insertion order. The dates of S0000003 and S0000012 lie exactly on the two ends of
        // the range, which shows that both ends are included.
        reference(QStringLiteral("S0000012"), 850, 85, QDate(2026, 12, 10), QStringLiteral("1"));
        reference(QStringLiteral("S0000003"), 1200, 120, QDate(2026, 12, 1), QStringLiteral("1"));
        reference(QStringLiteral("S0000007"), 5000, 500, QDate(2026, 12, 5), QStringLiteral("0"));
        reference(QStringLiteral("S0000009"), 400, 40, QDate(2026, 12, 6), QStringLiteral("2"));
        reference(QStringLiteral("S0000020"), 999, 99, QDate(2026, 12, 11), QStringLiteral("1"));
        gReportMode = QStringLiteral("member"); // compared exactly: reference mode

        rptdiscount_detail report;
        QVERIFY(report.run());
        QCOMPARE(report.renderedPages().count(), 1);
        const auto &page = report.renderedPages().pages[0];
        // Five rows are stored and S0000020 falls a day after the range, which leaves four. The
        // replaced bill S0000007 still has its own band.
        QCOMPARE(page.bandsOf(QStringLiteral("Detail")).size(), size_t(4));
        // contains() and count() on this list match whole entries, so a label or amount must be
        // exactly the printed text.
        const QStringList texts = page.texts();
        QVERIFY(texts.contains(QStringLiteral("Approved By")));
        QVERIFY(texts.contains(QStringLiteral("Benefiter Name")));
        QVERIFY(texts.contains(QStringLiteral("Vantu-Mirpur")));
        QVERIFY(!texts.contains(QStringLiteral("S0000020"))); // after the range
        // Bill order, the dates as DD/MM/YYYY.
        QVERIFY(texts.indexOf(QStringLiteral("S0000003")) < texts.indexOf(QStringLiteral("S0000007")));
        QVERIFY(texts.indexOf(QStringLiteral("S0000009")) < texts.indexOf(QStringLiteral("S0000012")));
        QVERIFY(texts.contains(QStringLiteral("01/12/2026")));
        // 1200 + 400 + 850 and 120 + 40 + 85: the grey 5000 is listed but not counted.
        QCOMPARE(texts.count(QStringLiteral("2450.00")), 1);
        // A count of one means that the total is printed once and that no row shows the same
        // figure.
        QCOMPARE(texts.count(QStringLiteral("245.00")), 1);
        QCOMPARE(texts.count(QStringLiteral("Total Amount =")), 1);
        QCOMPARE(row(page, QStringLiteral("S0000007"))->color, kv::report::winColor(0xC0C0C0));
        // Status 2 has its own colour but is still counted: its 400 and 40 are part of the totals
        // above. Only status 0 is left out.
        QCOMPARE(row(page, QStringLiteral("S0000009"))->color, kv::report::winColor(0x0080FF));
        QCOMPARE(row(page, QStringLiteral("S0000003"))->color, QColor(Qt::black));
        QVERIFY(texts.contains(QStringLiteral("Printed On: 5:05:00 PM Saturday, December 12, 2026 "
                                              "Printed By : KARIM")));
        QVERIFY(!report.toolbar().tool(kv::report::Tools::Print).isEnabled());
    }

    // Has no data function, so it runs once, on SQLite. The holder's name is stored only in
    // DiscountHolderInfo and the amounts only in DiscountDetail, so finding both on the page
    // proves the join over CardNo.
    void memberModeJoinsTheCardHolders()
    {
        openShop(kv::test::EngineUnderTest::Sqlite);
        gShopConnection.exec(QStringLiteral("INSERT INTO DiscountHolderInfo (CardNo, Name, CellNo) "
                                            "VALUES (?, ?, ?)"),
                             {QStringLiteral("501500060362421"), QStringLiteral("Nila Akter"),
                              QStringLiteral("01811")});
        gShopConnection.exec(QStringLiteral("INSERT INTO DiscountDetail (CardNo, SBillno, PurchaseAmount, "
                                            "DiscountAmount, PurchaseDate, Status) VALUES (?, ?, ?, ?, ?, ?)"),
                             {QStringLiteral("501500060362421"), QStringLiteral("S0000004"), 1200, 120,
                              QDate(2026, 12, 10), QStringLiteral("1")});
        // Both ends equal the purchase date, so the row appears only if the start and the end are
        // both inclusive.
        gStartDate = gEndDate = QStringLiteral("10/12/2026"); // a range of one day
        // The capital M selects member mode; the other test's lower-case spelling gives reference
        // mode.
        gReportMode = QStringLiteral("Member");

        rptdiscount_detail report;
        QVERIFY(report.run());
        const QStringList texts = report.renderedPages().pages.at(0).texts();
        QVERIFY(texts.contains(QStringLiteral("Card No.")));
        QVERIFY(texts.contains(QStringLiteral("Member Name")));
        QVERIFY(texts.contains(QStringLiteral("Nila Akter")));
        QVERIFY(texts.contains(QStringLiteral("1200.00")));
        QVERIFY(texts.contains(QStringLiteral("120.00")));
    }

    // An empty range is not a failure: run() still succeeds and yields a page. With no last row to
    // stand under, the totals are missing too.
    void aRangeWithoutDiscountsPrintsHeaderAndFooterOnly()
    {
        openShop(kv::test::EngineUnderTest::Sqlite);
        rptdiscount_detail report;
        QVERIFY(report.run());
        const auto &page = report.renderedPages().pages.at(0);
        QVERIFY(page.bandsOf(QStringLiteral("Detail")).empty());
        QVERIFY(!page.texts().contains(QStringLiteral("Total Amount =")));
        QCOMPARE(page.bandsOf(QStringLiteral("PageFooter")).size(), size_t(1));
    }
};

// The Q_OBJECT class is defined in this source file, so the moc output is included here, after the
// class.
QTEST_MAIN(TestRptDiscountDetail)
#include "tst_rptdiscount_detail.moc"
