/*
 * Runs the window in which users are created, removed and given a new password. Its three tabs
 * share two frames laid over each other: creating and changing a password use the same boxes in
 * `cuser` with other captions, removing uses `ruser`. Switching a tab sets the caption of the one
 * action button, and that caption decides which operation a click starts. The operations pass the
 * box texts with the shop connection to functions of kv::admin and then show the refusal or clear
 * the boxes. The signed-in user's name and status decide which fields appear.
 */
#include "frmuseracc.h"

#include "boxrefusal.h"
#include "frmuseracc_rules.h"

#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using namespace kv::admin;
using kv::ui::caption;

namespace {

// A third of the frame's width from the left, its height / 3.5 from the top.
const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(3, 3.5);
// The hex value in the note has its bytes in the order blue, green, red, hence red C0, green 40,
// blue 00 here. It is the background of `lblunam` and the text colour of a built-in user's full
// name.
const QColor kUserBack(0xC0, 0x40, 0x00); // &H000040C0

// Positions are in the same units as the window's 5790 by 3120, not in pixels; the code calls
// pxRect() itself only where it goes straight to a Qt setter. The height is 315 for each box made
// here.
QLineEdit *box(QWidget *parent, const char *name, int left, int top, int width, int maxLength)
{
    QLineEdit *b = kv::ui::lineBox(parent, QLatin1String(name), QRect(left, top, width, 315));
    b->setMaxLength(maxLength);
    return b;
}

// 32767 is QLineEdit's own default limit, so the length is in effect open. Read-only stops typing,
// but setText() still fills the box, which is how cmbuser_name_Click() shows a user.
QLineEdit *lockedBox(QWidget *parent, const char *name, int left, int top, int width)
{
    QLineEdit *b = box(parent, name, left, top, width, 32767);
    b->setReadOnly(true);
    return b;
}

QLabel *named(QLabel *l, const char *name)
{
    l->setObjectName(QLatin1String(name));
    return l;
}

} // namespace

frmuseracc::frmuseracc(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmuseracc"));
    setWindowTitle(QStringLiteral(" Manage User"));
    setFixedSize(kv::pxSize(5790, 3120));

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->addTab(QStringLiteral("Create User"));
    TabStrip1->addTab(QStringLiteral("Remove User"));
    TabStrip1->addTab(QStringLiteral("Change Password"));
    TabStrip1->setGeometry(kv::pxRect(60, 60, 5640, 360));
    TabStrip1->setExpanding(false);

    // Both frames have the same rectangle, so one must be hidden whenever the other is shown;
    // TabStrip1_Click() keeps to this.
    cuser = kv::ui::frame(this, QStringLiteral("cuser"), QRect(60, 420, 5640, 2040));
    ruser = kv::ui::frame(this, QStringLiteral("ruser"), QRect(60, 420, 5640, 2040));

    lblemployee_code = named(caption(cuser, QStringLiteral("Employee ID"), 120, 180, 1600),
                             "lblemployee_code");
    txtemployee_code = box(cuser, "txtemployee_code", 1800, 150, 1500, 6);
    lblusername = named(caption(cuser, QStringLiteral("User Name"), 120, 580, 1600), "lblusername");
    txtusernmae = box(cuser, "txtusernmae", 1800, 550, 1500, 8);
    lblpassword = named(caption(cuser, QStringLiteral("        Password"), 120, 980, 1600),
                        "lblpassword");
    txtpassward = box(cuser, "txtpassward", 1800, 950, 1500, 10);
    lblcpassward = named(caption(cuser, QStringLiteral("Confirm Password"), 120, 1380, 1600),
                         "lblcpassward");
    txtcpassword = box(cuser, "txtcpassword", 1800, 1350, 1500, 10);
    // On the Change Password tab these two boxes take the old and the new password, so the hidden
    // echo serves both uses.
    for (QLineEdit *p : {txtpassward, txtcpassword}) {
        p->setEchoMode(QLineEdit::Password);
        kv::ui::useFont(p, QStringLiteral("MS Sans Serif"), 9, true);
    }
    // Lies exactly over `txtusernmae`. Where the name is fixed, on the Change Password tab, the
    // box is hidden and this label shows the name in its place.
    lblunam = kv::ui::label(cuser, QStringLiteral("lblunam"), QString(), QRect(1800, 550, 1500, 315));
    lblunam->setAlignment(Qt::AlignCenter);
    lblunam->setFrameShape(QFrame::Box);
    lblunam->setAutoFillBackground(true);
    kv::ui::setForeground(lblunam, Qt::white);
    kv::ui::setBackground(lblunam, kUserBack);
    kv::ui::useFont(lblunam, QStringLiteral("MS Sans Serif"), 8, true);
    lblunam->hide();
    // Starts hidden and is shown by Form_Load() only for those who may make administrators;
    // create() ignores its tick while it is hidden.
    admikey = new QCheckBox(QStringLiteral("Allow Administator"), cuser);
    admikey->setObjectName(QStringLiteral("admikey"));
    admikey->setGeometry(kv::pxRect(1800, 1720, 2200, 285));
    kv::ui::setForeground(admikey, QColor(0x00, 0x00, 0xFF));
    admikey->hide();
    flower = kv::ui::label(cuser, QStringLiteral("flower"), QString(), QRect(3500, 150, 2000, 1500));
    flower->setToolTip(QStringLiteral("Unauthorized use this tool could be damage this application"));

    lblrunam = named(caption(ruser, QStringLiteral("User Name"), 120, 180), "lblrunam");
    cmbuser_name = new kv::ui::PickBox(ruser);
    cmbuser_name->setObjectName(QStringLiteral("cmbuser_name"));
    cmbuser_name->setGeometry(kv::pxRect(1440, 150, 1700, 315));
    lblrpass = named(caption(ruser, QStringLiteral("Password"), 3300, 180, 900), "lblrpass");
    txtruserpassword = lockedBox(ruser, "txtruserpassword", 4200, 150, 1300);
    // The limit holds for setText() too, so a longer mask from cmbuser_name_Click() is cut to 10
    // characters.
    txtruserpassword->setMaxLength(10);
    lblfullname = named(caption(ruser, QStringLiteral("Full Name"), 120, 630), "lblfullname");
    kv::ui::useFont(lblfullname, QStringLiteral("MS Sans Serif"), 8, true);
    txtfullname = lockedBox(ruser, "txtfullname", 1440, 600, 4060);
    kv::ui::useFont(txtfullname, QStringLiteral("MS Sans Serif"), 8, true);
    lbldesignation = named(caption(ruser, QStringLiteral("Designation"), 120, 1030), "lbldesignation");
    txtdesignation = lockedBox(ruser, "txtdesignation", 1440, 1000, 4060);
    lblworkon = named(caption(ruser, QStringLiteral("Work At"), 120, 1430), "lblworkon");
    txtworkon = lockedBox(ruser, "txtworkon", 1440, 1400, 4060);
    deluser = kv::ui::label(ruser, QStringLiteral("deluser"), QString(), QRect(4800, 1750, 700, 250));
    ruser->hide();

    // The caption is more than a label: buttonok_Click() compares it, ampersand included, to
    // choose the operation. "&Create" fits the tab that is open at the start.
    buttonok = kv::ui::button(this, QStringLiteral("buttonok"), QStringLiteral("&Create"),
                              QRect(1500, 2580, 1300, 400));
    buttonok->setDefault(true);
    oclearall = kv::ui::button(this, QStringLiteral("oclearall"), QStringLiteral("Cl&ear All"),
                               QRect(2900, 2580, 1300, 400));
    opcancel = kv::ui::button(this, QStringLiteral("opcancel"), QStringLiteral("C&ancel"),
                              QRect(4300, 2580, 1300, 400));

    // Enter in a box presses the action button, without leaving the box.
    for (QLineEdit *b : {txtemployee_code, txtusernmae, txtpassward, txtcpassword}) {
        // Both keys are tested because Qt reports the main Return key and the keypad's Enter key
        // as different codes.
        kv::ui::onKey(b, [this](QKeyEvent *e) {
            if (e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter)
                return false;
            buttonok_Click();
            return true;
        });
    }
    kv::ui::onFocusOut(txtemployee_code, [this] { txtemployee_code_LostFocus(); });
    kv::ui::onFocusOut(txtusernmae, [this] { txtusernmae_LostFocus(); });
    // Connected only now because adding the first tab already changes the current index, and
    // TabStrip1_Click() needs the frames and buttons to exist. Qt counts tabs from 0, the handler
    // from 1.
    kv::ui::on(TabStrip1, &QTabBar::currentChanged, this,
            [this](int index) { TabStrip1_Click(index + 1); });
    // `activated` comes only from a choice by the user, so refilling the list or resetting its
    // index in code does not look up a user.
    kv::ui::on(cmbuser_name, qOverload<int>(&QComboBox::activated), this,
            [this](int) { cmbuser_name_Click(); });
    kv::ui::onClicked(buttonok, this, &frmuseracc::buttonok_Click);
    kv::ui::onClicked(oclearall, this, &frmuseracc::oclearall_Click);
    kv::ui::onClicked(opcancel, this, &frmuseracc::opcancel_Click);
}

// Gives 1 for Create User, 2 for Remove User and 3 for Change Password, the numbering
// TabStrip1_Click() takes as well.
int frmuseracc::tab() const
{
    return TabStrip1->currentIndex() + 1;
}

// `lblunam` is in the list too, so showing the fields also brings up the label that covers the
// user name box; a caller that wants the box must hide the label afterwards.
void frmuseracc::showCreateFields(bool shown)
{
    for (QWidget *w : std::initializer_list<QWidget *> {
             lblemployee_code, txtemployee_code, lblusername, lblpassword, lblcpassward,
             txtusernmae, txtpassward, txtcpassword, lblunam})
        w->setVisible(shown);
}

void frmuseracc::showRemoveFields(bool shown)
{
    for (QWidget *w : std::initializer_list<QWidget *> {
             lblrunam, lblrpass, deluser, txtruserpassword, cmbuser_name, txtfullname,
             txtdesignation, txtworkon, lblfullname, lbldesignation, lblworkon})
        w->setVisible(shown);
}

// Prepares the first tab, for which no tab change is signalled. With status 0 the create fields
// vanish and the button takes the caption for that status; otherwise the fields stay as built.
void frmuseracc::Form_Load()
{
    if (gUserStatus == 0) {
        buttonok->setText(userActionCaption(1, gUserStatus));
        showCreateFields(false);
        flower->hide();
    } else {
        lblunam->hide();
        admikey->setVisible(mayMakeAdministrators(gCurrentUser, gUserStatus));
    }
}

void frmuseracc::TabStrip1_Click(int index)
{
    // Set before the early returns below, since a click acts on the caption even when the tab
    // shows no fields.
    buttonok->setText(userActionCaption(index, gUserStatus));
    // Only a chosen SYSTEM on the Remove User tab disables the button.
    if (index != 2)
        buttonok->setEnabled(true);
    if (index == 1) {
        ruser->hide();
        cuser->show();
        cuser->raise();
        // Below status 1 the frame is still switched but left without its entry fields, and the
        // boxes get no focus.
        if (gUserStatus <= 0) {
            showCreateFields(false);
            return;
        }
        showCreateFields(true);
        // showCreateFields(true) has just shown this label over the user name box; left visible,
        // it would hide what is typed.
        lblunam->hide();
        // The Change Password tab writes other words into these two captions, so they are put back
        // on each return.
        lblpassword->setText(QStringLiteral("        Password"));
        lblcpassward->setText(QStringLiteral("Confirm Password"));
        // The tab bar already reports the new tab when this runs, so the create boxes are cleared,
        // including a user name left there by the Change Password tab.
        oclearall_Click();
        txtemployee_code->setFocus();
    } else if (index == 2) {
        cuser->hide();
        ruser->show();
        ruser->raise();
        if (gUserStatus <= 0) {
            showRemoveFields(false);
            return;
        }
        showRemoveFields(true);
        oclearall_Click();
        // Read again at each visit, so that users created meanwhile on the first tab are in the
        // list.
        frmuseracc_load_user_list();
        cmbuser_name->setFocus();
    } else {
        // No status is checked in this branch: fields that were hidden for status 0 are shown
        // again here.
        ruser->hide();
        cuser->show();
        cuser->raise();
        lblemployee_code->hide();
        txtemployee_code->hide();
        txtusernmae->hide();
        for (QWidget *w : std::initializer_list<QWidget *> {lblusername, lblpassword, lblcpassward,
                                                            txtpassward, txtcpassword, lblunam})
            w->show();
        // The name goes into the hidden box as well as the label, because changePassword() reads
        // it from the box; the label is only for display.
        txtusernmae->setText(gCurrentUser);
        lblunam->setText(gCurrentUser);
        lblpassword->setText(QStringLiteral(" Old Password"));
        lblcpassward->setText(QStringLiteral("    New Password"));
        txtpassward->setFocus();
    }
}

void frmuseracc::frmuseracc_load_user_list()
{
    // Emptied first, or each reload would add the names a second time.
    cmbuser_name->clear();
    cmbuser_name->addItems(userNames(gShopConnection));
    // A combo box selects its first entry when it is filled. Taking the selection away means a
    // user to delete has to be picked on purpose.
    cmbuser_name->setCurrentIndex(-1);
}

void frmuseracc::txtemployee_code_LostFocus()
{
    // Only a move inside the window (not another window taking the keys) leaves the box.
    if (tab() != 1 || !txtemployee_code->isVisible() || !isActiveWindow())
        return;
    // The lookup may replace what was typed: its text goes back into the box when there is no
    // refusal. After a refusal the entry stays as it was.
    const LeaveResult r = leaveEmployeeCode(gShopConnection, txtemployee_code->text());
    if (r.refusal)
        return kv::ui::refuse(this, *r.refusal);
    txtemployee_code->setText(r.text);
}

void frmuseracc::txtusernmae_LostFocus()
{
    // Hiding the box on a tab change also takes the focus from it, so without these tests a mere
    // switch to another tab could bring up a refusal.
    if (tab() != 1 || !txtusernmae->isVisible() || !isActiveWindow())
        return;
    const LeaveResult r = leaveUserName(gShopConnection, txtusernmae->text());
    if (r.refusal)
        return kv::ui::refuse(this, *r.refusal);
    txtusernmae->setText(r.text);
}

void frmuseracc::cmbuser_name_Click()
{
    const QString name = cmbuser_name->currentText();
    if (name.isEmpty())
        return;
    const UserShown shown = userShown(gShopConnection, name);
    // Set anew for each chosen name: a built-in user blocks the button, the next ordinary one
    // frees it again.
    buttonok->setEnabled(!shown.builtIn);
    txtruserpassword->setText(shown.passwordMask);
    txtfullname->setText(shown.fullName);
    txtdesignation->setText(shown.designation);
    txtworkon->setText(shown.workOn);
    // Built-in is tested before administrator, so a user who is both gets the built-in colour.
    // Others stay black.
    QColor colour = Qt::black;
    if (shown.builtIn)
        colour = kUserBack;
    else if (shown.administrator)
        colour = QColor(0x00, 0x00, 0xC0);
    kv::ui::setForeground(txtfullname, colour);
}

void frmuseracc::buttonok_Click()
{
    // Captions other than these three lead to the notice about missing privilege, so a change to a
    // caption in userActionCaption() must be made here too.
    const QString action = buttonok->text();
    if (action == QLatin1String("&Create"))
        create();
    else if (action == QLatin1String("&Delete"))
        remove();
    else if (action == QLatin1String("&Update"))
        changePassword();
    else
        kv::ui::tell(this, noPrivilegeNotice());
}

void frmuseracc::create()
{
    // A tick counts only while the check box can be seen, so a hidden one always asks for an
    // ordinary user.
    const NewUser user {txtemployee_code->text(), txtusernmae->text(), txtpassward->text(),
                        txtcpassword->text(), admikey->isVisible() && admikey->isChecked()};
    const CreateResult r = createUser(gShopConnection, user, gCurrentUser, gUserStatus);
    // A refusal leaves all entries in place for correction.
    if (r.kind == CreateResult::Kind::Refused)
        return kv::ui::refuse(this, r.refusal);
    // Only tells and does not return: the boxes are then cleared and the focus goes to the
    // employee ID, the same as after a user was created.
    if (r.kind == CreateResult::Kind::AlreadyUser)
        kv::ui::tell(this, r.refusal.notice);
    oclearall_Click();
    txtemployee_code->setFocus();
}

void frmuseracc::remove()
{
    const DeleteResult r = deleteUser(gShopConnection, cmbuser_name->currentText(),
                                      txtruserpassword->text(), gUserStatus);
    // An empty text means there is nothing to report, and the window stays untouched.
    if (r.told.notice.text.isEmpty())
        return;
    // The list is also reloaded when nothing was removed but the notice points at the user list.
    // This comes before the message, so the window is already up to date when it appears.
    if (r.removed || r.told.notice.focus == QLatin1String("cmbuser_name")) {
        oclearall_Click();
        frmuseracc_load_user_list();
    }
    kv::ui::tell(this, r.told.notice);
}

void frmuseracc::changePassword()
{
    // The namespace must be written out: inside the class the plain name finds this method itself,
    // which takes no arguments. On this tab `txtpassward` holds the old password and
    // `txtcpassword` the new one, not a repeat of it.
    const auto refusal = kv::admin::changePassword(gShopConnection, txtusernmae->text(),
                                                   txtpassward->text(), txtcpassword->text());
    if (refusal)
        return kv::ui::refuse(this, *refusal);
    oclearall_Click();
}

// Clears only the boxes of the frame in use. On the Remove User tab the list and its selection are
// left alone, so remove() reloads the list itself.
void frmuseracc::oclearall_Click()
{
    if (tab() == 2) {
        for (QLineEdit *b : {txtruserpassword, txtfullname, txtdesignation, txtworkon})
            b->clear();
        return;
    }
    for (QLineEdit *b : {txtemployee_code, txtusernmae, txtpassward, txtcpassword})
        b->clear();
    admikey->setChecked(false);
}

void frmuseracc::opcancel_Click()
{
    kv::ui::closeWhole(this);
}

void showUserAccounts()
{
    const auto opened = kv::ui::openOne<frmuseracc>(kPlace, &frmuseracc::Form_Load);
    // With status 0 Form_Load() has hidden this box, so it gets the focus only above that, and
    // only in a newly opened window; one already open keeps the focus where it was.
    if (opened.fresh && opened.form && gUserStatus > 0)
        opened.form->txtemployee_code->setFocus();
}
