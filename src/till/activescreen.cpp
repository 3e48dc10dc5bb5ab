#include "activescreen.h"

#include "platform/twips.h"
#include "platform/ui/mdichild.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kv::till {

QWidget *activeScreen()
{
    QMdiArea *frame = kv::ui::frameArea();
    if (frame && frame->activeSubWindow())
        return frame->activeSubWindow()->widget();
    return QApplication::activeWindow();
}

QString activeScreenCaption()
{
    const QWidget *w = activeScreen();
    return w ? w->windowTitle() : QString();
}

void showOverMainWindow(QWidget *dialog, double leftFraction, double topFraction)
{
    QMdiArea *frame = kv::ui::frameArea();
    if (!frame) {
        dialog->show();
        return;
    }
    QWidget *main = frame->window();
    dialog->setParent(main, dialog->windowFlags());
    dialog->move(main->frameGeometry().topLeft()
                 + QPoint(kv::px(int(kv::ui::frameWidth() * leftFraction)),
                          kv::px(int(kv::ui::frameHeight() * topFraction))));
    dialog->show();
}

} // namespace kv::till
