/*
 * Carries a screen's head-office calls to the sender and brings the outcome back to its indicator.
 * Copies of a link share one State, so work handed over keeps it alive after the screen has gone.
 * Each hand-over has two parts: the first pings or calls on the sender's line, the second reports
 * back and repaints. Once a failed call has made the state red, the same screen's later saves skip
 * their calls until the colour is set anew.
 */
#include "headofficelink.h"

#include "headoffice.h"
#include "headofficeindicator.h"
#include "headofficesender.h"
#include "session.h"

#include "platform/db/database.h"

#include <QLabel>
#include <QLocale>
#include <QPointer>

#include <atomic>

namespace kv::core {

// The sender sets the colour on its thread, in the order the screen handed its work over; the
// window's thread reads it and paints it when the sender's report comes.
struct HeadOfficeLink::State
{
    State(bool green, QLabel *indicator)
        : green(green)
        , indicator(indicator)
    {
    }
    std::atomic<bool> green;
    QPointer<QLabel> indicator; // read on the window's thread only
};

namespace {

// The screen's indicator, while it is there, in the link's colour now.
void repaint(const std::shared_ptr<HeadOfficeLink::State> &state, const HeadOfficeLink &link)
{
    // The QPointer turns null when the label is destroyed, so a late report finds nothing to
    // paint.
    if (state->indicator)
        paintIndicator(state->indicator, link);
}

} // namespace

QString shortDateText(const QDate &date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

// With three calls of which the second throws, the first has gone, the third is not tried and the
// result is false. It never turns a red link green.
bool sendSaveCalls(const std::vector<HeadOfficeCall> &calls,
                   bool green,
                   bool answered,
                   const HeadOfficeCaller &call)
{
    for (const HeadOfficeCall &c : calls) {
        if (!green || !answered)
            return false;
        try {
            call(c.procedure, c.arguments);
        } catch (const std::exception &) {
            // The record reaches the head office in the next exchange packet.
            return false;
        }
    }
    // An empty list gives the colour back unchanged, even when the ping did not answer.
    return green;
}

HeadOfficeLink HeadOfficeLink::atLoad(QLabel *indicator)
{
    HeadOfficeLink link;
    if (gHeadOfficeServer.isEmpty())
        return link;
    link.m_state = std::make_shared<State>(gHeadOfficeOnline, indicator);
    // The pointer refers to green alone but shares ownership of the whole State, so the colour can
    // still be set after the screen's link is gone.
    connectHeadOffice(std::shared_ptr<std::atomic<bool>>(link.m_state, &link.m_state->green),
                      [link](bool) { repaint(link.m_state, link); });
    return link;
}

HeadOfficeLink HeadOfficeLink::shownAs(bool green)
{
    HeadOfficeLink link;
    link.m_state = std::make_shared<State>(green, nullptr);
    return link;
}

bool HeadOfficeLink::shown() const
{
    return m_state != nullptr;
}

bool HeadOfficeLink::green() const
{
    // A link that is not shown counts as not green.
    return m_state && m_state->green;
}

void HeadOfficeLink::mirror(const QString &procedure, const QVariantList &arguments)
{
    mirrorSave({{procedure, arguments}});
}

void HeadOfficeLink::mirrorSave(const std::vector<HeadOfficeCall> &calls)
{
    hand(calls, true);
}

void HeadOfficeLink::mirrorOnLastPing(const std::vector<HeadOfficeCall> &calls)
{
    hand(calls, false);
}

void HeadOfficeLink::hand(const std::vector<HeadOfficeCall> &calls, bool ping)
{
    if (!m_state)
        return;
    const HeadOfficeTarget target = headOfficeTarget();
    const bool lastPing = gHeadOfficeOnline;
    // Shared by the two functions below: the work writes it, the report reads it. It starts at the
    // last ping, so until the work sets it, it holds the value already known.
    auto answered = std::make_shared<bool>(lastPing);
    headOfficeSender().hand(
        [state = m_state, calls, target, ping, lastPing, answered](SenderLine &line) {
            *answered = ping ? line.ping(target) : line.lastPing(lastPing);
            state->green = sendSaveCalls(
                calls,
                state->green,
                *answered,
                [&](const QString &procedure, const QVariantList &arguments) {
                    // Asked for inside the caller, so a red link or an unanswered ping never gets
                    // as far as a connection.
                    const kv::db::Database *office = line.office(target);
                    if (!office)
                        throw kv::db::DbError(QStringLiteral("The head office cannot be reached."),
                                              kv::db::Failure::ConnectionLost);
                    callHeadOfficeProcedure(*office, procedure, arguments);
                });
        },
        [link = *this, ping, answered] {
            // Only work that pinged for itself may change the session's flag; mirrorOnLastPing
            // just relied on it.
            if (ping)
                gHeadOfficeOnline = *answered;
            repaint(link.m_state, link);
        });
}

void HeadOfficeLink::repaintFromLastPing()
{
    if (!m_state)
        return;
    // In the order of the screen's work: the last ping is that of a save handed over before.
    const bool lastPing = gHeadOfficeOnline;
    // Unlike a save, this can make a red link green again, as it takes the last ping whatever the
    // colour was.
    headOfficeSender().hand(
        [state = m_state, lastPing](SenderLine &line) { state->green = line.lastPing(lastPing); },
        [link = *this] { repaint(link.m_state, link); });
}

void HeadOfficeLink::turnRed()
{
    // Changes the state only: the label keeps its colour until the next repaint.
    if (m_state)
        m_state->green = false;
}

void mirrorOnLastPing(const HeadOfficeCall &call, std::function<void(bool sent)> done)
{
    const HeadOfficeTarget target = headOfficeTarget();
    const bool lastPing = gHeadOfficeOnline;
    auto sent = std::make_shared<bool>(false);
    headOfficeSender().hand(
        [call, target, lastPing, sent](SenderLine &line) {
            if (!line.lastPing(lastPing))
                return;
            if (const kv::db::Database *office = line.office(target)) {
                // If this throws, sent stays false.
                callHeadOfficeProcedure(*office, call.procedure, call.arguments);
                *sent = true;
            }
        },
        [sent, done = std::move(done)] {
            if (done)
                done(*sent);
        });
}

} // namespace kv::core
