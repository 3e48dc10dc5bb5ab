// The customer account statements: per customer with an invoice in the period, on pages of
// its own, the balance brought forward, then the period's invoices and receipts in date
// order, each line with the balance before it, the invoiced pieces and amount, the amount
// settled and the balance after it; under the last line the customer's totals with the
// closing balance marked; at the end the sum of all closing balances.

#include "customerreports.h"

#include "designs.h"
#include "designs/printedforms.h"

#include "wholesale/accounts.h"

#include <deque>

namespace kv::customers {

namespace {

// The style of the chain's carrier bags, which an invoice never counts as pieces.
const QString kBagStyle = QStringLiteral("MIMI010000");
const QColor kClosingMark = kv::report::winColor(0xC0FFFF);

// The pieces of an invoice, its bag lines left out.
qint64 invoicePieces(kv::db::Database &db, const QString &invoiceNo)
{
    return db
        .scalar(QStringLiteral("SELECT SUM(invoice_qnty) FROM product_sales WHERE "
                               "invoice_no = ? AND StyleNo <> ?"),
                {invoiceNo, kBagStyle})
        .toLongLong();
}

struct Receipt
{
    QDate day;
    QString reference;
    Money paid; // amount + less amount
};

// One printed line of a statement.
struct StatementLine
{
    QDate day;
    QString reference;
    qint64 pieces = 0;
    Money invoiced;
    Money paid;
    bool invoice = false;
};

class RptCusOutStanding : public kv::designs::GroupedListReport
{
public:
    explicit RptCusOutStanding(const CustomerPeriod &request)
        : GroupedListReport(QStringLiteral("rptcus_out_standing"))
        , m_request(request)
    {
        auto &r = addTitledSection(*this,
                                   QStringLiteral("Coustomer Outstanding Information"),
                                   10125,
                                   SectionKind::ReportHeader,
                                   QStringLiteral("Label8"),
                                   {270, 90, 8100, 360});
        r.addImage(QStringLiteral("Image1"), {1710, 0, 450, 450}, titlePicture(450));
        auto &h = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
        addCustomerHeading(h,
                           {.codeTop = 180,
                            .nameTop = 540,
                            .nameWidth = 2880,
                            .addressLabel = {4770, 180, 990, 270},
                            .address = {5850, 0, 4230, 540},
                            .areaLabel = {4590, 540, 1170, 270},
                            .area = {5850, 540, 4230, 270}});
        const std::vector<int> edges {0, 1260, 2790, 4410, 5670, 7200, 8550, 10080};
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        addGrid(h,
                1080,
                270,
                d,
                270,
                edges,
                {{"Reference Date", "txtdeposit_date"},
                 {"Reference ", "lbldepo_slipno", 0, Align::Left, true},
                 {"Previous Balance", "txtdepo_amount", 0, Align::Right},
                 {"Inv. Quantity", "txtinvoice_quantity", 0, Align::Right},
                 {"Invoice Amount", "txttotal_deposit", 0, Align::Right},
                 {"Paid Amount", "txtpaid_amount", 0, Align::Right},
                 {"Current Balance", "txtcurrent_balance", 0, Align::Right}});
        addTotalCaption(d,
                        QStringLiteral("lbladvance_amount"),
                        {2970, 360, 1410, 270},
                        QStringLiteral("Gross Total ="));
        const struct
        {
            const char *name;
            int column;
        } totals[] = {{"txttotal_quantity", 3}, {"txttotal_receive", 4}, {"txtpaidamount", 5}};
        for (const auto &t : totals)
            addTotalFigure(
                d,
                QLatin1String(t.name),
                {edges[t.column] + 30, 360, edges[t.column + 1] - edges[t.column] - 60, 270});

        kv::designs::addPageFooter(*this, {.right = 10170});
        auto &e = addSection(SectionKind::ReportFooter, QStringLiteral("ReportFooter"));
        addTotalCaption(e,
                        QStringLiteral("Label26"),
                        {6660, 450, 2070, 270},
                        QStringLiteral("Grand Total Amount ="));
        addTotalFigure(e,
                       QStringLiteral("txtgrand_total_cus"),
                       {8730, 450, 1350, 270},
                       kv::designs::regionalAmount(Money(), m_request.locale));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        // A customer whose invoices find no customer or area row prints no statement.
        groups = openRecordSet(
            QStringLiteral("SELECT DISTINCT CustomerAccount.cus_code FROM (CustomerAccount "
                           "INNER JOIN customer_info ON CustomerAccount.cus_code = "
                           "customer_info.cus_code) INNER JOIN market ON "
                           "CustomerAccount.market_code = market.market_code WHERE "
                           "CustomerAccount.cus_code BETWEEN ? AND ? AND "
                           "CustomerAccount.InvoiceDate BETWEEN ? AND ? ORDER BY "
                           "CustomerAccount.cus_code"),
            {m_request.codeFrom, m_request.codeTo, m_request.start, m_request.end});
        openFirstGroup(); // the report header opens the first page
    }

    // The period's receipts and invoices of the customer as one stream by date; on a date
    // the receipts come first (by time), then the invoices (by number).
    Rows openGroup(const Rows &group) override
    {
        m_pending.clear();
        const QVariant code = group.field(0);
        return walkRows(
            QStringLiteral(
                "SELECT 0 AS kind, m_date AS day, m_time AS at, Reference AS ref, amount, "
                "lessamount FROM money_received WHERE cus_code = ? AND m_date BETWEEN ? AND ? "
                "UNION ALL SELECT 1, CustomerAccount.InvoiceDate, NULL, CustomerAccount.SBillno, "
                "NULL, NULL FROM (CustomerAccount INNER JOIN customer_info ON "
                "CustomerAccount.cus_code = customer_info.cus_code) INNER JOIN market ON "
                "CustomerAccount.market_code = market.market_code WHERE CustomerAccount.cus_code "
                "= ? AND CustomerAccount.InvoiceDate BETWEEN ? AND ? ORDER BY 2, 1, 3, 4"),
            {code, m_request.start, m_request.end, code, m_request.start, m_request.end});
    }

    void beginGroup(const Rows &group) override
    {
        const QString code = group.field(0).toString();
        showTotals(false);
        auto &balance = field(QStringLiteral("txtcurrent_balance"));
        balance.setBold(false).setBackStyle(0).setBackColor(Qt::white);
        m_balance = openingBalance(code);
        m_firstLine = true;
        m_pieces = 0;
        m_invoiced = Money();
        m_paid = Money();
        field(QStringLiteral("txtdepo_amount"))
            .setText(kv::designs::regionalAmount(m_balance, m_request.locale));
        for (const char *name : {"txttotal_deposit",
                                 "txttotal_quantity",
                                 "txtpaid_amount",
                                 "txtcurrent_balance",
                                 "txttotal_receive",
                                 "txtpaidamount"})
            field(QLatin1String(name)).setText(QStringLiteral("0"));
        // The heading comes from the customer's first invoice of the period.
        const RecordSet first = openRecordSet(
            connection().dialect().selectFirst(
                1,
                QStringLiteral(
                    "customer_info.cus_name, customer_info.cus_address, market.market_name "
                    "FROM (market INNER JOIN CustomerAccount ON market.market_code = "
                    "CustomerAccount.market_code) INNER JOIN customer_info ON "
                    "CustomerAccount.cus_code = customer_info.cus_code WHERE "
                    "CustomerAccount.cus_code = ? AND CustomerAccount.InvoiceDate BETWEEN ? "
                    "AND ? ORDER BY CustomerAccount.InvoiceDate, CustomerAccount.SBillno")),
            {code, m_request.start, m_request.end});
        fillCustomerHeading(*this,
                            code,
                            first.field(0).toString(),
                            first.field(1).toString(),
                            first.field(2).toString());
    }

    bool rowsLeft() const override { return !m_pending.empty() || !rows.eof(); }
    void nextRow() override { } // fillRow took its line

    void fillRow(const Rows &) override
    {
        m_line = takeLine();
        const Money previous = m_balance;
        m_balance = previous + m_line.invoiced - m_line.paid;
        field(QStringLiteral("txtdeposit_date"))
            .setText(kv::designs::lineDate(m_line.day, m_request.locale));
        label(QStringLiteral("lbldepo_slipno")).setCaption(m_line.reference);
        if (!m_firstLine)
            field(QStringLiteral("txtdepo_amount"))
                .setText(kv::designs::regionalAmount(previous, m_request.locale));
        m_firstLine = false;
        field(QStringLiteral("txtinvoice_quantity")).setText(QString::number(m_line.pieces));
        field(QStringLiteral("txttotal_deposit"))
            .setText(m_line.invoice ? kv::designs::regionalAmount(m_line.invoiced, m_request.locale)
                                    : QStringLiteral("0"));
        field(QStringLiteral("txtpaid_amount")).setText(kv::designs::lineAmount(m_line.paid));
        field(QStringLiteral("txtcurrent_balance"))
            .setText(kv::designs::regionalAmount(m_balance, m_request.locale));
    }

    void addToTotals(const Rows &) override
    {
        m_pieces += m_line.pieces;
        m_invoiced += m_line.invoiced;
        m_paid += m_line.paid;
    }

    void endGroup() override
    {
        showTotals(true);
        field(QStringLiteral("txtcurrent_balance"))
            .setBold(true)
            .setBackStyle(1)
            .setBackColor(kClosingMark);
        field(QStringLiteral("txttotal_quantity")).setText(QString::number(m_pieces));
        field(QStringLiteral("txttotal_receive"))
            .setText(kv::designs::regionalAmount(m_invoiced, m_request.locale));
        field(QStringLiteral("txtpaidamount"))
            .setText(kv::designs::regionalAmount(m_paid, m_request.locale));
        m_grandTotal += m_balance;
        field(QStringLiteral("txtgrand_total_cus"))
            .setText(kv::designs::regionalAmount(m_grandTotal, m_request.locale));
    }

private:
    void showTotals(bool on)
    {
        showControls(
            *this,
            {"lbladvance_amount", "txttotal_receive", "txtpaidamount", "txttotal_quantity"},
            on);
    }

    // What an invoice puts on the statement on its own date, beside its receipts (each on
    // its own date): what it still owes with its receipts added back. A receipt of the save
    // holds the payment less the VAT, which the invoice's own line settles.
    Money invoiceBalance(const QString &invoiceNo) const
    {
        const auto figures
            = kv::wholesale::invoiceFigures(connection(), invoiceNo, m_request.vatRate);
        return figures.owed() + figures.receipts;
    }

    // The balance before the period: the invoices dated before it, less every receipt with
    // its less amount dated before it. With the period's lines it comes to the customer's
    // outstanding.
    Money openingBalance(const QString &code) const
    {
        Money balance;
        QStringList invoices;
        for (kv::db::RecordSet row = connection().query(
                 QStringLiteral("SELECT SBillno FROM CustomerAccount WHERE cus_code = ? AND "
                                "InvoiceDate < ?"),
                 {code, m_request.start});
             !row.eof();
             row.moveNext()) {
            invoices << row.field(0).toString();
        }
        for (const QString &invoice : invoices)
            balance += invoiceBalance(invoice);
        const RecordSet receipts = openRecordSet(
            QStringLiteral("SELECT SUM(amount), SUM(lessamount) FROM money_received WHERE "
                           "cus_code = ? AND m_date < ?"),
            {code, m_request.start});
        return balance - Money::fromVariant(receipts.field(0))
            - Money::fromVariant(receipts.field(1));
    }

    bool atReceipt() const { return !rows.eof() && rows.field(0).toInt() == 0; }
    bool atInvoice() const { return !rows.eof() && rows.field(0).toInt() == 1; }
    QDate rowDay() const { return rows.field(1).toDate(); }

    // The next line: an invoice of the date the waiting receipts carry (or of any date when
    // none waits) takes the first waiting receipt along when that receipt names it; a
    // waiting receipt that no invoice of its date takes prints on a line of its own once
    // that date's invoices are out.
    StatementLine takeLine()
    {
        if (m_pending.empty()) {
            while (atReceipt() && (m_pending.empty() || rowDay() == m_pending.front().day)) {
                m_pending.push_back(
                    {rowDay(),
                     rows.field(3).toString(),
                     Money::fromVariant(rows.field(4)) + Money::fromVariant(rows.field(5))});
                rows.moveNext();
            }
        }
        StatementLine line;
        if (atInvoice() && (m_pending.empty() || rowDay() == m_pending.front().day)) {
            line.invoice = true;
            line.day = rowDay();
            line.reference = rows.field(3).toString();
            rows.moveNext();
            auto &db = connection();
            line.invoiced = kv::wholesale::invoiceNetAmount(db, line.reference, m_request.vatRate);
            line.pieces = invoicePieces(db, line.reference);
            line.paid = line.invoiced - invoiceBalance(line.reference);
            if (!m_pending.empty() && m_pending.front().reference == line.reference) {
                line.paid += m_pending.front().paid; // paid on its own date: one line
                m_pending.pop_front();
            }
            return line;
        }
        const Receipt receipt = m_pending.front();
        m_pending.pop_front();
        line.day = receipt.day;
        line.reference = receipt.reference;
        line.paid = receipt.paid;
        return line;
    }

    CustomerPeriod m_request;
    std::deque<Receipt> m_pending; // receipts of one date read ahead of its invoices
    StatementLine m_line;
    bool m_firstLine = true;
    Money m_balance;
    qint64 m_pieces = 0;
    Money m_invoiced;
    Money m_paid;
    Money m_grandTotal;
};

} // namespace

DesignPtr makeCustomerOutstanding(const CustomerPeriod &request)
{
    return std::make_unique<RptCusOutStanding>(request);
}

} // namespace kv::customers
