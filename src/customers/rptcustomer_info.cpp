// The customer list: the customers of a range of codes, one ruled line each with code,
// name, address, contact person and contact number with the grade, by grade.

#include "customerreports.h"

namespace kv::customers {

namespace {

// The constructor only lays out the bands; the query waits for reportStart.
// ListReport::detailFormat then calls fillRow for one row at a time, and each call overwrites the
// same five fields.
class RptCustomerInfo : public kv::designs::ListReport
{
public:
    RptCustomerInfo(const QString &codeFrom, const QString &codeTo)
        : ListReport(QStringLiteral("rptcustomer_info"))
        , m_codeFrom(codeFrom)
        , m_codeTo(codeTo)
    {
        auto &h = addTitledSection(*this,
                                   QStringLiteral("Customer Information"),
                                   10800,
                                   SectionKind::PageHeader,
                                   QStringLiteral("Label10"),
                                   {0, 0, 10800, 360});
        h.addImage(QStringLiteral("Image1"), {3150, 0, 450, 450}, titlePicture(450));
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        // Six edges bound five columns: the address, for example, runs from 3960 to 7200. The
        // control names do not tell the content, since txtpost takes the address and
        // txtjoining_date the contact person, so fillRow has to use the same names.
        addGrid(h,
                540,
                360,
                d,
                450,
                {0, 1260, 3960, 7200, 9000, 10800},
                {{"Code No.", "txtid"},
                 {"Customer Name", "txtname"},
                 {"Address ", "txtpost"},
                 {"Contract Person", "txtjoining_date"},
                 {"Contract No", "txtphone"}});
        addSection(SectionKind::PageFooter, QStringLiteral("PageFooter"));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        // BETWEEN takes in both end codes, and a first code that sorts after the last one lists
        // nothing. fillRow reads the columns by position, so a change to this column order must be
        // made there too.
        rows = walkRows(
            QStringLiteral("SELECT cus_code, cus_name, cus_address, contact_person, contract_no, "
                           "cus_grade FROM customer_info WHERE cus_code BETWEEN ? AND ? ORDER BY "
                           "cus_grade, cus_code"),
            {m_codeFrom, m_codeTo});
    }

    void fillRow(const Rows &row) override
    {
        field(QStringLiteral("txtid")).setText(row.field(0).toString());
        field(QStringLiteral("txtname")).setText(row.field(1).toString());
        field(QStringLiteral("txtpost")).setText(row.field(2).toString());
        field(QStringLiteral("txtjoining_date")).setText(row.field(3).toString());
        // Number and grade share one column: number 555 with grade A prints as "555 (A)". The
        // parentheses print even when the grade is empty.
        field(QStringLiteral("txtphone"))
            .setText(row.field(4).toString() + QStringLiteral(" (") + row.field(5).toString()
                     + QLatin1Char(')'));
    }

private:
    QString m_codeFrom;
    QString m_codeTo;
};

} // namespace

DesignPtr makeCustomerList(const QString &codeFrom, const QString &codeTo)
{
    return std::make_unique<RptCustomerInfo>(codeFrom, codeTo);
}

} // namespace kv::customers
