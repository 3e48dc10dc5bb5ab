#include "notice.h"

#include <QLineEdit>
#include <QWidget>

namespace kv::ui {

void tell(QWidget *form, const Notice &notice)
{
    msgBox(notice.text, notice.icon, Buttons::Ok, notice.title);
    if (!form || notice.focus.isEmpty())
        return;
    QWidget *box = form->objectName() == notice.focus ? form
                                                        : form->findChild<QWidget *>(notice.focus);
    if (box && box->isEnabled())
        box->setFocus();
}

} // namespace kv::ui
