#pragma once

// The sending window's pace: a progress bar and a countdown caption driven by its timers,
// paced by the length of the date range; the gathering starts once between 8 and 10, the
// dispatch waits for 54, the window closes at 99.

#include "platform/ui/notice.h"

#include <QString>

#include <optional>

namespace kv::hoexchange {

struct SendPace
{
    QString countdown;
    double barStep = 0;
    int copyInterval = 0;
    int countdownInterval = 0;
};

// Spans 1 to 10: 55 seconds, steps of 2.5; 0 and 11 to 32: 2 minutes, steps of 1.12; more:
// nothing (the send is refused).
std::optional<SendPace> sendPaceFor(int daySpan);
kv::ui::Notice spanTooLongNotice();

class SendPacer
{
public:
    explicit SendPacer(const SendPace &pace);

    enum class ProgressTick { Moved, StartGathering, Close };
    ProgressTick progressTick();
    void countdownTick();
    // The dispatch tick goes ahead from 54 on.
    bool dispatchDue() const { return m_bar >= 54; }

    double bar() const { return m_bar; }
    QString countdown() const { return m_countdown; }
    int progressInterval() const { return m_progressInterval; }
    int countdownInterval() const { return m_countdownInterval; }

private:
    SendPace m_pace;
    float m_bar = 0; // the bar keeps single precision
    QString m_countdown;
    int m_minuteTicks = 0;
    int m_progressInterval = 1000;
    int m_countdownInterval = 4000;
};

} // namespace kv::hoexchange
