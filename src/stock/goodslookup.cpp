#include "goodslookup.h"

namespace kv::stock {

bool groupInitialBegins(kv::db::Database &db, const QString &typed, QChar key)
{
    const QString start = typed + key;
    // Compared as the database compares texts, whatever the case; no wildcard in the key
    // counts as one.
    return !db.scalar(QStringLiteral("SELECT COUNT(*) FROM ProductGroup WHERE "
                                     "UPPER(SUBSTR(Initial, 1, ?)) = UPPER(?)"),
                      {int(start.size()), start})
                .toLongLong()
        == 0;
}

bool searchEnabled(SearchBy by, const QString &text)
{
    return by == SearchBy::Style ? text.size() >= 12 : text.size() >= 3;
}

QString upperStart(const QString &text)
{
    return text.size() <= 2 ? text.toUpper() : text;
}

} // namespace kv::stock
