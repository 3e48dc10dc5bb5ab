#pragma once

// The desktop's message box as the clerk meets it, whatever words it was given: it stands
// within the screen, each of its buttons on the screen and enabled, its Details shown or not,
// and Return closes it. For
// the tests of the places that show words from outside (the head office's refusals, values of
// delivered lists, an engine's words). The desktop's boxes answer the dialog seam: no other
// answerer may be installed (no ScriptedAnswerer alive).

#include <QString>
#include <QStringList>

#include <functional>

namespace kv::test {

struct BoxSeen
{
    bool shown = false;
    QString title;
    QString text; // as the box shows it (without the places it may break a line)
    QString held; // as the box holds it, the places it may break a line that it put in kept
    QString details; // its Details part
    QStringList faults; // what stands out of the screen, cannot be reached, or did not close
};

// Runs `action`, which shows one message box through the dialog seam, looks at the box while it
// is open (and again with its Details shown, when it has them) and closes it by Return (a fault
// when Return does not).
BoxSeen seeMessageBox(const std::function<void()> &action);

} // namespace kv::test
