// The send range dialog's checks on both engines: their order, their messages, and the range
// written to sysinfo before the medium and the data are looked at.

#include "support/shops/cleanslate.h"
#include "support/shops/shopsession.h"

#include "hoexchange/frmdate_interval_rules.h"

#include <QTest>

using namespace kv::hoexchange;
using kv::test::ShopSession;

namespace {

// Feeds fixed dates to the date check as a table of cases, then drives the full send check through
// a chain of calls on one shop database. Each call in that chain starts from the sysinfo range and
// the rows the earlier ones left, so their order matters. The current day is handed in as this
// constant instead of being read from the clock, which keeps the boundary cases the same whenever
// the tests run.
const QDate Today(2024, 6, 20);

} // namespace

class tst_frmdate_interval_rules : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::test::CleanSlate::clean(); }

    void dateChecks_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("medium");
        QTest::addColumn<QString>("refusal");
        // An empty text stands for "no notice": dateChecks turns a missing notice into QString()
        // before it compares.
        const QString none;
        QTest::newRow("same day") << QDate(2024, 5, 1) << QDate(2024, 5, 1) << "By HTTP" << none;
        // 1 May to 1 June is a difference of 31 days and still passes; the next row, one day
        // longer, is the shortest refused here.
        QTest::newRow("31 days") << QDate(2024, 5, 1) << QDate(2024, 6, 1) << "By HTTP" << none;
        QTest::newRow("32 days") << QDate(2024, 5, 1) << QDate(2024, 6, 2) << "By HTTP"
                                 << "Date difference may not be allowed to more than 31 days.";
        // The end, 1 May, is not Today, so the pen drive's rule about the current date cannot be
        // what refuses this row.
        QTest::newRow("end before start") << QDate(2024, 5, 2) << QDate(2024, 5, 1) << "By Pen Drive"
                                          << "Start date may not be gratter than end date.";
        QTest::newRow("pen drive, today") << Today.addDays(-2) << Today << "By Pen Drive"
                                          << "End date may not be current date.";
        QTest::newRow("pen drive, yesterday") << Today.addDays(-2) << Today.addDays(-1) << "By Pen Drive" << none;
        QTest::newRow("HTTP, today") << Today.addDays(-2) << Today << "By HTTP" << none;
        QTest::newRow("e-mail, tomorrow") << Today << Today.addDays(1) << "By E-mail" << none;
    }
    void dateChecks()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, medium);
        QFETCH(QString, refusal);
        const std::optional<kv::ui::Notice> got = checkSendDates(start, end, medium, Today);
        QCOMPARE(got ? got->text : QString(), refusal);
        if (got) {
            QCOMPARE(got->icon, kv::ui::Icon::Exclamation);
            // The focus goes to the end date on each refusal, even the one whose text speaks of
            // the start date.
            QCOMPARE(got->focus, QStringLiteral("dtpenddate"));
        }
    }

    void rangeIsKeptBeforeTheLaterChecks_data() { kv::test::engineRowsOnly(); }
    void rangeIsKeptBeforeTheLaterChecks()
    {
        KV_OPEN_SHOP(shop);
        const QDate start(2024, 5, 1), end(2024, 5, 7);
        // Joins both dates so that one comparison notices a change to either.
        auto sysinfoRange = [&] {
            return shop.value(QStringLiteral("SELECT start_date FROM sysinfo")).toString() + QLatin1Char('|')
                 + shop.value(QStringLiteral("SELECT end_date FROM sysinfo")).toString();
        };
        // An expense in the range is not something to send: only a piece sold is.
        shop.insert(QStringLiteral("ShopExpense"), {QStringLiteral("ExpDate")}, {start});
        std::optional<kv::ui::Notice> got = checkSend(shop.db(), start, end, QStringLiteral("By HTTP"), Today, {});
        QVERIFY(got);
        QCOMPARE(got->text, noDataToSendMessage());
        QCOMPARE(got->icon, kv::ui::Icon::Information);
        QCOMPARE(sysinfoRange(), QStringLiteral("2024-05-01|2024-05-07"));

        // The medium refuses after the range is written; a refused date check writes nothing.
        got = checkSend(shop.db(), start.addDays(1), end, QStringLiteral("By E-mail"), Today,
                        [] { return std::optional(noInternetNotice()); });
        // Still nothing is sold at this point, yet the medium's notice comes back and not the one
        // about missing data, so the medium is asked first. The start moved by a day shows that
        // this very call wrote the range.
        QCOMPARE(got, std::optional(noInternetNotice()));
        QCOMPARE(sysinfoRange(), QStringLiteral("2024-05-02|2024-05-07"));
        // Start and end are swapped; had they been written, sysinfo would read
        // 2024-05-07|2024-05-01.
        QVERIFY(checkSend(shop.db(), end, start, QStringLiteral("By HTTP"), Today, {}));
        QCOMPARE(sysinfoRange(), QStringLiteral("2024-05-02|2024-05-07"));

        // The piece is sold on the last day of the range, so the pass below also shows that the
        // end date is included.
        shop.insert(QStringLiteral("Barcode"), {QStringLiteral("Billno"), QStringLiteral("Barcodenum"), QStringLiteral("SaleDate")},
                    {QStringLiteral("C1"), QStringLiteral("P1"), end});
        QCOMPARE(checkSend(shop.db(), start, end, QStringLiteral("By HTTP"), Today, {}), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(tst_frmdate_interval_rules)
#include "tst_frmdate_interval_rules.moc"
