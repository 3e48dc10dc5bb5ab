// A till on a shop server that stops in the middle of the day and comes back: Finish while it
// is down is told and stores nothing, the window keeps the bill, and the same Finish once the
// server is back stores it. The program goes on throughout.

#include "support/databases/privatepg.h"
#include "support/screens/salescreen_fixture.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"

#include "cashmemo/register.h"
#include "core/schema.h"
#include "core/screens.h"
#include "core/session.h"
#include "till/frmsaleproduct.h"
#include "till/register.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kStyle = QStringLiteral("ST0000000001");

// Counts the stored bills over a connection of its own, so the result does not depend on the state
// of the till's connection. A failed open gives -1, which can't be mistaken for an empty table.
int bills(const kv::db::ConnectionSpec &spec)
{
    kv::db::Database look;
    if (!look.open(spec))
        return -1;
    return look.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleAccount")).toInt();
}

} // namespace

// Takes one sale through a server stop and restart, using a private PostgreSQL server that the
// test can stop without touching any other. The till's session is set up by hand and one piece
// goes on the bill. Finish is then clicked twice while the server is down and once after it is
// back. The caption of the Finish button shows whether the bill is still open.
class TestSaleServerRestart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kv::ui::installScreenKit(); }

    void finishWhileTheServerIsDownThenBack()
    {
        kv::test::PrivatePgServer server;
        // A machine that can't run a private server skips the test; once the server runs, any
        // later problem is a failure.
        if (!server.ok())
            QSKIP(qPrintable(server.error()));
        QVERIFY2(server.createDatabase(QStringLiteral("shop")), qPrintable(server.error()));
        const kv::db::ConnectionSpec spec = server.spec(QStringLiteral("shop"));

        // Session and screen registry are emptied before the screens and designs are registered,
        // so the test starts from a known state.
        kv::core::resetSession();
        kv::core::clearScreenRegistry();
        kv::till::registerScreens();
        kv::cashmemo::registerDesigns();
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 30), QTime(10, 0)));
        kv::clock::setComputerName(QStringLiteral("TILL1"));
        QVERIFY2(gShopConnection.open(spec), qPrintable(gShopConnection.errorText()));
        // The tables have to exist before the profile, the goods and the stock are written.
        kv::core::createShopSchema(gShopConnection);
        gShopCommand.setActiveConnection(&gShopConnection);
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("042"),
                                            .name = QStringLiteral("Shop-Main"),
                                            .initial = QStringLiteral("S"),
                                            .vatRate = 0,
                                            .commissionRate = 0,
                                            .discountType = 0}
                         .insert(gShopConnection);
        kv::test::addProduct(gShopConnection, QStringLiteral("P01"), QStringLiteral("Shirt"));
        kv::test::addPiece(gShopConnection, {.barcodeNum = QStringLiteral("A1"), .styleNo = kStyle});
        kv::test::addStock(gShopConnection, kStyle, QStringLiteral("1000"), 1);

        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        frmsaleproduct *s = kv::test::openSaleScreenWith(kStyle);
        QVERIFY(s);
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("Fi&nish"));
        s->txtgsreceiveamount->setText(QStringLiteral("1000"));
        // Drops messages from opening the sale, so the next check sees only what Finish reports.
        answers.clear();

        QVERIFY2(server.stop(), qPrintable(server.error()));
        QTest::mouseClick(s->sbuttonfinish, Qt::LeftButton);
        QVERIFY(!answers.messages.empty());
        // The message is shown at the till, so it must not repeat login details from the
        // connection.
        QVERIFY2(!answers.lastText().contains(QStringLiteral("password"), Qt::CaseInsensitive),
                 qPrintable(answers.lastText()));
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("Fi&nish")); // the bill is kept
        QVERIFY(frmsaleproduct::instance());

        // Still down: the next action says so again.
        answers.clear();
        QTest::mouseClick(s->sbuttonfinish, Qt::LeftButton);
        QVERIFY(!answers.messages.empty());

        QVERIFY2(server.start(), qPrintable(server.error()));
        // Checked before the next click: neither failed Finish may have left a bill behind. The
        // spec from before the stop still has to reach the restarted server.
        QCOMPARE(bills(spec), 0);
        answers.clear();
        // The test does not reopen gShopConnection, so the program has to recover the connection
        // by itself. Exactly one bill must result, although Finish was clicked three times.
        QTest::mouseClick(s->sbuttonfinish, Qt::LeftButton);
        QCOMPARE(bills(spec), 1);
        // The changed caption shows that the bill is stored and no longer waiting for Finish.
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("&Cancel"));

        s->close();
        // No event loop is running here, so a deferred deletion of the closed window is carried
        // out by hand, while the connection is still open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        gShopConnection.close();
        kv::clock::reset();
        kv::core::resetSession();
    }
};

int main(int argc, char *argv[])
{
    // The application object must exist before any widget is made, and this test needs
    // NetApplication, so it has its own main() in place of QTEST_MAIN.
    kv::ui::NetApplication app(argc, argv);
    TestSaleServerRestart test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sale_server_restart.moc"
