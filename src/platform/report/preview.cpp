/*
 * Shows a report in a window while its later pages are still being laid out. showPreview() lays
 * out the first pages from the event loop and hands the report to a PreviewWindow, which owns it
 * and continues the run in timer slices; runEnded() acts on the outcome of each slice. Changes of
 * page or zoom end in updatePageControls(), which passes m_page and m_zoom to the view and the
 * tool widgets. Commands that need the whole report go through completeRun() first, and
 * closeEvent() lets the report refuse to close.
 */
#include "platform/report/preview.h"

#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/report/render.h"
#include "platform/twips.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>

namespace kv::report {

namespace {

// Must stay in ascending order: zoomStep() walks it upwards, and setZoom() takes the first and
// last entries as its limits.
constexpr double ZoomLevels[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};
constexpr int PaperGap = 12; // pixels of desk around the paper

} // namespace

// Paints the current page at the current zoom.
class PageView : public QWidget
{
public:
    explicit PageView(QWidget *parent)
        : QWidget(parent)
    {
        setAutoFillBackground(false);
    }

    // Hides QWidget::show(): this one chooses what is painted and does not make the widget
    // visible. The scale is in pixels per twip: with 15 twips to a pixel, zoom 0.5 gives 1/30, so
    // a paper 12000 twips wide takes about 400 pixels plus 24 of desk.
    void show(const RenderedPages *pages, int index, double zoom)
    {
        // The page shown stays laid out; the one shown before is let go.
        if (m_pages && (pages != m_pages || index != m_index) && m_index >= 0
            && m_index < m_pages->count())
            m_pages->pages[size_t(m_index)].items.release();
        m_pages = pages;
        m_index = index;
        m_scale = zoom / TwipsPerPixel;
        const QSize paper = pages ? pages->paperOf(index) : QSize();
        // The fixed size is what makes the scroll area scroll. Rounding up keeps the last partial
        // pixel of the paper inside the widget.
        setFixedSize(qCeil(paper.width() * m_scale) + 2 * PaperGap,
                     qCeil(paper.height() * m_scale) + 2 * PaperGap);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Dark));
        // With no such page, only the desk is painted.
        if (!m_pages || m_index < 0 || m_index >= m_pages->count())
            return;
        // Shifted in plain pixels, outside the scale, so the desk keeps the same width at every
        // zoom.
        p.translate(PaperGap, PaperGap);
        const Page &page = m_pages->pages[size_t(m_index)];
        // Called for its effect: the page is laid out now if it is not yet, and stays so until
        // show() moves to another page.
        page.items.list();
        paintPage(p, page, m_pages->paperOf(m_index), m_scale);
    }

private:
    const RenderedPages *m_pages = nullptr;
    int m_index = 0;
    double m_scale = 1.0 / TwipsPerPixel;
};

namespace {

PreviewPacing g_pacing;
// Not owned: the constructor adds a window and the destructor takes it out.
std::vector<PreviewWindow *> g_windows; // every preview alive, in the order opened

} // namespace

void setPreviewPacing(const PreviewPacing &pacing)
{
    g_pacing = pacing;
}

PreviewPacing previewPacing()
{
    return g_pacing;
}

void showPreview(std::unique_ptr<Report> report)
{
    if (!report)
        return;
    // The shared holder keeps the lambda copyable although the report itself can only be moved.
    auto holder = std::make_shared<std::unique_ptr<Report>>(std::move(report));
    // Runs once control is back in the event loop, so the caller's own handler does not wait for
    // the first pages or see their exceptions.
    QTimer::singleShot(0, qApp, [holder] {
        std::unique_ptr<Report> r = std::move(*holder);
        try {
            if (!r->startRun())
                return;
            // The first page, and as much more as the first look allows: a short report
            // shows whole at once.
            if (r->runSome(g_pacing.firstLookMs, 1, std::max(1, g_pacing.firstLookPages))
                == Report::Progress::Abandoned)
                return;
            // The window now owns the report and deletes itself on closing, so no pointer to it is
            // kept here.
            auto *window = new PreviewWindow(std::move(r));
            window->showFitted();
        } catch (const std::exception &e) {
            // If the failure came after the report was moved into the window, r is empty and the
            // title has to be left blank.
            reportFault(r ? r->title() : QString(), ui::plainReason(e));
        }
    });
}

PreviewWindow::PreviewWindow(std::unique_ptr<Report> report, QWidget *parent)
    : QMainWindow(parent)
    , m_report(std::move(report))
{
    g_windows.push_back(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(m_report->title());
    // The window's own menu of bars and panels would open the contents panel behind a
    // switched-off tool: the tools are the only road.
    setContextMenuPolicy(Qt::NoContextMenu);

    m_view = new PageView(this);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);
    setCentralWidget(m_scroll);
    setFocusProxy(m_scroll);

    m_pageList = new QListWidget(this);
    // The row is -1 when the list has no current entry; that must not turn into a jump to the
    // first page.
    kv::ui::on(m_pageList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            setCurrentPage(row);
    });
    m_contents = new QDockWidget(tr("Contents"), this);
    m_contents->toggleViewAction()->setEnabled(false);
    m_contents->setWidget(m_pageList);
    addDockWidget(Qt::LeftDockWidgetArea, m_contents);
    m_contents->hide();

    m_toolbar = addToolBar(tr("Preview"));
    m_toolbar->setMovable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Ends in updatePageControls(), which updates the view and the page list, so both are created
    // before it.
    buildToolbar();

    // Paging and zoom keys belong to the window, not to a tool: they always work; so does
    // Escape, which closes it as its Close button does.
    const std::pair<QKeySequence, std::function<void()>> keys[] = {
        {QKeySequence(Qt::Key_PageDown), [this] { setCurrentPage(m_page + 1); }},
        {QKeySequence(Qt::Key_PageUp), [this] { setCurrentPage(m_page - 1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { setCurrentPage(0); }},
        {QKeySequence(Qt::CTRL | Qt::Key_End), [this] { setCurrentPage(pageCount() - 1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { zoomStep(+1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), [this] { zoomStep(+1); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { zoomStep(-1); }},
        {QKeySequence(Qt::Key_Escape), [this] { close(); }},
    };
    for (const auto &[key, run] : keys) {
        auto *shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        kv::ui::on(shortcut, &QShortcut::activated, this, run);
    }

    // The rest of the pages are laid out in slices between the window's events.
    m_runTimer = new QTimer(this);
    // An interval of 0 fires on each turn of the event loop, so the run goes on as fast as the
    // window's other events let it.
    m_runTimer->setInterval(0);
    kv::ui::on(m_runTimer, &QTimer::timeout, this, &PreviewWindow::continueRun);
    if (!m_report->isDone())
        m_runTimer->start();

    // The list rows and the range of the page box have to exist before a page is selected in them.
    updatePageCount();
    setCurrentPage(0);
}

void PreviewWindow::showFitted()
{
    const QSize paper = m_report->renderedPages().paper;
    // A paper 794 pixels wide asks for 794 + 24 + 40 = 858. Above 936 the cap of 1000 on the next
    // line takes over, and the paper is scrolled sideways.
    QSize wanted(px(paper.width()) + 2 * PaperGap + 40, 760);
    wanted.setWidth(std::min(wanted.width(), 1000));
    QMdiArea *area = ui::frameArea();
    if (!area) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            wanted = wanted.boundedTo(screen->availableGeometry().size() * 0.9);
        resize(wanted);
        ui::place(this, ui::Placement::centred());
        setFocus();
        return;
    }
    // A window of its own (the clerk can move it aside and still see the screen that asked
    // for it), laid over the main window's frame at a size that fits the frame.
    const QRect room(area->viewport()->mapToGlobal(QPoint()), area->viewport()->size());
    // The frame's area was mapped to screen coordinates because this window is moved as a
    // top-level one. The size is cut to the frame before centring, so the window does not stick
    // out of it.
    QRect placed(QPoint(), wanted.boundedTo(room.size()));
    placed.moveCenter(room.center());
    resize(placed.size());
    move(placed.topLeft());
    show();
    raise();
    activateWindow();
    setFocus();
}

PreviewWindow::~PreviewWindow()
{
    std::erase(g_windows, this);
}

QList<PreviewWindow *> PreviewWindow::openWindows()
{
    QList<PreviewWindow *> out;
    for (PreviewWindow *p : g_windows) {
        // Windows that exist but are not shown, such as one still being built, are left out.
        if (p->isVisible())
            out << p;
    }
    return out;
}

// During the run only finished pages count. setCurrentPage() clamps to this number, so the user
// cannot reach a page that is still being filled.
int PreviewWindow::pageCount() const
{
    return m_report->isDone() ? m_report->renderedPages().count() : m_report->finishedPages();
}

bool PreviewWindow::isRunDone() const
{
    return m_report->isDone();
}

QString PreviewWindow::pageCountText() const
{
    if (m_report->isDone())
        return tr(" of %1 ").arg(pageCount());
    return tr(" of %1 so far, still counting... ").arg(pageCount());
}

void PreviewWindow::continueRun()
{
    // The run may have ended elsewhere since the last tick, for instance in completeRun(), so the
    // state is checked before asking for more.
    if (m_report->isDone() || m_report->isAbandoned()) {
        m_runTimer->stop();
        return;
    }
    runEnded(m_report->runSome(g_pacing.sliceMs));
}

// Blocks until the last page is laid out. False means the design abandoned the run; when that
// happens during this call, runEnded() has already started closing the window, so callers must
// stop at once.
bool PreviewWindow::completeRun()
{
    if (!m_report->isDone() && !m_report->isAbandoned()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const Report::Progress progress = m_report->finishRun();
        QApplication::restoreOverrideCursor();
        runEnded(progress);
    }
    return m_report->isDone();
}

void PreviewWindow::runEnded(Report::Progress progress)
{
    switch (progress) {
    // More pages may have come, but the one in view is left alone, so the user's place does not
    // jump.
    case Report::Progress::Running:
        updatePageCount();
        return;
    case Report::Progress::Done:
        m_runTimer->stop();
        updatePageCount();
        updatePageControls(); // the page count is printed on the pages now
        return;
    case Report::Progress::Abandoned:
        // The design gave its run up: nothing more of it is shown.
        m_runTimer->stop();
        // Set before closing, because closeEvent() reads it to skip the question to the design.
        m_forceClose = true;
        if (ui::childOf(this))
            ui::closeWhole(this);
        else
            close();
        return;
    }
}

void PreviewWindow::updatePageCount()
{
    const int count = pageCount();
    // Adds only the rows still lacking: with 3 listed and a count of 5, it adds Page 4 and Page 5.
    // Rows are not removed, since the count only grows.
    for (; m_listedPages < count; ++m_listedPages)
        m_pageList->addItem(tr("Page %1").arg(m_listedPages + 1));
    if (m_pageBox) {
        // A change of range can change the value and so signal a page change; blocked, it leaves
        // the current page alone. The upper end is at least 1, even before a page is finished.
        QSignalBlocker block(m_pageBox);
        m_pageBox->setRange(1, std::max(1, count));
    }
    if (m_pageCount)
        m_pageCount->setText(pageCountText());
}

// Rebuilds the bar from the report's tools. m_actions keeps one entry per tool, separators
// included, so an index means the same in both lists; the zoom box, page box and Close that follow
// are not part of it.
void PreviewWindow::buildToolbar()
{
    // Each tool's action was also added to the window for its shortcut, so clearing the toolbar
    // alone would leave the old keys working.
    for (QAction *action : m_actions)
        removeAction(action);
    m_toolbar->clear();
    m_actions.clear();
    ReportToolbar &tools = m_report->toolbar();
    for (int i = 0; i < tools.count(); ++i) {
        ReportTool *tool = &tools.tool(i);
        if (tool->isSeparator()) {
            m_actions.push_back(m_toolbar->addSeparator());
            continue;
        }
        QAction *action = m_toolbar->addAction(tool->caption());
        switch (tool->action()) {
        case ToolAction::Print:
            action->setShortcut(QKeySequence::Print);
            break;
        case ToolAction::Copy:
            action->setShortcut(QKeySequence::Copy);
            break;
        case ToolAction::Find:
            action->setShortcut(QKeySequence::Find);
            break;
        default:
            break;
        }
        // The keys of the window with the focus only: inside the main window's frame
        // several previews may be open.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Added to the window as well, so that the shortcut works wherever the focus is inside it
        // and not just in the toolbar.
        addAction(action);
        // The index is looked up at the click, as tools may have been added or removed since the
        // action was made.
        kv::ui::on(action, &QAction::triggered, this, [this, tool] {
            clickTool(m_report->toolbar().indexOf(*tool));
        });
        m_actions.push_back(action);
    }

    m_toolbar->addSeparator();
    m_zoomBox = new QComboBox(m_toolbar);
    for (double z : ZoomLevels)
        m_zoomBox->addItem(QStringLiteral("%1%").arg(qRound(z * 100)), z);
    // The activated signal comes from the user's choice only, not from updatePageControls()
    // setting the index.
    kv::ui::on(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        setZoom(m_zoomBox->itemData(index).toDouble());
    });
    m_toolbar->addWidget(m_zoomBox);
    m_toolbar->addSeparator();
    m_toolbar->addWidget(new QLabel(tr(" Page "), m_toolbar));
    m_pageBox = new QSpinBox(m_toolbar);
    m_pageBox->setRange(1, std::max(1, pageCount()));
    // The box counts pages from 1, the window from 0.
    kv::ui::on(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    m_toolbar->addWidget(m_pageBox);
    m_pageCount = new QLabel(pageCountText(), m_toolbar);
    m_toolbar->addWidget(m_pageCount);
    m_toolbar->addSeparator();
    m_closeAction = m_toolbar->addAction(tr("Close"));
    kv::ui::on(m_closeAction, &QAction::triggered, this, [this] { close(); });
    // The two lists match in length again here, so this applies captions and states without
    // queueing another rebuild.
    syncTools();
    updatePageControls();
}

void PreviewWindow::syncTools()
{
    ReportToolbar &tools = m_report->toolbar();
    if (int(m_actions.size()) != tools.count()) {
        // Rebuilt later: the click that changed the list may still be running in one of
        // the buttons the rebuild deletes.
        QMetaObject::invokeMethod(this, &PreviewWindow::buildToolbar, Qt::QueuedConnection);
        return;
    }
    for (int i = 0; i < tools.count(); ++i) {
        const ReportTool &tool = tools.tool(i);
        QAction *action = m_actions[size_t(i)];
        // Separators follow visibility only; they have no caption or enabled state to copy.
        action->setVisible(tool.isVisible());
        if (tool.isSeparator())
            continue;
        action->setText(tool.caption());
        action->setEnabled(isToolUsable(i));
    }
}

QAction *PreviewWindow::toolAction(int index) const
{
    if (index < 0 || index >= int(m_actions.size()))
        return nullptr;
    return m_actions[size_t(index)];
}

bool PreviewWindow::isToolUsable(int index) const
{
    const ReportToolbar &tools = m_report->toolbar();
    if (index < 0 || index >= tools.count())
        return false;
    const ReportTool &tool = tools.tool(index);
    if (!tool.isUsable())
        return false;
    // A copy of the page is the page let out as much as a print is.
    if (tool.action() == ToolAction::Copy && !printUsable())
        return false;
    return true;
}

// One unusable print tool is enough to forbid printing and copying. A toolbar without a print tool
// does not forbid either.
bool PreviewWindow::printUsable() const
{
    const ReportToolbar &tools = m_report->toolbar();
    for (int i = 0; i < tools.count(); ++i) {
        const ReportTool &tool = tools.tool(i);
        if (tool.action() == ToolAction::Print && !tool.isUsable())
            return false;
    }
    return true;
}

void PreviewWindow::clickTool(int index)
{
    ReportToolbar &tools = m_report->toolbar();
    if (!isToolUsable(index))
        return;
    ReportTool &tool = tools.tool(index);
    // Read before the click is raised, since the design's handler may change the tools and the
    // action is still needed afterwards.
    const ToolAction action = tool.action();
    // What leaves the preview (a print, a copy, a design's own tool that saves a file) and
    // a search take the whole report: the run is finished first.
    const bool wantsWholeRun = action == ToolAction::Print || action == ToolAction::Copy
                            || action == ToolAction::Find || action == ToolAction::Custom;
    if (wantsWholeRun && !completeRun())
        return;
    m_report->raiseToolbarClick(tool);
    // The design may give the run up inside its click handler; returning here keeps the built-in
    // action from running on it.
    if (m_report->isAbandoned()) {
        closeFromCode();
        return;
    }
    if (action != ToolAction::Custom)
        runBuiltIn(action);
    // The handler may have changed captions, visibility or the number of tools, so the bar is
    // brought into line after each click.
    syncTools();
}

void PreviewWindow::runBuiltIn(ToolAction action)
{
    switch (action) {
    case ToolAction::Contents:
        m_contents->setVisible(!m_contents->isVisible());
        break;
    case ToolAction::Print:
        printPages();
        break;
    case ToolAction::Copy:
        copyPage();
        break;
    case ToolAction::Find:
        findText();
        break;
    case ToolAction::ZoomOut:
        zoomStep(-1);
        break;
    case ToolAction::ZoomIn:
        zoomStep(+1);
        break;
    case ToolAction::PreviousPage:
        // No bounds check is needed here or for the next page, because setCurrentPage() clamps.
        setCurrentPage(m_page - 1);
        break;
    case ToolAction::NextPage:
        setCurrentPage(m_page + 1);
        break;
    case ToolAction::Separator:
    case ToolAction::Custom:
        break;
    }
}

void PreviewWindow::printPages()
{
    // Guarded again here: the print tool is the one the designs most often switch off.
    if (!printUsable() || !completeRun())
        return;
    printTarget()->print(m_report->renderedPages(), PrintMode::AskPrinter, this);
}

void PreviewWindow::copyPage()
{
    if (!printUsable() || !completeRun())
        return;
    // Rendered at a fixed 1.0 and not at m_zoom, so the copy does not depend on how the user looks
    // at the page.
    const QImage image = renderPage(m_report->renderedPages(), m_page, 1.0);
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

void PreviewWindow::findText()
{
    const auto wanted = ui::inputBox(tr("Find what:"), m_report->title());
    // A cancelled or empty question ends the search before the run is forced to its end.
    if (!wanted || wanted->isEmpty() || !completeRun())
        return;
    const RenderedPages &pages = m_report->renderedPages();
    for (int step = 0; step < pages.count(); ++step) {
        // Starts at the page in view and wraps round once: from index 3 of 5 pages the order is 3,
        // 4, 0, 1, 2. Each text is searched by itself, so words spread over two controls are not
        // found as one phrase.
        const int p = (m_page + step) % pages.count();
        for (const QString &text : pages.pages[size_t(p)].texts()) {
            if (text.contains(*wanted, Qt::CaseInsensitive)) {
                setCurrentPage(p);
                return;
            }
        }
    }
    ui::msgBox(tr("\"%1\" was not found.").arg(*wanted),
               ui::Icon::Information,
               ui::Buttons::Ok,
               m_report->title());
}

void PreviewWindow::zoomStep(int direction)
{
    const int n = int(std::size(ZoomLevels));
    int i = 0;
    // Stops at the first level not below the current zoom; the small tolerance makes an equal
    // level count as reached. From 1.0 a step up gives 1.25. From 1.1 the walk stops at 1.25, so a
    // step down gives 1.0 and a step up 1.5. At either end the clamp keeps the zoom where it is.
    while (i < n - 1 && ZoomLevels[i] < m_zoom - 1e-9)
        ++i;
    setZoom(ZoomLevels[std::clamp(i + direction, 0, n - 1)]);
}

void PreviewWindow::setZoom(double zoom)
{
    m_zoom = std::clamp(zoom, ZoomLevels[0], ZoomLevels[std::size(ZoomLevels) - 1]);
    updatePageControls();
}

void PreviewWindow::setCurrentPage(int index)
{
    // The inner max matters with no pages: the upper limit would be -1, below the lower one, which
    // std::clamp does not allow. Paging past either end stays on the last or first page.
    m_page = std::clamp(index, 0, std::max(0, pageCount() - 1));
    updatePageControls();
}

// Brings every widget into line with m_page and m_zoom. Signals of the page box and list are
// blocked while they are set, as their handlers call setCurrentPage(), which leads back here.
void PreviewWindow::updatePageControls()
{
    if (m_view)
        m_view->show(&m_report->renderedPages(), m_page, m_zoom);
    if (m_pageBox) {
        QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(m_page + 1);
    }
    if (m_pageList) {
        QSignalBlocker block(m_pageList);
        m_pageList->setCurrentRow(m_page);
    }
    if (m_zoomBox) {
        // Picks the listed level nearest to the zoom: 1.1 shows as 100%, being 0.10 away against
        // 0.15 for 125%. On a tie the lower level stays, because only a strictly smaller distance
        // replaces it.
        int best = 0;
        for (int i = 0; i < m_zoomBox->count(); ++i) {
            if (std::abs(m_zoomBox->itemData(i).toDouble() - m_zoom)
                < std::abs(m_zoomBox->itemData(best).toDouble() - m_zoom))
                best = i;
        }
        QSignalBlocker block(m_zoomBox);
        m_zoomBox->setCurrentIndex(best);
    }
}

bool PreviewWindow::closeFromCode()
{
    // close() runs closeEvent() before it returns, so the mode has to hold only for this call.
    // Resetting it afterwards matters when the close is refused: the next one may be the user's.
    // The window is still there to be written to, as deletion on close is deferred.
    m_closeMode = CloseMode::Code;
    const bool closed = close();
    m_closeMode = CloseMode::User;
    return closed;
}

void PreviewWindow::closeEvent(QCloseEvent *event)
{
    // A run its design abandoned closes without asking the design.
    if (m_forceClose || m_report->raiseQueryClose(m_closeMode)) {
        // The window is deleted only later; without this the timer could go on laying out pages
        // nobody will see.
        m_runTimer->stop();
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace kv::report
