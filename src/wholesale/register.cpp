// The wholesale windows and designs, registered by name at start-up.

#include "register.h"

namespace kv::wholesale {

void registerScreens()
{
}

void registerDesigns()
{
}

} // namespace kv::wholesale
