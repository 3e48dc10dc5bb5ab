#pragma once

// Sends the day's figures as a text message to the shop's SMS number through the modem.

#include "frmshopacc_rules.h"

#include "platform/db/database.h"

namespace kv::cashbook {

// Reads the number (MediaSetup's SMSHost), opens the modem, sends smsText(figures) and
// tells the user how it went.
void sendDaySms(kv::db::Database &db, const DaySummaryTexts &figures);

} // namespace kv::cashbook
