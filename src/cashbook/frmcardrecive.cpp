#include "frmcardrecive.h"

#include "cashwindow.h"
#include "frmcardrecive_rules.h"
#include "frmsupplier_list.h"

#include "core/businessday.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "core/shell/headofficeindicator.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/mdichild.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

using namespace kv::cashbook;

namespace {

QPointer<frmcardrecive> g_card;

QLineEdit *idBox(QWidget *parent, const char *name, int left, int top)
{
    auto *box = kv::ui::lineBox(parent, QLatin1String(name), QRect(left, top, 1200, 315));
    box->setAlignment(Qt::AlignCenter);
    box->setMaxLength(8);
    box->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return box;
}

} // namespace

frmcardrecive::frmcardrecive(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmcardrecive"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Recive Card Amount"));
    setFixedSize(kv::pxSize(6840, 3345));
    auto *heading = new QLabel(QStringLiteral("Receive Card Amount"), this);
    heading->setGeometry(kv::pxRect(120, 60, 3500, 360));
    heading->setStyleSheet(QStringLiteral("font: bold 12pt;"));

    captionLabel(this, "Bank ID", 120, 600);
    txtrccbid = idBox(this, "txtrccbid", 1500, 570);
    txtdeposit_id = idBox(this, "txtdeposit_id", 2800, 570);
    captionLabel(this, "Receive Date", 4100, 600);
    txtrccdate = new QDateEdit(this);
    txtrccdate->setObjectName(QStringLiteral("txtrccdate"));
    txtrccdate->setGeometry(kv::pxRect(5200, 570, 1500, 315));
    txtrccdate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    captionLabel(this, "Bank Name", 120, 1000);
    lblrccbankname = valueLabel(this, "lblrccbankname", 1500, 970, 5200);
    captionLabel(this, "Card Name", 120, 1400);
    lblcardnmae = valueLabel(this, "lblcardnmae", 1500, 1370, 2500);
    captionLabel(this, "Refence", 120, 1800);
    txtrefenceno
        = kv::ui::lineBox(this, QStringLiteral("txtrefenceno"), QRect(1500, 1770, 2500, 315));
    txtrefenceno->setMaxLength(15);
    kv::ui::EntryFilter::install(txtrefenceno, kv::ui::EntryFilter::NoApostrophe
                                                   | kv::ui::EntryFilter::UpperOnLeave);
    captionLabel(this, "Amount", 4100, 1800);
    txtrcamount = makeAmountBox(this, 9);
    txtrcamount->setObjectName(QStringLiteral("txtrcamount"));
    txtrcamount->setGeometry(kv::pxRect(5200, 1770, 1500, 315));
    txtrcamount->installEventFilter(this);

    btnrccrecive = kv::ui::button(this,
                                  QStringLiteral("btnrccrecive"),
                                  QStringLiteral("&Receive"),
                                  QRect(2500, 2500, 1300, 420));
    btnbclear_all = kv::ui::button(this,
                                   QStringLiteral("btnbclear_all"),
                                   QStringLiteral("Clear &All"),
                                   QRect(3900, 2500, 1300, 420));
    btnrccancel = kv::ui::button(this,
                                 QStringLiteral("btnrccancel"),
                                 QStringLiteral("&Cancel"),
                                 QRect(5300, 2500, 1300, 420));
    HOServer = makeIndicator(this, 6450, 80);

    for (QLineEdit *box : {txtrccbid, txtdeposit_id})
        box->installEventFilter(this);
    paintDepositBox(false);
    connect(btnrccrecive, &QPushButton::clicked, this, &frmcardrecive::btnrccrecive_Click);
    connect(btnbclear_all, &QPushButton::clicked, this, &frmcardrecive::btnbclear_all_Click);
    connect(btnrccancel, &QPushButton::clicked, this, &frmcardrecive::btnrccancel_Click);
}

void frmcardrecive::Form_Load()
{
    txtrccdate->setDate(kv::core::businessDay(kv::clock::now()));
    txtrccdate->setEnabled(gUserStatus != 0);
    m_link = kv::core::HeadOfficeLink::atLoad();
    kv::core::paintIndicator(HOServer, m_link);
}

void frmcardrecive::paintDepositBox(bool focused)
{
    const bool window = focused || !txtdeposit_id->text().isEmpty();
    txtdeposit_id->setStyleSheet(window ? QStringLiteral("font-weight: bold;")
                                        : QStringLiteral("font-weight: bold; background: "
                                                         "palette(button);"));
}

void frmcardrecive::cardBankChosen(const std::optional<BankChoice> &bank)
{
    if (bank) {
        txtrccbid->setText(bank->id);
        lblrccbankname->setText(bank->name);
        lblcardnmae->setText(bank->serviceType);
    }
    bringToFront(this);
    txtrefenceno->setFocus();
}

void frmcardrecive::depositBankChosen(const std::optional<BankChoice> &bank)
{
    if (bank)
        txtdeposit_id->setText(bank->id);
    paintDepositBox(false);
    bringToFront(this);
    txtrefenceno->setFocus();
}

void frmcardrecive::openList(const QString &mode)
{
    hideWindow(this);
    QPointer<frmcardrecive> self(this);
    const bool deposit = mode == QLatin1String("Card Deposit");
    showBankList(mode, [self, deposit](const auto &bank) {
        if (!self)
            return;
        if (deposit)
            self->depositBankChosen(bank);
        else
            self->cardBankChosen(bank);
    });
}

void frmcardrecive::btnrccrecive_Click()
{
    const CardReceiptEntry entry {txtrccbid->text(),     lblcardnmae->text(),
                                  txtrefenceno->text(),  txtrcamount->text(),
                                  txtrccdate->date(),    txtdeposit_id->text()};
    try {
        const auto saved = saveCardReceipt(gShopConnection, entry, gUserStatus, kv::clock::now());
        if (const auto *refusal = std::get_if<Refusal>(&saved)) {
            QLineEdit *box = refusal->field == ReceiptBank        ? txtrccbid
                           : refusal->field == ReceiptReference ? txtrefenceno
                           : refusal->field == ReceiptAmount    ? txtrcamount
                                                                 : nullptr;
            if (box)
                box->setText(box->text().trimmed());
            showRefusal(*refusal, box);
            return;
        }
        const QString shopNo = kv::core::shopProfileText(QStringLiteral("Slicensesno"));
        const QString shopName = kv::core::shopProfileText(QStringLiteral("Sname"));
        mirrorCardReceipt(m_link, std::get<SavedCardReceipt>(saved), shopNo, shopName);
        kv::core::paintIndicator(HOServer, m_link);
    } catch (const kv::db::DbError &e) {
        kv::ui::msgBox(e.text(), kv::ui::Icon::Critical);
        return;
    }
    txtrcamount->clear();
    txtrcamount->setFocus();
}

void frmcardrecive::btnbclear_all_Click()
{
    for (QLineEdit *box : {txtrccbid, txtrefenceno, txtrcamount, txtdeposit_id})
        box->clear();
    lblrccbankname->clear();
    lblcardnmae->clear();
    m_link.repaintFromLastPing();
    kv::core::paintIndicator(HOServer, m_link);
    if (!m_link.shown)
        HOServer->hide();
    paintDepositBox(false);
    txtrccbid->setFocus();
}

void frmcardrecive::btnrccancel_Click()
{
    kv::cashbook::closeWindow(this);
}

void frmcardrecive::txtrcamount_DblClick()
{
    const auto due = cardDueAmount(gShopConnection, txtrccbid->text());
    if (!due)
        return;
    kv::ui::msgBox(QStringLiteral("Total due amount is : ") + due->toPlainString(),
                   kv::ui::Icon::Information);
    txtrcamount->setFocus();
}

bool frmcardrecive::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtrcamount && event->type() == QEvent::MouseButtonDblClick) {
        txtrcamount_DblClick();
        return true;
    }
    if (watched == txtdeposit_id && (event->type() == QEvent::FocusIn
                                     || event->type() == QEvent::FocusOut))
        paintDepositBox(event->type() == QEvent::FocusIn);
    if ((watched == txtrccbid || watched == txtdeposit_id) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == txtrccbid
                && (txtrccbid->text().isEmpty() || lblrccbankname->text().isEmpty()))
                openList(QStringLiteral("Card Receive"));
            else if (watched == txtdeposit_id && !lblrccbankname->text().isEmpty())
                openList(QStringLiteral("Card Deposit"));
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            // A bank is chosen whole or not at all.
            static_cast<QLineEdit *>(watched)->clear();
            if (watched == txtrccbid) {
                lblrccbankname->clear();
                lblcardnmae->clear();
            }
            return true;
        }
        if (!key->text().isEmpty())
            return true; // typed characters are dropped
    }
    return QWidget::eventFilter(watched, event);
}

void showCardReceive()
{
    if (g_card) {
        bringToFront(g_card);
        return;
    }
    g_card = new frmcardrecive;
    g_card->Form_Load();
    showAsChild(g_card, kv::ui::frameWidth() / 3, kv::ui::frameHeight() / 3);
    g_card->txtrccbid->setFocus();
}
