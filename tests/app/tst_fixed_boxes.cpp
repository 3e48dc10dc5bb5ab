// Every fixed box of the program on a real display, under the window manager the test command
// runs it with (once under each: openbox, metacity, xfwm4): each box opens with its title bar
// and frame, offers moving and closing but neither minimise nor maximise, is the active window
// and takes the keys typed as it opens, stands above the main window and goes along when
// dragged by its title; asking the window manager to minimise it never takes the main window
// off the screen, nor a modal box (it blocks the rest of the program). The calendar stays open
// while it is dragged by its title and closes on a click on the main window. A message box
// given a megabyte of words stands within the screen, its OK reached by the mouse and by Return.

#include "support/screens/everyscreen.h"
#include "support/screens/keeppicture.h"
#include "support/screens/signbound.h"

#include "core/screens.h"
#include "core/shell/frmcalendar.h"
#include "hoexchange/frmreceive_date.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/ui/screen.h"
#include "platform/ui/windowmanager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

using kv::test::kSignBound;

// The shop's frame, shown, with the keys. xfwm4 focuses a window it maps with the time of the
// last event it read; the first window after its start may carry a time from before xfwm4's own
// focus at start, the X server drops that focus, and the frame is never focused. So the frame asks
// to be activated, as any program may (_NET_ACTIVE_WINDOW, with a time of its own), and every
// window manager gives it the keys.
bool frameHasTheKeys(QWidget *frame)
{
    if (!QTest::qWaitForWindowExposed(frame, kSignBound))
        return false;
    frame->activateWindow();
    return QTest::qWaitForWindowActive(frame, kSignBound);
}

QString output(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(kSignBound);
    return QString::fromLatin1(process.readAllStandardOutput());
}

QString windowProperty(const QWidget *window, const char *property)
{
    return output(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                            QLatin1String(property)});
}

// A box by its object name, else by its class (a message box has no name).
QString boxName(const QWidget *box)
{
    return box->objectName().isEmpty() ? QString::fromLatin1(box->metaObject()->className())
                                       : box->objectName();
}

// The shown box of that object name or class.
QWidget *shownBox(const char *nameOrClass)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->objectName() == QLatin1String(nameOrClass) || w->inherits(nameOrClass)))
            return w;
    return nullptr;
}

// Keys typed on the display's keyboard (names apart by blanks), to whichever window has the focus.
void typeKeys(const QString &keys)
{
    QProcess::execute(QStringLiteral("xdotool"), QStringList {QStringLiteral("key")} + keys.split(u' '));
}

void xdotool(const QStringList &arguments)
{
    QProcess::execute(QStringLiteral("xdotool"), arguments);
}

QString number(int n)
{
    return QString::number(n);
}

// The window's client window as the X server has it: mapped (on the screen) or not.
bool mapped(const QWidget *window)
{
    return output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())})
        .contains(QLatin1String("IsViewable"));
}

// Where the X server has the window's client area now (Qt learns of a move by the window
// manager only once it is over).
QPoint onScreen(const QWidget *window)
{
    const QString shown = output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window->winId())});
    const auto at = [&](const char *what) {
        return shown.section(QLatin1String(what), 1).section(u'\n', 0, 0).trimmed().toInt();
    };
    return {at("Absolute upper-left X:"), at("Absolute upper-left Y:")};
}

// The frame the window manager drew round the window: left, right, top (its title bar), bottom.
QList<int> frameExtents(const QWidget *window)
{
    QList<int> extents;
    const QString shown = windowProperty(window, "_NET_FRAME_EXTENTS").section(u'=', 1);
    for (const QString &part : shown.split(u',', Qt::SkipEmptyParts))
        extents << part.trimmed().toInt();
    return extents;
}

// The box has a title bar and a frame of the window manager's, with moving and closing and
// neither minimise nor maximise; its own hints ask for neither either. Empty when so.
QString frameFault(const QWidget *box)
{
    const QString name = boxName(box);
    const QList<int> extents = frameExtents(box);
    if (extents.size() != 4 || extents[2] < 15)
        return name + QStringLiteral(" has no title bar: _NET_FRAME_EXTENTS %1").arg(windowProperty(box, "_NET_FRAME_EXTENTS"));
    const QString tree = output(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"),
                                                             QString::number(box->winId())});
    const QString parent = tree.section(QLatin1String("Parent window id:"), 1).section(u'\n', 0, 0);
    if (parent.isEmpty() || parent.contains(QLatin1String("(the root window)")))
        return name + QStringLiteral(" stands on the root window without a frame");
    const QString allowed = windowProperty(box, "_NET_WM_ALLOWED_ACTIONS");
    for (const char *must : {"_NET_WM_ACTION_MOVE", "_NET_WM_ACTION_CLOSE"})
        if (!allowed.contains(QLatin1String(must)))
            return name + QStringLiteral(" may not be moved or closed: ") + allowed;
    if (allowed.contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")))
        return name + QStringLiteral(" may be minimised");
    if (allowed.contains(QLatin1String("MAXIMIZE")))
        return name + QStringLiteral(" may be maximised");
    if (box->minimumSize() != box->maximumSize())
        return name + QStringLiteral(" is not of fixed size");
    const QStringList motif
        = windowProperty(box, "_MOTIF_WM_HINTS").section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    if (motif.size() < 3)
        return name + QStringLiteral(" holds no Motif hints");
    constexpr uint minimiseOrMaximiseFunction = 0x8 | 0x10;
    constexpr uint minimiseOrMaximiseButton = 0x20 | 0x40;
    if ((motif.at(1).trimmed().toUInt(nullptr, 16) & minimiseOrMaximiseFunction)
        || (motif.at(2).trimmed().toUInt(nullptr, 16) & minimiseOrMaximiseButton))
        return name + QStringLiteral(" asks for minimise or maximise: ") + motif.join(u',');
    return {};
}

// The client windows from the bottom of the stack to its top, as the window manager keeps them.
QStringList stackedWindows()
{
    const QString out = output(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList ids;
    for (const QString &id : out.section(u'#', 1).split(u',', Qt::SkipEmptyParts))
        ids << QString::number(id.trimmed().toULongLong(nullptr, 16));
    return ids;
}

// The box as the window manager has taken it: framed as `frameFault` says, the active window
// with the keyboard focus inside it, above the main window. Empty when so.
QString openedFault(QWidget *box, const QWidget *main)
{
    if (!box || !QTest::qWaitForWindowExposed(box, kSignBound))
        return QStringLiteral("a box did not show");
    const QString name = boxName(box);
    // The window manager has taken the window once it says what it allows.
    if (!QTest::qWaitFor(
            [&] {
                return !windowProperty(box, "_NET_WM_ALLOWED_ACTIONS")
                            .contains(QLatin1String("not found"));
            },
            kSignBound))
        return name + QStringLiteral(" was not taken by the window manager");
    if (const QString framed = frameFault(box); !framed.isEmpty())
        return framed;
    if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }, kSignBound))
        return name + QStringLiteral(" is not the active window as it opens");
    if (!box->isAncestorOf(QApplication::focusWidget()))
        return name + QStringLiteral(" has not the keyboard focus as it opens");
    const QStringList stack = stackedWindows();
    const qsizetype boxAt = stack.indexOf(QString::number(box->winId()));
    const qsizetype mainAt = stack.indexOf(QString::number(main->winId()));
    if (boxAt < 0 || mainAt < 0 || boxAt < mainAt)
        return name + QStringLiteral(" stands below the main window: ") + stack.join(u' ');
    return {};
}

// Presses the mouse on the box's title bar and moves it; `whileHeld` runs before the button is
// let go. Empty when the box went along with the mouse. Each step is a command of its own: the
// window manager takes the press before the pointer moves on. A press is a probe: on a busy
// machine the window manager may still be placing the box where it was read, and the press
// finds no title bar there; the box not going along a while, the button is let go and the
// title bar looked for again where the box stands then, until the bound of every sign.
QString dragByTitle(QWidget *box, const std::function<void()> &whileHeld = {})
{
    constexpr int kProbe = 5000;
    QElapsedTimer spent;
    spent.start();
    QPoint from, to;
    for (;;) {
        const QList<int> extents = frameExtents(box);
        from = onScreen(box);
        const QPoint title(from.x() + box->width() / 2, from.y() - extents.value(2) / 2);
        xdotool({QStringLiteral("mousemove"), number(title.x()), number(title.y())});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        xdotool({QStringLiteral("mousemove"), number(title.x() + 20), number(title.y() + 10)});
        xdotool({QStringLiteral("mousemove"), number(title.x() + 60), number(title.y() + 30)});
        to = from;
        const bool moved = QTest::qWaitFor(
            [&] {
                to = onScreen(box);
                return to.x() - from.x() >= 30 && to.y() > from.y();
            },
            kProbe);
        if (moved && whileHeld)
            whileHeld();
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        if (moved)
            return {};
        if (spent.elapsed() > kSignBound)
            return boxName(box)
                + QStringLiteral(" did not go along with its title bar: from %1,%2 to %3,%4")
                      .arg(from.x())
                      .arg(from.y())
                      .arg(to.x())
                      .arg(to.y());
    }
}

// Asks the window manager to minimise the box, as a panel or another program may. Empty when
// the main window is still on the screen once the window manager has answered, and under
// openbox the box too (it refuses to minimise a box); a modal box, which blocks every other
// window of the program, is on the screen again whatever the window manager did, the active
// window. The window manager answers in order: once a move of the box asked after it has been
// made (or the box was minimised), the minimise was taken or refused.
QString minimiseFault(QWidget *box, const QWidget *main)
{
    const QPoint before = onScreen(box);
    bool minimised = false;
    QObject watch;
    QObject::connect(
        box->windowHandle(), &QWindow::windowStateChanged, &watch, [&](Qt::WindowState state) {
            minimised = minimised || state == Qt::WindowMinimized;
        });
    const QString id = QString::number(box->winId());
    xdotool({QStringLiteral("windowminimize"), id, QStringLiteral("windowmove"), id,
             number(box->frameGeometry().x() + 10), number(box->frameGeometry().y())});
    if (!QTest::qWaitFor([&] { return minimised || !mapped(box) || onScreen(box) != before; },
                         kSignBound))
        return boxName(box) + QStringLiteral(": the window manager answered neither the minimise nor a move");
    if (!mapped(main))
        return boxName(box) + QStringLiteral(" minimised took the main window off the screen");
    if (kv::ui::boxTypeFor(kv::ui::windowManagerName()) == kv::ui::BoxType::Toolbar
        && (minimised || !mapped(box)))
        return boxName(box) + QStringLiteral(" was minimised");
    if (box->isModal()
        && !QTest::qWaitFor([&] { return mapped(box) && QApplication::activeWindow() == box; },
                            kSignBound))
        return boxName(box)
            + QStringLiteral(" minimised stayed off the screen (%1) while it blocks the program")
                  .arg(mapped(box) ? QStringLiteral("on it, but not active")
                                   : QStringLiteral("hidden"));
    return {};
}

// The box's line box of that name shows the text typed.
std::function<bool(QWidget *)> typedInto(const char *lineBox, const char *text)
{
    return [=](QWidget *box) {
        const auto *edit = lineBox ? box->findChild<QLineEdit *>(QLatin1String(lineBox)) : box->findChild<QLineEdit *>();
        return edit && edit->text() == QLatin1String(text);
    };
}

struct FixedBox
{
    const char *name; // its object name, else its class
    std::function<void()> open; // opens it; a box the caller waits on returns once it closed
    QString keys; // typed once it is open
    std::function<bool(QWidget *)> took; // the keys arrived
    QString closingKeys; // the keys that close it; empty: its close button
};

} // namespace

class FixedBoxesTest : public QObject
{
    Q_OBJECT

    // Opens the box, runs `body` on it once it shows and closes it if `body` did not. A box the
    // caller waits on is run from inside its wait. The faults `body` found, and whether the box
    // showed.
    static QStringList whileOpen(const FixedBox &fixed, QWidget *main,
                                 const std::function<QStringList(QWidget *)> &body)
    {
        QStringList faults;
        bool done = false;
        QTimer::singleShot(0, main, [&] {
            QWidget *box = nullptr;
            if (QTest::qWaitFor([&] { return (box = shownBox(fixed.name)) != nullptr; }, kSignBound)) {
                QPointer<QWidget> alive = box;
                faults << body(box);
                if (alive && alive->isVisible())
                    alive->close();
            } else {
                faults << QLatin1String(fixed.name) + QStringLiteral(" did not show");
            }
            done = true;
        });
        fixed.open();
        if (!QTest::qWaitFor([&] { return done; }, 10 * kSignBound))
            faults << QLatin1String(fixed.name) + QStringLiteral(" was not checked");
        faults.removeAll(QString());
        return faults;
    }

    // The box as the clerk meets it (see the top of this file), then opened again and asked to
    // be minimised.
    void check(const FixedBox &fixed, QWidget *main, const std::function<void(QWidget *)> &more = {})
    {
        QStringList faults = whileOpen(fixed, main, [&](QWidget *box) {
            QStringList found {openedFault(box, main)};
            if (more)
                more(box);
            if (!fixed.keys.isEmpty()) {
                typeKeys(fixed.keys);
                if (!QTest::qWaitFor([&] { return fixed.took(box); }, kSignBound))
                    found << boxName(box) + QStringLiteral(" did not take the keys ") + fixed.keys;
            }
            found << dragByTitle(box);
            if (!QTest::qWaitFor([&] { return QApplication::activeWindow() == box; }, kSignBound))
                found << boxName(box) + QStringLiteral(" is not the active window after the drag");
            QPointer<QWidget> alive = box;
            if (fixed.closingKeys.isEmpty())
                box->close();
            else
                typeKeys(fixed.closingKeys);
            if (!QTest::qWaitFor([&] { return !alive || !alive->isVisible(); }, kSignBound))
                found << boxName(box) + QStringLiteral(" did not close by ") + fixed.closingKeys;
            return found;
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // The keys go back to the program.
        QVERIFY2(QTest::qWaitFor([&] { return QApplication::activeWindow() == main; }, kSignBound),
                 qPrintable(QStringLiteral("the main window is not active after %1 closed")
                                .arg(QLatin1String(fixed.name))));

        faults = whileOpen(fixed, main, [&](QWidget *box) {
            QStringList found {openedFault(box, main)};
            found << minimiseFault(box, main);
            return found;
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
        // Whichever window a window manager gave the keys to after a box it minimised closed.
        main->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), main, kSignBound);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "runs on a real display (tests/support/screens/on-display.sh --window-manager)");
        QVERIFY2(!kv::ui::windowManagerName().isEmpty(), "a window manager runs");
        qInfo() << "window manager:" << kv::ui::windowManagerName();
        kv::ui::installScreenKit();
    }

    void theWindowManagersBoxType_data()
    {
        QTest::addColumn<QString>("manager");
        QTest::addColumn<bool>("toolbar");
        QTest::newRow("openbox") << "Openbox" << true;
        QTest::newRow("metacity") << "Metacity" << false;
        QTest::newRow("xfwm4") << "Xfwm4" << false;
        QTest::newRow("icewm") << "IceWM 3.3.1 (Linux/x86_64)" << false;
        QTest::newRow("fluxbox") << "Fluxbox" << false;
        QTest::newRow("none") << "" << false;
    }
    void theWindowManagersBoxType()
    {
        QFETCH(QString, manager);
        QFETCH(bool, toolbar);
        QCOMPARE(kv::ui::boxTypeFor(manager) == kv::ui::BoxType::Toolbar, toolbar);
    }

    // A message box and an input box as the program asks them, through the dialog seam.
    void messageAndInputBoxes()
    {
        kv::test::EveryScreenShop shop(1);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QWidget *main = shop.area()->window();
        QVERIFY(frameHasTheKeys(main));

        QList<kv::ui::Answer> answers;
        check({"QMessageBox",
               [&] { answers << kv::ui::msgBox(QStringLiteral("Removable Device Not Found"), kv::ui::Icon::Critical,
                                             kv::ui::Buttons::Ok, QStringLiteral("Process Error")); },
               {}, {}, QStringLiteral("Return")},
              main, [](QWidget *box) {
                  // The picture of docs/screens: the box with its frame over the main window.
                  const QList<int> frame = frameExtents(box);
                  const QRect around = QRect(onScreen(box), box->size())
                                           .adjusted(-frame.value(0) - 40, -frame.value(2) - 30,
                                                     frame.value(1) + 40, frame.value(3) + 30);
                  const QString manager = kv::ui::windowManagerName().section(u' ', 0, 0).toLower();
                  kv::test::keepPicture(QStringLiteral("message-box-") + manager,
                                        QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(around));
              });
        QCOMPARE(answers.value(0), kv::ui::Answer::Ok); // Return

        QList<std::optional<QString>> typed;
        check({"QInputDialog",
               [&] { typed << kv::ui::inputBox(QStringLiteral("Please insert your total discount"),
                                              QStringLiteral("Total Discount")); },
               QStringLiteral("1 5"), typedInto(nullptr, "15"), QStringLiteral("Return")},
              main);
        QCOMPARE(typed.value(0), std::optional(QStringLiteral("15"))); // typed, then Return
    }

    // A message holding a megabyte of words from outside (a head office's refusal an earlier
    // program kept whole, say): the box with its frame stands within the screen, and its OK is
    // reached by the mouse as by Return.
    void aMegabyteOfOutsideWordsStandsWithinTheScreen()
    {
        kv::test::EveryScreenShop shop(1);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QWidget *main = shop.area()->window();
        QVERIFY(frameHasTheKeys(main));
        QString words = QStringLiteral("The head office refused the call.\n\nDetails: ");
        while (words.size() < (1 << 20))
            words += QStringLiteral("closed ");
        for (const bool byMouse : {true, false}) {
            kv::ui::Answer answer = kv::ui::Answer::Cancel;
            const auto open = [&] {
                answer = kv::ui::msgBox(words, kv::ui::Icon::Exclamation, kv::ui::Buttons::OkCancel,
                                        QStringLiteral("Head Office"));
            };
            const QStringList faults = whileOpen({"QMessageBox", open, {}, {}, {}}, main, [&](QWidget *box) {
                QStringList found {openedFault(box, main)};
                const QList<int> frame = frameExtents(box);
                const QRect framed = QRect(onScreen(box), box->size())
                                         .adjusted(-frame.value(0), -frame.value(2), frame.value(1), frame.value(3));
                const QRect screen = QGuiApplication::primaryScreen()->geometry();
                if (!screen.contains(framed))
                    found << QStringLiteral("the box %1,%2 %3x%4 stands out of the screen %5x%6")
                                 .arg(framed.x()).arg(framed.y()).arg(framed.width()).arg(framed.height())
                                 .arg(screen.width()).arg(screen.height());
                const QAbstractButton *ok = static_cast<QMessageBox *>(box)->button(QMessageBox::Ok);
                const QPoint at = onScreen(box) + ok->mapTo(box, ok->rect().center());
                if (!screen.contains(at))
                    found << QStringLiteral("OK at %1,%2 is off the screen").arg(at.x()).arg(at.y());
                QPointer<QWidget> alive = box;
                if (byMouse)
                    xdotool({QStringLiteral("mousemove"), number(at.x()), number(at.y()),
                             QStringLiteral("click"), QStringLiteral("1")});
                else
                    typeKeys(QStringLiteral("Return"));
                if (!QTest::qWaitFor([&] { return !alive || !alive->isVisible(); }, kSignBound))
                    found << QStringLiteral("OK did not close the box by ")
                                 + (byMouse ? QStringLiteral("the mouse") : QStringLiteral("Return"));
                return found;
            });
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
            QCOMPARE(answer, kv::ui::Answer::Ok);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), main, kSignBound);
        }
    }

    // The windows of their own that the program opens as fixed boxes.
    void fixedWindows()
    {
        kv::test::EveryScreenShop shop(1);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QWidget *main = shop.area()->window();
        QVERIFY(frameHasTheKeys(main));
        const auto screen = [](const char *name) { return [name] { kv::core::openScreen(QLatin1String(name)); }; };
        // clang-format off
        const FixedBox boxes[] = {
            {"frmbranch_change",      screen("frmbranch_change"),      QStringLiteral("4 2"), typedInto("txtbarcode", "42"), {}},
            {"frmdiscount_card",      screen("frmdiscount_card"),      QStringLiteral("1 2"), typedInto("txtbarcode", "12"), {}},
            {"frmdiscount_reference", screen("frmdiscount_reference"), QStringLiteral("a b"), typedInto("txtdiscount_name", "ab"), {}},
            {"frmScanBarcode",        screen("frmScanBarcode"),        QStringLiteral("4 2"), typedInto("txtbarcode", "42"), {}},
            {"frmAdudit_Scan",        screen("frmAdudit_Scan"),        QStringLiteral("4 2"), typedInto("txtbarcode", "42"), {}},
        };
        // clang-format on
        for (const FixedBox &box : boxes) {
            check(box, main);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // The boxes a caller waits on: the receive date of a packet by mail, and the printer dialog
    // of File, "Printer Select...".
    void boxesWaitedOn()
    {
        kv::test::EveryScreenShop shop(1);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QWidget *main = shop.area()->window();
        QVERIFY(frameHasTheKeys(main));
        check({"frmreceive_date", [] { kv::hoexchange::askReceiveDate(); }, QStringLiteral("Up"),
               [](QWidget *box) {
                   const auto *date = box->findChild<QDateEdit *>(QStringLiteral("dtpdata_receive_date"));
                   return date && date->date() != kv::clock::today();
               },
               {}},
              main);
        QString chosen = QStringLiteral("not asked");
        check({"QPrintDialog", [&] { chosen = kv::report::choosePrinter(main, QStringLiteral("Page Setup")); },
               {}, {}, QStringLiteral("Escape")},
              main, [](QWidget *box) { QCOMPARE(box->windowTitle(), QStringLiteral("Page Setup")); });
        QCOMPARE(chosen, QString());
    }

    // The calendar stays while the window manager moves it by its title bar (most take the
    // keys for the move), and closes on a click on the main window or a key.
    void calendarSurvivesADragByItsTitle()
    {
        kv::test::EveryScreenShop shop(1);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        QWidget *main = shop.area()->window();
        QVERIFY(frameHasTheKeys(main));

        QPointer<frmCalendar> calendar = frmCalendar::showCalendar(main);
        const QString opened = openedFault(calendar, main);
        QVERIFY2(opened.isEmpty(), qPrintable(opened));
        const QString month = calendar->Label2->text();
        typeKeys(QStringLiteral("Right"));
        QTRY_VERIFY_WITH_TIMEOUT(calendar->Label2->text() != month, kSignBound);

        bool keysTaken = false;
        const QString dragged = dragByTitle(calendar, [&] {
            keysTaken = QTest::qWaitFor([] { return !QApplication::activeWindow(); }, 2000);
        });
        qInfo() << "the window manager took the keys during the drag:" << keysTaken;
        QVERIFY2(dragged.isEmpty(), qPrintable(dragged));
        QVERIFY2(calendar && calendar->isVisible(), "the calendar closed while it was dragged");
        QTRY_COMPARE_WITH_TIMEOUT(
            QApplication::activeWindow(), static_cast<QWidget *>(calendar.data()), kSignBound);

        // A click on the main window closes it.
        const QPoint onMain = main->geometry().topLeft() + QPoint(40, main->height() - 40);
        xdotool({QStringLiteral("mousemove"), number(onMain.x()), number(onMain.y()), QStringLiteral("click"),
                 QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(!calendar, kSignBound);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), main, kSignBound);

        // A key closes it too.
        calendar = frmCalendar::showCalendar(main);
        QTRY_VERIFY_WITH_TIMEOUT(calendar && QApplication::activeWindow() == calendar, kSignBound);
        typeKeys(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!calendar, kSignBound);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), main, kSignBound);

        // Asked to be minimised, it leaves the main window on the screen.
        calendar = frmCalendar::showCalendar(main);
        const QString minimised = minimiseFault(calendar, main);
        QVERIFY2(minimised.isEmpty(), qPrintable(minimised));
        calendar->close();
        QTRY_VERIFY_WITH_TIMEOUT(!calendar, kSignBound);
    }
};

QTEST_MAIN(FixedBoxesTest)
#include "tst_fixed_boxes.moc"
