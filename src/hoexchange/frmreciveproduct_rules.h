#pragma once

// The receiving window's pace: a progress bar and a countdown caption driven by three timers,
// paced by the number of pieces in the packet.

#include "platform/ui/notice.h"

#include <QString>

#include <optional>

namespace kv::hoexchange {

struct Pace
{
    QString countdown;       // the countdown caption at load
    int progressStep = 0;    // added to the bar at each progress tick
    int copyInterval = 0;    // the progress timer's interval in the countdown's seconds mode
    int countdownInterval = 0;
};

// Up to 100 pieces: 10 seconds, steps of 10; up to 1999: 55 seconds, steps of 2; up to 10000:
// 2 minutes, steps of 1; more: nothing (the packet is refused).
std::optional<Pace> paceFor(double pieces);
kv::ui::Notice tooManyPiecesNotice();

struct ImportResult;
// What the clerk is told of the photos after an import: those that could not be written and
// why (the old photo kept), the employees whose photo could not be read and was left out, and
// the codes passed over because they cannot name a file; nothing when all went well.
std::optional<kv::ui::Notice> photosNotice(const ImportResult &result);

// The window's state between ticks.
class ReceivePacer
{
public:
    explicit ReceivePacer(const Pace &pace);

    enum class ProgressTick { Moved, StartImport, Close };
    // The progress timer: at 100 the window closes; otherwise the bar moves on, and when it
    // is then above 8 and below 13 the start timer is switched on.
    ProgressTick progressTick();
    // The countdown timer: counts the caption down and sets both timers' intervals.
    void countdownTick();
    // A second run of the import moves the bar to its end.
    void finish() { m_progress = 100; }

    int progress() const { return m_progress; }
    QString countdown() const { return m_countdown; }
    int progressInterval() const { return m_progressInterval; }
    int countdownInterval() const { return m_countdownInterval; }

private:
    Pace m_pace;
    int m_progress = 0;
    QString m_countdown;
    int m_minuteTicks = 0;
    int m_progressInterval = 1000;
    int m_countdownInterval = 4000;
};

// One countdown tick, shared by the receiving and the sending window: a seconds caption
// counts down by 5 and sets both intervals for seconds; a minutes caption above 1 stays for
// six ticks, then drops by one (10 s countdown, 1.5 s progress); the last minute turns into
// "55 Seceond Remaining" with the progress at `lastMinuteProgressInterval`.
void advanceCountdown(QString &caption, int &minuteTicks, int &progressInterval,
                      int &countdownInterval, int secondsProgressInterval,
                      int secondsCountdownInterval, int lastMinuteProgressInterval);

// The leading number of a text ("5 Munite" gives 5), 0 when it has none.
int leadingNumber(const QString &text);

} // namespace kv::hoexchange
