// The report centre and the sales designs, registered by name at start-up.

#include "register.h"

#include "designs.h"
#include "frmall_report.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"

namespace kv::reports {

namespace {

QDate parameterDate(const QString &text)
{
    return kv::designs::ShopReport::parameterDate(text);
}

} // namespace

void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmall_report"), kv::core::ScreenOpener(&showAllReport));
}

void registerDesigns()
{
    using kv::designs::registerDesign;
    registerDesign(QStringLiteral("rptdailysales"),
                   [] { return makeDailySales(parameterDate(gStartDate), parameterDate(gEndDate)); });
    registerDesign(QStringLiteral("rptcard_sale"), [] {
        const QVariant percent = kv::core::shopProfile(QStringLiteral("VatRate"));
        return makeCardSales({gReportKeyFrom, gReportKeyTo, parameterDate(gStartDate), parameterDate(gEndDate),
                              gVatRate, percent.toString() != QLatin1String("0"), percent.toDouble() > 0});
    });
    registerDesign(QStringLiteral("rptsales_vat"), [] {
        return makeSalesVat(parameterDate(gStartDate), parameterDate(gEndDate), gVatRate);
    });
    registerDesign(QStringLiteral("rptsales_vat_summary"), [] {
        return makeSalesVatSummary(parameterDate(gStartDate), parameterDate(gEndDate), gVatRate);
    });
    registerDesign(QStringLiteral("rptsaleaccount"), [] {
        return makeSalesAccount(parameterDate(gStartDate), parameterDate(gEndDate), gComputerName);
    });
}

} // namespace kv::reports
