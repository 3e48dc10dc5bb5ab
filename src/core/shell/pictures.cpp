#include "pictures.h"

#include "core/session.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace kv::core {

namespace {

// A rounded panel on white (the cut-away colour), shaded from `top` to `bottom`, with a
// title line. Nothing inside the panel is pure white, so the outline keeps it whole.
QImage
panel(const QSize &size, const QColor &top, const QColor &bottom, const QString &title, int radius)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setBold(true);
    f.setPixelSize(qMax(10, size.height() / 12));
    // In the form the painter works in: its fills need no conversion to it and back (the
    // panel and the white around it are opaque, so the pixels are the same).
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    // The title's font is looked up before the painting: the login window draws its picture on
    // a thread of its own, and its controls wait for the font database while this thread
    // reads it, not while it paints.
    if (!title.isEmpty())
        static_cast<void>(QFontMetrics(f, &img).horizontalAdvance(title));
    img.fill(Qt::white);
    QPainter p(&img);
    // No smoothing: the edge pixels must be either the panel or the cut-away white.
    p.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size.width() - 1, size.height() - 1), radius, radius);
    QLinearGradient fill(0, 0, 0, size.height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillPath(shape, fill);
    p.setPen(QColor(40, 40, 60));
    p.drawPath(shape);
    if (!title.isEmpty()) {
        p.setFont(f);
        p.setPen(QColor(250, 250, 235));
        p.drawText(QRect(0, 4, size.width(), f.pixelSize() + 10), Qt::AlignCenter, title);
    }
    return img;
}

} // namespace

QImage loginPicture(const QSize &size)
{
    return panel(size, QColor(30, 70, 130), QColor(120, 160, 210), productName(), 24);
}

QImage welcomePicture(const QSize &size)
{
    return panel(size, QColor(20, 110, 70), QColor(120, 200, 150), QString(), 20);
}

QImage setupPicture(const QSize &size)
{
    return panel(size,
                 QColor(90, 50, 120),
                 QColor(190, 160, 220),
                 productName() + QStringLiteral(" - first start"),
                 28);
}

QImage splashPicture(const QSize &size)
{
    QImage img = panel(size, QColor(25, 40, 90), QColor(70, 120, 180), QString(), 0);
    QPainter p(&img);
    QFont f(QStringLiteral("Sans Serif"));
    f.setBold(true);
    f.setPixelSize(size.height() / 7);
    p.setFont(f);
    p.setPen(QColor(245, 245, 225));
    p.drawText(QRect(0, size.height() / 8, size.width(), size.height() / 4),
               Qt::AlignCenter,
               productName());
    return img;
}

} // namespace kv::core
