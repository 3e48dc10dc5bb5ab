#include "cashbook/register.h"
#include "cashmemo/register.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/shell/register.h"
#include "customers/register.h"
#include "exchange/register.h"
#include "hoexchange/register.h"
#include "reports/register.h"
#include "payroll/register.h"
#include "returns/register.h"
#include "stock/register.h"
#include "till/register.h"
#include "wholesale/register.h"

#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/ui/screen.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kv::core::productName());
    QApplication::setApplicationVersion(kv::core::programVersionText());
    kv::ui::installScreenKit();
    kv::ui::setProgramTitle(kv::core::productName());

    // Every subsystem registers its screens and designs, in the order they build on each
    // other; windows open one another through these registrations.
    kv::shell::registerScreens();
    kv::till::registerScreens();
    kv::till::registerDesigns();
    kv::cashmemo::registerDesigns();
    kv::exchange::registerScreens();
    kv::exchange::registerDesigns();
    kv::cashbook::registerScreens();
    kv::cashbook::registerDesigns();
    kv::stock::registerScreens();
    kv::stock::registerDesigns();
    kv::hoexchange::registerScreens();
    kv::returns::registerScreens();
    kv::returns::registerDesigns();
    kv::payroll::registerScreens();
    kv::payroll::registerDesigns();
    kv::reports::registerScreens();
    kv::reports::registerDesigns();
    kv::wholesale::registerScreens();
    kv::wholesale::registerDesigns();
    kv::customers::registerScreens();
    kv::customers::registerDesigns();

    // The program runs while one of its windows is shown (the splash and the tool windows
    // included); it ends when the last one is gone, or where a start-up step ends it.
    kv::endWithLastWindow();

    // The login window is the first window; its load may hand over to the first-run set-up.
    kv::core::openScreen(QStringLiteral("frmLogin"));
    return app.exec();
}
