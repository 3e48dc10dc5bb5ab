#include "activescreen.h"

#include "platform/ui/mdichild.h"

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

} // namespace kv::till
