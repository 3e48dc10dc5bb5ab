/*
 * Builds and paints the credits window and handles its closing. The constructor lays fixed labels
 * over a face on which paintEvent draws a gradient border and two thin frames. A key or mouse
 * press goes through closeCredits to closeEvent, which asks by name for the about window. Hovering
 * switches the picture and the team name to a lit look for one user status, and hovering the
 * neighbouring labels switches them back.
 */
#include "frmmoreinfo.h"

#include "core/programpictures.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace kv::core {

// Walks from the start colour to the end colour in 255 equal steps, which gives 256 rings. With
// size 5 the divisor is 7, so the first inset is 255 / 7, about 36.4, and the last is 0. A larger
// size makes the border thinner; size must be above -2, or the divisor is no longer positive.
std::vector<GradientRing> boxGradient(
    int startRed, int startGreen, int startBlue, int endRed, int endGreen, int endBlue, int size)
{
    size += 2;
    const double stepRed = (startRed - endRed) / 255.0;
    const double stepGreen = (startGreen - endGreen) / 255.0;
    const double stepBlue = (startBlue - endBlue) / 255.0;
    double red = startRed, green = startGreen, blue = startBlue;
    // Only the colour handed out is limited, while the running values go on unrounded, so the
    // steps stay even. A green going from 222 to 260 ends at 255.
    const auto component = [](double v) { return qBound(0, int(std::lround(v)), 255); };
    std::vector<GradientRing> rings;
    rings.reserve(256);
    // The innermost ring comes first, so that when the rings are drawn in order with a wide pen,
    // the outer ones lie over the inner ones.
    for (int i = 255; i >= 0; --i) {
        rings.push_back(
            {double(i) / size, QColor(component(red), component(green), component(blue))});
        red -= stepRed;
        green -= stepGreen;
        blue -= stepBlue;
    }
    return rings;
}

} // namespace kv::core

namespace {

QLabel *label(QWidget *parent,
              const char *name,
              const QRect &geometry,
              const QString &style,
              const QString &text = QString())
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setStyleSheet(style);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    return l;
}

// A style sheet's colour, the serif face and its size, bold.
QString serifStyle(const char *colour, double points)
{
    return QStringLiteral("color: %1; font-family: %2; font-size: %3pt; font-weight: bold;")
        .arg(QLatin1String(colour), kv::ui::cssFamily(QStringLiteral("Times New Roman")))
        .arg(points);
}

} // namespace

frmmoreinfo::frmmoreinfo(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmmoreinfo"));
    // Closing destroys the window with its labels, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("More Information"));
    setFixedSize(kv::pxSize(4830, 5550));
    // A plain widget takes no keyboard focus by default; without this the setFocus in showCredits
    // would have no effect and key presses would not arrive.
    setFocusPolicy(Qt::StrongFocus);
    kv::ui::fillBackground(this, QColor(0x80, 0x80, 0xFF)); // 0xFF8080

    Label1 = label(this,
                   "Label1",
                   kv::pxRect(480, 360, 3975, 495),
                   QStringLiteral("background-color: #8080ff;"));
    Label6 = label(this,
                   "Label6",
                   kv::pxRect(1395, 1005, 2400, 375),
                   serifStyle("#ffffff", 14.25),
                   kv::core::productName());
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(kv::pxRect(2010, 1530, 960, 960));
    Image1->setPixmap(kv::core::programPicture(kv::px(960)));
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(kv::pxRect(1980, 1440, 1035, 1125));
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(kv::core::programPictureLit(kv::px(1035)));
    // Both pictures lie at nearly the same place, and just one of them is to be visible at a time.
    Image2->hide();
    // As wide as the window's face allows about the same middle, so that its three lines stay
    // three lines above "Credits".
    Label2 = label(this,
                   "Label2",
                   kv::pxRect(480, 2640, 3975, 855),
                   QStringLiteral("color: #400040;"),
                   QStringLiteral("The branch shop program\nTill, exchange, cash book, stock\n"
                                  "and head-office exchange"));
    Label4 = label(this,
                   "Label4",
                   kv::pxRect(1800, 3435, 1335, 255),
                   QStringLiteral("color: #004000; font-family: %1; font-size: 12pt;")
                       .arg(kv::ui::cssFamily(QStringLiteral("serif"))),
                   QStringLiteral("Credits"));
    lblmyinfo = label(this,
                      "lblmyinfo",
                      kv::pxRect(1400, 3720, 2175, 495),
                      serifStyle("#400000", 9.75),
                      QStringLiteral("The Kelvora team"));
    lblmyinfo->setAttribute(Qt::WA_TranslucentBackground);
    // The two line breaks at the front push the text below the team name, whose label covers part
    // of the same area.
    Label5 = label(this,
                   "Label5",
                   kv::pxRect(1680, 3675, 1575, 855),
                   serifStyle("#400000", 9.75),
                   QStringLiteral("\n\nShop staff and testers"));
    Label7 = label(this, "Label7", kv::pxRect(1440, 3720, 2055, 855), QString());
    Label7->setAttribute(Qt::WA_TranslucentBackground);
    // The empty label lies on top of the names, so where it covers lblmyinfo the mouse reaches
    // Label7, which brings back the ordinary look.
    Label7->raise();

    kv::ui::onHover(lblmyinfo, [this] { lblmyinfo_MouseMove(); });
    for (QLabel *l : {Label2, Label7})
        kv::ui::onHover(l, [this] { restoreNames(); });
}

frmmoreinfo::~frmmoreinfo() = default;

frmmoreinfo *frmmoreinfo::showCredits()
{
    // Borderless, a third of the frame's width in and a sixth of its height down.
    frmmoreinfo *credits
        = kv::ui::openOne(kv::ui::theOne<frmmoreinfo>(),
                          kv::ui::Placement::frameShare(3, 6).withFlags(Qt::FramelessWindowHint),
                          [] {
                              auto *made = new frmmoreinfo;
                              // With no main window to hold the credits, they open as a window of
                              // their own, which needs the borderless flag set on itself.
                              if (!kv::ui::frameArea())
                                  made->setWindowFlag(Qt::FramelessWindowHint);
                              return made;
                          })
              .form;
    // The focus lets the next key press reach the credits.
    credits->setFocus();
    return credits;
}

void frmmoreinfo::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (isMinimized())
        return;
    QPainter p(this);
    QPen pen;
    pen.setWidth(5);
    pen.setJoinStyle(Qt::MiterJoin);
    // Insets count in 1/255 of the window's width and height. The innermost one, 255 / 7,
    // therefore lies a seventh of each dimension in from the edge.
    const double sx = width() / 255.0, sy = height() / 255.0;
    for (const kv::core::GradientRing &ring :
         kv::core::boxGradient(111, 111, 222, 222, 260, 262, 5)) {
        pen.setColor(ring.colour);
        p.setPen(pen);
        p.drawRect(QRectF(ring.inset * sx,
                          ring.inset * sy,
                          (255 - 2 * ring.inset) * sx,
                          (255 - 2 * ring.inset) * sy));
    }

    // The frames of the picture (Shape2) and of the names (Shape1).
    p.setBrush(Qt::NoBrush);
    // Drawn after the rings so that the gradient cannot cover them; the labels, being child
    // widgets, are painted over both.
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(kv::pxRect(1965, 1440, 1065, 1125));
    p.setPen(QPen(QColor(0x40, 0x00, 0x40), 1));
    p.drawRect(kv::pxRect(1320, 3680, 2295, 910));
}

void frmmoreinfo::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize event arrives before the window first shows, so this position replaces the one
    // given in the constructor.
    Label1->move(kv::px(720), kv::px(220));
    update();
}

void frmmoreinfo::keyPressEvent(QKeyEvent *)
{
    closeCredits();
}

void frmmoreinfo::mousePressEvent(QMouseEvent *)
{
    closeCredits();
}

void frmmoreinfo::closeCredits()
{
    kv::ui::closeWhole(this);
}

void frmmoreinfo::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // However the credits close, the about window comes back.
    kv::core::runAction(QStringLiteral("frmabout.showAgain"));
}

void frmmoreinfo::lblmyinfo_MouseMove()
{
    // Only status 2 gets the lit look; for other users hovering the name changes nothing.
    if (gUserStatus != 2)
        return;
    setFocus();
    Label5->hide();
    Image1->hide();
    Image2->show();
    lblmyinfo->setStyleSheet(serifStyle("#ffffff", 12));
}

// Undoes what lblmyinfo_MouseMove changed. No status is tested here, as the hover on Label2 and
// Label7 calls it for every user.
void frmmoreinfo::restoreNames()
{
    Label5->show();
    Image1->show();
    Image2->hide();
    lblmyinfo->setStyleSheet(serifStyle("#400000", 10));
}
