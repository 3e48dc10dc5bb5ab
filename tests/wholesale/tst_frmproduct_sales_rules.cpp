// The wholesale invoice's entry rules: the discount cap and how the discount box settles,
// the checks of ADD Product with the fourteen-line limit, the line arithmetic and its VAT,
// the paid amount each payment type proposes; the goods list, the scan and the customer
// list on both engines.

#include "support/databases/fixture.h"
#include "support/shops/shopgoods.h"

#include "wholesale/frmScanBarcode_rules.h"
#include "wholesale/frmcus_sales_rules.h"
#include "wholesale/frmproduct_list_rules.h"
#include "wholesale/frmproduct_sales_rules.h"

#include <QTest>

using namespace kv::wholesale;
using kv::Money;

namespace {

// Dereferences the parse result without a check, so use it with literals that Money::parse can
// read.
Money m(const char *text)
{
    return *Money::parse(QLatin1String(text));
}

// Writes onHand as both the received and the on-hand quantity, with nothing sold, so a row starts
// out consistent. The default status "1" makes it an open row, which the goods list shows;
// goodsList passes "0" for a row that must stay out of it.
void stockRow(kv::db::Database &db,
              const QString &style,
              const QString &pid,
              double price,
              int onHand,
              const QDate &date,
              const QString &status = QStringLiteral("1"),
              const QString &design = QStringLiteral("D1"))
{
    db.exec(QStringLiteral("INSERT INTO ShopStock (Pid, ReceiveQuantity, QuantityonHand, "
                           "SoldQuantity, SalePrice, StyleNo, DesignNo, StockStatus, StockDate) "
                           "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?)"),
            {pid, onHand, onHand, price, style, design, status, date});
}

// Fills the fields by position, so their order must match LineEntry. The unit price of 1000 keeps
// the sums easy to follow: two pieces make 2000.
LineEntry entry(const QString &style,
                const char *order = "3",
                const char *invoice = "3",
                const char *discount = "0")
{
    return {QStringLiteral("P01"),
            style,
            QLatin1String(order),
            QLatin1String(invoice),
            QStringLiteral("50"),
            QStringLiteral("1000"),
            QLatin1String(discount)};
}

} // namespace

// The rules on plain values are checked without a database and the sheet's own rules on SQLite
// alone, while the goods list, scan and customer list run once for each engine row of their _data
// slot. Every test that needs a shop opens its own, so no rows carry over from one test to the
// next.
class TestInvoiceRules : public QObject
{
    Q_OBJECT

private slots:
    // A discount over the cap loses its last character until it fits or only one is left. So 378
    // against 377 becomes 37, not 377, and 45 against a cap of 0 stops at 4 although 4 is still
    // over. A percentage is first turned into an amount: 100% of 1000 is 1000, and a single cut
    // gives 100, which is within 300.
    void discountCapAndSettling()
    {
        // The cap is 30% of the price in whole units. For 1255 that is 376.5, which becomes 377;
        // rounding to even, as the typed percentage does below, would give 376. For 99 it is 29.7,
        // which becomes 30.
        QCOMPARE(maxUnitDiscount(m("1250")), m("375"));
        QCOMPARE(maxUnitDiscount(m("1255")), m("377"));
        QCOMPARE(maxUnitDiscount(m("99")), m("30"));

        // clang-format off
        const struct { const char *price; const char *cap; const char *typed; const char *settled; bool percent; } cases[] = {
            {"1255", "377", "378",  "37",  false}, // over the cap: cut a character at a time
            {"1255", "377", "377",  "377", false},
            {"1255", "377", "10%",  "126", true},  // 125.5 to the even whole unit
            {"1000", "300", "100%", "100", true},  // 1000 over the cap, then cut
            {"1000", "0",   "45",   "4",   false}, // no cap yet: one character is kept
            {"1000", "0",   "9",    "9",   false},
            {"1000", "300", "abc",  "",    false}, // unreadable: emptied
            {"1000", "300", "-5",   "",    false},
            {"1000", "300", "",     "",    false},
        };
        // clang-format on
        for (const auto &c : cases)
            QCOMPARE(settleDiscount(QLatin1String(c.typed), m(c.price), m(c.cap)),
                     (SettledDiscount {QLatin1String(c.settled), c.percent}));

        // Must come before the text is read: on failure QVERIFY leaves the test, so an empty
        // result is never dereferenced.
        QVERIFY(percentKeyRefusal(QStringLiteral("35")));
        QCOMPARE(percentKeyRefusal(QStringLiteral("35"))->text,
                 QStringLiteral("Discount amount may not be more than 30%."));
        QVERIFY(!percentKeyRefusal(QStringLiteral("30")));
        QVERIFY(!percentKeyRefusal(QStringLiteral("10")));
        // Not a plain comparison with 30: 100 gets past the key press, and it is the settling
        // above that brings 100% down to an amount within the cap.
        QVERIFY(!percentKeyRefusal(QStringLiteral("100")));
    }

    // The proposal is the smaller of the two quantities, whichever side it is on.
    void proposedQuantity()
    {
        QCOMPARE(proposedInvoiceQuantity(QStringLiteral("10"), QStringLiteral("6")),
                 QStringLiteral("6"));
        QCOMPARE(proposedInvoiceQuantity(QStringLiteral("4"), QStringLiteral("6")),
                 QStringLiteral("4"));
        // As text "10" sorts before "9", so a string comparison would propose 10 here.
        QCOMPARE(proposedInvoiceQuantity(QStringLiteral("9"), QStringLiteral("10")),
                 QStringLiteral("9")); // compared as numbers, not as text
        // A blank on either side gives no proposal at all, which the caller must tell apart from a
        // proposed 0.
        QVERIFY(!proposedInvoiceQuantity(QString(), QStringLiteral("6")));
        QVERIFY(!proposedInvoiceQuantity(QStringLiteral("4"), QString()));
    }

    // Each refused entry breaks one rule and satisfies those checked before it, so the focus and
    // text show which check answered.
    void addLineChecks()
    {
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        // The entry carries only the product code; the name "Shirt" expected on the first line at
        // the end comes from this record.
        kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
        InvoiceSheet sheet;
        // Folds a refusal into "focus|text" and an accepted entry into an empty string. It really
        // calls addLine, so every accepted entry stays on the sheet and counts towards the
        // duplicate check and the limit further down.
        const auto focusOf = [&](LineEntry e) {
            const auto r = sheet.addLine(shop.db(), e);
            return r ? r->notice.focus + QLatin1Char('|') + r->notice.text : QString();
        };
        LineEntry e = entry(QStringLiteral("S1"));
        // A code of spaces only counts as blank.
        e.productCode = QStringLiteral("  ");
        QCOMPARE(focusOf(e), QStringLiteral("txtpro_code|Please Select Product Code"));
        // A blank quantity only moves the focus and says nothing, while a typed 0 also gets a
        // message. The invoice quantity below follows the same pattern.
        e = entry(QStringLiteral("S1"), "");
        QCOMPARE(focusOf(e), QStringLiteral("txtorder_qnty|"));
        e = entry(QStringLiteral("S1"), "0");
        QCOMPARE(focusOf(e), QStringLiteral("txtorder_qnty|Please Insert Order Quantity"));
        e = entry(QStringLiteral("S1"), "3", "");
        QCOMPARE(focusOf(e), QStringLiteral("txtinvoice_qnty|"));
        e = entry(QStringLiteral("S1"), "3", "0");
        QCOMPARE(focusOf(e), QStringLiteral("txtinvoice_qnty|Please Insert Invoice Quantity"));
        // 7 is within the order of 9 but over the stock of 6, so only the stock limit can refuse
        // it, again without words.
        e = entry(QStringLiteral("S1"), "9", "7");
        e.stockQty = QStringLiteral("6");
        QCOMPARE(focusOf(e), QStringLiteral("txtinvoice_qnty|"));
        // None of the refusals above may leave a partial line behind.
        QVERIFY(sheet.lines().empty());

        QCOMPARE(focusOf(entry(QStringLiteral("S1"))), QString());
        // The style number is what makes a duplicate: the loop below adds thirteen more lines with
        // this same product code, and all are accepted.
        const auto again = sheet.addLine(shop.db(), entry(QStringLiteral("S1")));
        QVERIFY(again);
        QCOMPARE(again->notice.text, QStringLiteral("Product Already Exist in the LIST"));
        QCOMPARE(again->emptied.size(), 3);
        // On a recalled invoice the same duplicate gets a text that ends in a full stop, and the
        // boxes to empty include the rate. The flag is reset afterwards so that the limit is
        // tested on a new invoice.
        sheet.recalled = true;
        const auto recalledAgain = sheet.addLine(shop.db(), entry(QStringLiteral("S1")));
        QCOMPARE(recalledAgain->notice.text, QStringLiteral("Product Already Exist in the LIST."));
        QVERIFY(recalledAgain->emptied.contains(QStringLiteral("txtrate")));
        sheet.recalled = false;

        // Fourteen lines by hand; the fifteenth is refused and the grid keeps 16 rows.
        for (int i = 2; i <= 14; ++i)
            QCOMPARE(focusOf(entry(QStringLiteral("S%1").arg(i))), QString());
        QCOMPARE(sheet.gridRows(), 16);
        // S15 is a style the sheet does not hold, so the refusal comes from the limit and not from
        // the duplicate check.
        QCOMPARE(focusOf(entry(QStringLiteral("S15"))),
                 QStringLiteral("txtpro_code|You allrady take the maximum number of product."));
        QCOMPARE(sheet.lines().size(), std::size_t(14));
        QCOMPARE(sheet.lines().front().name, QStringLiteral("Shirt"));
    }

    // Follows one sheet through adding and removing lines, comparing the totals after each step,
    // then repeats the first line on a sheet without a rate.
    void lineArithmetic()
    {
        kv::test::ShopDb shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        InvoiceSheet sheet(m("0.15"));
        QVERIFY(!sheet.addLine(shop.db(), entry(QStringLiteral("S1"), "2", "2", "3")));
        // Two pieces at 1000 make 2000, and 3 off each makes 6, leaving 1994. The VAT is 15% of
        // the 2000 before discount, so 300 and not 299.1, and the net payable is 1994 + 300 =
        // 2294.
        InvoiceTotals t {2, m("2000"), m("6"), m("1994"), m("300"), m("2294")};
        QCOMPARE(sheet.totals(), t);
        // A blank discount counts as 0 and the line's VAT is on the whole price.
        QVERIFY(!sheet.addLine(shop.db(), entry(QStringLiteral("S2"), "1", "1", "")));
        // The 300 of the first line plus 15% of 1000 for the second.
        QCOMPARE(sheet.totals().vat, m("450"));
        QCOMPARE(sheet.lines().back().discount, Money());
        // Removes by position, so S2 is left; the totals must fall back to that line alone, with
        // no trace of the 6 discount or the 300 VAT of S1.
        sheet.removeLine(0);
        QCOMPARE(sheet.totals(),
                 (InvoiceTotals {1, m("1000"), Money(), m("1000"), m("150"), m("1150")}));

        // Without a VAT rate the VAT and the net payable stay 0.
        InvoiceSheet noVat;
        QVERIFY(!noVat.addLine(shop.db(), entry(QStringLiteral("S1"), "2", "2", "3")));
        QCOMPARE(noVat.totals().vat, Money());
        // The net payable does not fall back to the net value when there is no rate. Code that
        // needs the amount due without VAT has to read netValue, as the paid amounts do when their
        // last argument is false.
        QCOMPARE(noVat.totals().netPayable, Money());
        QCOMPARE(noVat.totals().netValue, m("1994"));
    }

    // The last argument picks the base: true starts from the net payable of 2294, false from the
    // net value of 1994. Cash and card propose that base minus the less amount, so 2294 - 94 =
    // 2200, while a condition sale proposes 0 whatever the totals are.
    void paidAmounts()
    {
        const InvoiceTotals t {2, m("2000"), m("6"), m("1994"), m("300"), m("2294")};
        QCOMPARE(proposedPaid(kv::core::PaymentKind::Cash, t, QStringLiteral("0"), true),
                 QStringLiteral("2294"));
        QCOMPARE(proposedPaid(kv::core::PaymentKind::Card, t, QStringLiteral("94"), true),
                 QStringLiteral("2200"));
        QCOMPARE(proposedPaid(kv::core::PaymentKind::Cash, t, QStringLiteral("0"), false),
                 QStringLiteral("1994"));
        QCOMPARE(proposedPaid(kv::core::PaymentKind::Condition, t, QStringLiteral("0"), true),
                 QStringLiteral("0"));
        QCOMPARE(paidAfterLess(t, QStringLiteral("50"), false), QStringLiteral("1944"));
        // A half unit: 100.5 is proposed as 100, where rounding halves up would give 101.
        const InvoiceTotals half {1, m("100.5"), Money(), m("100.5"), Money(), Money()};
        QCOMPARE(paidAfterLess(half, QStringLiteral("0"), false), QStringLiteral("100"));
    }

    // Supplies the engine rows; QTest runs the slot of the same name once for each, and the open
    // macro there takes its engine from the current row.
    void goodsList_data() { kv::test::engineRowsOnly(); }
    void goodsList()
    {
        KV_OPEN_SHOP_DB(shop);
        kv::db::Database &db = shop.db();
        kv::test::addProduct(db, QStringLiteral("P1"), QStringLiteral("Blazer"));
        kv::test::addProduct(db, QStringLiteral("P2"), QStringLiteral("Anorak"));
        kv::test::addProduct(db, QStringLiteral("P3"), QStringLiteral("Coat"));
        // Two open rows of one style: the older with pieces gives the goods id and price.
        stockRow(
            db, QStringLiteral("AB1200000001"), QStringLiteral("P2"), 500, 0, QDate(2024, 1, 1));
        stockRow(
            db, QStringLiteral("AB1200000001"), QStringLiteral("P1"), 700, 4, QDate(2024, 3, 1));
        stockRow(
            db, QStringLiteral("AB1200000001"), QStringLiteral("P2"), 600, 2, QDate(2024, 2, 1));
        stockRow(
            db, QStringLiteral("CD3400000002"), QStringLiteral("P3"), 900, 0, QDate(2024, 1, 1));
        // Has five pieces on hand, so only its status can keep it off the list.
        stockRow(db,
                 QStringLiteral("EF1200000003"),
                 QStringLiteral("P3"),
                 300,
                 5,
                 QDate(2024, 1, 1),
                 QStringLiteral("0"));

        const auto styles = [](const QList<StyleRow> &rows) {
            QStringList out;
            for (const StyleRow &r : rows)
                out << r.styleNo + QLatin1Char('/') + r.name;
            return out;
        };
        // The three open rows of AB1200000001 give two entries, because the two P2 rows fold into
        // one. Anorak comes before Blazer although its code P2 is the higher one. CD3400000002 is
        // listed even with nothing on hand.
        QCOMPARE(styles(listStyles(db, QString())),
                 QStringList({"AB1200000001/Anorak", "AB1200000001/Blazer", "CD3400000002/Coat"}));
        // The spaces around the search text are dropped, and it matches inside the style number,
        // not just at its start. EF1200000003 contains 12 too but is closed.
        QCOMPARE(styles(listStyles(db, QStringLiteral(" 12 "))),
                 QStringList({"AB1200000001/Anorak", "AB1200000001/Blazer"}));
        // The quote has to reach the query as plain text: it must find nothing rather than break
        // the statement.
        QCOMPARE(listStyles(db, QStringLiteral("'%")).size(), 0);

        // The first entry is the P2 one. Its January row at 500 has no pieces and is passed over,
        // so the February row at 600 gives the price, ahead of the March row at 700.
        const auto pick = pickStyle(db, listStyles(db, QStringLiteral("AB")).front());
        QVERIFY(pick);
        QCOMPARE(pick->pid, QStringLiteral("P2"));
        QCOMPARE(pick->price, m("600"));
        // Counts the whole style across both goods ids, 0 + 4 + 2, not just the two pieces of the
        // row that gave the price.
        QCOMPARE(pick->stockQty, QStringLiteral("6"));
        QCOMPARE(pick->name, QStringLiteral("Anorak Anorak desc D1"));
        // Listed while its row is open, but nothing on hand to pick.
        QVERIFY(!pickStyle(db, listStyles(db, QStringLiteral("CD")).front()));
    }

    void scan_data() { kv::test::engineRowsOnly(); }
    void scan()
    {
        KV_OPEN_SHOP_DB(shop);
        kv::db::Database &db = shop.db();
        kv::test::addProduct(db, QStringLiteral("P1"), QStringLiteral("Blazer"));
        stockRow(
            db, QStringLiteral("AB1200000001"), QStringLiteral("P1"), 995, 2, QDate(2024, 1, 1));
        // P9 is never added as a product. The style can still be scanned, since it is in stock,
        // but the move to the sheet further down leaves it out.
        stockRow(
            db, QStringLiteral("CD3400000002"), QStringLiteral("P9"), 100, 3, QDate(2024, 1, 1));
        stockRow(
            db, QStringLiteral("EF5600000003"), QStringLiteral("P1"), 100, 0, QDate(2024, 1, 1));
        // The audit's counts never reach the wholesale scan.
        db.exec(QStringLiteral("INSERT INTO ScanData (StyleNo, Pid, Unitprice, Quantity) "
                               "VALUES (?, ?, ?, ?)"),
                {QStringLiteral("AB1200000001"), QStringLiteral("P1"), 995.0, 7});

        ScanList list;
        // Every "counted" answer has also raised the count in the shared list, so the order of the
        // calls below matters. Without a second argument the scan is made for an invoice that is
        // not recalled.
        const auto said = [&](const QString &typed, const ScanInvoice &inv = {}) {
            const ScanOutcome o = scanStyle(db, list, typed, inv);
            return o.notice ? o.notice->text.trimmed() : QStringLiteral("counted");
        };
        QCOMPARE(said(QString()), QStringLiteral("Please inset a barcode number."));
        QCOMPARE(said(QStringLiteral("AB12")), QStringLiteral("Invalid barcode number."));
        QCOMPARE(said(QStringLiteral("ZZ9900000009")),
                 QStringLiteral("Barcode number not found in shop stock."));
        // The row exists but has no pieces, and gets the same answer as a style that is not in
        // stock at all.
        QCOMPARE(said(QStringLiteral("EF5600000003")),
                 QStringLiteral("Barcode number not found in shop stock."));
        // Lower case counts as the same style: this scan and the next use up the two pieces on
        // hand, so the third is refused.
        QCOMPARE(said(QStringLiteral("ab1200000001")), QStringLiteral("counted"));
        QCOMPARE(said(QStringLiteral("AB1200000001")), QStringLiteral("counted"));
        QCOMPARE(said(QStringLiteral("AB1200000001")),
                 QStringLiteral("This barcode holder's goods stock is not sufficient."));
        QCOMPARE(said(QStringLiteral("CD3400000002")), QStringLiteral("counted"));
        // Two of AB1200000001 and one of CD3400000002; the refused scans added nothing.
        QCOMPARE(list.total(), qint64(3));
        QCOMPARE(list.counts().front().styleNo, QStringLiteral("AB1200000001"));

        // A recalled invoice refuses a style it holds.
        db.exec(QStringLiteral("INSERT INTO product_sales (invoice_no, StyleNo, invoice_qnty) "
                               "VALUES (?, ?, ?)"),
                {QStringLiteral("0726050001"), QStringLiteral("CD3400000002"), 1});
        // Three pieces are on hand and one is counted, so stock is not the reason: the refusal
        // comes from the sales row of that invoice number, found despite the lower case.
        QCOMPARE(said(QStringLiteral("cd3400000002"), {true, QStringLiteral("0726050001")}),
                 QStringLiteral("Product Already Exist in the LIST."));

        // The move: 30 % of the whole price off each unit, the VAT per unit rounded up; the
        // style without goods is not moved, nor one the sheet holds already.
        InvoiceSheet sheet(m("0.15"));
        moveScanned(db, list, sheet);
        QCOMPARE(sheet.lines().size(), std::size_t(1));
        const SheetLine &line = sheet.lines().front();
        // Unlike the cap for typed discounts, this 30% is not brought to a whole unit: 995 gives
        // 298.5.
        QCOMPARE(line.discount, m("298.5"));
        QCOMPARE(line.subTotal, m("1990"));
        QCOMPARE(line.invoiceQty, qint64(2));
        QVERIFY(!line.added);
        // Here the VAT is on the discounted price, unlike a line added by hand: 995 - 298.5 =
        // 696.5, 15% of it is 104.475, rounded up to 105, and two pieces make 210. Rounding after
        // multiplying would give 209. The net payable is 1393 + 210 = 1603.
        QCOMPARE(sheet.totals(),
                 (InvoiceTotals {2, m("1990"), m("597"), m("1393"), m("210"), m("1603")}));
        moveScanned(db, list, sheet);
        QCOMPARE(sheet.lines().size(), std::size_t(1));
        // Neither the scans nor the moves wrote to the audit's table.
        QCOMPARE(db.scalar(QStringLiteral("SELECT Quantity FROM ScanData")).toInt(), 7);
    }

    void customerList_data() { kv::test::engineRowsOnly(); }
    void customerList()
    {
        KV_OPEN_SHOP_DB(shop);
        kv::db::Database &db = shop.db();
        // Name and address are variants so that a customer can be stored with NULL in either,
        // which an empty QVariant binds.
        const auto customer = [&](const char *area,
                                  const char *code,
                                  const QVariant &name,
                                  const QVariant &address) {
            db.exec(QStringLiteral("INSERT INTO customer_info (market_code, cus_code, cus_name, "
                                   "cus_address) VALUES (?, ?, ?, ?)"),
                    {QLatin1String(area), QLatin1String(code), name, address});
        };
        // Only M1 gets a market record, so Mike's area M9 has none.
        db.exec(QStringLiteral("INSERT INTO market (market_code, market_name) VALUES (?, ?)"),
                {QStringLiteral("M1"), QStringLiteral("North")});
        customer("M1", "0100000002", QStringLiteral("Alpha"), QStringLiteral("Road 1\r\nTown"));
        customer("M1", "0100000001", QStringLiteral("Zulu"), QVariant());
        customer("M9", "0200000003", QStringLiteral("Mike"), QStringLiteral("x"));
        customer("M1", "0200000004", QVariant(), QVariant());

        const auto codes = [](const QList<CustomerRow> &rows) {
            QStringList out;
            for (const CustomerRow &r : rows)
                out << r.code;
            return out;
        };
        // The first row is left out of the comparison. The other three must come by name, Alpha,
        // Mike, Zulu, which is not their code order. The nameless customer may not appear among
        // them, although PostgreSQL by default sorts NULL last.
        QCOMPARE(codes(listCustomers(db)).mid(1),
                 QStringList({"0100000002", "0200000003", "0100000001"}));
        // The search goes by the start of the code and sorts by code, so the two come in the
        // opposite order to the list above.
        QCOMPARE(codes(findCustomers(db, QStringLiteral("01"))),
                 QStringList({"0100000001", "0100000002"}));
        // An empty search finds every customer with a name; 0200000004 has none and stays out.
        QCOMPARE(codes(findCustomers(db, QString())),
                 QStringList({"0100000001", "0100000002", "0200000003"}));
        // Both 01 codes contain a 1, but none starts with it.
        QCOMPARE(codes(findCustomers(db, QStringLiteral("1"))), QStringList());

        // The row passed in has only code and name, so the address and the area must be read from
        // the database. The line break in the stored address becomes one space, which keeps it on
        // a single line.
        const auto pick
            = pickCustomer(db, {QStringLiteral("0100000002"), QStringLiteral("Alpha"), {}});
        QCOMPARE(pick,
                 (CustomerPick {QStringLiteral("0100000002"),
                                QStringLiteral("Alpha"),
                                QStringLiteral("Road 1 Town"),
                                QStringLiteral("M1"),
                                QStringLiteral("North")}));
        // A customer whose area is not in the list cannot be picked; nor a blank row.
        QVERIFY(!pickCustomer(db, {QStringLiteral("0200000003"), QStringLiteral("Mike"), {}}));
        QVERIFY(!pickCustomer(db, {}));
    }
};

// Supplies main(). The class is declared in this .cpp, so the moc output included below is needed
// for its slots to be found and run.
QTEST_MAIN(TestInvoiceRules)
#include "tst_frmproduct_sales_rules.moc"
