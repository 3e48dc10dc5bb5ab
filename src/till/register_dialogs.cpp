// The till's dialogs and the discount report, registered by name for the screens that open
// them and for the main window.

#include "register_dialogs.h"

#include "frmdiscount_card.h"
#include "frmdiscount_reference.h"
#include "frmprint.h"
#include "rptdiscount_detail.h"

#include "designs/design.h"
#include "core/screens.h"

namespace kv::till {

void registerDialogs()
{
    kv::core::registerScreen(QStringLiteral("frmdiscount_reference"),
                             [] { frmdiscount_reference::showOverActiveScreen(); });
    kv::core::registerScreen(QStringLiteral("frmdiscount_card"), [] { frmdiscount_card::showOverActiveScreen(); });
    // The memo designs reopen it on their tab when the bill is not on file.
    kv::core::registerScreen(QStringLiteral("frmprint"),
                             [](const QVariant &tab) { frmprint::open(tab); });
}

void registerDiscountReport()
{
    kv::designs::registerDesign(rptdiscount_detail::designName(),
                                [](const kv::designs::DesignParameters &p) {
                                    return std::make_unique<rptdiscount_detail>(p);
                                });
}

} // namespace kv::till
