// The administration windows, the tool's data reset and the scan log, registered by name.

#include "register.h"

#include "datareset.h"
#include "designs.h"
#include "windows.h"

#include "core/screens.h"
#include "core/session.h"

namespace kv::admin {

void registerScreens()
{
    using kv::core::registerScreen;
    registerScreen(QStringLiteral("frmuseracc"), std::function<void()>(&showUserAccounts));
    registerScreen(QStringLiteral("frmconfigure"), std::function<void()>(&showShopSettings));
    registerScreen(QStringLiteral("frmmail_setup"), std::function<void()>(&showMediaSetup));
    registerScreen(QStringLiteral("frmoption"), std::function<void()>(&showOptions));
    kv::core::registerAction(QStringLiteral("frmadmintool.mStockReset_Click"), &runDataReset);
    // The range dialog's "User Log" mode opens the scan log by this name.
    registerScreen(QStringLiteral("rptuser_activity"), std::function<void()>([] {
                       kv::designs::previewDesign(QStringLiteral("rptuser_activity"));
                   }));
}

void registerDesigns()
{
    kv::designs::registerDesign(QStringLiteral("rptuser_activity"),
                                [](const kv::designs::DesignParameters &p) {
                                    return makeUserActivity(p.start, p.end);
                                });
}

} // namespace kv::admin
