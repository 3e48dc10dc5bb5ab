#pragma once

// The printer, driven in the module kelvora_print (platform/modules.h), so that the printing
// library and the print system's libraries load only when something is first printed.

#include "platform/modules.h"

#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <functional>

class QDialog;
class QPagedPaintDevice;
class QWidget;

namespace kv::report {

// Shows the printer dialog the module made and waits for it, as the program opens every box;
// returns how it closed (QDialog::Accepted or Rejected).
using OpenDialog = std::function<int(QDialog &dialog)>;

struct PrintJob
{
    QString printer; // "" for the print system's default
    QString title;   // the job's name in the print queue
    QPageSize pageSize;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    int pageCount = 0;
    bool ask = false; // the printer dialog first, where the user picks the printer and pages
    QWidget *parent = nullptr;
    OpenDialog open; // how the printer dialog is shown
};

// Paints pages first..last (from 0) onto the printer, deviceUnitsPerTwip device units to a
// twip. False when the printer refused a page.
using PaintPages = std::function<bool(QPagedPaintDevice &printer, double deviceUnitsPerTwip,
                                      int first, int last)>;

class PrintModule
{
public:
    static constexpr const char *kModule = "kelvora_print";
    static constexpr int kVersion = 2;

    // The default printer's name; "" when no printer is installed.
    virtual QString defaultPrinter() const = 0;
    // Prints the job at high resolution without margins through `paint`: every page, or
    // those the user picked. False when the user cancelled the dialog or `paint` failed.
    virtual bool print(const PrintJob &job, const PaintPages &paint) const = 0;
    // The printer dialog under the title, shown by `open`; the printer chosen, "" when it was
    // cancelled.
    virtual QString choosePrinter(QWidget *parent, const QString &title,
                                  const OpenDialog &open) const = 0;

protected:
    ~PrintModule() = default;
};

inline const PrintModule &printModule()
{
    return kv::modules::get<PrintModule>();
}

} // namespace kv::report
