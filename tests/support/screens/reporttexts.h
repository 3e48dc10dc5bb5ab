#pragma once

// The texts a design printed, page after page (the display list, not pixels).

#include "platform/report/report.h"

#include <QStringList>

namespace kv::test {

inline QStringList renderedTexts(const kv::report::Report &design)
{
    QStringList out;
    for (const auto &page : design.renderedPages().pages)
        out += page.texts();
    return out;
}

} // namespace kv::test
