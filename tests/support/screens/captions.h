#pragma once

// The captions of a window that are cut in their boxes (labels, buttons, check boxes, option
// buttons, group titles, grid headers), each as "name: text", for a screen test's message.

#include "platform/ui/screen.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStringList>

namespace kv::test {

inline QStringList cutCaptions(const QWidget *window)
{
    QStringList cut;
    for (const QWidget *w : window->findChildren<const QWidget *>()) {
        QString text;
        if (auto *l = qobject_cast<const QLabel *>(w))
            text = l->text();
        else if (auto *b = qobject_cast<const QAbstractButton *>(w))
            text = b->text();
        else if (auto *g = qobject_cast<const QGroupBox *>(w))
            text = g->title();
        else if (auto *h = qobject_cast<const QHeaderView *>(w)) {
            for (int i = 0; h->model() && i < h->count(); ++i)
                text += h->model()->headerData(i, h->orientation()).toString() + QLatin1Char('|');
        } else
            continue;
        if (!kv::ui::captionFits(w))
            cut << w->objectName() + QStringLiteral(": ") + text;
    }
    return cut;
}

} // namespace kv::test
