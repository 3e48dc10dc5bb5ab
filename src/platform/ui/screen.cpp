#include "screen.h"

#include "captionfit.h"
#include "formkit.h"
#include "appkeys.h"
#include "boxes.h"
#include "pickbox.h"
#include "waitnotice.h"
#include "windowmanager.h"

#include "platform/twips.h"

#include <QDialog>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <utility>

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

// The window place() is placing (nullptr when none).
QWidget *g_placing = nullptr;

class PlacingNow
{
public:
    explicit PlacingNow(QWidget *form)
        : m_was(std::exchange(g_placing, form))
    {}
    ~PlacingNow() { g_placing = m_was; }
    PlacingNow(const PlacingNow &) = delete;
    PlacingNow &operator=(const PlacingNow &) = delete;

private:
    QWidget *m_was;
};

void placeNow(QWidget *form, const Placement &where);

// A dialog of fixed size with a title bar: shown as a window of its own, it is a box for the
// window manager.
bool isFixedBox(const QWidget *form)
{
    const Qt::WindowType type = form->windowType();
    return (type == Qt::Dialog || type == Qt::Tool)
        && !(form->windowFlags() & Qt::FramelessWindowHint)
        && form->minimumSize() == form->maximumSize();
}

} // namespace

bool beingPlaced(const QWidget *control)
{
    return g_placing && control && (control == g_placing || g_placing->isAncestorOf(control));
}

void place(QWidget *form, const Placement &where)
{
    if (!form)
        return;
    {
        // Focus may come to a box while the window is shown, before it is moved to its place:
        // a pick box's list opens once the window stands where it stays, still within this call.
        const PlacingNow placing(form);
        placeNow(form, where);
    }
    openListPutOff(form);
}

namespace {

void placeNow(QWidget *form, const Placement &where)
{
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiArea *area = frameArea();
    if (area && where.kind == Placement::Kind::OverMain && !form->isVisible()) {
        // A window of its own, a child of the main window, at fractions of the frame's size.
        fitCaptions(form);
        QWidget *main = area->window();
        form->setParent(main, form->windowFlags());
        if (isFixedBox(form))
            declareBox(form);
        form->move(main->frameGeometry().topLeft()
                   + QPoint(kv::px(int(frameWidth() * where.a)), kv::px(int(frameHeight() * where.b))));
        form->show();
    }
    if (!area || where.kind == Placement::Kind::OnScreen || where.kind == Placement::Kind::OverMain) {
        if (!form->isVisible()) {
            fitCaptions(form);
            if (isFixedBox(form))
                declareBox(form);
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

} // namespace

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
    declareBox(&dialog);
    centreOnScreen(&dialog);
    return dialog.exec();
}

void openOver(QWidget *window, const QWidget *over, const Placement &where)
{
    declareBox(window);
    if (over && where.kind == Placement::Kind::FrameShare) {
        const QRect outer = over->frameGeometry();
        window->move(outer.left() + int(outer.width() / where.a),
                     outer.top() + int(outer.height() / where.b));
    }
    window->show();
    window->activateWindow();
}

void installScreenKit()
{
    installFontMap();
    installDesktopBoxes();
    installWaitNotice();
    fitCaptionsWhenFirstShown();
    installApplicationKeys();
}

} // namespace kv::ui
