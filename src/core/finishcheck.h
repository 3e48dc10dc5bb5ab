#pragma once

// What a press of Finish leads to, on the till and on the exchange alike: the checks run in
// their order and the first that does not pass is the answer. The screen switches on the
// outcome and shows the message with `tell` (a refusal or warning) or `ask` (the question).

#include "platform/ui/notice.h"

#include <optional>

namespace kv::core {

struct FinishCheck
{
    enum class Outcome {
        Commit, // every check passed: store the bill
        Close, // nothing to store (the exchange's Cancel): close the screen, write nothing
        NeedGoods, // Finish with nothing on the bill: the warning, the bill stays as it is
        Refused, // a check failed: the message; nothing is stored
        AskCommission, // the question; Yes: Finish goes on without commission; No: focus
    };
    Outcome outcome = Outcome::Commit;
    // The warning, refusal or question: text, title, icon and the control that takes the
    // focus afterwards (for the question: the focus on No). The title is empty for the
    // program's own title.
    std::optional<kv::ui::Notice> message;
};

} // namespace kv::core
