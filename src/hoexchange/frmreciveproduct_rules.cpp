#include "frmreciveproduct_rules.h"

namespace kv::hoexchange {

namespace {

const QString kSeconds = QStringLiteral(" Seceond Remaining");
const QString kMinutes = QStringLiteral(" Munite Remaining");

} // namespace

std::optional<Pace> paceFor(double pieces)
{
    if (pieces <= 100)
        return Pace {QStringLiteral("10") + kSeconds, 10, 400, 4100};
    if (pieces < 2000)
        return Pace {QStringLiteral("55") + kSeconds, 2, 850, 4150};
    if (pieces <= 10000)
        return Pace {QStringLiteral("2") + kMinutes, 1, 1100, 4600};
    return std::nullopt;
}

kv::ui::Notice tooManyPiecesNotice()
{
    return {QStringLiteral("Cann't receive data.your selected file size exceed the maxium size limit."),
            QStringLiteral("Receive Error"), kv::ui::Icon::Critical, {}};
}

int leadingNumber(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    const int start = i;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        ++i;
    while (i < text.size() && text.at(i).isDigit())
        ++i;
    return text.mid(start, i - start).toInt();
}

ReceivePacer::ReceivePacer(const Pace &pace)
    : m_pace(pace)
    , m_countdown(pace.countdown)
{}

ReceivePacer::ProgressTick ReceivePacer::progressTick()
{
    if (m_progress >= 100)
        return ProgressTick::Close;
    m_progress += m_pace.progressStep;
    return m_progress > 8 && m_progress < 13 ? ProgressTick::StartImport : ProgressTick::Moved;
}

void ReceivePacer::countdownTick()
{
    // A two-character count of seconds; anything else is read as minutes.
    if (m_countdown.mid(2) == kSeconds) {
        m_countdown = QString::number(leadingNumber(m_countdown.left(2)) - 5) + kSeconds;
        m_progressInterval = m_pace.copyInterval;
        m_countdownInterval = m_pace.countdownInterval;
        return;
    }
    const int minutes = leadingNumber(m_countdown.left(1));
    if (minutes > 1) {
        const int shown = leadingNumber(m_countdown.left(2));
        if (m_minuteTicks == 6) {
            m_countdown = QString::number(shown - 1) + kMinutes;
        } else {
            m_countdown = QString::number(shown) + kMinutes;
            ++m_minuteTicks;
        }
        m_countdownInterval = 10000;
        m_progressInterval = 1500;
        return;
    }
    m_countdown = QStringLiteral("55") + kSeconds;
    m_progressInterval = 1000;
}

} // namespace kv::hoexchange
