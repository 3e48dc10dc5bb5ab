/*
 * Turns the database engine's error text into a message that tells the till's user what failed and
 * what to do. Small predicates search the text for known phrases and codes; shopServerFailure asks
 * them in a fixed order, together with the step that failed, and the first match picks the
 * message. The engine's own words are added only to the details.
 */
#include "shopserverfailure.h"

#include "platform/outsidewords.h"
#include "platform/ui/net.h"

#include <QRegularExpression>

namespace kv::core {

namespace {

// Finds the pattern anywhere in the text, in either case, so a phrase is recognised inside a
// longer message of several lines. The pattern is a regular expression: literal dots and brackets
// need a backslash. One that does not compile matches nothing, and its failure would then fall to
// a later message.
bool says(const QString &text, const char *pattern)
{
    const QRegularExpression re(QString::fromLatin1(pattern),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(text).hasMatch();
}

// libpq's and the server's words for a server that is not there for this computer: nothing
// listens on the port, no route, the name is not known, no answer in time.
bool saysUnreachable(const QString &t)
{
    // A server that is starting up or shutting down counts as unreachable too, although it
    // answers. saysLost takes in this whole list, so a phrase added here also counts as a lost
    // connection in the later steps.
    return says(t, "connection refused|could not connect to server|no route to host"
                   "|network is unreachable|could not translate host name"
                   "|name or service not known|timeout expired|timed out"
                   "|server closed the connection unexpectedly|the database system is starting up"
                   "|the database system is shutting down");
}

// Two cases: no line of pg_hba.conf fits the connection, or the line that fits rejects it.
bool saysNotLetIn(const QString &t)
{
    return says(t, "no pg_hba\\.conf entry|pg_hba\\.conf rejects connection");
}

// Covers a wrong password, a role that is missing or may not log in, and a password that was never
// sent (libpq's fe_sendauth). The quoted part accepts whatever name the server prints, as in: role
// "till1" does not exist.
bool saysLoginRefused(const QString &t)
{
    return says(t, "password authentication failed|authentication failed|role \"[^\"]*\" does "
                   "not exist|is not permitted to log in|no password supplied"
                   "|password is required|fe_sendauth");
}

// The word "database" before the quoted name keeps a missing role, which ends in the same words,
// out of this case.
bool saysNoDatabase(const QString &t)
{
    return says(t, "database \"[^\"]*\" does not exist");
}

bool saysNoExtension(const QString &t)
{
    return says(t, "extension \"[^\"]*\" is not available|could not open extension control "
                   "file|extension \"[^\"]*\" has no installation script");
}

// The server's words for rows another connection held past the wait for them, or for two
// tills in each other's way.
bool saysHeld(const QString &t)
{
    // The bracketed codes are PostgreSQL's SQLSTATEs for a lock not available, a deadlock and a
    // serialization failure; they match where the text carries the code.
    return says(t, "lock timeout|deadlock detected|could not serialize access"
                   "|\\((55P03|40P01|40001)\\)");
}

// The server's words for a connection it has no room for: every connection it allows
// (max_connections, less those it keeps for superusers) is in use.
bool saysFull(const QString &t)
{
    return says(t, "too many clients|remaining connection slots are reserved|\\(53300\\)");
}

// The server's words for a session its administrator ended: by hand (pg_terminate_backend), or
// by stopping or restarting the server, which ends every session so.
bool saysEndedByAdministrator(const QString &t)
{
    return says(t, "terminating connection due to administrator command|\\(57P01\\)");
}

// A connection that was made and then lost: the server went away under it, or ended it.
bool saysLost(const QString &t)
{
    // The codes add the whole class 08 of connection errors, for example (08006), the 57P01 to
    // 57P05 group and 25P03, a session ended for idling in a transaction. An administrator's
    // ending matches here too, so saysEndedByAdministrator has to be asked first.
    return saysUnreachable(t)
        || says(t, "no connection to the server|terminating connection"
                   "|connection to the database server was lost"
                   "|database server cannot be reached|\\((08[0-9A-Z]{3}|57P0[1-5]|25P03)\\)");
}

bool saysNoRight(const QString &t)
{
    return says(t, "permission denied|must be owner|must have create privilege|\\(42501\\)");
}

QString serverOf(const ShopServerPlace &p)
{
    return QStringLiteral("%1 (port %2)").arg(p.host).arg(p.port);
}

QString loginOf(const ShopServerPlace &p)
{
    return p.login.isEmpty() ? QStringLiteral("(none)") : p.login;
}

} // namespace

// The order of the tests is part of the result: a text that fits several predicates gets the
// message of the first one. A new case belongs before any broader one that would also match its
// words.
kv::ui::Notice shopServerFailure(const ShopServerPlace &place,
                                 ShopServerStep step,
                                 const QString &engineText)
{
    const QString server = serverOf(place);
    const QString recipe
        = QStringLiteral("the README's section \"Shop server\"");
    QString text;
    // Asked before the step is looked at, so a missing extension gets this message whichever step
    // reported it.
    if (saysNoExtension(engineText)) {
        text = QStringLiteral(
                   "The shop's database server %1 lacks PostgreSQL's extension citext, which "
                   "the shop's database needs, so the database %2 was not set up; nothing was "
                   "made in it.\n\nInstall PostgreSQL's contrib package on the server (on Debian: "
                   "postgresql-contrib), see %3, then start the program again.")
                   .arg(server, place.database, recipe);
    } else if (step == ShopServerStep::SetUp && saysNoRight(engineText)) {
        // One arg call fills all places in a single pass, so %1 and %2 may stand twice and a
        // percent sign inside a name is not taken for a place. Outside the set-up step a missing
        // right is not explained here and goes on to the later tests.
        text = QStringLiteral(
                   "The login %1 may not set up the shop's database %2 on the server %3, so "
                   "nothing was made in it.\n\nOn the server, make %1 the database's owner "
                   "(ALTER DATABASE \"%2\" OWNER TO \"%1\"), see %4, then start the program "
                   "again.")
                   .arg(loginOf(place), place.database, server, recipe);
    } else if (saysNoDatabase(engineText)) {
        text = QStringLiteral(
                   "The shop's database %1 does not exist on the server %2.\n\nMake it on the "
                   "server, owned by the login %3 (see %4), or correct the name in "
                   "[ShopServer] Database of Help/Kelvora.ini, then start the program again.")
                   .arg(place.database, server, loginOf(place), recipe);
    } else if (saysNotLetIn(engineText)) {
        // pg_hba.conf's lines name the database and the login as well as the network: a
        // misspelt name is refused here too, before the server looks for the database.
        text = QStringLiteral(
                   "The shop's database server %1 does not let this computer in to the database "
                   "%2 with the login %3.\n\nCheck that [ShopServer] Database and Login in "
                   "Help/Kelvora.ini name the shop's database and login exactly as on the "
                   "server. If they do, add a line for this computer's network to the server's "
                   "pg_hba.conf and reload PostgreSQL (see %4). Then start the program again.")
                   .arg(server, place.database, loginOf(place), recipe);
    } else if (saysLoginRefused(engineText)) {
        text = QStringLiteral(
                   "The shop's database server %1 refused the login %2.\n\nCheck Login and "
                   "Password in the group [ShopServer] of Help/Kelvora.ini; on the server, the "
                   "role must exist with that password and may log in (see %3). Then start "
                   "the program again.")
                   .arg(server, loginOf(place), recipe);
    } else if (step == ShopServerStep::Open && saysHeld(engineText)) {
        // Only the Open step reads records that other tills may hold; a lock text from another
        // step goes on to the tests below.
        text = QStringLiteral(
                   "Records of the shop's database %1 on the server %2 that the start needs "
                   "were in use by another till and did not come free in time.\n\nStart the "
                   "program again in a moment; if this goes on, call your administrator.")
                   .arg(place.database, server);
    } else if (saysFull(engineText)) {
        text = QStringLiteral(
                   "The shop's database server %1 has no free connection for this till: every "
                   "connection it allows is in use.\n\nEach till running the program holds one. "
                   "Close the program on a till that does not need it, or have the server's "
                   "administrator raise max_connections in the server's postgresql.conf to more "
                   "than the number of tills and restart PostgreSQL (see %2). Then start the "
                   "program again.")
                   .arg(server, recipe);
    } else if (saysEndedByAdministrator(engineText)) {
        // Must stay above the saysLost test: "terminating connection due to administrator command"
        // also contains that test's "terminating connection".
        text = QStringLiteral(
                   "The connection to the shop's database server %1 was ended by the server's "
                   "administrator (a session ended by hand, or PostgreSQL stopped or restarted) "
                   "while the program was starting.\n\nStart the program again once PostgreSQL "
                   "runs on the server; if this goes on, call your administrator.")
                   .arg(server);
    } else if (step != ShopServerStep::Connect && saysLost(engineText)) {
        // Once past Connect, the same words mean something else: "connection refused" during SetUp
        // or Open is reported as a connection lost, not as a server that cannot be reached.
        text = QStringLiteral(
                   "The connection to the shop's database server %1 was lost while the program "
                   "was starting: the server stopped or restarted, or the network to it "
                   "failed.\n\nStart the program again once the server can be reached; if this "
                   "goes on, call your administrator.")
                   .arg(server);
    } else if (step == ShopServerStep::Connect && saysUnreachable(engineText)) {
        // While connecting there is no connection to lose yet, so only the unreachable words are
        // asked for, and the advice is about the network and the server's address.
        text = QStringLiteral(
                   "The shop's database server %1 cannot be reached.\n\nCheck that the server "
                   "computer is switched on and PostgreSQL runs on it, that this computer is on "
                   "the shop's network, and that the last line of Help/APPCONFIG.dat and "
                   "[ShopServer] Port in Help/Kelvora.ini name the server. Then start the "
                   "program again.")
                   .arg(server);
    } else {
        // Nothing above matched, so no cause is claimed; the message still names the database and
        // the server, and the details carry the engine's words.
        text = QStringLiteral(
                   "The shop's database %1 on the server %2 could not be opened.\n\nCheck the "
                   "group [ShopServer] of Help/Kelvora.ini and the server (see %3), or call "
                   "your administrator.")
                   .arg(place.database, server, recipe);
    }
    // The message itself is made only from the place's fields and fixed text; what the engine said
    // is joined to it here, for the details alone.
    const QString details = kv::appendDetails(text, kv::ui::engineWords(engineText));
    return {text, {}, kv::ui::Icon::Critical, {}, details};
}

} // namespace kv::core
