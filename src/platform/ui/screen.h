#pragma once

// The screen kit: how every window of the program is opened, placed, closed, wired and
// captioned. A window is one of its kind (`openOne`), shown inside the main window's frame
// at its own size and place, and goes whole when it closes; clicks and keys reach its
// handlers through `onClick` / `onDoubleClick` / `onKey`; captions stay whole in their boxes
// (`fitCaption`); fonts go through the font map (fonts.h).

#include "fonts.h"
#include "mdichild.h"

#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <Qt>

#include <functional>
#include <utility>

class QDialog;
class QFrame;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QTableWidget;
class QWidget;

namespace kv::ui {

// Where a window opens inside the frame.
struct Placement
{
    enum class Kind {
        At,         // left and top in twips
        FrameShare, // left = frame width / a, top = frame height / b (as the windows place
                    // themselves by the frame's size)
        Maximised,  // fills the frame
        Centred,    // in the middle of the frame
        OnScreen,   // a window of its own, also beside a frame, centred on the screen
        OverMain    // a window of its own over the main window: left = frame width × a,
                    // top = frame height × b from the main window's outer corner (without
                    // a main window, where the desktop puts it)
    };
    Kind kind = Kind::Centred;
    double a = 0;
    double b = 0;
    // The sub-window's flags; a fixed-size dialog frame by default.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint;

    static Placement at(int leftTwips, int topTwips)
    {
        return {Kind::At, double(leftTwips), double(topTwips)};
    }
    static Placement frameShare(double widthDivisor, double heightDivisor)
    {
        return {Kind::FrameShare, widthDivisor, heightDivisor};
    }
    static Placement maximised()
    {
        Placement p {Kind::Maximised};
        p.flags = Qt::WindowFlags();
        return p;
    }
    static Placement centred() { return {Kind::Centred}; }
    static Placement onScreen() { return {Kind::OnScreen}; }
    static Placement overMainWindow(double leftFraction, double topFraction)
    {
        return {Kind::OverMain, leftFraction, topFraction};
    }
    Placement withFlags(Qt::WindowFlags f) const
    {
        Placement p = *this;
        p.flags = f;
        return p;
    }
};

// Shows a window (made and loaded already) at its place inside the frame, raised, restored
// and active. Without a frame it is shown as a window of its own, centred on the screen
// unless it was placed already. A window closes whole: its sub-window goes with it.
void place(QWidget *form, const Placement &where);

// A window whose load failed: it goes at once (with its sub-window, had the load shown it
// already), without its closing handlers, so nothing half-loaded is left on screen or kept for
// the next opening.
void discardHalfLoaded(QWidget *form);

// The one window of its kind: the one open already is raised and focused; otherwise `make`
// makes a new one (which then gets `fresh` = true, for its load), and it is placed. A load
// that throws leaves no window behind and the failure goes on to the caller (the net shows
// it there).
template<class Form> struct Opened
{
    Form *form = nullptr;
    bool fresh = false;
};

template<class Form> QPointer<Form> &theOne()
{
    static QPointer<Form> one;
    return one;
}

template<class Form, class Make>
Opened<Form> openOne(QPointer<Form> &slot, const Placement &where, Make make,
                     const std::function<void(Form *)> &load = {})
{
    const bool fresh = slot.isNull();
    if (fresh) {
        slot = make();
        if (load) {
            try {
                load(slot.data());
            } catch (...) {
                Form *half = slot.data();
                slot = nullptr;
                discardHalfLoaded(half);
                throw;
            }
        }
        if (!slot)
            return {nullptr, true};
    }
    place(slot.data(), where);
    return {slot.data(), fresh};
}

template<class Form>
Opened<Form> openOne(const Placement &where, const std::function<void(Form *)> &load = {})
{
    return openOne(theOne<Form>(), where, [] { return new Form; }, load);
}

template<class Form> Form *openedOne()
{
    return theOne<Form>().data();
}

// Closes a window with its sub-window; hides it (with its sub-window) while a look-up it
// opened is shown.
bool closeWhole(QWidget *form);
void hideWhole(QWidget *form);

// A dialog the caller waits on: shown modal as a window of its own, centred on the screen;
// returns how it closed (QDialog::Accepted or Rejected).
int openModal(QDialog &dialog);

// A small window of its own over another window (a child of it, e.g. the calendar over the
// main window), placed by `where` from its outer corner: `frameShare` counts fractions of its
// outer size. Shown and active.
void openOver(QWidget *window, const QWidget *over, const Placement &where);

// Click, double-click and key adapters in place of per-window event filters. The key
// handler returns true when it took the key (the box then never sees it).
void onClick(QWidget *w, std::function<void()> handler);
void onDoubleClick(QWidget *w, std::function<void()> handler);
// The right button's press at a point of the control, taken there (the control never sees
// it, so its current row stays the one before the click).
void onRightPress(QWidget *w, std::function<void(const QPoint &)> handler);
void onKey(QWidget *w, std::function<bool(QKeyEvent *)> handler);
// Enter or Return.
bool isEnter(const QKeyEvent *key);
// Focus leaving a box.
void onFocusOut(QWidget *w, std::function<void()> handler);
// The user leaving a box by Tab, Backtab or the mouse (not a message box or another window
// taking the focus).
void onLeave(QWidget *w, std::function<void()> handler);
// The box getting the focus from the user (not back from its own list or a message box).
void onFocusIn(QWidget *w, std::function<void()> handler);
// Lets only the characters of `allowed` (and Backspace, Enter and the editing keys) reach
// the box; pasted text keeps only those characters too (and its first point).
void keepOnly(QWidget *lineBox, const QString &allowed);
inline QString digits()
{
    return QStringLiteral("0123456789");
}
// The mouse coming over a control or moving on it.
void onHover(QWidget *w, std::function<void()> handler);
// A control that shows no tooltip (not even its caption, as a toolbar button would).
void noToolTip(QWidget *w);

// A sunken label that shows a value, and a framed panel, both placed in twips.
QLabel *sunkenLabel(QWidget *parent, const QString &name, const QRect &twips);
QFrame *frame(QWidget *parent, const QString &name, const QRect &twips);
// A frame with its caption along its top edge; what it holds is placed below the caption.
QGroupBox *titledFrame(QWidget *parent, const QString &name, const QString &caption, const QRect &twips);
// A control's text colour (and, when given, its background).
void setForeground(QWidget *w, const QColor &colour);
void setBackground(QWidget *w, const QColor &colour);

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

// Installs the kit's application-wide parts: the font map, the main window's menu shortcuts
// winning over the boxes' editing keys, captions fitted when a window is first shown.
void installScreenKit();

} // namespace kv::ui
