// The wholesale roads in the real `kelvora`, by the keyboard: File, Open, Whole Sale; the
// customer from the customer list, two lines from the goods list, Cash and Save. The
// invoice's account, its lines and the pieces sold are checked in the shop database. A
// customer registered from the invoice (the customer entry and its area list), then invoiced.
// And an invoice on credit at 15 % VAT paid later through Money Receive.

#include "road.h"

#include <QTest>

using kv::e2e::Road;

class TestWholesaleRoad : public kv::e2e::RoadTest
{
    Q_OBJECT

    static inline const QString kStyleA = QStringLiteral("AB0000000001");
    static inline const QString kStyleB = QStringLiteral("AB0000000002");

    // A shop with a clerk, two styles, areas M1 and M2 and a customer in M1; logged in, File,
    // Open, Whole Sale: the invoice opens in the frame with the keys in its customer code. (The
    // windows live inside the main window: the road follows them by the rows they leave.)
    static kv::e2e::WindowId openInvoice(Road &road, const QString &vatPercent = QString())
    {
        road.seedShop({Road::kClerk});
        road.seedGoods({{kStyleA, QStringLiteral("1000"), {"10", "11", "12"}},
                        {kStyleB, QStringLiteral("500"), {"20", "21"}}});
        {
            const auto db = road.database();
            for (const auto &[code, name] : {std::pair {"M1", "North"}, std::pair {"M2", "South"}})
                db->exec(QStringLiteral("INSERT INTO market (market_code, market_name) VALUES "
                                        "(?, ?)"),
                         {QLatin1String(code), QLatin1String(name)});
            db->exec(QStringLiteral("INSERT INTO customer_info (market_code, cus_code, cus_name, "
                                    "cus_address) VALUES (?, ?, ?, ?)"),
                     {QStringLiteral("M1"),
                      QStringLiteral("0100000001"),
                      QStringLiteral("Rivo Traders"),
                      QStringLiteral("Road 1")});
            if (!vatPercent.isEmpty())
                db->exec(QStringLiteral("UPDATE AppConfigure SET VatRate = ?"), {vatPercent});
        }
        road.start();
        const auto main = road.logInToMainWindow();
        if (main.isEmpty())
            return main;
        road.clickFrame(main);
        road.key(QStringLiteral("alt+f Right Down Down Down Down Return"));
        return main;
    }

    // With the keys in the product code: each line from the goods list (the keys that pick
    // it, the quantity); Enter in the order quantity proposes the invoice quantity, Enter
    // there goes on to the discount, Enter adds the line. Then on to Paid By, which drops
    // down on its first entry, Card: Cash proposes the whole amount in the paid amount; on
    // past the Less to Save.
    static void sellForCash(Road &road,
                            const std::vector<std::pair<const char *, const char *>> &lines)
    {
        for (const auto &[pick, quantity] : lines) {
            road.key(QStringLiteral("Return"));
            road.key(QLatin1String(pick));
            road.type(QLatin1String(quantity));
            road.key(QStringLiteral("Return Return Return"));
        }
        road.key(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab Tab"));
        road.key(QStringLiteral("Down Return"));
        road.key(QStringLiteral("Tab Tab space"));
    }

private slots:
    void wholesaleInvoiceForCash()
    {
        Road road(display());
        const auto main = openInvoice(road);
        QVERIFY(!main.isEmpty());

        // Enter opens the customer list on its grid, Enter picks the customer and the keys go
        // on to the product code.
        road.key(QStringLiteral("Return Return"));

        // Two lines from the goods list: 2 of the first style, 1 of the second.
        sellForCash(road, {{"Return", "2"}, {"Down Return", "1"}});

        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("CustomerAccount")) == 1; },
                              kv::e2e::kSignBound));
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("cus_code = '0100000001' AND PaymentType = 'Cash' "
                                          "AND CardName = 'BDT' AND TotalAmount = 2500")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("product_sales"),
                           QStringLiteral("StyleNo = 'AB0000000001' AND invoice_qnty = 2")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("product_sales"),
                           QStringLiteral("StyleNo = 'AB0000000002' AND invoice_qnty = 1")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("Barcode"), QStringLiteral("Status = '0'")), 3);
        QCOMPARE(road.rows(QStringLiteral("Barcode"),
                           QStringLiteral("Status = '1' AND Barcodenum IN ('12', '21')")),
                 2);
        QCOMPARE(road.rows(QStringLiteral("ShopStock"),
                           QStringLiteral("StyleNo = 'AB0000000001' AND QuantityonHand = 1 "
                                          "AND SoldQuantity = 2")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("money_received")), 1);
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // Add beside the customer code hides the invoice behind the customer entry; the entry's
    // Add opens the area list, Enter on the second area; code, name, grade, contact person
    // and address by keys, the contact number proposed from the code; Save & Next keeps the
    // customer; Exit (reached by Shift+Tab from the name, wrapping round) shows the invoice
    // again with the keys in its customer code, whose list finds the new customer by its
    // code; one line for cash and Save.
    void customerAddedFromTheInvoice()
    {
        Road road(display());
        const auto main = openInvoice(road);
        QVERIFY(!main.isEmpty());
        // (Buttons are pressed by Space on them: a button's letter clicks it only once its
        // flash is over, and keys typed meanwhile still go to the box that had them.)
        // Add beside the code; the entry opens with the keys on its own Add. The area list
        // opens on the first area: Down to the second.
        road.key(QStringLiteral("Tab space"));
        road.key(QStringLiteral("space"));
        road.key(QStringLiteral("Down Return"));
        road.type(QStringLiteral("1712345678"));
        road.key(QStringLiteral("Return"));
        road.type(QStringLiteral("rahim traders"));
        // The grade list drops down as the keyboard reaches it, its first grade marked.
        road.key(QStringLiteral("Return Return"));
        road.type(QStringLiteral("rahim"));
        road.key(QStringLiteral("Return"));
        road.type(QStringLiteral("5 lake road"));
        road.key(QStringLiteral("Return Return space"));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("customer_info")) == 2; },
                              kv::e2e::kSignBound));
        QCOMPARE(road.rows(QStringLiteral("customer_info"),
                           QStringLiteral("cus_code = '1712345678' AND market_code = 'M2' AND "
                                          "cus_name = 'Rahim Traders' AND cus_grade = 'A' AND "
                                          "contact_person = 'Rahim' AND cus_address = '5 Lake "
                                          "Road' AND contract_no = '01712345678'")),
                 1);

        // Exit, then the new customer from the invoice's customer list, narrowed by its code.
        road.key(QStringLiteral("shift+Tab shift+Tab shift+Tab space"));
        road.key(QStringLiteral("Return"));
        road.type(QStringLiteral("1712"));
        road.key(QStringLiteral("Return"));
        sellForCash(road, {{"Return", "1"}});
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("CustomerAccount")) == 1; },
                              kv::e2e::kSignBound));
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("cus_code = '1712345678' AND market_code = 'M2' AND "
                                          "TotalAmount = 1000")),
                 1);
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }

    // At 15 % VAT: one piece at 1000 on credit (Cash, the proposed 1150 typed over with 0),
    // Save; then Account, Money Receive: the customer, Cash, the invoice's number and 1150,
    // Save. The invoice owes its whole 1150 after the save and nothing after the receipt, and
    // its VAT of 150 reaches the day book with the payment.
    void invoiceOnCreditPaidLater()
    {
        Road road(display());
        const auto main = openInvoice(road, QStringLiteral("15"));
        QVERIFY(!main.isEmpty());
        road.key(QStringLiteral("Return Return"));
        road.key(QStringLiteral("Return Return"));
        road.type(QStringLiteral("1"));
        road.key(QStringLiteral("Return Return Return"));
        road.key(QStringLiteral("Tab Tab Tab Tab Tab Tab Tab Tab"));
        road.key(QStringLiteral("Down Return"));
        road.key(QStringLiteral("ctrl+a"));
        road.type(QStringLiteral("0"));
        road.key(QStringLiteral("Tab Tab space"));
        QVERIFY(kv::e2e::poll([&] { return road.rows(QStringLiteral("CustomerAccount")) == 1; },
                              kv::e2e::kSignBound));
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("TotalAmount = 1000 AND PaidAmount = -150 AND "
                                          "DueAmount = 1150")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("money_received")), 0);
        QString invoice;
        {
            const auto db = road.database();
            invoice = db->scalar(QStringLiteral("SELECT SBillno FROM CustomerAccount")).toString();
        }

        // The customer list's first customer, Cash, the invoice as the reference, the whole
        // 1150 paid, Save.
        QVERIFY(road.receiveCash(main, invoice, QStringLiteral("1150")));
        QCOMPARE(road.rows(QStringLiteral("money_received"),
                           QStringLiteral("amount = 1150 AND payment_type = 'Cash' AND "
                                          "Reference = '%1'")
                               .arg(invoice)),
                 1);
        QCOMPARE(road.rows(QStringLiteral("CustomerAccount"),
                           QStringLiteral("PaidAmount = 1000 AND DueAmount = 0")),
                 1);
        QCOMPARE(road.rows(QStringLiteral("AccountRecord"), QStringLiteral("VatAmount = 150")), 1);
        QVERIFY(road.exitFromMainWindow(main));
        QCOMPARE(road.waitExit(), 0);
    }
};

QTEST_MAIN(TestWholesaleRoad)
#include "tst_wholesale_road.moc"
