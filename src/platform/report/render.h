#pragma once

// Replays laid-out pages onto a painter, an image or a PDF file.

#include "platform/report/displaylist.h"

#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

namespace kv::report {

// The installed face that stands in for a design's Windows font family: Arial and the
// other sans faces become Liberation Sans, Arial Narrow Liberation Sans Narrow, Courier
// New Liberation Mono, Times New Roman Liberation Serif. Unknown families pass unchanged.
QString fontFamilyFor(const QString &designFamily);
// The QFont for a design font, sized in twips (pixel size = points * 20) for a painter
// whose unit is the twip.
QFont qfontFor(const Font &font);

// Paints one page; the painter's unit must be the twip.
void paintPage(QPainter &painter, const Page &page);
// Paints one page on paper of size paper (twips) onto a device whose pixels are
// deviceUnitsPerTwip to a twip; white paper first.
void paintPage(QPainter &painter, const Page &page, const QSize &paper, double deviceUnitsPerTwip);

// The page as an image; zoom 1 is the screen size (15 twips to the pixel).
QImage renderPage(const RenderedPages &pages, int index, double zoom = 1.0);

// Writes every page to a PDF file at path. False when the file could not be written.
bool exportPdf(const RenderedPages &pages, const QString &path);

} // namespace kv::report
