#pragma once

// The customer list of the wholesale invoice and the customer return: the registered
// customers, found by the beginning of their code, and what a pick hands the caller.

#include "platform/db/database.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv::wholesale {

struct CustomerRow
{
    QString code;
    QString name;
    QString address;

    friend bool operator==(const CustomerRow &, const CustomerRow &) = default;
};

// Every customer in name order, as the list opens.
QList<CustomerRow> listCustomers(kv::db::Database &db);
// The customers whose code begins with the find text, in code order; a blank find text
// gives every customer that has a name, in code order.
QList<CustomerRow> findCustomers(kv::db::Database &db, const QString &find);

// What a pick writes into its caller, the code before the name.
struct CustomerPick
{
    QString code;
    QString name;
    QString address; // on one line
    QString marketCode;
    QString marketName;

    friend bool operator==(const CustomerPick &, const CustomerPick &) = default;
};
// Nothing for a blank code or a customer whose area is not in the area list.
std::optional<CustomerPick> pickCustomer(kv::db::Database &db, const CustomerRow &row);

} // namespace kv::wholesale
