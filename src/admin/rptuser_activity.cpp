// The users' scan log: per user of the scan rows of a date range, on pages of their own,
// one line per scanned piece with its bill, particulars, terminal and when.

#include "designs.h"

#include "platform/money.h"

#include <QLocale>

namespace kv::admin {

using kv::db::RecordSet;
using kv::report::SectionKind;

namespace {

class RptUserActivity : public kv::designs::GroupedListReport
{
public:
    RptUserActivity(const QDate &start, const QDate &end)
        : GroupedListReport(QStringLiteral("rptuser_activity"))
        , m_start(start)
        , m_end(end)
    {
        setTitle(QStringLiteral("Scan Goods Information"));
        setPrintWidth(10740);
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("Label1"), {0, 0, 10740, 400},
                   QStringLiteral("Scan Goods Information"))
            .setBold(true)
            .setAlignment(kv::report::Align::Center);
        struct Pair
        {
            const char *caption;
            const char *value;
            int left;
            int top;
        };
        // clang-format off
        const Pair pairs[] = {
            {"User ID :", "lblcode_no", 0, 480},      {"Designation :", "lblemp_desination", 3600, 480}, {"From :", "lblstart_date", 7200, 480},
            {"Name :", "lbldemp_name", 0, 780},       {"Work At :", "lblemp_work_on", 3600, 780},         {"To :", "lblend_date", 7200, 780},
        };
        // clang-format on
        int n = 2;
        for (const Pair &p : pairs) {
            h.addLabel(QStringLiteral("Label%1").arg(n++), {p.left, p.top, 1100, 270},
                       QLatin1String(p.caption))
                .setBold(true);
            h.addLabel(QLatin1String(p.value), {p.left + 1150, p.top, 2400, 270});
        }
        h.addShape(QStringLiteral("Shape1"), {0, 1140, 10740, 300});
        const char *heads[] = {"Sale Bill No", "Activity Paticular  ", "Terminal Name",
                               "Activity Date Time"};
        const char *cells[] = {"txtact_type", "txtadvance_remarks", "txtterminal", "lblatten_date"};
        const int lefts[] = {0, 1440, 6480, 8280};
        const int widths[] = {1440, 5040, 1800, 2460};
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        for (int c = 0; c < 4; ++c) {
            h.addLabel(QStringLiteral("Label%1").arg(10 + c), {lefts[c], 1170, widths[c], 240},
                       QLatin1String(heads[c]))
                .setBold(true)
                .setAlignment(kv::report::Align::Center);
            if (c > 0) {
                h.addLine(QStringLiteral("Line%1").arg(c), lefts[c], 1140, lefts[c], 1440);
                d.addLine(QStringLiteral("Line%1").arg(10 + c), lefts[c], 0, lefts[c], 300);
            }
            const QRect cell {lefts[c] + 45, 30, widths[c] - 90, 240};
            if (c == 3)
                d.addLabel(QLatin1String(cells[c]), cell);
            else
                d.addField(QLatin1String(cells[c]), cell);
        }
        d.addLine(QStringLiteral("Line20"), 0, 300, 10740, 300);
        auto &f = addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
        f.addLabel(QStringLiteral("lblDate"), {0, 0, 7000, 240});
        f.addLabel(QStringLiteral("Label30"), {8700, 0, 500, 240}, QStringLiteral("Page"));
        f.addField(QStringLiteral("txtPage"), {9200, 0, 400, 240});
        f.addLabel(QStringLiteral("Label31"), {9600, 0, 300, 240}, QStringLiteral("of"));
        f.addField(QStringLiteral("txtPageCount"), {9900, 0, 840, 240});
    }

protected:
    void reportStart() override
    {
        switchOffToolB(0);
        switchOffPrint();
        const QLocale locale = QLocale::system();
        label(QStringLiteral("lblstart_date")).setCaption(locale.toString(m_start, QLocale::LongFormat));
        label(QStringLiteral("lblend_date")).setCaption(locale.toString(m_end, QLocale::LongFormat));
        groups = openRecordSet(QStringLiteral("SELECT DISTINCT UserId FROM GoodsScan WHERE "
                                              "ScanDate BETWEEN ? AND ? ORDER BY UserId"),
                               {m_start, m_end});
    }

    RecordSet openGroup(const RecordSet &group) override
    {
        // A scan whose piece has no product row is not shown.
        return openForwardOnly(
            QStringLiteral("SELECT GoodsScan.SBillNo, Product.Pname, GoodsScan.StyleNo, "
                           "GoodsScan.Unitprice, GoodsScan.Status, GoodsScan.TerminalName, "
                           "GoodsScan.ScanDate, GoodsScan.ScanTime FROM GoodsScan INNER JOIN "
                           "Product ON GoodsScan.Pid = Product.Pid WHERE GoodsScan.UserId = ? AND "
                           "GoodsScan.ScanDate BETWEEN ? AND ? ORDER BY GoodsScan.ScanDate, "
                           "GoodsScan.ScanTime"),
            {group.field(0), m_start, m_end});
    }

    void beginGroup(const RecordSet &group) override
    {
        const QString user = group.field(0).toString();
        label(QStringLiteral("lblcode_no")).setCaption(user);
        // Only the active employee and his active posting.
        const RecordSet who = openRecordSet(
            QStringLiteral("SELECT EmployeeInfo.emp_name, Emp_Promotion.designation, "
                           "Emp_Promotion.work_on FROM EmployeeInfo INNER JOIN (login INNER JOIN "
                           "Emp_Promotion ON login.EMP_CODE = Emp_Promotion.emp_code) ON "
                           "EmployeeInfo.emp_code = login.EMP_CODE WHERE login.Initial = ? AND "
                           "EmployeeInfo.Status = ? AND Emp_Promotion.Status = ?"),
            {user, QStringLiteral("1"), QStringLiteral("1")});
        QString name, designation, workOn;
        if (!who.eof()) {
            name = who.field(0).toString();
            designation = who.field(1).toString();
            workOn = who.field(2).toString();
        } else if (user == QLatin1String("SYSTEM")) {
            name = QStringLiteral("System Manager");
            designation = QStringLiteral("Built-in User");
            workOn = QStringLiteral("System Server");
        }
        label(QStringLiteral("lbldemp_name")).setCaption(name);
        label(QStringLiteral("lblemp_desination")).setCaption(designation);
        label(QStringLiteral("lblemp_work_on")).setCaption(workOn);
    }

    void fillRow(const RecordSet &row) override
    {
        field(QStringLiteral("txtact_type")).setText(row.field(0).toString());
        field(QStringLiteral("txtadvance_remarks"))
            .setText(row.field(1).toString() + QStringLiteral(" Style: ") + row.field(2).toString()
                     + QStringLiteral(" Price: ")
                     + kv::Money::fromVariant(row.field(3)).toPlainString()
                     + QStringLiteral(" Act.: ") + row.field(4).toString());
        field(QStringLiteral("txtterminal")).setText(row.field(5).toString());
        label(QStringLiteral("lblatten_date"))
            .setCaption(bodyDate(row.field(6).toDate()) + QLatin1Char(' ')
                        + QLocale::c().toString(row.field(7).toTime(), QStringLiteral("h:mm:ss AP")));
    }

    void pageFooterFormat() override { fillPrintedOn(); }

private:
    QDate m_start;
    QDate m_end;
};

} // namespace

DesignPtr makeUserActivity(const QDate &start, const QDate &end)
{
    return std::make_unique<RptUserActivity>(start, end);
}

} // namespace kv::admin
