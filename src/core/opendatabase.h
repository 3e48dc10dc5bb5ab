#pragma once

#include <QString>

// Opens the shop database: the server named on the last line of Help/APPCONFIG.dat, or the
// file database beside the program when that line is empty. Binds gShopCommand and sets the
// connection's session values. On failure shows the failure's own text and ends the program.
// Call it only while gShopConnection is closed.
void zunik_OpenDatabase();

namespace kv::core {

// The file database beside the program.
QString shopDatabaseFile();

// Reads the server file as zunik_OpenDatabase does: the last line, untrimmed. Returns false
// with the file system's wording when the file cannot be read.
bool readServerFile(const QString &path, QString &serverName, QString &error);

// Creates a new file database with the shop's schema and delivered rows. Returns false with
// the engine's wording on failure; nothing is left behind then.
bool createFileDatabase(const QString &path, QString &error);

} // namespace kv::core
