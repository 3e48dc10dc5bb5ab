// The exchange's screens, actions and designs, registered by name at start-up.

#include "register.h"

#include "frmchange.h"
#include "rptchange_goods.h"

#include "cashmemo/design.h"
#include "core/screens.h"

namespace kv::exchange {

void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmchange"), [] { frmchange::open(); });
}

void registerDesigns()
{
    kv::cashmemo::registerDesign(rptchange_goods::designName(),
                                 [] { return std::make_unique<rptchange_goods>(); });
}

} // namespace kv::exchange
