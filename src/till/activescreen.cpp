#include "activescreen.h"

#include "core/shell/havrel.h"

#include "platform/twips.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kv::till {

QWidget *activeScreen()
{
    havrel *main = havrel_instance(false);
    if (main && main->mdiArea()->activeSubWindow())
        return main->mdiArea()->activeSubWindow()->widget();
    return QApplication::activeWindow();
}

QString activeScreenCaption()
{
    const QWidget *w = activeScreen();
    return w ? w->windowTitle() : QString();
}

void showOverMainWindow(QWidget *dialog, double leftFraction, double topFraction)
{
    havrel *main = havrel_instance(false);
    if (!main) {
        dialog->show();
        return;
    }
    dialog->setParent(main, dialog->windowFlags());
    dialog->move(main->frameGeometry().topLeft()
                 + QPoint(kv::px(int(main->Width() * leftFraction)),
                          kv::px(int(main->Height() * topFraction))));
    dialog->show();
}

} // namespace kv::till
