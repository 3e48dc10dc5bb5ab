/*
 * Records money received from a card bank and, where one is chosen, the bank it is deposited to.
 * Both banks come from one bank list, and the mode given to openList decides which of the two
 * callbacks gets the answer. Receive passes the boxes to saveCardReceipt; a refusal stops there,
 * while a saved receipt is mirrored to the head office and the indicator repainted. The card bank
 * comes first, because its name unlocks the deposit bank's box and its id is what the due amount
 * is looked up by.
 */
#include "frmcardrecive.h"

#include "cashentry.h"
#include "frmcardrecive_rules.h"
#include "frmsupplier_list.h"

#include "core/headofficeindicator.h"
#include "core/shopprofile.h"
#include "core/businessday.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkit.h"
#include "platform/ui/net.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace kv::cashbook;

namespace {

// A third of the frame's width and height from its top left corner.
const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(3, 3);

// Both bank ids use this box, so they share its width, its limit of 8 characters and its bold
// text.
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
    setWindowTitle(QStringLiteral("Recive Card Amount"));
    setFixedSize(kv::pxSize(6840, 3345));
    QLabel *heading = kv::ui::label(
        this, QString(), QStringLiteral("Receive Card Amount"), QRect(120, 60, 3500, 360));
    heading->setStyleSheet(QStringLiteral("font: bold 12pt;"));

    // Each caption ends where its box begins, so that it is fitted to the room it has.
    kv::ui::caption(this, "Bank ID", 120, 600);
    txtrccbid = idBox(this, "txtrccbid", 1500, 570);
    txtdeposit_id = idBox(this, "txtdeposit_id", 2800, 570);
    kv::ui::caption(this, "Receive Date", 4080, 600, 1270);
    txtrccdate = kv::ui::dateBox(this, QStringLiteral("txtrccdate"), QRect(5400, 570, 1340, 315),
                                 kv::ui::Calendar::None);
    kv::ui::caption(this, "Bank Name", 120, 1000);
    lblrccbankname
        = kv::ui::sunkenLabel(this, QStringLiteral("lblrccbankname"), QRect(1500, 970, 5200, 315));
    kv::ui::caption(this, "Card Name", 120, 1400);
    lblcardnmae
        = kv::ui::sunkenLabel(this, QStringLiteral("lblcardnmae"), QRect(1500, 1370, 2500, 315));
    kv::ui::caption(this, "Refence", 120, 1800);
    txtrefenceno
        = kv::ui::lineBox(this, QStringLiteral("txtrefenceno"), QRect(1500, 1770, 2500, 315));
    txtrefenceno->setMaxLength(15);
    // The reference takes no apostrophes and turns to capitals when the box is left, not while it
    // is typed.
    kv::ui::EntryFilter::install(
        txtrefenceno, kv::ui::EntryFilter::NoApostrophe | kv::ui::EntryFilter::UpperOnLeave);
    kv::ui::caption(this, "Amount", 4100, 1800, 1050);
    txtrcamount = new kv::ui::AmountBox(this, QStringLiteral("txtrcamount"), 9);
    txtrcamount->setGeometry(kv::pxRect(5200, 1770, 1500, 315));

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
    HOServer = kv::ui::headOfficeLamp(this, 6450, 80);

    // The banks are chosen in the bank list, whole or not at all. Enter in the card bank's
    // box opens the list while no card bank is chosen; in the deposit bank's box, once one
    // is. Delete empties the box (and the card bank's fields with it).
    kv::ui::pickOnly(
        txtrccbid,
        [this] {
            if (txtrccbid->text().isEmpty() || lblrccbankname->text().isEmpty())
                openList(QStringLiteral("Card Receive"));
        },
        [this] {
            txtrccbid->clear();
            lblrccbankname->clear();
            lblcardnmae->clear();
        });
    kv::ui::pickOnly(
        txtdeposit_id,
        [this] {
            // The bank name stands for a chosen card bank, since it is filled with the id and
            // cleared with it. Until then Enter does nothing here.
            if (!lblrccbankname->text().isEmpty())
                openList(QStringLiteral("Card Deposit"));
        },
        [this] { txtdeposit_id->clear(); });
    kv::ui::onDoubleClick(txtrcamount, [this] { txtrcamount_DblClick(); });
    // Connected to textChanged, so the look follows every way the text can change: a chosen bank,
    // Delete or Clear All. The direct call below paints the first state, for which no signal
    // comes.
    kv::ui::on(txtdeposit_id, &QLineEdit::textChanged, this, &frmcardrecive::paintDepositBox);
    paintDepositBox();
    kv::ui::onClicked(btnrccrecive, this, &frmcardrecive::btnrccrecive_Click);
    kv::ui::onClicked(btnbclear_all, this, &frmcardrecive::btnbclear_all_Click);
    kv::ui::onClicked(btnrccancel, this, &frmcardrecive::btnrccancel_Click);
}

void frmcardrecive::Form_Load()
{
    txtrccdate->setDate(kv::core::businessDay(kv::clock::now()));
    // Status 0 sees the business day but cannot change it.
    txtrccdate->setEnabled(gUserStatus != 0);
    m_link = kv::core::HeadOfficeLink::atLoad(HOServer);
    kv::core::paintIndicator(HOServer, m_link);
}

// The deposit bank's box has the button face while it is empty and has not the focus.
void frmcardrecive::paintDepositBox()
{
    // A new style sheet replaces the one idBox set, so the bold weight is repeated in both cases.
    // The focus rule lets Qt switch the background by itself, without another call when the focus
    // moves.
    txtdeposit_id->setStyleSheet(
        txtdeposit_id->text().isEmpty()
            ? QStringLiteral("QLineEdit { font-weight: bold; background: palette(button); } "
                             "QLineEdit:focus { background: palette(base); }")
            : QStringLiteral("font-weight: bold;"));
}

// Id, bank name and card name are filled together. An answer without a bank leaves all three as
// they were, but still brings the hidden window back.
void frmcardrecive::cardBankChosen(const std::optional<BankChoice> &bank)
{
    if (bank) {
        txtrccbid->setText(bank->id);
        lblrccbankname->setText(bank->name);
        lblcardnmae->setText(bank->serviceType);
    }
    kv::ui::place(this, kPlace); // shown again where it was
    txtrefenceno->setFocus();
}

// Only the id is shown for the deposit bank. Setting it emits textChanged, which takes the button
// face off the box.
void frmcardrecive::depositBankChosen(const std::optional<BankChoice> &bank)
{
    if (bank)
        txtdeposit_id->setText(bank->id);
    kv::ui::place(this, kPlace); // shown again where it was
    txtrefenceno->setFocus();
}

// The mode serves twice: the list receives it as its purpose, and it picks the callback below. A
// new mode needs its own case here, as anything other than "Card Deposit" is treated as the card
// bank.
void frmcardrecive::openList(const QString &mode)
{
    kv::ui::hideWhole(this);
    QPointer<frmcardrecive> self(this);
    // Worked out now and captured as a bool, so the answer goes to the right box whenever it
    // comes.
    const bool deposit = mode == QLatin1String("Card Deposit");
    showBankList(m_bankList, mode, [self, deposit](const auto &bank) {
        // The window may be gone by the time the list answers; the QPointer is then null.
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
    // The members are filled by position and several are plain strings, so two swapped values
    // would still compile. The card bank's id comes first and the deposit bank's id last.
    const CardReceiptEntry entry {txtrccbid->text(),     lblcardnmae->text(),
                                  txtrefenceno->text(),  txtrcamount->text(),
                                  txtrccdate->date(),    txtdeposit_id->text()};
    const auto saved = saveCardReceipt(gShopConnection, entry, gUserStatus, kv::clock::now());
    // The boxes keep their contents on a refusal, apart from the outer blanks of the one it names.
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&saved)) {
        kv::ui::refuse(this, {*refusal, kv::ui::BoxRefusal::Box::Trim});
        return;
    }
    const QString shopNo = kv::core::shopProfileText(QStringLiteral("Slicensesno"));
    const QString shopName = kv::core::shopProfileText(QStringLiteral("Sname"));
    // Uses what saveCardReceipt returned, not the boxes, so the head office hears of the receipt
    // as it was saved. The indicator is painted afterwards, from the state the link has after the
    // mirror.
    mirrorCardReceipt(m_link, std::get<SavedCardReceipt>(saved), shopNo, shopName);
    kv::core::paintIndicator(HOServer, m_link);
    // Only the amount is emptied. Banks, reference and date stay for a further receipt from the
    // same card bank.
    txtrcamount->clear();
    txtrcamount->setFocus();
}

// Empties the whole entry except the date, then starts again at the card bank.
void frmcardrecive::btnbclear_all_Click()
{
    // The amount box is cast to its base class because the braced list needs one common pointer
    // type for its element type to be deduced.
    for (QLineEdit *box : {txtrccbid, txtrefenceno, static_cast<QLineEdit *>(txtrcamount), txtdeposit_id})
        box->clear();
    lblrccbankname->clear();
    lblcardnmae->clear();
    // The link's state is refreshed from the last ping before painting, and the indicator is
    // hidden if the link is not to be shown.
    m_link.repaintFromLastPing();
    kv::core::paintIndicator(HOServer, m_link);
    if (!m_link.shown())
        HOServer->hide();
    txtrccbid->setFocus();
}

void frmcardrecive::btnrccancel_Click()
{
    kv::ui::closeWhole(this);
}

// Tells the clerk what the chosen card bank still owes. The figure is not written into the box, so
// the amount received has to be typed.
void frmcardrecive::txtrcamount_DblClick()
{
    // Without a due amount for the id in the box, the double click ends without a message.
    const auto due = cardDueAmount(gShopConnection, txtrccbid->text());
    if (!due)
        return;
    kv::ui::msgBox(QStringLiteral("Total due amount is : ") + due->toPlainString(),
                   kv::ui::Icon::Information);
    txtrcamount->setFocus();
}

void showCardReceive()
{
    const auto opened = kv::ui::openOne<frmcardrecive>(kPlace, &frmcardrecive::Form_Load);
    // A window that was already open keeps its focus and its entry; only a new one starts in the
    // card bank's box.
    if (opened.fresh && opened.form)
        opened.form->txtrccbid->setFocus();
}
