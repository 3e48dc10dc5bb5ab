// The till's screens and designs, registered by name for the main window and other screens.

#include "register.h"

#include "frmbarcodeentry.h"
#include "frmsaleproduct.h"
#include "register_dialogs.h"

#include "core/screens.h"

#include "platform/ui/screen.h"

#include <QLineEdit>

namespace kv::till {

void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmsaleproduct"), [] { frmsaleproduct::open(); });
    kv::core::registerScreen(QStringLiteral("frmbarcodeentry"), [] { frmbarcodeentry::open(); });
    kv::core::registerAction(QStringLiteral("frmsaleproduct.Select_Product_delete"), [] {
        if (frmsaleproduct *s = frmsaleproduct::instance())
            s->Select_Product_delete();
    });
    // The exchange screen closes the sale screen when it opens.
    kv::core::registerAction(QStringLiteral("frmsaleproduct.close"), [] {
        if (frmsaleproduct *s = frmsaleproduct::instance())
            kv::ui::closeWhole(s);
    });
    registerBarcodeTarget(QStringLiteral("Sale Goods"),
                          {[] { frmsaleproduct::open(); },
                           [](const QString &code) {
                               if (frmsaleproduct *s = frmsaleproduct::instance()) {
                                   s->txtbarcode->setText(code);
                                   s->sbuttoadd_Click();
                               }
                           }});
    registerDiscountTarget(saleScreenCaption(),
                           []() -> DiscountTarget * { return frmsaleproduct::instance(); });
    registerDialogs();
}

void registerDesigns()
{
    registerDiscountReport();
}

} // namespace kv::till
