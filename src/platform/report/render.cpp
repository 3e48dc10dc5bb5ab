/*
 * Draws laid-out pages with QPainter and measures text to shrink it into its box. Page coordinates
 * are twips throughout, and the screen image, the printer and the PDF share the same page
 * painting, differing only in the scale set on the painter. Measuring uses the same fonts and
 * alignment flags as painting, so a size found by fitting holds for the output. The fitting cache
 * keeps sizes already found and the metrics of fonts already met.
 */
#include "platform/report/render.h"

#include "platform/twips.h"
#include "platform/ui/fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QtMath>

namespace kv::report {

QString fontFamilyFor(const QString &designFamily)
{
    return kv::ui::installedFamily(designFamily);
}

QFont qfontFor(const Font &font)
{
    QFont f(fontFamilyFor(font.family));
    // The painter's unit is the twip, 20 to a point, so the pixel size is the height in twips: 9
    // points give 180, 8.5 give 170. Qt takes only pixel sizes above zero, hence the lower bound
    // of 1.
    f.setPixelSize(std::max(1, qRound(font.size * 20)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Hinting would snap glyphs to the device's pixels, and widths measured in twips would no
    // longer match the text at other scales.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {

Qt::PenStyle penStyle(LineStyle style)
{
    switch (style) {
    case LineStyle::Dash:
        return Qt::DashLine;
    case LineStyle::Dot:
        return Qt::DotLine;
    case LineStyle::DashDot:
        return Qt::DashDotLine;
    case LineStyle::Solid:
        break;
    }
    return Qt::SolidLine;
}

QPen pen(const QColor &color, int width, LineStyle style)
{
    // Qt draws a pen of width 0 one device pixel wide at every scale; at least 1 twip keeps thin
    // lines scaling with the page.
    QPen p(color, std::max(width, 1), penStyle(style));
    // Qt's default square cap would lengthen a line by half its width at both ends.
    p.setCapStyle(Qt::FlatCap);
    return p;
}

int flagsOf(const TextItem &t)
{
    int flags = Qt::AlignTop | Qt::TextDontClip;
    switch (t.align) {
    case Align::Left:
        flags |= Qt::AlignLeft;
        break;
    case Align::Center:
        flags |= Qt::AlignHCenter;
        break;
    case Align::Right:
        flags |= Qt::AlignRight;
        break;
    }
    if (t.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

void paintText(QPainter &p, const TextItem &t)
{
    // Filled before the test for empty text, so that an empty field still shows its background.
    if (t.back.isValid())
        p.fillRect(t.rect, t.back);
    if (t.text.isEmpty())
        return;
    const QFont font = qfontFor(t.font);
    p.save();
    // Clip to the box across, and a little below it so that descenders of a font taller
    // than its box still show.
    const int slack = font.pixelSize() / 3;
    // Intersecting keeps a clip the caller has already set. For a 9-point font the slack is 180 /
    // 3 = 60 twips.
    p.setClipRect(QRect(t.rect.left(), t.rect.top(), t.rect.width(), t.rect.height() + slack),
                  Qt::IntersectClip);
    p.setFont(font);
    p.setPen(t.color);
    p.drawText(t.textRect(), flagsOf(t), t.text);
    p.restore();
}

void paintBox(QPainter &p, const BoxItem &b)
{
    p.save();
    p.setPen(b.line.isValid() ? pen(b.line, b.lineWidth, b.lineStyle) : QPen(Qt::NoPen));
    p.setBrush(b.fill.isValid() ? QBrush(b.fill) : QBrush(Qt::NoBrush));
    switch (b.shape) {
    case ShapeType::Rectangle:
        if (!b.line.isValid())
            p.fillRect(b.rect, p.brush());
        else
            p.drawRect(b.rect);
        break;
    case ShapeType::RoundRect: {
        // The corner radius is a fifth of the shorter side: a box of 1000 by 500 twips gets 100.
        const int r = std::min(b.rect.width(), b.rect.height()) / 5;
        p.drawRoundedRect(b.rect, r, r);
        break;
    }
    case ShapeType::Ellipse:
        p.drawEllipse(b.rect);
        break;
    }
    p.restore();
}

void paintImage(QPainter &p, const ImageItem &i)
{
    p.save();
    p.setClipRect(i.rect, Qt::IntersectClip);
    // At its natural size one image pixel takes TwipsPerPixel twips, which is one screen pixel at
    // zoom 1.
    const QSize natural = i.image.size() * TwipsPerPixel;
    switch (i.mode) {
    case SizeMode::Stretch:
        p.drawImage(i.rect, i.image);
        break;
    case SizeMode::Clip:
        p.drawImage(QRect(i.rect.topLeft(), natural), i.image);
        break;
    case SizeMode::Zoom: {
        // An image of 3000 by 1500 twips in a box of 1500 by 1500 becomes 1500 by 750 and is
        // centred. A small image is enlarged in the same way.
        const QSize fitted = natural.scaled(i.rect.size(), Qt::KeepAspectRatio);
        QRect target(QPoint(), fitted);
        target.moveCenter(i.rect.center());
        p.drawImage(target, i.image);
        break;
    }
    }
    p.restore();
}

} // namespace

namespace {

// The lines' extent alone; the ink is worked out only where it is asked for (it takes the
// glyphs' outlines).
TextPlacement placeLines(const TextItem &item, const QFontMetricsF &metrics, QString *printed = nullptr)
{
    TextPlacement out;
    out.ascent = metrics.ascent();
    out.lineSpacing = metrics.lineSpacing();
    // Blanks at the end of a line print nothing.
    QStringList lines = item.text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
    }
    const QString text = lines.join(QLatin1Char('\n'));
    out.lines = metrics.boundingRect(QRectF(item.textRect()), flagsOf(item), text);
    // Word wrap can add lines that the text's own breaks do not show, so the count comes from the
    // measured height: 620 twips at a spacing of 210 give 2.95, rounded to 3.
    out.lineCount = std::max(1, qRound(out.lines.height() / out.lineSpacing));
    if (printed)
        *printed = text;
    return out;
}

bool isBlank(const TextItem &item)
{
    return item.text.trimmed().isEmpty();
}

bool fitsWith(const TextItem &item, const QFontMetricsF &metrics)
{
    if (isBlank(item))
        return true;
    const TextPlacement at = placeLines(item, metrics);
    constexpr double tolerance = 0.5; // twips of rounding in the metrics
    const QRectF box(item.textRect());
    // Height is judged by the last baseline, not by the descenders, which paintText lets show a
    // little below the box. Three lines from top 0 with spacing 210 and ascent 170 end at 2 * 210
    // + 170 = 590 and fit a box 600 high.
    const double lastBaseline = at.lines.top() + (at.lineCount - 1) * at.lineSpacing + at.ascent;
    return at.lines.left() >= box.left() - tolerance
        && at.lines.right() <= box.right() + tolerance
        && lastBaseline <= box.bottom() + tolerance;
}

// metricsFor(font) gives the metrics of a design font.
template<class Metrics> void fitWith(TextItem &item, Metrics &&metricsFor)
{
    if (isBlank(item) || fitsWith(item, metricsFor(item.font)))
        return;
    // Shrinks in half-point steps and stops at the first size that fits. When none does, the item
    // keeps the last size tried, and painting clips what is too wide. A font already below the
    // limit is left as it is.
    while (item.font.size - 0.5 >= kSmallestFittedSize) {
        item.font.size -= 0.5;
        if (fitsWith(item, metricsFor(item.font)))
            return;
    }
}

QFontMetricsF metricsOf(const Font &font)
{
    return QFontMetricsF(qfontFor(font));
}

} // namespace

TextPlacement placeText(const TextItem &item)
{
    if (isBlank(item))
        return {};
    const QFontMetricsF metrics = metricsOf(item.font);
    QString text;
    TextPlacement out = placeLines(item, metrics, &text);
    // The line breaks become blanks so that the whole text is measured as one line, relative to a
    // baseline at 0. Its top is negative: -150 with the first baseline at 170 puts the top of the
    // ink at 20. The highest and lowest glyphs of the whole text therefore set the ink's height,
    // whichever line they stand on.
    const QRectF glyphs = metrics.tightBoundingRect(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    const double firstBaseline = out.lines.top() + out.ascent;
    const double lastBaseline = firstBaseline + (out.lineCount - 1) * out.lineSpacing;
    out.ink = QRectF(QPointF(out.lines.left(), firstBaseline + glyphs.top()),
                     QPointF(out.lines.right(), lastBaseline + glyphs.bottom()));
    return out;
}

bool textFits(const TextItem &item)
{
    return isBlank(item) || fitsWith(item, metricsOf(item.font));
}

void fitToBox(TextItem &item)
{
    fitWith(item, metricsOf);
}

size_t qHash(const FitCache::Key &k, size_t seed)
{
    // The text and the box tell most keys apart; the rest is left to comparing them.
    return qHashMulti(seed, k.text, k.font.size, k.box.width(), k.box.height());
}

void FitCache::fitToBox(TextItem &item)
{
    if (isBlank(item))
        return;
    // Where a text fits depends on its box's size, not on where the box stands.
    Key key {item.text, item.font, item.textRect().size(), item.align, item.wordWrap};
    // The cached size is the final one, also for texts that needed no shrinking or did not fit
    // even at the smallest size. The key is built before fitting changes item.font.size, so a
    // result is stored under the size the item came in with.
    if (const auto it = m_sizes.constFind(key); it != m_sizes.cend()) {
        item.font.size = *it;
        return;
    }
    fitWith(item, [this](const Font &font) -> const QFontMetricsF & { return metricsFor(font); });
    // Texts met once (bill numbers, times) would only pile up: start afresh now and then.
    if (m_sizes.size() >= 50000)
        m_sizes.clear();
    m_sizes.insert(std::move(key), item.font.size);
}

// Each half-point step is a font of its own here. fitWith finishes with the returned reference
// before it asks for the next font, so adding an entry does not disturb a measurement in progress.
const QFontMetricsF &FitCache::metricsFor(const Font &font)
{
    for (const auto &[f, metrics] : m_metrics) {
        if (f == font)
            return metrics;
    }
    m_metrics.emplace_back(font, metricsOf(font));
    return m_metrics.back().second;
}

void paintPage(QPainter &painter, const Page &page)
{
    // A page laid out only for this painting is let go again: printing a long run keeps one
    // page's items at a time.
    const bool keep = page.items.isLaidOut();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Items are painted in list order, so later ones cover earlier ones.
    for (const auto &item : page.items) {
        std::visit(
            [&](const auto &i) {
                using T = std::decay_t<decltype(i)>;
                if constexpr (std::is_same_v<T, TextItem>) {
                    paintText(painter, i);
                } else if constexpr (std::is_same_v<T, LineItem>) {
                    // This pen stays set for the following items, which is harmless because text
                    // and boxes set their own pens.
                    painter.setPen(pen(i.color, i.width, i.style));
                    painter.drawLine(i.from, i.to);
                } else if constexpr (std::is_same_v<T, BoxItem>) {
                    paintBox(painter, i);
                } else {
                    paintImage(painter, i);
                }
            },
            item);
    }
    painter.restore();
    if (!keep)
        page.items.release();
}

void paintPage(QPainter &painter, const Page &page, const QSize &paper, double deviceUnitsPerTwip)
{
    painter.save();
    // From here on the painter takes twips, as the item rectangles and the font sizes expect.
    painter.scale(deviceUnitsPerTwip, deviceUnitsPerTwip);
    painter.fillRect(QRect(QPoint(), paper), Qt::white);
    paintPage(painter, page);
    painter.restore();
}

QImage renderPage(const RenderedPages &pages, int index, double zoom)
{
    if (index < 0 || index >= pages.count())
        return QImage();
    const double scale = zoom / TwipsPerPixel;
    const QSize paper = pages.paperOf(index);
    // Rounded up so that a fraction of a pixel at the right or bottom edge is not cut off.
    const QSize size(qCeil(paper.width() * scale), qCeil(paper.height() * scale));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the scaled paper may cover the last row and column
    // only in part.
    image.fill(Qt::white);
    QPainter p(&image);
    paintPage(p, pages.pages[size_t(index)], paper, scale);
    p.end();
    return image;
}

bool paintPages(QPagedPaintDevice &device,
                double deviceUnitsPerTwip,
                const RenderedPages &pages,
                int first,
                int last)
{
    // The device starts on the run's paper (or on what a print dialog chose); only a page
    // of another length changes it.
    QSize current = pages.paper;
    const auto paperFor = [&](int i) {
        const QSize paper = pages.paperOf(i);
        if (paper == current)
            return true;
        current = paper;
        return device.setPageLayout(
            QPageLayout(pages.pageSizeOf(i), pages.orientation, QMarginsF(0, 0, 0, 0)));
    };
    // The first page's paper must be set before begin(), which opens that page.
    if (!paperFor(first))
        return false;
    QPainter p;
    if (!p.begin(&device))
        return false;
    for (int i = first; i <= last; ++i) {
        // The layout comes before newPage() because it applies to the page started next. With
        // papers A, A, B only the third page sets a layout. The first page needs no newPage(), as
        // begin() has opened it.
        if (i > first && (!paperFor(i) || !device.newPage()))
            return false;
        paintPage(p, pages.pages[size_t(i)], pages.paperOf(i), deviceUnitsPerTwip);
    }
    return p.end();
}

bool exportPdf(const RenderedPages &pages, const QString &path)
{
    if (pages.isEmpty() || path.isEmpty() || !QFileInfo(path).absoluteDir().exists())
        return false;
    QPdfWriter writer(path);
    writer.setTitle(pages.title);
    writer.setCreator(QStringLiteral("Kelvora"));
    // At 1440 dots per inch one device unit is one twip, so the scale passed below is 1.
    writer.setResolution(1440);
    // paintPages takes the device to be on the run's paper already and sets a layout only for
    // pages that differ.
    writer.setPageLayout(QPageLayout(pages.pageSize, pages.orientation, QMarginsF(0, 0, 0, 0)));
    // The size is checked after paintPages has ended the painter, when the document has been
    // written out; an empty or absent file counts as failure.
    return paintPages(writer, writer.resolution() / 1440.0, pages, 0, pages.count() - 1)
        && QFileInfo(path).size() > 0;
}

} // namespace kv::report
