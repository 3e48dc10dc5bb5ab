// The customer return's rules on both engines, over invoices saved as the wholesale invoice
// saves them: the style's completion, the walk over the customer's invoice lines, the
// Finish that takes the pieces back (each row on its own customer, rows that cannot be taken
// back held, all or nothing), two tills counting at once and the head-office calls.

#include "support/databases/fixture.h"
#include "support/databases/othertill.h"
#include "support/databases/refusewrites.h"
#include "support/shops/headofficeshop.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopsession.h"
#include "support/shops/wholesale_seed.h"
#include "support/standins/headofficesent.h"

#include "customers/frmCustomer_Return_rules.h"

#include "core/headoffice.h"
#include "core/session.h"

#include "platform/clock.h"

#include <QTest>

using kv::Money;
using kv::test::ShopSession;
using kv::test::countRows;
using kv::wholesale::InvoiceLine;
using namespace kv::customers;

namespace {

using kv::test::wholesale::receive;
using kv::test::wholesale::sell;

const QDate kToday(2026, 5, 14);
const QDate kDay(2026, 5, 13); // the invoices' date
const QString kCustomer = QStringLiteral("0100000001");
const QString kOther = QStringLiteral("0100000002"); // area M2
const QString kStyle = QStringLiteral("KI0123456789");
const QString kStyle2 = QStringLiteral("KI0123456790");
const QString kFirst = QStringLiteral("0726050001");
const QString kSecond = QStringLiteral("0726050002");
const QString kThird = QStringLiteral("0726050003");

Money m(const char *text)
{
    return kv::test::wholesale::money(text);
}

// The shop at 15 % VAT, its customer in area M1 and another in area M2.
void seed(ShopSession &shop)
{
    kv::test::wholesale::seedShop(shop, kCustomer, QDateTime(kToday, QTime(10, 30)));
    shop.insert(QStringLiteral("market"), {"market_code", "market_name"},
                {QStringLiteral("M2"), QStringLiteral("Hill Area")});
    shop.insert(QStringLiteral("customer_info"), {"market_code", "cus_code", "cus_name"},
                {QStringLiteral("M2"), kOther, QStringLiteral("Karim Stores")});
}

InvoiceLine line(const QString &style, qint64 qty, const char *price, const char *discount = "0")
{
    return InvoiceLine {QStringLiteral("P01"), style, qty, qty, m(price), m(discount), true};
}

ReturnScan scan(const QString &typed, const QString &customer = kCustomer)
{
    return scanReturn(gShopConnection, customer, typed, m("0.15"));
}

QString said(const ReturnScan &s)
{
    return s.refusal ? s.refusal->text : QString();
}

qint64 pending(const QString &customer = kCustomer)
{
    return pendingReturns(gShopConnection, customer).value_or(0);
}

FinishedReturns finish()
{
    return finishReturns(gShopConnection, {QStringLiteral("00000107"), QStringLiteral("clerk"), kToday, m("0.15"), kToday});
}

QVariantList row(ShopSession &shop, const QString &sql, const QVariantList &values = {})
{
    return shop.row(sql, values);
}

QVariantList account(ShopSession &shop, const QString &invoice)
{
    return row(shop, QStringLiteral("SELECT TotalAmount, TotalDiscount, PaidAmount, DueAmount FROM CustomerAccount WHERE SBillno = ?"), {invoice});
}

QVariantList totals(ShopSession &shop, const QString &invoice)
{
    return account(shop, invoice).mid(0, 2);
}

QStringList procedures(const std::vector<kv::core::HeadOfficeCall> &calls)
{
    QStringList out;
    for (const auto &c : calls)
        out << c.procedure;
    return out;
}

// Everything a Finish writes, for all-or-nothing checks.
QList<QVariantList> footprint(ShopSession &shop)
{
    return {row(shop, QStringLiteral("SELECT COUNT(*), SUM(Quantity) FROM CusReturnScan")),
            row(shop, QStringLiteral("SELECT SUM(TotalAmount), SUM(TotalDiscount), SUM(DueAmount) FROM CustomerAccount")),
            row(shop, QStringLiteral("SELECT COUNT(*), SUM(invoice_qnty) FROM product_sales")),
            row(shop, QStringLiteral("SELECT SUM(QuantityonHand), SUM(SoldQuantity) FROM ShopStock")),
            row(shop, QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE Status = '1'")),
            row(shop, QStringLiteral("SELECT COUNT(*), SUM(return_qnty) FROM CustomerReturn")),
            row(shop, QStringLiteral("SELECT COUNT(*) FROM SaleCondition"))};
}

} // namespace

class TestCustomerReturnRules : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        kv::clock::reset();
        kv::core::resetSession();
    }

    // An 11-character style gets its "I", a 12-character one is counted as typed, in
    // capitals; shorter ones, an empty box and a scan without a customer are refused.
    void completion_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("counted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("boxKept");
        const auto rows = [](const char *name, const char *typed, const QString &customer, const char *counted,
                             const char *message, const char *title, bool kept) {
            kv::test::addEngineRows(name, [=](QTestData &d) {
                d << QString(QLatin1String(typed)) << customer << QString(QLatin1String(counted))
                  << QString(QLatin1String(message)) << QString(QLatin1String(title)) << kept;
            });
        };
        // clang-format off
        rows("eleven characters get an I",   "K0123456789",  kCustomer, "KI0123456789", "",                                   "",                false);
        rows("twelve, typed in lower case",  "ki0123456789", kCustomer, "KI0123456789", "",                                   "",                false);
        rows("ten characters",               "K012345678",   kCustomer, "",             "Invalid barcode number.   ",         "Invalid Barcode", false);
        rows("empty box",                    "",             kCustomer, "",             "Please inset a barcode number.   ",  "Insert Barcode",  true);
        rows("no customer chosen",           "K0123456789",  QString(), "",             "Barcode number not found.",          "Invalid Barcode", false);
        // clang-format on
    }
    void completion()
    {
        QFETCH(QString, typed);
        QFETCH(QString, customer);
        QFETCH(QString, counted);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(bool, boxKept);
        KV_OPEN_SHOP(shop);
        seed(shop);
        receive(shop.db(), kStyle, 2, QDate(2026, 1, 1));
        QCOMPARE(sell(kCustomer, {line(kStyle, 2, "1000")}, kDay), kFirst);

        const ReturnScan s = scan(typed, customer);
        QCOMPARE(said(s), message);
        QCOMPARE(s.clearBox, !boxKept);
        if (s.refusal)
            QCOMPARE(s.refusal->title, title);
        QCOMPARE(shop.value(QStringLiteral("SELECT StyleNo FROM CusReturnScan")).toString(), counted);
    }

    // Invoices of quantity 2 and 1: pieces 1 and 2 on the first, the third closes it and
    // counts on the second, the fourth finds both full, the fifth no open line.
    void invoiceWalk_data() { kv::test::engineRowsOnly(); }
    void invoiceWalk()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        receive(shop.db(), kStyle, 3, QDate(2026, 1, 1));
        QCOMPARE(sell(kCustomer, {line(kStyle, 2, "1000")}, kDay), kFirst);
        QCOMPARE(sell(kCustomer, {line(kStyle, 1, "999")}, kDay.addDays(-1)), kSecond);

        const ReturnScan first = scan(kStyle);
        QVERIFY(first.goods);
        QCOMPARE((QStringList {first.goods->goodsName, first.goods->description, first.goods->invoiceNo, first.goods->price}),
                 (QStringList {"Shirt", "Shirt desc", kFirst, "1150"}));
        QCOMPARE(pending(), 1);
        QCOMPARE(said(scan(kStyle)), QString());
        QCOMPARE(pending(), 2);
        QCOMPARE(row(shop, QStringLiteral("SELECT Quantity, Status FROM CusReturnScan WHERE invoice_no = ?"), {kFirst}),
                 (QVariantList {2, "1"}));

        const ReturnScan third = scan(kStyle);
        QCOMPARE(said(third), QString());
        QCOMPARE(third.goods->invoiceNo, kFirst); // the goods of the first line stay shown
        QCOMPARE(pending(), 3);
        QCOMPARE(row(shop, QStringLiteral("SELECT Quantity, Status FROM CusReturnScan WHERE invoice_no = ?"), {kFirst}),
                 (QVariantList {2, "0"}));
        QCOMPARE(row(shop, QStringLiteral("SELECT Quantity, Status, UnitPrice, cus_code, invoice_date FROM CusReturnScan WHERE invoice_no = ?"), {kSecond}),
                 (QVariantList {1, "1", 999, kCustomer, kDay.addDays(-1)}));

        const ReturnScan fourth = scan(kStyle);
        QCOMPARE(said(fourth), QStringLiteral("This barcode holder's goods invoice quantity is not sufficient."));
        QCOMPARE(fourth.refusal->title, customerReturnCaption());
        QCOMPARE(fourth.refusal->icon, kv::ui::Icon::Exclamation);
        QCOMPARE(pending(), 3);
        QCOMPARE(said(scan(kStyle)), QStringLiteral("Barcode number not found."));
        QCOMPARE(pending(), 3);
        QCOMPARE(countRows(shop.db(), QStringLiteral("CusReturnScan"), QStringLiteral("Status = '0'")), 2);
        QVERIFY(!pendingReturns(gShopConnection, kOther));
    }

    // A condition invoice of 4 × 500 less 20 (4 × (480 + its VAT 72) = 2208 owed, nothing paid),
    // from two stock lines, taken back 2 and 2: the account (what the pieces cost, VAT
    // included, comes off), the oldest stock line, the lowest pieces, the line lowered then
    // deleted, the return recorded then raised, the condition booking gone once the total is
    // 0. Nothing was paid, so the day book has no VAT of it to give back.
    void commit_data() { kv::test::engineRowsOnly(); }
    void commit()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        // The newer stock line is stored first.
        receive(db, kStyle, 2, QDate(2026, 2, 1), QStringLiteral("P01"), 3);
        receive(db, kStyle, 2, QDate(2026, 1, 1));
        QCOMPARE(sell(kCustomer, {line(kStyle, 4, "500", "20")}, kDay, kv::wholesale::kCondition), kFirst);
        QCOMPARE(account(shop, kFirst), (QVariantList {2000, 80, -288, 2208}));
        QCOMPARE(countRows(db, QStringLiteral("SaleCondition")), 1);
        const auto stockOf = [&](const QDate &date) {
            return row(shop, QStringLiteral("SELECT QuantityonHand, SoldQuantity, StockStatus FROM ShopStock WHERE StockDate = ?"), {date});
        };
        QCOMPARE(stockOf(QDate(2026, 1, 1)), (QVariantList {0, 2, "0"}));

        scan(kStyle);
        scan(kStyle);
        const FinishedReturns first = finish();
        QVERIFY(first.held.empty());
        QCOMPARE(account(shop, kFirst), (QVariantList {1000, 40, -144, 1104}));
        QCOMPARE(stockOf(QDate(2026, 1, 1)), (QVariantList {2, 0, "1"}));
        QCOMPARE(stockOf(QDate(2026, 2, 1)), (QVariantList {0, 2, "0"}));
        QCOMPARE(row(shop, QStringLiteral("SELECT MIN(Barcodenum), MAX(Barcodenum), COUNT(*) FROM Barcode WHERE Status = '1'")),
                 (QVariantList {"KI0123456789-01", "KI0123456789-02", 2}));
        QCOMPARE(shop.value(QStringLiteral("SELECT invoice_qnty FROM product_sales")).toInt(), 2);
        QCOMPARE(row(shop, QStringLiteral("SELECT invoice_no, market_code, cus_code, pro_code, StyleNo, return_qnty, UnitPrice, return_date, return_by FROM CustomerReturn")),
                 (QVariantList {kFirst, "M1", kCustomer, "P01", kStyle, 2, 500, kToday, "clerk"}));
        QCOMPARE(countRows(db, QStringLiteral("SaleCondition")), 1);
        QCOMPARE(countRows(db, QStringLiteral("CusReturnScan")), 0);
        QCOMPARE(procedures(first.mirror),
                 (QStringList {"SaleGoods", "SaleGoods", "CustomAccount", "ProductSale", "CustReturn"}));

        kv::clock::setFixed(QDateTime(kToday.addDays(1), QTime(9, 0)));
        scan(kStyle);
        scan(kStyle);
        QCOMPARE(said(scan(kStyle)), QStringLiteral("This barcode holder's goods invoice quantity is not sufficient."));
        const FinishedReturns second = finishReturns(gShopConnection, {QStringLiteral("00000107"), QStringLiteral("boss"), kToday.addDays(1), m("0.15"), kToday.addDays(1)});
        QCOMPARE(account(shop, kFirst), (QVariantList {0, 0, 0, 0}));
        QCOMPARE(countRows(db, QStringLiteral("AccountRecord")), 0);
        QCOMPARE(countRows(db, QStringLiteral("SaleCondition")), 0);
        QCOMPARE(countRows(db, QStringLiteral("product_sales")), 0);
        QCOMPARE(countRows(db, QStringLiteral("Barcode"), QStringLiteral("Status = '1'")), 4);
        QCOMPARE(row(shop, QStringLiteral("SELECT return_qnty, return_date, return_by FROM CustomerReturn")),
                 (QVariantList {4, kToday, "clerk"}));
        QCOMPARE(procedures(second.mirror),
                 (QStringList {"SaleGoods", "SaleGoods", "CustomAccount", "ConditionSale", "ProductSale", "CustReturn"}));
    }

    // Each row is taken back on its own customer and that customer's area, whichever
    // customer the screen shows; a row whose invoice line, stock line or account row is
    // missing writes nothing, stays in the list and is named, while the rest is taken back.
    void eachRowOnItsOwnCustomer_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("missing");
        for (const char *table : {"CustomerAccount", "ShopStock", "product_sales"})
            kv::test::addEngineRows(table, [=](QTestData &d) { d << QString(QLatin1String(table)); });
    }
    void eachRowOnItsOwnCustomer()
    {
        QFETCH(QString, missing);
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        receive(db, kStyle, 2, QDate(2026, 1, 1));
        receive(db, kStyle2, 1, QDate(2026, 1, 1));
        QCOMPARE(sell(kCustomer, {line(kStyle, 1, "1000")}, kDay), kFirst);
        QCOMPARE(sell(kOther, {line(kStyle, 1, "800")}, kDay), kSecond);
        QCOMPARE(sell(kOther, {line(kStyle2, 1, "700")}, kDay), kThird);
        scan(kStyle);
        scan(kStyle, kOther);
        scan(kStyle2, kOther);
        const QString where = missing == QLatin1String("CustomerAccount") ? QStringLiteral("SBillno = ?")
            : missing == QLatin1String("ShopStock")                       ? QStringLiteral("StyleNo = ?")
                                                                          : QStringLiteral("invoice_no = ?");
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(missing, where),
                {missing == QLatin1String("ShopStock") ? kStyle2 : kThird});
        const QList<QVariantList> heldBefore = {
            row(shop, QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE StyleNo = ? AND Status = '1'"), {kStyle2}),
            account(shop, kThird),
            row(shop, QStringLiteral("SELECT invoice_qnty FROM product_sales WHERE invoice_no = ?"), {kThird})};

        const FinishedReturns done = finish();
        QCOMPARE(done.held, (std::vector<HeldReturn> {{kStyle2, kThird}}));
        QCOMPARE(totals(shop, kFirst), (QVariantList {0, 0}));
        QCOMPARE(totals(shop, kSecond), (QVariantList {0, 0}));
        QCOMPARE(row(shop, QStringLiteral("SELECT cus_code, market_code, UnitPrice FROM CustomerReturn WHERE invoice_no = ?"), {kSecond}),
                 (QVariantList {kOther, "M2", 800}));
        QCOMPARE(row(shop, QStringLiteral("SELECT cus_code, market_code FROM CustomerReturn WHERE invoice_no = ?"), {kFirst}),
                 (QVariantList {kCustomer, "M1"}));
        QCOMPARE(countRows(db, QStringLiteral("CustomerReturn"), QStringLiteral("invoice_no = ?"), {kThird}), 0);
        QCOMPARE((QList<QVariantList> {
                     row(shop, QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE StyleNo = ? AND Status = '1'"), {kStyle2}),
                     account(shop, kThird),
                     row(shop, QStringLiteral("SELECT invoice_qnty FROM product_sales WHERE invoice_no = ?"), {kThird})}),
                 heldBefore);
        QCOMPARE(row(shop, QStringLiteral("SELECT StyleNo, invoice_no, Quantity FROM CusReturnScan")),
                 (QVariantList {kStyle2, kThird, 1}));
        const auto notice = heldNotice(done.held);
        QVERIFY(notice);
        QVERIFY2(notice->text.contains(kStyle2) && notice->text.contains(kThird), qPrintable(notice->text));
        QCOMPARE(notice->title, customerReturnCaption());
        QVERIFY(!heldNotice({}));
    }

    // A Finish whose second row fails to write leaves every row as it was.
    void faultLeavesAllAsBefore_data() { kv::test::engineRowsOnly(); }
    void faultLeavesAllAsBefore()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        receive(db, kStyle, 2, QDate(2026, 1, 1));
        QCOMPARE(sell(kCustomer, {line(kStyle, 1, "1000")}, kDay, kv::wholesale::kCondition), kFirst);
        QCOMPARE(sell(kCustomer, {line(kStyle, 1, "1000")}, kDay.addDays(1), kv::wholesale::kCondition), kSecond);
        scan(kStyle);
        scan(kStyle);
        // The second invoice's return raises an earlier one: that update fails.
        shop.insert(QStringLiteral("CustomerReturn"), {"invoice_no", "StyleNo", "return_qnty"}, {kSecond, kStyle, 1});
        const QList<QVariantList> before = footprint(shop);
        kv::test::refuseWrites(db, QStringLiteral("CustomerReturn"), {QStringLiteral("UPDATE")});
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError, finish());
        QCOMPARE(footprint(shop), before);
    }

    // Tills counting the same style at once on the server database: never more on a line
    // than it sold, one row per line.
    void twoTills()
    {
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop);
        receive(shop.db(), kStyle, 4, QDate(2026, 1, 1));
        QCOMPARE(sell(kCustomer, {line(kStyle, 3, "1000")}, kDay), kFirst);
        QCOMPARE(sell(kCustomer, {line(kStyle, 1, "1000")}, kDay), kSecond);
        const QStringList failures = kv::test::runOnConnections(shop.spec(), 3, 3, [](kv::db::Database &db, int) {
            scanReturn(db, kCustomer, kStyle, m("0.15"));
        });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QCOMPARE(countRows(shop.db(), QStringLiteral("CusReturnScan")), 2);
        QCOMPARE(shop.value(QStringLiteral("SELECT Quantity FROM CusReturnScan WHERE invoice_no = ?"), {kFirst}).toInt(), 3);
        QCOMPARE(shop.value(QStringLiteral("SELECT Quantity FROM CusReturnScan WHERE invoice_no = ?"), {kSecond}).toInt(), 1);
    }

    // A scan or a Finish that meets a deadlock is run again from its start before anyone is
    // told: the piece counted once, the return taken back once.
    void deadlockRunAgain()
    {
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop);
        receive(shop.db(), kStyle, 2, QDate(2026, 1, 1));
        QCOMPARE(sell(kCustomer, {line(kStyle, 2, "1000")}, kDay), kFirst);
        kv::test::deadlockWrites(shop.db(), QStringLiteral("CusReturnScan"), 1);
        QCOMPARE(said(scan(kStyle)), QString());
        QCOMPARE(pending(), 1);
        kv::test::deadlockWrites(shop.db(), QStringLiteral("ShopStock"), 2);
        QVERIFY(finish().held.empty());
        QCOMPARE(pending(), 0);
        QCOMPARE(shop.value(QStringLiteral("SELECT invoice_qnty FROM product_sales")).toInt(), 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT return_qnty FROM CustomerReturn")).toInt(), 1);
    }

    // A scan while another till's Finish takes the style's line back counts on the lines as it
    // finds them under their locks: after the Finish the line is gone; between two slices of
    // the Finish's wait for the other account (its locks let go while it waits its turn again,
    // as on a busy machine) the line's pending row is full. Either way a line taken back whole
    // gets no new piece (which could never be taken back and would hold every later Finish).
    void scanDuringFinish()
    {
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop);
        receive(shop.db(), kStyle, 2, QDate(2026, 1, 1));
        receive(shop.db(), kStyle2, 1, QDate(2026, 1, 1));
        QCOMPARE(sell(kCustomer, {line(kStyle, 2, "1000")}, kDay), kFirst);
        QCOMPARE(sell(kCustomer, {line(kStyle2, 1, "1000")}, kDay), kSecond);
        QCOMPARE(said(scan(kStyle)), QString());
        QCOMPARE(said(scan(kStyle)), QString());
        QCOMPARE(said(scan(kStyle2)), QString());

        FinishedReturns finished;
        kv::test::OtherTill finishing(
            shop.spec(), [](kv::db::Database &) {},
            [&](kv::db::Database &own) {
                finished = finishReturns(own, {QStringLiteral("00000107"), QStringLiteral("clerk"), kToday, m("0.15"), kToday});
            });
        ReturnScan third;
        kv::test::OtherTill scanning(
            shop.spec(), [](kv::db::Database &) {},
            [&](kv::db::Database &own) { third = scanReturn(own, kCustomer, kStyle, m("0.15")); });
        {
            // The second invoice's account held here: the Finish has taken the first line
            // back whole when it waits for it.
            kv::db::Transaction tx(shop.db());
            shop.db().query(QStringLiteral("SELECT DueAmount FROM CustomerAccount WHERE SBillno = ? FOR UPDATE"), {kSecond});
            QVERIFY(finishing.startUntilLockedOut(shop.db()));
            QVERIFY(scanning.startUntilLockedOut(shop.db()));
            tx.commit();
        }
        QCOMPARE(finishing.join(), QString());
        QCOMPARE(scanning.join(), QString());
        QVERIFY(finished.held.empty());
        // Each message as the scan found the line: gone, or whole with its pending row full.
        if (third.goods) {
            QCOMPARE(third.goods->invoiceNo, kFirst);
            QCOMPARE(said(third),
                     QStringLiteral("This barcode holder's goods invoice quantity is not sufficient."));
        } else {
            QCOMPARE(said(third), QStringLiteral("Barcode number not found."));
        }
        QCOMPARE(countRows(shop.db(), QStringLiteral("CusReturnScan")), 0);
        QCOMPARE(countRows(shop.db(), QStringLiteral("product_sales")), 0);
        QCOMPARE(shop.value(QStringLiteral("SELECT SUM(return_qnty) FROM CustomerReturn")).toInt(), 3);
    }

    // The calls go after the commit, their values bound: the pieces, the account, the line
    // lowered and the return recorded; then the line deleted, the condition booking removed
    // and the return's new total. A head office that stops answering gets nothing and the
    // link turns red; the return is stored all the same.
    void headOffice()
    {
        KV_REQUIRE_PG();
        kv::test::HeadOfficeShop linked;
        QVERIFY2(linked.ok(), qPrintable(linked.error()));
        ShopSession &shop = linked.shop;
        kv::test::HeadOfficeStandIn &office = linked.office;
        seed(shop);
        receive(shop.db(), kStyle, 3, QDate(2026, 1, 1));
        QCOMPARE(sell(kCustomer, {line(kStyle, 3, "500", "20")}, kDay, kv::wholesale::kCondition), kFirst);
        kv::core::HeadOfficeLink link = kv::core::HeadOfficeLink::atLoad();
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(link.shown() && link.green());
        const auto returnOf = [&](int pieces) {
            for (int i = 0; i < pieces; ++i)
                scan(kStyle);
            link.mirrorSave(finish().mirror);
            QVERIFY(kv::test::headOfficeSent());
        };

        // 3 x (480 + 72) owed, nothing paid; two pieces give back 2 x 552: 552 left.
        returnOf(2);
        QCOMPARE(office.calls(QStringLiteral("SaleGoods")).size(), 2);
        QCOMPARE(office.calls(QStringLiteral("SaleGoods"))[0].mid(0, 5),
                 (QStringList {"C000001", "KI0123456789-01", "HO00077", "0", ""}));
        QCOMPARE(office.calls(QStringLiteral("CustomAccount")),
                 QList<QStringList>({{kFirst, "", kCustomer, "500", "20", "0", "552", "2026-05-13", "", "", "", "update"}}));
        QCOMPARE(office.calls(QStringLiteral("ProductSale")),
                 QList<QStringList>({{kFirst, "", "", "", kStyle, "0", "1", "0", "", "", "", "", "", "update"}}));
        QCOMPARE(office.calls(QStringLiteral("CustReturn")),
                 QList<QStringList>({{kFirst, "M1", kCustomer, "P01", kStyle, "2", "500", "2026-05-14", "clerk", "insert"}}));
        QVERIFY(office.calls(QStringLiteral("ConditionSale")).isEmpty());

        returnOf(1);
        QCOMPARE(office.calls(QStringLiteral("ConditionSale")),
                 QList<QStringList>({{"00000107", "", kCustomer, kFirst, "", "", "", "", "", "", "delete"}}));
        QCOMPARE(office.calls(QStringLiteral("ProductSale")).last(),
                 (QStringList {kFirst, "", "", "", kStyle, "0", "0", "0", "", "", "", "", "", "delete"}));
        QCOMPARE(office.calls(QStringLiteral("CustReturn")).last(),
                 (QStringList {kFirst, "", "", "", kStyle, "3", "0", "", "", "update"}));
        QVERIFY(link.green());

        // Sold again, returned while the head office does not answer.
        receive(shop.db(), kStyle2, 1, QDate(2026, 1, 1));
        QCOMPARE(sell(kCustomer, {line(kStyle2, 1, "500")}, kDay), kSecond);
        kv::test::HeadOfficeStandIn::stopAnswering(linked.folder);
        scan(kStyle2);
        link.mirrorSave(finish().mirror);
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(!link.green());
        QCOMPARE(office.calls(QStringLiteral("CustReturn")).size(), 2);
        QCOMPARE(office.calls(QStringLiteral("SaleGoods")).size(), 3);
        QCOMPARE(countRows(shop.db(), QStringLiteral("CustomerReturn")), 2);
        gHeadOfficeConnection.close();
    }
};

QTEST_GUILESS_MAIN(TestCustomerReturnRules)
#include "tst_frmCustomer_Return_rules.moc"
