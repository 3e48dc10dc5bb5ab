#pragma once

// What the rules have to say to the clerk: a refusal, a piece of news or a question, its title
// and icon, and the box that gets the focus afterwards (by its object name; empty keeps the
// focus where it is); words from outside it quotes cut are given whole as its details. Rules return a Notice without knowing any widget; the window shows it
// with `tell`, or asks it with `ask`.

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
    QString details; // shown in the box's Details part (empty: none)

    friend bool operator==(const Notice &, const Notice &) = default;
};

// A refusal that also says what becomes of the box that gets the focus: set to its trimmed
// text, emptied, or left as typed.
struct BoxRefusal
{
    enum class Box { Keep, Trim, Empty };
    Notice notice;
    Box box = Box::Keep;

    friend bool operator==(const BoxRefusal &, const BoxRefusal &) = default;
};

// Shows the notice through the dialog seam and gives the focus to its box of `form`.
void tell(QWidget *form, const Notice &notice);
// Asks the question with Yes and No through the dialog seam (its text, icon and title) and
// returns whether the answer was Yes. What follows No (the focus, a box reset) is the window's.
bool ask(const Notice &question);
// Trims or empties the refusal's box (a line box or a text box), then tells its notice.
void refuse(QWidget *form, const BoxRefusal &refusal);

} // namespace kv::ui
