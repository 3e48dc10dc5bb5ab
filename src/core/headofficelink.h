#pragma once

// The calls a save makes to the head office (HeadOfficeCall, with the date form they carry),
// and the head-office indicator of a screen: shown when a head-office address is known, green
// while the link answered. The till, the exchange, the cash book and the other screens that
// write business records keep one each; the windows paint it (kv::core::paintIndicator in
// headofficeindicator.h).
//
// The head office never holds a window: every ping, connection and call goes to the session's
// head-office sender (headofficesender.h), off the window's thread and within its time limits,
// and the window goes on at once. What the sender finds comes back to the window's thread and
// repaints the screen's indicator while the screen is there.

#include <QDate>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

class QLabel;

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

// Makes one head-office call (kv::core::callHeadOfficeProcedure over a connection); throws
// what the call throws.
using HeadOfficeCaller = std::function<void(const QString &, const QVariantList &)>;

// The calls of one save, in order, while the link holds: none when the indicator is red or the
// ping did not answer; a call that fails (refused, or not answered in time) skips the rest.
// Returns whether the indicator stays green. Nothing is queued or retried: the records reach
// the head office in the next exchange packet.
bool sendSaveCalls(const std::vector<HeadOfficeCall> &calls,
                   bool green,
                   bool answered,
                   const HeadOfficeCaller &call);

class HeadOfficeLink
{
public:
    // Not shown: no head-office address is known, and nothing goes.
    HeadOfficeLink() = default;

    // A screen's link as it loads: shown when a head-office address is known, in the colour of
    // the last ping, while the sender connects; its answer sets the colour and repaints
    // `indicator` (when given and still there).
    static HeadOfficeLink atLoad(QLabel *indicator = nullptr);
    // A link shown in a colour, connected to nothing (how an indicator looks).
    static HeadOfficeLink shownAs(bool green);

    bool shown() const;
    bool green() const;

    // Hands the procedure to the sender: it pings and, when the server answered and the
    // indicator is green, runs it. Best effort: a failed ping or call turns the indicator red
    // and reports nothing.
    void mirror(const QString &procedure, const QVariantList &arguments);
    // A save that makes several calls pings once, then runs its calls in order while the
    // indicator is green and that ping answered. A call that is skipped or fails turns the
    // indicator red, which skips the save's later calls too; nothing is queued or reported.
    void mirrorSave(const std::vector<HeadOfficeCall> &calls);
    // The same without a ping of its own: the calls go while the last ping answered.
    void mirrorOnLastPing(const std::vector<HeadOfficeCall> &calls);
    // Clearing a screen repaints the indicator from the last ping.
    void repaintFromLastPing();
    // The head office was found down by a call of another screen: red.
    void turnRed();

    // What the sender and the window share of one screen's link.
    struct State;

private:
    void hand(const std::vector<HeadOfficeCall> &calls, bool ping);

    std::shared_ptr<State> m_state;
};

// One call made while the last ping answered, without a ping of its own (a record of a window
// without an indicator). `done(sent)` runs on the window's thread once it was made, or skipped.
void mirrorOnLastPing(const HeadOfficeCall &call, std::function<void(bool sent)> done);

} // namespace kv::core
