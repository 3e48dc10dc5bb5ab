/*
 * Exercises the places where the program meets its surroundings: time and computer name, the end
 * of the program, message and input boxes, typing filters, screen units and the program's folder.
 * Several of these are process-wide settings, so a test that changes one has to put it back for
 * the next. Boxes are answered by a scripted answerer that also records them, which lets the tests
 * run with nobody at the screen.
 */
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/programend.h"
#include "platform/programfolder.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace kv;

class TestPlatformSeams : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this after each test function, also after a failed one, so a fixed clock or a
    // set computer name doesn't reach the next test.
    void cleanup() { clock::reset(); }

    void fixedClockAndComputerName()
    {
        clock::setFixed(QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
        // The step is in seconds: 90 of them take 10:00:00 to 10:01:30.
        clock::advance(90);
        QCOMPARE(clock::now(), QDateTime(QDate(2026, 1, 2), QTime(10, 1, 30)));
        clock::setComputerName(QStringLiteral("TILL-2"));
        QCOMPARE(clock::computerName(), QStringLiteral("TILL-2"));
        clock::reset();
        // The real name differs between machines, so it is only checked for not being empty.
        QVERIFY(!clock::computerName().isEmpty());
    }

    // The long time form the records keep is US English "h:mm:ss AP" for every second of the
    // day (midnight and noon are 12), whatever milliseconds the time carries.
    void longTimeTextOfEverySecond()
    {
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        for (int second = 0; second < 24 * 3600; ++second) {
            // The second term adds milliseconds that vary from 0 to 999 and never reach the next
            // second: second 3661 becomes 1:01:01.661 and must still read 1:01:01 AM.
            const QTime t = QTime::fromMSecsSinceStartOfDay(second * 1000 + second % 1000);
            const QString expected = us.toString(t, QStringLiteral("h:mm:ss AP"));
            if (clock::longTimeText(t) != expected)
                QFAIL(qPrintable(expected));
        }
        QCOMPARE(clock::longTimeText(QTime(0, 0)), QStringLiteral("12:00:00 AM"));
        QCOMPARE(clock::longTimeText(QTime(13, 5, 9)), QStringLiteral("1:05:09 PM"));
        // An invalid time must give the same text as the locale does.
        QCOMPARE(clock::longTimeText(QTime()), us.toString(QTime(), QStringLiteral("h:mm:ss AP")));
    }

    // Any kind of window keeps the program running; it ends only when the last one is gone.
    // Each row shows its windows in order, then closes them in order, every window opening
    // the next before it closes (as the login hands over to the splash).
    void programRunsWhileAnyWindowIsShown_data()
    {
        // Each number is a set of window flags, held as int and turned back into Qt::WindowFlags
        // when the window is made.
        QTest::addColumn<QList<int>>("kinds");
        QTest::newRow("login, then the splash")
            << QList<int>{Qt::Window | Qt::FramelessWindowHint, Qt::SplashScreen};
        QTest::newRow("login, welcome, splash, main window")
            << QList<int>{Qt::Window, Qt::Tool, Qt::SplashScreen, Qt::Window};
        QTest::newRow("set-up window with a message box over it")
            << QList<int>{Qt::Tool | Qt::FramelessWindowHint, Qt::Dialog, Qt::Tool};
        QTest::newRow("login, then the administrative tool")
            << QList<int>{Qt::Window, Qt::Tool | Qt::WindowTitleHint};
    }
    void programRunsWhileAnyWindowIsShown()
    {
        QFETCH(QList<int>, kinds);
        int ends = 0;
        // The callback counts instead of quitting, so an end that comes too early or twice can be
        // seen.
        endWithLastWindow([&ends] { ++ends; });
        std::vector<std::unique_ptr<QWidget>> windows;
        // The vector owns the windows. Closing one only hides it, so windows[i - 1] stays valid
        // until the test returns.
        auto open = [&windows](int kind) {
            windows.push_back(std::make_unique<QWidget>(nullptr, Qt::WindowFlags(kind)));
            windows.back()->resize(40, 30);
            windows.back()->show();
        };
        open(kinds.front());
        for (qsizetype i = 1; i < kinds.size(); ++i) {
            open(kinds[i]);
            windows[i - 1]->close();
            // Gives an end that was queued by the close a chance to arrive before the count is
            // checked.
            QCoreApplication::processEvents();
            QCOMPARE(ends, 0);
            QVERIFY(anyWindowShown());
        }
        windows.back()->close();
        // Runs the event loop until the count is 1, for two seconds at most, since the end need
        // not be reported within close() itself.
        QTRY_COMPARE_WITH_TIMEOUT(ends, 1, 2000);
        QVERIFY(!anyWindowShown());
        // Replaces the callback, which refers to the local counter, before that counter goes out
        // of scope.
        endWithLastWindow([] {});
    }

    void dialogsGoThroughTheAnswerer()
    {
        ui::setProgramTitle(QStringLiteral("Kelvora"));
        ui::ScriptedAnswerer a;
        // Only the first box has a queued answer; the second, which offers just Ok, is answered
        // with Ok.
        a.queue(ui::Answer::No);
        QCOMPARE(ui::msgBox(QStringLiteral("Sure?"), ui::Icon::Question, ui::Buttons::YesNo),
                 ui::Answer::No);
        QCOMPARE(ui::msgBox(QStringLiteral("Saved"), ui::Icon::Information, ui::Buttons::Ok,
                            QStringLiteral("Save")),
                 ui::Answer::Ok);
        QCOMPARE(a.messages.size(), size_t(2));
        QCOMPARE(a.messages[0].title, QStringLiteral("Kelvora")); // no title: program title
        QCOMPARE(a.messages[0].icon, ui::Icon::Question);
        QCOMPARE(a.messages[1].title, QStringLiteral("Save"));
        a.queueInput(QStringLiteral("25"));
        // value_or turns a cancelled box into empty text, so the comparison fails with both values
        // shown.
        QCOMPARE(ui::inputBox(QStringLiteral("Discount")).value_or(QString()),
                 QStringLiteral("25"));
        // The one queued input is used up, and an input box without one counts as cancelled.
        QVERIFY(!ui::inputBox(QStringLiteral("Again")).has_value()); // cancelled
    }

    void entryFilters()
    {
        ui::ScriptedAnswerer a;
        QLineEdit digits;
        // install returns the filter, so the message for a refusal can be attached in the same
        // statement.
        ui::EntryFilter::install(&digits, ui::EntryFilter::DigitsOnly)
            ->onRefusal(ui::EntryFilter::DigitsOnly,
                        {QStringLiteral("Only numbers are allowed."), QStringLiteral("Amount"),
                         ui::Icon::Exclamation});
        digits.show();
        // The letter and the slash are refused one by one while the digits around them pass, which
        // gives "123" and two messages.
        QTest::keyClicks(&digits, QStringLiteral("12a/3"));
        QCOMPARE(digits.text(), QStringLiteral("123"));
        QCOMPARE(a.messages.size(), size_t(2));
        QCOMPARE(a.messages[0].text, QStringLiteral("Only numbers are allowed."));

        QLineEdit name;
        // Options combine as flags: the apostrophe is stopped while typing, but capitals come only
        // when the field is left.
        ui::EntryFilter::install(&name, ui::EntryFilter::NoApostrophe | ui::EntryFilter::UpperOnLeave);
        QTest::keyClicks(&name, QStringLiteral("o'neil"));
        QCOMPARE(name.text(), QStringLiteral("oneil"));
        // The event is sent directly, so the field needs neither a visible window nor the real
        // focus.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(&name, &out);
        QCOMPARE(name.text(), QStringLiteral("ONEIL"));

        // The rest of each word is lowered as well as its first letter raised, and the digits
        // after the hyphen stay.
        QCOMPARE(ui::EntryFilter::properCase(QStringLiteral("mIRPUR road-10")),
                 QStringLiteral("Mirpur Road-10"));
        QLineEdit amount;
        auto *f = ui::EntryFilter::install(&amount, ui::EntryFilter::DigitsAndPoint);
        // Whether a point is accepted depends on the text already there: "12" may take one, "12.5"
        // has its own.
        QVERIFY(f->accepts(QLatin1Char('.'), QStringLiteral("12"), nullptr));
        QVERIFY(!f->accepts(QLatin1Char('.'), QStringLiteral("12.5"), nullptr));
    }

    void twipsAndProgramFolder()
    {
        // A pixel is 15 twips, rounded to the nearest: 4485 / 15 is 299, 7 twips are under half a
        // pixel and give 0, 8 are over it and give 1.
        QCOMPARE(px(4485), 299);
        QCOMPARE(px(3000), 200);
        QCOMPARE(px(7), 0);
        QCOMPARE(px(8), 1);
        // Position and size are converted alike: 150, 300, 1500 and 15 twips are 10, 20, 100 and 1
        // pixels.
        QCOMPARE(pxRect(150, 300, 1500, 15), QRect(10, 20, 100, 1));
        QTemporaryDir dir;
        setProgramFolder(dir.path());
        QCOMPARE(programPath(QStringLiteral("Help/APPCONFIG.dat")),
                 dir.path() + QStringLiteral("/Help/APPCONFIG.dat"));
        // An empty folder brings back the default, the application's own directory, before the
        // temporary one is deleted.
        setProgramFolder(QString());
        QCOMPARE(programFolder(), QCoreApplication::applicationDirPath());
    }
};

// The widgets above need a full QApplication, which this macro creates.
QTEST_MAIN(TestPlatformSeams)
#include "tst_platform_seams.moc"
