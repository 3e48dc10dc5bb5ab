// The module kelvora_print: printers, on Qt Print Support.

#include "printmodule.h"

#include <QLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace kv::report {

namespace {

// The printer dialog as a box of its own size (it grows with its options shown), shown by `open`.
int openFixed(QPrintDialog &dialog, const OpenDialog &open)
{
    if (QLayout *layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
    return open(dialog);
}

class QtPrintModule final : public PrintModule
{
public:
    QString defaultPrinter() const override
    {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // An empty name reaches print() as a job without a printer name, and the QPrinter then
        // keeps the printer it was constructed with.
        return info.isNull() ? QString() : info.printerName();
    }

    bool print(const PrintJob &job, const PaintPages &paint) const override
    {
        QPrinter printer(QPrinter::HighResolution);
        if (!job.printer.isEmpty())
            printer.setPrinterName(job.printer);
        printer.setDocName(job.title);
        // Full page puts the painter's origin at the corner of the paper instead of the printable
        // area, so positions in twips count from the paper's edge.
        printer.setFullPage(true);
        printer.setPageLayout(QPageLayout(job.pageSize, job.orientation, QMarginsF(0, 0, 0, 0)));

        int first = 0;
        int last = job.pageCount - 1;
        if (job.ask) {
            QPrintDialog dialog(&printer, job.parent);
            dialog.setMinMax(1, job.pageCount);
            if (openFixed(dialog, job.open) != QDialog::Accepted)
                return false;
            // The dialog counts pages from 1 and paint counts from 0, and a fromPage of 0 means no
            // range was set. Pages 3 to 5 of a 4-page job give first = 2 and last = min(3, 4) = 3.
            if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
                first = printer.fromPage() - 1;
                last = std::min(last, printer.toPage() - 1);
            }
        }
        // An inch has 1440 twips, so a 1200 dpi printer gets 1200 / 1440 = 0.83 units per twip.
        // The resolution is read after the dialog, where the user may have changed the printer.
        return paint(printer, printer.resolution() / 1440.0, first, last);
    }

    QString choosePrinter(QWidget *parent, const QString &title,
                          const OpenDialog &open) const override
    {
        QPrinter printer;
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        if (openFixed(dialog, open) != QDialog::Accepted)
            return QString();
        return printer.printerName();
    }
};

const QtPrintModule thePrintModule;

} // namespace

} // namespace kv::report

KV_MODULE_ENTRY(kv::report::PrintModule, kv::report::thePrintModule)
