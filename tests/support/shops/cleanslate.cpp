#include "support/shops/cleanslate.h"

#include "core/opendatabase.h"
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
        // Only windows without a parent: a window with one (a dialog over its window, the
        // list of an open drop-down box) goes with its parent, which may still use it while it
        // is torn down (a box hides its open list then).
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!w->parentWidget())
                windows << w;
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    kv::core::stopAnnouncingCopy();
    kv::core::clearScreenRegistry();
    kv::core::setInternetProbe(nullptr);
    kv::core::resetSession();
    kv::core::forgetDeliveredListsLooked();
    kv::clock::reset();
    kv::ui::setAnswerer(nullptr);
    kv::setProgramEndHandler({});
}

} // namespace kv::test
