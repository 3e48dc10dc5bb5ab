#pragma once

// What Check Goods and Velto Search share: the style-number key filter, when a search may
// start, and the goods names offered for a search by design number.

#include "platform/db/database.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace kv::stock {

enum class SearchBy { Style, Design };

// While fewer than two characters are typed, a key is taken only when some product group's
// initial begins with the text so far and the key.
bool groupInitialBegins(kv::db::Database &db, const QString &typed, QChar key);
// Show (Search) is enabled for a whole style number (12 characters) or a design number of at
// least 3 characters.
bool searchEnabled(SearchBy by, const QString &text);
// The style-number box shows its first two characters in upper case.
QString upperStart(const QString &text);

} // namespace kv::stock
