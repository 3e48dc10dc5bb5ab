#pragma once

// A TCP relay between the program's routines and a PostgreSQL server, on a free port of
// 127.0.0.1, that cuts a connection at the last moment of a unit of work: as its COMMIT goes
// to the server (the server stores the work and its answer is lost on the way back), or just
// before (the server never gets it). It can also stand in for a server out of reach: while it
// refuses, every connection made to it is closed at once; or for one that hangs: while it is
// silent, nothing passes. It relays in a thread of its own, so
// the routine under test may wait on the server in the test's own thread.
//
//     kv::test::PgRelay relay(spec.host, spec.port);
//     db.open(relay.through(spec));
//     relay.cutNextCommit(kv::test::PgRelay::Cut::AfterCommit);
//     storeSale(db, ...);               // its COMMIT reaches the server; the answer does not

#include "platform/db/database.h"

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace kv::test {

class PgRelay
{
public:
    enum class Cut {
        AfterCommit, // the COMMIT goes to the server; once its answer came, both sides close
        BeforeCommit // both sides close instead of passing the COMMIT on
    };

    PgRelay(const QString &serverHost, int serverPort);
    ~PgRelay();
    PgRelay(const PgRelay &) = delete;
    PgRelay &operator=(const PgRelay &) = delete;

    // False (with error()) when the relay could not listen.
    bool ok() const { return m_listening >= 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }
    // `spec` (a connection to the relayed server) made through the relay.
    kv::db::ConnectionSpec through(kv::db::ConnectionSpec spec) const;

    // The next COMMIT any connection sends is cut as `how` says; with thenRefuse, the relay
    // refuses from that moment on (the server out of reach) until setRefusing(false).
    void cutNextCommit(Cut how, bool thenRefuse = false);
    void setRefusing(bool refusing) { m_refusing = refusing; }
    // While silent the relay passes nothing either way and closes nothing: every connection
    // through it (those made meanwhile too) stands, and the server never answers. What a
    // server that took the connection and then hung looks like to the program. Speaking again
    // it closes the connections it held silent, as a server back from its hang that never
    // took what they sent. Returns once the relay has taken it: nothing sent after passes.
    void setSilent(bool silent);
    // How many COMMITs were cut so far.
    int commitsCut() const { return m_cut; }

private:
    struct Pair;
    void run();

    QString m_serverHost;
    int m_serverPort = 0;
    int m_listening = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    QString m_error;
    std::atomic<int> m_armed {0}; // 0 nothing, 1 after, 2 before; +4: then refuse
    std::atomic<bool> m_refusing {false};
    std::atomic<bool> m_silent {false};
    std::atomic<int> m_turnsAsked {0}; // setSilent's calls
    std::atomic<int> m_turnsTaken {0}; // those the relay's loop has taken
    std::atomic<int> m_cut {0};
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

} // namespace kv::test
