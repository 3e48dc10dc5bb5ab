#pragma once

// A closed window is deleted once the deferred deletions run: runs them and tells whether the
// window is gone.

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace kv::test {

template<class W> bool gone(const QPointer<W> &window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
}

} // namespace kv::test
