#pragma once

// Pieces the cash-book windows share: placing a window in the main window, the head-office
// indicator, an amount box, and showing a refusal.

#include "cashentry.h"

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace kv::cashbook {

// Shows the form as a child window of the main window at the given place (twips), or as a
// window of its own when there is no main window.
void showAsChild(QWidget *form, int leftTwips, int topTwips);
// Shows a window that is already open again.
void bringToFront(QWidget *form);
// Closes a window together with its child-window frame.
void closeWindow(QWidget *form);
// Hides a window (its child-window frame too) while a look-up it opened is shown.
void hideWindow(QWidget *form);

// The small round indicator at the top right (painted by kv::core::paintIndicator); hidden
// until the link is shown.
QLabel *makeIndicator(QWidget *parent, int leftTwips, int topTwips);

// A caption beside a box, and a sunken label that shows a value.
QLabel *captionLabel(QWidget *parent, const char *text, int leftTwips, int topTwips,
                     int widthTwips = 1300);
QLabel *valueLabel(QWidget *parent, const char *name, int leftTwips, int topTwips,
                   int widthTwips);

// An amount box: digits and one point, right-aligned, at most maxLength characters.
QLineEdit *makeAmountBox(QWidget *parent, int maxLength);

// Shows the refusal's message and gives the focus to the box.
void showRefusal(const Refusal &refusal, QWidget *focus);

} // namespace kv::cashbook
