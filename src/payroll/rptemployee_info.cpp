// The staff list: everyone currently posted at the shop whose code lies in a range (codes
// compared as text), by code, one ruled line each, under a header naming the shop.

#include "designs.h"

#include "designs/printedforms.h"

namespace kv::payroll {

namespace {

constexpr int kWidth = 10800;

// Works in two steps. reportStart finds the codes to list, one record per employee, and fillRow
// then fetches the details of one code with a query of its own.
class RptEmployeeInfo : public kv::designs::ListReport
{
public:
    // Keeps the range and the shop for the queries and lays out the page. No query runs until
    // reportStart.
    RptEmployeeInfo(const QString &from, const QString &to, const QString &shopName)
        : ListReport(QStringLiteral("rptemployee_info"))
        , m_from(from)
        , m_to(to)
        , m_shop(shopName)
    {
        setTitle(QStringLiteral("Employee Information"));
        kv::designs::setUpPage(*this, {kWidth});
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("Label8"), {0, 0, kWidth, 400}, QStringLiteral("Employee Information"))
            .setBold(true)
            .setAlignment(kv::report::Align::Center);
        h.addShape(QStringLiteral("Shape1"), {180, 480, 5400, 330});
        h.addLabel(QStringLiteral("Label9"), {240, 510, 1000, 270}, QStringLiteral("Work At:")).setBold(true);
        h.addLabel(QStringLiteral("lbldep_name"), {1260, 510, 4260, 270});
        // Here a column gives both its edges, and the right edge of one is the left edge of the
        // next. If one is moved, its neighbour has to move with it, or the cells overlap or leave
        // a gap.
        const struct
        {
            const char *head, *cell;
            int left, right;
        } columns[] = {{"Employee ID", "txtid", 180, 1620},
                       {"Employee Name", "txtname", 1620, 4590},
                       {"Desigantion", "txtpost", 4590, 7200},
                       {"Joining Date", "txtjoining_date", 7200, 8460},
                       {"Contact Number", "txtphone", 8460, 10710}};
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        h.addLine(QStringLiteral("Line1"), 180, 900, 10710, 900);
        h.addLine(QStringLiteral("Line2"), 180, 1170, 10710, 1170);
        int i = 0;
        QStringList heads;
        std::vector<int> rules;
        // Each turn draws the column's left rule in the header and in the Detail section, and
        // places its field between the edges with 60 to spare on both sides. The first column, 180
        // to 1620, gets a field at 240 that is 1440 - 120 = 1320 wide.
        for (const auto &c : columns) {
            heads << QLatin1String(c.head);
            rules.push_back(c.left);
            h.addLine(QStringLiteral("HeadRule%1").arg(i), c.left, 900, c.left, 1170);
            d.addField(QLatin1String(c.cell), {c.left + 60, 0, c.right - c.left - 120, 270});
            d.addLine(QStringLiteral("Rule%1").arg(i), c.left, 0, c.left, 270);
            ++i;
        }
        // The loop draws left edges, so the right side of the table is closed here. i is 5 by now,
        // which gives HeadRule5 and Rule5.
        h.addLine(QStringLiteral("HeadRule%1").arg(i), 10710, 900, 10710, 1170);
        d.addLine(QStringLiteral("Rule%1").arg(i), 10710, 0, 10710, 270);
        d.addLine(QStringLiteral("Line3"), 180, 270, 10710, 270);
        // The heads need a right edge for the last column too, so five heads go with six edges.
        rules.push_back(10710);
        kv::designs::addColumnHeads(h, 915, rules, heads, 8.5);
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    // DISTINCT keeps an employee with more than one current posting at the shop to a single line.
    // Both ends of the range are included. As the codes are compared as text, a range from "1" to
    // "2" also takes in "10".
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        // Posted here now, whatever the employee's own status.
        rows = openRecordSet(
            QStringLiteral("SELECT DISTINCT EmployeeInfo.emp_code FROM Emp_Promotion INNER JOIN "
                           "EmployeeInfo ON Emp_Promotion.emp_code = EmployeeInfo.emp_code WHERE "
                           "Emp_Promotion.work_on = ? AND Emp_Promotion.Status = ? AND "
                           "EmployeeInfo.emp_code BETWEEN ? AND ? ORDER BY EmployeeInfo.emp_code"),
            {m_shop, QStringLiteral("1"), m_from, m_to});
    }

    // Gets a record holding just the code and looks up the rest. The second query isn't limited to
    // this shop: it takes all current postings of the employee and sorts one at this shop to the
    // front with 0 before 1.
    void fillRow(const Rows &employee) override
    {
        // This label is in the page header, and is given the same name again with each employee.
        label(QStringLiteral("lbldep_name")).setCaption(m_shop);
        // One line per employee: with several current postings, the one here comes first.
        const RecordSet r = openRecordSet(
            QStringLiteral("SELECT EmployeeInfo.emp_code, EmployeeInfo.emp_name, "
                           "Emp_Promotion.designation, Emp_Promotion.work_on, "
                           "EmployeeInfo.contact_no, EmployeeInfo.joint_date FROM Emp_Promotion "
                           "INNER JOIN EmployeeInfo ON Emp_Promotion.emp_code = "
                           "EmployeeInfo.emp_code WHERE EmployeeInfo.emp_code = ? AND "
                           "Emp_Promotion.Status = ? ORDER BY CASE WHEN Emp_Promotion.work_on = ? "
                           "THEN 0 ELSE 1 END"),
            {employee.field(0), QStringLiteral("1"), m_shop});
        // The fields of r are read from its first record, so the sorting above decides which
        // designation is printed. The joining date belongs to the employee and is the same in all
        // of the records.
        const QDate joined = r.field(5).toDate();
        field(QStringLiteral("txtid")).setText(r.field(0).toString());
        field(QStringLiteral("txtname")).setText(r.field(1).toString());
        field(QStringLiteral("txtpost")).setText(r.field(2).toString());
        field(QStringLiteral("txtphone")).setText(r.field(4).toString());
        // A joining date that is missing or unreadable leaves the cell blank.
        field(QStringLiteral("txtjoining_date"))
            .setText(joined.isValid() ? kv::designs::bodyDate(joined) : QString());
    }

private:
    QString m_from;
    QString m_to;
    QString m_shop;
};

} // namespace

// The range and the name are copied into the report, so the caller's strings needn't outlive the
// call.
DesignPtr makeEmployeeList(const QString &from, const QString &to, const QString &shopName)
{
    return std::make_unique<RptEmployeeInfo>(from, to, shopName);
}

} // namespace kv::payroll
