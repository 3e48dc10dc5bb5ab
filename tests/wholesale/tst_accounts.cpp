// The wholesale account routines on both engines: invoice numbers, an invoice's amount and
// settled part, a customer's balance, and the one account row per invoice number.

#include "support/shops/shopsession.h"

#include "wholesale/accounts.h"
#include "wholesale/invoiceamount.h"

#include "core/schema.h"

#include <QTest>

using kv::Money;
using kv::test::ShopSession;

namespace {

Money m(const char *text)
{
    return *Money::parse(QLatin1String(text));
}

const Money kVat = m("0.15");
const QDate kToday(2026, 5, 14);

void line(ShopSession &s, const QString &invoice, const char *price, const char *discount, int qty,
          const QString &style = QStringLiteral("ST1"), const QString &customer = QStringLiteral("C1"))
{
    s.insert(QStringLiteral("product_sales"),
             {"invoice_no", "StyleNo", "invoice_qnty", "UnitPrice", "discount", "cus_code"},
             {invoice, style, qty, m(price).toVariant(), m(discount).toVariant(), customer});
}

void account(ShopSession &s, const QString &invoice, const char *total, const char *discount,
             const char *paid, const QString &customer = QStringLiteral("C1"))
{
    s.insert(QStringLiteral("CustomerAccount"),
             {"SBillno", "cus_code", "TotalAmount", "TotalDiscount", "PaidAmount", "DueAmount"},
             {invoice, customer, m(total).toVariant(), m(discount).toVariant(),
              m(paid).toVariant(), 0});
}

void receipt(ShopSession &s, const QString &reference, const char *amount, const char *less,
             const QString &type = QStringLiteral("Cash"),
             const QString &customer = QStringLiteral("C1"))
{
    s.insert(QStringLiteral("money_received"),
             {"cus_code", "amount", "lessamount", "payment_type", "Reference"},
             {customer, m(amount).toVariant(), m(less).toVariant(), type, reference});
}

} // namespace

class TestAccounts : public QObject
{
    Q_OBJECT

private slots:
    // Numbers stored as "line:<number>" (an invoice line) or "account:<number>" (an account
    // row without lines left).
    void nextInvoiceNumber_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("next");
        // clang-format off
        struct Row { const char *name; QStringList stored; const char *next; };
        const Row rows[] = {
            {"first of the month",        {},                                              "0726050001"},
            {"after 0009",                {"line:0726050009", "line:0726050002"},          "0726050010"},
            {"after 0999",                {"line:0726050999"},                             "0726051000"},
            {"after 9999",                {"line:0726059999"},                             "07260510000"},
            {"past 9999 goes on",         {"line:07260510000", "line:0726059999"},         "07260510001"},
            {"fully returned not reused", {"line:0726050003", "account:0726050005"},       "0726050006"},
            {"other months and shops",    {"line:0726040050", "account:0826050007"},      "0726050001"},
        };
        // clang-format on
        for (const Row &r : rows)
            kv::test::addEngineRows(r.name, [&](QTestData &d) { d << r.stored << QString::fromLatin1(r.next); });
    }
    void nextInvoiceNumber()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, next);
        KV_OPEN_SHOP(shop);
        for (const QString &s : stored) {
            const QString number = s.section(QLatin1Char(':'), 1);
            if (s.startsWith(QLatin1String("line:")))
                line(shop, number, "100", "0", 1);
            else
                account(shop, number, "0", "0", "0");
        }
        const QString prefix = kv::wholesale::invoicePrefix(QStringLiteral("00000107"));
        QCOMPARE(prefix, QStringLiteral("07"));
        QCOMPARE(kv::wholesale::nextInvoiceNumber(shop.db(), prefix, kToday), next);
    }

    // One unit at 110 less 7 at 15 %: the invoice charges 103 and its VAT 16 (15.45 up), 119,
    // as the screen does. Each row is how it was paid, with the account's paid-less-VAT and
    // the receipts naming it as the save and the money receipt leave them; the invoice owes
    // what it charged less what was paid, VAT included, and its Less.
    void invoiceAmounts_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("paidLessVat");
        QTest::addColumn<QStringList>("receipts"); // "amount/less"
        QTest::addColumn<QString>("settled");
        QTest::addColumn<QString>("owed");
        // clang-format off
        struct Row { const char *name; const char *paid; QStringList receipts; const char *settled; const char *owed; };
        const Row rows[] = {
            // saved with nothing paid: -16 paid less VAT, no receipt
            {"nothing paid",                 "-16", {},                 "0",   "119"},
            // paid 119 at the save: 119 - 16 = 103, its receipt 103
            {"paid in full at the save",     "103", {"103/0"},          "119", "0"},
            // nothing at the save, then 119 received against it: -16 + 119
            {"paid in full later",           "103", {"119/0"},          "119", "0"},
            // 100 at the save with 19 let off: 100 - 16 = 84
            {"paid with a Less at the save", "84",  {"84/19"},          "119", "0"},
            // 60 at the save (44), 40 later on the same day's row (84)
            {"paid at the save and later",   "84",  {"84/0"},           "100", "19"},
        };
        // clang-format on
        for (const Row &r : rows)
            kv::test::addEngineRows(r.name, [&](QTestData &d) {
                d << QString::fromLatin1(r.paid) << r.receipts << QString::fromLatin1(r.settled)
                  << QString::fromLatin1(r.owed);
            });
    }
    void invoiceAmounts()
    {
        QFETCH(QString, paidLessVat);
        QFETCH(QStringList, receipts);
        QFETCH(QString, settled);
        QFETCH(QString, owed);
        KV_OPEN_SHOP(shop);
        const QString inv = QStringLiteral("0726050001");
        line(shop, inv, "110", "7", 1);
        account(shop, inv, "110", "7", qPrintable(paidLessVat));
        for (const QString &r : receipts)
            receipt(shop, inv, qPrintable(r.section(QLatin1Char('/'), 0, 0)),
                    qPrintable(r.section(QLatin1Char('/'), 1)));
        QCOMPARE(kv::wholesale::invoiceNetAmount(shop.db(), inv, kVat), m("119"));
        QCOMPARE(kv::wholesale::invoiceDue(shop.db(), inv, kVat), m(qPrintable(settled)));
        QCOMPARE(kv::wholesale::invoiceFigures(shop.db(), inv, kVat).owed(), m(qPrintable(owed)));
        QCOMPARE(kv::wholesale::customerOutstanding(shop.db(), QStringLiteral("C1"), kVat),
                 m(qPrintable(owed)));
        // The VAT part word is exact: "unit" is not "Unit" and gives the discounts' VAT.
        QCOMPARE(kv::wholesale::invoiceLineAmount(shop.db(), inv, QStringLiteral("Unit"), kVat), m("17"));
        QCOMPARE(kv::wholesale::invoiceLineAmount(shop.db(), inv, QStringLiteral("unit"), kVat), m("2"));
        // Without a VAT rate the invoice charges its goods after discount.
        QCOMPARE(kv::wholesale::invoiceNetAmount(shop.db(), inv, Money()), m("103"));
        QCOMPARE(kv::wholesale::invoiceNetAmount(shop.db(), QStringLiteral("none"), Money()), Money());
    }

    // What the customer's invoices owe, less the receipts counted on none of them: condition
    // receipts, payments on account and a number that names no invoice; a receipt naming an
    // invoice counts there once; another customer's receipts do not count.
    void customerOutstanding_data() { kv::test::engineRowsOnly(); }
    void customerOutstanding()
    {
        KV_OPEN_SHOP(shop);
        // 1000 charging 1150: saved unpaid (-150), then 500 received against it (350): owes 650.
        line(shop, QStringLiteral("0726050001"), "1000", "0", 1);
        account(shop, QStringLiteral("0726050001"), "1000", "0", "350");
        receipt(shop, QStringLiteral("0726050001"), "500", "0");
        // 2 x (500 less 100) charging 2 x (400 + 60) = 920, saved unpaid (-120).
        line(shop, QStringLiteral("0726050002"), "500", "100", 2);
        account(shop, QStringLiteral("0726050002"), "1000", "200", "-120");
        receipt(shop, QStringLiteral("77"), "300", "20", QStringLiteral("Condition"));
        receipt(shop, QStringLiteral("advance"), "100", "0");
        receipt(shop, QStringLiteral("990001"), "30", "0");
        receipt(shop, QStringLiteral("advance"), "999", "0", QStringLiteral("Cash"), QStringLiteral("C2"));
        // 650 + 920 less 320, 100 and 30.
        QCOMPARE(kv::wholesale::customerOutstanding(shop.db(), QStringLiteral("C1"), kVat), m("1120"));
        QCOMPARE(kv::wholesale::customerOutstanding(shop.db(), QStringLiteral("C9"), kVat), Money());
        // What the payment on account settled on the second invoice counts there, once.
        shop.insert(QStringLiteral("ReceiptSettlement"), {"cus_code", "Reference", "invoice_no", "amount", "lessamount"},
                    {QStringLiteral("C1"), QStringLiteral("advance"), QStringLiteral("0726050002"),
                     m("100").toVariant(), m("0").toVariant()});
        shop.db().exec(QStringLiteral("UPDATE CustomerAccount SET PaidAmount = -20 WHERE SBillno = '0726050002'"));
        QCOMPARE(kv::wholesale::invoiceFigures(shop.db(), QStringLiteral("0726050002"), kVat).owed(), m("820"));
        QCOMPARE(kv::wholesale::customerOutstanding(shop.db(), QStringLiteral("C1"), kVat), m("1120"));
    }

    // What a payment settles on the invoices in the order given.
    void settleInOrder()
    {
        struct Row
        {
            const char *name;
            std::vector<const char *> owed;
            const char *paid;
            const char *less;
            QStringList settled; // "invoice:amount/less"
        };
        // clang-format off
        const Row rows[] = {
            {"oldest first until spent",          {"920", "920"},       "1500", "0",  {"1:920/0", "2:580/0"}},
            {"nothing owed or a credit passed over", {"0", "-50", "300"}, "200",  "0",  {"3:200/0"}},
            {"the Less after the paid amount",    {"100", "100"},       "150",  "30", {"1:100/0", "2:50/30"}},
            {"more than owed leaves the rest",    {"100"},              "150",  "0",  {"1:100/0"}},
        };
        // clang-format on
        for (const Row &r : rows) {
            std::vector<kv::wholesale::CustomerInvoice> invoices;
            for (const char *owed : r.owed) {
                kv::wholesale::InvoiceFigures f;
                f.goods = m(owed);
                invoices.push_back({QString::number(invoices.size() + 1), f});
            }
            QStringList settled;
            for (const auto &s : kv::wholesale::settleInOrder(invoices, m(r.paid), m(r.less)))
                settled << s.invoiceNo + QLatin1Char(':') + s.amount.toPlainString() + QLatin1Char('/')
                        + s.less.toPlainString();
            QVERIFY2(settled == r.settled, r.name);
        }
    }

    // The VAT collected on an invoice (1 x 1000, VAT 150): its VAT as far as the money paid on
    // it through the drawer reaches, the VAT first; none for a card sale, none from a cheque
    // or a transfer, and a credit moved onto it counts as the drawer's money.
    void vatCollected_data() { kv::test::engineRowsOnly(); }
    void vatCollected()
    {
        struct Paid
        {
            const char *type; // a receipt naming the invoice, or "part:<type>" settled on it
                              // by a receipt of that type ("part:" alone: a moved credit)
            const char *amount;
        };
        struct Row
        {
            const char *name;
            const char *sold; // the invoice's payment type
            std::vector<Paid> paid;
            const char *collected;
        };
        // clang-format off
        const Row rows[] = {
            {"nothing paid",                   "Cash", {},                                      "0"},
            {"less than its VAT",              "Cash", {{"Cash", "100"}},                       "100"},
            {"more than its VAT",              "Cash", {{"Cash", "700"}},                       "150"},
            {"on condition",                   "Cash", {{"part:Condition", "920"}},             "150"},
            {"a card sale",                    "Card", {{"Card", "1150"}},                      "0"},
            {"by cheque",                      "Cash", {{"Cheque", "500"}},                     "0"},
            {"cheque and then cash",           "Cash", {{"Cheque", "500"}, {"Cash", "120"}},    "120"},
            {"a transfer on account",          "Cash", {{"part:T.T", "300"}},                   "0"},
            {"a credit moved onto it",         "Cash", {{"part:", "1150"}},                     "150"},
        };
        // clang-format on
        KV_OPEN_SHOP(shop);
        int n = 0;
        for (const Row &r : rows) {
            const QString invoice = QStringLiteral("07260500%1").arg(++n, 2, 10, QLatin1Char('0'));
            line(shop, invoice, "1000", "0", 1);
            Money paid;
            for (const Paid &p : r.paid)
                paid += m(p.amount);
            account(shop, invoice, "1000", "0", qPrintable((paid - m("150")).toPlainString()));
            shop.db().exec(QStringLiteral("UPDATE CustomerAccount SET PaymentType = ? WHERE "
                                          "SBillno = ?"),
                           {QLatin1String(r.sold), invoice});
            for (const Paid &p : r.paid) {
                const QString type = QLatin1String(p.type);
                if (!type.startsWith(QLatin1String("part:"))) {
                    receipt(shop, invoice, p.amount, "0", type);
                    continue;
                }
                const QString key = invoice + QLatin1Char('-') + type;
                if (type.size() > 5)
                    shop.insert(QStringLiteral("ReceiptKey"), {"receipt_key", "cus_code", "Reference", "payment_type"},
                                {key, QStringLiteral("C1"), QStringLiteral("ADVANCE"), type.mid(5)});
                shop.insert(QStringLiteral("ReceiptSettlement"),
                            {"cus_code", "Reference", "invoice_no", "amount", "lessamount", "receipt_key"},
                            {QStringLiteral("C1"), QStringLiteral("ADVANCE"), invoice,
                             m(p.amount).toVariant(), m("0").toVariant(), key});
            }
            QVERIFY2(kv::wholesale::invoiceFigures(shop.db(), invoice, kVat).vatCollected()
                         == m(r.collected),
                     r.name);
        }
    }

    void customerExists_data() { kv::test::engineRowsOnly(); }
    void customerExists()
    {
        KV_OPEN_SHOP(shop);
        shop.insert(QStringLiteral("customer_info"), {"cus_code", "cus_name"},
                    {QStringLiteral("0100000001"), QStringLiteral("O'Hara Traders")});
        QVERIFY(kv::wholesale::customerExists(shop.db(), QStringLiteral("0100000001")));
        QVERIFY(!kv::wholesale::customerExists(shop.db(), QStringLiteral("0100000002")));
    }

    // A database from before the rule gets it: a second account row under one number is
    // refused.
    void oneAccountRowPerNumber_data() { kv::test::engineRowsOnly(); }
    void oneAccountRowPerNumber()
    {
        KV_OPEN_SHOP(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("DROP INDEX uxCustomerAccountBill"));
        db.exec(QStringLiteral("UPDATE SchemaVersion SET Version = 5"));
        kv::core::upgradeShopSchema(db);
        QCOMPARE(kv::core::storedSchemaVersion(db), kv::core::currentSchemaVersion());
        account(shop, QStringLiteral("0726050001"), "0", "0", "0");
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError,
                                 account(shop, QStringLiteral("0726050001"), "0", "0", "0"));
    }
};

QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
