// The head office never holds a till: with a head office that takes its time over every call,
// and with one that took the connection and then never answers, the window's thread goes on
// taking its events while the calls go, on both engines of the shop: a late close carried into
// ten closed days (eleven closes kept for the head office), a sale on a closed day with three
// closed days after it (its own calls and four closes), and a screen's save with calls. Then
// the calls the silent head office did not take are still kept, and go once it answers again.
// The bound on the window's longest wait is generous for a loaded machine; the benchmark
// (bench/bench_headoffice.cpp) measures the goal.

#include "support/shops/closeddays.h"
#include "support/shops/shopsession.h"
#include "support/shops/tillsale.h"
#include "support/standins/headoffice_behind_relay.h"
#include "support/standins/headofficesent.h"

#include "core/dayclose.h"
#include "core/headoffice.h"
#include "core/headofficelink.h"
#include "core/headofficequeue.h"
#include "core/headofficesender.h"
#include "core/session.h"

#include "platform/clock.h"

#include <QElapsedTimer>

#include <algorithm>
#include <QTest>
#include <QTimer>

namespace {

using kv::test::ShopSession;

const QDate D(2024, 5, 1);
const QDateTime T(D.addDays(12), QTime(21, 0));
const QString kStyle = QStringLiteral("ST0000000001");
constexpr qint64 kWindowBoundMs = 1000;

// The longest the window's thread went without taking an event while it ran: a timer of the
// window's thread that notes the gaps between its ticks.
class LoopProbe
{
public:
    LoopProbe()
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            m_longest = std::max(m_longest, m_clock.restart());
        });
        m_clock.start();
        m_timer.start();
    }
    qint64 longestMs() const { return std::max(m_longest, m_clock.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_longest = 0;
};

bool closeDay(const QDate &day)
{
    return kv::test::closeDayAsTheCashBook(day, D);
}

int kept(ShopSession &shop, const QString &where = QStringLiteral("1 = 1"))
{
    return shop.value(QStringLiteral("SELECT COUNT(*) FROM HeadOfficeQueue WHERE %1").arg(where))
        .toInt();
}

} // namespace

class TestHeadOfficeHoldsNoTill : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(T)
    void initTestCase() { kv::core::registerDayCloseCalls(); }

    void aSlowOrSilentHeadOfficeHoldsNoWindow_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<bool>("silent");
        kv::test::addEngineRows("slow", [](QTestData &row) { row << false; });
        kv::test::addEngineRows("silent", [](QTestData &row) { row << true; });
    }
    void aSlowOrSilentHeadOfficeHoldsNoWindow()
    {
        QFETCH(bool, silent);
        KV_OPEN_SHOP(shop);
        // The head office's server behind a relay that can fall silent.
        kv::test::HeadOfficeBehindRelay linked;
        QVERIFY2(linked.ok(), qPrintable(linked.error()));
        kv::test::HeadOfficeStandIn &office = linked.office;
        const kv::test::ShortHeadOfficeLimits limits({.connectSeconds = 2, .answerSeconds = 2});
        kv::test::seedDaysToClose(shop, D, 10, kStyle, 4, T);

        // The link answers; the ten later days are closed and their calls sent.
        kv::core::HeadOfficeLink link = kv::core::HeadOfficeLink::atLoad();
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(link.green());
        for (int d = 1; d <= 10; ++d)
            QVERIFY(closeDay(D.addDays(d)));
        kv::core::sendQueuedCallsMeanwhile();
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(kept(shop), 0);
        const int sentBefore = int(office.calls(kv::core::kDayCloseCall).size());
        QCOMPARE(sentBefore, 10);

        if (silent)
            linked.relay.setSilent(true);
        else
            office.answerSlowly(0.25);

        // The longest the window's thread waited, while the sender went through what it was
        // handed, and for the hand-over of a save's calls.
        qint64 longestGap = 0, longestHanding = 0;
        const auto sent = [&] {
            const LoopProbe probe;
            const bool idle = kv::test::headOfficeSent();
            longestGap = std::max(longestGap, probe.longestMs());
            return idle;
        };
        const auto handOver = [&](kv::core::HeadOfficeLink &on,
                                  const std::vector<kv::core::HeadOfficeCall> &calls) {
            QElapsedTimer handing;
            handing.start();
            on.mirrorSave(calls);
            longestHanding = std::max(longestHanding, handing.elapsed());
        };

        // The day closed late: it and the ten after it go to the head office.
        QVERIFY(closeDay(D));
        QCOMPARE(kept(shop), 11);
        QVERIFY(sent());
        // A sale on a day with closed days after it, its calls handed over as the till's Finish
        // hands them, and another screen's save of several calls.
        kv::till::TillSettings settings;
        settings.shopNo = QStringLiteral("00000107");
        settings.initial = QStringLiteral("S");
        const kv::till::StoredSale sale = kv::test::sellAtTill(
            gShopConnection, settings, kStyle, D.addDays(7), QStringLiteral("1000"));
        QVERIFY(!sale.mirror.empty());
        const QString saleCall = sale.mirror.front().procedure;
        handOver(link, sale.mirror);
        handOver(link, {sale.mirror.front(), sale.mirror.front(), sale.mirror.front()});
        QVERIFY(sent());
        QVERIFY2(longestGap < kWindowBoundMs,
                 qPrintable(QStringLiteral("the window waited %1 ms").arg(longestGap)));
        QVERIFY2(longestHanding < kWindowBoundMs,
                 qPrintable(QStringLiteral("a save waited %1 ms").arg(longestHanding)));

        if (!silent) {
            // Every call went, in order; nothing is kept.
            QCOMPARE(kept(shop), 0);
            QCOMPARE(office.calls(kv::core::kDayCloseCall).size(), qsizetype(10 + 11 + 4));
            const auto ofSale = std::count_if(
                sale.mirror.cbegin(), sale.mirror.cend(), [&](const kv::core::HeadOfficeCall &c) {
                    return c.procedure == saleCall;
                });
            QCOMPARE(office.calls(saleCall).size(), qsizetype(ofSale + 3));
            QVERIFY(link.green());
            return;
        }
        // Nothing reached the head office; every close stays kept, none refused nor taken,
        // and the screen's indicator is red.
        QCOMPARE(office.calls(kv::core::kDayCloseCall).size(), qsizetype(sentBefore));
        QCOMPARE(kept(shop), 11);
        QCOMPARE(kept(shop, QStringLiteral("taken_by IS NULL AND COALESCE(refusals, 0) = 0")), 11);
        QVERIFY(!link.green());

        // Once it answers again, the next round sends each once.
        linked.relay.setSilent(false);
        kv::core::sendQueuedCallsMeanwhile();
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(kept(shop), 0);
        QCOMPARE(office.calls(kv::core::kDayCloseCall).size(), qsizetype(sentBefore + 11));
    }

    // The end of the program does not wait for a head office that never answers: the call
    // under way is given up within the sender's bound, and what it had not sent stays kept.
    void theEndWaitsNotForASilentHeadOffice()
    {
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::test::HeadOfficeBehindRelay linked;
        QVERIFY2(linked.ok(), qPrintable(linked.error()));
        kv::test::seedDaysToClose(shop, D, 1, kStyle, 1, T);
        kv::core::HeadOfficeLink link = kv::core::HeadOfficeLink::atLoad();
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(link.green());

        // The shop's own limits: the call would wait its 15 seconds.
        linked.relay.setSilent(true);
        QVERIFY(closeDay(D.addDays(1)));
        QCOMPARE(kept(shop), 1);
        kv::core::sendQueuedCallsMeanwhile();
        QCoreApplication::sendPostedEvents(&kv::core::headOfficeSender(), QEvent::MetaCall);
        QVERIFY(!kv::core::headOfficeSender().idle());
        // The call is on its way when the program ends: the round took it.
        QTRY_COMPARE_WITH_TIMEOUT(kept(shop, QStringLiteral("taken_by IS NOT NULL")), 1, 60000);
        QElapsedTimer ending;
        ending.start();
        QVERIFY(kv::core::stopHeadOfficeSender());
        QVERIFY2(ending.elapsed() < kv::core::kSenderStopMs,
                 qPrintable(QStringLiteral("the end waited %1 ms").arg(ending.elapsed())));
        QCOMPARE(kept(shop, QStringLiteral("taken_by IS NULL")), 1);
        QCOMPARE(linked.office.calls(kv::core::kDayCloseCall).size(), qsizetype(0));
    }
};

QTEST_MAIN(TestHeadOfficeHoldsNoTill)
#include "tst_headoffice_holds_no_till.moc"
