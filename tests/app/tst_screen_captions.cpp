// Every registered screen, opened as the program opens it on the shop's desktop platform
// (with a window manager, as at the counter): a pick box that has the focus as its window
// opens shows its list under the box, and every caption (labels, buttons, check boxes, options, group titles, grid headers, the dates
// of date boxes) is whole in its box, in a font that draws each of its characters, and no box
// laid over it hides its end. The windows that show what they looked up are checked again
// with it shown, over goods whose values are as long as a shop's get.

#include "support/screens/everyscreen.h"
#include "support/screens/signbound.h"
#include "support/shops/shopgoods.h"

#include "core/shell/frmcalendar.h"
#include "stock/frmgoodsinfo.h"
#include "stock/frmvelto_search.h"
#include "wholesale/frmproduct_sales.h"

#include "app/registry.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/programend.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRawFont>
#include <QSet>
#include <QStyleOptionTitleBar>
#include <QtTest>

namespace {

QString captionOf(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->pixmap().isNull() ? l->text() : QString();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    if (auto *d = qobject_cast<const QDateTimeEdit *>(w))
        return d->text();
    if (auto *h = qobject_cast<const QHeaderView *>(w)) {
        QString all;
        for (int i = 0; h->model() && i < h->count(); ++i)
            all += h->model()->headerData(i, h->orientation()).toString();
        return all;
    }
    return {};
}

// A box laid over a caption's end: a sibling in front of the control whose edge lies inside
// the caption's text as it is drawn.
const QWidget *boxOverCaption(const QWidget *w, const QString &caption)
{
    const QWidget *parent = w->parentWidget();
    const auto *label = qobject_cast<const QLabel *>(w);
    // A text wrapped over lines ends where its words do: it is checked by its height alone.
    if (!parent || w->isWindow() || qobject_cast<const QHeaderView *>(w) || (label && label->wordWrap()))
        return nullptr;
    // An option or a check box draws its mark before the text.
    const bool marked = qobject_cast<const QAbstractButton *>(w) && !qobject_cast<const QPushButton *>(w);
    const int textWidth = QFontMetrics(w->font()).horizontalAdvance(caption) + (marked ? 22 : 0);
    const QRect g = w->geometry();
    const Qt::Alignment align = label ? label->alignment() : Qt::AlignLeft;
    QRect text(g.left(), g.top(), std::min(textWidth, g.width()), g.height());
    if (align & Qt::AlignRight)
        text.moveRight(g.right());
    else if (align & Qt::AlignHCenter)
        text.moveCenter(g.center());
    const QObjectList siblings = parent->children();
    for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
        auto *sib = qobject_cast<const QWidget *>(siblings.at(i));
        if (!sib || sib->isWindow() || !sib->isVisibleTo(parent) || !sib->geometry().intersects(text))
            continue;
        const QRect s = sib->geometry();
        if ((s.left() > text.left() && s.left() <= text.right())
            || (s.right() < text.right() && s.right() >= text.left()))
            return sib;
    }
    return nullptr;
}

// A date box shows its whole date.
bool dateShownWhole(const QDateTimeEdit *d)
{
    const auto *edit = d->findChild<QLineEdit *>();
    return !edit || QFontMetrics(d->font()).horizontalAdvance(d->text()) + 4 <= edit->width();
}

QStringList visibleCaptions(QWidget *window)
{
    QStringList captions;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->isVisibleTo(window))
            captions << captionOf(w);
    }
    return captions;
}

// Windows laid out with room for every caption at the size it is given: none may have to be
// set smaller to fit.
bool keepsItsSize(const QWidget *window)
{
    static const QSet<QString> roomy {QStringLiteral("frmgoodsinfo"), QStringLiteral("frmproduct_sales"),
                                      QStringLiteral("frmshopacc"), QStringLiteral("frmbranch_change"),
                                      QStringLiteral("frmemp_atten_barcode"), QStringLiteral("frmCalendar")};
    return roomy.contains(window->objectName());
}

// Where a caption's text is drawn, in its parent's coordinates.
QRect textArea(const QWidget *w, const QString &caption)
{
    const auto *label = qobject_cast<const QLabel *>(w);
    const bool marked = qobject_cast<const QAbstractButton *>(w) && !qobject_cast<const QPushButton *>(w);
    const QMargins m = label ? label->contentsMargins() : QMargins();
    const int width = QFontMetrics(w->font()).horizontalAdvance(caption) + (marked ? 22 : 0)
                    + (label ? std::max(0, label->indent()) + label->margin() : 0);
    const QRect g = w->geometry().marginsRemoved(m);
    const Qt::Alignment align = label ? label->alignment() : Qt::AlignLeft;
    QRect text(g.left(), g.top(), std::min(width, g.width()), g.height());
    if (align & Qt::AlignRight)
        text.moveRight(g.right());
    else if (align & Qt::AlignHCenter)
        text.moveCenter(g.center());
    return text;
}

// A box on the caption's row whose left edge the caption's last letter reaches (closer than
// a few pixels): "Goods Name" run up against the box it names.
const QWidget *boxTouched(const QWidget *w, const QString &caption)
{
    const QWidget *parent = w->parentWidget();
    const auto *label = qobject_cast<const QLabel *>(w);
    if (!parent || !label || label->wordWrap() || (label->alignment() & (Qt::AlignRight | Qt::AlignHCenter)))
        return nullptr;
    QString shown = caption;
    while (shown.endsWith(QLatin1Char(' ')))
        shown.chop(1); // blanks after the words only pad them
    const QRect text = textArea(w, shown);
    for (const QObject *o : parent->children()) {
        auto *sib = qobject_cast<const QWidget *>(o);
        auto *plain = qobject_cast<const QLabel *>(sib);
        if (!sib || sib == w || sib->isWindow() || !sib->isVisibleTo(parent)
            || (plain && plain->frameShape() == QFrame::NoFrame) || qobject_cast<const QGroupBox *>(sib)
            || sib->geometry().contains(w->geometry()))
            continue;
        const QRect s = sib->geometry();
        const bool sameRow = s.center().y() >= text.top() && s.center().y() <= text.bottom();
        const int gap = s.left() - text.right() - 1;
        if (sameRow && gap > -3 && gap < 3)
            return sib;
    }
    return nullptr;
}

// A control that runs past an edge of the window it is in (a button losing its lower edge).
bool pastTheWindowsEdge(const QWidget *w, const QWidget *window)
{
    const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
    return !window->rect().contains(inWindow);
}

// A grid's heading drawn partly behind its scroll bar or past its edge: a column that starts
// inside the grid but whose caption ends outside it ("Sub To").
QStringList headingsPastTheEdge(const QHeaderView *h)
{
    QStringList cut;
    if (!h->model() || h->orientation() != Qt::Horizontal || !h->isVisible())
        return cut;
    const int room = h->viewport()->width();
    const QFontMetrics fm(h->font());
    for (int i = 0; i < h->count(); ++i) {
        const QString text = h->model()->headerData(i, h->orientation()).toString().trimmed();
        const int left = h->sectionViewportPosition(i);
        // A column as wide as its texts scrolls into view with them; the others are laid out.
        if (text.isEmpty() || h->isSectionHidden(i) || left >= room
            || h->sectionResizeMode(i) == QHeaderView::ResizeToContents)
            continue;
        const int need = fm.horizontalAdvance(text);
        const int end = left + (h->sectionSize(i) + need) / 2; // centred in its section
        if (end > room)
            cut << text;
    }
    return cut;
}

// A window in the frame whose title its frame cuts short.
bool titleCut(const QWidget *window)
{
    const auto *sub = qobject_cast<const QMdiSubWindow *>(window->parentWidget());
    if (!sub || window->windowTitle().isEmpty() || (sub->windowFlags() & Qt::FramelessWindowHint))
        return false;
    QStyleOptionTitleBar bar;
    bar.initFrom(sub);
    bar.titleBarFlags = sub->windowFlags();
    bar.titleBarState = int(sub->windowState());
    bar.text = sub->windowTitle();
    bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub));
    const QRect label = sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, sub);
    QFont bold = sub->font();
    bold.setBold(true); // as the title is drawn, within the label's room less a margin
    return QFontMetrics(bold).horizontalAdvance(sub->windowTitle()) > label.width() - 14;
}

// What is wrong with the captions of one window: "control: caption" per fault.
QStringList captionFaults(QWidget *window)
{
    QStringList faults;
    if (titleCut(window))
        faults << QStringLiteral("%1 title \"%2\" is cut by its frame").arg(window->objectName(), window->windowTitle());
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        if (auto *b = qobject_cast<const QPushButton *>(w); b && pastTheWindowsEdge(b, window))
            faults << QStringLiteral("%1 %2 runs past the window's edge").arg(window->objectName(), b->objectName());
        const QString caption = captionOf(w);
        if (caption.trimmed().isEmpty() || Qt::mightBeRichText(caption))
            continue;
        const QString where = QStringLiteral("%1 %2 \"%3\"")
                                  .arg(window->objectName(),
                                       w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                                 : w->objectName(),
                                       caption);
        if (!kv::ui::captionFits(w))
            faults << where + QStringLiteral(" is cut");
        if (!qobject_cast<const QPushButton *>(w) && pastTheWindowsEdge(w, window))
            faults << where + QStringLiteral(" runs past the window's edge");
        if (const QWidget *box = boxTouched(w, caption))
            faults << where + QStringLiteral(" touches %1").arg(box->objectName());
        if (auto *h = qobject_cast<const QHeaderView *>(w))
            for (const QString &heading : headingsPastTheEdge(h))
                faults << where + QStringLiteral(" shows \"%1\" past the grid's edge").arg(heading);
        if (const QVariant was = w->property("kvSetSmaller"); was.isValid() && keepsItsSize(window))
            faults << where + QStringLiteral(" set smaller, %1 pt from %2 pt").arg(w->font().pointSizeF()).arg(was.toDouble());
        if (const QWidget *box = boxOverCaption(w, caption))
            faults << where + QStringLiteral(" runs under %1").arg(box->objectName());
        if (auto *d = qobject_cast<const QDateTimeEdit *>(w); d && !dateShownWhole(d))
            faults << where + QStringLiteral(" shows part of its date");
        const QRawFont raw = QRawFont::fromFont(w->font());
        for (const QChar c : caption) {
            if (!c.isSpace() && c != QLatin1Char('&') && !raw.supportsCharacter(c)) {
                faults << where + QStringLiteral(" has no glyph for '%1' in %2")
                                      .arg(c)
                                      .arg(raw.familyName());
                break;
            }
        }
    }
    return faults;
}

// A pick box that has the focus as its window opens drops its list at once: the list stands
// under the box (as the style places it, over or below the box, starting at its left edge),
// never where the box was before its window was moved to its place. Empty when no pick box of
// the window has its list open.
QString listAwayFromItsBox(QWidget *window, bool *open)
{
    kv::ui::PickBox *box = nullptr;
    for (kv::ui::PickBox *b : window->findChildren<kv::ui::PickBox *>())
        if (b->view()->isVisible())
            box = b;
    *open = box != nullptr;
    if (!*open)
        return {};
    const QRect list = box->view()->window()->frameGeometry();
    const QRect at(box->mapToGlobal(QPoint(0, 0)), box->size());
    const bool under = std::abs(list.left() - at.left()) <= 8 && list.top() <= at.bottom() + 8
                    && list.bottom() >= at.top() - 8;
    if (under)
        return {};
    return QStringLiteral("%1 %2 opens its list at (%3, %4), away from its box at (%5, %6)")
        .arg(window->objectName(), box->objectName())
        .arg(list.left())
        .arg(list.top())
        .arg(at.left())
        .arg(at.top());
}

// What a window asks of the window manager and what it allows, as the X server holds them.
const QString LongStyle = QStringLiteral("AB1200000001");

// Goods as long as the shop's get: a 12-character style, a long model number, a price of
// seven figures and a quantity of four.
void seedLongGoods(kv::db::Database &db)
{
    db.exec(QStringLiteral("INSERT INTO ProductGroup (Initial, GroupName) VALUES ('AB', 'Product')"));
    kv::test::addProduct(db, QStringLiteral("AB01"), QStringLiteral("Ladies Long Kurta"));
    db.exec(QStringLiteral("UPDATE Product SET Modelno = 'LK-2026-WINTER-09'"));
    kv::test::addStock(db, LongStyle, QStringLiteral("9999999"), 1200, QStringLiteral("AB01"));
}

// What the window shows once it has looked something up.
void showWhatItLooksUp(QWidget *window)
{
    if (auto *f = qobject_cast<frmgoodsinfo *>(window)) {
        f->bouttonshow_Click();
        return;
    }
    if (auto *f = qobject_cast<frmvelto_search *>(window)) {
        kv::stock::setPageOpener([](const QUrl &) {});
        f->txtsearch_key->setText(LongStyle);
        f->boutton_search_Click();
        for (int tick = 0; tick < 12 && f->Timer1->isActive(); ++tick)
            f->Timer1_Timer();
        return;
    }
    if (auto *f = qobject_cast<frmproduct_sales *>(window)) {
        f->txtcus_code->setText(QStringLiteral("0100000001"));
        f->txtcus_name->setText(QStringLiteral("Ladies Long Kurta Wholesale Traders"));
        f->txtamount_due->setText(QStringLiteral("9999999.75"));
        f->txttp_val->setText(QStringLiteral("119999988"));
        return;
    }
}

} // namespace

class ScreenCaptionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "runs on a real display (tests/support/screens/on-display.sh)");
        kv::ui::installScreenKit();
    }

    void everyCaptionIsWhole()
    {
        kv::ui::ScriptedAnswerer answers;
        kv::test::EveryScreenShop shop(1);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        // The window manager makes the frame active: focus reaches the windows opened in it.
        QVERIFY(QTest::qWaitForWindowActive(shop.area()->window(), kv::test::kSignBound));
        seedLongGoods(gShopConnection);
        const QSet<QString> lookingUp {QStringLiteral("frmgoodsinfo"), QStringLiteral("frmvelto_search"),
                                       QStringLiteral("frmproduct_sales")};
        QStringList loaded;
        QHash<QString, QStringList> shownCaptions;

        QStringList faults;
        QStringList checked;
        QStringList listsOpen;
        const QStringList ended = shop.eachScreen([&](const QString &,
                                                      const QList<QPointer<QWidget>> &opened) {
            for (const QPointer<QWidget> &w : opened) {
                bool listOpen = false;
                if (const QString away = listAwayFromItsBox(w, &listOpen); !away.isEmpty())
                    faults << away;
                if (listOpen)
                    listsOpen << w->objectName();
                faults << captionFaults(w);
                checked << w->objectName();
                if (!lookingUp.contains(w->objectName()))
                    continue;
                showWhatItLooksUp(w);
                QCoreApplication::processEvents();
                for (const QString &fault : captionFaults(w))
                    faults << fault + QStringLiteral(" (with its data shown)");
                loaded << w->objectName();
            }
            for (const QPointer<QWidget> &w : opened)
                shownCaptions[w->objectName()] = visibleCaptions(w);
        });
        for (const QString &name : ended)
            faults << name + QStringLiteral(" ended the program");
        // The calendar is the main window's own, opened by F2.
        QPointer<frmCalendar> calendar = frmCalendar::showCalendar(nullptr);
        QCoreApplication::processEvents();
        faults << captionFaults(calendar);
        checked << calendar->objectName();
        calendar->close();
        qInfo() << "checked:" << checked;
        for (const char *must : {"frmsaleproduct", "frmshopacc", "frmshopexpence",
                                 "frmbank_deposit", "frmchange", "frmemp_atten_barcode",
                                 "frmbranch_change", "frmCalendar",
                                 "frmproduct_sales", "frmproduct_list", "frmcus_sales",
                                 "frmScanBarcode"})
            QVERIFY2(checked.contains(QLatin1String(must)), must);
        for (const char *must : {"frmcustomer_info", "frmmarket_list", "frmcustomer_list",
                                 "frmcreditor_info", "frmmoney_receive", "frmconditionsale",
                                 "frmCustomer_Return"})
            QVERIFY2(checked.contains(QLatin1String(must)), must);
        QCOMPARE(QSet<QString>(loaded.cbegin(), loaded.cend()), lookingUp);
        // The windows whose first focus is a pick box opened their lists.
        qInfo() << "lists open:" << listsOpen;
        for (const char *must : {"frmfactoryreturn", "frmmail_setup"})
            QVERIFY2(listsOpen.contains(QLatin1String(must)), must);
        for (const QString &f : faults)
            qWarning().noquote() << f;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 captions cut or covered, listed above")
                                                  .arg(faults.size())));
        // Frames whose captions say what they hold.
        for (const auto &[window, caption] : {std::pair {"frmvelto_search", "Search Key"},
                                              std::pair {"frmvelto_search", "Goods Information"},
                                              std::pair {"frmproduct_sales", "Customer Information"}})
            QVERIFY2(shownCaptions.value(QLatin1String(window)).contains(QLatin1String(caption)),
                     qPrintable(QStringLiteral("%1 shows no \"%2\"").arg(QLatin1String(window), QLatin1String(caption))));
    }
};

QTEST_MAIN(ScreenCaptionsTest)
#include "tst_screen_captions.moc"
