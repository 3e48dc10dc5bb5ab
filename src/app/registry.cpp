/*
 * Runs the registration functions of the program's subsystems one after another, so that their
 * screens and printed designs are known by the time a window is opened. It keeps no state and
 * returns nothing: each call leaves its result with the subsystem or the registry it fills. The
 * shell comes first and customers last.
 */
#include "registry.h"

#include "admin/register.h"
#include "cashbook/register.h"
#include "cashmemo/register.h"
#include "core/shell/register.h"
#include "customers/register.h"
#include "exchange/register.h"
#include "hoexchange/register.h"
#include "payroll/register.h"
#include "reports/register.h"
#include "returns/register.h"
#include "stock/register.h"
#include "till/register.h"
#include "wholesale/register.h"

namespace kv::app {

void registerEverything()
{
    kv::shell::registerScreens();
    kv::till::registerScreens();
    kv::till::registerDesigns();
    // The cash memo contributes designs only, and hoexchange below contributes screens only, so
    // neither has a second call.
    kv::cashmemo::registerDesigns();
    kv::exchange::registerScreens();
    kv::exchange::registerDesigns();
    kv::cashbook::registerScreens();
    kv::cashbook::registerDesigns();
    kv::stock::registerScreens();
    kv::stock::registerDesigns();
    kv::hoexchange::registerScreens();
    kv::returns::registerScreens();
    kv::returns::registerDesigns();
    kv::payroll::registerScreens();
    kv::payroll::registerDesigns();
    kv::reports::registerScreens();
    kv::reports::registerDesigns();
    kv::wholesale::registerScreens();
    kv::wholesale::registerDesigns();
    kv::admin::registerScreens();
    kv::admin::registerDesigns();
    kv::customers::registerScreens();
    kv::customers::registerDesigns();
}

} // namespace kv::app
