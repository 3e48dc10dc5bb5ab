// The condition booking: its dates by the business day, the checks of Save, the booking
// (condition status "1", the invoice marked "Condition") in one transaction, and the window
// closing after a good save.

#include "support/databases/refusewrites.h"
#include "support/screens/gone.h"
#include "support/screens/keeppicture.h"
#include "support/screens/reporttexts.h"
#include "support/shops/cashbook_seed.h"
#include "support/shops/headofficeshop.h"
#include "support/shops/shopprofile.h"
#include "support/standins/headofficesent.h"

#include "wholesale/frmconditionsale.h"
#include "wholesale/frmconditionsale_rules.h"
#include "wholesale/register.h"

#include "designs/design.h"
#include "platform/report/render.h"

#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/ui/screen.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

using namespace kv::wholesale;
using kv::test::ShopSession;

namespace {

// The day the dates in these tests are counted from. The slots macro receives it with 10:00, an
// hour past the point where the business day turns, so a window opened by a test shows D as
// booking date and D plus one as delivery date.
const QDate D(2026, 12, 5);

// Writes one invoice as three rows tied by its number: the condition, the account and one sales
// line. Only the number and the condition status vary; customer, amounts and date are fixed, so a
// test that needs other values must update the rows afterwards, as the report test does.
void seedInvoice(ShopSession &s, const char *invoice, const char *status)
{
    // ConditionNo starts without a value; the booking later puts its reference there.
    s.insert(
        QStringLiteral("SaleCondition"),
        {"ConditionNo", "cus_code", "invoice_no", "Status"},
        {QString(), QStringLiteral("1712345678"), QLatin1String(invoice), QLatin1String(status)});
    // CardName starts as "Pre-Condition", so a test can tell an invoice the booking has marked
    // "Condition" from one it never reached. Nothing is paid yet, so the due amount equals the
    // total of 1000.
    s.insert(QStringLiteral("CustomerAccount"),
             {"SBillno",
              "cus_code",
              "TotalAmount",
              "TotalDiscount",
              "PaidAmount",
              "DueAmount",
              "InvoiceDate",
              "PaymentType",
              "CardName"},
             {QLatin1String(invoice),
              QStringLiteral("1712345678"),
              1000.0,
              0.0,
              0.0,
              1000.0,
              D,
              QStringLiteral("Cash"),
              QStringLiteral("Pre-Condition")});
    // One piece at 1000 without discount, which agrees with the total in the account row.
    s.insert(QStringLiteral("product_sales"),
             {"invoice_no", "cus_code", "StyleNo", "invoice_qnty", "UnitPrice", "discount"},
             {QLatin1String(invoice), QStringLiteral("1712345678"), QStringLiteral("ST1"), 1, 1000.0,
              0.0});
}

// The entry is filled by position, and its first seven values are all strings, so two swapped
// values would still compile. Each value is different, which lets the comparisons further down
// show up a swap. The customer is the one seedInvoice writes.
BookingEntry bookingOf(const char *invoice = "0726120001")
{
    return {QLatin1String(invoice),
            QStringLiteral("1712345678"),
            QStringLiteral("Swift Lines"),
            QStringLiteral("Dhaka"),
            QStringLiteral("Sylhet"),
            QStringLiteral("4711"),
            QStringLiteral("Rahim"),
            D,
            D.addDays(1)};
}

} // namespace

// The booking is tested from the inside out: first the date rule, then saveBooking called
// directly, then the same save through the window, then the report that reads booked conditions.
// Tests with a _data slot built on engines_data repeat for each row it supplies, so each run seeds
// its own shop.
class TestFrmConditionSale : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(10, 0)))

    void dates()
    {
        // Nine o'clock sharp still belongs to the day before, and one minute later the new day has
        // begun. At 9:00 on 5 December the booking is dated the 4th and the delivery the 5th; at
        // 9:01 they are the 5th and the 6th. Delivery is one day after booking in both cases.
        QCOMPARE(bookingDates(QDateTime(D, QTime(9, 0))).booking, D.addDays(-1));
        QCOMPARE(bookingDates(QDateTime(D, QTime(9, 0))).delivery, D);
        QCOMPARE(bookingDates(QDateTime(D, QTime(9, 1))).booking, D);
        QCOMPARE(bookingDates(QDateTime(D, QTime(9, 1))).delivery, D.addDays(1));
    }

    // A good booking: status "1" with every particular, the invoice "Condition", the head
    // office's call; a re-booking is allowed. Mended: a number without a condition, or one
    // already settled, writes nothing; a failing last statement leaves the condition new.
    void refusalsWriteNothing_data() { engines_data(); }
    void refusalsWriteNothing()
    {
        KV_OPEN_SHOP(shop);
        // The first invoice can be booked and serves the failing write further down; the second is
        // already settled.
        seedInvoice(shop, "0726120001", "2");
        seedInvoice(shop, "0726120002", "0");
        // No condition was seeded for 0726129999, while 0726120002 has one with status "0". Both
        // must end in the same notice.
        for (const char *number : {"0726129999", "0726120002"}) {
            // The result holds either a notice or a head office call. If the booking went through,
            // std::get would throw here and the test would fail.
            const auto refused = saveBooking(shop.db(), bookingOf(number), QStringLiteral("S07"));
            QCOMPARE(std::get<kv::ui::Notice>(refused).text,
                     QStringLiteral("This invoice has no condition sale to book."));
            QCOMPARE(std::get<kv::ui::Notice>(refused).title, QStringLiteral("Invoice Number"));
        }
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM SaleCondition WHERE invoice_no = "
                                           "'0726120002'"))
                     .toString(),
                 QStringLiteral("0"));

        // The condition is updated before the invoice is marked, so refusing updates on
        // CustomerAccount stops the booking halfway. The status must then read "2" again; a "1"
        // would mean the condition was stored outside the transaction.
        kv::test::refuseWrites(
            shop.db(), QStringLiteral("CustomerAccount"), {QStringLiteral("UPDATE")});
        // A database failure comes out as an exception, unlike a refusal by the rules, which is
        // returned as a notice.
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError,
                                 saveBooking(shop.db(), bookingOf(), QStringLiteral("S07")));
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM SaleCondition WHERE invoice_no = "
                                           "'0726120001'"))
                     .toString(),
                 QStringLiteral("2"));
    }

    void goodBooking_data() { engines_data(); }
    void goodBooking()
    {
        KV_OPEN_SHOP(shop);
        seedInvoice(shop, "0726120001", "2");
        const auto saved = saveBooking(shop.db(), bookingOf(), QStringLiteral("S07"));
        // This refers into saved, so saved has to live as long as call is used.
        const auto &call = std::get<kv::core::HeadOfficeCall>(saved);
        QCOMPARE(call.procedure, QStringLiteral("ConditionSale"));
        // The order matters and is not that of BookingEntry: the shop code leads, the reference
        // moves from sixth place to second, and the customer comes before the invoice. The dates
        // are still QDate values here.
        QCOMPARE(call.arguments,
                 QVariantList({"S07",
                               "4711",
                               "1712345678",
                               "0726120001",
                               "Swift Lines",
                               "Dhaka",
                               "Sylhet",
                               "Rahim",
                               D,
                               D.addDays(1),
                               "update"}));
        // No WHERE is needed with a single seeded invoice. The fields below are read by their
        // position in this SELECT, so a column added in the middle shifts the numbers.
        const auto row = shop.db().query(QStringLiteral(
            "SELECT ConditionNo, Transpoter, BookingFrom, DelivaryFrom, BookingBy, BookingDate, "
            "Delivarydate, Status FROM SaleCondition"));
        // The reference typed by the user is what gets stored as the condition number.
        QCOMPARE(row.field(0).toString(), QStringLiteral("4711"));
        QCOMPARE(row.field(3).toString(), QStringLiteral("Sylhet"));
        QCOMPARE(row.field(6).toDate(), D.addDays(1));
        QCOMPARE(row.field(7).toString(), QStringLiteral("1"));
        QCOMPARE(shop.value(QStringLiteral("SELECT CardName FROM CustomerAccount")).toString(),
                 QStringLiteral("Condition"));
        // The condition now has status "1", not "2", and the same entry is still accepted and
        // again yields a head office call.
        QVERIFY(std::holds_alternative<kv::core::HeadOfficeCall>(
            saveBooking(shop.db(), bookingOf(), QStringLiteral("S07"))));
    }

    // The window: a transport of spaces is refused and left empty; a good save closes it.
    void window_data() { engines_data(); }
    void window()
    {
        KV_OPEN_SHOP(shop);
        seedInvoice(shop, "0726120001", "2");
        kv::ui::ScriptedAnswerer answers;
        showConditionSale();
        // A QPointer turns null when the window is destroyed, so it can still be examined after
        // the save has closed the window; a plain pointer would dangle.
        QPointer<frmconditionsale> s = kv::ui::openedOne<frmconditionsale>();
        QVERIFY(s);
        QCOMPARE(s->tdpbooking->date(), D);
        QCOMPARE(s->txtdpacdate->date(), D.addDays(1));
        // This shop has no head office link, so the label stays hidden; the linked shop in
        // headOfficeMirror expects it to show.
        QVERIFY(s->HOServer->isHidden());
        s->txtinvoiceno->setText(QStringLiteral("0726120001"));
        s->txttranspoter->setText(QStringLiteral("   "));
        s->btnsave_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please insert a transport name."));
        QCOMPARE(answers.last()->title, QStringLiteral("Transport Name"));
        QCOMPARE(s->txttranspoter->text(), QString());
        s->txttranspoter->setText(QStringLiteral("Swift"));
        s->txtbooking->setText(QStringLiteral("Dhaka"));
        s->txtdelivery->setText(QStringLiteral("Sylhet"));
        // Sent as key presses because setText would bypass the handling of single keys. The letter
        // is dropped, so 47a11 becomes 4711.
        QTest::keyClicks(s->txtreference, QStringLiteral("47a11"));
        QCOMPARE(s->txtreference->text(), QStringLiteral("4711"));
        s->txtbookingby->setText(QStringLiteral("Rahim"));
        s->btnsave_Click();
        QVERIFY(kv::test::gone(s));
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM SaleCondition")).toString(),
                 QStringLiteral("1"));
    }

    // Green at opening: the booking reaches the head office as ConditionSale with its dates.
    void headOfficeMirror()
    {
        KV_REQUIRE_PG();
        kv::test::HeadOfficeShop linked;
        QVERIFY2(linked.ok(), qPrintable(linked.error()));
        ShopSession &shop = linked.shop;
        kv::test::HeadOfficeStandIn &office = linked.office;
        // The licence set here is what the head office receives as the first argument, in the
        // place where the direct calls pass "S07".
        gAppConfig
            = kv::test::ShopProfile {.licence = QStringLiteral("S0000007")}.insert(gShopConnection);
        seedInvoice(shop, "0726120001", "2");
        kv::ui::ScriptedAnswerer answers;
        showConditionSale();
        QPointer<frmconditionsale> s = kv::ui::openedOne<frmconditionsale>();
        QVERIFY(!s->HOServer->isHidden());
        // The window is filled from the same entry the direct tests use, except for its two dates:
        // those are left as the window set them on opening and must come out equal.
        const BookingEntry b = bookingOf();
        s->txtinvoiceno->setText(b.invoiceNo);
        s->txtcustomer_code->setText(b.customerCode);
        s->txttranspoter->setText(b.transporter);
        s->txtbooking->setText(b.bookingFrom);
        s->txtdelivery->setText(b.deliveryFrom);
        s->txtreference->setText(b.reference);
        s->txtbookingby->setText(b.bookingBy);
        s->btnsave_Click();
        QVERIFY(kv::test::gone(s));
        // Checked before the calls are read, so that the comparison looks at what has been sent.
        QVERIFY(kv::test::headOfficeSent());
        // The whole list is compared, so a second call would fail the test too. The dates arrive
        // as year-month-day text.
        QCOMPARE(office.calls(QStringLiteral("ConditionSale")),
                 QList<QStringList>({{"S0000007",
                                      "4711",
                                      "1712345678",
                                      "0726120001",
                                      "Swift Lines",
                                      "Dhaka",
                                      "Sylhet",
                                      "Rahim",
                                      "2026-12-05",
                                      "2026-12-06",
                                      "update"}}));
        // The connection is a global and would otherwise outlive the linked shop of this test.
        gHeadOfficeConnection.close();
    }

    // The report of 5-6 December 2026: the conditions booked ("1") on those days, each with
    // what its invoice still owes (net less settled); not the new, paid or closed ones, nor
    // one booked on the 7th; "Sub Total =" with the sum under the last row only.
    void conditionSalesReport_data() { engines_data(); }
    void conditionSalesReport()
    {
        KV_OPEN_SHOP(shop);
        shop.insert(
            QStringLiteral("customer_info"),
            {"market_code", "cus_code", "cus_name"},
            {QStringLiteral("M01"), QStringLiteral("1712345678"), QStringLiteral("Rahim Traders")});
        // The first two rows belong in the report and lie on the last and the first day of the
        // range, so both ends must count as inside. Each of the other four fails on one point
        // only, its status or its day.
        const struct
        {
            const char *invoice;
            const char *status;
            QDate booked;
        } rows[] = {{"0726120001", "1", D.addDays(1)},
                    {"0726120002", "1", D},
                    {"0726120003", "2", D},
                    {"0726120004", "0", D},
                    {"0726120005", "4", D},
                    {"0726120006", "1", D.addDays(2)}};
        for (const auto &r : rows) {
            seedInvoice(shop, r.invoice, r.status);
            // seedInvoice leaves the booking columns unset, so they are filled here. The condition
            // number is the last two digits of the invoice, "01" for 0726120001, and delivery is
            // the day after booking, which gives the 07/12/2026 expected below.
            shop.db().exec(
                QStringLiteral("UPDATE SaleCondition SET BookingDate = ?, Delivarydate = "
                               "?, ConditionNo = ?, Transpoter = 'Swift' WHERE "
                               "invoice_no = ?"),
                {r.booked,
                 r.booked.addDays(1),
                 QLatin1String(r.invoice).right(2),
                 QLatin1String(r.invoice)});
        }
        // 250 received against the first: 750 of its 1000 still owed.
        shop.insert(QStringLiteral("money_received"),
                    {"cus_code", "amount", "lessamount", "payment_type", "Reference", "m_date"},
                    {QStringLiteral("1712345678"),
                     250.0,
                     0.0,
                     QStringLiteral("Cash"),
                     QStringLiteral("0726120001"),
                     D});
        // Keeps the account row in step with the receipt: 1000 less 250 leaves 750.
        shop.db().exec(QStringLiteral("UPDATE CustomerAccount SET PaidAmount = 250, DueAmount = 750 "
                                      "WHERE SBillno = '0726120001'"));
        // The range is passed through globals as day/month/year text and has to be set before the
        // report runs; 05/12/2026 is 5 December, as the heading shows.
        gStartDate = QStringLiteral("05/12/2026");
        gEndDate = QStringLiteral("06/12/2026");
        // The design is created by name below, so the names are registered first.
        registerDesigns();
        const auto r = kv::designs::createDesign(QStringLiteral("rptcondition_sale"));
        r->run();
        const QStringList texts = kv::test::renderedTexts(*r);
        // QStringList::contains compares whole texts, so "750" is not satisfied by "1750". The sum
        // is 750 still owed on the first invoice plus 1000 on the second.
        for (const char *t : {"Condition Sale Infrormation",
                              "5 December 2026",
                              "6 December 2026",
                              "0726120001",
                              "0726120002",
                              "Rahim Traders",
                              "Swift",
                              "750",
                              "1000",
                              "Sub Total =",
                              "1750",
                              "07/12/2026",
                              "Inv. Amount"})
            QVERIFY2(texts.contains(QLatin1String(t)), t);
        for (const char *t : {"0726120003", "0726120004", "0726120005", "0726120006"})
            QVERIFY2(!texts.contains(QLatin1String(t)), t);
        QCOMPARE(texts.count(QStringLiteral("Sub Total =")), 1);
        // indexOf gives -1 for a text that is not there, so this comparison relies on the checks
        // above having found both.
        QVERIFY(texts.indexOf(QStringLiteral("Sub Total ="))
                > texts.indexOf(QStringLiteral("0726120001")));
        QVERIFY(!r->toolbar().tool(kv::report::Tools::Print).isUsable());
        kv::test::keepPicture(QStringLiteral("rptcondition_sale"),
                              kv::report::renderPage(r->renderedPages(), 0));
    }
};

QTEST_MAIN(TestFrmConditionSale)
#include "tst_frmconditionsale.moc"
