/*
 * Builds a small fixed window of menus, three pictures and a button, and sends the user on from
 * there to other parts of the program. The handlers reach those parts by name through openScreen
 * and runAction, so this code needs none of their classes. Both ways out open the next screen
 * before they close this window, and the menu's one also changes gUserStatus. The stock
 * calculation only hides the window, which therefore lives on.
 */
#include "frmadmintool.h"

#include "core/programpictures.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/twips.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

void showAdminTool()
{
    // It opens before any main window is up: a window of its own where the desktop puts it
    // (a place in twips counts only inside a frame).
    kv::ui::openOne<frmadmintool>(kv::ui::Placement::at(0, 0));
}

// CustomizeWindowHint drops the default title-bar hints, so the bar has just what is named here: a
// title and a close button, with nothing to minimise or maximise.
frmadmintool::frmadmintool(QWidget *parent)
    : QMainWindow(parent,
                  Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                      | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmadmintool"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Administrative Tool"));
    setWindowIcon(QIcon(kv::core::programPicture(64)));

    QMenu *file = menuBar()->addMenu(QStringLiteral("File"));
    QAction *calc = file->addAction(QStringLiteral("Calcutate Stock"));
    calc->setObjectName(QStringLiteral("admCalcutateStock"));
    file->addSeparator();
    QAction *activity = file->addAction(QStringLiteral("User Activity"));
    activity->setObjectName(QStringLiteral("mUserActivity"));
    file->addSeparator();
    QAction *goToLogin = file->addAction(QStringLiteral("Go To Login >>"));
    goToLogin->setObjectName(QStringLiteral("admGoToLogin"));
    QMenu *view = menuBar()->addMenu(QStringLiteral("View"));
    QAction *viewer = view->addAction(QStringLiteral("Database Viewer"));
    viewer->setObjectName(QStringLiteral("mDatabaseViewer"));
    view->addSeparator();
    QAction *reset = view->addAction(QStringLiteral("Data Reset"));
    reset->setObjectName(QStringLiteral("mStockReset"));
    QAction *about = menuBar()->addAction(QStringLiteral("About"));
    about->setObjectName(QStringLiteral("admAbout"));

    kv::ui::on(calc, &QAction::triggered, this, &frmadmintool::admCalcutateStock_Click);
    kv::ui::on(activity, &QAction::triggered, this, &frmadmintool::mUserActivity_Click);
    kv::ui::on(goToLogin, &QAction::triggered, this, &frmadmintool::admGoToLogin_Click);
    kv::ui::on(reset, &QAction::triggered, this, &frmadmintool::mStockReset_Click);
    kv::ui::on(about, &QAction::triggered, this, &frmadmintool::admAbout_Click);

    auto *face = new QWidget(this);
    setCentralWidget(face);
    face->setFixedSize(kv::pxSize(5400, 2400));
    const QString warning
        = QStringLiteral("Unauthorized use this tool could be damage this application");
    for (int i = 0; i < 3; ++i) {
        auto *picture = new QLabel(face);
        picture->setObjectName(QStringLiteral("Image%1").arg(i + 1));
        // The three pictures start at 300, 2000 and 3700 twips; the last ends at 4800, inside the
        // face's 5400.
        picture->setGeometry(kv::pxRect(300 + i * 1700, 240, 1100, 1100));
        picture->setAlignment(Qt::AlignCenter);
        picture->setPixmap(i == 1 ? kv::core::programPictureLit(kv::px(960))
                                  : kv::core::programPicture(kv::px(960)));
        picture->setToolTip(warning);
    }
    btnadtcancel = new QPushButton(QStringLiteral("Go To Login >>>"), face);
    btnadtcancel->setObjectName(QStringLiteral("btnadtcancel"));
    btnadtcancel->setGeometry(kv::pxRect(3300, 1680, 1800, 480));
    QFont bold = btnadtcancel->font();
    bold.setBold(true);
    btnadtcancel->setFont(bold);
    btnadtcancel->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: #d0d8f0; } QPushButton:hover { background-color: "
        "#f0e080; }"));
    kv::ui::onClicked(btnadtcancel, this, &frmadmintool::btnadtcancel_Click);
    // This comes after the menus and the face are in place, since the size hint is made from them:
    // the face's fixed size plus the menu bar. Widgets added to the window later would not enlarge
    // it.
    adjustSize();
    setFixedSize(sizeHint());
}

frmadmintool::~frmadmintool() = default;

void frmadmintool::admCalcutateStock_Click()
{
    // The check comes before hide(): otherwise the tool would vanish with no screen to take its
    // place.
    if (!kv::core::isScreenRegistered(QStringLiteral("frmcalculatestock"))) {
        kv::core::sayNotReady();
        return;
    }
    hide();
    kv::core::openScreen(QStringLiteral("frmcalculatestock"));
}

void frmadmintool::mUserActivity_Click()
{
    kv::core::sayNotReady();
}

void frmadmintool::admGoToLogin_Click()
{
    // Despite its caption, this road goes on into the main session.
    gUserStatus = 2;
    // gUserStatus is set before the screen opens, so code that runs during the opening already
    // finds 2 there.
    kv::core::openScreen(QStringLiteral("frmSplash"));
    close();
}

void frmadmintool::mStockReset_Click()
{
    // A false result is taken to mean that the action could not be run, and the user is told so
    // instead of seeing nothing happen.
    if (!kv::core::runAction(QStringLiteral("frmadmintool.mStockReset_Click")))
        kv::core::sayNotReady();
}

void frmadmintool::admAbout_Click()
{
    kv::ui::msgBox(QStringLiteral("This tool only for administrative purpose.missuase this")
                       + QStringLiteral("\n")
                       + QStringLiteral(" may be harmful for your application."),
                   kv::ui::Icon::Exclamation);
}

void frmadmintool::btnadtcancel_Click()
{
    // The result is ignored here, so the way to the login window does not depend on whether this
    // action could be run.
    kv::core::runAction(QStringLiteral("havrel.close"));
    kv::core::openScreen(QStringLiteral("frmLogin"));
    close();
}
