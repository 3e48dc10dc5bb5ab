#include "formkit.h"

#include "platform/entryfilter.h"
#include "platform/twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

namespace kv::ui {

namespace {

template<class Control> Control *placed(Control *c, const QString &name, const QRect &twips)
{
    if (!name.isEmpty())
        c->setObjectName(name);
    c->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return c;
}

} // namespace

QLabel *label(QWidget *parent, const QString &name, const QString &caption, const QRect &twips)
{
    return placed(new QLabel(caption, parent), name, twips);
}

QLineEdit *lineBox(QWidget *parent, const QString &name, const QRect &twips)
{
    auto *box = placed(new QLineEdit(parent), name, twips);
    dropControlCharacters(box);
    return box;
}

QPushButton *
button(QWidget *parent, const QString &name, const QString &caption, const QRect &twips)
{
    return placed(new QPushButton(caption, parent), name, twips);
}

QLabel *pictureBackground(QWidget *window, const QImage &picture)
{
    const QSize size = picture.size();
    auto *picBox = new QLabel(window);
    picBox->setObjectName(QStringLiteral("picBox"));
    picBox->setPixmap(QPixmap::fromImage(picture));
    picBox->setGeometry(size.width() + 10, 0, size.width(), size.height());
    picBox->hide();
    auto *background = new QLabel(window);
    background->setPixmap(picBox->pixmap());
    background->setGeometry(0, 0, size.width(), size.height());
    return picBox;
}

void centreOnScreen(QWidget *window)
{
    if (QScreen *s = QGuiApplication::primaryScreen())
        window->move(s->availableGeometry().center() - window->rect().center());
}

void fillBackground(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
}

QLabel *caption(QWidget *parent, const QString &text, int left, int top, int width)
{
    return label(parent, QString(), text, QRect(left, top, width, 285));
}

} // namespace kv::ui
