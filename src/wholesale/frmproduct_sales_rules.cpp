#include "frmproduct_sales_rules.h"

#include <algorithm>

namespace kv::wholesale {

namespace {

const QString kTitle = QStringLiteral("Invoice Creation");

kv::Money amountOf(const QString &text)
{
    return kv::Money::parse(text).value_or(kv::Money());
}

qint64 wholeOf(const QString &text)
{
    return text.trimmed().toLongLong();
}

kv::ui::Notice focusOnly(const char *box)
{
    return {QString(), QString(), kv::ui::Icon::None, QLatin1String(box)};
}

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
    if (discountText.size() == 2 && discountText.toInt() > 30)
        return kv::ui::Notice {QStringLiteral("Discount amount may not be more than 30%."),
                               QString(), kv::ui::Icon::Exclamation,
                               QStringLiteral("txtdis_per")};
    return std::nullopt;
}

SettledDiscount settleDiscount(const QString &text, const kv::Money &salePrice,
                               const kv::Money &cap)
{
    SettledDiscount out {text, false};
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
    return wholeOf(stockQty) >= wholeOf(orderQty) ? orderQty : stockQty;
}

kv::Money unitVat(const kv::Money &vatRate, const kv::Money &price, const kv::Money &discount)
{
    return (vatRate * (price - discount)).roundUp();
}

bool InvoiceSheet::hasStyle(const QString &styleNo) const
{
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [&](const InvoiceLine &l) { return l.styleNo == styleNo; });
}

bool InvoiceSheet::hasAddedLines() const
{
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [](const InvoiceLine &l) { return l.added; });
}

std::optional<LineRefusal> InvoiceSheet::addLine(kv::db::Database &db, const LineEntry &entry)
{
    using kv::ui::Icon;
    using kv::ui::Notice;
    if (entry.productCode.trimmed().isEmpty())
        return LineRefusal {Notice {QStringLiteral("Please Select Product Code"), kTitle,
                                    Icon::Information, QStringLiteral("txtpro_code")},
                            {}};
    if (entry.orderQty.trimmed().isEmpty())
        return LineRefusal {focusOnly("txtorder_qnty"), {}};
    if (entry.orderQty.trimmed() == QLatin1String("0"))
        return LineRefusal {Notice {QStringLiteral("Please Insert Order Quantity"), kTitle,
                                    Icon::Information, QStringLiteral("txtorder_qnty")},
                            {}};
    if (entry.invoiceQty.isEmpty())
        return LineRefusal {focusOnly("txtinvoice_qnty"), {}};
    if (entry.invoiceQty == QLatin1String("0"))
        return LineRefusal {Notice {QStringLiteral("Please Insert Invoice Quantity"), kTitle,
                                    Icon::Information, QStringLiteral("txtinvoice_qnty")},
                            {}};
    if (wholeOf(entry.invoiceQty) > wholeOf(entry.stockQty))
        return LineRefusal {focusOnly("txtinvoice_qnty"), {}};
    if (gridRows() >= kMaxGridRows)
        return LineRefusal {Notice {QStringLiteral("You allrady take the maximum number of product."),
                                    QString(), Icon::Exclamation, QStringLiteral("txtpro_code")},
                            {}};
    if (hasStyle(entry.styleNo)) {
        if (recalled)
            return LineRefusal {Notice {QStringLiteral("Product Already Exist in the LIST."), kTitle,
                                        Icon::Information, QStringLiteral("txtpro_code")},
                                {QStringLiteral("txtorder_qnty"), QStringLiteral("txtinvoice_qnty"),
                                 QStringLiteral("txtdis_per"), QStringLiteral("txtrate")}};
        return LineRefusal {Notice {QStringLiteral("Product Already Exist in the LIST"), kTitle,
                                    Icon::Exclamation, QStringLiteral("txtpro_code")},
                            {QStringLiteral("txtorder_qnty"), QStringLiteral("txtinvoice_qnty"),
                             QStringLiteral("txtdis_per")}};
    }

    const kv::db::RecordSet product = db.query(
        QStringLiteral("SELECT Pname, Modelno, Psize FROM Product WHERE Pid = ?"),
        {entry.productCode});
    InvoiceLine line;
    line.pid = entry.productCode;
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

void InvoiceSheet::appendLine(const InvoiceLine &given, bool withVat)
{
    InvoiceLine line = given;
    if (line.subTotal.isZero())
        line.subTotal = line.price * line.invoiceQty;
    m_lines.push_back(line);
    m_totals.quantity += line.invoiceQty;
    m_totals.tpValue += line.subTotal;
    m_totals.discount += line.discount * line.invoiceQty;
    m_totals.netValue = m_totals.tpValue - m_totals.discount;
    if (withVat && m_vatRate > kv::Money()) {
        m_totals.vat += unitVat(m_vatRate, line.price, line.discount) * line.invoiceQty;
        m_totals.netPayable = m_totals.netValue + m_totals.vat;
    }
}

void InvoiceSheet::removeLine(int index)
{
    if (index < 0 || index >= int(m_lines.size()))
        return;
    const InvoiceLine line = m_lines.at(std::size_t(index));
    m_lines.erase(m_lines.begin() + index);
    m_totals.quantity -= line.invoiceQty;
    m_totals.tpValue -= line.subTotal;
    m_totals.discount -= line.discount * line.invoiceQty;
    m_totals.netValue = m_totals.tpValue - m_totals.discount;
    if (m_vatRate > kv::Money()) {
        m_totals.vat -= unitVat(m_vatRate, line.price, line.discount) * line.invoiceQty;
        m_totals.netPayable = m_totals.netValue + m_totals.vat;
    }
}

void InvoiceSheet::clear()
{
    m_lines.clear();
    m_totals = InvoiceTotals();
}

PaymentType paymentTypeOf(const QString &text)
{
    if (text == QLatin1String("Card"))
        return PaymentType::Card;
    if (text == QLatin1String("Cash"))
        return PaymentType::Cash;
    if (text == QLatin1String("Condition"))
        return PaymentType::Condition;
    return PaymentType::None;
}

QString proposedPaid(PaymentType type, const InvoiceTotals &totals, const QString &less,
                     bool vatSet)
{
    if (type == PaymentType::Condition || type == PaymentType::None)
        return QStringLiteral("0");
    return (payable(totals, vatSet) - amountOf(less)).toPlainString();
}

QString paidAfterLess(const InvoiceTotals &totals, const QString &less, bool vatSet)
{
    return QString::number(payable(totals, vatSet).toWholeBanker()
                           - amountOf(less).toWholeBanker());
}

std::optional<kv::ui::Notice> checkSave(const SaveEntry &e)
{
    using kv::ui::Icon;
    using kv::ui::Notice;
    const QString paidTitle = QStringLiteral("Paid Amount");
    const qint64 paid = amountOf(e.paid).toWholeBanker();
    const qint64 less = amountOf(e.less).toWholeBanker();
    if (e.customerCode.trimmed().isEmpty())
        return Notice {QStringLiteral("Please Select Customer Code"), kTitle, Icon::Information,
                       QStringLiteral("txtcus_code")};
    if (!e.hasLines)
        return Notice {QStringLiteral("LIST is EMPTY.\nPlease Select Requite Information"), kTitle,
                       Icon::Critical, QStringLiteral("txtpro_code")};
    if (!e.recalled && e.paymentType.trimmed().isEmpty())
        return Notice {QStringLiteral("Please select a payment type."),
                       QStringLiteral("Payment Type"), Icon::Information,
                       QStringLiteral("pamenttype")};
    if (!e.recalled && e.paymentName.isEmpty())
        return Notice {QStringLiteral("Please select a payment type name."),
                       QStringLiteral("Type Name"), Icon::Information, QStringLiteral("cmbptname")};
    if (e.paymentType == QLatin1String("Card") && paid == 0)
        return Notice {QStringLiteral("Card sale paid amount may not be 0."), paidTitle,
                       Icon::Information, QStringLiteral("txtpaidamount")};
    if (less >= 1 && paid == 0)
        return Notice {QStringLiteral("Less is not allowed without paid amount."), paidTitle,
                       Icon::Information, QStringLiteral("pamenttype")};
    if (paid > 0 && paid <= amountOf(e.totalVat).toWholeBanker())
        return Notice {QStringLiteral("Condition sale paid amount should be more than : ")
                           + e.totalVat,
                       paidTitle, Icon::Information, QStringLiteral("pamenttype")};
    return std::nullopt;
}

QStringList cardServiceTypes(kv::db::Database &db)
{
    QStringList out;
    db.forEachRow(QStringLiteral("SELECT ServiceType FROM Bank WHERE BankType = ? ORDER BY BankID"),
                  {QStringLiteral("Card Holder")},
                  [&](const kv::db::RecordSet &row) { out << row.field(0).toString(); });
    return out;
}

QStringList invoiceNumbersOf(kv::db::Database &db, const QDate &date)
{
    QStringList out;
    db.forEachRow(QStringLiteral("SELECT DISTINCT SBillno FROM CustomerAccount "
                                 "WHERE InvoiceDate = ? ORDER BY SBillno"),
                  {date},
                  [&](const kv::db::RecordSet &row) { out << row.field(0).toString(); });
    return out;
}

} // namespace kv::wholesale
