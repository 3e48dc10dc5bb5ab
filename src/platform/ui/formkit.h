#pragma once

// The few building blocks every window is made of: controls placed in twips under their
// object names, a picture background with its hidden picture box, centring on the screen.

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>
#include <future>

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

// The same, the picture drawn on a thread of its own (after the font configuration read at
// start) while the window is built and loaded, with the window's outline taken from it (as
// applyWindowShape takes it): the boxes are placed at once and take the picture at wait(),
// which the window calls before it first shows. The end of the object waits for the drawing.
class PictureBackground
{
public:
    struct Drawn
    {
        QImage picture;
        QRegion outline;
    };
    // Starts drawing the picture.
    static std::future<Drawn> draw(std::function<QImage()> picture);

    PictureBackground(QWidget *window, const QSize &size, std::future<Drawn> picture);
    PictureBackground(const PictureBackground &) = delete;
    PictureBackground &operator=(const PictureBackground &) = delete;

    QLabel *picBox() const { return m_picBox; }
    // Puts the picture into its boxes; once (later calls do nothing).
    void wait();
    // The outline for a borderless window; after wait().
    const QRegion &outline() const { return m_outline; }

private:
    QLabel *m_picBox;
    QLabel *m_background;
    std::future<Drawn> m_picture;
    QRegion m_outline;
};

// Fills a window's (or a control's) background with one colour.
void fillBackground(QWidget *widget, const QColor &colour);

// Centres a top-level window on the primary screen's available area.
void centreOnScreen(QWidget *window);

} // namespace kv::ui
