#pragma once

// Head-office calls owed for records that changed while the head office could not be told: at
// the shop's opening (before the login) its address is not known yet. They are kept in the shop
// database (HeadOfficeQueue), one row a record by the call's procedure and the record's key,
// and go once the session's link to the head office answers. A kept call is made from the
// record as it stands when it goes, so an earlier state never overwrites a later one.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace kv::core {

// Keeps the calls of `procedure` owed for the records `keys` (each once: a record kept already
// stays kept once), inside the caller's transaction.
void queueHeadOfficeCalls(kv::db::Database &db, const QString &procedure, const QStringList &keys);

// How the subsystem whose records they are makes the call of a kept record now: its arguments,
// or nothing when the record is gone (its row is dropped then). Registered at start-up.
using QueuedCallArguments
    = std::function<std::optional<QVariantList>(kv::db::Database &, const QString &recordKey)>;
void addQueuedCallArguments(const QString &procedure, QueuedCallArguments arguments);

// Sends up to `most` kept calls, oldest first, over the session's head-office link
// (callHeadOfficeProcedure); each one made is taken off the queue. The first the head office
// refuses stops it, and it and the rest stay kept. Returns how many went. Throws
// kv::db::DbError for a failure of the shop database.
int sendQueuedHeadOfficeCalls(kv::db::Database &shop, int most);

// Once the session's link to the head office answered: the kept calls go a few at a time on a
// timer of the application, so that no window waits for them. A failure stops them; what is
// left goes at the next start.
void sendQueuedCallsMeanwhile();

} // namespace kv::core
