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
class QToolBar;

namespace kv::report {

class PageView;

// Opens report as a modeless preview and returns at once. The run starts only after the
// calling handler has returned (queued on the event loop); the window shows when the run
// completes, and an abandoned run shows nothing. The window owns the report and
// discards it when it closes.
void showPreview(std::unique_ptr<Report> report);

class PreviewWindow : public QMainWindow
{
    Q_OBJECT
public:
    // report must have run.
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
};

} // namespace kv::report
