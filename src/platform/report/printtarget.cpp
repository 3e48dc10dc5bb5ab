/*
 * Hands rendered pages to the installed print target, or to the real printer when none is
 * installed. The printer target turns the pages into a job for the print module and gives it a
 * callback, through which the module paints the page range it settled on. A capturing target
 * installs itself on construction and puts its predecessor back on destruction, so captures can be
 * nested.
 */
#include "platform/report/printtarget.h"

#include "platform/dialogs.h"
#include "platform/report/printmodule.h"
#include "platform/report/render.h"
#include "platform/ui/screen.h"

#include <QPagedPaintDevice>

namespace kv::report {

namespace {

class PrinterTarget : public PrintTarget
{
public:
    bool print(const RenderedPages &pages, PrintMode mode, QWidget *parent) override
    {
        // Checked before printModule(), so an empty report does not load the printing library.
        if (pages.isEmpty())
            return false;
        const PrintModule &printer = printModule();
        const QString name = printer.defaultPrinter();
        // Only direct printing needs a default printer; with AskPrinter the dialog still opens,
        // and the choice is made there.
        if (mode == PrintMode::DefaultPrinter && name.isEmpty()) {
            ui::msgBox(QStringLiteral("No printer is installed, so \"%1\" cannot be printed.")
                           .arg(pages.title),
                       ui::Icon::Critical,
                       ui::Buttons::Ok);
            return false;
        }
        PrintJob job;
        job.printer = name;
        job.title = pages.title;
        job.pageSize = pages.pageSize;
        job.orientation = pages.orientation;
        job.pageCount = pages.count();
        job.ask = mode == PrintMode::AskPrinter;
        job.parent = parent;
        job.open = ui::openModal;
        // The callback holds pages by reference, which works because print() paints before it
        // returns and does not keep the callback.
        return printer.print(job, [&pages](QPagedPaintDevice &device, double unitsPerTwip,
                                           int first, int last) {
            return paintPages(device, unitsPerTwip, pages, first, last);
        });
    }
};

PrinterTarget g_printer;
PrintTarget *g_target = nullptr;

} // namespace

QString choosePrinter(QWidget *parent, const QString &title)
{
    return printModule().choosePrinter(parent, title, ui::openModal);
}

PrintTarget *printTarget()
{
    return g_target ? g_target : &g_printer;
}

void setPrintTarget(PrintTarget *target)
{
    g_target = target;
}

CapturedPrints::CapturedPrints()
    : m_previous(g_target)
{
    setPrintTarget(this);
}

CapturedPrints::~CapturedPrints()
{
    // Restores only while this object is still the installed target, so a target installed later
    // stays in place.
    if (g_target == this)
        setPrintTarget(m_previous);
}

bool CapturedPrints::print(const RenderedPages &pages, PrintMode mode, QWidget *parent)
{
    Q_UNUSED(parent)
    jobs.push_back(Job {pages, mode});
    return answer;
}

} // namespace kv::report
