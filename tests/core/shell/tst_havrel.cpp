// The main window: its caption and load, the menus and toolbar and where they lead, the
// rights check, the Sale Goods guard, the toolbar switch, the hidden challan button, the
// context menus, the closing of its children, and the administrative tool's two roads.

#include "support/databases/fixture.h"
#include "support/shops/cleanslate.h"
#include "support/shops/shopprofile.h"
#include "support/standins/headoffice_standin.h"
#include "support/standins/headofficesent.h"

#include "core/headoffice.h"
#include "core/opendatabase.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/shell/frmadmintool.h"
#include "core/shell/frmselected.h"
#include "core/shell/havrel.h"
#include "core/shell/havrel_rules.h"
#include "core/shell/register.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/ui/screen.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

#include <memory>

namespace {

// Counts the Print Screen presses that reach a widget.
class PrintCounter : public QObject
{
public:
    // Goes up on the key press alone; the release of the same key does not count.
    int presses = 0;

protected:
    // Returns false for every event, so the watched widget still receives it. A count of 0
    // therefore means that the press was stopped before it came to this filter, not that the
    // counter swallowed it.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Print)
            ++presses;
        return false;
    }
};

// A screen of another subsystem: a child window that may refuse to close.
class ChildScreen : public QWidget
{
public:
    // With refuses set, closeEvent() ignores each close request and the window stays until it is
    // deleted. By default the request is accepted.
    explicit ChildScreen(const QString &caption, bool refuses = false)
        : m_refuses(refuses)
    {
        setWindowTitle(caption);
        // An accepted close deletes the window through a posted event. A test must send the
        // DeferredDelete events before it can see that the window is gone.
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (m_refuses)
            event->ignore();
        else
            event->accept();
    }

private:
    bool m_refuses;
};

// A line box as the X11 desktop binds its keys: it claims Ctrl+E (end of line) before any
// shortcut, as Qt's line boxes do under xcb (the offscreen platform binds no such key).
class X11LineBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent *e) override
    {
        // Qt asks the focused widget with ShortcutOverride before it looks for a shortcut.
        // Accepting it turns the key into an ordinary key press for this widget, and the shortcut
        // stays silent. Just Ctrl+E is claimed here; other keys get the usual QLineEdit treatment.
        if (e->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(e);
            if (key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_E)) {
                e->accept();
                return true;
            }
        }
        return QLineEdit::event(e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_E)) {
            // Moves the cursor to the end without selecting. This line is reached when the box
            // wins the key, so a menu shortcut that takes Ctrl+E first leaves the cursor where it
            // was.
            end(false);
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};

// Compared character by character with the message shown, so the spelling and the missing space
// after the full stop belong to the expected text.
QString notReadyText()
{
    return QStringLiteral(
        "This feature is under constriction.To get this feature contract your software vendor.");
}

} // namespace

// init() prepares the folder, the connection, the shop and the user, but no main window. Tests
// call fresh() for that, after they have changed the session values or rows that the window reads
// when it loads.
class TestHavrel : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ProgramFolder> m_folder;
    // The stub screens add one entry to each of these two lists per opening, so m_opened[i]
    // belongs to m_arguments[i]. init() empties both, so a test sees its own openings alone.
    QStringList m_opened;
    QVariantList m_arguments;

    // Makes a new profile the current one and splits its name at each dash, as in "Pintrov" and
    // "Central". It writes through gShopConnection, which must be open, and has to run before
    // fresh() when the test checks what the window makes of the profile.
    void
    loadShop(const QString &name, const QString &mark, const QString &vat = QStringLiteral("15"))
    {
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("SH0101"),
                                            .name = name,
                                            .phone = QStringLiteral("0123"),
                                            .mark = mark,
                                            .address = QStringLiteral("12 Market Road"),
                                            .email = QStringLiteral("shop@example.com"),
                                            .initial = QStringLiteral("PT"),
                                            .openingDate = QDate(2024, 1, 1),
                                            .vatRegNo = QStringLiteral("VAT-1"),
                                            .vatRate = vat,
                                            .commissionRate = QStringLiteral("1"),
                                            .appVersion = QStringLiteral("2727"),
                                            .discountType = 0}
                         .insert(gShopConnection);
        gShopNameParts = name.split(QLatin1Char('-'));
    }

    // Adds one row with a toolbar setting, "1" for shown and "0" for hidden. The values are bound
    // in the order of the SQL columns, which differs from the order of the parameters.
    void addMSysDV(const QString &computer, const QString &toolvar)
    {
        gShopConnection.exec(
            QStringLiteral(
                "Insert into MSysDV (Toolvar, backupdrive, ComputerName) values (?,?,?)"),
            {toolvar, QStringLiteral("D:"), computer});
    }

    // Gives each row as "computer=toolvar", for example "TILL1=0", or "=1" for a row without a
    // computer name. Sorting by name makes the list independent of the order in which the rows
    // were added.
    QStringList toolvars()
    {
        QStringList out;
        kv::db::RecordSet rs = gShopConnection.query(
            QStringLiteral("Select ComputerName, Toolvar from MSysDV order by ComputerName"));
        for (; !rs.eof(); rs.moveNext())
            out << rs.field(0).toString() + QLatin1Char('=') + rs.field(1).toString();
        return out;
    }

    // Registers an opener that records the call instead of building a window. The name is captured
    // by copy, since the caller's string is often a temporary; "this" is captured too, so the
    // opener may run just as long as the test object lives.
    void stubScreen(const QString &name)
    {
        kv::core::registerScreen(name, kv::core::ScreenOpener([this, name](const QVariant &a) {
                                     m_opened << name;
                                     m_arguments << a;
                                 }));
    }

    // With false, havrel_instance() returns the present main window or null and creates nothing,
    // and deleting null is harmless, so this works in either case. After the call, pointers to the
    // earlier window and to its actions and buttons are dead.
    havrel *fresh()
    {
        delete havrel_instance(false);
        return havrel_instance();
    }

    // Whether an item or button opens its screen: the program's "not ready" message while the
    // screen is not built, the screen with its argument once it is.
    void checkOpens(QAction *a, const QString &screen, const QVariant &argument)
    {
        // The first trigger comes before a stub is registered, so it must give the message. A
        // failed QCOMPARE returns from this helper only and not from the calling test, so callers
        // do nothing after it that relies on its success.
        kv::ui::ScriptedAnswerer answers;
        a->trigger();
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.lastText(), notReadyText());
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Information);

        answers.clear();
        stubScreen(screen);
        // Emptied so that the value checked below can come from the second trigger alone, not from
        // the first one or from an earlier screen.
        gCurrentScreen.clear();
        a->trigger();
        QVERIFY(answers.messages.empty());
        QCOMPARE(m_opened, QStringList {screen});
        QCOMPARE(m_arguments.value(0), argument);
        if (screen == QLatin1String("frmdate_interval"))
            QCOMPARE(gCurrentScreen, QStringLiteral("Send Infomation"));
    }

private slots:
    // Runs once, ahead of the first init(), so the kit is in place before a main window is made.
    void initTestCase() { kv::ui::installScreenKit(); }

    // Print Screen is blocked while the main window is up, and not once it is gone, whether
    // it closed or was deleted outright.
    void printScreenBlockGoesWithTheMainWindow()
    {
        // The box is a window of its own and no child of the main window. That no press arrives
        // shows that the block covers the program's other windows as well.
        QLineEdit box;
        PrintCounter counter;
        box.installEventFilter(&counter);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        havrel *w = fresh();
        // A nonzero hook means that the block is in force. It is checked together with a real key
        // press, since the number alone would not show that the key is stopped.
        QVERIFY(gKeyboardHook != 0);
        QTest::keyClick(&box, Qt::Key_Print);
        QCOMPARE(counter.presses, 0);
        // The window is deleted with no close() before it. The second press is then counted, which
        // also proves that the counter works and that the earlier 0 was not an accident.
        delete w;
        QCOMPARE(gKeyboardHook, std::intptr_t(0));
        QTest::keyClick(&box, Qt::Key_Print);
        QCOMPARE(counter.presses, 1);
    }

    void init()
    {
        // The steps build on each other: old state goes first, the folder exists before the
        // database is opened, and the connection is open before loadShop() inserts into it. The
        // lists are emptied last, so nothing recorded during the set-up remains.
        kv::test::CleanSlate::clean();
        kv::shell::registerScreens();
        // The main window picks its toolbar row by this name. Tests that add rows for TILL1 rely
        // on it, and one of them changes it to TILL2 later.
        kv::clock::setComputerName(QStringLiteral("TILL1"));
        m_folder = std::make_unique<kv::test::ProgramFolder>();
        zunik_OpenDatabase();
        QVERIFY(gShopConnection.isOpen());
        loadShop(QStringLiteral("Pintrov-Central"), QStringLiteral("\u00AE"));
        gCurrentUser = QStringLiteral("RINA");
        // Tests start as an ordinary user; one that needs more rights raises the level itself.
        gUserStatus = 0;
        m_opened.clear();
        m_arguments.clear();
    }
    void cleanup()
    {
        // The folder is given up last, so it still exists while the cleaning runs.
        kv::test::CleanSlate::clean();
        m_folder.reset();
    }

    // The caption is the part before the first dash, trimmed, with the mark directly after it and
    // then " Kelvora". " Quarn -North-2" splits into " Quarn ", "North" and "2", of which just
    // "Quarn" is used. An empty mark leaves no extra space.
    void caption_data()
    {
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("caption");
        QTest::newRow("company and mark")
            << QStringLiteral("Pintrov-Central") << QStringLiteral("\u00AE")
            << QStringLiteral("Pintrov\u00AE Kelvora");
        QTest::newRow("company part trimmed")
            << QStringLiteral(" Quarn -North-2") << QStringLiteral("\u2122")
            << QStringLiteral("Quarn\u2122 Kelvora");
        QTest::newRow("no dash, no mark")
            << QStringLiteral("Trubal") << QString() << QStringLiteral("Trubal Kelvora");
    }
    void caption()
    {
        QFETCH(QString, shopName);
        QFETCH(QString, mark);
        QFETCH(QString, caption);
        QCOMPARE(kv::core::mainWindowCaption(shopName.split(QLatin1Char('-')), mark), caption);
    }

    void loadNamesTheShopAndSetsTheSessionValues()
    {
        // Replaces the profile from init(), whose VAT rate is 15, before the window loads. The
        // rate is stored in percent and kept in the session as a factor: 7.5 becomes 0.075.
        loadShop(
            QStringLiteral("Pintrov-Central"), QStringLiteral("\u00AE"), QStringLiteral("7.5"));
        havrel *w = fresh();
        QCOMPARE(w->windowTitle(), QStringLiteral("Pintrov\u00AE Kelvora"));
        QCOMPARE(gDisplayMessage,
                 QStringLiteral("Pintrov\u00AE Kelvora ") + kv::core::programCopyright()
                     + QStringLiteral(". "));
        QCOMPARE(gVatRate, kv::Money::parse(QStringLiteral("0.075")).value());
        QVERIFY(!w->isVisible()); // the splash shows it
        // The window itself is still hidden, so isVisible() would be false for the toolbar in any
        // case. isVisibleTo(w) tells whether it would appear together with the window.
        QVERIFY(w->Toolbar1()->isVisibleTo(w));
        QVERIFY(!w->toolButton(18)->isVisible());
        // Button numbers start at 1. This loop covers each number up to 17, also those that have
        // no row in toolbarButtons_data(), such as 3 and 4.
        for (int i = 1; i <= 17; ++i) {
            QVERIFY2(w->toolButton(i)->isVisible() && w->toolButton(i)->isEnabled(),
                     qPrintable(QString::number(i)));
        }
        QCOMPARE(havrel_instance(), w); // one main window
    }

    void toolbarButtons_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tooltip"); // as the user sees it; empty: none
        auto row = [](int index, const char *caption, const char *tooltip) {
            QTest::addRow("%d", index)
                << index << QString::fromLatin1(caption) << QString::fromLatin1(tooltip);
        };
        row(1, "Attendance", "Attendance Information");
        row(2, "Receive", "Receive Information");
        // A QAction without a tooltip falls back to its own text in Qt. The empty string therefore
        // checks that no "Invoice" tip pops up.
        row(5, "Invoice", "");
        row(6, "Sale", "Sale Goods");
        row(7, "Change", "Change Goods");
        row(9, "Goods", "Goods Information");
        row(11, "Account", "Operation Summary");
        row(14, "Send", "Send Information");
        row(16, "Report", "All Reports");
        row(17, "Calendar", "Calender");
        row(18, "", "Preview Shop Challan");
    }
    void toolbarButtons()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, tooltip);
        havrel *w = fresh();
        w->show();
        // Button 18 is hidden after loading, and its row needs a button on the screen to send the
        // event to.
        w->showChallanButton();
        QAction *a = w->toolButton(index);
        QCOMPARE(a->text(), caption);
        QWidget *button = w->Toolbar1()->widgetForAction(a);
        QVERIFY(button);
        // A tip left from an earlier row would make the check for "no tooltip" fail.
        QToolTip::hideText();
        // This is the event that Qt sends when the pointer rests on a widget. It needs the same
        // point twice, in the button's own coordinates and in those of the screen.
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
        QCoreApplication::sendEvent(button, &help);
        if (tooltip.isEmpty()) {
            QVERIFY(!QToolTip::isVisible());
        } else {
            // The tip may take a moment to come up, so this check waits for it. The opposite check
            // above looks once, directly after the event.
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(), tooltip);
        }
        QToolTip::hideText();
    }

    // One row per menu item: its name, caption and key, and the screen it opens (with the
    // report centre's tab) when it opens one.
    void menuItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariant>("argument");
        const QKeySequence none;
        // Screen and argument may be left out. Such an item has its caption, key and state checked
        // but is not triggered, because menuItems() calls checkOpens() just for a named screen.
        auto row = [](const char *item,
                      const char *caption,
                      const QKeySequence &key,
                      const char *screen = "",
                      const QVariant &argument = QVariant()) {
            QTest::newRow(item) << QString::fromLatin1(item) << QString::fromLatin1(caption) << key
                                << QString::fromLatin1(screen) << argument;
        };
        // clang-format off
        row("mfile", "&File", none);
        // Captions are compared with their spaces, whether at the end, as here, or doubled, as in
        // "Operation  Summary".
        row("mopen", "Open             ", none);
        row("mChangeGoods", "Change Goods", none, "frmchange");
        row("mFactoryReturn", "Central Return", none);
        row("mRecieveProduct", "Receive Goods", none);
        row("mGoodsSale", "Sale Goods", none, "frmsaleproduct");
        row("mWholeSale", "Whole Sale", none, "frmproduct_sales");
        row("mSendInfomation", "Send Information", none, "frmdate_interval");
        row("mGoodsInformation", "Goods Information", none, "frmgoodsinfo");
        row("mCheckBarcode", "Check Goods", none, "frmcheck_barcode");
        row("mBaranchChange", "Baranch Change", none, "frmbranch_change");
        row("mCustomerReturn", "Customer Return", none, "frmCustomer_Return");
        row("mVeltoSearch", "Velto Search", none, "frmvelto_search");
        row("mSundryDebtors", "Sundry Debtors", none, "frmcreditor_info");
        row("mPrint", "Print", QKeySequence(Qt::CTRL | Qt::Key_P), "frmprint");
        row("mPageSetup", "Printer Select...", none);
        row("mexit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_E));
        row("mview", "&View", none);
        row("mtoolbar", "Toolbar", none);
        row("mCalculator", "Calculator", QKeySequence(Qt::Key_F12));
        row("mCalendar", "Calendar", QKeySequence(Qt::Key_F2));
        row("mConfigure", "Initialization", QKeySequence(Qt::Key_F11), "frmconfigure");
        row("mUserAccount", "Manage User", QKeySequence(Qt::Key_F9), "frmuseracc");
        row("mMailConfiguration", "Media Setup", none, "frmmail_setup");
        row("mOption", "Option.....", QKeySequence(Qt::CTRL | Qt::Key_O), "frmoption");
        row("mPayroll", "Payroll", none);
        row("mEmployeAdvance", "Employee Advance", none, "frmemp_advance");
        row("mEmployeAttendance", "Employee Attendance", none);
        row("mEmployeeArrived", "Employee Arrival", none, "frmemp_atten_barcode");
        row("mEmployeDeparture", "Employee Departure", none, "frmemp_leav_barcode");
        row("mEmployePenalty", "Employee Penalty", none);
        row("maccount", "A&ccount", none);
        row("mDipositAccount", "Account Deposit", none, "frmbank_deposit");
        row("mConditionSale", "Condition Sale", none, "frmconditionsale");
        row("mReciveCardCash", "Receive Card Amount", none, "frmcardrecive");
        row("mMoneyReceive", "Money Receive", none, "frmmoney_receive");
        row("mShopAccount", "Operation  Summary", none, "frmshopacc");
        row("mShopExpence", "Daily Expence", none, "frmshopexpence");
        row("mReport", "&Report", none);
        // The three report items open the same screen and differ in the argument alone. 0 is a
        // real argument here: it arrives as a QVariant holding an int, unlike the invalid QVariant
        // expected from items that pass nothing.
        row("mAccountReport", "Account Report", none, "frmall_report", 0);
        row("mEmployeeReport", "Employee Report", none, "frmall_report", 1);
        row("mGoodsReport", "Goods Report", none, "frmall_report", 2);
        row("mhelp", "&Help", none);
        row("mHelpContent", "User Manual", QKeySequence(Qt::Key_F1));
        row("mabout", "About ", none);
        row("mAudit", "Audit", none);
        row("mScanBarcode", "Scan Barcode", none);
        // clang-format on
    }
    void menuItems()
    {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, key);
        QFETCH(QString, screen);
        QFETCH(QVariant, argument);
        havrel *w = fresh();
        QAction *a = w->menuItem(item);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->shortcut(), key);
        QVERIFY(a->isVisible() && a->isEnabled());
        // No row of MSysDV exists in this test, so the toolbar is shown by default and its menu
        // item starts checked.
        if (item == QLatin1String("mtoolbar"))
            QVERIFY(a->isChecked());
        if (!screen.isEmpty())
            checkOpens(a, screen, argument);
    }

    void toolbarButtonsOpenTheirScreens_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("screen");
        auto row = [](int button, const char *screen) {
            QTest::newRow(qPrintable(QStringLiteral("#%1").arg(button)))
                << button << QString::fromLatin1(screen);
        };
        // Buttons 1 and 2 are not listed because they take other roads: 1 opens the attendance
        // chooser and 2 runs a registered action. Both have checks of their own below.
        row(5, "frmproduct_sales");
        row(6, "frmsaleproduct");
        row(7, "frmchange");
        row(9, "frmgoodsinfo");
        row(11, "frmshopacc");
        row(14, "frmdate_interval");
        row(16, "frmall_report"); // without choosing a tab
        // Button 18 is still hidden in this test. trigger() acts on the action itself and needs no
        // visible button.
        row(18, "frmSyncData");
    }
    void toolbarButtonsOpenTheirScreens()
    {
        QFETCH(int, button);
        QFETCH(QString, screen);
        havrel *w = fresh();
        QAction *a = w->toolButton(button);
        QVERIFY(a);
        checkOpens(a, screen, QVariant());
    }

    void toolbarDropDownAndReceiveGoods()
    {
        havrel *w = fresh();
        kv::ui::ScriptedAnswerer answers;
        stubScreen(QStringLiteral("frmshopacc"));
        stubScreen(QStringLiteral("frmshopexpence"));
        int receives = 0;
        // Receiving goods is a registered action and not a screen, so a counter takes its place
        // instead of stubScreen().
        kv::core::registerAction(QStringLiteral("havrel_mRecieveProduct_Click"),
                                 [&receives] { ++receives; });

        const QList<QAction *> dropDown = w->toolButton(11)->menu()->actions();
        QCOMPARE(dropDown.size(), 2);
        QCOMPARE(dropDown[0]->text(), QStringLiteral("Operation  Summary"));
        QCOMPARE(dropDown[1]->text(), QStringLiteral("Daily Expense"));
        // Triggered against the order of the menu, so that the list below shows which entry opened
        // which screen.
        dropDown[1]->trigger();
        dropDown[0]->trigger();
        // A key that belongs to no entry must open nothing; the two names below are the complete
        // list.
        w->Toolbar1_ButtonMenuClick(QStringLiteral("other"));
        QCOMPARE(m_opened,
                 (QStringList {QStringLiteral("frmshopexpence"), QStringLiteral("frmshopacc")}));

        w->menuItem(QStringLiteral("mRecieveProduct"))->trigger();
        w->toolButton(2)->trigger();
        // One run came from the menu item and one from the toolbar button, so both lead to the
        // same action.
        QCOMPARE(receives, 2);
        QVERIFY(answers.messages.empty());
    }

    void rightsOfAnOrdinaryUser_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("ordinary user") << 0;
        QTest::newRow("administrator") << 1;
        QTest::newRow("master user") << 2;
    }
    void rightsOfAnOrdinaryUser()
    {
        QFETCH(int, status);
        gUserStatus = std::int16_t(status);
        havrel *w = fresh();
        kv::ui::ScriptedAnswerer answers;
        // The first two screens lie behind the rights check. The third does not, and shows that
        // level 0 is refused those two items and not the whole menu.
        stubScreen(QStringLiteral("frmfactoryreturn"));
        stubScreen(QStringLiteral("frmemp_panalty"));
        stubScreen(QStringLiteral("frmchange"));
        w->menuItem(QStringLiteral("mFactoryReturn"))->trigger();
        w->menuItem(QStringLiteral("mEmployePenalty"))->trigger();
        w->menuItem(QStringLiteral("mChangeGoods"))->trigger();
        // Level 0 gets one message for each guarded item and reaches frmchange alone. Levels 1 and
        // 2 get no message and open the three screens in the order of the triggers.
        if (status == 0) {
            QCOMPARE(answers.messages.size(), size_t(2));
            for (const auto &m : answers.messages) {
                QCOMPARE(m.text, QStringLiteral("Only administator user can access this option. "));
                QCOMPARE(m.icon, kv::ui::Icon::Information);
                QCOMPARE(m.title, kv::ui::programTitle());
            }
            QCOMPARE(m_opened, QStringList {QStringLiteral("frmchange")});
        } else {
            QVERIFY(answers.messages.empty());
            QCOMPARE(m_opened,
                     (QStringList {QStringLiteral("frmfactoryreturn"),
                                   QStringLiteral("frmemp_panalty"),
                                   QStringLiteral("frmchange")}));
        }
    }

    void saleGoodsGuard_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("message");
        // The message depends on the user: SYSTEM is told the number of the bill, while another
        // user gets a general text. An empty message stands for "the screen opens".
        QTest::newRow("nothing held") << false << QStringLiteral("RINA") << QString();
        QTest::newRow("held, user SYSTEM")
            << true << QStringLiteral("SYSTEM")
            << QStringLiteral("Change bill number : '42' may not be change properly.");
        QTest::newRow("held, other user")
            << true << QStringLiteral("RINA")
            << QStringLiteral("Some of your goods may not be change properly.");
    }
    void saleGoodsGuard()
    {
        QFETCH(bool, held);
        QFETCH(QString, user);
        QFETCH(QString, message);
        // A sold piece back in stock and a piece of another bill: neither holds the till.
        const QString insertPiece = QStringLiteral(
            "Insert into Barcode (Billno, Pid, Barcodenum, Unitprice, Status) values (?,?,?,?,?)");
        const QString insertLine = QStringLiteral("Insert into SaleDetail (SBillno, Billno, "
                                                  "Barcodenum, Pid, Quantity) values (?,?,?,?,?)");
        gShopConnection.exec(insertPiece,
                             {QStringLiteral("C000001"),
                              QStringLiteral("P1"),
                              QStringLiteral("0001"),
                              QStringLiteral("500"),
                              QStringLiteral("1")});
        gShopConnection.exec(
            insertLine,
            {7, QStringLiteral("C000001"), QStringLiteral("0001"), QStringLiteral("P1"), 1});
        // This piece decides the case: with status 9 it holds the till, with status 0 it does not.
        // Bill number, product and price are the same in both cases.
        gShopConnection.exec(insertPiece,
                             {QStringLiteral("C000001"),
                              QStringLiteral("P1"),
                              QStringLiteral("0002"),
                              QStringLiteral("500"),
                              held ? QStringLiteral("9") : QStringLiteral("0")});
        // Same barcode number on another challan: the join needs both halves of the key.
        gShopConnection.exec(
            insertLine,
            {13, QStringLiteral("C000002"), QStringLiteral("0002"), QStringLiteral("P1"), 1});
        // Bill 42 names the same challan, C000001, and the same barcode, 0002, as the held piece,
        // so 42 is the number to report. Bill 13 shares just the barcode; a join on that alone
        // could report 13 instead.
        gShopConnection.exec(
            insertLine,
            {42, QStringLiteral("C000001"), QStringLiteral("0002"), QStringLiteral("P1"), 1});
        gCurrentUser = user;

        // With nothing held the function returns the text "None" and not an empty string, so a
        // caller has to compare with that word.
        QCOMPARE(korv_PendingExchangeBill(), held ? QStringLiteral("42") : QStringLiteral("None"));

        havrel *w = fresh();
        kv::ui::ScriptedAnswerer answers;
        stubScreen(QStringLiteral("frmsaleproduct"));
        // The menu item and the toolbar button must pass the same guard. That is why two messages,
        // or two openings, are expected below.
        w->menuItem(QStringLiteral("mGoodsSale"))->trigger();
        w->toolButton(6)->trigger();
        if (message.isEmpty()) {
            QVERIFY(answers.messages.empty());
            QCOMPARE(m_opened.size(), 2);
        } else {
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(answers.messages.size(), size_t(2));
            for (const auto &m : answers.messages) {
                QCOMPARE(m.text, message);
                QCOMPARE(m.title, QStringLiteral("Sale Goods"));
                QCOMPARE(m.icon, kv::ui::Icon::Critical);
            }
        }
    }

    void toolbarSwitchIsStoredInEveryRow()
    {
        // Rows that differ: each computer starts from its own.
        addMSysDV(QStringLiteral("TILL1"), QStringLiteral("1"));
        addMSysDV(QStringLiteral("TILL2"), QStringLiteral("0"));
        // This computer is TILL1, so the "1" of its own row counts and the "0" of TILL2 has no
        // effect yet.
        havrel *w = fresh();
        QAction *item = w->menuItem(QStringLiteral("mtoolbar"));
        QVERIFY(item->isChecked());
        QVERIFY(w->Toolbar1()->isVisibleTo(w));

        // Unchecking hides the toolbar and stores "0" in every row.
        item->trigger();
        QVERIFY(!item->isChecked());
        QVERIFY(!w->Toolbar1()->isVisibleTo(w));
        QCOMPARE(toolvars(), (QStringList {QStringLiteral("TILL1=0"), QStringLiteral("TILL2=0")}));

        // The next load honours it.
        w = fresh();
        // fresh() has deleted the earlier window together with its actions, so the variable item
        // is dead from here on and the action is looked up anew.
        QVERIFY(!w->menuItem(QStringLiteral("mtoolbar"))->isChecked());
        QVERIFY(!w->Toolbar1()->isVisibleTo(w));

        // Checking it again stores "1" everywhere, also for the other computer.
        w->menuItem(QStringLiteral("mtoolbar"))->trigger();
        QVERIFY(w->Toolbar1()->isVisibleTo(w));
        QCOMPARE(toolvars(), (QStringList {QStringLiteral("TILL1=1"), QStringLiteral("TILL2=1")}));
        // The row of TILL2 began with "0". That the toolbar now shows under this name means that
        // the switch made on TILL1 has reached that row.
        kv::clock::setComputerName(QStringLiteral("TILL2"));
        w = fresh();
        QVERIFY(w->Toolbar1()->isVisibleTo(w));
        QVERIFY(w->menuItem(QStringLiteral("mtoolbar"))->isChecked());
    }

    void toolbarSwitchWithoutARowOfThisComputer()
    {
        // No row at all: shown, and the switch has nothing to write.
        havrel *w = fresh();
        QVERIFY(w->Toolbar1()->isVisibleTo(w));
        w->menuItem(QStringLiteral("mtoolbar"))->trigger();
        // The switch updates rows and inserts none, so the table stays empty and the choice is not
        // kept for the next load.
        QVERIFY(toolvars().isEmpty());

        // A row written before computers had names: read and written as the shop's row.
        addMSysDV(QString(), QStringLiteral("0"));
        w = fresh();
        QVERIFY(!w->Toolbar1()->isVisibleTo(w));
        w->menuItem(QStringLiteral("mtoolbar"))->trigger();
        // The row was changed in place: there is still one row, still without a computer name, and
        // the trigger turned its "0" into "1".
        QCOMPARE(toolvars(), QStringList {QStringLiteral("=1")});
    }

    void challanButtonShownByTheNewChallanCheck()
    {
        KV_REQUIRE_PG();
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        office.useAsHeadOffice(*m_folder);
        office.setIssuedChallans(QStringLiteral("SH0101"), 1);
        gHeadOfficeOnline = true; // the link answered

        // The window is made before the check starts, because the button that the check has to
        // show belongs to it.
        havrel *w = fresh();
        w->show();
        QVERIFY(!w->toolButton(18)->isVisible());
        QCOMPARE(w->toolButton(18)->toolTip(), QStringLiteral("Preview Shop Challan"));

        // The head office issued one challan, the shop received none: the button shows once
        // the head office's sender has the answer.
        korv_CheckNewChallans();
        // The answer comes through the sender and not from the call above, so the button may be
        // checked only after this wait has succeeded.
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(w->toolButton(18)->isVisible());
    }

    void challanButtonMinimisesTheSaleScreen()
    {
        havrel *w = fresh();
        w->show();
        w->showChallanButton();
        // This child carries the caption and the object name of the sale screen. The second child
        // further down has neither and must not be minimised.
        auto *sale = new ChildScreen(QStringLiteral("Sale Goods"));
        sale->setObjectName(QStringLiteral("frmsaleproduct"));
        QMdiSubWindow *sub = kv::ui::showChild(sale);
        // The button looks at the active child. Were another window active here, the check for the
        // minimised state would say nothing about the sale screen.
        QCOMPARE(w->mdiArea()->activeSubWindow(), sub);
        stubScreen(QStringLiteral("frmSyncData"));
        w->toolButton(18)->trigger();
        QVERIFY(sub->isMinimized());
        QCOMPARE(m_opened, QStringList {QStringLiteral("frmSyncData")});

        // Another active child stays as it is.
        auto *other = new ChildScreen(QStringLiteral("Goods Information"));
        QMdiSubWindow *otherSub = kv::ui::showChild(other);
        w->toolButton(18)->trigger();
        QVERIFY(!otherSub->isMinimized());
    }

    void showingAnOpenScreenBringsItToTheFront()
    {
        havrel *w = fresh();
        w->show();
        auto *first = new ChildScreen(QStringLiteral("First"));
        auto *second = new ChildScreen(QStringLiteral("Second"));
        QMdiSubWindow *firstSub = kv::ui::showChild(first);
        kv::ui::showChild(second);
        // The first child is now minimised as well as behind the second, so showing it again has
        // to restore it and to raise it.
        firstSub->showMinimized();
        // Showing a child that is already open must return its present frame. A second frame
        // around the same widget would make the list below hold three windows and not two.
        QCOMPARE(kv::ui::showChild(first), firstSub);
        QVERIFY(!firstSub->isMinimized());
        QCOMPARE(w->mdiArea()->activeSubWindow(), firstSub);
        QCOMPARE(w->mdiArea()->subWindowList().size(), 2);
    }

    void contextMenus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("menuCaption");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("action");
        // The state directly after loading: of these six items just the Delete of the "Selected"
        // menu starts enabled, and the others wait for their screen to enable them.
        QTest::addColumn<bool>("enabled");
        QTest::newRow("mDeleteProduct") << "mSelected"
                                        << "Selected"
                                        << "mDeleteProduct"
                                        << "Delete"
                                        << "frmsaleproduct.Select_Product_delete" << true;
        QTest::newRow("mDeletechange") << "mChange"
                                       << "Change"
                                       << "mDeletechange"
                                       << "Delete"
                                       << "frmchangeproduct.Change_Product_delete" << false;
        QTest::newRow("mShopReturn") << "mChange"
                                     << "Change"
                                     << "mShopReturn"
                                     << "Shop Return"
                                     << "frmchangeproduct.Shop_Return" << false;
        QTest::newRow("mPrintThis") << "mPrintSale"
                                    << "Print"
                                    << "mPrintThis"
                                    << "Print This"
                                    << "frmgoodsinfo.print_sold_product" << false;
        QTest::newRow("mPrintStock") << "mShopStock"
                                     << "Shop Stock"
                                     << "mPrintStock"
                                     << "Print This"
                                     << "frmgoodsinfo.print_shop_stock" << false;
        QTest::newRow("mPrintThischeckbarcod") << "mcheckbarcod"
                                               << "check barcod"
                                               << "mPrintThischeckbarcod"
                                               << "Print This"
                                               << "frmcheck_barcode.print_stock_barcode" << false;
    }
    void contextMenus()
    {
        QFETCH(QString, menu);
        QFETCH(QString, menuCaption);
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, action);
        QFETCH(bool, enabled);
        havrel *w = fresh();
        QMenu *m = w->contextMenu(menu);
        QVERIFY(m);
        QCOMPARE(m->title(), menuCaption);
        // The menu belongs to the main window but must not hang in its menu bar, where it could be
        // opened without the screen it serves.
        QVERIFY(!w->menuBar()->actions().contains(m->menuAction()));
        QAction *a = w->menuItem(item);
        QVERIFY(m->actions().contains(a));
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->isEnabled(), enabled);

        int calls = 0;
        // Registered after the window was built, so the item has to look up its action by name at
        // the moment of the click.
        kv::core::registerAction(action, [&calls] { ++calls; });
        a->setEnabled(true); // as the screen does before it pops the menu up
        // A disabled QAction ignores trigger(). Without the line above, the items that start
        // disabled would leave the counter at 0.
        a->trigger();
        QCOMPARE(calls, 1);
    }

    void attendanceChooserHidesAndComesBack()
    {
        havrel *w = fresh();
        w->show();
        stubScreen(QStringLiteral("frmemp_atten_barcode"));
        stubScreen(QStringLiteral("frmemp_leav_barcode"));
        w->toolButton(1)->trigger();
        auto *chooser = w->findChild<frmselected *>();
        QVERIFY(chooser);
        QMdiSubWindow *sub = w->mdiArea()->subWindowList().value(0);
        QVERIFY(sub && sub->isVisible());
        // The place given by the first showing, kept to tell a chooser that was reused from one
        // that was loaded anew.
        const QPoint placed = sub->pos();

        // Choosing an entry opens its screen and hides the chooser without deleting it, so the
        // pointers chooser and sub stay valid for the next steps.
        chooser->btnin->click();
        QVERIFY(!sub->isVisible());
        sub->move(placed + QPoint(40, 40)); // wherever it was left
        w->toolButton(1)->trigger();
        QVERIFY(sub->isVisible());
        QCOMPARE(sub->pos(), placed + QPoint(40, 40));
        chooser->btnout->click();
        QCOMPARE(m_opened,
                 (QStringList {QStringLiteral("frmemp_atten_barcode"),
                               QStringLiteral("frmemp_leav_barcode")}));
        // Still one chooser after two clicks on the button: the hidden one was shown again.
        QCOMPARE(w->findChildren<frmselected *>().size(), 1);

        // The exit button closes it; the next click loads and places a fresh one.
        QPointer<frmselected> closed = chooser;
        chooser->btnexit->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closed.isNull());
        w->toolButton(1)->trigger();
        QCOMPARE(w->findChildren<frmselected *>().size(), 1);
        QMdiSubWindow *again = w->mdiArea()->subWindowList().value(0);
        QVERIFY(again && again->isVisible());
        // The move by (40, 40) went with the deleted chooser; a new one starts at the original
        // place.
        QCOMPARE(again->pos(), placed);

        // Escape closes it too, wherever its focus is.
        closed = w->findChild<frmselected *>();
        QVERIFY(closed);
        // The focus is put on a button inside the chooser, so the key has to find its way from
        // there to the chooser itself.
        closed->btnout->setFocus();
        QTest::keyClick(closed->btnout, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(closed.isNull());
        QVERIFY(w->mdiArea()->subWindowList().isEmpty());
    }

    // F12 and Help, User Manual say what is missing instead of doing nothing.
    void calculatorAndManualSayWhatIsMissing()
    {
        havrel *w = fresh();
        // No such file is created, so the start fails on each machine. The message has to name the
        // program, but its full wording is left open.
        m_folder->setSetting(QStringLiteral("Programs/Calculator"),
                             m_folder->file(QStringLiteral("no-calculator")));
        kv::ui::ScriptedAnswerer answers;
        w->menuItem(QStringLiteral("mCalculator"))->trigger();
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY2(answers.lastText().contains(QLatin1String("no-calculator")),
                 qPrintable(answers.lastText()));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Exclamation);

        // The Help folder does not exist yet, so the message has to name the manual and not the
        // viewer.
        w->menuItem(QStringLiteral("mHelpContent"))->trigger();
        QCOMPARE(answers.messages.size(), size_t(2));
        QVERIFY2(answers.lastText().contains(QLatin1String("User Munal.doc")),
                 qPrintable(answers.lastText()));

        // With the manual there, a missing viewer is named.
        QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("Help")));
        QFile manual(m_folder->file(QStringLiteral("Help/User Munal.doc")));
        QVERIFY(manual.open(QIODevice::WriteOnly));
        // An empty file is enough, since the viewer set below cannot start and nothing reads the
        // manual.
        manual.close();
        m_folder->setSetting(QStringLiteral("Programs/DocumentViewer"),
                             m_folder->file(QStringLiteral("no-viewer")));
        w->menuItem(QStringLiteral("mHelpContent"))->trigger();
        QCOMPARE(answers.messages.size(), size_t(3));
        QVERIFY2(answers.lastText().contains(QLatin1String("no-viewer")),
                 qPrintable(answers.lastText()));
    }

    void closingAsksOnlyWhenEveryChildHasClosed()
    {
        havrel *w = fresh();
        w->show();
        kv::ui::ScriptedAnswerer answers;
        // Both children may be deleted during the test. A QPointer turns null then, where a plain
        // pointer would dangle.
        QPointer<QWidget> willing = new ChildScreen(QStringLiteral("Goods Information"));
        QPointer<QWidget> stubborn = new ChildScreen(QStringLiteral("Change Goods"), true);
        kv::ui::showChild(willing);
        kv::ui::showChild(stubborn);

        // A child that refuses keeps the frame open and nothing is asked.
        w->menuItem(QStringLiteral("mexit"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(havrel_instance(false));
        QVERIFY(w->isVisible());
        QVERIFY(answers.messages.empty());
        QVERIFY(stubborn);

        // All children closed; No to the question keeps the frame open.
        stubborn->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The question is asked and answered inside trigger(), so the answer must be queued before
        // it.
        answers.queue(kv::ui::Answer::No);
        w->menuItem(QStringLiteral("mexit"))->trigger();
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.lastText(), QStringLiteral("Are you sure about to close now?"));
        QVERIFY(w->isVisible());
        // A completed close also shuts the shop connection, so after a No it must still be open
        // for the work that goes on.
        QVERIFY(gShopConnection.isOpen());
    }

    void menuShortcutsWinOverTheLineBoxes()
    {
        havrel *w = fresh();
        w->show();
        kv::ui::ScriptedAnswerer answers;
        auto *screen = new ChildScreen(QStringLiteral("Sale Goods"));
        // The box belongs to the screen and is deleted with it. Its digits give the copy check
        // below a known text.
        auto *box = new X11LineBox(QStringLiteral("8901234"), screen);
        kv::ui::place(screen, kv::ui::Placement::at(0, 0));
        QApplication::setActiveWindow(w);
        // A menu shortcut works in the active window alone, so the keys are sent only after the
        // window has become active.
        QVERIFY(QTest::qWaitForWindowActive(w));
        box->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), box);

        // The box's editing keys stay the box's.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C must reach the box although the main window handles shortcuts ahead of it; the
        // clipboard shows that the copy really took place.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("8901234"));
        QVERIFY(answers.messages.empty());

        // Ctrl+E is File > Exit, not the box's end of line: the frame asks before it closes.
        box->setCursorPosition(0);
        answers.queue(kv::ui::Answer::No);
        // X11LineBox claims this key through ShortcutOverride. If the main window did not step in
        // before that, the cursor would move to the end and no question would appear.
        QTest::keyClick(box, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.lastText(), QStringLiteral("Are you sure about to close now?"));
        QVERIFY(w->isVisible());
        QVERIFY(gShopConnection.isOpen());
    }

    void scanBarcodeOpensTheAuditOnlyAfterTheClose()
    {
        havrel *w = fresh();
        w->show();
        kv::ui::ScriptedAnswerer answers;
        stubScreen(QStringLiteral("frmAdudit_Scan"));
        // No keeps the main window and its connection: nothing more happens.
        answers.queue(kv::ui::Answer::No);
        w->menuItem(QStringLiteral("mScanBarcode"))->trigger();
        QVERIFY(w->isVisible());
        // The stub was ready to be opened, so the empty list shows that the No stopped the road to
        // the audit and not a missing screen.
        QVERIFY(m_opened.isEmpty());

        answers.queue(kv::ui::Answer::Yes);
        w->menuItem(QStringLiteral("mScanBarcode"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // After a Yes three things hold together: the main window is deleted, the shop connection
        // is closed and the audit has been opened once.
        QVERIFY(!havrel_instance(false));
        QVERIFY(!gShopConnection.isOpen());
        QCOMPARE(m_opened, QStringList {QStringLiteral("frmAdudit_Scan")});
    }

    void adminToolRoads()
    {
        kv::ui::ScriptedAnswerer answers;
        int logins = 0, splashes = 0;
        // Counters take the place of the login and the splash, so neither window appears. They
        // refer to local variables and must not be called after this test has ended.
        kv::core::registerScreen(QStringLiteral("frmLogin"), [&logins] { ++logins; });
        kv::core::registerScreen(QStringLiteral("frmSplash"), [&splashes] { ++splashes; });

        showAdminTool();
        frmadmintool *tool = kv::ui::openedOne<frmadmintool>();
        QVERIFY(tool && tool->isVisible());
        QCOMPARE(tool->windowTitle(), QStringLiteral("Administrative Tool"));
        QCOMPARE(tool->btnadtcancel->text(), QStringLiteral("Go To Login >>>"));

        // Entries of later work tell the user so; the tool stays.
        tool->admCalcutateStock_Click();
        tool->mStockReset_Click();
        tool->mUserActivity_Click();
        QCOMPARE(answers.messages.size(), size_t(3));
        for (const auto &m : answers.messages)
            QCOMPARE(m.text, notReadyText());
        QVERIFY(tool->isVisible());

        // Menu "Go To Login >>": on into the main session as the master user.
        gUserStatus = 0;
        tool->admGoToLogin_Click();
        // The level was set to 0 just before, so the 2 can come from this menu entry alone. This
        // road leads to the splash and skips the login.
        QCOMPARE(gUserStatus, std::int16_t(2));
        QCOMPARE(splashes, 1);
        QCOMPARE(logins, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!kv::ui::openedOne<frmadmintool>());

        // Button "Go To Login >>>": the main window goes, the login comes back.
        havrel *w = fresh();
        w->show();
        showAdminTool();
        answers.clear();
        // Answers the main window's closing question, which the button brings up. A No there would
        // keep the main window open, as the closing test shows.
        answers.queue(kv::ui::Answer::Yes);
        kv::ui::openedOne<frmadmintool>()->btnadtcancel->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!havrel_instance(false));
        QVERIFY(!kv::ui::openedOne<frmadmintool>());
        // The one login comes from the button, since the count was still 0 after the menu road.
        QCOMPARE(logins, 1);
    }
};

QTEST_MAIN(TestHavrel)
#include "tst_havrel.moc"
