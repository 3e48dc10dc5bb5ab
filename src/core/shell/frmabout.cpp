/*
 * Shows the About window: product, version and shop texts over a field of drifting dots. The
 * constructor builds the controls, connects the signals and ends with Form_Load, which fills in
 * the texts, scatters the dots and starts the timer. Each accepted tick moves the dots and asks
 * for a repaint, and paintEvent draws them with the rounded frames. Dot positions are kept in
 * twips and turned into pixels only when drawn. The second button leads to another screen or to a
 * system monitor, depending on the user's status.
 */
#include "frmabout.h"

#include "core/programpictures.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"

#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

namespace kv::core {

// Stores the limits that step() later wraps at, so it has to run before the first step. With
// random() from 0 up to but not including 1, every dot starts inside them.
void AboutDots::scatter(int width, int height, const Random &random)
{
    drawWidth = width;
    drawHeight = height;
    for (QPoint &dot : dots) {
        dot.setX(int(drawHeight * random()));
        dot.setY(int(drawWidth * random()));
    }
}

// Dots only ever move forward: with random() below 1, x grows by 0 to 39 and y by 0 to 99 a step.
// A dot past its limit goes to -1, just outside the opposite edge, and drifts in again. With
// drawHeight 5130, an x of 5120 that grows by 20 becomes 5140 and so -1.
void AboutDots::step(const Random &random)
{
    for (QPoint &dot : dots) {
        dot.rx() += int(40 * random());
        dot.ry() += int(100 * random());
        if (dot.x() > drawHeight)
            dot.setX(-1);
        if (dot.y() > drawWidth)
            dot.setY(-1);
    }
}

AboutTexts aboutTexts()
{
    const auto profile
        = [](const char *column) { return shopProfile(QLatin1String(column)).toString(); };
    const QString product = mainWindowCaption(gShopNameParts, profile("Smark"));
    AboutTexts t;
    t.caption = QStringLiteral("About ") + product;
    t.appName = product;
    t.version = QStringLiteral("Version ") + programVersionText();
    t.legalNotice = programCopyright();
    t.shopName = profile("Sname");
    // The leading line break leaves the first line of the address label empty, because the shop's
    // name is shown at that height.
    t.shopAddress = QStringLiteral("\r\n") + profile("Saddress");
    // The same test on gUserStatus picks the action in moreabout_Click; change both together, or
    // the caption will promise something else than the click does.
    t.moreButton
        = gUserStatus >= 2 ? QStringLiteral(" &More Info") : QStringLiteral("&Sys Info...");
    return t;
}

} // namespace kv::core

namespace {

// A third of the frame's width in from the left, a seventh of it down from the top.
kv::ui::Placement aboutPlace()
{
    // Both distances come from the frame's width: a frame 2100 wide puts the window at 700, 300.
    // Its height plays no part.
    return kv::ui::Placement::at(kv::ui::frameWidth() / 3, kv::ui::frameWidth() / 7);
}

double randomUnit()
{
    // Gives 0 up to but not including 1, the range that scatter() and step() count on.
    return QRandomGenerator::global()->generateDouble();
}

QLabel *label(QWidget *parent, const char *name, const QRect &geometry, const QString &style)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(geometry);
    l->setStyleSheet(style);
    l->setWordWrap(true);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
}

QPushButton *darkButton(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(geometry);
    b->setStyleSheet(QStringLiteral("QPushButton { background-color: #404000; color: #ffe0c0;"
                                    " border: 1px solid #c0a060; }"
                                    "QPushButton:pressed { background-color: #606000; }"));
    return b;
}

} // namespace

frmabout::frmabout(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmabout"));
    // The form deletes itself once its close is accepted, so a pointer to it must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kv::pxSize(4815, 5130));
    kv::ui::fillBackground(this, QColor(0x40, 0x40, 0x00)); // 0x004040

    lblapp_name = label(this,
                        "lblapp_name",
                        kv::pxRect(30, 210, 4740, 330),
                        QStringLiteral("color: #ffc080; font-family: %1;"
                                       " font-size: 11.25pt; font-weight: bold;")
                            .arg(kv::ui::cssFamily(QStringLiteral("Times New Roman"))));
    lblapp_name->setAlignment(Qt::AlignCenter);
    lblcompany = label(
        this, "lblcompany", kv::pxRect(210, 900, 4560, 420), QStringLiteral("color: #ffe0c0;"));
    lblcompany->setAlignment(Qt::AlignCenter);
    lblVersion = label(this,
                       "lblVersion",
                       kv::pxRect(3180, 1470, 1400, 255),
                       QStringLiteral("color: #ffc080; font-family: %1;"
                                      " font-weight: bold; font-size: 8.25pt;")
                           .arg(kv::ui::cssFamily(QStringLiteral("MS Sans Serif"))));
    lblVersion->setWordWrap(false);
    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(kv::pxRect(705, 1845, 960, 960));
    Image2->setPixmap(kv::core::programPicture(kv::px(960)));
    Image2->setCursor(Qt::PointingHandCursor);
    // The shop's half of the shop box, right of its dividing line: the shop's name stays in
    // it (a long name is set smaller rather than run over the line or out of the box).
    auto *shopBox = new QWidget(this);
    shopBox->setObjectName(QStringLiteral("Shape2"));
    // The shop box's children are placed relative to it, hence the subtractions of its corner
    // (375, 1830) below. The line at 2160 in the window's measure becomes 2160 - 375 = 1785 here.
    shopBox->setGeometry(kv::pxRect(375, 1830, 3975, 975));
    auto *line = new QFrame(shopBox);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setGeometry(kv::pxRect(2160 - 375, 0, 15, 960));
    kv::ui::setForeground(line, Qt::white);
    lblshop_name = label(shopBox,
                         "lblshop_name",
                         kv::pxRect(2280 - 375, 1875 - 1830, 1935, 300),
                         QStringLiteral("color: #ffe0c0; font-family: %1;"
                                        " font-size: 9.75pt; font-weight: bold;")
                             .arg(kv::ui::cssFamily(QStringLiteral("Times New Roman"))));
    lblshop_name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A child of the window, not of shopBox, so its place is in the window's own measure. It
    // overlaps the box and lies above it because it is created later.
    lblshop_address = label(this,
                            "lblshop_address",
                            kv::pxRect(2175, 1905, 2175, 975),
                            QStringLiteral("color: #ffc080;"));
    lblshop_address->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label4 = label(
        this, "Label4", kv::pxRect(240, 3000, 4455, 975), QStringLiteral("color: #ffe0c0;"));
    Label4->setText(QStringLiteral(
        "Warning: this program is protected by copyright law. Copying or passing on this "
        "program, or any part of it, without the owner's leave may lead to civil and "
        "criminal penalties."));
    aboutok = darkButton(this, "aboutok", kv::pxRect(3720, 3870, 975, 375));
    aboutok->setText(QStringLiteral("&Ok"));
    moreabout = darkButton(this, "moreabout", kv::pxRect(3720, 4500, 975, 375));

    // Only set up here; Form_Load starts it once the dots have been scattered.
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    kv::ui::on(Timer1, &QTimer::timeout, this, &frmabout::Timer1_Timer);
    kv::ui::onClicked(aboutok, this, &frmabout::aboutok_Click);
    kv::ui::onClicked(moreabout, this, &frmabout::moreabout_Click);

    // Has to stay last: it writes to the labels and buttons made above and starts the timer
    // connected above.
    Form_Load();
}

frmabout::~frmabout() = default;

frmabout *frmabout::showAbout()
{
    return kv::ui::openOne<frmabout>(aboutPlace()).form;
}

void frmabout::Form_Load()
{
    const kv::core::AboutTexts t = kv::core::aboutTexts();
    moreabout->setText(t.moreButton);
    setWindowTitle(t.caption);
    lblapp_name->setText(t.appName);
    lblshop_name->setText(t.shopName);
    lblshop_address->setText(t.shopAddress);
    lblVersion->setText(t.version);
    lblVersion->adjustSize(); // sized to its text, kept inside the window
    // Runs after adjustSize(), which may have widened the label to the right. In a window 321
    // wide, a label 100 wide that reaches past 317 is moved to x = 321 - 4 - 100 = 217.
    if (lblVersion->geometry().right() > width() - 4)
        lblVersion->move(width() - 4 - lblVersion->width(), lblVersion->y());
    lblcompany->setText(t.legalNotice);
    // The window's size is already fixed by now, so the limits taken here hold for the life of the
    // form.
    m_dots.scatter(kv::twipsOf(width()), kv::twipsOf(height()), randomUnit);
    // Picks the brighter colour in paintEvent until the first accepted tick clears it.
    m_firstDrawing = true;
    m_lastStep.start();
    Timer1->start();
}

void frmabout::Timer1_Timer()
{
    // A tick that comes less than 10 ms after the last step is dropped, so that ticks close
    // together do not make the dots jump. At the timer's 100 ms an ordinary tick passes.
    if (m_lastStep.isValid() && m_lastStep.elapsed() < 10)
        return;
    m_dots.step(randomUnit);
    m_firstDrawing = false;
    m_lastStep.restart();
    update();
}

void frmabout::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    // Palette entries 14 (the first scatter) and 6 (every later tick).
    const QColor colour = m_firstDrawing ? QColor(255, 255, 0) : QColor(128, 128, 0);
    // Without a pen a dot is just its filled circle, two pixels across; an outline would make it
    // larger.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const QPoint &dot : m_dots.dots)
        p.drawEllipse(
            QPointF(dot.x() / double(kv::TwipsPerPixel), dot.y() / double(kv::TwipsPerPixel)),
            1.0,
            1.0);

    // The rounded frames.
    p.setBrush(Qt::NoBrush);
    // The frames are drawn after the dots, so their lines stay whole where a dot passes under
    // them.
    p.setPen(QPen(Qt::white, 1));
    p.drawRoundedRect(kv::pxRect(120, 780, 4620, 600), 8, 8); // Shape1
    p.drawRoundedRect(kv::pxRect(165, 825, 4530, 510), 6, 6); // Shape3
    // The same rectangle as shopBox's geometry in the constructor. The window paints the outline
    // and the box only holds the controls, so the two must be moved together.
    p.drawRoundedRect(kv::pxRect(375, 1830, 3975, 975), 8, 8); // Shape2
}

void frmabout::aboutok_Click()
{
    closeWindow();
}

void frmabout::closeWindow()
{
    kv::ui::closeWhole(this);
}

void frmabout::showAgain()
{
    // Works the place out afresh, so it follows the frame's present width and not the one at
    // opening.
    kv::ui::place(this, aboutPlace());
}

void frmabout::moreabout_Click()
{
    if (gUserStatus >= 2) {
        // Hidden and not closed, because closing would delete the form.
        kv::ui::hideWhole(this);
        kv::core::openScreen(QStringLiteral("frmmoreinfo"));
        return;
    }
    StartSysInfo();
}

void frmabout::StartSysInfo()
{
    const QString program
        = kv::setting(QStringLiteral("Programs/SystemInfo"), QStringLiteral("gnome-system-monitor"))
              .toString();
    // A setting with a slash is taken as a path and must be an executable file; a bare name such
    // as gnome-system-monitor is looked for in the system's search path. Either way, an empty
    // result means not found.
    const QString found = program.contains(QLatin1Char('/'))
        ? (QFileInfo(program).isExecutable() ? program : QString())
        : QStandardPaths::findExecutable(program);
    // The empty test comes first, so no start is tried without a program. A detached process runs
    // on after this program ends, and a failed start gives the same message as a program not
    // found.
    if (found.isEmpty() || !QProcess::startDetached(found, {})) {
        kv::ui::msgBox(QStringLiteral("System Information Is Unavailable At This Time"),
                       kv::ui::Icon::Exclamation);
    }
}
