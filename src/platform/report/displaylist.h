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
};

struct BoxItem
{
    QRect rect;
    ShapeType shape = ShapeType::Rectangle;
    QColor line; // invalid: no outline
    int lineWidth = 15;
    LineStyle lineStyle = LineStyle::Solid;
    QColor fill; // invalid: not filled
};

struct ImageItem
{
    QRect rect;
    QImage image;
    SizeMode mode = SizeMode::Stretch;
};

using DisplayItem = std::variant<TextItem, LineItem, BoxItem, ImageItem>;

// Where one copy of a section landed on its page.
struct Band
{
    QString section;
    int top = 0;
    int height = 0;
};

struct Page
{
    std::vector<DisplayItem> items; // in painting order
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
