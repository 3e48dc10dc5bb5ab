/*
 * Holds the receiving window's rules apart from its widgets: the pace for a piece count, the state
 * of bar and countdown, and the messages. paceFor picks a Pace, ReceivePacer advances its numbers
 * tick by tick, and the window copies them to its bar, label and timers. The caption text is
 * itself the countdown's state: advanceCountdown reads number and unit back out of it, so the
 * wording and the parsing must change together.
 */
#include "frmreciveproduct_rules.h"

#include "goodsimport.h"

#include "platform/outsidewords.h"

namespace kv::hoexchange {

namespace {

const QString kSeconds = QStringLiteral(" Seceond Remaining");
const QString kMinutes = QStringLiteral(" Munite Remaining");

} // namespace

std::optional<Pace> paceFor(double pieces)
{
    if (pieces <= 100)
        return Pace {QStringLiteral("10") + kSeconds, 10, 400, 4100};
    // Strictly below, so 2000 pieces already take the two-minute pace.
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

// Skips spaces, then takes one sign and the digits after it. With no digits, or a number too large
// for int, toInt gives 0.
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
    // Step 10 meets this range once, at 10; step 2 twice, at 10 and 12; step 1 four times, from 9
    // to 12. The caller must therefore cope with repeated starts.
    return m_progress > 8 && m_progress < 13 ? ProgressTick::StartImport : ProgressTick::Moved;
}

void ReceivePacer::countdownTick()
{
    advanceCountdown(m_countdown, m_minuteTicks, m_progressInterval, m_countdownInterval,
                     m_pace.copyInterval, m_pace.countdownInterval, 1000);
}

void advanceCountdown(QString &caption, int &minuteTicks, int &progressInterval,
                      int &countdownInterval, int secondsProgressInterval,
                      int secondsCountdownInterval, int lastMinuteProgressInterval)
{
    // A two-character count of seconds; anything else is read as minutes.
    if (caption.mid(2) == kSeconds) {
        caption = QString::number(leadingNumber(caption.left(2)) - 5) + kSeconds;
        progressInterval = secondsProgressInterval;
        countdownInterval = secondsCountdownInterval;
        return;
    }
    const int minutes = leadingNumber(caption.left(1));
    if (minutes > 1) {
        const int shown = leadingNumber(caption.left(2));
        // From "2 Munite Remaining" six ticks keep the 2 while minuteTicks climbs to 6, the
        // seventh shows 1, and the eighth falls through to 55 seconds.
        if (minuteTicks == 6) {
            caption = QString::number(shown - 1) + kMinutes;
        } else {
            caption = QString::number(shown) + kMinutes;
            ++minuteTicks;
        }
        countdownInterval = 10000;
        progressInterval = 1500;
        return;
    }
    caption = QStringLiteral("55") + kSeconds;
    // countdownInterval keeps its value here; the next tick finds a seconds caption and sets it.
    progressInterval = lastMinuteProgressInterval;
}

std::optional<kv::ui::Notice> photosNotice(const ImportResult &result)
{
    // The employees as the packet names them, each at a readable length.
    const auto named = [](const QStringList &employees) {
        QStringList shown;
        for (const QString &e : employees)
            shown << kv::outsideWords(e, kv::kOutsideValueShown);
        return shown.join(QStringLiteral(", "));
    };
    QStringList lines;
    // Both values go in through one arg call, so a "%2" inside an employee's name is not replaced
    // in turn.
    if (!result.photoFailures.isEmpty())
        lines << QStringLiteral("The photos of %1 could not be written: %2. The photos stored "
                                "before are kept.")
                     .arg(named(result.photoFailures), result.photoFailureReason);
    if (!result.unreadablePhotos.isEmpty())
        lines << QStringLiteral("The photos of %1 could not be read and were left out.")
                     .arg(named(result.unreadablePhotos));
    if (!result.skippedPhotos.isEmpty())
        lines << QStringLiteral("The photos of %1 were left out: a photo file is named only by an "
                                "employee code of letters, digits, \"_\" and \"-\".")
                     .arg(named(result.skippedPhotos));
    if (lines.isEmpty())
        return std::nullopt;
    return kv::ui::Notice {lines.join(QLatin1Char('\n')), {}, kv::ui::Icon::Exclamation, {}};
}

} // namespace kv::hoexchange
