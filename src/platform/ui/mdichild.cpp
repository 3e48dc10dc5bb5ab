#include "mdichild.h"

#include "platform/twips.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace kv::ui {

namespace {

QPointer<QMdiArea> g_frameArea;

} // namespace

void setFrameArea(QMdiArea *area)
{
    g_frameArea = area;
    // A child opens at its own size even while another one fills the frame.
    if (area)
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
}

QMdiArea *frameArea()
{
    return g_frameArea.data();
}

int frameWidth()
{
    return g_frameArea ? kv::twipsOf(g_frameArea->window()->frameGeometry().width()) : 0;
}

int frameHeight()
{
    return g_frameArea ? kv::twipsOf(g_frameArea->window()->frameGeometry().height()) : 0;
}

QWidget *formOf(QObject *o)
{
    while (o && !o->isWidgetType())
        o = o->parent();
    for (QWidget *p = static_cast<QWidget *>(o); p; p = p->parentWidget()) {
        if (qobject_cast<QMenu *>(p) && p->parentWidget())
            continue;
        if (p->isWindow() || qobject_cast<QMdiSubWindow *>(p->parentWidget()))
            return p;
    }
    return nullptr;
}

QMdiSubWindow *childOf(const QWidget *form)
{
    if (!g_frameArea || !form)
        return nullptr;
    for (QMdiSubWindow *sub : g_frameArea->subWindowList()) {
        if (sub->widget() == form)
            return sub;
    }
    return nullptr;
}

QMdiSubWindow *showChild(QWidget *form, Qt::WindowFlags flags)
{
    if (!g_frameArea) {
        if (form->isMinimized())
            form->showNormal();
        else
            form->show();
        form->raise();
        form->activateWindow();
        return nullptr;
    }
    QMdiSubWindow *sub = childOf(form);
    if (!sub) {
        sub = g_frameArea->addSubWindow(form, flags);
        // A child goes whole: when the window is gone its sub-window frame goes with it.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(form, &QObject::destroyed, sub, [sub] { sub->close(); });
        form->show();
    }
    if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    g_frameArea->setActiveSubWindow(sub);
    sub->raise();
    return sub;
}

void hideChild(QWidget *form)
{
    if (QMdiSubWindow *sub = childOf(form))
        sub->hide();
    else if (form)
        form->hide();
}

bool closeChild(QWidget *form)
{
    if (QMdiSubWindow *sub = childOf(form))
        return sub->close();
    return form ? form->close() : true;
}

} // namespace kv::ui
