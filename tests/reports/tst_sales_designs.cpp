// The sales designs over seeded bills, on both engines: the rendered page texts, the row
// colours, the totals, and the PDF file that Save writes on the desktop.

#include "support/shops/cashbook_seed.h"
#include "support/shops/dayfigures.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"

#include "designs/printedforms.h"
#include "reports/designs.h"
#include "reports/exchangerule.h"
#include "wholesale/invoiceamount.h"

#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/report/render.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::reports;
using kv::test::ShopSession;
using kv::test::cashbook::bill;
using kv::test::cashbook::m;

namespace {

// The day the seeds are built around; other days are written as offsets from it, so D.addDays(6)
// is 11 January 2012. Several expected texts spell these dates out and would have to change with
// it.
const QDate D(2012, 1, 5);

// Dereferences the parse result unchecked, so it is meant for literals that are valid amounts.
kv::Money money(const char *text)
{
    return *kv::Money::parse(QLatin1String(text));
}

// Stores a shop profile through the open connection and makes the result the session's
// configuration, so it is called after KV_OPEN_SHOP. The initial K is what turns bill 42 into
// "K0000042" on the pages. The rate is a variant because the tests give it both as a number and as
// text.
void profile(const QVariant &vatRate)
{
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("042"),
                                        .name = QStringLiteral("Alpha-Uttara"),
                                        .address = QStringLiteral("1 Lake Road"),
                                        .initial = QStringLiteral("K"),
                                        .vatRegNo = QStringLiteral("REG-7"),
                                        .vatRate = vatRate}
                     .insert(gShopConnection);
}

// One piece of a bill: its SaleDetail row and the sold piece it names.
void piece(ShopSession &s, int billNo, const char *barcode, const char *price, const QVariant &discount,
           const QDate &day = D)
{
    // The pieces share product P01, so it is added just once, by the first piece of a test.
    if (s.value(QStringLiteral("SELECT COUNT(*) FROM Product WHERE Pid = ?"), {QStringLiteral("P01")}).toInt() == 0)
        kv::test::addProduct(s.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
    // The sold piece and its sale line are tied together by the barcode and by the "C000001" in
    // Billno; the customer's bill number goes into SBillno of the sale line. Each call within a
    // test therefore needs a barcode of its own.
    s.insert(QStringLiteral("Barcode"), {"Billno", "Pid", "Barcodenum", "Status", "StyleNo", "DesignNo", "SaleDate"},
             {QStringLiteral("C000001"), QStringLiteral("P01"), QLatin1String(barcode), QStringLiteral("0"),
              QStringLiteral("ST1"), QStringLiteral("D7"), day});
    // The discount is passed on as a variant, so that a test can store a null discount as well as
    // zero.
    s.insert(QStringLiteral("SaleDetail"),
             {"SBillno", "Billno", "Barcodenum", "Pid", "Quantity", "UnitPrice", "UnitDiscount", "SaleDate"},
             {billNo, QStringLiteral("C000001"), QLatin1String(barcode), QStringLiteral("P01"), 1, m(price), discount,
              day});
}

// The texts of the pages, one page after another, in the order in which each page holds them. Some
// tests rely on that order to read a cell's neighbour or a whole row. Searching this list compares
// complete texts: "100" is not found inside "1000".
QStringList texts(const kv::report::Report &r)
{
    QStringList out;
    for (const auto &page : r.renderedPages().pages)
        out += page.texts();
    return out;
}

// The fill colours of the boxes that have one, repeats included. Boxes without a valid fill are
// skipped, so an unfilled box is not mistaken for a black or white one.
QList<QColor> fills(const kv::report::Report &r)
{
    QList<QColor> out;
    for (const auto &page : r.renderedPages().pages)
        for (const auto &item : page.items)
            if (const auto *box = std::get_if<kv::report::BoxItem>(&item); box && box->fill.isValid())
                out << box->fill;
    return out;
}

// Takes over the design, runs it and hands it back as a plain report. A design that gave up is
// returned too, so a caller that expects no output asks isAbandoned().
std::unique_ptr<kv::report::Report> run(DesignPtr r)
{
    r->run();
    return r;
}

} // namespace

// Each test seeds bills, runs a design through run() and reads back what was laid out, either as
// the flat list of page texts or as named total fields. Expected figures are worked out by hand,
// or taken from a second, simpler way of reading the same rows. The exchange cases recur because
// the designs treat them differently: one design may print the difference between two bills while
// another counts the new bill in full. The look-up test checks the bulk reader that answers such
// questions for a whole period.
class TestSalesDesigns : public QObject
{
    Q_OBJECT

private slots:
    // The moment given is noon on 8 January 2012, three days after D; a good part of the seeded
    // bills are dated later than that.
    KV_SHOP_TEST_SLOTS(QDateTime(D.addDays(3), QTime(12, 0)))

    void dailySales_data() { engines_data(); }
    // Three bills fall in the week and a fourth lies after it. Each has one piece, so the quantity
    // is 3 and the line prices add up to the same total as the bills.
    void dailySales()
    {
        KV_OPEN_SHOP(shop);
        profile(15);
        bill(shop, 42, "1500", "0", "1500", "Cash", "1", D);
        piece(shop, 42, "B1", "1500", QVariant());
        bill(shop, 43, "1499.5", "100", "1399.5", "Card", "1", D);
        piece(shop, 43, "B2", "1499.5", m("100"));
        bill(shop, 44, "800", "0", "800", "Credit", "1", D.addDays(1));
        piece(shop, 44, "B3", "800", m("0"), D.addDays(1));
        bill(shop, 45, "900", "0", "900", "Cash", "1", D.addDays(9)); // after the range
        piece(shop, 45, "B4", "900", m("0"), D.addDays(9));
        const auto r = run(makeDailySales(D, D.addDays(6))); // a week
        QVERIFY(!r->isAbandoned());
        const QStringList t = texts(*r);
        for (const char *s : {"K0000042", "1500.00", "1499.50", "05/01/2012", "5 January 2012",
                              "11 January 2012", "Alpha-Uttara", "Credit"})
            QVERIFY2(t.contains(QLatin1String(s)), s);
        // Bill 45 is of 14 January and the range ends on the 11th.
        QVERIFY(!t.contains(QStringLiteral("K0000045")));
        // A null unit discount prints "0".
        QCOMPARE(t.at(t.indexOf(QStringLiteral("1500.00")) + 1), QStringLiteral("0"));
        // 1500 + 1499.5 + 800 = 3799.5, and less the single discount of 100 that is 3699.5. The
        // rows print two decimals, while the total fields drop trailing zeros.
        QCOMPARE(r->field(QStringLiteral("txtsub_total")).text(), QStringLiteral("3799.5"));
        QCOMPARE(r->field(QStringLiteral("txtdiscount")).text(), QStringLiteral("100"));
        QCOMPARE(r->field(QStringLiteral("txtgross")).text(), QStringLiteral("3699.5"));
        QCOMPARE(r->field(QStringLiteral("txtcash")).text(), QStringLiteral("1500"));
        // The credit bill is counted with the cards: 1399.5 + 800 = 2199.5.
        QCOMPARE(r->field(QStringLiteral("txtcard")).text(), QStringLiteral("2199.5"));
        QCOMPARE(r->field(QStringLiteral("txtquantity")).text(), QStringLiteral("3"));
        // Asks that the three colours occur somewhere, without tying a colour to a particular row.
        const auto colours = fills(*r);
        for (const QColor &c : {QColor(255, 255, 255), QColor(224, 224, 224), QColor(255, 224, 192)})
            QVERIFY2(colours.contains(c), qPrintable(c.name()));
        kv::test::keepPicture(QStringLiteral("rptdailysales"), kv::report::renderPage(r->renderedPages(), 0));

        // The answerer must exist before the run, so that a message box would be recorded by it. A
        // period without bills abandons the report silently.
        kv::ui::ScriptedAnswerer answers;
        QVERIFY(run(makeDailySales(D.addDays(20), D.addDays(21)))->isAbandoned());
        QVERIFY(answers.messages.empty());
    }

    void dailySalesExchange_data() { engines_data(); }
    // Cash bill 1 is replaced by card bill 2 on the same day. "DUAL" is printed for each of the
    // new bill's two pieces and the old bill is not listed. The money is split by how it came in:
    // 900 remains under cash, and the card has the difference, 1200 - 900 = 300.
    void dailySalesExchange()
    {
        KV_OPEN_SHOP(shop);
        profile(0);
        bill(shop, 1, "900", "0", "900", "Cash", "0", D);
        piece(shop, 1, "B1", "900", m("0"));
        bill(shop, 2, "1200", "0", "1200", "Card", "2", D);
        piece(shop, 2, "B2", "700", m("0"));
        piece(shop, 2, "B3", "500", m("0"));
        kv::test::cashbook::exchange(shop, 1, 2, D);
        const auto r = run(makeDailySales(D, D));
        QCOMPARE(texts(*r).count(QStringLiteral("DUAL")), 2);
        QVERIFY(!texts(*r).contains(QStringLiteral("K0000001")));
        QCOMPARE(r->field(QStringLiteral("txtcash")).text(), QStringLiteral("900"));
        QCOMPARE(r->field(QStringLiteral("txtcard")).text(), QStringLiteral("300"));
    }

    // The period's look-ups, read at once, answer as the one-by-one statements do:
    // partners inside and outside the period, a chain of exchanges, a partner without an
    // account row, two exchange rows for one bill, a null partner, a line without a piece.
    void periodLookup_data() { engines_data(); }
    // Compares PeriodBillLookup, which reads a period's bills together, with SqlBillLookup, which
    // asks for one bill at a time. The seeds collect the awkward cases, and the same facts are
    // then compared for each way of driving the bulk read and for three ways of feeding it its
    // period.
    void periodLookup()
    {
        KV_OPEN_SHOP(shop);
        using kv::test::cashbook::exchange;
        const QDate last = D.addDays(6);
        // One bill: its number, payment type, status and day as an offset from D. Numbers 9 and 16
        // are left out on purpose of the comparison: 9 gets lines without an account row, and 16
        // has neither.
        struct Seed
        {
            int no;
            const char *type;
            const char *status;
            int day;
        };
        for (const Seed &b : {Seed {1, "Cash", "0", 0}, {2, "Card", "2", 0}, {3, "Cash", "0", -5}, {4, "Cash", "2", 1},
                              {5, "Card", "2", 2}, {6, "Cash", "2", 20}, {7, "Cash", "0", -10}, {8, "Cash", "2", 3},
                              {10, "Card", "2", 4}, {11, "Cash", "0", 4}, {12, "Cash", "0", 4}, {13, "Cash", "1", 4},
                              {14, "Cash", "2", 5}, {15, "Cash", "0", -1}, {17, "Card", "2", 9}})
            bill(shop, b.no, "100", "10", "90", b.type, b.status, D.addDays(b.day));
        // The arguments are the replaced bill, the new bill and the day of the change. Bill 5 is
        // in a chain: it replaces 7 and is itself replaced by 6.
        exchange(shop, 1, 2, D);
        exchange(shop, 3, 4, D.addDays(1));
        exchange(shop, 5, 6, D.addDays(20));
        exchange(shop, 7, 5, D.addDays(2));
        exchange(shop, 9, 8, D.addDays(3)); // 9 has lines but no account row
        exchange(shop, 12, 10, D.addDays(4));
        // The second exchange row for bill 10. The lower partner, 11, is stored after 12, so the
        // answer 11 expected below cannot come from taking the row stored first.
        exchange(shop, 11, 10, D.addDays(4));
        exchange(shop, 15, 14, D.addDays(5));
        exchange(shop, 13, 17, D.addDays(9));
        // Bill 14 has this row with a null partner besides its real partner 15. The null carries
        // an integer type, so it is bound as a number without a value.
        shop.insert(QStringLiteral("ChangeProduct"), {"PrevBillNo", "CurBillNo", "ChangeDate"},
                    {QVariant(QMetaType::fromType<qint64>()), 14, D.addDays(5)});
        int code = 0;
        // Adds a line with a fresh barcode: the counter gives B001, B002 and so on, padded to
        // three digits so that they sort as text in the order of creation.
        const auto line = [&](int billNo, int day) {
            piece(shop, billNo, qPrintable(QStringLiteral("B%1").arg(++code, 3, 10, QLatin1Char('0'))), "100",
                  m("10"), D.addDays(day));
        };
        // Bills 2 and 9 appear twice and so get two lines. Bills 3, 7 and 15 get lines of their
        // own earlier days; the rest of this list is dated D, even where the bill is of another
        // day, so a line's date and its bill's date can be told apart.
        for (int b : {1, 2, 2, 3, 4, 5, 7, 8, 9, 9, 10, 11, 12, 13, 14, 15})
            line(b, b == 3 ? -5 : b == 7 ? -10 : b == 15 ? -1 : 0);
        // Dated a day after bill 6 itself, which is of D plus 20. The A001 line added below sorts
        // before this one and carries the earlier day.
        line(6, 21);
        line(17, 9);
        // The exchange bill's first line (by piece) is of another day than the line stored first.
        shop.insert(QStringLiteral("SaleDetail"), {"SBillno", "Billno", "Barcodenum", "Pid", "UnitPrice", "SaleDate"},
                    {6, QStringLiteral("C000001"), QStringLiteral("A001"), QStringLiteral("P01"), m("100"),
                     D.addDays(20)});
        // Bill 4's second line has no product and no Barcode row, so the bill counts two lines but
        // one piece.
        shop.insert(QStringLiteral("SaleDetail"), {"SBillno", "Billno", "Barcodenum", "UnitPrice", "SaleDate"},
                    {4, QStringLiteral("C000001"), QStringLiteral("X001"), m("100"), D.addDays(1)});

        // The reference: its answers come from separate statements and are what the bulk reader
        // has to match.
        SqlBillLookup one(shop.db());
        // Puts what a look-up knows about one bill into a single text, so two look-ups can be
        // compared in one step. The links are included on request only, because a bill outside the
        // period is compared by its account and lines, not by its exchange links.
        const auto facts = [](BillLookup &l, qint64 bill, bool links) {
            QStringList out;
            if (links) {
                const auto r = l.replacedBill(bill), e = l.exchangeBill(bill);
                out << (r ? QString::number(*r) : QStringLiteral("-")) << (e ? QString::number(*e) : QStringLiteral("-"));
            }
            // A missing account row is written out as "no account", so it cannot be mistaken for a
            // bill with zero amounts.
            if (const auto a = l.account(bill))
                out << a->total.toPlainString() << a->discount.toPlainString() << a->gross.toPlainString()
                    << a->paymentType << a->saleDate.toString(Qt::ISODate);
            else
                out << QStringLiteral("no account");
            out << QString::number(l.lineCount(bill)) << QString::number(l.pieceCount(bill))
                << l.firstLineDate(bill).toString(Qt::ISODate);
            return out.join(QLatin1Char(' '));
        };
        // From the oldest seeded day, bill 7 at D minus 10, to the latest line, bill 6 at D plus
        // 21.
        const QDate from = D.addDays(-10), to = D.addDays(21);
        // Kept in order of day, since the stretched look-up below is moved forward by reach() one
        // bill at a time.
        std::vector<std::pair<qint64, QDate>> listed;
        for (kv::db::RecordSet r = shop.db().query(
                 QStringLiteral("SELECT SBillNo, SaleDate FROM SaleAccount WHERE SaleDate "
                                "BETWEEN ? AND ? ORDER BY SaleDate, SBillNo"),
                 {from, to});
             !r.eof();
             r.moveNext()) {
            listed.emplace_back(r.field(0).toLongLong(), r.field(1).toDate());
        }
        // Guards the comparison itself: the fifteen seeded accounts must be in the list, or the
        // loops over it would prove less than they seem to.
        QCOMPARE(listed.size(), size_t(15));

        // The bill numbers do not follow the days (3, 7 and 15 are older than 1, 6 newer than
        // 14): the week's number range, 1 to 14, holds bills of other days, and the partners
        // 15 (of 14) and 17 (of 13) lie outside it.
        using Driver = PeriodBillLookup::Driver;
        for (const Driver driver : {Driver::BySize, Driver::BillRange, Driver::EveryLink}) {
            // The driver's number, used as the failure message because the three drivers share one
            // test function.
            const QByteArray name = QByteArray::number(int(driver));
            PeriodBillLookup period(shop.db(), D, last, driver);
            // Runs past the seeded accounts on purpose, so that 9 and 16 are asked for too, and
            // the partners that lie outside the week.
            for (qint64 bill = 1; bill <= 17; ++bill) {
                const QVariant day = shop.value(QStringLiteral("SELECT SaleDate FROM SaleAccount WHERE SBillNo = ?"), {bill});
                // A bill without an account has a null day and counts as outside the period, which
                // leaves its links out of the comparison.
                const bool inPeriod = !day.isNull() && day.toDate() >= D && day.toDate() <= last;
                QVERIFY2(facts(period, bill, inPeriod) == facts(one, bill, inPeriod), name);
            }
            // These three are written out as fixed answers, so that a mistake shared by both
            // look-ups would still show.
            QCOMPARE(period.replacedBill(10), std::optional<qint64>(11));
            QCOMPARE(period.firstLineDate(6), D.addDays(20));
            QCOMPARE(period.pieceCount(4), period.lineCount(4) - 1);

            // Over a longer period read a stretch at a time as the days are reached (its first
            // week, then the rest): exchanges reaching across stretches are read twice, and each
            // bill's facts are still those of its own statements.
            PeriodBillLookup stretched(shop.db(), from, to, driver);
            for (const auto &[bill, day] : listed) {
                // The day has to be reached before the bill is asked about; the days come in
                // ascending order from the list.
                stretched.reach(day);
                QVERIFY2(facts(stretched, bill, true) == facts(one, bill, true), name + ' ' + QByteArray::number(bill));
            }

            // Told the period's bills (their count and number range) by a list that has read
            // them, the whole period read at once answers the same.
            PeriodBillLookup told(shop.db(), from, to, driver);
            const auto range = shop.db().query(QStringLiteral("SELECT COUNT(*), MIN(SBillNo), MAX(SBillNo) FROM "
                                                              "SaleAccount WHERE SaleDate BETWEEN ? AND ?"),
                                               {from, to});
            // Given before anything is read. With these seeds the call passes a count of 15 and
            // the numbers 1 to 17.
            told.setPeriodBills(range.field(0).toLongLong(), range.field(1), range.field(2));
            // Reaching the last day at once makes the whole period one stretch, in contrast to the
            // look-up above.
            told.reach(to);
            for (const auto &[bill, day] : listed)
                QVERIFY2(facts(told, bill, true) == facts(one, bill, true), name + ' ' + QByteArray::number(bill));

            // Days without a bill read no link.
            PeriodBillLookup empty(shop.db(), D.addDays(30), D.addDays(40), driver);
            // Bills 1 and 2 are linked to each other, yet both questions come back empty, because
            // neither bill belongs to this period.
            QVERIFY(!empty.exchangeBill(1) && !empty.replacedBill(2));
        }
    }

    void cardSales_data() { engines_data(); }
    // Follows card bills, exchanges and a wholesale invoice onto pages kept by bank. VAT is
    // rounded to whole units here, with halves going up, so each figure is traced through that
    // rounding.
    void cardSales()
    {
        KV_OPEN_SHOP(shop);
        profile(15);
        using kv::test::cashbook::bank;
        bank(shop, "B01", "Prime Bank", "Card Holder", "Shop", "VISA");
        bank(shop, "B02", "Dutch Bank", "Card Holder", "Shop", "AMEX");
        bank(shop, "B03", "Trust Bank", "Savings", "Shop", "VISA"); // not a card holder, same service
        // bill() takes no card name, so it is added afterwards with an update. The service name is
        // what links a bill to its bank: B01 for VISA and B02 for AMEX.
        const auto card = [&](int no, const char *t, const char *d, const char *g, const char *type,
                              const char *status, const QDate &day, const char *service = "VISA") {
            bill(shop, no, t, d, g, type, status, day);
            shop.db().exec(QStringLiteral("UPDATE SaleAccount SET CardName = ? WHERE SBillNo = ?"),
                           {QLatin1String(service), no});
        };
        // The plain case: the VAT on 900 is 135, which is added to the total of 1000 and printed
        // as 1135.
        card(1, "1000", "100", "900", "Card", "1", D);
        // An exchange the same day with the same payment type, another day, another type.
        bill(shop, 10, "900", "30", "900", "Card", "0", D);
        // Against bill 10 the gross difference is 1150 - 900 = 250 and the discount difference is
        // 50 - 30 = 20. Bills 20 and 21 repeat the same amounts with the old bill three days
        // earlier, which changes the printed total from 288 to 338.
        card(11, "1200", "50", "1150", "Card", "2", D);
        kv::test::cashbook::exchange(shop, 10, 11, D);
        bill(shop, 20, "900", "30", "900", "Card", "0", D.addDays(-3));
        card(21, "1200", "50", "1150", "Card", "2", D);
        kv::test::cashbook::exchange(shop, 20, 21, D);
        // A lower new total: no line.
        bill(shop, 30, "900", "0", "900", "Card", "0", D);
        // 800 is less than the 900 already paid, so K0000031 must not appear on the page.
        card(31, "800", "0", "800", "Card", "2", D);
        kv::test::cashbook::exchange(shop, 30, 31, D);
        card(40, "500", "0", "500", "Card", "1", D, "AMEX");
        // A wholesale invoice of the VISA service, without a receipt.
        shop.insert(QStringLiteral("CustomerAccount"), {"SBillno", "TotalAmount", "TotalDiscount", "InvoiceDate", "CardName"},
                    {QStringLiteral("INV-9"), m("2000"), m("100"), D, QStringLiteral("VISA")});
        shop.insert(QStringLiteral("product_sales"), {"invoice_no", "invoice_qnty", "UnitPrice", "discount"},
                    {QStringLiteral("INV-9"), 2, m("1000"), m("50")});

        // The keys B01 to B02 leave out B03, so two pages are expected, one for each bank, in
        // order of code. The rate is a fraction: 0.15 is 15 percent.
        CardSalesRequest request {QStringLiteral("B01"), QStringLiteral("B02"), D, D, money("0.15"), true, true};
        const auto r = run(makeCardSales(request));
        QCOMPARE(r->renderedPages().count(), 2);
        const QStringList visa = r->renderedPages().pages[0].texts();
        // 1000 - 100 at 15 %: VAT 135.
        for (const char *s : {"K0000001", "1135", "100", "900", "Prime Bank", "VISA"})
            QVERIFY2(visa.contains(QLatin1String(s)), s);
        // Same day and type: 250 - 20 - 250 and the VAT on 250 (37.5 up to 38).
        QVERIFY(visa.contains(QStringLiteral("288")));
        QVERIFY(visa.contains(QStringLiteral("20")));
        // Another day: near(T) - near(PG) + VAT = 300 + 38.
        QVERIFY(visa.contains(QStringLiteral("338")));
        QVERIFY(!visa.contains(QStringLiteral("K0000031")));
        // The invoice once, though two Bank rows carry its service: 2000 + 2 x 150, 100 + 2 x 8.
        QCOMPARE(visa.count(QStringLiteral("INV-9")), 1);
        // The VAT is rounded for each unit before it is multiplied: 7.5 becomes 8 and then 16,
        // giving 116. Rounding after the multiplication would give 115. The net amount, 2000 - 100
        // = 1900, carries no VAT.
        QVERIFY(visa.contains(QStringLiteral("2300")));
        QVERIFY(visa.contains(QStringLiteral("116")));
        QVERIFY(visa.contains(QStringLiteral("1900")));
        const QStringList amex = r->renderedPages().pages[1].texts();
        QVERIFY(amex.contains(QStringLiteral("Dutch Bank")));
        // 500 with 15 percent is 575.
        QVERIFY(amex.contains(QStringLiteral("575")));

        // VAT 67.5 rounds up to 68; no VAT at a percent of "0".
        bill(shop, 50, "1000", "100", "900", "Card", "1", D.addDays(1));
        shop.db().exec(QStringLiteral("UPDATE SaleAccount SET CardName = ? WHERE SBillNo = ?"), {QStringLiteral("AMEX"), 50});
        // The next day holds bill 50 alone, so the bills above cannot supply the figures looked
        // for below.
        request.start = request.end = D.addDays(1);
        request.vatRate = money("0.075");
        QVERIFY(texts(*run(makeCardSales(request))).contains(QStringLiteral("1068")));
        // With the flag off, the same bill prints its bare total of 1000, although the rate is
        // still set.
        request.retailVat = false;
        QVERIFY(texts(*run(makeCardSales(request))).contains(QStringLiteral("1000")));
        // A reversed key range selects no bank.
        request.bankFrom = QStringLiteral("B02");
        request.bankTo = QStringLiteral("B01");
        QVERIFY(!texts(*run(makeCardSales(request))).contains(QStringLiteral("Dutch Bank")));
    }

    void salesVat_data() { engines_data(); }
    // VAT here keeps its decimals, unlike the rounded figures of the card sales: 900 at 7.5
    // percent is 67.5.
    void salesVat()
    {
        KV_OPEN_SHOP(shop);
        profile(QStringLiteral("7.5"));
        bill(shop, 1, "1000", "100", "900", "Cash", "1", D);
        bill(shop, 2, "333.33", "0", "333.33", "Card", "1", D);
        auto r = run(makeSalesVat(D, D, money("0.075")));
        QStringList t = texts(*r);
        for (const char *s : {"1000", "100", "900", "67.5", "Sub Total =", "VAT Registration No. : REG-7"})
            QVERIFY2(t.contains(QLatin1String(s)), s);
        // The rate comes from the argument: the profile still says 7.5, yet 333.33 x 0.15 =
        // 49.9995 is expected. Together with the 135 for bill 1 the total is 184.9995.
        r = run(makeSalesVat(D, D, money("0.15")));
        QVERIFY(texts(*r).contains(QStringLiteral("49.9995")));
        QCOMPARE(r->field(QStringLiteral("txttotal_vat")).text(), QStringLiteral("184.9995"));
        // Pins the place of Save on the toolbar, since savePdf() clicks tool 3 by its position.
        QCOMPARE(r->toolbar().tool(3).caption(), QStringLiteral("Save"));
        QVERIFY(!r->toolbar().tool(4).isUsable());

        // The last bill an exchange of a later day: the sub-total line alone, under blank cells.
        bill(shop, 3, "900", "0", "900", "Cash", "0", D.addDays(-2));
        bill(shop, 4, "1000", "0", "1000", "Cash", "2", D);
        kv::test::cashbook::exchange(shop, 3, 4, D);
        r = run(makeSalesVat(D, D, money("0.15")));
        // The exchange adds just its difference: 1000 + 333.33 + (1000 - 900) = 1433.33. The bill
        // number field is blank afterwards, because it belongs to a line that was not printed.
        QCOMPARE(r->field(QStringLiteral("total_amount")).text(), QStringLiteral("1433.33"));
        QCOMPARE(r->field(QStringLiteral("lblbillno")).text(), QString());
        QCOMPARE(texts(*r).count(QStringLiteral("Sub Total =")), 1);
    }

    // The bills print in the engine's order by number then day, whatever order they were
    // stored or sold in: numbers out of the days' order, bills without a number (several on
    // one day), odd and missing times.
    void salesVatOrder_data() { engines_data(); }
    void salesVatOrder()
    {
        KV_OPEN_SHOP(shop);
        profile(15);
        // One stored bill. Its total, from 101 to 110, occurs once among the seeds and so serves
        // as its identity on the page, even for bills without a number.
        struct Seed
        {
            QVariant no;
            int day;
            const char *total;
            QVariant time;
        };
        // Nulls that carry a type, so that a missing number and a missing time are bound as the
        // kinds of value their columns get in the other rows.
        const QVariant none(QMetaType::fromType<qint64>());
        const QVariant noTime(QMetaType::fromType<QString>());
        for (const Seed &b : {Seed {7, -2, "101", QStringLiteral("10:15:00.000")},
                              {none, 1, "102", QStringLiteral("11:00:01.000")},
                              {3, 2, "103", QStringLiteral("09:30:00")},
                              {none, -1, "104", noTime},
                              {5, 0, "105", QStringLiteral("12:00:00.000")},
                              {none, 1, "106", QStringLiteral("9:05")},
                              {1, 1, "107", QStringLiteral("13:45:59.999")},
                              {none, 1, "108", QStringLiteral("08:00:00.000")},
                              {none, 0, "109", QStringLiteral("14:00:00.000")},
                              {2, 9, "110", QStringLiteral("15:00:00.000")}})
            shop.insert(QStringLiteral("SaleAccount"),
                        {"SBillNo", "TotalAmount", "TotalDiscount", "GrossAmount", "PaymentType", "Status",
                         "SaleDate", "SaleTime"},
                        {b.no, m(b.total), m("0"), m(b.total), QStringLiteral("Cash"), QStringLiteral("1"),
                         D.addDays(b.day), b.time});
        const QDate from = D.addDays(-3), to = D.addDays(3);
        // The rows in the list's order on either engine (by number, then day, a missing value
        // first), read by the statement the list is read by.
        QStringList expected, times;
        // Read from the database rather than written out, because three bills without a number
        // share D plus 1 and neither sort key separates them. Where missing values go is stated
        // explicitly, since engines differ in this: PostgreSQL puts nulls last in an ascending
        // sort unless told otherwise.
        for (kv::db::RecordSet row = shop.db().query(
                 QStringLiteral("SELECT SBillNo, PaymentType, Status, TotalAmount, TotalDiscount, "
                                "GrossAmount, SaleDate, SaleTime FROM SaleAccount WHERE SaleDate "
                                "BETWEEN ? AND ? ")
                     + shop.db().dialect().orderBy({QStringLiteral("SBillNo"), QStringLiteral("SaleDate")},
                                                   kv::db::Missing::First),
                 {from, to});
             !row.eof();
             row.moveNext()) {
            expected << kv::Money::fromVariant(row.field(3)).toPlainString();
            times << kv::designs::storedTimeText(row.field(7));
        }
        // Ten bills are stored, and the one at D plus 9 lies outside the range.
        QCOMPARE(expected.size(), 9);
        const auto r = run(makeSalesVat(from, to, money("0.15")));
        QStringList printed;
        const QStringList t = texts(*r);
        // Picks the bills' totals out of the page texts in order of first appearance. An amount is
        // printed more than once for a bill without a discount, as total and as gross, so repeats
        // are passed over.
        for (const QString &text : t)
            if (expected.contains(text) && !printed.contains(text))
                printed << text;
        QCOMPARE(printed, expected);
        // A bill stored without a time has nothing to look for.
        for (const QString &time : times)
            QVERIFY2(time.isEmpty() || t.contains(time), qPrintable(time));
        // 101 to 109 add up to 945; the 110 of the bill outside the range would show here.
        QCOMPARE(r->field(QStringLiteral("total_amount")).text(), QStringLiteral("945"));
    }

    void vatSummary_data() { engines_data(); }
    // One row for a day with bills: 6 January has none and gets no row, so the numbering stops at
    // "2.". The VAT on 9333.33 is 1399.9995, unrounded, and the net total is 9333.33 + 500 =
    // 9833.33. Unlike the daily sales, an empty period does not abandon the report.
    void vatSummary()
    {
        KV_OPEN_SHOP(shop);
        profile(15);
        bill(shop, 1, "10000", "666.67", "9333.33", "Cash", "1", D);
        bill(shop, 2, "500", "0", "500", "Cash", "1", D.addDays(2));
        const auto r = run(makeSalesVatSummary(D, D.addDays(2), money("0.15")));
        const QStringList t = texts(*r);
        for (const char *s : {"1.", "2.", "9333.33", "1399.9995", "05/01/2012", "07/01/2012", "Grand Total ="})
            QVERIFY2(t.contains(QLatin1String(s)), s);
        QVERIFY(!t.contains(QStringLiteral("3.")));
        QCOMPARE(r->field(QStringLiteral("txtnet_val")).text(), QStringLiteral("9833.33"));
        // No bill: the preview opens without rows.
        const auto empty = run(makeSalesVatSummary(D.addDays(30), D.addDays(31), money("0.15")));
        QVERIFY(!empty->isAbandoned());
        QVERIFY(!texts(*empty).contains(QStringLiteral("Grand Total =")));
    }

    // Over more than two months, with an exchange of a later month and one of the same day:
    // every day's row shows that day's own figures and items.
    void vatSummaryOverMonths_data() { engines_data(); }
    void vatSummaryOverMonths()
    {
        KV_OPEN_SHOP(shop);
        profile(15);
        // 5 February and 10 March 2012, so the exchange of bills 1 and 2 crosses a month's end.
        const QDate later = D.addDays(31), last = D.addDays(65);
        bill(shop, 1, "2000", "100", "1900", "Cash", "0", D);
        piece(shop, 1, "A1", "1000", m("50"));
        piece(shop, 1, "A2", "1000", m("50"));
        bill(shop, 2, "3000", "150", "2850", "Card", "2", later);
        for (const char *code : {"B1", "B2", "B3"})
            piece(shop, 2, code, "1000", m("50"), later);
        kv::test::cashbook::exchange(shop, 1, 2, later);
        bill(shop, 3, "700", "0", "700", "Cash", "1", D.addDays(30));
        piece(shop, 3, "C1", "700", m("0"), D.addDays(30));
        bill(shop, 4, "450.5", "0.5", "450", "Card", "1", later);
        piece(shop, 4, "D1", "450.5", m("0.5"), later);
        bill(shop, 5, "800", "0", "800", "Cash", "0", last);
        piece(shop, 5, "E1", "800", m("0"), last);
        bill(shop, 6, "900", "0", "900", "Cash", "2", last);
        piece(shop, 6, "F1", "900", m("0"), last);
        kv::test::cashbook::exchange(shop, 5, 6, last);

        const auto r = run(makeSalesVatSummary(D, D.addDays(69), money("0.15")));
        const QStringList t = texts(*r);
        kv::Money net;
        for (const QDate &day : {D, D.addDays(30), later, last}) {
            // The expected row comes from the summary of that single day, so the period report has
            // to agree with the figures worked out day by day, exchanges included.
            const kv::core::DaySummary f = kv::test::dayFigures(shop.db(), day);
            const kv::Money dayNet = f.totalSale - f.discount;
            net += dayNet;
            // The six cells in printed order: day, total, quantity, discount, net and VAT.
            const QStringList row {day.toString(QStringLiteral("dd/MM/yyyy")), f.totalSale.toPlainString(),
                                   QString::number(f.quantity), f.discount.toPlainString(), dayNet.toPlainString(),
                                   (dayNet * money("0.15")).toPlainString()};
            // Finds the row by its date and then compares the following cells in one piece, so a
            // figure printed under another day's date is caught.
            const qsizetype at = t.indexOf(row.first());
            QVERIFY2(at >= 0, qPrintable(row.first()));
            QCOMPARE(t.mid(at, row.size()), row);
        }
        // Four days have bills, so there are four numbered rows across the ten weeks.
        QVERIFY(t.contains(QStringLiteral("4.")));
        QVERIFY(!t.contains(QStringLiteral("5.")));
        QCOMPARE(r->field(QStringLiteral("txtnet_val")).text(), net.toPlainString());
    }

    void salesAccount_data() { engines_data(); }
    // Unlike the daily sales, this list counts the new bill of an exchange in full under its own
    // payment type: the card has 1450, and the cash has just the 400 of bill 3. The "DUAL" row
    // shows the difference as its gross, 1450 - 900 = 550. The replaced bill is neither listed nor
    // counted, which leaves two bills.
    void salesAccount()
    {
        KV_OPEN_SHOP(shop);
        profile(0);
        bill(shop, 1, "900", "0", "900", "Cash", "0", D);
        bill(shop, 2, "1500", "50", "1450", "Card", "2", D);
        bill(shop, 3, "400", "0", "400", "Cash", "1", D);
        kv::test::cashbook::exchange(shop, 1, 2, D);
        // The report selects by computer name, which bill() does not take, so it is set on the
        // stored bills afterwards. The update has no condition and has to be repeated once more
        // bills are added.
        shop.db().exec(QStringLiteral("UPDATE SaleAccount SET ComputerName = ?"), {QStringLiteral("TILL-1")});
        const auto r = run(makeSalesAccount(D, D, QStringLiteral("TILL-1")));
        const QStringList t = texts(*r);
        QCOMPARE(t.count(QStringLiteral("DUAL")), 1);
        for (const char *s : {"1500", "50", "550", "TILL-1"})
            QVERIFY2(t.contains(QLatin1String(s)), s);
        QVERIFY(!t.contains(QStringLiteral("K0000001")));
        QCOMPARE(r->field(QStringLiteral("txttotal_bill")).text(), QStringLiteral("2"));
        QCOMPARE(r->field(QStringLiteral("txtcard")).text(), QStringLiteral("1450"));
        QCOMPARE(r->field(QStringLiteral("txtcash")).text(), QStringLiteral("400"));
        // Another computer's bills are not listed.
        QVERIFY(run(makeSalesAccount(D, D, QStringLiteral("TILL-2")))->isAbandoned());

        // A same-day exchange of another payment type is counted where it is printed,
        // whatever the replaced bill was paid by: Credit 900 replaced by Cash 1200 less 50
        // is a "DUAL" row 1200, 50, gross 300, its 1150 under cash; the rows add up.
        const QDate next = D.addDays(1);
        bill(shop, 11, "900", "0", "900", "Credit", "0", next);
        // The gross is stored as 1200 in spite of the discount, so the 1150 expected under cash
        // must be worked out as total less discount and cannot be the stored gross.
        bill(shop, 12, "1200", "50", "1200", "Cash", "2", next);
        bill(shop, 13, "400", "0", "400", "Card", "1", next);
        kv::test::cashbook::exchange(shop, 11, 12, next);
        shop.db().exec(QStringLiteral("UPDATE SaleAccount SET ComputerName = ?"), {QStringLiteral("TILL-1")});
        const auto credit = run(makeSalesAccount(next, next, QStringLiteral("TILL-1")));
        QCOMPARE(texts(*credit).count(QStringLiteral("DUAL")), 1);
        // Bill 12 and bill 13 together: 1200 + 400 = 1600 for the total, and 300 + 400 = 700 for
        // the gross.
        const char *const totals[][2] = {{"total_amount", "1600"}, {"total_discount", "50"}, {"gross_amount", "700"},
                                         {"txttotal_bill", "2"},   {"txtcash", "1150"},       {"txtcard", "400"}};
        for (const auto &[name, figure] : totals)
            QCOMPARE(credit->field(QLatin1String(name)).text(), QLatin1String(figure));
    }

    void invoiceLineAmount_data() { engines_data(); }
    // The result is the VAT on an invoice's lines, not their price: "Unit" takes it from the unit
    // prices and "Dis" from the discounts. It is rounded for one unit and then multiplied by the
    // quantity, which is why the discount gives 16 and not 15.
    void invoiceLineAmount()
    {
        KV_OPEN_SHOP(shop);
        for (auto [price, discount, qty] : {std::tuple {"1000", "50", 2}, {"450", "0", 1}})
            shop.insert(QStringLiteral("product_sales"), {"invoice_no", "invoice_qnty", "UnitPrice", "discount"},
                        {QStringLiteral("INV-1"), qty, m(price), m(discount)});
        const kv::Money rate = money("0.15");
        // 150 x 2 + 67.5 up to 68; the discounts 7.5 up to 8, x 2.
        QCOMPARE(kv::wholesale::invoiceLineAmount(shop.db(), QStringLiteral("INV-1"), QStringLiteral("Unit"), rate), money("368"));
        QCOMPARE(kv::wholesale::invoiceLineAmount(shop.db(), QStringLiteral("INV-1"), QStringLiteral("Dis"), rate), money("16"));
        // An invoice without lines gives zero.
        QCOMPARE(kv::wholesale::invoiceLineAmount(shop.db(), QStringLiteral("none"), QStringLiteral("Unit"), rate), kv::Money());
    }

    void savePdf_data() { engines_data(); }
    // Clicks Save and checks the file on disk, first with a usable desktop and then with one that
    // cannot be written.
    void savePdf()
    {
        KV_OPEN_SHOP(shop);
        profile(15);
        bill(shop, 1, "1000", "100", "900", "Cash", "1", QDate(2012, 3, 28));
        // Home is moved to a temporary folder before the desktop's path is asked for, so that the
        // path is worked out from the new environment. The folder is removed when the test ends.
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        // Qt's test mode would put its own locations in place of those taken from the environment.
        QStandardPaths::setTestModeEnabled(false);
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        // Has to hold before the test goes on, because the desktop folder is deleted recursively
        // further down; a path outside the temporary home must stop the test here.
        QVERIFY(desktop.startsWith(home.path()));
        // The month is that of the start day: the range runs from 28 March to 2 May and the file
        // is named for March.
        const QString file = QDir(desktop).filePath(QStringLiteral("Alpha-Uttara Sales Vat Information_March-2012.pdf"));

        kv::ui::ScriptedAnswerer answers;
        auto r = run(makeSalesVat(QDate(2012, 3, 28), QDate(2012, 5, 2), money("0.15")));
        r->raiseToolbarClick(r->toolbar().tool(3));
        QCOMPARE(answers.lastText(), QStringLiteral(" Sales Vat Information Report save successfully."));
        QVERIFY(QFile::exists(file));
        // Has another program draw the pages, so a file that exists but is not a readable PDF
        // fails too. pdftoppm must be installed, and 30 dots per inch keeps the drawing quick.
        QProcess pdftoppm;
        pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("30"),
                                                    file, home.filePath(QStringLiteral("page"))});
        QVERIFY(pdftoppm.waitForFinished(30000));
        QCOMPARE(pdftoppm.exitCode(), 0);
        QVERIFY(!QDir(home.path()).entryList({QStringLiteral("page*.png")}).isEmpty());

        // A desktop that cannot be written (a plain file stands where the folder should be,
        // which stops the superuser too): the error box and no file.
        QVERIFY(QDir(desktop).removeRecursively());
        // An empty plain file now has the desktop's name, so no path below it can be created.
        QFile blocker(desktop);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        r->raiseToolbarClick(r->toolbar().tool(3));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        QVERIFY(answers.lastText().contains(file));
        QVERIFY(!QFile::exists(file));
        // The blocking file is still empty, so the failed save did not write into it either.
        QCOMPARE(QFileInfo(desktop).size(), 0);

        // Characters that cannot stand in a file name become underscores. The title brings its own
        // leading space, which separates it from the shop's name.
        QCOMPARE(vatPdfFileName(QStringLiteral("A/B:C"), QStringLiteral(" Sales Vat Summary"), QDate(2012, 5, 2)),
                 QStringLiteral("A_B_C Sales Vat Summary_May-2012.pdf"));
    }

    // A printed bill number is the shop's initial and the number padded as the bill numbers
    // are padded, whatever form the number comes in.
    void printedBillNumbers()
    {
        // The number is padded with zeros to seven characters and a longer one is kept whole. A
        // minus sign counts as one of the seven, so -5 becomes "00000-5". A null number prints the
        // initial alone, without zeros.
        const QString k = QStringLiteral("K");
        // clang-format off
        const struct { QVariant number; const char *printed; } cases[] = {
            {qlonglong(0), "K0000000"}, {qlonglong(42), "K0000042"}, {qlonglong(123456), "K0123456"},
            {qlonglong(1234567), "K1234567"}, {qlonglong(123456789), "K123456789"}, {42, "K0000042"},
            {QStringLiteral("42"), "K0000042"}, {qlonglong(-5), "K00000-5"}, {QVariant(), "K"},
        };
        // clang-format on
        for (const auto &c : cases)
            QCOMPARE(kv::reports::printedBillNumber(k, c.number), QString::fromLatin1(c.printed));
        // Without an initial the padded number stands by itself.
        QCOMPARE(kv::reports::printedBillNumber(QString(), qlonglong(7)), QStringLiteral("0000007"));
    }

    // A bill's time prints as stored in the three lists of bills: a time kept as text as that
    // text (13:00:00 is not turned into 1:00:00 PM); the server keeps a time of day and
    // prints it as one.
    void saleTimesPrintAsStored_data() { engines_data(); }
    void saleTimesPrintAsStored()
    {
        KV_OPEN_SHOP(shop);
        profile(15);
        // Decides which expected text applies, since the same stored value comes back as text on
        // one engine and as a time of day on the other.
        const bool server = shop.db().engine() == kv::db::Engine::Postgres;
        // What is stored, what the page shows where the time is kept as text, and what it shows on
        // the server.
        const struct
        {
            int bill;
            QVariant stored;
            const char *printed;
            const char *onServer;
        } cases[] = {
            // The server keeps a time of day, printed in the till's long form on either engine.
            {1, QStringLiteral("13:00:00"), "13:00:00", "1:00:00 PM"},
            {2, kv::clock::longTimeText(QTime(13, 5, 9)), "1:05:09 PM", "1:05:09 PM"}, // as the till writes it
            {3, QTime(9, 30), "09:30:00", "9:30:00 AM"},
        };
        for (const auto &c : cases) {
            bill(shop, c.bill, "100", "0", "100", "Cash", "1", D);
            piece(shop, c.bill, qPrintable(QStringLiteral("B%1").arg(c.bill)), "100", m("0"));
            // bill() takes neither a time nor a computer name. The sales account needs the name to
            // list the bill at all.
            shop.db().exec(QStringLiteral("UPDATE SaleAccount SET SaleTime = ?, ComputerName = ? WHERE SBillNo = ?"),
                           {c.stored, QStringLiteral("TILL-1"), c.bill});
        }
        DesignPtr designs[] = {makeDailySales(D, D), makeSalesVat(D, D, money("0.15")),
                               makeSalesAccount(D, D, QStringLiteral("TILL-1"))};
        // Taken by reference because run() takes over the design, and a unique pointer has to be
        // moved out of the array.
        for (DesignPtr &design : designs) {
            const auto r = run(std::move(design));
            const QStringList t = texts(*r);
            for (const auto &c : cases)
                QVERIFY2(t.contains(QLatin1String(server ? c.onServer : c.printed)), c.printed);
            // Guards the first case from the other side: 13:00:00 kept as text must not also
            // appear converted. The 1:05:09 PM of the second case is a different text and does not
            // disturb this.
            if (!server)
                QVERIFY(!t.contains(QStringLiteral("1:00:00 PM")));
        }
    }
};

// Supplies main() and runs the private slots as tests. The moc file has to follow the class, since
// Q_OBJECT is used in this source file.
QTEST_MAIN(TestSalesDesigns)
#include "tst_sales_designs.moc"
