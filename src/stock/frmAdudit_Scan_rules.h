#pragma once

// The stock audit: the counts of the scanned style numbers in ScanData, kept from one run to
// the next until a Reset.

#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QString>

#include <optional>

namespace kv::stock {

// The pieces counted so far; nothing when ScanData has no rows.
std::optional<qint64> countedTotal(kv::db::Database &db);

// ScanData made afresh from every stock line (one row per style, goods id and price, each
// counted 0), in one transaction.
void resetScanData(kv::db::Database &db);

// One scan of a code: the first row of its style (by goods id and price) counts one more.
// A refusal for an empty box or a code that is not a style in ScanData.
std::optional<kv::ui::Notice> scanStyle(kv::db::Database &db, const QString &code);

// The question Reset asks first.
kv::ui::Notice resetQuestion();

} // namespace kv::stock
