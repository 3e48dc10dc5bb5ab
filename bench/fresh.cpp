/*
 * Measures work in a new process of this same executable and also waits for Qt windows to paint.
 * The parent, runFresh(), starts /proc/self/exe with a switch, a work's name and its arguments.
 * The child finds that name in the works() map, runs the work and prints its figures as tagged
 * text lines, which travel back through a pipe and are taken apart by readLine(). The painting
 * helpers share one pattern: an application-wide event filter notes the first accepted paint and
 * ends a local event loop.
 */
#include "fresh.h"

#include "platform/report/preview.h"
#include "platform/ui/mdichild.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

extern char **environ;

namespace kv::bench {

namespace {

constexpr const char *kSwitch = "--kelvora-fresh";
// The trailing space is part of the tag. readLine() skips exactly this length, so writer and
// reader must share the constant.
constexpr const char *kLine = "kelvora-fresh ";

double clockSeconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

long pageFaults()
{
    // RUSAGE_SELF covers all threads of the process. Minor and major faults are added, so a page
    // counts whether or not it had to come from disk.
    rusage use {};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt + use.ru_majflt;
}

std::map<std::string, FreshWork> &works()
{
    // Built on the first call, so a work can be added even from a static initialiser in another
    // source file.
    static std::map<std::string, FreshWork> named;
    return named;
}

std::string programPath()
{
    std::vector<char> path(4096);
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (n <= 0)
        throw std::runtime_error("fresh run: cannot find this program's file");
    // readlink() writes no terminating zero, so the length must come from its result.
    return std::string(path.data(), size_t(n));
}

// Reads one "kelvora-fresh ..." line into run; false when it is none.
bool readLine(const std::string &line, FreshRun &run)
{
    if (line.rfind(kLine, 0) != 0)
        return false;
    const char *rest = line.c_str() + std::strlen(kLine);
    double a = 0, b = 0, c = 0;
    int used = 0;
    // %n stores how many characters were consumed and is not part of sscanf's result, hence the
    // test for 3. The space before it skips the blank, so the name starts at rest + used and may
    // hold spaces: "took 0.5 0.6 120 bare year" gives used = 17 and the name "bare year".
    if (std::sscanf(rest, "took %lf %lf %lf %n", &a, &b, &c, &used) == 3 && used > 0) {
        run.took[rest + used] = {a, b, c};
        return true;
    }
    if (std::sscanf(rest, "number %lf %n", &a, &used) == 1 && used > 0) {
        run.numbers[rest + used] = a;
        return true;
    }
    return false;
}

// The child's own warnings, but for two the offscreen platform gives on every start.
void passWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))
        || text == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

void Stopwatch::restart()
{
    // Read in the same order as in took(), CPU, wall, faults, so the three intervals cover nearly
    // the same stretch.
    m_cpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    m_wall = clockSeconds(CLOCK_MONOTONIC);
    m_faults = pageFaults();
}

Took Stopwatch::took() const
{
    return {clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - m_cpu, clockSeconds(CLOCK_MONOTONIC) - m_wall,
            double(pageFaults() - m_faults)};
}

void addFreshWork(const std::string &name, FreshWork work)
{
    // A second work under the same name replaces the first.
    works()[name] = std::move(work);
}

std::optional<int> runFreshChild(int argc, char **argv)
{
    // An ordinary start of the program ends here with nullopt, and main() goes on as usual. The
    // switch counts only as the first argument and only with a name after it.
    if (argc < 3 || std::strcmp(argv[1], kSwitch) != 0)
        return std::nullopt;
    const auto found = works().find(argv[2]);
    if (found == works().end()) {
        std::fprintf(stderr, "fresh run: no work named \"%s\"\n", argv[2]);
        return 2;
    }
    qInstallMessageHandler(passWarnings);
    QStringList args;
    // The work's own arguments start at index 3, after program, switch and name. The decoding
    // mirrors toLocal8Bit() in runFresh().
    for (int i = 3; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    FreshRun run;
    // A work that throws ends with status 1 before any figure is printed, so the parent gets an
    // exception and not half a result.
    try {
        found->second(args, run);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fresh run of \"%s\": %s\n", argv[2], e.what());
        return 1;
    }
    std::fflush(stdout);
    // The name goes last because it may contain spaces. Numbers below use %.17g, enough digits to
    // read the same double back.
    for (const auto &[name, took] : run.took)
        std::printf("%stook %.9g %.9g %.0f %s\n", kLine, took.cpu, took.wall, took.faults,
                    name.c_str());
    for (const auto &[name, value] : run.numbers)
        std::printf("%snumber %.17g %s\n", kLine, value, name.c_str());
    std::fflush(stdout);
    return 0;
}

FreshRun runFresh(const std::string &name, const QStringList &args)
{
    const std::string program = programPath();
    // The order must match what runFreshChild() expects: argv[1] the switch, argv[2] the name, the
    // rest for the work.
    std::vector<std::string> words {program, kSwitch, name};
    for (const QString &a : args)
        words.push_back(a.toLocal8Bit().toStdString());
    std::vector<char *> argv;
    // The pointers lead into the strings held by words, so words must not change from here until
    // the child is started.
    for (std::string &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        throw std::runtime_error("fresh run: no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child in the order added: the write end becomes its standard output
    // first, and only then are both original descriptors closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    // Output already buffered here goes out before the child can write to the standard error it
    // shares.
    std::fflush(stdout);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end must go, or read() below would never see the end of the
    // pipe after the child exits.
    close(out[1]);
    // posix_spawn() returns the error number itself, which is why strerror() gets spawned and not
    // errno.
    if (spawned != 0) {
        close(out[0]);
        throw std::runtime_error("fresh run: cannot start " + program + ": " + std::strerror(spawned));
    }

    FreshRun run;
    std::string pending;
    char buffer[4096];
    // Reads to the end of the pipe before waiting for the child. Waiting first could hang, since a
    // child that fills the pipe blocks until someone reads.
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        pending.append(buffer, size_t(n));
        // A read can stop in the middle of a line, so only complete lines are taken and the tail
        // stays in pending for the next read.
        for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!readLine(line, run))
                std::printf("%s\n", line.c_str()); // the child's own output, passed on
        }
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal counts as failed too, and figures already read are dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("fresh run of \"" + name + "\" failed");
    return run;
}

namespace {

// Quits its loop once a paint event of a widget it is looking for has been handled.
class PaintWatch : public QObject
{
public:
    PaintWatch(QEventLoop &loop, std::function<bool(QWidget *)> isTarget)
        : m_loop(loop)
        , m_isTarget(std::move(isTarget))
    {
        // On the application object the filter sees events for its widgets before they are
        // delivered, so a QApplication must exist by now.
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    QWidget *painted() const { return m_painted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && watched->isWidgetType()) {
            auto *w = static_cast<QWidget *>(watched);
            if (m_isTarget(w)) {
                m_painted = w;
                // the loop ends once this paint (and the rest of its window's) is done
                m_loop.quit();
            }
        }
        // False lets the event go on to the widget, so the paint that was noticed really takes
        // place.
        return false;
    }

private:
    QEventLoop &m_loop;
    std::function<bool(QWidget *)> m_isTarget;
    QWidget *m_painted = nullptr;
};

constexpr int kGiveUpMs = 120000;

} // namespace

QWidget *openAndWaitUntilPainted(const std::function<void()> &open,
                                 const std::function<bool(QWidget *)> &isTarget)
{
    // Declared before watch, which keeps a reference to it, so the loop is destroyed last.
    QEventLoop loop;
    PaintWatch watch(loop, isTarget);
    if (open)
        open();
    // open() may run events itself, so the paint can already be over. A quit() sent before exec()
    // has no effect, and entering the loop then would wait for the timer.
    if (!watch.painted()) {
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
        giveUp.start(kGiveUpMs);
        loop.exec();
    }
    return watch.painted();
}

void waitUntilPainted(QWidget *widget)
{
    // Nothing here asks for a repaint, so one must be pending; otherwise the wait runs out and
    // this throws.
    if (!openAndWaitUntilPainted({}, [widget](QWidget *w) {
            return w == widget || widget->isAncestorOf(w);
        }))
        throw std::runtime_error("fresh run: the window was never painted");
}

void showAsAfterLogin()
{
    // Static, so later calls return at once and the lambdas below can use it without a capture.
    static QMainWindow *main = nullptr;
    if (main)
        return;
    main = new QMainWindow;
    for (const char *menu : {"&File", "&Sales", "&Reports", "&Help"})
        main->menuBar()->addMenu(QString::fromLatin1(menu))->addAction(QStringLiteral("Open"));
    main->addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Sale"));
    auto *area = new QMdiArea;
    main->setCentralWidget(area);
    main->statusBar()->addWidget(new QLabel(QStringLiteral("Logged in")));
    main->resize(1024, 768);
    kv::ui::setFrameArea(area);
    openAndWaitUntilPainted([] { main->show(); }, [](QWidget *w) { return w->window() == main; });
}

QWidget *previewUntilPainted(const std::function<void()> &open)
{
    // Only the widget inside the scroll area counts; paints of the preview's frame or other
    // controls are passed over. The lookup is repeated for each paint because the page may be put
    // in after the window appears.
    QWidget *page = openAndWaitUntilPainted(open, [](QWidget *w) {
        auto *preview = qobject_cast<kv::report::PreviewWindow *>(w->window());
        if (!preview)
            return false;
        const auto *scroll = preview->findChild<QScrollArea *>();
        return scroll && scroll->widget() == w;
    });
    return page ? page->window() : nullptr;
}

} // namespace kv::bench
