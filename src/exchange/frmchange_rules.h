#pragma once

// The change-goods bill check: how old a bill an exchange may start from, and the check of
// a typed bill number against the stored bills. Widget-free; the dialog frmchange shows
// what comes back.

#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace kv::exchange {

// Administrators and the master user may exchange bills up to this many days old.
constexpr int AdministratorExchangeDays = 70;
// The exchange screen's grid holds this many lines of a bill.
constexpr int ExchangeGridLines = 25;

// Days a bill may be old and still be exchanged: 70 for an administrator or the master
// user; for an ordinary user the shop setting sysinfo.ChangeDate, or 0 (bills of today only)
// when there is no setting row or its value is empty or not a whole number.
int allowedExchangeDays(kv::db::Database &db, std::int16_t userStatus);

struct BillCheck
{
    enum class Outcome {
        Open, // the bill passed: billNo is handed to the exchange screen
        Refused, // message shown, the box gets boxText (and the message's focus)
        Ignored // nothing happens (a text longer than 7 characters)
    };
    Outcome outcome = Outcome::Ignored;
    QString billNo; // the 7-digit number (Open)
    QString boxText; // what the bill number box holds afterwards
    std::optional<kv::ui::Notice> message;
};

// The messages of the check; each gives the focus back to the bill number box.
kv::ui::Notice enterBillNumberMessage();
kv::ui::Notice billNotFoundMessage();
kv::ui::Notice billChangedBeforeMessage();
kv::ui::Notice billTooOldMessage();
kv::ui::Notice billTooLongMessage();
kv::ui::Notice notANumberMessage(); // also the key filter's message

// Checks the typed bill number: the box's text completed to 7 digits, the bill looked up
// (replaced bills do not count), a bill made by an exchange refused, its age in calendar
// days against allowedDays, and its lines against what the exchange screen can hold.
BillCheck
checkBill(kv::db::Database &db, const QString &typed, int allowedDays, const QDate &today);

} // namespace kv::exchange
