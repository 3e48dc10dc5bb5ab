/*
 * Builds controls under a parent that owns them, most of them positioned from twips, and sets
 * their colours through palettes. The builders with a name and a rectangle share `placed()` or
 * follow the same steps, and the more special ones start from a plainer one and change it. A
 * picture background uses two labels, filled at once by `pictureBackground()` or later by
 * `PictureBackground`, whose order is `draw()`, the constructor, then `wait()` on the window's
 * thread.
 */
#include "formkit.h"

#include "fontwarmup.h"
#include "windowshape.h"

#include "platform/entryfilter.h"
#include "platform/twips.h"

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <tuple>
#include <utility>

namespace kv::ui {

namespace {

// Returns the control's own type, so a builder can create, place and return it in one expression.
template<class Control> Control *placed(Control *c, const QString &name, const QRect &twips)
{
    if (!name.isEmpty())
        c->setObjectName(name);
    c->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return c;
}

// Paints face and outline itself and leaves caption and focus frame to the style. The colour is
// chosen afresh at each paint from the button's state, so a change of state needs only a repaint.
class ColouredButton : public QPushButton
{
public:
    ColouredButton(const QString &caption, QWidget *parent, const ButtonColours &colours)
        : QPushButton(caption, parent)
        , m_colours(colours)
    {
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        // Pressed or checked wins over hover, and a disabled button under the mouse keeps its
        // plain face.
        const QColor &face = isDown() || isChecked() ? m_colours.pressed
                           : underMouse() && isEnabled() ? m_colours.hover
                                                         : m_colours.face;
        // The face under its outline, the corners rounded and smoothed.
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(m_colours.outline, 1));
        p.setBrush(face);
        // The outline's middle line runs half a pixel inside the edge, and its corners so much
        // tighter than the edge's rounding.
        const qreal r = qMax(0.0, m_colours.radius - 0.5);
        // A one pixel pen centred half a pixel inside covers the edge pixels exactly: a button 100
        // wide is outlined from 0.5 to 99.5. A radius of 4 becomes 3.5 here, and 0 stays 0 for
        // square corners.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        p.setRenderHint(QPainter::Antialiasing, false);
        // The caption (its shortcut underlined) and the focus frame as the style draws them.
        QStyleOptionButton caption = option;
        // One pixel in on each side, so that the caption keeps off the outline.
        caption.rect = rect().adjusted(1, 1, -1, -1);
        p.drawControl(QStyle::CE_PushButtonLabel, caption);
        if (option.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Copies only the part common to all style options, such as state and palette; the
            // rectangle is replaced next.
            focus.QStyleOption::operator=(option);
            focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
            p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        }
    }

    void enterEvent(QEnterEvent *event) override
    {
        QPushButton::enterEvent(event);
        // The face depends on `underMouse()`, so entering and leaving each ask for a repaint.
        update();
    }

    void leaveEvent(QEvent *event) override
    {
        QPushButton::leaveEvent(event);
        update();
    }

private:
    ButtonColours m_colours;
};

} // namespace

QLabel *label(QWidget *parent, const QString &name, const QString &caption, const QRect &twips)
{
    return placed(new QLabel(caption, parent), name, twips);
}

QLineEdit *lineBox(QWidget *parent, const QString &name, const QRect &twips)
{
    auto *box = placed(new QLineEdit(parent), name, twips);
    dropControlCharacters(box);
    return box;
}

QPushButton *
button(QWidget *parent, const QString &name, const QString &caption, const QRect &twips)
{
    return placed(new QPushButton(caption, parent), name, twips);
}

QPushButton *colouredButton(QWidget *parent, const QString &name, const QString &caption,
                            const QRect &twips, const ButtonColours &colours)
{
    return placed(new ColouredButton(caption, parent, colours), name, twips);
}

namespace {

// The hidden picture box beside the visible area and the background under the controls.
std::pair<QLabel *, QLabel *> pictureBoxes(QWidget *window, const QSize &size)
{
    auto *picBox = new QLabel(window);
    picBox->setObjectName(QStringLiteral("picBox"));
    picBox->setGeometry(size.width() + 10, 0, size.width(), size.height());
    picBox->hide();
    auto *background = new QLabel(window);
    background->setGeometry(0, 0, size.width(), size.height());
    return {picBox, background};
}

void setPicture(QLabel *picBox, QLabel *background, QImage picture)
{
    // Handed over whole: the pixmap takes the picture's pixels rather than a copy of them.
    picBox->setPixmap(QPixmap::fromImage(std::move(picture)));
    // Both labels share one pixmap's pixels, since QPixmap copies them only when one side changes.
    background->setPixmap(picBox->pixmap());
}

} // namespace

QLabel *pictureBackground(QWidget *window, const QImage &picture)
{
    const auto [picBox, background] = pictureBoxes(window, picture.size());
    setPicture(picBox, background, picture);
    return picBox;
}

// Static, so drawing can start before the window exists. `picture` runs off the window's thread
// and must work on a QImage, not on widgets or pixmaps. An exception it throws is kept in the
// future and comes out in `wait()`.
std::future<PictureBackground::Drawn> PictureBackground::draw(std::function<QImage()> picture)
{
    return afterFontWarmUp([picture = std::move(picture)] {
        Drawn drawn;
        // In the form the window system's pixmaps hold (an opaque picture's pixels alike), so
        // that handing it over converts nothing.
        drawn.picture = picture().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Taken from the converted picture, so the outline is worked out from the same pixels that
        // are shown.
        drawn.outline = make_window_region(drawn.picture);
        return drawn;
    });
}

// The size is passed in because the picture may still be being drawn. It has to be the picture's
// own, as the labels do not scale what they show.
PictureBackground::PictureBackground(QWidget *window, const QSize &size, std::future<Drawn> picture)
    : m_picture(std::move(picture))
{
    std::tie(m_picBox, m_background) = pictureBoxes(window, size);
}

void PictureBackground::wait()
{
    // Taking the result leaves the future invalid, which is how later calls know there is nothing
    // more to do.
    if (!m_picture.valid())
        return;
    Drawn drawn = takeAfterFontWarmUp(m_picture);
    m_outline = std::move(drawn.outline);
    // The pixmap is made here rather than in `draw()`, because widgets and their pixmaps belong to
    // the window's thread.
    setPicture(m_picBox, m_background, std::move(drawn.picture));
}

// Call it once the window has its final size, as half of that size is subtracted. On an available
// area of 1920 by 1040 at the origin, a window of 800 by 600 moves to (959 - 399, 519 - 299), that
// is (560, 220). Without a screen the window stays where it is.
void centreOnScreen(QWidget *window)
{
    if (QScreen *s = QGuiApplication::primaryScreen())
        window->move(s->availableGeometry().center() - window->rect().center());
}

void fillBackground(QWidget *widget, const QColor &colour)
{
    // Without this a child control would not paint its Window colour and its parent would show
    // through.
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
}

QLabel *caption(QWidget *parent, const QString &text, int left, int top, int width)
{
    return label(parent, QString(), text, QRect(left, top, width, 285));
}

QLabel *namedCaption(QWidget *parent, const QString &name, const QString &text, int left, int top,
                     int width)
{
    return label(parent, name, text, QRect(left, top, width, 285));
}

QLabel *headOfficeLamp(QWidget *parent, int leftTwips, int topTwips, int sizeTwips)
{
    QLabel *lamp = label(parent, QStringLiteral("HOServer"), QString(),
                         QRect(leftTwips, topTwips, sizeTwips, sizeTwips));
    // Hidden explicitly, so showing the window does not bring the lamp up with it.
    lamp->hide();
    return lamp;
}

QLabel *sunkenLabel(QWidget *parent, const QString &name, const QRect &twips)
{
    QLabel *l = label(parent, name, QString(), twips);
    // A label has no frame by default, and the sunken shadow shows only once it has a shape.
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QFrame *frame(QWidget *parent, const QString &name, const QRect &twips)
{
    auto *f = new QFrame(parent);
    if (!name.isEmpty())
        f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return f;
}

QFrame *bareFrame(QWidget *parent, const QString &name, const QRect &twips)
{
    QFrame *f = frame(parent, name, twips);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

QGroupBox *titledFrame(QWidget *parent, const QString &name, const QString &caption, const QRect &twips)
{
    auto *g = new QGroupBox(caption, parent);
    if (!name.isEmpty())
        g->setObjectName(name);
    g->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return g;
}

// Sets three roles because controls read different ones: labels WindowText, line boxes Text, and
// buttons ButtonText.
void setForeground(QWidget *w, const QColor &colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::ButtonText, colour);
    w->setPalette(pal);
}

void setBackground(QWidget *w, const QColor &colour)
{
    fillBackground(w, colour);
    // Read after `fillBackground()`, since a palette taken earlier would put the old Window colour
    // back. Base then colours entry fields and Button colours buttons.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, colour);
    pal.setColor(QPalette::Button, colour);
    w->setPalette(pal);
}

} // namespace kv::ui
