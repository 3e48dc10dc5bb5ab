#pragma once

// The main window's frame for the exchange windows' tests: an area on screen that the windows
// open in as the program's children, forgotten again when the test ends.

#include "platform/ui/mdichild.h"

#include <QMdiArea>
#include <QTest>

namespace kv::test {

class FrameArea
{
public:
    FrameArea()
    {
        m_area.resize(1000, 700);
        m_area.show();
        kv::ui::setFrameArea(&m_area);
    }
    ~FrameArea() { kv::ui::setFrameArea(nullptr); }
    // True once the area is on screen (its children can be grabbed then).
    bool exposed() { return QTest::qWaitForWindowExposed(&m_area); }

private:
    QMdiArea m_area;
};

} // namespace kv::test
