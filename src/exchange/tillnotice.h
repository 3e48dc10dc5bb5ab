#pragma once

// The till's shared rules (code check, piece status, discount and key rules) answer with a
// message of their own making: the same text, title, icon and focus the exchange shows as a
// notice.

#include "platform/ui/notice.h"

#include <optional>

namespace kv::exchange {

template<class Said> kv::ui::Notice asNotice(const Said &said)
{
    return {said.text, said.title, said.icon, said.focus};
}

template<class Said> std::optional<kv::ui::Notice> asNotice(const std::optional<Said> &said)
{
    if (!said)
        return std::nullopt;
    return asNotice(*said);
}

} // namespace kv::exchange
