// The printed wholesale invoice on both engines: printed by the save at once, its unit
// prices and discounts VAT included, the totals block, the Less row and the customer code.

#include "support/databases/fixture.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopsession.h"
#include "support/shops/wholesale_seed.h"

#include "wholesale/designs.h"
#include "wholesale/invoicebook.h"
#include "wholesale/register.h"

#include "core/session.h"
#include "core/shopprofile.h"

#include "platform/clock.h"
#include "platform/report/printtarget.h"
#include "platform/report/render.h"

#include <QTest>

using kv::Money;
using kv::test::ShopSession;
using namespace kv::wholesale;

namespace {

Money m(const char *text)
{
    return kv::test::wholesale::money(text);
}

const QDate kDay(2026, 5, 14);
const QString kCustomer = QStringLiteral("1712345678");

// Where a text is printed, from the top of the page in twips; -1 when it is not.
int topOf(const kv::report::RenderedPages &pages, const QString &text)
{
    for (const auto &page : pages.pages)
        for (const auto &item : page.items)
            if (const auto *t = std::get_if<kv::report::TextItem>(&item); t && t->text == text)
                return t->rect.top();
    return -1;
}

QStringList texts(const kv::report::RenderedPages &pages)
{
    QStringList out;
    for (const auto &page : pages.pages)
        out += page.texts();
    return out;
}

// 2 units at 1050 less 50 at 15 %, saved with the payment and the printing asked for.
QString saveInvoice(ShopSession &shop, const QString &type, const char *paid)
{
    kv::test::wholesale::seedShop(shop, kCustomer, QDateTime(kDay, QTime(11, 0)));
    shop.db().exec(QStringLiteral("UPDATE AppConfigure SET Sphone = '02-555'"));
    gAppConfig = kv::core::readShopProfile(shop.db());
    kv::test::addStock(shop.db(), QStringLiteral("ST1"), QStringLiteral("1050"), 2);
    for (const char *b : {"1", "2"})
        kv::test::addPiece(shop.db(), {.barcodeNum = QLatin1String(b), .styleNo = QStringLiteral("ST1")});

    InvoiceEntry e;
    e.customerCode = kCustomer;
    e.areaCode = QStringLiteral("M1");
    e.invoiceDate = e.deliveryDate = kDay;
    e.lines = {InvoiceLine {QStringLiteral("P01"), QStringLiteral("ST1"), 2, 2, m("1050"), m("50"), true}};
    e.tpValue = m("2100");
    e.totalDiscount = m("100");
    e.netValue = m("2000");
    e.totalVat = m("300");
    e.netPayable = m("2300");
    e.paymentType = type;
    e.paymentName = QStringLiteral("BDT");
    e.paid = m(paid);
    e.printInvoice = true;
    kv::core::HeadOfficeLink link;
    const auto saved = InvoiceBook(shop.db(), InvoiceShop::fromSession()).save(e, link);
    return std::get<SavedInvoice>(saved).invoiceNo;
}

} // namespace

class TestRptAllInvoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerDesigns(); }
    void cleanup() { kv::clock::reset(); }

    // Paid in full: U.Price 1208 (157.5 up to 158), U.Discount 58, 2416 a line, 116 off,
    // 2,300.00 payable and paid (the stored 2000 and the VAT 300), nothing due.
    void printedBySave_data() { kv::test::engineRowsOnly(); }
    void printedBySave()
    {
        KV_OPEN_SHOP(shop);
        kv::report::CapturedPrints prints;
        const QString number = saveInvoice(shop, kCash, "2300");
        QCOMPARE(prints.jobs.size(), size_t(1));
        const QStringList t = texts(prints.jobs[0].pages);
        for (const char *s : {"1208", "58", "2416", "116", "2,300.00", "017-12345678", "Lake Area",
                              "Rahim Traders", "14/05/2026", "Shirt-M-", "Phone : 02-555", "Cash", "BDT"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
        QVERIFY(t.contains(number));
        kv::test::keepPicture(QStringLiteral("rptall_invoice"), kv::report::renderPage(prints.jobs[0].pages, 0));
        QCOMPARE(t.count(QStringLiteral("2,300.00")), 2);
        QVERIFY(t.contains(QStringLiteral("0"))); // due
        QVERIFY(!t.contains(QStringLiteral("Less Amount :")));
        // No gap where the Less row would be.
        const auto &pages = prints.jobs[0].pages;
        QCOMPARE(topOf(pages, QStringLiteral("Due Amount :")) - topOf(pages, QStringLiteral("Paid Amount :")), 270);
        QVERIFY(t.filter(QStringLiteral("only ")).size() == 1);
    }

    // Nothing paid prints 0 paid and the whole payable due; receipts received later print
    // as paid, their Less (every receipt's) in its row, and the due is what the invoice owes.
    void paidAndLess_data() { kv::test::engineRowsOnly(); }
    void paidAndLess()
    {
        KV_OPEN_SHOP(shop);
        kv::report::CapturedPrints prints;
        const QString number = saveInvoice(shop, kCondition, "0");
        const QStringList unpaid = texts(prints.jobs.at(0).pages);
        QVERIFY(unpaid.contains(QStringLiteral("0.00")));
        QVERIFY(unpaid.contains(QStringLiteral("2300"))); // due

        // Two receipts of 500, as the money receipt writes them: its rows and the account.
        for (const char *less : {"100", "40"}) {
            shop.insert(QStringLiteral("money_received"), {"cus_code", "amount", "lessamount", "Reference"},
                        {kCustomer, 500, m(less).toVariant(), number});
            shop.db().exec(QStringLiteral("UPDATE CustomerAccount SET PaidAmount = PaidAmount + 500, "
                                          "TotalDiscount = TotalDiscount + ?"), {m(less).toVariant()});
        }
        const auto r = makeInvoicePrint({number, QString(), QString(), m("15"), m("0.15"), QLocale(QLocale::English, QLocale::UnitedStates)});
        r->run();
        QStringList t;
        for (const auto &page : r->renderedPages().pages)
            t += page.texts();
        QVERIFY(t.contains(QStringLiteral("Less Amount :")));
        QCOMPARE(topOf(r->renderedPages(), QStringLiteral("Due Amount :"))
                     - topOf(r->renderedPages(), QStringLiteral("Paid Amount :")),
                 540);
        // 2300 charged, 1000 paid, 140 let off: 1160 due.
        QCOMPARE(r->field(QStringLiteral("txtpaidamount")).text(), QStringLiteral("1,000.00"));
        QCOMPARE(r->field(QStringLiteral("txtless_amount")).text(), QStringLiteral("140"));
        QCOMPARE(r->field(QStringLiteral("txtdueamount")).text(), QStringLiteral("1160"));
        // An invoice without an account row prints nothing.
        const auto none = makeInvoicePrint({QStringLiteral("0726059999"), QString(), QString(), m("15"), m("0.15")});
        none->run();
        QVERIFY(none->isAbandoned() || none->renderedPages().isEmpty());
    }

    // 3 x (500 less 10) and 2 x 1000: the lines charge 3 x 564 and 2 x 1150, 3992, as the
    // screen did (the VAT of 490 is 74). U.Price 575 and U.Discount 11 (575 less 564), not
    // the discount's own VAT (which would print 3,989.00 payable and 3 due when paid); the
    // two amounts in the computer's regional form.
    void figuresAsCharged_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("payable");
        kv::test::addEngineRows("US", [](QTestData &d) { d << QLocale(QLocale::English, QLocale::UnitedStates) << "3,992.00"; });
        kv::test::addEngineRows("German", [](QTestData &d) { d << QLocale(QLocale::German, QLocale::Germany) << "3.992,00"; });
    }
    void figuresAsCharged()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, payable);
        KV_OPEN_SHOP(shop);
        kv::test::wholesale::seedShop(shop, kCustomer, QDateTime(kDay, QTime(11, 0)));
        kv::test::wholesale::receive(shop.db(), QStringLiteral("ST2"), 3, kDay, QStringLiteral("P02"));
        kv::test::wholesale::receive(shop.db(), QStringLiteral("ST3"), 2, kDay);
        const QString number = kv::test::wholesale::sell(
            kCustomer,
            {InvoiceLine {QStringLiteral("P02"), QStringLiteral("ST2"), 3, 3, m("500"), m("10"), true},
             InvoiceLine {QStringLiteral("P01"), QStringLiteral("ST3"), 2, 2, m("1000"), m("0"), true}},
            kDay);
        const auto r = makeInvoicePrint({number, QString(), QString(), m("15"), m("0.15"), locale});
        QVERIFY(r->run());
        const QStringList t = texts(r->renderedPages());
        for (const char *s : {"575", "11", "1725", "1150", "2300", "4025", "33"})
            QVERIFY2(t.contains(QLatin1String(s)), s);
        QCOMPARE(r->field(QStringLiteral("txttotal_pay_amount")).text(), payable);
        QCOMPARE(r->field(QStringLiteral("txtpaidamount")).text(), payable);
        QCOMPARE(r->field(QStringLiteral("txtdueamount")).text(), QStringLiteral("0"));
        QCOMPARE(invoiceNetAmount(shop.db(), number, m("0.15")), m("3992"));
    }

    void customerCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("printed");
        QTest::newRow("ten characters") << "1712345678" << "017-12345678";
        QTest::newRow("nine characters") << "123456789" << "12-3456789";
    }
    void customerCode()
    {
        QFETCH(QString, code);
        QFETCH(QString, printed);
        QCOMPARE(printedCustomerCode(code), printed);
    }
};

QTEST_MAIN(TestRptAllInvoice)
#include "tst_rptall_invoice.moc"
