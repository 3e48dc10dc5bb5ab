// The absent list of one date: the shop's current staff without any attendance row that day,
// by code, and under the last of them, in its frame, how many they are.

#include "attendance_rules.h"

#include "designs.h"
#include "designs/printedforms.h"

namespace kv::payroll {

namespace {

constexpr int kWidth = 10020;
// The controls of the total: its frame, caption, figure and the line between them. They lie in the
// Detail section below the row, so they have to be hidden until the group ends or they would show
// under the other rows too.
const char *const TotalLine[] = {"Shape1", "lbltotaldate", "lblpresent_days", "Line37"};

// The group is a shop name taken from AppConfigure. openGroup fetches that shop's absentees,
// beginGroup writes the heading and the count, fillRow writes one person, and endGroup reveals the
// total.
class RptEmpAbsentList : public kv::designs::GroupedListReport
{
public:
    // Lays out the page without touching the database. The values come later from the overrides,
    // which find the controls by the names given here, so a name changed here must be changed
    // there as well.
    explicit RptEmpAbsentList(const QDate &date)
        : GroupedListReport(QStringLiteral("rptemp_absentlist"))
        , m_date(date)
    {
        setTitle(QStringLiteral("Employee Absent Information"));
        kv::designs::setUpPage(*this, {kWidth});
        addSection(SectionKind::ReportHeader, QStringLiteral("ReportHeader"))
            .addLabel(QStringLiteral("Label10"), {360, 0, 9270, 540},
                      QStringLiteral("Employee Absent Information"))
            .setBold(true)
            .setAlignment(kv::report::Align::Center);

        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("Label7"), {540, 0, 990, 270}, QStringLiteral("Work At :"));
        h.addLabel(QStringLiteral("lblemp_work_on"), {1530, 0, 2970, 270});
        h.addLabel(QStringLiteral("Label17"), {5490, 0, 1350, 270}, QStringLiteral("Absent Date :"));
        h.addLabel(QStringLiteral("lblattendance_date"), {6930, 0, 1260, 270});
        h.addLine(QStringLiteral("Line1"), 0, 360, 9540, 360);
        h.addLine(QStringLiteral("Line3"), 0, 630, 9540, 630);
        // Five edges bound four columns. The fifth, 9540, closes the last column and is needed
        // where a cell's width is taken from the next edge.
        const std::vector<int> columns {0, 1260, 4050, 6300, 9540};
        kv::designs::addColumnHeads(h, 375, columns, {"Employee ID", " Name", "Designation", "Remarks"});
        const char *verticals[] = {"Line38", "Line5", "Line6", "Line7", "Line8"};
        for (int i = 0; i < 5; ++i)
            h.addLine(QLatin1String(verticals[i]), columns[size_t(i)], 360, columns[size_t(i)], 630);

        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        const char *cells[] = {"txtid", "lbldemp_name", "lblemp_desination", "txtabsent_remarks"};
        // A cell is set in by 30 on both sides of its column. The name column runs from 1260 to
        // 4050, so its field starts at 1290 and is 4050 - 1260 - 60 = 2730 wide.
        for (int c = 0; c < 4; ++c)
            d.addField(QLatin1String(cells[c]), {columns[size_t(c)] + 30, 0, columns[size_t(c) + 1] - columns[size_t(c)] - 60, 270});
        d.addLine(QStringLiteral("Line10"), 0, 270, 9550, 270);
        const char *rowRules[] = {"Line12", "Line13", "Line14", "Line15", "Line16"};
        for (int i = 0; i < 5; ++i)
            d.addLine(QLatin1String(rowRules[i]), columns[size_t(i)], 0, columns[size_t(i)], 270);
        d.addShape(QStringLiteral("Shape1"), {6030, 540, 3510, 270});
        d.addLabel(QStringLiteral("lbltotaldate"), {6090, 540, 2820, 270},
                   QStringLiteral("Total Man Power Absent :"))
            .setBold(true);
        d.addLabel(QStringLiteral("lblpresent_days"), {8910, 540, 630, 270})
            .setBold(true)
            .setAlignment(kv::report::Align::Center);
        d.addLine(QStringLiteral("Line37"), 8910, 540, 8910, 810);
        // The total starts hidden, as nothing has been listed yet.
        showTotal(false);
    }

protected:
    void reportStart() override
    {
        label(QStringLiteral("lblattendance_date")).setCaption(kv::designs::bodyDate(m_date));
        // Field 0 of a group is the shop's name, which openGroup and beginGroup both read.
        groups = openRecordSet(QStringLiteral("SELECT Sname FROM AppConfigure"));
    }

    Rows openGroup(const Rows &shop) override
    {
        // Kept in m_absent as well as returned, so that beginGroup can print the count without a
        // second query.
        m_absent = absentRows(connection(), shop.field(0).toString(), m_date);
        return m_absent;
    }

    // Relies on openGroup having filled m_absent for the same shop. The total is hidden again
    // because the end of a previous group leaves it visible.
    void beginGroup(const Rows &shop) override
    {
        showTotal(false);
        label(QStringLiteral("lblemp_work_on")).setCaption(shop.field(0).toString());
        label(QStringLiteral("lblpresent_days")).setCaption(QString::number(m_absent.recordCount()));
    }

    // Reads the columns of absentRows by position: code, name and designation.
    void fillRow(const Rows &row) override
    {
        field(QStringLiteral("txtid")).setText(row.field(0).toString());
        field(QStringLiteral("lbldemp_name")).setText(row.field(1).toString());
        field(QStringLiteral("lblemp_desination")).setText(row.field(2).toString());
    }

    // The figure was already written in beginGroup, so showing the controls is enough.
    void endGroup() override { showTotal(true); }

private:
    void showTotal(bool shown)
    {
        for (const char *name : TotalLine)
            control(QLatin1String(name)).setVisible(shown);
    }

    QDate m_date;
    RecordSet m_absent; // the group's rows, counted in its heading
};

} // namespace

DesignPtr makeAbsentList(const QDate &date)
{
    return std::make_unique<RptEmpAbsentList>(date);
}

} // namespace kv::payroll
