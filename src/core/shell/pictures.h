#pragma once

// The start-up windows' background pictures, drawn by the program. The corner pixel is the
// colour the window's outline cuts away.

#include <QImage>
#include <QSize>
#include <QString>

namespace kv::core {

QImage loginPicture(const QSize &size);
QImage welcomePicture(const QSize &size);
QImage setupPicture(const QSize &size);
QImage splashPicture(const QSize &size);

} // namespace kv::core
