// The customer accounts' roads in the real `kelvora`: a clerk registers a sundry debtor with
// an opening balance by keys, receives cash from a wholesale customer against one of the
// customer's invoices (also an invoice of two days ago, whose VAT reaches today's day book),
// is refused a second payment of what a shop file's earlier payment on account paid, and
// takes back two pieces a customer returns.

#include "road.h"

#include "platform/money.h"

#include <QTest>

using kv::e2e::Road;

class TestCustomerRoads : public kv::e2e::RoadTest
{
    Q_OBJECT

    // The wholesale customer 1712345678 of area M01 and its invoice 26120001 of `day`:
    // `pieces` of AB0000000001 at 1000, its account as the save left it (paid less VAT, due).
    static void seedInvoice(Road &road, const QDate &day, int pieces, int paidLessVat, int due)
    {
        const auto db = road.database();
        db->exec(QStringLiteral("INSERT INTO customer_info (market_code, cus_code, cus_name, "
                                "cus_address, cus_grade, openbalance) VALUES ('M01', "
                                "'1712345678', 'Rahim Traders', '5 Lake Road', 'A', 0)"));
        db->exec(QStringLiteral("INSERT INTO CustomerAccount (SBillno, market_code, cus_code, "
                                "TotalAmount, TotalDiscount, PaidAmount, DueAmount, InvoiceDate, "
                                "Reference, PaymentType, CardName) VALUES ('26120001', 'M01', "
                                "'1712345678', ?, 0, ?, ?, ?, 'None', 'Cash', 'BDT')"),
                 {pieces * 1000, paidLessVat, due, day});
        db->exec(QStringLiteral("INSERT INTO product_sales (invoice_no, invoice_date, market_code, "
                                "pro_code, StyleNo, order_qnty, invoice_qnty, UnitPrice, cus_code, "
                                "discount) VALUES ('26120001', ?, 'M01', 'P01', 'AB0000000001', ?, "
                                "?, 1000, '1712345678', 0)"),
                 {day, pieces, pieces});
    }

private slots:
    // File, Sundry Debtors: id, name, type from its list, designation, salary, work place,
    // area and previous balance by keys, then Save: the debtor and its opening row.
    void sundryDebtorSaved()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Down Down Down Down Down Return"));
        road.type(QStringLiteral("ab0001"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("Karim"));
        // The type list drops down as the keyboard reaches it, its first type marked.
        road.key(QStringLiteral("Tab Return"));
        road.type(QStringLiteral("Clerk"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("12000"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("Accounts"));
        road.key(QStringLiteral("Tab Tab"));
        road.type(QStringLiteral("North"));
        road.key(QStringLiteral("Tab"));
        road.type(QStringLiteral("500"));
        road.key(QStringLiteral("Tab space"));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("CreditorsInfo")) == 1; },
                              kv::e2e::kSignBound));
        QCOMPARE(road.rows(QStringLiteral("CreditorsInfo"),
                           QStringLiteral("emp_code = 'AB0001' AND emp_name = 'Karim' AND "
                                          "sandry_type = 'Department' AND work_on = 'Accounts' "
                                          "AND work_area = 'North'")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("CreditSale"),
                           QStringLiteral("emp_code = 'AB0001' AND Reference = '0' AND "
                                          "PurcaseAmount = 500")),
                 1);
        QVERIFY(road.exitFromMainWindow(main));
    }

    // Account, Money Receive: Receive opens the customer list, Enter takes the customer, Cash
    // from the type list, the invoice as the reference, 1000 paid, Save: the receipt row and
    // the invoice's account.
    void cashAgainstAnInvoice()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        seedInvoice(road, QDate::currentDate(), 5, 0, 5000);
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.receiveCash(main, QStringLiteral("26120001"), QStringLiteral("1000")));
        QCOMPARE(road.rows(QStringLiteral("money_received"),
                           QStringLiteral("cus_code = '1712345678' AND amount = 1000 AND "
                                          "payment_type = 'Cash' AND Reference = '26120001' AND "
                                          "bank_name = 'Pintrov-Central Bangladesh'")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("SBillno = '26120001' AND PaidAmount = 1000 AND "
                                          "DueAmount = 4000")),
                 1);
        QVERIFY(road.exitFromMainWindow(main));
    }

    // Money Receive on a server shop whose Save loses the answer to its COMMIT, the server out
    // of reach: told that it is not known whether the receipt was stored. Cancel then looks
    // first, tells the same and keeps the window; the server back, Cancel finds the receipt
    // stored and closes the window. One receipt, the invoice paid once.
    void receiptClosedWhileNotKnown()
    {
        Road road(display());
        if (!road.useServer())
            QSKIP(qPrintable(road.serverError()));
        const auto relay = road.relayToServer();
        QVERIFY2(relay, qPrintable(road.serverError()));
        road.seedShop({Road::kClerk});
        seedInvoice(road, QDate::currentDate(), 5, 0, 5000);
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.enterCashReceipt(main, QStringLiteral("26120001"), QStringLiteral("1000")));

        relay->cutNextCommit(kv::test::PgRelay::Cut::AfterCommit, true);
        road.key(QStringLiteral("space")); // Save
        QVERIFY2(road.answer(QStringLiteral("^Kelvora$")), "Save told nothing");
        QCOMPARE(relay->commitsCut(), 1);
        QCOMPARE(road.rows(QStringLiteral("money_received")), 1);

        // Cancel while it is not known: told again, and the window stays (its Cancel is there
        // to be pressed again).
        road.key(QStringLiteral("alt+c"));
        QVERIFY2(road.answer(QStringLiteral("^Kelvora$")), "closing told nothing");
        relay->setRefusing(false);
        road.key(QStringLiteral("alt+c"));
        // The receipt found stored: the clerk is told so and the window closes; the frame's
        // Exit asks as always.
        QVERIFY2(road.answer(QStringLiteral("^Already stored$")),
                 "the clerk was not told the receipt was found stored");
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
        QCOMPARE(road.rows(QStringLiteral("money_received"),
                           QStringLiteral("cus_code = '1712345678' AND amount = 1000 AND "
                                          "Reference = '26120001'")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("SBillno = '26120001' AND PaidAmount = 1000 AND "
                                          "DueAmount = 4000")),
                 1);
    }

    // At 15 % VAT, with the program's clock at 14:00: an invoice of two days ago on credit
    // (1 x 1000, charging 1150), the day book open on both days since (no VAT yet). Money
    // Receive: the customer, Cash, the invoice's number and 1150, Save: the receipt is dated
    // today, the day its money came in. The invoice owes nothing, and its VAT of 150 is in
    // today's day-book row, the latest, carried on from yesterday's; the invoice's own day
    // keeps none.
    void laterDayPaymentInTodaysDayBook()
    {
        Road road(display());
        const QDateTime utc = QDateTime::currentDateTimeUtc();
        const QDate today = utc.date();
        road.setEnvironment(QStringLiteral("TZ"),
                            kv::e2e::zoneShowing(QDateTime(today, QTime(14, 0)), utc));
        road.seedShop({Road::kClerk});
        seedInvoice(road, today.addDays(-2), 1, -150, 1150);
        {
            const auto db = road.database();
            // Shop number …26: its invoices are the numbers "26…", which the receipt looks up.
            db->exec(QStringLiteral("UPDATE AppConfigure SET VatRate = 15, Slicensesno = "
                                    "'00000126'"));
            db->exec(QStringLiteral("DELETE FROM AccountRecord"));
            for (int back : {2, 1})
                db->exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, "
                                        "RecordDate, VatAmount) VALUES (5000, 5000, ?, 0)"),
                         {today.addDays(-back)});
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QVERIFY(road.receiveCash(main, QStringLiteral("26120001"), QStringLiteral("1150")));
        QCOMPARE(road.rows(QStringLiteral("money_received"),
                           QStringLiteral("amount = 1150 AND Reference = '26120001' AND m_date = "
                                          "'%1'")
                               .arg(today.toString(Qt::ISODate))),
                 1);
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("PaidAmount = 1000 AND DueAmount = 0")),
                 1);
        {
            const auto db = road.database();
            const kv::db::RecordSet latest = db->query(db->dialect().selectFirst(
                1, QStringLiteral("RecordDate, VatAmount FROM AccountRecord ORDER BY RecordDate "
                                  "DESC")));
            QCOMPARE(latest.field(0).toDate(), today);
            QCOMPARE(kv::Money::fromVariant(latest.field(1)), kv::Money::whole(150));
        }
        QCOMPARE(road.rows(QStringLiteral("AccountRecord"),
                           QStringLiteral("VatAmount = 0 AND RecordDate < '%1'")
                               .arg(today.toString(Qt::ISODate))),
                 2);
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // A shop file from before receipts were settled on invoices: the invoice (1 x 1000 at
    // 15 % VAT, charging 1150) was paid 500 naming it and 650 on account. The program opens
    // it and settles the 650 on the invoice once; Money Receive then refuses a second 650
    // naming the invoice, and nothing is stored.
    void oldPaymentOnAccountSettledAtOpening()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        const QDate day = QDate::currentDate().addDays(-3);
        seedInvoice(road, day, 1, 350, 650);
        {
            const auto db = road.database();
            db->exec(QStringLiteral("UPDATE AppConfigure SET VatRate = 15, Slicensesno = "
                                    "'00000126'"));
            for (const auto &[reference, amount] :
                 {std::pair {"26120001", 500}, std::pair {"ADVANCE", 650}})
                db->exec(QStringLiteral("INSERT INTO money_received VALUES ('1712345678', ?, 0, "
                                        "'Cash', 'Pintrov-Central Bangladesh', ?, ?, ?, "
                                        "'clerk')"),
                         {amount, QLatin1String(reference), day, QTime(11, 0)});
            for (const char *table : {"ReceiptKey", "ReceiptSettlement", "ReceiptVat"})
                db->exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
            db->exec(QStringLiteral("UPDATE SchemaVersion SET Version = 9"));
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("PaidAmount = 1000 AND DueAmount = 0")),
                 1);
        // The amount is refused as it is left for Save.
        QVERIFY(road.enterCashReceipt(main, QStringLiteral("26120001"), QStringLiteral("650")));
        QVERIFY(road.answer(QStringLiteral("^Kelvora$")));
        QCOMPARE(road.rows(QStringLiteral("money_received")), 2);
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("PaidAmount = 1000 AND DueAmount = 0")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("ReceiptSettlement"),
                           QStringLiteral("invoice_no = '26120001' AND amount = 650")),
                 1);
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // A wholesale invoice of 3 pieces sold today; File, Customer Return: "c" opens the
    // customer list, Enter takes the customer, two pieces scanned (the first by its short
    // style, in lower case), Finish: the return recorded, the invoice line lowered, the two
    // lowest pieces back in stock, the pending list empty.
    void customerReturnOfTwoPieces()
    {
        Road road(display());
        road.seedShop({Road::kClerk});
        road.seedGoods({{QStringLiteral("AI0000000001"), QStringLiteral("1000"),
                         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}}});
        const QDate today = QDate::currentDate();
        {
            const auto db = road.database();
            db->exec(QStringLiteral("INSERT INTO customer_info (market_code, cus_code, cus_name, "
                                    "cus_address, cus_grade, openbalance) VALUES ('M01', "
                                    "'1712345678', 'Rahim Traders', '5 Lake Road', 'A', 0)"));
            db->exec(QStringLiteral("INSERT INTO market (market_code, market_name) VALUES "
                                    "('M01', 'Lake Area')"));
            db->exec(QStringLiteral("UPDATE Barcode SET Status = '0', SaleDate = ?"), {today});
            db->exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = 0, SoldQuantity = 3, "
                                    "StockStatus = '0'"));
            db->exec(QStringLiteral("INSERT INTO CustomerAccount (SBillno, market_code, cus_code, "
                                    "TotalAmount, TotalDiscount, PaidAmount, DueAmount, "
                                    "InvoiceDate, Reference, PaymentType, CardName) VALUES "
                                    "('26120001', 'M01', '1712345678', 3000, 0, 0, 3000, ?, "
                                    "'None', 'Condition', 'BDT')"),
                     {today});
            db->exec(QStringLiteral("INSERT INTO product_sales (invoice_no, invoice_date, "
                                    "market_code, pro_code, StyleNo, order_qnty, invoice_qnty, "
                                    "UnitPrice, cus_code, discount) VALUES ('26120001', ?, "
                                    "'M01', 'P01', 'AI0000000001', 3, 3, 1000, '1712345678', "
                                    "0)"),
                     {today});
        }
        road.start();
        const auto main = road.logInToMainWindow();
        QVERIFY(!main.isEmpty());
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Down Down Down Return"));
        road.type(QStringLiteral("c"));
        road.key(QStringLiteral("Return"));
        const auto pending = [&](int pieces) {
            return kv::e2e::poll(
                [&] {
                    return road.rows(QStringLiteral("CusReturnScan"),
                                     QStringLiteral("Quantity = %1").arg(pieces))
                        == 1;
                },
                kv::e2e::kSignBound);
        };
        road.type(QStringLiteral("a0000000001"));
        road.key(QStringLiteral("Return"));
        QVERIFY(pending(1));
        road.type(QStringLiteral("AI0000000001"));
        road.key(QStringLiteral("Return"));
        QVERIFY(pending(2));
        // Scan, Reset, Finish.
        road.key(QStringLiteral("Tab Tab Tab space"));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("CustomerReturn")) == 1; },
                              kv::e2e::kSignBound));
        QCOMPARE(road.rows(QStringLiteral("CustomerReturn"),
                           QStringLiteral("invoice_no = '26120001' AND cus_code = '1712345678' "
                                          "AND market_code = 'M01' AND StyleNo = "
                                          "'AI0000000001' AND return_qnty = 2")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("product_sales"),
                           QStringLiteral("invoice_no = '26120001' AND invoice_qnty = 1")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"),
                           QStringLiteral("Status = '1' AND Barcodenum IN ('1', '2')")),
                 2);
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("TotalAmount = 1000 AND DueAmount = 1000")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("CusReturnScan")), 0);
        QVERIFY(road.exitFromMainWindow(main));
    }
};

QTEST_MAIN(TestCustomerRoads)
#include "tst_customer_roads.moc"
