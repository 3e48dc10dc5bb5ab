#include "frmcustomer_list.h"

#include "listgrid.h"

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
    return kv::ui::Placement::at(int(kv::ui::frameWidth() / 3.5),
                                 int(kv::ui::frameWidth() / 7.5));
}

} // namespace

frmcustomer_list::frmcustomer_list(QWidget *parent)
    : LookupWindow(parent, QStringLiteral("frmcustomer_list"), QStringLiteral("Customer List"),
                   QSize(5600, 5200), {QStringLiteral("Customer Code"), QStringLiteral("Name")})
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
    return m_caller.name() == QLatin1String("frmconditionsale") ? CustomerListFor::ConditionBooking
                                                                : CustomerListFor::Receipt;
}

void frmcustomer_list::Form_Load(const Caller &caller)
{
    if (m_caller.window() && m_caller.window() != caller.window())
        m_caller.setEnabled(true);
    m_caller = caller;
    txtfind->clear();
    refill();
    m_caller.setEnabled(false);
}

void frmcustomer_list::refill()
{
    fillLookupGrid(fgd_list, listCustomers(gShopConnection, serving(), txtfind->text()));
}

void frmcustomer_list::cmdok_Click()
{
    const CodeAndName picked = selectedRow(fgd_list);
    const CustomerListFor forWhom = serving();
    if (forWhom == CustomerListFor::ConditionBooking) {
        const auto invoice = picked.code.isEmpty()
                               ? std::nullopt
                               : firstWaitingInvoice(gShopConnection, picked.code);
        const Caller caller = release();
        if (invoice) {
            caller.setText(QStringLiteral("txtinvoiceno"), *invoice);
            caller.setText(QStringLiteral("txtcustomer_code"), picked.code);
            caller.setText(QStringLiteral("txtcustomer_name"), picked.name);
        }
        caller.focus(QStringLiteral("txttranspoter"));
        return;
    }
    const auto address
        = picked.code.isEmpty() ? std::nullopt : customerAddress(gShopConnection, picked.code);
    const Caller caller = release();
    if (!address)
        return;
    caller.setText(QStringLiteral("txtcustomer_code"), picked.code);
    caller.setText(QStringLiteral("txtcustomer_name"), picked.name);
    caller.setText(QStringLiteral("txtaddress"), *address);
    caller.focus(caller.isEnabled(QStringLiteral("cmbtype")) ? QStringLiteral("cmbtype")
                                                             : QStringLiteral("txtpaidamount"));
}

void frmcustomer_list::cmdcancel_Click()
{
    const bool booking = serving() == CustomerListFor::ConditionBooking;
    const Caller caller = release();
    caller.setText(QStringLiteral("txtcustomer_code"), QString());
    caller.setText(QStringLiteral("txtcustomer_name"), QString());
    caller.focus(booking ? QStringLiteral("txtinvoiceno") : QStringLiteral("txtcustomer_code"));
}

void showCustomerList(const QVariant &caller)
{
    const auto opened = kv::ui::openOne<frmcustomer_list>(placement());
    if (!opened.form)
        return;
    opened.form->Form_Load(Caller::fromArgument(caller));
    opened.form->fgd_list->setFocus();
}
