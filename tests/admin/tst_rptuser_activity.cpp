// The users' scan log: per user on pages of his own, his active employee row or the built-in
// user's fixed texts in the header, one line per scan with its particulars and time, scans
// without a product row left out, and the design opened by name from the range dialog.

#include "adminseed.h"

#include "support/shops/shopgoods.h"

#include "admin/register.h"
#include "designs/design.h"

#include "core/screens.h"
#include "core/session.h"

#include "platform/report/preview.h"

#include <QApplication>
#include <QTest>

using kv::test::ShopSession;

namespace {

// Fills a test shop with scans, runs the scan log design over a date range and checks the texts of
// its finished pages; a second test opens the same design through the screen registry. The helper
// here writes one GoodsScan row with a fixed style, price and till, so rows differ by user,
// product, day, time, status and bill. The range and the current user travel in globals, which
// have to be set before the design runs or the screen opens.
void scan(ShopSession &s, const char *user, const char *pid, const QDate &date, const QTime &time,
          const char *status = "QUE", const char *bill = "101")
{
    s.insert(QStringLiteral("GoodsScan"),
             {"SBillNo", "StyleNo", "Pid", "Unitprice", "UserId", "Status", "TerminalName",
              "ScanDate", "ScanTime"},
             {QLatin1String(bill), QStringLiteral("A1234567890"), QLatin1String(pid), 1500.0,
              QLatin1String(user), QLatin1String(status), QStringLiteral("TILL1"), date, time});
}

} // namespace

class TestUserActivity : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test row, so no test starts on the session the one before it
    // left.
    void init() { kv::core::resetSession(); }

    void userByUser_data() { kv::test::engineRowsOnly(); }
    void userByUser()
    {
        KV_OPEN_SHOP(shop);
        kv::test::admin::seedUsers(shop);
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        // Both ends of the range count: the 9:05:07 scan of the first day and the 21:00 scan of
        // the last must print. The scan a day later carries bill 999, so its absence can be
        // checked by number.
        const QDate start(2012, 1, 5), end(2012, 1, 6);
        scan(shop, "RANA", "P01", start, QTime(9, 5, 7));
        scan(shop, "RANA", "P01", end, QTime(21, 0, 0), "Clear", "102");
        scan(shop, "RANA", "P01", end.addDays(1), QTime(9, 0), "SOLD", "999"); // after the range
        scan(shop, "GHOST", "P99", start, QTime(10, 0)); // no product row: no page
        scan(shop, "SYSTEM", "P01", end, QTime(12, 30), "SOLD", "103");
        // Day first: 05/01/2012 is 5 January, the same day as start above.
        gStartDate = QStringLiteral("05/01/2012");
        gEndDate = QStringLiteral("06/01/2012");
        gCurrentUser = QStringLiteral("RANA");
        kv::admin::registerDesigns();
        const auto r = kv::designs::createDesign(QStringLiteral("rptuser_activity"));
        QVERIFY(r);
        r->run();
        const auto &pages = r->renderedPages();
        // RANA's two scans in the range share one page and SYSTEM's scan has the second; a page
        // for GHOST would make it three.
        QCOMPARE(pages.count(), 2);
        const QStringList rana = pages.pages.at(0).texts();
        for (const char *t : {"Scan Goods Information", "RANA", "Rana Ahmed", "Manager", "Main Road",
                              "101", "Shirt Style: A1234567890 Price: 1500 Act.: QUE", "TILL1",
                              "05/01/2012 9:05:07 AM", "Shirt Style: A1234567890 Price: 1500 Act.: Clear",
                              "06/01/2012 9:00:00 PM"})
            QVERIFY2(rana.contains(QLatin1String(t)), t);
        QVERIFY(!rana.contains(QStringLiteral("999")));
        // The print time changes from run to run, so only the fixed words around it are matched.
        QVERIFY(std::any_of(rana.cbegin(), rana.cend(), [](const QString &t) {
            return t.startsWith(QStringLiteral("Printed On: ")) && t.endsWith(QStringLiteral(" Printed By : RANA"));
        }));
        const QStringList system = pages.pages.at(1).texts();
        for (const char *t : {"SYSTEM", "System Manager", "Built-in User", "System Server", "103"})
            QVERIFY2(system.contains(QLatin1String(t)), t);
        QVERIFY(!system.contains(QStringLiteral("GHOST")) && !rana.contains(QStringLiteral("GHOST")));
    }

    // The range dialog opens the scan log by its name, as a preview.
    void openedByName_data() { kv::test::engineRowsOnly(); }
    void openedByName()
    {
        KV_OPEN_SHOP(shop);
        // With the registry emptied first, the name has to be found through the registrations made
        // here.
        kv::core::clearScreenRegistry();
        kv::admin::registerScreens();
        kv::admin::registerDesigns();
        gStartDate = QStringLiteral("05/01/2012");
        gEndDate = QStringLiteral("05/01/2012");
        QVERIFY(kv::core::openScreen(QStringLiteral("rptuser_activity")));
        // The preview is waited for, as it may show only once events have run.
        QTRY_COMPARE(kv::report::PreviewWindow::openWindows().size(), 1);
        auto *preview = kv::report::PreviewWindow::openWindows().first();
        QCOMPARE(preview->report().title(), QStringLiteral("Scan Goods Information"));
        QVERIFY(!preview->isToolUsable(0) && !preview->isToolUsable(2));
        preview->closeFromCode();
        kv::core::clearScreenRegistry();
    }
};

QTEST_MAIN(TestUserActivity)
#include "tst_rptuser_activity.moc"
