#pragma once

// Head-office calls owed for records that changed while the head office could not be told: at
// the shop's opening (before the login) its address is not known yet. They are kept in the shop
// database (HeadOfficeQueue), one row a record by the call's procedure and the record's key,
// and go once the session's link to the head office answers. A kept call is made from the
// record as it stands when it goes, so an earlier state never overwrites a later one.
//
// How they go: oldest first, a few at a time. A sender takes the calls it sends in the
// transaction that reads them (taken_by, taken_at), so that of tills sending at the same
// moment each call goes from one of them. A call the head office took leaves the queue. A call
// it refused stays, with how often and when it was refused and the head office's words, and is
// tried again by the next round (the next start of any till); the calls behind it go on. When
// the link itself goes, the round stops and the calls it had not sent stay as they were. A call
// whose sender stopped half-way (its till switched off or killed) stays taken until
// kTakenCallLapseMinutes have passed; then another round takes it, and since the head office's
// call sets its record's figures from the row as it stands, a call the head office took just
// before the sender stopped may reach it once more with the same figures.

#include "platform/db/database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace kv::core {

// How long a call a round took stays its own: far longer than a round's sending of a few calls
// takes, a lost link's time limits included.
inline constexpr int kTakenCallLapseMinutes = 10;

// Keeps the calls of `procedure` owed for the records `keys` (each once: a record kept already
// stays kept once), inside the caller's transaction. A record whose call a till is sending
// meanwhile is kept again: that call may carry the record as it was, so it goes once more.
void queueHeadOfficeCalls(kv::db::Database &db, const QString &procedure, const QStringList &keys);
// The same as one statement, each key a value of its own, for a unit of work that sends it with
// other statements in one round trip (kv::db::Database::together).
kv::db::Statement headOfficeCallsKept(const QString &procedure, const QStringList &keys);

// How the subsystem whose records they are makes the call of a kept record now: its arguments,
// or nothing when the record is gone (its row is dropped then). Registered at start-up.
using QueuedCallArguments
    = std::function<std::optional<QVariantList>(kv::db::Database &, const QString &recordKey)>;
void addQueuedCallArguments(const QString &procedure, QueuedCallArguments arguments);

// What some calls taken from the queue came to.
struct QueuedCallsSent
{
    int sent = 0; // the head office took them (or their record was gone): off the queue
    int refused = 0; // the head office refused them: kept with its words
    bool linkLost = false; // the link to the head office went: the rest stay kept
    int taken() const { return sent + refused; }
};

// One sender's way through the queue, over a connection to the head office
// (callHeadOfficeProcedure). Each kept call is tried at most once a round: one the head office
// refused since the round began waits for a later round.
class HeadOfficeQueueRound
{
public:
    HeadOfficeQueueRound();

    // Takes up to `most` kept calls, oldest first, that no other round holds, and sends them
    // to `office`. A call the head office did not answer in time counts as the link gone.
    // Throws kv::db::DbError for a failure of the shop database (the calls it took then stay
    // taken until they lapse).
    QueuedCallsSent sendSome(kv::db::Database &shop, const kv::db::Database &office, int most);

private:
    QString m_name; // what the rows this round takes carry
    QDateTime m_began;
};

// One round through the whole queue, a few calls at a time, until it is through, the link
// goes or `goOn` (looked at between the few) says to stop. Returns what it came to.
QueuedCallsSent sendQueuedHeadOfficeCalls(kv::db::Database &shop,
                                          const kv::db::Database &office,
                                          const std::function<bool()> &goOn = {});

// Once the session's link to the head office answered: one round goes on the head office's
// sender (headofficesender.h), off the window's thread, over the sender's own connections to
// the head office and to the shop database, so that no window waits for it. A failure stops
// it; what is left goes at the next round. Also called where a unit of work on the window's
// thread kept a call: the round is handed over once the window's thread is free again, after
// the unit committed; elsewhere nothing.
void sendQueuedCallsMeanwhile();

// A call the head office refused, as the administrator sees it.
struct RefusedHeadOfficeCall
{
    QString procedure;
    QString recordKey;
    QDateTime keptSince;
    int refusals = 0; // how often the head office refused it
    QDateTime refusedAt; // the last time
    QString refusal; // the head office's words then, on one line, readable (outsidewords.h)
};
// What the queue holds: how many calls are kept, how many of them the head office refused, and
// the first `shown` of those, in the order they go.
struct KeptHeadOfficeCalls
{
    int kept = 0;
    int refused = 0;
    std::vector<RefusedHeadOfficeCall> refusedShown;
};
KeptHeadOfficeCalls keptHeadOfficeCalls(kv::db::Database &db, int shown);

} // namespace kv::core
