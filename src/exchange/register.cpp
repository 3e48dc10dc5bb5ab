// The exchange's screens, actions and designs, registered by name at start-up.

#include "register.h"

#include "frmchange.h"
#include "frmchangeproduct.h"
#include "rptchange_goods.h"

#include "designs/design.h"
#include "core/screens.h"
#include "platform/ui/mdichild.h"
#include "till/discounttarget.h"
#include "till/frmbarcodeentry.h"

#include <QLineEdit>

namespace kv::exchange {

void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmchange"), [] { frmchange::open(); });

    // The exchange screen, its public procedures behind havrel's mChange, and the till
    // dialogs' way back to it (every caption but the till's own).
    kv::core::registerScreen(QStringLiteral("frmchangeproduct"), [] { frmchangeproduct::open(); });
    kv::core::registerAction(QStringLiteral("frmchangeproduct.Change_Product_delete"), [] {
        if (frmchangeproduct *s = frmchangeproduct::instance())
            s->Change_Product_delete();
    });
    kv::core::registerAction(QStringLiteral("frmchangeproduct.Shop_Return"), [] {
        if (frmchangeproduct *s = frmchangeproduct::instance())
            s->Shop_Return();
    });
    // The bill check and the sale screen close an open exchange screen through its guard.
    kv::core::registerAction(QStringLiteral("frmchangeproduct.close"), [] {
        if (frmchangeproduct *s = frmchangeproduct::instance())
            kv::ui::closeChild(s);
    });
    kv::till::registerBarcodeTarget(QString(),
                                    {[] {
                                         if (frmchangeproduct *s = frmchangeproduct::instance())
                                             s->setScreenVisible(true);
                                     },
                                     [](const QString &code) {
                                         if (frmchangeproduct *s = frmchangeproduct::instance()) {
                                             s->txtbarcode->setText(code);
                                             s->sbuttoadd_Click();
                                         }
                                     }});
    kv::till::registerDiscountTarget(
        QString(), []() -> kv::till::DiscountTarget * { return frmchangeproduct::instance(); });
}

void registerDesigns()
{
    kv::designs::registerDesign(rptchange_goods::designName(),
                                [](const kv::designs::DesignParameters &p) {
                                    return std::make_unique<rptchange_goods>(p);
                                });
}

} // namespace kv::exchange
