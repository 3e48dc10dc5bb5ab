#include "platform/report/report.h"

#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/report/render.h"
#include "platform/ui/net.h"

#include <QElapsedTimer>
#include <QPageLayout>

#include <deque>
#include <limits>
#include <unordered_map>
#include <utility>

#include <optional>
#include <stdexcept>

namespace kv::report {

// A section as its copies show it, but for their texts and the section's colour: the items
// of its visible controls placed from the section's top left corner, their texts left empty
// (each copy brings its own, one for each text item in order).
struct SectionStyle
{
    std::vector<DisplayItem> items;
    int height = 0;
    int printWidth = 0;

    bool operator==(const SectionStyle &) const = default;
};

// What the pages of one run share: the styles their copies were taken in and the sizes their
// texts were fitted at.
struct PageStore
{
    std::deque<SectionStyle> styles; // never moved: copies point into it
    FitCache fits;
};

namespace {

// Unwinds a run that a handler abandoned.
struct Abandoned
{
};

PageField pageFieldOf(const QString &controlName)
{
    // Asked for every text control of every style: most names are ruled out by their length.
    if (controlName.size() != 7 && controlName.size() != 12)
        return PageField::None;
    if (controlName.compare(QLatin1String("txtPage"), Qt::CaseInsensitive) == 0)
        return PageField::PageNumber;
    if (controlName.compare(QLatin1String("txtPageCount"), Qt::CaseInsensitive) == 0)
        return PageField::PageCount;
    return PageField::None;
}

bool isText(const Control &c)
{
    return c.kind() == ControlKind::Label || c.kind() == ControlKind::Field;
}

// The section as its visible controls stand, less their texts and its colour, with the
// section's top left corner at the origin, into style.
void styleOf(const Section &section, int printWidth, SectionStyle &style)
{
    style.height = section.height();
    style.printWidth = printWidth;
    auto &out = style.items;
    out.clear();
    for (const auto &c : section.controls()) {
        if (!c->isVisible())
            continue;
        switch (c->kind()) {
        case ControlKind::Label:
        case ControlKind::Field: {
            const auto &t = static_cast<const TextControl &>(*c);
            TextItem item = textItemOf(t);
            item.text.clear();
            item.pageField = pageFieldOf(t.name());
            out.emplace_back(std::move(item));
            break;
        }
        case ControlKind::Line: {
            const auto &l = static_cast<const Line &>(*c);
            LineItem item;
            item.from = QPoint(l.x1(), l.y1());
            item.to = QPoint(l.x2(), l.y2());
            item.color = l.color();
            item.width = l.lineWidth();
            item.style = l.lineStyle();
            out.emplace_back(std::move(item));
            break;
        }
        case ControlKind::Shape: {
            const auto &sh = static_cast<const Shape &>(*c);
            BoxItem item;
            item.rect = sh.rect();
            item.shape = sh.shapeType();
            item.line = sh.lineColor();
            item.lineWidth = sh.lineWidth();
            item.lineStyle = sh.lineStyle();
            if (sh.backStyle() == 1)
                item.fill = sh.backColor();
            out.emplace_back(std::move(item));
            break;
        }
        case ControlKind::Image: {
            const auto &i = static_cast<const Image &>(*c);
            if (i.picture().isNull())
                break;
            ImageItem item;
            item.rect = i.rect();
            item.image = i.picture();
            item.mode = i.sizeMode();
            out.emplace_back(std::move(item));
            break;
        }
        }
    }
}

// The texts of the section's visible text controls, in the order of its style's text items.
void appendTexts(const Section &section, std::vector<QString> &out)
{
    for (const auto &c : section.controls()) {
        if (c->isVisible() && isText(*c))
            out.push_back(static_cast<const TextControl &>(*c).text());
    }
}

// One copy of a section, taken whole before it is placed: its style and its texts as they
// stood when it was taken.
struct SectionCopy
{
    QString name;
    SectionKind kind = SectionKind::Detail;
    int height = 0;
    int newPage = NewPage::None;
    const SectionStyle *style = nullptr;
    std::vector<QString> texts;
    QColor back;
};

DisplayItem moved(DisplayItem item, const QPoint &by)
{
    std::visit(
        [&](auto &i) {
            using T = std::decay_t<decltype(i)>;
            if constexpr (std::is_same_v<T, LineItem>) {
                i.from += by;
                i.to += by;
            } else {
                i.rect.translate(by);
            }
        },
        item);
    return item;
}

QSize paperTwips(const PageSetup &setup)
{
    // From the unit the size was defined in, so that A4 and inch sizes come out exact.
    double perUnit = 20; // twips per point
    QSizeF size = setup.paper.definitionSize();
    switch (setup.paper.definitionUnits()) {
    case QPageSize::Millimeter:
        perUnit = 1440 / 25.4;
        break;
    case QPageSize::Inch:
        perUnit = 1440;
        break;
    case QPageSize::Point:
        break;
    default:
        size = setup.paper.size(QPageSize::Point);
        break;
    }
    QSize twips(qRound(size.width() * perUnit), qRound(size.height() * perUnit));
    if (setup.orientation == QPageLayout::Landscape)
        twips.transpose();
    return twips;
}

} // namespace

// Places section copies on pages as they are taken: page header with the first copy of
// each page, page footer (with its format event) when a page is done, page breaks after
// copies whose new-page setting asks for one and where the next copy does not fit. A page
// keeps each copy as the style it was taken in and its texts; its items are laid out only
// when the page is looked at, printed or exported.
class Layout
{
public:
    explicit Layout(Report &report)
        : m_report(report)
        , m_out(report.m_pages)
        , m_setup(report.pageSetup())
        , m_paper(paperTwips(m_setup))
        , m_store(std::make_shared<PageStore>())
    {
        for (const auto &s : report.sections()) {
            if (s->kind() == SectionKind::PageHeader && !m_pageHeader)
                m_pageHeader = s.get();
            if (s->kind() == SectionKind::PageFooter && !m_pageFooter)
                m_pageFooter = s.get();
        }
        m_out = RenderedPages();
        m_out.title = report.title();
        m_out.pageSize = m_setup.paper;
        m_out.orientation = m_setup.orientation;
        m_out.paper = m_paper;
    }

    void place(const Section &section)
    {
        // Most copies go straight onto the open page; a copy that opens a page is taken
        // whole first, as the page footer's handler runs before it is placed.
        const SectionStyle &style = styleFor(section);
        if (m_open && style.height > 0) {
            putPendingHeader();
            if (!m_breakPending && (m_bodyEmpty || m_cursor + style.height <= m_bodyBottom)) {
                Page &page = m_out.pages.back();
                PageItems &items = page.items;
                items.m_placed.push_back({&style, QPoint(m_setup.leftMargin, m_cursor),
                                          quint32(items.m_texts.size()), section.backColor()});
                appendTexts(section, items.m_texts);
                items.release();
                page.bands.push_back(Band {section.name(), m_cursor, style.height});
                m_cursor += style.height;
                m_bodyEmpty = false;
                m_breakPending = section.newPageSetting() == NewPage::After;
                return;
            }
        }
        place(takeCopy(section));
    }

    void place(const SectionCopy &copy)
    {
        if (copy.height <= 0) {
            // Nothing to print; only its page break counts.
            if (m_open && copy.newPage == NewPage::After)
                m_breakPending = true;
            return;
        }
        bool placed = false;
        if (!m_open) {
            placed = startPage(&copy);
        } else {
            putPendingHeader();
            if (m_breakPending || (!m_bodyEmpty && m_cursor + copy.height > m_bodyBottom)) {
                finishPage();
                placed = startPage(&copy);
            }
        }
        if (!placed) {
            put(copy, m_cursor);
            m_cursor += copy.height;
        }
        m_bodyEmpty = false;
        m_breakPending = copy.newPage == NewPage::After;
    }

    void finish()
    {
        if (!m_open)
            startPage(nullptr);
        finishPage();
        const QString count = QString::number(m_out.count());
        for (Page &page : m_out.pages) {
            page.items.m_count = count;
            page.items.release();
        }
    }

    // Pages laid out whole; the open page is still growing.
    int finishedPages() const { return m_out.count() - (m_open ? 1 : 0); }

private:
    // The styles a section's copies were taken in: the one of its last copy, good while no
    // control has changed since, and the few before it, which a design that colours its rows
    // by turns comes back to.
    struct KnownStyles
    {
        quint64 revision = 0;
        const SectionStyle *current = nullptr;
        std::vector<const SectionStyle *> recent;
    };

    const SectionStyle &styleFor(const Section &section)
    {
        const quint64 revision = section.styleRevision();
        KnownStyles &known = m_styles[&section];
        if (known.current && known.revision == revision
            && known.current->printWidth == m_report.printWidth())
            return *known.current;
        styleOf(section, m_report.printWidth(), m_scratch);
        const SectionStyle *found = nullptr;
        for (const SectionStyle *s : known.recent) {
            if (*s == m_scratch) {
                found = s;
                break;
            }
        }
        if (!found) {
            m_store->styles.push_back(std::exchange(m_scratch, SectionStyle()));
            found = &m_store->styles.back();
            if (known.recent.size() >= 8)
                known.recent.erase(known.recent.begin());
            known.recent.push_back(found);
        }
        known.current = found;
        known.revision = revision;
        return *found;
    }

    SectionCopy takeCopy(const Section &section)
    {
        SectionCopy copy;
        copy.name = section.name();
        copy.kind = section.kind();
        copy.style = &styleFor(section);
        copy.height = copy.style->height;
        copy.newPage = section.newPageSetting();
        copy.back = section.backColor();
        appendTexts(section, copy.texts);
        return copy;
    }

    // Opens a page. A report header that opens the report sits above the first page
    // header; returns whether leading was placed here.
    bool startPage(const SectionCopy *leading)
    {
        // A page holds about what the page before it held.
        size_t copies = 0;
        size_t texts = 0;
        if (!m_out.pages.empty()) {
            copies = m_out.pages.back().items.m_placed.size();
            texts = m_out.pages.back().items.m_texts.size();
        }
        Page &page = m_out.pages.emplace_back();
        page.items.m_store = m_store;
        page.items.m_placed.reserve(copies);
        page.items.m_texts.reserve(texts);
        page.bands.reserve(copies);
        m_open = true;
        m_breakPending = false;
        m_bodyEmpty = true;
        m_cursor = m_setup.topMargin;
        bool placed = false;
        if (leading && leading->kind == SectionKind::ReportHeader && m_out.count() == 1) {
            put(*leading, m_cursor);
            m_cursor += leading->height;
            placed = true;
        }
        // Under a report header the page header waits for the page's first section of the
        // body: it shows what that section's pass wrote into it (a group's particulars).
        m_headerPending = m_pageHeader != nullptr;
        if (!placed)
            putPendingHeader();
        const int footer = m_pageFooter ? m_pageFooter->height() : 0;
        m_bodyBottom = m_paper.height() - m_setup.bottomMargin - footer;
        return placed;
    }

    void putPendingHeader()
    {
        if (!m_headerPending)
            return;
        m_headerPending = false;
        const SectionCopy header = takeCopy(*m_pageHeader);
        put(header, m_cursor);
        m_cursor += header.height;
    }

    void finishPage()
    {
        putPendingHeader();
        std::optional<SectionCopy> footer;
        if (m_pageFooter) {
            m_report.runHandler([&] { m_report.pageFooterFormat(); });
            footer = takeCopy(*m_pageFooter);
        }
        const int footerHeight = footer ? footer->height : 0;
        int length = m_paper.height();
        if (m_setup.rollPaper)
            length = std::min(length, m_cursor + footerHeight + m_setup.bottomMargin);
        if (footer)
            put(*footer, length - m_setup.bottomMargin - footerHeight);
        Page &page = m_out.pages.back();
        page.paper = QSize(m_paper.width(), length);
        // The page's number is known now; the count only once the run ends.
        page.items.m_number = QString::number(m_out.count());
        page.items.m_count.clear();
        page.items.release();
        m_open = false;
    }

    void put(const SectionCopy &copy, int top)
    {
        Page &page = m_out.pages.back();
        PageItems &items = page.items;
        items.m_placed.push_back({copy.style, QPoint(m_setup.leftMargin, top),
                                  quint32(items.m_texts.size()), copy.back});
        items.m_texts.insert(items.m_texts.end(), copy.texts.begin(), copy.texts.end());
        items.release();
        page.bands.push_back(Band {copy.name, top, copy.height});
    }

    Report &m_report;
    RenderedPages &m_out;
    PageSetup m_setup;
    QSize m_paper;
    const Section *m_pageHeader = nullptr;
    const Section *m_pageFooter = nullptr;
    bool m_open = false;
    bool m_headerPending = false;
    bool m_breakPending = false;
    bool m_bodyEmpty = true;
    int m_cursor = 0;
    int m_bodyBottom = 0;
    std::shared_ptr<PageStore> m_store;
    std::unordered_map<const Section *, KnownStyles> m_styles;
    SectionStyle m_scratch; // a style being made, kept for its room
};

// --- Display list ----------------------------------------------------------------------

TextItem textItemOf(const TextControl &t)
{
    TextItem item;
    item.rect = t.rect();
    item.text = t.text();
    item.font = t.font();
    item.align = t.alignment();
    item.color = t.foreColor();
    if (t.backStyle() == 1)
        item.back = t.backColor();
    item.wordWrap = t.wordWrap();
    item.padding = t.padding();
    return item;
}

QSize RenderedPages::paperOf(int index) const
{
    if (index < 0 || index >= count() || pages[size_t(index)].paper.isEmpty())
        return paper;
    return pages[size_t(index)].paper;
}

QPageSize RenderedPages::pageSizeOf(int index) const
{
    QSize twips = paperOf(index);
    if (twips == paper)
        return pageSize;
    if (orientation == QPageLayout::Landscape)
        twips.transpose();
    return QPageSize(QSizeF(twips.width() * 25.4 / 1440, twips.height() * 25.4 / 1440),
                     QPageSize::Millimeter,
                     pageSize.name(),
                     QPageSize::ExactMatch);
}

// --- Page items ------------------------------------------------------------------------

const std::vector<DisplayItem> &PageItems::list() const
{
    if (m_laidOut)
        return *m_laidOut;
    auto items = std::make_shared<std::vector<DisplayItem>>();
    size_t count = 0;
    for (const Placed &copy : m_placed)
        count += copy.style->items.size() + 1;
    items->reserve(count);
    for (const Placed &copy : m_placed) {
        if (copy.back.isValid() && copy.style->height > 0) {
            BoxItem back;
            back.rect = QRect(copy.at, QSize(copy.style->printWidth, copy.style->height));
            back.fill = copy.back;
            items->emplace_back(std::move(back));
        }
        size_t text = copy.firstText;
        for (const DisplayItem &item : copy.style->items) {
            DisplayItem &out = items->emplace_back(moved(item, copy.at));
            auto *t = std::get_if<TextItem>(&out);
            if (!t)
                continue;
            t->text = textOf(*t, text++);
            // Page numbers are set as they come; every other text is set to fit its box.
            if (t->pageField == PageField::None)
                m_store->fits.fitToBox(*t);
        }
    }
    m_laidOut = std::move(items);
    return *m_laidOut;
}

const QString &PageItems::textOf(const TextItem &style, size_t slot) const
{
    switch (style.pageField) {
    case PageField::PageNumber:
        return m_number;
    case PageField::PageCount:
        return m_count;
    case PageField::None:
        break;
    }
    return m_texts[slot];
}

QStringList PageItems::texts() const
{
    QStringList out;
    if (m_laidOut) {
        for (const auto &item : *m_laidOut) {
            if (const auto *t = std::get_if<TextItem>(&item))
                out << t->text;
        }
        return out;
    }
    for (const Placed &copy : m_placed) {
        size_t text = copy.firstText;
        for (const DisplayItem &item : copy.style->items) {
            const auto *t = std::get_if<TextItem>(&item);
            if (!t)
                continue;
            out << textOf(*t, text++);
        }
    }
    return out;
}

// --- Page ------------------------------------------------------------------------------

QStringList Page::texts() const
{
    return items.texts();
}

const TextItem *Page::findText(const QString &text) const
{
    for (const auto &item : items) {
        if (const auto *t = std::get_if<TextItem>(&item); t && t->text == text)
            return t;
    }
    return nullptr;
}

std::vector<Band> Page::bandsOf(const QString &section) const
{
    std::vector<Band> out;
    for (const auto &b : bands) {
        if (b.section == section)
            out.push_back(b);
    }
    return out;
}

// --- Toolbar ---------------------------------------------------------------------------

ReportTool::ReportTool(ToolAction action, const QString &caption)
    : m_action(action)
    , m_caption(caption)
{
}

ReportToolbar::ReportToolbar()
{
    const std::pair<ToolAction, const char *> tools[] = {
        {ToolAction::Contents, "Contents"},
        {ToolAction::Separator, ""},
        {ToolAction::Print, "Print"},
        {ToolAction::Copy, "Copy"},
        {ToolAction::Find, "Find"},
        {ToolAction::Separator, ""},
        {ToolAction::ZoomOut, "Zoom Out"},
        {ToolAction::ZoomIn, "Zoom In"},
        {ToolAction::Separator, ""},
        {ToolAction::PreviousPage, "Previous Page"},
        {ToolAction::NextPage, "Next Page"},
    };
    for (const auto &[action, caption] : tools)
        m_tools.push_back(std::make_unique<ReportTool>(action, QString::fromLatin1(caption)));
}

ReportTool &ReportToolbar::tool(int index)
{
    if (index < 0 || index >= count())
        throw ReportError("No tool at index " + std::to_string(index) + " of the report toolbar");
    return *m_tools[size_t(index)];
}

const ReportTool &ReportToolbar::tool(int index) const
{
    return const_cast<ReportToolbar *>(this)->tool(index);
}

ReportTool &ReportToolbar::insertTool(int index, const QString &caption)
{
    if (index < 0 || index > count())
        throw ReportError("Cannot insert a tool at index " + std::to_string(index));
    auto it = m_tools.insert(m_tools.begin() + index,
                             std::make_unique<ReportTool>(ToolAction::Custom, caption));
    return **it;
}

int ReportToolbar::indexOf(const ReportTool &tool) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_tools[size_t(i)].get() == &tool)
            return i;
    }
    return -1;
}

// --- Report ----------------------------------------------------------------------------

Report::Report(const QString &name)
    : m_name(name)
    , m_title(name)
{
}

Report::~Report() = default;

Section &Report::addSection(SectionKind kind, const QString &name)
{
    for (const auto &s : m_sections) {
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            throw ReportError("Report " + m_name.toStdString() + " already has a section named "
                              + name.toStdString());
    }
    m_sections.push_back(std::make_unique<Section>(*this, kind, name));
    return *m_sections.back();
}

Section &Report::section(const QString &name) const
{
    for (const auto &s : m_sections) {
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return *s;
    }
    throw ReportError("Report " + m_name.toStdString() + " has no section named "
                      + name.toStdString());
}

Section &Report::detail() const
{
    for (const auto &s : m_sections) {
        if (s->kind() == SectionKind::Detail)
            return *s;
    }
    throw ReportError("Report " + m_name.toStdString() + " has no Detail section");
}

Control *Report::findControl(const QString &name) const
{
    if (Control *c = m_controlsByName.value(name))
        return c;
    // Names are found whatever their case.
    for (const auto &s : m_sections) {
        if (Control *c = s->find(name))
            return c;
    }
    return nullptr;
}

Control &Report::control(const QString &name) const
{
    if (Control *c = findControl(name))
        return *c;
    throw ReportError("Report " + m_name.toStdString() + " has no control named "
                      + name.toStdString());
}

template<class C>
C &Report::controlAs(const QString &name, ControlKind kind, const char *kindName) const
{
    Control &c = control(name);
    if (c.kind() != kind)
        throw ReportError("Control " + name.toStdString() + " of report " + m_name.toStdString()
                          + " is not a " + kindName);
    return static_cast<C &>(c);
}

Label &Report::label(const QString &name) const
{
    return controlAs<Label>(name, ControlKind::Label, "label");
}

Field &Report::field(const QString &name) const
{
    return controlAs<Field>(name, ControlKind::Field, "field");
}

Line &Report::line(const QString &name) const
{
    return controlAs<Line>(name, ControlKind::Line, "line");
}

Shape &Report::shape(const QString &name) const
{
    return controlAs<Shape>(name, ControlKind::Shape, "shape");
}

Image &Report::image(const QString &name) const
{
    return controlAs<Image>(name, ControlKind::Image, "image");
}

void Report::checkNewName(const QString &name) const
{
    if (name.isEmpty() || findControl(name))
        throw ReportError("Report " + m_name.toStdString() + ": control name \""
                          + name.toStdString() + "\" is empty or already used");
}

void Report::detailFormat()
{
    // A design without its own handler prints its Detail section once.
    if (m_detailPass == 1)
        detail().emitSection();
}

void Report::requestEmit(const Section &section)
{
    if (!m_inDetailPass || section.kind() != SectionKind::Detail)
        throw ReportError("Section " + section.name().toStdString()
                          + " can only be emitted while the Detail section is formatted");
    m_emitRequested = true;
}

void reportFault(const QString &title, const QString &what)
{
    ui::msgBox(QStringLiteral("The report \"%1\" could not be completed:\n%2").arg(title, what),
               ui::Icon::Critical,
               ui::Buttons::Ok);
}

void Report::reportFault(const QString &what) const
{
    kv::report::reportFault(m_title, what);
}

template<class F> bool Report::guarded(F &&handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception &e) {
        reportFault(kv::ui::plainReason(e));
    } catch (...) {
        reportFault(QStringLiteral("unknown error"));
    }
    return false;
}

template<class F> void Report::runHandler(F &&handler)
{
    if (!guarded(handler))
        m_abandoned = true;
    if (m_abandoned)
        throw Abandoned {};
}

bool Report::run()
{
    return startRun() && finishRun() == Progress::Done;
}

bool Report::startRun()
{
    if (m_hasRun)
        throw std::logic_error("Report " + m_name.toStdString()
                               + " has run already; every run needs a fresh instance");
    m_hasRun = true;
    try {
        runHandler([&] { reportStart(); });
        // After the start handler: designs set their page setup and title there.
        m_layout = std::make_unique<Layout>(*this);
        m_nextSection = 0;
        m_inBand = false;
        return true;
    } catch (const Abandoned &) {
    } catch (const std::exception &e) {
        reportFault(kv::ui::plainReason(e));
    }
    abandonRun();
    return false;
}

// One step of the run: one pass of the Detail band, or one other section laid out. False
// once every section is done.
bool Report::advance()
{
    while (m_nextSection < m_sections.size()) {
        const Section &s = *m_sections[m_nextSection];
        switch (s.kind()) {
        case SectionKind::PageHeader:
        case SectionKind::PageFooter:
            ++m_nextSection;
            continue;
        case SectionKind::Detail:
            if (!m_inBand) {
                // Only the first Detail section is a band (it has had its passes once
                // m_detailPass counts any); another one is passed over.
                if (m_detailPass > 0) {
                    ++m_nextSection;
                    continue;
                }
                m_inBand = true;
            }
            ++m_detailPass;
            m_emitRequested = false;
            m_inDetailPass = true;
            runHandler([&] { detailFormat(); });
            m_inDetailPass = false;
            if (m_emitRequested) {
                m_layout->place(s);
            } else {
                m_inBand = false;
                ++m_nextSection;
            }
            return true;
        default:
            m_layout->place(s);
            ++m_nextSection;
            return true;
        }
    }
    return false;
}

Report::Progress Report::runSome(int budgetMs, int minPages, int maxPages)
{
    if (m_done)
        return Progress::Done;
    if (!m_layout)
        return Progress::Abandoned;
    QElapsedTimer clock;
    clock.start();
    try {
        for (;;) {
            if (!advance()) {
                m_layout->finish();
                m_layout.reset();
                m_pages.title = m_title;
                m_done = true;
                return Progress::Done;
            }
            const int finished = finishedPages();
            if ((clock.elapsed() >= budgetMs || finished >= maxPages) && finished >= minPages)
                return Progress::Running;
        }
    } catch (const Abandoned &) {
    } catch (const std::exception &e) {
        reportFault(kv::ui::plainReason(e));
    }
    return abandonRun();
}

Report::Progress Report::finishRun()
{
    return runSome(std::numeric_limits<int>::max());
}

Report::Progress Report::abandonRun()
{
    m_abandoned = true;
    m_inDetailPass = false;
    m_layout.reset();
    m_pages.pages.clear();
    return Progress::Abandoned;
}

int Report::finishedPages() const
{
    if (m_layout)
        return m_layout->finishedPages();
    return m_done ? m_pages.count() : 0;
}

bool Report::printNow()
{
    if (!run())
        return false;
    try {
        return printTarget()->print(m_pages, PrintMode::DefaultPrinter, nullptr);
    } catch (const std::exception &e) {
        reportFault(kv::ui::plainReason(e));
        return false;
    }
}

void Report::raiseToolbarClick(ReportTool &tool)
{
    guarded([&] { toolbarClick(tool); });
}

bool Report::raiseQueryClose(CloseMode mode)
{
    bool cancel = false;
    if (!guarded([&] { queryClose(cancel, mode); }))
        return true;
    return !cancel;
}

} // namespace kv::report
