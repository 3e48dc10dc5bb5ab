#include "register.h"

#include "design.h"

namespace kv::cashmemo {

void registerDesigns()
{
    // Each cash memo design registers here under its name:
    // registerDesign(QStringLiteral("<design>"), [] { return std::make_unique<...>(); });
}

} // namespace kv::cashmemo
