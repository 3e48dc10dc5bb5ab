// The payroll roads in the real `kelvora`: a clerk records an employee's arrival by identity
// card (the code's keys and Enter twice) and then the departure the same way; an
// administrator pays an employee a salary advance out of the day's cash and books a penalty,
// by keys alone.

#include "road.h"

#include "core/businessday.h"

#include <QDateTime>
#include <QTime>
#include <QTest>

using kv::e2e::Road;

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
        road.clickFrame(main);
        road.key(QStringLiteral("alt+v Right Down Right Return"));
        // The screen has the keys once Enter in its empty code box asks for a code.
        QVERIFY(road.pressUntilAnswered(QStringLiteral("Return"), QStringLiteral("^Employee ID$")));
        scan(road, QStringLiteral("AB0001"));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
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

    // An administrator's shop with employee PC0007 (the shop's initial is PC) and 2500 in the
    // day's cash; the main window's id once it shows.
    static kv::e2e::WindowId openAsAdministrator(Road &road)
    {
        road.seedShop({kAdmin});
        employee(road, QStringLiteral("PC0007"), QStringLiteral("Karim"), QStringLiteral("Pintrov-Central"));
        // The day book's row on the business day (the set-up's is today's, a day after it
        // until 09:00).
        road.database()->exec(QStringLiteral("UPDATE AccountRecord SET RestAmount = 2500, "
                                             "RecordDate = ?"),
                              {kv::core::businessDay(QDateTime::currentDateTime())});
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
