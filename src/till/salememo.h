#pragma once

// Printing the cash memo of a stored sale at once, without a dialog.

#include <QString>

namespace kv::till {

// The small memo printed while the shop's own design is not at hand.
inline const QString kInterimMemo = QStringLiteral("rcashmemo_interim");

// Registers the interim memo design.
void registerMemoDesigns();

// Prints the design of that name for the bill in gNextBillNo, or the interim memo when no
// design of that name is registered. Returns whether it printed.
bool printSaleMemo(const QString &design);

} // namespace kv::till
