#pragma once

// One action of a clerk stored once, whatever became of the connection as it was stored.
//
// A COMMIT whose answer never came is looked up by the database layer at once (Database::
// commit): the work is found stored, and the action goes on as a stored one does, or found not
// stored, and is told so. When the server cannot be reached to ask, the outcome stays open
// (OutcomeUnknown): the clerk is told that it is not known whether the work was stored, and
// the action's next press must look before it stores anything. A writer keeps that open
// outcome with its result:
//
//     // the unit of work, at its end:
//     return kv::db::commitWith(tx, std::move(stored));
//
//     // the window, a member kv::db::StoreOnce m_finishOnce, at Finish:
//     const StoredSale sale = m_finishOnce.run(db, [&] { return storeSale(...); });
//
// run() stores, or, after a press whose outcome stayed open, looks first: found stored, it
// gives back what that press stored (the window goes on with it: memo, head-office calls,
// cleared screen) and stores nothing; found not stored, it stores; still not known, it throws
// OutcomeUnknown again.

#include "database.h"

#include <any>
#include <functional>
#include <type_traits>
#include <optional>
#include <utility>

namespace kv::db {

// Commits tx and gives back result. A commit whose outcome stays open throws OutcomeUnknown
// carrying result, for the press that finds the work stored.
template<class Result>
Result commitWith(Transaction &tx, Result result)
{
    try {
        tx.commit();
    } catch (OutcomeUnknown &open) {
        open.keep(result);
        throw;
    }
    return result;
}

// The open outcome of one action (a Finish, a Save) between its presses: kept by the window
// whose action it is, for as long as the work stands on its screen.
class StoreOnce
{
public:
    // The result is what store() gives back: the type its unit of work keeps (commitWith).
    template<class Store>
    std::invoke_result_t<Store &> run(Database &db, Store &&store)
    {
        using Result = std::invoke_result_t<Store &>;
        if (m_open) {
            // Throws OutcomeUnknown while it still cannot be found out; the outcome stays open.
            const bool stored = db.storedAfterAll(m_open->sent);
            if (stored) {
                // What was kept read before the outcome is let go: were it of another type,
                // the outcome stays open rather than the work being stored twice.
                Result kept = std::any_cast<Result>(m_open->kept);
                close();
                return kept;
            }
            close();
        }
        try {
            return store();
        } catch (const OutcomeUnknown &e) {
            if (e.kept()) {
                m_open = Open {e.sent(), *e.kept()};
                if (m_told)
                    m_told(true);
            }
            throw;
        }
    }

    // An outcome is open: the next press looks first.
    bool open() const { return m_open.has_value(); }
    // The work whose outcome was open left the screen (the clerk cleared it): the next press
    // stores what stands there then.
    void forget() { close(); }

    // What the press whose outcome is open would have stored (the bill's number, say), or
    // nullptr when no outcome is open or it kept another type.
    template<class Result>
    const Result *kept() const
    {
        return m_open ? std::any_cast<Result>(&m_open->kept) : nullptr;
    }

    // `told` hears each time the outcome opens (true) and is no longer open (false), before
    // the press goes on: the window holds its edits while it is open.
    void whenOpenChanges(std::function<void(bool open)> told) { m_told = std::move(told); }

private:
    void close()
    {
        if (!m_open)
            return;
        m_open.reset();
        if (m_told)
            m_told(false);
    }

    struct Open
    {
        SentCommit sent;
        std::any kept;
    };
    std::optional<Open> m_open;
    std::function<void(bool)> m_told;
};

} // namespace kv::db
