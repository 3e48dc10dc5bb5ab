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
    PageField pageField = PageField::None;
};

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
    QSize paper; // twips, oriented
    std::vector<Page> pages;

    int count() const { return int(pages.size()); }
    bool isEmpty() const { return pages.empty(); }
};

} // namespace kv::report
