/*
 * Puts a rule's Notice before the clerk as a modal-style message or question; a refusal first
 * alters its box, then goes through the same telling, so the focus moves last.
 */
#include "notice.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace kv::ui {

void tell(QWidget *form, const Notice &notice)
{
    msgBox(notice.text, notice.icon, Buttons::Ok, notice.title, notice.details);
    if (!form || notice.focus.isEmpty())
        return;
    // findChild searches only below the form, so the form's own name is compared first.
    QWidget *box = form->objectName() == notice.focus ? form
                                                        : form->findChild<QWidget *>(notice.focus);
    // An unknown name or a disabled box leaves the focus alone.
    if (box && box->isEnabled())
        box->setFocus();
}

bool ask(const Notice &question)
{
    return msgBox(question.text, question.icon, Buttons::YesNo, question.title, question.details)
        == Answer::Yes;
}

void refuse(QWidget *form, const BoxRefusal &refusal)
{
    // Trim or Empty with a named box needs a non-null form; tell alone accepts null.
    if (refusal.box != BoxRefusal::Box::Keep && !refusal.notice.focus.isEmpty()) {
        const bool empty = refusal.box == BoxRefusal::Box::Empty;
        // Trim turns " A7 " into "A7" before the message appears.
        if (auto *line = form->findChild<QLineEdit *>(refusal.notice.focus))
            line->setText(empty ? QString() : line->text().trimmed());
        else if (auto *text = form->findChild<QPlainTextEdit *>(refusal.notice.focus))
            text->setPlainText(empty ? QString() : text->toPlainText().trimmed());
    }
    tell(form, refusal.notice);
}

} // namespace kv::ui
