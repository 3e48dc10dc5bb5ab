/*
 * Runs the option window with its three tabs: general settings, registering a transfer drive, and
 * the backup choice. The constructor builds and wires the controls, Form_Load fills the first tab,
 * and SSTab1_Click reads the stored values again whenever another tab is opened. Two buttons carry
 * their state in their caption, which the click handlers compare: btncdshow goes from "&Show"
 * through "&Update" to "&Ok", and btnbacupselect from "&Select" to "&Ok". Changing such a caption
 * therefore changes what the next click does. Stored values are kept by computer name for the
 * backup choice, and the interval rules and messages come from helper functions.
 */
#include "frmoption.h"

#include "boxrefusal.h"
#include "frmoption_rules.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/shell/shutdown.h"
#include "core/shopprofile.h"
#include "hoexchange/transferdrive.h"

#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/net.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

using namespace kv::admin;
using kv::ui::caption;

namespace {

// The tab widget takes ownership of the page in addTab, so nobody else has to delete it.
QWidget *page(QTabWidget *tabs, const QString &title)
{
    auto *p = new QWidget;
    tabs->addTab(p, title);
    return p;
}

QLabel *value(QWidget *parent, const char *name, int left, int top)
{
    return kv::ui::sunkenLabel(parent, QLatin1String(name), QRect(left, top, 2200, 300));
}

// The enabled state is set before the colour is read, because the palette a widget returns follows
// that state.
void paintUsable(QWidget *w, bool usable)
{
    w->setEnabled(usable);
    kv::ui::setBackground(w, w->palette().color(usable ? QPalette::Base : QPalette::Button));
}

} // namespace

// Reads nothing from the database; the controls get neutral starting values here and the stored
// ones later. The handlers are connected last, when every control they use exists.
frmoption::frmoption(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmoption"));
    setWindowTitle(QStringLiteral("Option......"));
    setFixedSize(kv::pxSize(5190, 3650));
    // The hexadecimal number is in blue, green, red order: FF, FF, 80 becomes red 80, green FF,
    // blue FF here.
    kv::ui::fillBackground(this, QColor(0x80, 0xFF, 0xFF)); // &HFFFF80
    // Children created later lie above earlier ones, so the two coloured labels and the tab widget
    // stack up and leave only rims visible. The inner label starts at 105 and the tabs at 150,
    // which leaves a band of 45 twips on the left.
    QLabel *outer = kv::ui::label(this, QStringLiteral("Label1"), QString(), QRect(45, 45, 5100, 3560));
    kv::ui::fillBackground(outer, QColor(0xFF, 0x00, 0xFF));
    QLabel *inner = kv::ui::label(this, QStringLiteral("Label2"), QString(), QRect(105, 75, 5000, 3465));
    kv::ui::fillBackground(inner, QColor(0xC0, 0x00, 0xC0));

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setGeometry(kv::pxRect(150, 120, 4900, 3380));
    // The three tabs side by side in the window's width.
    SSTab1->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { padding: 2px 5px; }"));
    kv::ui::useFont(SSTab1->tabBar(), QStringLiteral("MS Sans Serif"), 8);

    // ---- General Setting
    QWidget *general = page(SSTab1, QStringLiteral("General Setting"));
    QLabel *heading = kv::ui::label(general, QStringLiteral("Label3"),
                                    QStringLiteral("Display Massage Settings"), QRect(120, 60, 2600, 270));
    kv::ui::useFont(heading, QStringLiteral("MS Sans Serif"), 8, true);
    auto *english = new QRadioButton(QStringLiteral("In English"), general);
    english->setObjectName(QStringLiteral("Option1"));
    english->setGeometry(kv::pxRect(120, 360, 1400, 270));
    english->setChecked(true);
    auto *bangla = new QRadioButton(QStringLiteral("In Bangoli"), general);
    bangla->setObjectName(QStringLiteral("Option2"));
    bangla->setGeometry(kv::pxRect(1560, 360, 1400, 270));
    // With this one disabled, "In English" stays the choice.
    bangla->setEnabled(false);
    auto *withName = new QCheckBox(QStringLiteral("With Application name"), general);
    withName->setObjectName(QStringLiteral("Check1"));
    withName->setGeometry(kv::pxRect(120, 660, 2600, 270));
    withName->setChecked(true);
    kv::ui::label(general, QStringLiteral("Label4"), QStringLiteral("Text Colour"), QRect(3000, 60, 1600, 270));
    const std::pair<const char *, QColor> swatches[] = {{"Massage Clour", QColor(0x70, 0x44, 0xF0)},
                                                         {"Change Goods ", QColor(0xFF, 0x00, 0x00)}};
    int top = 360;
    // Each swatch and its caption sit 300 twips below the one before: the first at 360, the second
    // at 660.
    for (const auto &[text, colour] : swatches) {
        QLabel *swatch = kv::ui::label(general, QString(), QString(), QRect(3000, top, 300, 240));
        kv::ui::fillBackground(swatch, colour);
        caption(general, QLatin1String(text), 3360, top, 1400);
        top += 300;
    }
    caption(general, QStringLiteral("Display Massage"), 120, 1000, 2000);
    txtdisplay_massage = new QPlainTextEdit(general);
    txtdisplay_massage->setObjectName(QStringLiteral("txtdisplay_massage"));
    txtdisplay_massage->setGeometry(kv::pxRect(120, 1290, 4560, 660));
    txtdisplay_massage->setReadOnly(true);
    txtdisplay_massage->setTabChangesFocus(true);
    caption(general, QStringLiteral("Company :"), 120, 2040, 1000);
    lblhead_office = kv::ui::label(general, QStringLiteral("lblhead_office"), QString(),
                                   QRect(1140, 2040, 3500, 270));
    lbluserlog = kv::ui::label(general, QStringLiteral("lbluserlog"), QStringLiteral("View Scan log"),
                               QRect(120, 2400, 1500, 270));
    kv::ui::setForeground(lbluserlog, QColor(0x00, 0x00, 0xFF));
    QFont underlined = lbluserlog->font();
    underlined.setUnderline(true);
    lbluserlog->setFont(underlined);
    lbluserlog->setCursor(Qt::PointingHandCursor);
    // Stays hidden until Form_Load has checked the user's status.
    lbluserlog->hide();
    // Beside "View Scan log" and clear of the Apply row below it, which would otherwise take
    // the part of it that it covers.
    lblho_kept = kv::ui::label(general, QStringLiteral("lblho_kept"), QString(),
                               QRect(1700, 2400, 2980, 240));
    // A link the keys reach as well as the mouse: Tab to it, Enter follows it.
    lblho_kept->setTextFormat(Qt::RichText);
    lblho_kept->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Hidden until Form_Load finds something to tell and a user who may see it.
    lblho_kept->hide();
    QPushButton *apply = kv::ui::button(general, QStringLiteral("cmdapply"), QStringLiteral("A&pply"),
                                        QRect(1800, 2640, 900, 360));
    apply->setEnabled(false);
    btngsok = kv::ui::button(general, QStringLiteral("btngsok"), QStringLiteral("O&k"),
                             QRect(2800, 2640, 900, 360));
    btngscancal = kv::ui::button(general, QStringLiteral("btngscancal"), QStringLiteral("C&ancel"),
                                 QRect(3780, 2640, 900, 360));

    // ---- Change Device
    QWidget *device = page(SSTab1, QStringLiteral("Change Device "));
    // The two labels get the same text, 45 twips apart, which gives the name a shadow. This one is
    // created first and so lies underneath.
    lbltedmarks1 = kv::ui::label(device, QStringLiteral("lbltedmarks1"), QString(), QRect(165, 60, 4500, 500));
    lbltedmarks = kv::ui::label(device, QStringLiteral("lbltedmarks"), QString(), QRect(120, 60, 4500, 500));
    for (auto [l, colour] : {std::pair {lbltedmarks, QColor(0xF9, 0x58, 0x1C)},
                             std::pair {lbltedmarks1, QColor(0xC0, 0x40, 0x00)}}) {
        kv::ui::useFont(l, QStringLiteral("Arial"), 20.25, true);
        kv::ui::setForeground(l, colour);
    }
    frshowall = kv::ui::frame(device, QStringLiteral("frshowall"), QRect(120, 640, 4560, 1700));
    const char *captions[] = {"Existing Volume Name", "Existing Serial Number", "New Volume Name",
                              "New Serial Number"};
    // Addresses of the member pointers, so the loop can fill the members themselves. The captions,
    // members and object names are matched by index and must keep the same order. The value labels
    // stand at 130, 510, 890 and 1270 twips.
    QLabel **values[] = {&lblevn, &lblesn, &lblnvn, &lblnsn};
    const char *names[] = {"lblevn", "lblesn", "lblnvn", "lblnsn"};
    for (int i = 0; i < 4; ++i) {
        caption(frshowall, QLatin1String(captions[i]), 120, 150 + i * 380, 2100);
        *values[i] = value(frshowall, names[i], 2250, 130 + i * 380);
    }
    // A cover of the same size and place as frshowall. Its filled background and the raise hide
    // the volume details until btncdshow_Click takes it away.
    framepic = kv::ui::frame(device, QStringLiteral("framepic"), QRect(120, 640, 4560, 1700));
    framepic->setAutoFillBackground(true);
    framepic->raise();
    btncdshow = kv::ui::button(device, QStringLiteral("btncdshow"), QStringLiteral("&Show"),
                               QRect(2700, 2560, 900, 360));
    btncdcancel = kv::ui::button(device, QStringLiteral("btncdcancel"), QStringLiteral("&Cancel"),
                                 QRect(3780, 2560, 900, 360));

    // ---- BackUp Selection
    QWidget *backup = page(SSTab1, QStringLiteral("BackUp Selection"));
    auto *mode = new QGroupBox(QStringLiteral("Selection Mode"), backup);
    mode->setObjectName(QStringLiteral("Frame2"));
    mode->setGeometry(kv::pxRect(120, 60, 2400, 1000));
    opautobackup = new QRadioButton(QStringLiteral("Auto Backup"), mode);
    opautobackup->setObjectName(QStringLiteral("opautobackup"));
    opautobackup->setGeometry(kv::pxRect(120, 300, 2100, 270));
    // Just a starting state: opening the backup tab sets the radio button from the stored choice.
    opautobackup->setChecked(true);
    opautobackup->setToolTip(QStringLiteral("Interval of auto backup is 10 minutes."));
    optmanulbackup = new QRadioButton(QStringLiteral("Manual Backup"), mode);
    optmanulbackup->setObjectName(QStringLiteral("optmanulbackup"));
    optmanulbackup->setGeometry(kv::pxRect(120, 620, 2100, 270));
    auto *driveFrame = new QGroupBox(QStringLiteral("Back Up Drive"), backup);
    driveFrame->setObjectName(QStringLiteral("Frame3"));
    driveFrame->setGeometry(kv::pxRect(120, 1140, 2400, 760));
    backupdrive = new kv::ui::PickBox(driveFrame);
    backupdrive->setObjectName(QStringLiteral("backupdrive"));
    backupdrive->setGeometry(kv::pxRect(120, 330, 2160, 315));
    caption(backup, QStringLiteral("Interval (Minute)"), 120, 2040, 1600);
    txtbacupinterval = kv::ui::lineBox(backup, QStringLiteral("txtbacupinterval"), QRect(1800, 2010, 500, 315));
    txtbacupinterval->setAlignment(Qt::AlignCenter);
    // Two characters cap what can be typed at 99.
    txtbacupinterval->setMaxLength(2);
    txtbacupinterval->setText(QStringLiteral("5"));
    bacupintervalUp = new QToolButton(backup);
    bacupintervalUp->setObjectName(QStringLiteral("bacupinterval_up"));
    bacupintervalUp->setArrowType(Qt::UpArrow);
    bacupintervalUp->setGeometry(kv::pxRect(2310, 2010, 240, 158));
    bacupintervalDown = new QToolButton(backup);
    bacupintervalDown->setObjectName(QStringLiteral("bacupinterval_down"));
    bacupintervalDown->setArrowType(Qt::DownArrow);
    bacupintervalDown->setGeometry(kv::pxRect(2310, 2168, 240, 158));
    QLabel *picture = kv::ui::label(backup, QStringLiteral("Image1"), QString(), QRect(2700, 60, 1980, 1840));
    picture->setFrameShape(QFrame::StyledPanel);
    btnbacupselect = kv::ui::button(backup, QStringLiteral("btnbacupselect"), QStringLiteral("&Select"),
                                    QRect(2700, 2560, 900, 360));
    btnbacupselect->setEnabled(false);
    btnbcancel = kv::ui::button(backup, QStringLiteral("btnbcancel"), QStringLiteral("&Cancel"),
                                QRect(3780, 2560, 900, 360));

    // Digits and backspace; another key is refused with its message.
    kv::ui::EntryFilter::install(txtbacupinterval, kv::ui::EntryFilter::DigitsOnly)
        ->onRefusal(kv::ui::EntryFilter::DigitsOnly,
                    {intervalKeyNotice().text, intervalKeyNotice().title, kv::ui::Icon::Exclamation});
    kv::ui::onFocusOut(txtbacupinterval, [this] { txtbacupinterval_LostFocus(); });
    kv::ui::onClick(lbluserlog, [this] { lbluserlog_Click(); });
    kv::ui::on(lblho_kept, &QLabel::linkActivated, this, [this](const QString &) { lblho_kept_Click(); });
    kv::ui::onKey(lblho_kept, [this](QKeyEvent *key) {
        if (!kv::ui::isEnter(key))
            return false;
        lblho_kept_Click();
        return true;
    });
    // The tip is rebuilt at each hover because the interval and the chosen mode can change while
    // the window is open.
    kv::ui::onHover(mode, [this, mode] {
        mode->setToolTip(opautobackup->isChecked()
                             ? QStringLiteral("Interval of auto backup is 10 minutes.")
                             : QStringLiteral("Interval of manual backup is ") + txtbacupinterval->text()
                                   + QStringLiteral(" minutes."));
    });
    // While this mode is not chosen, the tip explains the interval box instead of quoting its
    // number.
    kv::ui::onHover(optmanulbackup, [this] {
        optmanulbackup->setToolTip(
            optmanulbackup->isChecked()
                ? QStringLiteral("Interval of manual backup is ") + txtbacupinterval->text()
                      + QStringLiteral(" minutes.")
                : QStringLiteral("You can fix the manual backup interval by using interval property."));
    });
    // Connected after the pages were added: the first addTab already makes its page current and
    // emits this signal, when the controls the handler fills did not exist yet.
    kv::ui::on(SSTab1, &QTabWidget::currentChanged, this, &frmoption::SSTab1_Click);
    kv::ui::onClicked(btncdshow, this, &frmoption::btncdshow_Click);
    // Setting a radio button from code emits no click, so showing the stored choice does not run
    // these two handlers and does not enable the Select button.
    kv::ui::onClicked(opautobackup, this, &frmoption::opautobackup_Click);
    kv::ui::onClicked(optmanulbackup, this, &frmoption::optmanulbackup_Click);
    kv::ui::onClicked(bacupintervalUp, this, &frmoption::bacupinterval_UpClick);
    kv::ui::onClicked(bacupintervalDown, this, &frmoption::bacupinterval_DownClick);
    kv::ui::onClicked(btnbacupselect, this, &frmoption::btnbacupselect_Click);
    // A changed drive or interval may be stored.
    kv::ui::on(backupdrive, qOverload<int>(&QComboBox::activated), this,
            [this](int) { btnbacupselect->setEnabled(true); });
    // Both activated and textEdited report the user's actions only. Filling the drive list or
    // setting the interval from code leaves the button as it is, which is why the arrow handlers
    // enable it themselves.
    kv::ui::on(txtbacupinterval, &QLineEdit::textEdited, this, [this] { btnbacupselect->setEnabled(true); });
    for (QPushButton *b : {btngsok, btngscancal, btncdcancel, btnbcancel})
        kv::ui::onClicked(b, this, &frmoption::closeWindow);
}

// Shared by Form_Load and the return to the first tab, so the text follows the shop name and
// profile as they are at that moment.
void frmoption::showDisplayMessage()
{
    txtdisplay_massage->setPlainText(optionDisplayMessage(
        gShopNameParts.value(0).trimmed(), kv::core::shopProfileText(QStringLiteral("Smark"))));
}

void frmoption::Form_Load()
{
    const QString hoName
        = gShopConnection.scalar(QStringLiteral("SELECT hoName FROM sysinfo")).toString();
    showDisplayMessage();
    // The name as outside words, cut further where its line would leave the label's box: the
    // country stays whole after it.
    const QString country = QStringLiteral(" Bangladesh");
    // The name gets what the country leaves over, less one pixel. In a label 200 pixels wide with
    // a country of 70, the name is cut with an ellipsis at 129.
    const QFontMetrics metrics = lblhead_office->fontMetrics();
    lblhead_office->setText(metrics.elidedText(kv::core::shownHeadOfficeName(hoName),
                                               Qt::ElideRight,
                                               lblhead_office->contentsRect().width()
                                                   - metrics.horizontalAdvance(country) - 1)
                            + country);
    lbluserlog->setVisible(mayViewScanLog(gUserStatus));
    // The kept calls are looked up only for a user who may see them; for others the link stays
    // hidden.
    if (mayViewScanLog(gUserStatus)) {
        const QString kept = headOfficeKeptLink(kv::core::keptHeadOfficeCalls(gShopConnection, 0));
        // The label shows rich text, so the wording is escaped before it goes into the link. The
        // target "kept" is a placeholder: the click handler ignores it.
        lblho_kept->setText(kept.isEmpty() ? QString()
                                           : QStringLiteral("<a href=\"kept\">%1</a>")
                                                 .arg(kept.toHtmlEscaped()));
        lblho_kept->setVisible(!kept.isEmpty());
    }
    // A new window already stands on this tab, and setting the same index emits no change. The
    // message was therefore filled directly above rather than left to SSTab1_Click.
    SSTab1->setCurrentIndex(0);
}

// Each entry starts with the drive's letter text, and SSTab1_Click finds the stored drive by the
// first two characters, so the format must keep them in front. A drive without a label shows the
// last part of its root path: /media/usb gives [usb].
void frmoption::fillDriveList()
{
    backupdrive->clear();
    for (const kv::core::BackupDrive &d : kv::core::backupDrives()) {
        const QString label = d.label.isEmpty() ? QDir(d.root).dirName() : d.label;
        backupdrive->addItem(d.letter + QStringLiteral(" [") + label + QLatin1Char(']'));
    }
}

// Drive, interval and both arrows can be used only in manual mode. The radio buttons and the
// Select button are left to the caller.
void frmoption::setBackupMode(bool automatic)
{
    paintUsable(backupdrive, !automatic);
    paintUsable(txtbacupinterval, !automatic);
    bacupintervalUp->setEnabled(!automatic);
    bacupintervalDown->setEnabled(!automatic);
}

// Reads the stored values at each visit, so a mode or drive that was picked but not stored is
// replaced when the user leaves the backup tab and comes back.
void frmoption::SSTab1_Click(int tab)
{
    if (tab == 0) {
        showDisplayMessage();
    } else if (tab == 1) {
        QString company = kv::core::productName();
        company.replace(QLatin1Char('&'), QStringLiteral("&&"));
        lbltedmarks->setText(company);
        lbltedmarks1->setText(company);
        // Fills just the existing pair of values; the new pair waits for the Show step, and until
        // then the cover frame hides them all.
        const Registration r = storedRegistration(gShopConnection, gComputerName);
        lblevn->setText(r.volumeName);
        lblesn->setText(r.serialNumber);
    } else {
        const BackupChoice stored = storedBackup(gShopConnection, gComputerName);
        fillDriveList();
        // Minus one means not found. With two drives listed and the stored one second, the result
        // is 1; if it is absent, it is appended and its index, 2, is taken. An empty stored drive
        // is appended as an empty entry in the same way.
        int at = -1;
        for (int i = 0; i < backupdrive->count(); ++i) {
            if (backupdrive->itemText(i).left(2) == stored.drive)
                at = i;
        }
        if (at < 0) { // a stored drive not present now is still shown
            backupdrive->addItem(stored.drive);
            at = backupdrive->count() - 1;
        }
        backupdrive->setCurrentIndex(at);
        if (!stored.automatic)
            txtbacupinterval->setText(QStringLiteral("10"));
        (stored.automatic ? opautobackup : optmanulbackup)->setChecked(true);
        // Needed explicitly, because checking the radio button from code does not run its click
        // handler.
        setBackupMode(stored.automatic);
    }
}

// One button walks through three steps, told apart by its caption: show the drive found, register
// it, close. A refusal in the first step returns before the caption changes, so the user can
// change the drive and press Show again.
void frmoption::btncdshow_Click()
{
    const QString step = btncdshow->text();
    if (step == QLatin1String("&Show")) {
        zunik_FindTransferDrive();
        // The outcome of the search is read from the gTransferDrive globals. A registered drive is
        // told apart from no drive at all, and neither moves on to the next step.
        if (gTransferDriveFound && gTransferDriveRegistered)
            return kv::ui::tell(this, driveAlreadyRegisteredNotice());
        if (!gTransferDriveFound)
            return kv::ui::tell(this, noRemovableDriveNotice());
        // The search gives the drive's root; its label and serial number come from the current
        // volume with that same root.
        for (const kv::drives::Volume &v : kv::hoexchange::currentVolumes()) {
            if (v.root == gTransferDriveRoot) {
                lblnvn->setText(v.label);
                lblnsn->setText(v.serial);
                break;
            }
        }
        framepic->hide();
        frshowall->show();
        btncdshow->setText(QStringLiteral("&Update"));
    } else if (step == QLatin1String("&Update")) {
        // Registers the label and serial shown on the window rather than searching again, so what
        // is stored is what the user saw before pressing Update.
        registerTransferDrive(gShopConnection, lblnvn->text(), lblnsn->text());
        btncdshow->setText(QStringLiteral("&Ok"));
        // Must come after the registration, which reads two of these labels.
        for (QLabel *l : {lblesn, lblevn, lblnvn, lblnsn})
            l->clear();
        kv::ui::tell(this, driveRegisteredNotice());
    } else {
        closeWindow();
    }
}

// Puts the caption back to "&Select": after an earlier save it reads "&Ok", and the next click
// would close the window instead of storing the new mode.
void frmoption::opautobackup_Click()
{
    setBackupMode(true);
    btnbacupselect->setText(QStringLiteral("&Select"));
    btnbacupselect->setEnabled(true);
}

void frmoption::optmanulbackup_Click()
{
    // The opposite of the automatic case: this opens the drive, the interval and its arrows for
    // editing.
    setBackupMode(false);
    btnbacupselect->setText(QStringLiteral("&Select"));
    btnbacupselect->setEnabled(true);
}

void frmoption::txtbacupinterval_LostFocus()
{
    // The rule may replace what was typed. Setting the text from code does not count as an edit,
    // so this alone does not enable the Select button.
    txtbacupinterval->setText(intervalOnLeave(txtbacupinterval->text()));
}

void frmoption::bacupinterval_UpClick()
{
    // The helper returns either the new text or a notice. On a notice the box keeps its old value
    // and the button its state.
    const auto r = intervalUp(txtbacupinterval->text());
    if (const auto *notice = std::get_if<kv::ui::Notice>(&r))
        return kv::ui::tell(this, *notice);
    txtbacupinterval->setText(std::get<QString>(r));
    btnbacupselect->setEnabled(true);
}

void frmoption::bacupinterval_DownClick()
{
    const auto r = intervalDown(txtbacupinterval->text());
    if (const auto *notice = std::get_if<kv::ui::Notice>(&r))
        return kv::ui::tell(this, *notice);
    txtbacupinterval->setText(std::get<QString>(r));
    // Enabled by hand, since a text set from code emits no textEdited.
    btnbacupselect->setEnabled(true);
}

// The first click stores and turns the caption into "&Ok"; the click after that closes the window
// without storing again.
void frmoption::btnbacupselect_Click()
{
    if (btnbacupselect->text() == QLatin1String("&Ok"))
        return closeWindow();
    // The drive goes over as the whole list entry, letter and bracketed label together, and the
    // interval is passed in automatic mode too.
    storeBackup(gShopConnection, gComputerName, opautobackup->isChecked(),
                backupdrive->currentText(), txtbacupinterval->text());
    btnbacupselect->setText(QStringLiteral("&Ok"));
}

void frmoption::lbluserlog_Click()
{
    // After the close only globals are used and no member of the window, so the rest does not
    // depend on the window still existing. Keep it so when adding steps here.
    closeWindow();
    gCurrentScreen = QStringLiteral("User Log");
    kv::core::openScreenOrSayNotReady(QStringLiteral("frmdate_interval"));
}

void frmoption::lblho_kept_Click()
{
    // Reads the kept calls again, so the notice tells the state at the click and not the one at
    // load, this time passing kKeptCallsTold instead of 0.
    kv::ui::tell(this, headOfficeKeptNotice(kv::core::keptHeadOfficeCalls(gShopConnection,
                                                                          kKeptCallsTold)));
}

// The common way out for the cancel buttons, both "&Ok" steps and the scan log link.
void frmoption::closeWindow()
{
    kv::ui::closeWhole(this);
}

void showOptions()
{
    // Both offsets are shares of the frame's width, in whole numbers: a width of 1200 puts the
    // window at 400 across and 171 down.
    const int width = kv::ui::frameWidth();
    const auto opened = kv::ui::openOne<frmoption>(kv::ui::Placement::at(width / 3, width / 7),
                                                   &frmoption::Form_Load);
    // The focus is moved only in a newly opened window; one that was already open keeps it where
    // the user left it.
    if (opened.fresh && opened.form)
        opened.form->SSTab1->tabBar()->setFocus(); // the arrow keys choose the tab

}
