/*
 * Shows the customers and hands the chosen one to the screen that opened the list. Each fill keeps
 * the rows beside the grid, and a pick uses the grid's row number to find its customer there, then
 * asks pickCustomer for the full details. The caller's window is disabled while the user chooses,
 * so it must be enabled again before it gets its answer.
 */
#include "frmcus_sales.h"

#include "core/session.h"

#include "platform/twips.h"
#include "platform/ui/screen.h"

#include <QLineEdit>
#include <QTableWidget>

using namespace kv::wholesale;

frmcus_sales::frmcus_sales(QObject *caller, QWidget *parent)
    : LookupList({.name = QStringLiteral("frmcus_sales"),
                  .title = QStringLiteral("Customer List"),
                  .twips = QSize(8200, 6300),
                  .heads = {QStringLiteral("Customer Code"), QStringLiteral("Name"),
                            QStringLiteral("Address")},
                  .grid = QRect(120, 540, 7900, 4900),
                  .ok = QRect(5400, 5600, 1200, 400),
                  .cancel = QRect(6750, 5600, 1200, 400),
                  .findCaption = QStringLiteral("Coutomer Name"),
                  .findLabel = QRect(120, 150, 1530, 300),
                  .find = QRect(1700, 120, 3000, 315),
                  .bringCallerBack = true},
                 caller,
                 parent)
{
    fgd_list->setTabKeyNavigation(true);
    fgd_list->setColumnWidth(0, kv::px(1600));
    fgd_list->setColumnWidth(1, kv::px(2600));
    // The find text is typed on the grid only.
    txtfind->setEnabled(false);
}

// Gives null when there is no caller or it does not implement CustomerListCaller; the methods here
// test for that before using it.
CustomerListCaller *frmcus_sales::customerCaller() const
{
    return dynamic_cast<CustomerListCaller *>(caller());
}

QWidget *frmcus_sales::callerWindow() const
{
    return customerCaller() ? customerCaller()->callerWindow() : nullptr;
}

void frmcus_sales::Form_Load()
{
    // Signals are held back so that clearing the box does not start a search. A blank search
    // orders by code and omits customers without a name, whereas the opening list is by name and
    // has them all.
    txtfind->blockSignals(true);
    txtfind->clear();
    txtfind->blockSignals(false);
    fill(listCustomers(gShopConnection));
    if (QWidget *window = callerWindow())
        window->setEnabled(false);
}

void frmcus_sales::fill(const QList<CustomerRow> &rows)
{
    // Grid row n must be m_rows[n], as pick relies on it. Both are therefore filled from the same
    // rows, in the same order.
    m_rows = rows;
    QList<QStringList> cells;
    for (const CustomerRow &r : rows)
        cells.append({r.code, r.name, r.address});
    showRows(cells);
}

void frmcus_sales::txtfind_Change()
{
    fill(findCustomers(gShopConnection, txtfind->text()));
}

void frmcus_sales::enterOnGrid()
{
    // Enter on a row with a blank code, or on no row, leaves the list open.
    if (!currentCell(0).isEmpty())
        pick();
}

void frmcus_sales::pick()
{
    // A negative index means no row is chosen. In that case, or when pickCustomer finds nothing,
    // the caller gets no answer, yet the list still closes.
    const int row = currentIndex();
    if (row >= 0 && customerCaller()) {
        if (const auto customer = pickCustomer(gShopConnection, m_rows.at(row))) {
            // Enabled first, so that the caller may take the focus.
            customerCaller()->callerWindow()->setEnabled(true);
            customerCaller()->customerPicked(*customer);
        }
    }
    kv::ui::closeWhole(this);
}

void frmcus_sales::cmdcancel_Click()
{
    // The caller is taken before the base handler runs, so telling it afterwards does not depend
    // on the state the list is left in.
    CustomerListCaller *c = customerCaller();
    LookupList::cmdcancel_Click();
    if (c)
        c->customerCancelled();
}

void showCustomerList(const QVariant &caller)
{
    // Left at a fortieth of the frame's width, top at a 99th of its width.
    const int width = kv::ui::frameWidth();
    // Whole-number division: a frame 1200 wide puts the list at left 30 and top 12.
    kv::ui::openLookup<frmcus_sales>(caller, kv::ui::Placement::at(width / 40, width / 99));
}
