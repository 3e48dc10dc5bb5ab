// The sales commission of a range of employees over a range of sale dates: each employee on
// pages of their own under their particulars and working days, one line per commission bill
// with its payment type and quantity, and the sub-totals under the last bill.

#include "staffreport.h"

#include "designs/printedforms.h"

namespace kv::payroll {

namespace {

// The width of the page and of the centred title. The table itself is narrower: its columns add up
// to 9720.
constexpr int kWidth = 9915;
// The sub-total fields in the order a bill adds to them.
const char *const SubTotals[] = {"txtsub_total", "txtdiscount", "txttotal_quantity",
                                 "txtgross_total", "txttotal_advance"};

// The sub-totals are kept as text in their own fields: beginGroup sets them to "0", addToTotals
// adds a bill to them, and endGroup makes them visible. The payment type and quantity don't come
// with the group's rows, so fillRow looks them up for the bill and keeps them in the two members.
class RptEmpCommission : public StaffReport
{
public:
    // Builds the header and the Detail section together from one table of columns. The overrides
    // look the controls up by name, as does fillParticulars, so the names in the table are tied to
    // the code below.
    explicit RptEmpCommission(const StaffRange &range)
        : StaffReport(QStringLiteral("rptemp_commissiom"), range)
    {
        setTitle(QStringLiteral("Employee Sales Commision Information"));
        kv::designs::setUpPage(*this, {kWidth});
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("Label10"), {0, 0, kWidth, 400},
                   QStringLiteral("Sales Commision Information"))
            .setBold(true)
            .setAlignment(kv::report::Align::Center);
        kv::designs::addHeadingPairs(h, {
            {"ID No. :", "lblid_no", 0, 480, 1500, 3300, "Label1"},
            {" Name :", "lbldemp_name", 0, 780, 1500, 3300, "Label2"},
            {"Working Days :", "lblwork_days", 0, 1080, 1500, 3300, "Label3"},
            {"Work At :", "lblemp_work_on", 5000, 480, 1500, 3300, "Label4"},
            {"Designation :", "lblemp_desination", 5000, 780, 1500, 3300, "Label5"},
            {"Joining Date :", "lbljoning_date", 5000, 1080, 1500, 3300, "Label6"},
        }, {.height = 270, .boldCaptions = true});
        label(QStringLiteral("lblwork_days")).setCaption(QStringLiteral("0"));
        // One entry per column: its head, the cell for a bill, the control under it in the
        // sub-total line, and its width. A null subTotal means the column has no sum, as with the
        // sale type and the sale date.
        const struct
        {
            const char *head, *cell, *subTotal;
            int width;
        } columns[] = {{"Bill No.", "txtbillno", "lbladvance_amount", 1260},
                       {"Total Amount", "txttotal_amount", "txtsub_total", 1350},
                       {"Total Dis.", "txttotal_discount", "txtdiscount", 900},
                       {"Gross Amount", "txtgross_amount", "txtgross_total", 1350},
                       {"Sold Quantity", "txtquantity", "txttotal_quantity", 1260},
                       {"Sale Type", "lblsale_type", nullptr, 1080},
                       {"Com. Amount", "txtcom_amount", "txttotal_advance", 1260},
                       {"Sale Date", "lblatten_date", nullptr, 1260}};
        // Added before the loop, because each turn of it draws in both sections.
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        h.addLine(QStringLiteral("Line1"), 0, 1440, 9720, 1440);
        h.addLine(QStringLiteral("Line2"), 0, 1710, 9720, 1710);
        // x is the left edge of the current column and grows by its width. i numbers the rules so
        // that their names stay distinct.
        int x = 0, i = 0;
        QStringList heads;
        std::vector<int> rules;
        for (const auto &c : columns) {
            heads << QLatin1String(c.head);
            rules.push_back(x);
            h.addLine(QStringLiteral("HeadRule%1").arg(i), x, 1440, x, 1710);
            d.addLine(QStringLiteral("Rule%1").arg(i), x, 0, x, 270);
            // The cell is set in by 30 on both sides. For the second column x is 1260 and the
            // width 1350, so the cell starts at 1290 and is 1290 wide.
            const QRect cell {x + 30, 0, c.width - 60, 270};
            // The prefix of the name decides the kind of control. It has to agree with the way
            // fillRow reaches the cell: lblsale_type and lblatten_date through label(), the others
            // through field().
            if (QLatin1String(c.cell).startsWith(QLatin1String("lbl")))
                d.addLabel(QLatin1String(c.cell), cell);
            else
                d.addField(QLatin1String(c.cell), cell);
            // The bill number column has nothing to add up, so its place in the sub-total line
            // holds the caption.
            if (i == 0)
                d.addLabel(QLatin1String(c.subTotal), {x + 30, 330, c.width - 60, 270},
                           QStringLiteral("Sub Total ="))
                    .setBold(true);
            else if (c.subTotal)
                d.addField(QLatin1String(c.subTotal), {x + 30, 330, c.width - 60, 270},
                           QStringLiteral("0"))
                    .setBold(true);
            x += c.width;
            ++i;
        }
        // After the loop x is 9720 and i is 8. This closes the last column, making nine rules for
        // eight columns, and the same edge is pushed to rules so that the last head has a right
        // side.
        h.addLine(QStringLiteral("HeadRule%1").arg(i), x, 1440, x, 1710);
        d.addLine(QStringLiteral("Rule%1").arg(i), x, 0, x, 270);
        d.addLine(QStringLiteral("Line3"), 0, 270, x, 270);
        rules.push_back(x);
        kv::designs::addColumnHeads(h, 1455, rules, heads, 7.5);
        showSubTotals(false);
        kv::designs::addPageFooter(*this, {.right = kWidth, .countWidth = 700});
    }

protected:
    // Columns 0 to 2 serve fillParticulars, 3 is the joining date for beginGroup, and 4 to 9 are
    // the bill's number, amounts, commission and date for fillRow and addToTotals. A new column
    // belongs at the end, or those indexes have to move with it. Status "1" takes the particulars
    // from the current posting, and both end dates count.
    Rows openGroup(const Rows &group) override
    {
        return openRecordSet(
            QStringLiteral("SELECT EmployeeInfo.emp_name, Emp_Promotion.designation, "
                           "Emp_Promotion.work_on, EmployeeInfo.joint_date, SalesCommision.SBillNo, "
                           "SalesCommision.TotalAmount, SalesCommision.TotalDiscount, "
                           "SalesCommision.GrossAmount, SalesCommision.CommisionAmount, "
                           "SalesCommision.SaleDate FROM (SalesCommision INNER JOIN EmployeeInfo "
                           "ON SalesCommision.emp_code = EmployeeInfo.emp_code) INNER JOIN "
                           "Emp_Promotion ON EmployeeInfo.emp_code = Emp_Promotion.emp_code WHERE "
                           "SalesCommision.emp_code = ? AND Emp_Promotion.Status = ? AND "
                           "SalesCommision.SaleDate BETWEEN ? AND ? ORDER BY SalesCommision.SBillNo"),
            {group.field(0), QStringLiteral("1"), m_range.start, m_range.end});
    }

    // The sums must go back to "0" here, since addToTotals adds to whatever the fields hold and
    // one employee's figures would otherwise run on into the next. The rows must already be open,
    // because the particulars and the joining date come from the first of them.
    void beginGroup(const Rows &group) override
    {
        showSubTotals(false);
        for (const char *name : SubTotals)
            field(QLatin1String(name)).setText(QStringLiteral("0"));
        fillParticulars(group);
        // A joining date that is null or unreadable gives an empty caption.
        const QDate joined = rows.field(3).toDate();
        label(QStringLiteral("lbljoning_date"))
            .setCaption(joined.isValid() ? kv::designs::bodyDate(joined) : QString());
        // Counts attendance dates within the range of sale dates, whether or not a bill was made
        // on them.
        label(QStringLiteral("lblwork_days")).setCaption(QString::number(daysPresent(group.field(0))));
    }

    // Must run before addToTotals for the same bill, as it leaves the quantity there to be added.
    void fillRow(const Rows &row) override
    {
        // The bill's number without the shop's prefix: its last seven characters.
        bool number = false;
        // A number such as "AB-0001234" gives "0001234" and so 1234, the form in which the two
        // sales tables are asked. If those characters aren't a whole number, the flag stays false.
        const qint64 bill = row.field(4).toString().right(7).toLongLong(&number);
        // Both are emptied first, so that a bill whose number can't be read doesn't show or add
        // the values of the bill before it.
        m_paymentType.clear();
        m_quantity = {};
        if (number) {
            m_paymentType = connection()
                                .scalar(QStringLiteral("SELECT PaymentType FROM SaleAccount WHERE "
                                                       "SBillNo = ?"),
                                        {bill})
                                .toString();
            // SUM over no detail lines is NULL in SQL, so the quantity can be null even when the
            // number was read.
            m_quantity = connection().scalar(
                QStringLiteral("SELECT SUM(Quantity) FROM SaleDetail WHERE SBillno = ?"), {bill});
        }
        label(QStringLiteral("lblatten_date"))
            .setCaption(kv::designs::bodyDate(row.field(9).toDate()));
        field(QStringLiteral("txtbillno")).setText(row.field(4).toString());
        field(QStringLiteral("txttotal_amount")).setText(kv::designs::plainAmount(row.field(5)));
        field(QStringLiteral("txttotal_discount")).setText(kv::designs::plainAmount(row.field(6)));
        field(QStringLiteral("txtgross_amount")).setText(kv::designs::plainAmount(row.field(7)));
        field(QStringLiteral("txtcom_amount")).setText(kv::designs::plainAmount(row.field(8)));
        label(QStringLiteral("lblsale_type")).setCaption(m_paymentType);
        // A null quantity prints as a blank cell, which keeps it apart from a real sum of 0.
        field(QStringLiteral("txtquantity")).setText(m_quantity.isNull() ? QString() : m_quantity.toString());
    }

    // Adds the bill to the text of the sub-total fields. The quantity comes from m_quantity, since
    // it isn't a column of the row.
    void addToTotals(const Rows &row) override
    {
        kv::designs::addRounded(field(QStringLiteral("txtsub_total")), row.field(5), false);
        kv::designs::addRounded(field(QStringLiteral("txtdiscount")), row.field(6), false);
        kv::designs::addRounded(field(QStringLiteral("txttotal_quantity")), m_quantity, false);
        kv::designs::addRounded(field(QStringLiteral("txtgross_total")), row.field(7), false);
        kv::designs::addRounded(field(QStringLiteral("txttotal_advance")), row.field(8), true);
    }

    void endGroup() override { showSubTotals(true); }

private:
    // The caption lbladvance_amount is switched separately and kept out of SubTotals, because
    // beginGroup writes "0" through field() into everything in that list and would look for the
    // caption as a field.
    void showSubTotals(bool shown)
    {
        control(QStringLiteral("lbladvance_amount")).setVisible(shown);
        for (const char *name : SubTotals)
            control(QLatin1String(name)).setVisible(shown);
    }

    // The payment type and quantity of the bill last handled by fillRow.
    QString m_paymentType;
    QVariant m_quantity;
};

} // namespace

DesignPtr makeCommission(const StaffRange &range)
{
    return std::make_unique<RptEmpCommission>(range);
}

} // namespace kv::payroll
