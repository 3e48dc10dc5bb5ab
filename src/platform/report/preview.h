#pragma once

// The preview window of a report run.

#include "platform/report/report.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QComboBox;
class QDockWidget;
class QLabel;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QTimer;
class QToolBar;

namespace kv::report {

class PageView;

// Opens report as a modeless preview and returns at once. The run starts only after the
// calling handler has returned (queued on the event loop); the window shows as soon as the
// first page is laid out (a run that ends within the first look shows whole), and the rest
// of the pages follow while the window is open. An abandoned run shows nothing, or closes
// the window it had opened. The window owns the report and discards it when it closes. It
// opens inside the main window's frame when there is one.
void showPreview(std::unique_ptr<Report> report);

// How long the preview's run holds the event loop: the first look (the window waits for
// its first page, and for the rest at most this long and until this many pages are done: a
// short report shows whole, a long one shows its first page without waiting for more) and
// each later slice.
struct PreviewPacing
{
    int firstLookMs = 100;
    int sliceMs = 30;
    int firstLookPages = 8;
};
void setPreviewPacing(const PreviewPacing &pacing);
PreviewPacing previewPacing();

class PreviewWindow : public QMainWindow
{
    Q_OBJECT
public:
    // report must have started its run (it may have finished it).
    explicit PreviewWindow(std::unique_ptr<Report> report, QWidget *parent = nullptr);
    ~PreviewWindow() override;

    // The open previews.
    static QList<PreviewWindow *> openWindows();

    Report &report() const { return *m_report; }
    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int index);
    double zoom() const { return m_zoom; } // 1 = screen size
    void setZoom(double zoom);

    // The action of tool index of the report's tool list.
    QAction *toolAction(int index) const;
    // Clicks tool index as the user would; an unusable tool does nothing.
    void clickTool(int index);
    // Whether tool index can be used: switched on, and for Copy, Print switched on as well.
    bool isToolUsable(int index) const;
    // Closes the window from code (the close mode the report sees is CloseMode::Code).
    bool closeFromCode();

    // The run laying out the rest of the pages: one slice of it, as its timer does.
    void continueRun();
    bool isRunDone() const;
    // The text beside the page box: " of M ", or the pages so far while the run goes on.
    QString pageCountText() const;
    // The window's own Close button on its toolbar (not one of the report's tools).
    QAction *closeAction() const { return m_closeAction; }
    // Shows the window at a size that fits, inside the main window's frame when there is one.
    void showFitted();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildToolbar();
    void syncTools();
    void runBuiltIn(ToolAction action);
    bool printUsable() const;
    void printPages();
    void copyPage();
    void findText();
    void zoomStep(int direction);
    void updatePageControls();
    void updatePageCount();
    // Lays the rest of the pages out now (print, copy and find work on the whole report);
    // false when the run was abandoned (the window is then closing).
    bool completeRun();
    void runEnded(Report::Progress progress);
    int pageCount() const;

    std::unique_ptr<Report> m_report;
    QToolBar *m_toolbar = nullptr;
    std::vector<QAction *> m_actions; // one per tool, in tool order
    QComboBox *m_zoomBox = nullptr;
    QSpinBox *m_pageBox = nullptr;
    QLabel *m_pageCount = nullptr;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    QDockWidget *m_contents = nullptr;
    QListWidget *m_pageList = nullptr;
    int m_page = 0;
    double m_zoom = 1.0;
    CloseMode m_closeMode = CloseMode::User;
    QTimer *m_runTimer = nullptr;
    QAction *m_closeAction = nullptr;
    int m_listedPages = 0;
    bool m_forceClose = false;
};

} // namespace kv::report
