/*
 * Builds the hidden head-office indicator and shows a refusal on the form whose box the notice
 * names.
 */
#include "cashwindow.h"


#include "platform/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kv::cashbook {

QLabel *makeIndicator(QWidget *parent, int leftTwips, int topTwips)
{
    auto *indicator = new QLabel(parent);
    indicator->setObjectName(QStringLiteral("HOServer"));
    indicator->setGeometry(kv::pxRect(leftTwips, topTwips, 255, 255));
    indicator->hide();
    return indicator;
}

void refuse(QWidget *form, const kv::ui::Notice &notice)
{
    // The notice's focus is the object name of a box on the form. A name that matches neither a
    // line edit nor a plain text edit trims nothing, and the notice is still told.
    if (form && !notice.focus.isEmpty()) {
        if (auto *line = form->findChild<QLineEdit *>(notice.focus))
            line->setText(line->text().trimmed());
        else if (auto *text = form->findChild<QPlainTextEdit *>(notice.focus))
            text->setPlainText(text->toPlainText().trimmed());
    }
    kv::ui::tell(form, notice);
}

} // namespace kv::cashbook
