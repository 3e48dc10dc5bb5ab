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
// OutcomeUnknown again. Clearing the work off the screen looks first too (look()): only work
// found not stored may leave the screen.
//
// An open outcome outlives the program: while it is open, what it takes to look it up later
// (the work as the clerk was shown it, the transaction the server was sent) is kept on the
// till's own disk (openwork.h), and the next start looks it up and tells the clerk.

#include "database.h"
#include "openwork.h"

#include <any>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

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
    // How an outcome came to be open or no longer open, as the listeners hear it.
    enum class Change {
        Opened, // the press's answer was lost and the server could not be asked
        FoundStored, // the work was found stored: the press goes on with what it stored
        FoundNotStored, // nothing of it was found stored: the press stores it now, or it clears
    };

    // What a look at an open outcome found.
    enum class Look {
        NoneOpen, // nothing was open
        Stored, // the work is stored: the next run() gives it back without asking again
        NotStored, // nothing of it was stored: the outcome is closed
    };

    // The result is what store() gives back: the type its unit of work keeps (commitWith).
    template<class Store>
    std::invoke_result_t<Store &> run(Database &db, Store &&store)
    {
        using Result = std::invoke_result_t<Store &>;
        if (m_open) {
            // Throws OutcomeUnknown while it still cannot be found out; the outcome stays open.
            if (look(db) == Look::Stored) {
                // What was kept read before the outcome is let go: were it of another type,
                // the outcome stays open rather than the work being stored twice.
                Result kept = std::any_cast<Result>(m_open->kept);
                close(Change::FoundStored);
                return kept;
            }
        }
        try {
            return store();
        } catch (const OutcomeUnknown &e) {
            if (e.kept()) {
                m_open = Open {e.sent(), *e.kept(), {}, false, {}};
                m_open->shown = m_shown ? m_shown() : QString();
                if (m_shelf)
                    m_open->shelved = m_shelf->keep({m_work, m_open->shown, {}, m_open->sent});
                tell(Change::Opened, m_open->shown);
            }
            throw;
        }
    }

    // Looks whether the work of the open outcome was stored, without storing anything: found
    // stored, the outcome stays open until the next run() gives the work back (and tells
    // FoundStored); found not stored, it is closed (told FoundNotStored). Throws
    // OutcomeUnknown while it cannot be found out.
    Look look(Database &db)
    {
        if (!m_open)
            return Look::NoneOpen;
        if (m_open->found)
            return Look::Stored;
        if (db.storedAfterAll(m_open->sent)) {
            m_open->found = true;
            return Look::Stored;
        }
        close(Change::FoundNotStored);
        return Look::NotStored;
    }

    // An outcome is open: the next press looks first.
    bool open() const { return m_open.has_value(); }
    // An open outcome whose work a look found stored: the next press goes on with it.
    bool foundStored() const { return m_open && m_open->found; }

    // What the press whose outcome is open would have stored (the bill's number, say), or
    // nullptr when no outcome is open or it kept another type.
    template<class Result>
    const Result *kept() const
    {
        return m_open ? std::any_cast<Result>(&m_open->kept) : nullptr;
    }

    // `told` hears each change before the press goes on, with the work as the clerk was
    // shown it when the outcome opened: the window holds its edits while an outcome is open
    // (after Opened, until either Found) and tells what a look found. Every listener hears
    // every change, in the order they were added.
    void whenOpenChanges(std::function<void(Change, const QString &shown)> told)
    {
        m_told.push_back(std::move(told));
    }

    // `shown` gives, as an outcome opens, the `work` ("bill") as the clerk was shown it
    // ("Bill PD0000001 of 16/12/2026 14:05, 1 piece, 1,000"); while it is open it is kept so
    // on `shelf` (the till's own disk), and dropped from there once it is known.
    void describe(QString work, std::function<QString()> shown)
    {
        m_work = std::move(work);
        m_shown = std::move(shown);
    }
    void keepOn(OpenWorkShelf shelf) { m_shelf = std::move(shelf); }

private:
    void tell(Change change, const QString &shown) const
    {
        for (const auto &told : m_told)
            told(change, shown);
    }
    void close(Change how)
    {
        if (!m_open)
            return;
        const Open was = std::move(*m_open);
        m_open.reset();
        if (m_shelf && !was.shelved.isEmpty())
            m_shelf->drop(was.shelved);
        tell(how, was.shown);
    }

    struct Open
    {
        SentCommit sent;
        std::any kept;
        QString shown; // the work as the clerk was shown it when it opened
        bool found = false; // a look found it stored
        QString shelved; // its name on the shelf, empty when it could not be kept there
    };
    std::optional<Open> m_open;
    std::vector<std::function<void(Change, const QString &)>> m_told;
    std::optional<OpenWorkShelf> m_shelf;
    QString m_work;
    std::function<QString()> m_shown;
};

} // namespace kv::db
