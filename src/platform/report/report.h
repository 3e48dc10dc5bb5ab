#pragma once

// A report design is a subclass of Report: its constructor builds the stored layout
// (sections and controls), its overridden handlers fill the controls while the engine runs.
//
// clang-format off
//     class DailyList : public kv::report::Report
//     {
//     public:
//         explicit DailyList(std::vector<QString> names)
//             : Report(QStringLiteral("rptdaily"))
//             , m_names(std::move(names))
//         {
//             setTitle(QStringLiteral("Daily List"));
//             setPrintWidth(9000);
//             auto &header = addSection(SectionKind::PageHeader, QStringLiteral("PageHeader"));
//             header.addLabel(QStringLiteral("lblTitle"), {0, 0, 9000, 300}, QStringLiteral("Daily"));
//             auto &detail = addSection(SectionKind::Detail, QStringLiteral("Detail"));
//             detail.addField(QStringLiteral("txtName"), {0, 0, 3000, 240});
//         }
//
//     protected:
//         void reportStart() override { toolbar().tool(Tools::Print).setEnabled(false); }
//         void detailFormat() override
//         {
//             if (m_next == m_names.size())
//                 return;                                   // no copy: the band ends
//             field(QStringLiteral("txtName")).setText(m_names[m_next++]);
//             detail().emitSection();                       // one copy, taken on return
//         }
//
//     private:
//         std::vector<QString> m_names;
//         size_t m_next = 0;
//     };
// clang-format on
//
// Every open uses a fresh instance: a Report runs once (see run()). Open it as a preview
// with showPreview (preview.h), print it at once with printNow(), or run() it and export
// renderedPages() with exportPdf (render.h).

#include "platform/report/controls.h"
#include "platform/report/displaylist.h"

#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QString>

#include <limits>
#include <memory>
#include <vector>

namespace kv::report {

class Layout;

struct PageSetup
{
    int leftMargin = 1440; // twips
    int rightMargin = 1440;
    int topMargin = 1440;
    int bottomMargin = 1440;
    QPageSize paper {QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // Roll paper: each page is cut after what it holds, its page footer right under its last
    // section; paper's length is then the longest a page can be.
    bool rollPaper = false;
};

// The engine's own tools, in their place in a fresh tool list.
enum class ToolAction {
    Contents,
    Separator,
    Print,
    Copy,
    Find,
    ZoomOut,
    ZoomIn,
    PreviousPage,
    NextPage,
    Custom
};

namespace Tools {
constexpr int Contents = 0;
constexpr int Print = 2;
constexpr int Copy = 3;
constexpr int Find = 4;
constexpr int ZoomOut = 6;
constexpr int ZoomIn = 7;
constexpr int PreviousPage = 9;
constexpr int NextPage = 10;
} // namespace Tools

// One tool of the preview toolbar. It has two switches and either one, turned off, makes
// it unusable: visible (off hides the tool) and enabled (off greys it out). Neither can
// then be reached by a click, a shortcut or a menu.
class ReportTool
{
public:
    ReportTool(ToolAction action, const QString &caption);

    ToolAction action() const { return m_action; }
    const QString &caption() const { return m_caption; }
    void setCaption(const QString &caption) { m_caption = caption; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isSeparator() const { return m_action == ToolAction::Separator; }
    bool isUsable() const { return m_visible && m_enabled && !isSeparator(); }

private:
    ToolAction m_action;
    QString m_caption;
    bool m_visible = true;
    bool m_enabled = true;
};

// The preview's tool list, addressed by 0-based index. A fresh list holds:
// 0 Contents, 1 separator, 2 Print, 3 Copy, 4 Find, 5 separator, 6 Zoom Out, 7 Zoom In,
// 8 separator, 9 Previous Page, 10 Next Page. The zoom box and the page box beside the
// tools, and the paging and zoom keys, are not tools: they stay usable whatever is
// switched off.
class ReportToolbar
{
public:
    ReportToolbar();

    int count() const { return int(m_tools.size()); }
    // Throws ReportError for an index outside the list.
    ReportTool &tool(int index);
    const ReportTool &tool(int index) const;
    // Inserts a tool of the design's own at index (0..count()); the tools from index on move
    // up by one. A click on it reaches only the design's toolbarClick.
    ReportTool &insertTool(int index, const QString &caption);
    int indexOf(const ReportTool &tool) const;

private:
    std::vector<std::unique_ptr<ReportTool>> m_tools;
};

// Why a preview is closing.
enum class CloseMode { User = 0, Code = 1 };

class Report
{
public:
    // name: the design's name; it is also the title until the design sets one.
    explicit Report(const QString &name);
    virtual ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    const QString &name() const { return m_name; }

    // --- Stored layout -----------------------------------------------------------------
    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    int printWidth() const { return m_printWidth; }
    void setPrintWidth(int twips) { m_printWidth = twips; }
    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }
    // The font of controls added from now on.
    const Font &defaultFont() const { return m_defaultFont; }
    void setDefaultFont(const Font &font) { m_defaultFont = font; }

    // Sections are run in the order they are added.
    Section &addSection(SectionKind kind, const QString &name);
    const std::vector<std::unique_ptr<Section>> &sections() const { return m_sections; }

    // Look-ups by name; an unknown name or another kind of control throws ReportError.
    Section &section(const QString &name) const;
    Section &detail() const;
    Control &control(const QString &name) const;
    Label &label(const QString &name) const;
    Field &field(const QString &name) const;
    Line &line(const QString &name) const;
    Shape &shape(const QString &name) const;
    Image &image(const QString &name) const;
    Control *findControl(const QString &name) const;

    ReportToolbar &toolbar() { return m_toolbar; }
    const ReportToolbar &toolbar() const { return m_toolbar; }

    // --- Running -----------------------------------------------------------------------
    // Lays the report out into renderedPages(). Returns false when the run was abandoned:
    // by abandon() in a handler, or by a handler that threw (reported in one message box).
    // A Report runs once; running it again throws std::logic_error.
    bool run();
    // The same run in steps, for a preview that shows its first pages while the rest are
    // laid out: startRun raises the start handler (false when that abandoned the run), then
    // each runSome lays out more. A step does at least one pass and stops once budgetMs
    // have passed or maxPages pages are finished, and at least minPages pages are finished;
    // it says whether the run goes on, is done or was abandoned. Until the run is done, the
    // last page of renderedPages() may still be growing and the page count fields stay empty.
    enum class Progress { Running, Done, Abandoned };
    bool startRun();
    Progress runSome(int budgetMs, int minPages = 0,
                     int maxPages = std::numeric_limits<int>::max());
    // Steps a started run to its end.
    Progress finishRun();
    bool isDone() const { return m_done; }
    // Pages whose layout is finished (every page once the run is done).
    int finishedPages() const;
    // Runs the report and prints it on the default printer without a dialog, through
    // printTarget(). Nothing is printed when the run is abandoned. True when printed.
    bool printNow();

    // From a handler: abandon this run. The handler carries on to its end; then the run
    // stops, and nothing is shown or printed.
    void abandon() { m_abandoned = true; }
    bool isAbandoned() const { return m_abandoned; }
    bool hasRun() const { return m_hasRun; }

    const RenderedPages &renderedPages() const { return m_pages; }

    // The preview's events, raised by the engine. Faults in the handlers are reported and
    // kept here. raiseQueryClose returns whether the window may close.
    void raiseToolbarClick(ReportTool &tool);
    bool raiseQueryClose(CloseMode mode);

    // Used by Section::emitSection.
    void requestEmit(const Section &section);

protected:
    // Handlers a design overrides.
    virtual void reportStart() { }
    // Without an override the Detail section is laid out once.
    virtual void detailFormat();
    virtual void pageFooterFormat() { }
    virtual void toolbarClick(ReportTool &tool) { Q_UNUSED(tool) }
    virtual void queryClose(bool &cancel, CloseMode mode)
    {
        Q_UNUSED(cancel)
        Q_UNUSED(mode)
    }

private:
    friend class Section;
    friend class Layout;
    bool advance();
    Progress abandonRun();
    void checkNewName(const QString &name) const;
    void indexControl(Control &control) { m_controlsByName.insert(control.name(), &control); }
    void reportFault(const QString &what) const;
    template<class F> bool guarded(F &&handler);
    template<class F> void runHandler(F &&handler);
    template<class C>
    C &controlAs(const QString &name, ControlKind kind, const char *kindName) const;

    QString m_name;
    QString m_title;
    int m_printWidth = 9360;
    PageSetup m_pageSetup;
    Font m_defaultFont;
    std::vector<std::unique_ptr<Section>> m_sections;
    // Controls by their name as added: handlers look their controls up on every pass.
    QHash<QString, Control *> m_controlsByName;
    ReportToolbar m_toolbar;

    RenderedPages m_pages;
    std::unique_ptr<Layout> m_layout; // while a run is under way
    size_t m_nextSection = 0;
    bool m_inBand = false;
    bool m_done = false;
    bool m_hasRun = false;
    bool m_abandoned = false;
    bool m_inDetailPass = false;
    bool m_emitRequested = false;
    int m_detailPass = 0;
};

// The one message of a report that failed: its title and what went wrong. Faults in a
// design's handlers, and in making a design, go this road.
void reportFault(const QString &title, const QString &what);

} // namespace kv::report
