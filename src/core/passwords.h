#pragma once

#include <QString>

namespace kv::core {

// Salted password hashes: "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in
// base64). Nothing here ever keeps or logs the password itself.
QString hashPassword(const QString &password);

// True when `typed` matches `stored`. A stored value without the scheme prefix is an old
// plain password: it is compared as it stands (exactly, with case) and *isPlain is set, so
// that the caller can rewrite it as a hash.
bool verifyPassword(const QString &stored, const QString &typed, bool *isPlain = nullptr);

// True when the stored value is one of our hashes.
bool isPasswordHash(const QString &stored);

// True when the stored value should be written anew at the next good login: a plain
// password, or a hash made with fewer iterations than hashPassword() uses now.
bool needsRehash(const QString &stored);

} // namespace kv::core
