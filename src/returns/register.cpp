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

// The lambdas run when a screen is opened by its name, not here, so registering builds no window.
void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmfactoryreturn"), [] { frmfactoryreturn::open(); });
    kv::core::registerScreen(QStringLiteral("frmbranch_change"), [] { frmbranch_change::openModal(); });
    // The barcode dialog gets two callbacks under this name: the first brings the return screen
    // forward, the second hands it a code.
    kv::till::registerBarcodeTarget(QStringLiteral("Central Return Goods"),
                                    {[] {
                                         // The screen is looked up afresh in each callback and a
                                         // null result does nothing, so no pointer to a closed
                                         // window is kept.
                                         if (frmfactoryreturn *s = frmfactoryreturn::instance())
                                             kv::ui::showChild(s);
                                     },
                                     [](const QString &code) {
                                         if (frmfactoryreturn *s = frmfactoryreturn::instance()) {
                                             // The code must be in the box before the button's
                                             // handler runs, as if it had been typed and
                                             // confirmed.
                                             s->txtbarcode->setText(code);
                                             s->buttonbarok_Click();
                                         }
                                     }});
}

void registerDesigns()
{
    using kv::designs::DesignParameters;
    kv::designs::registerDesign(QStringLiteral("rptreturn_goods"), [](const DesignParameters &p) {
        return makeReturnGoods({p.mode, p.start, p.end});
    });
    // This design takes the two dates alone; p.mode has no effect on it.
    kv::designs::registerDesign(QStringLiteral("rptbranch_change"),
                                [](const DesignParameters &p) { return makeBranchChange(p.start, p.end); });
}

} // namespace kv::returns
