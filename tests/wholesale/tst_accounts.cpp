// The wholesale account routines on both engines: invoice numbers, an invoice's amount and
// settled part, a customer's balance, and the one account row per invoice number.

#include "support/shopsession.h"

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

    // One unit at 110 less 7 at 15 %: 118 owed with VAT ((110 + 17) - (7 + 2)); the save
    // stores 103 received of the 119 paid (the VAT of 103 is 16); once paid, 119 counts as
    // settled and the customer is owed 1.
    void invoiceAmounts_data() { kv::test::engineRowsOnly(); }
    void invoiceAmounts()
    {
        KV_OPEN_SHOP(shop);
        const QString inv = QStringLiteral("0726050001");
        line(shop, inv, "110", "7", 1);
        account(shop, inv, "110", "7", "103");
        QCOMPARE(kv::wholesale::invoiceNetAmount(shop.db(), inv, kVat), m("118"));
        // The VAT part word is exact: "unit" is not "Unit" and gives the discounts' VAT.
        QCOMPARE(kv::wholesale::invoiceLineAmount(shop.db(), inv, QStringLiteral("Unit"), kVat), m("17"));
        QCOMPARE(kv::wholesale::invoiceLineAmount(shop.db(), inv, QStringLiteral("unit"), kVat), m("2"));
        QCOMPARE(kv::wholesale::invoiceDue(shop.db(), inv, kVat), Money());
        QCOMPARE(kv::wholesale::customerOutstanding(shop.db(), QStringLiteral("C1"), kVat), m("118"));

        receipt(shop, inv, "103", "0");
        QCOMPARE(kv::wholesale::invoiceDue(shop.db(), inv, kVat), m("119"));
        QCOMPARE(kv::wholesale::customerOutstanding(shop.db(), QStringLiteral("C1"), kVat), m("-1"));

        // Without a VAT rate the account's totals count: 110 - 7, and a Less let off later.
        QCOMPARE(kv::wholesale::invoiceNetAmount(shop.db(), inv, Money()), m("103"));
        QCOMPARE(kv::wholesale::invoiceDue(shop.db(), inv, Money()), m("103"));
        QCOMPARE(kv::wholesale::invoiceNetAmount(shop.db(), QStringLiteral("none"), Money()), Money());
    }

    // Condition receipts and payments on account both come off the balance; receipts of
    // another customer do not.
    void customerOutstanding_data() { kv::test::engineRowsOnly(); }
    void customerOutstanding()
    {
        KV_OPEN_SHOP(shop);
        line(shop, QStringLiteral("0726050001"), "1000", "0", 1);
        account(shop, QStringLiteral("0726050001"), "1000", "0", "0");
        line(shop, QStringLiteral("0726050002"), "500", "100", 2);
        account(shop, QStringLiteral("0726050002"), "1000", "200", "0");
        receipt(shop, QStringLiteral("77"), "300", "20", QStringLiteral("Condition"));
        receipt(shop, QStringLiteral("advance"), "100", "0");
        receipt(shop, QStringLiteral("advance"), "999", "0", QStringLiteral("Cash"), QStringLiteral("C2"));
        // 1150 + (575 - 115) x 2 = 2070, less 320 and 100.
        QCOMPARE(kv::wholesale::customerOutstanding(shop.db(), QStringLiteral("C1"), kVat), m("1650"));
        QCOMPARE(kv::wholesale::customerOutstanding(shop.db(), QStringLiteral("C9"), kVat), Money());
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
