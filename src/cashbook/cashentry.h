#pragma once

// What the cash-book screens share: reading an amount box, the texts dates and times take
// in records sent to the head office, and the head-office link whose mirror runs after a save
// has been committed. A refused save is a kv::ui::Notice whose focus names the screen's box.

#include "core/headofficelink.h"

#include "platform/money.h"
#include "platform/ui/notice.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantList>

#include <optional>

namespace kv::cashbook {

// The amount of an amount box: digits with at most one point ("12", "12.5", "0.", ".5"),
// rounded to two decimals ("12.345" is 12.35). Anything else, the empty text included, is
// not an amount.
std::optional<kv::Money> parseAmount(const QString &text);

// Dates and times as the head office receives them: "05/01/2024", "14:05" (expenses) and
// "2:05:09 PM" (deposits).
QString shortDate(const QDate &date);
QString shortTime(const QTime &time);
QString longTime(const QTime &time);

} // namespace kv::cashbook
