// The card sales report: bank by bank, the retail card bills and the wholesale card invoices
// of a range whose card name is the bank's card service, each bank closed by a subtotal line;
// the next bank starts on a new page.

#include "designs.h"

#include "designs/listkit.h"
#include "designs/printedforms.h"
#include "exchangerule.h"

#include "wholesale/invoiceamount.h"

namespace kv::reports {

namespace {

// Prints card sales bank by bank, with detailFormat filling and emitting one Detail section per
// call until the banks run out. startGroup opens a bank's retail bills and wholesale invoices,
// cardBill and invoiceLine turn the current row into text and add it to the subtotals, and
// endGroup reveals the subtotals and moves to the next bank. The subtotals have no variables: they
// live in the text of three fields, which startGroup sets back to 0. m_groupOpen and m_invoicePart
// carry the position from one call to the next. reportStart has to run first, as it opens the bank
// list and builds the bill lookup.
const char *const kLineFields[] = {"txtbillno", "lblsale_amount", "lbltotal_discount", "gross_amount",
                                   "txtsale_date", "txtsale_time"};
// The caption and the three sums are hidden and shown as one set, so a control added to the
// subtotal line belongs here too.
const char *const kSubtotal[] = {"lblsub_total", "txtsubtotal", "txtdiscout", "txtgross"};

class RptCardSale : public kv::designs::ShopReport
{
public:
    explicit RptCardSale(const CardSalesRequest &request)
        : ShopReport(QStringLiteral("rptcard_sale"))
        , m_request(request)
    {
        auto &h = kv::designs::startList(*this, {QStringLiteral("Card Sales Information"), 8985});
        h.addLabel(QStringLiteral("Label1"), {1800, 0, 5400, 400}, QStringLiteral("Card Sales Information"))
            .setBold(true)
            .setAlignment(kv::report::Align::Center);
        h.addLabel(QStringLiteral("Label15"), {0, 500, 1300, 240}, QStringLiteral("Bank Name :"));
        h.addLabel(QStringLiteral("lbldemp_name"), {1300, 500, 3500, 240});
        h.addLabel(QStringLiteral("Label12"), {0, 780, 1300, 240}, QStringLiteral("Card Name :"));
        h.addLabel(QStringLiteral("lblemp_desination"), {1300, 780, 3500, 240});
        // The width 8985 is the sum of the column widths below (4 x 1500 + 1400 + 1585). Top 1100
        // and height 300 are repeated in addRuledHeads, so box and heads have to be moved
        // together.
        h.addShape(QStringLiteral("Shape1"), {0, 1100, 8985, 300});
        // clang-format off
        const std::vector<kv::designs::ListColumn> columns {
            {"Bill No.",       "txtbillno",         1500},
            {"Total Amount",   "lblsale_amount",    1500, kv::report::Align::Right},
            {"Total Discount", "lbltotal_discount", 1500, kv::report::Align::Right},
            {"Gross Amount",   "gross_amount",      1500, kv::report::Align::Right},
            {"Sale Date",      "txtsale_date",      1400},
            {"Sale Time",      "txtsale_time",      1585}};
        // clang-format on
        kv::designs::addRuledHeads(h, QStringLiteral("Head"), 1100, 300, columns);
        auto &d = addSection(SectionKind::Detail, QStringLiteral("Detail"));
        kv::designs::addRuledFields(d, 270, columns);
        d.addLabel(QStringLiteral("lblsub_total"), {0, 330, 1500, 240}, QStringLiteral("Sub Total ="))
            .setVisible(false);
        // Starts past the 1500 wide bill number column, so the sums land at 1530, 3030 and 4530,
        // under the total, discount and gross columns. Each is 1440 wide, which leaves 30 free on
        // both sides.
        int x = 1500;
        for (const char *name : {"txtsubtotal", "txtdiscout", "txtgross"}) {
            d.addField(QLatin1String(name), {x + 30, 330, 1440, 240}, QStringLiteral("0")).setVisible(false);
            x += 1500;
        }
        for (const char *name : {"txtsubtotal", "txtdiscout", "txtgross"})
            field(QLatin1String(name)).setAlignment(kv::report::Align::Right);
        kv::designs::addPageFooter(*this, kv::designs::ruledFooter(8985));
        label(QStringLiteral("lblDate")).setCaption(QStringLiteral("Printed On:"));
    }

protected:
    void reportStart() override
    {
        switchOffToolA(0);
        switchOffPrint();
        m_lookup = std::make_unique<PeriodBillLookup>(connection(), m_request.start, m_request.end);
        // Groups in BankID order.
        m_banks = openRecordSet(QStringLiteral("SELECT DISTINCT BankID, BankName, ServiceType FROM Bank "
                                               "WHERE BankID BETWEEN ? AND ? AND BankType = ? ORDER BY BankID"),
                                {m_request.bankFrom, m_request.bankTo, QStringLiteral("Card Holder")});
    }

    // One call emits at most one section. A bank with 2 bills and no invoices takes 3 calls: two
    // bills, then a blank line that carries the subtotals. A bank with 1 bill and 2 invoices also
    // takes 3, the subtotals sharing the section of the second invoice.
    void detailFormat() override
    {
        for (;;) {
            // Returning without emitting a section is how the report ends, also when no bank
            // matched at all.
            if (m_banks.eof())
                return;
            // startGroup runs only between groups. When it returns false it has already moved to
            // the next bank, so the loop has to test for the end again before trying that one.
            if (!m_groupOpen && !startGroup())
                continue;
            if (!m_invoicePart) {
                while (!m_bills.eof()) {
                    // cardBill reads the current row, so it has to come before moveNext. The row
                    // is left behind even when it gets no line, otherwise the loop would never
                    // end.
                    const bool shown = cardBill();
                    m_bills.moveNext();
                    if (shown) {
                        if (m_bills.eof())
                            m_invoicePart = true;
                        detail().emitSection();
                        return;
                    }
                }
                // Reached when the remaining bills got no line. The same call then goes on to the
                // invoices, so no empty section is emitted for the skipped bills.
                m_invoicePart = true;
            }
            // Only a bank without invoices gets here, because the last invoice closes its group
            // itself. The line fields still hold the last bill and are blanked so that it isn't
            // printed twice.
            if (m_invoices.eof()) {
                for (const char *name : kLineFields)
                    field(QLatin1String(name)).setText(QString());
                endGroup();
            } else {
                invoiceLine();
                m_invoices.moveNext();
                // The group is closed before the section is emitted, so the subtotals appear in
                // the same section as the last invoice.
                if (m_invoices.eof())
                    endGroup();
            }
            detail().emitSection();
            return;
        }
    }

private:
    // Opens the bank's bills and invoices; false (and on to the next bank) when it has none.
    bool startGroup()
    {
        // Undoes the page break that endGroup left on the section. Without this each line of the
        // new bank would be followed by a new page.
        detail().setNewPageSetting(kv::report::NewPage::None);
        const QString service = m_banks.field(2).toString();
        const QVariantList keys {service, m_request.start, m_request.end};
        m_bills = openRecordSet(QStringLiteral("SELECT SBillNo, TotalAmount, TotalDiscount, SaleDate, SaleTime, "
                                               "Status, PaymentType FROM SaleAccount WHERE CardName = ? AND "
                                               "SaleDate BETWEEN ? AND ? ORDER BY SBillNo"),
                                keys);
        // Each invoice once, however many banks share its card service.
        m_invoices = openRecordSet(QStringLiteral("SELECT SBillno, TotalAmount, TotalDiscount, InvoiceDate FROM "
                                                  "CustomerAccount WHERE CardName = ? AND InvoiceDate BETWEEN ? "
                                                  "AND ? ORDER BY SBillno"),
                                   keys);
        if (m_bills.eof() && m_invoices.eof()) {
            m_banks.moveNext();
            return false;
        }
        m_groupOpen = true;
        // A bank with invoices but no bills starts directly in the invoice part.
        m_invoicePart = m_bills.eof();
        for (const char *name : kSubtotal)
            control(QLatin1String(name)).setVisible(false);
        // addToTotal adds to what the field holds, so without this reset a bank would start from
        // the sums of the one before.
        for (const char *name : {"txtsubtotal", "txtdiscout", "txtgross"})
            field(QLatin1String(name)).setText(QStringLiteral("0"));
        label(QStringLiteral("lbldemp_name")).setCaption(m_banks.field(1).toString());
        label(QStringLiteral("lblemp_desination")).setCaption(service);
        return true;
    }

    void endGroup()
    {
        for (const char *name : kSubtotal)
            control(QLatin1String(name)).setVisible(true);
        m_groupOpen = m_invoicePart = false;
        m_banks.moveNext();
        // The break is set only when another bank record follows, so the last one does not ask for
        // a new page.
        if (!m_banks.eof())
            detail().setNewPageSetting(kv::report::NewPage::After);
    }

    // The rate multiplies the base as it stands, with no division by 100, and the product is
    // rounded up. With retail VAT switched off the result is zero, so callers can add it
    // unconditionally.
    Money retailVat(const Money &base) const
    {
        return m_request.retailVat ? (m_request.vatRate * base).roundUp() : Money();
    }

    void setLine(const QString &billNo, const Money &amount, const Money &discount, const Money &gross,
                 const QDate &date, const QString &time)
    {
        field(QStringLiteral("txtbillno")).setText(billNo);
        field(QStringLiteral("lblsale_amount")).setText(amount.toPlainString());
        field(QStringLiteral("lbltotal_discount")).setText(discount.toPlainString());
        field(QStringLiteral("gross_amount")).setText(gross.toPlainString());
        field(QStringLiteral("txtsale_date")).setText(kv::designs::bodyDate(date));
        field(QStringLiteral("txtsale_time")).setText(time);
    }

    // Takes the amounts apart from setLine because the gross added here is not in every case
    // computed like the gross shown on the line.
    void addSubtotals(const Money &amount, const Money &discount, const Money &gross)
    {
        addToTotal(QStringLiteral("txtsubtotal"), amount);
        addToTotal(QStringLiteral("txtdiscout"), discount);
        addToTotal(QStringLiteral("txtgross"), gross);
    }

    // One retail bill at the current row; false when the bill gets no line.
    bool cardBill()
    {
        const qint64 number = m_bills.field(0).toLongLong();
        const Money t = Money::fromVariant(m_bills.field(1));
        const Money d = Money::fromVariant(m_bills.field(2));
        const QDate date = m_bills.field(3).toDate();
        const QString type = m_bills.field(6).toString();
        const QString billNo = printedBillNumber(m_bills.field(0));
        const QString time = kv::designs::storedTimeText(m_bills.field(4));
        std::optional<BillAccount> prev;
        // prev stays empty for a bill whose status is not 2 and for one whose replaced bill can't
        // be found. Both are then printed at their full amounts.
        if (m_bills.field(5).toString() == QLatin1String("2"))
            if (const auto p = m_lookup->replacedBill(number))
                prev = m_lookup->account(*p);
        if (!prev) {
            // An ordinary or replaced bill, or an exchange bill whose replaced bill is gone.
            const Money v = retailVat(t - d);
            setLine(billNo, t + v, d, t - d, date, time);
            addSubtotals(t + v, d, t - d);
            return true;
        }
        // The comparison uses whole amounts, and equal ones pass: 600 exchanged for 600 still gets
        // a line, while 500 against 600 gets neither a line nor a share in the subtotals.
        const Money nearT = whole(t), nearPG = whole(prev->gross);
        if (nearT < nearPG)
            return false;
        // Two invalid dates compare equal in Qt, so the validity test keeps a replaced bill
        // without a date from counting as same-day.
        const bool sameDay = prev->saleDate.isValid() && prev->saleDate == date;
        // Same payment type and same day: the old bill's discount is taken off too. Without VAT,
        // total 1000 and discount 100 against an old gross of 600 and discount of 50 give total
        // 300, discount 50, gross 300.
        if (prev->paymentType == type && sameDay) {
            const Money base = t - d - prev->gross;
            const Money v = retailVat(base);
            setLine(billNo, base + v, d - prev->discount, base, date, time);
            addSubtotals(base + v, d - prev->discount, base);
        } else if (prev->paymentType == type) {
            // Same payment type on another day: the new discount stays whole. The same figures
            // give total 400 (1000 - 600), discount 100 and gross 300. VAT is worked out on the
            // 300 and added to the total only.
            const Money base = t - d - prev->gross;
            const Money v = retailVat(base);
            setLine(billNo, nearT - nearPG + v, d, base, date, time);
            addSubtotals(nearT - nearPG + v, d, nearT - nearPG - d);
        } else {
            // Another payment type, whatever the day: only the old gross is taken as a whole
            // amount, while the new total keeps its fraction.
            const Money base = t - d - nearPG;
            const Money v = retailVat(base);
            setLine(billNo, t - nearPG + v, d, base, date, time);
            addSubtotals(t - nearPG + v, d, base);
        }
        return true;
    }

    void invoiceLine()
    {
        const QString invoice = m_invoices.field(0).toString();
        const Money t = Money::fromVariant(m_invoices.field(1));
        const Money d = Money::fromVariant(m_invoices.field(2));
        // Only the first receipt by date and time is used; later ones for the same invoice change
        // neither the less amount nor the time.
        const RecordSet receipt = openRecordSet(
            QStringLiteral("SELECT lessamount, m_time FROM money_received WHERE Reference = ? "
                           "ORDER BY m_date, m_time"),
            {invoice});
        // No receipt: no less amount and no time to show.
        const Money less = receipt.eof() ? Money() : Money::fromVariant(receipt.field(0));
        const QString time
            = receipt.eof() ? QString() : kv::designs::storedTimeText(receipt.field(1));
        Money vat, discountVat;
        if (m_request.wholesaleVat) {
            vat = kv::wholesale::invoiceLineAmount(connection(), invoice, QStringLiteral("Unit"), m_request.vatRate);
            discountVat = kv::wholesale::invoiceLineAmount(connection(), invoice, QStringLiteral("Dis"),
                                                           m_request.vatRate);
        }
        // The less amount lowers the gross but is not part of the discount column: total 500,
        // discount 50 and less 20 show discount 50 and gross 430. VAT stays out of the gross.
        const Money gross = t - (d + less);
        setLine(invoice, t + vat, d + discountVat, gross, m_invoices.field(3).toDate(), time);
        addSubtotals(t + vat, d + discountVat, gross);
    }

    CardSalesRequest m_request;
    std::unique_ptr<PeriodBillLookup> m_lookup;
    RecordSet m_banks;
    RecordSet m_bills;
    RecordSet m_invoices;
    bool m_groupOpen = false;
    bool m_invoicePart = false;
};

} // namespace

DesignPtr makeCardSales(const CardSalesRequest &request)
{
    return std::make_unique<RptCardSale>(request);
}

} // namespace kv::reports
