/*
 * Turns a typed entry into a customer_info row and into the argument list for the head office.
 * saveCustomer runs checkCustomer inside its own transaction, so a refusal returns before the
 * insert, with an empty argument list.
 */
#include "frmcustomer_info_rules.h"

namespace kv::customers {

using kv::ui::Icon;
using kv::ui::Notice;

QString contactNumberFor(const QString &code)
{
    // An empty code gives just "0".
    return QLatin1Char('0') + code;
}

bool customerRegistered(kv::db::Database &db, const QString &code)
{
    return !db.query(db.dialect().selectFirst(
                         1, QStringLiteral("cus_code FROM customer_info WHERE cus_code = ?")),
                     {code})
                .eof();
}

std::optional<Notice> checkCustomer(kv::db::Database &db, const CustomerEntry &entry)
{
    // Only these four are required; the contact person, for one, may stay empty.
    for (const QString *text : {&entry.code, &entry.name, &entry.grade, &entry.address})
        if (text->trimmed().isEmpty())
            return Notice {QStringLiteral("Fill all fields properly and try it again."), QString(),
                           Icon::Information, QString()};
    // Looked up last, so an incomplete entry is refused without a query.
    if (customerRegistered(db, entry.code))
        return Notice {QStringLiteral("Your inserted customer already exist."), QString(),
                       Icon::Information, QStringLiteral("txtcustomer_code")};
    return std::nullopt;
}

SavedCustomer saveCustomer(kv::db::Database &db, const CustomerEntry &entry, const QDate &today)
{
    kv::db::Transaction tx(db);
    if (auto refusal = checkCustomer(db, entry))
        return {refusal, {}};
    db.exec(QStringLiteral("INSERT INTO customer_info (market_code, cus_code, cus_name, "
                           "cus_address, contact_person, contract_no, cus_grade, openbalance, "
                           "add_date) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {entry.marketCode, entry.code, entry.name, entry.address, entry.contactPerson,
             entry.contactNumber, entry.grade, 0.0, today});
    tx.commit();
    // Same order as the insert's columns. The opening balance goes as the text "0" here, while the
    // row stores the number 0.0.
    return {std::nullopt,
            {entry.marketCode, entry.code, entry.name, entry.address, entry.contactPerson,
             entry.contactNumber, entry.grade, QStringLiteral("0"), today}};
}

} // namespace kv::customers
