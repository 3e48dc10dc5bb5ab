#include "designs.h"

#include "core/session.h"

namespace kv::cashbook {

PrintPeriod PrintPeriod::fromPrintDialog()
{
    return {kv::designs::ShopReport::parameterDate(gStartDate),
            kv::designs::ShopReport::parameterDate(gEndDate),
            gReportKeyFrom,
            gReportKeyTo};
}

} // namespace kv::cashbook
