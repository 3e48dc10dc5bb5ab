#pragma once

// Work measured as the clerk meets it: in a process of its own that has not just made or read
// the data, as the program is just after login, and with the window it opens shown and
// painted.
//
// A benchmark names the works it measures this way (addFreshWork) and calls runFreshChild()
// at the top of main(), once its application object exists. runFresh() then starts the same
// program again to run one work once: the child opens the saved shop itself, runs the work,
// writes what it measured to its standard output and ends; the parent reads it back. The child
// inherits the environment and the cores the parent is pinned to (taskset).
//
//     kv::bench::addFreshWork("bare year", [](const QStringList &args, kv::bench::FreshRun &run) {
//         ... open args[0], get ready ...
//         const kv::bench::Stopwatch watch;
//         ... the work ...
//         run.took["bare year"] = watch.took();
//     });
//     ...
//     const kv::bench::FreshRun r = kv::bench::runFresh("bare year", {shopFile});

#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QWidget;

namespace kv::bench {

// Seconds of CPU (the process's, all of its threads), seconds on the clock, and the page
// faults the process took meanwhile (memory touched for the first time, code met for the
// first time: what a fresh process pays and a warm one does not).
struct Took
{
    double cpu = 0;
    double wall = 0;
    double faults = 0;
};

// Started when made.
class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart();
    Took took() const;

private:
    double m_cpu = 0;
    double m_wall = 0;
    long m_faults = 0;
};

// What one run in a fresh process measured: times and plain numbers (rows, pages), by name.
struct FreshRun
{
    std::map<std::string, Took> took;
    std::map<std::string, double> numbers;
};

// A work a fresh process can run: the arguments runFresh was given, and where it writes what
// it measured.
using FreshWork = std::function<void(const QStringList &args, FreshRun &run)>;

// Names a work for runFresh; before runFreshChild() is called.
void addFreshWork(const std::string &name, FreshWork work);

// In a process runFresh started: runs the asked work and returns the process's exit status
// (main returns it); otherwise nothing.
std::optional<int> runFreshChild(int argc, char **argv);

// Runs the named work once in a new process of this program and returns what it measured.
// Throws std::runtime_error when the child fails (its error output is passed through).
FreshRun runFresh(const std::string &name, const QStringList &args = {});

// The program as it stands after login, without its data: a screen-sized main window with a
// menu bar, a toolbar, a line of text and the frame the program's windows open in, shown and
// painted. Call it before the clock starts, so that the window system, the style and the fonts
// have been read as they have when the clerk opens a window or a report. It stays open.
void showAsAfterLogin();

// Runs the event loop until `widget` (shown, with something in it changed) or one of its
// children has been painted. openAndWaitUntilPainted calls `open` first (the clerk's click)
// and waits for the first painting of a widget that `isTarget` accepts, and returns it
// (nullptr when none was painted within two minutes). The loop sleeps while it waits, so the
// time it takes is the program's.
void waitUntilPainted(QWidget *widget);
QWidget *openAndWaitUntilPainted(const std::function<void()> &open,
                                 const std::function<bool(QWidget *)> &isTarget);
// A report's preview, opened as the program's Preview opens it (open() calls
// kv::designs::previewDesign or kv::report::showPreview), until its first page is shown and
// painted. Returns the preview window (kv::report::PreviewWindow), or nullptr when none came.
QWidget *previewUntilPainted(const std::function<void()> &open);

} // namespace kv::bench
