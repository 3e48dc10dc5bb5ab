// The credit sales of one type's debtors in a date range: one row per credit sale of a till
// bill with the bill as the cash memo prints it, its pieces, the amount and the date; after
// the last row the pieces and the amounts, each rounded to a whole unit (halves to even).

#include "designs.h"

#include "designs/printedforms.h"

#include "core/shopprofile.h"
#include "core/zunik.h"

namespace kv::customers {

namespace {

// Controls of the totals line, named as the constructor creates them. They stay hidden from the
// constructor until finishTotals shows them.
const char *const TotalsLine[] = {"lblsub_total", "txttotal_quantity", "txttotal"};

// A flat list without groups: reportStart opens the one record set, fillRow prints a sale and
// addToTotals adds it up. The totals are never reset, so one object serves one run of the report.
class RptCreditSales : public kv::designs::ListReport
{
public:
    explicit RptCreditSales(const CreditSalesRequest &request)
        : ListReport(QStringLiteral("rptcredtsale_information"))
        , m_request(request)
    {
        setTitle(QStringLiteral("Credit Sales Information"));
        setPrintWidth(10120);
        kv::designs::useNarrowMargins(*this);
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        h.addLabel(QStringLiteral("Label8"), {0, 0, 10120, 400})
            .setBold(true)
            .setAlignment(kv::report::Align::Center);
        h.addLabel(QStringLiteral("Label9"), {0, 480, 700, 240}, QStringLiteral("From :"));
        h.addLabel(QStringLiteral("lblstart_date"), {700, 480, 2400, 240});
        h.addLabel(QStringLiteral("Label10"), {3300, 480, 500, 240}, QStringLiteral("To :"));
        h.addLabel(QStringLiteral("lblend_date"), {3800, 480, 2400, 240});
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        const int right = kv::designs::addColumns(h,
                                     800,
                                     d,
                                     {{"Code No.", "txtoff_code", 1000},
                                      {" Name", "txtname", 2200},
                                      {"Designation", "txtaddress", 1500},
                                      {"Bill No.", "txtbill_no", 1300},
                                      {"Quantity", "txtquantity", 900},
                                      {"TotalAmount", "txttotal_amount", 1300},
                                      {"Sale Date", "txtsale_date", 1200}});
        for (const char *n : {"txtquantity", "txttotal_amount"})
            field(QLatin1String(n)).setAlignment(kv::report::Align::Right);
        // The totals line shares the Detail section with the rows and sits below their cells, so
        // it would print under every sale if it were not hidden.
        d.addLabel(
            QStringLiteral("lblsub_total"), {5060, 330, 1300, 240}, QStringLiteral("Sub Total  ="));
        d.addField(QStringLiteral("txttotal_quantity"), {6480, 330, 900, 240}, QStringLiteral("0"))
            .setAlignment(kv::report::Align::Right);
        d.addField(QStringLiteral("txttotal"), {7500, 330, 1300, 240}, QStringLiteral("0"))
            .setAlignment(kv::report::Align::Right);
        for (const char *name : TotalsLine)
            control(QLatin1String(name)).setVisible(false);
        kv::designs::addPageFooter(*this, {.right = right});
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        // Reference holds the bill number as text, hence the cast before it is compared with
        // SBillNo. Reference "0" marks an opening balance and not a bill, so it is left out. The
        // inner joins also drop a credit sale whose bill has no SaleAccount row, and BETWEEN takes
        // in both the start and the end date.
        rows = openRecordSet(
            QStringLiteral("SELECT CreditorsInfo.emp_code, CreditorsInfo.emp_name, "
                           "CreditorsInfo.designation, SaleAccount.SBillNo, "
                           "CreditSale.PurcaseAmount, CreditSale.SaleDate, SaleAccount.Status "
                           "FROM (CreditorsInfo INNER JOIN CreditSale ON CreditorsInfo.emp_code "
                           "= CreditSale.emp_code) INNER JOIN SaleAccount ON "
                           "CAST(CreditSale.Reference AS INTEGER) = SaleAccount.SBillNo WHERE "
                           "CreditorsInfo.sandry_type = ? AND CreditSale.Reference <> ? AND "
                           "CreditSale.SaleDate BETWEEN ? AND ? ORDER BY SaleAccount.SBillNo"),
            {m_request.debtorType, QStringLiteral("0"), m_request.start, m_request.end});
        label(QStringLiteral("lblstart_date")).setCaption(kv::designs::periodDate(m_request.start));
        label(QStringLiteral("lblend_date")).setCaption(kv::designs::periodDate(m_request.end));
        label(QStringLiteral("Label8"))
            .setCaption(QStringLiteral("Credit Sales Information ") + m_request.debtorType);
        // Read once here because fillRow puts the same prefix before every bill number.
        m_initial = kv::core::shopProfileText(QStringLiteral("Sinitial"));
    }

    void fillRow(const Rows &row) override
    {
        // Each SaleDetail row of the bill with a Pid counts as one piece. The count is kept in
        // m_pieces because addToTotals needs it too, which saves a second query but means fillRow
        // has to run first for each row.
        m_pieces = connection()
                       .scalar(QStringLiteral("SELECT COUNT(Pid) FROM SaleDetail WHERE SBillno = "
                                              "?"),
                               {row.field(3)})
                       .toLongLong();
        QString bill = row.field(3).toString();
        field(QStringLiteral("txtoff_code")).setText(row.field(0).toString());
        field(QStringLiteral("txtname")).setText(row.field(1).toString());
        field(QStringLiteral("txtaddress")).setText(row.field(2).toString());
        // The printed number is the shop's prefix followed by the padded bill number, while the
        // query above uses the plain number from the row.
        field(QStringLiteral("txtbill_no")).setText(m_initial + zunik_PadBillNumber(bill));
        field(QStringLiteral("txtquantity")).setText(QString::number(m_pieces));
        // The row shows the amount unrounded; only the total works with whole units.
        field(QStringLiteral("txttotal_amount"))
            .setText(Money::fromVariant(row.field(4)).toPlainString());
        field(QStringLiteral("txtsale_date")).setText(kv::designs::bodyDate(row.field(5).toDate()));
    }

    void addToTotals(const Rows &row) override
    {
        m_totalPieces += m_pieces;
        // Each amount is rounded before it is added, so the total can differ from the sum of the
        // printed amounts. Rows of 10.50 and 12.50 add 10 and 12, halves going to the even unit,
        // and give 22 where the exact sum is 23.00.
        m_totalWhole += Money::fromVariant(row.field(4)).toWholeBanker();
        // The piece total is written after each row, but the amount total only in finishTotals,
        // when m_totalWhole is complete.
        field(QStringLiteral("txttotal_quantity")).setText(QString::number(m_totalPieces));
    }

    void finishTotals() override
    {
        // The text has to be set from the finished sum, as txttotal still holds the "0" from the
        // constructor until now.
        field(QStringLiteral("txttotal")).setText(kv::designs::englishWholeAmount(m_totalWhole));
        for (const char *name : TotalsLine)
            control(QLatin1String(name)).setVisible(true);
    }

private:
    CreditSalesRequest m_request;
    QString m_initial;
    // Pieces of the current row only, handed from fillRow to addToTotals.
    qint64 m_pieces = 0;
    qint64 m_totalPieces = 0;
    // A plain count of whole units, since every amount is rounded before it comes in.
    qint64 m_totalWhole = 0;
};

} // namespace

// The class stays private to this file, so callers reach the report only through this function.
DesignPtr makeCreditSales(const CreditSalesRequest &request)
{
    return std::make_unique<RptCreditSales>(request);
}

} // namespace kv::customers
