#pragma once

// What the customers' look-ups list: the areas (markets) and the customers of the condition
// booking and of the money receipt, each narrowed by a bound LIKE pattern.

#include "platform/db/database.h"
#include "platform/ui/listgrid.h"

#include <QList>
#include <QString>

#include <optional>

namespace kv::customers {

struct CodeAndName
{
    QString code;
    QString name;

    friend bool operator==(const CodeAndName &, const CodeAndName &) = default;
};

// The areas the list opens with: every area for the customer entry, only the areas that
// already have a customer for any other caller; in code order.
QList<CodeAndName> openingAreas(kv::db::Database &db, bool forCustomerEntry);
// Every area in code order (Backspace).
QList<CodeAndName> allAreas(kv::db::Database &db);
// The areas whose name begins with the typed character, in name order; "%" and "_" act as
// wildcards.
QList<CodeAndName> areasStartingWith(kv::db::Database &db, const QString &typed);

// Whom the customer list serves.
enum class CustomerListFor { ConditionBooking, Receipt };

// The customers whose code begins with the find text: for the booking one row per condition
// sale waiting to be booked (status "2"), for the receipt every customer; in code order.
QList<CodeAndName>
listCustomers(kv::db::Database &db, CustomerListFor forWhom, const QString &find);
using kv::ui::nextFindText;
// The rows of a look-up list of codes: code and name.
QList<QStringList> codeRows(const QList<CodeAndName> &rows);

// The customer's address, or nothing for an unknown code.
std::optional<QString> customerAddress(kv::db::Database &db, const QString &code);
// The customer's first invoice still waiting to be booked (status "2").
std::optional<QString> firstWaitingInvoice(kv::db::Database &db, const QString &code);

} // namespace kv::customers
