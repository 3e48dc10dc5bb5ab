#pragma once

// One running copy per shop: a copy with its main window open listens on a local socket
// named after the main window's caption, and later copies look for it.

#include <QString>

namespace kv::core {

// The local socket a copy with its main window open listens on, for this caption.
QString runningCopyName(const QString &caption);
// True when another copy of the program has its main window open under this caption.
bool isCopyRunning(const QString &caption);
// Tells later copies that this copy's main window is open under the caption (until
// stopAnnouncingCopy() or the end of the program).
bool announceRunningCopy(const QString &caption);
void stopAnnouncingCopy();

} // namespace kv::core
