#pragma once

// At the start: work whose outcome was still open when the program last stopped (a till
// switched off or killed while it was not known whether a bill was stored) is looked up on the
// shop database, and the clerk is told what became of it, so the same bill is not entered
// twice. What became known leaves the till's disk; what the server cannot tell yet is asked
// again at the next start.

#include "platform/db/database.h"
#include "platform/db/openwork.h"
#include "platform/ui/notice.h"

#include <optional>
#include <vector>

namespace kv::core {

// The message for what the looks found, or none when nothing was kept.
std::optional<kv::ui::Notice>
leftOpenWorkNotice(const std::vector<kv::db::OpenWorkLookedUp> &found);

// Looks up the work kept on `shelf` and gives the message to tell.
std::optional<kv::ui::Notice> lookUpLeftOpenWork(kv::db::Database &db,
                                                 const kv::db::OpenWorkShelf &shelf);

} // namespace kv::core
