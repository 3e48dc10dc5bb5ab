#pragma once

// Registers every subsystem's windows, dialogs and designs before the first window opens.

namespace kv::app {

// Every subsystem registers its screens and designs, in the order they build on each other;
// windows open one another through these registrations. The program and the test that opens
// every screen share this one list.
void registerEverything();

} // namespace kv::app
