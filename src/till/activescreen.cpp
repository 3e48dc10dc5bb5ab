#include "activescreen.h"

#include "platform/twips.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kv::till {

QWidget *activeScreen()
{
    // With a frame a screen is one of its children: the main window itself is none.
    if (QMdiArea *frame = kv::ui::frameArea())
        return frame->activeSubWindow() ? frame->activeSubWindow()->widget() : nullptr;
    return QApplication::activeWindow();
}

QString activeScreenCaption()
{
    const QWidget *w = activeScreen();
    return w ? w->windowTitle() : QString();
}

void showOverMainWindow(QWidget *dialog, double leftFraction, double topFraction)
{
    kv::ui::fitCaptions(dialog);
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
