#include "frmbank_deposit.h"

#include "cashwindow.h"
#include "frmbank_deposit_rules.h"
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

QPointer<frmbank_deposit> g_deposit;

} // namespace

frmbank_deposit::frmbank_deposit(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmbank_deposit"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Account Deposit "));
    setFixedSize(kv::pxSize(6360, 3600));
    auto *heading = new QLabel(QStringLiteral("Account Deposit "), this);
    heading->setGeometry(kv::pxRect(120, 60, 3000, 360));
    heading->setStyleSheet(QStringLiteral("font: bold 12pt;"));

    captionLabel(this, "Bank ID", 120, 600);
    txtbankid = kv::ui::lineBox(this, QStringLiteral("txtbankid"), QRect(1500, 570, 1400, 315));
    txtbankid->setAlignment(Qt::AlignCenter);
    txtbankid->setMaxLength(8);
    txtbankid->installEventFilter(this);
    captionLabel(this, "Deposit  Date", 3100, 600);
    txtdpacdate = new QDateEdit(this);
    txtdpacdate->setObjectName(QStringLiteral("txtdpacdate"));
    txtdpacdate->setGeometry(kv::pxRect(4400, 570, 1700, 315));
    txtdpacdate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    captionLabel(this, "Acc. Title", 120, 1000);
    lblacc_title = valueLabel(this, "lblacc_title", 1500, 970, 4600);
    captionLabel(this, "Bank Name", 120, 1400);
    lblbankname = valueLabel(this, "lblbankname", 1500, 1370, 4600);
    captionLabel(this, "Reference", 120, 1800);
    txtslipnumber
        = kv::ui::lineBox(this, QStringLiteral("txtslipnumber"), QRect(1500, 1770, 1400, 315));
    txtslipnumber->setMaxLength(16);
    kv::ui::EntryFilter::install(txtslipnumber, kv::ui::EntryFilter::NoApostrophe);
    captionLabel(this, "Acc. Number", 3100, 1800);
    lblaccuntnumber = valueLabel(this, "lblaccuntnumber", 4400, 1770, 1700);
    captionLabel(this, "Deposit Amount", 120, 2200);
    txtdipamount = makeAmountBox(this, 9);
    txtdipamount->setObjectName(QStringLiteral("txtdipamount"));
    txtdipamount->setGeometry(kv::pxRect(1500, 2170, 1400, 315));
    depam = captionLabel(this, "Total  Deposit", 3100, 2200);
    depam->setObjectName(QStringLiteral("depam"));
    lbltotaldepamount = valueLabel(this, "lbltotaldepamount", 4400, 2170, 1700);
    lbltotaldepamount->setStyleSheet(QStringLiteral("font-weight: bold;"));

    btnsvebnk = kv::ui::button(this,
                               QStringLiteral("btnsvebnk"),
                               QStringLiteral("&Deposit"),
                               QRect(3400, 2800, 1300, 420));
    btndpcccancel = kv::ui::button(this,
                                   QStringLiteral("btndpcccancel"),
                                   QStringLiteral("&Cancel"),
                                   QRect(4800, 2800, 1300, 420));
    HOServer = makeIndicator(this, 5950, 80);

    connect(btnsvebnk, &QPushButton::clicked, this, &frmbank_deposit::btnsvebnk_Click);
    connect(btndpcccancel, &QPushButton::clicked, this, &frmbank_deposit::btndpcccancel_Click);
}

void frmbank_deposit::Form_Load()
{
    txtdpacdate->setDate(kv::core::businessDay(kv::clock::now()));
    if (gUserStatus == 0) {
        depam->hide();
        lbltotaldepamount->hide();
        txtdpacdate->setEnabled(false);
    }
    m_link = kv::core::HeadOfficeLink::atLoad();
    kv::core::paintIndicator(HOServer, m_link);
}

void frmbank_deposit::clearBank()
{
    txtbankid->clear();
    lblbankname->clear();
    lblacc_title->clear();
    lblaccuntnumber->clear();
    lbltotaldepamount->clear();
    m_bankType.clear();
}

void frmbank_deposit::bankChosen(const std::optional<BankChoice> &bank)
{
    if (bank) {
        txtbankid->setText(bank->id);
        lblbankname->setText(bank->name);
        lblacc_title->setText(bank->accTitle);
        lblaccuntnumber->setText(bank->serviceType);
        m_bankType = bank->bankType;
        if (!bank->accTitle.isEmpty())
            frmbank_deposit_show_total();
    }
    bringToFront(this);
    txtslipnumber->setFocus();
}

void frmbank_deposit::frmbank_deposit_show_total()
{
    lbltotaldepamount->setText(runningDeposit(gShopConnection, txtbankid->text()).toPlainString());
}

void frmbank_deposit::frmbank_deposit_clear_entry()
{
    txtslipnumber->clear();
    txtdipamount->clear();
    m_link.repaintFromLastPing();
    kv::core::paintIndicator(HOServer, m_link);
    if (!m_link.shown)
        HOServer->hide();
    txtslipnumber->setFocus();
}

void frmbank_deposit::btnsvebnk_Click()
{
    const DepositEntry entry {txtbankid->text(), m_bankType, txtslipnumber->text(),
                              txtdipamount->text(), txtdpacdate->date()};
    try {
        const auto saved = saveDeposit(gShopConnection, entry, gUserStatus, kv::clock::now());
        if (const auto *refusal = std::get_if<Refusal>(&saved)) {
            QLineEdit *box = refusal->field == DepositBank ? txtbankid
                           : refusal->field == DepositSlip ? txtslipnumber
                                                           : txtdipamount;
            box->setText(box->text().trimmed());
            showRefusal(*refusal, box);
            return;
        }
        const QString shopName = kv::core::shopProfileText(QStringLiteral("Sname"));
        m_link.mirror(QStringLiteral("BankDeposit"),
                      std::get<DepositRow>(saved).headOfficeArguments(QStringLiteral("Cash"),
                                                                      shopName));
    } catch (const kv::db::DbError &e) {
        kv::ui::msgBox(e.text(), kv::ui::Icon::Critical);
        return;
    }
    frmbank_deposit_clear_entry();
    frmbank_deposit_show_total();
}

void frmbank_deposit::btndpcccancel_Click()
{
    kv::cashbook::closeWindow(this);
}

bool frmbank_deposit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtbankid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (txtbankid->text().isEmpty() || lblacc_title->text().isEmpty()) {
                hideWindow(this);
                QPointer<frmbank_deposit> self(this);
                showBankList(QStringLiteral("Deposit"), [self](const auto &bank) {
                    if (self)
                        self->bankChosen(bank);
                });
            }
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            clearBank(); // a bank is chosen whole or not at all
            return true;
        }
        if (!key->text().isEmpty())
            return true; // typed characters are dropped
    }
    return QWidget::eventFilter(watched, event);
}

void showBankDeposit()
{
    if (g_deposit) {
        bringToFront(g_deposit);
        return;
    }
    g_deposit = new frmbank_deposit;
    g_deposit->Form_Load();
    showAsChild(g_deposit, kv::ui::frameWidth() / 3, kv::ui::frameHeight() / 3);
    g_deposit->txtbankid->setFocus();
}
