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

// The report centre's hand-over values: the two employee codes and the two dates.
StaffRange handedRange(const kv::designs::DesignParameters &p)
{
    // The values go in by position, the two codes first and the two dates after them, and the
    // reports read them back as from, to, start and end. Swapping the codes or the dates would
    // turn the BETWEEN conditions round, and they would then match nothing for a real range.
    return {p.keyFrom, p.keyTo, p.start, p.end};
}

} // namespace

// Pairs a window's name with a lambda that calls its open(). No window is opened here, as the
// lambda body runs when the registered entry is called.
void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmemp_atten_barcode"), [] { frmemp_atten_barcode::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_leav_barcode"), [] { frmemp_leav_barcode::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_atten_manual"), [] { frmemp_atten_manual::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_leav_manual"), [] { frmemp_leav_manual::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_advance"), [] { frmemp_advance::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_panalty"), [] { frmemp_panalty::open(); });
}

// The lambdas capture nothing and take the parameters when called, so a new report is built for
// the values handed over at that moment.
void registerDesigns()
{
    using kv::designs::DesignParameters;
    using kv::designs::registerDesign;
    registerDesign(QStringLiteral("rptemp_attendance"),
                   [](const DesignParameters &p) { return makeAttendance(handedRange(p)); });
    // The list is for one date, so the start date is passed on and the codes and the end date are
    // left out.
    registerDesign(QStringLiteral("rptemp_absentlist"),
                   [](const DesignParameters &p) { return makeAbsentList(p.start); });
    registerDesign(QStringLiteral("rptemp_commissiom"),
                   [](const DesignParameters &p) { return makeCommission(handedRange(p)); });
    registerDesign(QStringLiteral("rptemp_panalty"),
                   [](const DesignParameters &p) { return makePenalties(handedRange(p)); });
    registerDesign(QStringLiteral("rptemp_advance"),
                   [](const DesignParameters &p) { return makeAdvances(handedRange(p)); });
    // The shop's name is asked for inside the lambda, when the report is opened and not at
    // start-up. The dates play no part in this list.
    registerDesign(QStringLiteral("rptemployee_info"), [](const DesignParameters &p) {
        return makeEmployeeList(p.keyFrom, p.keyTo,
                                kv::core::shopProfileText(QStringLiteral("Sname")));
    });
}

} // namespace kv::payroll
