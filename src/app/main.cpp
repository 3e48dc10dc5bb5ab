#include "cashbook/register.h"
#include "cashmemo/register.h"
#include "core/frmadmintool.h"
#include "core/frmlogin.h"
#include "core/frmsplash.h"
#include "core/session.h"

#include "till/register.h"

#include "platform/dialogs.h"
#include "platform/programend.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kv::core::productName());
    QApplication::setApplicationVersion(kv::core::programVersionText());
    kv::ui::setProgramTitle(kv::core::productName());

    kv::till::registerScreens();
    kv::till::registerDesigns();
    kv::cashmemo::registerDesigns();
    kv::cashbook::registerScreens();
    kv::cashbook::registerDesigns();

    // The administrative tool leads back to the login or on to the splash.
    kv::core::setShowLoginHook(&showLoginWindow);
    kv::core::setShowSplashHook(&showSplash);

    // The program runs while one of its windows is shown (the splash and the tool windows
    // included); it ends when the last one is gone, or where a start-up step ends it.
    kv::endWithLastWindow();

    // The login window is the first window; its load may hand over to the first-run set-up.
    showLoginWindow();
    return app.exec();
}
