// The head-office exchange's command and windows, registered by name at start-up.

#include "register.h"

#include "frmdate_interval.h"
#include "receivecommand.h"

#include "core/screens.h"

namespace kv::hoexchange {

void registerScreens()
{
    kv::core::registerAction(QStringLiteral("havrel_mRecieveProduct_Click"), &havrel_mRecieveProduct_Click);
    kv::core::registerScreen(QStringLiteral("frmdate_interval"), std::function<void()>(&showDateInterval));
}

} // namespace kv::hoexchange
