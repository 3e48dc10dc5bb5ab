/*
 * Lets the clerk take money from the till to a bank account and shows the bank's running total.
 * The bank comes from the bank list, which hides this window and hands its answer to bankChosen.
 * Deposit passes the boxes as typed to saveDeposit, which checks and writes them. Only a saved row
 * is mirrored to the head office, after which the entry is cleared and the total read again for
 * the same bank. The window therefore holds no rules of its own beyond what it shows, hides or
 * locks for the user's status.
 */
#include "frmbank_deposit.h"

#include "cashentry.h"
#include "frmbank_deposit_rules.h"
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

// The sunken label a chosen bank fills.
QLabel *bankField(QWidget *parent, const char *name, int left, int top, int width)
{
    return kv::ui::sunkenLabel(parent, QLatin1String(name), QRect(left, top, width, 315));
}

// A third of the frame's width and height from its top left corner.
const kv::ui::Placement kPlace = kv::ui::Placement::frameShare(3, 3);

} // namespace

frmbank_deposit::frmbank_deposit(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmbank_deposit"));
    setWindowTitle(QStringLiteral("Account Deposit "));
    setFixedSize(kv::pxSize(6360, 3600));
    QLabel *heading = kv::ui::label(
        this, QString(), QStringLiteral("Account Deposit "), QRect(120, 60, 3000, 360));
    heading->setStyleSheet(QStringLiteral("font: bold 12pt;"));

    kv::ui::caption(this, "Bank ID", 120, 600);
    txtbankid = kv::ui::lineBox(this, QStringLiteral("txtbankid"), QRect(1500, 570, 1400, 315));
    txtbankid->setAlignment(Qt::AlignCenter);
    txtbankid->setMaxLength(8);
    kv::ui::caption(this, "Deposit  Date", 3100, 600);
    txtdpacdate = kv::ui::dateBox(this, QStringLiteral("txtdpacdate"), QRect(4400, 570, 1700, 315),
                                  kv::ui::Calendar::None);
    kv::ui::caption(this, "Acc. Title", 120, 1000);
    lblacc_title = bankField(this, "lblacc_title", 1500, 970, 4600);
    kv::ui::caption(this, "Bank Name", 120, 1400);
    lblbankname = bankField(this, "lblbankname", 1500, 1370, 4600);
    kv::ui::caption(this, "Reference", 120, 1800);
    txtslipnumber
        = kv::ui::lineBox(this, QStringLiteral("txtslipnumber"), QRect(1500, 1770, 1400, 315));
    txtslipnumber->setMaxLength(16);
    // Apostrophes are kept out while typing, and saveDeposit strips them again before it stores
    // the slip number.
    kv::ui::EntryFilter::install(txtslipnumber, kv::ui::EntryFilter::NoApostrophe);
    kv::ui::caption(this, "Acc. Number", 3100, 1800);
    lblaccuntnumber = bankField(this, "lblaccuntnumber", 4400, 1770, 1700);
    kv::ui::caption(this, "Deposit Amount", 120, 2200);
    txtdipamount = new kv::ui::AmountBox(this, QStringLiteral("txtdipamount"), 9);
    txtdipamount->setGeometry(kv::pxRect(1500, 2170, 1400, 315));
    // The caption is kept as a member because Form_Load hides it together with the total it
    // belongs to.
    depam = kv::ui::namedCaption(this, QStringLiteral("depam"), "Total  Deposit", 3100, 2200);
    lbltotaldepamount = bankField(this, "lbltotaldepamount", 4400, 2170, 1700);
    lbltotaldepamount->setStyleSheet(QStringLiteral("font-weight: bold;"));

    btnsvebnk = kv::ui::button(this,
                               QStringLiteral("btnsvebnk"),
                               QStringLiteral("&Deposit"),
                               QRect(3400, 2800, 1300, 420));
    btndpcccancel = kv::ui::button(this,
                                   QStringLiteral("btndpcccancel"),
                                   QStringLiteral("&Cancel"),
                                   QRect(4800, 2800, 1300, 420));
    HOServer = kv::ui::headOfficeLamp(this, 5950, 80);

    // The bank is chosen in the bank list, whole or not at all: Enter opens the list while no
    // bank is chosen, Delete empties the bank.
    kv::ui::pickOnly(
        txtbankid,
        [this] {
            if (txtbankid->text().isEmpty() || lblacc_title->text().isEmpty())
                openBankList();
        },
        [this] { clearBank(); });
    kv::ui::onClicked(btnsvebnk, this, &frmbank_deposit::btnsvebnk_Click);
    kv::ui::onClicked(btndpcccancel, this, &frmbank_deposit::btndpcccancel_Click);
}

// Runs after construction, when HOServer exists for the link to use. It sets the date before the
// user's status decides whether the date can be changed.
void frmbank_deposit::Form_Load()
{
    txtdpacdate->setDate(kv::core::businessDay(kv::clock::now()));
    // Status 0 sees no running total and cannot change the date. saveDeposit applies the same rule
    // on its own: for status 0 it ignores this box and takes the business day at the moment of
    // saving, so a window left open into the next business day still books on the right one.
    if (gUserStatus == 0) {
        depam->hide();
        lbltotaldepamount->hide();
        txtdpacdate->setEnabled(false);
    }
    m_link = kv::core::HeadOfficeLink::atLoad(HOServer);
    kv::core::paintIndicator(HOServer, m_link);
}

// Hides this window while the list is up. bankChosen has to bring it back for every answer, a
// cancelled choice included, or the window would stay hidden.
void frmbank_deposit::openBankList()
{
    kv::ui::hideWhole(this);
    // The list may answer after this window has been destroyed. The QPointer is null by then and
    // the answer is dropped, where a captured this would dangle.
    QPointer<frmbank_deposit> self(this);
    showBankList(m_bankList, QStringLiteral("Deposit"), [self](const auto &bank) {
        if (self)
            self->bankChosen(bank);
    });
}

// Empties everything that came with the bank, its type and total included, so that no field of the
// old bank stays beside an empty id. Slip number, amount and date are the clerk's own entry and
// stay.
void frmbank_deposit::clearBank()
{
    txtbankid->clear();
    lblbankname->clear();
    lblacc_title->clear();
    lblaccuntnumber->clear();
    lbltotaldepamount->clear();
    m_bankType.clear();
}

// Without a bank in the answer the fields keep what they had, and only the window and the focus
// are restored.
void frmbank_deposit::bankChosen(const std::optional<BankChoice> &bank)
{
    if (bank) {
        txtbankid->setText(bank->id);
        lblbankname->setText(bank->name);
        lblacc_title->setText(bank->accTitle);
        lblaccuntnumber->setText(bank->serviceType);
        // The type has no box on the screen. It travels with the entry, but saveDeposit replaces
        // it with the type it reads from Bank.
        m_bankType = bank->bankType;
        // A bank without an account title gets no total here. As the title is then empty, Enter in
        // the id box still opens the list.
        if (!bank->accTitle.isEmpty())
            frmbank_deposit_show_total();
    }
    kv::ui::place(this, kPlace); // shown again where it was
    txtslipnumber->setFocus();
}

// Reads the total from the database each time instead of adding to the label, so deposits made at
// other tills are counted too.
void frmbank_deposit::frmbank_deposit_show_total()
{
    lbltotaldepamount->setText(runningDeposit(gShopConnection, txtbankid->text()).toPlainString());
}

// Empties only the slip number and the amount. The bank stays chosen, which lets the next deposit
// follow at once and gives the total, read after this call, its bank id.
void frmbank_deposit::frmbank_deposit_clear_entry()
{
    txtslipnumber->clear();
    txtdipamount->clear();
    // The link takes its state from the last ping before the indicator is painted from it, and the
    // indicator is hidden when the link is not to be shown.
    m_link.repaintFromLastPing();
    kv::core::paintIndicator(HOServer, m_link);
    if (!m_link.shown())
        HOServer->hide();
    txtslipnumber->setFocus();
}

void frmbank_deposit::btnsvebnk_Click()
{
    const DepositEntry entry {txtbankid->text(), m_bankType, txtslipnumber->text(),
                              txtdipamount->text(), txtdpacdate->date()};
    // The result holds either the stored row or the refusal. On a refusal nothing is cleared, so
    // the clerk can correct the named box and press Deposit again.
    const auto saved = saveDeposit(gShopConnection, entry, gUserStatus, kv::clock::now());
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&saved)) {
        kv::ui::refuse(this, {*refusal, kv::ui::BoxRefusal::Box::Trim});
        return;
    }
    const QString shopName = kv::core::shopProfileText(QStringLiteral("Sname"));
    // The arguments come from the row that was stored, not from the boxes, so the head office gets
    // the cleaned slip number, the rounded amount and the date actually booked.
    m_link.mirror(QStringLiteral("BankDeposit"),
                  std::get<DepositRow>(saved).headOfficeArguments(QStringLiteral("Cash"),
                                                                  shopName));
    frmbank_deposit_clear_entry();
    frmbank_deposit_show_total();
}

void frmbank_deposit::btndpcccancel_Click()
{
    kv::ui::closeWhole(this);
}

void showBankDeposit()
{
    const auto opened = kv::ui::openOne<frmbank_deposit>(kPlace, &frmbank_deposit::Form_Load);
    // Only a new window starts in the bank box. One that was already open keeps its focus, so an
    // entry in progress is not disturbed.
    if (opened.fresh && opened.form)
        opened.form->txtbankid->setFocus();
}
