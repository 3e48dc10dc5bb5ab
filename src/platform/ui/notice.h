#pragma once

// What the rules have to say to the clerk: a refusal or a piece of news, its title and icon,
// and the box that gets the focus afterwards (by its object name; empty keeps the focus where
// it is). Rules return a Notice without knowing any widget; the window shows it with `tell`.

#include "platform/dialogs.h"

#include <QString>

class QWidget;

namespace kv::ui {

struct Notice
{
    QString text;
    QString title; // empty: the program's title
    Icon icon = Icon::None;
    QString focus;

    friend bool operator==(const Notice &, const Notice &) = default;
};

// Shows the notice through the dialog seam and gives the focus to its box of `form`.
void tell(QWidget *form, const Notice &notice);

} // namespace kv::ui
