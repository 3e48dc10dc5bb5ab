// The customer accounts' screens and designs, registered by name at start-up.

#include "register.h"

#include "customerreports.h"
#include "designs.h"
#include "frmCustomer_Return.h"
#include "frmcreditor_info.h"
#include "frmcustomer_info.h"
#include "frmcustomer_list.h"
#include "frmmarket_list.h"
#include "frmmoney_receive.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"

namespace kv::customers {

namespace {

// The report centre's key range and period, the shop's VAT and the computer's settings.
CustomerPeriod handedOver(const kv::designs::DesignParameters &p)
{
    // The values are matched to the fields by position, so their order must follow CustomerPeriod.
    // The VAT rate is read at each call, so a report made after a change of rate gets the new one.
    return {p.keyFrom, p.keyTo, p.start, p.end, gVatRate, QLocale::system()};
}

} // namespace

// Only ties names to functions; no window is built until a screen is opened by its name.
void registerScreens()
{
    // The look-ups and the customer entry take their caller as the argument
    // (kv::wholesale::callerArgument); opened without one they answer nobody.
    kv::core::registerScreen(QStringLiteral("frmcustomer_info"),
                             kv::core::ScreenOpener(&showCustomerEntry));
    kv::core::registerScreen(QStringLiteral("frmmarket_list"),
                             kv::core::ScreenOpener(&showAreaList));
    kv::core::registerScreen(QStringLiteral("frmcustomer_list"),
                             kv::core::ScreenOpener(&showConditionCustomerList));
    // From here on the screens take no caller: the std::function<void()> wrapper selects that form
    // of registration, where ScreenOpener above selects the one with an argument.
    kv::core::registerScreen(QStringLiteral("frmcreditor_info"),
                             std::function<void()>(&showSundryDebtors));
    kv::core::registerScreen(QStringLiteral("frmmoney_receive"),
                             std::function<void()>(&showMoneyReceive));
    kv::core::registerScreen(QStringLiteral("frmCustomer_Return"),
                             std::function<void()>(&showCustomerReturn));
}

// Each design is registered as a function that builds it from the parameters given at that time.
// The names are lookup keys, so their spelling has to stay exactly as it is, odd or not.
void registerDesigns()
{
    using kv::designs::DesignParameters;
    using kv::designs::registerDesign;
    // Uses only the start of the key range: the report is for one key.
    registerDesign(QStringLiteral("rptcredotor_information"),
                   [](const DesignParameters &p) { return makeDebtorsInformation(p.keyFrom); });
    // One key again, here with a period.
    registerDesign(QStringLiteral("rptcredtsale_information"), [](const DesignParameters &p) {
        return makeCreditSales({p.keyFrom, p.start, p.end});
    });
    registerDesign(QStringLiteral("rptcus_return_goods"),
                   [](const DesignParameters &p) { return makeCustomerReturns(handedOver(p)); });
    registerDesign(QStringLiteral("rptcus_out_standing"),
                   [](const DesignParameters &p) { return makeCustomerOutstanding(handedOver(p)); });
    registerDesign(QStringLiteral("rptmoney_receive"),
                   [](const DesignParameters &p) { return makeMoneyReceived(handedOver(p)); });
    // A key range without a period.
    registerDesign(QStringLiteral("rptcustomer_info"),
                   [](const DesignParameters &p) { return makeCustomerList(p.keyFrom, p.keyTo); });
    // Takes no parameters; the VAT rate is still read when the design is built, not at
    // registration.
    registerDesign(QStringLiteral("rptdues_info"), [] { return makeCustomerDues(gVatRate); });
    // Covers a period without keys; the shop's name is fetched from the profile each time the
    // design is built.
    registerDesign(QStringLiteral("rptwholesales"), [](const DesignParameters &p) {
        return makeWholesales({p.start, p.end, kv::core::shopProfileText(QStringLiteral("Sname")),
                               QLocale::system()});
    });
}

} // namespace kv::customers
