// The cash-book windows on the offscreen platform: the day-close road of the operation
// summary (Show, the VAT toggle, Print This, Send SMS through a modem, close), the bank
// list's keys, and the windows as the main window's frame shows them (whole captions, each
// at its own size and place).

#include "support/keeppicture.h"
#include "support/cashbook_seed.h"
#include "support/refusewrites.h"

#include "support/scriptedmodem.h"
#include "support/shopprofile.h"

#include "cashbook/frmbank_deposit.h"
#include "cashbook/frmcardrecive.h"
#include "cashbook/frmshopacc.h"
#include "cashbook/frmshopexpence.h"
#include "cashbook/frmsupplier_list.h"
#include "cashbook/register.h"

#include "cashmemo/design.h"

#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/report/render.h"

#include "core/screens.h"

#include "platform/twips.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/mdichild.h"
#include "platform/ui/screen.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::test::cashbook;

namespace {

// The summary window opens on this day. The tests place earlier records relative to it: the day
// before carries the previous rest, and three days before has no records at all.
const QDate D(2024, 1, 5);

// Stores the profile in the shop's database and puts the result in the global gAppConfig, so it
// needs an open shop and comes before the windows are opened. The phone given here is the one
// expected on paper as "Phone : 0123".
void loadProfile(kv::test::ShopSession &s)
{
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S01"),
                                        .name = QStringLiteral("Zeta -North"),
                                        .phone = QStringLiteral("0123"),
                                        .address = QStringLiteral("1 Main Road"),
                                        .openingDate = QDate(2023, 1, 1),
                                        .vatRate = 5}
                     .insert(s.db());
}

// Jobs and pages run together in the result, so a caller that needs exactly one print must check
// the job count separately.
QStringList printedTexts(const kv::report::CapturedPrints &prints)
{
    QStringList out;
    for (const auto &job : prints.jobs)
        for (const auto &page : job.pages.pages)
            out += page.texts();
    return out;
}

// The main window as the shop sees it: a screen-sized window whose middle is the frame the
// cash-book windows open in.
class Frame
{
public:
    Frame()
    {
        // The main window takes ownership of the area, which is why m_area is a plain pointer that
        // nothing here deletes.
        m_main.setCentralWidget(m_area);
        m_main.resize(1024, 768);
        // Windows opened from now on are placed in this area, so a test creates its Frame before
        // opening a screen.
        kv::ui::setFrameArea(m_area);
        m_main.show();
    }
    // Runs before the members are destroyed, so the global is cleared while the area still exists.
    // The tests declare the Frame after the shop, so the windows in it also go before the shop
    // does.
    ~Frame() { kv::ui::setFrameArea(nullptr); }

    QMdiArea *area() const { return m_area; }
    // The sub-window holding the open window of that name, or nullptr.
    QMdiSubWindow *child(const QString &name) const
    {
        // The name compared is that of the window inside, not of the sub-window around it. A
        // sub-window may have lost its content, hence the test for null first.
        for (QMdiSubWindow *sub : m_area->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == name)
                return sub;
        return nullptr;
    }
    // Finds shells whose window is gone but which still sit in the area; child() passes over
    // these, so they need a check of their own.
    QList<QMdiSubWindow *> emptyChildren() const
    {
        QList<QMdiSubWindow *> empty;
        for (QMdiSubWindow *sub : m_area->subWindowList())
            if (!sub->widget())
                empty << sub;
        return empty;
    }

private:
    QMainWindow m_main;
    QMdiArea *m_area = new QMdiArea;
};

// The captions of a window that do not show whole.
QStringList cutCaptions(QWidget *window)
{
    QStringList cut;
    // Searches all levels, so captions inside group boxes and the headers of tables are included.
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!qobject_cast<QLabel *>(w) && !qobject_cast<QAbstractButton *>(w)
            && !qobject_cast<QGroupBox *>(w) && !qobject_cast<QHeaderView *>(w))
            continue;
        if (!kv::ui::captionFits(w)) {
            // Labels and buttons are reported by their text; group boxes and header views by their
            // object name.
            const QString text = qobject_cast<QLabel *>(w) ? static_cast<QLabel *>(w)->text()
                               : qobject_cast<QAbstractButton *>(w)
                                   ? static_cast<QAbstractButton *>(w)->text()
                                   : w->objectName();
            cut << text;
        }
    }
    return cut;
}

// Captions whose text runs into another control of their window (a box, a button, the
// banner picture), whichever of the two is drawn on top.
QStringList coveredCaptions(QWidget *window)
{
    QStringList covered;
    // Direct children share one coordinate system, that of the window, so their geometries can be
    // compared as they are. Deeper children would need mapping first.
    const QList<QWidget *> controls = window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *c : controls) {
        auto *l = qobject_cast<QLabel *>(c);
        // Children of a window that is not shown count as invisible, so the window must be open or
        // the result is empty whatever the layout.
        if (!l || l->text().isEmpty() || !l->isVisible())
            continue;
        // The text can't reach past its label, so its width is capped at the label's.
        const int width = std::min(l->width(), QFontMetrics(l->font()).horizontalAdvance(l->text()));
        const QRect g = l->geometry();
        // Works out where in the label the text stands. QRect::right() is x + width - 1, hence the
        // + 1: a label at x 10, 200 wide, ends at 209, and a right-aligned text 80 wide starts at
        // 209 - 80 + 1 = 130.
        const QRect text = l->alignment() & Qt::AlignRight ? QRect(g.right() - width + 1, g.y(), width, g.height())
                         : l->alignment() & Qt::AlignHCenter
                             ? QRect(g.center().x() - width / 2, g.y(), width, g.height())
                             : QRect(g.x(), g.y(), width, g.height());
        for (QWidget *other : controls) {
            // Passed over are the label itself, hidden controls, those that enclose the whole
            // label, and picBox by name, wherever it stands.
            if (other == l || !other->isVisible() || other->geometry().contains(g)
                || other->objectName() == QLatin1String("picBox"))
                continue; // a panel behind the caption is its background
            // Compares with the text's rectangle and not the label's, so a control over the blank
            // part of a wide label is no finding.
            if (other->geometry().intersects(text))
                covered << l->text() + QStringLiteral(" runs into ") + other->objectName();
        }
    }
    return covered;
}

} // namespace

// Each slot builds its own shop in SQLite, seeds it and works the windows through their own
// controls, then checks the labels, the answers recorded by ScriptedAnswerer or the stored rows.
class TestCashbookScreens : public QObject
{
    Q_OBJECT

private slots:
    KV_CASHBOOK_TEST_SLOTS(QDateTime(D, QTime(12, 0)))

    void initTestCase()
    {
        // Runs once before the slots: the screens and designs are registered here so that
        // openScreen() and createDesign() can find them by name later.
        kv::ui::installScreenKit();
        kv::cashbook::registerDesigns();
        kv::cashbook::registerScreens();
    }

    // Every caption of every cash-book window shows whole once the window is open, the
    // operation summary's banner picture included.
    void captionsWhole_data()
    {
        // The one column serves three ways: as the name openScreen() gets, as the object name
        // looked up in the frame, and as the row's tag in the test output.
        QTest::addColumn<QString>("screen");
        for (const char *name :
             {"frmshopacc", "frmshopexpence", "frmbank_deposit", "frmcardrecive", "frmsupplier_list"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void captionsWhole()
    {
        QFETCH(QString, screen);
        kv::test::ProgramFolder folder;
        // The picture must be in place before the summary opens. QFile::copy does not overwrite,
        // so this also fails if the folder already had one.
        QVERIFY(QFile::copy(QStringLiteral(KELVORA_SOURCE_DIR
                                           "/resources/program/Image/banner.JPG"),
                            folder.file(QStringLiteral("Image/banner.JPG"))));
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        dayRow(shop, D.addDays(-1), "5000", "450");
        bill(shop, 1, "12000", "0", "12000", "Cash", "1", D);
        kv::ui::ScriptedAnswerer answers;
        gUserStatus = 1; // every caption shown
        Frame frame;
        QVERIFY(kv::core::openScreen(screen));
        QMdiSubWindow *sub = frame.child(screen);
        QVERIFY(sub);
        QWidget *window = sub->widget();
        // The cast below relies on this name test; the other four screens are other classes.
        if (screen == QLatin1String("frmshopacc")) {
            // The VAT toggle gives the Rest figure its longest caption.
            auto *w = static_cast<frmshopacc *>(window);
            // Show first, so that there are figures for the toggle to act on.
            w->btnsashow->click();
            w->lblrestamount_Click();
            QCOMPARE(w->lblrestamount->text(), QStringLiteral("Rest Amount + V"));
        }
        // Two separate faults are looked for: a caption too long for its own control, and one that
        // fits but meets a neighbour.
        const QStringList cut = cutCaptions(window);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));
        const QStringList covered = coveredCaptions(window);
        QVERIFY2(covered.isEmpty(), qPrintable(covered.join(QStringLiteral(" | "))));
        kv::ui::closeWhole(window);
    }

    // The figures to follow: 5000 from the day before + 12000 sold - 500 spent = 16500, and 16950
    // once the toggle adds the 450 VAT. Screen, paper and message show the toggled figure; the
    // stored record keeps 16500 and 450 apart.
    void dayCloseRoad()
    {
        kv::test::ProgramFolder folder;
        kv::test::ScriptedModem modem;
        QVERIFY(modem.ok());
        // The port is read at the time of sending, as the later steps show: they change this
        // setting and the same open window uses the new value.
        folder.setSetting(QStringLiteral("Modem/Port"), modem.portName());
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        smsHost(shop, QStringLiteral("01712345678"));
        dayRow(shop, D.addDays(-1), "5000", "450");
        bill(shop, 1, "12000", "0", "12000", "Cash", "1", D);
        expense(shop, "500", D);

        kv::ui::ScriptedAnswerer answers;
        showShopAccount(); // Print This reads the open window
        frmshopacc *w = kv::ui::openedOne<frmshopacc>();
        QVERIFY(w);
        QCOMPARE(w->txtsasaledate->date(), D);
        // Printing stays disabled until Show has produced figures.
        QVERIFY(!w->btnpsaccount->isEnabled());
        w->btnsashow->click();
        QCOMPARE(w->lblsarestamount->text(), QStringLiteral("16500"));
        QVERIFY(w->btnpsaccount->isEnabled());
        QVERIFY(w->btnsend_sms->isEnabled());
        w->lblrestamount_Click();
        QCOMPARE(w->lblsarestamount->text(), QStringLiteral("16950"));
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmshopacc"), w->grab().toImage()));

        // Must be alive before the click, since the jobs are collected in it.
        kv::report::CapturedPrints prints;
        w->btnpsaccount->click();
        QCOMPARE(prints.jobs.size(), size_t(1));
        const QStringList printed = printedTexts(prints);
        // The print follows the window as it stands, toggle included: the longer caption and
        // 16950, not 16500.
        for (const char *t : {"Rest Amount + V", "16950", "05/01/2024", "Phone : 0123"})
            QVERIFY2(printed.contains(QLatin1String(t)), t);
        QVERIFY(kv::test::keepPicture(QStringLiteral("rshopaccount"), kv::report::renderPage(prints.jobs.front().pages, 0, 2.0)));

        // The reply is prepared before the click, because the send has finished by the time
        // click() returns and its message is checked straight after.
        modem.play(kv::test::ScriptedModem::answers("\r\n+CMGS: 7\r\n\r\nOK\r\n"));
        w->btnsend_sms->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Message sent successfully."));
        const QList<QByteArray> sent = modem.received();
        // Five writes reach the modem for one message. The last is the text itself, closed by
        // 0x1A, the Ctrl+Z that ends a message in the modem's text mode.
        QCOMPARE(sent.size(), 5);
        QVERIFY(sent.at(4).startsWith("Tsl: 12000\r\n"));
        QVERIFY(sent.at(4).endsWith("Rst: 16950\x1A"));

        // A second modem with its own port stands for a refusal; its error line is passed on to
        // the user unchanged, with the critical icon.
        kv::test::ScriptedModem refusing;
        folder.setSetting(QStringLiteral("Modem/Port"), refusing.portName());
        refusing.play(kv::test::ScriptedModem::answers("\r\n+CMS ERROR: 500\r\n"));
        w->btnsend_sms->click();
        QCOMPARE(answers.lastText(), QStringLiteral("+CMS ERROR: 500"));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        // With no port set, the failure is no longer a modem's reply and is told with the "Error:
        // " prefix.
        folder.setSetting(QStringLiteral("Modem/Port"), QString());
        w->btnsend_sms->click();
        QVERIFY(answers.lastText().startsWith(QStringLiteral("Error: ")));

        w->close(); // stores the day without the toggle's VAT
        // Report and query come after the close, because it is the close that stores the day they
        // look for.
        gStartDate = QStringLiteral("01/01/2024");
        gEndDate = QStringLiteral("31/01/2024");
        auto report = kv::cashmemo::createDesign(QStringLiteral("rptopration_summary"));
        QVERIFY(report->run());
        QVERIFY(kv::test::keepPicture(QStringLiteral("rptopration_summary"), kv::report::renderPage(report->renderedPages(), 0, 1.2)));
        kv::db::RecordSet rs = shop.db().query(
            QStringLiteral("SELECT PreviousAmount, RestAmount, VatAmount FROM AccountRecord WHERE "
                           "RecordDate = ?"),
            {D});
        // One record for the day; the fields below are numbered from 0 in the order of the SELECT,
        // so 1 is RestAmount and 2 is VatAmount.
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(kv::Money::fromVariant(rs.field(1)), kv::Money::whole(16500));
        QCOMPARE(kv::Money::fromVariant(rs.field(2)), kv::Money::whole(450));
    }

    // A closed operation summary leaves nothing in the frame, and the windows opened after it
    // come at their own size and place, whole inside the frame.
    void windowsOpenWholeInTheFrame()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        kv::ui::ScriptedAnswerer answers;
        Frame frame;
        // The till's window fills the frame until the clerk cancels it.
        auto *till = new QWidget;
        // A plain widget takes the till's place. It needs the name, since child() finds windows by
        // it.
        till->setObjectName(QStringLiteral("frmsaleproduct"));
        kv::ui::place(till, kv::ui::Placement::maximised());
        QVERIFY(frame.child(QStringLiteral("frmsaleproduct"))->isMaximized());
        till->close(); // the window closes itself
        // No event loop runs between these steps, so objects given to deleteLater() would stay.
        // Sending the deferred deletes by hand lets them go before the frame is inspected.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(kv::core::openScreen(QStringLiteral("frmshopacc")));
        QMdiSubWindow *summary = frame.child(QStringLiteral("frmshopacc"));
        QVERIFY(summary);
        static_cast<frmshopacc *>(summary->widget())->btnsacccancel->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frame.child(QStringLiteral("frmshopacc")));

        // Sub-windows are children of the viewport, so their geometry and this rectangle use the
        // same coordinates.
        const QRect room = frame.area()->viewport()->rect();
        for (const char *name : {"frmshopexpence", "frmbank_deposit"}) {
            QVERIFY(kv::core::openScreen(QLatin1String(name)));
            QMdiSubWindow *sub = frame.child(QLatin1String(name));
            QVERIFY2(sub, name);
            QWidget *window = sub->widget();
            // By default QMdiArea carries the maximised state over from the active sub-window to
            // the next one activated, so a maximised till left behind would show up here.
            QVERIFY2(!sub->isMaximized(), name);
            QCOMPARE(window->size(), window->minimumSize()); // its own fixed size
            // Leaves up to 40 pixels in width and 60 in height for the border and title bar around
            // the window.
            QVERIFY2(sub->size().width() < window->width() + 40
                         && sub->size().height() < window->height() + 60,
                     name);
            QVERIFY2(room.contains(sub->geometry()), name);
            // Both windows come at the same place, a third of the way across and down the frame;
            // the third is taken first and then turned into pixels.
            QCOMPARE(sub->pos(), QPoint(kv::px(kv::ui::frameWidth() / 3),
                                        kv::px(kv::ui::frameHeight() / 3)));
            QVERIFY(!window->windowTitle().isEmpty());
        }
        QCOMPARE(frame.emptyChildren().size(), 0);
        // Exactly the two windows opened by the loop, which are still open; the till and the
        // summary have left no sub-window, empty or not.
        QCOMPARE(frame.area()->subWindowList().size(), 2);
    }

    void refusedShowBlanksAndDisables()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        // One expense is enough for Show to accept the day; there is no bill and no earlier day
        // record.
        expense(shop, "5", D);
        kv::ui::ScriptedAnswerer answers;
        auto *w = new frmshopacc;
        // Built directly instead of through openScreen(), so the load step is called by hand.
        w->Form_Load();
        w->btnsashow->click();
        QVERIFY(w->btnpsaccount->isEnabled());
        // A new date alone clears the old day's figures, before Show is pressed again, so they
        // can't be read as belonging to the new date.
        w->txtsasaledate->setDate(D.addDays(-3)); // blanks the figures
        QCOMPARE(w->lblsarestamount->text(), QString());
        w->btnsashow->click();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("Your selected sale date doesn't match with any sale date."));
        QVERIFY(!w->btnpsaccount->isEnabled());
        w->close();
        // The first Show succeeded for D, yet closing after the refused one stores no record for
        // either day.
        QCOMPARE(shop.count(QStringLiteral("AccountRecord")), 0);
    }

    // The deposit's bank box is filled from the bank list only: typing is dropped, Enter opens
    // the list while no bank is chosen, the list's choice comes back whole, Delete empties it.
    void depositBankBox()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        bank(shop, "B1", "Zeta", "Current", "Shop", "ACC-9");
        deposit(shop, "B1", "700", D.addDays(-1));
        kv::ui::ScriptedAnswerer answers;
        Frame frame;
        showBankDeposit();
        auto *w = kv::ui::openedOne<frmbank_deposit>();
        QVERIFY(w);
        // Even the id of an existing bank is dropped when typed.
        QTest::keyClicks(w->txtbankid, QStringLiteral("B1"));
        QCOMPARE(w->txtbankid->text(), QString());

        QTest::keyClick(w->txtbankid, Qt::Key_Return);
        QMdiSubWindow *list = frame.child(QStringLiteral("frmsupplier_list"));
        QVERIFY(list);
        // The deposit window is hidden while the list is open, not closed, so w stays valid and is
        // shown again after the choice.
        QVERIFY(!frame.child(QStringLiteral("frmbank_deposit"))->isVisible());
        // Enter takes the current row, here the only bank in the shop.
        QTest::keyClick(static_cast<frmsupplier_list *>(list->widget())->fgd_list, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frame.child(QStringLiteral("frmsupplier_list")));
        QVERIFY(frame.child(QStringLiteral("frmbank_deposit"))->isVisible());
        QCOMPARE(w->lblbankname->text(), QStringLiteral("Zeta"));
        QCOMPARE(w->lblaccuntnumber->text(), QStringLiteral("ACC-9"));
        // The total deposited so far, from the 700 seeded the day before.
        QCOMPARE(w->lbltotaldepamount->text(), QStringLiteral("700"));
        QCOMPARE(w->focusWidget(), w->txtslipnumber);

        // The focus has moved to the slip number, but keyClick sends the key to the widget it is
        // given, so the bank box still gets it.
        QTest::keyClick(w->txtbankid, Qt::Key_Return); // a bank is chosen: nothing opens
        QVERIFY(!frame.child(QStringLiteral("frmsupplier_list")));
        QTest::keyClick(w->txtbankid, Qt::Key_Delete);
        for (const QString &text : {w->txtbankid->text(), w->lblbankname->text(),
                                    w->lblacc_title->text(), w->lblaccuntnumber->text()})
            QCOMPARE(text, QString());
    }

    // A refusal of a window's rules is told, and the box it names loses its outer blanks and
    // gets the focus.
    void refusalsFocusTheirBox()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        head(shop, 1, "Office", 1);
        // Makes 9000 the amount available on the day, which is the limit quoted in the expense
        // refusal.
        dayRow(shop, D, "9000");
        kv::ui::ScriptedAnswerer answers;
        Frame frame;
        // One row for each refusal: the screen, how to fill it, the object name of the save
        // button, the message expected and the object name of the box that must get the focus. In
        // the first row setText() gets an id past the typing filter, but no such bank was chosen,
        // and the save is still refused.
        struct Case
        {
            const char *screen;
            std::function<void(QWidget *)> fill;
            const char *save;
            QString text;
            const char *focus;
        };
        // clang-format off
        const Case cases[] = {
            {"frmbank_deposit", [](QWidget *w) { static_cast<frmbank_deposit *>(w)->txtbankid->setText(QStringLiteral("B1")); },
             "btnsvebnk", QStringLiteral("Please insert your deposit bank id number."), "txtbankid"},
            {"frmcardrecive", [](QWidget *w) { static_cast<frmcardrecive *>(w)->txtrefenceno->setText(QStringLiteral("  ")); },
             "btnrccrecive", QStringLiteral("Please insert a card holder bank id number."), "txtrccbid"},
            {"frmshopexpence", [](QWidget *w) {
                 auto *e = static_cast<frmshopexpence *>(w);
                 // The head and purpose are filled in so that the amount is all that is left to
                 // refuse. It is one over the limit, and its outer blanks must be gone afterwards.
                 e->cmbaccount_head->setCurrentIndex(0);
                 e->txtpurpose->setPlainText(QStringLiteral("Tea"));
                 e->txtexamount->setText(QStringLiteral(" 9001 "));
             },
             "btnsexp", QStringLiteral("Expense amount may not be greater than : 9000"), "txtexamount"},
        };
        // clang-format on
        for (const Case &c : cases) {
            QVERIFY(kv::core::openScreen(QLatin1String(c.screen)));
            QWidget *w = frame.child(QLatin1String(c.screen))->widget();
            c.fill(w);
            w->findChild<QPushButton *>(QLatin1String(c.save))->click();
            QCOMPARE(answers.lastText(), c.text);
            auto *box = w->findChild<QWidget *>(QLatin1String(c.focus));
            QVERIFY2(box, c.focus);
            // QWidget::focusWidget() gives the child last focused within this window, so the check
            // holds even when the window is not the active one.
            QCOMPARE(w->focusWidget(), box);
            // Only line edits are checked for outer blanks; the cast gives null for another kind
            // of box.
            if (auto *line = qobject_cast<QLineEdit *>(box))
                QCOMPARE(line->text(), line->text().trimmed());
        }
        QCOMPARE(shop.count(QStringLiteral("ShopExpense")), 0);
    }

    void bankListKeys()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        // Entered first, and Beta sorts before O'Neil, yet Enter below picks B1: the top row
        // follows neither the order of entry nor the name.
        bank(shop, "B2", "Beta", "Current");
        // An apostrophe ends a string literal in SQL, so a search text pasted into a query would
        // break it; the search for O' further down must find this bank.
        bank(shop, "B1", "O'Neil", "Vat Acc");
        std::optional<kv::cashbook::BankChoice> got;
        int answered = 0;
        // An empty optional means the list was cancelled. The counter shows that each list answers
        // once, which the value alone could not tell. Both locals are held by reference, so a list
        // must not answer after this function ends.
        const auto result = [&](const std::optional<kv::cashbook::BankChoice> &b) {
            got = b;
            ++answered;
        };

        frmsupplier_list *list = showBankList(QStringLiteral("Deposit"), result);
        QCOMPARE(list->fgd_list->rowCount(), 3); // two banks and the empty row
        QTest::keyClick(list->fgd_list, Qt::Key_Return);
        QCOMPARE(answered, 1);
        QVERIFY(got && got->id == QLatin1String("B1"));
        QCOMPARE(gDepositBankType, QStringLiteral("Vat Acc"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the list is gone

        list = showBankList(QStringLiteral("Deposit"), result);
        // The keys go to the grid, which passes them on to the search box, so the list can be
        // narrowed without leaving it.
        QTest::keyClicks(list->fgd_list, QStringLiteral("O'"));
        QCOMPARE(list->txtfind->text(), QStringLiteral("O'"));
        // The one bank that matches and the empty row.
        QCOMPARE(list->fgd_list->rowCount(), 2);
        list->cmdcancel->click();
        QCOMPARE(answered, 2);
        QVERIFY(!got);
        // Cancelling leaves the type from the earlier choice in the global.
        QCOMPARE(gDepositBankType, QStringLiteral("Vat Acc"));
    }
};

// Supplies main() with the QApplication that widgets need before one can be created.
QTEST_MAIN(TestCashbookScreens)
#include "tst_cashbook_screens.moc"
