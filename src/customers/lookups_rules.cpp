/*
 * Reads areas, customers and waiting invoices from the database for the look-ups. The list queries
 * go through one helper that turns each record into a code and a name, while the single-value
 * queries fetch one record and give nothing when there is none. Typed text reaches the SQL as a
 * bound value, with "%" appended where a beginning is searched.
 */
#include "lookups_rules.h"

namespace kv::customers {

namespace {

// Columns are read by position, so the SQL must select the code first and the name second. No
// records give an empty list.
QList<CodeAndName> pairs(kv::db::Database &db, const QString &sql, const QVariantList &values)
{
    QList<CodeAndName> out;
    for (kv::db::RecordSet r = db.query(sql, values); !r.eof(); r.moveNext()) {
        out.append({r.field(0).toString(), r.field(1).toString()});
    }
    return out;
}

// The booking list and firstWaitingInvoice share this status, so a customer listed there has an
// invoice to be found here.
const QString kWaiting = QStringLiteral("2");

} // namespace

QList<CodeAndName> openingAreas(kv::db::Database &db, bool forCustomerEntry)
{
    if (forCustomerEntry)
        return allAreas(db);
    // The join gives one row per customer: without DISTINCT an area with three customers would be
    // listed three times.
    return pairs(db,
                 QStringLiteral("SELECT DISTINCT market.market_code, market.market_name FROM "
                                "market INNER JOIN customer_info ON market.market_code = "
                                "customer_info.market_code ORDER BY market.market_code"),
                 {});
}

QList<CodeAndName> allAreas(kv::db::Database &db)
{
    return pairs(db,
                 QStringLiteral("SELECT market_code, market_name FROM market ORDER BY "
                                "market_code"),
                 {});
}

QList<CodeAndName> areasStartingWith(kv::db::Database &db, const QString &typed)
{
    return pairs(db,
                 QStringLiteral("SELECT market_code, market_name FROM market WHERE market_name "
                                "LIKE ? ORDER BY market_name"),
                 {typed + QLatin1Char('%')});
}

QList<CodeAndName> listCustomers(kv::db::Database &db, CustomerListFor forWhom, const QString &find)
{
    // "10" becomes "10%"; an empty find text becomes "%", which leaves the list unnarrowed.
    const QString pattern = find + QLatin1Char('%');
    // There is no DISTINCT here, so a customer with two waiting sales appears twice.
    if (forWhom == CustomerListFor::ConditionBooking)
        return pairs(db,
                     QStringLiteral("SELECT SaleCondition.cus_code, customer_info.cus_name FROM "
                                    "customer_info INNER JOIN SaleCondition ON "
                                    "customer_info.cus_code = SaleCondition.cus_code WHERE "
                                    "SaleCondition.cus_code LIKE ? AND SaleCondition.Status = ? "
                                    "ORDER BY SaleCondition.cus_code"),
                     {pattern, kWaiting});
    return pairs(db,
                 QStringLiteral("SELECT cus_code, cus_name FROM customer_info WHERE cus_code "
                                "LIKE ? ORDER BY cus_code"),
                 {pattern});
}

std::optional<QString> customerAddress(kv::db::Database &db, const QString &code)
{
    // The text starts after the word SELECT because the dialect completes the statement with its
    // own form of the row limit.
    const kv::db::RecordSet r
        = db.query(db.dialect().selectFirst(1,
                                            QStringLiteral("cus_address FROM customer_info WHERE "
                                                           "cus_code = ?")),
                   {code});
    // Only an unknown code gives nothing; a customer with an empty address still gives a value,
    // the empty string.
    if (r.eof())
        return std::nullopt;
    return r.field(0).toString();
}

std::optional<QString> firstWaitingInvoice(kv::db::Database &db, const QString &code)
{
    const kv::db::RecordSet r
        = db.query(db.dialect().selectFirst(1,
                                            QStringLiteral("invoice_no FROM SaleCondition WHERE "
                                                           "cus_code = ? AND Status = ? ORDER BY "
                                                           "invoice_no")),
                   {code, kWaiting});
    if (r.eof())
        return std::nullopt;
    return r.field(0).toString();
}

QList<QStringList> codeRows(const QList<CodeAndName> &rows)
{
    QList<QStringList> cells;
    for (const CodeAndName &row : rows)
        cells << QStringList {row.code, row.name};
    return cells;
}

} // namespace kv::customers
