// The customer accounts' screens and designs, registered by name at start-up.

#include "register.h"

#include "designs.h"
#include "frmcreditor_info.h"
#include "frmcustomer_info.h"
#include "frmcustomer_list.h"
#include "frmmarket_list.h"
#include "frmmoney_receive.h"

#include "core/screens.h"
#include "core/session.h"

namespace kv::customers {

void registerScreens()
{
    // The look-ups and the customer entry take their caller as the argument
    // (Caller::argument); opened without one they write into nothing.
    kv::core::registerScreen(QStringLiteral("frmcustomer_info"),
                             kv::core::ScreenOpener(&showCustomerEntry));
    kv::core::registerScreen(QStringLiteral("frmmarket_list"),
                             kv::core::ScreenOpener(&showAreaList));
    kv::core::registerScreen(QStringLiteral("frmcustomer_list"),
                             kv::core::ScreenOpener(&showConditionCustomerList));
    kv::core::registerScreen(QStringLiteral("frmcreditor_info"),
                             std::function<void()>(&showSundryDebtors));
    kv::core::registerScreen(QStringLiteral("frmmoney_receive"),
                             std::function<void()>(&showMoneyReceive));
}

void registerDesigns()
{
    using kv::cashmemo::registerDesign;
    registerDesign(QStringLiteral("rptcredotor_information"),
                   [] { return makeDebtorsInformation(gReportKeyFrom); });
    registerDesign(QStringLiteral("rptcredtsale_information"), [] {
        return makeCreditSales({gReportKeyFrom,
                                kv::cashmemo::ShopReport::parameterDate(gStartDate),
                                kv::cashmemo::ShopReport::parameterDate(gEndDate)});
    });
}

} // namespace kv::customers
