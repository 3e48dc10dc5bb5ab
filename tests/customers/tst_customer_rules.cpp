// The customer accounts' rules on both engines: registering a customer, the areas and
// customers the look-ups list, and the sundry debtors' save, recall and update.

#include "customers_seed.h"

#include "support/shops/cashbook_seed.h"
#include "support/databases/refusewrites.h"

#include "customers/frmcreditor_info_rules.h"
#include "customers/frmcustomer_info_rules.h"
#include "customers/lookups_rules.h"

#include <QTest>

using namespace kv::customers;
using namespace kv::test::customers;
using kv::test::ShopSession;

namespace {

const QDate D(2026, 12, 5);

CustomerEntry goodCustomer()
{
    return {QStringLiteral("M01"),
            QStringLiteral("1712345678"),
            QStringLiteral("Rahim Traders"),
            QStringLiteral("5 Lake Road"),
            QStringLiteral("Rahim"),
            QStringLiteral("01712345678"),
            QStringLiteral("B")};
}

DebtorEntry goodDebtor()
{
    DebtorEntry e;
    e.id = QStringLiteral("AB0001");
    e.name = QStringLiteral("Karim");
    e.designation = QStringLiteral("Clerk");
    e.workOn = QStringLiteral("Accounts");
    e.area = QStringLiteral("North");
    e.type = QStringLiteral("Individual");
    e.salary = QStringLiteral("12000");
    e.actualBalance = QStringLiteral("");
    e.previousBalance = QStringLiteral("0");
    e.active = true;
    e.date = D;
    return e;
}

// A debtor owing 500 recalled; the till then sells 200 on credit; the user raises the
// balance box by 50 and the previous balance to 450.
DebtorEntry recalledAfterTillSale(ShopSession &shop)
{
    debtor(shop,
           QStringLiteral("AB0001"),
           QStringLiteral("Karim"),
           QStringLiteral("Accounts"),
           QStringLiteral("Individual"),
           "500");
    creditSale(shop, QStringLiteral("AB0001"), QStringLiteral("0"), "500", D);
    auto recalled = *recallDebtor(shop.db(), QStringLiteral("AB0001"));
    shop.db().exec(
        QStringLiteral("UPDATE CreditorsInfo SET actual_balance = actual_balance + 200"));
    recalled.actualBalance = QStringLiteral("550");
    recalled.previousBalance = QStringLiteral("450");
    return recalled;
}

QStringList codes(const QList<CodeAndName> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out << r.code;
    return out;
}

} // namespace

class TestCustomerRules : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(10, 0)))

    // A good customer is stored as typed, opening balance 0, registered today; the head
    // office gets the contact number as text (its leading zero kept). Empty name, grade or
    // address, or a registered code, write nothing.
    void registerCustomer_data() { engines_data(); }
    void registerCustomer()
    {
        KV_OPEN_SHOP(shop);
        auto empty = goodCustomer();
        empty.name = QStringLiteral("   ");
        QCOMPARE(saveCustomer(shop.db(), empty, D).refusal->text,
                 QStringLiteral("Fill all fields properly and try it again."));
        QCOMPARE(shop.count(QStringLiteral("customer_info")), 0);

        const SavedCustomer saved = saveCustomer(shop.db(), goodCustomer(), D);
        QVERIFY(!saved.refusal);
        QCOMPARE(saved.headOfficeArguments,
                 QVariantList({"M01",
                               "1712345678",
                               "Rahim Traders",
                               "5 Lake Road",
                               "Rahim",
                               "01712345678",
                               "B",
                               "0",
                               D}));
        const auto row = shop.db().query(QStringLiteral(
            "SELECT contract_no, openbalance, add_date, cus_grade FROM customer_info"));
        QCOMPARE(row.field(0).toString(), QStringLiteral("01712345678"));
        QCOMPARE(row.field(1).toDouble(), 0.0);
        QCOMPARE(row.field(2).toDate(), D);
        QCOMPARE(row.field(3).toString(), QStringLiteral("B"));

        // Mended: Save & Next refuses a code that is registered already.
        const auto again = saveCustomer(shop.db(), goodCustomer(), D);
        QCOMPARE(again.refusal->text, QStringLiteral("Your inserted customer already exist."));
        QCOMPARE(again.refusal->focus, QStringLiteral("txtcustomer_code"));
        QCOMPARE(shop.count(QStringLiteral("customer_info")), 1);
    }

    // The invoice's list shows only areas with customers, the customer entry's all of them;
    // the typed character is a bound pattern where "%" and "_" stay wildcards.
    void areas_data() { engines_data(); }
    void areas()
    {
        KV_OPEN_SHOP(shop);
        area(shop, QStringLiteral("M02"), QStringLiteral("Banani"));
        area(shop, QStringLiteral("M01"), QStringLiteral("Agrabad"));
        area(shop, QStringLiteral("M03"), QStringLiteral("Bogra"));
        customer(shop, QStringLiteral("1700000001"), QStringLiteral("A"), QStringLiteral("M02"));
        customer(shop, QStringLiteral("1700000002"), QStringLiteral("B"), QStringLiteral("M02"));
        QCOMPARE(codes(openingAreas(shop.db(), false)), QStringList({"M02"}));
        QCOMPARE(codes(openingAreas(shop.db(), true)), QStringList({"M01", "M02", "M03"}));
        QCOMPARE(codes(areasStartingWith(shop.db(), QStringLiteral("B"))),
                 QStringList({"M02", "M03"}));
        QCOMPARE(codes(areasStartingWith(shop.db(), QStringLiteral("%"))),
                 QStringList({"M01", "M02", "M03"}));
        QCOMPARE(codes(areasStartingWith(shop.db(), QStringLiteral("x"))), QStringList());
    }

    // The booking lists one row per waiting condition (a customer twice), the receipt every
    // customer; both narrow by the beginning of the code.
    void customers_data() { engines_data(); }
    void customers()
    {
        KV_OPEN_SHOP(shop);
        for (const char *code : {"12001", "12500", "13000"})
            customer(shop, QLatin1String(code), QStringLiteral("C") + QLatin1String(code));
        condition(shop, QStringLiteral("12500"), QStringLiteral("0726120002"), "2");
        condition(shop, QStringLiteral("12500"), QStringLiteral("0726120001"), "2");
        condition(shop, QStringLiteral("13000"), QStringLiteral("0726120003"), "1");
        QCOMPARE(codes(listCustomers(shop.db(), CustomerListFor::Receipt, QStringLiteral("12"))),
                 QStringList({"12001", "12500"}));
        QCOMPARE(codes(listCustomers(shop.db(), CustomerListFor::ConditionBooking, QString())),
                 QStringList({"12500", "12500"}));
        QCOMPARE(firstWaitingInvoice(shop.db(), QStringLiteral("12500")),
                 std::optional<QString>(QStringLiteral("0726120001")));
        QCOMPARE(firstWaitingInvoice(shop.db(), QStringLiteral("13000")), std::nullopt);
        QCOMPARE(customerAddress(shop.db(), QStringLiteral("12001")),
                 std::optional<QString>(QStringLiteral("1 Road")));
    }

    void findText()
    {
        QCOMPARE(nextFindText(QStringLiteral("1"), QStringLiteral("2"), false),
                 QStringLiteral("12"));
        QCOMPARE(nextFindText(QStringLiteral("12"), QStringLiteral(" "), false),
                 QStringLiteral("12"));
        QCOMPARE(nextFindText(QStringLiteral("12"), QString(), true), QStringLiteral("1"));
        QCOMPARE(nextFindText(QString(), QString(), true), QString());
    }

    // A previous balance of 0 still writes the opening row; the debtor is recalled with it.
    // A registered id is refused at Save; an empty actual balance counts 0.
    void saveAndRecallDebtor_data() { engines_data(); }
    void saveAndRecallDebtor()
    {
        KV_OPEN_SHOP(shop);
        QVERIFY(!saveDebtor(shop.db(), goodDebtor()));
        const auto row = shop.db().query(QStringLiteral(
            "SELECT emp_code, Reference, PurcaseAmount, CreditMonth, SaleDate FROM CreditSale"));
        QCOMPARE(row.recordCount(), 1);
        QCOMPARE(row.field(1).toString(), QStringLiteral("0"));
        QCOMPARE(row.field(2).toDouble(), 0.0);
        QCOMPARE(row.field(3).toString(), QStringLiteral("December"));
        QCOMPARE(row.field(4).toDate(), D);
        QCOMPARE(shop.value(QStringLiteral("SELECT actual_balance FROM CreditorsInfo")).toDouble(),
                 0.0);

        const auto recalled = recallDebtor(shop.db(), QStringLiteral("AB0001"));
        QVERIFY(recalled);
        QCOMPARE(recalled->name, QStringLiteral("Karim"));
        QCOMPARE(recalled->previousBalance, QStringLiteral("0"));
        QVERIFY(recalled->active);

        const auto refused = saveDebtor(shop.db(), goodDebtor());
        QCOMPARE(refused->text, QStringLiteral("Your inserted employee ID allrady exist."));
        QCOMPARE(shop.count(QStringLiteral("CreditorsInfo")), 1);

        // A short id is saved but never recalled.
        auto shortId = goodDebtor();
        shortId.id = QStringLiteral("AB01");
        QVERIFY(!saveDebtor(shop.db(), shortId));
        QVERIFY(!recallDebtor(shop.db(), QStringLiteral("AB01")));
    }

    // Save's checks in order, each with its focus.
    void debtorChecks_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("message");
        // clang-format off
        for (auto [blank, message] : {
                 std::pair {"id", "Please insert a employee id number."},
                 {"name", "Please insert a employee name."},
                 {"designation", "Please insert a employee degsignation."},
                 {"workOn", "Please insert a employee working place."},
                 {"type", "Please select a employee type."},
                 {"salary", "Please isnert a salary amount."}})
            kv::test::addEngineRows(blank, [=](QTestData &row) {
                row << QString::fromLatin1(blank) << QString::fromLatin1(message);
            });
        // clang-format on
    }
    void debtorChecks()
    {
        KV_OPEN_SHOP(shop);
        QFETCH(QString, blank);
        QFETCH(QString, message);
        DebtorEntry e = goodDebtor();
        QString *fields[] = {&e.id, &e.name, &e.designation, &e.workOn, &e.type, &e.salary};
        const QStringList names {"id", "name", "designation", "workOn", "type", "salary"};
        *fields[names.indexOf(blank)]
            = blank == QLatin1String("id") ? QStringLiteral("  ") : QString();
        QCOMPARE(saveDebtor(shop.db(), e)->text, message);
        QCOMPARE(shop.count(QStringLiteral("CreditorsInfo")), 0);
        QCOMPARE(shop.count(QStringLiteral("CreditSale")), 0);
    }

    // Mended: a credit sale the till made between the recall and the Update stays in the
    // balance; the opening row takes the new previous balance. A failing last statement
    // leaves both rows as they were.
    void updateIsAllOrNothing_data() { engines_data(); }
    void updateIsAllOrNothing()
    {
        KV_OPEN_SHOP(shop);
        auto recalled = recalledAfterTillSale(shop);
        recalled.name = QStringLiteral("Karim Uddin");

        kv::test::refuseWrites(shop.db(), QStringLiteral("CreditSale"), {QStringLiteral("UPDATE")});
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError,
                                 updateDebtor(shop.db(), recalled, kv::Money::whole(500)));
        QCOMPARE(shop.value(QStringLiteral("SELECT actual_balance FROM CreditorsInfo")).toDouble(),
                 700.0);
        QCOMPARE(shop.value(QStringLiteral("SELECT emp_name FROM CreditorsInfo")).toString(),
                 QStringLiteral("Karim"));
    }

    void updateKeepsTillSales_data() { engines_data(); }
    void updateKeepsTillSales()
    {
        KV_OPEN_SHOP(shop);
        auto recalled = recalledAfterTillSale(shop);
        QVERIFY(!updateDebtor(shop.db(), recalled, kv::Money::whole(500)));
        QCOMPARE(shop.value(QStringLiteral("SELECT actual_balance FROM CreditorsInfo")).toDouble(),
                 750.0);
        QCOMPARE(shop.value(QStringLiteral("SELECT PurcaseAmount FROM CreditSale")).toDouble(),
                 450.0);
        recalled.area.clear();
        QCOMPARE(updateDebtor(shop.db(), recalled, kv::Money::whole(550))->text,
                 QStringLiteral("Please fill all the information."));
    }
};

QTEST_MAIN(TestCustomerRules)
#include "tst_customer_rules.moc"
