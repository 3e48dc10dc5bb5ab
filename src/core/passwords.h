#pragma once

// How users' passwords are stored and checked (salted hashes; old plain ones upgraded on
// login).

#include <QByteArray>
#include <QString>

namespace kv::core {

// Salted password hashes: "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in
// base64). Nothing here ever keeps or logs the password itself.
// New hashes get hashIterations() iterations.
QString hashPassword(const QString &password);
// The same with a given number of iterations (the hash records it; verification uses the
// recorded number).
QString hashPassword(const QString &password, int iterations);

// True when `typed` matches `stored`. A stored value without the scheme prefix is an old
// plain password: it is compared as it stands (exactly, with case) and *isPlain is set, so
// that the caller can rewrite it as a hash.
bool verifyPassword(const QString &stored, const QString &typed, bool *isPlain = nullptr);

// The key PBKDF2-HMAC-SHA256 derives: `length` bytes after `iterations` rounds.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length);

// True when the stored value is one of our hashes.
bool isPasswordHash(const QString &stored);

// True when the stored value should be written anew at the next good login: a plain
// password, or a hash made with fewer iterations than hashPassword() uses now.
bool needsRehash(const QString &stored);

// The number of iterations hashPassword() gives a new hash: the full work factor, unless a
// CheapPasswordHashes is alive.
int hashIterations();

// For tests only: while alive, hashPassword() makes hashes with a few iterations, so that a
// test that saves or changes many passwords does not spend its time in the hash. The hashes
// record their count, so they verify as any other. The program never makes one.
class CheapPasswordHashes
{
public:
    explicit CheapPasswordHashes(int iterations = 2);
    ~CheapPasswordHashes();
    CheapPasswordHashes(const CheapPasswordHashes &) = delete;
    CheapPasswordHashes &operator=(const CheapPasswordHashes &) = delete;

private:
    int m_previous;
};

} // namespace kv::core
