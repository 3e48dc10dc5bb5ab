#pragma once

// Shaped windows: the outline of a borderless window cut from its background picture.

#include <QImage>
#include <QRegion>

class QLabel;
class QWidget;

namespace kv::ui {

// The region of every pixel that is not of the colour of the top-left pixel, built from
// one rectangle per run of such pixels in each row. Colours compare exactly.
QRegion make_window_region(const QImage &picture);

// Shapes a borderless window to the picture held by its (hidden) picture box.
void applyWindowShape(QWidget *window, const QLabel *picBox);

} // namespace kv::ui
