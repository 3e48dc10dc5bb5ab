// The till's screens, dialogs and designs, registered by name for the main window and other
// screens.

#include "register.h"

#include "frmbarcodeentry.h"
#include "frmdiscount_card.h"
#include "frmdiscount_reference.h"
#include "frmprint.h"
#include "frmsaleproduct.h"
#include "rptdiscount_detail.h"

#include "designs/design.h"
#include "core/screens.h"

#include "platform/ui/screen.h"

#include <QLineEdit>

namespace kv::till {

void registerScreens()
{
    // Registering opens nothing: the name is tied to a function that calls open() when the name is
    // asked for, so this may run before a sale screen exists.
    kv::core::registerScreen(QStringLiteral("frmsaleproduct"), [] { frmsaleproduct::open(); });
    kv::core::registerScreen(QStringLiteral("frmbarcodeentry"), [] { frmbarcodeentry::open(); });
    // instance() is asked when the action runs, not when it is registered. While it returns null
    // the action does nothing, so a caller need not know whether the sale screen is open.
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
                               // The code goes into the barcode box first because
                               // sbuttoadd_Click() takes no argument; with no sale screen the code
                               // is dropped.
                               if (frmsaleproduct *s = frmsaleproduct::instance()) {
                                   s->txtbarcode->setText(code);
                                   s->sbuttoadd_Click();
                               }
                           }});
    // The target is passed as a function, so a lookup gets the current sale screen or null and no
    // pointer is kept here past its closing. The return type is written out to turn frmsaleproduct
    // * into DiscountTarget *.
    registerDiscountTarget(saleScreenCaption(),
                           []() -> DiscountTarget * { return frmsaleproduct::instance(); });
    registerDialogs();
}

void registerDialogs()
{
    kv::core::registerScreen(QStringLiteral("frmdiscount_reference"),
                             [] { frmdiscount_reference::showOverActiveScreen(); });
    kv::core::registerScreen(QStringLiteral("frmdiscount_card"), [] { frmdiscount_card::showOverActiveScreen(); });
    // The memo designs reopen it on their tab when the bill is not on file.
    kv::core::registerScreen(QStringLiteral("frmprint"),
                             [](const QVariant &tab) { frmprint::open(tab); });
}

void registerDesigns()
{
    // The factory makes a new report for each call and hands it over as a unique_ptr.
    kv::designs::registerDesign(rptdiscount_detail::designName(),
                                [](const kv::designs::DesignParameters &p) {
                                    return std::make_unique<rptdiscount_detail>(p);
                                });
}

} // namespace kv::till
