// The payroll screens and reports, registered by name at start-up.

#include "register.h"

#include "designs.h"

#include "frmemp_byhand.h"
#include "frmemp_cardattendance.h"
#include "frmemp_moneyentry.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"

namespace kv::payroll {

namespace {

QDate parameterDate(const QString &text)
{
    return kv::designs::ShopReport::parameterDate(text);
}

// The report centre's hand-over values: the two employee codes and the two dates.
StaffRange handedRange()
{
    return {gReportKeyFrom, gReportKeyTo, parameterDate(gStartDate), parameterDate(gEndDate)};
}

} // namespace

void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmemp_atten_barcode"), [] { frmemp_atten_barcode::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_leav_barcode"), [] { frmemp_leav_barcode::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_atten_manual"), [] { frmemp_atten_manual::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_leav_manual"), [] { frmemp_leav_manual::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_advance"), [] { frmemp_advance::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_panalty"), [] { frmemp_panalty::open(); });
}

void registerDesigns()
{
    using kv::designs::registerDesign;
    registerDesign(QStringLiteral("rptemp_attendance"), [] { return makeAttendance(handedRange()); });
    registerDesign(QStringLiteral("rptemp_absentlist"),
                   [] { return makeAbsentList(parameterDate(gStartDate)); });
    registerDesign(QStringLiteral("rptemp_commissiom"), [] { return makeCommission(handedRange()); });
    registerDesign(QStringLiteral("rptemp_panalty"), [] { return makePenalties(handedRange()); });
    registerDesign(QStringLiteral("rptemp_advance"), [] { return makeAdvances(handedRange()); });
    registerDesign(QStringLiteral("rptemployee_info"), [] {
        return makeEmployeeList(gReportKeyFrom, gReportKeyTo,
                                kv::core::shopProfileText(QStringLiteral("Sname")));
    });
}

} // namespace kv::payroll
