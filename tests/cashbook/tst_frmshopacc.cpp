// The operation summary: Show's figures from seeded records, the close into the day book,
// the VAT toggle, the SMS text and the head-office mirror of a close; and on the offscreen
// platform the day-close road (Show, the VAT toggle, Print This, Send SMS through a modem,
// close) and a refused Show.

#include "support/databases/fixture.h"
#include "support/databases/othertill.h"
#include "support/databases/failingdb.h"
#include "support/databases/privatepg.h"
#include "support/databases/refusewrites.h"
#include "support/screens/cashbook_frame.h"
#include "support/screens/keeppicture.h"
#include "support/shops/cashbook_seed.h"
#include "support/standins/headoffice_standin.h"
#include "support/standins/scriptedmodem.h"

#include "cashbook/cashentry.h"
#include "cashbook/frmbank_deposit_rules.h"
#include "cashbook/frmcardrecive_rules.h"
#include "cashbook/frmshopacc.h"
#include "cashbook/frmshopacc_rules.h"
#include "cashbook/frmshopexpence_rules.h"

#include "designs/design.h"

#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/report/render.h"
#include "platform/ui/screen.h"

#include "core/daybook.h"
#include "core/daysales.h"
#include "core/dayclose.h"
#include "core/daysummary_internal.h"
#include "core/schema.h"
#include "core/headoffice.h"
#include "core/headofficequeue.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/db/boundstatement.h"
#include "platform/db/retry.h"

#include <sqlite3.h>

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <tuple>

using namespace kv::cashbook;
using namespace kv::test::cashbook;
using kv::Money;
using kv::test::ShopSession;

namespace {

const QDate D(2024, 1, 5);

QStringList printedTexts(const kv::report::CapturedPrints &prints)
{
    QStringList out;
    for (const auto &job : prints.jobs)
        for (const auto &page : job.pages.pages)
            out += page.texts();
    return out;
}

const QDate kOpening(2023, 1, 1);

struct ShowCase
{
    const char *name;
    void (*seed)(ShopSession &);
    DaySummaryTexts expected; // only the non-empty fields are compared
    bool refused = false;
    int lastExchange = -1; // the exchange bill whose added pieces the items count counted last;
                           // -1: not compared
};

void restOfTheDay(ShopSession &s)
{
    dayRow(s, D.addDays(-1), "5000");
    bill(s, 1, "12500", "500", "12000", "Cash", "1", D);
    cardReceipt(s, "C1", "3000", D);
    bank(s, "B1", "Zeta", "Current");
    deposit(s, "B1", "10000", D);
    expense(s, "500", D);
    advance(s, "200", D);
    // An earlier day's bill of 1000 exchanged today for goods of 700: 300 paid back.
    bill(s, 2, "1000", "0", "1000", "Cash", "0", D.addDays(-3));
    bill(s, 3, "700", "0", "700", "Cash", "2", D);
    exchange(s, 2, 3, D);
}

void sameDayCashToCard(ShopSession &s)
{
    bill(s, 1, "1000", "0", "1000", "Cash", "0", D);
    bill(s, 2, "1200", "0", "1200", "Card", "2", D);
    exchange(s, 1, 2, D);
}

void twoReplacedCashBills(ShopSession &s)
{
    bill(s, 1, "1000", "100", "900", "Cash", "0", D);
    bill(s, 2, "500", "0", "500", "Cash", "0", D);
    bill(s, 3, "900", "0", "900", "Cash", "2", D.addDays(1));
    bill(s, 4, "500", "0", "500", "Cash", "2", D.addDays(1));
    exchange(s, 1, 3, D.addDays(1));
    exchange(s, 2, 4, D.addDays(1));
}

void refundOnALargerDiscount(ShopSession &s)
{
    bill(s, 1, "1000", "0", "1000", "Cash", "0", D.addDays(-2));
    bill(s, 2, "1000", "100", "900", "Cash", "2", D);
    exchange(s, 1, 2, D);
}

// A member card's 10 % on goods of 1100 for a bill of 1000: 10 paid back.
void cardPercentRefund(ShopSession &s)
{
    bill(s, 1, "1000", "0", "1000", "Cash", "0", D.addDays(-2));
    bill(s, 2, "1100", "110", "990", "Cash", "2", D);
    exchange(s, 1, 2, D);
}

void cheaperOnCredit(ShopSession &s)
{
    bill(s, 1, "1000", "0", "1000", "Credit", "0", D.addDays(-2));
    bill(s, 2, "1000", "300", "700", "Credit", "2", D);
    exchange(s, 1, 2, D);
}

void exchangeWithoutLink(ShopSession &s)
{
    bill(s, 1, "400", "0", "400", "Cash", "1", D);
    bill(s, 2, "900", "0", "900", "Cash", "2", D); // its ChangeProduct row is missing
}

void previous16DaysBack(ShopSession &s)
{
    dayRow(s, D.addDays(-16), "777");
    expense(s, "1", D);
}

void previous17DaysBack(ShopSession &s)
{
    dayRow(s, D.addDays(-17), "777");
    expense(s, "1", D);
}

void onlyCardReceipt(ShopSession &s)
{
    dayRow(s, D.addDays(-1), "5000");
    cardReceipt(s, "C1", "3000", D);
}

// A re-save's VAT moved off the drawer's cash into the day book, nothing else on the day.
void onlyAnInvoicesVatMoved(ShopSession &s)
{
    dayRow(s, D.addDays(-1), "5000");
    s.insert(QStringLiteral("ReceiptVat"),
             {"cus_code", "receipt_key", "invoice_no", "book_date", "vatamount", "payment_type"},
             {QStringLiteral("C1"), QStringLiteral("K1"), QStringLiteral("0724010001"), D, m("75"),
              QStringLiteral("Cash")});
}

void sameDayCreditToCard(ShopSession &s)
{
    bill(s, 1, "800", "0", "800", "Credit", "0", D);
    bill(s, 2, "1000", "0", "1000", "Card", "2", D);
    exchange(s, 1, 2, D);
}

void typesTheShopDoesNotKnow(ShopSession &s)
{
    bill(s, 1, "500", "0", "500", "Bkash", "1", D);
    bill(s, 2, "300", "0", "300", "CASH", "1", D);
}

void receiptsByType(ShopSession &s)
{
    for (const char *type : {"Cash", "Condition", "Cheque", "T.T", "D.D"})
        s.insert(QStringLiteral("money_received"), {"amount", "lessamount", "payment_type", "m_date"},
                 {m("100"), m("0"), QLatin1String(type), D});
}

void conditionSale(ShopSession &s)
{
    s.insert(QStringLiteral("CustomerAccount"),
             {"SBillno", "TotalAmount", "TotalDiscount", "DueAmount", "InvoiceDate", "CardName"},
             {QStringLiteral("W1"), m("800"), m("0"), m("800"), D, QStringLiteral("Pre-Condition")});
    s.insert(QStringLiteral("money_received"), {"amount", "lessamount", "payment_type", "m_date"},
             {m("50"), m("5"), QStringLiteral("Condition"), D});
}

// A bill with `count` pieces, all sold on its date.
void soldBill(ShopSession &s, int no, const char *total, const char *disc, const char *gross,
              const char *type, const char *status, const QDate &date, int count)
{
    bill(s, no, total, disc, gross, type, status, date);
    for (int i = 0; i < count; ++i)
        s.insert(QStringLiteral("SaleDetail"), {"SBillno", "Pid", "SaleDate"},
                 {no, QStringLiteral("P%1-%2").arg(no).arg(i), date});
}

// Statuses as another program wrote them: with a blank, with a leading zero, or none at all.
void statusesWrittenOtherwise(ShopSession &s)
{
    soldBill(s, 1, "500", "0", "500", "Cash", " 1", D, 2);
    soldBill(s, 2, "320", "20", "300", "Card", "01", D, 1);
    soldBill(s, 3, "200", "0", "200", "Cash", "1", D, 1);
    s.db().exec(QStringLiteral("UPDATE SaleAccount SET Status = NULL WHERE SBillNo = 3"));
}

// An earlier day's bill of 2 pieces exchanged today for 3 pieces, its link written twice;
// an exchange bill whose replaced bill is not there.
void linkedTwiceAndReplacedBillMissing(ShopSession &s)
{
    soldBill(s, 1, "1000", "0", "1000", "Cash", "0", D.addDays(-2), 2);
    soldBill(s, 2, "1200", "0", "1200", "Cash", "2", D, 3);
    exchange(s, 1, 2, D);
    exchange(s, 1, 2, D);
    soldBill(s, 3, "400", "0", "400", "Card", "2", D, 1);
    exchange(s, 99, 3, D);
}

// A bill without a type, one without a gross amount, one without a number; a bill without
// a type sold today and exchanged tomorrow.
void billsMissingAValue(ShopSession &s)
{
    soldBill(s, 1, "700", "0", "700", "Cash", "1", D, 1);
    soldBill(s, 2, "500", "0", "500", "Card", "1", D, 1);
    soldBill(s, 3, "600", "0", "600", "Cash", "0", D, 0);
    soldBill(s, 4, "300", "0", "300", "Cash", "0", D, 1);
    soldBill(s, 5, "350", "0", "350", "Cash", "2", D.addDays(1), 1);
    exchange(s, 4, 5, D.addDays(1));
    s.db().exec(QStringLiteral("UPDATE SaleAccount SET PaymentType = NULL WHERE SBillNo IN (1, 4)"));
    s.db().exec(QStringLiteral("UPDATE SaleAccount SET GrossAmount = NULL WHERE SBillNo = 2"));
    s.db().exec(QStringLiteral("UPDATE SaleAccount SET SBillNo = NULL WHERE SBillNo = 3"));
}

// Types written in other capitals, amounts with cents, a bill exchanged on its own day, and
// the day's invoices: one sold outright, one on condition.
void centsCapitalsAndInvoices(ShopSession &s)
{
    bill(s, 1, "800", "0", "800", "CARD", "0", D.addDays(-3));
    bill(s, 2, "900", "0", "900", "cash", "2", D);
    exchange(s, 1, 2, D);
    bill(s, 3, "812.30", "12.35", "799.95", "Card", "1", D);
    bill(s, 4, "610", "10.55", "599.45", "Cash", "0", D);
    bill(s, 5, "650", "0", "650", "Cash", "2", D);
    exchange(s, 4, 5, D);
    for (const auto &[invoice, cardName, due] :
         {std::tuple {"W1", "Visa", "0"}, std::tuple {"W2", "Pre-Condition", "300"}})
        s.insert(QStringLiteral("CustomerAccount"),
                 {"SBillno", "TotalAmount", "TotalDiscount", "DueAmount", "InvoiceDate", "CardName"},
                 {QLatin1String(invoice), m("800"), m("20"), m(due), D, QLatin1String(cardName)});
}

DaySummaryTexts
fig(std::initializer_list<std::pair<QString DaySummaryTexts::*, const char *>> values)
{
    DaySummaryTexts f;
    for (const auto &[field, value] : values)
        f.*field = QLatin1String(value);
    return f;
}

using F = DaySummaryTexts;

// The day's figures add up bill by bill, as a closed day's close is amended by each bill
// booked on it: what its other records give, with each numbered bill's share added one at a
// time, is what the day counted whole gives.
void addsUpBillByBill(kv::db::Database &db, const char *name)
{
    const std::optional<kv::core::DaySummary> whole = kv::core::daySummary(db, D, kOpening);
    if (!whole || db.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleAccount WHERE SaleDate = ? "
                                          "AND SBillNo IS NULL"),
                           {D}).toInt() > 0)
        return;
    kv::core::DaySummary sum = kv::core::dayShare(db, D, kv::core::DayPart::Records);
    for (kv::db::RecordSet rs = db.query(
             QStringLiteral("SELECT SBillNo FROM SaleAccount WHERE SaleDate = ?"), {D});
         !rs.eof(); rs.moveNext())
        sum += kv::core::dayShare(db, D, kv::core::DayPart::Bills, {rs.field(0).toInt()});
    sum.previous += whole->previous;
    sum.rest += whole->previous;
    QVERIFY2(sum == *whole, name);
}

// The window's close at 20:00 on the day, after a Show that showed `shown`.
std::optional<ClosedDay> closeAfter(kv::db::Database &db, const QDate &day,
                                    const DaySummaryTexts &shown, const char *vatPercent = "5",
                                    const QDate &opening = kOpening)
{
    return closeDay(db, day, shown, opening, QLatin1String(vatPercent), QDateTime(day, QTime(20, 0)));
}

// The head office's copy of the shop's closes.
const QString kCloseCall = QStringLiteral("OprationSummery");

// A day's close as the head office's queue keeps it.
QString closeKey(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

// The days whose close's call is kept, in date order.
QStringList closesKept(kv::db::Database &db)
{
    QStringList days;
    for (kv::db::RecordSet r = db.query(QStringLiteral("SELECT record_key FROM HeadOfficeQueue "
                                                       "WHERE procedure_name = ? ORDER BY "
                                                       "record_key"),
                                        {kCloseCall});
         !r.eof();
         r.moveNext())
        days << r.field(0).toString();
    return days;
}

// Sends what is kept; how often the head office was sent each day's close so far.
std::map<QDate, int> sendCloses(kv::db::Database &db, const kv::test::HeadOfficeStandIn &office)
{
    kv::core::sendQueuedHeadOfficeCalls(db);
    std::map<QDate, int> times;
    for (const QStringList &c : office.calls(kCloseCall))
        ++times[QDate::fromString(c.value(13), QStringLiteral("dd/MM/yyyy"))];
    return times;
}

// A head-office stand-in that the session's link reaches, with the days' closes' calls
// registered: made before the shop is opened, linked once it is.
struct LinkedHeadOffice
{
    kv::test::ProgramFolder folder;
    kv::test::HeadOfficeStandIn office;
    bool link()
    {
        if (!office.ok())
            return false;
        office.useAsHeadOffice(folder);
        kv::core::registerDayCloseCalls();
        return korv_ConnectHeadOffice();
    }
};

// The day before D closed with 5000 and a VAT balance of 450; 100 spent on the expense head
// "Office" on D and on each of the two days after it.
void hundredSpentOnThreeDays(ShopSession &shop)
{
    dayRow(shop, D.addDays(-1), "5000", "450");
    shop.insert(QStringLiteral("AccountsName"),
                {"AccountsCode", "AccountsName", "AccountsType"},
                {1, QStringLiteral("Office"), 1});
    for (const QDate &day : {D, D.addDays(1), D.addDays(2)})
        expense(shop, "100", day);
}

// Whether the head office's last copy of each of the days equals the shop's stored close.
bool copiesEqualTheShop(kv::db::Database &db,
                        const kv::test::HeadOfficeStandIn &office,
                        std::initializer_list<QDate> days)
{
    std::map<QDate, QStringList> copies;
    for (const QStringList &c : office.calls(kCloseCall))
        copies[QDate::fromString(c.value(13), QStringLiteral("dd/MM/yyyy"))] = c;
    for (const QDate &day : days) {
        const std::optional<QVariantList> stored = kv::core::storedDayCloseArguments(db, day);
        const QStringList copy = copies[day];
        if (!stored || copy.size() != stored->size())
            return false;
        for (int i = 0; i < copy.size(); ++i)
            if (i == 0 || i == 13
                    ? copy[i] != stored->at(i).toString()
                    : Money::fromVariant(copy[i]) != Money::fromVariant(stored->at(i)))
                return false;
    }
    return true;
}

// clang-format off
const ShowCase kShowCases[] = {
    {"rest of the day", restOfTheDay,
     fig({{&F::previous, "5000"}, {&F::cash, "12000"}, {&F::cardReceive, "3000"},
          {&F::deposit, "10000"}, {&F::expense, "500"}, {&F::advance, "200"},
          {&F::refund, "300"}, {&F::rest, "9000"}, {&F::totalSale, "12500"},
          {&F::discount, "500"}, {&F::card, "0"}})},
    {"cash bill exchanged the same day into a card bill", sameDayCashToCard,
     fig({{&F::cash, "1000"}, {&F::card, "200"}, {&F::totalSale, "1200"}, {&F::rest, "1000"}})},
    {"two replaced cash bills added once", twoReplacedCashBills,
     fig({{&F::cash, "1400"}, {&F::discount, "100"}, {&F::totalSale, "1500"}})},
    {"bigger discount on an earlier bill: the 100 paid back counted once", refundOnALargerDiscount,
     fig({{&F::cash, "0"}, {&F::refund, "100"}, {&F::discount, "100"}, {&F::totalSale, "0"},
          {&F::rest, "-100"}})},
    {"a card percent turns the exchange into a refund of 10, counted once", cardPercentRefund,
     fig({{&F::cash, "0"}, {&F::refund, "10"}, {&F::discount, "110"}, {&F::totalSale, "100"},
          {&F::rest, "-10"}})},
    {"cheaper on credit: nothing paid back, the credit sales fall", cheaperOnCredit,
     fig({{&F::card, "-300"}, {&F::refund, "0"}, {&F::discount, "300"}, {&F::totalSale, "0"},
          {&F::rest, "0"}})},
    {"exchange bill without its link counts nothing", exchangeWithoutLink,
     fig({{&F::cash, "400"}, {&F::totalSale, "400"}})},
    {"previous found 16 days back", previous16DaysBack, fig({{&F::previous, "777"}})},
    {"previous not found 17 days back", previous17DaysBack, fig({{&F::previous, "0"}})},
    {"a day of nothing but card money from the bank is shown", onlyCardReceipt,
     fig({{&F::cardReceive, "3000"}, {&F::previous, "5000"}, {&F::rest, "8000"}, {&F::cash, "0"}})},
    {"a day of nothing but an invoice's VAT moved is shown", onlyAnInvoicesVatMoved,
     fig({{&F::cash, "-75"}, {&F::rest, "4925"}, {&F::totalSale, "0"}})},
    {"credit exchanged the same day for card: nothing in cash", sameDayCreditToCard,
     fig({{&F::cash, "0"}, {&F::card, "1000"}, {&F::totalSale, "1000"}})},
    {"types the shop does not know count as card", typesTheShopDoesNotKnow,
     fig({{&F::cash, "0"}, {&F::card, "800"}, {&F::totalSale, "800"}})},
    {"a cheque, T.T or D.D received counts as card, cash and a condition's as cash", receiptsByType,
     fig({{&F::cash, "200"}, {&F::card, "300"}})},
    {"a day with nothing is refused", [](ShopSession &s) { dayRow(s, D.addDays(-1), "5000"); }, {}, true},
    {"condition invoice only in the condition figures", conditionSale,
     fig({{&F::condAmount, "800"}, {&F::condInvoice, "1"}, {&F::totalSale, "0"},
          {&F::cash, "50"}, {&F::discount, "5"}})},
    // A sale's money is a bill of status "1" exactly, as every reader of the day counts it:
    // " 1" and "01" bring none, their pieces still count; a bill without a status nothing.
    {"statuses with a blank or a leading zero: pieces, no money; none counts nothing", statusesWrittenOtherwise,
     fig({{&F::cash, "0"}, {&F::card, "0"}, {&F::discount, "0"}, {&F::totalSale, "0"},
          {&F::quantity, "3"}, {&F::rest, "0"}}), false, 0},
    // 1200 against 1000, once: 200 into cash, and the one piece more; the exchange without its
    // replaced bill adds nothing, nor leaves its bill behind.
    {"a link written twice counts once, a missing replaced bill nothing", linkedTwiceAndReplacedBillMissing,
     fig({{&F::cash, "200"}, {&F::card, "0"}, {&F::totalSale, "200"}, {&F::discount, "0"},
          {&F::refund, "0"}, {&F::quantity, "1"}, {&F::rest, "200"}}), false, 2},
    // Card: 700 without a type, none of the bill without a gross amount (nor of its total
    // 500), 300 replaced tomorrow without a type. The bill without a number counts nothing.
    // Items: one piece each of bills 1, 2 and 4 (exchanged on another day).
    {"a missing type counts as card, a missing amount as none, a missing number nothing", billsMissingAValue,
     fig({{&F::cash, "0"}, {&F::card, "1000"}, {&F::totalSale, "1000"}, {&F::discount, "0"},
          {&F::quantity, "3"}})},
    // "cash" is no cash: its 100 more than the "CARD" bill is card; 799.95 card with 12.35
    // off; the bill replaced today: 599.45 and the 50.55 more in cash, the new bill's totals
    // in the sales. Invoice W1 adds its 800 and 20 off; W2 on condition only its due.
    {"other capitals as card, cents kept, the day's invoices", centsCapitalsAndInvoices,
     fig({{&F::cash, "650"}, {&F::card, "899.95"}, {&F::discount, "32.35"},
          {&F::totalSale, "2362.3"}, {&F::condAmount, "300"}, {&F::condInvoice, "1"}})},
};
// clang-format on

void compareSet(const DaySummaryTexts &actual, const DaySummaryTexts &expected)
{
    const std::pair<const char *, QString DaySummaryTexts::*> fields[] = {
        {"totalSale", &F::totalSale}, {"cash", &F::cash},         {"card", &F::card},
        {"condAmount", &F::condAmount}, {"condInvoice", &F::condInvoice},
        {"discount", &F::discount},   {"refund", &F::refund},     {"quantity", &F::quantity},
        {"deposit", &F::deposit},     {"expense", &F::expense},   {"previous", &F::previous},
        {"cardReceive", &F::cardReceive}, {"advance", &F::advance}, {"rest", &F::rest},
    };
    for (const auto &[name, field] : fields)
        if (!(expected.*field).isEmpty())
            QVERIFY2(actual.*field == expected.*field,
                     qPrintable(QStringLiteral("%1: %2, expected %3")
                                    .arg(QLatin1String(name), actual.*field, expected.*field)));
}

// The Previous Amount and Rest a table (AccountRecord or DayClose) holds for the day.
std::pair<Money, Money> previousAndRest(ShopSession &shop, const char *table, const QDate &day)
{
    const QVariantList r = shop.row(
        QStringLiteral("SELECT PreviousAmount, RestAmount FROM %1 WHERE RecordDate = ?")
            .arg(QLatin1String(table)),
        {day});
    return {Money::fromVariant(r.value(0)), Money::fromVariant(r.value(1))};
}

// The figures of the close example: Rest shown with the VAT toggle on.
DaySummaryTexts closeFigures()
{
    return fig({{&F::totalSale, "15000"}, {&F::cash, "12000"}, {&F::card, "2500"},
                {&F::discount, "500"}, {&F::refund, "300"}, {&F::quantity, "30"},
                {&F::deposit, "10000"}, {&F::expense, "500"}, {&F::previous, "5000"},
                {&F::cardReceive, "3000"}, {&F::advance, "200"}, {&F::rest, "9450"}});
}

} // namespace

class TestOperationSummary : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(12, 0)))

    void initTestCase() { setUpScreens(); }

    void show_data() { engines_data(); }
    void show()
    {
        for (const ShowCase &c : kShowCases) {
            KV_OPEN_SHOP(shop);
            c.seed(shop);
            const ShowResult r = showDay(shop.db(), D, kOpening);
            QVERIFY2(r.refused == c.refused, c.name);
            if (c.refused) {
                QCOMPARE(r.figures, DaySummaryTexts());
                continue;
            }
            compareSet(r.figures, c.expected);
            addsUpBillByBill(shop.db(), c.name);
            if (c.lastExchange >= 0) {
                const std::int32_t last = kv::core::countItemsSoldOf(
                    shop.db(), kv::core::readDayBills(shop.db(), D)).lastExchangeBill;
                QVERIFY2(last == c.lastExchange,
                         qPrintable(QStringLiteral("last exchange bill %1").arg(last)));
            }
            if (QTest::currentTestFailed())
                QFAIL(c.name);
        }
    }

    // The Show the window makes when it loads prepares the statements a Show runs on the
    // embedded database: the first Show after it prepares none, and its figures are the day's.
    void showPreparedWhenTheWindowLoads()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        for (const auto &[bill, status, pieces] :
             {std::tuple {1, "1", 2}, std::tuple {2, "1", 1}, std::tuple {3, "1", 3}}) {
            shop.insert(QStringLiteral("SaleAccount"),
                        {"SBillNo", "TotalAmount", "TotalDiscount", "GrossAmount", "PaymentType",
                         "Status", "SaleDate"},
                        {bill, m("110"), m("10"), m("100"), QStringLiteral("Cash"),
                         QLatin1String(status), D});
            for (int i = 0; i < pieces; ++i)
                shop.insert(QStringLiteral("SaleDetail"), {"SBillno", "Pid", "SaleDate"},
                            {bill, QStringLiteral("P%1-%2").arg(bill).arg(i), D});
        }
        // the statements kept prepared on the shop connection
        const auto prepared = [&shop] {
            int n = 0;
            sqlite3 *handle = kv::db::sqliteHandle(shop.db());
            for (sqlite3_stmt *st = sqlite3_next_stmt(handle, nullptr); st;
                 st = sqlite3_next_stmt(handle, st))
                ++n;
            return n;
        };
        const int before = prepared();
        const DayShow show(shop.db());
        const int ready = prepared();
        QVERIFY2(ready > before, "nothing prepared");
        const ShowResult r = show.show(D, kOpening);
        QCOMPARE(prepared(), ready);
        QVERIFY(!r.refused);
        QCOMPARE(r.figures.totalSale, QStringLiteral("330"));
        QCOMPARE(r.figures.cash, QStringLiteral("300"));
        QCOMPARE(r.figures.quantity, QStringLiteral("6"));
    }

    void showOnTheOpeningDate_data() { engines_data(); }
    void showOnTheOpeningDate()
    {
        KV_OPEN_SHOP(shop);
        dayRow(shop, D, "1234");
        dayRow(shop, D.addDays(-1), "99");
        QCOMPARE(previousAmount(shop.db(), D, D), Money::whole(1234));
        QCOMPARE(previousAmount(shop.db(), D, kOpening), Money::whole(99));
    }

    // On the file, which keeps any value in any column: an amount that is no number counts as
    // none, and a link naming its replaced bill by a word is passed over. Bill 1: 900 in cash;
    // bill 3 replaces bill 2 of two days before, 650 against 599.45 (its discount no number):
    // 50.55 more in cash and in the sales.
    void showOnTheFileReadsWhatIsNoNumberAsNone()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        bill(shop, 1, "900", "0", "900", "Cash", "1", D);
        bill(shop, 2, "610", "0", "599.45", "Cash", "0", D.addDays(-2));
        bill(shop, 3, "650", "0", "650", "Cash", "2", D);
        shop.db().exec(QStringLiteral("UPDATE SaleAccount SET TotalDiscount = 'none' WHERE SBillNo IN (1, 2)"));
        shop.db().exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo, ChangeDate) "
                                      "VALUES ('x1', 3, ?)"),
                       {D});
        exchange(shop, 2, 3, D);
        const ShowResult r = showDay(shop.db(), D, kOpening);
        QVERIFY(!r.refused);
        compareSet(r.figures, fig({{&F::cash, "950.55"}, {&F::card, "0"}, {&F::discount, "0"},
                                   {&F::totalSale, "950.55"}, {&F::refund, "0"}}));
    }

    // Statements kept on the connection go with it: closed and opened again, with bills
    // written meanwhile, a Show reads the connection it is given.
    void showReadsTheConnectionOpenedAgain_data() { engines_data(); }
    void showReadsTheConnectionOpenedAgain()
    {
        KV_OPEN_SHOP(shop);
        soldBill(shop, 1, "1000", "0", "1000", "Cash", "1", D, 1);
        const ShowResult before = showDay(shop.db(), D, kOpening);
        QCOMPARE(before.figures.cash, QStringLiteral("1000"));
        QCOMPARE(before.figures.quantity, QStringLiteral("1"));
        shop.db().close();
        QVERIFY(shop.db().open(shop.spec()));
        soldBill(shop, 2, "100", "0", "100", "Card", "2", D, 4); // its link is missing: counts nothing
        soldBill(shop, 3, "505", "5", "500", "Cash", "1", D, 2);
        const ShowResult after = showDay(shop.db(), D, kOpening);
        QCOMPARE(after.figures.cash, QStringLiteral("1500"));
        QCOMPARE(after.figures.card, QStringLiteral("0"));
        QCOMPARE(after.figures.totalSale, QStringLiteral("1505"));
        QCOMPARE(after.figures.quantity, QStringLiteral("3"));
    }

    // The opening day as the first-run set-up leaves it (opening amount 20000), a cash sale
    // of 1000, an expense of 500 and a deposit of 3000 saved as the windows save them: Show
    // and the close give the same figures however often they run, and the next day carries
    // the closed rest in.
    void openingDayShownAndClosedAgain_data() { engines_data(); }
    void openingDayShownAndClosedAgain()
    {
        KV_OPEN_SHOP(shop);
        dayRow(shop, D, "20000");
        bill(shop, 1, "1000", "0", "1000", "Cash", "1", D);
        head(shop, 1, "Office", 1);
        bank(shop, "B1", "Zeta", "Current");
        const QDateTime now(D, QTime(12, 0));
        QVERIFY(std::holds_alternative<SavedExpense>(
            saveExpense(shop.db(), {"Office", "tea", "500", D}, 1, now)));
        QVERIFY(std::holds_alternative<DepositRow>(
            saveDeposit(shop.db(), {"B1", "Current", "SL1", "3000", D}, 1, now)));

        const auto stored = [&] {
            const kv::db::RecordSet rs = shop.db().query(
                QStringLiteral("SELECT PreviousAmount, RestAmount FROM AccountRecord WHERE "
                               "RecordDate = ?"),
                {D});
            return std::pair {Money::fromVariant(rs.field(0)), Money::fromVariant(rs.field(1))};
        };
        for (int round = 1; round <= 3; ++round) {
            const ShowResult r = showDay(shop.db(), D, D);
            QVERIFY(!r.refused);
            QCOMPARE(r.figures.previous, QStringLiteral("20000"));
            QCOMPARE(r.figures.rest, QStringLiteral("17500"));
            QVERIFY(closeAfter(shop.db(), D, r.figures, "0", D));
            QCOMPARE(stored(), std::pair(Money::whole(20000), Money::whole(17500)));
        }
        expense(shop, "1", D.addDays(1));
        QCOMPARE(showDay(shop.db(), D.addDays(1), D).figures.previous, QStringLiteral("17500"));
    }

    void smsNumberLength_data() { engines_data(); }
    void smsNumberLength()
    {
        for (const auto &[number, enabled] : {std::pair {"01712345678", true},
                                              std::pair {"0171234567", false}}) {
            KV_OPEN_SHOP(shop);
            smsHost(shop, QLatin1String(number));
            expense(shop, "1", D);
            QCOMPARE(showDay(shop.db(), D, kOpening).smsEnabled, enabled);
        }
    }

    // The close stores the day as the books hold it when it closes (a sale another till
    // finished after the Show included), in the day book and as the day's close; the head
    // office gets the same. Shown again, the day gives its close, a bill written on it by hand
    // since notwithstanding; closed again, it stores what the Show gave.
    void closeStoresTheDayAndIsRedone_data() { engines_data(); }
    void closeStoresTheDayAndIsRedone()
    {
        KV_OPEN_SHOP(shop);
        restOfTheDay(shop);
        shop.db().exec(QStringLiteral("UPDATE AccountRecord SET VatAmount = 450"));
        const ShowResult shown = showDay(shop.db(), D, kOpening);
        QCOMPARE(shown.figures.rest, QStringLiteral("9000"));
        bill(shop, 10, "1000", "0", "1000", "Cash", "1", D); // after the Show

        const auto closed = closeAfter(shop.db(), D, shown.figures);
        QVERIFY(closed);
        const auto argsOf = [](const ClosedDay &day) {
            QStringList texts;
            for (const QVariant &v : day.headOfficeArguments(QStringLiteral("S01")))
                texts << v.toString();
            return texts.join(u'|');
        };
        QCOMPARE(argsOf(*closed),
                 QStringLiteral("S01|5000|13500|13000|0|500|0|500|200|300|10000|3000|10000|"
                                "05/01/2024|450"));

        const auto row = [&] {
            return shop.row(QStringLiteral("SELECT PreviousAmount, RestAmount, VatAmount "
                                           "FROM AccountRecord WHERE RecordDate = ?"),
                            {D});
        };
        QVariantList stored = row();
        QCOMPARE(Money::fromVariant(stored.value(0)), Money::whole(5000));
        QCOMPARE(Money::fromVariant(stored.value(1)), Money::whole(10000));
        QCOMPARE(Money::fromVariant(stored.value(2)), Money::whole(450));
        QCOMPARE(shop.count(QStringLiteral("DayClose")), 1);

        // Written on the closed day by hand, past every unit that books: the close is what the
        // Show gives, and what a close made again stores.
        bill(shop, 11, "700", "0", "700", "Cash", "1", D);
        const ShowResult again = showDay(shop.db(), D, kOpening);
        QVERIFY(!again.refused);
        QCOMPARE(again.figures, closed->figures);
        const auto second = closeAfter(shop.db(), D, again.figures);
        QVERIFY(second);
        QCOMPARE(argsOf(*second), argsOf(*closed));
        stored = row();
        QCOMPARE(Money::fromVariant(stored.value(1)), Money::whole(10000));
        QCOMPARE(Money::fromVariant(stored.value(2)), Money::whole(450)); // its VAT stays
        QCOMPARE(showDay(shop.db(), D, kOpening).figures, second->figures);
        QCOMPARE(shop.count(QStringLiteral("AccountRecord")), 2);
        QCOMPARE(shop.count(QStringLiteral("DayClose")), 1);
    }

    // What is booked after the day's close stays on the day and amends its close; a date after
    // it on which nothing moved is refused and closes nothing. Once a later day is closed,
    // money moved on the day carries into the later day's Previous Amount and Rest at once.
    void bookedAfterTheCloseAmendsTheDay_data() { engines_data(); }
    void bookedAfterTheCloseAmendsTheDay()
    {
        KV_OPEN_SHOP(shop);
        dayRow(shop, D.addDays(-1), "5000");
        expense(shop, "100", D);
        shop.insert(QStringLiteral("AccountsName"), {"AccountsCode", "AccountsName", "AccountsType"},
                    {1, QStringLiteral("Office"), 1});
        const auto closed = closeAfter(shop.db(), D, showDay(shop.db(), D, kOpening).figures);
        QVERIFY(closed);
        QCOMPARE(closed->rest, Money::whole(4900));
        const auto spend = [&](const QDate &on, const char *amount, const QTime &at) {
            const auto saved = kv::cashbook::saveExpense(
                shop.db(), {QStringLiteral("Office"), QStringLiteral("tea"), QLatin1String(amount), on},
                2, QDateTime(D, at));
            return std::get<kv::cashbook::SavedExpense>(saved).date;
        };
        const auto stored = [&](const char *table, const QDate &day) {
            return previousAndRest(shop, table, day);
        };

        QCOMPARE(spend(D, "300", QTime(21, 0)), D);
        const ShowResult amended = showDay(shop.db(), D, kOpening);
        QCOMPARE(amended.figures.expense, QStringLiteral("400"));
        QCOMPARE(amended.figures.rest, QStringLiteral("4600"));
        QCOMPARE(stored("AccountRecord", D), std::pair(Money::whole(5000), Money::whole(4600)));
        QCOMPARE(stored("DayClose", D), std::pair(Money::whole(5000), Money::whole(4600)));

        // Tomorrow: nothing moved.
        const ShowResult tomorrow = showDay(shop.db(), D.addDays(1), kOpening);
        QVERIFY(tomorrow.refused);
        QVERIFY(!closeAfter(shop.db(), D.addDays(1), closeFigures()));
        QCOMPARE(shop.count(QStringLiteral("AccountRecord")), 2);
        QCOMPARE(shop.count(QStringLiteral("DayClose")), 1);

        // The next day closed, then 50 more spent on the day before (an administrator's date).
        QCOMPARE(spend(D.addDays(1), "10", QTime(12, 0)), D.addDays(1));
        QVERIFY(closeAfter(shop.db(), D.addDays(1),
                           showDay(shop.db(), D.addDays(1), kOpening).figures));
        QCOMPARE(stored("DayClose", D.addDays(1)), std::pair(Money::whole(4600), Money::whole(4590)));
        QCOMPARE(spend(D, "50", QTime(13, 0)), D);
        QCOMPARE(stored("AccountRecord", D), std::pair(Money::whole(5000), Money::whole(4550)));
        for (const char *table : {"AccountRecord", "DayClose"})
            QCOMPARE(stored(table, D.addDays(1)), std::pair(Money::whole(4550), Money::whole(4540)));
        QCOMPARE(showDay(shop.db(), D.addDays(1), kOpening).figures.previous, QStringLiteral("4550"));
    }

    // Days an older program closed: their day-book rows alone, no close stored. Money spent on
    // the first of them afterwards sets its row as a close would and carries into the next
    // one's; closed again, it gets its close.
    void dayClosedByAnOlderProgram_data() { engines_data(); }
    void dayClosedByAnOlderProgram()
    {
        KV_OPEN_SHOP(shop);
        dayRow(shop, D.addDays(-1), "5000");
        shop.insert(QStringLiteral("AccountsName"), {"AccountsCode", "AccountsName", "AccountsType"},
                    {1, QStringLiteral("Office"), 1});
        expense(shop, "100", D);
        expense(shop, "10", D.addDays(1));
        for (const auto &[day, previous, rest] :
             {std::tuple(D, "5000", "4900"), std::tuple(D.addDays(1), "4900", "4890")})
            shop.insert(QStringLiteral("AccountRecord"),
                        {"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"},
                        {m(previous), m(rest), day, m("0")});

        const auto saved = kv::cashbook::saveExpense(
            shop.db(), {QStringLiteral("Office"), QStringLiteral("tea"), QStringLiteral("50"), D},
            2, QDateTime(D.addDays(1), QTime(12, 0)));
        QCOMPARE(std::get<kv::cashbook::SavedExpense>(saved).date, D);
        QCOMPARE(previousAndRest(shop, "AccountRecord", D),
                 std::pair(Money::whole(5000), Money::whole(4850)));
        QCOMPARE(previousAndRest(shop, "AccountRecord", D.addDays(1)),
                 std::pair(Money::whole(4850), Money::whole(4840)));
        QCOMPARE(shop.count(QStringLiteral("DayClose")), 0);
        const ShowResult shown = showDay(shop.db(), D, kOpening);
        QCOMPARE(shown.figures.expense, QStringLiteral("150"));
        QCOMPARE(shown.figures.rest, QStringLiteral("4850"));

        QVERIFY(closeAfter(shop.db(), D, shown.figures));
        QCOMPARE(previousAndRest(shop, "DayClose", D),
                 std::pair(Money::whole(5000), Money::whole(4850)));
        QCOMPARE(previousAndRest(shop, "AccountRecord", D.addDays(1)),
                 std::pair(Money::whole(4850), Money::whole(4840)));
        QCOMPARE(shop.count(QStringLiteral("AccountRecord")), 3);
    }

    // A shop closed by an earlier build: a close whose figures its records no longer give (the
    // day's bill changed on a later day, as an invoice re-saved then was, leaving no trace of
    // the day it was made on) moves only by what is booked on the day now, by a till and in the
    // back office alike; closed again with nothing moved, the day stores what its Show gave.
    void anEarlierBuildsCloseMovesOnlyByWhatIsBookedOnIt_data() { engines_data(); }
    void anEarlierBuildsCloseMovesOnlyByWhatIsBookedOnIt()
    {
        KV_OPEN_SHOP(shop);
        dayRow(shop, D.addDays(-1), "5000");
        shop.insert(QStringLiteral("AccountsName"), {"AccountsCode", "AccountsName", "AccountsType"},
                    {1, QStringLiteral("Office"), 1});
        bill(shop, 1, "3500", "0", "3500", "Cash", "1", D);
        QVERIFY(closeAfter(shop.db(), D, showDay(shop.db(), D, kOpening).figures));
        expense(shop, "10", D.addDays(1));
        QVERIFY(closeAfter(shop.db(), D.addDays(1), showDay(shop.db(), D.addDays(1), kOpening).figures));
        shop.db().exec(QStringLiteral("UPDATE SaleAccount SET TotalAmount = 2700, GrossAmount = "
                                      "2700 WHERE SBillNo = 1"));
        DaySummaryTexts expected = showDay(shop.db(), D, kOpening).figures;
        QCOMPARE(expected.totalSale, QStringLiteral("3500"));

        // a till's sale of 1000 on the day, and an expense of 10 in the back office
        kv::db::retryTransient(shop.db(), [&](kv::db::Attempt &attempt) {
            kv::db::Transaction tx(shop.db());
            kv::core::DayBooking booking(shop.db(), D, attempt, kv::core::DayBooking::Moves::Bills);
            bill(shop, 2, "1000", "0", "1000", "Cash", "1", D);
            booking.addedBill(2);
            booking.settle();
            tx.commit();
        });
        const auto saved = kv::cashbook::saveExpense(
            shop.db(), {QStringLiteral("Office"), QStringLiteral("tea"), QStringLiteral("10"), D},
            2, QDateTime(D.addDays(2), QTime(12, 0)));
        QVERIFY(std::holds_alternative<kv::cashbook::SavedExpense>(saved));
        expected.totalSale = expected.cash = QStringLiteral("4500");
        expected.expense = QStringLiteral("10");
        expected.rest = QStringLiteral("9490");
        const DaySummaryTexts shown = showDay(shop.db(), D, kOpening).figures;
        QCOMPARE(shown, expected);
        for (const char *table : {"AccountRecord", "DayClose"}) {
            QCOMPARE(previousAndRest(shop, table, D), std::pair(Money::whole(5000), Money::whole(9490)));
            QCOMPARE(previousAndRest(shop, table, D.addDays(1)),
                     std::pair(Money::whole(9490), Money::whole(9480)));
        }

        const auto again = closeAfter(shop.db(), D, shown);
        QVERIFY(again);
        QCOMPARE(again->figures, shown);
        QCOMPARE(showDay(shop.db(), D, kOpening).figures, shown);
        QCOMPARE(previousAndRest(shop, "DayClose", D.addDays(1)),
                 std::pair(Money::whole(9490), Money::whole(9480)));
    }

    // Tills selling on a closed day book side by side, as on an open day: a sale's booking
    // holds the day close's lock shared, and each amends the close by its own bill.
    void tillsOnAClosedDayBookSideBySide()
    {
        KV_REQUIRE_PG();
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY(shop.ok());
        dayRow(shop, D.addDays(-1), "5000");
        bill(shop, 1, "1000", "0", "1000", "Cash", "1", D);
        QVERIFY(closeAfter(shop.db(), D, showDay(shop.db(), D, kOpening).figures));
        shop.db().exec(QStringLiteral("DELETE FROM HeadOfficeQueue"));
        const auto sells = [](int no, const char *amount) {
            return [no, amount](kv::db::Database &own) {
                kv::db::retryTransient(own, [&](kv::db::Attempt &attempt) {
                    kv::db::Transaction tx(own);
                    kv::core::DayBooking booking(own, D, attempt, kv::core::DayBooking::Moves::Bills);
                    own.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, "
                                            "TotalDiscount, GrossAmount, PaymentType, Status, "
                                            "SaleDate) VALUES (?, ?, 0, ?, 'Cash', '1', ?)"),
                             {no, m(amount), m(amount), D});
                    booking.addedBill(no);
                    booking.settle();
                    tx.commit();
                });
            };
        };
        kv::test::OtherTill other(shop.spec(), [](kv::db::Database &) {}, sells(3, "300"));
        {
            kv::db::Transaction tx(shop.db());
            kv::db::Attempt first;
            kv::core::DayBooking booking(shop.db(), D, first, kv::core::DayBooking::Moves::Bills);
            QVERIFY2(!other.startUntilLockedOut(shop.db()), "two sales on a closed day waited");
            bill(shop, 2, "500", "0", "500", "Cash", "1", D);
            booking.addedBill(2);
            booking.settle();
            tx.commit();
        }
        QCOMPARE(other.join(), QString());
        const DaySummaryTexts shown = showDay(shop.db(), D, kOpening).figures;
        QCOMPARE(shown.totalSale, QStringLiteral("1800"));
        QCOMPARE(shown.rest, QStringLiteral("6800"));
        QCOMPARE(previousAndRest(shop, "AccountRecord", D), std::pair(Money::whole(5000), Money::whole(6800)));
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM HeadOfficeQueue WHERE record_key = ?"),
                            {D.toString(Qt::ISODate)}).toInt(), 1);
    }

    void closeWritesNothingWithoutFigures_data() { engines_data(); }
    void closeWritesNothingWithoutFigures()
    {
        KV_OPEN_SHOP(shop);
        DaySummaryTexts noRest = closeFigures();
        noRest.rest.clear();
        DaySummaryTexts noPrevious = closeFigures();
        noPrevious.previous.clear();
        expense(shop, "5", D);
        QVERIFY(!closeAfter(shop.db(), D, noRest));
        QVERIFY(!closeAfter(shop.db(), D, noPrevious));
        // Figures on the window, but a day whose book did not move: nothing to close.
        QVERIFY(!closeAfter(shop.db(), D.addDays(1), closeFigures()));
        QCOMPARE(shop.count(QStringLiteral("AccountRecord")), 0);
        QCOMPARE(shop.count(QStringLiteral("DayClose")), 0);
    }

    void closeWithoutVat_data() { engines_data(); }
    void closeWithoutVat()
    {
        KV_OPEN_SHOP(shop);
        dayRow(shop, D.addDays(-1), "5000", "450");
        expense(shop, "5", D);
        const auto closed = closeAfter(shop.db(), D, closeFigures(), "0");
        QVERIFY(closed);
        QCOMPARE(closed->vat, Money());
    }

    // Four tills close the same new date at once: one day row, one close, no failure.
    void tillsCloseTheSameDayAtOnce()
    {
        KV_REQUIRE_PG();
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY(shop.ok());
        dayRow(shop, D.addDays(-1), "5000", "450");
        expense(shop, "5", D);
        const QStringList failures = kv::test::runOnConnections(
            shop.spec(), 4, 1, [](kv::db::Database &db, int) {
                closeAfter(db, D, closeFigures());
            });
        QCOMPARE(failures, QStringList());
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM AccountRecord WHERE RecordDate "
                                           "= ?"),
                            {D})
                     .toInt(),
                 1);
        QCOMPARE(shop.count(QStringLiteral("DayClose")), 1);
        QCOMPARE(Money::fromVariant(shop.value(QStringLiteral("SELECT RestAmount FROM DayClose"))),
                 Money::whole(4995));
    }

    // Tills book card money from the bank on a closed day while others close the day after it,
    // again and again: each unit amends the day and carries it into the day after, each close
    // follows the day before it, none in the way of another, and at the end the day after
    // follows the day.
    void bookingsOnAClosedDayBesideLaterCloses()
    {
        KV_REQUIRE_PG();
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY(shop.ok());
        dayRow(shop, D.addDays(-1), "5000");
        shop.insert(QStringLiteral("AccountsName"), {"AccountsCode", "AccountsName", "AccountsType"},
                    {1, QStringLiteral("Office"), 1});
        expense(shop, "100", D);
        expense(shop, "10", D.addDays(1));
        shop.insert(QStringLiteral("CardAccount"), {"BankID", "PaidAmount", "DueAmount", "Status"},
                    {QStringLiteral("C1"), m("0"), m("1000"), QStringLiteral("1")});
        for (const QDate &day : {D, D.addDays(1)})
            QVERIFY(closeAfter(shop.db(), day, showDay(shop.db(), day, kOpening).figures));
        const QStringList failures = kv::test::runOnConnections(
            shop.spec(), 4, 5, [](kv::db::Database &db, int worker) {
                if (worker % 2 == 0) {
                    const auto saved = kv::cashbook::saveCardReceipt(
                        db, {QStringLiteral("C1"), QStringLiteral("Visa"), QStringLiteral("R1"),
                             QStringLiteral("1"), D, QString()},
                        2, QDateTime(D.addDays(1), QTime(12, 0)));
                    if (!std::holds_alternative<kv::cashbook::SavedCardReceipt>(saved))
                        throw std::runtime_error("the card money was refused");
                } else if (!closeAfter(db, D.addDays(1),
                                       showDay(db, D.addDays(1), kOpening).figures)) {
                    throw std::runtime_error("the day after was not closed");
                }
            });
        QCOMPARE(failures, QStringList());
        const auto stored = [&](const char *table, const QDate &day) {
            return previousAndRest(shop, table, day);
        };
        for (const char *table : {"AccountRecord", "DayClose"}) {
            QCOMPARE(stored(table, D), std::pair(Money::whole(5000), Money::whole(4910)));
            QCOMPARE(stored(table, D.addDays(1)), std::pair(Money::whole(4910), Money::whole(4900)));
        }
        QCOMPARE(showDay(shop.db(), D, kOpening).figures.cardReceive, QStringLiteral("10"));
    }

    // A till books VAT on a day and has not committed yet when another till makes the first
    // booking of the day after: the day after's row waits for it, and starts from the day's
    // VAT with that till's share in it.
    void aNewDaysRowStartsFromTheDayBeforeCommitted()
    {
        KV_REQUIRE_PG();
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY(shop.ok());
        const QDate day = D.addDays(40), next = day.addDays(1);
        dayRow(shop, day, "5000", "450");
        // Another till's unit of work booking VAT on a day.
        const auto booksVat = [](const QDate &on, int vat) {
            return [on, vat](kv::db::Database &own) {
                kv::db::retryTransient(own, [&](kv::db::Attempt &attempt) {
                    kv::db::Transaction tx(own);
                    kv::core::DayBooking booking(own, on, attempt);
                    kv::core::addVatToDayBook(own, Money::whole(vat), on);
                    booking.settle();
                    tx.commit();
                });
            };
        };
        kv::test::OtherTill nextDay(shop.spec(), [](kv::db::Database &) {}, booksVat(next, 20));
        {
            kv::db::Transaction tx(shop.db());
            kv::db::Attempt first;
            kv::core::DayBooking booking(shop.db(), day, first);
            kv::core::addVatToDayBook(shop.db(), Money::whole(50), day);
            booking.settle();
            QVERIFY2(nextDay.startUntilLockedOut(shop.db()),
                     "the day after's first booking did not wait for the day's");
            tx.commit();
        }
        QCOMPARE(nextDay.join(), QString());
        const auto vat = [&](const QDate &day) {
            return Money::fromVariant(shop.value(
                QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"), {day}));
        };
        QCOMPARE(vat(day), Money::whole(500));
        QCOMPARE(vat(next), Money::whole(520));
        // Once the row is there, the day's units share the lock again.
        kv::test::OtherTill sameDay(shop.spec(), [](kv::db::Database &) {}, booksVat(next, 5));
        {
            kv::db::Transaction tx(shop.db());
            kv::db::Attempt first;
            kv::core::DayBooking booking(shop.db(), next, first);
            QVERIFY2(!sameDay.startUntilLockedOut(shop.db()), "two units of one day waited");
            tx.commit();
        }
        QCOMPARE(sameDay.join(), QString());
        QCOMPARE(vat(next), Money::whole(525));
    }

    void vatToggle_data() { engines_data(); }
    void vatToggle()
    {
        KV_OPEN_SHOP(shop);
        RestToggle t {QStringLiteral("9000")};
        toggleVat(shop.db(), t, "5"); // no day-book row: nothing
        QCOMPARE(t.rest, QStringLiteral("9000"));
        QVERIFY(!t.isOn());

        dayRow(shop, D.addDays(-1), "5000", "450");
        toggleVat(shop.db(), t, "0"); // no VAT in this shop
        QVERIFY(!t.isOn());
        toggleVat(shop.db(), t, "5");
        QCOMPARE(t.rest, QStringLiteral("9450"));
        QCOMPARE(t.caption, QStringLiteral("Rest Amount + V"));
        QCOMPARE(t.tooltip(), QStringLiteral("Total Vat Amount : 450"));

        // The balance moves before the second click: what was added comes off.
        shop.db().exec(QStringLiteral("UPDATE AccountRecord SET VatAmount = 600"));
        toggleVat(shop.db(), t, "5");
        QCOMPARE(t.rest, QStringLiteral("9000"));
        QCOMPARE(t.caption, QStringLiteral("Rest Amount"));
        QCOMPARE(t.addvat, Money());
        QCOMPARE(t.tooltip(), QString());
    }

    void smsText()
    {
        const QString text = kv::cashbook::smsText(closeFigures());
        QCOMPARE(text.size(), 142);
        QCOMPARE(text.split(QStringLiteral("\r\n")),
                 QStringList({"Tsl: 15000", "Cas: 12000", "Crd:  2500", "Dis:   500",
                              "Crf:   300", "Qty:    30", "Dpo: 10000", "Exp:   500",
                              "Pre:  5000", "Cdr:  3000", "Adv:   200", "Rst:  9450"}));
        QString big = QStringLiteral("1234567"), empty;
        QCOMPARE(genrate_string(big), QStringLiteral("1234567"));
        QCOMPARE(genrate_string(empty), QString());
        QString zero = QStringLiteral("0");
        QCOMPARE(genrate_string(zero), QStringLiteral("     0"));
        QCOMPARE(zero, QStringLiteral("     0")); // the argument is rewritten too
    }

    // Every change of a day's stored close keeps the head office's call of that day in the
    // same transaction, once for the unit of work: a close, a late close carried into two later
    // closed days, an expense on a closed day carried the same way. Sent from the queue after
    // each change, each change reaches the head office once, and its copy of every day is the
    // shop's stored close. A change that rolls back keeps nothing.
    void closesChangedReachTheHeadOffice_data() { engines_data(); }
    void closesChangedReachTheHeadOffice()
    {
        KV_REQUIRE_PG();
        LinkedHeadOffice linked;
        KV_OPEN_SHOP(shop);
        QVERIFY2(linked.link(), qPrintable(linked.office.error()));
        kv::test::HeadOfficeStandIn &office = linked.office;
        const QString call = kCloseCall;
        const QDate d1 = D.addDays(1), d2 = D.addDays(2);
        hundredSpentOnThreeDays(shop);
        const auto kept = [&] { return closesKept(shop.db()); };
        const auto key = closeKey;
        const auto send = [&] { return sendCloses(shop.db(), office); };
        // The head office's last copy of each day equals the shop's stored close.
        const auto copiesEqualTheShop = [&] {
            return ::copiesEqualTheShop(shop.db(), office, {D, d1, d2});
        };

        // The two later days closed first: each its own call.
        for (const QDate &day : {d1, d2})
            QVERIFY(closeAfter(shop.db(), day, showDay(shop.db(), day, kOpening).figures));
        QCOMPARE(kept(), QStringList({key(d1), key(d2)}));
        QCOMPARE(send(), (std::map<QDate, int> {{d1, 1}, {d2, 1}}));
        QVERIFY(kept().isEmpty());

        // The day closed late: its rest carries into both, three closes changed by one unit.
        const auto late = closeAfter(shop.db(), D, showDay(shop.db(), D, kOpening).figures);
        QVERIFY(late);
        QCOMPARE(late->headOfficeArguments(QString()).value(12).toString(), QStringLiteral("4900"));
        QCOMPARE(kept(), QStringList({key(D), key(d1), key(d2)}));
        QCOMPARE(send(), (std::map<QDate, int> {{D, 1}, {d1, 2}, {d2, 2}}));
        QVERIFY(copiesEqualTheShop());
        QCOMPARE(previousAndRest(shop, "DayClose", d2),
                 std::pair(Money::whole(4800), Money::whole(4700)));

        // 50 spent on the closed day: it and the two after it, once each.
        const auto spent = kv::cashbook::saveExpense(
            shop.db(), {QStringLiteral("Office"), QStringLiteral("tea"), QStringLiteral("50"), D},
            2, QDateTime(d2.addDays(1), QTime(12, 0)));
        QVERIFY(std::holds_alternative<kv::cashbook::SavedExpense>(spent));
        QCOMPARE(kept(), QStringList({key(D), key(d1), key(d2)}));
        QCOMPARE(send(), (std::map<QDate, int> {{D, 2}, {d1, 3}, {d2, 3}}));
        QVERIFY(copiesEqualTheShop());
        QCOMPARE(office.calls(call).constLast().value(12).toDouble(), 4650.0);

        // VAT taken in on the closed day moves the balance of every later row: the three go
        // again with it.
        kv::db::retryTransient(shop.db(), [&](kv::db::Attempt &attempt) {
            kv::db::Transaction tx(shop.db());
            kv::core::DayBooking booking(shop.db(), D, attempt);
            kv::core::addVatToDayBook(shop.db(), Money::whole(30), D);
            booking.settle();
            tx.commit();
        });
        QCOMPARE(kept(), QStringList({key(D), key(d1), key(d2)}));
        QCOMPARE(send(), (std::map<QDate, int> {{D, 3}, {d1, 4}, {d2, 4}}));
        QVERIFY(copiesEqualTheShop());
        QCOMPARE(office.calls(call).constLast().value(14).toDouble(), 480.0);

        // Money that moves on no closed day and carries into none keeps nothing.
        QVERIFY(std::holds_alternative<kv::cashbook::SavedExpense>(kv::cashbook::saveExpense(
            shop.db(), {QStringLiteral("Office"), QStringLiteral("tea"), QStringLiteral("5"), d2.addDays(1)},
            2, QDateTime(d2.addDays(1), QTime(13, 0)))));
        QVERIFY(kept().isEmpty());

        // An amendment that fails rolls its call back with it.
        kv::test::refuseWrites(shop.db(), QStringLiteral("DayClose"), {QStringLiteral("UPDATE")});
        QVERIFY_THROWS_EXCEPTION(
            std::exception,
            kv::cashbook::saveExpense(shop.db(),
                                      {QStringLiteral("Office"), QStringLiteral("tea"),
                                       QStringLiteral("7"), D},
                                      2, QDateTime(d2.addDays(1), QTime(14, 0))));
        QVERIFY(kept().isEmpty());
        gHeadOfficeConnection.close();
    }

    // A shop worked by an earlier program, which did not send a close amended or carried into
    // after it had gone: its closes stored (one amended after its close by an expense, which
    // carried into the next), no call kept, the step that keeps them not made. The first
    // opening of this program keeps each stored close's call once, the queue's round sends
    // them, and the head office's copy of every day is the shop's; a later opening keeps
    // nothing more.
    void closesOfAnEarlierProgramSentOnce_data() { engines_data(); }
    void closesOfAnEarlierProgramSentOnce()
    {
        KV_REQUIRE_PG();
        LinkedHeadOffice linked;
        KV_OPEN_SHOP(shop);
        QVERIFY2(linked.link(), qPrintable(linked.office.error()));
        kv::test::HeadOfficeStandIn &office = linked.office;
        const QDate d1 = D.addDays(1), d2 = D.addDays(2);
        hundredSpentOnThreeDays(shop);
        for (const QDate &day : {D, d1, d2})
            QVERIFY(closeAfter(shop.db(), day, showDay(shop.db(), day, kOpening).figures));
        QVERIFY(std::holds_alternative<kv::cashbook::SavedExpense>(kv::cashbook::saveExpense(
            shop.db(),
            {QStringLiteral("Office"), QStringLiteral("tea"), QStringLiteral("1000"), d1},
            2,
            QDateTime(d2.addDays(1), QTime(12, 0)))));
        // As the earlier program left it.
        shop.db().exec(QStringLiteral("DELETE FROM HeadOfficeQueue"));
        shop.db().exec(QStringLiteral("UPDATE SchemaVersion SET Version = 18"));

        kv::core::upgradeShopSchema(shop.db());
        QCOMPARE(kv::core::storedSchemaVersion(shop.db()), kv::core::currentSchemaVersion());
        QCOMPARE(closesKept(shop.db()), QStringList({closeKey(D), closeKey(d1), closeKey(d2)}));
        QCOMPARE(sendCloses(shop.db(), office), (std::map<QDate, int> {{D, 1}, {d1, 1}, {d2, 1}}));
        QVERIFY(copiesEqualTheShop(shop.db(), office, {D, d1, d2}));
        QCOMPARE(office.calls(kCloseCall).constLast().value(12).toDouble(), 3700.0);

        // Opened again: nothing more is kept, nothing more sent.
        kv::core::upgradeShopSchema(shop.db());
        QVERIFY(closesKept(shop.db()).isEmpty());
        QCOMPARE(sendCloses(shop.db(), office), (std::map<QDate, int> {{D, 1}, {d1, 1}, {d2, 1}}));
        gHeadOfficeConnection.close();
    }

    // A unit of work that books on a closed day and then meets the other tills' transient
    // failures four times is stored at its fifth attempt: learning that it must hold the day
    // close's lock alone (on the server, where it took it shared first) costs it none of them.
    void aBookingOnAClosedDayKeepsItsAttempts_data() { engines_data(); }
    void aBookingOnAClosedDayKeepsItsAttempts()
    {
        KV_OPEN_SHOP(shop);
        dayRow(shop, D.addDays(-1), "5000");
        shop.insert(QStringLiteral("AccountsName"), {"AccountsCode", "AccountsName", "AccountsType"},
                    {1, QStringLiteral("Office"), 1});
        expense(shop, "100", D);
        QVERIFY(closeAfter(shop.db(), D, showDay(shop.db(), D, kOpening).figures));
        int attempts = 0;
        kv::db::setRetryPause([&](int) { ++attempts; });
        {
            kv::test::InjectedTransient others(shop.db(), QStringLiteral("ShopExpense"),
                                               kv::db::kTransientAttempts - 1);
            const auto saved = kv::cashbook::saveExpense(
                shop.db(), {QStringLiteral("Office"), QStringLiteral("tea"), QStringLiteral("50"), D},
                2, QDateTime(D.addDays(1), QTime(12, 0)));
            QVERIFY(std::holds_alternative<kv::cashbook::SavedExpense>(saved));
            QCOMPARE(others.met(), kv::db::kTransientAttempts - 1);
        }
        kv::db::setRetryPause(nullptr);
        QCOMPARE(attempts, kv::db::kTransientAttempts - 1);
        QCOMPARE(previousAndRest(shop, "DayClose", D), std::pair(Money::whole(5000), Money::whole(4850)));
    }

    void dayCloseRoad()
    {
        kv::test::ProgramFolder folder;
        kv::test::ScriptedModem modem;
        QVERIFY(modem.ok());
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
        QVERIFY(!w->btnpsaccount->isEnabled());
        w->btnsashow->click();
        QCOMPARE(w->lblsarestamount->text(), QStringLiteral("16500"));
        QVERIFY(w->btnpsaccount->isEnabled());
        QVERIFY(w->btnsend_sms->isEnabled());
        w->lblrestamount_Click();
        QCOMPARE(w->lblsarestamount->text(), QStringLiteral("16950"));
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmshopacc"), w->grab().toImage()));

        kv::report::CapturedPrints prints;
        w->btnpsaccount->click();
        QCOMPARE(prints.jobs.size(), size_t(1));
        const QStringList printed = printedTexts(prints);
        for (const char *t : {"Rest Amount + V", "16950", "05/01/2024", "Phone : 0123"})
            QVERIFY2(printed.contains(QLatin1String(t)), t);
        QVERIFY(kv::test::keepPicture(QStringLiteral("rshopaccount"), kv::report::renderPage(prints.jobs.front().pages, 0, 2.0)));

        modem.play(kv::test::ScriptedModem::answers("\r\n+CMGS: 7\r\n\r\nOK\r\n"));
        w->btnsend_sms->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Message sent successfully."));
        const QList<QByteArray> sent = modem.received();
        QCOMPARE(sent.size(), 5);
        QVERIFY(sent.at(4).startsWith("Tsl: 12000\r\n"));
        QVERIFY(sent.at(4).endsWith("Rst: 16950\x1A"));

        kv::test::ScriptedModem refusing;
        folder.setSetting(QStringLiteral("Modem/Port"), refusing.portName());
        refusing.play(kv::test::ScriptedModem::answers("\r\n+CMS ERROR: 500\r\n"));
        w->btnsend_sms->click();
        QCOMPARE(answers.lastText(), QStringLiteral("+CMS ERROR: 500"));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        folder.setSetting(QStringLiteral("Modem/Port"), QString());
        w->btnsend_sms->click();
        QVERIFY(answers.lastText().startsWith(QStringLiteral("Error: ")));

        w->close(); // stores the day without the toggle's VAT
        gStartDate = QStringLiteral("01/01/2024");
        gEndDate = QStringLiteral("31/01/2024");
        auto report = kv::designs::createDesign(QStringLiteral("rptopration_summary"));
        QVERIFY(report->run());
        QVERIFY(kv::test::keepPicture(QStringLiteral("rptopration_summary"), kv::report::renderPage(report->renderedPages(), 0, 1.2)));
        kv::db::RecordSet rs = shop.db().query(
            QStringLiteral("SELECT PreviousAmount, RestAmount, VatAmount FROM AccountRecord WHERE "
                           "RecordDate = ?"),
            {D});
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(kv::Money::fromVariant(rs.field(1)), kv::Money::whole(16500));
        QCOMPARE(kv::Money::fromVariant(rs.field(2)), kv::Money::whole(450));
    }

    void refusedShowBlanksAndDisables()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        expense(shop, "5", D);
        kv::ui::ScriptedAnswerer answers;
        auto *w = new frmshopacc;
        w->Form_Load();
        w->btnsashow->click();
        QVERIFY(w->btnpsaccount->isEnabled());
        w->txtsasaledate->setDate(D.addDays(-3)); // blanks the figures
        QCOMPARE(w->lblsarestamount->text(), QString());
        w->btnsashow->click();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("Your selected sale date doesn't match with any sale date."));
        QVERIFY(!w->btnpsaccount->isEnabled());
        w->close();
        QCOMPARE(shop.count(QStringLiteral("AccountRecord")), 0);
    }

    // A till whose shop server restarted, or ended its session idle past the server's bound,
    // shows the day at the next Show without a word, the day's figures as they are now.
    void showAfterTheServerEndedTheConnection()
    {
        KV_OWN_PG_SERVER(server);
        QVERIFY2(server.createDatabase(QStringLiteral("shop")), qPrintable(server.error()));
        const kv::db::ConnectionSpec spec = server.spec(QStringLiteral("shop"));
        QVERIFY2(gShopConnection.open(spec), qPrintable(gShopConnection.errorText()));
        kv::core::createShopSchema(gShopConnection);
        gShopCommand.setActiveConnection(&gShopConnection);
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S01"),
                                            .name = QStringLiteral("Zeta -North"),
                                            .openingDate = QDate(2023, 1, 1)}
                         .insert(gShopConnection);
        kv::db::Database otherTill;
        QVERIFY(otherTill.open(spec));
        const auto spend = [&](int amount) {
            otherTill.exec(QStringLiteral("INSERT INTO ShopExpense (AccountsCode, Purpose, "
                                          "ExpenseAmount, ExpDate) VALUES (1, 'Tea', ?, ?)"),
                           {amount, D});
        };
        spend(5);
        kv::ui::ScriptedAnswerer answers;
        auto *w = new frmshopacc;
        w->Form_Load();
        w->btnsashow->click();
        QCOMPARE(w->lblsashopexp->text(), QStringLiteral("5"));

        const auto pid = [] {
            return gShopConnection.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
        };
        const std::pair<const char *, std::function<bool()>> ends[] = {
            {"restarted", [&] { return server.stop() && server.start(); }},
            {"idle session ended", [&] {
                 const qint64 was = pid();
                 gShopConnection.query(
                     QStringLiteral("SELECT set_config('idle_session_timeout', '200', false)"));
                 return kv::test::sessionEnded(was);
             }},
        };
        int spent = 5;
        for (const auto &[how, end] : ends) {
            QVERIFY2(end(), how);
            spend(10);
            spent += 10;
            answers.clear();
            w->btnsashow->click();
            QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
            QVERIFY2(w->lblsashopexp->text() == QString::number(spent), how);
            QVERIFY(w->btnpsaccount->isEnabled());
        }
        w->close();
        gShopConnection.close();
    }
};

QTEST_MAIN(TestOperationSummary)
#include "tst_frmshopacc.moc"
