#pragma once

// The booked condition sales of a date range, each with what its invoice still owes, and
// their sum after the last row; viewed on screen only.

#include "designs/design.h"

#include <QDate>

#include <memory>

namespace kv::wholesale {

std::unique_ptr<kv::report::Report> makeConditionSales(const QDate &start, const QDate &end);

} // namespace kv::wholesale
