#include "frmcustomer_list.h"

#include "core/session.h"

#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/screen.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace kv::customers;

namespace {

kv::ui::Placement placement()
{
    return kv::ui::Placement::at(int(kv::ui::frameWidth() / 3.5), int(kv::ui::frameWidth() / 7.5));
}

} // namespace

frmcustomer_list::frmcustomer_list(QWidget *parent)
    : LookupWindow(parent,
                   QStringLiteral("frmcustomer_list"),
                   QStringLiteral("Customer List"),
                   QSize(5600, 5200),
                   {QStringLiteral("Customer Code"), QStringLiteral("Name")})
{
    kv::ui::label(this, QString(), QStringLiteral("Coutomer Code"), QRect(120, 4180, 1500, 300));
    txtfind = kv::ui::lineBox(this, QStringLiteral("txtfind"), QRect(1650, 4150, 1500, 315));
    txtfind->setEnabled(false);
}

void frmcustomer_list::onGridKey(const QString &typed, bool backspace)
{
    const QString find = nextFindText(txtfind->text(), typed, backspace);
    if (find != txtfind->text()) {
        txtfind->setText(find);
        refill();
    }
}

CustomerListFor frmcustomer_list::serving() const
{
    const auto *to = caller<kv::wholesale::AccountListCaller>();
    return to && to->booksConditions() ? CustomerListFor::ConditionBooking
                                       : CustomerListFor::Receipt;
}

void frmcustomer_list::Form_Load(const QVariant &caller)
{
    auto *to = dynamic_cast<kv::wholesale::AccountListCaller *>(caller.value<QObject *>());
    serve(caller, to ? to->callerWindow() : nullptr);
    txtfind->clear();
    refill();
}

void frmcustomer_list::refill()
{
    showCodes(listCustomers(gShopConnection, serving(), txtfind->text()));
}

void frmcustomer_list::cmdok_Click()
{
    const CodeAndName picked = selectedCode();
    const auto detail = picked.code.isEmpty() ? std::nullopt
        : serving() == CustomerListFor::ConditionBooking
        ? firstWaitingInvoice(gShopConnection, picked.code)
        : customerAddress(gShopConnection, picked.code);
    auto *to = caller<kv::wholesale::AccountListCaller>();
    release();
    if (!to)
        return;
    if (detail)
        to->accountPicked(kv::wholesale::AccountPick {picked.code, picked.name, *detail});
    else
        to->accountPicked(std::nullopt);
}

void frmcustomer_list::cmdcancel_Click()
{
    auto *to = caller<kv::wholesale::AccountListCaller>();
    release();
    if (to)
        to->accountCancelled();
}

void showConditionCustomerList(const QVariant &caller)
{
    const auto opened = kv::ui::openOne<frmcustomer_list>(placement());
    if (!opened.form)
        return;
    opened.form->Form_Load(caller);
    opened.form->fgd_list->setFocus();
}
