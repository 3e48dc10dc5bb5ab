#include "frmlogin.h"

#include "core/opendatabase.h"
#include "core/session.h"
#include "frmadmin_log_in.h"
#include "frmadmintool.h"
#include "frminitialization.h"
#include "frmlogin_rules.h"
#include "frmsplash.h"
#include "pictures.h"

#include "core/runningcopy.h"
#include "core/shopprofile.h"

#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/programend.h"
#include "platform/twips.h"
#include "platform/ui/fontwarmup.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

// Buttons that light up under the mouse.
QPushButton *colourButton(QWidget *parent, const QString &name, const QString &caption,
                          const QRect &twips)
{
    return kv::ui::colouredButton(parent, name, caption, twips,
                                  {QColor(0xd8, 0xdc, 0xe6), QColor(0xf3, 0xc9, 0x69),
                                   QColor(0xe0, 0xa9, 0x3a), QColor(0x34, 0x40, 0x5a), 3});
}

QSize loginSize()
{
    return kv::pxSize(4485, 3000);
}

std::future<kv::ui::PictureBackground::Drawn> drawLoginPicture()
{
    return kv::ui::PictureBackground::draw([] { return kv::core::loginPicture(loginSize()); });
}

} // namespace

frmLogin::frmLogin(QWidget *parent)
    : frmLogin(drawLoginPicture(), parent)
{}

frmLogin::frmLogin(std::future<kv::ui::PictureBackground::Drawn> picture, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setAttribute(Qt::WA_DeleteOnClose);
    const QSize size = loginSize();
    setFixedSize(size);

    m_picture = std::make_unique<kv::ui::PictureBackground>(this, size, std::move(picture));
    picBox = m_picture->picBox();

    // The captions in light letters on the picture.
    const QColor captionColour(0xf8, 0xf8, 0xe8);
    kv::ui::setForeground(
        kv::ui::label(this, QString(), QStringLiteral("User Name"), {400, 900, 1300, 300}),
        captionColour);
    txtUserName = kv::ui::lineBox(this, QStringLiteral("txtUserName"), {1750, 880, 2300, 330});
    txtUserName->setMaxLength(8);
    kv::ui::EntryFilter::install(txtUserName, kv::ui::EntryFilter::UpperOnLeave);

    kv::ui::setForeground(
        kv::ui::label(this, QString(), QStringLiteral("Password"), {400, 1400, 1300, 300}),
        captionColour);
    txtPassword = kv::ui::lineBox(this, QStringLiteral("txtPassword"), {1750, 1380, 2300, 330});
    txtPassword->setMaxLength(10);
    txtPassword->setEchoMode(QLineEdit::Password);

    cmdOK = colourButton(this, QStringLiteral("cmdOK"), QStringLiteral("&Login"),
                         {1750, 2100, 1100, 400});
    cmdOK->setDefault(true);
    cmdCancel = colourButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"),
                             {2950, 2100, 1100, 400});

    kv::ui::onClicked(cmdOK, this, &frmLogin::cmdOK_Click);
    kv::ui::onClicked(cmdCancel, this, &frmLogin::cmdCancel_Click);
    // Login is the default button: Enter in either box presses it (a plain window would
    // ignore the default mark, which only dialogs honour).
    kv::ui::on(txtUserName, &QLineEdit::textChanged, this, &frmLogin::txtUserName_Change);
    kv::ui::on(txtPassword, &QLineEdit::textChanged, this, &frmLogin::txtPassword_Change);
    tmrMasterCheck = new QTimer(this);
    tmrMasterCheck->setObjectName(QStringLiteral("tmrMasterCheck"));
    tmrMasterCheck->setSingleShot(true);
    tmrMasterCheck->setInterval(150);
    kv::ui::on(tmrMasterCheck, &QTimer::timeout, this, &frmLogin::tmrMasterCheck_Timer);
}

frmLogin::~frmLogin() = default;

void frmLogin::setVisible(bool visible)
{
    if (visible) {
        // The window is made and its controls' looks settled while its picture may still be
        // drawn; the outline taken from the picture then shapes it before it is mapped.
        create();
        ensurePolished();
        m_picture->wait();
        setMask(m_picture->outline());
    }
    QWidget::setVisible(visible);
}

bool frmLogin::Form_Load()
{
    using namespace kv::core;
    // The page check after an unclean end reads the whole file: the window need not wait.
    if (!m_shopOpened)
        openShopDatabase(true);
    // Without the shop's profile there is nothing to go on with: told, and the program ends.
    bool firstRun = false;
    if (!kv::ui::guarded(
            this,
            kv::ui::FailureText {QStringLiteral("The shop's database could not be read"),
                                 QStringLiteral("The program ends.")},
            [&] {
                gAppConfig = readShopProfile(gShopConnection);
                firstRun = gAppConfig.isEmpty();
                if (firstRun)
                    return;
                // Another version is recorded or refused: the file's page check,
                // if one runs, has its say first.
                if (gAppConfig.field(QStringLiteral("Appversion")).toString().trimmed().toInt()
                    != programVersionNumber())
                    awaitPageCheck();
                if (checkProgramVersion(
                        gShopConnection, gAppConfig, programVersionNumber(), gCurrentUser)
                    == VersionOutcome::Refused) {
                    kv::ui::msgBox(versionRefusedMessage(), kv::ui::Icon::Critical);
                    kv::endProgram(1);
                }
            }))
        kv::endProgram(1);
    if (firstRun) {
        // First run: the set-up writes the shop profile.
        awaitPageCheck();
        gShopConnection.close();
        close();
        showInitializationWindow();
        return false;
    }
    gShopNameParts = splitShopName(shopProfileText(QStringLiteral("Sname")));

    gInstanceFound = isCopyRunning(mainCaptionFromProfile());
    if (gInstanceFound) {
        kv::ui::msgBox(QStringLiteral("This program is alrady running."), kv::ui::Icon::Critical);
        kv::endProgram(1);
    }
    return true;
}

void frmLogin::txtUserName_Change()
{
    const QString t = txtUserName->text();
    if (t == QLatin1String("AD") || t == QLatin1String("ad"))
        txtPassword->setFocus();
}

void frmLogin::txtPassword_Change()
{
    // Each check derives two slow password hashes: it waits for a pause in the typing.
    tmrMasterCheck->start();
}

void frmLogin::tmrMasterCheck_Timer()
{
    tmrMasterCheck->stop();
    checkMasterUser();
}

bool frmLogin::checkMasterUser()
{
    using kv::core::MasterRoad;
    const QString user = txtUserName->text();
    switch (kv::core::masterRoad(user, txtPassword->text())) {
    case MasterRoad::Session:
        acceptLogin(user, 2);
        showSplash();
        close();
        return true;
    case MasterRoad::AdminTool:
        // The administrative tool runs without the shop connection.
        acceptLogin(user, 2);
        showAdminTool();
        close();
        return true;
    case MasterRoad::None:
        break;
    }
    return false;
}

void frmLogin::cmdOK_Click()
{
    // Login pressed before the pause ended: the master check comes first, as it would have.
    if (tmrMasterCheck->isActive()) {
        tmrMasterCheck->stop();
        if (checkMasterUser())
            return;
    }
    using Focus = kv::core::LoginRefusal::Focus;
    const kv::core::LoginResult r
        = kv::core::checkLogin(gShopConnection, txtUserName->text(), txtPassword->text());
    if (!r.accepted) {
        const auto &f = r.refusal;
        if (f.trimUserName)
            txtUserName->setText(txtUserName->text().trimmed());
        if (f.trimPassword)
            txtPassword->setText(txtPassword->text().trimmed());
        kv::ui::msgBox(f.text, f.icon, kv::ui::Buttons::Ok, f.title);
        if (f.clearUserName)
            txtUserName->clear();
        if (f.clearPassword)
            txtPassword->clear();
        (f.focus == Focus::UserName ? txtUserName : txtPassword)->setFocus();
        return;
    }
    const QString user = txtUserName->text();
    if (r.userStatus == 1) {
        kv::ui::beep();
        acceptLogin(user, r.userStatus);
        showAdminWelcome();
    } else {
        acceptLogin(user, r.userStatus);
        showSplash();
    }
    close();
}

void frmLogin::acceptLogin(const QString &user, int status)
{
    // Nothing past the login runs on a file whose page check has not passed.
    kv::core::awaitPageCheck();
    gCurrentUser = user;
    gUserStatus = std::int16_t(status);
    m_accepted = true;
    // The login phase ends here (as the window unloads); the next window opens its own.
    gShopConnection.close();
    gAppConfig = {};
}

void frmLogin::cmdCancel_Click()
{
    close();
}

void frmLogin::closeEvent(QCloseEvent *event)
{
    // An accepted login has already closed the login phase's connection, before the next
    // window opened its own.
    event->accept();
}

void showLoginWindow()
{
    // The shop database opens (as the window's load would open it) while the window's picture
    // is drawn, and the font database read, on a thread of their own.
    auto picture = drawLoginPicture();
    kv::core::openShopDatabase(true);
    // The window's controls measure their text at once. Were the font configuration still
    // being read, the font database would read all of it again beside the reading under way
    // (fontconfig does not wait for it): its end is waited for instead.
    kv::ui::awaitFontWarmUp();
    auto *w = new frmLogin(std::move(picture), nullptr);
    w->m_shopOpened = true;
    if (w->Form_Load())
        kv::ui::place(w, kv::ui::Placement::onScreen());
}
