#include "frmcalculatestock_rules.h"

#include <algorithm>

namespace kv::stock {

void ProgressPacer::tick()
{
    if (m_failed)
        return;
    // Time moves the bar only until the rebuild tells its share, and fills it at the end.
    if (m_ended)
        moveTo(100);
    else if (!m_told)
        moveTo(m_value + 1);
}

void ProgressPacer::workDone(int percent)
{
    if (m_failed)
        return;
    m_told = true;
    moveTo(std::max(m_value, percent));
}

void ProgressPacer::moveTo(int value)
{
    // Full only once the rebuild has ended: "Calculation Finish" never shows before.
    value = std::min(value, m_ended ? 100 : 99);
    if (value <= m_value)
        return;
    m_value = value;
    if (m_value > 50)
        m_caption = QStringLiteral("Please wait...");
}

} // namespace kv::stock
