#include "frmshopexpence.h"

#include "cashwindow.h"
#include "frmshopexpence_rules.h"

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

#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using namespace kv::cashbook;

namespace {

QPointer<frmshopexpence> g_expense;

} // namespace

frmshopexpence::frmshopexpence(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmshopexpence"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Daily Expense"));
    setFixedSize(kv::pxSize(5745, 2565));
    auto *heading = new QLabel(QStringLiteral("Daily Expense "), this);
    heading->setGeometry(kv::pxRect(120, 60, 3000, 360));
    heading->setStyleSheet(QStringLiteral("font: bold 12pt;"));

    captionLabel(this, "Ledger Head", 120, 540, 1400);
    cmbaccount_head = new QComboBox(this);
    cmbaccount_head->setObjectName(QStringLiteral("cmbaccount_head"));
    cmbaccount_head->setGeometry(kv::pxRect(1600, 500, 3900, 315));
    captionLabel(this, "Expense  Purpose", 120, 930, 1400);
    txtpurpose = new QPlainTextEdit(this);
    txtpurpose->setObjectName(QStringLiteral("txtpurpose"));
    txtpurpose->setGeometry(kv::pxRect(1600, 890, 3900, 480));
    txtpurpose->setTabChangesFocus(true);
    txtpurpose->installEventFilter(this);
    captionLabel(this, "Expense  Date", 120, 1450, 1400);
    txtsexdate = new QDateEdit(this);
    txtsexdate->setObjectName(QStringLiteral("txtsexdate"));
    txtsexdate->setGeometry(kv::pxRect(1600, 1420, 1600, 315));
    txtsexdate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    captionLabel(this, "Amount", 3300, 1450, 1400);
    txtexamount = makeAmountBox(this, 8);
    txtexamount->setObjectName(QStringLiteral("txtexamount"));
    txtexamount->setGeometry(kv::pxRect(4200, 1420, 1300, 315));

    btnsexp = kv::ui::button(
        this, QStringLiteral("btnsexp"), QStringLiteral("&Save"), QRect(1600, 1900, 1200, 400));
    btnsexp->setDefault(true);
    btnsexpcall = kv::ui::button(this,
                                 QStringLiteral("btnsexpcall"),
                                 QStringLiteral("Clear &All"),
                                 QRect(2900, 1900, 1200, 400));
    btnsexccancel = kv::ui::button(this,
                                   QStringLiteral("btnsexccancel"),
                                   QStringLiteral("&Cancel"),
                                   QRect(4200, 1900, 1200, 400));
    HOServer = makeIndicator(this, 5350, 80);

    connect(btnsexp, &QPushButton::clicked, this, &frmshopexpence::btnsexp_Click);
    connect(btnsexpcall, &QPushButton::clicked, this, &frmshopexpence::btnsexpcall_Click);
    connect(btnsexccancel, &QPushButton::clicked, this, &frmshopexpence::btnsexccancel_Click);
    connect(cmbaccount_head, &QComboBox::currentTextChanged, cmbaccount_head,
            [this](const QString &text) { cmbaccount_head->setToolTip(text); });
}

void frmshopexpence::Form_Load()
{
    txtsexdate->setDate(kv::core::businessDay(kv::clock::now()));
    txtsexdate->setEnabled(gUserStatus != 0);
    cmbaccount_head->addItems(ledgerHeads(gShopConnection, gUserStatus));
    cmbaccount_head->setCurrentIndex(-1);
    m_link = kv::core::HeadOfficeLink::atLoad();
    kv::core::paintIndicator(HOServer, m_link);
}

void frmshopexpence::btnsexp_Click()
{
    const ExpenseEntry entry {cmbaccount_head->currentText(), txtpurpose->toPlainText(),
                              txtexamount->text(), txtsexdate->date()};
    const auto focusOf = [this](int field) -> QWidget * {
        return field == ExpenseHead ? static_cast<QWidget *>(cmbaccount_head)
             : field == ExpensePurpose ? static_cast<QWidget *>(txtpurpose)
                                       : static_cast<QWidget *>(txtexamount);
    };
    if (const auto refusal = checkExpense(entry)) {
        if (refusal->field == ExpensePurpose)
            txtpurpose->setPlainText(entry.purpose.trimmed());
        if (refusal->field == ExpenseAmount)
            txtexamount->setText(entry.amount.trimmed());
        showRefusal(*refusal, focusOf(refusal->field));
        return;
    }
    if (expenseNeedsConfirmation(entry, gUserStatus)
        && kv::ui::msgBox(expenseConfirmationText(), kv::ui::Icon::Information,
                          kv::ui::Buttons::YesNo, QStringLiteral("Expense Amount"))
               != kv::ui::Answer::Yes) {
        txtexamount->setFocus();
        return;
    }
    try {
        const auto saved = saveExpense(gShopConnection, entry, gUserStatus, kv::clock::now());
        if (const auto *refusal = std::get_if<Refusal>(&saved)) {
            showRefusal(*refusal, focusOf(refusal->field));
            return;
        }
        const QString shopNo = kv::core::shopProfileText(QStringLiteral("Slicensesno"));
        m_link.mirror(QStringLiteral("ShopExpense"),
                      std::get<SavedExpense>(saved).headOfficeArguments(shopNo));
    } catch (const kv::db::DbError &e) {
        kv::ui::msgBox(e.text(), kv::ui::Icon::Critical);
        return;
    }
    btnsexpcall_Click();
}

void frmshopexpence::btnsexpcall_Click()
{
    txtpurpose->clear();
    txtexamount->clear();
    m_link.repaintFromLastPing();
    kv::core::paintIndicator(HOServer, m_link);
    if (!m_link.shown)
        HOServer->hide();
    txtpurpose->setFocus();
}

void frmshopexpence::btnsexccancel_Click()
{
    kv::cashbook::closeWindow(this);
}

void frmshopexpence::keyPressEvent(QKeyEvent *event)
{
    // Save is the default button: Enter in any box saves.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnsexp_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmshopexpence::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtpurpose) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                btnsexp_Click(); // Save is the default button, also in the purpose box
                return true;
            }
            if (key->text() == QLatin1String("'"))
                return true;
            if (txtpurpose->toPlainText().size() >= 150 && !key->text().isEmpty()
                && key->key() != Qt::Key_Backspace)
                return true;
        } else if (event->type() == QEvent::FocusOut) {
            txtpurpose->setPlainText(kv::ui::EntryFilter::properCase(txtpurpose->toPlainText()));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void showShopExpense()
{
    if (g_expense) {
        bringToFront(g_expense);
        return;
    }
    g_expense = new frmshopexpence;
    g_expense->Form_Load();
    showAsChild(g_expense, kv::ui::frameWidth() / 3, kv::ui::frameHeight() / 3);
    g_expense->cmbaccount_head->setFocus();
}
