/*
 * Blocks a test in a local event loop until the head-office sender reports idle or the time limit
 * runs out.
 */
#include "support/standins/headofficesent.h"

#include "core/headofficesender.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace kv::test {

bool headOfficeSent(int limitMs)
{
    kv::core::HeadOfficeSender &sender = kv::core::headOfficeSender();
    QDeadlineTimer until(limitMs);
    for (;;) {
        // A round asked for is handed over once the window's thread is free: now.
        QCoreApplication::sendPostedEvents(&sender, QEvent::MetaCall);
        if (sender.idle())
            return true;
        QEventLoop loop;
        QObject::connect(&sender, &kv::core::HeadOfficeSender::wentIdle, &loop, &QEventLoop::quit);
        QTimer::singleShot(std::max<qint64>(0, until.remainingTime()), &loop, &QEventLoop::quit);
        loop.exec();
        // A quit by the timer looks the same as one by wentIdle, so the state is asked again; if
        // idle, the next turn hands over posted calls first.
        if (!sender.idle())
            return false;
    }
}

} // namespace kv::test
