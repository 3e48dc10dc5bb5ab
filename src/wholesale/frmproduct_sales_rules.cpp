/*
 * Works out what the invoice entry boxes may hold and keeps the sheet of lines with its running
 * totals. A typed line enters through addLine, which checks the texts, reads the product and
 * passes the line to appendLine; removeLine takes the same sums off again. Totals move by each
 * line's share and are not summed afresh, so the VAT rate has to stay the same between putting a
 * line on and taking it off. The paid amounts are then derived from those totals.
 */
#include "frmproduct_sales_rules.h"

#include "accounts.h"

#include <algorithm>

namespace kv::wholesale {

namespace {

const QString kTitle = QStringLiteral("Invoice Creation");

kv::Money amountOf(const QString &text)
{
    return kv::Money::parse(text).value_or(kv::Money());
}

// Text that is not a whole number counts as 0, so "12.5" compares as 0 and not as 12.
qint64 wholeOf(const QString &text)
{
    return text.trimmed().toLongLong();
}

kv::ui::Notice focusOnly(const char *box)
{
    return {QString(), QString(), kv::ui::Icon::None, QLatin1String(box)};
}

// Without a VAT rate the sheet does not keep netPayable up to date, so the net value has to stand
// in for it.
kv::Money payable(const InvoiceTotals &totals, bool vatSet)
{
    return vatSet ? totals.netPayable : totals.netValue;
}

} // namespace

kv::Money maxUnitDiscount(const kv::Money &salePrice)
{
    // Thirty hundredths of the price in floating point, kept to four decimals.
    return kv::Money::fromDouble(salePrice.toDouble() / 100 * 30).roundUp();
}

std::optional<kv::ui::Notice> percentKeyRefusal(const QString &discountText)
{
    // The text is what stands before the "%" is typed: "35" is refused, "30" passes. Other lengths
    // pass here and are left to the cap in settleDiscount.
    if (discountText.size() == 2 && discountText.toInt() > 30)
        return kv::ui::Notice {QStringLiteral("Discount amount may not be more than 30%."),
                               QString(),
                               kv::ui::Icon::Exclamation,
                               QStringLiteral("txtdis_per")};
    return std::nullopt;
}

SettledDiscount
settleDiscount(const QString &text, const kv::Money &salePrice, const kv::Money &cap)
{
    SettledDiscount out {text, false};
    // Each pass ends the loop, turns a percentage into an amount or drops a character, so it comes
    // to an end. A single character is left as typed and is not compared with the cap.
    while (out.text.size() > 1) {
        if (out.text.endsWith(QLatin1Char('%'))) {
            const auto percent = kv::Money::parse(out.text.chopped(1));
            if (!percent || *percent < kv::Money()) {
                out.text.clear();
                break;
            }
            const kv::Money share = salePrice.roundBanker().percentOf(*percent);
            out.text = QString::number(share.toWholeBanker());
            out.percentApplied = true;
            // The converted amount goes round again to meet the cap as well. At a price of 1255
            // and a cap of 377, "10%" gives 125.5 and settles at "126", while "40%" gives "502"
            // and is cut to "50".
            continue;
        }
        const auto amount = kv::Money::parse(out.text);
        if (!amount || *amount < kv::Money()) {
            out.text.clear();
            break;
        }
        if (*amount <= cap)
            break;
        out.text.chop(1);
    }
    return out;
}

std::optional<QString> proposedInvoiceQuantity(const QString &orderQty, const QString &stockQty)
{
    if (orderQty.trimmed().isEmpty() || stockQty.trimmed().isEmpty())
        return std::nullopt;
    // The chosen box's text is returned as typed: order "5" with stock "3" proposes "3". Equal
    // quantities return the order's text.
    return wholeOf(stockQty) >= wholeOf(orderQty) ? orderQty : stockQty;
}

bool InvoiceSheet::hasStyle(const QString &styleNo) const
{
    return std::any_of(
        m_lines.begin(), m_lines.end(), [&](const SheetLine &l) { return l.styleNo == styleNo; });
}

bool InvoiceSheet::hasAddedLines() const
{
    return std::any_of(m_lines.begin(), m_lines.end(), [](const SheetLine &l) { return l.added; });
}

// The checks run in a fixed order and the first failure returns before the database is read or the
// sheet changed, so a refused line leaves lines and totals as they were.
std::optional<LineRefusal> InvoiceSheet::addLine(kv::db::Database &db, const LineEntry &entry)
{
    using kv::ui::Icon;
    using kv::ui::Notice;
    if (entry.productCode.trimmed().isEmpty())
        return LineRefusal {Notice {QStringLiteral("Please Select Product Code"),
                                    kTitle,
                                    Icon::Information,
                                    QStringLiteral("txtpro_code")},
                            {}};
    if (entry.orderQty.trimmed().isEmpty())
        return LineRefusal {focusOnly("txtorder_qnty"), {}};
    if (entry.orderQty.trimmed() == QLatin1String("0"))
        return LineRefusal {Notice {QStringLiteral("Please Insert Order Quantity"),
                                    kTitle,
                                    Icon::Information,
                                    QStringLiteral("txtorder_qnty")},
                            {}};
    if (entry.invoiceQty.isEmpty())
        return LineRefusal {focusOnly("txtinvoice_qnty"), {}};
    if (entry.invoiceQty == QLatin1String("0"))
        return LineRefusal {Notice {QStringLiteral("Please Insert Invoice Quantity"),
                                    kTitle,
                                    Icon::Information,
                                    QStringLiteral("txtinvoice_qnty")},
                            {}};
    if (wholeOf(entry.invoiceQty) > wholeOf(entry.stockQty))
        return LineRefusal {focusOnly("txtinvoice_qnty"), {}};
    // Compared with >= because appendLine has no limit of its own, so recalled or scanned lines
    // may already have taken the sheet past the maximum.
    if (gridRows() >= kMaxGridRows)
        return LineRefusal {
            Notice {QStringLiteral("You allrady take the maximum number of product."),
                    QString(),
                    Icon::Exclamation,
                    QStringLiteral("txtpro_code")},
            {}};
    // A style may stand on the sheet once: InvoiceBook finds a saved line by invoice number and
    // style when it takes goods back, so two lines of one style could not be told apart.
    if (hasStyle(entry.styleNo)) {
        if (recalled)
            return LineRefusal {Notice {QStringLiteral("Product Already Exist in the LIST."),
                                        kTitle,
                                        Icon::Information,
                                        QStringLiteral("txtpro_code")},
                                {QStringLiteral("txtorder_qnty"),
                                 QStringLiteral("txtinvoice_qnty"),
                                 QStringLiteral("txtdis_per"),
                                 QStringLiteral("txtrate")}};
        return LineRefusal {Notice {QStringLiteral("Product Already Exist in the LIST"),
                                    kTitle,
                                    Icon::Exclamation,
                                    QStringLiteral("txtpro_code")},
                            {QStringLiteral("txtorder_qnty"),
                             QStringLiteral("txtinvoice_qnty"),
                             QStringLiteral("txtdis_per")}};
    }

    const kv::db::RecordSet product
        = db.query(QStringLiteral("SELECT Pname, Modelno, Psize FROM Product WHERE Pid = ?"),
                   {entry.productCode});
    SheetLine line;
    line.pid = entry.productCode;
    // A product code that is not found still gives a line, with name, model and size left empty.
    if (!product.eof()) {
        line.name = product.field(0).toString();
        line.model = product.field(1).toString();
        line.size = product.field(2).toString();
    }
    line.styleNo = entry.styleNo;
    line.orderQty = wholeOf(entry.orderQty);
    line.invoiceQty = wholeOf(entry.invoiceQty);
    line.price = amountOf(entry.price);
    line.discount = amountOf(entry.discount);
    line.added = recalled;
    // The VAT of a line comes with it only while the sale price box holds its price.
    appendLine(line, !entry.price.isEmpty());
    return std::nullopt;
}

void InvoiceSheet::appendLine(const SheetLine &given, bool withVat)
{
    SheetLine line = given;
    // A subtotal that comes with the line is kept; only a zero one is worked out here.
    if (line.subTotal.isZero())
        line.subTotal = line.price * line.invoiceQty;
    m_lines.push_back(line);
    m_totals.quantity += line.invoiceQty;
    m_totals.tpValue += line.subTotal;
    // The line's discount is per unit, the total's is for all units. Three units at 1255 with a
    // discount of 55 add 3765 to tpValue and 165 to discount, which raises netValue by 3600.
    m_totals.discount += line.discount * line.invoiceQty;
    m_totals.netValue = m_totals.tpValue - m_totals.discount;
    if (withVat && m_vatRate > kv::Money()) {
        m_totals.vat += lineCharge(line.price, line.discount, line.invoiceQty, m_vatRate).vat;
        m_totals.netPayable = m_totals.netValue + m_totals.vat;
    }
}

void InvoiceSheet::removeLine(int index)
{
    if (index < 0 || index >= int(m_lines.size()))
        return;
    // Copied, not referenced, because the erase below would leave a reference pointing at another
    // line or past the end.
    const SheetLine line = m_lines.at(std::size_t(index));
    m_lines.erase(m_lines.begin() + index);
    m_totals.quantity -= line.invoiceQty;
    m_totals.tpValue -= line.subTotal;
    m_totals.discount -= line.discount * line.invoiceQty;
    m_totals.netValue = m_totals.tpValue - m_totals.discount;
    if (m_vatRate > kv::Money()) {
        m_totals.vat -= lineCharge(line.price, line.discount, line.invoiceQty, m_vatRate).vat;
        m_totals.netPayable = m_totals.netValue + m_totals.vat;
    }
}

// The VAT rate and the recalled flag survive, so a caller starting a new invoice resets recalled
// itself.
void InvoiceSheet::clear()
{
    m_lines.clear();
    m_totals = InvoiceTotals();
}

kv::core::PaymentKind invoicePaymentKindOf(const QString &text)
{
    const kv::core::PaymentKind kind = kv::core::paymentKindOf(QStringView(text));
    // A negative index means the kind is not among those an invoice offers.
    return kv::core::paymentIndexOf(kv::core::invoicePaymentKinds(), kind) < 0
        ? kv::core::PaymentKind::None
        : kind;
}

QString proposedPaid(kv::core::PaymentKind type, const InvoiceTotals &totals, const QString &less,
                     bool vatSet)
{
    if (type == kv::core::PaymentKind::Condition || type == kv::core::PaymentKind::None)
        return QStringLiteral("0");
    return (payable(totals, vatSet) - amountOf(less)).toPlainString();
}

QString paidAfterLess(const InvoiceTotals &totals, const QString &less, bool vatSet)
{
    return QString::number(payable(totals, vatSet).toWholeBanker()
                           - amountOf(less).toWholeBanker());
}

QStringList invoiceNumbersOf(kv::db::Database &db, const QDate &date)
{
    QStringList out;
    for (kv::db::RecordSet row
         = db.query(QStringLiteral("SELECT DISTINCT SBillno FROM CustomerAccount "
                                   "WHERE InvoiceDate = ? ORDER BY SBillno"),
                    {date});
         !row.eof();
         row.moveNext()) {
        out << row.field(0).toString();
    }
    return out;
}

} // namespace kv::wholesale
