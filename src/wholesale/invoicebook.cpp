#include "invoicebook.h"

#include "accounts.h"

#include "core/session.h"
#include "core/shopprofile.h"

namespace kv::wholesale {

using kv::Money;
using kv::db::Database;
using kv::ui::Icon;
using kv::ui::Notice;

QString invoiceCaption()
{
    return QStringLiteral("Invoice Creation");
}

InvoiceShop InvoiceShop::fromSession()
{
    InvoiceShop shop;
    shop.shopNo = kv::core::shopProfileText(QStringLiteral("Slicensesno"));
    shop.shopName = kv::core::shopProfileText(QStringLiteral("Sname"));
    shop.vatPercent = Money::fromVariant(kv::core::shopProfile(QStringLiteral("VatRate")));
    shop.vatRate = gVatRate;
    shop.user = gCurrentUser;
    return shop;
}

std::optional<Notice> checkInvoice(const InvoiceEntry &entry, bool editInvoice)
{
    const QString caption = invoiceCaption();
    const QString paidTitle = QStringLiteral("Paid Amount");
    if (entry.customerCode.trimmed().isEmpty())
        return Notice {QStringLiteral("Please Select Customer Code"), caption, Icon::Information,
                       QStringLiteral("txtcus_code")};
    if (entry.lines.empty())
        return Notice {QStringLiteral("LIST is EMPTY.\nPlease Select Requite Information"),
                       caption, Icon::Critical, QStringLiteral("txtpro_code")};
    if (!editInvoice && entry.paymentType.trimmed().isEmpty())
        return Notice {QStringLiteral("Please select a payment type."),
                       QStringLiteral("Payment Type"), Icon::Information,
                       QStringLiteral("pamenttype")};
    if (!editInvoice && entry.paymentName.isEmpty())
        return Notice {QStringLiteral("Please select a payment type name."),
                       QStringLiteral("Type Name"), Icon::Information, QStringLiteral("cmbptname")};
    // The boxes compare as whole numbers.
    const qint64 paid = entry.paid.toWholeBanker();
    if (entry.paymentType == kCard && paid == 0)
        return Notice {QStringLiteral("Card sale paid amount may not be 0."), paidTitle,
                       Icon::Information, QStringLiteral("txtpaidamount")};
    if (entry.less.toWholeBanker() >= 1 && paid == 0)
        return Notice {QStringLiteral("Less is not allowed without paid amount."), paidTitle,
                       Icon::Information, QStringLiteral("pamenttype")};
    if (paid > 0 && paid <= entry.totalVat.toWholeBanker())
        return Notice {QStringLiteral("Condition sale paid amount should be more than : ")
                           + (entry.totalVatText.isEmpty() ? entry.totalVat.toPlainString()
                                                           : entry.totalVatText),
                       paidTitle, Icon::Information, QStringLiteral("pamenttype")};
    return std::nullopt;
}

InvoiceBook::InvoiceBook(Database &db, InvoiceShop shop)
    : m_db(db)
    , m_shop(std::move(shop))
{
}

std::variant<Notice, SavedInvoice> InvoiceBook::save(const InvoiceEntry &entry,
                                                     kv::core::HeadOfficeLink &link)
{
    Q_UNUSED(link)
    if (auto refusal = checkInvoice(entry, false))
        return *refusal;
    return Notice {gNotReadyMessage, invoiceCaption(), Icon::Information, QString()};
}

std::optional<RecalledInvoice> InvoiceBook::recall(const QString &invoiceNo)
{
    Q_UNUSED(invoiceNo)
    return std::nullopt;
}

std::variant<Notice, ReturnedLine> InvoiceBook::returnLine(const QString &invoiceNo,
                                                           const QString &areaCode,
                                                           const QString &customerCode,
                                                           const InvoiceLine &line,
                                                           kv::core::HeadOfficeLink &link)
{
    Q_UNUSED(invoiceNo) Q_UNUSED(areaCode) Q_UNUSED(customerCode) Q_UNUSED(line) Q_UNUSED(link)
    return Notice {gNotReadyMessage, invoiceCaption(), Icon::Information, QString()};
}

std::variant<Notice, SavedInvoice> InvoiceBook::resave(const QString &invoiceNo,
                                                       const InvoiceEntry &entry,
                                                       kv::core::HeadOfficeLink &link)
{
    Q_UNUSED(invoiceNo) Q_UNUSED(link)
    if (auto refusal = checkInvoice(entry, true))
        return *refusal;
    return Notice {gNotReadyMessage, invoiceCaption(), Icon::Information, QString()};
}

} // namespace kv::wholesale
