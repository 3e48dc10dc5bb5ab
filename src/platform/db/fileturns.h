#pragma once

// The tills' line for the embedded database's file: connections that want to write it (tills
// as processes of their own, or threads of one) take their turns in the order they asked, so
// that a till that has just written does not take the file again ahead of one already waiting.
//
// The line is kept beside the file, in `<file>-turns`, by locks the kernel holds for each open
// of that file (open file description locks): a number taken under the line's gate (a lock on
// its first byte; the next number is kept in the file), and the place of that number (a lock
// on a byte of its own) held while the connection waits. A connection goes for the file when
// no earlier number's place is held. The kernel lets go of a place with the connection that
// held it, however its program ended; a place whose holder stopped looking at the file (its
// program stopped, its computer asleep) is passed by after a second of the waiter's own looks.
// Where the line cannot be kept (the folder cannot be written, a system without such locks),
// every connection goes for the file as it comes, as SQLite alone would have it.

#include <QString>
#include <QtGlobal>

#include <array>

namespace kv::db {

class FileTurns
{
public:
    FileTurns() = default;
    ~FileTurns();
    FileTurns(const FileTurns &) = delete;
    FileTurns &operator=(const FileTurns &) = delete;

    // The line beside the database file `database`. Its file is made (with the database file's
    // own permissions) when a connection first has to wait, so that a file nobody ever waited
    // for (a packet, a copy, a backup) has none beside it; no line where it cannot be opened.
    void open(const QString &database);
    // Leaves the line.
    void close();

    // Whether another connection holds a place in the line (one look at the file's locks).
    bool othersWaiting();
    // Takes a place at the end of the line, unless this connection holds one. Without one
    // (no line, or its gate held by another for longer than a moment) it goes as it comes.
    void join();
    // Whether this connection may go for the file now: no place ahead of its own is held by a
    // connection still looking at the file (or it holds none). `waitedMs`: how long it has
    // waited so far by its own looks (negative before its first), which tells a place whose
    // holder stopped looking; one look counts a moment at most, so a pause of the whole
    // machine between two looks is not taken for the holder's.
    bool mayGo(qint64 waitedMs);
    // Gives its place up (its write has begun, or its wait is over).
    void leave();

    bool holdsPlace() const { return m_number >= 0; }
    // How many places other connections hold in the line beside `database` (tests).
    static int placesHeld(const QString &database);

private:
    static constexpr int kPlaces = 128;
    // A waiter looks for holders this many numbers back: more tills than that never wait at once.
    static constexpr int kAhead = kPlaces / 2;

    // The line's file open (made first where `make`); false without one.
    bool opened(bool make);
    bool anyHeldAhead(int from, int count) const;
    bool placeHeld(int place) const;
    quint64 looksOf(int place) const;

    QString m_database; // the file the line is kept beside; empty: no line
    int m_fd = -1;
    qint64 m_number = -1; // the number taken; -1 while no place is held
    quint64 m_looks = 0; // this connection's looks, written at its place for those behind
    qint64 m_lookedMs = 0; // how long it has looked while holding its place
    qint64 m_lastWaitedMs = -1; // `waitedMs` at its last look
    // Per place ahead: its holder's looks when last seen changed, and the time looked then.
    struct Ahead
    {
        quint64 looks = 0;
        qint64 sinceMs = -1; // -1: not seen yet; else m_lookedMs then
        bool passed = false;
    };
    std::array<Ahead, kPlaces> m_ahead {};
};

} // namespace kv::db
