#pragma once

// The small round head-office indicator of the till, the exchange and the cash book.

#include "core/headofficelink.h"

class QLabel;

namespace kv::core {

// Shown while the link is shown; green or red, round at the label's size.
void paintIndicator(QLabel *indicator, const HeadOfficeLink &link);

} // namespace kv::core
