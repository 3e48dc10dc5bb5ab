/*
 * Draws the program's icons with QPainter at the size asked for, so no image files are read here.
 * Each picture starts as a transparent pixmap from blank(). A toolbar picture gets a coloured
 * tile() in pixels and then a white glyph() on a 32-unit grid, so the painter is scaled between
 * the two. The program's own picture, plain or lit, shares one drawing on a 64-unit grid and
 * differs in colours alone.
 */
#include "programpictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace kv::core {

namespace {

QPixmap blank(int size)
{
    // A new pixmap's content is undefined until filled; the transparent fill also keeps what lies
    // outside the drawn shape clear.
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// Leaves its pen and gradient brush set on the painter; glyph() sets its own.
void tile(QPainter &p, int size, const QColor &colour)
{
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, colour.lighter(140));
    g.setColorAt(1, colour.darker(120));
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(g);
    // The inset keeps the one-pixel border inside the pixmap: at size 32 the rectangle runs from
    // 1.5 to 30.5, its border from 1 to 31.
    p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), size / 6.0, size / 6.0);
}

// One glyph per toolbar picture, on a 32-unit grid.
void glyph(QPainter &p, int n)
{
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Clears the gradient brush tile() left, which would otherwise fill the boxes and sheets; a
    // case that wants a solid shape sets white itself.
    p.setBrush(Qt::NoBrush);
    switch (n) {
    case 1: // attendance: a person
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(16, 11), 4.5, 4.5);
        // Angles count in sixteenths of a degree, so 180 * 16 is a half turn from the right over
        // the top: shoulders from y 17 down to 25.
        p.drawPie(QRectF(7, 17, 18, 16), 0, 180 * 16);
        break;
    case 2: // receive: a box with an arrow in
        p.drawRect(QRectF(8, 16, 16, 10));
        p.drawLine(QPointF(16, 5), QPointF(16, 19));
        p.drawLine(QPointF(11, 14), QPointF(16, 19));
        p.drawLine(QPointF(21, 14), QPointF(16, 19));
        break;
    case 3: // invoice: a sheet with lines
        p.drawRect(QRectF(9, 6, 14, 20));
        // Gives three lines, at y 11, 16 and 21, inside a sheet that spans 6 to 26.
        for (int y = 11; y <= 21; y += 5)
            p.drawLine(QPointF(12, y), QPointF(20, y));
        break;
    case 4: { // sale: a tag
        QPainterPath tag;
        tag.moveTo(6, 16);
        tag.lineTo(13, 8);
        tag.lineTo(26, 8);
        tag.lineTo(26, 24);
        tag.lineTo(13, 24);
        tag.closeSubpath();
        p.drawPath(tag);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(13, 16), 1.8, 1.8);
        break;
    }
    case 5: // change: two arrows
        p.drawLine(QPointF(7, 11), QPointF(24, 11));
        p.drawLine(QPointF(20, 7), QPointF(24, 11));
        p.drawLine(QPointF(25, 21), QPointF(8, 21));
        p.drawLine(QPointF(12, 25), QPointF(8, 21));
        break;
    case 6: // goods: a shirt
    {
        QPainterPath shirt;
        shirt.moveTo(12, 7);
        shirt.lineTo(6, 11);
        shirt.lineTo(9, 15);
        shirt.lineTo(11, 14);
        shirt.lineTo(11, 26);
        shirt.lineTo(21, 26);
        shirt.lineTo(21, 14);
        shirt.lineTo(23, 15);
        shirt.lineTo(26, 11);
        shirt.lineTo(20, 7);
        // The neckline: the control point at y 11 pulls the curve down to y 9 at its middle, and
        // it ends where the outline began.
        shirt.quadTo(16, 11, 12, 7);
        p.drawPath(shirt);
        break;
    }
    case 7: // account: coins
        p.drawEllipse(QRectF(8, 18, 16, 6));
        p.drawEllipse(QRectF(8, 13, 16, 6));
        p.drawEllipse(QRectF(8, 8, 16, 6));
        break;
    // The same box as in case 2 with the arrow turned round, its head at the top.
    case 8: // send: an arrow out of a box
        p.drawRect(QRectF(8, 16, 16, 10));
        p.drawLine(QPointF(16, 20), QPointF(16, 5));
        p.drawLine(QPointF(11, 10), QPointF(16, 5));
        p.drawLine(QPointF(21, 10), QPointF(16, 5));
        break;
    case 9: // report: bars
        p.drawLine(QPointF(7, 26), QPointF(25, 26));
        p.drawLine(QPointF(10, 26), QPointF(10, 18));
        p.drawLine(QPointF(16, 26), QPointF(16, 9));
        p.drawLine(QPointF(22, 26), QPointF(22, 14));
        break;
    case 10: // calendar: a page with rings
        p.drawRect(QRectF(7, 9, 18, 16));
        p.drawLine(QPointF(7, 14), QPointF(25, 14));
        p.drawLine(QPointF(12, 6), QPointF(12, 10));
        p.drawLine(QPointF(20, 6), QPointF(20, 10));
        break;
    // Reached with 11 alone, since toolbarPicture() limits the number first.
    default: // challan: a sheet with a tick
        p.drawRect(QRectF(9, 6, 14, 20));
        p.drawLine(QPointF(12, 16), QPointF(15, 20));
        p.drawLine(QPointF(15, 20), QPointF(21, 11));
        break;
    }
}

} // namespace

QIcon toolbarPicture(int n)
{
    static const QColor colours[] = {QColor(0x2e, 0x7d, 0x32),
                                     QColor(0x15, 0x65, 0xc0),
                                     QColor(0x6a, 0x1b, 0x9a),
                                     QColor(0xc6, 0x28, 0x28),
                                     QColor(0xef, 0x6c, 0x00),
                                     QColor(0x00, 0x83, 0x8f),
                                     QColor(0x8d, 0x6e, 0x00),
                                     QColor(0x28, 0x35, 0x93),
                                     QColor(0x45, 0x5a, 0x64),
                                     QColor(0xad, 0x14, 0x57),
                                     QColor(0x55, 0x8b, 0x2f)};
    // Numbers outside 1 to 11 take the nearest end: 0 draws picture 1, 12 draws picture 11. A
    // further picture needs a colour, a case in glyph() and a higher limit here.
    const int index = qBound(1, n, 11) - 1;
    QIcon icon;
    // Each size is drawn anew, not resized from one bitmap; the 2.4-unit pen comes out 1.8 pixels
    // wide at 24 and 3.6 at 48.
    for (int size : {24, 32, 48}) {
        QPixmap pm = blank(size);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        tile(p, size, colours[index]);
        // Must follow tile(), which already works in pixels; scaled as well, the tile would miss
        // the pixmap's size at 24 and 48.
        p.scale(size / 32.0, size / 32.0);
        glyph(p, index + 1);
        // Painting has to be finished before the icon takes the pixmap.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

static QPixmap drawProgramPicture(int size, const QColor &body, const QColor &letter)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    QPainterPath tag;
    tag.moveTo(4, 32);
    tag.lineTo(20, 8);
    tag.lineTo(60, 8);
    tag.lineTo(60, 56);
    tag.lineTo(20, 56);
    tag.closeSubpath();
    QLinearGradient g(0, 8, 0, 56);
    g.setColorAt(0, body.lighter(130));
    g.setColorAt(1, body.darker(130));
    p.setPen(QPen(body.darker(180), 2));
    p.setBrush(g);
    p.drawPath(tag);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(17, 32), 4, 4);
    QFont f(QStringLiteral("Serif"));
    f.setBold(true);
    // Set in pixels, not points, so the letter follows the grid whatever the screen's resolution:
    // 36 units are 18 pixels at size 32.
    f.setPixelSize(36);
    p.setFont(f);
    p.setPen(letter);
    p.drawText(QRectF(24, 8, 36, 48), Qt::AlignCenter, QStringLiteral("K"));
    return pm;
}

QPixmap programPicture(int size)
{
    return drawProgramPicture(size, QColor(0xb0, 0x3a, 0x2e), QColor(0xff, 0xf3, 0xd6));
}

QPixmap programPictureLit(int size)
{
    return drawProgramPicture(size, QColor(0xe0, 0xa0, 0x20), QColor(0x40, 0x00, 0x40));
}

QPixmap exitPicture(int size)
{
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x60, 0, 0), 1));
    p.setBrush(QColor(0xc0, 0x20, 0x20));
    p.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    p.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap));
    // The two shares add up to 1, which centres the cross: at size 32 it runs from 10.24 to 21.76,
    // with strokes 4 pixels wide.
    const qreal a = size * 0.32, b = size * 0.68;
    p.drawLine(QPointF(a, a), QPointF(b, b));
    p.drawLine(QPointF(b, a), QPointF(a, b));
    return pm;
}

} // namespace kv::core
