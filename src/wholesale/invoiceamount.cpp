/*
 * Sums one part of a saved invoice's VAT from its stored product_sales rows.
 */
#include "invoiceamount.h"

#include "accounts.h"

namespace kv::wholesale {

kv::Money invoiceLineAmount(kv::db::Database &db, const QString &invoiceNo, const QString &part,
                            const kv::Money &vatRate)
{
    const bool unit = part == QLatin1String("Unit");
    kv::Money sum;
    for (kv::db::RecordSet line
         = db.query(QStringLiteral("SELECT UnitPrice, discount, invoice_qnty FROM product_sales "
                                   "WHERE invoice_no = ?"),
                    {invoiceNo});
         !line.eof();
         line.moveNext()) {
        const kv::Money base = kv::Money::fromVariant(line.field(unit ? 0 : 1));
        // VAT is raised per unit before the quantity multiplies it: 37.65 becomes 38, so three
        // units give 114, not 113.
        sum += unitVat(base, vatRate) * line.field(2).toLongLong();
    }
    return sum;
}

} // namespace kv::wholesale
