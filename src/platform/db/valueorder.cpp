/*
 * Puts stored values in order in memory: first by the rank of their type, then by value within it.
 * EngineOrder lays the engine's place for missing values over compareStored(), and also builds
 * byte keys from appendTextForm() for text compared without regard to case. Both ways fold only
 * A-Z, through folded(), so the two must change together.
 */
#include "valueorder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kv::db {

namespace {

inline char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

// Integer and Real share a rank, so that 2 and 2.5 are compared by value rather than by type.
int rank(StoredValue::Type t)
{
    switch (t) {
    case StoredValue::Type::Null:
        return 0;
    case StoredValue::Type::Integer:
    case StoredValue::Type::Real:
        return 1;
    case StoredValue::Type::Text:
        return 2;
    case StoredValue::Type::Blob:
        return 3;
    }
    return 0;
}

} // namespace

int compareStored(const StoredValue &a, const StoredValue &b, Letters letters)
{
    if (rank(a.type) != rank(b.type))
        return rank(a.type) < rank(b.type) ? -1 : 1;
    switch (a.type) {
    case StoredValue::Type::Null:
        return 0;
    case StoredValue::Type::Integer:
    case StoredValue::Type::Real: {
        // Two integers are compared as integers, so that large neighbours are not rounded into
        // equality by a conversion.
        if (a.type == StoredValue::Type::Integer && b.type == StoredValue::Type::Integer)
            return a.integer < b.integer ? -1 : a.integer > b.integer ? 1 : 0;
        const long double x = a.type == StoredValue::Type::Integer ? a.integer : a.real;
        const long double y = b.type == StoredValue::Type::Integer ? b.integer : b.real;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    case StoredValue::Type::Text:
    case StoredValue::Type::Blob:
        break;
    }
    // Only the common length is compared here; with n = 0 memcmp is skipped.
    const size_t n = std::min(a.bytes.size(), b.bytes.size());
    if (letters == Letters::AnyCase && a.type == StoredValue::Type::Text) {
        for (size_t i = 0; i < n; ++i) {
            // Unsigned, as memcmp compares: a byte above 127 comes after the ASCII letters
            // whatever the sign of char.
            const auto x = static_cast<unsigned char>(folded(a.bytes[i]));
            const auto y = static_cast<unsigned char>(folded(b.bytes[i]));
            if (x != y)
                return x < y ? -1 : 1;
        }
    } else if (const int c = n ? std::memcmp(a.bytes.data(), b.bytes.data(), n) : 0) {
        return c < 0 ? -1 : 1;
    }
    // Equal over the common length, the shorter comes first: "ab" before "abc".
    return a.bytes.size() < b.bytes.size() ? -1 : a.bytes.size() > b.bytes.size() ? 1 : 0;
}

void appendTextForm(std::string &out, const StoredValue &v)
{
    switch (v.type) {
    case StoredValue::Type::Null:
        break;
    case StoredValue::Type::Integer:
        out += std::to_string(v.integer);
        break;
    case StoredValue::Type::Real: {
        char text[32];
        std::snprintf(text, sizeof text, "%.15g", v.real);
        out += text;
        break;
    }
    case StoredValue::Type::Text:
    case StoredValue::Type::Blob:
        out.append(v.bytes.data(), v.bytes.size());
        break;
    }
}

EngineOrder::EngineOrder(const Dialect &dialect)
    : m_missingFirst(dialect.sortsNullsFirst())
{
}

int EngineOrder::compare(const StoredValue &a, const StoredValue &b, Letters letters) const
{
    const bool aMissing = a.type == StoredValue::Type::Null, bMissing = b.type == StoredValue::Type::Null;
    // With missing values last, a present `a` gives false == false and so -1: it goes before the
    // missing `b`.
    if (aMissing != bMissing)
        return aMissing == m_missingFirst ? -1 : 1;
    return compareStored(a, b, letters);
}

void EngineOrder::appendTextKey(std::string &key, const StoredValue &v) const
{
    // "0" (or "2") for no value, else "1" and the value's text folded.
    if (v.type == StoredValue::Type::Null) {
        key += m_missingFirst ? '0' : '2';
        return;
    }
    key += '1';
    // Folding starts here, so what the caller already put in the key stays as it was.
    const size_t from = key.size();
    appendTextForm(key, v);
    for (size_t i = from; i < key.size(); ++i)
        key[i] = folded(key[i]);
}

} // namespace kv::db
