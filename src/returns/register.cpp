// The returns' and transfers' screens and designs, registered by name at start-up.

#include "register.h"

#include "designs.h"
#include "frmbranch_change.h"
#include "frmfactoryreturn.h"

#include "core/screens.h"
#include "core/session.h"
#include "till/frmbarcodeentry.h"

#include "platform/ui/mdichild.h"

#include <QLineEdit>

namespace kv::returns {

namespace {

QDate parameterDate(const QString &text)
{
    return kv::designs::ShopReport::parameterDate(text);
}

} // namespace

void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmfactoryreturn"), [] { frmfactoryreturn::open(); });
    kv::core::registerScreen(QStringLiteral("frmbranch_change"), [] { frmbranch_change::openModal(); });
    kv::till::registerBarcodeTarget(QStringLiteral("Central Return Goods"),
                                    {[] {
                                         if (frmfactoryreturn *s = frmfactoryreturn::instance())
                                             kv::ui::showChild(s);
                                     },
                                     [](const QString &code) {
                                         if (frmfactoryreturn *s = frmfactoryreturn::instance()) {
                                             s->txtbarcode->setText(code);
                                             s->buttonbarok_Click();
                                         }
                                     }});
}

void registerDesigns()
{
    kv::designs::registerDesign(QStringLiteral("rptreturn_goods"), [] {
        return makeReturnGoods({gReportMode, parameterDate(gStartDate), parameterDate(gEndDate)});
    });
    kv::designs::registerDesign(QStringLiteral("rptbranch_change"), [] {
        return makeBranchChange(parameterDate(gStartDate), parameterDate(gEndDate));
    });
}

} // namespace kv::returns
