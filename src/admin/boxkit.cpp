/*
 * Corrects the text of a refused box before the user is told, finding the box by the object name
 * in the notice, and places captions of one fixed height.
 */
#include "boxkit.h"

#include "platform/ui/formkit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kv::admin {

void applyRefusal(QWidget *form, const BoxRefusal &r)
{
    // Without a focus name findChild could pick an unrelated box, so the text is then left alone.
    if (r.box != BoxRefusal::Box::Keep && !r.notice.focus.isEmpty()) {
        const bool empty = r.box == BoxRefusal::Box::Empty;
        if (auto *line = form->findChild<QLineEdit *>(r.notice.focus))
            line->setText(empty ? QString() : line->text().trimmed());
        else if (auto *text = form->findChild<QPlainTextEdit *>(r.notice.focus))
            text->setPlainText(empty ? QString() : text->toPlainText().trimmed());
    }
    kv::ui::tell(form, r.notice);
}

QLabel *caption(QWidget *parent, const QString &text, int left, int top, int width)
{
    return kv::ui::label(parent, QString(), text, QRect(left, top, width, 285));
}

} // namespace kv::admin
