#pragma once

// A refusal of the administration windows: the kit's refusal with the box it trims or empties.

#include "platform/ui/notice.h"

namespace kv::admin {

using BoxRefusal = kv::ui::BoxRefusal;

// Five spaces, as several of the settings messages end or begin.
inline QString fiveBlanks()
{
    return QStringLiteral("     ");
}

} // namespace kv::admin
