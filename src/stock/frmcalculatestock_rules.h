#pragma once

// The stock rebuild window's rules: who may rebuild, and the progress bar that paces the window
// (the rebuild itself is in stockrebuild.h).

#include "stockrebuild.h"

#include <QString>

namespace kv::stock {

// Only the master user rebuilds the stock.
inline bool mayRebuildStock(int userStatus)
{
    return userStatus == 2;
}

// The paced bar, one tick every 100 ms: up by one under "Loading . . ." until the rebuild
// says how far it has come, then with the rebuild's own share of its work (above 50 under
// "Please wait..."), never back and below 100 until the rebuild has ended; the next tick
// then fills it, the bar and its caption go and "Calculation Finish" shows. A rebuild that
// failed stops the bar where it is.
class ProgressPacer
{
public:
    void tick();
    // The rebuild has done this share of its work (percent).
    void workDone(int percent);
    void workEnded() { m_ended = true; }
    void fail() { m_failed = true; }

    int value() const { return m_value; }
    QString caption() const { return m_caption; }
    bool finished() const { return m_value >= 100 && !m_failed; }
    bool failed() const { return m_failed; }

private:
    void moveTo(int value);

    int m_value = 0;
    QString m_caption = QStringLiteral("Loading . . .");
    bool m_told = false; // the rebuild has told its share
    bool m_ended = false;
    bool m_failed = false;
};

} // namespace kv::stock
