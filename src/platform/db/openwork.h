#pragma once

// Work whose outcome is open (its COMMIT's answer was lost and the server could not be asked),
// kept on the till's own disk until it is known, so that it outlives the program: a till
// stopped or switched off while a bill's outcome is open looks it up at its next start and
// tells the clerk what became of it, instead of letting the same bill be entered twice.
//
// One small file a work, written whole (beside the old one, then renamed over it) or not at
// all, in a folder of its own beside the program. Nothing is written for work whose answer
// came.

#include "database.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace kv::db {

struct OpenWork
{
    QString work; // what it is to the clerk: "bill", "receipt", "invoice", ...
    QString shown; // the work as the clerk was shown it: "Bill PD0000001 of 16/12/2026 14:05, ..."
    QDateTime keptAt; // when it was kept (set by keep())
    SentCommit sent; // what a look at the server takes
};

class OpenWorkShelf
{
public:
    explicit OpenWorkShelf(QString folder);

    // Keeps `work` (made to the disk before it returns); its name on the shelf, or empty when
    // it could not be written (the window still holds it while the program runs).
    QString keep(OpenWork work) const;
    // The work of that name is known now: it leaves the shelf.
    void drop(const QString &name) const;
    // Every work kept, oldest first, each with its name. A file that cannot be read as kept
    // work is left out (and left where it is).
    std::vector<std::pair<QString, OpenWork>> kept() const;

    const QString &folder() const { return m_folder; }

private:
    QString m_folder;
};

// This till's shelf: the folder "Help/OpenWork" beside the program.
OpenWorkShelf tillShelf();

// What a look at kept work found.
enum class OpenWorkFound {
    Stored,
    NotStored,
    NotKnown, // the server cannot be asked yet: it stays on the shelf for the next start
    CannotBeKnown, // the server no longer knows the transaction, or the till now works on
                   // another database: it leaves the shelf, and the clerk is told to look
};
struct OpenWorkLookedUp
{
    OpenWork work;
    OpenWorkFound found = OpenWorkFound::NotKnown;
};

// Looks up on `db` every work kept on `shelf` and drops from it what became known (the work
// found stored or not stored, or not to be found out any more). Outside a transaction.
std::vector<OpenWorkLookedUp> lookUpOpenWork(Database &db, const OpenWorkShelf &shelf);

} // namespace kv::db
