/*
 * Shows wholesale customers by code and name and hands the chosen one, with one detail text, back
 * to the window that asked. That caller decides both the rows and the detail: when it books
 * conditions the detail is a waiting invoice, otherwise the customer's address. OK and Cancel both
 * let go of the caller before they answer it.
 */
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
    // The second offset is also a fraction of the frame's width, not of its height.
    return kv::ui::Placement::at(int(kv::ui::frameWidth() / 3.5), int(kv::ui::frameWidth() / 7.5));
}

} // namespace

frmcustomer_list::frmcustomer_list(QObject *caller, QWidget *parent)
    : LookupList({.name = QStringLiteral("frmcustomer_list"),
                  .title = QStringLiteral("Customer List"),
                  .twips = QSize(5600, 5200),
                  .heads = {QStringLiteral("Customer Code"), QStringLiteral("Name")},
                  .grid = QRect(120, 120, 5300, 3900),
                  .ok = QRect(3000, 4550, 1150, 400),
                  .cancel = QRect(4270, 4550, 1150, 400),
                  .findCaption = QStringLiteral("Coutomer Code"),
                  .findLabel = QRect(120, 4180, 1500, 300),
                  .find = QRect(1650, 4150, 1500, 315)},
                 caller,
                 parent)
{
    fgd_list->setColumnWidth(0, kv::px(5300 / 3));
    // The code is typed on the grid; this box is not for typing in.
    txtfind->setEnabled(false);
}

QWidget *frmcustomer_list::callerWindow() const
{
    // Null when no caller is held or it is no AccountListCaller.
    auto *to = callerAs<kv::wholesale::AccountListCaller>();
    return to ? to->callerWindow() : nullptr;
}

void frmcustomer_list::typedOnGrid(const QString &typed, bool backspace)
{
    // An apostrophe names no customer: the key is ignored.
    if (typed != QLatin1String("'"))
        LookupList::typedOnGrid(typed, backspace);
}

CustomerListFor frmcustomer_list::serving() const
{
    // Without a suitable caller the list falls back to the receipt's customers.
    const auto *to = callerAs<kv::wholesale::AccountListCaller>();
    return to && to->booksConditions() ? CustomerListFor::ConditionBooking
                                       : CustomerListFor::Receipt;
}

void frmcustomer_list::Form_Load()
{
    holdCaller();
    txtfind->clear();
    // Filled explicitly, because clearing an already empty box changes no text and so announces no
    // change.
    refill();
}

void frmcustomer_list::refill()
{
    showRows(codeRows(listCustomers(gShopConnection, serving(), txtfind->text())));
}

void frmcustomer_list::cmdok_Click()
{
    // The row and its detail are read while the caller is still held, since serving() asks the
    // caller which detail it wants.
    const CodeAndName picked {currentCell(0), currentCell(1)};
    const auto detail = picked.code.isEmpty() ? std::nullopt
        : serving() == CustomerListFor::ConditionBooking
        ? firstWaitingInvoice(gShopConnection, picked.code)
        : customerAddress(gShopConnection, picked.code);
    // Fetched before release() gives the caller up. The answer follows the release, so the caller
    // is no longer held disabled when it moves its focus.
    auto *to = callerAs<kv::wholesale::AccountListCaller>();
    release();
    if (!to)
        return;
    // With no code in the row, or no detail found, the caller still gets an answer, an empty one.
    if (detail)
        to->accountPicked(kv::wholesale::AccountPick {picked.code, picked.name, *detail});
    else
        to->accountPicked(std::nullopt);
}

void frmcustomer_list::cmdcancel_Click()
{
    auto *to = callerAs<kv::wholesale::AccountListCaller>();
    release();
    if (to)
        to->accountCancelled();
}

void showConditionCustomerList(const QVariant &caller)
{
    kv::ui::openLookup<frmcustomer_list>(caller, placement());
}
