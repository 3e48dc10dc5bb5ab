#pragma once

// The head-office indicator of a screen as a state: shown when a head-office address is
// known, green while the link answered. The till, the exchange and the cash book keep one
// each; the windows paint it (kv::core::paintIndicator in shell/headofficeindicator.h).

#include <QString>
#include <QVariantList>

namespace kv::core {

struct HeadOfficeLink
{
    bool shown = false;
    bool green = false;

    // Connects when a head-office address is known; the state the screen paints at load.
    static HeadOfficeLink atLoad();
    // Pings, and when the server answered and the indicator is green, runs the procedure.
    // Best effort: a failed ping or call turns the indicator red and reports nothing.
    void mirror(const QString &procedure, const QVariantList &arguments);
    // Clearing a screen repaints the indicator from the last ping.
    void repaintFromLastPing();

    friend bool operator==(const HeadOfficeLink &, const HeadOfficeLink &) = default;
};

} // namespace kv::core
