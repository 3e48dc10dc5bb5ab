#pragma once

// The send range dialog's checks, in their order: the dates, the medium, something to send.

#include "platform/db/database.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>

namespace kv::hoexchange {

// The longest range one send takes, in day boundaries from start to end.
constexpr int maxSendSpanDays = 31;

// The checks of the dates alone: end before start, the pen drive's end of today or later,
// a span above 31 days. The refusal puts the focus on the end picker.
std::optional<kv::ui::Notice> checkSendDates(const QDate &start, const QDate &end,
                                             const QString &medium, const QDate &today);

// The whole Send click up to the packet: the dates, then the range written to sysinfo (kept
// even when a later check refuses), then the medium (`mediumCheck`: the internet connection or
// the transfer drive), then a piece sold in the range. Nothing: the send may start.
std::optional<kv::ui::Notice>
checkSend(kv::db::Database &shop, const QDate &start, const QDate &end, const QString &medium,
          const QDate &today, const std::function<std::optional<kv::ui::Notice>()> &mediumCheck);

QString noDataToSendMessage(); // "There is no data to send."
kv::ui::Notice noInternetNotice(); // "There is no available internet conection to send data."

} // namespace kv::hoexchange
