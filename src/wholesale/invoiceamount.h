#pragma once

// The VAT of a wholesale invoice's lines, on the unit prices or on the discounts.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QString>

namespace kv::wholesale {

// For each line of the invoice (product_sales): the per-unit VAT of its UnitPrice when part
// is "Unit", of its discount for any other part, raised to the next whole unit when it has a
// fraction, times the invoiced quantity; summed over the invoice (0 without lines).
kv::Money invoiceLineAmount(kv::db::Database &db, const QString &invoiceNo, const QString &part,
                            const kv::Money &vatRate);

} // namespace kv::wholesale
