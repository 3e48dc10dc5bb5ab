#include "registry.h"

#include "core/headofficesender.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/db/database.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/ui/fontwarmup.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// For the start-up benchmark (KELVORA_STARTUP_PROBE set): says "login shown" on the standard
// output once the login window is shown, and ends the program there.
class StartupProbe : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && watched->objectName() == QLatin1String("frmLogin")) {
            std::fputs("login shown\n", stdout);
            std::fflush(stdout);
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // The font configuration is read while the window system connection opens.
    kv::ui::FontWarmUp fontWarmUp;
    // A failure that leaves a window's action is shown and the program goes on.
    kv::ui::NetApplication app(argc, argv);
    StartupProbe probe;
    if (qEnvironmentVariableIsSet("KELVORA_STARTUP_PROBE"))
        app.installEventFilter(&probe);
    // For the end-to-end roads (KELVORA_IDLE_IN_TRANSACTION_MS set): the server's bound on a
    // session of this program idle inside a transaction, shorter than the shop's 30 seconds.
    kv::db::setIdleInTransactionLimitMs(
        qEnvironmentVariableIntValue("KELVORA_IDLE_IN_TRANSACTION_MS"));
    QApplication::setApplicationName(kv::core::productName());
    QApplication::setApplicationVersion(kv::core::programVersionText());
    kv::ui::installScreenKit();
    kv::ui::setProgramTitle(kv::core::productName());

    kv::app::registerEverything();

    // The program runs while one of its windows is shown (the splash and the tool windows
    // included); it ends when the last one is gone, or where a start-up step ends it.
    kv::endWithLastWindow();

    // The login window is the first window; its load may hand over to the first-run set-up.
    // Its picture is drawn on a thread of its own, once the font configuration is read.
    kv::core::openScreen(QStringLiteral("frmLogin"));
    const int status = app.exec();
    // The head office's sender is stopped within its bound (a call under way given up; what it
    // had not sent stays kept in the shop database). One still inside a connection to a silent
    // head office is not waited for: the program ends without it.
    if (!kv::core::stopHeadOfficeSender()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
