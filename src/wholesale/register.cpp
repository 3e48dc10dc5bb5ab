// The wholesale windows and designs, registered by name at start-up.

#include "register.h"

#include "frmconditionsale.h"
#include "rptcondition_sale.h"

#include "cashmemo/design.h"
#include "core/screens.h"
#include "core/session.h"

namespace kv::wholesale {

void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmconditionsale"),
                             std::function<void()>(&showConditionSale));
}

void registerDesigns()
{
    kv::cashmemo::registerDesign(QStringLiteral("rptcondition_sale"), [] {
        return makeConditionSales(kv::cashmemo::ShopReport::parameterDate(gStartDate),
                                  kv::cashmemo::ShopReport::parameterDate(gEndDate));
    });
}

} // namespace kv::wholesale
