#pragma once

// What the start tells when the shop's server database cannot be reached, logged into or set
// up: in the program's words, naming the setting to check or the README's section, and what
// to do; the engine's own words come last, as Details.

#include "platform/ui/notice.h"

#include <QString>

namespace kv::core {

// Where the start looked for the shop's server database (never its password).
struct ShopServerPlace
{
    QString host;     // the last line of Help/APPCONFIG.dat
    int port = 5432;  // [ShopServer] Port
    QString database; // [ShopServer] Database
    QString login;    // [ShopServer] Login
};

// The step of the start that failed: the connection, or setting up a new, empty database.
enum class ShopServerStep { Connect, SetUp, Open };

// The message for the engine's failure `engineText` at `step`: the server cannot be reached,
// the login is refused, this computer is not let in, the database does not exist, the login
// may not set the database up, the server lacks the citext extension, records the start needs
// were held by another till past the wait for them, the server has no free connection, the
// server's administrator ended the connection, the connection was lost after it was made;
// otherwise that the shop's database could not be opened.
kv::ui::Notice shopServerFailure(const ShopServerPlace &place,
                                 ShopServerStep step,
                                 const QString &engineText);

} // namespace kv::core
