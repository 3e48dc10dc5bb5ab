// The payroll roads in the real `kelvora`: a clerk records an employee's arrival by identity
// card (the code's keys and Enter twice) and then the departure the same way.

#include "road.h"

#include "core/businessday.h"

#include <QDateTime>
#include <QTest>

using kv::e2e::Road;

class TestPayrollRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

    static void scan(Road &road, const QString &code)
    {
        road.type(code);
        road.key(QStringLiteral("Return"));
        road.key(QStringLiteral("Return"));
    }

private slots:
    // Payroll, Employee Attendance, Employee Arrival; then Employee Departure: one row,
    // closed.
    void attendanceByCard()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE sysinfo SET hoInitial = ?"), {QStringLiteral("AB")});
            db->exec(QStringLiteral("INSERT INTO EmployeeInfo (emp_code, emp_name) VALUES (?, ?)"),
                     {QStringLiteral("AB0001"), QStringLiteral("Rahim")});
            db->exec(QStringLiteral("INSERT INTO Emp_Promotion (emp_code, designation, work_on, "
                                    "Status) VALUES (?, ?, ?, ?)"),
                     {QStringLiteral("AB0001"), QStringLiteral("Clerk"), QStringLiteral("Main"),
                      QStringLiteral("1")});
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        road.key(QStringLiteral("alt+v Right Down Right Return"));
        // The screen is a child of the frame, not a window of its own: give it a moment.
        QTest::qWait(1500);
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
        QTest::qWait(1500);
        scan(road, QStringLiteral("AB0001"));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QCOMPARE(road.rows(QStringLiteral("EmployeeAttendance"),
                           QStringLiteral("LeaveTime IS NOT NULL AND LeaveRemarks = 'None'")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("EmployeeAttendance")), 1);
        QVERIFY(road.exitFromMainWindow(main));
    }
};

QTEST_MAIN(TestPayrollRoads)
#include "tst_payroll_roads.moc"
