// The change-goods bill check: the check of a typed bill number on both engines, and the
// dialog in the main window (key filter, tooltip, refusals, Cancel, the hand-over to the
// exchange screen).

#include "support/shops/cleanslate.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopprofile.h"
#include "support/shops/shopsession.h"

#include "core/screens.h"
#include "core/session.h"
#include "core/shell/havrel.h"
#include "exchange/changeentries.h"
#include "exchange/frmchange.h"
#include "exchange/frmchange_rules.h"
#include "exchange/register.h"

#include "platform/clock.h"
#include "platform/ui/screen.h"
#include "platform/dialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <memory>

using kv::exchange::BillCheck;
using Outcome = kv::exchange::BillCheck::Outcome;

namespace {

// The one "today" of all the tests: init fixes the program's clock to it and billCheck passes it
// to checkBill, so the ages in the table mean the same on whatever day the tests run.
const QDate Today(2024, 1, 10);

// A bill of `lines` pieces sold `age` days before today.
void sell(kv::db::Database &db, int number, const QString &status, int age, int lines = 1)
{
    // A negative age gives a date after today: -5 is 15 January 2024, while 70 is 1 November 2023.
    const QDate day = Today.addDays(-age);
    // The totals are 1000 for each line, to agree with the detail rows below, which are one piece
    // at 1000 without discount.
    db.exec(
        QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, TotalDiscount, "
                       "GrossAmount, PaymentType, Status, SaleDate) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        {number, 1000.0 * lines, 0.0, 1000.0 * lines, QStringLiteral("Cash"), status, day});
    // The barcode number is the loop index padded to five digits, 00000, 00001 and so on, so no
    // two lines of a bill name the same piece.
    for (int i = 0; i < lines; ++i)
        db.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, "
                               "Quantity, UnitPrice, UnitDiscount, SaleDate, ChangeStatus) VALUES "
                               "(?, ?, ?, ?, 1, 1000, 0, ?, ?)"),
                {number,
                 QStringLiteral("C000001"),
                 QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')),
                 QStringLiteral("P01"),
                 day,
                 false});
}

// The shop database is delivered with its settings row.
void changeDays(kv::db::Database &db, const QVariant &days)
{
    // There is no WHERE: the update relies on the settings row being there and changes nothing
    // when sysinfo is empty.
    db.exec(QStringLiteral("UPDATE sysinfo SET ChangeDate = ?"), {days});
}

// A marker, not a value to store: billCheck compares the case's setting with it and deletes the
// sysinfo row instead. It has to stand above kCases, which copies it during static initialisation,
// and that runs in the order of definition.
const QString NoSetting = QStringLiteral("none");

// clang-format off
struct CheckCase
{
    // The defaults from here down describe bill 45 sold today, which opens, so a row of kCases
    // names only what departs from that. Designated initialisers must follow the order of the
    // fields, so moving a field means reordering the rows that use it.
    const char *name;
    const char *typed;
    // With 0 the limit comes from the setting. With 1 a bill of 70 days passes although the
    // setting is 3, and with 2 it passes without any settings row.
    int userStatus = 0;
    QVariant setting = 3;        // sysinfo.ChangeDate; NoSetting: no sysinfo row
    int bill = 45;               // the stored bill; 0: none
    // "1" is a bill that can be exchanged; "0" is refused as damaged, with the same text as a
    // number that is not stored, and "2" as changed once already.
    const char *status = "1";
    int age = 0;                 // days before today
    // 25 is the most that opens; 26 is refused.
    int lines = 1;
    // Refused comes with a message, Ignored with none and with the typed text left as it was. Only
    // Open hands back a bill number.
    Outcome outcome = Outcome::Open;
    const char *message = "";    // the refusal's text
    const char *box = "0000045"; // the box afterwards
};
// The limits are tested from both sides: 3 and 4 days, 70 and 71 days, 25 and 26 lines. The
// refusal of an old bill speaks of 7 days whichever limit was applied, so its text does not tell
// which one it was.
const CheckCase kCases[] = {
    {.name = "45 is completed to 0000045", .typed = "45"},
    {.name = "7 digits as typed", .typed = "0000045"},
    {.name = "setting 3: 3 days old opens", .typed = "45", .age = 3},
    {.name = "setting 3: 4 days old says 7 days", .typed = "45", .age = 4, .outcome = Outcome::Refused, .message = "This bill number purchase date is more than 7 days.", .box = ""},
    {.name = "administrator: 70 days", .typed = "45", .userStatus = 1, .age = 70},
    {.name = "administrator: 71 days", .typed = "45", .userStatus = 1, .age = 71, .outcome = Outcome::Refused, .message = "This bill number purchase date is more than 7 days.", .box = ""},
    {.name = "master user: 70 days, no setting", .typed = "45", .userStatus = 2, .setting = NoSetting, .age = 70},
    {.name = "a date after today", .typed = "45", .age = -5},
    {.name = "replaced bill", .typed = "45", .status = "0", .outcome = Outcome::Refused, .message = "This bill number allrady damaged.", .box = ""},
    {.name = "no such bill", .typed = "46", .outcome = Outcome::Refused, .message = "This bill number allrady damaged.", .box = ""},
    {.name = "exchange bill on its sale day", .typed = "45", .status = "2", .outcome = Outcome::Refused, .message = "This bill number allrady changed one time.", .box = ""},
    {.name = "23 lines", .typed = "45", .lines = 23},
    {.name = "25 lines", .typed = "45", .lines = 25},
    {.name = "26 lines", .typed = "45", .lines = 26, .outcome = Outcome::Refused, .message = "This bill has more goods than the change screen can hold.", .box = ""},
    {.name = "no setting row: today only", .typed = "45", .setting = NoSetting},
    {.name = "no setting row: yesterday refused", .typed = "45", .setting = NoSetting, .age = 1, .outcome = Outcome::Refused, .message = "This bill number purchase date is more than 7 days.", .box = ""},
    {.name = "empty setting: yesterday refused", .typed = "45", .setting = QVariant(), .age = 1, .outcome = Outcome::Refused, .message = "This bill number purchase date is more than 7 days.", .box = ""},
    {.name = "blanks only", .typed = "   ", .outcome = Outcome::Refused, .message = "Please enter a shop bill number.", .box = ""},
    {.name = "longer than 7: nothing", .typed = "12345678", .outcome = Outcome::Ignored, .box = "12345678"},
    {.name = "pasted text", .typed = "4 5", .outcome = Outcome::Refused, .message = "Bill number should be integer number,like [1,2,3......].", .box = ""},
    {.name = "a sign", .typed = "+000045", .outcome = Outcome::Refused, .message = "Bill number should be integer number,like [1,2,3......].", .box = ""},
};
// clang-format on

} // namespace

// billCheck runs the rule functions alone against a database of its own, once for each case and
// engine. The dialog tests call mainWindow first, which opens a SQLite shop on the global
// connection, and then work the real dialog; what it hands on is seen in the globals, in m_opened
// and in m_closeRequests.
class TestFrmchange : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ShopSession> m_shop;
    QStringList m_opened; // "frmchangeproduct" openings: gNextBillNo and gExchangeNewTotal
    int m_closeRequests = 0; // "frmchangeproduct.close"

    // Returns null when the shop could not be opened, so callers verify the result before using
    // it. Bills and settings for gShopConnection can be written only after this call.
    havrel *mainWindow()
    {
        // Held in a member because the shop must outlast this function; cleanup lets it go.
        m_shop = std::make_unique<kv::test::ShopSession>(kv::test::EngineUnderTest::Sqlite);
        if (!m_shop->ok())
            return nullptr;
        // The profile is written through gShopConnection, so this has to follow the check that the
        // session is open.
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S01"),
                                            .name = QStringLiteral("Zeta-North"),
                                            .initial = QStringLiteral("Z")}
                         .insert(gShopConnection);
        gShopNameParts = QStringList {QStringLiteral("Zeta"), QStringLiteral("North")};
        kv::exchange::registerScreens();
        // Stands in for closing an exchange screen: none is open in these tests, so the request
        // itself is counted.
        kv::core::registerAction(QStringLiteral("frmchangeproduct.close"),
                                 [this] { ++m_closeRequests; });
        return havrel_instance();
    }

    // Call it after mainWindow, which registers the real screens; the name is then taken over by
    // this recorder, and no exchange screen is built.
    void stubExchangeScreen()
    {
        kv::core::registerScreen(QStringLiteral("frmchangeproduct"), [this] {
            // Both globals are read at the moment of opening, so an entry such as "0000045 0"
            // shows that the dialog had set them before it asked for the screen.
            m_opened << gNextBillNo + QLatin1Char(' ') + gExchangeNewTotal.toPlainString();
        });
    }

    // Returns the dialog only when there is exactly one. With two the count is 2 and the result
    // null, so a check for the dialog also fails on a duplicate.
    static frmchange *dialogIn(havrel *main)
    {
        frmchange *found = nullptr;
        int count = 0;
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList()) {
            if (auto *d = qobject_cast<frmchange *>(sub->widget())) {
                found = d;
                ++count;
            }
        }
        return count == 1 ? found : nullptr;
    }

    // Windows closed with deleteLater go only when their deferred delete is delivered. This
    // delivers it at once, so that the checks after it see the window gone.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    // As in the program: Enter presses the window's buttons through the screen kit.
    void initTestCase() { kv::ui::installScreenKit(); }

    void init()
    {
        kv::test::CleanSlate::clean();
        // The dialog has no date handed to it by the tests, so the clock must agree with the Today
        // that sell counts back from.
        kv::clock::setFixed(QDateTime(Today, QTime(10, 0)));
        // Qt Test runs all the test functions on one object, so what the last one recorded would
        // still be here.
        m_opened.clear();
        m_closeRequests = 0;
    }
    void cleanup()
    {
        kv::test::CleanSlate::clean();
        m_shop.reset();
    }

    void billCheck_data()
    {
        // The values of a row are taken in the order of the columns, so the engine's column has to
        // be added before the index.
        kv::test::addEngineColumn();
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kCases)); ++i)
            kv::test::addEngineRows(kCases[i].name, [i](QTestData &row) { row << i; });
    }
    void billCheck()
    {
        // Opens a database for the engine of the current row under the name shop, apart from the
        // global connection of the dialog tests.
        KV_OPEN_SHOP_DB(shop);
        QFETCH(int, index);
        const CheckCase &c = kCases[index];
        if (c.setting == QVariant(NoSetting))
            shop.db().exec(QStringLiteral("DELETE FROM sysinfo"));
        else
            changeDays(shop.db(), c.setting);
        if (c.bill)
            sell(shop.db(), c.bill, QLatin1String(c.status), c.age, c.lines);

        // The limit is worked out first and handed to checkBill as a plain number of days; the
        // dialog keeps the same figure in allowed_days.
        const int days = kv::exchange::allowedExchangeDays(shop.db(), std::int16_t(c.userStatus));
        const BillCheck check
            = kv::exchange::checkBill(shop.db(), QLatin1String(c.typed), days, Today);
        QCOMPARE(check.outcome, c.outcome);
        // The message may be absent, so it is tested before its text is read; absent counts as an
        // empty text.
        QCOMPARE(check.message ? check.message->text : QString(), QLatin1String(c.message));
        QCOMPARE(check.boxText, QLatin1String(c.box));
        // Every case that opens is for bill 45, so one constant serves them all. A new opening
        // case with another number needs its own expected value.
        QCOMPARE(check.billNo, c.outcome == Outcome::Open ? QStringLiteral("0000045") : QString());
    }

    // Each refusal keeps its own icon and title, and gives the focus back to the box.
    void refusalNotices()
    {
        using kv::ui::Icon;
        const QString programs; // empty: the program's title
        const QString billNumber = QStringLiteral("Bill Number");
        // clang-format off
        const struct { kv::ui::Notice notice; Icon icon; QString title; } notices[] = {
            {kv::exchange::enterBillNumberMessage(),    Icon::Information, billNumber},
            {kv::exchange::billNotFoundMessage(),       Icon::Critical,    programs},
            {kv::exchange::billChangedBeforeMessage(),  Icon::Critical,    programs},
            {kv::exchange::billTooOldMessage(),         Icon::Critical,    programs},
            {kv::exchange::billTooLongMessage(),        Icon::Critical,    programs},
            {kv::exchange::notANumberMessage(),         Icon::Exclamation, billNumber},
        };
        // clang-format on
        for (const auto &n : notices) {
            QCOMPARE(n.notice.icon, n.icon);
            QCOMPARE(n.notice.title, n.title);
            QCOMPARE(n.notice.focus, QStringLiteral("txtshopbill"));
        }
    }

    void menuOpensOneDialogAndCancelKeepsTheEntries()
    {
        havrel *main = mainWindow();
        QVERIFY(main);
        // An amount left from an earlier exchange: without it the check for zero below would pass
        // even if opening the dialog reset nothing.
        gExchangeNewTotal = kv::Money::whole(500);
        main->menuItem(QStringLiteral("mChangeGoods"))->trigger();
        frmchange *d = dialogIn(main);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Change Goods"));
        QCOMPARE(m_closeRequests, 1); // an open exchange screen is asked to close
        QVERIFY(gExchangeNewTotal.isZero());
        QCOMPARE(d->allowed_days, 0); // the delivered setting
        QCOMPARE(d->txtshopbill->maxLength(), 7);

        // Button 7 is the toolbar's way to the same dialog. The close count staying at 1 shows
        // that the second call did not go through the opening steps again.
        main->Toolbar1_ButtonClick(7); // only brings it to the front
        QCOMPARE(dialogIn(main), d);
        QCOMPARE(m_closeRequests, 1);

        d->cbttcancel->click();
        // Until the deferred delete is delivered the sub-window could still be in the list checked
        // next.
        settle();
        QVERIFY(main->mdiArea()->subWindowList().isEmpty());
        QVERIFY(kv::exchange::changeGoodsEntriesEnabled());
        QVERIFY(m_opened.isEmpty());
    }

    void keyFilterAndTooltip()
    {
        havrel *main = mainWindow();
        QVERIFY(main);
        // Has to exist before the first key, as the refused letter raises a message at once.
        kv::ui::ScriptedAnswerer answers;
        frmchange *d = frmchange::open();
        QLineEdit *box = d->txtshopbill;
        // The 4 and the 5 go in; the letter between them is dropped with a single message.
        QTest::keyClicks(box, QStringLiteral("4a5"));
        QCOMPARE(box->text(), QStringLiteral("45"));
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.lastText(),
                 QStringLiteral("Bill number should be integer number,like [1,2,3......]."));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Exclamation);
        QCOMPARE(answers.last()->title, QStringLiteral("Bill Number"));
        // Backspace is no digit either, but it must pass the filter without a message: the count
        // stays at 1.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QStringLiteral("4"));
        QCOMPARE(answers.messages.size(), size_t(1));

        // The tooltip is set while the box is empty and stays once it is filled.
        QMouseEvent move(QEvent::MouseMove,
                         QPointF(5, 5),
                         box->mapToGlobal(QPointF(5, 5)),
                         Qt::NoButton,
                         Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent returns only after the box has handled the move, so the tooltip can be read on
        // the next line.
        QCoreApplication::sendEvent(box, &move);
        QCOMPARE(box->toolTip(), QString()); // not empty: no tooltip yet
        box->clear();
        QCoreApplication::sendEvent(box, &move);
        QCOMPARE(box->toolTip(), QStringLiteral("Please insert a bill number."));
        box->setText(QStringLiteral("45"));
        QCoreApplication::sendEvent(box, &move);
        QCOMPARE(box->toolTip(), QStringLiteral("Please insert a bill number."));
    }

    void aRefusedBillEmptiesTheBox()
    {
        havrel *main = mainWindow();
        QVERIFY(main);
        stubExchangeScreen();
        kv::ui::ScriptedAnswerer answers;
        frmchange *d = frmchange::open();
        // No bill has been stored in this shop, so any number is refused as not found.
        d->txtshopbill->setText(QStringLiteral("9"));
        d->cbttopen->click();
        QCOMPARE(answers.lastText(), QStringLiteral("This bill number allrady damaged."));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        // The notice itself has an empty title; the program's title is filled in when it is shown.
        QCOMPARE(answers.last()->title, kv::ui::programTitle());
        QCOMPARE(d->txtshopbill->text(), QString());
        QCOMPARE(dialogIn(main), d);
        QVERIFY(kv::exchange::changeGoodsEntriesEnabled());

        d->txtshopbill->setText(QStringLiteral("  "));
        d->cbttopen->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please enter a shop bill number."));
        QCOMPARE(answers.last()->title, QStringLiteral("Bill Number"));
        QVERIFY(m_opened.isEmpty());
    }

    void aPassingBillOpensTheExchangeScreen()
    {
        havrel *main = mainWindow();
        QVERIFY(main);
        // Written before the dialog is opened, whose allowed_days is checked straight after the
        // opening.
        changeDays(gShopConnection, 3);
        // Three days old with a limit of 3: the oldest bill that still passes.
        sell(gShopConnection, 45, QStringLiteral("1"), 3);
        stubExchangeScreen();
        kv::ui::ScriptedAnswerer answers;
        frmchange *d = frmchange::open();
        QCOMPARE(d->allowed_days, 3);
        QTest::keyClicks(d->txtshopbill, QStringLiteral("45"));
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmchange"),
                                      d->parentWidget()->grab().toImage()));
        QTest::keyClick(d->txtshopbill, Qt::Key_Return); // Open is the default button
        settle();
        QVERIFY(answers.messages.empty());
        // One opening, with the typed 45 completed to seven digits and the new total at zero.
        QCOMPARE(m_opened, QStringList {QStringLiteral("0000045 0")});
        QCOMPARE(gNextBillNo, QStringLiteral("0000045"));
        QVERIFY(!dialogIn(main));
        // Both ways in are off once the exchange screen has been opened, so a second exchange
        // cannot be started from them.
        QVERIFY(!main->toolButton(7)->isEnabled());
        QVERIFY(!main->menuItem(QStringLiteral("mChangeGoods"))->isEnabled());
    }

    void withoutAnExchangeScreenTheEntriesStayOn()
    {
        havrel *main = mainWindow();
        // Has to come after mainWindow, which registers the exchange screen along with the others;
        // the bill check alone is put back.
        QVERIFY(main);
        // Only the bill check is there: no exchange screen to open.
        kv::core::clearScreenRegistry();
        kv::core::registerScreen(QStringLiteral("frmchange"), [] { frmchange::open(); });
        // Sold today, because the delivered setting of 0 days lets no older bill through.
        sell(gShopConnection, 45, QStringLiteral("1"), 0);
        kv::ui::ScriptedAnswerer answers;
        frmchange *d = frmchange::open();
        d->txtshopbill->setText(QStringLiteral("45"));
        d->cbttopen->click();
        settle();
        QCOMPARE(answers.messages.size(), size_t(1)); // the program's "not ready" message
        // The bill passed the check, yet no screen opened, so the entries must not be left off:
        // nothing would be there to turn them on again.
        QVERIFY(kv::exchange::changeGoodsEntriesEnabled());
        QVERIFY(!dialogIn(main));
    }
};

// Provides the QApplication that the widgets need. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestFrmchange)
#include "tst_frmchange.moc"
