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
    const QImage img = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = img.pixel(0, 0);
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
