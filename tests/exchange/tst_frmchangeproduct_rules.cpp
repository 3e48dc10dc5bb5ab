// The exchange screen's rules without a window: opening an old bill, new goods, taking pieces
// back (both engines), removing lines, the VAT on the difference, the settlement and the
// discount dialogs' side.

#include "support/databases/fixture.h"
#include "support/databases/refusewrites.h"
#include "support/shops/exchange_target.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/shops/soldbills.h"

#include "core/session.h"
#include "core/zunik.h"
#include "exchange/frmchangeproduct_rules.h"

#include "platform/programfolder.h"

#include <QTest>

using namespace kv::exchange;
using kv::Money;
using kv::test::EngineUnderTest;
using Outcome = ExchangeState::AddResult::Outcome;

namespace {

// init() fixes the clock to this day at 10:00, so it is the business day of the tests. The old
// bill is dated two days earlier.
const QDate kDay(2024, 5, 30);
// The number as typed, seven digits without the shop's initial. The state puts the initial in
// front and gets S0000012, while SaleAccount is keyed by the plain number 12.
const QString kOldBill = QStringLiteral("0000012");

// The old bill 12, paid in cash: three pieces sold at 1000, 800 and 500 less 50.
struct OldLine
{
    const char *barcode;
    const char *pid;
    const char *name;
    const char *style;
    int price;
    int discount;
};
// The expected amounts in most tests come from these rows: total 1000 + 800 + 500 = 2300, discount
// 50, gross 2250. The Belt is the one discounted line, which lets tests follow a discount that
// stays with a row after its line has moved.
const OldLine kOldLines[] = {
    {"101", "P01", "Shirt", "OS0000000001", 1000, 0},
    {"102", "P02", "Trouser", "OS0000000002", 800, 0},
    {"103", "P03", "Belt", "OS0000000003", 500, 50},
};

Money whole(std::int64_t n)
{
    return Money::whole(n);
}

// The defaults give an ordinary user, no VAT and discount mode 0, the mode that needs a second
// press to add a line. No commission rate is set, so a test that wants the salesperson shown sets
// one itself.
ExchangeSettings settings(int vat = 0, int discountMode = 0, int userStatus = 0)
{
    ExchangeSettings s;
    s.initial = QStringLiteral("S");
    s.vatPercent = whole(vat);
    s.discountMode = discountMode;
    s.userStatus = userStatus;
    s.company = QStringLiteral("Kelvo ");
    s.mark = QStringLiteral("(R)");
    return s;
}

// Writes the product and stock row of every line first, then the bill with all its pieces in one
// call. The stock rows start with 0 on hand, so a piece taken back shows up as exactly 1.
void addOldBill(kv::db::Database &db, int bill, const OldLine *lines, int count)
{
    std::vector<kv::test::SoldLine> sold;
    for (int i = 0; i < count; ++i) {
        const OldLine &l = lines[i];
        kv::test::addProduct(db, QLatin1String(l.pid), QLatin1String(l.name));
        kv::test::addStock(
            db, QLatin1String(l.style), QString::number(l.price), 0, QLatin1String(l.pid));
        sold.push_back({.piece = {.barcodeNum = QLatin1String(l.barcode),
                                  .styleNo = QLatin1String(l.style),
                                  .unitPrice = QString::number(l.price),
                                  .pid = QLatin1String(l.pid)},
                        .discount = l.discount});
    }
    kv::test::addSoldBill(db, bill, kDay.addDays(-2), sold);
}

// New pieces of a style whose code is "NS" and its price in 10 digits, with a stock row.
// Their barcodes are the price followed by a running number from `first`.
QString addNewGoods(kv::db::Database &db, int price, int pieces = 1, int first = 1)
{
    const QString style = QStringLiteral("NS%1").arg(price, 10, 10, QLatin1Char('0'));
    for (int i = 0; i < pieces; ++i)
        kv::test::addPiece(db,
                           {.billNo = QStringLiteral("C000002"),
                            .barcodeNum = QStringLiteral("%1%2").arg(price).arg(
                                first + i, 2, 10, QLatin1Char('0')),
                            .styleNo = style,
                            .unitPrice = QString::number(price),
                            .pid = QStringLiteral("P09")});
    kv::test::addStock(db, style, QString::number(price), pieces, QStringLiteral("P09"));
    return style;
}

// A shop with the old bill 12, a later bill 19 and the product of new goods.
struct Shop
{
    kv::test::ShopDb shop;
    explicit Shop(EngineUnderTest engine = EngineUnderTest::Sqlite)
        : shop(engine)
    {
        // Leaves the shop empty when the database did not open. Tests therefore check ok() before
        // they touch db(), and print error() when it fails.
        if (!shop.ok())
            return;
        addOldBill(shop.db(), 12, kOldLines, 3);
        shop.db().exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, PaymentType, CardName, "
                                      "Status) VALUES (19, 'Cash', 'BDT', '1')"));
        kv::test::addProduct(shop.db(), QStringLiteral("P09"), QStringLiteral("Panjabi"), "L");
    }
    bool ok() const { return shop.ok(); }
    QString error() const { return shop.error(); }
    kv::db::Database &db() { return shop.db(); }
};

// The screen's two presses: look-up, then the line with the discount typed (and Yes to the
// discount question).
ExchangeState::AddResult
add(ExchangeState &state, const QString &code, const QString &discount = QString())
{
    const ExchangeState::AddResult first = state.pressAdd(code);
    if (first.outcome != Outcome::LookedUp)
        return first;
    // The empty code makes this the second press: it acts on the piece the first press looked up.
    const ExchangeState::AddResult second = state.pressAdd(QString(), discount);
    if (second.outcome != Outcome::AskNoDiscount)
        return second;
    return state.pressAdd(QString(), discount, true); // "Yes": no discount is right
}

// The statuses met in these tests: "0" is a sold piece, "1" one in stock, and "9" one taken back
// by an exchange that is not finished.
QString barcodeStatus(kv::db::Database &db, const QString &barcode)
{
    return db.scalar(QStringLiteral("SELECT Status FROM Barcode WHERE Barcodenum = ?"), {barcode})
        .toString();
}

int onHand(kv::db::Database &db, const char *style)
{
    return db
        .scalar(QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE StyleNo = ?"),
                {QLatin1String(style)})
        .toInt();
}

// Tells whether the sold line is marked as taken back. It searches by barcode alone, which is
// enough because a test sells each barcode once.
bool changeStatus(kv::db::Database &db, const char *barcode)
{
    return db
        .scalar(QStringLiteral("SELECT ChangeStatus FROM SaleDetail WHERE Barcodenum = ?"),
                {QLatin1String(barcode)})
        .toBool();
}

// The barcodes in grid order, so one comparison checks which lines are left and also the row each
// one stands in.
QStringList keys(const ExchangeState &state)
{
    QStringList k;
    for (const ExchangeLine &l : state.lines())
        k << l.barcodeNum();
    return k;
}

// The exchange screen seen by the discount dialogs.
using Target = kv::test::ExchangeTarget;

} // namespace

// Drives ExchangeState the way the window would. A typical test builds a shop, opens the old bill,
// takes a piece back with shopReturn, adds new goods with pressAdd and then reads the amounts.
// That order matters, since new goods are refused until something has been taken back. Grid rows
// passed to the state count from 1, while lines() counts from 0. Tests of writes to the stock run
// on both database engines.
class TestExchangeRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and every data row. 10:00 lies after the
    // morning change of business day, so "today" is kDay. The session is reset because the state
    // also writes to globals such as gExchangeNewTotal, which would carry over from one test to
    // the next.
    void init()
    {
        kv::core::resetSession();
        kv::clock::setFixed(QDateTime(kDay, QTime(10, 0)));
    }
    // Also runs after a failed test, so the fixed time does not reach the next one.
    void cleanup() { kv::clock::reset(); }

    // ---- Opening

    void businessDayAndDate()
    {
        struct Row
        {
            QTime at;
            int status;
            // An invalid date stands for "none chosen".
            QDate chosen;
            QDate expected;
        };
        const QDate today(2024, 5, 30), yesterday(2024, 5, 29), other(2024, 5, 1);
        // clang-format off
        const Row rows[] = {
            {.at = QTime(9, 0),     .status = 0, .chosen = {},    .expected = yesterday},
            {.at = QTime(9, 0, 59), .status = 0, .chosen = {},    .expected = yesterday},
            {.at = QTime(9, 1),     .status = 0, .chosen = {},    .expected = today},
            {.at = QTime(0, 15),    .status = 0, .chosen = {},    .expected = yesterday},
            {.at = QTime(10, 0),    .status = 0, .chosen = other, .expected = today}, // ordinary user
            {.at = QTime(10, 0),    .status = 1, .chosen = other, .expected = other},
            {.at = QTime(10, 0),    .status = 2, .chosen = other, .expected = other},
        };
        // clang-format on
        for (const Row &r : rows)
            QCOMPARE(exchangeDate(r.status, r.chosen, QDateTime(today, r.at)), r.expected);
        QVERIFY(!changeDateEditable(0));
        QVERIFY(changeDateEditable(1));

        // The state keeps to it whatever the window hands over.
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        // An ordinary user's date is ignored twice, when passed to open() and when set afterwards.
        // The rule sits in the state, so it holds even if the window left its date field editable.
        ExchangeState ordinary(shop.db(), settings(0, 0, 0));
        ordinary.open(kOldBill, other);
        QCOMPARE(ordinary.changeDate(), kDay);
        ordinary.setChangeDate(other);
        QCOMPARE(ordinary.bill().changeDate, kDay);
        // The same call with status 1 keeps the chosen date, and it reaches the bill that is
        // handed on for saving.
        ExchangeState admin(shop.db(), settings(0, 0, 1));
        admin.open(kOldBill, other);
        QCOMPARE(admin.bill().changeDate, other);
    }

    void refundLimitAndScreenValues()
    {
        // An ordinary user may refund 30 percent of the amount, so 300 of 1000; statuses 1 and 2
        // may refund 70 percent, so 700.
        QCOMPARE(refundLimitFor(whole(1000), 0), whole(300));
        QCOMPARE(refundLimitFor(whole(1000), 1), whole(700));
        QCOMPARE(refundLimitFor(whole(1000), 2), whole(700));

        QCOMPARE(gridRowColour(1), QColor(240, 240, 255));
        QCOMPARE(gridRowColour(2), QColor(223, 255, 255));

        kv::test::ProgramFolder folder;
        QCOMPARE(photoPath(QStringLiteral("E-01_a")),
                 folder.file(QStringLiteral("Image/E-01_a.jpg")));
        // The name becomes part of a file path, so one holding a slash, a backslash, a dot or a
        // space gives no path at all. Letters, digits, the hyphen and the underscore pass, as
        // E-01_a shows.
        for (const char *bad : {"", "../x", "a/b", "a b", "e.1", "..\\x"})
            QCOMPARE(photoPath(QLatin1String(bad)), QString());
    }

    void opensTheOldBill()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        ExchangeState state(shop.db(), settings(0, 0, 0));
        // A total left by an earlier exchange. open() has to clear it, which the check for zero
        // further down proves.
        gExchangeNewTotal = whole(99);
        state.open(kOldBill, kDay);

        QCOMPARE(state.oldBill(), QStringLiteral("S0000012"));
        QCOMPARE(state.newBill(), QStringLiteral("S0000020")); // one more than bill 19
        QCOMPARE(state.tooltip(), QStringLiteral("Previous Bill :S0000012"));
        // prevRows counts the old lines still on the grid, and serialnum is the next row to fill.
        // With three old lines they are 3 and 4.
        QCOMPARE(state.prevRows(), 3);
        QCOMPARE(state.serialnum(), 4);
        QCOMPARE(gExchangeNewTotal, Money());
        const auto &lines = state.lines();
        QCOMPARE(lines.size(), size_t(3));
        QCOMPARE(lines[0].serial, QStringLiteral("01"));
        QCOMPARE(lines[2].serial, QStringLiteral("03"));
        QCOMPARE(lines[0].goodsName, QStringLiteral("Shirt"));
        // The key is the receiving bill's number followed by the barcode: C000001 and 101.
        QCOMPARE(lines[0].pieceKey, QStringLiteral("C000001101"));
        // 500 less 50
        QCOMPARE(lines[2].unitPrice, QStringLiteral("500"));
        QCOMPARE(lines[2].unitDiscount, QStringLiteral("50"));
        QCOMPARE(lines[2].subTotal, QStringLiteral("450.00"));
        QCOMPARE(lines[2].oldDiscount, QStringLiteral("50"));
        // The old discount is asked for by grid row, not by line. Row 4 lies beyond the old bill,
        // so it has none.
        QCOMPARE(state.oldDiscountAt(3), QStringLiteral("50"));
        QCOMPARE(state.oldDiscountAt(4), QString());

        // The total is before discount and the gross after it: 2300 - 50 = 2250. The refund limit
        // is the ordinary user's 30 percent of the gross, 675.
        QCOMPARE(state.totalAmount(), whole(2300));
        QCOMPARE(state.totalDiscount(), whole(50));
        QCOMPARE(state.grossAmount(), whole(2250));
        QCOMPARE(state.prevTotal(), whole(2300));
        QCOMPARE(state.prevDiscount(), whole(50));
        QCOMPARE(state.refundLimit(), whole(675));
        QVERIFY(state.amountInWords().endsWith(QStringLiteral("Only")));
        QVERIFY(
            state.amountInWords().contains(QStringLiteral("Two Thousand"), Qt::CaseInsensitive));
        // Opening a bill changes no balance: nothing is payable, nothing is to be returned, and
        // the exchange counts as started only after a take-back.
        QVERIFY(!state.payable());
        QCOMPARE(state.returnAmount(), Money());
        QVERIFY(!state.started());
        // The settings carry no commission rate, so the salesperson field stays hidden and its
        // list is not filled.
        QVERIFY(!state.salespersonShown());
        QVERIFY(state.salespeople().isEmpty());

        // A server database takes the number at Finish.
        ExchangeSettings server = settings();
        // Several tills may share a server database, so a number shown at opening could be used by
        // another till before this exchange is finished. The screen shows TBA instead.
        server.serverDatabase = true;
        ExchangeState onServer(shop.db(), server);
        onServer.open(kOldBill, kDay);
        QCOMPARE(onServer.newBill(), QStringLiteral("TBA"));
    }

    // The till's bills hold up to 23 lines: all of them come, also a line whose product row
    // is gone.
    void everyLineLoads()
    {
        kv::test::ShopDb shop(EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        // These own the text that the OldLine rows point into. They are filled completely in the
        // first loop, before any pointer is taken, and live to the end of the test.
        std::vector<QByteArray> barcodes, pids;
        std::vector<OldLine> lines;
        for (int i = 0; i < 23; ++i) {
            barcodes.push_back(QByteArray::number(200 + i));
            pids.push_back("P" + QByteArray::number(200 + i));
        }
        for (size_t i = 0; i < 23; ++i)
            lines.push_back(
                {barcodes[i].constData(), pids[i].constData(), "Shirt", "OS0000000001", 100, 0});
        addOldBill(shop.db(), 45, lines.data(), int(lines.size()));
        shop.db().exec(QStringLiteral("DELETE FROM Product WHERE Pid = 'P222'"));

        ExchangeState state(shop.db(), settings());
        state.open(QStringLiteral("0000045"), kDay);
        QCOMPARE(state.lines().size(), size_t(23));
        QCOMPARE(state.lines().back().serial, QStringLiteral("23"));
        QCOMPARE(state.lines().back().barcodeNum(), QStringLiteral("222"));
        QCOMPARE(state.prevRows(), 23);
        QCOMPARE(state.serialnum(), 24);
        QCOMPARE(state.totalAmount(), whole(2300));
    }

    void salespersonAndOldDiscount()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        // Entered in reverse so that the expected order, E01 before E02, shows that the list is
        // sorted.
        for (const char *code : {"E02", "E01"})
            db.exec(QStringLiteral("INSERT INTO EmployeeAttendance (emp_code, AttendanceDate) "
                                   "VALUES (?, ?)"),
                    {QLatin1String(code), kDay});
        // Present the day before only. E07 must not appear in the list, which takes the attendance
        // of the exchange's day.
        db.exec(QStringLiteral("INSERT INTO EmployeeAttendance (emp_code, AttendanceDate) "
                               "VALUES ('E07', ?)"),
                {kDay.addDays(-1)});
        // SalesCommision, DiscountCard and DiscountReference are keyed by the full number with the
        // initial, S0000012, unlike SaleAccount, which holds 12.
        db.exec(QStringLiteral("INSERT INTO SalesCommision (emp_code, SBillNo) VALUES ('E09', "
                               "'S0000012')"));
        db.exec(QStringLiteral("INSERT INTO DiscountCard (CardNo, SBillno) VALUES ('777', "
                               "'S0000012')"));

        ExchangeSettings withCommission = settings(0, 1);
        // A commission rate is what makes the salesperson field appear.
        withCommission.commissionPercent = whole(2);
        {
            ExchangeState state(db, withCommission);
            state.open(kOldBill, kDay);
            QVERIFY(state.salespersonShown());
            // The old bill's salesperson was absent that day: added at the end and chosen.
            QCOMPARE(
                state.salespeople(),
                QStringList({QStringLiteral("E01"), QStringLiteral("E02"), QStringLiteral("E09")}));
            QCOMPARE(state.salesperson(), QStringLiteral("E09"));
            // The field is shown but locked until the balance becomes payable;
            // balanceTurningPayableOpensThePayment sees it open.
            QVERIFY(!state.salespersonEnabled());
            // Mode 1 without a reference row: the card is recalled.
            QCOMPARE(state.discountCard(), QStringLiteral("777"));
            QCOMPARE(state.discountReference(), QString());
        }
        // With both rows stored the reference wins and the card is left out. Name, contact number
        // and approver are joined with @ into one text.
        db.exec(QStringLiteral("INSERT INTO DiscountReference (Name, contact_no, SBillno, "
                               "ApproveBy) VALUES ('Rana', '0171', 'S0000012', 'GM')"));
        {
            ExchangeState state(db, withCommission);
            state.open(kOldBill, kDay);
            QCOMPARE(state.discountReference(), QStringLiteral("Rana@0171@GM"));
            QCOMPARE(state.discountCard(), QString());
        }
        {
            // Mode 2 recalls nothing.
            ExchangeState state(db, settings(0, 2));
            state.open(kOldBill, kDay);
            QCOMPARE(state.discountReference(), QString());
            QCOMPARE(state.discountCard(), QString());
        }
    }

    // loadPaymentType returns a message only when it fails, so an empty result means the old
    // bill's payment was found. The window may call it again at each activation, and a repeated
    // call must leave the list of names as it was.
    void oldPaymentType()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        ExchangeState state(shop.db(), settings());
        state.open(kOldBill, kDay);
        QVERIFY(!state.loadPaymentType());
        QVERIFY(!state.loadPaymentType()); // again at the next activation: no second "BDT"
        QCOMPARE(state.paymentType(), kv::core::PaymentKind::Cash);
        QCOMPARE(state.paymentNames(), QStringList({QStringLiteral("BDT"), QStringLiteral("USD")}));
        QCOMPARE(state.paymentName(), QStringLiteral("BDT"));
        QVERIFY(!state.calculatorOn()); // a refund never takes cash
        QVERIFY(!state.paymentEnabled());

        // The type is read from the database on each call: the same state that found it twice
        // reports the missing row now.
        shop.db().exec(QStringLiteral("DELETE FROM SaleAccount WHERE SBillNo = 12"));
        const auto message = state.loadPaymentType();
        QVERIFY(message);
        QCOMPARE(message->text,
                 QStringLiteral("In current record pament type not found.This bill number out of "
                                "range or your application\r\n may be in serious problem.Contract "
                                "your software vendor."));
        QCOMPARE(message->icon, kv::ui::Icon::Critical);
    }

    void profileSettings()
    {
        kv::test::ShopDb shop(EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        // fromSession() takes no arguments and reads globals, so the profile, the shop's name
        // parts and the user status have to be set before it is called.
        gAppConfig = kv::test::ShopProfile {.mark = QStringLiteral("(R)"),
                                            .initial = QStringLiteral("K"),
                                            .vatRate = 15,
                                            .commissionRate = 2,
                                            .discountType = 1}
                         .insert(shop.db());
        gShopNameParts = QStringList({QStringLiteral("Kelvo "), QStringLiteral("Main")});
        gUserStatus = 1;
        const ExchangeSettings s = ExchangeSettings::fromSession();
        QCOMPARE(s.initial, QStringLiteral("K"));
        // fromUnits counts hundredths, so 1500 units are the 15 percent stored in the profile.
        QCOMPARE(s.vatRate(), Money::fromUnits(1500));
        QCOMPARE(s.commissionPercent, whole(2));
        QCOMPARE(s.discountMode, 1);
        // The company is the first name part alone, with its trailing space kept; messages put the
        // mark right after it.
        QCOMPARE(s.company + s.mark, QStringLiteral("Kelvo (R)"));
        QCOMPARE(s.userStatus, 1);
        QVERIFY(!s.serverDatabase);
    }

    // ---- New goods

    void addRefusals()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        const QString style = addNewGoods(shop.db(), 1200);
        ExchangeState state(shop.db(), settings());
        state.open(kOldBill, kDay);

        auto r = state.pressAdd(QString());
        QCOMPARE(r.message->text, QStringLiteral("Please inset a barcode number.   "));
        r = state.pressAdd(QStringLiteral("NS12345678"));
        QCOMPARE(r.message->title, QStringLiteral("Invalid Barcode"));
        // The optional holds a value and that value is empty: the code box is to be cleared, which
        // differs from an optional without a value.
        QCOMPARE(r.code, std::optional<QString>(QString()));

        // Nothing taken back yet.
        r = state.pressAdd(style);
        QCOMPARE(r.outcome, Outcome::Refused);
        QCOMPARE(r.message->text,
                 QStringLiteral("You may not add any goods at this time.before add any  goods "
                                "you\r\n have to change at least one goods in terms of Kelvo (R) "
                                "sales police."));
        QCOMPARE(r.message->title, QStringLiteral("Add New Goods"));
        QCOMPARE(r.code, std::optional<QString>(QString()));
        // A refused code leaves no piece waiting, so the next press starts with a look-up again.
        QVERIFY(!state.lookedUp());
    }

    // The look-up picks the first free piece of the style in text order of the barcodes and passes
    // over those already on the grid. With pieces 9 and 10 it gives 10, then 9, and then reports
    // too little stock.
    void lookUpChoosesTheNextFreePiece()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        // Maps group X to the initial XA. This is how the 11-character X1234567890 finds the style
        // XA1234567890.
        db.exec(QStringLiteral("INSERT INTO ProductGroup (Initial, GroupName) VALUES ('XA', 'X')"));
        for (const char *b : {"9", "10"})
            kv::test::addPiece(db,
                               {.billNo = QStringLiteral("C000002"),
                                .barcodeNum = QLatin1String(b),
                                .styleNo = QStringLiteral("XA1234567890"),
                                .pid = QStringLiteral("P09")});
        kv::test::addStock(
            db, QStringLiteral("XA1234567890"), QStringLiteral("1000"), 2, QStringLiteral("P09"));
        ExchangeState state(db, settings());
        state.open(kOldBill, kDay);
        // Needed before any new goods are accepted. It also moves the Trouser and the Belt to rows
        // 1 and 2, so the new lines start at row 3.
        QVERIFY(state.shopReturn(1).done);

        // "10" sorts before "9"; the 11-character code takes the group initial.
        auto r = state.pressAdd(QStringLiteral("X1234567890"));
        QCOMPARE(r.outcome, Outcome::LookedUp);
        QCOMPARE(state.lookedUpPiece()->barcodeNum, QStringLiteral("10"));
        QCOMPARE(state.lookedUpPiece()->goodsName, QStringLiteral("Panjabi"));
        // The caption tells the two presses apart: A&dd while a piece waits for its discount, and
        // Add again once the line is written.
        QCOMPARE(state.addCaption(), QStringLiteral("A&dd"));
        // The look-up also publishes the piece in two globals, bill number and barcode, which
        // together read C000002 and 10.
        QCOMPARE(gItemBillNo + gItemBarcode, QStringLiteral("C00000210"));
        // Row 3 still carries the Belt's old discount of 50, so a blank discount would raise the
        // question. Passing true answers it beforehand.
        r = state.pressAdd(QString(), QString(), true);
        QCOMPARE(r.outcome, Outcome::Appended);
        QCOMPARE(state.addCaption(), QStringLiteral("Add"));

        // The piece on the grid is skipped.
        r = state.pressAdd(QStringLiteral("XA1234567890"));
        QCOMPARE(state.lookedUpPiece()->barcodeNum, QStringLiteral("9"));
        state.pressAdd(QString(), QString(), true);
        QCOMPARE(keys(state), QStringList({"102", "103", "10", "9"}));

        // Both on the grid; then a style with no piece at all.
        state.setDiscountCard(QStringLiteral("777"));
        for (const char *code : {"XA1234567890", "ZZ0000000000"}) {
            r = state.pressAdd(QLatin1String(code));
            QCOMPARE(r.outcome, Outcome::Refused);
            QCOMPARE(r.message->text,
                     QStringLiteral("This barcode holder's goods stock is not sufficient."));
            QVERIFY(r.entryReset);
            QCOMPARE(state.goodsFound(), -1);
            QCOMPARE(state.discountCard(), QString()); // the reset drops a card
        }
    }

    // A piece received after the exchange's date: the message, the entry reset, the screen
    // and the exchange stay.
    void pieceReceivedLaterKeepsTheScreen()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        kv::test::addPiece(shop.db(),
                           {.billNo = QStringLiteral("C000002"),
                            .barcodeNum = QStringLiteral("1"),
                            .styleNo = QStringLiteral("NL0000000001"),
                            .pid = QStringLiteral("P09"),
                            .receiveDate = kDay.addDays(1)});
        ExchangeState state(shop.db(), settings());
        state.open(kOldBill, kDay);
        QVERIFY(state.shopReturn(1).done);
        const auto r = state.pressAdd(QStringLiteral("NL0000000001"));
        QCOMPARE(r.outcome, Outcome::Refused);
        QVERIFY(r.entryReset);
        QVERIFY(r.message->text.startsWith(
            QStringLiteral("In current goods list selected goods not found or system date "
                           "incorrect. \r\nYour application")));
        QVERIFY(!state.lookedUp());
        QVERIFY(state.exchangePending());
        QCOMPARE(state.lines().size(), size_t(2));
    }

    // Each row uses a fresh shop, so the new goods always land in row 3. A percentage is worked
    // out on the price and rounded to a whole number, with halves going to the even one: 10% of
    // 1255 is 125.5 and gives 126, 10% of 1245 is 124.5 and gives 124.
    void unitDiscounts()
    {
        struct Row
        {
            int price;
            const char *typed;
            const char *discount; // "" = refused, stays looked up
            const char *subTotal;
        };
        // clang-format off
        const Row rows[] = {
            {.price = 1255, .typed = "10%", .discount = "126", .subTotal = "1129.00"},
            {.price = 1245, .typed = "10%", .discount = "124", .subTotal = "1121.00"},
            {.price = 1000, .typed = "10%", .discount = "100", .subTotal = "900.00"},
            {.price = 1000, .typed = "5",   .discount = "0",   .subTotal = "1000.00"},
            {.price = 1000, .typed = "50",  .discount = "50",  .subTotal = "950.00"},
            {.price = 1000, .typed = "",    .discount = "0",   .subTotal = "1000.00"},
            {.price = 1000, .typed = "5n",  .discount = "",    .subTotal = ""},
        };
        // clang-format on
        for (const Row &row : rows) {
            Shop shop;
            QVERIFY2(shop.ok(), qPrintable(shop.error()));
            const QString style = addNewGoods(shop.db(), row.price);
            ExchangeState state(shop.db(), settings());
            state.open(kOldBill, kDay);
            QVERIFY(state.shopReturn(1).done);
            const auto r = add(state, style, QLatin1String(row.typed));
            // An entry that is not a number, such as 5n, keeps the piece looked up, so the user
            // can correct the discount without entering the code again.
            if (QByteArray(row.discount).isEmpty()) {
                QCOMPARE(r.outcome, Outcome::Kept);
                QVERIFY(r.message);
                QVERIFY(state.lookedUp());
                continue;
            }
            QCOMPARE(r.outcome, Outcome::Appended);
            // The result hands back the discount as it was understood, an amount even when a
            // percentage was typed, so that the screen can show it.
            QCOMPARE(r.discount, std::optional<QString>(QLatin1String(row.discount)));
            QCOMPARE(state.lines().back().unitDiscount, QLatin1String(row.discount));
            QCOMPARE(state.lines().back().subTotal, QLatin1String(row.subTotal));
        }
    }

    // The new line takes a row whose old line had a discount: "no discount" is asked.
    void noDiscountQuestion()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        const QString style = addNewGoods(shop.db(), 1200);
        ExchangeState state(shop.db(), settings());
        state.open(kOldBill, kDay);
        // The last line goes first, so row 3 becomes empty with its 50 still in place. Taking back
        // row 1 then moves the Trouser up and frees row 2, whose old discount is 0.
        QVERIFY(state.shopReturn(3).done); // row 3 keeps the Belt's 50 in column 8
        QCOMPARE(state.serialnum(), 3);
        QVERIFY(state.shopReturn(1).done);
        QCOMPARE(state.serialnum(), 2);
        // Row 2 had no discount: no question.
        QCOMPARE(add(state, style).outcome, Outcome::Appended);
        QCOMPARE(state.serialnum(), 3);

        // A second piece of the same style, barcode 120002; the first is already on the grid and
        // would not be offered again.
        addNewGoods(shop.db(), 1200, 1, 2);
        state.pressAdd(style);
        auto r = state.pressAdd(QString(), QString());
        QCOMPARE(r.outcome, Outcome::AskNoDiscount);
        QVERIFY(r.message);
        QCOMPARE(r.message->text, QStringLiteral("Are you sure no discount for this goods."));
        QCOMPARE(r.message->title, QStringLiteral("Discount"));
        QCOMPARE(r.message->icon, kv::ui::Icon::Question);
        // The blank entry comes back as 0 even though nothing has been written yet.
        QCOMPARE(r.discount, std::optional<QString>(QStringLiteral("0")));
        QVERIFY(state.lookedUp());
        QCOMPARE(state.lines().size(), size_t(2)); // No: nothing written
        r = state.pressAdd(QString(), QStringLiteral("0"), true); // Yes
        QCOMPARE(r.outcome, Outcome::Appended);
        // The line keeps both values: 50 that the row held on the old bill and 0 that the new
        // piece was given.
        QCOMPARE(state.lines().back().oldDiscount, QStringLiteral("50"));
        QCOMPARE(state.lines().back().unitDiscount, QStringLiteral("0"));
    }

    void stockRowAndLineCap()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        // There are more pieces than the grid can take, so the refusal at the end comes from the
        // line limit and not from a lack of pieces.
        const QString style = addNewGoods(db, 100, 25);
        db.exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = 0 WHERE StyleNo = ?"),
                {style});
        ExchangeState state(db, settings());
        state.open(kOldBill, kDay);
        QVERIFY(state.shopReturn(1).done);

        // No stock row in stock at the second press: the entry stays looked up.
        QCOMPARE(state.pressAdd(style).outcome, Outcome::LookedUp);
        auto r = state.pressAdd(QString());
        QCOMPARE(r.outcome, Outcome::Kept);
        QCOMPARE(r.message->text,
                 QStringLiteral("This barcode holder's goods style number not found into shop "
                                "stock."));
        QVERIFY(state.lookedUp());
        // 20 on hand lets 21 new lines through below, so the check asks whether the style is in
        // stock and does not count the lines on the grid against it.
        db.exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = 20 WHERE StyleNo = ?"),
                {style});
        // The piece is still looked up, so the same press can be repeated without typing the code
        // again.
        QCOMPARE(state.pressAdd(QString(), QString(), true).outcome, Outcome::Appended);

        // New lines fill the grid up to the 23 lines a bill holds; the 24th is refused.
        while (state.serialnum() < ExchangeState::NewGoodsCap)
            QCOMPARE(add(state, style).outcome, Outcome::Appended);
        QCOMPARE(state.lines().size(), size_t(23));
        r = add(state, style);
        // The limit is checked at the second press. The look-up of the 24th piece succeeds and the
        // piece stays waiting.
        QCOMPARE(r.outcome, Outcome::Kept);
        QCOMPARE(r.message->text, QStringLiteral("You allrady taken the maxium number of goods."));
        QCOMPARE(state.lines().size(), size_t(23));
    }

    // Discount modes 1 and 2: the look-up appends the piece at once, without a discount.
    void otherDiscountModesAppendAtOnce()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        const QString style = addNewGoods(shop.db(), 1200);
        ExchangeState state(shop.db(), settings(0, 2));
        state.open(kOldBill, kDay);
        QVERIFY(state.shopReturn(3).done); // column 8 of row 3 holds 50: still no question
        const auto r = state.pressAdd(style);
        QCOMPARE(r.outcome, Outcome::Appended);
        QCOMPARE(state.lines().back().unitDiscount, QStringLiteral("0"));
    }

    // ---- VAT on the difference and the balance

    void vatAndBalance()
    {
        struct Row
        {
            const char *name;
            int vat;
            std::vector<int> added;
            int removedNewPrice; // 0: none
            bool payable;
            int balance;
            int totalVat;
            VatShade shade;
        };
        // Line 1 (1000) is taken back first.
        // clang-format off
        const Row rows[] = {
            {"back 1000",            15, {},          0,   false, 1150, 0,   VatShade::Unchanged},
            {"add 1200",             15, {1200},      0,   true,  230,  30,  VatShade::Addition},
            {"add 800",              15, {800},       0,   false, 230,  -30, VatShade::Reduction},
            {"difference -45.3",     15, {698},       0,   false, 347,  -45, VatShade::Reduction},
            {"difference 14.2",      10, {1142},      0,   true,  157,  15,  VatShade::Addition},
            {"1200, 500, remove 500", 15, {1200, 500}, 500, true,  230,  30,  VatShade::Addition},
            {"no VAT",               0,  {1200},      0,   true,  200,  0,   VatShade::Unchanged},
        };
        // clang-format on
        for (const Row &row : rows) {
            Shop shop;
            QVERIFY2(shop.ok(), qPrintable(shop.error()));
            ExchangeState state(shop.db(), settings(row.vat));
            state.open(kOldBill, kDay);
            QVERIFY(state.shopReturn(1).done);
            // The amount taken back is kept without VAT, so it is 1000 at every rate in the table.
            QCOMPARE(state.changeAmount(), whole(1000));
            for (int price : row.added)
                QCOMPARE(add(state, addNewGoods(shop.db(), price)).outcome, Outcome::Appended);
            if (row.removedNewPrice) {
                const auto &lines = state.lines();
                // Starts behind the old lines, because the old Belt also costs 500 and would be
                // found first. The index counts from 0 and the row from 1, hence the + 1 in the
                // call below.
                const auto it = std::find_if(
                    lines.begin() + state.prevRows(), lines.end(), [&](const ExchangeLine &l) {
                        return l.unitPrice == QString::number(row.removedNewPrice);
                    });
                QVERIFY(state.removeNewLine(int(it - lines.begin()) + 1).done);
            }
            const QByteArray what(row.name);
            QVERIFY2(state.payable() == row.payable, what);
            QVERIFY2(state.returnAmount() == whole(row.balance),
                     what + " balance " + state.returnAmount().toPlainString().toUtf8());
            QVERIFY2(state.totalVat() == whole(row.totalVat),
                     what + " vat " + state.totalVat().toPlainString().toUtf8());
            QVERIFY2(state.vatShade() == row.shade, what);
            QCOMPARE(state.balanceCaption(),
                     row.payable ? QStringLiteral("Amount Payable")
                                 : QStringLiteral("Return Amount"));
            // The amount payable is 0 during a refund; returnAmount holds the balance without a
            // sign in both directions.
            QCOMPARE(state.amountPayable(), row.payable ? state.returnAmount() : Money());
        }
    }

    void balanceTurningPayableOpensThePayment()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        ExchangeState state(shop.db(), settings());
        state.open(kOldBill, kDay);
        QVERIFY(state.shopReturn(2).done); // 800
        const auto r = add(state, addNewGoods(shop.db(), 1000));
        // The result reports the change from refund to payable, so the window can open the payment
        // fields at that moment. Here 1000 new less 800 back leaves 200 to pay.
        QVERIFY(r.balanceTurnedPayable);
        QVERIFY(state.payable());
        QCOMPARE(state.returnAmount(), whole(200));
        QVERIFY(state.paymentEnabled());
        QVERIFY(state.salespersonEnabled());
        QCOMPARE(state.paymentType(), kv::core::PaymentKind::Cash); // the old bill's
        QVERIFY(state.calculatorOn());
        // Gross 1000 + 500 - 50 + 1000 less the 800 back, in words.
        QCOMPARE(state.grossAmount(), whole(2450));
        // The words do not spell the gross but the gross less the goods taken back: 2450 - 800 =
        // 1650.
        QCOMPARE(state.amountInWords(), zunik_AmountInWords(QStringLiteral("1650")) + "Only");
    }

    // ---- Taking back (both engines) and removing

    void takeBack_data() { kv::test::engineRowsOnly(); }
    // A take-back writes three things: the sold line is marked, the piece gets status "9", and the
    // stock row gains one on hand and loses one sold. On the screen the later lines move up one
    // row.
    void takeBack()
    {
        KV_OPEN_SHOP_AS(Shop, shop);
        auto &db = shop.db();
        ExchangeState state(db, settings());
        state.open(kOldBill, kDay);

        const auto r = state.shopReturn(2); // the 800 trouser
        QVERIFY(r.done);
        QVERIFY(!r.message);
        QVERIFY(changeStatus(db, "102"));
        QVERIFY(!changeStatus(db, "101"));
        QCOMPARE(barcodeStatus(db, QStringLiteral("102")), QStringLiteral("9"));
        QCOMPARE(onHand(db, "OS0000000002"), 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT SoldQuantity FROM ShopStock WHERE StyleNo = "
                                          "'OS0000000002'"))
                     .toInt(),
                 -1);

        // Rows 1 and 2 hold lines 1 and 3; row 3 keeps the Belt's 50 in column 8.
        QCOMPARE(keys(state), QStringList({"101", "103"}));
        QCOMPARE(state.lines()[1].serial, QStringLiteral("02"));
        // The Belt now stands in row 2 with its own unit discount of 50, but the old discount
        // shown there is the Trouser's 0, because that column does not move with the lines.
        QCOMPARE(state.lines()[1].oldDiscount, QStringLiteral("0")); // the row keeps line 2's
        QCOMPARE(state.oldDiscountAt(3), QStringLiteral("50"));
        QCOMPARE(state.prevRows(), 2);
        QCOMPARE(state.serialnum(), 3);
        QCOMPARE(state.returnNet(), whole(800));
        QCOMPARE(state.changeAmount(), whole(800));
        QCOMPARE(state.returnAmount(), whole(800));
        QVERIFY(!state.payable());
        QCOMPARE(state.totalAmount(), whole(1500));
        QCOMPARE(state.grossAmount(), whole(1450));
        QVERIFY(state.started());
        QVERIFY(state.exchangePending());
        QVERIFY(state.bill().started);

        // The Belt (500 less 50) next: its unit discount counts as a whole number.
        QVERIFY(state.shopReturn(2).done);
        QCOMPARE(state.unitdiscount(), 50);
        QCOMPARE(state.returnAmount(), whole(1250));
        QCOMPARE(state.totalDiscount(), Money());
        QCOMPARE(state.rowMenu(1).shopReturnEnabled, true);
        // Row 2 is now empty, so its menu offers neither a return nor a deletion.
        QCOMPARE(state.rowMenu(2).shopReturnEnabled || state.rowMenu(2).deleteEnabled, false);
    }

    void takeBackWithVat()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        ExchangeState state(shop.db(), settings(15));
        state.open(kOldBill, kDay);
        QVERIFY(state.shopReturn(2).done);
        // 800 plus 15 percent VAT is 920. The amount taken back stays at 800, because later new
        // goods are set against it before VAT is worked out.
        QCOMPARE(state.returnAmount(), whole(920));
        QCOMPARE(state.changeAmount(), whole(800));
    }

    // A piece left at "9" by an exchange that never finished comes back without a second
    // stock increase; a style missing from the stock (or a price that is not a number) only
    // warns; a piece that is not sold is refused and nothing is written.
    void takeBackEdges_data() { kv::test::engineRowsOnly(); }
    void takeBackEdges()
    {
        KV_OPEN_SHOP_AS(Shop, shop);
        auto &db = shop.db();
        // One edge for each piece: the Shirt is already at "9", the Trouser's style has no stock
        // row, and the Belt's piece has a price that is not a number.
        db.exec(QStringLiteral("UPDATE Barcode SET Status = '9' WHERE Barcodenum = '101'"));
        db.exec(QStringLiteral("DELETE FROM ShopStock WHERE StyleNo = 'OS0000000002'"));
        db.exec(QStringLiteral("UPDATE Barcode SET Unitprice = 'abc' WHERE Barcodenum = '103'"));
        ExchangeState state(db, settings());
        state.open(kOldBill, kDay);

        QVERIFY(state.shopReturn(1).done);
        // Status "9" means the earlier exchange already counted the piece back, so the stock must
        // not rise a second time.
        QCOMPARE(onHand(db, "OS0000000001"), 0);
        QCOMPARE(barcodeStatus(db, QStringLiteral("101")), QStringLiteral("9"));

        // The lines move up after each take-back, so the next one is in row 1 both times.
        for (int i = 0; i < 2; ++i) { // the trouser (no stock row), then the belt (price "abc")
            const auto r = state.shopReturn(1);
            // The customer still gets the money when the stock cannot be corrected: the take-back
            // is done and the message is only a warning.
            QVERIFY(r.done);
            QCOMPARE(r.message->text, QStringLiteral("Style number not into the shop stock."));
            QCOMPARE(r.message->title, QStringLiteral("Style Not Found"));
        }
        QCOMPARE(barcodeStatus(db, QStringLiteral("102")), QStringLiteral("9"));
        QCOMPARE(barcodeStatus(db, QStringLiteral("103")), QStringLiteral("9"));
        QCOMPARE(onHand(db, "OS0000000003"), 0);
        QVERIFY(state.lines().empty());
        QCOMPARE(state.totalAmount(), Money());
        // The full 1000 + 800 + 450. The Belt's unreadable piece price does not affect the refund.
        QCOMPARE(state.returnAmount(), whole(2250));
    }

    // A till stopped in the middle of an exchange left the Shirt held at "9", its line marked
    // and its stock line counting it back. The bill opened again, the Shirt taken back again
    // (no second count) and the screen left with Yes: the Shirt is sold again and its stock
    // line reads as before that exchange, 0 on hand and as many sold.
    void leavingAfterATillStopped_data() { kv::test::engineRowsOnly(); }
    void leavingAfterATillStopped()
    {
        KV_OPEN_SHOP_AS(Shop, shop);
        auto &db = shop.db();
        const auto line = [&] {
            return db.query(QStringLiteral("SELECT QuantityonHand, SoldQuantity FROM ShopStock "
                                           "WHERE StyleNo = 'OS0000000001'"));
        };
        // Read before the stopped exchange is imitated, as the figure that leaving the screen has
        // to restore.
        const int sold = line().field(1).toInt();
        // What the stopped till's take-back wrote.
        db.exec(QStringLiteral("UPDATE Barcode SET Status = '9' WHERE Barcodenum = '101'"));
        db.exec(QStringLiteral("UPDATE SaleDetail SET ChangeStatus = ? WHERE Barcodenum = '101'"),
                {true});
        db.exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = QuantityonHand + 1, "
                               "SoldQuantity = SoldQuantity - 1 WHERE StyleNo = 'OS0000000001'"));

        ExchangeState state(db, settings());
        state.open(kOldBill, kDay);
        // The Shirt's row, wherever the marked line stands in the bill's stored order.
        int row = 1;
        while (row <= state.lineCount() && state.lines()[size_t(row - 1)].barcodeNum() != "101")
            ++row;
        QVERIFY(state.shopReturn(row).done);
        // Still 1: the stopped till already counted this piece.
        QCOMPARE(onHand(db, "OS0000000001"), 1);
        // Leaving undoes the take-back completely: the piece is sold again, its line is unmarked
        // and its stock count is taken off. This includes a count that the stopped till made,
        // because otherwise the stock would keep one piece too many.
        state.abandon();
        QCOMPARE(barcodeStatus(db, QStringLiteral("101")), QStringLiteral("0"));
        QVERIFY(!changeStatus(db, "101"));
        QCOMPARE(line().field(0).toInt(), 0);
        QCOMPARE(line().field(1).toInt(), sold);
    }

    void takeBackRefusedOrFailingWritesNothing_data() { kv::test::engineRowsOnly(); }
    void takeBackRefusedOrFailingWritesNothing()
    {
        KV_OPEN_SHOP_AS(Shop, shop);
        auto &db = shop.db();
        ExchangeState state(db, settings());
        state.open(kOldBill, kDay);

        // Back in stock meanwhile: refused.
        db.exec(QStringLiteral("UPDATE Barcode SET Status = '1' WHERE Barcodenum = '101'"));
        const auto r = state.shopReturn(1);
        QVERIFY(!r.done);
        QCOMPARE(r.message->text,
                 QStringLiteral("Barcode number not found or this barcode holder product not "
                                "sold."));
        QCOMPARE(state.lines().size(), size_t(3));
        QVERIFY(!state.exchangePending());

        // The last of the three writes fails: the stock and the piece are as they were.
        kv::test::refuseWrites(db, QStringLiteral("SaleDetail"));
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, state.shopReturn(2));
        QCOMPARE(barcodeStatus(db, QStringLiteral("102")), QStringLiteral("0"));
        QCOMPARE(onHand(db, "OS0000000002"), 0);
        QVERIFY(!changeStatus(db, "102"));
        // The screen's own state is unchanged too. If the line were removed or the refund added
        // before the writes had succeeded, the screen and the database would disagree.
        QCOMPARE(state.lines().size(), size_t(3));
        QCOMPARE(state.changeAmount(), Money());
        QVERIFY(!state.exchangePending());
    }

    void removingNewLines()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        ExchangeState state(shop.db(), settings());
        state.open(kOldBill, kDay);
        QVERIFY(state.shopReturn(1).done); // refund 1000
        // The barcodes are 60001 and 70001. These goods fill rows 3 and 4, after the two old lines
        // that remain.
        const QString a = addNewGoods(shop.db(), 600), b = addNewGoods(shop.db(), 700);
        add(state, a);
        add(state, b, QStringLiteral("50")); // payable 600 + 650 - 1000 = 250
        QCOMPARE(state.returnAmount(), whole(250));
        QVERIFY(state.payable());
        // Sum of the new lines after discount: 600 + 650.
        QCOMPARE(gExchangeNewTotal, whole(1250));
        // The row menu divides the two kinds of lines: an old line can be taken back, a new one
        // can be deleted, and the empty row 5 allows neither.
        QCOMPARE(state.rowMenu(3).deleteEnabled, true);
        QCOMPARE(state.rowMenu(3).shopReturnEnabled, false);
        QCOMPARE(state.rowMenu(5).deleteEnabled || state.rowMenu(5).shopReturnEnabled, false);
        QVERIFY(!state.shopReturn(3).done); // a new line is only deleted

        // Remove the 600 line: the 700 line moves up, the balance drops below 0: a refund.
        QVERIFY(state.setReceived(QStringLiteral("300")));
        const auto r = state.removeNewLine(3);
        QVERIFY(r.done);
        QVERIFY(r.balanceTurnedRefund);
        QCOMPARE(keys(state), QStringList({"102", "103", "70001"}));
        QCOMPARE(state.lines()[2].serial, QStringLiteral("03"));
        QCOMPARE(state.lines()[2].unitPrice, QStringLiteral("700"));
        QVERIFY(!state.payable());
        // 1000 taken back less the remaining 650 leaves 350 to return. The total discount of 100
        // is the Belt's 50 plus the 50 on the new line.
        QCOMPARE(state.returnAmount(), whole(350));
        QCOMPARE(state.totalDiscount(), whole(100));
        QCOMPARE(state.totalAmount(), whole(2000));
        QCOMPARE(gExchangeNewTotal, whole(650));
        QVERIFY(!state.paymentEnabled());
        QVERIFY(!state.calculatorOn());
        // A refund takes no money in, so the received amount is dropped, the payment fields are
        // locked and the payment type goes back to the old bill's.
        QCOMPARE(state.received(), QString());
        QCOMPARE(state.paymentType(), kv::core::PaymentKind::Cash);

        // The last line: only its row empties.
        QVERIFY(state.removeNewLine(3).done);
        QCOMPARE(state.serialnum(), 3);
        QCOMPARE(state.returnAmount(), whole(1000));
        QCOMPARE(gExchangeNewTotal, Money());
    }

    // A removal equal to the amount payable leaves a refund of 0, paid back the old bill's
    // way; a take-back above the amount payable turns it into a refund.
    void removalEqualToPayable()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        ExchangeState state(shop.db(), settings());
        state.open(kOldBill, kDay);
        QVERIFY(state.shopReturn(2).done); // refund 800
        add(state, addNewGoods(shop.db(), 800)); // refund 0
        // A balance of exactly 0 counts as a refund, not as payable. The payment fields open only
        // above 0.
        QVERIFY(!state.payable());
        QCOMPARE(state.returnAmount(), Money());
        const QString twoHundred = addNewGoods(shop.db(), 200, 2);
        add(state, twoHundred); // payable 200
        QVERIFY(state.payable());
        // A type that differs from the old bill's, so the check after the removal can see it being
        // put back to cash.
        state.choosePaymentType(kv::core::PaymentKind::Card);
        QVERIFY(state.paymentEnabled());

        // serialnum is the next free row, so the last filled one is serialnum - 1.
        const auto r = state.removeNewLine(state.serialnum() - 1);
        QVERIFY(r.balanceTurnedRefund);
        QVERIFY(!state.payable());
        QCOMPARE(state.returnAmount(), Money());
        QCOMPARE(state.paymentType(), kv::core::PaymentKind::Cash);
        QCOMPARE(state.paymentName(), QStringLiteral("BDT"));
        QVERIFY(!state.paymentEnabled());
        QCOMPARE(state.bill().balance, Money());
        QVERIFY(!state.bill().payable);

        add(state, twoHundred); // payable 200
        // Row 2 is the Belt since the Trouser left. 200 payable less 450 leaves 250 to return, and
        // the goods taken back add up to 800 + 450 = 1250.
        QVERIFY(state.shopReturn(2).done); // the Belt, 450
        QVERIFY(!state.payable());
        QCOMPARE(state.returnAmount(), whole(250));
        QCOMPARE(state.changeAmount(), whole(1250));
    }

    // ---- Settlement

    void settlement()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        // Entered out of order and with one bank of another type: the card list must come back as
        // Amex, Visa and must leave out the deposit bank.
        db.exec(QStringLiteral("INSERT INTO Bank (BankID, BankType, ServiceType) VALUES "
                               "('2', 'Card Holder', 'Visa'), ('1', 'Card Holder', 'Amex'), "
                               "('3', 'Deposit', 'Sonali')"));
        db.exec(QStringLiteral("INSERT INTO CreditorsInfo (emp_code, emp_name) VALUES ('D00001', "
                               "'Karim')"));
        ExchangeState state(db, settings(15));
        state.open(kOldBill, kDay);
        QVERIFY(state.shopReturn(1).done); // refund 1150
        state.choosePaymentType(kv::core::PaymentKind::Cash);
        // The calculator works out change for cash received, so it needs both cash and a payable
        // balance. It comes on further down, when both hold.
        QVERIFY(!state.calculatorOn()); // cash on a refund: off
        add(state, addNewGoods(db, 1200)); // payable 230, VAT 30
        QCOMPARE(state.amountDue(), whole(230));

        state.choosePaymentType(kv::core::PaymentKind::Card);
        QCOMPARE(state.paymentNames(), QStringList({"Amex", "Visa"}));
        QCOMPARE(state.paymentNameCaption(), QStringLiteral(" Name "));
        QVERIFY(!state.calculatorOn());

        state.choosePaymentType(kv::core::PaymentKind::Credit);
        QVERIFY(state.asksDebtor());
        // An unknown code is refused. A known one is accepted in lower case and kept in the
        // spelling of the table.
        QVERIFY(!state.setDebtor(QStringLiteral("D00002")));
        QVERIFY(state.setDebtor(QStringLiteral("d00001")));
        QCOMPARE(state.paymentName(), QStringLiteral("D00001"));

        state.choosePaymentType(kv::core::PaymentKind::Cash);
        QCOMPARE(state.paymentNameCaption(), QStringLiteral("Currency"));
        QVERIFY(state.calculatorOn());
        state.setPaymentName(QStringLiteral("BDT"));
        // The change appears once the received amount covers the 230 due: 229 is too little and
        // leaves it blank, 230 gives 0 and 500 gives 270.
        struct Row
        {
            const char *received;
            bool enough;
            const char *change;
        };
        // clang-format off
        const Row rows[] = {
            {.received = "229", .enough = false, .change = ""},
            {.received = "230", .enough = true,  .change = "0"},
            {.received = "500", .enough = true,  .change = "270"},
            {.received = "",    .enough = false, .change = ""},
        };
        // clang-format on
        for (const Row &r : rows) {
            QCOMPARE(state.setReceived(QLatin1String(r.received)), r.enough);
            QCOMPARE(state.change(), QLatin1String(r.change));
        }
        state.setReceived(QStringLiteral("300"));
        // The bill gathers what the screen holds at this moment: 300 received less 230 due is 70
        // change, and its lines are the two kept old ones and the new one.
        const ExchangeBill bill = state.bill();
        QCOMPARE(bill.paymentType, kv::core::PaymentKind::Cash);
        QCOMPARE(bill.received, QStringLiteral("300"));
        QCOMPARE(bill.change, QStringLiteral("70"));
        QCOMPARE(bill.totalVat, whole(30));
        QCOMPARE(bill.newBill, QStringLiteral("S0000020"));
        QCOMPARE(bill.changeDate, kDay);
        QCOMPARE(bill.lines.size(), size_t(3));
    }

    // Keys are judged one at a time with the text already typed, so the same key can pass or fail:
    // % is taken after 15 and refused after 150. In modes 1 and 2 the keys tried are refused,
    // since discounts are not typed per line there. A passed key does not make the text valid:
    // pressAdd still refuses 5n.
    void keyRules()
    {
        struct Row
        {
            char key;
            const char *text;
            int mode;
            bool accepted;
        };
        // clang-format off
        const Row rows[] = {
            {'5', "",    0, true},  {'n', "1", 0, true},  {'\b', "1", 0, true},
            {'%', "15",  0, true},  {'%', "150", 0, false}, {'%', "1500", 0, true},
            {'a', "",    0, false}, {'N', "",  0, false}, {'5', "",  1, false}, {'%', "15", 2, false},
        };
        // clang-format on
        for (const Row &r : rows)
            QVERIFY2(discountKeyAccepted(QLatin1Char(r.key), QLatin1String(r.text), r.mode)
                         == r.accepted,
                     QByteArray(1, r.key) + " after " + r.text);
        QCOMPARE(codeKey(QLatin1Char('C')), CodeKey::ToPaymentOrFinish);
        QCOMPARE(codeKey(QLatin1Char('n')), CodeKey::OpenBarcodeEntry);
        QCOMPARE(codeKey(QLatin1Char('X')), CodeKey::Pass);
        QVERIFY(isRecalculateKey(QLatin1Char('c')));
        QVERIFY(!isRecalculateKey(QLatin1Char('1')));
    }

    // ---- The discount dialogs' side

    void discountDialogRewritesTheScreen()
    {
        Shop shop;
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        ExchangeState state(shop.db(), settings(0, 1));
        state.open(kOldBill, kDay);
        // The dialog is offered only while money is payable. Before any exchange, and again when
        // the balance has turned into a refund, there is none.
        QCOMPARE(state.totalDiscountDialog(), ExchangeState::DiscountDialog::None); // refund
        QVERIFY(state.shopReturn(1).done);
        add(state, addNewGoods(shop.db(), 2000)); // payable 1000
        QCOMPARE(state.totalDiscountDialog(), ExchangeState::DiscountDialog::Reference);
        QVERIFY(state.setReceived(QStringLiteral("1000")));

        // Gives the dialogs' shared code a view of this state, so the discount is written to the
        // exchange's lines and its totals follow.
        Target target(state);
        kv::till::applyDiscountPercent(target, whole(10), {});
        // The new goods only: 2000 -> 200; the kept 800 and 500 keep 0 and 50.
        QCOMPARE(state.lines()[0].unitDiscount, QStringLiteral("0"));
        QCOMPARE(state.lines()[1].unitDiscount, QStringLiteral("50"));
        QCOMPARE(state.lines()[2].subTotal, QStringLiteral("1800.00"));
        // The new line's 200 and the Belt's 50. The gross is 800 + 450 + 1800 = 3050.
        QCOMPARE(state.totalDiscount(), whole(250));
        QCOMPARE(state.grossAmount(), whole(3050));
        QCOMPARE(gExchangeNewTotal, whole(1800));
        QVERIFY(state.payable());
        QCOMPARE(state.returnAmount(), whole(800)); // 2000 - 200 - 1000
        // The 1000 received is kept while the balance stays payable, and the change is worked out
        // again: 1000 - 800 = 200.
        QCOMPARE(state.change(), QStringLiteral("200"));

        // A discount that turns the balance into a refund switches the calculator off.
        kv::till::applyDiscountPercent(target, whole(60), {});
        QVERIFY(!state.payable());
        QCOMPARE(state.returnAmount(), whole(200));
        QVERIFY(!state.calculatorOn());
        QCOMPARE(state.received(), QString());
        QCOMPARE(state.totalDiscountDialog(), ExchangeState::DiscountDialog::None);
    }
};

// Supplies main() and runs the private slots of the class. The moc include after it is needed
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestExchangeRules)
#include "tst_frmchangeproduct_rules.moc"
