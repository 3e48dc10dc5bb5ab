/*
 * Gives a key to each receipt that has none and makes sure its money is settled on invoices. The
 * receipts are read into memory first, then taken one by one: a receipt either adopts the
 * settlement rows already stored for it or is spread over its customer's invoices as they stand at
 * that moment. Customer credit is applied only after the last receipt, and everything is committed
 * together. The head office calls gathered on the way are not sent here; they only tell which
 * invoices changed.
 */
#pragma once

// The settlement of receipts stored before receipts had keys as it was first written: a receipt
// at a time, every invoice of its customer read again for each, all in one transaction. The
// tests compare the settlement with it and the benchmark measures it beside the settlement.
// Returns the invoices whose account rows it changed.

#include "core/headofficelink.h"
#include "wholesale/accounts.h"

#include "platform/clock.h"
#include "platform/db/database.h"

#include <QString>

#include <algorithm>
#include <set>
#include <vector>

namespace kv::test {

inline std::set<QString> settleAsFirstWritten(kv::db::Database &db)
{
    using namespace kv::wholesale;
    using kv::Money;
    const bool postgres = db.dialect().engine() == kv::db::Engine::Postgres;
    // The receipts have no key yet, so the row's physical place has to identify it. In Postgres
    // that is ctid, read as text and cast back to tid for the update. An UPDATE gives a row a new
    // ctid, so a stored one is good for a single update, which is all each receipt gets here.
    const QString rowId = postgres ? QStringLiteral("CAST(ctid AS TEXT)") : db.dialect().rowId();
    const QString byRow = postgres ? QStringLiteral("ctid = CAST(? AS tid)")
                                   : db.dialect().rowId() + QStringLiteral(" = ?");
    kv::db::Transaction tx(db);
    struct Earlier
    {
        QVariant row;
        QString customer, reference, type;
        QVariant date, time;
        Money amount, less;
    };
    std::vector<Earlier> earlier;
    // Within a customer the oldest receipt comes first, with the row id deciding between equal
    // times. The order matters, because each receipt is settled on what the earlier ones left
    // open.
    for (kv::db::RecordSet r
         = db.query(QStringLiteral("SELECT %1, cus_code, Reference, payment_type, m_date, m_time, "
                                   "amount, lessamount FROM ReceiptKey WHERE receipt_key IS NULL "
                                   "ORDER BY cus_code, m_date, m_time, %1")
                        .arg(rowId));
         !r.eof();
         r.moveNext())
        earlier.push_back({r.field(0),
                           r.field(1).toString(),
                           r.field(2).toString(),
                           r.field(3).toString(),
                           r.field(4),
                           r.field(5),
                           Money::fromVariant(r.field(6)),
                           Money::fromVariant(r.field(7))});
    std::set<QString> customers;
    std::vector<kv::core::HeadOfficeCall> calls;
    for (const Earlier &receipt : earlier) {
        const QString key = newReceiptKey();
        db.exec(QStringLiteral("UPDATE ReceiptKey SET receipt_key = ? WHERE %1").arg(byRow),
                {key, receipt.row});
        // Noted before any of the skips below, so a customer whose receipts are all skipped still
        // has credit applied at the end.
        customers.insert(receipt.customer);
        const bool condition = receipt.type == QLatin1String("Condition");
        // Apart from the "Condition" type, a receipt is settled only if its reference is a bill on
        // the same customer's account. Otherwise it keeps its new key and gets no settlement rows.
        if (!condition
            && !db.query(QStringLiteral("SELECT 1 FROM CustomerAccount WHERE SBillno = ? AND "
                                        "cus_code = ?"),
                         {receipt.reference, receipt.customer})
                    .eof())
            continue;
        const QVariantList tie {receipt.customer, receipt.reference, receipt.date, receipt.time};
        const int adopted = db.exec(
            QStringLiteral("UPDATE ReceiptSettlement SET receipt_key = ? WHERE receipt_key IS "
                           "NULL AND cus_code = ? AND Reference = ? AND m_date = ? AND m_time = ?"),
            QVariantList {key} + tie);
        // Two receipts can share customer, reference, date and time. The first adopts all the
        // keyless rows; the second then adopts 0 but finds those rows present, and is skipped too.
        // Settling it would count the money on the invoices again.
        if (adopted > 0
            || !db.query(QStringLiteral("SELECT 1 FROM ReceiptSettlement WHERE cus_code = ? AND "
                                        "Reference = ? AND m_date = ? AND m_time = ?"),
                         tie)
                    .eof())
            continue;
        // Read afresh for each receipt, since payOnAccountRow may have changed the figures for the
        // one before. A list kept from an earlier receipt would offer amounts already paid.
        const std::vector<CustomerInvoice> invoices = condition
            ? conditionInvoices(db, receipt.customer, receipt.reference, Money())
            : customerInvoices(db, receipt.customer, Money());
        for (const Settlement &part : settleInOrder(invoices, receipt.amount, receipt.less)) {
            // The result is used without a check for end(), so each part must name an invoice from
            // the list just read.
            const auto invoice = std::find_if(invoices.begin(), invoices.end(), [&](const auto &i) {
                return i.invoiceNo == part.invoiceNo;
            });
            payOnAccountRow(db, part.invoiceNo, invoice->figures, part.amount, part.less, calls);
            db.exec(QStringLiteral("INSERT INTO ReceiptSettlement (cus_code, Reference, m_date, "
                                   "m_time, invoice_no, amount, lessamount, receipt_key) VALUES "
                                   "(?, ?, ?, ?, ?, ?, ?, ?)"),
                    {receipt.customer,
                     receipt.reference,
                     receipt.date,
                     receipt.time,
                     part.invoiceNo,
                     part.amount.toVariant(),
                     part.less.toVariant(),
                     key});
        }
    }
    // The set holds each customer once, however many receipts they had.
    for (const QString &customer : customers)
        applyCustomerCredit(db, customer, Money(), std::nullopt, kv::clock::now(), calls);
    tx.commit();
    std::set<QString> changed;
    // The first argument of a call is taken as the invoice number. An invoice touched by three
    // receipts appears once in the result.
    for (const auto &call : calls)
        changed.insert(call.arguments.at(0).toString());
    return changed;
}

} // namespace kv::test
