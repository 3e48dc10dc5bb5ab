#pragma once

// Captions kept whole in their boxes: labels, buttons, check boxes, option buttons, group box
// titles, grid headers and date boxes, at the font they are shown in.

#include <QList>

class QTableWidget;
class QWidget;

namespace kv::ui {

// Keeps a caption whole in its box at the font it is shown in: a box laid over the caption's
// end takes that part of it, the box grows where there is room beside it (into no sibling and
// not past its parent), else the blanks that pad it go, else the font steps down by half
// points. Works on labels, buttons, check boxes, option buttons, group box titles, grid
// headers and date boxes (the date shown whole); `fitCaptions` does it for every control of a
// window. A window placed in the frame is as wide as its title needs.
void fitCaption(QWidget *control);
void fitCaptions(QWidget *window);
// The first `shown` columns of a grid side by side in the width it shows (beside its scroll
// bar), each at least as wide as its heading, the heading's font stepped down by half points
// when the headings need more; the room left is shared by `shares` (none: left empty). The
// columns after them are as wide as their headings, reached by scrolling.
void fitColumnsInView(QTableWidget *grid, int shown, const QList<int> &shares = {});
// True when the control's caption fits and no box in front of it covers part of it (what the
// screen tests check).
bool captionFits(const QWidget *control);

// Fits the captions of each of the program's windows (named after it) when it is first shown.
void fitCaptionsWhenFirstShown();

} // namespace kv::ui
