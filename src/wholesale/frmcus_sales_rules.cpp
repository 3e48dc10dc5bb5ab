/*
 * Reads the customers for the list and the details of the one picked. The list queries share one
 * reader and differ only in filter and order. A pick goes back to the database by the row's code,
 * since the list does not carry the market.
 */
#include "frmcus_sales_rules.h"

namespace kv::wholesale {

namespace {

// Reads columns by position, so every statement passed in must select code, name and address in
// that order. A null column becomes an empty text.
QList<CustomerRow> customersOf(kv::db::Database &db, const QString &sql, const QVariantList &values)
{
    QList<CustomerRow> rows;
    for (kv::db::RecordSet r = db.query(sql, values); !r.eof(); r.moveNext()) {
        rows.append({r.field(0).toString(), r.field(1).toString(), r.field(2).toString()});
    }
    return rows;
}

} // namespace

QList<CustomerRow> listCustomers(kv::db::Database &db)
{
    // COALESCE makes a missing name sort like an empty one, and the code settles the order of
    // equal names.
    return customersOf(db,
                       QStringLiteral("SELECT cus_code, cus_name, cus_address FROM customer_info "
                                      "ORDER BY COALESCE(cus_name, ''), cus_code"),
                       {});
}

QList<CustomerRow> findCustomers(kv::db::Database &db, const QString &find)
{
    const QString text = find.trimmed();
    if (text.isEmpty())
        return customersOf(
            db,
            QStringLiteral("SELECT cus_code, cus_name, cus_address FROM customer_info "
                           "WHERE cus_name IS NOT NULL ORDER BY cus_code"),
            {});
    // Position 1 means the code begins with the text: "12" finds 1204 but not 3120. The typed text
    // is bound as a value; only the dialect's expression is put into the SQL.
    return customersOf(
        db,
        QStringLiteral("SELECT cus_code, cus_name, cus_address FROM customer_info "
                       "WHERE %1 = 1 ORDER BY cus_code")
            .arg(db.dialect().textPosition(QStringLiteral("cus_code"), QStringLiteral("?"))),
        {text});
}

std::optional<CustomerPick> pickCustomer(kv::db::Database &db, const CustomerRow &row)
{
    if (row.code.isEmpty())
        return std::nullopt;
    // The inner join gives no row when the customer's market code has no match in market, which
    // ends in the empty result below.
    const kv::db::RecordSet rs = db.query(
        QStringLiteral("SELECT customer_info.cus_address, market.market_code, market.market_name "
                       "FROM customer_info INNER JOIN market "
                       "ON customer_info.market_code = market.market_code "
                       "WHERE customer_info.cus_code = ?"),
        {row.code.trimmed()});
    if (rs.eof())
        return std::nullopt;
    // The address is read anew here, while code and name come from the row. Each CR LF pair
    // becomes one space, so two lines "A" and "B" give "A B".
    QString address = rs.field(0).toString();
    address.replace(QLatin1String("\r\n"), QLatin1String(" "));
    return CustomerPick {
        row.code, row.name, address, rs.field(1).toString(), rs.field(2).toString()};
}

} // namespace kv::wholesale
