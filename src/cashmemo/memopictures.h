#pragma once

// The pictures of the cash memos, drawn by the program itself: the two marks of the footer
// and the chains' brand pictures (placeholders: the chain's name in a box).

#include <QImage>
#include <QSize>
#include <QString>

namespace kv::cashmemo {

// DUPLICATE in large grey capitals rising diagonally, on white; for a box of twips.
QImage duplicateMark(const QSize &twips);
// CHANGE in large grey capitals, on white.
QImage changeMark(const QSize &twips);
// The brand's name in a framed box; inverted: white on black.
QImage brandPicture(const QString &name, const QSize &twips, bool inverted = false);

} // namespace kv::cashmemo
