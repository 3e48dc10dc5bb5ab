/*
 * Picks a send's pace from its span of days and turns timer ticks into bar positions and stages.
 */
#include "frmsendinformation_rules.h"

#include "frmreciveproduct_rules.h"

namespace kv::hoexchange {

std::optional<SendPace> sendPaceFor(int daySpan)
{
    if (daySpan >= 1 && daySpan <= 10)
        return SendPace {QStringLiteral("55 Seceond Remaining"), 2.5, 850, 4150};
    // Spans 1 to 10 have returned above, so this takes 0 and 11 to 32. A negative span is refused
    // like one of 33.
    if (daySpan >= 0 && daySpan <= 32)
        return SendPace {QStringLiteral("2 Munite Remaining"), 1.12, 1100, 4600};
    return std::nullopt;
}

kv::ui::Notice spanTooLongNotice()
{
    return {QStringLiteral("Cann't send file.your selected date difference exceed the maxium date range."),
            QStringLiteral("Send Error"), kv::ui::Icon::Critical, {}};
}

SendPacer::SendPacer(const SendPace &pace)
    : m_pace(pace)
    , m_countdown(pace.countdown)
{}

SendPacer::ProgressTick SendPacer::progressTick()
{
    if (m_bar >= 99)
        return ProgressTick::Close;
    m_bar = float(m_bar + m_pace.barStep);
    // Each pace lands in this window once: 2.5 at 10, 1.12 at 8.96. A new step must too.
    return m_bar >= 8 && m_bar <= 10 ? ProgressTick::StartGathering : ProgressTick::Moved;
}

void SendPacer::countdownTick()
{
    advanceCountdown(m_countdown, m_minuteTicks, m_progressInterval, m_countdownInterval,
                     m_pace.copyInterval, m_pace.countdownInterval, 1050);
}

} // namespace kv::hoexchange
