// The report centre and the sales designs, registered by name at start-up.

#include "register.h"

#include "designs.h"
#include "frmall_report.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"

namespace kv::reports {

void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmall_report"), kv::core::ScreenOpener(&showAllReport));
}

// The design names must match those in the report centre's show table, which is how Show finds
// them. Globals such as gVatRate are read inside the lambdas, so each design gets the value
// current when it is made, not the one at registration.
void registerDesigns()
{
    using kv::designs::DesignParameters;
    using kv::designs::registerDesign;
    registerDesign(QStringLiteral("rptdailysales"),
                   [](const DesignParameters &p) { return makeDailySales(p.start, p.end); });
    registerDesign(QStringLiteral("rptcard_sale"), [](const DesignParameters &p) {
        const QVariant percent = kv::core::shopProfile(QStringLiteral("VatRate"));
        // The two flags can differ: a stored text of "0.00" is not "0", so the first is true while
        // the second is false. A rate of 15 sets both.
        return makeCardSales({p.keyFrom, p.keyTo, p.start, p.end, gVatRate,
                              percent.toString() != QLatin1String("0"), percent.toDouble() > 0});
    });
    registerDesign(QStringLiteral("rptsales_vat"), [](const DesignParameters &p) {
        return makeSalesVat(p.start, p.end, gVatRate);
    });
    registerDesign(QStringLiteral("rptsales_vat_summary"), [](const DesignParameters &p) {
        return makeSalesVatSummary(p.start, p.end, gVatRate);
    });
    registerDesign(QStringLiteral("rptsaleaccount"), [](const DesignParameters &p) {
        return makeSalesAccount(p.start, p.end, gComputerName);
    });
}

} // namespace kv::reports
