#pragma once

// One unit of work run again after a deadlock, a serialization failure or a busy file.

#include "database.h"

#include <functional>

namespace kv::db {

// How often one unit of work is run before a transient failure reaches the user.
inline constexpr int kTransientAttempts = 5;

// What one attempt of a unit of work learnt that the next attempt must do otherwise, handed by
// the loop below from each attempt to the next: the unit keeps it nowhere else.
struct Attempt
{
    // A lock the unit took shared must be held alone (a lock held shared is never raised, as
    // two units raising theirs would wait for each other): the next attempt takes it alone.
    bool lockAlone = false;
};

// Thrown by a unit that noted in its Attempt what its next attempt does otherwise: the loop
// runs it again from its start at once. No failure: it counts among no attempts, and reaches
// no one (a unit throws it only for a note its attempt did not carry yet).
class RunAgain
{
};

// Runs one unit of work (a function that opens its own Transaction, reads what it decides
// from inside it and commits), again when it fails with a transient failure: a deadlock, a
// serialization failure or a busy file. The unit must be written to be run again: nothing it
// did before the failure survives the rollback, and it keeps no state outside the database
// between attempts. Inside an outer transaction nothing is retried here: the outer unit is
// what must run again, so the failure goes up to it. Any other failure, and the last
// transient one, is thrown as it came. A file held past the wait for it (busyWaitLimitMs, for
// all the attempts together) is not tried again. A row held on the server is waited for a
// slice at a time, the unit run again after each, until the same limit (not `attempts`). A
// unit whose connection the server ended under it is not run again: it fails as a lost
// connection (Database::throwIfLost), and the next action connects again. One that finds the
// connection ended before it sent anything runs on a new one at once (Database::open).
void retryTransient(Database &db, const std::function<void()> &unit,
                    int attempts = kTransientAttempts);
// The same for a unit that is handed what the attempts before it learnt (Attempt) and may ask
// to be run again with it (RunAgain).
void retryTransient(Database &db, const std::function<void(Attempt &)> &unit,
                    int attempts = kTransientAttempts);

// The same, for a unit that gives back a result.
template <class Result>
Result retryTransientFor(Database &db, const std::function<Result()> &unit,
                         int attempts = kTransientAttempts)
{
    Result result{};
    retryTransient(db, [&] { result = unit(); }, attempts);
    return result;
}
template <class Result>
Result retryTransientFor(Database &db, const std::function<Result(Attempt &)> &unit,
                         int attempts = kTransientAttempts)
{
    Result result{};
    retryTransient(db, [&](Attempt &attempt) { result = unit(attempt); }, attempts);
    return result;
}

// Called between attempts (a short, growing, randomised pause so that two units that
// deadlocked do not meet again at once). Tests replace it to count attempts without pausing;
// passing nullptr restores the pause.
void setRetryPause(std::function<void(int attempt)> pause);

} // namespace kv::db
