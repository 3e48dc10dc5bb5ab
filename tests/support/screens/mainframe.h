#pragma once

// The main window's frame as the program has it: a main window whose middle is the frame area
// the kit shows its windows in, shown at the screen's size; the frame is forgotten with it.

#include "platform/ui/mdichild.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QScreen>

namespace kv::test {

struct MainFrame
{
    QMainWindow window;
    QMdiArea *area = new QMdiArea;

    MainFrame()
    {
        window.setCentralWidget(area);
        kv::ui::setFrameArea(area);
        window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        window.show();
    }
    ~MainFrame() { kv::ui::setFrameArea(nullptr); }
};

} // namespace kv::test
