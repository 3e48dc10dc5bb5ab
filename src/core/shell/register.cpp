/*
 * Binds the shell's windows and a few actions to names, so that they can be asked for by name.
 * Screens are handed over as functions that take and return nothing; the actions look for their
 * window when they run and do nothing without one.
 */
#include "register.h"

#include "frmabout.h"
#include "frmadmintool.h"
#include "frmlogin.h"
#include "frmmoreinfo.h"
#include "frmsplash.h"
#include "havrel.h"

#include "core/screens.h"

#include "platform/ui/screen.h"

namespace kv::shell {

void registerScreens()
{
    using kv::core::registerAction;
    using kv::core::registerScreen;
    registerScreen(QStringLiteral("frmLogin"), std::function<void()>(&showLoginWindow));
    registerScreen(QStringLiteral("frmSplash"), std::function<void()>(&showSplash));
    registerScreen(QStringLiteral("frmadmintool"), std::function<void()>(&showAdminTool));
    registerScreen(QStringLiteral("frmabout"),
                   std::function<void()>([] { frmabout::showAbout(); }));
    registerScreen(QStringLiteral("frmmoreinfo"),
                   std::function<void()>([] { frmmoreinfo::showCredits(); }));

    // The main window is looked up at each call, not at registration, so registering may come
    // before the window exists.
    registerAction(QStringLiteral("havrel.showChallanButton"), [] {
        if (havrel *main = havrel_instance(false))
            main->showChallanButton();
    });
    registerAction(QStringLiteral("havrel.close"), [] {
        if (havrel *main = havrel_instance(false))
            main->close();
    });
    registerAction(QStringLiteral("frmabout.showAgain"), [] {
        if (frmabout *about = kv::ui::openedOne<frmabout>())
            about->showAgain();
    });
}

} // namespace kv::shell
