#pragma once

// A customer's money received as the Money Receive window takes it, through its rules: the
// reference checked on leaving its box, the due box, Save's checks, then the save. For the
// tests that walk a customer's money.

#include "customers/frmmoney_receive_rules.h"

#include "platform/clock.h"
#include "platform/db/storeonce.h"

namespace kv::test {

// The refusal's text, or nothing. Saved by "clerk" of the shop `shopNo` at the clock's now;
// through `once` as the window's Save when it is given.
inline QString receiveMoney(kv::db::Database &db,
                            const QString &customer,
                            const QString &shopNo,
                            const QString &reference,
                            const char *paid,
                            const QString &type = QStringLiteral("Cash"),
                            const QString &bank = QString(),
                            kv::db::StoreOnce *once = nullptr)
{
    using namespace kv::customers;
    const ReferenceCheck check = checkReference(db, customer, type, reference, shopNo);
    if (check.refusal)
        return check.refusal->text;
    ReceiptEntry e;
    e.customerCode = customer;
    e.type = type;
    e.bankName = bank;
    e.reference = reference;
    e.paid = QLatin1String(paid);
    e.due = customerDue(db, customer);
    e.conditionDue = check.conditionDue;
    e.invoiceDue = check.invoiceDue;
    if (const auto refusal = checkReceipt(e).refusal)
        return refusal->text;
    const ReceiptContext context {shopNo, QStringLiteral("Alpha-Uttara"), QStringLiteral("clerk"),
                                  kv::clock::now()};
    kv::db::StoreOnce own;
    const SavedReceipt saved
        = (once ? *once : own).run(db, [&] { return saveReceipt(db, e, context); });
    return saved.refusal ? saved.refusal->text : QString();
}

} // namespace kv::test
