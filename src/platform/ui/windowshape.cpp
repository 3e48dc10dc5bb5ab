#include "windowshape.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace kv::ui {

QRegion make_window_region(const QImage &picture)
{
    QRegion region;
    if (picture.isNull())
        return region;
    // A picture of 32-bit pixels whose cut-away colour is opaque is read as it is: an opaque
    // colour's pixels are the same premultiplied or not, and no other pixel equals it either
    // way. Anything else is read in one 32-bit form first.
    const auto format = picture.format();
    const bool asItIs = (format == QImage::Format_ARGB32 || format == QImage::Format_RGB32
                         || format == QImage::Format_ARGB32_Premultiplied)
        && qAlpha(picture.pixel(0, 0)) == 255;
    const QImage img = asItIs ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = reinterpret_cast<const QRgb *>(img.constScanLine(0))[0];
    const int width = img.width();
    const int height = img.height();
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        int x = 0;
        while (x < width) {
            while (x < width && line[x] == transparent)
                ++x;
            if (x >= width)
                break;
            const int start = x;
            while (x < width && line[x] != transparent)
                ++x;
            region += QRect(start, y, x - start, 1);
        }
    }
    return region;
}

void applyWindowShape(QWidget *window, const QLabel *picBox)
{
    window->setMask(make_window_region(picBox->pixmap().toImage()));
}

} // namespace kv::ui
