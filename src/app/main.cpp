#include "registry.h"

#include "core/screens.h"
#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A failure that leaves a window's action is shown and the program goes on.
    kv::ui::NetApplication app(argc, argv);
    QApplication::setApplicationName(kv::core::productName());
    QApplication::setApplicationVersion(kv::core::programVersionText());
    kv::ui::installScreenKit();
    kv::ui::setProgramTitle(kv::core::productName());

    kv::app::registerEverything();

    // The program runs while one of its windows is shown (the splash and the tool windows
    // included); it ends when the last one is gone, or where a start-up step ends it.
    kv::endWithLastWindow();

    // The login window is the first window; its load may hand over to the first-run set-up.
    kv::core::openScreen(QStringLiteral("frmLogin"));
    return app.exec();
}
