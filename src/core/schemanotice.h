#pragma once

// While the shop database is made ready at start (its tables brought up to this version of
// the program, or another till seen doing it), a small window says so: the start holds the
// program's thread, so it is painted at once, without the event loop. It goes with the object.

#include "schema.h"

#include <QPointer>

class QLabel;

namespace kv::core {

class SchemaNotice
{
public:
    SchemaNotice();
    ~SchemaNotice();
    SchemaNotice(const SchemaNotice &) = delete;
    SchemaNotice &operator=(const SchemaNotice &) = delete;

    // The observer to hand to createShopSchema and upgradeShopSchema.
    SchemaProgressObserver observer();
    // The line shown now, or empty (tests).
    QString shown() const;

    static QString lineFor(const SchemaProgress &progress);

private:
    void show(const SchemaProgress &progress);
    QPointer<QLabel> m_window;
};

} // namespace kv::core
