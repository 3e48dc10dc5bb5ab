// The receiving window on the shop's desktop platform (xcb, on an X display of its own) while
// the exchange web server takes the connection and never answers: the window is on the
// display, says what it waits for, keeps painting (its busy bar moves on the screen) and
// answering (a timer of its thread keeps time), and Escape stops the download and closes it,
// giving the exchange controls back. The waiting window is the picture scripts/screens.sh
// keeps.

#include "goodspacketfixture.h"

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/screens/keeppicture.h"
#include "support/screens/signbound.h"
#include "support/standins/pop3standin.h"
#include "support/shops/shopsession.h"

#include "hoexchange/frmreciveproduct.h"
#include "hoexchange/receivecommand.h"

#include "core/session.h"
#include "core/shell/havrel.h"
#include "platform/dialogs.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace kv::hoexchange;

namespace {

// Counts the paint events a widget gets.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// What the X server shows of a widget now.
QImage onScreen(QWidget *w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
}

} // namespace

class tst_receiving_display : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::test::CleanSlate::clean(); }
    void cleanup() { kv::test::CleanSlate::clean(); }

    void waitsPaintsAndStops()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "run on an X display (tests/support/screens/on-display.sh)");
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        QTemporaryDir dir;
        const QString shopName = QStringLiteral("Shop-1");
        kv::test::SilentStandIn silent;
        QVERIFY(silent.ok());
        kv::test::receiveByHttpFrom(shop.db(), folder, shopName, silent.hostAndPort(), dir.filePath(QStringLiteral("staging")));

        havrel *main = havrel_instance();
        main->resize(1000, 700);
        main->show();
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main, kv::test::kSignBound));

        havrel_mRecieveProduct_Click();
        QPointer<frmreciveproduct> w = kv::ui::openedOne<frmreciveproduct>();
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w->window(), kv::test::kSignBound));
        QTRY_COMPARE_WITH_TIMEOUT(silent.taken(), 1, kv::test::kSignBound);
        QVERIFY(w->isVisible());
        QCOMPARE(w->lblctdisplay->text(), QStringLiteral("Waiting for the exchange web server %1...").arg(silent.hostAndPort()));
        QVERIFY(w->cmdCancel->isVisible());

        // While the server stays silent the window's thread paints and keeps time, and the
        // display shows the bar moving: a timer of the thread goes on ticking, the bar is
        // painted again and again, and the screen shows it otherwise than at first. Each is
        // waited for (the server never answers), however busy the machine is.
        PaintCount paints(w->ProgressBar1);
        int ticks = 0;
        QTimer beat;
        QObject::connect(&beat, &QTimer::timeout, [&] { ++ticks; });
        beat.start(100);
        const QImage first = onScreen(w->ProgressBar1);
        QVERIFY(!first.isNull());
        const int bound = kv::test::kSignBound;
        QVERIFY2(QTest::qWaitFor([&] { return onScreen(w->ProgressBar1) != first; }, bound),
                 "the bar did not move on the screen");
        QVERIFY2(QTest::qWaitFor([&] { return ticks >= 12 && paints.count >= 5; }, bound),
                 qPrintable(QStringLiteral("%1 ticks, %2 paints").arg(ticks).arg(paints.count)));
        beat.stop();
        QVERIFY(w->waiting());
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(sub);
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmreciveproduct-waiting"), sub->grab().toImage()));

        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(w.isNull(), kv::test::kSignBound);
        QTRY_COMPARE_WITH_TIMEOUT(silent.closed(), 1, kv::test::kSignBound);
        QVERIFY(answers.messages.empty());
        QVERIFY(!QFileInfo::exists(incomingFolder(shopName)));
        for (QAction *a : {main->toolButton(2), main->toolButton(5), main->menuItem(QStringLiteral("mSendInfomation")),
                           main->menuItem(QStringLiteral("mRecieveProduct"))})
            QVERIFY(a && a->isEnabled());
        main->hide();
    }
};

QTEST_MAIN(tst_receiving_display)
#include "tst_receiving_display.moc"
