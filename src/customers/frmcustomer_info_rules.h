#pragma once

// Registering a wholesale customer: the entry's checks and its save, and the head-office
// mirror of the new row.

#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kv::customers {

struct CustomerEntry
{
    QString marketCode;
    QString code;
    QString name;
    QString address;
    QString contactPerson;
    QString contactNumber;
    QString grade;
};

// The contact number a code pre-fills: "0" followed by the code.
QString contactNumberFor(const QString &code);

// True when customer_info holds the code.
bool customerRegistered(kv::db::Database &db, const QString &code);

// The first refusal of Save & Next: an empty (after trimming) code, name, grade or address,
// then a code that is registered already.
std::optional<kv::ui::Notice> checkCustomer(kv::db::Database &db, const CustomerEntry &entry);

// Stores the customer (texts as typed, opening balance 0, registered today) in one
// transaction after the checks, and gives the arguments of the head office's CustomerInfo
// (the contact number as text, so a leading zero stays). Throws kv::db::DbError.
struct SavedCustomer
{
    std::optional<kv::ui::Notice> refusal;
    QVariantList headOfficeArguments;
};
SavedCustomer saveCustomer(kv::db::Database &db, const CustomerEntry &entry, const QDate &today);

} // namespace kv::customers
