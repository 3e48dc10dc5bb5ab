#pragma once

// A value as the database keeps it, read by a cursor (cursor.h) or the embedded database's own
// statements (nativestatement.h) without a QVariant: what business code that reads many rows
// by their stored forms takes, without the road beneath.

#include <QtGlobal>

#include <string_view>

namespace kv::db {

// A value as the embedded database keeps it (a server's value read into the same kinds). Text
// (UTF-8) and bytes are borrowed: from a NativeStatement's column they live until that
// statement steps or resets, from a cursor's until it moves to the next row.
struct StoredValue
{
    enum class Type { Null, Integer, Real, Text, Blob };
    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    std::string_view bytes;
};

} // namespace kv::db
