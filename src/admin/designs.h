#pragma once

// The printed designs of the administration, made with what they print.

#include "designs/design.h"

#include <QDate>

#include <memory>

namespace kv::admin {

using DesignPtr = std::unique_ptr<kv::report::Report>;

// What each user scanned at the till between two dates (both included), user by user, each
// user after the first on a new page.
DesignPtr makeUserActivity(const QDate &start, const QDate &end);

} // namespace kv::admin
