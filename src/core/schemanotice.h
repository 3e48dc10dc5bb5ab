#pragma once

// While the shop database is made ready at start (its tables brought up to this version of
// the program, or another till seen doing it, or the head office's lists loaded into it, with a
// bar), a small window says so: the start holds the program's thread, so it is painted at
// once, without the event loop. It goes with the object.

#include "schema.h"

#include <QPointer>

class QFrame;
class QLabel;
class QProgressBar;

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
    // How far the bar stands, in thousandths; -1 while it is not shown (tests).
    int bar() const;

    static QString lineFor(const SchemaProgress &progress);

private:
    void show(const SchemaProgress &progress);
    QPointer<QFrame> m_window;
    QPointer<QLabel> m_line;
    QPointer<QProgressBar> m_bar;
};

} // namespace kv::core
