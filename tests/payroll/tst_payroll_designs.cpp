// The payroll reports from seeded rows on both engines, as their rendered page texts: the
// working hours of an attendance row, the attendance pages per employee, the absent list,
// the commission's sub-totals, the penalty and advance totals and the staff list; and the
// picture of the attendance report for docs/screens.

#include "support/shops/cashbook_seed.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopprofile.h"

#include "payroll/designs.h"
#include "payroll/register.h"
#include "payroll/workinghours.h"

#include "reports/reportcentre.h"

#include "platform/report/render.h"

#include <QTest>

using namespace kv::payroll;
using kv::test::ShopSession;

namespace {

// The pages print dates with the day first, so this one shows as 04/03/2024 and the day after it
// as 05/03/2024.
const QDate D(2024, 3, 4);

// An employee is spread over two tables with a Status in each: promotion tells whether the posting
// is current, status whether the employee is active. The reports treat the two differently, so the
// tests set them apart.
void employee(ShopSession &s, const char *code, const char *name, const char *shop = "Main",
              const char *promotion = "1", const char *status = "1")
{
    // The personal row is added only once per code, so a second call for the same code would add
    // just another posting.
    if (s.value(QStringLiteral("SELECT COUNT(*) FROM EmployeeInfo WHERE emp_code = ?"),
                {QLatin1String(code)})
            .toInt()
        == 0)
        s.insert(QStringLiteral("EmployeeInfo"),
                 {"emp_code", "emp_name", "contact_no", "joint_date", "Status"},
                 {QLatin1String(code), QLatin1String(name), QStringLiteral("0171"),
                  QDate(2020, 1, 15), QLatin1String(status)});
    s.insert(QStringLiteral("Emp_Promotion"), {"emp_code", "designation", "work_on", "Status"},
             {QLatin1String(code), QStringLiteral("Clerk"), QLatin1String(shop),
              QLatin1String(promotion)});
}

// Leaving out the time of departure makes an employee who is still in: LeaveTime is null and
// AttendanceStatus is true. With a departure the flag turns false.
void attended(ShopSession &s, const char *code, const QDate &date, const QTime &in,
              const QTime &out = {}, const char *remark = "None")
{
    s.insert(QStringLiteral("EmployeeAttendance"),
             {"emp_code", "AttendanceStatus", "ArrivedTime", "LeaveTime", "AttendanceRemarks",
              "AttendanceDate"},
             {QLatin1String(code), !out.isValid(), in, out.isValid() ? QVariant(out) : QVariant(),
              QLatin1String(remark), date});
}

// Gives one list of texts per page, in the order in which the page holds them. The report must
// have been run before, as there are no rendered pages to read until then.
QList<QStringList> pages(const kv::report::Report &r)
{
    QList<QStringList> out;
    for (const auto &page : r.renderedPages().pages)
        out << page.texts();
    return out;
}

// Every text shown on the page, checked one by one.
void shows(const QStringList &page, std::initializer_list<const char *> texts)
{
    // A text has to match a whole entry of the page, so "E1" isn't satisfied by "E10". By default
    // a failing QVERIFY2 leaves only this helper; the test is marked as failed, but its caller
    // carries on.
    for (const char *t : texts)
        QVERIFY2(page.contains(QLatin1String(t)), t);
}

void shopProfile(ShopSession &s)
{
    // Sets the program-wide configuration from the profile row it inserts. The absent list takes
    // no shop as an argument, so this has to come before its design is created.
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S007"),
                                        .name = QStringLiteral("Main"),
                                        .initial = QStringLiteral("K")}
                     .insert(s.db());
}

// Without dates the range covers the single day D.
StaffRange range(const char *from, const char *to, const QDate &start = D, const QDate &end = D)
{
    return {QLatin1String(from), QLatin1String(to), start, end};
}

} // namespace

class TestPayrollDesigns : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D.addDays(1), QTime(12, 0)))

    // Every payroll option of the report centre's Employee tab opens a registered design.
    void reportCentreOpensEachByName()
    {
        registerDesigns();
        // This database is never opened, so choosing a design has to work without reading from it.
        kv::db::Database none;
        const kv::reports::ReportCentre centre(none, QStringLiteral("Main"));
        for (const char *option : {"Optemp_information", "optemp_attendance", "opt_emp_advance",
                                   "optemp_panalty", "optemp_absent", "optsales_commi"}) {
            const auto order = centre.show({.tab = 1, .option = QLatin1String(option),
                                            .firstKey = QStringLiteral("E1"),
                                            .secondKey = QStringLiteral("E2"), .start = D, .end = D});
            // An option that leads to an unregistered name fails here with the option as its
            // message, and not only when a user asks for the report.
            QVERIFY2(kv::designs::hasDesign(order.design), option);
        }
    }

    void workingHoursOfARow()
    {
        // Hours are counted from the clock's hours and minutes: 09:05:12 to 17:40 gives 08:35,
        // without regard to the 12 seconds. Leaving before 07:00 adds a day, so 22:30 to 1:00
        // gives 02:30, and 1:00 to 5:00 gives 4 + 24 = 28:00. Midnight adds none. A difference
        // below zero shows 00 for the hours but keeps its minutes: 21:30 to 8:00 is -13:30 and
        // gives "00:-30".
        struct Row
        {
            QTime in, out;
            const char *leave, *hours;
        };
        // clang-format off
        const Row rows[] = {
            {QTime(9, 5, 12), QTime(17, 40),   "5:40:00 PM",  "08:35"},
            {QTime(22, 30),   QTime(1, 0),     "1:00:00 AM",  "02:30"},  // overnight
            {QTime(21, 0),    QTime(6, 59),    "6:59:00 AM",  "09:59"},  // still overnight
            {QTime(10, 0),    QTime(0, 0, 0),  "12:00:00 AM", "00:00"},  // midnight: same day
            {QTime(21, 30),   QTime(8, 0),     "8:00:00 AM",  "00:-30"}, // after 07:00: same day
            {QTime(1, 0),     QTime(5, 0),     "5:00:00 AM",  "28:00"},  // both before 07:00
            {QTime(10, 0),    QTime(10, 5),    "10:05:00 AM", "00:05"},
            {QTime(9, 0),     QTime(),         "",            "00:00"},  // still in
        };
        // clang-format on
        for (const Row &r : rows)
            QCOMPARE(workingHours(r.in, r.out),
                     (WorkingHours {QLatin1String(r.leave), QLatin1String(r.hours)}));
    }

    // E01 on the first page with both rows of one date in arrival order and 2 days present;
    // E05 on a page of its own; no page for an employee without rows in the range, an
    // inactive one or one without a current posting.
    void attendancePages_data() { engines_data(); }
    void attendancePages()
    {
        KV_OPEN_SHOP(shop);
        employee(shop, "E01", "Rahim");
        employee(shop, "E02", "No rows");
        employee(shop, "E03", "Inactive", "Main", "1", "0");
        employee(shop, "E04", "Former", "Main", "0");
        employee(shop, "E05", "Salma");
        // The afternoon row goes in before the morning one, so the page can't get the arrival
        // order from the order of insertion.
        attended(shop, "E01", D, QTime(14, 0), QTime(18, 0), "Back");
        attended(shop, "E01", D, QTime(9, 5, 12), QTime(12, 40));
        // An overnight row counts for the day of arrival. E01 thus has three rows on two dates,
        // and the days present are 2 and not 3.
        attended(shop, "E01", D.addDays(1), QTime(22, 30), QTime(1, 0));
        // Its departure at 5:00 PM appears in no other row, which is how the check below can tell
        // that this row stayed out.
        attended(shop, "E01", D.addDays(9), QTime(9, 0), QTime(17, 0)); // outside
        // The only row of E02 lies one day before the range, so the employee has attendance but no
        // page.
        attended(shop, "E02", D.addDays(-1), QTime(9, 0));
        attended(shop, "E03", D, QTime(9, 0));
        attended(shop, "E04", D, QTime(9, 0));
        attended(shop, "E05", D, QTime(9, 0));
        const auto r = makeAttendance(range("E01", "E05", D, D.addDays(1)));
        r->run();
        const auto p = pages(*r);
        // Checked before the pages are indexed, since the function ends here if the number is
        // wrong.
        QCOMPARE(p.size(), 2);
        // The hours are those of workingHours: 9:05 to 12:40 gives 03:35, 14:00 to 18:00 gives
        // 04:00, and the overnight row gives 02:30.
        shows(p[0], {"Employee Attendance Information", "E01", "Rahim", "Clerk", "Main",
                     "04/03/2024", "05/03/2024", "9:05:12 AM", "12:40:00 PM", "03:35", "2:00:00 PM",
                     "04:00", "Back", "02:30", "Total Number of days Present :", "2"});
        QVERIFY(p[0].indexOf(QStringLiteral("9:05:12 AM")) < p[0].indexOf(QStringLiteral("2:00:00 PM")));
        QVERIFY(!p[0].contains(QStringLiteral("5:00:00 PM")));
        // E05 has no departure, so the hours read 00:00, yet the day still counts as present.
        shows(p[1], {"E05", "Salma", "9:00:00 AM", "00:00", "Total Number of days Present :", "1"});
        for (const char *absent : {"E02", "E03", "E04", "Inactive"})
            QVERIFY2(!p[0].contains(QLatin1String(absent)) && !p[1].contains(QLatin1String(absent)), absent);
        // The design keeps its Print tool unusable, and this holds after the report has run.
        QVERIFY(!r->toolbar().tool(kv::report::Tools::Print).isUsable());
        kv::test::keepPicture(QStringLiteral("rptemp_attendance"),
                              kv::report::renderPage(r->renderedPages(), 0));
    }

    // Any row of the date keeps an employee off the list; the count shows once, under the
    // last row; through the registered name with the report centre's start date.
    void absentList_data() { engines_data(); }
    void absentList()
    {
        KV_OPEN_SHOP(shop);
        shopProfile(shop);
        employee(shop, "E01", "In");
        employee(shop, "E02", "Left");
        employee(shop, "E03", "Absent");
        employee(shop, "E04", "Elsewhere", "North");
        employee(shop, "E05", "Former", "Main", "0");
        employee(shop, "E06", "Yesterday");
        attended(shop, "E01", D, QTime(9, 0));
        // E02 has already left again, but having come at all is enough to count as present.
        attended(shop, "E02", D, QTime(9, 0), QTime(10, 0));
        // Attendance on another day is no help: E06 is still absent on D.
        attended(shop, "E06", D.addDays(-1), QTime(9, 0));
        // The registered design is created by name alone and gets its date from this global text,
        // so it has to be set before createDesign is called.
        gStartDate = QStringLiteral("04/03/2024");
        registerDesigns();
        const auto r = kv::designs::createDesign(QStringLiteral("rptemp_absentlist"));
        r->run();
        const auto p = pages(*r);
        QCOMPARE(p.size(), 1);
        // E03 has no row at all and E06 none on this date, which makes the count 2. E04 and E05
        // have no rows either, but they aren't currently posted to this shop.
        shows(p[0], {"Employee Absent Information", "Main", "04/03/2024", "E03", "Absent", "E06",
                     "Yesterday", "Total Man Power Absent :", "2"});
        for (const char *gone : {"E01", "E02", "E04", "E05"})
            QVERIFY2(!p[0].contains(QLatin1String(gone)), gone);
        const auto &page = r->renderedPages().pages.at(0);
        QCOMPARE(p[0].count(QStringLiteral("Total Man Power Absent :")), 1);
        // Compares positions on the page, because the order of the texts alone doesn't show that
        // the count is printed below the last employee.
        QVERIFY(page.findText(QStringLiteral("Total Man Power Absent :"))->rect.top()
                > page.findText(QStringLiteral("E06"))->rect.bottom());
    }

    // Sub-totals add each value rounded, a half to the even one: 10.5 + 11.5 gives 22 and
    // the commission's "22.00"; a bill without its sale rows shows no type or quantity and
    // adds nothing to the quantity.
    void commission_data() { engines_data(); }
    void commission()
    {
        KV_OPEN_SHOP(shop);
        employee(shop, "E01", "Rahim");
        employee(shop, "E02", "Inactive", "Main", "1", "0");
        // The same amount is stored as total, gross and commission, so one pair of numbers tests
        // the rounding in all three sub-totals. The discount is 0.5 each time, which rounds to 0.
        const auto commission = [&](const char *code, const char *bill, const char *amount,
                                    const QDate &date) {
            shop.insert(QStringLiteral("SalesCommision"),
                        {"emp_code", "SBillNo", "TotalAmount", "TotalDiscount", "GrossAmount",
                         "CommisionAmount", "SaleDate", "Status"},
                        {QLatin1String(code), QLatin1String(bill), kv::test::cashbook::m(amount),
                         kv::test::cashbook::m("0.5"), kv::test::cashbook::m(amount),
                         kv::test::cashbook::m(amount), date, QStringLiteral("1")});
        };
        // The commission row holds the printed bill number, and the sale tables hold the plain
        // one: K0000041 belongs to bill 41 below.
        commission("E01", "K0000041", "10.5", D);
        commission("E01", "K0000042", "11.5", D);
        commission("E01", "K0000099", "7", D.addDays(3)); // outside
        // The report leaves out an inactive employee even when the code and the date are in range;
        // 50 would change each sub-total.
        commission("E02", "K0000043", "50", D);
        // Only bill 41 is given a sale record. K0000042 has none, so it is the bill that shows
        // neither type nor quantity.
        kv::test::cashbook::bill(shop, 41, "10.5", "0.5", "10.5", "Cash", "1", D);
        // Two lines of one bill, 2 + 1 pieces, must appear as the single quantity 3.
        shop.insert(QStringLiteral("SaleDetail"), {"SBillno", "Quantity"}, {41, 2});
        shop.insert(QStringLiteral("SaleDetail"), {"SBillno", "Quantity"}, {41, 1});
        // Two arrivals on the same date count as one working day, which the label below shows as
        // "1".
        attended(shop, "E01", D, QTime(9, 0));
        attended(shop, "E01", D, QTime(15, 0));
        const auto r = makeCommission(range("E01", "E02"));
        r->run();
        const auto p = pages(*r);
        QCOMPARE(p.size(), 1);
        // 10.5 rounds down to the even 10 and 11.5 up to the even 12, which makes 22. Rounding
        // each half up would give 23.
        shows(p[0], {"Sales Commision Information", "E01", "Rahim", "15/01/2020", "K0000041",
                     "K0000042", "10.5", "11.5", "Cash", "3", "Sub Total =", "22", "22.00",
                     "04/03/2024"});
        QCOMPARE(r->label(QStringLiteral("lblwork_days")).caption(), QStringLiteral("1"));
        QCOMPARE(r->field(QStringLiteral("txtdiscount")).text(), QStringLiteral("0")); // 0 + 0
        QCOMPARE(r->field(QStringLiteral("txttotal_quantity")).text(), QStringLiteral("3"));
        QVERIFY(!p[0].contains(QStringLiteral("K0000099")));
        QVERIFY(!p[0].contains(QStringLiteral("K0000043")));
    }

    // 100.5 + 50.5 print as stored and total 150.00; each employee on a page of their own;
    // the advance report through its registered name.
    void penaltiesAndAdvances_data() { engines_data(); }
    void penaltiesAndAdvances()
    {
        KV_OPEN_SHOP(shop);
        employee(shop, "E01", "Rahim");
        employee(shop, "E02", "Karim");
        // The two tables have the same layout under different prefixes, so the column names are
        // built from the table: EmployeePenalty leads to PenaltyAmount, PenaltyDate and so on.
        const auto entry = [&](const char *table, const char *code, const char *amount,
                               const QDate &date, const char *reason) {
            const QString t = QLatin1String(table);
            const QString c = t == QLatin1String("EmployeePenalty") ? QStringLiteral("Penalty")
                                                                   : QStringLiteral("Advance");
            shop.insert(t,
                        {QStringLiteral("emp_code"), c + QStringLiteral("Amount"),
                         c + QStringLiteral("Date"), c + QStringLiteral("Reason"),
                         c + QStringLiteral("Month")},
                        {QLatin1String(code), kv::test::cashbook::m(amount), date,
                         QLatin1String(reason), QStringLiteral("March")});
        };
        // The later penalty is entered first, so the order checked below can only come from the
        // dates.
        entry("EmployeePenalty", "E01", "50.5", D.addDays(1), "Late");
        entry("EmployeePenalty", "E01", "100.5", D, "Absent");
        entry("EmployeePenalty", "E02", "20", D, "Rude");
        const auto r = makePenalties(range("E01", "E02", D, D.addDays(1)));
        r->run();
        const auto p = pages(*r);
        QCOMPARE(p.size(), 2);
        // Each value is rounded before it is added: 100.5 gives 100 and 50.5 gives 50, both to the
        // even side, so the total is 150.00 although the printed values add up to 151.
        shows(p[0], {"Employee Panalty Information", "E01", "Rahim", "100.5", "50.5", "Absent",
                     "Late", "Total Peanty Amount", "150.00"});
        QVERIFY(p[0].indexOf(QStringLiteral("100.5")) < p[0].indexOf(QStringLiteral("50.5")));
        shows(p[1], {"E02", "Karim", "20", "20.00"});

        entry("EmployeeAdvance", "E02", "2500", D, "Rent");
        // The report created by name takes its employees and dates from these globals, so all four
        // are set before createDesign. Leaving one out would let a value from an earlier test
        // decide the range.
        gReportKeyFrom = QStringLiteral("E01");
        gReportKeyTo = QStringLiteral("E02");
        gStartDate = gEndDate = QStringLiteral("04/03/2024");
        registerDesigns();
        const auto a = kv::designs::createDesign(QStringLiteral("rptemp_advance"));
        a->run();
        const auto ap = pages(*a);
        // E01 is in range but has no advance, so there is no page for that employee.
        QCOMPARE(ap.size(), 1);
        shows(ap[0], {"Employee Advance Information", "E02", "Karim", "2500", "Rent",
                      "Total Advance Amount", "2500.00"});
        QCOMPARE(a->title(), QStringLiteral("Employee Advance"));
    }

    // Codes bounded as text (E1 to E2 takes E10, not E3); an inactive employee posted here is
    // listed; one posted elsewhere or formerly here is not.
    void staffList_data() { engines_data(); }
    void staffList()
    {
        KV_OPEN_SHOP(shop);
        employee(shop, "E1", "Rahim");
        employee(shop, "E10", "Inactive", "Main", "1", "0");
        // E11 and E12 lie between E1 and E2 as text, so only their postings keep them off the
        // list: one is at another shop, the other is no longer current.
        employee(shop, "E11", "Elsewhere", "North");
        employee(shop, "E12", "Former", "Main", "0");
        employee(shop, "E2", "Karim");
        employee(shop, "E3", "Outside");
        // The shop is passed in directly, so this test needs no shop profile, unlike the absent
        // list.
        const auto r = makeEmployeeList(QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("Main"));
        r->run();
        const auto p = pages(*r);
        QCOMPARE(p.size(), 1);
        shows(p[0], {"Employee Information", "Main", "E1", "E10", "E2", "Rahim", "Inactive",
                     "Karim", "15/01/2020", "0171", "Desigantion"});
        // Text order puts E10 before E2; sorting by the number in the code would turn them round.
        QVERIFY(p[0].indexOf(QStringLiteral("E10")) < p[0].indexOf(QStringLiteral("E2")));
        for (const char *gone : {"E11", "E12", "E3"})
            QVERIFY2(!p[0].contains(QLatin1String(gone)), gone);
    }
};

// Uses the full application and not the GUI-less one, because the tests render report pages, one
// of them to a picture.
QTEST_MAIN(TestPayrollDesigns)
#include "tst_payroll_designs.moc"
