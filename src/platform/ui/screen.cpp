#include "screen.h"

#include "formkit.h"
#include "net.h"
#include "platform/twips.h"
#include "waitnotice.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcutEvent>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace kv::ui {

// ---- Opening and closing

namespace {

QPoint placeInFrame(const QMdiArea *area, const QSize &outer, const Placement &where)
{
    const QSize room = area->viewport()->size();
    QPoint pos;
    switch (where.kind) {
    case Placement::Kind::At:
        pos = QPoint(kv::px(int(where.a)), kv::px(int(where.b)));
        break;
    case Placement::Kind::FrameShare:
        pos = QPoint(kv::px(int(frameWidth() / where.a)), kv::px(int(frameHeight() / where.b)));
        break;
    case Placement::Kind::Centred:
    case Placement::Kind::Maximised:
    case Placement::Kind::OnScreen:
    case Placement::Kind::OverMain:
        pos = QPoint((room.width() - outer.width()) / 2, (room.height() - outer.height()) / 2);
        break;
    }
    // Whole inside the frame wherever there is room for it.
    pos.setX(std::max(0, std::min(pos.x(), room.width() - outer.width())));
    pos.setY(std::max(0, std::min(pos.y(), room.height() - outer.height())));
    return pos;
}

// How much wider the frame must be for the window's title to stand whole in its title bar
// (drawn in bold, inside the label's room less the style's margin).
int titleLack(const QMdiSubWindow *sub)
{
    if (sub->windowTitle().isEmpty() || (sub->windowFlags() & Qt::FramelessWindowHint))
        return 0;
    QStyleOptionTitleBar bar;
    bar.initFrom(sub);
    bar.text = sub->windowTitle();
    bar.titleBarFlags = sub->windowFlags();
    bar.titleBarState = int(sub->windowState());
    bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub));
    const QRect label
        = sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, sub);
    QFont bold = sub->font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(sub->windowTitle()) + 14 - label.width();
}

// A window's title is kept whole in its frame as captions are in their boxes: a frame too
// narrow for it is widened, the window with it (its controls keep their places).
void keepTitleWhole(QMdiSubWindow *sub)
{
    QWidget *form = sub->widget();
    const int lack = form ? titleLack(sub) : 0;
    if (lack <= 0)
        return;
    if (form->minimumWidth() == form->maximumWidth())
        form->setFixedWidth(form->width() + lack);
    else
        form->setMinimumWidth(form->width() + lack);
    sub->adjustSize();
}

} // namespace

void place(QWidget *form, const Placement &where)
{
    if (!form)
        return;
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiArea *area = frameArea();
    if (area && where.kind == Placement::Kind::OverMain && !form->isVisible()) {
        // A window of its own, a child of the main window, at fractions of the frame's size.
        fitCaptions(form);
        QWidget *main = area->window();
        form->setParent(main, form->windowFlags());
        form->move(main->frameGeometry().topLeft()
                   + QPoint(kv::px(int(frameWidth() * where.a)), kv::px(int(frameHeight() * where.b))));
        form->show();
    }
    if (!area || where.kind == Placement::Kind::OnScreen || where.kind == Placement::Kind::OverMain) {
        if (!form->isVisible()) {
            fitCaptions(form);
            if (where.kind == Placement::Kind::Maximised)
                form->showMaximized();
            else {
                // Centred before it shows, so the desktop maps it there, and again once
                // shown at its final size.
                const bool centred = where.kind == Placement::Kind::Centred
                                  || where.kind == Placement::Kind::OnScreen;
                if (centred)
                    centreOnScreen(form);
                form->show();
                if (centred)
                    centreOnScreen(form);
            }
        } else if (form->isMinimized()) {
            form->showNormal();
        }
        form->raise();
        form->activateWindow();
        return;
    }
    QMdiSubWindow *sub = childOf(form);
    if (!sub) {
        fitCaptions(form);
        sub = showChild(form, where.flags);
        if (!sub)
            return;
        if (where.kind == Placement::Kind::Maximised) {
            sub->showMaximized();
        } else {
            sub->showNormal();
            sub->adjustSize();
            keepTitleWhole(sub);
            sub->move(placeInFrame(area, sub->frameGeometry().size(), where));
        }
    } else {
        showChild(form);
    }
    area->setActiveSubWindow(sub);
    sub->raise();
}

void discardHalfLoaded(QWidget *form)
{
    if (!form)
        return;
    QWidget *whole = childOf(form);
    if (!whole)
        whole = form;
    whole->hide();
    delete whole;
}

bool closeWhole(QWidget *form)
{
    return closeChild(form);
}

void hideWhole(QWidget *form)
{
    hideChild(form);
}

int openModal(QDialog &dialog)
{
    centreOnScreen(&dialog);
    return dialog.exec();
}

void openOver(QWidget *window, const QWidget *over, const Placement &where)
{
    if (over && where.kind == Placement::Kind::FrameShare) {
        const QRect outer = over->frameGeometry();
        window->move(outer.left() + int(outer.width() / where.a),
                     outer.top() + int(outer.height() / where.b));
    }
    window->show();
    window->activateWindow();
}

// ---- Clicks and keys

namespace {

class Adapter : public QObject
{
public:
    Adapter(QWidget *w, QEvent::Type type, std::function<bool(QEvent *)> handler)
        : QObject(w)
        , m_type(type)
        , m_handler(std::move(handler))
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != m_type)
            return false;
        return m_handler(event);
    }

private:
    QEvent::Type m_type;
    std::function<bool(QEvent *)> m_handler;
};

} // namespace

void onClick(QWidget *w, std::function<void()> handler)
{
    new Adapter(w, QEvent::MouseButtonRelease, [w, handler = std::move(handler)](QEvent *e) {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() != Qt::LeftButton || !w->rect().contains(m->position().toPoint()))
            return false;
        guardedAt(w, handler);
        return true;
    });
}

void onDoubleClick(QWidget *w, std::function<void()> handler)
{
    new Adapter(w, QEvent::MouseButtonDblClick, [w, handler = std::move(handler)](QEvent *) {
        guardedAt(w, handler);
        return true;
    });
}

void onRightPress(QWidget *w, std::function<void(const QPoint &)> handler)
{
    new Adapter(w, QEvent::MouseButtonPress, [w, handler = std::move(handler)](QEvent *e) {
        auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() != Qt::RightButton)
            return false;
        const QPoint at = m->position().toPoint();
        guardedAt(w, [&] { handler(at); });
        return true;
    });
}

void onKey(QWidget *w, std::function<bool(QKeyEvent *)> handler)
{
    new Adapter(w, QEvent::KeyPress, [w, handler = std::move(handler)](QEvent *e) {
        bool taken = true; // a key whose handler failed goes no further
        guardedAt(w, [&] { taken = handler(static_cast<QKeyEvent *>(e)); });
        return taken;
    });
}

void onFocusOut(QWidget *w, std::function<void()> handler)
{
    new Adapter(w, QEvent::FocusOut, [w, handler = std::move(handler)](QEvent *) {
        guardedAt(w, handler);
        return false;
    });
}

void onLeave(QWidget *w, std::function<void()> handler)
{
    new Adapter(w, QEvent::FocusOut, [w, handler = std::move(handler)](QEvent *e) {
        const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
        if (why == Qt::TabFocusReason || why == Qt::BacktabFocusReason
            || why == Qt::MouseFocusReason || why == Qt::OtherFocusReason)
            guardedAt(w, handler);
        return false;
    });
}

void onFocusIn(QWidget *w, std::function<void()> handler)
{
    new Adapter(w, QEvent::FocusIn, [w, handler = std::move(handler)](QEvent *e) {
        // Not when the box's own list or a message hands the focus back.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
        if (why != Qt::PopupFocusReason && why != Qt::ActiveWindowFocusReason)
            guardedAt(w, handler);
        return false;
    });
}

void keepOnly(QWidget *lineBox, const QString &allowed)
{
    onKey(lineBox, [allowed](QKeyEvent *e) {
        const QString t = e->text();
        if (t.isEmpty() || e->key() == Qt::Key_Backspace || isEnter(e) || !t.at(0).isPrint())
            return false;
        return !allowed.contains(t.at(0));
    });
    if (auto *box = qobject_cast<QLineEdit *>(lineBox))
        QObject::connect(box, &QLineEdit::textEdited, box, [box, allowed](const QString &text) {
            // A pasted amount keeps its first point only.
            QString kept;
            for (const QChar c : text)
                if (allowed.contains(c) && (c != QLatin1Char('.') || !kept.contains(c)))
                    kept += c;
            if (kept != text)
                box->setText(kept);
        });
}

void onHover(QWidget *w, std::function<void()> handler)
{
    w->setMouseTracking(true);
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    for (const QEvent::Type type : {QEvent::Enter, QEvent::MouseMove}) {
        new Adapter(w, type, [w, shared](QEvent *) {
            guardedAt(w, *shared);
            return false;
        });
    }
}

void noToolTip(QWidget *w)
{
    new Adapter(w, QEvent::ToolTip, [](QEvent *) { return true; });
}

// ---- Builders

QLabel *sunkenLabel(QWidget *parent, const QString &name, const QRect &twips)
{
    QLabel *l = label(parent, name, QString(), twips);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

QFrame *frame(QWidget *parent, const QString &name, const QRect &twips)
{
    auto *f = new QFrame(parent);
    if (!name.isEmpty())
        f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    f->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return f;
}

QGroupBox *titledFrame(QWidget *parent, const QString &name, const QString &caption, const QRect &twips)
{
    auto *g = new QGroupBox(caption, parent);
    if (!name.isEmpty())
        g->setObjectName(name);
    g->setGeometry(kv::pxRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return g;
}

void setForeground(QWidget *w, const QColor &colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::ButtonText, colour);
    w->setPalette(pal);
}

void setBackground(QWidget *w, const QColor &colour)
{
    fillBackground(w, colour);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, colour);
    pal.setColor(QPalette::Button, colour);
    w->setPalette(pal);
}

// ---- Captions

namespace {

QString plainCaption(QString text)
{
    // "&Save" shows "Save"; "&&" shows "&".
    text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xE000), QLatin1Char('&'));
    return text;
}

int textWidth(const QFont &font, const QString &text)
{
    const QFontMetrics fm(font);
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

QString labelText(const QLabel *l)
{
    if (l->textFormat() == Qt::RichText
        || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
        QTextDocument doc;
        doc.setHtml(l->text());
        return doc.toPlainText();
    }
    return l->text();
}

// Room a caption needs beyond its text (margins, indicator, frame).
int captionNeed(const QWidget *w)
{
    auto *self = const_cast<QWidget *>(w);
    self->ensurePolished();
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (!l->pixmap().isNull() || l->text().isEmpty())
            return 0;
        const int margins = 2 * l->margin() + std::max(0, l->indent());
        if (l->wordWrap()) {
            const QFontMetrics fm(l->font());
            const QRect r = l->contentsRect();
            const QRect need = fm.boundingRect(QRect(0, 0, std::max(1, r.width() - margins), 10000),
                                               Qt::TextWordWrap | int(l->alignment()),
                                               labelText(l));
            return need.height() <= r.height() + 1 ? 0 : need.width() + r.width();
        }
        return textWidth(l->font(), labelText(l)) + margins
             + (l->width() - l->contentsRect().width());
    }
    if (auto *b = qobject_cast<const QPushButton *>(w)) {
        if (b->text().isEmpty())
            return 0;
        const int margin = b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        return textWidth(b->font(), plainCaption(b->text())) + 2 + margin + icon;
    }
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
        auto *b = static_cast<const QAbstractButton *>(w);
        if (b->text().isEmpty())
            return 0;
        const bool check = qobject_cast<const QCheckBox *>(w) != nullptr;
        const int indicator = b->style()->pixelMetric(
            check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, b);
        const int spacing = b->style()->pixelMetric(
            check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr,
            b);
        return indicator + spacing + textWidth(b->font(), plainCaption(b->text())) + 2;
    }
    if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (g->title().isEmpty())
            return 0;
        return textWidth(g->font(), plainCaption(g->title())) + 16;
    }
    if (auto *d = qobject_cast<const QDateTimeEdit *>(w)) {
        // The date as shown, in the edit field beside the drop-down button.
        const auto *edit = d->findChild<QLineEdit *>();
        if (!edit || d->text().isEmpty())
            return 0;
        const QMargins m = edit->textMargins();
        const int field = textWidth(d->font(), d->text()) + m.left() + m.right() + 4;
        return d->width() - edit->width() + field;
    }
    return 0;
}

// The text of a label or a button (empty for other controls), and setting it.
QString captionText(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w); l && l->textFormat() != Qt::RichText
                                                   && !Qt::mightBeRichText(l->text()))
        return l->text();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    return QString();
}

void setCaptionText(QWidget *w, const QString &text)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        l->setText(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        b->setText(text);
}

bool fitsWidth(const QWidget *w)
{
    return captionNeed(w) <= w->width();
}

// Where the caption is drawn, in the parent's coordinates: as wide as it needs, by its
// alignment, never past its own box.
QRect captionArea(const QWidget *w)
{
    const QRect g = w->geometry();
    const int need = std::min(captionNeed(w), g.width());
    const Qt::Alignment align = qobject_cast<const QLabel *>(w)
                                    ? static_cast<const QLabel *>(w)->alignment()
                                    : Qt::AlignLeft;
    if (align & Qt::AlignRight)
        return QRect(g.right() - need + 1, g.top(), need, g.height());
    if (align & Qt::AlignHCenter)
        return QRect(g.center().x() - need / 2, g.top(), need, g.height());
    return QRect(g.left(), g.top(), need, g.height());
}

// A sibling laid over the control that reaches into its caption from the side (a box placed
// where the caption's last letters are); an overlay over the whole caption is deliberate.
const QWidget *coveringSibling(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    if (!parent || w->isWindow() || captionNeed(w) == 0)
        return nullptr;
    const QRect area = captionArea(w);
    bool inFront = false;
    for (const QObject *o : parent->children()) {
        if (o == w) {
            inFront = true;
            continue;
        }
        auto *sib = qobject_cast<const QWidget *>(o);
        if (!inFront || !sib || sib->isWindow() || !sib->isVisibleTo(parent)
            || sib->objectName() == QLatin1String("picBox"))
            continue;
        const QRect g = sib->geometry();
        if (!g.intersects(area))
            continue;
        if ((g.left() > area.left() && g.left() <= area.right())
            || (g.right() < area.right() && g.right() >= area.left()))
            return sib;
    }
    return nullptr;
}

// Gives up the part of the control's box that a sibling in front of it covers.
void clearOfCover(QWidget *w)
{
    for (int guard = 0; guard < 8; ++guard) {
        const QWidget *sib = coveringSibling(w);
        if (!sib)
            return;
        QRect g = w->geometry();
        const QRect s = sib->geometry();
        if (s.left() > g.left())
            g.setRight(s.left() - 1);
        else
            g.setLeft(s.right() + 1);
        if (g.width() < 1)
            return;
        w->setGeometry(g);
    }
}

// The header's caption font: sections of a selected row or column are drawn bold.
QFont headerFont(const QHeaderView *h)
{
    QFont f = h->font();
    if (h->highlightSections())
        f.setBold(true);
    return f;
}

int sectionNeed(const QHeaderView *h, int section)
{
    const QString text = h->model()->headerData(section, h->orientation()).toString();
    if (text.isEmpty() || h->isSectionHidden(section))
        return 0;
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    return textWidth(headerFont(h), text) + 2 * margin + 2;
}

bool sectionFits(const QHeaderView *h, int section)
{
    // A section sized to its contents holds its caption already.
    if (h->sectionResizeMode(section) == QHeaderView::ResizeToContents)
        return true;
    return sectionNeed(h, section) <= h->sectionSize(section);
}

bool headerFits(const QHeaderView *h)
{
    if (!h->model() || h->orientation() != Qt::Horizontal || h->isHidden())
        return true;
    const_cast<QHeaderView *>(h)->ensurePolished();
    for (int i = 0; i < h->count(); ++i) {
        if (!sectionFits(h, i))
            return false;
    }
    return true;
}

// Steps the control's font down by half points (through its style sheet when it has one,
// which would otherwise keep its size).
bool stepFontDown(QWidget *w)
{
    const double now = w->font().pointSizeF();
    if (now <= 6.0 || now < 0)
        return false;
    const double next = now - 0.5;
    // Marked, so a window whose captions had to be set smaller can be found.
    if (!w->property("kvSetSmaller").isValid())
        w->setProperty("kvSetSmaller", now);
    const QString sheet = w->styleSheet();
    // Under a style sheet (its own or a parent's) a font set on the widget gives way to the
    // sheet's when the widget is polished: the size goes into its own sheet then.
    bool styled = !sheet.isEmpty();
    for (const QWidget *p = w->parentWidget(); p && !styled; p = p->parentWidget())
        styled = !p->styleSheet().isEmpty();
    if (styled) {
        const QString size = QStringLiteral("font-size: %1pt;").arg(next);
        w->setStyleSheet(sheet.contains(QLatin1Char('{'))
                             ? sheet + QStringLiteral("\n* { %1 }").arg(size)
                             : sheet + QLatin1Char(' ') + size);
        w->ensurePolished();
    } else {
        QFont f = w->font();
        f.setPointSizeF(next);
        w->setFont(f);
    }
    return true;
}

// How far the box can grow on each side without covering a sibling or leaving its parent.
QRect widest(const QWidget *w, int need)
{
    const QRect now = w->geometry();
    const QWidget *parent = w->parentWidget();
    if (!parent || w->isWindow())
        return now;
    const int extra = need - now.width();
    const Qt::Alignment align = qobject_cast<const QLabel *>(w)
                                    ? static_cast<const QLabel *>(w)->alignment()
                                    : Qt::AlignLeft;
    int grow = extra;
    QRect wanted = now;
    if (align & Qt::AlignRight)
        wanted.setLeft(now.left() - grow);
    else if (align & Qt::AlignHCenter) {
        wanted.setLeft(now.left() - grow / 2);
        wanted.setRight(now.right() + (grow - grow / 2));
    } else
        wanted.setRight(now.right() + grow);
    const QRect inside = parent->contentsRect();
    wanted = wanted.intersected(QRect(inside.left(), now.top(), inside.width(), now.height()));
    for (const QObject *o : parent->children()) {
        auto *sib = qobject_cast<const QWidget *>(o);
        if (!sib || sib == w || sib->isWindow() || sib->geometry().contains(now))
            continue; // a background or frame behind the caption does not stop it
        if (sib->objectName() == QLatin1String("picBox"))
            continue;
        const QRect g = sib->geometry();
        if (!g.intersects(wanted))
            continue;
        if (g.left() >= now.right())
            wanted.setRight(std::min(wanted.right(), g.left() - 1));
        else if (g.right() <= now.left())
            wanted.setLeft(std::max(wanted.left(), g.right() + 1));
        else
            return now; // a control above or below reaches into the row
    }
    return wanted.united(now);
}

void fitHeader(QHeaderView *h)
{
    // Spaces around a caption only pad it; where they would push it past its section they go
    // (the header would otherwise cut the words short).
    for (int i = 0; h->model() && i < h->count(); ++i) {
        const QString text = h->model()->headerData(i, h->orientation()).toString();
        if (!sectionFits(h, i) && text.trimmed() != text)
            h->model()->setHeaderData(i, h->orientation(), text.trimmed());
    }
    for (int guard = 0; guard < 40 && !headerFits(h); ++guard) {
        // Widen the sections that need it while the grid has spare width.
        int used = 0;
        for (int i = 0; i < h->count(); ++i)
            used += h->isSectionHidden(i) ? 0 : h->sectionSize(i);
        int spare = h->viewport()->width() - used;
        bool widened = false;
        for (int i = 0; i < h->count() && spare > 0; ++i) {
            if (sectionFits(h, i))
                continue;
            const int need = sectionNeed(h, i) - h->sectionSize(i);
            const int add = std::min(need, spare);
            h->resizeSection(i, h->sectionSize(i) + add);
            spare -= add;
            widened = true;
        }
        if (headerFits(h))
            return;
        // Then from sections wider than their captions, to the ones that are short: among the
        // sections the grid shows, or among those past its edge (the columns in view never
        // take room from one out of view, which would push the last of them past the edge).
        const int room = h->viewport()->width();
        const auto inView = [h, room](int section) { return h->sectionPosition(section) < room; };
        for (int i = 0; i < h->count(); ++i) {
            int lack = sectionNeed(h, i) - h->sectionSize(i);
            for (int j = 0; j < h->count() && lack > 0; ++j) {
                if (j == i || h->isSectionHidden(j)
                    || h->sectionResizeMode(j) != h->sectionResizeMode(i) || inView(j) != inView(i))
                    continue;
                const int slack = h->sectionSize(j) - std::max(sectionNeed(h, j), 20);
                if (slack <= 0)
                    continue;
                const int moved = std::min(slack, lack);
                h->resizeSection(j, h->sectionSize(j) - moved);
                h->resizeSection(i, h->sectionSize(i) + moved);
                lack -= moved;
                widened = true;
            }
        }
        if (headerFits(h))
            return;
        if (!widened && !stepFontDown(h))
            return;
        if (widened && spare <= 0 && !stepFontDown(h))
            return;
    }
}

} // namespace

void fitColumnsInView(QTableWidget *grid, int shown, const QList<int> &shares)
{
    QHeaderView *h = grid->horizontalHeader();
    grid->ensurePolished();
    h->ensurePolished();
    // The width the grid shows, beside its vertical scroll bar (known before it is shown).
    const int scrollBar = grid->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                              ? 0
                              : grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int room = grid->width() - 2 * grid->frameWidth() - scrollBar;
    const auto needed = [h, shown] {
        int sum = 0;
        for (int c = 0; c < std::min(shown, h->count()); ++c)
            sum += sectionNeed(h, c);
        return sum;
    };
    for (int guard = 0; guard < 40 && needed() > room; ++guard) {
        if (!stepFontDown(h))
            break;
    }
    const int spare = std::max(0, room - needed());
    int shareSum = 0;
    for (int c = 0; c < std::min(shown, int(shares.size())); ++c)
        shareSum += shares.at(c);
    int given = 0;
    for (int c = 0; c < h->count(); ++c) {
        int width = sectionNeed(h, c);
        if (c < shown && shareSum > 0) {
            const int extra = c == shown - 1 ? spare - given : spare * shares.value(c) / shareSum;
            width += extra;
            given += extra;
        }
        grid->setColumnWidth(c, width);
    }
}

bool captionFits(const QWidget *control)
{
    if (auto *h = qobject_cast<const QHeaderView *>(control))
        return headerFits(h);
    return fitsWidth(control) && !coveringSibling(control);
}

void fitCaption(QWidget *control)
{
    if (auto *h = qobject_cast<QHeaderView *>(control)) {
        fitHeader(h);
        return;
    }
    clearOfCover(control);
    if (fitsWidth(control))
        return;
    const int need = captionNeed(control);
    const QRect room = widest(control, need);
    if (room.width() > control->width()) {
        QRect g = control->geometry();
        const int width = std::min(room.width(), need);
        const Qt::Alignment align = qobject_cast<QLabel *>(control)
                                        ? static_cast<QLabel *>(control)->alignment()
                                        : Qt::AlignLeft;
        if (align & Qt::AlignRight)
            g.setLeft(g.right() - width + 1);
        else if (align & Qt::AlignHCenter)
            g = QRect(g.center().x() - width / 2, g.y(), width, g.height());
        else
            g.setWidth(width);
        if (g.left() < room.left())
            g.moveLeft(room.left());
        if (g.right() > room.right())
            g.moveRight(room.right());
        control->setGeometry(g);
    }
    // Blanks around a caption only pad it: they go before the letters are set smaller, a pair
    // at a time (as a grid heading's do).
    for (QString text = captionText(control); !fitsWidth(control) && text.trimmed() != text;) {
        if (text.front().isSpace())
            text.remove(0, 1);
        if (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        setCaptionText(control, text);
    }
    for (int guard = 0; guard < 20 && !fitsWidth(control); ++guard) {
        if (!stepFontDown(control))
            return;
    }
}

void fitCaptions(QWidget *window)
{
    if (!window)
        return;
    window->ensurePolished();
    const auto controls = window->findChildren<QWidget *>();
    for (QWidget *w : controls) {
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)
            || qobject_cast<QGroupBox *>(w) || qobject_cast<QHeaderView *>(w)
            || qobject_cast<QDateTimeEdit *>(w))
            fitCaption(w);
    }
}

// ---- Application-wide parts

namespace {

bool isEditingKey(const QKeyEvent *key)
{
    for (auto standard : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                          QKeySequence::Undo, QKeySequence::Redo, QKeySequence::SelectAll}) {
        if (key->matches(standard))
            return true;
    }
    return false;
}

// A shortcut of the main window's menus that the key calls.
bool isMenuShortcut(const QWidget *focus, const QKeyEvent *key)
{
    auto *main = qobject_cast<const QMainWindow *>(focus->window());
    if (!main || !main->menuWidget())
        return false;
    const QKeySequence pressed(key->keyCombination());
    for (const QAction *a : main->menuWidget()->findChildren<QAction *>()) {
        if (!a->isEnabled())
            continue;
        for (const QKeySequence &s : a->shortcuts()) {
            if (s.matches(pressed) == QKeySequence::ExactMatch)
                return true;
        }
    }
    return false;
}

// One of the program's own windows (named after it), shown for the first time.
bool firstShowOfOurWindow(QObject *watched)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
        return false;
    const bool window = w->isWindow()
                     && !(w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup);
    const bool child = qobject_cast<QMdiSubWindow *>(w->parentWidget()) != nullptr;
    if (!(window || child) || w->property("kvCaptionsFitted").toBool())
        return false;
    w->setProperty("kvCaptionsFitted", true);
    return true;
}

// Qt presses a button by its Alt letter a tenth of a second later (it shows the button down
// meanwhile); keys typed in that time, a scan above all, would land in the box the clerk is
// leaving. The button is pressed at once instead, taking the focus first as Qt would.
void pressNow(QAbstractButton *button)
{
    if (button->focusPolicy() & Qt::TabFocus)
        button->setFocus(Qt::ShortcutFocusReason);
    button->click();
}

bool pressable(const QAbstractButton *button)
{
    if (!button || !button->isEnabled())
        return false;
    auto *push = qobject_cast<const QPushButton *>(button);
    return !push || !push->menu();
}

bool pressedAtOnce(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!pressable(button) || static_cast<QShortcutEvent *>(event)->isAmbiguous())
        return false;
    pressNow(button);
    return true;
}

// The window inside the frame that holds the focus, or none (the focus in the main window
// itself, in a dialog or a window of its own).
QWidget *frontChild()
{
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (w->isWindow())
            return nullptr;
        if (qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            return w;
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w))
            return sub->widget();
    }
    return nullptr;
}

bool insideOf(const QWidget *control, const QWidget *window)
{
    return control && window && (control == window || window->isAncestorOf(control));
}

// An Alt letter goes to the window in front first: a button of the window inside the frame
// that holds the focus is pressed (at once), a caption naming a box moves the focus to it;
// the main window's menu bar gets the letter only when that window has no control of it.
bool takenByTheFrontWindow(QObject *watched, QEvent *event)
{
    auto *shortcut = static_cast<QShortcutEvent *>(event);
    QWidget *front = frontChild();
    if (!front || shortcut->key().count() != 1
        || !(shortcut->key()[0].keyboardModifiers() & Qt::AltModifier))
        return false;
    if (insideOf(qobject_cast<QWidget *>(watched), front) && !shortcut->isAmbiguous())
        return false; // the window's own control, alone with its letter
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *b : front->findChildren<QAbstractButton *>()) {
        if (pressable(b) && b->isVisibleTo(front)
            && QKeySequence::mnemonic(b->text()) == shortcut->key())
            buttons << b;
    }
    if (buttons.size() == 1) {
        pressNow(buttons.first());
        return true;
    }
    if (!buttons.isEmpty())
        return false; // several: Qt's own turn through them
    for (QLabel *l : front->findChildren<QLabel *>()) {
        QWidget *buddy = l->buddy();
        if (buddy && buddy->isEnabled() && l->isVisibleTo(front) && buddy->isVisibleTo(front)
            && QKeySequence::mnemonic(l->text()) == shortcut->key()) {
            buddy->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    return false;
}

// Ctrl+F4 closes the window inside the frame that holds the focus, as its close box does.
bool closedByCtrlF4(QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F4 || key->modifiers() != Qt::ControlModifier)
        return false;
    QWidget *front = frontChild();
    if (!front)
        return false;
    closeChild(front);
    return true;
}

// Tab and Backtab move between controls everywhere: a read-only grid is one stop (Tab never
// walks its cells) and a text box never takes Tab as a character. Set as the key arrives, so
// a grid or box made at any time is covered.
void tabMovesOn(QObject *watched, QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return;
    if (auto *grid = qobject_cast<QAbstractItemView *>(watched);
        grid && grid->editTriggers() == QAbstractItemView::NoEditTriggers)
        grid->setTabKeyNavigation(false);
    else if (auto *text = qobject_cast<QPlainTextEdit *>(watched))
        text->setTabChangesFocus(true);
    else if (auto *rich = qobject_cast<QTextEdit *>(watched))
        rich->setTabChangesFocus(true);
}

// Enter in a window that is not a dialog (Qt presses buttons on Enter only in dialogs): a
// focused button is pressed, as on Windows; from anywhere else in the window, its default
// button. The key reaches the window only when the box the clerk is in left it alone.
bool isWindowOfItsOwn(const QWidget *w)
{
    if (!w || qobject_cast<const QDialog *>(w) || qobject_cast<const QMainWindow *>(w))
        return false;
    return w->isWindow() || qobject_cast<const QMdiSubWindow *>(w->parentWidget()) != nullptr;
}

// The window a control belongs to: the nearest window of its own above it.
const QWidget *windowOf(const QWidget *control)
{
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        if (isWindowOfItsOwn(w) || w->isWindow())
            return w;
    }
    return nullptr;
}

// Shown in its window (not on a hidden tab or panel), enabled, and not a menu button.
bool pressable(const QPushButton *b, const QWidget *window)
{
    return b && b->isEnabled() && b->isVisibleTo(window) && !b->menu();
}

QPushButton *defaultButtonOf(QWidget *window)
{
    for (QPushButton *b : window->findChildren<QPushButton *>()) {
        if (b->isDefault() && pressable(b, window) && windowOf(b) == window)
            return b;
    }
    return nullptr;
}

bool pressedByEnter(QObject *watched, QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    auto *window = qobject_cast<QWidget *>(watched);
    if (!isWindowOfItsOwn(window))
        return false;
    auto *focused = qobject_cast<QPushButton *>(QApplication::focusWidget());
    QPushButton *button = focused && windowOf(focused) == window ? focused
                                                                  : defaultButtonOf(window);
    if (!pressable(button, window))
        return false;
    event->accept();
    button->click();
    return true;
}

class KitFilter : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && firstShowOfOurWindow(watched))
            fitCaptions(static_cast<QWidget *>(watched));
        if (event->type() == QEvent::Shortcut
            && (takenByTheFrontWindow(watched, event) || pressedAtOnce(watched, event)))
            return true;
        if (event->type() == QEvent::KeyPress) {
            if (pressedByEnter(watched, event) || closedByCtrlF4(event))
                return true;
            tabMovesOn(watched, event);
        }
        if (event->type() == QEvent::ShortcutOverride) {
            auto *w = qobject_cast<QWidget *>(watched);
            auto *key = static_cast<QKeyEvent *>(event);
            if (w && key->modifiers() != Qt::NoModifier && !isEditingKey(key)
                && isMenuShortcut(w, key)) {
                event->ignore(); // the box lets the menu have it
                return true;
            }
        }
        return false;
    }
};

} // namespace

namespace {

// A list's popup shown and closed within one key's handling may still be made the active
// window afterwards, when the window system's notice of it comes in (the offscreen platform
// activates every window it shows): the window the list belonged to would lose the keys. The
// window the keys were in is made active again then.
void keepTheActiveWindow()
{
    static QPointer<QWindow> lastActive;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow *now) {
        if (!now)
            return;
        if (now->type() != Qt::Popup && now->type() != Qt::ToolTip) {
            lastActive = now;
            return;
        }
        if (now->isVisible() || !lastActive || !lastActive->isVisible())
            return;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() == lastActive) {
                QApplication::setActiveWindow(w); // at once: the next key finds it active
                break;
            }
        }
        lastActive->requestActivate();
    });
}

} // namespace

void installScreenKit()
{
    installFontMap();
    installWaitNotice();
    static KitFilter *filter = nullptr;
    if (!filter && qApp) {
        filter = new KitFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
        keepTheActiveWindow();
    }
}

bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace kv::ui
