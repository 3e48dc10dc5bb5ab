#include "captionfit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>

#include <algorithm>

namespace kv::ui {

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

namespace {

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

class FirstShowFilter : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && firstShowOfOurWindow(watched))
            fitCaptions(static_cast<QWidget *>(watched));
        return false;
    }
};

} // namespace

void fitCaptionsWhenFirstShown()
{
    static FirstShowFilter *filter = nullptr;
    if (!filter && qApp) {
        filter = new FirstShowFilter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
}

} // namespace kv::ui
