/*
 * Puts up a frameless welcome for an administrator that blocks the application's other windows
 * while it is open. showAdminWelcome builds the window, lets Form_Load shape it and start the
 * timer, then places it and gives it the focus so that keys reach keyPressEvent.
 */
#include "frmadmin_log_in.h"

#include "frmsplash.h"
#include "pictures.h"

#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"
#include "platform/ui/windowshape.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

frmadmin_log_in::frmadmin_log_in(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmadmin_log_in"));
    setWindowTitle(QStringLiteral("Admin Login"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setFocusPolicy(Qt::StrongFocus);
    const QSize size = kv::pxSize(3510, 1665);
    setFixedSize(size);

    picBox = kv::ui::pictureBackground(this, kv::core::welcomePicture(size));
    auto *text = new QLabel(QStringLiteral("Welcome, administrator"), this);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: #f8f8e8; font-weight: bold;"));
    text->setGeometry(0, 0, size.width(), size.height());

    Timer1 = new QTimer(this);
    Timer1->setInterval(1500);
    kv::ui::on(Timer1, &QTimer::timeout, this, &frmadmin_log_in::Timer1_Timer);

}

void frmadmin_log_in::Form_Load()
{
    kv::ui::applyWindowShape(this, picBox);
    Timer1->start();
}

void frmadmin_log_in::Timer1_Timer()
{
    // The timer repeats, so it is stopped before anything else: WA_DeleteOnClose deletes the
    // window only once control is back in the event loop, and another tick until then would call
    // showSplash again.
    Timer1->stop();
    showSplash();
    close();
}

void frmadmin_log_in::keyPressEvent(QKeyEvent *event)
{
    // A key closes the welcome without the splash.
    Timer1->stop();
    event->accept();
    close();
}

void showAdminWelcome()
{
    auto *w = new frmadmin_log_in;
    w->Form_Load();
    kv::ui::place(w, kv::ui::Placement::onScreen());
    w->setFocus();
}
