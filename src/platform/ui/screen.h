#pragma once

// The screen kit: how every window of the program is opened, placed and closed. A window is
// one of its kind (`openOne`), shown inside the main window's frame at its own size and place,
// and goes whole when it closes. The kit's other parts come with it: its builders
// (formkit.h), the click and key adapters (adapters.h), caption fitting (captionfit.h) and
// the font map (fonts.h); the application-wide keys (appkeys.h) go on with `installScreenKit`.

#include "adapters.h"
#include "captionfit.h"
#include "fonts.h"
#include "formkit.h"
#include "mdichild.h"

#include <QPointer>
#include <Qt>

#include <functional>

class QDialog;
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
// unless it was placed already; a dialog of fixed size with a title bar shown so is declared a
// box for the window manager (windowmanager.h). A window closes whole: its sub-window goes
// with it.
void place(QWidget *form, const Placement &where);

// True while `place` is placing the window that holds the control (the window is not yet
// where it will stay).
bool beingPlaced(const QWidget *control);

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

// A dialog the caller waits on: a box for the window manager (windowmanager.h), shown modal as
// a window of its own, centred on the screen; returns how it closed (QDialog::Accepted or
// Rejected).
int openModal(QDialog &dialog);

// A small window of its own over another window (a child of it, e.g. the calendar over the
// main window), placed by `where` from its outer corner: `frameShare` counts fractions of its
// outer size. A box for the window manager (windowmanager.h); shown and active.
void openOver(QWidget *window, const QWidget *over, const Placement &where);

// Installs the kit's application-wide parts: the font map, the desktop's message and input
// boxes (boxes.h), the wait notice, captions fitted when a window is first shown, and the
// application-wide keys (appkeys.h).
void installScreenKit();

} // namespace kv::ui
