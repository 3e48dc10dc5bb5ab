#pragma once

// The calls a save makes to the head office (HeadOfficeCall, with the date form they carry),
// and the head-office indicator of a screen as a state: shown when a head-office address is
// known, green while the link answered. The till, the exchange and the cash book keep one
// each; the windows paint it (kv::core::paintIndicator in headofficeindicator.h).

#include <QDate>
#include <QString>
#include <QVariantList>

#include <vector>

namespace kv::core {

// A date as the head office receives it in a call: the computer's short date.
QString shortDateText(const QDate &date);

// One head-office procedure call of a save, its arguments in order.
struct HeadOfficeCall
{
    QString procedure;
    QVariantList arguments;

    friend bool operator==(const HeadOfficeCall &, const HeadOfficeCall &) = default;
};

struct HeadOfficeLink
{
    bool shown = false;
    bool green = false;

    // Connects when a head-office address is known; the state the screen paints at load.
    static HeadOfficeLink atLoad();
    // Pings, and when the server answered and the indicator is green, runs the procedure.
    // Best effort: a failed ping or call turns the indicator red and reports nothing.
    void mirror(const QString &procedure, const QVariantList &arguments);
    // A save that makes several calls pings once, then runs its calls in order while the
    // indicator is green and that ping answered. A call that is skipped or fails turns the
    // indicator red, which skips the save's later calls too; nothing is queued or reported.
    void mirrorSave(const std::vector<HeadOfficeCall> &calls);
    // The same without a ping of its own: the calls go while the last ping answered.
    void mirrorOnLastPing(const std::vector<HeadOfficeCall> &calls);
    // Clearing a screen repaints the indicator from the last ping.
    void repaintFromLastPing();

    friend bool operator==(const HeadOfficeLink &, const HeadOfficeLink &) = default;
};

} // namespace kv::core
