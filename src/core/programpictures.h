#pragma once

// The program's own small pictures, drawn when first asked for: the toolbar pictures, the
// program's picture and the chooser's exit picture.

#include <QIcon>
#include <QPixmap>

namespace kv::core {

// Picture n (1 to 11) of the main window's image list, in toolbar button order.
QIcon toolbarPicture(int n);
// The program's picture: a tag with the letter K, size x size pixels.
QPixmap programPicture(int size);
// A second look of the program's picture (the credits window's mouse-over).
QPixmap programPictureLit(int size);
// A round close mark.
QPixmap exitPicture(int size);

} // namespace kv::core
