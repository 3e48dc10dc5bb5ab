#pragma once

// Stored values put in order by the program as the engine's ORDER BY puts them, for work that
// orders or picks the first of many rows in memory rather than having the engine sort them
// (the stock rebuild's first piece of a group and first challan line of a style).

#include "dialect.h"
#include "nativestatement.h"

#include <string>

namespace kv::db {

// How text is compared: as stored, or without regard to case (the letters A-Z folded, as the
// file's case-insensitive columns compare; a server gives such texts folded already, through
// Dialect::groupingText).
enum class Letters { AsStored, AnyCase };

// The order of two values that are both there or both missing: numbers, then text, then
// bytes (a missing value before them all).
int compareStored(const StoredValue &a, const StoredValue &b, Letters letters);

// A value's text as the file's text conversion gives it ("'' || value"): appended to `out`.
void appendTextForm(std::string &out, const StoredValue &v);

// The order a plain ORDER BY gives on the engine: a missing value first (the file) or last (a
// server), the values there as compareStored() orders them.
class EngineOrder
{
public:
    explicit EngineOrder(const Dialect &dialect);

    int compare(const StoredValue &a, const StoredValue &b, Letters letters) const;
    // Appends the key of a text column's value, compared without regard to case: keys made
    // alike (joined by a byte below every text's) order bytewise as the engine orders the
    // values, a missing value where it puts one.
    void appendTextKey(std::string &key, const StoredValue &v) const;

private:
    bool m_missingFirst;
};

} // namespace kv::db
