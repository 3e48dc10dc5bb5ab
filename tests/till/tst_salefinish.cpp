// Finish of a sale on both engines: the rows a sale writes, the card chain, credit,
// commission and discount records, all-or-nothing, bill numbers, two tills at once and the
// head-office mirror.

#include "support/databases/fixture.h"
#include "support/databases/refusewrites.h"
#include "support/databases/statementlog.h"
#include "support/shops/newshop.h"
#include "support/shops/shopgoods.h"
#include "support/standins/headoffice_standin.h"
#include "support/standins/headofficesent.h"

#include "cashbook/frmshopacc_rules.h"
#include "core/businessday.h"
#include "core/daybook.h"
#include "core/headoffice.h"
#include "core/session.h"
#include "till/frmsaleproduct_rules.h"
#include "till/salefinish.h"

#include <QTest>

#include <atomic>
#include <barrier>
#include <functional>
#include <thread>

using namespace kv::till;
using kv::Money;
using kv::test::EngineUnderTest;

namespace {

const QDate kSaleDay(2024, 5, 30);
const QString kStyleA = QStringLiteral("ST0000000001"); // 1000 each
const QString kStyleB = QStringLiteral("ST0000000002"); // 250 each

TillSettings settings(int vat, int commission = 0)
{
    TillSettings s;
    s.shopNo = QStringLiteral("042");
    s.initial = QStringLiteral("S");
    s.vatPercent = Money::whole(vat);
    s.commissionPercent = Money::whole(commission);
    return s;
}

// Pieces 1..n of style A and of style B, their stock rows, a product and yesterday's day book.
void seed(kv::db::Database &db, int piecesPerStyle = 4)
{
    kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
    for (int i = 1; i <= piecesPerStyle; ++i) {
        kv::test::addPiece(db,
                           {.barcodeNum = QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')),
                            .styleNo = kStyleA});
        kv::test::addPiece(db,
                           {.barcodeNum = QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')),
                            .styleNo = kStyleB,
                            .unitPrice = QStringLiteral("250")});
    }
    kv::test::addStock(db, kStyleA, QStringLiteral("1000"), piecesPerStyle);
    kv::test::addStock(db, kStyleB, QStringLiteral("250"), piecesPerStyle);
    db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                           "VatAmount, Spare) VALUES (0, 0, ?, 0, 0)"),
            {kSaleDay.addDays(-1)});
}

// Scans styles the way the screen does: look-up, stock test, line, scan log.
SaleBill scan(kv::db::Database &db,
              const TillSettings &s,
              const QStringList &styles,
              const QString &terminal = QStringLiteral("TILL1"),
              const QString &label = QStringLiteral("TBA"))
{
    SaleBill bill(s);
    for (const QString &style : styles) {
        const Lookup l = findGoods(db, style, bill.keys(), kSaleDay);
        if (l.outcome != Lookup::Outcome::Found || !styleInStock(db, l.piece))
            throw std::runtime_error("piece not found");
        bill.addLine(l.piece, 0);
        logScan(db, label, l.piece, QStringLiteral("ANN"), terminal, kSaleDay, QTime(10, 0));
    }
    return bill;
}

FinishInput input(const QString &label = QStringLiteral("TBA"),
                  const QString &terminal = QStringLiteral("TILL1"))
{
    FinishInput in;
    in.saleDate = kSaleDay;
    in.saleTime = QTime(10, 5, 0);
    in.billLabel = label;
    in.serverDatabase = label == QLatin1String("TBA");
    in.user = QStringLiteral("ANN");
    in.computerName = terminal;
    in.terminal = terminal;
    return in;
}

Money money(kv::db::Database &db, const QString &sql, const QVariantList &values = {})
{
    return Money::fromVariant(db.scalar(sql, values));
}

} // namespace

#define OPEN_SHOP(shop)                                                                            \
    KV_OPEN_SHOP_DB(shop);                                                                         \
    seed(shop.db())

class TestSaleFinish : public QObject
{
    Q_OBJECT

private slots:
    void init() { kv::core::resetSession(); }

    void setUpAndSoldBeforeNine_data() { kv::test::engineRowsOnly(); }
    // A shop set up at 08:00 opens on the date the set-up offers then, the business day (the
    // day before), with 20000 in the drawer. Its first bill, 1000 at 08:00, stands on the
    // opening day; one of 250 after nine on the next day, which starts at the opening day's
    // Rest: the books end at the 21250 in the drawer. A bill asked for a day before the opening
    // date is refused, naming both days, and nothing of it is stored.
    void setUpAndSoldBeforeNine()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("DELETE FROM AccountRecord"));
        const QDate calendar = kSaleDay.addDays(1);
        const QDateTime eight(calendar, QTime(8, 0));
        // Opened on what the set-up offers at 08:00.
        kv::core::saveSetup(db, kv::test::newShopEntries(QStringLiteral("20000"),
                                                         kv::core::businessDay(eight)));

        const auto sell = [&](const QString &style, const QDate &day) {
            SaleBill bill = scan(db, settings(0), {style});
            bill.received = QStringLiteral("1000");
            FinishInput in = input();
            in.saleDate = day;
            return storeSale(db, bill, in);
        };
        QCOMPARE(sell(kStyleA, kv::core::businessDay(eight)).saleDate, kSaleDay);
        QCOMPARE(sell(kStyleB, calendar).saleDate, calendar);
        const kv::cashbook::ShowResult opening = kv::cashbook::showDay(db, kSaleDay, kSaleDay);
        QCOMPARE(opening.figures.previous, QStringLiteral("20000"));
        QCOMPARE(opening.figures.rest, QStringLiteral("21000"));
        QVERIFY(kv::cashbook::closeDay(db, kSaleDay, opening.figures, kSaleDay, QStringLiteral("0"),
                                       QDateTime(kSaleDay, QTime(20, 0))));
        const kv::cashbook::ShowResult next = kv::cashbook::showDay(db, calendar, kSaleDay);
        QCOMPARE(next.figures.previous, QStringLiteral("21000"));
        QCOMPARE(next.figures.rest, QStringLiteral("21250"));

        const int bills = kv::test::countRows(db, QStringLiteral("SaleAccount"));
        const int days = kv::test::countRows(db, QStringLiteral("AccountRecord"));
        try {
            sell(kStyleA, kSaleDay.addDays(-1));
            QFAIL("a bill before the opening date was stored");
        } catch (const kv::core::BookedBeforeOpening &refused) {
            QCOMPARE(QString::fromStdString(refused.what()),
                     QStringLiteral("Nothing can be booked on 29/05/2024: the shop's books begin "
                                    "on its opening date, 30/05/2024."));
        }
        QCOMPARE(kv::test::countRows(db, QStringLiteral("SaleAccount")), bills);
        QCOMPARE(kv::test::countRows(db, QStringLiteral("AccountRecord")), days);
        QCOMPARE(kv::test::countRows(db, QStringLiteral("SaleDetail")), 2);
    }

    void twoLineCashSale_data() { kv::test::engineRowsOnly(); }
    // A cash sale of two lines at 15 % VAT: every row it writes.
    void twoLineCashSale()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        SaleBill bill = scan(db, settings(15), {kStyleA, kStyleB});
        bill.setUnitDiscount(0, 100); // gross 1150, VAT 173, payable 1323
        bill.received = QStringLiteral("1500");
        QVERIFY(!paymentRefusal(bill));

        const StoredSale sale = storeSale(db, bill, input());
        QCOMPARE(sale.billNumber, 1);
        QCOMPARE(sale.billLabel, QStringLiteral("S0000001"));
        QVERIFY(sale.warnings.empty());

        const kv::db::RecordSet acc = db.query(QStringLiteral(
            "SELECT SBillNo, TotalAmount, TotalDiscount, GrossAmount, PaymentType, CardName, "
            "Status, SaleDate, ReceiveAmount, ChangeAmount, UserName, ComputerName FROM "
            "SaleAccount"));
        QCOMPARE(acc.recordCount(), 1);
        QCOMPARE(acc.field(0).toLongLong(), 1);
        QCOMPARE(Money::fromVariant(acc.field(1)), Money::whole(1250));
        QCOMPARE(Money::fromVariant(acc.field(2)), Money::whole(100));
        QCOMPARE(Money::fromVariant(acc.field(3)), Money::whole(1150));
        QCOMPARE(acc.field(4).toString(), QStringLiteral("Cash"));
        QCOMPARE(acc.field(5).toString(), QStringLiteral("BDT"));
        QCOMPARE(acc.field(6).toString(), QStringLiteral("1"));
        QCOMPARE(acc.field(7).toDate(), kSaleDay);
        QCOMPARE(Money::fromVariant(acc.field(8)), Money::whole(1500));
        QCOMPARE(Money::fromVariant(acc.field(9)), Money::whole(177));
        QCOMPARE(acc.field(11).toString(), QStringLiteral("TILL1"));

        QCOMPARE(
            kv::test::countRows(db, QStringLiteral("SaleDetail"), QStringLiteral("SBillno = 1")),
            2);
        QCOMPARE(
            money(db,
                  QStringLiteral("SELECT UnitDiscount FROM SaleDetail WHERE Barcodenum = 'A001'")),
            Money::whole(100));
        QCOMPARE(kv::test::countRows(db,
                                     QStringLiteral("Barcode"),
                                     QStringLiteral("Status = '0' AND SaleDate = ?"),
                                     {kSaleDay}),
                 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE StyleNo = ?"),
                           {kStyleA})
                     .toInt(),
                 3);
        QCOMPARE(db.scalar(QStringLiteral("SELECT SoldQuantity FROM ShopStock WHERE StyleNo = ?"),
                           {kStyleB})
                     .toInt(),
                 1);
        QCOMPARE(kv::test::countRows(db,
                                     QStringLiteral("GoodsScan"),
                                     QStringLiteral("Status = 'SOLD' AND SBillNo = 'S0000001'")),
                 2);
        QCOMPARE(money(db,
                       QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"),
                       {kSaleDay}),
                 Money::whole(173));

        // The mirror: one SaleGoods per piece with the number the piece came with.
        QCOMPARE(sale.mirror.size(), size_t(2));
        QCOMPARE(sale.mirror[0].procedure, QStringLiteral("SaleGoods"));
        QCOMPARE(sale.mirror[0].arguments.at(2).toString(), QStringLiteral("HO00077"));
        QCOMPARE(sale.mirror[0].arguments.at(3).toString(), QStringLiteral("100"));

        // The same bill paid by card adds no VAT to the day book.
        SaleBill card = scan(db, settings(15), {kStyleA});
        card.paymentType = PaymentKind::Card;
        card.paymentName = QStringLiteral("VISA");
        db.exec(QStringLiteral("INSERT INTO Bank (BankID, BankType, ServiceType, Percentage) "
                               "VALUES ('B1', 'Card Holder', 'VISA', 2)"));
        QCOMPARE(storeSale(db, card, input()).billNumber, 2);
        QCOMPARE(money(db,
                       QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"),
                       {kSaleDay}),
                 Money::whole(173));
        QVERIFY(db.scalar(QStringLiteral("SELECT ReceiveAmount FROM SaleAccount WHERE SBillNo = 2"))
                    .isNull());
        // Payable with VAT: 1000 + 150
        QCOMPARE(money(db, QStringLiteral("SELECT SaleAmount FROM CardAccount")),
                 Money::whole(1150));
    }

    void cardChain_data() { kv::test::engineRowsOnly(); }
    void cardChain()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("INSERT INTO Bank (BankID, BankType, ServiceType, Percentage) "
                               "VALUES ('B1', 'Card Holder', 'VISA', 2)"));
        const auto cardSale = [&](const QStringList &styles, const QString &name) {
            SaleBill bill = scan(db, settings(0), styles);
            bill.paymentType = PaymentKind::Card;
            bill.paymentName = name;
            return storeSale(db, bill, input());
        };
        QVERIFY(cardSale({kStyleA}, QStringLiteral("VISA")).warnings.empty());
        const auto running = [&] {
            const kv::db::RecordSet r = db.query(QStringLiteral(
                "SELECT SaleAmount, NetAmount, PaidAmount, DueAmount FROM CardAccount "
                "WHERE BankID = 'B1' AND Status = '1'"));
            QList<Money> v;
            for (int i = 0; i < 4; ++i)
                v << Money::fromVariant(r.field(i));
            return v;
        };
        QCOMPARE(
            running(),
            (QList<Money> {Money::whole(1000), Money::whole(980), Money(), Money::whole(980)}));
        // The cash book records 500 paid by the bank, in place.
        db.exec(QStringLiteral(
            "UPDATE CardAccount SET PaidAmount = 500, DueAmount = 480 WHERE Status = '1'"));
        cardSale({kStyleB, kStyleB}, QStringLiteral("VISA"));
        QCOMPARE(
            running(),
            (QList<Money> {
                Money::whole(1500), Money::whole(1470), Money::whole(500), Money::whole(970)}));
        QCOMPARE(kv::test::countRows(db, QStringLiteral("CardAccount")), 2);
        QCOMPARE(
            kv::test::countRows(db, QStringLiteral("CardAccount"), QStringLiteral("Status = '1'")),
            1);

        // A card without a card-holder bank: the bill is stored, no card row, a warning.
        const StoredSale unknown = cardSale({kStyleA}, QStringLiteral("AMEX"));
        QCOMPARE(unknown.warnings.size(), size_t(1));
        QCOMPARE(unknown.warnings[0].text,
                 QStringLiteral("Your AMEXcard holder bank is not define."));
        QCOMPARE(kv::test::countRows(db, QStringLiteral("CardAccount")), 2);
        QCOMPARE(kv::test::countRows(db, QStringLiteral("SaleAccount")), 3);
    }

    void creditCommissionAndDiscounts_data() { kv::test::engineRowsOnly(); }
    void creditCommissionAndDiscounts()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("INSERT INTO CreditorsInfo (emp_code, emp_name, actual_balance) "
                               "VALUES ('AB0001', 'Debtor', 50)"));

        // Credit at 15 % VAT: the debtor owes what the memo asks, 1000 and its VAT of 150;
        // no money enters the drawer, so the day book keeps none of the VAT, as for a card.
        SaleBill credit = scan(db, settings(15), {kStyleA});
        credit.paymentType = PaymentKind::Credit;
        credit.paymentName = QStringLiteral("AB0001");
        QCOMPARE(credit.amountDue(), Money::whole(1150));
        QCOMPARE(storeSale(db, credit, input()).billNumber, 1);
        QCOMPARE(db.scalar(QStringLiteral("SELECT actual_balance FROM CreditorsInfo")).toDouble(),
                 1200.0);
        const kv::db::RecordSet cs = db.query(
            QStringLiteral("SELECT Reference, PurcaseAmount, CreditMonth FROM CreditSale"));
        QCOMPARE(cs.field(0).toString(), QStringLiteral("0000001"));
        QCOMPARE(Money::fromVariant(cs.field(1)), Money::whole(1150));
        QCOMPARE(kv::test::countRows(db, QStringLiteral("AccountRecord"),
                                     QStringLiteral("VatAmount <> 0")),
                 0);
        QCOMPARE(cs.field(2).toString(), QLocale::system().monthName(5));

        // A debtor who is gone by Finish: refused, nothing stored.
        SaleBill unknown = scan(db, settings(0), {kStyleB});
        unknown.paymentType = PaymentKind::Credit;
        unknown.paymentName = QStringLiteral("ZZ9999");
        QVERIFY_THROWS_EXCEPTION(FinishRefused, storeSale(db, unknown, input()));
        QCOMPARE(kv::test::countRows(db, QStringLiteral("SaleAccount")), 1);

        // Commission 2 % of 1250 is 25; a reference discount is stored split and mirrored.
        SaleBill sold = scan(db, settings(0, 2), {kStyleA, kStyleB, kStyleB});
        sold.setUnitDiscount(1, 125);
        sold.setUnitDiscount(2, 125); // gross 1250
        sold.received = QStringLiteral("1250");
        FinishInput in = input();
        in.salesperson = QStringLiteral("S00001");
        in.discountReference = QStringLiteral("Rana@0171@Boss");
        const StoredSale sale = storeSale(db, sold, in);
        QCOMPARE(money(db, QStringLiteral("SELECT CommisionAmount FROM SalesCommision")),
                 Money::whole(25));
        QCOMPARE(db.scalar(QStringLiteral("SELECT SBillNo FROM SalesCommision")).toString(),
                 QStringLiteral("S0000002"));
        const kv::db::RecordSet ref = db.query(QStringLiteral(
            "SELECT Name, contact_no, SBillno, DiscountAmount, ApproveBy FROM DiscountReference"));
        QCOMPARE(ref.field(0).toString(), QStringLiteral("Rana"));
        QCOMPARE(ref.field(1).toString(), QStringLiteral("0171"));
        QCOMPARE(ref.field(2).toString(), QStringLiteral("S0000002"));
        QCOMPARE(Money::fromVariant(ref.field(3)), Money::whole(250));
        QCOMPARE(ref.field(4).toString(), QStringLiteral("Boss"));
        QStringList procedures;
        for (const HeadOfficeCall &c : sale.mirror)
            procedures << c.procedure;
        QCOMPARE(procedures,
                 (QStringList {"SaleGoods", "SaleGoods", "SaleGoods", "SaleCom", "DisReference"}));
        QCOMPARE(sale.mirror[3].arguments.at(5).toDouble(), 25.0);

        // A discount card with no discount writes no record.
        SaleBill plain = scan(db, settings(0), {kStyleA});
        plain.received = QStringLiteral("1000");
        FinishInput withCard = input();
        withCard.discountCard = QStringLiteral("M123");
        storeSale(db, plain, withCard);
        QCOMPARE(kv::test::countRows(db, QStringLiteral("DiscountCard")), 0);
    }

    void allOrNothing_data() { kv::test::engineRowsOnly(); }
    // A Finish that fails anywhere leaves no row of the bill behind.
    void allOrNothing()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        const auto nothingWritten = [&] {
            QCOMPARE(kv::test::countRows(db, QStringLiteral("SaleAccount")), 0);
            QCOMPARE(kv::test::countRows(db, QStringLiteral("SaleDetail")), 0);
            QCOMPARE(
                kv::test::countRows(db, QStringLiteral("Barcode"), QStringLiteral("Status = '0'")),
                0);
            QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(QuantityonHand) FROM ShopStock")).toInt(),
                     8);
            QCOMPARE(kv::test::countRows(db, QStringLiteral("AccountRecord")), 1);
        };

        // Other tills sold every piece of the second line's style meanwhile: the Part's
        // message, nothing stored.
        SaleBill bill = scan(db, settings(15), {kStyleA, kStyleB});
        bill.received = QStringLiteral("5000");
        db.exec(QStringLiteral("UPDATE Barcode SET Status = '0' WHERE StyleNo = ?"), {kStyleB});
        try {
            storeSale(db, bill, input());
            QFAIL("a piece sold elsewhere was sold again");
        } catch (const FinishRefused &e) {
            QCOMPARE(
                e.refusal().text,
                QStringLiteral("Data processing error.barcode number not found in shop barcode."));
            QCOMPARE(e.refusal().title, QStringLiteral("Process Error"));
        }
        db.exec(QStringLiteral("UPDATE Barcode SET Status = '1' WHERE StyleNo = ?"), {kStyleB});
        nothingWritten();

        // The last statement fails: everything before it is rolled back too.
        kv::test::refuseWrites(db, QStringLiteral("GoodsScan"));
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, storeSale(db, bill, input()));
        nothingWritten();
        QVERIFY(!db.inTransaction());
    }

    // A Finish that meets a deadlock is run again from its start before the clerk hears of
    // it: the bill is stored once.
    void deadlockRunAgain()
    {
        KV_REQUIRE_PG();
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        seed(db);
        SaleBill bill = scan(db, settings(15), {kStyleA, kStyleB});
        bill.received = QStringLiteral("5000");
        kv::test::deadlockWrites(db, QStringLiteral("ShopStock"), 2);
        QCOMPARE(storeSale(db, bill, input()).billNumber, 1);
        QCOMPARE(kv::test::countRows(db, QStringLiteral("SaleAccount")), 1);
        QCOMPARE(kv::test::countRows(db, QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(QuantityonHand) FROM ShopStock")).toInt(), 6);
    }

    // Finish holds to what any sale is, whatever reached it: an unsound bill is refused and
    // nothing of it is written. A discount of the whole price is sound.
    void unsoundBillsRefused_data() { kv::test::engineRowsOnly(); }
    void unsoundBillsRefused()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        // clang-format off
        const struct { const char *name; std::function<void(SaleBill &)> spoil; } cases[] = {
            {"101 % total discount",          [](SaleBill &b) { b.applyTotalPercent(Money::whole(101)); }},
            {"1000 % total discount",         [](SaleBill &b) { b.applyTotalPercent(Money::whole(1000)); }},
            {"unit discount above the price", [](SaleBill &b) { b.setUnitDiscount(1, 251); }},
            {"unit discount below 0",         [](SaleBill &b) { b.setUnitDiscount(0, -5); }},
            {"received past twelve digits",   [](SaleBill &b) { b.received = QStringLiteral("922337203685477.5807"); }},
            {"received no number",            [](SaleBill &b) { b.received = QStringLiteral("99999999999999999999"); }},
        };
        // clang-format on
        for (const auto &c : cases) {
            SaleBill bill = scan(db, settings(15), {kStyleA, kStyleB});
            bill.received = QStringLiteral("5000");
            c.spoil(bill);
            try {
                storeSale(db, bill, input());
                QFAIL(c.name);
            } catch (const FinishRefused &e) {
                QCOMPARE(e.refusal().title, QStringLiteral("Process Error"));
            }
            QVERIFY2(kv::test::countRows(db, QStringLiteral("SaleAccount")) == 0, c.name);
            QCOMPARE(
                kv::test::countRows(db, QStringLiteral("Barcode"), QStringLiteral("Status = '0'")),
                0);
        }

        SaleBill free = scan(db, settings(15), {kStyleA, kStyleB});
        free.applyTotalPercent(Money::whole(100));
        free.received = QStringLiteral("0");
        QCOMPARE(storeSale(db, free, input()).billNumber, 1);
        QCOMPARE(money(db, QStringLiteral("SELECT GrossAmount FROM SaleAccount")), Money());
    }

    void saleTimeInTheLongForm_data() { kv::test::engineRowsOnly(); }
    void saleTimeInTheLongForm()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        SaleBill bill = scan(db, settings(0), {kStyleA});
        bill.received = QStringLiteral("1000");
        FinishInput in = input();
        in.saleTime = QTime(14, 5, 9);
        storeSale(db, bill, in);
        const QVariant stored = db.scalar(QStringLiteral("SELECT SaleTime FROM SaleAccount"));
        // The server's time column keeps the time of day, not the text it was given.
        if (db.engine() == kv::db::Engine::Sqlite)
            QCOMPARE(stored.toString(), QStringLiteral("2:05:09 PM"));
        else
            QCOMPARE(stored.toTime(), QTime(14, 5, 9));
    }

    void billNumbers_data() { kv::test::engineRowsOnly(); }
    void billNumbers()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        const auto sell = [&](const QString &label) {
            SaleBill bill = scan(db, settings(0), {kStyleB}, QStringLiteral("TILL1"), label);
            bill.received = QStringLiteral("250");
            return storeSale(db, bill, input(label));
        };
        // File database: the number shown at opening.
        QCOMPARE(sell(QStringLiteral("S0000005")).billNumber, 5);
        // Taken meanwhile: the next free one.
        QCOMPARE(sell(QStringLiteral("S0000005")).billNumber, 6);
        db.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, Status) VALUES (9999999, '1')"));
        // Server database: the highest plus one, stored whole above seven digits.
        const StoredSale big = sell(QStringLiteral("TBA"));
        QCOMPARE(big.billNumber, 10000000);
        QCOMPARE(big.billLabel, QStringLiteral("S10000000"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT MAX(SBillNo) FROM SaleAccount")).toLongLong(),
                 10000000);
        QCOMPARE(kv::test::countRows(db,
                                     QStringLiteral("GoodsScan"),
                                     QStringLiteral("SBillNo = 'S10000000' AND Status = 'SOLD'")),
                 1);
    }

    // Two tills finishing at the same moment on the server database: distinct bill numbers,
    // each piece sold once (a till that lost a piece to the other sells the next one of the
    // style), stock and card balances counted without a lost update.
    void twoTillsAtOnce()
    {
        KV_REQUIRE_PG();
        constexpr int rounds = 6;
        kv::test::ShopDb shop(EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop.db(), 2 * rounds);
        shop.db().exec(
            QStringLiteral("INSERT INTO Bank (BankID, BankType, ServiceType, Percentage) "
                           "VALUES ('B1', 'Card Holder', 'VISA', 0)"));

        std::atomic<int> stored {0}, refused {0}, failed {0};
        std::barrier sync(2);
        const auto till = [&](int number) {
            kv::db::Database db;
            if (!db.open(shop.spec())) {
                ++failed;
                return;
            }
            const QString terminal = QStringLiteral("TILL%1").arg(number);
            for (int round = 0; round < rounds; ++round) {
                sync.arrive_and_wait();
                try {
                    // Each round both tills sell one piece of A by card; on odd rounds both
                    // try the very same piece of B as well.
                    SaleBill bill(settings(0));
                    Piece a;
                    a.billNo = QStringLiteral("C000001");
                    a.barcodeNum
                        = QStringLiteral("A%1").arg(2 * round + number, 3, 10, QLatin1Char('0'));
                    a.unitPrice = QStringLiteral("1000");
                    bill.addLine(a, 0);
                    if (round % 2 == 1) {
                        Piece b = a;
                        b.barcodeNum = QStringLiteral("B%1").arg(round, 3, 10, QLatin1Char('0'));
                        b.unitPrice = QStringLiteral("250");
                        bill.addLine(b, 0);
                    }
                    bill.paymentType = PaymentKind::Card;
                    bill.paymentName = QStringLiteral("VISA");
                    storeSale(db, bill, input(QStringLiteral("TBA"), terminal));
                    ++stored;
                } catch (const FinishRefused &) {
                    ++refused;
                } catch (const std::exception &) {
                    ++failed;
                }
            }
            db.close();
        };
        std::thread t1(till, 1), t2(till, 2);
        t1.join();
        t2.join();

        auto &db = shop.db();
        QCOMPARE(failed.load(), 0);
        QCOMPARE(refused.load(), 0); // B has pieces enough for both of each pair
        QCOMPARE(stored.load(), 2 * rounds);
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT COUNT(DISTINCT SBillNo) FROM SaleAccount")).toInt(),
            stored.load());
        // Every SaleDetail row of a piece belongs to one bill only.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT Barcodenum FROM SaleDetail "
                                          "GROUP BY Billno, Barcodenum HAVING COUNT(*) > 1) x"))
                     .toInt(),
                 0);
        const int soldA = kv::test::countRows(db,
                                              QStringLiteral("Barcode"),
                                              QStringLiteral("Status = '0' AND StyleNo = ?"),
                                              {kStyleA});
        const int soldB = kv::test::countRows(db,
                                              QStringLiteral("Barcode"),
                                              QStringLiteral("Status = '0' AND StyleNo = ?"),
                                              {kStyleB});
        QCOMPARE(soldB, 2 * (rounds / 2));
        QCOMPARE(db.scalar(QStringLiteral("SELECT SoldQuantity FROM ShopStock WHERE StyleNo = ?"),
                           {kStyleA})
                     .toInt(),
                 soldA);
        QCOMPARE(db.scalar(QStringLiteral("SELECT SoldQuantity FROM ShopStock WHERE StyleNo = ?"),
                           {kStyleB})
                     .toInt(),
                 soldB);
        QCOMPARE(
            kv::test::countRows(db, QStringLiteral("CardAccount"), QStringLiteral("Status = '1'")),
            1);
        QCOMPARE(money(db, QStringLiteral("SELECT SaleAmount FROM CardAccount WHERE Status = '1'")),
                 money(db, QStringLiteral("SELECT SUM(GrossAmount) FROM SaleAccount")));
    }

    void pieceSoldMeanwhile_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QStringList>("soldElsewhere");
        QTest::addColumn<bool>("otherPrice"); // A005 in stock at 900
        QTest::addColumn<QStringList>("stored"); // the bill's pieces; empty: refused
        // clang-format off
        kv::test::addEngineRows("the next piece of the style", [](QTestData &d) {
            d << QStringList {"A001"} << false << QStringList {"A003", "A002"}; });
        kv::test::addEngineRows("pieces on the bill and sold ones skipped", [](QTestData &d) {
            d << QStringList {"A001", "A003"} << false << QStringList {"A004", "A002"}; });
        kv::test::addEngineRows("none left at the price", [](QTestData &d) {
            d << QStringList {"A001", "A003", "A004"} << true << QStringList(); });
        kv::test::addEngineRows("none left", [](QTestData &d) {
            d << QStringList {"A001", "A003", "A004"} << false << QStringList(); });
        // clang-format on
    }
    // A bill of two pieces of style A (A001, A002) whose first piece other tills sold after it
    // was scanned: Finish sells the next piece of the style at its price in the look-up's
    // order instead, and the bill, the head-office mirror and the lines handed back show the
    // piece stored. Only when none is left is the bill refused, and then nothing is written.
    void pieceSoldMeanwhile()
    {
        QFETCH(QStringList, soldElsewhere);
        QFETCH(bool, otherPrice);
        QFETCH(QStringList, stored);
        OPEN_SHOP(shop);
        auto &db = shop.db();
        if (otherPrice)
            kv::test::addPiece(db,
                               {.barcodeNum = QStringLiteral("A005"),
                                .styleNo = kStyleA,
                                .unitPrice = QStringLiteral("900")});
        SaleBill bill = scan(db, settings(0), {kStyleA, kStyleA});
        QCOMPARE(bill.keys(), QStringList({"C000001A001", "C000001A002"}));
        bill.received = QStringLiteral("2000");
        for (const QString &piece : soldElsewhere)
            db.exec(QStringLiteral("UPDATE Barcode SET Status = '0' WHERE Barcodenum = ?"),
                    {piece});

        if (stored.isEmpty()) {
            try {
                storeSale(db, bill, input());
                QFAIL("a bill without a piece in stock was stored");
            } catch (const FinishRefused &e) {
                QCOMPARE(e.refusal().text,
                         QStringLiteral("Data processing error.barcode number not found in shop "
                                        "barcode."));
            }
            QCOMPARE(kv::test::countRows(db, QStringLiteral("SaleAccount")), 0);
            QCOMPARE(kv::test::countRows(db, QStringLiteral("SaleDetail")), 0);
            QCOMPARE(kv::test::countRows(db,
                                         QStringLiteral("Barcode"),
                                         QStringLiteral("Status = '0'")),
                     soldElsewhere.size());
            return;
        }

        const StoredSale sale = storeSale(db, bill, input());
        QStringList onBill, mirrored, handedBack;
        kv::db::RecordSet lines = db.query(
            QStringLiteral("SELECT Barcodenum FROM SaleDetail WHERE SBillno = ? ORDER BY "
                           "Barcodenum"),
            {qlonglong(sale.billNumber)});
        for (; !lines.eof(); lines.moveNext())
            onBill << lines.field(0).toString();
        for (const HeadOfficeCall &c : sale.mirror)
            mirrored << c.arguments.at(1).toString();
        for (const Piece &p : sale.pieces)
            handedBack << p.barcodeNum;
        QStringList sorted = stored;
        sorted.sort();
        QCOMPARE(onBill, sorted);
        QCOMPARE(mirrored, stored);
        QCOMPARE(handedBack, stored);
        for (const QString &piece : stored)
            QCOMPARE(db.scalar(QStringLiteral("SELECT Status FROM Barcode WHERE Barcodenum = ?"),
                               {piece})
                         .toString()
                         .trimmed(),
                     QStringLiteral("0"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE StyleNo = ?"),
                           {kStyleA})
                     .toInt(),
                 2);
        QCOMPARE(kv::test::countRows(db,
                                     QStringLiteral("GoodsScan"),
                                     QStringLiteral("Status = 'SOLD' AND SBillNo = ?"),
                                     {sale.billLabel}),
                 2);
    }

    void stockRowsGiveInTheirOrder_data() { kv::test::engineRowsOnly(); }
    // A style at one price on two stock rows: the first row gives what it has and closes,
    // the next gives the rest; another style on the bill is lowered beside them.
    void stockRowsGiveInTheirOrder()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        seed(db, 4);
        db.exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = 1 WHERE StyleNo = ?"),
                {kStyleA});
        kv::test::addStock(db, kStyleA, QStringLiteral("1000"), 3);
        SaleBill bill = scan(db, settings(0), {kStyleA, kStyleB, kStyleA, kStyleA});
        bill.received = QStringLiteral("5000");
        const StoredSale sale = storeSale(db, bill, input());
        QVERIFY(sale.warnings.empty());

        const kv::db::RecordSet rows = db.query(
            QStringLiteral("SELECT QuantityonHand, SoldQuantity, StockStatus FROM ShopStock WHERE "
                           "StyleNo = ? ORDER BY %1")
                .arg(db.dialect().rowId()),
            {kStyleA});
        QCOMPARE(rows.recordCount(), 2);
        QCOMPARE(rows.value(0, 0).toInt(), 0);
        QCOMPARE(rows.value(0, 1).toInt(), 1);
        QCOMPARE(rows.value(0, 2).toString().trimmed(), QStringLiteral("0"));
        QCOMPARE(rows.value(1, 0).toInt(), 1);
        QCOMPARE(rows.value(1, 1).toInt(), 2);
        QCOMPARE(rows.value(1, 2).toString().trimmed(), QStringLiteral("1"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE StyleNo = ?"),
                           {kStyleB})
                     .toInt(),
                 3);
        QCOMPARE(kv::test::countRows(db, QStringLiteral("GoodsScan"),
                                     QStringLiteral("Status = 'SOLD' AND SBillNo = ?"),
                                     {sale.billLabel}),
                 4);
    }

    void fewRoundTripsWhateverTheStyles_data()
    {
        QTest::addColumn<int>("firstStyles");
        QTest::addColumn<int>("styles");
        // clang-format off
        QTest::newRow("23 styles after 23 styles") << 23 << 23;
        QTest::newRow("4 styles after 3 styles") << 3 << 4;
        QTest::newRow("3 styles after 4 styles") << 4 << 3;
        QTest::newRow("3 styles after 23 styles") << 23 << 3;
        // clang-format on
    }
    // A bill of 23 pieces is stored in a handful of round trips whatever the styles and prices
    // it holds: the server is not asked once per style, and a bill of another shape than the
    // last prepares no statement again (the lists travel as one value each).
    void fewRoundTripsWhateverTheStyles()
    {
        QFETCH(int, firstStyles);
        QFETCH(int, styles);
        KV_REQUIRE_PG();
        kv::test::ShopDb shop(EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        seed(db, 1);
        QStringList all;
        for (int s = 0; s < SaleBill::MaxLines; ++s) {
            const QString style = QStringLiteral("MS%1").arg(s, 10, 10, QLatin1Char('0'));
            const QString price = QStringLiteral("%1.25").arg(100 + s);
            for (int n = 0; n < 2 * SaleBill::MaxLines; ++n)
                kv::test::addPiece(db, {.barcodeNum = QStringLiteral("M%1-%2").arg(s).arg(n, 2, 10, QLatin1Char('0')),
                                        .styleNo = style,
                                        .unitPrice = price});
            kv::test::addStock(db, style, price, 2 * SaleBill::MaxLines);
            all << style;
        }
        // 23 pieces over the first `n` styles, each style's pieces side by side.
        const auto bill = [&](int n) {
            QStringList lines;
            for (int i = 0; i < SaleBill::MaxLines; ++i)
                lines << all[i * n / SaleBill::MaxLines];
            SaleBill b = scan(db, settings(15), lines);
            b.received = QStringLiteral("99999");
            return b;
        };
        // A first bill prepares the statements, as the day's first bill does.
        storeSale(db, bill(firstStyles), input());

        SaleBill second = bill(styles);
        kv::test::StatementLog log(db);
        if (!log.available())
            QSKIP("The test server's log is not known (KELVORA_TEST_PG_LOG)");
        const StoredSale sale = storeSale(db, second, input());
        QVERIFY(sale.warnings.empty());
        QStringList sent;
        for (const QString &statement : log.statements())
            sent << statement.simplified().left(70);
        // Two of them ask on which day the bill is booked: the lock against a day's close, then
        // the latest closed day (read after the lock, so that a close just stored is seen).
        QVERIFY2(log.count() <= 12, qPrintable(sent.join(QStringLiteral(" | "))));
        QVERIFY2(!sent.join(u'|').contains(QLatin1String("PREPARE"), Qt::CaseInsensitive),
                 qPrintable(sent.join(QStringLiteral(" | "))));
        QCOMPARE(kv::test::countRows(db, QStringLiteral("SaleDetail"), QStringLiteral("SBillno = ?"),
                                     {qlonglong(sale.billNumber)}),
                 int(SaleBill::MaxLines));
        QCOMPARE(kv::test::countRows(db, QStringLiteral("GoodsScan"),
                                     QStringLiteral("Status = 'SOLD' AND SBillNo = ?"),
                                     {sale.billLabel}),
                 int(SaleBill::MaxLines));
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(SoldQuantity) FROM ShopStock WHERE StyleNo "
                                          "LIKE 'MS%'"))
                     .toInt(),
                 2 * SaleBill::MaxLines);
    }

    void manyStylesAndPrices_data() { kv::test::engineRowsOnly(); }
    // A bill of several styles, one of them at two prices (one with cents), one whose price
    // has two stock rows and one whose stock row holds fewer pieces than the bill: every line
    // is stored in the bill's order with its own price and discount, each stock row gives
    // what it has in stored order, the style short of stock is told, and each group's scan
    // rows are marked sold, the latest first.
    void manyStylesAndPrices()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
        db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                               "VatAmount, Spare) VALUES (0, 0, ?, 0, 0)"),
                {kSaleDay.addDays(-1)});
        struct Line
        {
            const char *style, *barcode, *price;
            int discount;
        };
        // clang-format off
        const Line lines[] = {
            {"ST0000000007", "G01", "1000", 0},   {"ST0000000003", "C01", "250.25", 10},
            {"ST0000000007", "G02", "999.5", 0},  {"ST0000000005", "E01", "100", 0},
            {"ST0000000007", "G03", "1000", 5},   {"ST0000000003", "C02", "250.25", 0},
            {"ST0000000005", "E02", "100", 0},    {"ST0000000007", "G04", "1000", 0},
            {"ST0000000005", "E03", "100", 1},    {"ST0000000009", "I01", "0.75", 0},
        };
        // clang-format on
        for (const Line &l : lines)
            kv::test::addPiece(db, {.barcodeNum = QLatin1String(l.barcode),
                                    .styleNo = QLatin1String(l.style),
                                    .unitPrice = QLatin1String(l.price)});
        // Style 7 at 1000: two rows, the first with one piece left; at 999.5 one row. Style 5
        // has two pieces on its row for three on the bill.
        kv::test::addStock(db, QStringLiteral("ST0000000007"), QStringLiteral("1000"), 1);
        kv::test::addStock(db, QStringLiteral("ST0000000007"), QStringLiteral("999.5"), 4);
        kv::test::addStock(db, QStringLiteral("ST0000000007"), QStringLiteral("1000"), 5);
        kv::test::addStock(db, QStringLiteral("ST0000000003"), QStringLiteral("250.25"), 6);
        kv::test::addStock(db, QStringLiteral("ST0000000005"), QStringLiteral("100"), 2);
        kv::test::addStock(db, QStringLiteral("ST0000000009"), QStringLiteral("0.75"), 1);

        SaleBill bill(settings(0));
        for (const Line &l : lines) {
            Piece p;
            p.billNo = QStringLiteral("C000001");
            p.barcodeNum = QLatin1String(l.barcode);
            p.pid = QStringLiteral("P01");
            p.styleNo = QLatin1String(l.style);
            p.unitPrice = QLatin1String(l.price);
            QVERIFY(!bill.addLine(p, l.discount));
            // An older open row of the same style and price, which stays open.
            if (qstrcmp(l.barcode, "G01") == 0)
                logScan(db, QStringLiteral("TBA"), p, QStringLiteral("ANN"),
                        QStringLiteral("TILL1"), kSaleDay, QTime(9, 0));
            logScan(db, QStringLiteral("TBA"), p, QStringLiteral("ANN"), QStringLiteral("TILL1"),
                    kSaleDay, QTime(10, 0));
        }
        bill.received = QStringLiteral("99999");
        const StoredSale sale = storeSale(db, bill, input());
        QCOMPARE(sale.warnings.size(), size_t(1)); // one piece of style 5 without stock

        // The lines in the bill's order, each with its price and discount.
        const kv::db::RecordSet stored = db.query(
            QStringLiteral("SELECT Barcodenum, UnitPrice, UnitDiscount FROM SaleDetail WHERE "
                           "SBillno = ? ORDER BY %1")
                .arg(db.dialect().rowId()),
            {qlonglong(sale.billNumber)});
        QCOMPARE(stored.recordCount(), int(std::size(lines)));
        for (int i = 0; i < stored.recordCount(); ++i) {
            QCOMPARE(stored.value(i, 0).toString(), QLatin1String(lines[i].barcode));
            QCOMPARE(Money::fromVariant(stored.value(i, 1)),
                     *Money::parse(QLatin1String(lines[i].price)));
            QCOMPARE(Money::fromVariant(stored.value(i, 2)), Money::whole(lines[i].discount));
        }
        QCOMPARE(kv::test::countRows(db, QStringLiteral("Barcode"), QStringLiteral("Status = '0'")),
                 int(std::size(lines)));

        // Each stock row in stored order: on hand, sold, status.
        QStringList rows;
        const kv::db::RecordSet stock = db.query(
            QStringLiteral("SELECT StyleNo, SalePrice, QuantityonHand, SoldQuantity, StockStatus "
                           "FROM ShopStock ORDER BY %1")
                .arg(db.dialect().rowId()));
        for (int i = 0; i < stock.recordCount(); ++i)
            rows << QStringLiteral("%1 %2: %3 %4 %5")
                        .arg(stock.value(i, 0).toString().right(1),
                             Money::fromVariant(stock.value(i, 1)).toPlainString())
                        .arg(stock.value(i, 2).toInt())
                        .arg(stock.value(i, 3).toInt())
                        .arg(stock.value(i, 4).toString().trimmed());
        QCOMPARE(rows, (QStringList {"7 1000: 0 1 0", "7 999.5: 3 1 1", "7 1000: 3 2 1",
                                     "3 250.25: 4 2 1", "5 100: 0 2 0", "9 0.75: 0 1 0"}));

        // Every piece's scan row sold; the older row of style 7 at 1000 stays open.
        QCOMPARE(kv::test::countRows(db, QStringLiteral("GoodsScan"),
                                     QStringLiteral("Status = 'SOLD' AND SBillNo = ?"),
                                     {sale.billLabel}),
                 int(std::size(lines)));
        QCOMPARE(kv::test::countRows(db, QStringLiteral("GoodsScan"),
                                     QStringLiteral("Status = 'QUE' AND ScanTime = ?"),
                                     {QTime(9, 0)}),
                 1);
    }

    void scansOfTheStoredBillOnly_data() { kv::test::engineRowsOnly(); }
    // Scan rows left open by a bill that never finished (the program ended, say) and by a line
    // deleted before Finish stay open; another till's rows are not touched. Finish marks sold
    // exactly one row for each piece on the stored bill.
    void scansOfTheStoredBillOnly()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        Piece left;
        left.styleNo = kStyleB;
        left.pid = QStringLiteral("P01");
        left.unitPrice = QStringLiteral("250");
        logScan(db, QStringLiteral("TBA"), left, QStringLiteral("ANN"), QStringLiteral("TILL1"),
                kSaleDay, QTime(9, 0));
        scan(db, settings(0), {kStyleA}, QStringLiteral("TILL2")); // another till's open bill

        SaleBill bill = scan(db, settings(0), {kStyleA, kStyleB, kStyleA});
        bill.removeLine(1);
        bill.received = QStringLiteral("2000");
        const StoredSale sale = storeSale(db, bill, input());

        const auto scans = [&](const QString &where, const QVariantList &values) {
            return kv::test::countRows(db, QStringLiteral("GoodsScan"), where, values);
        };
        QCOMPARE(scans(QStringLiteral("Status = 'SOLD' AND SBillNo = ? AND StyleNo = ?"),
                       {sale.billLabel, kStyleA}),
                 2);
        QCOMPARE(scans(QStringLiteral("Status = 'SOLD'"), {}), 2);
        QCOMPARE(scans(QStringLiteral("Status = 'QUE' AND SBillNo = 'TBA' AND TerminalName = "
                                      "'TILL1' AND StyleNo = ?"),
                       {kStyleB}),
                 2);
        QCOMPARE(scans(QStringLiteral("Status = 'QUE' AND TerminalName = 'TILL2'"), {}), 1);
    }

    // The stored sale goes to the head office stand-in; a failing call stops the rest.
    void mirrorToHeadOffice()
    {
        KV_REQUIRE_PG();
        kv::test::ProgramFolder folder;
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        office.useAsHeadOffice(folder);
        QVERIFY(korv_ConnectHeadOffice());

        kv::test::ShopDb shop(EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop.db());
        SaleBill bill = scan(shop.db(), settings(0, 2), {kStyleA, kStyleB});
        bill.received = QStringLiteral("1250");
        FinishInput in = input();
        in.salesperson = QStringLiteral("S00001");
        const StoredSale sale = storeSale(shop.db(), bill, in);
        // Handed to the head office's sender as the till's Finish hands them.
        kv::core::HeadOfficeLink link = kv::core::HeadOfficeLink::atLoad();
        link.mirrorSave(sale.mirror);
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(link.green());
        const QString day = kv::core::shortDateText(kSaleDay);
        QCOMPARE(office.calls(QStringLiteral("SaleGoods")),
                 (QList<QStringList> {{"C000001", "A001", "HO00077", "0", "Cash", day},
                                      {"C000001", "B001", "HO00077", "0", "Cash", day}}));
        QCOMPARE(
            office.calls(QStringLiteral("SaleCom")),
            (QList<QStringList> {{"S00001", "S0000001", "1250", "0", "1250", "25", day, "Sale"}}));

        // The head office refuses the first call: the rest of this Finish is skipped.
        int made = 0;
        QVERIFY(!kv::core::sendSaveCalls(
            sale.mirror, true, true, [&](const QString &, const QVariantList &) {
                ++made;
                throw kv::db::DbError(QStringLiteral("gone"));
            }));
        QCOMPARE(made, 1);
        gHeadOfficeConnection.close();
    }
};

QTEST_MAIN(TestSaleFinish)
#include "tst_salefinish.moc"
