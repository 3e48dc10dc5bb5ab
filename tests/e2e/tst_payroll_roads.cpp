// The payroll roads in the real `kelvora`: a clerk records an employee's arrival by identity
// card (the code's keys and Enter twice) and then the departure the same way; an
// administrator pays an employee a salary advance out of the day's cash and books a penalty,
// by keys alone; a clerk pays one by mouse alone, a wrong month picked and corrected; a card
// refused for a wrong chain code is taken once the head office's corrected sysinfo.csv is.

#include "road.h"

#include "core/businessday.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTime>
#include <QTest>

using kv::e2e::Road;
using kv::e2e::twips;

class TestPayrollRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

    static inline const Road::User kAdmin {QStringLiteral("BOSS"), QStringLiteral("Boss#9"), 1};

    static void scan(Road &road, const QString &code)
    {
        road.type(code);
        road.key(QStringLiteral("Return"));
        road.key(QStringLiteral("Return"));
    }

    // Payroll, Employee Attendance, Employee Arrival; the card scanned: true once the
    // arrival is stored.
    static bool arriveByCard(Road &road, const kv::e2e::WindowId &main, const QString &code)
    {
        road.clickFrame(main);
        road.key(QStringLiteral("alt+v Right Down Right Return"));
        // The screen has the keys once Enter in its empty code box asks for a code.
        if (!road.pressUntilAnswered(QStringLiteral("Return"), QStringLiteral("^Employee ID$")))
            return false;
        scan(road, code);
        return road.answer(QStringLiteral("^Kelvora$"));
    }

    static void employee(Road &road, const QString &code, const QString &name, const QString &shop)
    {
        const auto db = road.database();
        db->exec(QStringLiteral("INSERT INTO EmployeeInfo (emp_code, emp_name, Status) VALUES (?, ?, ?)"),
                 {code, name, QStringLiteral("1")});
        db->exec(QStringLiteral("INSERT INTO Emp_Promotion (emp_code, designation, work_on, "
                                "Status) VALUES (?, ?, ?, ?)"),
                 {code, QStringLiteral("Clerk"), shop, QStringLiteral("1")});
    }

private slots:
    // Payroll, Employee Attendance, Employee Arrival; then Employee Departure: one row,
    // closed.
    void attendanceByCard()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.database()->exec(QStringLiteral("UPDATE sysinfo SET hoInitial = ?"), {QStringLiteral("AB")});
        employee(road, QStringLiteral("AB0001"), QStringLiteral("Rahim"), QStringLiteral("Main"));
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(arriveByCard(road, main, QStringLiteral("AB0001")));
        QCOMPARE(road.rows(QStringLiteral("EmployeeAttendance")), 1);

        // Until 09:00 the departure works on the day before: the arrival is moved there.
        const QDateTime now = QDateTime::currentDateTime();
        if (kv::core::businessDay(now) != now.date())
            road.database()->exec(QStringLiteral("UPDATE EmployeeAttendance SET AttendanceDate = ?"),
                                  {kv::core::businessDay(now)});
        road.clickFrame(main);
        road.key(QStringLiteral("alt+v Right Down Right Down Return"));
        QVERIFY(road.pressUntilAnswered(QStringLiteral("Return"), QStringLiteral("^Employee ID$")));
        // The card, then a remark typed over the box's "None", then Enter saves.
        road.type(QStringLiteral("AB0001"));
        road.key(QStringLiteral("Return"));
        road.type(QStringLiteral("going home"));
        road.key(QStringLiteral("Return"));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QCOMPARE(road.rows(QStringLiteral("EmployeeAttendance"),
                           QStringLiteral("LeaveTime IS NOT NULL AND LeaveRemarks = 'going home'")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("EmployeeAttendance")), 1);
        QVERIFY(road.exitFromMainWindow(main));
    }

    // A wrong chain code the head office delivered ("ma": every card refused), corrected by
    // its sysinfo.csv put in Help/Delivered/: the start says what changed, and the card of
    // employee QZ0001 is taken.
    void attendanceByCardAfterTheChainCodeIsCorrected()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.database()->exec(QStringLiteral("UPDATE sysinfo SET hoName = ?, hoInitial = ?"),
                              {QStringLiteral("Quarn HO"), QStringLiteral("ma")});
        employee(road, QStringLiteral("QZ0001"), QStringLiteral("Shirin"), QStringLiteral("Main"));
        QVERIFY(QDir().mkpath(road.file(QStringLiteral("Help/Delivered"))));
        {
            QFile file(road.file(QStringLiteral("Help/Delivered/sysinfo.csv")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("hoName,hoInitial\nQuarn Head Office,QZ\n");
        }
        road.start();
        QVERIFY(road.answer(QStringLiteral("^Delivered Lists$")));
        QCOMPARE(road.database()->scalar(QStringLiteral("SELECT hoInitial FROM sysinfo")).toString(),
                 QStringLiteral("QZ"));
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(arriveByCard(road, main, QStringLiteral("QZ0001")));
        QCOMPARE(road.rows(QStringLiteral("EmployeeAttendance"), QStringLiteral("emp_code = 'QZ0001'")),
                 1);
        QVERIFY(road.exitFromMainWindow(main));
    }

    // An administrator's shop with employee PC0007 (the shop's initial is PC) and 2500 in the
    // day's cash; the main window's id once it shows.
    static kv::e2e::WindowId openAsAdministrator(Road &road)
    {
        road.seedShop({kAdmin});
        employee(road, QStringLiteral("PC0007"), QStringLiteral("Karim"), QStringLiteral("Pintrov-Central"));
        road.database()->exec(QStringLiteral("UPDATE AccountRecord SET RestAmount = 2500"));
        road.start();
        // An administrator passes the welcome window on the way to the main window.
        road.logIn(kAdmin.name, kAdmin.password);
        if (road.waitWindow(QStringLiteral("^Admin Login$")).isEmpty())
            return {};
        const auto main = road.throughSplashToMainWindow();
        if (!main.isEmpty())
            road.clickFrame(main);
        return main;
    }

    // On the open advance or penalty screen, by keys: 7 and Enter finds PC0007, the date's
    // month (the list's last) and Enter, the reason, back to the amount, Save.
    static bool book(Road &road, const QString &amount, const QString &reason)
    {
        // The screen has the keys once Save with nothing in it asks for the code.
        if (!road.pressUntilAnswered(QStringLiteral("alt+s"), QStringLiteral("^ID Number$")))
            return false;
        road.type(QStringLiteral("7"));
        road.key(QStringLiteral("Return"));
        road.key(QStringLiteral("End Return"));
        road.type(reason);
        road.key(QStringLiteral("shift+Tab"));
        road.type(amount);
        road.key(QStringLiteral("alt+s"));
        return true;
    }

    static double restOfCash(const Road &road)
    {
        return road.database()
            ->scalar(QStringLiteral("SELECT RestAmount FROM AccountRecord WHERE RecordDate = ?"),
                     {kv::core::businessDay(QDateTime::currentDateTime())})
            .toDouble();
    }

    // Payroll, Employee Advance: the advance is stored and the day's cash lowered.
    void advanceLowersDayBook()
    {
        Road road(display());
        const auto main = openAsAdministrator(road);
        QVERIFY(!main.isEmpty());
        road.key(QStringLiteral("alt+v Right Return"));
        QVERIFY(book(road, QStringLiteral("1000"), QStringLiteral("Rent")));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("EmployeeAdvance")) == 1; },
                              kv::e2e::kSignBound));
        const auto advance = road.database()->query(
            QStringLiteral("SELECT emp_code, AdvanceAmount, AdvanceReason FROM EmployeeAdvance"));
        QCOMPARE(advance.field(0).toString(), QStringLiteral("PC0007"));
        QCOMPARE(advance.field(1).toDouble(), 1000.0);
        QCOMPARE(advance.field(2).toString(), QStringLiteral("Rent"));
        QCOMPARE(restOfCash(road), 1500.0);
        QVERIFY(road.exitFromMainWindow(main));
    }

    // Payroll, Employee Advance by mouse alone, as a clerk. In the month list's twelve names a
    // month that is not the date's, clicked, is told once, and Cancel then closes the window.
    // Opened again: a wrong month told once and corrected to the date's own month from the
    // list's arrow, nothing said; the code 7 and Enter, the date's month clicked in the list
    // the look-up drops down, the reason, the amount and Save: one advance, booked to the
    // date's month. Then Cancel over the month list dropped down closes the window at once:
    // clicked after a wrong month was told, and by Alt+C.
    void advanceMonthByMouse()
    {
        static const char *const months[] = {"January", "February", "March", "April",
                                             "May", "June", "July", "Auguest",
                                             "September", "October", "November", "December"};
        Road road(display());
        road.seedShop({Road::kClerk});
        employee(road, QStringLiteral("PC0007"), QStringLiteral("Karim"), QStringLiteral("Pintrov-Central"));
        road.database()->exec(QStringLiteral("UPDATE AccountRecord SET RestAmount = 2500"));
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        const QPoint frame = road.openSaleGoodsAt(main); // where the frame starts
        QVERIFY(!frame.isNull());
        QVERIFY(road.cancelSaleGoods(main, frame));
        const auto openAdvance = [&] {
            road.clickFrame(main);
            road.key(QStringLiteral("alt+v Right Return"));
        };
        const int month = kv::core::businessDay(QDateTime::currentDateTime()).month();
        const int wrong = month == 1 ? 1 : 0;
        // A message box has the program's title; a list dropped down may carry it too.
        const QString box = QStringLiteral("^Kelvora$");
        const auto told = [&](const QString &list = {}) {
            QStringList shown = road.windows(box);
            shown.removeAll(list);
            return !shown.isEmpty();
        };

        // The window (8805 x 4845 twips inside its title and border) at a fifth of the main
        // window's width and height; its month list at (6000, 1170), 2500 x 345, clicked at
        // its arrow: the list drops over the box, and a pick in its middle is then no second
        // click of a double click.
        openAdvance();
        const QSize mainSize = road.windowSize(main);
        const QPoint place = frame + QPoint(mainSize.width() / 5, mainSize.height() / 5);
        const QPoint monthList = twips(6000 + 2500 - 150, 1170 + 172);
        QString list;
        int down = 0;
        for (; down <= 80 && list.isEmpty(); down += 4)
            list = road.clickForPopup(main, place + monthList + QPoint(0, down));
        QVERIFY2(!list.isEmpty(), "the Employee Advance's month list is not at its place");
        // The list drops from the box's left edge; the first click that hit was at most a step
        // below the box's top.
        const QRect mainOnScreen = road.windowGeometry(main);
        const QPoint form(road.windowGeometry(list).left() - mainOnScreen.left() - twips(6000, 0).x(),
                          place.y() + twips(0, 1342).y() + down - 4 - twips(0, 1170).y() - 2);
        const auto at = [&](int left, int top) { return form + twips(left, top); };
        const auto clickMonthList = [&] {
            return road.clickForPopup(main, at(6000 + 2500 - 150, 1170 + 172));
        };

        road.pickFromList(list, wrong, 12);
        QVERIFY(road.answer(box));
        road.clickIn(main, at(3600 + 750, 3600 + 210)); // Cancel
        QVERIFY2(clickMonthList().isEmpty(), "Cancel left the window open");
        QVERIFY2(!told(), "Cancel brought a message");

        openAdvance();
        list = clickMonthList();
        QVERIFY(!list.isEmpty());
        road.pickFromList(list, wrong, 12);
        QVERIFY(road.answer(box));
        list = clickMonthList(); // the list's own arrow: nothing said, the list drops down
        QVERIFY(!list.isEmpty());
        QVERIFY(!told(list));
        road.pickFromList(list, month - 1, 12);
        road.clickIn(main, at(1780 + 1200, 690 + 172)); // the code box
        QVERIFY(!told());
        const QStringList before = road.shownWindows();
        road.type(QStringLiteral("7"));
        road.key(QStringLiteral("Return"));
        list = road.waitNewWindow(before, kv::e2e::kSignBound); // the look-up drops the list down
        QVERIFY(!list.isEmpty());
        road.pickFromList(list, month - 1, month);
        road.type(QStringLiteral("Rent")); // the pick moved on to the reason
        road.clickIn(main, at(6000 + 1250, 2130 + 172)); // the amount box
        road.type(QStringLiteral("1000"));
        road.clickIn(main, at(6800 + 750, 3600 + 210)); // Save
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("EmployeeAdvance")) == 1; },
                              kv::e2e::kSignBound));
        const auto advance = road.database()->query(QStringLiteral(
            "SELECT emp_code, AdvanceAmount, AdvanceMonth, AdvanceReason FROM EmployeeAdvance"));
        QCOMPARE(advance.field(0).toString(), QStringLiteral("PC0007"));
        QCOMPARE(advance.field(1).toDouble(), 1000.0);
        QCOMPARE(advance.field(2).toString(), QLatin1String(months[month - 1]));
        QCOMPARE(advance.field(3).toString(), QStringLiteral("Rent"));
        QVERIFY(!told());

        // The next employee: the look-up drops the list down, and a month before the date's
        // (in January, none: the list holds the date's month alone), clicked, is told once.
        // Enter drops the list down again; a click on Cancel over it closes the window at once
        // with nothing more said. Opened again, Alt+C over the list the look-up dropped down
        // closes it as well.
        const auto lookUpDropsTheList = [&] {
            const QStringList shown = road.shownWindows();
            road.type(QStringLiteral("7"));
            road.key(QStringLiteral("Return"));
            return road.waitNewWindow(shown, kv::e2e::kSignBound);
        };
        const auto closedAtOnce = [&] {
            QVERIFY2(!told(), "Cancel brought a message");
            QVERIFY2(clickMonthList().isEmpty(), "Cancel left the window open");
            QVERIFY2(!told(), "Cancel brought a message");
        };
        list = lookUpDropsTheList();
        QVERIFY(!list.isEmpty());
        if (month > 1) {
            road.pickFromList(list, month - 2, month);
            QVERIFY(road.answer(box));
            const QStringList shown = road.shownWindows();
            road.key(QStringLiteral("Return"));
            list = road.waitNewWindow(shown, kv::e2e::kSignBound);
            QVERIFY(!list.isEmpty());
        }
        road.clickIn(main, at(3600 + 750, 3600 + 210)); // Cancel
        closedAtOnce();
        openAdvance();
        QVERIFY(!lookUpDropsTheList().isEmpty());
        road.key(QStringLiteral("alt+c"));
        closedAtOnce();
        QVERIFY(road.exitFromMainWindow(main));
    }

    // Payroll, Employee Penalty: the penalty is stored, the day's cash untouched.
    void penaltyLeavesDayBook()
    {
        Road road(display());
        const auto main = openAsAdministrator(road);
        QVERIFY(!main.isEmpty());
        road.key(QStringLiteral("alt+v Right Down Down Return"));
        QVERIFY(book(road, QStringLiteral("200"), QStringLiteral("Late")));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("EmployeePenalty")) == 1; },
                              kv::e2e::kSignBound));
        QCOMPARE(road.rows(QStringLiteral("EmployeePenalty"),
                           QStringLiteral("emp_code = 'PC0007' AND PenaltyReason = 'Late'")),
                 1);
        QCOMPARE(road.database()->scalar(QStringLiteral("SELECT PenaltyAmount FROM EmployeePenalty")).toDouble(),
                 200.0);
        QCOMPARE(road.rows(QStringLiteral("AccountRecord")), 1);
        QCOMPARE(road.database()->scalar(QStringLiteral("SELECT RestAmount FROM AccountRecord")).toDouble(),
                 2500.0);
        QVERIFY(road.exitFromMainWindow(main));
    }

    // Report, Employee Report: Employee Attendance, the first employee in the first key list
    // (the second list follows it), Show: the attendance preview of today opens.
    void attendanceReportFromTheReportCentre()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        employee(road, QStringLiteral("PC0001"), QStringLiteral("Rahim"), QStringLiteral("Pintrov-Central"));
        road.database()->exec(
            QStringLiteral("INSERT INTO EmployeeAttendance (emp_code, AttendanceStatus, ArrivedTime, "
                           "LeaveTime, AttendanceRemarks, AttendanceDate) VALUES (?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("PC0001"), false, QTime(9, 5, 12), QTime(17, 40), QStringLiteral("None"),
             kv::core::businessDay(QDateTime::currentDateTime())});
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        road.key(QStringLiteral("alt+r Down Return"));
        // Into the options (Employee Information chosen), down to Employee Attendance; on to
        // the first key list and its first code.
        road.key(QStringLiteral("Tab Down Tab Down"));
        road.key(QStringLiteral("alt+s"));
        const auto preview = road.waitWindow(QStringLiteral("^Employee Attendance$"));
        QVERIFY(!preview.isEmpty());
        QVERIFY(road.waitActive(preview));
        road.key(QStringLiteral("alt+F4"));
        // Closing the preview leaves the program running.
        QVERIFY(road.waitNoWindow(QStringLiteral("^Employee Attendance$")));
        QVERIFY(road.running());
    }
};

QTEST_MAIN(TestPayrollRoads)
#include "tst_payroll_roads.moc"
