#pragma once

// Where printed reports go. The real target drives QPrinter; tests install a
// CapturedPrints to see what would have been printed.

#include "platform/report/displaylist.h"

#include <QString>

#include <vector>

class QWidget;

namespace kv::report {

enum class PrintMode {
    DefaultPrinter, // at once, on the default printer, no dialog
    AskPrinter // the user picks the printer and the pages first (the preview's Print)
};

class PrintTarget
{
public:
    virtual ~PrintTarget() = default;
    // Prints every page of pages. True when the job went to the printer.
    virtual bool print(const RenderedPages &pages, PrintMode mode, QWidget *parent) = 0;
};

// The printer dialog under the title, opened as the program opens every box; the printer chosen,
// "" when it was cancelled.
QString choosePrinter(QWidget *parent, const QString &title);

// The installed target; the printer when none is installed.
PrintTarget *printTarget();
// Installs a target (nullptr restores the printer). The caller keeps ownership.
void setPrintTarget(PrintTarget *target);

// Records every print job instead of printing, while it lives.
class CapturedPrints : public PrintTarget
{
public:
    struct Job
    {
        RenderedPages pages;
        PrintMode mode;
    };

    CapturedPrints();
    ~CapturedPrints() override;
    bool print(const RenderedPages &pages, PrintMode mode, QWidget *parent) override;

    std::vector<Job> jobs;
    bool answer = true; // what print() reports

private:
    PrintTarget *m_previous;
};

} // namespace kv::report
