// The attendance windows by identity card on the offscreen platform: a card code and Enter
// twice records an arrival, the departure window closes it on its business day, a code
// changed after the look-up is looked up again, and the employee's photo is shown.

#include "support/screens/keeppicture.h"
#include "support/screens/mainframe.h"
#include "support/shops/cashbook_seed.h"
#include "support/shops/shopprofile.h"
#include "support/standins/headoffice_standin.h"
#include "support/standins/headofficesent.h"

#include "payroll/attendance_rules.h"
#include "payroll/frmemp_byhand.h"
#include "payroll/frmemp_cardattendance.h"
#include "payroll/frmemp_moneyentry.h"
#include "payroll/register.h"

#include "core/headoffice.h"
#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QCheckBox>

using kv::test::ShopSession;

namespace {

const QDate D(2024, 5, 14);

void seed(ShopSession &shop)
{
    shop.db().exec(QStringLiteral("DELETE FROM sysinfo"));
    shop.insert(QStringLiteral("sysinfo"), {"hoInitial"}, {QStringLiteral("AB")});
    for (auto [code, name] : {std::pair {"AB0001", "Rahim"}, {"AB0002", "Karim"}}) {
        shop.insert(QStringLiteral("EmployeeInfo"), {"emp_code", "emp_name"},
                    {QLatin1String(code), QLatin1String(name)});
        shop.insert(QStringLiteral("Emp_Promotion"),
                    {"emp_code", "designation", "work_on", "Status"},
                    {QLatin1String(code), QStringLiteral("Clerk"), QStringLiteral("Main"),
                     QStringLiteral("1")});
    }
}

void seedMoney(ShopSession &shop, int userStatus)
{
    seed(shop);
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S007"),
                                        .name = QStringLiteral("Main"),
                                        .initial = QStringLiteral("AB")}
                     .insert(gShopConnection);
    gUserStatus = userStatus;
}

// The advance windows' shop at noon: 2500 in hand since two days ago.
void seedAdvance(ShopSession &shop, int userStatus)
{
    seedMoney(shop, userStatus);
    kv::test::cashbook::dayRow(shop, D.addDays(-2), "2500");
    kv::clock::setFixed(QDateTime(D, QTime(12, 0)));
}

// The card reader: the code's keys and Enter, then Enter in the remarks box.
void scan(frmemp_cardattendance &s, const char *code)
{
    QTest::keyClicks(s.txtemp_id, QLatin1String(code));
    QTest::keyClick(s.txtemp_id, Qt::Key_Return);
}

QString attendance(ShopSession &shop)
{
    QStringList out;
    for (kv::db::RecordSet r = shop.db().query(
             QStringLiteral("SELECT emp_code, AttendanceStatus, LeaveTime, "
                            "AttendanceRemarks, AttendanceDate FROM EmployeeAttendance "
                            "ORDER BY emp_code"));
         !r.eof();
         r.moveNext()) {
        out << QStringLiteral("%1|%2|%3|%4|%5")
                   .arg(r.field(0).toString(),
                        QLatin1String(r.field(1).toBool() ? "in" : "out"),
                        r.field(2).toTime().toString(QStringLiteral("HH:mm")),
                        r.field(3).toString().replace(QLatin1Char('\n'), QLatin1String("\\n")),
                        r.field(4).toDate().toString(Qt::ISODate));
    }
    return out.join(QLatin1Char(';'));
}

} // namespace

class TestPayrollWindows : public QObject
{
    Q_OBJECT

private slots:
    // As in the program: Enter presses the window's buttons through the screen kit.
    void initTestCase() { kv::ui::installScreenKit(); }

    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(8, 30)))

    // Arrival at 08:30 on today; the departure window opened at 08:59 the next morning works
    // on the day before and closes the row at the time of its second press.
    void arriveAndLeaveByCard_data() { engines_data(); }
    void arriveAndLeaveByCard()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmemp_atten_barcode> in = frmemp_atten_barcode::open();
        QVERIFY(in);
        scan(*in, "AB123");
        QVERIFY(answers.lastText().startsWith(QStringLiteral(" Invalid barcode number.   \n")));
        QVERIFY(in->txtemp_id->text().isEmpty());
        // The code read and the chain code a card begins with are named.
        scan(*in, "XY0001");
        QVERIFY(answers.lastText().startsWith(QStringLiteral(" Invalid barcode number.   \n")));
        QVERIFY(answers.lastText().contains(QStringLiteral("XY0001")));
        QVERIFY(answers.lastText().contains(QStringLiteral("chain code AB")));
        scan(*in, "AB0001");
        QCOMPARE(in->lblemployename->text(), QStringLiteral("Rahim"));
        QCOMPARE(in->btnsvebnk->text(), QStringLiteral("&Save"));
        QTest::keyClick(in->txtremarks, Qt::Key_Return);
        QCOMPARE(answers.lastText(), QStringLiteral("Record save successfully."));
        QCOMPARE(in->btnsvebnk->text(), QStringLiteral("Save"));
        QCOMPARE(attendance(shop), QStringLiteral("AB0001|in||None|2024-05-14"));
        scan(*in, "AB0001");
        QCOMPARE(answers.lastText(), QStringLiteral("Your scaned employee ID is alrady attened."));
        kv::ui::closeWhole(in);

        kv::clock::setFixed(QDateTime(D.addDays(1), QTime(8, 59)));
        QPointer<frmemp_leav_barcode> out = frmemp_leav_barcode::open();
        QVERIFY(out);
        QCOMPARE(out->workDay(), D);
        scan(*out, "AB0001");
        QCOMPARE(out->lblemployename->text(), QStringLiteral("Rahim"));
        kv::clock::setFixed(QDateTime(D.addDays(1), QTime(17, 5, 40)));
        QTest::keyClick(out->txtremarks, Qt::Key_Return);
        QCOMPARE(answers.lastText(), QStringLiteral("Record save successfully."));
        QCOMPARE(attendance(shop), QStringLiteral("AB0001|out|17:05|None|2024-05-14"));
        scan(*out, "AB0001");
        QCOMPARE(answers.lastText(),
                 QStringLiteral("Your scaned employee ID is not attened or may be leaved."));
        kv::ui::closeWhole(out);
    }

    // A window left open past midnight checks and stores under the date of the press: the
    // second scan of the morning is refused, not stored as a second open row. A remark typed
    // into the box replaces its "None".
    void arrivalPastMidnightAndTypedRemark_data() { engines_data(); }
    void arrivalPastMidnightAndTypedRemark()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::ui::ScriptedAnswerer answers;
        kv::clock::setFixed(QDateTime(D, QTime(23, 50)));
        QPointer<frmemp_atten_barcode> in = frmemp_atten_barcode::open();
        QVERIFY(in);
        kv::clock::setFixed(QDateTime(D.addDays(1), QTime(9, 0)));
        scan(*in, "AB0001");
        QCOMPARE(in->btnsvebnk->text(), QStringLiteral("&Save"));
        QTest::keyClicks(in->txtremarks, QStringLiteral("Bus late"));
        QTest::keyClick(in->txtremarks, Qt::Key_Return);
        QCOMPARE(answers.lastText(), QStringLiteral("Record save successfully."));
        scan(*in, "AB0001");
        QCOMPARE(answers.lastText(), QStringLiteral("Your scaned employee ID is alrady attened."));
        QCOMPARE(attendance(shop), QStringLiteral("AB0001|in||Bus late|2024-05-15"));
        kv::ui::closeWhole(in);

        kv::clock::setFixed(QDateTime(D.addDays(1), QTime(17, 0)));
        QPointer<frmemp_leav_barcode> out = frmemp_leav_barcode::open();
        scan(*out, "AB0001");
        QTest::keyClicks(out->txtremarks, QStringLiteral("going home"));
        QTest::keyClick(out->txtremarks, Qt::Key_Return);
        QCOMPARE(attendance(shop), QStringLiteral("AB0001|out|17:00|Bus late|2024-05-15"));
        QCOMPARE(shop.db().query(QStringLiteral("SELECT LeaveRemarks FROM EmployeeAttendance"))
                     .field(0)
                     .toString(),
                 QStringLiteral("going home"));
        kv::ui::closeWhole(out);
    }

    // A code edited after the look-up goes back to the look-up step: the next press shows the
    // new employee and stores nothing.
    void codeChangedAfterLookUp_data() { engines_data(); }
    void codeChangedAfterLookUp()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmemp_atten_barcode> s = frmemp_atten_barcode::open();
        scan(*s, "AB0001");
        QTest::keyClick(s->txtemp_id, Qt::Key_Backspace);
        QTest::keyClicks(s->txtemp_id, QStringLiteral("2"));
        QCOMPARE(s->btnsvebnk->text(), QStringLiteral("Save"));
        s->btnsvebnk_Click();
        QCOMPARE(s->lblemployename->text(), QStringLiteral("Karim"));
        QCOMPARE(shop.count(QStringLiteral("EmployeeAttendance")), 0);
        kv::ui::closeWhole(s);
    }

    // The photo of Image/<code>.jpg in the program folder; none for an employee without one.
    void photo_data() { engines_data(); }
    void photo()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::test::ProgramFolder folder;
        QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("Image")));
        // A placeholder portrait: a head and shoulders on a pale ground.
        QImage picture(120, 150, QImage::Format_RGB32);
        picture.fill(QColor(0xDD, 0xE6, 0xF0));
        {
            QPainter p(&picture);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x4A, 0x5A, 0x70));
            p.drawEllipse(QRect(35, 20, 50, 60));
            p.drawEllipse(QRect(10, 90, 100, 110));
        }
        QVERIFY(picture.save(folder.file(QStringLiteral("Image/AB0001.jpg")), "JPG"));
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmemp_atten_barcode> s = frmemp_atten_barcode::open();
        scan(*s, "AB0001");
        QVERIFY(!s->emp_pic->pixmap().isNull());
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmemp_atten_barcode"), s->grab().toImage()));
        s->btnclear_all_Click();
        QVERIFY(s->emp_pic->pixmap().isNull());
        scan(*s, "AB0002");
        QVERIFY(s->emp_pic->pixmap().isNull());
        kv::ui::closeWhole(s);
    }

    // Green at opening: an arrival is mirrored with its values. An arrival whose ping fails
    // is stored without a call and turns the indicator red.
    void headOfficeMirror()
    {
        KV_REQUIRE_PG();
        kv::test::ProgramFolder folder;
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        office.useAsHeadOffice(folder);
        kv::clock::setFixed(QDateTime(D, QTime(9, 5, 12)));
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY(shop.ok());
        seed(shop);
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmemp_atten_barcode> s = frmemp_atten_barcode::open();
        QVERIFY(s->HOServer->isVisibleTo(s));
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(s->HOServer->property("green").toBool(), true);
        scan(*s, "AB0001");
        QTest::keyClick(s->txtremarks, Qt::Key_Return);
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(office.calls(QStringLiteral("EmpAttendance")),
                 QList<QStringList>({{"AB0001", "09:05:12", "None", "2024-05-14", "Arrive"}}));

        kv::test::HeadOfficeStandIn::stopAnswering(folder);
        scan(*s, "AB0002");
        QTest::keyClick(s->txtremarks, Qt::Key_Return);
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(shop.count(QStringLiteral("EmployeeAttendance")), 2);
        QCOMPARE(office.calls(QStringLiteral("EmpAttendance")).size(), 1);
        QCOMPARE(s->HOServer->property("green").toBool(), false);
        kv::ui::closeWhole(s);
        gHeadOfficeConnection.close();
    }

    QStringList listed(QTreeWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0)
                       + QLatin1String(list->topLevelItem(i)->checkState(0) == Qt::Checked ? "+" : "");
        return out;
    }

    void tick(QTreeWidget *list, int row)
    {
        list->topLevelItem(row)->setCheckState(0, Qt::Checked);
    }

    // The card screen's double-click opens the by-hand twin for an administrator only. Rows
    // ticked move forward appended and ticked, back unticked; Save stores the right list.
    void byHand_data() { engines_data(); }
    void byHand()
    {
        KV_OPEN_SHOP(shop);
        seedMoney(shop, 0);
        shop.insert(QStringLiteral("EmployeeInfo"), {"emp_code", "emp_name"},
                    {QStringLiteral("AB0003"), QStringLiteral("Salma")});
        shop.insert(QStringLiteral("Emp_Promotion"), {"emp_code", "designation", "work_on", "Status"},
                    {QStringLiteral("AB0003"), QStringLiteral("Clerk"), QStringLiteral("Main"),
                     QStringLiteral("1")});
        kv::payroll::registerScreens();
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmemp_atten_barcode> card = frmemp_atten_barcode::open();
        card->txtemp_id_DblClick();
        QVERIFY(card);
        QVERIFY(!frmemp_atten_manual::open());
        QCOMPARE(answers.lastText(), QStringLiteral("Only administator user can access this option. "));
        gUserStatus = 1;
        card->txtemp_id_DblClick();
        QTRY_VERIFY(!card);
        QPointer<frmemp_atten_manual> s = kv::ui::openedOne<frmemp_atten_manual>();
        QVERIFY(s);
        QCOMPARE(listed(s->absent_listview), QStringList({"AB0001", "AB0002", "AB0003"}));
        tick(s->absent_listview, 2);
        s->btnep_forad_Click();
        s->opt_select_all->setChecked(true);
        s->btnep_forad_Click();
        QVERIFY(!s->opt_select_all->isChecked());
        QCOMPARE(listed(s->present_listview), QStringList({"AB0003+", "AB0001+", "AB0002+"}));
        s->present_listview->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        s->btnepback_Click();
        QCOMPARE(listed(s->absent_listview), QStringList({"AB0003", "AB0002"}));
        QCOMPARE(listed(s->present_listview), QStringList({"AB0001"}));
        s->btneasave_Click();
        QCOMPARE(s->present_listview->topLevelItemCount(), 0);
        QCOMPARE(attendance(shop), QStringLiteral("AB0001|in||None|2024-05-14"));
        kv::ui::closeWhole(s);

        QPointer<frmemp_leav_manual> out = frmemp_leav_manual::open();
        QCOMPARE(out->dtpatten_date->date(), D.addDays(-1)); // 08:30: the day before
        out->dtpatten_date->setDate(D);
        QCOMPARE(listed(out->absent_listview), QStringList({"AB0001"}));
        tick(out->absent_listview, 0);
        out->btnep_forad_Click();
        out->btneasave_Click();
        QCOMPARE(attendance(shop), QStringLiteral("AB0001|out|08:30|None|2024-05-14"));
        kv::ui::closeWhole(out);

        // Salma taps her card while she stands in the right list: Save skips her and says so.
        QTRY_VERIFY(!s);
        s = frmemp_atten_manual::open();
        QCOMPARE(listed(s->absent_listview), QStringList({"AB0001", "AB0002", "AB0003"}));
        tick(s->absent_listview, 2);
        s->btnep_forad_Click();
        QVERIFY(kv::payroll::recordArrival(gShopConnection, QStringLiteral("AB0003"), {},
                                           QDateTime(D, QTime(8, 29))));
        s->btneasave_Click();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("Already arrived on 14/05/2024, not saved again:\nAB0003  Salma"));
        QCOMPARE(s->present_listview->topLevelItemCount(), 0);
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM EmployeeAttendance WHERE "
                                           "emp_code = 'AB0003'"))
                     .toInt(),
                 1);
        kv::ui::closeWhole(s);
    }

    // An advance found by its short code, refused above the cash in hand, then saved: the
    // row stored, the advance date's day-book row made from the latest and lowered, the
    // window cleared with its month kept.
    void advanceLowersDayBook_data() { engines_data(); }
    void advanceLowersDayBook()
    {
        KV_OPEN_SHOP(shop);
        seedAdvance(shop, 1);
        kv::ui::ScriptedAnswerer answers;
        QPointer<frmemp_advance> s = frmemp_advance::open();
        QVERIFY(s);
        QVERIFY(s->dtppanaltydate->isEnabled());
        // By keys: the amount comes before the reason, and Tab leaves the reason for the
        // buttons rather than for the month list.
        QStringList tabs;
        for (QWidget *w = s->txtseid; tabs.size() < 8; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == s.data())
                tabs << w->objectName();
        QCOMPARE(tabs, QStringList({"txtseid", "dtppanaltydate", "salarymonth", "txtpenalty",
                                    "txtpanalty_reason", "btncancel", "btnclear_all",
                                    "btnsave_panalty"}));
        QTest::keyClicks(s->txtseid, QStringLiteral("1"));
        QTest::keyClick(s->txtseid, Qt::Key_Return);
        QCOMPARE(s->txtseid->text(), QStringLiteral("AB0001"));
        QCOMPARE(s->lblemployename->text(), QStringLiteral("Rahim"));
        QCOMPARE(s->salarymonth->count(), 5);
        s->salarymonth->setCurrentIndex(4);
        s->showMonthTotal();
        QCOMPARE(s->lblpenalty->text(), QStringLiteral("0.00"));
        QTest::keyClicks(s->txtpenalty, QStringLiteral("2501"));
        s->txtpanalty_reason->setText(QStringLiteral("Rent"));
        s->btnsave_panalty_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Advance amount may not be greater than : 2500"));
        QCOMPARE(shop.count(QStringLiteral("EmployeeAdvance")), 0);
        s->txtpenalty->setText(QStringLiteral("2500"));
        s->btnsave_panalty_Click();
        QCOMPARE(shop.count(QStringLiteral("EmployeeAdvance")), 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT RestAmount FROM AccountRecord WHERE RecordDate = ?"),
                            {D})
                     .toDouble(),
                 0.0);
        QVERIFY(s->txtseid->text().isEmpty());
        QVERIFY(s->lblemployename->text().isEmpty());
        QCOMPARE(s->salarymonth->currentText(), QStringLiteral("May"));
        kv::ui::closeWhole(s);
    }

    // The advance window by mouse, in the main window's frame. The look-up drops the month
    // list down; April, clicked in it, is not the date's month: told once as the list is left
    // for the reason, the focus back in the list. Cancel then closes the window with nothing
    // more said. Opened again: April, corrected to May from the list's own arrow (nothing
    // said), the amount, the reason and Save by mouse: one advance, booked to May.
    void monthPickedAndCorrectedByMouse_data() { engines_data(); }
    void monthPickedAndCorrectedByMouse()
    {
        KV_OPEN_SHOP(shop);
        seedAdvance(shop, 0);
        kv::test::MainFrame frame;
        QVERIFY(QTest::qWaitForWindowActive(&frame.window));
        kv::ui::ScriptedAnswerer answers;
        const QString wrong = QStringLiteral("Your selected advance month is not accurate.");
        const auto said = [&answers] {
            QStringList texts;
            for (const auto &m : answers.messages)
                texts << m.text;
            return texts;
        };
        const auto lookUp = [](frmemp_advance *s) {
            QTest::keyClick(s->txtseid, Qt::Key_1);
            QTest::keyClick(s->txtseid, Qt::Key_Return);
            QVERIFY(s->salarymonth->view()->isVisible());
        };
        const auto clickMonth = [](kv::ui::PickBox *list, const char *month) {
            QAbstractItemView *rows = list->view();
            const QRect row = rows->visualRect(list->model()->index(list->findText(QLatin1String(month)), 0));
            QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, row.center());
        };
        const auto inList = [](frmemp_advance *s) {
            return s->salarymonth->hasFocus() || s->salarymonth->view()->hasFocus();
        };
        const auto closeList = [](kv::ui::PickBox *list) {
            if (list->view()->isVisible())
                QTest::keyClick(list->view(), Qt::Key_Escape);
        };

        QPointer<frmemp_advance> s = frmemp_advance::open();
        lookUp(s);
        clickMonth(s->salarymonth, "April");
        QCOMPARE(said(), QStringList {wrong});
        QVERIFY(inList(s));
        closeList(s->salarymonth);
        QTest::mouseClick(s->btncancel, Qt::LeftButton);
        QTRY_VERIFY(!s);
        QCOMPARE(said(), QStringList {wrong});

        frame.window.activateWindow(); // the offscreen platform leaves no window active
        QVERIFY(QTest::qWaitForWindowActive(&frame.window));
        s = frmemp_advance::open();
        lookUp(s);
        clickMonth(s->salarymonth, "April");
        QCOMPARE(said(), QStringList({wrong, wrong}));
        closeList(s->salarymonth);
        QTest::mouseClick(s->salarymonth, Qt::LeftButton); // its arrow: the list drops down
        QVERIFY(s->salarymonth->view()->isVisible());
        clickMonth(s->salarymonth, "May");
        QVERIFY(s->txtpanalty_reason->hasFocus());
        QTest::mouseClick(s->txtpenalty, Qt::LeftButton);
        QTest::keyClicks(s->txtpenalty, QStringLiteral("500"));
        QTest::mouseClick(s->txtpanalty_reason, Qt::LeftButton);
        QTest::keyClicks(s->txtpanalty_reason, QStringLiteral("Rent"));
        QTest::mouseClick(s->btnsave_panalty, Qt::LeftButton);
        QCOMPARE(said(), QStringList({wrong, wrong}));
        QCOMPARE(shop.value(QStringLiteral("SELECT AdvanceMonth FROM EmployeeAdvance")).toString(),
                 QStringLiteral("May"));
        QCOMPARE(shop.count(QStringLiteral("EmployeeAdvance")), 1);
        kv::ui::closeWhole(s);
    }

    // Cancel never checks the month. A month that is not the date's, clicked in the list, is
    // told once and the list drops down again; Cancel then closes the window at once with
    // nothing more said, however the clerk reaches it: clicked or by Alt+C while that list is
    // open, or once the list is closed (the focus in the month box); in the advance and the
    // penalty window alike.
    void cancelNeverChecksTheMonth_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<bool>("advance");
        QTest::addColumn<QString>("way");
        for (const bool advance : {true, false})
            for (const char *way : {"click over the list", "Alt+C over the list", "click", "Alt+C"})
                kv::test::addEngineRows(qPrintable(QStringLiteral("%1, %2")
                                                       .arg(QLatin1String(advance ? "advance" : "penalty"),
                                                            QLatin1String(way))),
                                        [&](QTestData &row) { row << advance << QString::fromLatin1(way); });
    }
    void cancelNeverChecksTheMonth()
    {
        QFETCH(bool, advance);
        QFETCH(QString, way);
        KV_OPEN_SHOP(shop);
        seedAdvance(shop, 1);
        kv::test::MainFrame frame;
        QVERIFY(QTest::qWaitForWindowActive(&frame.window));
        kv::ui::ScriptedAnswerer answers;
        const QString wrong = advance ? QStringLiteral("Your selected advance month is not accurate.")
                                      : QStringLiteral("Your selected panalty month is not accurate.");
        QPointer<frmemp_moneyentry> s;
        if (advance)
            s = frmemp_advance::open();
        else
            s = frmemp_panalty::open();
        QVERIFY(s);
        QTest::keyClick(s->txtseid, Qt::Key_1);
        QTest::keyClick(s->txtseid, Qt::Key_Return);
        kv::ui::PickBox *list = s->salarymonth;
        QVERIFY(list->view()->isVisible());
        QAbstractItemView *rows = list->view();
        const QRect april = rows->visualRect(list->model()->index(list->findText(QStringLiteral("April")), 0));
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, april.center());
        QCOMPARE(answers.messages.size(), size_t(1));
        QCOMPARE(answers.lastText(), wrong);
        QVERIFY(list->hasFocus() || rows->hasFocus());

        const bool overTheList = way.endsWith(QLatin1String("over the list"));
        QCOMPARE(rows->isVisible(), true);
        if (!overTheList) {
            QTest::keyClick(rows, Qt::Key_Escape);
            QVERIFY(list->hasFocus());
        }
        if (way.startsWith(QLatin1String("Alt+C")))
            QTest::keyClick(overTheList ? static_cast<QWidget *>(rows) : list, Qt::Key_C, Qt::AltModifier);
        else
            QTest::mouseClick(s->btncancel, Qt::LeftButton);
        QTRY_VERIFY2(!s, "Cancel left the window open");
        QCOMPARE(answers.messages.size(), size_t(1));
    }

    // An ordinary user gets no penalty window and cannot change the advance date; an
    // administrator books a penalty of 0 with the day book untouched.
    void penaltyRightsAndZero_data() { engines_data(); }
    void penaltyRightsAndZero()
    {
        KV_OPEN_SHOP(shop);
        seedMoney(shop, 0);
        kv::test::cashbook::dayRow(shop, D, "100");
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(!frmemp_panalty::open());
        QCOMPARE(answers.lastText(), QStringLiteral("Only administator user can access this option. "));
        QPointer<frmemp_advance> a = frmemp_advance::open();
        QVERIFY(!a->dtppanaltydate->isEnabled());
        kv::ui::closeWhole(a);

        gUserStatus = 1;
        QPointer<frmemp_panalty> s = frmemp_panalty::open();
        QVERIFY(s);
        QCOMPARE(s->salarymonth->count(), 0);
        QTest::keyClicks(s->txtseid, QStringLiteral("AB0002"));
        QTest::keyClick(s->txtseid, Qt::Key_Return);
        QCOMPARE(s->lblemployename->text(), QStringLiteral("Karim"));
        s->salarymonth->setCurrentIndex(4);
        s->txtpenalty->setText(QStringLiteral("0"));
        s->txtpanalty_reason->setText(QStringLiteral("Late"));
        s->btnsave_panalty_Click();
        QCOMPARE(shop.value(QStringLiteral("SELECT emp_code FROM EmployeePenalty")).toString(),
                 QStringLiteral("AB0002"));
        QCOMPARE(shop.value(QStringLiteral("SELECT RestAmount FROM AccountRecord")).toDouble(), 100.0);
        kv::ui::closeWhole(s);
    }
};

QTEST_MAIN(TestPayrollWindows)
#include "tst_payroll_windows.moc"
