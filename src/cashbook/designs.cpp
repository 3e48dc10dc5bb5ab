/*
 * Turns the general design parameters into the cash book's period for its reports.
 */
#include "designs.h"

namespace kv::cashbook {

PrintPeriod PrintPeriod::of(const kv::designs::DesignParameters &parameters)
{
    return {parameters.start, parameters.end, parameters.keyFrom, parameters.keyTo};
}

} // namespace kv::cashbook
