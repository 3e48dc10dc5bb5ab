// The sale's rules without a window: style number to piece, the lines, unit and total
// discounts, VAT, the cash to give back and the scan log.

#include "support/databases/fixture.h"
#include "support/shops/shopgoods.h"

#include "till/frmsaleproduct_rules.h"
#include "till/salefinish.h"

#include <QTest>

using namespace kv::till;
using kv::Money;
using kv::test::GoodsPiece;

namespace {

// Gives the settings the rest of the tests build on. The percentage is whole, and fields not set
// here keep their defaults. The commission is one of them, so a bill made from these settings
// raises no commission question unless the test sets commissionPercent itself.
TillSettings withVat(int percent)
{
    TillSettings s;
    s.initial = QStringLiteral("S");
    s.vatPercent = Money::whole(percent);
    return s;
}

// The price is text, as the bill's lines take it. Every piece gets the same bill number, so pieces
// that must differ need their own barcode. The default of 1 suits tests with a single piece.
Piece pieceAt(const QString &price, const QString &barcode = QStringLiteral("1"))
{
    Piece p;
    p.billNo = QStringLiteral("C000001");
    p.barcodeNum = barcode;
    p.unitPrice = price;
    return p;
}

// Numbers the barcodes 1, 2, 3 in the order of the prices, so that no two lines carry the same
// piece, and gives no line a discount. What addLine returns is not looked at here, so a list must
// stay within the 23 lines a bill takes.
SaleBill billOf(const TillSettings &settings, std::initializer_list<const char *> prices)
{
    SaleBill bill(settings);
    int n = 0;
    for (const char *price : prices)
        bill.addLine(pieceAt(QLatin1String(price), QString::number(++n)), 0);
    return bill;
}

} // namespace

// Qt Test runs each private slot as a test of its own. The slots share no members: each builds its
// own bill or its own SQLite shop, so their order does not matter. A failed check returns from its
// slot at once, so later rows of the same table are then not tried.
class TestSaleRules : public QObject
{
    Q_OBJECT

private slots:
    // The length decides here: nothing typed and 10 characters each get their own notice, while 11
    // and 15 characters pass. Both notices name txtbarcode. An accepted code is an empty optional,
    // not a notice with empty text.
    void codeChecks()
    {
        struct Row
        {
            const char *code;
            std::optional<kv::ui::Notice> notice; // none = accepted
        };
        const auto notice = [](const char *text, const char *title, kv::ui::Icon icon) {
            return kv::ui::Notice {QLatin1String(text), QLatin1String(title), icon,
                                   QStringLiteral("txtbarcode")};
        };
        // clang-format off
        const Row rows[] = {
            {.code = "",            .notice = notice("Please inset a barcode number.   ", "Insert Barcode", kv::ui::Icon::Information)},
            {.code = "ABCDEFGHIJ",  .notice = notice("Invalid barcode number.   ", "Invalid Barcode", kv::ui::Icon::Critical)},
            {.code = "ABCDEFGHIJK", .notice = std::nullopt},
            {.code = "ABCDEFGHIJKLMNO", .notice = std::nullopt},
        };
        // clang-format on
        for (const Row &r : rows)
            QCOMPARE(checkCode(QLatin1String(r.code)), r.notice);
    }

    // Three pieces 10, 11 and 9 go in text order; a fourth scan finds the stock exhausted.
    void piecesInTextOrderThenNotSufficient()
    {
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
        // Links the group name M to the initial MS. With it the scanned M1234567890 is read as
        // MS1234567890, the style the three pieces are stored under.
        db.exec(QStringLiteral("INSERT INTO ProductGroup (Initial, GroupName) VALUES ('MS', 'M')"));
        for (const char *b : {"10", "11", "9"})
            kv::test::addPiece(
                db, {.barcodeNum = QLatin1String(b), .styleNo = QStringLiteral("MS1234567890")});

        const QDate day(2024, 5, 30);
        // Keys of the pieces already taken. The loop below writes nothing to the database, so this
        // list alone makes the next lookup pass over a piece and go on to the next one.
        QStringList onBill;
        // Compared as text, 9 comes after 10 and 11; compared as numbers it would come first.
        for (const char *expected : {"10", "11", "9"}) {
            // 11 characters: the group initial replaces the first letter.
            const Lookup l = findGoods(db, QStringLiteral("M1234567890"), onBill, day);
            QCOMPARE(int(l.outcome), int(Lookup::Outcome::Found));
            QCOMPARE(l.piece.barcodeNum, QLatin1String(expected));
            QCOMPARE(l.piece.goodsName, QStringLiteral("Shirt"));
            QVERIFY(styleInStock(db, l.piece) == false); // no stock row yet
            QVERIFY(!l.styleInStock);
            onBill << l.piece.key();
        }
        // This time the style is given in full, with 12 characters, and it leads to the same three
        // pieces. All their keys are on the bill by now, so the style is known but has no piece
        // left, which is an outcome of its own and not a refusal.
        const Lookup none = findGoods(db, QStringLiteral("MS1234567890"), onBill, day);
        QCOMPARE(int(none.outcome), int(Lookup::Outcome::NotSufficient));
        QCOMPARE(none.message->text,
                 QStringLiteral("This barcode holder's goods stock is not "
                                "sufficient."));
        // The stock row has to exist before the loop, since the statements there only update it.
        // They name no style because this is the one row the test adds.
        kv::test::addStock(db, QStringLiteral("MS1234567890"), QStringLiteral("1000"), 3);
        // The stock test read with the piece agrees with the one asked on its own.
        const char *const stock[] = {
            "UPDATE ShopStock SET QuantityonHand = 3, StockStatus = '1'", // in stock
            "UPDATE ShopStock SET QuantityonHand = 0",                     // none on hand
            "UPDATE ShopStock SET QuantityonHand = 3, StockStatus = '0'", // line closed
        };
        // The statements build on each other. The second changes only the quantity and leaves the
        // status at 1, so the empty stock decides. The third puts the quantity back to 3, so the
        // closed status decides. In another order a row could fail for both reasons at once.
        for (const char *change : stock) {
            db.exec(QLatin1String(change));
            // Nothing is on the bill here, so a piece is found in all three rounds. Missing stock
            // does not change the outcome; it shows only in styleInStock, and the caller has to
            // look at that as well.
            const Lookup l = findGoods(db, QStringLiteral("MS1234567890"), {}, day);
            QCOMPARE(int(l.outcome), int(Lookup::Outcome::Found));
            QCOMPARE(l.styleInStock, styleInStock(db, l.piece));
            // Compares pointers, not texts. That works because change is a copy of an element of
            // the array, so it equals stock[0] in the first round only.
            QCOMPARE(l.styleInStock, change == stock[0]);
        }
    }

    // Each piece added here is set up for one reason to be turned away: sold, returned to the
    // factory, not yet received, or without a product. Codes such as C000001500 are the bill
    // number C000001 followed by the barcode 500, while the others are style numbers.
    void lookupRefusals()
    {
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
        kv::test::addPiece(db,
                           {.barcodeNum = QStringLiteral("500"),
                            .styleNo = QStringLiteral("ST00000000001"),
                            .status = QStringLiteral("0")});
        // The sold message names the bill it finds here. Without this row there would be no 42 for
        // the last check of this test.
        db.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum) VALUES (42, "
                               "'C000001', '500')"));
        kv::test::addPiece(db,
                           {.barcodeNum = QStringLiteral("501"),
                            .styleNo = QStringLiteral("ST00000000002"),
                            .status = QStringLiteral("3")});
        // Received on 1 June, so a sale on 31 May does not find it and a sale on 1 June does: the
        // day of receipt itself counts.
        kv::test::addPiece(db,
                           {.barcodeNum = QStringLiteral("600"),
                            .styleNo = QStringLiteral("LATE0000001"),
                            .receiveDate = QDate(2024, 6, 1)});
        // No product P99 is added, so the piece exists but its goods cannot be found. The outcome
        // is CloseScreen, the same as for a piece received too late, and not Refused.
        kv::test::addPiece(db,
                           {.barcodeNum = QStringLiteral("700"),
                            .styleNo = QStringLiteral("NOGOODS0001"),
                            .pid = QStringLiteral("P99")});

        struct Row
        {
            const char *code;
            QDate day;
            Lookup::Outcome outcome;
            const char *startOfMessage;
        };
        // clang-format off
        const Row rows[] = {
            {.code = "C000001500",  .day = QDate(2024, 5, 30), .outcome = Lookup::Outcome::Refused, .startOfMessage = "This barcode holder goods is already sold at "},
            {.code = "C000001501",  .day = QDate(2024, 5, 30), .outcome = Lookup::Outcome::Refused, .startOfMessage = "This barcode holder goods is already return to factory at"},
            {.code = "UNKNOWN0001", .day = QDate(2024, 5, 30), .outcome = Lookup::Outcome::Refused, .startOfMessage = "Barcode number not found.This barcode holder product yet may not receive."},
            {.code = "LATE0000001", .day = QDate(2024, 5, 31), .outcome = Lookup::Outcome::CloseScreen, .startOfMessage = "In current goods list selected goods not found"},
            {.code = "LATE0000001", .day = QDate(2024, 6, 1),  .outcome = Lookup::Outcome::Found, .startOfMessage = ""},
            {.code = "NOGOODS0001", .day = QDate(2024, 6, 1),  .outcome = Lookup::Outcome::CloseScreen, .startOfMessage = "In current goods list selected goods not found"},
        };
        // clang-format on
        for (const Row &r : rows) {
            const Lookup l = findGoods(db, QLatin1String(r.code), {}, r.day);
            QCOMPARE(int(l.outcome), int(r.outcome));
            const QString text = l.message ? l.message->text : QString();
            // Every text starts with an empty string, so startsWith alone would accept any message
            // in the row that expects none. The first character of startOfMessage picks the
            // stricter test for that row.
            QVERIFY2(*r.startOfMessage ? text.startsWith(QLatin1String(r.startOfMessage))
                                       : text.isEmpty(),
                     qPrintable(QLatin1String(r.code) + QLatin1Char(' ') + text));
        }
        // The table compares only how a message begins. This checks the other end, where the bill
        // number from SaleDetail is put in.
        QVERIFY(findGoods(db, QStringLiteral("C000001500"), {}, QDate(2024, 5, 30))
                    .message->text.endsWith(QLatin1String(" into Bill : 42")));
    }

    // A percentage is rounded to a whole amount with halves going to the even number: 5% of 130 is
    // 6.5 and gives 6, 5% of 150 is 7.5 and gives 8. A discount equal to the price is allowed, one
    // above it is refused. A lone digit such as 5 counts as no discount yet, while 05 means 5. An
    // empty box or a lone % is no discount either, but 1%0 is refused.
    void unitDiscount()
    {
        struct Row
        {
            const char *typed;
            const char *price;
            qint64 discount;
            bool refused;
        };
        // clang-format off
        const Row rows[] = {
            {.typed = "10%",  .price = "1250", .discount = 125, .refused = false},
            {.typed = "5%",   .price = "130",  .discount = 6,   .refused = false},
            {.typed = "5%",   .price = "150",  .discount = 8,   .refused = false},
            {.typed = "25%",  .price = "1250", .discount = 312, .refused = false},
            {.typed = "25%",  .price = "1150", .discount = 288, .refused = false},
            {.typed = "5",    .price = "1000", .discount = 0,   .refused = false},
            {.typed = "05",   .price = "1000", .discount = 5,   .refused = false},
            {.typed = "%",    .price = "1000", .discount = 0,   .refused = false},
            {.typed = "",     .price = "1000", .discount = 0,   .refused = false},
            {.typed = "100%", .price = "1000", .discount = 1000, .refused = false},
            {.typed = "150%", .price = "1000", .discount = 0,   .refused = true},
            {.typed = "1300", .price = "1250", .discount = 0,   .refused = true},
            {.typed = "1%0",  .price = "1250", .discount = 0,   .refused = true},
        };
        // clang-format on
        for (const Row &r : rows) {
            const UnitDiscount d = unitDiscountFrom(QLatin1String(r.typed), QLatin1String(r.price));
            QCOMPARE(d.refusal.has_value(), r.refused);
            // Checked for refused rows too: a refusal comes with an amount of 0, not with the
            // amount that was too high.
            QCOMPARE(d.amount, r.discount);
        }
        // An amount at the price loses its last digit as it is typed.
        QCOMPARE(trimUnitDiscountText(QStringLiteral("1000"), QStringLiteral("1000")),
                 QStringLiteral("100"));
        // One below the price is left as typed, so the trimming starts exactly at the price.
        QCOMPARE(trimUnitDiscountText(QStringLiteral("999"), QStringLiteral("1000")),
                 QStringLiteral("999"));
        // Keys are judged by the text already in the box: % is accepted after two digits but not
        // after the three of 100. This is separate from unitDiscountFrom, which does read 100% as
        // the full price.
        QVERIFY(!unitDiscountKeyAccepted(QLatin1Char('%'), QStringLiteral("100"), 0));
        QVERIFY(unitDiscountKeyAccepted(QLatin1Char('%'), QStringLiteral("10"), 0));
        QVERIFY(!unitDiscountKeyAccepted(QLatin1Char('1'), QString(), 1));
    }

    void linesUpTo23AndDeleting()
    {
        // No VAT, so the totals below are plain sums of the prices.
        SaleBill bill(withVat(0));
        for (int i = 1; i <= 23; ++i)
            QVERIFY(
                !bill.addLine(pieceAt(QStringLiteral("100"), QString::number(i)), i == 2 ? 10 : 0));
        QCOMPARE(lineNumberText(23), QStringLiteral("23"));
        // addLine returns a notice when it refuses and nothing when it accepts, which is why the
        // loop above checks for no result.
        const auto refused = bill.addLine(pieceAt(QStringLiteral("100"), QStringLiteral("24")), 0);
        QVERIFY(refused);
        QCOMPARE(refused->text, QStringLiteral("You allrady taken the maxium number of product."));
        // The serial number is that of the next line, so it is 24 after 23 lines. The refused
        // piece neither moves it on nor adds to the total.
        QCOMPARE(bill.serialnum(), 24);
        QCOMPARE(bill.totalAmount(), Money::whole(2300));

        // The index counts from 0 and the later lines move up, so barcode 3 is now at index 1. The
        // only discount goes with its line, which brings the total discount back to zero.
        bill.removeLine(1); // line 2 with its discount of 10
        QCOMPARE(bill.lines()[1].piece.barcodeNum, QStringLiteral("3"));
        QCOMPARE(bill.totalAmount(), Money::whole(2200));
        QCOMPARE(bill.totalDiscount(), Money());
        QCOMPARE(bill.lines()[0].subTotal(), QStringLiteral("100.00"));
    }

    // An amount is turned into a percentage of the bill and then applied line by line, so rounding
    // can shift the sum: 100 on 1000 is 10%, which gives 33 on each of 333, 333 and 334, 99 in
    // all, and 901 to pay. Line discounts round halves to even (502.5 to 502, 503.5 to 504). VAT
    // is taken after the discount and rounded up to a whole amount: 15% of 870 is 130.5 and gives
    // 131, 15% of 1001 is 150.15 and gives 151.
    void totalDiscountAndVat()
    {
        struct Row
        {
            const char *name;
            int vat;
            std::initializer_list<const char *> prices;
            const char *answer;
            // One discount for each price, in the same order. The check below uses these positions
            // as line indexes, so the list must not be longer than the prices.
            std::vector<qint64> discounts;
            qint64 vatAmount;
            qint64 payable;
        };
        // clang-format off
        const Row rows[] = {
            {.name = "10% of 500 and 300",  .vat = 15, .prices = {"500", "300"},        .answer = "10%", .discounts = {50, 30},     .vatAmount = 108, .payable = 828},
            {.name = "amount 100 per line", .vat = 0,  .prices = {"333", "333", "334"}, .answer = "100", .discounts = {33, 33, 33}, .vatAmount = 0,   .payable = 901},
            {.name = "halves to even",      .vat = 0,  .prices = {"1005", "1007"},      .answer = "50%", .discounts = {502, 504},   .vatAmount = 0,   .payable = 1006},
            {.name = "870 gives 131",       .vat = 15, .prices = {"1000"},              .answer = "130", .discounts = {130},        .vatAmount = 131, .payable = 1001},
            {.name = "1001 gives 151",      .vat = 15, .prices = {"1001"},              .answer = "",    .discounts = {0},          .vatAmount = 151, .payable = 1152},
            {.name = "1000 gives 150",      .vat = 15, .prices = {"1000"},              .answer = "",    .discounts = {0},          .vatAmount = 150, .payable = 1150},
        };
        // clang-format on
        for (const Row &r : rows) {
            SaleBill bill = billOf(withVat(r.vat), r.prices);
            // The answer is read against the total before any discount, which is what an amount
            // needs to become a percentage.
            const TotalDiscountAnswer a
                = readTotalDiscount(QLatin1String(r.answer), bill.totalAmount());
            // Only this kind carries a percentage to apply; with any other the lines keep the
            // discounts they have.
            if (a.kind == TotalDiscountAnswer::Kind::Percent)
                bill.applyTotalPercent(a.percent);
            for (size_t i = 0; i < r.discounts.size(); ++i)
                QVERIFY2(bill.lines()[i].unitDiscount == r.discounts[i], r.name);
            QVERIFY2(bill.vat() == Money::whole(r.vatAmount), r.name);
            QVERIFY2(bill.amountDue() == Money::whole(r.payable), r.name);
        }

        const Money total = Money::whole(1000);
        // A total discount of 100% is asked again, although a single line may be discounted by its
        // full price. Text that is no number is asked again too, while no answer at all leaves the
        // bill as it was.
        QCOMPARE(int(readTotalDiscount(QStringLiteral("100%"), total).kind),
                 int(TotalDiscountAnswer::Kind::AskAgain));
        QCOMPARE(int(readTotalDiscount(QStringLiteral("x%"), total).kind),
                 int(TotalDiscountAnswer::Kind::AskAgain));
        QCOMPARE(int(readTotalDiscount(std::nullopt, total).kind),
                 int(TotalDiscountAnswer::Kind::Unchanged));
        // More than the bill is refused instead of making line discounts above the prices.
        const TotalDiscountAnswer tooMuch = readTotalDiscount(QStringLiteral("1200"), total);
        QCOMPARE(int(tooMuch.kind), int(TotalDiscountAnswer::Kind::AskAgain));
        QVERIFY(tooMuch.refusal);
    }

    // The cash to give back always follows the final payable, and cash short of it is refused.
    void changeFollowsTheFinalPayable()
    {
        // 1000 with 15% VAT is 1150 to pay, so 2000 received leaves 850 to give back.
        SaleBill bill = billOf(withVat(15), {"1000"});
        bill.received = QStringLiteral("2000");
        QCOMPARE(bill.change(), QStringLiteral("850"));
        bill.applyTotalPercent(Money::whole(13)); // gross 870, VAT 131, payable 1001
        QCOMPARE(bill.change(), QStringLiteral("999"));
        // One short of the 1001 now due. The change is then an empty text, not a negative amount
        // or 0.
        bill.received = QStringLiteral("1000");
        QCOMPARE(bill.change(), QString());
        // Payment type and name are not set in this test, so their defaults have to pass the two
        // earlier checks for the received amount to be reached.
        QCOMPARE(paymentRefusal(bill)->text,
                 QStringLiteral("Received amount may not be less then total amount."));
        QVERIFY(receivedKeyRefusal(QLatin1Char('x')));
        QVERIFY(!receivedKeyRefusal(QLatin1Char('7')));
    }

    // The checks run in the order type, name, received amount, and the first one that fails is
    // told. The first row lacks both a type and an amount and hears about the type; the second
    // lacks a name and an amount and hears about the name. Card and credit need no received
    // amount. Cash may equal the total: 1000 passes and 999 does not.
    void finishChecksInOrder()
    {
        struct Row
        {
            PaymentKind type;
            const char *name;
            const char *received;
            const char *message;
            const char *focus; // the box that gets the focus after the message
        };
        // clang-format off
        const Row rows[] = {
            {.type = PaymentKind::None,   .name = "BDT", .received = "",     .message = "Please select a payment type.", .focus = "pamenttype"},
            {.type = PaymentKind::Card,   .name = "",    .received = "",     .message = "Please select a payment type name.", .focus = "cmbptname"},
            {.type = PaymentKind::Cash,   .name = "BDT", .received = "",     .message = "Please insert received amount.", .focus = "txtgsreceiveamount"},
            {.type = PaymentKind::Cash,   .name = "BDT", .received = "999",  .message = "Received amount may not be less then total amount.", .focus = "txtgsreceiveamount"},
            {.type = PaymentKind::Cash,   .name = "BDT", .received = "1000", .message = "", .focus = ""},
            {.type = PaymentKind::Card,   .name = "VISA", .received = "",    .message = "", .focus = ""},
            {.type = PaymentKind::Credit, .name = "AB0001", .received = "",  .message = "", .focus = ""},
        };
        // clang-format on
        for (const Row &r : rows) {
            SaleBill bill = billOf(withVat(0), {"1000"});
            bill.paymentType = r.type;
            bill.paymentName = QLatin1String(r.name);
            bill.received = QLatin1String(r.received);
            const auto refusal = paymentRefusal(bill);
            // No refusal reads as empty text, which is what the accepted rows expect for both the
            // message and the focus.
            QCOMPARE(refusal ? refusal->text : QString(), QLatin1String(r.message));
            QCOMPARE(refusal ? refusal->focus : QString(), QLatin1String(r.focus));
        }
        TillSettings paid = withVat(0);
        paid.commissionPercent = Money::whole(3);
        const SaleBill bill = billOf(paid, {"1000"});
        // The question comes only when three things hold: a commission percentage is set, no code
        // is given, and the clerk has not confirmed yet. Each of the next three lines changes one
        // of them and the question goes away.
        QVERIFY(needsCommissionQuestion(bill, QString(), false));
        QVERIFY(!needsCommissionQuestion(bill, QString(), true));
        QVERIFY(!needsCommissionQuestion(bill, QStringLiteral("S0001"), false));
        QVERIFY(!needsCommissionQuestion(billOf(withVat(0), {"1000"}), QString(), false));
    }

    // Finish refuses the payment before it asks about the commission, and asks only until
    // the clerk confirmed a sale without commission.
    void finishAsksTheCommissionAfterThePayment()
    {
        using O = FinishCheck::Outcome;
        TillSettings paid = withVat(0);
        paid.commissionPercent = Money::whole(3);
        SaleBill bill = billOf(paid, {"1000"});
        bill.paymentType = PaymentKind::Cash;
        bill.paymentName = QStringLiteral("BDT");
        // The commission question is open here as well, so this shows that the missing cash is
        // told first.
        const FinishCheck unpaid = checkFinish(bill, QString(), false);
        QCOMPARE(unpaid.outcome, O::Refused);
        QCOMPARE(unpaid.message->text, QStringLiteral("Please insert received amount."));
        bill.received = QStringLiteral("1000");
        // Only the received amount has changed since the refusal, so the payment now passes and
        // the commission is next.
        const FinishCheck asked = checkFinish(bill, QString(), false);
        QCOMPARE(asked.outcome, O::AskCommission);
        QVERIFY(asked.message == commissionQuestion());
        // Two ways lead on to Commit: the clerk's confirmation without a code, or a code without
        // confirmation. With Commit there is no message to show.
        QCOMPARE(checkFinish(bill, QString(), true).outcome, O::Commit);
        QCOMPARE(checkFinish(bill, QStringLiteral("S0001"), false).outcome, O::Commit);
        QVERIFY(!checkFinish(bill, QStringLiteral("S0001"), false).message);
    }

    // Two tills with open bills both read "TBA": Clear All on one leaves the other's rows.
    void clearAllTouchesOnlyThisTill()
    {
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        // The same piece, day and bill text go into both scans, so clearing by any of these would
        // hit both rows. The terminal name has to tell them apart.
        const Piece p = pieceAt(QStringLiteral("1000"));
        const QDate day(2024, 5, 30);
        logScan(db,
                QStringLiteral("TBA"),
                p,
                QStringLiteral("ANN"),
                QStringLiteral("TILL1"),
                day,
                QTime(10, 0));
        logScan(db,
                QStringLiteral("TBA"),
                p,
                QStringLiteral("BOB"),
                QStringLiteral("TILL2"),
                day,
                QTime(10, 1));
        clearScans(db, QStringLiteral("TBA"), QStringLiteral("TILL1"));
        // Cleared rows stay in the table with another status. The count covers all terminals, so
        // it would be 2 if the other till's row had been cleared too.
        QCOMPARE(kv::test::countRows(
                     db, QStringLiteral("GoodsScan"), QStringLiteral("Status = 'Clear'")),
                 1);
        QCOMPARE(kv::test::countRows(db,
                                     QStringLiteral("GoodsScan"),
                                     QStringLiteral("Status = 'QUE' AND TerminalName = 'TILL2'")),
                 1);
    }

    // The number is filled with zeros to seven digits, so 123 becomes 0000123. A longer number is
    // not cut: 10000000 keeps all its eight digits and the label grows by one character.
    void billLabels()
    {
        QCOMPARE(billLabel(QStringLiteral("S"), 123), QStringLiteral("S0000123"));
        QCOMPARE(billLabel(QStringLiteral("S"), 10000000), QStringLiteral("S10000000"));
    }
};

QTEST_MAIN(TestSaleRules)
#include "tst_frmsaleproduct_rules.moc"
