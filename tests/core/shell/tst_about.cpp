// The about window and the credits window: their texts, the user-level button, the dot
// field, the system information start and the way back from the credits.

#include "support/shops/cleanslate.h"
#include "support/shops/shopprofile.h"
#include "support/databases/fixture.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/shell/frmabout.h"
#include "core/shell/frmmoreinfo.h"
#include "core/shell/havrel_rules.h"
#include "core/shell/register.h"

#include "platform/dialogs.h"
#include "platform/ui/screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Stores one shop profile and returns the record set of that insert, which init() keeps as
// gAppConfig. Licence and initial are fixed here because no check in this class looks at them.
kv::db::RecordSet
profileOf(kv::db::Database &db, const QString &name, const QString &mark, const QString &address)
{
    return kv::test::ShopProfile {.licence = QStringLiteral("SH0101"),
                                  .name = name,
                                  .mark = mark,
                                  .address = address,
                                  .initial = QStringLiteral("PT")}
        .insert(db);
}

} // namespace

// The tests share session globals, so init() rebuilds them for each one. A test whose result
// depends on the user level sets gUserStatus itself before it opens the window.
class TestAbout : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ShopDb> m_db;

private slots:
    void init()
    {
        kv::test::CleanSlate::clean();
        m_db = std::make_unique<kv::test::ShopDb>(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(m_db->ok(), qPrintable(m_db->error()));
        gAppConfig = profileOf(m_db->db(),
                               QStringLiteral("Pintrov-Central"),
                               QStringLiteral("\u00AE"),
                               QStringLiteral("12 Market Road"));
        // The shop name split at its dash: the window title is expected to show "Pintrov" alone,
        // while the shop label shows the whole "Pintrov-Central".
        gShopNameParts = QStringList {QStringLiteral("Pintrov"), QStringLiteral("Central")};
        gNotReadyMessage = QStringLiteral("not ready");
        kv::shell::registerScreens();
    }
    void cleanup()
    {
        // Cleaning runs while the database object still exists. Resetting m_db first would end the
        // database while gAppConfig still holds a record set made from it.
        kv::test::CleanSlate::clean();
        m_db.reset();
    }

    void texts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("button");
        QTest::newRow("ordinary user") << 0 << QStringLiteral("&Sys Info...");
        QTest::newRow("administrator") << 1 << QStringLiteral("&Sys Info...");
        QTest::newRow("master user") << 2 << QStringLiteral(" &More Info");
    }
    void texts()
    {
        QFETCH(int, status);
        QFETCH(QString, button);
        gUserStatus = std::int16_t(status);
        frmabout *w = frmabout::showAbout();
        QCOMPARE(w->windowTitle(), QStringLiteral("About Pintrov\u00AE Kelvora"));
        QCOMPARE(w->lblapp_name->text(), QStringLiteral("Pintrov\u00AE Kelvora"));
        QCOMPARE(w->lblVersion->text(), QStringLiteral("Version 2.7.27"));
        QCOMPARE(w->lblshop_name->text(), QStringLiteral("Pintrov-Central"));
        QCOMPARE(w->lblshop_address->text(), QStringLiteral("\r\n12 Market Road"));
        QCOMPARE(w->lblcompany->text(), kv::core::programCopyright());
        QCOMPARE(w->aboutok->text(), QStringLiteral("&Ok"));
        QCOMPARE(w->moreabout->text(), button);
        QCOMPARE(frmabout::showAbout(), w); // one about window
    }

    void dotsDriftAndReenter()
    {
        kv::core::AboutDots dots;
        // The function below captures this by reference, so a new value changes what the same
        // function returns on its next call.
        double value = 0.5;
        const kv::core::AboutDots::Random fixed = [&value] { return value; };
        // With 0.5, the width 4800 and the height 5000 give x = 0.5 * 5000 = 2500 and y = 0.5 *
        // 4800 = 2400.
        dots.scatter(4800, 5000, fixed);
        // The horizontal coordinate runs over the height, the vertical over the width.
        QCOMPARE(dots.dots[0], QPoint(2500, 2400));
        QCOMPARE(dots.dots[300], QPoint(2500, 2400));

        // The expected move fits a whole-number step of value * 40 across and value * 100 down:
        // 0.999 gives 39 and 99.
        value = 0.999;
        dots.step(fixed);
        QCOMPARE(dots.dots[0], QPoint(2539, 2499));

        // Past the height (or the width) a coordinate becomes -1 and drifts on from there.
        dots.dots[1] = QPoint(4990, 4750);
        // 4990 + 39 = 5029 passes 5000 and 4750 + 99 = 4849 passes 4800, so both coordinates
        // restart in the same step.
        dots.step(fixed);
        QCOMPARE(dots.dots[1], QPoint(-1, -1));
        // At 0.5 the steps are 20 and 50, which takes the dot from (-1, -1) to (19, 49).
        value = 0.5;
        dots.step(fixed);
        QCOMPARE(dots.dots[1], QPoint(19, 49));
    }

    void systemInformationUnavailable()
    {
        // The setting names a file that is never created in this folder, so the start fails
        // whatever is installed on the machine.
        kv::test::ProgramFolder folder;
        folder.setSetting(QStringLiteral("Programs/SystemInfo"),
                          folder.file(QStringLiteral("no-such-program")));
        kv::ui::ScriptedAnswerer answers;
        gUserStatus = 1;
        frmabout *w = frmabout::showAbout();
        w->moreabout->click();
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.lastText(),
                 QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Exclamation);
        QVERIFY(w->isVisible());
        QVERIFY(!kv::ui::openedOne<frmmoreinfo>());
    }

    void creditsForTheMasterUserAndBack()
    {
        gUserStatus = 2;
        frmabout *about = frmabout::showAbout();
        about->moreabout->click();
        frmmoreinfo *credits = kv::ui::openedOne<frmmoreinfo>();
        QVERIFY(credits && credits->isVisible());
        QCOMPARE(credits->windowTitle(), QStringLiteral("More Information"));
        QVERIFY(!about->isVisible()); // hidden, not closed
        QVERIFY(kv::ui::openedOne<frmabout>());

        QTest::keyClick(credits, Qt::Key_Space);
        // Qt deletes such a window through a posted event. Sending the event here makes the
        // deletion happen before the next check instead of at some later turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kv::ui::openedOne<frmmoreinfo>());
        QVERIFY(about->isVisible());

        // A click on the credits goes back the same way.
        about->moreabout->click();
        QTest::mouseClick(kv::ui::openedOne<frmmoreinfo>(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kv::ui::openedOne<frmmoreinfo>());
        QVERIFY(about->isVisible());

        about->aboutok->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kv::ui::openedOne<frmabout>());
    }

    void gradientRunsFromTheInnermostOutlineToTheEdge()
    {
        const auto rings = kv::core::boxGradient(111, 111, 222, 222, 260, 262, 5);
        QCOMPARE(rings.size(), size_t(256));
        // QCOMPARE allows doubles a small relative error, so 255 / 7 (about 36.43) need not match
        // to the last bit. Against 0.0 that margin vanishes: the last inset must be exactly zero.
        QCOMPARE(rings.front().inset, 255.0 / 7);
        QCOMPARE(rings.front().colour, QColor(111, 111, 222));
        QCOMPARE(rings.back().inset, 0.0);
        QCOMPARE(rings.back().colour, QColor(222, 255, 255)); // above 255 counts as 255
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// after it.
QTEST_MAIN(TestAbout)
#include "tst_about.moc"
