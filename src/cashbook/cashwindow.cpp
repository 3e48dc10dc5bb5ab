#include "cashwindow.h"


#include "platform/entryfilter.h"
#include "platform/twips.h"
#include "platform/ui/formkit.h"
#include "platform/ui/mdichild.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>

namespace kv::cashbook {

void showAsChild(QWidget *form, int leftTwips, int topTwips)
{
    QMdiSubWindow *sub = kv::ui::showChild(form,
                                           Qt::Dialog | Qt::CustomizeWindowHint
                                               | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    if (!sub)
        return;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->move(kv::px(leftTwips), kv::px(topTwips));
}

void bringToFront(QWidget *form)
{
    kv::ui::showChild(form);
    form->activateWindow();
}

void closeWindow(QWidget *form)
{
    kv::ui::closeChild(form);
}

void hideWindow(QWidget *form)
{
    kv::ui::hideChild(form);
}

QLabel *makeIndicator(QWidget *parent, int leftTwips, int topTwips)
{
    auto *indicator = new QLabel(parent);
    indicator->setObjectName(QStringLiteral("HOServer"));
    indicator->setGeometry(kv::pxRect(leftTwips, topTwips, 255, 255));
    indicator->hide();
    return indicator;
}

QLabel *captionLabel(QWidget *parent, const char *text, int leftTwips, int topTwips,
                     int widthTwips)
{
    return kv::ui::label(
        parent, QString(), QLatin1String(text), QRect(leftTwips, topTwips, widthTwips, 300));
}

QLabel *valueLabel(QWidget *parent, const char *name, int leftTwips, int topTwips,
                   int widthTwips)
{
    QLabel *l = kv::ui::label(
        parent, QLatin1String(name), QString(), QRect(leftTwips, topTwips, widthTwips, 315));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QLineEdit *makeAmountBox(QWidget *parent, int maxLength)
{
    auto *box = new QLineEdit(parent);
    box->setAlignment(Qt::AlignRight);
    box->setMaxLength(maxLength);
    kv::ui::EntryFilter::install(box, kv::ui::EntryFilter::DigitsAndPoint);
    return box;
}

void showRefusal(const Refusal &refusal, QWidget *focus)
{
    kv::ui::msgBox(refusal.text, refusal.icon, kv::ui::Buttons::Ok, refusal.title);
    if (focus)
        focus->setFocus();
}

} // namespace kv::cashbook
