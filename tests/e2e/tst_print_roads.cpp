// The print dialog's road in the real program: File, Print (Ctrl+P), the cash memo tab, a bill
// that is not on file (the memo says so and brings the dialog back on its tab), then a bill
// that is, previewed as a duplicate.

#include "road.h"

#include <QTest>

using kv::e2e::Road;

class TestPrintRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

private slots:
    void reprintCashMemo()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        {
            const auto db = road.database();
            db->exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, TotalDiscount, "
                                    "GrossAmount, PaymentType, Status, SaleDate, UserName) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {7, 500, 0, 500, QStringLiteral("Cash"), QStringLiteral("1"),
                      QDate::currentDate(), QStringLiteral("CLERK")});
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());

        // Into the empty middle of the frame, then File, Print: the dialog opens on its first tab.
        road.clickFrame(main);
        road.key(QStringLiteral("ctrl+p"));
        road.key(QStringLiteral("ctrl+Next")); // the cash memo tab
        road.type(QStringLiteral("99"));
        road.key(QStringLiteral("Return"));
        // Bill 0000099 is not on file: the memo's message, then the dialog again on its tab
        // with an empty, focused number box.
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        road.type(QStringLiteral("7"));
        road.key(QStringLiteral("Return"));
        const auto preview = road.waitWindow(QStringLiteral("^Shop Cash Memo$"));
        QVERIFY(!preview.isEmpty());
        QVERIFY(road.running());
    }
};

QTEST_MAIN(TestPrintRoads)
#include "tst_print_roads.moc"
