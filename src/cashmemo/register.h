#pragma once

namespace kv::cashmemo {

// Registers the shop's cash memo designs with the design registry (design.h).
void registerDesigns();

} // namespace kv::cashmemo
