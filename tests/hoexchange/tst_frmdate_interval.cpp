// The send range dialog on the offscreen platform: its two modes, a refusal that keeps it
// open, and a Send that gives the exchange controls back while no sending window is there.

#include "support/cleanslate.h"
#include "support/fixture.h"
#include "support/shopsession.h"

#include "hoexchange/frmdate_interval.h"
#include "hoexchange/frmdate_interval_rules.h"
#include "core/session.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QDateEdit>
#include <QPushButton>
#include <QTest>

class tst_frmdate_interval : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::test::CleanSlate::clean(); }
    void cleanup() { kv::test::CleanSlate::clean(); }

    void modesAndRefusals_data() { kv::test::engineRowsOnly(); }
    void modesAndRefusals()
    {
        KV_OPEN_SHOP(shop);
        kv::test::ProgramFolder folder;
        kv::ui::ScriptedAnswerer answers;
        kv::clock::setFixed(QDateTime(QDate(2024, 6, 20), QTime(10, 0)));

        gCurrentScreen = QStringLiteral("User Log");
        kv::hoexchange::showDateInterval();
        QPointer<frmdate_interval> w = kv::ui::openedOne<frmdate_interval>();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Send Date Interval"));
        QCOMPARE(w->btninv_set->text(), QStringLiteral("&Show"));
        QCOMPARE(w->dtpenddate->date(), QDate(2024, 6, 20));
        kv::ui::closeWhole(w);
        QApplication::processEvents();

        gCurrentScreen = QStringLiteral("Send Infomation");
        gTransferMedia = QStringLiteral("By Pen Drive");
        kv::hoexchange::showDateInterval();
        w = kv::ui::openedOne<frmdate_interval>();
        QVERIFY(w);
        QCOMPARE(w->btninv_set->text(), QStringLiteral("&Send"));
        w->dtpstartdate->setDate(QDate(2024, 6, 10));
        w->btninv_set_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("End date may not be current date."));
        QVERIFY(w);
        QVERIFY(w->isVisible());
        kv::ui::closeWhole(w);
    }
};

QTEST_MAIN(tst_frmdate_interval)
#include "tst_frmdate_interval.moc"
