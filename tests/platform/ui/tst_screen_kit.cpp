// The screen kit: windows one of their kind in the frame and gone whole, pick-only lists a
// mouse can leave, money boxes, notices, captions kept whole, menu keys over box keys.

#include "support/screens/boxonscreen.h"

#include "platform/dialogs.h"
#include "platform/entryfilter.h"
#include "platform/outsidewords.h"
#include "platform/twips.h"
#include "platform/ui/adapters.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/datebox.h"
#include "platform/ui/fontwarmup.h"
#include "platform/ui/formkit.h"
#include "platform/ui/notice.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"
#include "platform/ui/windowshape.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextCursor>
#include <QtTest>

#include <future>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

class Child : public QWidget
{
public:
    Child()
    {
        setWindowTitle(QStringLiteral("Child"));
        setFixedSize(kv::pxSize(4000, 3000));
    }
};

class OwnDialog : public QWidget
{
public:
    OwnDialog()
        : QWidget(nullptr, Qt::Dialog)
    {
        setWindowTitle(QStringLiteral("Own"));
        setFixedSize(kv::pxSize(3000, 2000));
    }
};

// A window whose first control is a pick box: the focus comes to it as the window opens.
class PickFirst : public QWidget
{
public:
    PickFirst()
    {
        resize(kv::pxSize(6000, 3000));
        pick = new kv::ui::PickBox(this);
        pick->setGeometry(kv::pxRect(1500, 480, 1800, 315));
        pick->addItems({QStringLiteral("Gift"), QStringLiteral("Return")});
        new QLineEdit(this);
    }
    kv::ui::PickBox *pick;
};

// A window whose pick box checks its choice as the clerk leaves it: the second row is refused
// (the focus is given back, as a refusal's notice does), any other passes.
class LeaveChecked : public QWidget
{
public:
    LeaveChecked()
    {
        setWindowTitle(QStringLiteral("Leave"));
        setFixedSize(kv::pxSize(6000, 3000));
        pick = new kv::ui::PickBox(this);
        pick->setGeometry(kv::pxRect(300, 300, 1800, 315));
        pick->addItems({QStringLiteral("May"), QStringLiteral("April")});
        amount = new QLineEdit(this);
        amount->setGeometry(kv::pxRect(300, 900, 1800, 315));
        save = new QPushButton(QStringLiteral("&Save"), this);
        save->setGeometry(kv::pxRect(300, 1800, 1200, 420));
        cancel = new QPushButton(QStringLiteral("&Cancel"), this);
        cancel->setGeometry(kv::pxRect(1800, 1800, 1200, 420));
        kv::ui::leavesUnchecked(cancel);
        kv::ui::onLeave(pick, [this] {
            ++checks;
            if (pick->currentIndex() == 1)
                pick->setFocus();
        });
        connect(save, &QPushButton::clicked, this, [this] { ++saves; });
        connect(cancel, &QPushButton::clicked, this, [this] { kv::ui::closeWhole(this); });
    }
    kv::ui::PickBox *pick;
    QLineEdit *amount;
    QPushButton *save;
    QPushButton *cancel;
    // Counted beyond the window, which a Cancel or its close box deletes.
    static inline int checks = 0;
    static inline int saves = 0;
};

class Big : public QWidget
{
public:
    Big() { resize(kv::pxSize(12000, 9000)); }
};

struct Frame
{
    QMainWindow main;
    QMdiArea *area = new QMdiArea;
    Frame()
    {
        main.setCentralWidget(area);
        main.resize(1024, 768);
        main.show();
        kv::ui::setFrameArea(area);
    }
    ~Frame() { kv::ui::setFrameArea(nullptr); }
};

} // namespace

class ScreenKitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        kv::ui::installScreenKit();
    }

    // One of its kind, at its own size inside the frame, and gone with its sub-window.
    void openOnePlacedAndClosedWhole()
    {
        Frame frame;
        auto first = kv::ui::openOne<Big>(kv::ui::Placement::maximised());
        QVERIFY(first.fresh);
        QVERIFY(kv::ui::childOf(first.form)->isMaximized());

        auto child = kv::ui::openOne<Child>(kv::ui::Placement::frameShare(3, 3));
        QVERIFY(child.fresh);
        QMdiSubWindow *sub = kv::ui::childOf(child.form);
        QVERIFY(!sub->isMaximized()); // not drawn into the maximised one's state
        QVERIFY(frame.area->viewport()->rect().contains(sub->geometry()));
        QCOMPARE(kv::ui::openOne<Child>(kv::ui::Placement::centred()).form, child.form);
        QVERIFY(!kv::ui::openOne<Child>(kv::ui::Placement::centred()).fresh);

        // A window closed by its own button (close()) or deleted takes its frame with it.
        first.form->close();
        QTRY_COMPARE(frame.area->subWindowList().size(), 1);
        delete child.form;
        QTRY_COMPARE(frame.area->subWindowList().size(), 0);
        QVERIFY(kv::ui::openedOne<Child>() == nullptr);
        QVERIFY(kv::ui::openOne<Child>(kv::ui::Placement::centred()).fresh);
        kv::ui::closeWhole(kv::ui::openedOne<Child>());
        QTRY_COMPARE(frame.area->subWindowList().size(), 0);
    }

    // Beside a frame, a window of its own: centred on the screen, or a child window of the
    // main window at fractions of the frame's size from its outer corner; one of its kind.
    void windowsOfTheirOwnBesideTheFrame()
    {
        Frame frame;
        auto own = kv::ui::openOne<OwnDialog>(kv::ui::Placement::onScreen());
        QVERIFY(own.fresh && own.form->isVisible() && own.form->isWindow());
        QVERIFY(!kv::ui::childOf(own.form));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(own.form->pos(), screen.center() - own.form->rect().center());
        own.form->close();
        QTRY_VERIFY(!kv::ui::openedOne<OwnDialog>());

        auto over = kv::ui::openOne<OwnDialog>(kv::ui::Placement::overMainWindow(1.0 / 3, 1.0 / 4.5));
        QVERIFY(over.form->isVisible() && over.form->isWindow());
        QVERIFY(!kv::ui::childOf(over.form));
        QCOMPARE(over.form->parentWidget(), &frame.main);
        const QPoint at = frame.main.frameGeometry().topLeft()
            + QPoint(kv::px(int(kv::ui::frameWidth() * (1.0 / 3))),
                     kv::px(int(kv::ui::frameHeight() * (1.0 / 4.5))));
        QCOMPARE(over.form->pos(), at);
        QCOMPARE(kv::ui::openOne<OwnDialog>(kv::ui::Placement::overMainWindow(0.5, 0.5)).form,
                 over.form);
        QCOMPARE(over.form->pos(), at); // brought to the front where it stands
        delete over.form;
    }

    // The right button's press goes to its handler at its point and never reaches the grid,
    // whose current row stays; the left one passes.
    void rightPressTakenBeforeTheControl()
    {
        QTableWidget grid(3, 1);
        for (int r = 0; r < 3; ++r)
            grid.setItem(r, 0, new QTableWidgetItem(QString::number(r)));
        grid.resize(200, 200);
        grid.show();
        grid.setCurrentCell(0, 0);
        QList<QPoint> pressed;
        kv::ui::onRightPress(grid.viewport(), [&](const QPoint &at) { pressed << at; });
        const QPoint third = grid.visualItemRect(grid.item(2, 0)).center();
        QTest::mousePress(grid.viewport(), Qt::RightButton, {}, third);
        QTest::mouseRelease(grid.viewport(), Qt::RightButton, {}, third);
        QCOMPARE(pressed, QList<QPoint> {third});
        QCOMPARE(grid.currentRow(), 0);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, third);
        QCOMPARE(grid.currentRow(), 2);
        QCOMPARE(pressed.size(), 1);
    }

    // A place past the frame's edge is pulled inside it.
    void placeStaysInsideTheFrame()
    {
        Frame frame;
        auto child = kv::ui::openOne<Child>(kv::ui::Placement::at(60000, 60000));
        QMdiSubWindow *sub = kv::ui::childOf(child.form);
        QVERIFY(frame.area->viewport()->rect().contains(sub->geometry()));
        kv::ui::closeWhole(child.form);
    }

    // A pick box that takes the focus as its window opens drops its list under the box once
    // the window stands at its place, before the opening returns (not where the window was
    // shown first, at the frame's corner).
    void pickListOfAWindowOpeningDropsUnderItsBox()
    {
        Frame frame;
        QVERIFY(QTest::qWaitForWindowActive(&frame.main));
        auto opened = kv::ui::openOne<PickFirst>(kv::ui::Placement::at(4000, 3000));
        kv::ui::PickBox *pick = opened.form->pick;
        QVERIFY(pick->view()->isVisible());
        const QRect list = pick->view()->window()->geometry();
        const QPoint box = pick->mapToGlobal(QPoint(0, 0));
        QVERIFY2(std::abs(list.left() - box.x()) <= 8 && list.top() <= box.y() + pick->height() + 8
                     && list.bottom() >= box.y() - 8,
                 qPrintable(QStringLiteral("list at (%1, %2), box at (%3, %4)")
                                .arg(list.left()).arg(list.top()).arg(box.x()).arg(box.y())));
        QTest::keyClick(pick->view(), Qt::Key_Escape);
        kv::ui::closeWhole(opened.form);
    }

    void pickBoxLetsTheMouseMoveOnAndEscapeStay()
    {
        QWidget w;
        auto *pick = new kv::ui::PickBox(&w);
        pick->addItems({QStringLiteral("Card"), QStringLiteral("Cash"), QStringLiteral("Credit")});
        pick->setCurrentIndex(1);
        auto *next = new QLineEdit(&w);
        int activated = -1;
        connect(pick, &QComboBox::activated, this, [&](int i) { activated = i; });
        pick->setMoveOn([next] { next->setFocus(); });
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        // The keyboard brings the focus: the list drops down.
        next->setFocus();
        pick->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(pick->view()->isVisible());
        // The mouse picks "Card": the list closes, the pick is taken, the focus moves on and
        // the list does not drop down again.
        const QRect row = pick->view()->visualRect(pick->model()->index(0, 0));
        QTest::mouseClick(pick->view()->viewport(), Qt::LeftButton, {}, row.center());
        QTRY_VERIFY(next->hasFocus());
        QCOMPARE(activated, 0);
        QCOMPARE(pick->currentText(), QStringLiteral("Card"));
        QCoreApplication::processEvents();
        QVERIFY(!pick->view()->isVisible());

        // Escape closes the list for good and leaves the focus in the box: only a pick moves
        // on (a card list closed by Escape must not jump to Finish with no card name).
        QVERIFY(next->hasFocus());
        pick->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(pick->view()->isVisible());
        QTest::keyClick(pick->view(), Qt::Key_Escape);
        QTRY_VERIFY(!pick->view()->isVisible());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(pick->hasFocus());
        QVERIFY(!pick->view()->isVisible());
        QCOMPARE(pick->currentText(), QStringLiteral("Card"));
        next->setFocus();

        // On the closed box: typing is dropped, Delete clears when allowed, Enter opens the
        // list on its first row when nothing is chosen, and Enter there takes it and moves on.
        pick->setOpensOnFocus(false);
        pick->setFocus(Qt::TabFocusReason);
        QVERIFY(!pick->view()->isVisible());
        QTest::keyClicks(pick, QStringLiteral("cr"));
        QCOMPARE(pick->currentText(), QStringLiteral("Card"));
        QTest::keyClick(pick, Qt::Key_Delete);
        QCOMPARE(pick->currentIndex(), 0);
        pick->setClearable(true);
        QSignalSpy cleared(pick, &kv::ui::PickBox::cleared);
        QTest::keyClick(pick, Qt::Key_Delete);
        QCOMPARE(pick->currentIndex(), -1);
        QCOMPARE(cleared.size(), 1);
        QTest::keyClick(pick, Qt::Key_Return);
        QVERIFY(pick->view()->isVisible());
        QVERIFY(pick->hasFocus() || pick->view()->hasFocus());
        QTest::keyClick(pick->view(), Qt::Key_Return);
        QVERIFY(next->hasFocus());
        QCOMPARE(pick->currentText(), QStringLiteral("Card"));
        QCOMPARE(activated, 0);
    }

    // The list opens showing the row Enter takes, highlighted: the chosen one, else the first
    // (Down then goes to the second). Enter takes it, runs the pick's handler and moves on
    // while the key is handled; Tab closes the list without a pick and leaves the box.
    void pickListShowsTheRowEnterTakes()
    {
        QWidget w;
        auto *pick = new kv::ui::PickBox(&w);
        pick->addItems({QStringLiteral("Visa"), QStringLiteral("Amex"), QStringLiteral("Nexus")});
        pick->setCurrentIndex(-1);
        auto *next = new QLineEdit(&w);
        QStringList seen;
        connect(pick, &QComboBox::activated, this, [&](int i) {
            // The handler runs before the focus moves on, with the pick in the box.
            seen << pick->itemText(i) + (next->hasFocus() ? QStringLiteral(" late") : QString());
        });
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const auto shown = [pick] {
            const QModelIndex current = pick->view()->currentIndex();
            return pick->view()->selectionModel()->isSelected(current) ? current.row() : -1;
        };

        next->setFocus();
        pick->setFocus(Qt::TabFocusReason);
        QVERIFY(pick->view()->isVisible()); // at once: the next key goes to the open list
        QCOMPARE(shown(), 0);
        QTest::keyClick(pick->view(), Qt::Key_Down);
        QCOMPARE(shown(), 1);
        QTest::keyClick(pick->view(), Qt::Key_Return);
        QVERIFY(!pick->view()->isVisible());
        QVERIFY(next->hasFocus());
        QCOMPARE(seen, QStringList {QStringLiteral("Amex")});

        pick->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(shown(), 1); // the chosen row
        QTest::keyClick(pick->view(), Qt::Key_Down);
        QTest::keyClick(pick->view(), Qt::Key_Tab);
        QVERIFY(!pick->view()->isVisible());
        QVERIFY(next->hasFocus());
        QCOMPARE(pick->currentText(), QStringLiteral("Amex"));
        QCOMPARE(seen.size(), 1);
    }

    // A window with pick-only lists may be torn down in any order: the drop-down's popup is a
    // top-level window of its own, so a clean-up that deletes every top-level window can
    // delete it before the box. The box never reaches into a list being destroyed, and one
    // that lost its list still takes keys.
    void pickBoxTornDownInAnyOrder_data()
    {
        QTest::addColumn<bool>("popupFirst");
        QTest::addColumn<bool>("listOpen");
        QTest::newRow("window first, list closed") << false << false;
        QTest::newRow("window first, list open") << false << true;
        QTest::newRow("popup first, list closed") << true << false;
        QTest::newRow("popup first, list open") << true << true;
    }

    void pickBoxTornDownInAnyOrder()
    {
        QFETCH(bool, popupFirst);
        QFETCH(bool, listOpen);
        auto *w = new QWidget;
        auto *pick = new kv::ui::PickBox(w);
        pick->addItems({QStringLiteral("Card"), QStringLiteral("Cash")});
        auto *next = new QLineEdit(w);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QPointer<QWidget> popup = pick->view()->window();
        QVERIFY(popup != w);
        if (listOpen) {
            pick->showPopup();
            QTRY_VERIFY(pick->view()->isVisible());
        }
        if (popupFirst) {
            delete popup.data();
            pick->setFocus();
            QTest::keyClick(pick, Qt::Key_Return); // no list to open: on to the next box
            QVERIFY(next->hasFocus());
        }
        QPointer<kv::ui::PickBox> box = pick;
        delete w;
        QVERIFY(!box && !popup);
        QCoreApplication::processEvents();
    }

    void pickOnlyLineBox()
    {
        QLineEdit box;
        int opened = 0, cleared = 0;
        kv::ui::pickOnly(&box, [&] { ++opened; }, [&] { ++cleared; });
        QTest::keyClicks(&box, QStringLiteral("12ab"));
        QVERIFY(box.text().isEmpty());
        QTest::keyClick(&box, Qt::Key_Return);
        QTest::keyClick(&box, Qt::Key_Delete);
        QCOMPARE(opened, 1);
        QCOMPARE(cleared, 1);
    }

    // A date box stands where its twips say under its name, showing "dd/MM/yyyy" or, where
    // asked, the computer's short date as a plain date box does, its calendar where asked.
    void dateBoxesShowTheirForm()
    {
        QWidget w;
        const QDateEdit plain;
        QDateEdit *day = kv::ui::dateBox(&w, QStringLiteral("txtday"), QRect(1500, 600, 1800, 315));
        QDateEdit *shortDay = kv::ui::dateBox(&w, QStringLiteral("saledate"), QRect(0, 0, 1500, 300),
                                              kv::ui::Calendar::None, kv::ui::DateForm::ComputerShort);
        QCOMPARE(day->objectName(), QStringLiteral("txtday"));
        QCOMPARE(day->geometry(), kv::pxRect(1500, 600, 1800, 315));
        QCOMPARE(day->displayFormat(), QStringLiteral("dd/MM/yyyy"));
        QVERIFY(day->calendarPopup());
        QCOMPARE(shortDay->displayFormat(), plain.displayFormat());
        QVERIFY(!shortDay->calendarPopup());
        QCOMPARE(w.findChildren<QDateEdit *>().size(), 2);
    }

    void amountBoxKeys_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("refusals");
        // clang-format off
        QTest::newRow("whole amount")        << "1250"     << "1250"    << 0;
        QTest::newRow("two decimals")        << "12.50"    << "12.50"   << 0;
        QTest::newRow("third decimal dropped") << "12.505" << "12.50"   << 0;
        QTest::newRow("second point refused")  << "1.2.5"  << "1.25"    << 1;
        QTest::newRow("letters refused")     << "1a2"      << "12"      << 1;
        QTest::newRow("longer than the box") << "12345678" << "123456"  << 0;
        // clang-format on
    }

    void amountBoxKeys()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, refusals);
        kv::ui::ScriptedAnswerer answers;
        kv::ui::AmountBox box(nullptr, QStringLiteral("txtamount"), 6);
        box.onRefusal({QStringLiteral("Only digits."), QStringLiteral("Amount")});
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.text(), shown);
        QCOMPARE(int(answers.messages.size()), refusals);
        QCOMPARE(box.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(box.amount().has_value(), !shown.isEmpty());
    }

    // Twelve digits before the point, two after; a longer amount set into the box is none.
    void amountBoxTakesTwelveDigitsBeforeThePoint()
    {
        kv::ui::AmountBox box(nullptr, QStringLiteral("txtamount"), 24);
        QTest::keyClicks(&box, QStringLiteral("12345678901234.567"));
        QCOMPARE(box.text(), QStringLiteral("123456789012.56"));
        QCOMPARE(box.amount(), kv::Money::parse(QStringLiteral("123456789012.56")));
        box.setCursorPosition(0);
        QTest::keyClick(&box, Qt::Key_9);
        QCOMPARE(box.text(), QStringLiteral("123456789012.56"));

        box.setText(QStringLiteral("922337203685477.5807"));
        QVERIFY(!box.amount());
        box.setText(QStringLiteral("12.345678"));
        QCOMPARE(box.amount(), kv::Money::parse(QStringLiteral("12.35")));
    }

    // A box whose text is stored takes text only, however it comes in: the one-line box and the
    // editable list's box without line breaks, the multi-line box with them; no direction
    // marks; no more characters than a text column holds (what was typed or pasted last is cut).
    void freeTextBoxesTakeTextOnly()
    {
        QWidget window;
        auto *line = new QLineEdit(&window);
        kv::ui::freeTextBox(line);
        auto *list = new QComboBox(&window);
        list->setEditable(true);
        kv::ui::freeTextBox(list);
        auto *lines = new QPlainTextEdit(&window);
        kv::ui::freeTextBox(lines);
        const QString nul(QChar(u'\0'));
        const QString longText(10000, QLatin1Char('x'));
        // clang-format off
        const struct { const char *name; QString in, oneLine, multiLine; } cases[] = {
            {"controls",       QStringLiteral("Tea\x01\x07\x1b\x7f cups"),           QStringLiteral("Tea cups"),        QStringLiteral("Tea cups")},
            {"NUL",            QStringLiteral("Ra") + nul + QStringLiteral("him"),    QStringLiteral("Rahim"),           QStringLiteral("Rahim")},
            {"line breaks",    QStringLiteral("1 Lake Rd\r\nDhaka\tNorth"),         QStringLiteral("1 Lake RdDhakaNorth"), QStringLiteral("1 Lake Rd\nDhakaNorth")},
            {"right-to-left",  QStringLiteral("Tea \u202Egpj.exE\u202C"),            QStringLiteral("Tea gpj.exE"),     QStringLiteral("Tea gpj.exE")},
            {"isolates",       QStringLiteral("\u2066a\u2069\u2067b\u2068c\u202Bd"), QStringLiteral("abcd"),            QStringLiteral("abcd")},
            {"too long",       longText,                                            longText.left(kv::ui::kTextColumnChars), longText.left(kv::ui::kTextColumnChars)},
            {"letters beyond ASCII", QStringLiteral("\u00C6r\u00F8 caf\u00E9 \u03A9"), QStringLiteral("\u00C6r\u00F8 caf\u00E9 \u03A9"), QStringLiteral("\u00C6r\u00F8 caf\u00E9 \u03A9")},
        };
        // clang-format on
        for (const auto &c : cases) {
            QGuiApplication::clipboard()->setText(c.in);
            line->clear();
            line->paste();
            QVERIFY2(line->text() == c.oneLine, c.name);
            list->clearEditText();
            list->lineEdit()->paste();
            QVERIFY2(list->currentText() == c.oneLine, c.name);
            lines->clear();
            lines->paste();
            QVERIFY2(lines->toPlainText() == c.multiLine, c.name);
            QVERIFY2(lines->textCursor().position() == int(c.multiLine.size()), c.name);
        }
        // Typed in the middle of a full box: the typed letter is the one cut.
        lines->setPlainText(longText.left(kv::ui::kTextColumnChars));
        QTextCursor at = lines->textCursor();
        at.setPosition(3);
        lines->setTextCursor(at);
        QTest::keyClicks(lines, QStringLiteral("ab"));
        QCOMPARE(lines->toPlainText(), longText.left(kv::ui::kTextColumnChars));
        QCOMPARE(lines->textCursor().position(), 3);
    }

    // Every box the kit builds or filters drops control characters and the marks that turn the
    // text's direction, however they come in.
    void boxesDropControlCharacters()
    {
        QWidget window;
        QLineEdit *plain = kv::ui::lineBox(&window, QStringLiteral("txtname"), {0, 0, 1500, 315});
        auto *filtered = new QLineEdit(&window);
        kv::ui::EntryFilter::install(filtered, kv::ui::EntryFilter::NoApostrophe);
        auto *amount = new kv::ui::AmountBox(&window, QStringLiteral("txtamount"), 12);
        const QString nul(QChar(u'\0'));
        // clang-format off
        const struct { QLineEdit *box; const char *name; QString in, shown; } cases[] = {
            {plain,    "line box",   QStringLiteral("ST01") + nul + QStringLiteral("\t9\r\n"), QStringLiteral("ST019")},
            {filtered, "filtered",   QStringLiteral("Ra") + nul + QStringLiteral("him\x1b"),    QStringLiteral("Rahim")},
            {amount,   "amount box", QStringLiteral("12") + nul + QStringLiteral("5\x7f"),       QStringLiteral("125")},
            {plain,    "direction marks", QStringLiteral("Tea \u202Egpj.exE\u202C \u2067x\u2069 \u202Ay"), QStringLiteral("Tea gpj.exE x y")},
        };
        // clang-format on
        for (const auto &c : cases) {
            // Pasted.
            c.box->clear();
            QGuiApplication::clipboard()->setText(c.in);
            c.box->paste();
            QCOMPARE(c.box->text(), c.shown);
            QCOMPARE(c.box->cursorPosition(), int(c.shown.size()));
            // Typed: one key carrying the whole text, as a scanner or a composed key may.
            c.box->clear();
            QTest::sendKeyEvent(QTest::Press, c.box, Qt::Key_1, c.in, Qt::NoModifier);
            QCOMPARE(c.box->text(), c.shown);
            // Committed by an input method.
            c.box->clear();
            QInputMethodEvent commit;
            commit.setCommitString(c.in);
            QCoreApplication::sendEvent(c.box, &commit);
            QVERIFY2(c.box->text() == c.shown, c.name);
        }
    }

    void tellShowsTheNoticeAndFocusesItsBox()
    {
        QWidget w;
        auto *box = new QLineEdit(&w);
        box->setObjectName(QStringLiteral("txtbox"));
        new QLineEdit(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        kv::ui::ScriptedAnswerer answers;
        kv::ui::tell(&w, {QStringLiteral("Wrong."), QStringLiteral("Box"),
                          kv::ui::Icon::Information, QStringLiteral("txtbox")});
        QCOMPARE(answers.lastText(), QStringLiteral("Wrong."));
        QCOMPARE(answers.last()->title, QStringLiteral("Box"));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Information);
        QTRY_VERIFY(box->hasFocus());
    }

    // Whatever words reach a message box, it stands within the screen with its buttons, its
    // Details shown or not, and Return gives its first button: a megabyte of words, a thousand
    // lines, control characters, a right-to-left mark, markup and nothing. It shows them plain
    // and readable; what it had to cut is in its Details part, whole, before the details the
    // caller gave.
    void messageBoxesStandWithinTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("details");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QString>("shown"); // the start of what the box shows
        QTest::addColumn<bool>("cut");
        const auto repeated = [](const QString &piece, int size) {
            QString text;
            while (text.size() < size)
                text += piece;
            return text;
        };
        const int megabyte = 1 << 20;
        const QString refused = QStringLiteral("The head office refused the call.\n\nDetails: ");
        const int ok = int(kv::ui::Buttons::Ok), yesNo = int(kv::ui::Buttons::YesNo);
        // clang-format off
        QTest::newRow("a megabyte of words")     << refused + repeated(QStringLiteral("closed "), megabyte) << QString() << ok << refused + QStringLiteral("closed closed") << true;
        QTest::newRow("a megabyte, no blank")    << repeated(QStringLiteral("x"), megabyte) << QString() << ok << QStringLiteral("xxxxxxxx") << true;
        QTest::newRow("a megabyte asked")        << QStringLiteral("Go on?\n") + repeated(QStringLiteral("x "), megabyte) << QString() << yesNo << QStringLiteral("Go on?\nx x") << true;
        QTest::newRow("a thousand lines")        << repeated(QStringLiteral("refused\n"), 8000) << QString() << ok << QStringLiteral("refused\nrefused\n") << true;
        QTest::newRow("control characters")      << QStringLiteral("Refused:\a\x1b[2J\b closed") << QString() << ok << QStringLiteral("Refused:\uFFFD\uFFFD[2J\uFFFD closed") << false;
        QTest::newRow("a right-to-left mark")    << QStringLiteral("\u200FInvoice 07050001 is \u202Eclosed\u202C.") << QString() << ok << QStringLiteral("Invoice 07050001 is closed.") << false;
        QTest::newRow("markup shown as it is")   << QStringLiteral("<b>closed</b><img src=\"x.png\">") << QString() << ok << QStringLiteral("<b>closed</b><img src=\"x.png\">") << false;
        QTest::newRow("nothing")                 << QString() << QString() << ok << QString() << false;
        QTest::newRow("a megabyte of details")   << QStringLiteral("Refused: closed at the head office.") << repeated(QStringLiteral("closed "), megabyte) << ok << QStringLiteral("Refused: closed at the head office.") << false;
        // clang-format on
    }
    void messageBoxesStandWithinTheScreen()
    {
        QFETCH(QString, text);
        QFETCH(QString, details);
        QFETCH(int, buttons);
        QFETCH(QString, shown);
        QFETCH(bool, cut);
        kv::ui::Answer answer = kv::ui::Answer::Cancel;
        const kv::test::BoxSeen seen = kv::test::seeMessageBox([&] {
            answer = kv::ui::msgBox(text, kv::ui::Icon::Critical, kv::ui::Buttons(buttons),
                                    QStringLiteral("Head Office"), details);
        });
        QVERIFY2(seen.shown && seen.faults.isEmpty(), qPrintable(seen.faults.join(u'\n')));
        QCOMPARE(answer, buttons == int(kv::ui::Buttons::YesNo) ? kv::ui::Answer::Yes : kv::ui::Answer::Ok);
        QVERIFY2(seen.text.startsWith(shown), qPrintable(seen.text.left(200)));
        for (const QChar c : seen.text)
            QVERIFY2(c == QLatin1Char('\n') || (c.category() != QChar::Other_Control
                                                && !kv::turnsDirection(c) && !kv::marksDirection(c)),
                     qPrintable(QString::number(c.unicode(), 16)));
        QCOMPARE(seen.text.endsWith(QChar(0x2026)), cut);
        if (cut) {
            // The whole, up to what a Details part holds, from its start.
            QVERIFY(seen.details.size() > seen.text.size());
            QVERIFY(seen.details.startsWith(seen.text.chopped(1)));
        } else if (details.isEmpty()) {
            QCOMPARE(seen.details, QString());
        } else {
            QVERIFY(seen.details.startsWith(QStringLiteral("closed closed")));
            QVERIFY(seen.details.size() < details.size());
        }
    }

    // A file's path in a message (a delivered list refused, say) breaks after its "/", as the
    // text lets it: the box puts no place to break of its own inside it, so the path copied
    // from the box is the path. A run that cannot break gets them, every 60 characters. Either
    // box stands within the screen.
    void messageBoxesKeepPathsWhole()
    {
        QString path = QStringLiteral("/home");
        for (int i = 0; i < 12; ++i)
            path += QStringLiteral("/kelvora-shop-folder-%1").arg(i);
        path += QStringLiteral("/Help/Delivered/sysinfo.csv");
        QVERIFY(path.size() > 200);
        kv::test::BoxSeen seen = kv::test::seeMessageBox([&] {
            kv::ui::msgBox(path
                               + QStringLiteral(", line 2, column 2 (hoInitial): \"D\" is not a "
                                                "chain code."),
                           kv::ui::Icon::Exclamation,
                           kv::ui::Buttons::Ok,
                           QStringLiteral("Delivered Lists"));
        });
        QVERIFY2(seen.shown && seen.faults.isEmpty(), qPrintable(seen.faults.join(u'\n')));
        QVERIFY2(seen.held.startsWith(path + QLatin1Char(',')), qPrintable(seen.held));
        seen = kv::test::seeMessageBox([&] {
            kv::ui::msgBox(QString(200, u'x'),
                           kv::ui::Icon::Exclamation,
                           kv::ui::Buttons::Ok,
                           QStringLiteral("Delivered Lists"));
        });
        QVERIFY2(seen.shown && seen.faults.isEmpty(), qPrintable(seen.faults.join(u'\n')));
        QCOMPARE(seen.held.count(QChar(0x200B)), 3);
    }

    // A background drawn on a thread (text on a shaped panel) lands as the same picture drawn
    // in place, with the outline taken from it.
    void pictureDrawnMeanwhileIsThePictureDrawnInPlace()
    {
        const auto draw = [] {
            QImage img(QSize(120, 80), QImage::Format_ARGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.setBrush(QColor(30, 70, 130));
            p.drawEllipse(QRect(0, 0, 119, 79));
            p.setPen(QColor(250, 250, 235));
            p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("Kelvora"));
            return img;
        };
        QWidget inPlace;
        const QLabel *placedBox = kv::ui::pictureBackground(&inPlace, draw());
        QWidget drawn;
        kv::ui::PictureBackground meanwhile(&drawn, QSize(120, 80),
                                            kv::ui::PictureBackground::draw(draw));
        QCOMPARE(meanwhile.picBox()->objectName(), QStringLiteral("picBox"));
        QCOMPARE(meanwhile.picBox()->geometry(), placedBox->geometry());
        meanwhile.wait();
        meanwhile.wait(); // once only: the picture stays
        const QImage expected = placedBox->pixmap().toImage();
        QCOMPARE(meanwhile.picBox()->pixmap().toImage(), expected);
        QCOMPARE(meanwhile.outline(), kv::ui::make_window_region(expected));
        QVERIFY(!meanwhile.outline().isEmpty());
        // The background under the controls shows it too.
        const auto labels = drawn.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        for (const QLabel *l : labels)
            QCOMPARE(l->pixmap().toImage(), expected);
    }

    // Work that draws text off the window's thread waits for the font configuration's reading
    // and runs on the warm-up's own thread, in the order it was handed over; once that thread
    // has ended, on a thread of its own. What it gives back, or its failure, comes through the
    // future.
    void workHandedToTheFontWarmUp()
    {
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        std::thread::id readingThread;
        kv::ui::FontWarmUp warmUp([&] {
            readingThread = std::this_thread::get_id();
            released.wait();
        });
        // A check that fails before the reading is let go still lets it end (the warm-up's end
        // waits for its thread).
        bool let = false;
        const auto letGo = [&] {
            if (!std::exchange(let, true))
                release.set_value();
        };
        const auto atEnd = qScopeGuard(letGo);
        std::vector<int> order;
        auto first = kv::ui::afterFontWarmUp([&] {
            order.push_back(1);
            return std::this_thread::get_id();
        });
        auto failing = kv::ui::afterFontWarmUp([&]() -> int {
            order.push_back(2);
            throw std::runtime_error("no face");
        });
        QCOMPARE(first.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
        letGo();
        QCOMPARE(first.get(), readingThread);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, failing.get());
        warmUp.wait();
        QCOMPARE(order, (std::vector<int> {1, 2}));

        auto later = kv::ui::afterFontWarmUp([] { return std::this_thread::get_id(); });
        QVERIFY(later.get() != std::this_thread::get_id());
        auto laterFailing = kv::ui::afterFontWarmUp([]() -> int { throw std::runtime_error("x"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, laterFailing.get());
    }

    // The warm-up's thread starts beside the thread that starts it and may then run on every
    // core that thread may: the program's whole set, or the one core it is held to.
    void fontWarmUpMayUseTheStartersCores()
    {
        cpu_set_t all;
        CPU_ZERO(&all);
        QCOMPARE(::sched_getaffinity(0, sizeof all, &all), 0);
        const auto restore = qScopeGuard([&] { ::sched_setaffinity(0, sizeof all, &all); });
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        for (const cpu_set_t *cores : {&all, &one}) {
            QCOMPARE(::sched_setaffinity(0, sizeof *cores, cores), 0);
            cpu_set_t seen;
            CPU_ZERO(&seen);
            bool read = false;
            {
                kv::ui::FontWarmUp warmUp([&] {
                    ::sched_getaffinity(0, sizeof seen, &seen);
                    read = true;
                });
            }
            QVERIFY(read);
            QVERIFY(CPU_EQUAL(&seen, cores));
        }
    }

    // A thread that waits for the warm-up lends it its own core for the wait (it stands idle
    // meanwhile, whereas the core the warm-up runs on may be busy with other work), and the
    // warm-up may use every core again afterwards. Nothing is lent once its thread has ended.
    void waitingForTheFontWarmUpLendsItTheWaitersCore()
    {
        cpu_set_t all;
        CPU_ZERO(&all);
        QCOMPARE(::sched_getaffinity(0, sizeof all, &all), 0);
        if (CPU_COUNT(&all) < 2)
            QSKIP("needs two cores");
        const auto restore = qScopeGuard([&] { ::sched_setaffinity(0, sizeof all, &all); });
        cpu_set_t two;
        CPU_ZERO(&two);
        for (int c = 0, n = 0; n < 2; ++c)
            if (CPU_ISSET(c, &all)) {
                CPU_SET(c, &two);
                ++n;
            }
        QCOMPARE(::sched_setaffinity(0, sizeof two, &two), 0);

        std::promise<pid_t> started;
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        kv::ui::FontWarmUp warmUp([&] {
            started.set_value(::gettid());
            released.wait();
        });
        auto letGo = qScopeGuard([&] { release.set_value(); });
        const pid_t thread = started.get_future().get();
        const auto coresOf = [&] {
            cpu_set_t cores;
            CPU_ZERO(&cores);
            ::sched_getaffinity(thread, sizeof cores, &cores);
            return cores;
        };
        cpu_set_t seen = coresOf();
        QVERIFY(CPU_EQUAL(&two, &seen));
        {
            const kv::ui::detail::CoreLent lent;
            const cpu_set_t lentCores = coresOf();
            QCOMPARE(CPU_COUNT(&lentCores), 1);
            cpu_set_t inTwo;
            CPU_AND(&inTwo, &lentCores, &two);
            QCOMPARE(CPU_COUNT(&inTwo), 1);
        }
        seen = coresOf();
        QVERIFY(CPU_EQUAL(&two, &seen));

        release.set_value();
        letGo.dismiss();
        warmUp.wait();
        const kv::ui::detail::CoreLent afterItsEnd; // its thread is gone: nothing to lend
        kv::ui::awaitFontWarmUp();
    }

    // A caption grows into free room beside it; boxed in, its font steps down; either way it
    // is whole afterwards. Grid headers too.
    void captionsAreKeptWhole()
    {
        QWidget w;
        w.resize(600, 200);
        const QString caption = QStringLiteral("Previous Amount of the day");
        auto *free = new QLabel(caption, &w);
        free->setGeometry(10, 10, 40, 20);
        auto *boxed = new QLabel(QStringLiteral("Previous Amount"), &w);
        boxed->setGeometry(10, 40, 60, 20);
        auto *neighbour = new QLineEdit(&w);
        neighbour->setGeometry(90, 40, 100, 20);
        auto *right = new QLabel(caption, &w);
        right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        right->setGeometry(500, 70, 60, 20);
        auto *grid = new QTableWidget(2, 2, &w);
        grid->setGeometry(10, 100, 500, 80);
        grid->setHorizontalHeaderLabels({QStringLiteral("Unit Discount"), QStringLiteral("Sub Total")});
        grid->horizontalHeader()->resizeSection(0, 30);
        grid->horizontalHeader()->resizeSection(1, 30);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const double pointsBefore = boxed->font().pointSizeF();
        QVERIFY(!kv::ui::captionFits(free));
        QVERIFY(!kv::ui::captionFits(grid->horizontalHeader()));

        kv::ui::fitCaptions(&w);
        for (QWidget *c : {static_cast<QWidget *>(free), static_cast<QWidget *>(boxed),
                           static_cast<QWidget *>(right),
                           static_cast<QWidget *>(grid->horizontalHeader())})
            QVERIFY2(kv::ui::captionFits(c),
                     qPrintable(QStringLiteral("%1 %2,%3 %4").arg(c->metaObject()->className()).arg(c->x()).arg(c->y()).arg(c->width())));
        QCOMPARE(free->x(), 10);
        QCOMPARE(free->font().pointSizeF(), pointsBefore);
        QVERIFY(boxed->geometry().right() < neighbour->x()); // never over the box beside it
        QVERIFY(boxed->font().pointSizeF() < pointsBefore);
        QCOMPARE(right->geometry().right(), 559); // a right-aligned caption grows leftwards
    }

    // The main window's menu keys win over the editing keys of the box that has the focus;
    // the box keeps copy, paste and the like.
    void menuShortcutsWinOverBoxKeys()
    {
        QMainWindow main;
        QAction *exit = main.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("E&xit"));
        exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
        auto *box = new QLineEdit;
        main.setCentralWidget(box);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        main.activateWindow();
        box->setFocus();
        box->setText(QStringLiteral("12345"));
        box->setCursorPosition(0);
        QSignalSpy triggered(exit, &QAction::triggered);
        QTest::keyClick(box, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(triggered.size(), 1);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box->selectedText(), QStringLiteral("12345"));
    }
    // Windows inside the frame are not dialogs, yet Enter presses a button as in a dialog: the
    // focused button, else the window's default button; once, and never a disabled one.
    void enterPressesTheFocusedOrTheDefaultButton()
    {
        Frame frame;
        auto *form = new QWidget;
        auto *box = new QLineEdit(form);
        auto *taken = new QLineEdit(form); // a box that takes Enter itself
        taken->move(0, 30);
        auto *show = new QPushButton(QStringLiteral("S&how"), form);
        auto *cancel = new QPushButton(QStringLiteral("&Cancel"), form);
        show->move(0, 60);
        cancel->move(100, 60);
        show->setDefault(true);
        int shows = 0;
        int cancels = 0;
        int taker = 0;
        QObject::connect(show, &QPushButton::clicked, [&] { ++shows; });
        QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
        kv::ui::onKey(taken, [&](QKeyEvent *key) {
            if (key->key() != Qt::Key_Return)
                return false;
            ++taker;
            return true;
        });
        QPointer<QWidget> slot;
        kv::ui::openOne(slot, kv::ui::Placement::centred(), [form] { return form; });
        QVERIFY(QTest::qWaitForWindowExposed(&frame.main));
        frame.main.activateWindow();

        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(shows, 2);
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
        QCOMPARE(cancels, 1);
        show->setFocus();
        QTest::keyClick(show, Qt::Key_Return);
        QCOMPARE(shows, 3);
        taken->setFocus();
        QTest::keyClick(taken, Qt::Key_Return);
        QCOMPARE(taker, 1);
        QCOMPARE(shows, 3);
        show->setEnabled(false);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(shows, 3);
        QCOMPARE(cancels, 1);
        kv::ui::closeWhole(form);
    }

    // The window in front inside the frame keeps its keys: its Alt letters before the menu
    // bar's (the menu bar keeps a letter the window has no control of), Tab round its
    // controls (a read-only grid one stop, a text box never taking Tab as a character), and
    // Ctrl+F4 closes it as its close box does.
    void frontWindowKeepsItsKeys()
    {
        Frame frame;
        QMenu *report = frame.main.menuBar()->addMenu(QStringLiteral("&Report"));
        report->addAction(QStringLiteral("Account Report"));
        QMenu *account = frame.main.menuBar()->addMenu(QStringLiteral("A&ccount"));
        account->addAction(QStringLiteral("Money Receive"));
        QMenu *help = frame.main.menuBar()->addMenu(QStringLiteral("&Help"));
        help->addAction(QStringLiteral("About"));
        auto *form = new QWidget;
        form->setObjectName(QStringLiteral("frmfront"));
        form->resize(400, 300);
        auto *box = new QLineEdit(form);
        auto *grid = new QTableWidget(3, 2, form);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setGeometry(0, 30, 200, 100);
        auto *remarks = new QPlainTextEdit(form);
        remarks->setGeometry(0, 140, 200, 60);
        auto *revert = new QPushButton(QStringLiteral("&Revert"), form);
        auto *cancel = new QPushButton(QStringLiteral("&Cancel"), form);
        revert->move(0, 210);
        cancel->move(100, 210);
        int reverts = 0;
        int cancels = 0;
        QObject::connect(revert, &QPushButton::clicked, [&] { ++reverts; });
        QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancels; });
        QPointer<QWidget> slot;
        kv::ui::openOne(slot, kv::ui::Placement::centred(), [form] { return form; });
        frame.main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame.main));

        box->setFocus();
        QTest::keyClick(box, Qt::Key_R, Qt::AltModifier);
        QCOMPARE(reverts, 1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QCOMPARE(cancels, 1);
        QVERIFY(!report->isVisible() && !account->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::AltModifier);
        QTRY_VERIFY(help->isVisible());
        help->hide();
        QCOMPARE(reverts + cancels, 2);

        // Tab goes round once: box, grid, remarks, Revert, Cancel, box; Shift+Tab back.
        box->setFocus();
        QList<QWidget *> visited;
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QCOMPARE(visited, (QList<QWidget *> {grid, remarks, revert, cancel, box}));
        QVERIFY(remarks->toPlainText().isEmpty());
        QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), cancel);

        remarks->setFocus();
        QTest::keyClick(remarks, Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(slot.isNull());
        QVERIFY(frame.area->subWindowList().isEmpty());
    }

    // A small window of its own that closes when the clerk goes to another window (the
    // calendar): left when another window takes the focus, never by its own going, when its
    // own part is gone already as it is deleted.
    void windowLeftOnlyForAnotherWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("left");
        QTest::newRow("another window activated") << "activate main" << 1;
        QTest::newRow("hidden") << "hide" << 0;
        QTest::newRow("closed") << "close" << 0;
        QTest::newRow("deleted") << "delete" << 0;
    }
    void windowLeftOnlyForAnotherWindow()
    {
        QFETCH(QString, how);
        QFETCH(int, left);
        QWidget main;
        main.resize(400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        int calls = 0;
        auto *small = new QDialog(&main, Qt::Tool);
        small->resize(100, 100);
        kv::ui::onWindowLeft(small, [&calls] { ++calls; });
        small->show();
        QApplication::setActiveWindow(small);
        QTRY_VERIFY(small->isActiveWindow());

        if (how == QLatin1String("activate main")) {
            QApplication::setActiveWindow(&main);
        } else if (how == QLatin1String("hide")) {
            small->hide();
        } else if (how == QLatin1String("close")) {
            small->close();
        } else {
            delete small;
            small = nullptr;
        }
        QCoreApplication::processEvents();
        QCOMPARE(calls, left);
        delete small;
    }

    // A box's leaving is checked once as the focus goes on to another control of its window:
    // by Tab, a click or an Alt letter; a refused click or Alt letter presses nothing. Its own
    // list dropping down, a Cancel, another window and the window's close box are no leaving.
    void leavingCheckedForAnotherControlOfTheWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("checks");
        QTest::addColumn<int>("saves");
        QTest::addColumn<bool>("stays"); // the focus stays in the pick box
        // clang-format off
        QTest::newRow("Tab, refused")                 << "tab"      << 1 << 1 << 0 << true;
        QTest::newRow("Tab, passed")                  << "tab"      << 0 << 1 << 0 << false;
        QTest::newRow("click on a box, refused")      << "amount"   << 1 << 1 << 0 << true;
        QTest::newRow("click on Save, refused")       << "save"     << 1 << 1 << 0 << true;
        QTest::newRow("click on Save, passed")        << "save"     << 0 << 1 << 1 << false;
        QTest::newRow("Alt letter of Save, refused")  << "alt+s"    << 1 << 1 << 0 << true;
        QTest::newRow("Alt letter of Save, passed")   << "alt+s"    << 0 << 1 << 1 << false;
        QTest::newRow("its own list drops down")      << "arrow"    << 1 << 0 << 0 << true;
        QTest::newRow("Cancel")                       << "cancel"   << 1 << 0 << 0 << false;
        QTest::newRow("another window of the frame")  << "other"    << 1 << 0 << 0 << false;
        QTest::newRow("the window's close box")       << "closebox" << 1 << 0 << 0 << false;
        // clang-format on
    }
    void leavingCheckedForAnotherControlOfTheWindow()
    {
        QFETCH(QString, how);
        QFETCH(int, chosen);
        QFETCH(int, checks);
        QFETCH(int, saves);
        QFETCH(bool, stays);
        Frame frame;
        QVERIFY(QTest::qWaitForWindowActive(&frame.main));
        LeaveChecked::checks = LeaveChecked::saves = 0;
        auto *other = kv::ui::openOne<Child>(kv::ui::Placement::at(9000, 300)).form;
        auto *otherBox = new QLineEdit(other);
        otherBox->show();
        const QPointer<LeaveChecked> form
            = kv::ui::openOne<LeaveChecked>(kv::ui::Placement::at(300, 300)).form;
        // The list dropped down as the window opened with the focus in it: closed, the focus
        // stays in the box.
        QVERIFY(form->pick->view()->isVisible());
        QTest::keyClick(form->pick->view(), Qt::Key_Escape);
        form->pick->setCurrentIndex(chosen);
        QVERIFY(form->pick->hasFocus());

        if (how == QLatin1String("tab")) {
            QTest::keyClick(form->pick, Qt::Key_Tab);
        } else if (how == QLatin1String("amount")) {
            QTest::mouseClick(form->amount, Qt::LeftButton);
        } else if (how == QLatin1String("save")) {
            QTest::mouseClick(form->save, Qt::LeftButton);
        } else if (how == QLatin1String("alt+s")) {
            QTest::keyClick(form->pick, Qt::Key_S, Qt::AltModifier);
        } else if (how == QLatin1String("arrow")) {
            QTest::mouseClick(form->pick, Qt::LeftButton);
            QVERIFY(form->pick->view()->isVisible());
            QTest::keyClick(form->pick->view(), Qt::Key_Escape);
        } else if (how == QLatin1String("cancel")) {
            QTest::mouseClick(form->cancel, Qt::LeftButton);
        } else if (how == QLatin1String("other")) {
            QTest::mouseClick(otherBox, Qt::LeftButton);
            QTRY_VERIFY(otherBox->hasFocus());
        } else {
            kv::ui::childOf(form)->close(); // as its close box does
            QTRY_VERIFY(!form);
        }
        QCoreApplication::processEvents();
        QCOMPARE(LeaveChecked::checks, checks);
        QCOMPARE(LeaveChecked::saves, saves);
        QCOMPARE(form && (form->pick->hasFocus() || form->pick->view()->hasFocus()), stays);
        if (how == QLatin1String("cancel"))
            QVERIFY(!form);
        if (form && form->pick->view()->isVisible())
            QTest::keyClick(form->pick->view(), Qt::Key_Escape);
        if (form)
            kv::ui::closeWhole(form);
        kv::ui::closeWhole(other);
    }

    // A button's Alt letter presses it at once: a scan or keys typed right after it go to
    // where the press leaves the focus, never into the box the clerk was leaving.
    void altLetterPressesTheButtonAtOnce()
    {
        QWidget form;
        auto *box = new QLineEdit(&form);
        auto *next = new QLineEdit(&form);
        auto *save = new QPushButton(QStringLiteral("&Save"), &form);
        save->move(0, 60);
        next->move(0, 30);
        QStringList seen;
        QObject::connect(save, &QPushButton::clicked, [&] {
            seen << box->text();
            box->clear();
            next->setFocus();
        });
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("AB1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X2"));
        QCOMPARE(seen, QStringList{QStringLiteral("AB1")});
        QCOMPARE(box->text(), QString());
        QCOMPARE(next->text(), QStringLiteral("X2"));
    }
};

QTEST_MAIN(ScreenKitTest)
#include "tst_screen_kit.moc"
