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

QDate parameterDate(const QString &text)
{
    return kv::designs::ShopReport::parameterDate(text);
}

// The report centre's key range and period, the shop's VAT and the computer's settings.
CustomerPeriod handedOver()
{
    return {gReportKeyFrom,
            gReportKeyTo,
            parameterDate(gStartDate),
            parameterDate(gEndDate),
            gVatRate,
            QLocale::system()};
}

} // namespace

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
    kv::core::registerScreen(QStringLiteral("frmcreditor_info"),
                             std::function<void()>(&showSundryDebtors));
    kv::core::registerScreen(QStringLiteral("frmmoney_receive"),
                             std::function<void()>(&showMoneyReceive));
    kv::core::registerScreen(QStringLiteral("frmCustomer_Return"),
                             std::function<void()>(&showCustomerReturn));
}

void registerDesigns()
{
    using kv::designs::registerDesign;
    registerDesign(QStringLiteral("rptcredotor_information"),
                   [] { return makeDebtorsInformation(gReportKeyFrom); });
    registerDesign(QStringLiteral("rptcredtsale_information"), [] {
        return makeCreditSales(
            {gReportKeyFrom, parameterDate(gStartDate), parameterDate(gEndDate)});
    });
    registerDesign(QStringLiteral("rptcus_return_goods"),
                   [] { return makeCustomerReturns(handedOver()); });
    registerDesign(QStringLiteral("rptcus_out_standing"),
                   [] { return makeCustomerOutstanding(handedOver()); });
    registerDesign(QStringLiteral("rptmoney_receive"),
                   [] { return makeMoneyReceived(handedOver()); });
    registerDesign(QStringLiteral("rptcustomer_info"),
                   [] { return makeCustomerList(gReportKeyFrom, gReportKeyTo); });
    registerDesign(QStringLiteral("rptdues_info"), [] { return makeCustomerDues(gVatRate); });
    registerDesign(QStringLiteral("rptwholesales"), [] {
        return makeWholesales({parameterDate(gStartDate),
                               parameterDate(gEndDate),
                               kv::core::shopProfileText(QStringLiteral("Sname")),
                               QLocale::system()});
    });
}

} // namespace kv::customers
