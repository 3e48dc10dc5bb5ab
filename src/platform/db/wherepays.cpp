/*
 * Chooses by the dialect whether work is done ahead or in the program, and otherwise returns
 * without touching the database.
 */
#include "wherepays.h"

#include "cursor.h"
#include "database.h"

namespace kv::db {

void prepareAhead(Database &db, const std::function<void()> &runs)
{
    if (!db.isOpen() || !db.dialect().worthPreparingAhead())
        return;
    // Lives until `runs` returns, so its statements share one read.
    const ReadSnapshot snapshot(db);
    runs();
}

bool sortInProgram(const Database &db, const QString &select, const QVariantList &values,
                   const std::function<bool(Cursor &)> &sort)
{
    if (!db.dialect().sortsQuickerInProgram())
        return false;
    Cursor unordered(db, select);
    unordered.bind(values);
    return sort(unordered);
}

} // namespace kv::db
