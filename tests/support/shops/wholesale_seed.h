#pragma once

// A wholesale shop for the invoice tests: the profile at 15 % VAT, one area with one
// customer, two goods, and styles received with their pieces; through the session's shop
// connection.

#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/shops/shopsession.h"

#include "core/session.h"
#include "wholesale/accounts.h"
#include "wholesale/invoicebook.h"

#include "platform/clock.h"
#include "platform/money.h"

#include <QDate>

#include <stdexcept>
#include <vector>

namespace kv::test::wholesale {

inline kv::Money money(const char *text)
{
    return *kv::Money::parse(QLatin1String(text));
}

// Shop "00000107" (invoices "07yyMM…") "Alpha-Uttara", 1 Lake Road, phone 1712345678 (the
// customer's code too), VAT 15 %, user "clerk", the clock fixed at `now`; area "M1" "Lake
// Area" with the customer "Rahim Traders"; goods P01 "Shirt" and P02 "Trouser".
inline void seedShop(ShopSession &shop, const QString &customer, const QDateTime &now)
{
    auto &db = shop.db();
    gAppConfig = ShopProfile {.licence = QStringLiteral("00000107"),
                              .name = QStringLiteral("Alpha-Uttara"),
                              .phone = QStringLiteral("1712345678"),
                              .address = QStringLiteral("1 Lake Road"),
                              .vatRate = 15}
                     .insert(db);
    gVatRate = money("0.15");
    gCurrentUser = QStringLiteral("clerk");
    kv::clock::setFixed(now);
    shop.insert(QStringLiteral("market"), {"market_code", "market_name"},
                {QStringLiteral("M1"), QStringLiteral("Lake Area")});
    shop.insert(QStringLiteral("customer_info"),
                {"market_code", "cus_code", "cus_name", "cus_address"},
                {QStringLiteral("M1"), customer, QStringLiteral("Rahim Traders"),
                 QStringLiteral("2 Hill St")});
    addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
    addProduct(db, QStringLiteral("P02"), QStringLiteral("Trouser"));
}

// An open stock row of a style at 1000 received on a day, and as many pieces in stock as it
// holds: barcodes "<style>-01", "<style>-02"… counting from firstPiece.
inline void receive(kv::db::Database &db, const QString &style, int onHand, const QDate &day,
                    const QString &pid = QStringLiteral("P01"), int firstPiece = 1)
{
    db.exec(QStringLiteral("INSERT INTO ShopStock (Pid, ReceiveQuantity, QuantityonHand, "
                           "SoldQuantity, SalePrice, StyleNo, StockStatus, StockDate) VALUES (?, "
                           "?, ?, 0, 1000, ?, '1', ?)"),
            {pid, onHand, onHand, style, day});
    for (int i = 0; i < onHand; ++i)
        addPiece(db, {.barcodeNum = QStringLiteral("%1-%2").arg(style).arg(firstPiece + i, 2, 10,
                                                                           QLatin1Char('0')),
                      .styleNo = style,
                      .pid = pid});
}

// What the invoice window gathers for a new invoice of the customer in area "M1" on `day`:
// the lines' totals and VAT at the rate, for cash paid in full or on condition with nothing
// paid.
inline kv::wholesale::InvoiceEntry invoiceEntry(const QString &customer,
                                                const std::vector<kv::wholesale::InvoiceLine> &lines,
                                                const QDate &day,
                                                const QString &paymentType,
                                                const kv::Money &vatRate)
{
    kv::wholesale::InvoiceEntry e;
    e.customerCode = customer;
    e.areaCode = QStringLiteral("M1");
    e.invoiceDate = day;
    e.deliveryDate = day;
    e.lines = lines;
    for (const kv::wholesale::InvoiceLine &l : e.lines) {
        e.tpValue += l.unitPrice * l.invoiceQuantity;
        e.totalDiscount += l.unitDiscount * l.invoiceQuantity;
        e.totalVat += kv::wholesale::unitVat(l.unitPrice - l.unitDiscount, vatRate)
            * l.invoiceQuantity;
    }
    e.netValue = e.tpValue - e.totalDiscount;
    e.netPayable = e.netValue + e.totalVat;
    e.paymentType = paymentType;
    e.paymentName = QStringLiteral("BDT");
    if (paymentType == kv::wholesale::kCash)
        e.paid = e.netPayable;
    return e;
}

// An invoice of the customer, of the area "M1", saved on `day` as the invoice window saves
// it (through `once` when given): for cash paid in full, or on condition with nothing paid.
// Returns its number.
inline QString sell(const QString &customer,
                    const std::vector<kv::wholesale::InvoiceLine> &lines,
                    const QDate &day,
                    const QString &paymentType = kv::wholesale::kCash,
                    kv::db::StoreOnce *once = nullptr)
{
    const kv::wholesale::InvoiceShop shop = kv::wholesale::InvoiceShop::fromSession();
    kv::core::HeadOfficeLink link;
    const auto saved
        = kv::wholesale::InvoiceBook(gShopConnection, shop)
              .save(invoiceEntry(customer, lines, day, paymentType, shop.vatRate), link, once);
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&saved))
        throw std::runtime_error(refusal->text.toStdString());
    return std::get<kv::wholesale::SavedInvoice>(saved).invoiceNo;
}

} // namespace kv::test::wholesale
