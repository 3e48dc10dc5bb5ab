/*
 * Turns a password into a text that describes itself and checks a typed password against it.
 * hashPassword() draws a salt, stretches the password through derive() and joins scheme, count,
 * salt and hash with '$'. verifyPassword() splits that text and derives again with the salt and
 * count found in it, so hashes made under another work factor still verify. The count for new
 * hashes is shared by the whole process in gIterations.
 */
#include "passwords.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>

namespace kv::core {

namespace {

// Stored inside the hashes: with another text here, isPasswordHash() would take existing hashes
// for plain passwords.
const QString kScheme = QStringLiteral("pbkdf2-sha256");
// PBKDF2-SHA256 at the work factor current guidance asks for. Older hashes carry their own
// count and keep verifying; needsRehash() tells the caller to renew them.
constexpr int kIterations = 600000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
std::atomic<int> gIterations {kIterations};

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return pbkdf2Sha256(password.toUtf8(), salt, iterations, kHashBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

// PBKDF2 (RFC 8018) with HMAC-SHA256 as its pseudo-random function.
QByteArray pbkdf2Sha256(const QByteArray &password, const QByteArray &salt, int iterations,
                        int length)
{
    if (iterations < 1 || length < 1)
        return {};
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    QByteArray key;
    // A block adds 32 bytes and is numbered from 1, high byte first: a length of 40 takes two
    // blocks, 64 bytes cut to 40.
    for (quint32 block = 1; key.size() < length; ++block) {
        const char index[4] = {char(block >> 24), char(block >> 16), char(block >> 8), char(block)};
        mac.reset();
        mac.addData(salt);
        mac.addData(index, 4);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        key += t;
    }
    key.truncate(length);
    return key;
}

int hashIterations()
{
    return gIterations.load();
}

CheapPasswordHashes::CheapPasswordHashes(int iterations)
    : m_previous(gIterations.exchange(iterations))
{
}

// Nested objects must end in reverse order, or an outer count stays in force.
CheapPasswordHashes::~CheapPasswordHashes()
{
    gIterations.store(m_previous);
}

QString hashPassword(const QString &password)
{
    return hashPassword(password, hashIterations());
}

QString hashPassword(const QString &password, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray hash = derive(password, salt, iterations);
    // Base64 has no '$', so the text splits into exactly four parts; the salt takes 24 characters,
    // the hash 44.
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool needsRehash(const QString &stored)
{
    if (!isPasswordHash(stored))
        return true;
    // A count that is no number reads as 0 and asks for renewal; a hash with more iterations than
    // now used is kept.
    return stored.section(QLatin1Char('$'), 1, 1).toInt() < hashIterations();
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(kScheme + QLatin1Char('$'));
}

bool verifyPassword(const QString &stored, const QString &typed, bool *isPlain)
{
    if (isPlain)
        *isPlain = false;
    // *isPlain is set even when the comparison fails, so the caller must look at the result first.
    if (!isPasswordHash(stored)) {
        if (isPlain)
            *isPlain = true;
        return sameBytes(stored.toUtf8(), typed.toUtf8());
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // The upper bound caps the work one stored value can demand.
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray hash = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || hash.isEmpty())
        return false;
    return sameBytes(derive(typed, salt, iterations), hash);
}

} // namespace kv::core
