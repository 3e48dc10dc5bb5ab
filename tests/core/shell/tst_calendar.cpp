// The calendar: month layouts, today's marking, the steppers and how the window closes.

#include "core/shell/frmcalendar.h"

#include "platform/clock.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

using kv::core::calendarMonth;

// The layout tests call calendarMonth() directly with a date of their own. The window tests fix
// the clock at 15 May 2024 before they create the calendar, so "today" is the same on each run.
class TestCalendar : public QObject
{
    Q_OBJECT

private slots:
    // The fixed time is program-wide state, so it is taken back after each test, also after one
    // that failed.
    void cleanup() { kv::clock::reset(); }

    // Cells count from Sunday = 0, so the first cell is the weekday of the 1st and the last is
    // first + days - 1. A todayCell of -1 means that the shown month is not today's.
    void monthLayout_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("years");
        QTest::addColumn<QString>("monthName");
        QTest::addColumn<int>("firstCell");
        QTest::addColumn<int>("lastCell");
        QTest::addColumn<int>("lastDay");
        QTest::addColumn<int>("todayCell");
        // 1 March 2025 is a Saturday: 31 days fill cells 6 to 36.
        QTest::newRow("Saturday start, 31 days")
            << QDate(2025, 3, 10) << 0 << 0 << "MARCH" << 6 << 36 << 31 << 6 + 9;
        // 1 February 2015 is a Sunday: 28 days fill cells 0 to 27.
        QTest::newRow("Sunday start, 28 days")
            << QDate(2015, 2, 28) << 0 << 0 << "FEBRUARY" << 0 << 27 << 28 << 27;
        // From 31 January one month on: February (29 days in 2024, from a Thursday), unmarked.
        QTest::newRow("31 January plus a month")
            << QDate(2024, 1, 31) << 1 << 0 << "FEBRUARY" << 4 << 32 << 29 << -1;
        // 1 May 2025 is a Thursday: cell 4, and 4 + 31 - 1 = 34.
        QTest::newRow("a year on") << QDate(2024, 5, 15) << 0 << 1 << "MAY" << 4 << 34 << 31 << -1;
        QTest::newRow("back across a year")
            << QDate(2024, 1, 15) << -1 << 0 << "DECEMBER" << 5 << 35 << 31 << -1;
        // Twelve months on and one year back lead to May 2024 again, so today is marked. The 1st
        // is a Wednesday, cell 3, and the 15th lies 14 cells later, in 17.
        QTest::newRow("months and years net to zero")
            << QDate(2024, 5, 15) << 12 << -1 << "MAY" << 3 << 33 << 31 << 3 + 14;
    }
    void monthLayout()
    {
        QFETCH(QDate, today);
        QFETCH(int, months);
        QFETCH(int, years);
        QFETCH(QString, monthName);
        QFETCH(int, firstCell);
        QFETCH(int, lastCell);
        QFETCH(int, lastDay);
        QFETCH(int, todayCell);
        const kv::core::CalendarMonth m = calendarMonth(today, months, years);
        QCOMPARE(m.monthName, monthName);
        // A month needs at most 37 cells: the latest start is cell 6, and 31 days from there end
        // in cell 36.
        for (int i = 0; i < 37; ++i) {
            // Cells outside the month must hold 0. Inside it, cell 17 of May 2024 gives 17 - 3 + 1
            // = 15.
            const int expected = i >= firstCell && i <= lastCell ? i - firstCell + 1 : 0;
            QVERIFY2(m.cells[i] == expected, qPrintable(QStringLiteral("cell %1").arg(i)));
        }
        QCOMPARE(m.cells[lastCell], lastDay);
        QCOMPARE(m.todayCell, todayCell);
        QCOMPARE(m.firstDay.day(), 1);
    }

    void shownDateKeepsTheDayWhereItCan()
    {
        // Both offsets count from today's own date. Two months on gives 31 March, which would be
        // 29 March if the step went through the shortened February.
        QCOMPARE(calendarMonth(QDate(2024, 1, 31), 1, 0).shownDate, QDate(2024, 2, 29));
        QCOMPARE(calendarMonth(QDate(2024, 1, 31), 2, 0).shownDate, QDate(2024, 3, 31));
        QCOMPARE(calendarMonth(QDate(2024, 2, 29), 0, 1).year, QStringLiteral("2025"));
    }

    void windowMarksTodayAndStepsBack()
    {
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        frmCalendar w;
        QCOMPARE(w.windowTitle(), QStringLiteral("CALENDAR")); // centred by the window manager
        QCOMPARE(w.Label4->text(), QStringLiteral("Wednesday, 15 May 2024"));
        QCOMPARE(w.Label2->text(), QStringLiteral("MAY"));
        QCOMPARE(w.Label211->text(), QStringLiteral("2024"));
        QCOMPARE(w.shown().todayCell, 17);
        QVERIFY(w.Label3[17]->styleSheet().contains(QLatin1String("255, 0, 0")));
        QCOMPARE(w.Label1[6]->text(), QStringLiteral("Su"));
        // The index order of Label1 is not the order on the screen: the last heading stands
        // leftmost.
        QVERIFY(w.Label1[6]->x() < w.Label1[0]->x()); // Sunday first

        w.HScroll1->setValue(1);
        QCOMPARE(w.Label2->text(), QStringLiteral("JUNE"));
        QCOMPARE(w.shown().todayCell, -1);
        QVERIFY(!w.Label3[17]->styleSheet().contains(QLatin1String("255, 0, 0")));
        QCOMPARE(w.Label4->text(), QStringLiteral("Wednesday, 15 May 2024")); // always today

        // HScroll1 still stands at 1, so the two offsets add up: one month on and one year back is
        // June 2023.
        w.HScroll2->setValue(-1);
        QCOMPARE(w.Label2->text(), QStringLiteral("JUNE"));
        QCOMPARE(w.Label211->text(), QStringLiteral("2023"));

        w.Command1->click(); // "&Today's Date"
        QCOMPARE(w.HScroll1->value(), 0);
        QCOMPARE(w.HScroll2->value(), 0);
        QCOMPARE(w.Label2->text(), QStringLiteral("MAY"));
        QCOMPARE(w.Label211->text(), QStringLiteral("2024"));
        QCOMPARE(w.shown().todayCell, 17);
        QVERIFY(w.Label3[17]->styleSheet().contains(QLatin1String("255, 0, 0")));
        // May 2024 ends in cell 33, so cell 36 is unused. The window is never shown here, which is
        // why isVisibleTo() is asked and not isVisible().
        QVERIFY(!w.Label3[36]->isVisibleTo(&w));
    }

    void clickingAnotherWindowClosesIt()
    {
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        QWidget main;
        main.resize(1200, 900);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QPointer<frmCalendar> w = frmCalendar::showCalendar(&main);
        QApplication::setActiveWindow(w);
        QTRY_VERIFY(w->isActiveWindow());
        // The offsets come from the main window's outer size. Were that 1200 by 900, the calendar
        // would stand 930 to the right (1200 / 1.29, cut) and 225 down.
        QCOMPARE(w->frameGeometry().left() - main.frameGeometry().left(),
                 int(main.frameGeometry().width() / 1.29));
        QCOMPARE(w->frameGeometry().top() - main.frameGeometry().top(),
                 main.frameGeometry().height() / 4);

        // Activating the main window takes the focus from the calendar, which has to close and
        // delete itself; the QPointer then turns null.
        QApplication::setActiveWindow(&main);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(w.isNull());
    }

    void keysOnTheStepper_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("month");
        QTest::newRow("right arrow steps on") << int(Qt::Key_Right) << false << "JUNE";
        QTest::newRow("left arrow steps back") << int(Qt::Key_Left) << false << "APRIL";
        QTest::newRow("page down steps on") << int(Qt::Key_PageDown) << false << "JUNE";
        QTest::newRow("a letter closes") << int(Qt::Key_A) << true << "";
        QTest::newRow("Enter closes") << int(Qt::Key_Return) << true << "";
        QTest::newRow("Escape closes") << int(Qt::Key_Escape) << true << "";
    }
    void keysOnTheStepper()
    {
        QFETCH(int, key);
        QFETCH(bool, closes);
        QFETCH(QString, month);
        kv::clock::setFixed(QDateTime(QDate(2024, 5, 15), QTime(10, 0)));
        // Created with new because a closing key deletes the window. When it stays open, the test
        // deletes it at the end.
        QPointer<frmCalendar> w = new frmCalendar;
        w->show();
        QTest::keyClick(w->HScroll1, Qt::Key(key));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.isNull(), closes);
        if (!closes) {
            QCOMPARE(w->Label2->text(), month);
            delete w;
        }
    }
};

QTEST_MAIN(TestCalendar)
#include "tst_calendar.moc"
