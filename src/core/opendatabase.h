#pragma once

// Opening the shop database at start: which engine, the file's check, the connection's session
// values.

#include "schema.h"

#include "platform/db/database.h"

#include <QString>
#include <QtGlobal>

// Opens the shop database: the server named on the last line of Help/APPCONFIG.dat, or the
// file database beside the program when that line is empty. Binds gShopCommand and sets the
// connection's session values. On failure shows the failure's own text and ends the program.
// Call it only while gShopConnection is closed.
// After a run that did not end properly (the file's journal holds writes) the file's pages
// are checked as well before it is opened.
void zunik_OpenDatabase();

namespace kv::core {

// zunik_OpenDatabase; with checkPagesMeanwhile (the login window's opening), the pages of a
// file whose last run did not end properly are checked on a thread of their own while the
// program goes on to its login window: a damaged file is told and ends the program as soon
// as the check has found it, and before anything writes the file (see awaitPageCheck).
void openShopDatabase(bool checkPagesMeanwhile);

// The file database beside the program.
QString shopDatabaseFile();

// The most the server file may hold.
constexpr qint64 kMaxServerFileBytes = 64 * 1024;

// Reads the server file as zunik_OpenDatabase does: the last line, untrimmed. Returns false
// with the file system's wording when the file cannot be read, and with a message naming the
// file when it is larger than kMaxServerFileBytes.
bool readServerFile(const QString &path, QString &serverName, QString &error);

// True for a host name (letters, digits, '-', '_' in dot-separated labels) or an IPv4/IPv6
// address: what the server file's last line may name.
bool isServerName(const QString &name);
// The text quoted, cut to a short prefix ("…" marks the cut), for messages.
QString quotedPrefix(const QString &text);

// Looks at an existing file database without changing anything in it: empty when it may be
// opened, else the message naming the file (empty or not a shop database, read-only file or
// folder, and when `checkPages` is set, damaged pages).
QString checkFileDatabase(const QString &path, bool checkPages);
// Whether the journal beside the database file holds frames: writes of a run that did not end
// properly. A journal of no more than its header (or none) holds nothing.
bool journalHoldsFrames(const QString &path);

// Waits for the page check openShopDatabase started, if one runs still or its verdict has not
// been taken yet: a damaged file is told (gShopConnection closed first, the file left as it
// was) and the program ends. Called before anything writes the shop database, and by the
// check itself on the program's thread when it ends.
void awaitPageCheck();
// True while that check reads the file.
bool pageCheckRunning();

struct DeliveredLoad;

// The start fills the delivered lists still empty, and tells a refused one, once a run for
// each shop database (the connection is opened again by the set-up, the splash and the
// tools); tests begin a new run with this.
void forgetDeliveredListsLooked();

// Creates a new file database with the shop's schema and delivered rows, and the lists of
// `deliveredFolder` (what was filled and refused goes to *delivered; how far the loading is, to
// `progress`). Returns false with the engine's wording on failure; nothing is left behind then.
bool createFileDatabase(const QString &path, QString &error, const QString &deliveredFolder = {},
                        DeliveredLoad *delivered = nullptr,
                        const SchemaProgressObserver &progress = {});

} // namespace kv::core
