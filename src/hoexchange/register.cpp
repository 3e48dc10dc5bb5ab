// The head-office exchange's command and windows, registered by name at start-up.

#include "register.h"

#include "frmSyncData.h"
#include "frmdate_interval.h"
#include "receivecommand.h"

#include "core/screens.h"

#include "platform/ui/screen.h"

namespace kv::hoexchange {

void registerScreens()
{
    kv::core::registerAction(QStringLiteral("havrel_mRecieveProduct_Click"), &havrel_mRecieveProduct_Click);
    kv::core::registerScreen(QStringLiteral("frmdate_interval"), std::function<void()>(&showDateInterval));
    kv::core::registerScreen(QStringLiteral("frmSyncData"), std::function<void()>(&showSyncData));
    // Finds the window when the action runs instead of capturing one here, because registration
    // happens at start-up, before the window need exist; with no frmSyncData open the pointer is
    // null and the action does nothing.
    kv::core::registerAction(QStringLiteral("frmSyncData.ShowFrame1"), [] {
        if (frmSyncData *w = kv::ui::openedOne<frmSyncData>())
            w->ShowFrame1();
    });
}

} // namespace kv::hoexchange
