#pragma once

// What the cash-book screen tests share: the screen kit with the cash-book windows and designs
// registered, and the main window whose frame the windows open in.

#include "cashbook/register.h"

#include "platform/ui/mdichild.h"
#include "platform/ui/screen.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kv::test::cashbook {

// For initTestCase(): the windows open by name as the program opens them.
inline void setUpScreens()
{
    kv::ui::installScreenKit();
    kv::cashbook::registerDesigns();
    kv::cashbook::registerScreens();
}

// The main window as the shop sees it: a screen-sized window whose middle is the frame the
// cash-book windows open in.
class Frame
{
public:
    Frame()
    {
        m_main.setCentralWidget(m_area);
        m_main.resize(1024, 768);
        kv::ui::setFrameArea(m_area);
        m_main.show();
    }
    ~Frame() { kv::ui::setFrameArea(nullptr); }

    QMdiArea *area() const { return m_area; }
    // The sub-window holding the open window of that name, or nullptr.
    QMdiSubWindow *child(const QString &name) const
    {
        for (QMdiSubWindow *sub : m_area->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == name)
                return sub;
        return nullptr;
    }
    QList<QMdiSubWindow *> emptyChildren() const
    {
        QList<QMdiSubWindow *> empty;
        for (QMdiSubWindow *sub : m_area->subWindowList())
            if (!sub->widget())
                empty << sub;
        return empty;
    }

private:
    QMainWindow m_main;
    QMdiArea *m_area = new QMdiArea;
};

} // namespace kv::test::cashbook
