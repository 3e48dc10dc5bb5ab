// Money received from customers: the reference check, Save's checks with the partial-amount
// question, the receipt stored in one transaction (each receipt a row of its own, a condition
// receipt paying on its condition's invoice), and the window's keys, on both engines.

#include "customers_seed.h"

#include "platform/db/retry.h"
#include "support/databases/refusewrites.h"
#include "support/screens/gone.h"
#include "support/shops/cashbook_seed.h"
#include "support/shops/headofficeshop.h"
#include "support/shops/shopprofile.h"
#include "support/standins/headofficesent.h"

#include "customers/frmmoney_receive.h"
#include "customers/frmmoney_receive_rules.h"

#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/screen.h"

#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <tuple>

using namespace kv::customers;
using namespace kv::test::customers;
using kv::test::ShopSession;

namespace {

const QDate D(2026, 12, 5);
const QString kCustomer = QStringLiteral("1712345678");
const QString kInvoice = QStringLiteral("0726110001"); // this shop's ("S0000007")

// The shop S0000007, a customer, its invoice of 1500 and, sold on condition, its invoice
// 0726110002 of 800 booked under the number 4711, nothing paid on either.
void seed(ShopSession &shop)
{
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S0000007"),
                                        .name = QStringLiteral("Pintrov-Main")}
                     .insert(gShopConnection);
    customer(shop, kCustomer, QStringLiteral("Rahim Traders"));
    customer(shop, QStringLiteral("1800000000"), QStringLiteral("Other"));
    for (auto [invoice, amount] : {std::pair {"0726110001", 1500.0}, {"0726110002", 800.0}})
        shop.insert(QStringLiteral("CustomerAccount"),
                    {"SBillno",
                     "cus_code",
                     "TotalAmount",
                     "TotalDiscount",
                     "PaidAmount",
                     "DueAmount",
                     "InvoiceDate",
                     "PaymentType",
                     "CardName"},
                    {QLatin1String(invoice),
                     kCustomer,
                     amount,
                     0.0,
                     0.0,
                     amount,
                     D.addDays(-10),
                     QStringLiteral("Cash"),
                     QStringLiteral("BDT")});
    // Their lines: 3 x 500 and 1 x 800 (the shop has no VAT).
    for (auto [invoice, qty, price] :
         {std::tuple {"0726110001", 3, 500.0}, std::tuple {"0726110002", 1, 800.0}})
        shop.insert(QStringLiteral("product_sales"),
                    {"invoice_no", "cus_code", "StyleNo", "invoice_qnty", "UnitPrice", "discount"},
                    {QLatin1String(invoice), kCustomer, QStringLiteral("ST1"), qty, price, 0.0});
    condition(shop, kCustomer, QStringLiteral("0726110002"), "1", QStringLiteral("4711"));
}

ReceiptEntry
receipt(const char *type, const QString &reference, const char *paid, const char *due = "2300")
{
    ReceiptEntry e;
    e.customerCode = kCustomer;
    e.type = QLatin1String(type);
    e.reference = reference;
    e.paid = QLatin1String(paid);
    e.due = QLatin1String(due);
    return e;
}

const ReceiptContext kAt {QStringLiteral("S0000007"),
                          QStringLiteral("Pintrov-Main"),
                          QStringLiteral("CLERK"),
                          QDateTime(D, QTime(11, 30))};

} // namespace

class TestFrmMoneyReceive : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(11, 30)))

    // An own invoice gives its date; another customer's is refused; a condition number gives
    // what the condition owes; a text reference: today; a text for a condition: emptied.
    void references_data() { engines_data(); }
    void references()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto own = checkReference(
            shop.db(), kCustomer, QStringLiteral("Cash"), kInvoice, QStringLiteral("S0000007"));
        QCOMPARE(own.invoiceDate, std::optional<QDate>(D.addDays(-10)));
        auto other = checkReference(shop.db(),
                                    QStringLiteral("1800000000"),
                                    QStringLiteral("Cash"),
                                    kInvoice,
                                    QStringLiteral("S0000007"));
        QCOMPARE(other.refusal->text,
                 QStringLiteral("Your inserteed invoice does not match with "
                                "selected coustomer record."));
        auto cond = checkReference(shop.db(),
                                   kCustomer,
                                   QStringLiteral("Condition"),
                                   QStringLiteral("4711"),
                                   QStringLiteral("S0000007"));
        QCOMPARE(cond.conditionDue, kv::Money::whole(800));
        QVERIFY(checkReference(shop.db(),
                               kCustomer,
                               QStringLiteral("Condition"),
                               QStringLiteral("4712"),
                               QStringLiteral("S0000007"))
                    .refusal);
        QVERIFY(checkReference(shop.db(),
                               kCustomer,
                               QStringLiteral("Cheque"),
                               QStringLiteral("CHQ-1"),
                               QStringLiteral("S0000007"))
                    .today);
        QVERIFY(checkReference(shop.db(),
                               kCustomer,
                               QStringLiteral("Condition"),
                               QStringLiteral("CHQ-1"),
                               QStringLiteral("S0000007"))
                    .clearReference);
        // A number of another prefix passes without a look-up.
        const auto foreign = checkReference(shop.db(),
                                            kCustomer,
                                            QStringLiteral("Cash"),
                                            QStringLiteral("9926110001"),
                                            QStringLiteral("S0000007"));
        QVERIFY(!foreign.refusal && !foreign.invoiceDate && !foreign.today);
    }

    // Save's checks in order, one row per refusal.
    void checks()
    {
        struct Row
        {
            ReceiptEntry entry;
            const char *message;
        };
        auto noCode = receipt("Cash", kInvoice, "100");
        noCode.customerCode = QStringLiteral(" ");
        auto typed = receipt("Bkash", kInvoice, "100");
        auto ttNoBank = receipt("T.T", kInvoice, "100");
        auto noRef = receipt("Cash", QString(), "100");
        auto lessTooMuch = receipt("Cash", kInvoice, "1500", "1500");
        lessTooMuch.less = QStringLiteral("1");
        // clang-format off
        const Row rows[] = {
            {noCode, "Please select a customer code."},
            {typed, "Please select a payment type."},
            {ttNoBank, "Please insert a bank name."},
            {noRef, "Please insert a reference number."},
            {receipt("Cash", kInvoice, ""), "Please insert as paid amount."},
            {receipt("Cash", kInvoice, "0"), "Please insert as paid amount."},
            {receipt("Cash", kInvoice, "0.4"), "Please insert as paid amount."},
            {lessTooMuch, "Paid amoun may not be grather than due amount."},
        };
        // clang-format on
        for (const Row &r : rows)
            QCOMPARE(checkReceipt(r.entry).refusal->text, QLatin1String(r.message));
        QCOMPARE(checkReceipt(ttNoBank).refusal->focus, QStringLiteral("cmbtype"));
        // 1500.50 passes the whole-value check at Save but not the box's own on leaving.
        QVERIFY(!checkReceipt(receipt("Cash", kInvoice, "1500.50", "1500")).refusal);
        QCOMPARE(checkPaidAmount(QStringLiteral("1500.50"), QStringLiteral("1500"))->text,
                 QStringLiteral("Paid amount may not be grater than due amount."));
    }

    // A condition paid in full is settled ("0") and pays on its invoice, as a receipt naming
    // the invoice would; one of 0 against its due asks first, then closes it ("4") without a
    // receipt row. A second payment of the paid condition is refused on the rows, also when
    // the screen let it through, and so is a receipt of 0 that would close it unpaid.
    void conditionReceipts_data() { engines_data(); }
    void conditionReceipts()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto zero = receipt("Condition", QStringLiteral("4711"), "0");
        zero.conditionDue = kv::Money::whole(800);
        QVERIFY(checkReceipt(zero).askPartial);
        zero.partialConfirmed = true;
        QVERIFY(!saveReceipt(shop.db(), zero, kAt).refusal);
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM SaleCondition")).toString(),
                 QStringLiteral("4"));
        QCOMPARE(shop.count(QStringLiteral("money_received")), 0);

        auto full = receipt("Condition", QStringLiteral("4711"), "800");
        full.conditionDue = kv::Money::whole(800);
        QVERIFY(!checkReceipt(full).askPartial);
        const auto saved = saveReceipt(shop.db(), full, kAt);
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM SaleCondition")).toString(),
                 QStringLiteral("0"));
        QCOMPARE(shop.value(QStringLiteral("SELECT bank_name FROM money_received")).toString(),
                 QStringLiteral("Pintrov-Main Bangladesh"));
        QCOMPARE(saved.calls.size(), size_t(3));
        QCOMPARE(saved.calls.at(0).procedure, QStringLiteral("CustomAccount"));
        QCOMPARE(saved.calls.at(0).arguments.first().toString(), QStringLiteral("0726110002"));
        QCOMPARE(saved.calls.at(1).procedure, QStringLiteral("ConditionSale"));
        QCOMPARE(saved.calls.at(1).arguments.last().toString(), QStringLiteral("money"));
        QCOMPARE(saved.calls.at(2).procedure, QStringLiteral("MoneyRecive"));
        const auto account = shop.db().query(QStringLiteral(
            "SELECT PaidAmount, DueAmount FROM CustomerAccount WHERE SBillno = '0726110002'"));
        QCOMPARE(account.field(0).toDouble(), 800.0);
        QCOMPARE(account.field(1).toDouble(), 0.0);
        QCOMPARE(
            shop.value(QStringLiteral("SELECT SUM(PaidAmount) FROM CustomerAccount")).toDouble(),
            800.0);
        QCOMPARE(shop.value(QStringLiteral("SELECT invoice_no FROM ReceiptSettlement")).toString(),
                 QStringLiteral("0726110002"));

        // The screen would see nothing owed; a receipt it let through is refused all the same.
        QCOMPARE(checkReference(shop.db(), kCustomer, QStringLiteral("Condition"),
                                QStringLiteral("4711"), QStringLiteral("S0000007"))
                     .conditionDue,
                 kv::Money());
        QCOMPARE(saveReceipt(shop.db(), full, kAt).refusal->text,
                 QStringLiteral("Paid amoun may not be grather than due amount."));
        // Nor is the paid condition closed at 0 by a receipt of 0.
        auto closing = receipt("Condition", QStringLiteral("4711"), "0");
        QCOMPARE(saveReceipt(shop.db(), closing, kAt).refusal->text,
                 QStringLiteral("Please insert as paid amount."));
        closing.invoiceDue = kv::Money();
        QCOMPARE(checkReceipt(closing).refusal->text, QStringLiteral("Please insert as paid amount."));
        QCOMPARE(shop.count(QStringLiteral("money_received")), 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM SaleCondition")).toString(),
                 QStringLiteral("0"));
    }

    // Mended: two receipts of one customer, reference and date are two rows, each with its
    // own type and bank; the invoice's paid amount is their sum; the head office gets the new
    // totals and the second receipt as a receipt of its own.
    void eachReceiptIsItsOwnRow_data() { engines_data(); }
    void eachReceiptIsItsOwnRow()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        QVERIFY(!saveReceipt(shop.db(), receipt("Cash", kInvoice, "500"), kAt).refusal);
        auto dd = receipt("D.D", kInvoice, "300.50");
        dd.bankName = QStringLiteral("City Bank");
        const auto second = saveReceipt(shop.db(), dd, kAt);
        const auto rows = shop.db().query(QStringLiteral("SELECT amount, payment_type, bank_name "
                                                         "FROM money_received ORDER BY amount"));
        QCOMPARE(rows.recordCount(), 2);
        QCOMPARE(QVariantList({rows.value(0, 0).toDouble(), rows.value(0, 1), rows.value(0, 2)}),
                 QVariantList({300.5, "D.D", "City Bank"}));
        QCOMPARE(QVariantList({rows.value(1, 0).toDouble(), rows.value(1, 1), rows.value(1, 2)}),
                 QVariantList({500.0, "Cash", "Pintrov-Main Bangladesh"}));
        const auto account = shop.db().query(QStringLiteral(
            "SELECT PaidAmount, DueAmount FROM CustomerAccount WHERE SBillno = '0726110001'"));
        QCOMPARE(account.field(0).toDouble(), 800.5);
        QCOMPARE(account.field(1).toDouble(), 699.5);
        QCOMPARE(second.calls.at(0).procedure, QStringLiteral("CustomAccount"));
        QCOMPARE(second.calls.at(1).arguments,
                 QVariantList({kCustomer, "300.5", "0", "D.D", "City Bank", kInvoice, D,
                               QTime(11, 30), "CLERK"}));
    }

    // A payment on account pays on the customer's open invoices, oldest first by their date
    // (the 800 invoice whole, 1200 of the 1500 one), as receipts naming them would: their account rows
    // and the head office's calls; the receipt keeps its reference and what it settled is
    // kept beside it. The invoice it paid takes no second payment naming it.
    void paymentOnAccount_data() { engines_data(); }
    void paymentOnAccount()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        // The 800 invoice is the older one, though its number is higher.
        shop.db().exec(QStringLiteral("UPDATE CustomerAccount SET InvoiceDate = ? WHERE SBillno = "
                                      "'0726110002'"),
                       {D.addDays(-11)});
        const auto saved = saveReceipt(shop.db(), receipt("Cash", QStringLiteral("ADVANCE"), "2000"), kAt);
        QVERIFY(!saved.refusal);
        const auto accounts = shop.db().query(QStringLiteral("SELECT SBillno, PaidAmount, DueAmount FROM "
                                                             "CustomerAccount ORDER BY SBillno"));
        QCOMPARE(QVariantList({accounts.value(0, 1).toDouble(), accounts.value(0, 2).toDouble(),
                               accounts.value(1, 1).toDouble(), accounts.value(1, 2).toDouble()}),
                 QVariantList({1200.0, 300.0, 800.0, 0.0}));
        QStringList calls;
        for (const auto &call : saved.calls)
            calls << call.procedure + QLatin1Char(' ') + call.arguments.first().toString();
        QCOMPARE(calls, QStringList({"CustomAccount 0726110002", "CustomAccount 0726110001",
                                     "MoneyRecive " + kCustomer}));
        QCOMPARE(shop.value(QStringLiteral("SELECT Reference FROM money_received")).toString(),
                 QStringLiteral("ADVANCE"));
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM ReceiptSettlement WHERE Reference = "
                                           "'ADVANCE'")).toInt(),
                 2);
        QCOMPARE(customerDue(shop.db(), kCustomer), QStringLiteral("300"));
        const QString paidOff = QStringLiteral("0726110002");
        QCOMPARE(checkReference(shop.db(), kCustomer, QStringLiteral("Cash"), paidOff, QStringLiteral("S0000007"))
                     .invoiceDue,
                 std::optional<kv::Money>(kv::Money()));
        QCOMPARE(saveReceipt(shop.db(), receipt("Cash", paidOff, "100"), kAt).refusal->text,
                 QStringLiteral("Paid amoun may not be grather than due amount."));
    }

    // Another till's write in the way (a deadlock on the server) runs the receipt again:
    // stored once.
    void anotherTillInTheWay()
    {
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop);
        kv::db::setRetryPause([](int) {});
        kv::test::deadlockWrites(shop.db(), QStringLiteral("money_received"), 2);
        QVERIFY(!saveReceipt(shop.db(), receipt("Cash", kInvoice, "500"), kAt).refusal);
        kv::db::setRetryPause(nullptr);
        QCOMPARE(shop.count(QStringLiteral("money_received")), 1);
        QCOMPARE(
            shop.value(QStringLiteral("SELECT PaidAmount FROM CustomerAccount WHERE SBillno = ?"),
                       {kInvoice})
                .toDouble(),
            500.0);
    }

    // The last statement of each kind of save failing leaves nothing of it.
    void allOrNothing_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("table");
        for (auto [type, table] : {std::pair {"Cash", "money_received"},
                                   {"Condition", "money_received"},
                                   {"Cash", "CustomerAccount"}})
            kv::test::addEngineRows(nullptr, [=](QTestData &row) {
                row << QString::fromLatin1(type) << QString::fromLatin1(table);
            });
    }
    void allOrNothing()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        QFETCH(QString, type);
        QFETCH(QString, table);
        kv::test::refuseWrites(shop.db(), table);
        auto e = receipt(qPrintable(type),
                         type == QLatin1String("Cash") ? kInvoice : QStringLiteral("4711"),
                         "800");
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, saveReceipt(shop.db(), e, kAt));
        QCOMPARE(shop.count(QStringLiteral("money_received")), 0);
        QCOMPARE(
            shop.value(QStringLiteral("SELECT SUM(PaidAmount) FROM CustomerAccount")).toDouble(),
            0.0);
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM SaleCondition")).toString(),
                 QStringLiteral("1"));
    }

    // The window: Condition 0 against a due asks, Yes and Save again close the condition;
    // the picker shows the day the money comes in, also for an invoice of an earlier day, and
    // takes no other; 1500.50 against 1500 is emptied.
    void window_data() { engines_data(); }
    void window()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        kv::ui::ScriptedAnswerer answers;
        showMoneyReceive();
        QPointer<frmmoney_receive> s = kv::ui::openedOne<frmmoney_receive>();
        QVERIFY(s);
        QCOMPARE(s->dtpreceivedate->date(), D);
        QVERIFY(!s->dtpreceivedate->isEnabled());
        s->txtcustomer_code->setText(kCustomer);
        s->cmbtype->addItems(paymentTypes());
        s->cmbtype->setCurrentIndex(0);
        s->cmbtype_Click(0);
        QCOMPARE(s->txtdue_amount->text(), QStringLiteral("2300"));
        s->txtreference_no->setText(kInvoice);
        s->txtreference_no_LostFocus();
        QCOMPARE(s->dtpreceivedate->date(), D);
        QVERIFY(!s->dtpreceivedate->isEnabled());
        // A pasted amount keeps its digits and its first point.
        QGuiApplication::clipboard()->setText(QStringLiteral("1,2a0.5.5"));
        s->txtpaidamount->paste();
        QCOMPARE(s->txtpaidamount->text(), QStringLiteral("120.55"));
        s->txtdue_amount->setText(QStringLiteral("1500"));
        s->txtpaidamount->setText(QStringLiteral("1500.50"));
        s->txtpaidamount_LostFocus();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("Paid amount may not be grater than due amount."));
        QCOMPARE(s->txtpaidamount->text(), QString());

        s->cmbtype->setCurrentIndex(1);
        s->cmbtype_Click(1);
        s->txtreference_no->setText(QStringLiteral("4711"));
        s->txtreference_no_LostFocus();
        s->txtpaidamount->setText(QStringLiteral("0"));
        answers.queue(kv::ui::Answer::Yes);
        s->btnsave_Click();
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Question);
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM SaleCondition")).toString(),
                 QStringLiteral("1"));
        s->btnsave_Click();
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM SaleCondition")).toString(),
                 QStringLiteral("4"));
        QCOMPARE(s->txtcustomer_code->text(), QString());
        s->btnexit_Click();
        QVERIFY(kv::test::gone(s));
    }

    // Green at opening: a D.D receipt against an invoice sends the account and the receipt
    // with the bank and the user; a condition receipt sends its invoice's account and the
    // condition's new state.
    void headOfficeMirror()
    {
        KV_REQUIRE_PG();
        kv::test::HeadOfficeShop linked;
        QVERIFY2(linked.ok(), qPrintable(linked.error()));
        ShopSession &shop = linked.shop;
        kv::test::HeadOfficeStandIn &office = linked.office;
        seed(shop);
        gCurrentUser = QStringLiteral("CLERK");
        kv::ui::ScriptedAnswerer answers;
        showMoneyReceive();
        QPointer<frmmoney_receive> s = kv::ui::openedOne<frmmoney_receive>();
        QVERIFY(!s->HOServer->isHidden());
        const auto receive
            = [&](int type, const QString &bank, const QString &reference, const char *paid) {
                  s->txtcustomer_code->setText(kCustomer);
                  s->cmbtype->clear();
                  s->cmbtype->addItems(paymentTypes());
                  s->cmbtype->setCurrentIndex(type);
                  s->cmbtype_Click(type);
                  s->txtbank_name->setText(bank);
                  s->txtreference_no->setText(reference);
                  s->txtreference_no_LostFocus();
                  s->txtpaidamount->setText(QLatin1String(paid));
                  s->btnsave_Click();
                  return kv::test::headOfficeSent();
              };
        QVERIFY(receive(4, QStringLiteral("City Bank"), kInvoice, "500"));
        QCOMPARE(office.calls(QStringLiteral("CustomAccount")),
                 QList<QStringList>({{kInvoice,
                                      "",
                                      "",
                                      "1500",
                                      "0",
                                      "500",
                                      "1000",
                                      "2026-11-25",
                                      "",
                                      "",
                                      "",
                                      "money"}}));
        // The receipt goes dated the day its money came in.
        QCOMPARE(office.calls(QStringLiteral("MoneyRecive")),
                 QList<QStringList>({{kCustomer,
                                      "500",
                                      "0",
                                      "D.D",
                                      "City Bank",
                                      kInvoice,
                                      "2026-12-05",
                                      "11:30:00",
                                      "CLERK"}}));
        QVERIFY(receive(1, QString(), QStringLiteral("4711"), "800"));
        QCOMPARE(
            office.calls(QStringLiteral("ConditionSale")),
            QList<QStringList>({{"S0000007", "4711", "", "", "", "", "", "", "", "", "money"}}));
        // What the condition receipt paid on the condition's invoice, as a receipt naming it.
        QCOMPARE(office.calls(QStringLiteral("CustomAccount")).last(),
                 QStringList({"0726110002", "", "", "800", "0", "800", "0", "2026-11-25", "", "",
                              "", "money"}));
        QCOMPARE(s->HOServer->property("green").toBool(), true);
        s->btnexit_Click();
        gHeadOfficeConnection.close();
    }
};

QTEST_MAIN(TestFrmMoneyReceive)
#include "tst_frmmoney_receive.moc"
