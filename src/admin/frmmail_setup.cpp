#include "frmmail_setup.h"

#include "boxrefusal.h"
#include "frmmail_setup_rules.h"

#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programfolder.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/net.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

using namespace kv::admin;
using kv::ui::caption;

namespace {

QLineEdit *box(QWidget *parent, const char *name, int left, int top, int width, int maxLength)
{
    QLineEdit *b = kv::ui::lineBox(parent, QLatin1String(name), QRect(left, top, width, 315));
    b->setMaxLength(maxLength);
    b->setReadOnly(true);
    return b;
}

// White for a box in use, grey (the buttons' face) for one that is not or may not be edited;
// the colours are the style's, not the box's own, which the last painting changed.
void paint(QLineEdit *b, bool used)
{
    kv::ui::setBackground(b, QApplication::palette(b).color(used ? QPalette::Base
                                                                  : QPalette::Button));
}

// Image/banner.JPG, whatever the case of its name on disk.
QString bannerFile()
{
    const QDir images(kv::programPath(QStringLiteral("Image")));
    for (const QString &name : images.entryList(QDir::Files)) {
        if (name.compare(QLatin1String("banner.jpg"), Qt::CaseInsensitive) == 0)
            return images.filePath(name);
    }
    return {};
}

} // namespace

frmmail_setup::frmmail_setup(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmmail_setup"));
    setWindowTitle(QStringLiteral("Data Transfer Media Setup"));
    setFixedSize(kv::pxSize(7800, 4680));

    caption(this, QStringLiteral("Media Type"), 240, 270);
    cmbtransfer_media = new kv::ui::PickBox(this);
    cmbtransfer_media->setObjectName(QStringLiteral("cmbtransfer_media"));
    cmbtransfer_media->setGeometry(kv::pxRect(1700, 240, 2200, 315));
    cmbtransfer_media->addItems(transferMedia());
    cmbtransfer_media->setCurrentIndex(-1);
    caption(this, QStringLiteral("SMS :"), 240, 700);
    txtsms_host = box(this, "txtsms_host", 1700, 670, 2200, 15);
    caption(this, QStringLiteral("WEB :"), 240, 1100);
    txtweb_host = box(this, "txtweb_host", 1700, 1070, 3600, 32767);
    // The mail servers, addresses and passwords come whole, typed or pasted: the boxes cut
    // nothing, Save refuses a value longer than the settings take, naming its box.
    constexpr int kUncut = 32767;
    caption(this, QStringLiteral("POP3 :"), 240, 1500);
    txtpopHost = box(this, "txtpopHost", 1700, 1470, 3600, kUncut);
    caption(this, QStringLiteral("SMTP :"), 240, 1900);
    txtSMTPHost = box(this, "txtSMTPHost", 1700, 1870, 3600, kUncut);
    caption(this, QStringLiteral("Sender :"), 240, 2300);
    txtSender = box(this, "txtSender", 1700, 2270, 3600, kUncut);
    caption(this, QStringLiteral("Recipient :"), 240, 2700);
    txtRecipient = box(this, "txtRecipient", 1700, 2670, 3600, kUncut);
    auto *passwords = new QGroupBox(QStringLiteral("Password"), this);
    passwords->setObjectName(QStringLiteral("Frame1"));
    passwords->setGeometry(kv::pxRect(240, 3060, 5060, 720));
    caption(passwords, QStringLiteral("POP3"), 120, 330, 700);
    txtrecepoient_password = box(passwords, "txtrecepoient_password", 840, 300, 1500, kUncut);
    caption(passwords, QStringLiteral("SMTP"), 2600, 330, 700);
    txtsenderpassword = box(passwords, "txtsenderpassword", 3320, 300, 1500, kUncut);
    for (QLineEdit *p : {txtrecepoient_password, txtsenderpassword})
        p->setEchoMode(QLineEdit::Password);
    btnmailclose = kv::ui::button(this, QStringLiteral("btnmailclose"), QStringLiteral("&Close"),
                                  QRect(240, 4020, 1500, 420));
    btnmailclear = kv::ui::button(this, QStringLiteral("btnmailclear"),
                                  QStringLiteral("Clear &All"), QRect(1980, 4020, 1500, 420));
    btnmailsave = kv::ui::button(this, QStringLiteral("btnmailsave"), QStringLiteral("&Save"),
                                 QRect(3720, 4020, 1500, 420));
    banner = kv::ui::label(this, QStringLiteral("banner"), QString(), QRect(5640, 120, 2040, 4440));
    banner->setScaledContents(true);

    txtweb_host->setText(kv::setting(QStringLiteral("Exchange/WebServer")).toString());
    kv::ui::on(txtrecepoient_password, &QLineEdit::textEdited, this, [this] { m_pop3Typed = true; });
    kv::ui::on(txtsenderpassword, &QLineEdit::textEdited, this, [this] { m_smtpTyped = true; });
    // A click into a box still showing the mask takes it whole, so typing replaces it.
    for (QLineEdit *p : {txtrecepoient_password, txtsenderpassword}) {
        kv::ui::onClick(p, [this, p] {
            const bool typed = p == txtrecepoient_password ? m_pop3Typed : m_smtpTyped;
            if (!typed && !p->isReadOnly())
                p->selectAll();
        });
    }
    kv::ui::on(cmbtransfer_media, qOverload<int>(&QComboBox::activated), this,
            [this](int) { cmbtransfer_media_Click(); });
    kv::ui::onClicked(btnmailclose, this, &frmmail_setup::btnmailclose_Click);
    kv::ui::onClicked(btnmailclear, this, &frmmail_setup::btnmailclear_Click);
    kv::ui::onClicked(btnmailsave, this, &frmmail_setup::btnmailsave_Click);
}

QList<QLineEdit *> frmmail_setup::mailBoxes() const
{
    return {txtpopHost, txtSMTPHost, txtSender, txtRecipient, txtrecepoient_password,
            txtsenderpassword};
}

void frmmail_setup::Form_Load()
{
    const MediaShown stored = loadMediaSetup(gShopConnection);
    if (!stored.exists)
        kv::ui::msgBox(noMediaRowMessage(), kv::ui::Icon::Critical);
    cmbtransfer_media->setCurrentIndex(cmbtransfer_media->findText(stored.medium));
    // SYSTEM types the SMS number; the mail boxes follow the medium (Clear All).
    txtsms_host->setReadOnly(!mayEditMailSettings(gCurrentUser));
    cmbtransfer_media_Click();
    const QString picture = bannerFile();
    if (!picture.isEmpty())
        banner->setPixmap(QPixmap(picture));
}

void frmmail_setup::cmbtransfer_media_Click()
{
    MediaShown stored;
    stored = loadMediaSetup(gShopConnection);
    btnmailclear_Click();
    if (!stored.exists)
        return;
    txtsms_host->setText(stored.boxes.sms);
    if (cmbtransfer_media->currentText() != byEmail())
        return;
    txtpopHost->setText(stored.boxes.pop3Host);
    txtSMTPHost->setText(stored.boxes.smtpHost);
    txtSender->setText(stored.boxes.sender);
    txtRecipient->setText(stored.boxes.recipient);
    // A stored password never comes back into a box: the box shows a mask of it.
    txtrecepoient_password->setText(stored.pop3PasswordStored ? storedPasswordMask() : QString());
    txtsenderpassword->setText(stored.smtpPasswordStored ? storedPasswordMask() : QString());
    // A long server or address shows its start, as it was typed, not its end.
    for (QLineEdit *b : {txtsms_host, txtpopHost, txtSMTPHost, txtSender, txtRecipient,
                         txtrecepoient_password, txtsenderpassword})
        b->setCursorPosition(0);
    m_pop3Typed = false;
    m_smtpTyped = false;
}

void frmmail_setup::btnmailclear_Click()
{
    const MediaColours colours = mediaColours(cmbtransfer_media->currentText());
    // A box the user may not edit looks so: grey, whatever the medium. The mail boxes are
    // stored only with the mail medium: with another one they take no typing either.
    const bool editable = mayEditMailSettings(gCurrentUser);
    for (QLineEdit *b : mailBoxes()) {
        if (!colours.mailBoxesUsed)
            b->clear();
        paint(b, colours.mailBoxesUsed && editable);
        b->setReadOnly(!(colours.mailBoxesUsed && editable));
    }
    paint(txtsms_host, editable);
    paint(txtweb_host, colours.webBoxUsed);
}

void frmmail_setup::btnmailsave_Click()
{
    MediaEntry entry {cmbtransfer_media->currentText(),
                      {txtsms_host->text(), txtpopHost->text(), txtSMTPHost->text(),
                       txtSender->text(), txtRecipient->text()},
                      {},
                      {}};
    if (m_pop3Typed)
        entry.pop3Password = txtrecepoient_password->text();
    if (m_smtpTyped)
        entry.smtpPassword = txtsenderpassword->text();
    if (const auto refusal = checkMediaSetup(entry))
        return kv::ui::tell(this, *refusal);
    saveMediaSetup(gShopConnection, entry, gCurrentUser, kv::clock::today());
    const kv::ui::Notice saved = mediaSavedNotice(entry.medium, gTransferMedia, gCurrentUser);
    kv::ui::closeWhole(this);
    kv::ui::tell(nullptr, saved);
}

void frmmail_setup::btnmailclose_Click()
{
    kv::ui::closeWhole(this);
}

void showMediaSetup()
{
    // Both shares are of the frame's width.
    const int width = kv::ui::frameWidth();
    kv::ui::openOne<frmmail_setup>(kv::ui::Placement::at(int(width / 3.5), width / 6),
                                   &frmmail_setup::Form_Load);
}
