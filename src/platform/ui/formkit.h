#pragma once

// The kit's builders, the blocks every window is made of: controls placed in twips under their
// object names (labels, captions, sunken labels, line boxes, buttons, frames), their colours, a
// picture background with its hidden picture box, centring on the screen.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>

#include <functional>
#include <future>

class QColor;
class QFrame;
class QGroupBox;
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
// The same under an object name (a caption the window changes or the tests look for).
QLabel *namedCaption(QWidget *parent, const QString &name, const QString &text, int left, int top,
                     int width = 1300);
QPushButton *
button(QWidget *parent, const QString &name, const QString &caption, const QRect &twips);
// A button's own colours: its face, its face under the mouse and pressed, its outline, and the
// rounding of its corners in pixels.
struct ButtonColours
{
    QColor face;
    QColor hover;
    QColor pressed;
    QColor outline;
    int radius = 0;
};
// A button in colours of its own, which it draws itself: a style sheet would do the same and
// put its whole window through Qt's style sheet machinery, which a window that opens at start
// cannot afford.
QPushButton *colouredButton(QWidget *parent, const QString &name, const QString &caption,
                            const QRect &twips, const ButtonColours &colours);
// A sunken label that shows a value, and a framed panel, both placed in twips.
QLabel *sunkenLabel(QWidget *parent, const QString &name, const QRect &twips);
QFrame *frame(QWidget *parent, const QString &name, const QRect &twips);
// A panel with no border of its own (its style sheet draws one, or none).
QFrame *bareFrame(QWidget *parent, const QString &name, const QRect &twips);
// A frame with its caption along its top edge; what it holds is placed below the caption.
QGroupBox *titledFrame(QWidget *parent, const QString &name, const QString &caption, const QRect &twips);
// A control's text colour (and, when given, its background).
void setForeground(QWidget *w, const QColor &colour);
void setBackground(QWidget *w, const QColor &colour);


// The head office's lamp: the small round indicator under the name "HOServer" at a window's
// top right (painted by kv::core::paintIndicator), `sizeTwips` square, hidden until the link
// is shown.
QLabel *headOfficeLamp(QWidget *parent, int leftTwips, int topTwips, int sizeTwips = 255);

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
