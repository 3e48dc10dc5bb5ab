#include "platform/report/printtarget.h"

#include "platform/dialogs.h"
#include "platform/report/render.h"

#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace kv::report {

namespace {

class PrinterTarget : public PrintTarget
{
public:
    bool print(const RenderedPages &pages, PrintMode mode, QWidget *parent) override
    {
        if (pages.isEmpty())
            return false;
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (mode == PrintMode::DefaultPrinter && info.isNull()) {
            ui::msgBox(QStringLiteral("No printer is installed, so \"%1\" cannot be printed.")
                           .arg(pages.title),
                       ui::Icon::Critical,
                       ui::Buttons::Ok);
            return false;
        }
        QPrinter printer(QPrinter::HighResolution);
        if (!info.isNull())
            printer.setPrinterName(info.printerName());
        printer.setDocName(pages.title);
        printer.setFullPage(true);
        printer.setPageLayout(
            QPageLayout(pages.pageSize, pages.orientation, QMarginsF(0, 0, 0, 0)));

        int first = 0;
        int last = pages.count() - 1;
        if (mode == PrintMode::AskPrinter) {
            QPrintDialog dialog(&printer, parent);
            dialog.setMinMax(1, pages.count());
            if (dialog.exec() != QDialog::Accepted)
                return false;
            if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
                first = printer.fromPage() - 1;
                last = std::min(last, printer.toPage() - 1);
            }
        }

        return paintPages(printer, printer.resolution() / 1440.0, pages, first, last);
    }
};

PrinterTarget g_printer;
PrintTarget *g_target = nullptr;

} // namespace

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
