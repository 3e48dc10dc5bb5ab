#pragma once

// The few building blocks every window is made of: controls placed in twips under their
// object names, a picture background with its hidden picture box, centring on the screen.

#include <QImage>
#include <QRect>
#include <QString>

class QColor;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kv::ui {

// Controls placed at a rectangle given in twips (left, top, width, height), under the
// object name of their window (an empty name leaves a label unnamed).
QLabel *label(QWidget *parent, const QString &name, const QString &caption, const QRect &twips);
QLineEdit *lineBox(QWidget *parent, const QString &name, const QRect &twips);
// An unnamed caption beside a box, one line (285 twips) tall.
QLabel *caption(QWidget *parent, const QString &text, int left, int top, int width = 1300);
QPushButton *
button(QWidget *parent, const QString &name, const QString &caption, const QRect &twips);

// Covers the whole window with the picture and keeps a copy in a hidden picture box named
// "picBox" beside the visible area (the window's outline is taken from it). Returns the
// picture box.
QLabel *pictureBackground(QWidget *window, const QImage &picture);

// Fills a window's (or a control's) background with one colour.
void fillBackground(QWidget *widget, const QColor &colour);

// Centres a top-level window on the primary screen's available area.
void centreOnScreen(QWidget *window);

} // namespace kv::ui
