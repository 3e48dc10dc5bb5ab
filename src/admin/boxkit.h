#pragma once

// Small helpers the administration windows share: a refusal applied to its box, and a
// caption placed beside a box.

#include "boxrefusal.h"

class QLabel;
class QWidget;

namespace kv::admin {

// Trims or empties the refusal's box (a line box or a text box), then shows the notice and
// gives the box the focus.
void applyRefusal(QWidget *form, const BoxRefusal &refusal);

// An unnamed caption label in twips.
QLabel *caption(QWidget *parent, const QString &text, int left, int top, int width = 1300);

} // namespace kv::admin
