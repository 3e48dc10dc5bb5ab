// The users' scan log: per user of the scan rows of a date range, on pages of their own,
// one line per scanned piece with its bill, particulars, terminal and when.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"

#include "platform/clock.h"
#include "platform/money.h"

#include <QLocale>

namespace kv::admin {

namespace {

// Prints one group per user. The constructor only lays out the sections; reportStart finds the
// users in the range, then openGroup reads a user's scans, beginGroup fills his heading and
// fillRow one detail line. The names given to labels and fields in the layout are the keys by
// which the later steps find them, so both must change together.
class RptUserActivity : public kv::designs::GroupedListReport
{
public:
    RptUserActivity(const QDate &start, const QDate &end)
        : GroupedListReport(QStringLiteral("rptuser_activity"))
        , m_start(start)
        , m_end(end)
    {
        // The page is 10740 wide, and the title, the last column edge, the rule and the footer all
        // use that figure. A new width must be carried through each of them.
        auto &h = kv::designs::startList(*this, {QStringLiteral("Scan Goods Information"), 10740});
        kv::designs::setUpPage(*this, {10740});
        kv::designs::addTitle(h, {0, 0, 10740, 400}, QStringLiteral("Scan Goods Information"));
        // clang-format off
        kv::designs::addHeadingPairs(h, {
            {"User ID :", "lblcode_no", 0, 480, 1100, 2400}, {"Designation :", "lblemp_desination", 3600, 480, 1100, 2400}, {"From :", "lblstart_date", 7200, 480, 1100, 2390},
            {"Name :", "lbldemp_name", 0, 780, 1100, 2400},  {"Work At :", "lblemp_work_on", 3600, 780, 1100, 2400},         {"To :", "lblend_date", 7200, 780, 1100, 2390},
        }, {.height = 270, .gap = 50, .boldCaptions = true});
        // clang-format on
        const std::vector<int> edges {0, 1440, 6480, 8280, 10740};
        // Five edges bound four columns: the first runs from 0 to 1440, the last from 8280 to
        // 10740. Adding a column needs one more edge as well. The last entry is filled through
        // label() in fillRow, the other three through field().
        const std::vector<kv::designs::ListColumn> columns {
            {"Sale Bill No", "txtact_type"},
            {"Activity Paticular  ", "txtadvance_remarks"},
            {"Terminal Name", "txtterminal"},
            {"Activity Date Time", "lblatten_date", 0, kv::report::Align::Left, true},
        };
        kv::designs::addBoxedHeads(h, {.top = 1140, .height = 300, .bold = true}, edges, columns);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        kv::designs::addCellsBetween(d, edges, columns, 45, 30, 240);
        // Draws the inner edges only, at 1440, 6480 and 8280; the loop leaves out the first and
        // the last edge.
        for (size_t e = 1; e + 1 < edges.size(); ++e)
            d.addLine(QStringLiteral("Edge%1").arg(e), edges[e], 0, edges[e], 300);
        // Lies at 300, where the vertical lines end, and so closes each row from below.
        d.addLine(QStringLiteral("Rule"), 0, 300, 10740, 300);
        kv::designs::addPageFooter(
            *this, {.right = 10740, .numberWidth = 400, .countWidth = 840, .dateWidth = 7000});
    }

protected:
    // The two dates are the same for every user, so they are written once here and not in
    // beginGroup. The groups are opened last, from the same dates.
    void reportStart() override
    {
        switchOffToolB(0);
        switchOffPrint();
        const QLocale locale = QLocale::system();
        label(QStringLiteral("lblstart_date"))
            .setCaption(kv::designs::regionalLongDate(m_start, locale));
        label(QStringLiteral("lblend_date"))
            .setCaption(kv::designs::regionalLongDate(m_end, locale));
        groups = openKeysInRange(scans());
    }

    // Field 0 of the group is the user id. fillRow reads the selected columns by position, from 0
    // for the bill to 7 for the time, so their order here must stay in step with it. Sorting by
    // date and then time lists the scans as they happened.
    Rows openGroup(const Rows &group) override
    {
        // A scan whose piece has no product row is not shown.
        return openRowsInRange(scans(), group.field(0),
                               QStringLiteral("GoodsScan.SBillNo, Product.Pname, GoodsScan.StyleNo, "
                                              "GoodsScan.Unitprice, GoodsScan.Status, "
                                              "GoodsScan.TerminalName, GoodsScan.ScanDate, "
                                              "GoodsScan.ScanTime"),
                               QStringLiteral("GoodsScan.ScanDate, GoodsScan.ScanTime"));
    }

    // The scans of the range, by user.
    DatedRows scans() const
    {
        // Used for both the list of users and each user's rows, so the two work on the same table,
        // user column and dates.
        return {QStringLiteral("GoodsScan"), QStringLiteral("UserId"), QStringLiteral("ScanDate"),
                m_start, m_end};
    }

    // Sets all four captions for every group, with empty texts where nothing is found, so the
    // previous user's details do not stay in the heading.
    void beginGroup(const Rows &group) override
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
        // The built-in names are a fallback: if SYSTEM has an active employee record, that one is
        // printed. Any other user without one keeps his id and gets three empty captions.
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

    void fillRow(const Rows &row) override
    {
        field(QStringLiteral("txtact_type")).setText(row.field(0).toString());
        // Joins four columns into one text: product "Shirt" with style "S1" begins "Shirt Style:
        // S1 Price: ", followed by the price and the scan's status.
        field(QStringLiteral("txtadvance_remarks"))
            .setText(row.field(1).toString() + QStringLiteral(" Style: ") + row.field(2).toString()
                     + QStringLiteral(" Price: ")
                     + kv::Money::fromVariant(row.field(3)).toPlainString()
                     + QStringLiteral(" Act.: ") + row.field(4).toString());
        field(QStringLiteral("txtterminal")).setText(row.field(5).toString());
        // Date and time come from two columns and are formatted separately, then joined by one
        // blank.
        label(QStringLiteral("lblatten_date"))
            .setCaption(kv::designs::bodyDate(row.field(6).toDate()) + QLatin1Char(' ')
                        + kv::clock::longTimeText(row.field(7).toTime()));
    }

    void pageFooterFormat() override { fillPrintedOn(); }

private:
    // Set once by the constructor; they feed both the printed range and the queries, so the
    // heading agrees with the rows.
    QDate m_start;
    QDate m_end;
};

} // namespace

// The report class is local to this source, so callers get it through this function, as the
// registered design does with its start and end dates. No data is read yet.
DesignPtr makeUserActivity(const QDate &start, const QDate &end)
{
    return std::make_unique<RptUserActivity>(start, end);
}

} // namespace kv::admin
