#pragma once

// Pieces the cash-book windows share: the head-office indicator and showing a refusal of
// their rules.

#include "cashentry.h"

#include "platform/ui/notice.h"

class QLabel;
class QWidget;

namespace kv::cashbook {

// The small round indicator at the top right (painted by kv::core::paintIndicator); hidden
// until the link is shown.
QLabel *makeIndicator(QWidget *parent, int leftTwips, int topTwips);

// Shows a refusal of the window's rules: the box it names loses its outer blanks first (the
// clerk sees what was taken as empty), then the notice is told and the box gets the focus.
void refuse(QWidget *form, const kv::ui::Notice &notice);

} // namespace kv::cashbook
