#pragma once

// The date box a window types or picks a day in, placed in twips under its object name.

#include <QRect>
#include <QString>

class QDateEdit;
class QWidget;

namespace kv::ui {

// How a date box shows its day: "dd/MM/yyyy", or the computer's own short date (the till's,
// the exchange's, the first-run set-up's and the head-office date dialogs' boxes).
enum class DateForm { DayMonthYear, ComputerShort };

// Whether a calendar drops down from the box.
enum class Calendar { None, PopUp };

QDateEdit *dateBox(QWidget *parent, const QString &name, const QRect &twips,
                   Calendar calendar = Calendar::PopUp, DateForm form = DateForm::DayMonthYear);

} // namespace kv::ui
