// The head-office exchange's command and windows, registered by name at start-up.

#include "register.h"

#include "receivecommand.h"

#include "core/screens.h"

namespace kv::hoexchange {

void registerScreens()
{
    kv::core::registerAction(QStringLiteral("havrel_mRecieveProduct_Click"), &havrel_mRecieveProduct_Click);
}

} // namespace kv::hoexchange
