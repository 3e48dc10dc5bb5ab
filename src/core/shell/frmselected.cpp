/*
 * Offers the choice between the arrival and the departure screen of the staff attendance. The
 * constructor builds the purple panel and connects three buttons and the Escape key. In and Out
 * first hide the chooser and then open their screen by name, while the exit button and Escape
 * close it. The window keeps no record of the choice.
 */
#include "frmselected.h"

#include "core/programpictures.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

frmselected::frmselected(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmselected"));
    setWindowTitle(QStringLiteral("Attendance"));
    setFixedSize(kv::pxSize(3600, 1500));
    kv::ui::fillBackground(this, QColor(0x80, 0x00, 0x80));

    // Three dark labels frame the purple face.
    const QRect frames[] = {
        kv::pxRect(0, 0, 3600, 120), kv::pxRect(0, 1380, 3600, 120), kv::pxRect(0, 0, 120, 1500)};
    // The strips run along the top, the bottom and the left edge; as they have no layout, they fit
    // only the fixed size set above.
    for (const QRect &r : frames) {
        auto *l = new QLabel(this);
        l->setGeometry(r);
        kv::ui::fillBackground(l, QColor(0x30, 0x00, 0x30));
    }

    auto *title = new QLabel(QStringLiteral("Employee Attendance"), this);
    title->setGeometry(kv::pxRect(240, 180, 2700, 300));
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));

    btnin = new QPushButton(QStringLiteral("In"), this);
    btnin->setObjectName(QStringLiteral("btnin"));
    btnin->setGeometry(kv::pxRect(360, 630, 1200, 555));
    btnout = new QPushButton(QStringLiteral("Out"), this);
    btnout->setObjectName(QStringLiteral("btnout"));
    btnout->setGeometry(kv::pxRect(1800, 630, 1200, 555));
    btnexit = new QPushButton(this);
    btnexit->setObjectName(QStringLiteral("btnexit"));
    btnexit->setGeometry(kv::pxRect(3120, 180, 360, 360));
    btnexit->setIcon(QIcon(kv::core::exitPicture(20)));
    btnexit->setIconSize(QSize(20, 20));
    btnexit->setFlat(true);

    kv::ui::onClicked(btnin, this, &frmselected::btnin_Click);
    kv::ui::onClicked(btnout, this, &frmselected::btnout_Click);
    kv::ui::onClicked(btnexit, this, &frmselected::btnexit_Click);
    // Escape closes it as the exit button does.
    kv::ui::onKey(this, [this](QKeyEvent *key) {
        // Escape with a modifier, like any other key, returns false and so is not taken as handled
        // here.
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
            return false;
        btnexit_Click();
        return true;
    });
}

// Hiding keeps the object and its place, so the main window can show the same chooser again.
void frmselected::hideChooser()
{
    kv::ui::hideWhole(this);
}

void frmselected::btnin_Click()
{
    // Hidden first, so the chooser is out of the way when the attendance screen opens.
    hideChooser();
    kv::core::openScreenOrSayNotReady(QStringLiteral("frmemp_atten_barcode"));
}

void frmselected::btnout_Click()
{
    hideChooser();
    kv::core::openScreenOrSayNotReady(QStringLiteral("frmemp_leav_barcode"));
}

void frmselected::btnexit_Click()
{
    kv::ui::closeWhole(this);
}
