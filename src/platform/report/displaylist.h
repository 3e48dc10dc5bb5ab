#pragma once

// The laid-out pages of a run: what every output (preview, printer, PDF) replays.
// Coordinates are twips from the top left corner of the paper.

#include "platform/report/controls.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <memory>
#include <variant>
#include <vector>

namespace kv::report {

// Fields the engine fills once every page is known.
enum class PageField { None, PageNumber, PageCount };

struct TextItem
{
    QRect rect;
    QString text;
    Font font;
    Align align = Align::Left;
    QColor color = Qt::black;
    QColor back; // invalid: clear background
    bool wordWrap = true;
    int padding = 0; // twips kept clear at the box's left and right edges
    PageField pageField = PageField::None;

    // The box less its padding: where the lines are laid out.
    QRect textRect() const { return rect.adjusted(padding, 0, -padding, 0); }

    bool operator==(const TextItem &) const = default;
};

// The text item a text control prints as, where the control stands in its section.
TextItem textItemOf(const TextControl &control);

struct LineItem
{
    QPoint from;
    QPoint to;
    QColor color = Qt::black;
    int width = 15;
    LineStyle style = LineStyle::Solid;

    bool operator==(const LineItem &) const = default;
};

struct BoxItem
{
    QRect rect;
    ShapeType shape = ShapeType::Rectangle;
    QColor line; // invalid: no outline
    int lineWidth = 15;
    LineStyle lineStyle = LineStyle::Solid;
    QColor fill; // invalid: not filled

    bool operator==(const BoxItem &) const = default;
};

struct ImageItem
{
    QRect rect;
    QImage image;
    SizeMode mode = SizeMode::Stretch;

    bool operator==(const ImageItem &) const = default;
};

using DisplayItem = std::variant<TextItem, LineItem, BoxItem, ImageItem>;

// Where one copy of a section landed on its page.
struct Band
{
    QString section;
    int top = 0;
    int height = 0;
};

struct SectionStyle;
struct PageStore;

// A page's display items. A run keeps for each page only which sections it placed where and
// the texts their controls held; the items are laid out (texts fitted to their boxes) when
// first asked for and kept until released. A page still being filled lays out afresh once
// more is placed on it.
class PageItems
{
public:
    using const_iterator = std::vector<DisplayItem>::const_iterator;

    // The items in painting order, laid out now if they are not yet.
    const std::vector<DisplayItem> &list() const;
    const_iterator begin() const { return list().begin(); }
    const_iterator end() const { return list().end(); }
    size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    const DisplayItem &operator[](size_t i) const { return list()[i]; }
    const DisplayItem &at(size_t i) const { return list().at(i); }
    operator const std::vector<DisplayItem> &() const { return list(); }

    // The texts in painting order, without laying the page out.
    QStringList texts() const;
    bool isLaidOut() const { return m_laidOut != nullptr; }
    // Lets the laid-out items go; the next look lays the page out again.
    void release() const { m_laidOut.reset(); }

private:
    friend class Layout;

    // One copy of a section: its style, where its top left corner stands, where its texts
    // start in m_texts and the section's colour (invalid: clear).
    struct Placed
    {
        const SectionStyle *style = nullptr;
        QPoint at;
        quint32 firstText = 0;
        QColor back;
    };

    // The text of a copy's text item: its own at slot in m_texts, or the page field's.
    const QString &textOf(const TextItem &style, size_t slot) const;

    std::shared_ptr<PageStore> m_store; // the styles and fits of the run
    std::vector<Placed> m_placed; // in placing order
    std::vector<QString> m_texts;
    QString m_number; // the page fields' texts
    QString m_count;
    mutable std::shared_ptr<const std::vector<DisplayItem>> m_laidOut;
};

struct Page
{
    PageItems items; // in painting order
    std::vector<Band> bands; // in placing order
    QSize paper; // twips, oriented; empty: the paper of the whole run

    // Texts in painting order.
    QStringList texts() const;
    // The first text item whose text equals text, or nullptr.
    const TextItem *findText(const QString &text) const;
    // Bands of the named section, in placing order.
    std::vector<Band> bandsOf(const QString &section) const;
};

struct RenderedPages
{
    QString title;
    QPageSize pageSize {QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSize paper; // twips, oriented; on a roll the longest a page can be
    std::vector<Page> pages;

    int count() const { return int(pages.size()); }
    bool isEmpty() const { return pages.empty(); }
    // The paper of one page: shorter than paper where a roll was cut after its last line.
    QSize paperOf(int index) const;
    // The page size to hand a printer or a PDF writer for that page.
    QPageSize pageSizeOf(int index) const;
};

} // namespace kv::report
