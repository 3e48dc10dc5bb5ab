#pragma once

// Replays laid-out pages onto a painter, an image or a PDF file.

#include "platform/report/displaylist.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QString>

#include <deque>

class QPagedPaintDevice;
class QPainter;

namespace kv::report {

// The installed face that stands in for a design's Windows font family: Arial and the
// other sans faces become Liberation Sans, Arial Narrow Liberation Sans Narrow, Courier
// New Liberation Mono, Times New Roman Liberation Serif. Unknown families pass unchanged.
QString fontFamilyFor(const QString &designFamily);
// The QFont for a design font, sized in twips (pixel size = points * 20) for a painter
// whose unit is the twip.
QFont qfontFor(const Font &font);

// Where a text item's lines go when it is painted, in twips: their extent across (advance
// widths) and down (one line spacing a line), aligned in the box inside its padding.
struct TextPlacement
{
    QRectF lines;
    // What a reader sees: the lines across, and down from the tallest glyph of the text on
    // the first line to the lowest on the last.
    QRectF ink;
    int lineCount = 0;
    double ascent = 0;
    double lineSpacing = 0;
};
TextPlacement placeText(const TextItem &item);
// A text fits its box when every line lies across inside the box's padding and the baseline
// of its last line lies within the box (descenders of that line may hang below it).
bool textFits(const TextItem &item);
// The smallest size a text is set at to fit its box.
constexpr double kSmallestFittedSize = 6.0;
// A text that does not fit its box is set half a point smaller at a time, down to
// kSmallestFittedSize, rather than cut off or run into its neighbour; a text that fits keeps
// its size.
void fitToBox(TextItem &item);

// fitToBox for a run that prints the same texts in the same boxes over and over (a date, a
// price, a page header): the size a text was set at in a box of that size and font is
// remembered, and the text measured once. Holds a bounded number of texts.
class FitCache
{
public:
    void fitToBox(TextItem &item);

    struct Key
    {
        QString text;
        Font font;
        QSize box;
        Align align = Align::Left;
        bool wordWrap = true;
        bool operator==(const Key &) const = default;
    };

private:
    const QFontMetricsF &metricsFor(const Font &font);

    QHash<Key, double> m_sizes;
    // The metrics of the fonts met so far, each made once.
    std::deque<std::pair<Font, QFontMetricsF>> m_metrics;
};
size_t qHash(const FitCache::Key &key, size_t seed = 0);

// Paints one page; the painter's unit must be the twip.
void paintPage(QPainter &painter, const Page &page);
// Paints one page on paper of size paper (twips) onto a device whose pixels are
// deviceUnitsPerTwip to a twip; white paper first.
void paintPage(QPainter &painter, const Page &page, const QSize &paper, double deviceUnitsPerTwip);

// The page as an image; zoom 1 is the screen size (15 twips to the pixel).
QImage renderPage(const RenderedPages &pages, int index, double zoom = 1.0);

// Paints pages first..last onto a printer or a PDF writer not yet begun, deviceUnitsPerTwip
// device units to a twip; a page cut shorter than the run's paper goes out on paper of its
// own length. False when the device refused a page.
bool paintPages(QPagedPaintDevice &device,
                double deviceUnitsPerTwip,
                const RenderedPages &pages,
                int first,
                int last);

// Writes every page to a PDF file at path. False when the file could not be written.
bool exportPdf(const RenderedPages &pages, const QString &path);

} // namespace kv::report
