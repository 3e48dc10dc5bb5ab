// The payroll screens, registered by name at start-up.

#include "register.h"

#include "frmemp_byhand.h"
#include "frmemp_cardattendance.h"
#include "frmemp_moneyentry.h"

#include "core/screens.h"

namespace kv::payroll {

void registerScreens()
{
    kv::core::registerScreen(QStringLiteral("frmemp_atten_barcode"), [] { frmemp_atten_barcode::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_leav_barcode"), [] { frmemp_leav_barcode::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_atten_manual"), [] { frmemp_atten_manual::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_leav_manual"), [] { frmemp_leav_manual::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_advance"), [] { frmemp_advance::open(); });
    kv::core::registerScreen(QStringLiteral("frmemp_panalty"), [] { frmemp_panalty::open(); });
}

void registerDesigns() {}

} // namespace kv::payroll
