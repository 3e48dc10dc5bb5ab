// The customer accounts' designs, registered by name at start-up.

#include "register.h"

#include "customerreports.h"

#include "core/session.h"
#include "core/shopprofile.h"

namespace kv::customers {

namespace {

QDate parameterDate(const QString &text)
{
    return kv::cashmemo::ShopReport::parameterDate(text);
}

// The report centre's key range and period, the shop's VAT and the computer's settings.
CustomerPeriod handedOver()
{
    return {gReportKeyFrom, gReportKeyTo, parameterDate(gStartDate), parameterDate(gEndDate),
            gVatRate, QLocale::system()};
}

} // namespace

void registerDesigns()
{
    using kv::cashmemo::registerDesign;
    registerDesign(QStringLiteral("rptcus_return_goods"), [] { return makeCustomerReturns(handedOver()); });
    registerDesign(QStringLiteral("rptcus_out_standing"), [] { return makeCustomerOutstanding(handedOver()); });
    registerDesign(QStringLiteral("rptmoney_receive"), [] { return makeMoneyReceived(handedOver()); });
    registerDesign(QStringLiteral("rptcustomer_info"), [] { return makeCustomerList(gReportKeyFrom, gReportKeyTo); });
    registerDesign(QStringLiteral("rptdues_info"), [] { return makeCustomerDues(gVatRate); });
    registerDesign(QStringLiteral("rptwholesales"), [] {
        return makeWholesales({parameterDate(gStartDate), parameterDate(gEndDate),
                               kv::core::shopProfileText(QStringLiteral("Sname")), QLocale::system()});
    });
}

} // namespace kv::customers
