/*
 * Draws the memo pictures in memory, sized from a box in twips. The two footer marks differ only
 * in word and angle and share one drawing routine on opaque white paper, while the brand picture
 * paints its own frame on a transparent ground. Both paths pick their text size through the same
 * fitting step, so a long name shrinks instead of spilling out.
 */
#include "memopictures.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kv::cashmemo {

namespace {

// 200 dots to the inch: sharp enough on a receipt printer, small in memory.
constexpr double kDotsPerTwip = 200.0 / 1440.0;

// A box of 2880 by 720 twips becomes 400 by 100 pixels; the minimum of one pixel keeps an empty
// box from giving a null image that cannot be painted on.
QImage blank(const QSize &twips, const QColor &paper)
{
    QImage image(std::max(1, qRound(twips.width() * kDotsPerTwip)),
                 std::max(1, qRound(twips.height() * kDotsPerTwip)),
                 QImage::Format_RGB32);
    image.fill(paper);
    return image;
}

// The largest bold sans font whose text fits width by height pixels.
QFont fittingFont(const QString &text, double width, double height)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    // Starts at the full height and only ever shrinks: text measuring 600 wide for a width of 300
    // halves the size. Below the floor of 4 pixels the text may overflow.
    font.setPixelSize(std::max(4, int(height)));
    const QFontMetricsF m(font);
    const double scale = std::min(width / std::max(1.0, m.horizontalAdvance(text)),
                                  height / std::max(1.0, m.height()));
    if (scale < 1.0)
        font.setPixelSize(std::max(4, int(font.pixelSize() * scale)));
    return font;
}

QImage greyWord(const QString &word, const QSize &twips, double degrees)
{
    QImage image = blank(twips, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double w = image.width(), h = image.height();
    // At 25 degrees a 400 by 100 image allows min(441, 237) * 0.9, about 213 pixels along the
    // slope.
    const double rad = std::abs(degrees) * M_PI / 180.0;
    // The run of the word along its slope, fitted inside the box.
    const double along
        = degrees == 0 ? w * 0.9 : std::min(w / std::cos(rad), h / std::sin(rad)) * 0.9;
    const double across = degrees == 0 ? h * 0.7 : h * 0.35;
    p.translate(w / 2, h / 2);
    // Qt turns clockwise for positive angles, so the minus makes the word rise to the right.
    p.rotate(-degrees);
    p.setFont(fittingFont(word, along, across));
    p.setPen(QColor(200, 200, 200));
    p.drawText(QRectF(-along / 2, -across / 2, along, across), Qt::AlignCenter, word);
    return image;
}

} // namespace

QImage duplicateMark(const QSize &twips)
{
    return greyWord(QStringLiteral("DUPLICATE"), twips, 25);
}

QImage changeMark(const QSize &twips)
{
    return greyWord(QStringLiteral("CHANGE"), twips, 0);
}

QImage brandPicture(const QString &name, const QSize &twips, bool inverted)
{
    const QColor ink = inverted ? Qt::white : Qt::black;
    // Clear around the box, so that a rule along the picture's edge still shows.
    QImage image(std::max(1, qRound(twips.width() * kDotsPerTwip)),
                 std::max(1, qRound(twips.height() * kDotsPerTwip)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double pen = std::max(1.0, image.height() / 30.0);
    p.setPen(QPen(ink, pen));
    p.setBrush(inverted ? Qt::black : Qt::white);
    // The stroke is centred on the rectangle's edge: with a pen of 5 the edge lies at 7.5, the ink
    // covers 5 to 10 and the text area starts at 20.
    p.drawRect(QRectF(pen * 1.5, pen * 1.5, image.width() - pen * 3, image.height() - pen * 3));
    const double margin = pen * 4;
    const QRectF inner(margin, margin, image.width() - 2 * margin, image.height() - 2 * margin);
    p.setFont(fittingFont(name, inner.width(), inner.height() * 0.8));
    p.drawText(inner, Qt::AlignCenter, name);
    return image;
}

} // namespace kv::cashmemo
