#include "datebox.h"

#include "platform/twips.h"

#include <QDateEdit>

namespace kv::ui {

QDateEdit *dateBox(QWidget *parent, const QString &name, const QRect &twips, Calendar calendar,
                   DateForm form)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    // A box without a form of its own shows the computer's short date.
    if (form == DateForm::DayMonthYear)
        box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    if (calendar == Calendar::PopUp)
        box->setCalendarPopup(true);
    return box;
}

} // namespace kv::ui
