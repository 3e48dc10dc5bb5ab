#pragma once

// A refusal of the administration windows: the notice, and what happens to the box that
// gets the focus (set to its trimmed text, emptied, or left as typed).

#include "platform/ui/notice.h"

namespace kv::admin {

struct BoxRefusal
{
    enum class Box { Keep, Trim, Empty };
    kv::ui::Notice notice;
    Box box = Box::Keep;

    friend bool operator==(const BoxRefusal &, const BoxRefusal &) = default;
};

// Five spaces, as several of the settings messages end or begin.
inline QString fiveBlanks()
{
    return QStringLiteral("     ");
}

} // namespace kv::admin
