// The send range dialog on the offscreen platform: its two modes, a refusal that keeps it
// open, its picture in the frame, and the report mode opening the user activity report by
// name.

#include "framearea.h"

#include "support/shops/cleanslate.h"
#include "support/databases/fixture.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopsession.h"

#include "designs/design.h"
#include "hoexchange/frmdate_interval.h"
#include "hoexchange/frmdate_interval_rules.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

// The dialog takes its mode from gCurrentScreen when it is shown, so each test sets that global,
// and the clock, before calling showDateInterval().
class tst_frmdate_interval : public QObject
{
    Q_OBJECT

private slots:
    // The tests change session globals, the clock and the registered designs. Cleaning on both
    // sides lets each start without the others' leavings; the last test needs its design to be
    // absent at first.
    void init() { kv::test::CleanSlate::clean(); }
    void cleanup() { kv::test::CleanSlate::clean(); }

    void modesAndRefusals_data() { kv::test::engineRowsOnly(); }
    void modesAndRefusals()
    {
        KV_OPEN_SHOP(shop);
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        // The end date starts at the current day and the refusal below compares with it, so both
        // checks need a fixed today.
        kv::clock::setFixed(QDateTime(QDate(2024, 6, 20), QTime(10, 0)));

        gCurrentScreen = QStringLiteral("User Log");
        kv::hoexchange::showDateInterval();
        QPointer<frmdate_interval> w = kv::ui::openedOne<frmdate_interval>();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Send Date Interval"));
        QCOMPARE(w->btninv_set->text(), QStringLiteral("&Show"));
        QCOMPARE(w->dtpenddate->date(), QDate(2024, 6, 20));
        kv::ui::closeWhole(w);
        // Lets the closed dialog go before the next is opened, so that openedOne finds the new
        // one.
        QApplication::processEvents();

        gCurrentScreen = QStringLiteral("Send Infomation");
        gTransferMedia = QStringLiteral("By Pen Drive");
        kv::hoexchange::showDateInterval();
        w = kv::ui::openedOne<frmdate_interval>();
        QVERIFY(w);
        QCOMPARE(w->btninv_set->text(), QStringLiteral("&Send"));
        // Only the start is moved. The end stays on 20 June, today by the fixed clock, and that is
        // what gets the range refused.
        w->dtpstartdate->setDate(QDate(2024, 6, 10));
        w->btninv_set_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("End date may not be current date."));
        // A QPointer turns null when its widget is deleted, so this checks that the refusal did
        // not destroy the dialog.
        QVERIFY(w);
        QVERIFY(w->isVisible());
        kv::ui::closeWhole(w);
    }

    // In the main window's frame with its captions whole; the picture of docs/screens.
    void inTheFrame()
    {
        kv::test::ProgramFolder folder;
        kv::clock::setFixed(QDateTime(QDate(2024, 6, 20), QTime(10, 0)));
        // Declared before the dialog is opened, because the dialog becomes a child of this area
        // and the frame has to outlast it.
        kv::test::FrameArea frame;
        QVERIFY(frame.exposed());

        gCurrentScreen = QStringLiteral("Send Infomation");
        kv::hoexchange::showDateInterval();
        QPointer<frmdate_interval> w = kv::ui::openedOne<frmdate_interval>();
        QVERIFY(w);
        // Inside the area the dialog's parent is its subwindow. Grabbing that instead of the
        // dialog puts the title bar in the picture too.
        auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
        QVERIFY(sub);
        for (const QWidget *control : std::initializer_list<const QWidget *> {w->Label1, w->Label2, w->btninv_set, w->btnivcancel})
            QVERIFY2(kv::ui::captionFits(control), qPrintable(control->objectName()));
        // Fixed dates keep the picture the same from run to run.
        w->dtpstartdate->setDate(QDate(2024, 6, 13));
        w->dtpenddate->setDate(QDate(2024, 6, 19));
        QCoreApplication::processEvents();
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmdate_interval"), sub->grab().toImage()));
        kv::ui::closeWhole(w);
    }

    // The report mode checks nothing: the dates go on as they are, the dialog closes and the
    // user activity report opens by its design's name (the not-ready message while the
    // design is not there).
    void userLogOpensTheReportByName()
    {
        kv::ui::ScriptedAnswerer answers;
        kv::clock::setFixed(QDateTime(QDate(2024, 6, 20), QTime(10, 0)));
        gCurrentScreen = QStringLiteral("User Log");
        const QString report = QStringLiteral("rptuser_activity");
        QStringList previewed;
        // Opens the dialog, enters the range and presses the button as a user would. A failed
        // check in here leaves only the lambda; the test is marked failed but its body goes on.
        auto showFromTo = [&](const QDate &start, const QDate &end) {
            kv::hoexchange::showDateInterval();
            QPointer<frmdate_interval> w = kv::ui::openedOne<frmdate_interval>();
            QVERIFY(w);
            w->dtpstartdate->setDate(start);
            w->dtpenddate->setDate(end);
            QTest::mouseClick(w->btninv_set, Qt::LeftButton);
            // The dialog is deleted through a posted event, which has to be delivered by hand
            // before the pointer can be seen to be null.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!w);
            QCOMPARE(gStartDate, QLocale().toString(start, QLocale::ShortFormat));
            QCOMPARE(gEndDate, QLocale().toString(end, QLocale::ShortFormat));
        };

        QVERIFY(!kv::designs::hasDesign(report));
        // The range runs backwards, 20 June to 1 June, and must still pass through unchanged. This
        // call has to come before the design is registered, as it expects the not-ready message.
        showFromTo(QDate(2024, 6, 20), QDate(2024, 6, 1));
        QCOMPARE(answers.lastText(), gNotReadyMessage);

        // Drops that message, so the empty check at the end speaks for the second run alone.
        answers.clear();
        // The factory notes the two globals at the moment it is called, which proves they were set
        // before the report was asked for. It returns no report, so no preview opens.
        kv::designs::registerDesign(report, [&]() -> std::unique_ptr<kv::report::Report> {
            previewed << gStartDate + QLatin1Char('|') + gEndDate;
            return nullptr;
        });
        showFromTo(QDate(2024, 6, 2), QDate(2024, 6, 3));
        // Exactly one entry: the design was asked for once, with the dates just entered.
        QCOMPARE(previewed, QStringList {QLocale().toString(QDate(2024, 6, 2), QLocale::ShortFormat) + QLatin1Char('|')
                                         + QLocale().toString(QDate(2024, 6, 3), QLocale::ShortFormat)});
        QVERIFY(answers.messages.empty());
    }
};

QTEST_MAIN(tst_frmdate_interval)
#include "tst_frmdate_interval.moc"
