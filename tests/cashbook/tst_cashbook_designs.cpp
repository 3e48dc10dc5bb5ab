// The cash book's designs: rendered page texts and colours from seeded rows.

#include "support/shops/cashbook_seed.h"

#include "cashbook/designs.h"
#include "cashbook/register.h"

#include "designs/design.h"
#include "designs/printedforms.h"

#include "platform/dialogs.h"
#include "platform/report/report.h"

#include <QTest>

using namespace kv::test::cashbook;
using kv::test::ShopSession;

namespace {

// The day most of the seeded rows are dated from. As text it is 05/01/2024, day first, so it falls
// inside the 01/01/2024 to 31/01/2024 range that the range reports below are given.
const QDate D(2024, 1, 5);

// The designs take their dates and keys from globals, so a test must set those before calling
// this. The result of run() is dropped here: an abandoned run still comes back as a report, and
// the caller has to ask isAbandoned(). A name that creates no design comes back as null.
std::unique_ptr<kv::report::Report> runDesign(const char *name)
{
    auto report = kv::designs::createDesign(QLatin1String(name));
    if (report)
        report->run();
    return report;
}

// Page breaks are lost in the flat list, so a test that cares on which page a text stands reads
// renderedPages() itself.
QStringList allTexts(const kv::report::Report &r)
{
    QStringList out;
    for (const auto &page : r.renderedPages().pages)
        out += page.texts();
    return out;
}

// Looks at the first page only. A text that is not there gives an invalid QColor, which is not
// equal to QColor(0, 0, 0), so a missing figure fails the comparison instead of passing for black.
QColor colourOf(const kv::report::Report &r, const QString &text)
{
    const auto *item = r.renderedPages().pages.at(0).findText(text);
    return item ? item->color : QColor();
}

} // namespace

// Slots share the report globals, which keep their values from one slot to the next; each slot
// that runs a design therefore sets the ones it depends on after opening its own shop.
class TestCashbookDesigns : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(12, 0)))

    void initTestCase() { kv::cashbook::registerDesigns(); }

    // Qt Test pairs a slot with the function of the same name ending in _data and runs the slot
    // once for each row added there. Renaming one without the other breaks the pair.
    void operationSummary_data() { engines_data(); }
    void operationSummary()
    {
        KV_OPEN_SHOP(shop);
        // Day 1, the opening day, is open: its figures as its records give them. Day 2 was
        // closed, but its close and its day-book row were changed by hand since: its previous
        // does not follow the rest printed above it (12345.6, a fraction printed whole), and
        // its row does not hold its close's rest. Only what the program did not write is red.
        shop.insert(QStringLiteral("AccountRecord"), {"PreviousAmount", "RestAmount", "RecordDate"},
                    {m("5000"), m("5000"), D});
        // Gives day 1 its rest: 5000 + 7345.6 = 12345.6, printed as 12,346.
        bill(shop, 1, "7345.6", "0", "7345.6", "Cash", "1", D);
        shop.insert(QStringLiteral("AccountRecord"), {"PreviousAmount", "RestAmount", "RecordDate"},
                    {m("12000"), m("12000"), D.addDays(1)});
        expense(shop, "100", D.addDays(1));
        // The close agrees with itself, 12000 - 100 = 11900, so the red figures come from
        // comparing it with its neighbours: 12000 is not day 1's 12345.6, and 11900 is not the
        // 12000 still held as the rest in the day-book row.
        shop.insert(QStringLiteral("DayClose"),
                    {"RecordDate", "PreviousAmount", "DailyExpense", "RestAmount"},
                    {D.addDays(1), m("12000"), m("100"), m("11900")});
        gStartDate = QStringLiteral("01/01/2024");
        gEndDate = QStringLiteral("31/01/2024");

        const auto r = runDesign("rptopration_summary");
        QVERIFY(r && !r->isAbandoned());
        const QStringList texts = allTexts(*r);
        QVERIFY(texts.contains(QStringLiteral("Total Day :")));
        QCOMPARE(r->label(QStringLiteral("lbltotal_day")).text(), QStringLiteral("2"));
        QCOMPARE(colourOf(*r, QStringLiteral("5,000")), QColor(0, 0, 0));
        QCOMPARE(colourOf(*r, QStringLiteral("12,346")), QColor(0, 0, 0));
        QCOMPARE(colourOf(*r, QStringLiteral("12,000")), QColor(255, 0, 0));
        QCOMPARE(colourOf(*r, QStringLiteral("11,900")), QColor(255, 0, 0));
        // One Detail band for each of the two days, the same number the total label shows.
        QCOMPARE(r->renderedPages().pages.at(0).bandsOf(QStringLiteral("Detail")).size(), size_t(2));
    }

    void expenseVoucher_data() { engines_data(); }
    void expenseVoucher()
    {
        KV_OPEN_SHOP(shop);
        // Eleven tens and the 150.5 below add up to 260.50 over twelve rows, enough for the
        // printed row numbers to pass from 09. to 10. and show their two-digit form.
        for (int i = 0; i < 11; ++i)
            expense(shop, "10", D);
        expense(shop, "150.5", D);
        // For this design the global holds a date as text, not a bill number.
        gNextBillNo = QStringLiteral("05/01/2024");
        const auto r = runDesign("rshopexpense");
        QVERIFY(r && !r->isAbandoned());
        const QStringList texts = allTexts(*r);
        for (const char *n : {"01.", "09.", "10.", "12."})
            QVERIFY2(texts.contains(QLatin1String(n)), n);
        QVERIFY(texts.contains(QStringLiteral("260.50")));
        // The count runs over all pages, so a total repeated on a further page would fail here
        // too.
        QCOMPARE(texts.count(QStringLiteral("Total Amount =")), 1);
    }

    void expenseVoucherWithoutExpense_data() { engines_data(); }
    void expenseVoucherWithoutExpense()
    {
        KV_OPEN_SHOP(shop);
        // Has to exist before the design runs, because the refusal message is read back from it
        // afterwards.
        kv::ui::ScriptedAnswerer answers;
        QString caption;
        int tab = -1;
        // The hook writes into two locals by reference, so it must be taken out again before this
        // function ends; -1 and the empty caption show whether it was called at all.
        kv::designs::setReopenPrintDialogHook([&](const QString &c, int t) {
            caption = c;
            tab = t;
        });
        gNextBillNo = QStringLiteral("05/01/2024");
        const auto r = runDesign("rshopexpense");
        kv::designs::setReopenPrintDialogHook({});
        QVERIFY(r->isAbandoned());
        QVERIFY(answers.lastText().startsWith(
            QStringLiteral("05/01/2024 date does not match with any expense date.")));
        QCOMPARE(caption, QStringLiteral("Print Shop Expense"));
        QCOMPARE(tab, 2);
    }

    void expenseReportByHead_data() { engines_data(); }
    void expenseReportByHead()
    {
        KV_OPEN_SHOP(shop);
        head(shop, 1, "Office", 1);
        head(shop, 2, "Travel", 1);
        // These three belong to head 1 and give its total: 150 + 200 + 0.5 = 350.5.
        for (const char *a : {"150", "200", "0.5"})
            expense(shop, a, D, 1);
        expense(shop, "70", D, 2);
        expense(shop, "999", D.addDays(40), 2); // outside the range
        gStartDate = QStringLiteral("01/01/2024");
        gEndDate = QStringLiteral("31/01/2024");
        const auto r = runDesign("rptall_expense");
        const auto &pages = r->renderedPages().pages;
        // Each head has a page: Office with its total on the first, Travel on the second. The 999
        // is dated 14/02/2024, after the end date.
        QCOMPARE(pages.size(), size_t(2));
        QCOMPARE(pages[0].bandsOf(QStringLiteral("Detail")).size(), size_t(6));
        QVERIFY(pages[0].texts().contains(QStringLiteral("350.5")));
        QVERIFY(pages[1].texts().contains(QStringLiteral("Travel")));
        QVERIFY(!pages[1].texts().contains(QStringLiteral("999")));
    }

    void bankDepositReport_data() { engines_data(); }
    void bankDepositReport()
    {
        KV_OPEN_SHOP(shop);
        bank(shop, "B1", "Zeta", "Current", "Shop", "ACC-1");
        bank(shop, "B2", "Other", "Vat Acc", "Shop", "ACC-2");
        bank(shop, "B3", "Cards", "Card Holder");
        // The fourth value is the running total after the deposit: 12500, then 12500 + 500 = 13000
        // on the next day.
        deposit(shop, "B1", "12500", D, "12500", "0");
        deposit(shop, "B1", "500", D.addDays(1), "13000");
        deposit(shop, "B2", "40", D);
        deposit(shop, "B3", "77", D);
        gReportKeyFrom = QStringLiteral("B1");
        // B3 lies within the key range and its deposit within the dates, so neither explains why
        // its 77.00 must be absent; what sets it apart is its Card Holder type.
        gReportKeyTo = QStringLiteral("B3");
        gStartDate = QStringLiteral("01/01/2024");
        gEndDate = QStringLiteral("31/01/2024");
        const auto r = runDesign("rptbank_deposit");
        const auto &pages = r->renderedPages().pages;
        QCOMPARE(pages.size(), size_t(2));
        const QStringList all = allTexts(*r);
        QVERIFY(all.contains(QStringLiteral("12,500.00")));
        QVERIFY(all.contains(QStringLiteral("13,000.00")));
        QVERIFY(all.contains(QStringLiteral("05/01/2024")));
        QVERIFY(!all.contains(QStringLiteral("77.00")));
    }

    void cardReceiptReport_data() { engines_data(); }
    void cardReceiptReport()
    {
        KV_OPEN_SHOP(shop);
        bank(shop, "1", "One", "Card Holder");
        bank(shop, "15", "Fifteen", "Card Holder");
        bank(shop, "3", "Three", "Card Holder");
        cardReceipt(shop, "15", "1500", D, "A");
        cardReceipt(shop, "3", "300", D, "B");
        cardReceipt(shop, "1", "250", D.addDays(1), "C");
        // Bank ids compare as text here: "15" sorts between "1" and "2" and is reported, though
        // the number 15 is outside 1 to 2, while "3" sorts after "2" and is left out.
        gReportKeyFrom = QStringLiteral("1");
        gReportKeyTo = QStringLiteral("2");
        gStartDate = QStringLiteral("01/01/2024");
        gEndDate = QStringLiteral("31/01/2024");
        const auto r = runDesign("rptdcardcrcive");
        const QStringList texts = allTexts(*r);
        QVERIFY(texts.contains(QStringLiteral("1500")));
        QVERIFY(!texts.contains(QStringLiteral("300")));
        // The total of the two banks in range: 1500 + 250 = 1750.
        QVERIFY(texts.contains(QStringLiteral("1750")));
        QVERIFY(texts.contains(QStringLiteral("Total Receive Amount")));
    }

    void amountFormats()
    {
        QCOMPARE(kv::designs::cashBookWhole(12345.6), QStringLiteral("12,346"));
        // 0.4 rounds to nothing and is given as empty text, not as 0.
        QCOMPARE(kv::designs::cashBookWhole(0.4), QString());
        QCOMPARE(kv::designs::cashBookAmount(kv::Money::whole(-5)), QStringLiteral("(5.00)"));
    }
};

// The class is declared in a source file, so the moc output has to be included below it for its
// slots and meta-object to be built.
QTEST_MAIN(TestCashbookDesigns)
#include "tst_cashbook_designs.moc"
