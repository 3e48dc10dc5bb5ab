// The exchange's screens, actions and designs, registered by name at start-up.

#include "register.h"

#include "core/screens.h"

namespace kv::exchange {

void registerScreens()
{
}

void registerDesigns()
{
}

} // namespace kv::exchange
