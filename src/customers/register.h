#pragma once

namespace kv::customers {

// The customer reports' designs under their names (cashmemo/design.h).
void registerDesigns();

} // namespace kv::customers
