#include "support/shops/cleanslate.h"

#include "core/runningcopy.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/zunik.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programend.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace kv::test {

void CleanSlate::clean()
{
    // qApp is a cast to QApplication: only looked at once the application is known to be one.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QList<QPointer<QWidget>> windows;
        for (QWidget *w : QApplication::topLevelWidgets())
            windows << w;
        for (const QPointer<QWidget> &w : windows)
            delete w.data(); // a parent deleted first takes its children with it
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    kv::core::stopAnnouncingCopy();
    kv::core::clearScreenRegistry();
    kv::core::setInternetProbe(nullptr);
    kv::core::resetSession();
    kv::clock::reset();
    kv::ui::setAnswerer(nullptr);
    kv::setProgramEndHandler({});
}

} // namespace kv::test
