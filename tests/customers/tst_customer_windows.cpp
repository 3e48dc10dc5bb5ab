// The customer entry, the area list, the customer list and the sundry debtors on the
// offscreen platform: keys into the boxes, the look-ups writing into their callers, the
// messages through the dialog seam.

#include "customers_seed.h"

#include "support/screens/gone.h"
#include "support/shops/cashbook_seed.h"
#include "support/shops/headofficeshop.h"
#include "support/standins/headofficesent.h"

#include "customers/frmcreditor_info.h"
#include "customers/frmcustomer_info.h"
#include "customers/frmcustomer_list.h"
#include "customers/frmmarket_list.h"
#include "customers/frmmoney_receive.h"
#include "customers/register.h"

#include "wholesale/frmconditionsale.h"
#include "wholesale/lookupcallers.h"

#include "core/headoffice.h"
#include "core/screens.h"
#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace kv::test::customers;
using kv::test::ShopSession;

namespace {

// Both the clock setting and the expected dates come from this day. The head office call spells it
// out as "2026-12-05", so that text has to change along with it.
const QDate D(2026, 12, 5);

// A window standing in for a look-up's caller: it notes what the look-up answered.
struct StandInCaller : QWidget,
                       kv::wholesale::AreaListCaller,
                       kv::wholesale::CustomerEntryCaller,
                       kv::wholesale::AccountListCaller
{
    // Shows itself at once, because a caller is normally on screen when a look-up opens. A test
    // that wants to see it brought back has to hide it first.
    StandInCaller() { show(); }
    // The look-ups take their caller as a QVariant, so each test passes this instead of the window
    // itself.
    QVariant argument() { return kv::wholesale::callerArgument(this); }

    // With false the area list opens with only the areas that have customers, as for the invoice.
    // With true it would open with all of them.
    bool offersEveryArea() const override { return false; }
    void areaPicked(const QString &code, const QString &name) override
    {
        // Each answer becomes one line of text, so a single list comparison checks the values, the
        // number of answers and their order.
        answers << QStringLiteral("area %1 %2").arg(code, name);
    }
    void customerEntryClosed() override
    {
        answers << QStringLiteral("entry closed");
        // The caller shows itself again here, so a caller that was hidden and is visible later
        // proves that this answer arrived.
        show();
    }
    // Only noted. A call that a test does not expect makes its comparison of the answers fail.
    void headOfficeDown() override { answers << QStringLiteral("head office down"); }
    QWidget *callerWindow() override { return this; }
    // With false the customer list acts as for a receipt: customers are listed whether or not they
    // have a waiting condition.
    bool booksConditions() const override { return false; }
    void accountPicked(const std::optional<kv::wholesale::AccountPick> &pick) override
    {
        // An empty pick gets its own text, so it can't be mistaken for a cancelled list or for a
        // pick with empty fields.
        answers
            << (pick ? QStringLiteral("picked %1 %2 %3").arg(pick->code, pick->name, pick->detail)
                     : QStringLiteral("picked nothing"));
    }
    void accountCancelled() override { answers << QStringLiteral("cancelled"); }

    QStringList answers;
};

// Sends one key event per character, so the box's own key handling sees each one; setText would
// bypass it. Only Latin-1 text works, since toLatin1 gives 0 for other characters.
void type(QWidget *w, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(w, c.toLatin1());
}

} // namespace

// Slots with a matching _data function run once per row it adds; customerFromInvoice has none and
// runs once. Windows are held in QPointers, which turn null when the window is deleted, so a test
// can still ask about a window after closing it.
class TestCustomerWindows : public QObject
{
    Q_OBJECT

private slots:
    // The sale date and the registration date are checked against D though no test types a date,
    // so those checks depend on the moment given here.
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(10, 0)))

    // The code box: a "0" into the empty box is dropped, letters too; the contact number
    // follows the code; a registered code of ten digits and Enter give the message and keep
    // the focus; an empty name refuses the save.
    void customerEntryKeys_data() { engines_data(); }
    void customerEntryKeys()
    {
        KV_OPEN_SHOP(shop);
        // This row makes the code count as registered, and it is the one customer still counted at
        // the end of the test.
        customer(shop, QStringLiteral("1800000000"), QStringLiteral("Old"));
        kv::ui::ScriptedAnswerer answers;
        showCustomerEntry({});
        QPointer<frmcustomer_info> s = kv::ui::openedOne<frmcustomer_info>();
        QVERIFY(s);
        s->txtcustomer_code->setFocus();
        type(s->txtcustomer_code, QStringLiteral("0"));
        QCOMPARE(s->txtcustomer_code->text(), QString());
        // The "x" is dropped and the ten digits stay, giving 1712345678. The contact number is the
        // same code with a "0" in front, 01712345678.
        type(s->txtcustomer_code, QStringLiteral("17x12345678"));
        QCOMPARE(s->txtcustomer_code->text(), QStringLiteral("1712345678"));
        QCOMPARE(s->txtcontractnumber->text(), QStringLiteral("01712345678"));
        // setText puts in the registered code whole, so the Enter that follows is the only key
        // that can bring up the message.
        s->txtcustomer_code->setText(QStringLiteral("1800000000"));
        QTest::keyClick(s->txtcustomer_code, Qt::Key_Return);
        QCOMPARE(answers.lastText(), QStringLiteral("Your inserted customer already exist."));

        s->btnadd_Click();
        s->txtcustomer_address->setText(QStringLiteral("Road"));
        s->cmbcus_grade->setCurrentIndex(0);
        // An unregistered code, so the refusal below comes from the fields left empty and not from
        // the check for duplicates.
        s->txtcustomer_code->setText(QStringLiteral("1712345678"));
        s->btnsave_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Fill all fields properly and try it again."));
        QCOMPARE(shop.count(QStringLiteral("customer_info")), 1);
        // A refused save leaves the boxes as they were, so the user can complete the entry without
        // typing it again.
        QCOMPARE(s->txtcustomer_code->text(), QStringLiteral("1712345678"));
        s->btnexit_Click();
        QVERIFY(kv::test::gone(s));
    }

    // From the invoice: Add opens the area list for the entry, the chosen area comes back;
    // Save & Next stores the customer, sends CustomerInfo (the connection the invoice opened)
    // and clears for the next; Exit shows the invoice again.
    void customerFromInvoice()
    {
        KV_REQUIRE_PG();
        kv::test::HeadOfficeShop linked;
        QVERIFY2(linked.ok(), qPrintable(linked.error()));
        ShopSession &shop = linked.shop;
        kv::test::HeadOfficeStandIn &office = linked.office;
        area(shop, QStringLiteral("M07"), QStringLiteral("Agrabad"));
        // The save sends over the connection that is already open, so it is opened here before the
        // entry is used, as the invoice would do.
        QVERIFY(korv_ConnectHeadOffice());
        // openScreen finds a window by its name, so the screens have to be registered before the
        // call below.
        kv::customers::registerScreens();
        kv::ui::ScriptedAnswerer answers;
        StandInCaller invoice;
        // Hidden so that the visibility check after Exit shows the entry brought it back.
        invoice.hide();
        QVERIFY(kv::core::openScreen(QStringLiteral("frmcustomer_info"), invoice.argument()));
        QPointer<frmcustomer_info> s = kv::ui::openedOne<frmcustomer_info>();
        s->btnadd_Click();
        QPointer<frmmarket_list> areas = kv::ui::openedOne<frmmarket_list>();
        QVERIFY(areas);
        QCOMPARE(gridCodes(areas->fgd_list), QStringList({"M07"}));
        // The only area is already the current row, so Enter takes it without a cell being
        // selected first.
        QTest::keyClick(areas->fgd_list, Qt::Key_Return);
        QVERIFY(kv::test::gone(areas));
        QCOMPARE(s->txtmarket_code->text(), QStringLiteral("M07"));
        QCOMPARE(s->lblmarket_name->text(), QStringLiteral("Agrabad"));
        // Setting the code also fills the contact number. The test never sets that box, yet
        // 01712345678 is sent to the head office.
        s->txtcustomer_code->setText(QStringLiteral("1712345678"));
        s->txtcustomer_name->setText(QStringLiteral("Rahim Traders"));
        // Index 1 is grade "B", the value expected in the call and still selected after the save.
        s->cmbcus_grade->setCurrentIndex(1);
        s->txtcontract_person->setText(QStringLiteral("Rahim"));
        s->txtcustomer_address->setText(QStringLiteral("5 Lake Road"));
        s->btnsave_Click();
        // Has to hold before the recorded calls are read, or the comparison could look at them too
        // early.
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(office.calls(QStringLiteral("CustomerInfo")),
                 QList<QStringList>({{"M07",
                                      "1712345678",
                                      "Rahim Traders",
                                      "5 Lake Road",
                                      "Rahim",
                                      "01712345678",
                                      "B",
                                      "0",
                                      "2026-12-05"}}));
        QCOMPARE(shop.count(QStringLiteral("customer_info")), 1);
        // Only what belongs to one customer is cleared. The area and the grade stay, so several
        // customers of one area can be entered in a row.
        QCOMPARE(s->txtcustomer_code->text(), QString());
        QCOMPARE(s->txtmarket_code->text(), QStringLiteral("M07"));
        QCOMPARE(s->cmbcus_grade->currentText(), QStringLiteral("B"));
        s->btnexit_Click();
        QVERIFY(kv::test::gone(s));
        QVERIFY(invoice.isVisible());
        // A single answer also shows that the chosen area went to the entry and not to the
        // invoice, and that the head office was not reported down.
        QCOMPARE(invoice.answers, QStringList({"entry closed"}));
        // The connection is a global that outlives this test, so it is closed by hand before the
        // next one runs.
        gHeadOfficeConnection.close();
    }

    // From the invoice an area without customers is hidden until Backspace; "%" lists all;
    // OK hands the chosen area to the caller.
    void areaListForInvoice_data() { engines_data(); }
    void areaListForInvoice()
    {
        KV_OPEN_SHOP(shop);
        // M01 gets no customer and ABCD gets one. By code ABCD comes first, by name M01 (Agrabad)
        // does, so the expected lists below also show which order is in use.
        area(shop, QStringLiteral("M01"), QStringLiteral("Agrabad"));
        area(shop, QStringLiteral("ABCD"), QStringLiteral("Banani"));
        customer(shop, QStringLiteral("1700000001"), QStringLiteral("A"), QStringLiteral("ABCD"));
        kv::ui::ScriptedAnswerer answers;
        StandInCaller invoice;
        showAreaList(invoice.argument());
        QPointer<frmmarket_list> s = kv::ui::openedOne<frmmarket_list>();
        QCOMPARE(gridCodes(s->fgd_list), QStringList({"ABCD"}));
        // One area and an empty row after it make two rows.
        QCOMPARE(s->fgd_list->rowCount(), 2);
        QCOMPARE(s->lblmarket->text(), QStringLiteral("1"));
        QTest::keyClick(s->fgd_list, Qt::Key_Backspace);
        QCOMPARE(gridCodes(s->fgd_list), QStringList({"ABCD", "M01"}));
        // No area begins with "z", so the list stays as it was instead of going empty.
        QTest::keyClick(s->fgd_list, 'z');
        QCOMPARE(gridCodes(s->fgd_list), QStringList({"ABCD", "M01"}));
        // The key is matched against the beginning of the name: "B" finds Banani, although its
        // code ABCD begins with "A".
        QTest::keyClick(s->fgd_list, 'B');
        QCOMPARE(gridCodes(s->fgd_list), QStringList({"ABCD"}));
        // "%" matches every name, and the result is ordered by name: Agrabad (M01) before Banani
        // (ABCD), the reverse of the list after Backspace.
        QTest::keyClick(s->fgd_list, '%');
        QCOMPARE(gridCodes(s->fgd_list), QStringList({"M01", "ABCD"}));
        // Still "1" with two areas listed, so this label does not show the number of areas in the
        // grid.
        QCOMPARE(s->lblmarket->text(), QStringLiteral("1"));
        // Rows 0 and 1 hold the two areas, so row 2 is the empty one. OK on it must neither answer
        // the caller nor close the list.
        s->fgd_list->setCurrentCell(2, 0); // the empty row: nothing
        s->cmdok_Click();
        QVERIFY(s);
        // Row 1 is ABCD only in the name order left by "%"; in code order it would be M01.
        s->fgd_list->setCurrentCell(1, 0);
        s->cmdok_Click();
        QVERIFY(kv::test::gone(s));
        QCOMPARE(invoice.answers, QStringList({"area ABCD Banani"}));
    }

    // The receipt's customer list: "1", "2" narrow to 12001 and 12500, a space changes
    // nothing, two Backspaces list all; OK hands over code, name and address; the close box gives
    // the caller back enabled.
    void customerListForReceipt_data() { engines_data(); }
    void customerListForReceipt()
    {
        KV_OPEN_SHOP(shop);
        // Each name is "C" and the code, so 12500 is C12500. The address is the seed's own, "1
        // Road", which comes back in the answer.
        for (const char *code : {"12001", "12500", "13000"})
            customer(shop, QLatin1String(code), QStringLiteral("C") + QLatin1String(code));
        StandInCaller receipt;
        showConditionCustomerList(receipt.argument());
        QPointer<frmcustomer_list> s = kv::ui::openedOne<frmcustomer_list>();
        // The caller is disabled while the list is open, so each way out of the list has to enable
        // it again.
        QVERIFY(!receipt.isEnabled());
        QCOMPARE(gridCodes(s->fgd_list), QStringList({"12001", "12500", "13000"}));
        // The keys go to the grid, not to a text box. Each is added to the search text, "1" and
        // then "12", which leaves out 13000.
        QTest::keyClick(s->fgd_list, '1');
        QTest::keyClick(s->fgd_list, '2');
        QCOMPARE(gridCodes(s->fgd_list), QStringList({"12001", "12500"}));
        QTest::keyClick(s->fgd_list, ' ');
        QCOMPARE(s->txtfind->text(), QStringLiteral("12"));
        // Each Backspace takes one character off: "12" becomes "1", then nothing, and an empty
        // search text lists every customer.
        QTest::keyClick(s->fgd_list, Qt::Key_Backspace);
        QTest::keyClick(s->fgd_list, Qt::Key_Backspace);
        QCOMPARE(gridCodes(s->fgd_list), QStringList({"12001", "12500", "13000"}));
        s->fgd_list->setCurrentCell(1, 0);
        QTest::keyClick(s->fgd_list, Qt::Key_Return);
        QVERIFY(kv::test::gone(s));
        QVERIFY(receipt.isEnabled());
        QCOMPARE(receipt.answers, QStringList({"picked 12500 C12500 1 Road"}));

        // A second list for the same caller, since the close box takes another way out than OK and
        // must enable the caller too.
        showConditionCustomerList(receipt.argument());
        s = kv::ui::openedOne<frmcustomer_list>();
        QVERIFY(!receipt.isEnabled());
        s->close(); // the close box
        QVERIFY(receipt.isEnabled());
    }

    // The list's answers in the real booking and receipt: the booking gets the customer's
    // first waiting invoice and goes on to the transport, its Cancel empties the customer and
    // goes back to the invoice; the receipt gets the address and goes on to the payment type.
    void customerListForBookingAndReceipt_data() { engines_data(); }
    void customerListForBookingAndReceipt()
    {
        KV_OPEN_SHOP(shop);
        customer(shop, QStringLiteral("12001"), QStringLiteral("Rivo"));
        customer(shop,
                 QStringLiteral("12500"),
                 QStringLiteral("Sela"),
                 QStringLiteral("M01"),
                 QStringLiteral("9 Hill"));
        // The later invoice is stored first, so getting W-0001 shows that the number decides and
        // not the order of storing. The "2" matters: a condition with "1" is not in the booking's
        // list.
        condition(shop, QStringLiteral("12001"), QStringLiteral("W-0002"), "2");
        condition(shop, QStringLiteral("12001"), QStringLiteral("W-0001"), "2");
        // The booking and the receipt open the customer list themselves, so the screens are
        // registered before either is used.
        kv::customers::registerScreens();
        kv::ui::ScriptedAnswerer answers;

        showConditionSale();
        QPointer<frmconditionsale> booking = kv::ui::openedOne<frmconditionsale>();
        QVERIFY(booking);
        QTest::keyClick(booking->txtinvoiceno, Qt::Key_Return);
        QPointer<frmcustomer_list> s = kv::ui::openedOne<frmcustomer_list>();
        QVERIFY(s);
        QVERIFY(!booking->isEnabled());
        // One row per waiting condition, so 12001 comes twice and 12500, which has none, is left
        // out.
        QCOMPARE(gridCodes(s->fgd_list), QStringList({"12001", "12001"}));
        QTest::keyClick(s->fgd_list, Qt::Key_Return);
        QVERIFY(kv::test::gone(s));
        QVERIFY(booking->isEnabled());
        QCOMPARE(booking->txtinvoiceno->text(), QStringLiteral("W-0001"));
        QCOMPARE(booking->txtcustomer_code->text(), QStringLiteral("12001"));
        QCOMPARE(booking->txtcustomer_name->text(), QStringLiteral("Rivo"));
        // The window's own focusWidget is asked, which gives its focus box even when the window is
        // not the active one.
        QCOMPARE(booking->focusWidget(), booking->txttranspoter);
        // The invoice box now holds W-0001, and Enter still opens the list, so a chosen customer
        // can be changed.
        QTest::keyClick(booking->txtinvoiceno, Qt::Key_Return);
        s = kv::ui::openedOne<frmcustomer_list>();
        s->cmdcancel->click();
        QVERIFY(kv::test::gone(s));
        QVERIFY(booking->txtcustomer_code->text().isEmpty());
        QVERIFY(booking->txtcustomer_name->text().isEmpty());
        QCOMPARE(booking->focusWidget(), booking->txtinvoiceno);
        kv::ui::closeWhole(booking);

        showMoneyReceive();
        QPointer<frmmoney_receive> receipt = kv::ui::openedOne<frmmoney_receive>();
        QVERIFY(receipt);
        receipt->btnadd->click();
        s = kv::ui::openedOne<frmcustomer_list>();
        QVERIFY(s);
        QVERIFY(!receipt->isEnabled());
        // The receipt lists customers without conditions too, so 12500 appears here although the
        // booking left it out.
        QCOMPARE(gridCodes(s->fgd_list), QStringList({"12001", "12500"}));
        s->fgd_list->setCurrentCell(1, 0);
        QTest::keyClick(s->fgd_list, Qt::Key_Return);
        QVERIFY(kv::test::gone(s));
        QVERIFY(receipt->isEnabled());
        QCOMPARE(receipt->txtcustomer_code->text(), QStringLiteral("12500"));
        QCOMPARE(receipt->txtcustomer_name->text(), QStringLiteral("Sela"));
        QCOMPARE(receipt->txtaddress->toPlainText(), QStringLiteral("9 Hill"));
        // The payment type box may be disabled, and the focus then belongs in the paid amount. The
        // casts give both branches the one pointer type that focusWidget returns.
        QCOMPARE(receipt->focusWidget(),
                 receipt->cmbtype->isEnabled() ? static_cast<QWidget *>(receipt->cmbtype)
                                               : static_cast<QWidget *>(receipt->txtpaidamount));
        kv::ui::closeWhole(receipt);
    }

    // Previous balance 0 on 5 December 2026: the debtor and its opening row; the id is then
    // taken on leaving the box, and recalled with Enter; Update writes the change.
    void sundryDebtors_data() { engines_data(); }
    void sundryDebtors()
    {
        KV_OPEN_SHOP(shop);
        // A global, set before the window opens so that the window finds it in place from the
        // start.
        gUserStatus = 1;
        shop.insert(QStringLiteral("Designation"),
                    {"DesignationCode", "DesignationName"},
                    {QStringLiteral("1"), QStringLiteral("Clerk")});
        kv::ui::ScriptedAnswerer answers;
        showSundryDebtors();
        QPointer<frmcreditor_info> s = kv::ui::openedOne<frmcreditor_info>();
        // The box holds one entry more than the single designation stored above.
        QCOMPARE(s->designation->count(), 2);
        s->txtseid->setText(QStringLiteral("AB0001"));
        s->txtemp_name->setText(QStringLiteral("Karim"));
        s->designation->setEditText(QStringLiteral("Clerk"));
        s->txtwork_at->setEditText(QStringLiteral("Accounts"));
        s->txtarea_name->setText(QStringLiteral("North"));
        // Despite its name this box holds the debtor's type: index 1 is stored as "Individual" in
        // sandry_type.
        s->salarymonth->setCurrentIndex(1);
        s->txtgross_salary->setText(QStringLiteral("12000"));
        // This box is the previous balance. A "0" still writes the opening row, whose SaleDate is
        // checked below.
        s->lblpenalty->setText(QStringLiteral("0"));
        s->chkdeb_active->setChecked(true);
        s->btnsave_panalty_Click();
        // A refusal would have come up as a message, so an empty list means the save went through.
        QVERIFY(answers.messages.empty());
        QCOMPARE(shop.value(QStringLiteral("SELECT sandry_type FROM CreditorsInfo")).toString(),
                 QStringLiteral("Individual"));
        QCOMPARE(shop.value(QStringLiteral("SELECT SaleDate FROM CreditSale")).toDate(), D);
        QCOMPARE(s->txtseid->text(), QString());

        // Typed in small letters on purpose: leaving the box turns the id into capitals and finds
        // the registered AB0001.
        s->txtseid->setText(QStringLiteral("ab0001"));
        s->txtseid_LostFocus();
        QCOMPARE(answers.lastText(), QStringLiteral("Your inserted employee ID allrady exist."));
        QCOMPARE(s->txtseid->text(), QStringLiteral("AB0001"));
        // The same id that leaving the box reports as taken is recalled by Enter. Save is then
        // disabled, so the recalled debtor can only be updated.
        QTest::keyClick(s->txtseid, Qt::Key_Return);
        QCOMPARE(s->txtemp_name->text(), QStringLiteral("Karim"));
        QCOMPARE(s->btnclear_all->text(), QStringLiteral("&Update"));
        QVERIFY(!s->btnsave_panalty->isEnabled());
        // The actual balance was left empty at the save and counted as 0. Update adds the change
        // made in the box, 75 - 0, so 75 is stored.
        s->txtactual_balance->setText(QStringLiteral("75"));
        // One button does two jobs: it updates while a debtor is recalled, and goes back to "Clear
        // &All" once the update is written.
        s->btnclear_all_Click();
        QCOMPARE(shop.value(QStringLiteral("SELECT actual_balance FROM CreditorsInfo")).toDouble(),
                 75.0);
        QCOMPARE(s->btnclear_all->text(), QStringLiteral("Clear &All"));
        s->btncancel_Click();
        QVERIFY(kv::test::gone(s));
    }

    // Hostile texts pasted into the debtor's free-text boxes are stored as text only, no longer
    // than a text column; a name of blanks is refused as an empty one and nothing is stored.
    void debtorBoxesTakeTextOnly_data() { engines_data(); }
    void debtorBoxesTakeTextOnly()
    {
        KV_OPEN_SHOP(shop);
        gUserStatus = 1;
        kv::ui::ScriptedAnswerer answers;
        showSundryDebtors();
        QPointer<frmcreditor_info> s = kv::ui::openedOne<frmcreditor_info>();
        // Goes through the clipboard because a user's paste takes that path. The box is emptied
        // first, so the stored text comes from the paste alone. Only combo boxes and line edits
        // may be passed: for another widget the cast gives null, which is then used unchecked.
        const auto paste = [](QWidget *box, const QString &text) {
            QGuiApplication::clipboard()->setText(text);
            if (auto *list = qobject_cast<QComboBox *>(box)) {
                list->clearEditText();
                list->lineEdit()->paste();
            } else {
                auto *line = qobject_cast<QLineEdit *>(box);
                line->clear();
                line->paste();
            }
        };
        // Sets the id, type, salary and previous balance but none of the free-text boxes, so a
        // refusal or a stored text can be traced to what the test put in those.
        const auto fill = [&](const QString &id) {
            s->txtseid->setText(id);
            s->salarymonth->setCurrentIndex(0);
            s->txtgross_salary->setText(QStringLiteral("12000"));
            s->lblpenalty->setText(QStringLiteral("0"));
        };

        fill(QStringLiteral("AB0001"));
        // Designation and working place are filled below, so the blank name is the only reason
        // left for a refusal.
        paste(s->txtemp_name, QStringLiteral("   "));
        s->designation->setEditText(QStringLiteral("Clerk"));
        s->txtwork_at->setEditText(QStringLiteral("Accounts"));
        s->btnsave_panalty_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please insert a employee name."));
        QCOMPARE(shop.count(QStringLiteral("CreditorsInfo")), 0);

        // A null character for the middle of the name. In the cases below the control characters,
        // the line break, the tab and the direction mark U+202E disappear while the text around
        // them stays: "Acc\r\nounts\t" becomes "Accounts". The 10000 letters are cut to 255.
        const QString nul(QChar(u'\0'));
        // clang-format off
        const struct { QWidget *box; const char *column; QString pasted, stored; } cases[] = {
            {s->txtemp_name,  "emp_name",    QStringLiteral("Ka") + nul + QStringLiteral("rim\x01\x07"),     QStringLiteral("Karim")},
            {s->designation,  "designation", QStringLiteral("Cl\u202Ekre\x1b\x7f"),                       QStringLiteral("Clkre")},
            {s->txtwork_at,   "work_on",     QStringLiteral("Acc\r\nounts\t"),                            QStringLiteral("Accounts")},
            {s->txtarea_name, "work_area",   QString(10000, QLatin1Char('N')),                         QString(255, QLatin1Char('N'))},
        };
        // clang-format on
        fill(QStringLiteral("AB0002"));
        for (const auto &c : cases)
            paste(c.box, c.pasted);
        // The refusal of the blank name is still noted, so it is cleared for the check below to
        // see only messages from this save.
        answers.clear();
        s->btnsave_panalty_Click();
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        // A column name can't be a bound value, so it is put into the statement from the fixed
        // table above, while the id is bound.
        for (const auto &c : cases)
            QCOMPARE(shop.value(QStringLiteral("SELECT %1 FROM CreditorsInfo WHERE emp_code = ?")
                                    .arg(QLatin1String(c.column)),
                                {QStringLiteral("AB0002")})
                         .toString(),
                     c.stored);
        kv::ui::closeWhole(s);
    }
};

// Supplies main and the application object the widgets need. The class is declared in a .cpp file,
// so its moc output has to be included after it.
QTEST_MAIN(TestCustomerWindows)
#include "tst_customer_windows.moc"
