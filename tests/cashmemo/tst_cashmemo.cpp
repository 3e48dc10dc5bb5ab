// The cash memo designs: the bill's lines and totals, the footer's arrangement by VAT,
// discount and payment, the marks, the missing bill, long bills, faults in the stored
// rows, the choice of design by the shop name, and the memo as a printed picture.
//
// Set KELVORA_WRITE_DOCS=<folder> to also keep a picture of each design's sample memo
// there (scripts/cashmemo-pictures.sh writes them to docs/cashmemo/).

#include "support/databases/fixture.h"
#include "support/shops/shopprofile.h"

#include "cashmemo/cashmemo.h"
#include "cashmemo/register.h"
#include "core/screens.h"
#include "core/session.h"
#include "core/shopprofile.h"

#include "platform/report/preview.h"
#include "platform/report/printtarget.h"
#include "platform/report/render.h"

#include <QDir>
#include <QFontMetricsF>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QtMath>

using namespace kv::cashmemo;
using kv::designs::setReopenPrintDialogHook;
using kv::report::Band;
using kv::report::BoxItem;
using kv::report::ImageItem;
using kv::report::Page;
using kv::report::RenderedPages;
using kv::report::TextItem;

namespace {

// The tests store a bill, have a design render it and look up texts, boxes and images in the pages
// by section and position. init() opens a new shop and sets its profile, bill() writes the rows of
// a sale, memo() runs the design, bandOf() finds one copy of a section and BandView measures
// inside it. The connection, the profile, the name parts and the VAT rate are globals, so shop()
// has to run before memo(), and cleanup() resets the session. Lengths are in 1/1440 inch, as in 80
// * 1440 / 25.4 for the 80 mm roll.
struct Piece
{
    // A null name is stored as a NULL Pname.
    const char *name;
    double price;
    double discount;
    // Also makes the product id, "P" and the style. It may be empty, which leaves out the barcode
    // record, but not null, because its first character is read.
    const char *style;
    int quantity = 1;
};

// The defaults fit the shirt and the saree: 1250 + 890.5 = 2140.5, and 2500 received less the net
// 2318 gives 182 back. Nothing recomputes them, so a test with other pieces sets its own total.
struct Bill
{
    double total = 2140.5;
    double discount = 125;
    QString payment = QStringLiteral("Cash");
    // Left null, it is stored as NULL and not as an empty text.
    QString card;
    double received = 2500;
    double change = 182;
    // A variant, because saleTimeOfEitherForm() stores the time as text.
    QVariant saleTime = QTime(15, 45, 12);
};

const Piece kShirt {"Shirt", 1250, 125, "SH1001"};
// The half in the price brings the rounding into play: 890.5 prints as 890.
const Piece kSaree {"Saree", 890.5, 0, "SA2002"};

// Where one copy of a section landed, and what was painted inside it.
struct BandView
{
    // Points into the pages given to bandOf(), so those pages must outlive the view.
    const Page *page = nullptr;
    Band band;
    int left = 0; // the page's left margin

    bool found() const { return page != nullptr; }
    // Gives the items of one type in painting order. T needs a rect, which a LineItem does not
    // have, and the view must be a found one because the page is read without a check.
    template<class T> std::vector<T> items() const
    {
        std::vector<T> out;
        for (const auto &item : page->items) {
            const T *t = std::get_if<T>(&item);
            if (!t)
                continue;
            // Only the top edge decides, so an item that hangs out below its section still belongs
            // to it. A section of height 0 counts as 1 high and so keeps the items at its own top.
            const int top = t->rect.top();
            if (top >= band.top && top < band.top + std::max(1, band.height))
                out.push_back(*t);
        }
        return out;
    }
    // The text item with that text, or nullptr.
    std::optional<TextItem> text(const QString &text) const
    {
        // The whole text must match, and the first in painting order wins when a text prints
        // twice.
        for (const TextItem &t : items<TextItem>()) {
            if (t.text == text)
                return t;
        }
        return std::nullopt;
    }
    // Top of that text inside the section; -1 when it does not print there.
    int topOf(const QString &text) const
    {
        const auto t = this->text(text);
        return t ? t->rect.top() - band.top : -1;
    }
    // The text printed at that place of the section; nothing when none is.
    std::optional<QString> textAt(int left, int top) const
    {
        for (const TextItem &t : items<TextItem>()) {
            // Both coordinates must match exactly, counted from the page's left margin and the
            // section's top.
            if (t.rect.left() - this->left == left && t.rect.top() - band.top == top)
                return t.text;
        }
        return std::nullopt;
    }
    // Counted from the left margin, with -1 for a text that does not print in this section.
    int leftOf(const QString &text) const
    {
        const auto t = this->text(text);
        return t ? t->rect.left() - left : -1;
    }
    QStringList texts() const
    {
        QStringList out;
        for (const TextItem &t : items<TextItem>())
            out << t.text;
        return out;
    }
};

// Copies are counted from 0 across all pages, so index 1 of "Detail" is the second piece even when
// it stands on another page. With fewer copies the view comes back not found, which tests use to
// show that no further row printed.
BandView bandOf(const RenderedPages &pages, const QString &section, int index = 0)
{
    int seen = 0;
    for (const Page &page : pages.pages) {
        for (const Band &b : page.bandsOf(section)) {
            if (seen++ == index)
                return {&page, b, receiptPageSetup().leftMargin};
        }
    }
    return {};
}

// What keeps a printed page from being read: texts that do not fit their boxes in the font
// they are drawn in, texts that run into each other (closer across than half a blank of the
// smaller font while their lines share height), and texts under the credit line's frame.
QStringList unreadable(const Page &page)
{
    struct Placed
    {
        const TextItem *item;
        QRectF ink;
    };
    std::vector<Placed> placed;
    const BoxItem *creditFrame = nullptr;
    // Without the credit line no frame is looked for, and the check for texts under it drops out.
    const TextItem *credit = page.findText(QStringLiteral("Shop software: Kelvora"));
    // The frame is looked up in a pass of its own, so that texts painted before it are checked
    // against it too. It is the box that holds the centre of the credit text.
    for (const auto &item : page.items) {
        if (const auto *box = std::get_if<BoxItem>(&item);
            box && credit && box->rect.contains(credit->rect.center()))
            creditFrame = box;
    }
    QStringList faults;
    for (const auto &item : page.items) {
        const auto *t = std::get_if<TextItem>(&item);
        // Blank texts leave no ink, so they cannot collide with anything.
        if (!t || t->text.trimmed().isEmpty())
            continue;
        if (!kv::report::textFits(*t))
            faults << QStringLiteral("\"%1\" does not fit its box").arg(t->text);
        placed.push_back({t, kv::report::placeText(*t).ink});
        // The credit text itself lies in the frame by design and is left out.
        if (creditFrame && t != credit && placed.back().ink.intersects(creditFrame->rect))
            faults << QStringLiteral("\"%1\" lies under the credit frame").arg(t->text);
    }
    const auto halfBlank = [](const TextItem &t) {
        return QFontMetricsF(kv::report::qfontFor(t.font)).horizontalAdvance(QLatin1Char(' '))
            / 2;
    };
    for (size_t i = 0; i < placed.size(); ++i) {
        // Starting at i + 1 looks at each pair once and does not compare a text with itself.
        for (size_t j = i + 1; j < placed.size(); ++j) {
            const QRectF &a = placed[i].ink, &b = placed[j].ink;
            // Boxes that only touch, one's bottom at the other's top, count as different rows.
            if (a.bottom() <= b.top() || b.bottom() <= a.top())
                continue; // on different rows
            // One of the two differences is the gap, whichever text is on the left. Ink from 0 to
            // 100 and from 130 to 200 gives max(30, -200) = 30; overlapping ink gives a negative
            // gap and so always counts as a fault.
            const double gap = std::max(b.left() - a.right(), a.left() - b.right());
            if (gap < std::min(halfBlank(*placed[i].item), halfBlank(*placed[j].item)))
                faults << QStringLiteral("\"%1\" runs into \"%2\"")
                              .arg(placed[i].item->text, placed[j].item->text);
        }
    }
    return faults;
}

// The company part of a shop that prints the design: "rcashmemo_vantu" is Vantu's.
QString companyOf(const QString &design)
{
    QString company = design.mid(QStringLiteral("rcashmemo_").size());
    // The capital is needed to find a design: shopWithoutADesignGetsOneMessage() shows that a
    // small first letter matches none.
    company[0] = company[0].toUpper();
    return company;
}

// How far down the page anything is printed.
int lowestPrinted(const Page &page)
{
    // Texts count by their ink and not by their boxes, so the empty rest of a tall box does not
    // push the result down.
    double lowest = 0;
    for (const auto &item : page.items) {
        if (const auto *t = std::get_if<TextItem>(&item))
            lowest = std::max(lowest, kv::report::placeText(*t).ink.bottom());
        else if (const auto *l = std::get_if<kv::report::LineItem>(&item))
            lowest = std::max<double>(lowest, std::max(l->from.y(), l->to.y()));
        else if (const auto *b = std::get_if<BoxItem>(&item))
            lowest = std::max<double>(lowest, b->rect.bottom() + 1);
        else if (const auto *i = std::get_if<ImageItem>(&item))
            lowest = std::max<double>(lowest, i->rect.bottom() + 1);
    }
    return qCeil(lowest);
}

} // namespace

// Lets a test table hold the pieces as a column. The macro has to stand outside any namespace and
// after the type is complete.
Q_DECLARE_METATYPE(std::vector<Piece>)

class TestCashMemo : public QObject
{
    Q_OBJECT

    std::unique_ptr<kv::test::ProgramFolder> m_folder;
    // Filled after the program folder and let go before it.
    std::unique_ptr<kv::test::ShopDb> m_shop;

    // Writes through the same global connection that the memos read from.
    void exec(const QString &sql, const QVariantList &values = {})
    {
        gShopConnection.exec(sql, values);
    }

    // The shop profile, as the login loads it.
    void shop(const QString &name,
              const QVariant &vatPercent,
              const QVariant &regNo,
              const QString &mark = QStringLiteral("®"))
    {
        // The stored profile and the three globals are set together. Changing only some of them
        // would leave a memo with the rate or the name of the profile before.
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("KV-0104"),
                                            .name = name,
                                            .phone = QStringLiteral("01711-000000"),
                                            .mark = mark,
                                            .address = QStringLiteral("House 12, Road 5, Dhanmondi, Dhaka"),
                                            .initial = QStringLiteral("K"),
                                            .vatRegNo = regNo,
                                            .vatRate = vatPercent}
                         .insert(gShopConnection);
        gShopNameParts = kv::core::splitShopName(name);
        // The percentage becomes a factor: 15 is kept as 0.15.
        gVatRate = kv::Money::fromVariant(vatPercent) / 100;
    }

    // Stores the sale and one detail row for each piece. The bill's totals are written as given
    // and are not checked against the pieces, which lets tests set up bills whose sums differ.
    void bill(int number, const Bill &b, const std::vector<Piece> &pieces)
    {
        exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, TotalDiscount, "
                            "GrossAmount, PaymentType, CardName, Status, SaleDate, ReceiveAmount, "
                            "ChangeAmount, UserName, SaleTime, ComputerName) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {number,
              b.total,
              b.discount,
              b.total - b.discount,
              b.payment,
              b.card.isNull() ? QVariant() : QVariant(b.card),
              QStringLiteral("1"),
              QDate(2009, 3, 5),
              b.received,
              b.change,
              QStringLiteral("RAHIM"),
              b.saleTime,
              QStringLiteral("TILL1")});
        int n = 0;
        for (const Piece &p : pieces) {
            // The bill number and a four-digit count make the code, so the first piece of bill 123
            // gets 1230001 and pieces of the same style stay apart.
            const QString code
                = QStringLiteral("%1%2").arg(number).arg(++n, 4, 10, QLatin1Char('0'));
            const QString pid = QStringLiteral("P") + QString::fromLatin1(p.style);
            // Pieces of one style share a product, so it is inserted only once; the long bill has
            // 45 equal sarees.
            if (gShopConnection
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM Product WHERE Pid = ?"), {pid})
                    .toInt()
                == 0)
                exec(QStringLiteral("INSERT INTO Product (Pid, Pname) VALUES (?, ?)"),
                     {pid, p.name ? QVariant(QString::fromLatin1(p.name)) : QVariant()});
            // An empty style leaves the detail row without a barcode record, which
            // faultsInTheStoredRowsNeverStopTheTill() relies on.
            if (p.style[0])
                exec(
                    QStringLiteral("INSERT INTO Barcode (Billno, Pid, Barcodenum, Status, StyleNo) "
                                   "VALUES (?, ?, ?, ?, ?)"),
                    {QStringLiteral("C000001"),
                     pid,
                     code,
                     QStringLiteral("0"),
                     QString::fromLatin1(p.style)});
            exec(QStringLiteral(
                     "INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, Quantity, "
                     "UnitPrice, UnitDiscount) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {number, QStringLiteral("C000001"), code, pid, p.quantity, p.price, p.discount});
        }
    }

    // The design's memo of the bill; empty pages when the run was abandoned.
    RenderedPages memo(const QString &design,
                       const QString &billNo = QStringLiteral("0000123"),
                       bool reprint = false,
                       bool exchange = false)
    {
        // The order holds the number as the seven-digit text of the receipt, while SaleAccount
        // holds 123. No memo and a failed run both come out as empty pages, so callers check the
        // page count first.
        auto memo = createMemo(design, MemoOrder {billNo, reprint, exchange});
        if (!memo || !memo->run())
            return {};
        return memo->renderedPages();
    }

    // The two-piece sample bill (a shirt and a saree) with that discount and payment, a
    // card being "VISA Gold", as the design prints it.
    RenderedPages sampleMemo(const QString &design, double discount, const QString &payment)
    {
        Bill b;
        b.discount = discount;
        b.payment = payment;
        // Set for cash bills too, so that a test can show the card name staying off a cash memo.
        b.card = QStringLiteral("VISA Gold");
        bill(123, b, {kShirt, kSaree});
        return memo(design);
    }

private slots:
    void initTestCase() { registerDesigns(); }

    // Runs before every test and every row of a test table, so each starts with its own empty
    // SQLite shop and the default profile.
    void init()
    {
        kv::core::resetSession();
        m_folder = std::make_unique<kv::test::ProgramFolder>();
        m_shop = std::make_unique<kv::test::ShopDb>(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(m_shop->ok());
        // Has to come before the two lines below, which write through this connection.
        QVERIFY(gShopConnection.open(m_shop->spec()));
        exec(QStringLiteral("UPDATE sysinfo SET ReturnAmount = ?"), {1});
        shop(QStringLiteral("Vantu-Dhanmondi"), 15, QStringLiteral("19011007788"));
    }
    void cleanup()
    {
        // A hook set by a test refers to that test's local variables. It is cleared here because a
        // failed check leaves the test early, before the test's own clearing.
        setReopenPrintDialogHook({});
        // The screen opener that a test registers holds such references too.
        kv::core::clearScreenRegistry();
        kv::core::resetSession();
        m_shop.reset();
        m_folder.reset();
    }

    // One design for each variant. The layout decides where the body stands, the shop block's top
    // is counted from the page header, and only the last variant thanks the customer instead of
    // printing the exchange policy.
    void twoLineSalePrintsItsLinesAndTotals_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("shopBlockTop");
        QTest::addColumn<bool>("thankYou");
        QTest::addColumn<bool>("vatTypeMark");
        QTest::newRow("reference, A") << "rcashmemo_vantu" << 1 << 990 << false << false;
        QTest::newRow("B") << "rcashmemo_quarn" << 2 << 990 << false << false;
        QTest::newRow("C") << "rcashmemo_sepir" << 2 << 990 << false << true;
        QTest::newRow("D") << "rcashmemo_hollom" << 2 << 2250 << true << true;
    }
    void twoLineSalePrintsItsLinesAndTotals()
    {
        QFETCH(QString, design);
        QFETCH(int, layout);
        QFETCH(int, shopBlockTop);
        QFETCH(bool, thankYou);
        QFETCH(bool, vatTypeMark);
        bill(123, Bill {}, {kShirt, kSaree});
        const RenderedPages pages = memo(design);
        QCOMPARE(pages.count(), 1);
        QCOMPARE(pages.title, QStringLiteral("Shop Cash Memo"));

        const BandView header = bandOf(pages, QStringLiteral("PageHeader"));
        // The phone and the registration line keep their distance of 450 and 630 from the address,
        // wherever the design puts the block.
        QCOMPARE(header.topOf(QStringLiteral("House 12, Road 5, Dhanmondi, Dhaka")), shopBlockTop);
        QCOMPARE(header.topOf(QStringLiteral("Phone : 01711-000000")), shopBlockTop + 450);
        QCOMPARE(header.topOf(QStringLiteral("VAT Registration No. : 19011007788")),
                 shopBlockTop + 630);
        QCOMPARE(header.text(QStringLiteral(" [VAT-11]")).has_value(), vatTypeMark);

        const BandView top = bandOf(pages, QStringLiteral("BillHeader"));
        // The stored 15:45:12 prints on a 12-hour clock, and the bill number gets the profile's
        // initial in front of its seven digits.
        for (const char *t : {"05/03/2009", "3:45:12 PM", "RAHIM", "K0000123", "Goods Details"})
            QVERIFY2(top.text(QString::fromLatin1(t)), t);
        QCOMPARE(top.topOf(QStringLiteral("Goods Details")), layout == 1 ? 450 : 580);

        // Each piece: name, quantity, whole price and amount, the style under the name.
        const BandView first = bandOf(pages, QStringLiteral("Detail"), 0);
        const BandView second = bandOf(pages, QStringLiteral("Detail"), 1);
        QVERIFY(!bandOf(pages, QStringLiteral("Detail"), 2).found());
        // The shirt's amount is 1250 - 125 = 1125. The saree has no discount, and its 890.5 rounds
        // to the even 890 in both columns.
        QCOMPARE(first.texts(), QStringList({"Shirt", "1", "1250", "1125", "SH1001"}));
        QCOMPARE(second.texts(), QStringList({"Saree", "1", "890", "890", "SA2002"}));
        QCOMPARE(first.leftOf(QStringLiteral("SH1001")), layout == 1 ? 90 : 1170);
        QCOMPARE(first.topOf(QStringLiteral("SH1001")), 180);

        // VAT 15% of 1125 and 890.5 is 302.325, rounded up once; net 2140 + 303 - 125.
        const BandView footer = bandOf(pages, QStringLiteral("calculation"));
        const QStringList t = footer.texts();
        // Only the presence of these texts is checked here; footerFollowsVatDiscountAndPayment()
        // checks their places.
        for (const char *s : {"Total Quantity =",
                              "2",
                              "Gross Total =",
                              "2140",
                              "Total Discount",
                              "125",
                              "Total VAT (15%)",
                              "303",
                              "Net Payable",
                              "2318",
                              "Payment Type",
                              "Cash",
                              "Recv.Amount",
                              "2500",
                              "Change Amount",
                              "182"})
            QVERIFY2(t.contains(QString::fromUtf8(s)), s);
        // The policy names the company part of the shop name followed by the profile's mark.
        const QString policy = thankYou ? thankYouText()
                                        : QStringLiteral("Exchange is not applicable without this "
                                                         "receipt.item may be exchange subject to "
                                                         "Vantu® sales policies within 7 days.");
        QVERIFY(t.contains(policy));
    }

    // A VAT-registered shop at 15%, bills without a total discount (footer case 3: the VAT
    // row at 360, the net payable at 630).
    void linesAndTotals_data()
    {
        QTest::addColumn<std::vector<Piece>>("pieces");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("net");
        // clang-format off
        QTest::newRow("half prices round to even, VAT on the exact ones")
            << std::vector<Piece>{{"A", 1250.5, 0, "S1"}, {"B", 1251.5, 0, "S2"}} << 2502.0
            << QStringList{"1250", "1252"} << "2" << "376" << "2878";
        // The quantity of 2 prints in the total quantity only: amount, VAT and net all follow from
        // 500, with 75 of VAT making 575.
        QTest::newRow("amount is per row, not times the quantity")
            << std::vector<Piece>{{"A", 500, 0, "S1", 2}} << 500.0 << QStringList{"500"} << "2" << "75" << "575";
        // The second piece counts as -50, so the VAT is 15% of 150, or 22.5, rounded up to 23. The
        // net adds it to the stored total: 300 + 23 = 323.
        QTest::newRow("discount above the price lowers the VAT")
            << std::vector<Piece>{{"A", 200, 0, "S1"}, {"B", 100, 150, "S2"}} << 300.0
            << QStringList{"200", "-50"} << "2" << "23" << "323";
        // 15% of -50 is -7.5, and rounding up gives -7, not -8. The net is 100 - 7 = 93.
        QTest::newRow("a negative VAT rounds up towards 0")
            << std::vector<Piece>{{"A", 100, 150, "S1"}} << 100.0 << QStringList{"-50"} << "1" << "-7" << "93";
        // 15% of 2000 is exactly 300, which rounding up must not turn into 301.
        QTest::newRow("VAT that ends whole stays")
            << std::vector<Piece>{{"A", 2000, 0, "S1"}} << 2000.0 << QStringList{"2000"} << "1" << "300" << "2300";
        // The net is expected as a text item with nothing in it, which textAt() tells apart from
        // no item at all.
        QTest::newRow("a bill without lines")
            << std::vector<Piece>{} << 0.0 << QStringList{} << "0" << "0" << "";
        // clang-format on
    }
    // Prints with one design and reads the figures by their place, since the same number may stand
    // in several rows.
    void linesAndTotals()
    {
        QFETCH(std::vector<Piece>, pieces);
        QFETCH(double, total);
        QFETCH(QStringList, amounts);
        QFETCH(QString, quantity);
        QFETCH(QString, vat);
        QFETCH(QString, net);
        Bill b;
        b.total = total;
        // Zero whatever the pieces say, because the places read below belong to the footer without
        // a discount row.
        b.discount = 0;
        bill(123, b, pieces);
        const RenderedPages pages = memo(QStringLiteral("rcashmemo_vantu"));
        QCOMPARE(pages.count(), 1);
        QStringList printed;
        // A row that did not print shows up as "none" in the comparison instead of quietly
        // shortening the list.
        for (int i = 0; i < amounts.size(); ++i)
            printed << bandOf(pages, QStringLiteral("Detail"), i).textAt(2970, 0).value_or("none");
        QCOMPARE(printed, amounts);
        // One row more than expected would be found at this index.
        QVERIFY(!bandOf(pages, QStringLiteral("Detail"), amounts.size()).found());
        QVERIFY(bandOf(pages, QStringLiteral("BillHeader")).found());
        const BandView f = bandOf(pages, QStringLiteral("calculation"));
        QCOMPARE(f.textAt(1620, 90), quantity);
        QCOMPARE(f.textAt(3240, 360), vat);
        QCOMPARE(f.textAt(3240, 630), net);
    }

    // Rows of the footer by case (VAT, discount) and payment; 0: the row does not print.
    void footerFollowsVatDiscountAndPayment_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<int>("vat");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QList<int>>("tops"); // discount, vat, net, payment, received, change
        // Top of the policy text, which moves with the footer but not by the same steps as the
        // rows.
        QTest::addColumn<int>("policy");
        const QString v = QStringLiteral("rcashmemo_vantu"), q = QStringLiteral("rcashmemo_quarn");
        const QString cash = QStringLiteral("Cash"), card = QStringLiteral("VISA");
        // clang-format off
        QTest::newRow("1 cash")       << v << 15 << 125.0 << cash << QList<int>{360, 630, 900, 1170, 1440, 1710} << 1980;
        // A card bill has no change row, and the policy text moves up from 1980 to 1700.
        QTest::newRow("1 card")       << v << 15 << 125.0 << card << QList<int>{360, 630, 900, 1170, 1440, 0}    << 1700;
        QTest::newRow("2 cash")       << v <<  0 << 125.0 << cash << QList<int>{360, 0, 630, 900, 1200, 1500}    << 1980;
        QTest::newRow("2 card")       << v <<  0 << 125.0 << card << QList<int>{360, 0, 630, 900, 1200, 0}       << 1400;
        QTest::newRow("3 cash")       << v << 15 <<   0.0 << cash << QList<int>{0, 360, 630, 900, 1200, 1500}    << 1700;
        QTest::newRow("3 card")       << v << 15 <<   0.0 << card << QList<int>{0, 360, 630, 900, 1200, 0}       << 1500;
        QTest::newRow("4 cash")       << v <<  0 <<   0.0 << cash << QList<int>{0, 0, 360, 630, 900, 1200}       << 1500;
        QTest::newRow("4 card")       << v <<  0 <<   0.0 << card << QList<int>{0, 0, 360, 630, 900, 0}          << 1500;
        // A discount below 0 gives the footer of case 4: the VAT row drops out as well, although
        // the shop charges 15%.
        QTest::newRow("4 cash, negative discount") << v << 15 << -5.0 << cash << QList<int>{0, 0, 360, 630, 900, 1200} << 1500;
        // The payment is compared with its capital letter, so "cash" gets the card name row and no
        // change row.
        QTest::newRow("small-letter cash is a card") << v << 0 << 0.0 << "cash" << QList<int>{0, 0, 360, 630, 900, 0} << 1500;
        // The policy text stands at 2070 here, against 1980 for the same bill in design A.
        QTest::newRow("B: 1 cash keeps its place") << q << 15 << 125.0 << cash << QList<int>{360, 630, 900, 1170, 1440, 1710} << 2070;
        // 1450 against 1400 in design A, while the rows above the policy keep their places.
        QTest::newRow("B: 2 card 50 lower")  << q << 0 << 125.0 << card << QList<int>{360, 0, 630, 900, 1200, 0} << 1450;
        QTest::newRow("B: 4 cash 50 lower")  << q << 0 <<   0.0 << cash << QList<int>{0, 0, 360, 630, 900, 1200} << 1550;
        QTest::newRow("C: 3 card, VAT type mark") << "rcashmemo_sepir" << 15 << 0.0 << card << QList<int>{0, 360, 630, 900, 1200, 0} << 1550;
        QTest::newRow("C: 4 cash, no VAT type mark") << "rcashmemo_sepir" << 0 << 0.0 << cash << QList<int>{0, 0, 360, 630, 900, 1200} << 1550;
        // clang-format on
    }
    void footerFollowsVatDiscountAndPayment()
    {
        QFETCH(QString, design);
        QFETCH(int, vat);
        QFETCH(double, discount);
        QFETCH(QString, payment);
        QFETCH(QList<int>, tops);
        QFETCH(int, policy);
        // The profile is set again with this row's VAT before the bill is printed, since the
        // default one has 15%.
        shop(QStringLiteral("Vantu-Dhanmondi"), vat, QStringLiteral("19011007788"));
        const RenderedPages pages = sampleMemo(design, discount, payment);
        QCOMPARE(pages.count(), 1);
        const BandView f = bandOf(pages, QStringLiteral("calculation"));

        const bool cash = payment == QLatin1String("Cash");
        // The percentage is part of the caption when there is VAT.
        const QString vatCaption
            = vat ? QStringLiteral("Total VAT (15%)") : QStringLiteral("Total VAT");
        const QString received = cash ? QStringLiteral("Recv.Amount") : QStringLiteral("Card Name");
        const QStringList captions = {QStringLiteral("Total Discount"),
                                      vatCaption,
                                      QStringLiteral("Net Payable"),
                                      QStringLiteral("Payment Type"),
                                      received,
                                      QStringLiteral("Change Amount")};
        // A 0 in the table means no row, which topOf() reports as -1. No footer row stands at 0,
        // so the two cannot be confused.
        for (int i = 0; i < captions.size(); ++i)
            QVERIFY2(f.topOf(captions[i]) == (tops[i] ? tops[i] : -1), qPrintable(captions[i]));
        // The kind of payment prints on the same line as its caption.
        QCOMPARE(f.topOf(payment), tops[3]);
        // The fifth row is shared: cash shows the amount received, and any other payment shows the
        // card name there. Each branch also checks that the other value stays away.
        if (cash) {
            QCOMPARE(f.topOf(QStringLiteral("2500")), tops[4]);
            QVERIFY(!f.text(QStringLiteral("VISA Gold")));
        } else {
            QCOMPARE(f.topOf(QStringLiteral("VISA Gold")), tops[4]);
            QCOMPARE(f.text(QStringLiteral("Card Name"))->align, kv::report::Align::Left);
            QVERIFY(!f.text(QStringLiteral("2500")));
        }
        // Our credit line sits in its frame under the policy text's box, whatever the case.
        const int policyHeight = findMemoDesign(design)->bodyLayout == 1 ? 810 : 1440;
        // For "1 cash" in design A this is 1980 + 810 + 90 = 2880, and the credit text stands 20
        // lower at 2900.
        const int credit = policy + policyHeight + 90;
        QCOMPARE(f.topOf(QStringLiteral("Shop software: Kelvora")), credit + 20);
        const auto frames = f.items<BoxItem>();
        // The frame is the only box in the footer, so it can be taken by index.
        QCOMPARE(frames.size(), size_t(1));
        QCOMPARE(frames[0].rect.top() - f.band.top, credit);
        int policyTop = -1;
        // Found by its beginning, because the rest of the text holds the shop's name and mark.
        for (const TextItem &t : f.items<TextItem>()) {
            if (t.text.startsWith(QLatin1String("Exchange is not applicable")))
                policyTop = t.rect.top() - f.band.top;
        }
        QCOMPARE(policyTop, policy);

        // The VAT registration line and its rule print in the VAT cases only: the page
        // header then ends under the rule, otherwise under the phone.
        const bool vatLine = vat != 0 && discount >= 0;
        const BandView h = bandOf(pages, QStringLiteral("PageHeader"));
        QCOMPARE(h.text(QStringLiteral("VAT Registration No. : 19011007788")).has_value(), vatLine);
        // The designs in this table all have their shop block at 990, so the header is 1800 high
        // with the line and 1620 without it.
        QCOMPARE(h.band.height, 990 + (vatLine ? 810 : 630));
        // Designs that have a VAT type mark print it for a shop with VAT, whatever the bill.
        const bool hasMark = findMemoDesign(design)->variant >= MemoVariant::C;
        QCOMPARE(h.text(QStringLiteral(" [VAT-11]")).has_value(), hasMark && vat != 0);
    }

    // Every design's memo of a full footer (VAT, a discount, cash) and of the shortest one
    // (neither, a card), at the fonts the memo is printed in.
    void everyLineReads_data()
    {
        QTest::addColumn<QString>("design");
        QTest::addColumn<int>("vat");
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("payment");
        // The table is built from the list of designs, so a design added to that list is checked
        // without a change here.
        for (const MemoDesign &d : memoDesigns()) {
            QTest::addRow("%s, every row", d.name) << d.name << 15 << 125.0 << "Cash";
            QTest::addRow("%s, fewest rows", d.name) << d.name << 0 << 0.0 << "VISA";
        }
    }
    void everyLineReads()
    {
        QFETCH(QString, design);
        QFETCH(int, vat);
        QFETCH(double, discount);
        QFETCH(QString, payment);
        // Each design is checked with its own company's name, since the length of the name decides
        // whether the policy text fits.
        shop(companyOf(design) + QStringLiteral("-Dhanmondi"), vat, QStringLiteral("19011007788"));
        const RenderedPages pages = sampleMemo(design, discount, payment);
        QCOMPARE(pages.count(), 1);
        const QStringList faults = unreadable(pages.pages[0]);
        // All the faults of the page are reported together, one to a line.
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("\n"))));
    }

    void marksOfReprintAndExchange_data()
    {
        QTest::addColumn<bool>("reprint");
        QTest::addColumn<bool>("exchange");
        QTest::addColumn<bool>("duplicate");
        QTest::addColumn<bool>("change");
        QTest::newRow("sale") << false << false << false << false;
        QTest::newRow("reprint") << true << false << true << false;
        QTest::newRow("exchange") << false << true << false << true;
        // When both are asked for, only the duplicate mark prints.
        QTest::newRow("reprint wins") << true << true << true << false;
    }
    void marksOfReprintAndExchange()
    {
        QFETCH(bool, reprint);
        QFETCH(bool, exchange);
        QFETCH(bool, duplicate);
        QFETCH(bool, change);
        bill(123, Bill {}, {kShirt});
        const RenderedPages pages = memo(
            QStringLiteral("rcashmemo_dewlin"), QStringLiteral("0000123"), reprint, exchange);
        const BandView f = bandOf(pages, QStringLiteral("calculation"));
        const auto images = f.items<ImageItem>();
        // The marks are told apart by their size alone: 3900 by 1980 for the duplicate, 3780 by
        // 1800 for the exchange.
        const auto has = [&](QSize size) {
            return std::any_of(images.begin(), images.end(), [&](const ImageItem &i) {
                return i.rect.size() == size;
            });
        };
        QCOMPARE(has(QSize(3900, 1980)), duplicate);
        QCOMPARE(has(QSize(3780, 1800)), change);
        // A mark lies under the figures: it is painted before the footer's texts.
        if (duplicate || change) {
            const Page &page = *f.page;
            // Items stand in painting order, so an earlier place in the list means lying
            // underneath. The check on the top passes over images above the footer.
            const auto firstImage
                = std::find_if(page.items.begin(), page.items.end(), [&](const auto &i) {
                      const auto *img = std::get_if<ImageItem>(&i);
                      return img && img->rect.top() >= f.band.top;
                  });
            const auto net = std::find_if(page.items.begin(), page.items.end(), [](const auto &i) {
                const auto *t = std::get_if<TextItem>(&i);
                return t && t->text == QLatin1String("Net Payable");
            });
            QVERIFY(firstImage < net);
        }
    }

    // A preview counts as a reprint even though the caller does not say so: it sets the reprint
    // flag, shows the duplicate mark and keeps one tool hidden and another disabled.
    void reprintIsPreviewedAsADuplicate()
    {
        exec(QStringLiteral("UPDATE sysinfo SET ReturnAmount = ?"), {0});
        bill(123, Bill {}, {kShirt});
        QVERIFY(previewCashMemo(QStringLiteral("0000123")));
        QVERIFY(gMemoReprint);
        QVERIFY(!gMemoIsExchange);
        // The check is repeated while events are handled, which gives the window time to appear.
        QTRY_COMPARE(kv::report::PreviewWindow::openWindows().size(), 1);
        auto *window = kv::report::PreviewWindow::openWindows().first();
        const auto &report = window->report();
        QCOMPARE(report.name(), QStringLiteral("rcashmemo_vantu"));
        QVERIFY(!report.toolbar().tool(0).isVisible());
        QVERIFY(!report.toolbar().tool(2).isEnabled()); // duplicates are not to be printed
        const BandView f = bandOf(report.renderedPages(), QStringLiteral("calculation"));
        QCOMPARE(f.items<ImageItem>().size(), size_t(1));
        QCOMPARE(f.items<ImageItem>()[0].rect.size(), QSize(3900, 1980));
        // The report and the items read above belong to the window, so it goes last, but still
        // before cleanup() takes the shop away.
        delete window;
    }

    void missingBillReturnsToThePrintDialog()
    {
        // Takes the place of the message boxes, so that the test does not wait for a user and can
        // read what was shown.
        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        QString caption;
        int tab = -1;
        setReopenPrintDialogHook([&](const QString &c, int t) {
            caption = c;
            tab = t;
        });
        // A number that no bill has and a text that is no number end in the same message.
        for (const char *number : {"0000999", "12a"}) {
            // Emptied on each pass, so that the count of 1 below belongs to this number only.
            answers.clear();
            QVERIFY(!printMemoNow(QStringLiteral("rcashmemo_vantu"),
                                  MemoOrder {QString::fromLatin1(number)}));
            QCOMPARE(answers.messages.size(), size_t(1));
            QCOMPARE(answers.lastText(),
                     QStringLiteral("In current record bill number not found.This bill number out "
                                    "of range or your application\r\n may be in serious "
                                    "problem.Contract your software vendor."));
            QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
            // The hook gets the dialog's caption and the index of the tab to open.
            QCOMPARE(caption, QStringLiteral("Print Cash Memo"));
            QCOMPARE(tab, 1);
        }
        QVERIFY(prints.jobs.empty());

        // Without a hook the registered print dialog opens on its memo tab; without one
        // either, only the message shows.
        setReopenPrintDialogHook({});
        QVariant opened;
        kv::core::registerScreen(QStringLiteral("frmprint"),
                                 kv::core::ScreenOpener([&](const QVariant &a) { opened = a; }));
        const MemoOrder missing {QStringLiteral("0000999")};
        QVERIFY(!printMemoNow(QStringLiteral("rcashmemo_vantu"), missing));
        // The screen receives the same tab index as the hook did.
        QCOMPARE(opened, QVariant(1));
        kv::core::clearScreenRegistry();
        answers.clear();
        QVERIFY(!printMemoNow(QStringLiteral("rcashmemo_vantu"), missing));
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY(prints.jobs.empty());
    }

    // The roll is cut a bottom margin under the memo's last printed line.
    void shortBillIsCutAfterItsLastLine()
    {
        bill(123, Bill {}, {kShirt, kSaree});
        const RenderedPages pages = memo(QStringLiteral("rcashmemo_hollom"));
        QCOMPARE(pages.count(), 1);
        const QSize paper = pages.paperOf(0);
        // 80 mm is 80 * 1440 / 25.4 = 4535 units.
        QCOMPARE(paper.width(), qRound(80 * 1440 / 25.4));
        const int lowest = lowestPrinted(pages.pages[0]);
        // The paper must reach past the last line, but by no more than 250 units.
        QVERIFY2(lowest <= paper.height() && paper.height() - lowest <= 250,
                 qPrintable(QStringLiteral("last line at %1, cut at %2").arg(lowest).arg(paper.height())));
    }

    void longBillGoesOnOverPagesWithItsHeader()
    {
        // Enough lines to need a second page on the default paper length.
        std::vector<Piece> pieces(45, kSaree);
        Bill b;
        b.total = 45 * 890.5;
        bill(123, b, pieces);
        const RenderedPages pages = memo(QStringLiteral("rcashmemo_vantu"));
        QCOMPARE(pages.count(), 2);
        QCOMPARE(pages.paper.width(), qRound(80 * 1440 / 25.4));
        // The first page is full: its next line would have passed the paper's 297 mm; the
        // second is cut after its last line.
        const int longest = qRound(297 * 1440 / 25.4);
        const int line = pages.pages[0].bandsOf(QStringLiteral("Detail"))[0].height;
        QVERIFY(pages.paperOf(0).height() <= longest);
        // Together with the check above this puts the cut within one line height of the 297 mm,
        // 16838 units, so no line that still fitted was sent to the next page.
        QVERIFY(pages.paperOf(0).height() > longest - line);
        QVERIFY(pages.paperOf(1).height() - lowestPrinted(pages.pages[1]) <= 250);
        int lines = 0;
        for (const Page &page : pages.pages) {
            // The page header repeats on every page, while the bill header prints on the first
            // only and the totals on the last only.
            QCOMPARE(page.bandsOf(QStringLiteral("PageHeader")).size(), size_t(1));
            QVERIFY(page.findText(QStringLiteral("House 12, Road 5, Dhanmondi, Dhaka")));
            lines += int(page.bandsOf(QStringLiteral("Detail")).size());
        }
        // Added up over both pages: no piece is lost or printed twice at the page break.
        QCOMPARE(lines, 45);
        QCOMPARE(pages.pages[0].bandsOf(QStringLiteral("BillHeader")).size(), size_t(1));
        QVERIFY(pages.pages[1].bandsOf(QStringLiteral("BillHeader")).empty());
        QCOMPARE(pages.pages[1].bandsOf(QStringLiteral("calculation")).size(), size_t(1));
        QVERIFY(pages.pages[1].findText(QStringLiteral("45"))); // total quantity

        // The shop's own paper: a longer page holds the whole bill.
        m_folder->setSetting(QStringLiteral("CashMemo/PaperLengthMm"), 500);
        // The same bill is rendered again without a new setup, so the paper length has to be read
        // for each memo.
        QCOMPARE(memo(QStringLiteral("rcashmemo_vantu")).count(), 1);
    }

    void faultsInTheStoredRowsNeverStopTheTill()
    {
        // A piece without its barcode record: one message, nothing printed.
        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        // The empty style makes bill() skip the barcode record of the second piece.
        bill(123, Bill {}, {kShirt, Piece {"Kurti", 455, 45, ""}});
        QVERIFY(!printMemoNow(QStringLiteral("rcashmemo_vantu"), MemoOrder {QStringLiteral("0000123")}));
        QVERIFY(prints.jobs.empty());
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY(answers.lastText().contains(QStringLiteral("has no barcode record")));

        // Empty values print empty.
        answers.clear();
        // A second bill with as little as possible in it: no discount, payment, date or time. Its
        // own number keeps it apart from bill 123 above.
        exec(QStringLiteral(
                 "INSERT INTO SaleAccount (SBillNo, TotalAmount, PaymentType) VALUES (?, ?, ?)"),
             {124, 500, QVariant()});
        exec(QStringLiteral("INSERT INTO Product (Pid, Pname) VALUES (?, ?)"),
             {QStringLiteral("PX"), QVariant()});
        // Here the barcode record exists and only its style is NULL, which is not a fault, unlike
        // a record that is not there.
        exec(QStringLiteral("INSERT INTO Barcode (Billno, Barcodenum, StyleNo) VALUES (?, ?, ?)"),
             {QStringLiteral("C000002"), QStringLiteral("1"), QVariant()});
        exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, UnitPrice) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {124, QStringLiteral("C000002"), QStringLiteral("1"), QStringLiteral("PX"), 500});
        const RenderedPages pages
            = memo(QStringLiteral("rcashmemo_vantu"), QStringLiteral("0000124"));
        QCOMPARE(pages.count(), 1);
        QVERIFY(answers.messages.empty());
        const BandView line = bandOf(pages, QStringLiteral("Detail"));
        // Name, quantity and style print empty. The amount is still 500, because a discount that
        // is not stored takes nothing off.
        QCOMPARE(line.texts(), QStringList({"", "", "500", "500", ""}));
        // no discount, VAT 75, no payment type: an other payment with an empty card name
        const BandView f = bandOf(pages, QStringLiteral("calculation"));
        // 500 and its VAT of 75.
        QVERIFY(f.text(QStringLiteral("575")));
        QVERIFY(f.text(QStringLiteral("Card Name")));
    }

    void vatFollowsTheRegistrationNumber_data()
    {
        QTest::addColumn<QVariant>("regNo");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("net");
        QTest::newRow("registered") << QVariant("19011007788") << "303"
                                    << "2318";
        // Without VAT the net is 2140 - 125 = 2015.
        QTest::newRow("\"0\" adds none") << QVariant("0") << "0"
                                         << "2015";
        QTest::newRow("none adds none") << QVariant() << "0"
                                        << "2015";
        // Only "0" and no number at all switch the VAT off; the text is not read as a number.
        QTest::newRow("not a number counts as registered") << QVariant("pending") << "303"
                                                           << "2318";
    }
    void vatFollowsTheRegistrationNumber()
    {
        QFETCH(QVariant, regNo);
        QFETCH(QString, vat);
        QFETCH(QString, net);
        shop(QStringLiteral("Vantu-Dhanmondi"), 15, regNo);
        bill(123, Bill {}, {kShirt, kSaree});
        const RenderedPages pages = memo(QStringLiteral("rcashmemo_vantu"));
        const BandView f = bandOf(pages, QStringLiteral("calculation"));
        // The places are the same for all rows of the table: with a rate of 15% the VAT row prints
        // even when its amount is 0. The rate arranges the footer, and the registration number
        // decides the amount.
        QCOMPARE(f.topOf(vat), 630);
        QCOMPARE(f.topOf(net), 900);
    }

    void designChosenByTheCompanyPartPrintsAtOnce_data()
    {
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<QString>("design");
        QTest::addColumn<int>("shopBlockTop");
        for (const MemoDesign &d : memoDesigns()) {
            QTest::newRow(d.name) << companyOf(QString::fromLatin1(d.name)) + QStringLiteral("-Dhanmondi")
                                  << QString::fromLatin1(d.name) << d.shopBlockTop;
        }
        // Two company names can lead to one design, and the blank before the hyphen does not
        // hinder the match.
        QTest::newRow("second name of a design") << "Fennick -Mirpur"
                                                 << "rcashmemo_dewlin" << 810;
    }
    void designChosenByTheCompanyPartPrintsAtOnce()
    {
        QFETCH(QString, shopName);
        QFETCH(QString, design);
        QFETCH(int, shopBlockTop);
        shop(shopName, 15, QStringLiteral("19011007788"));
        bill(123, Bill {}, {kShirt, kSaree});
        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        QVERIFY(printCashMemoNow(QStringLiteral("0000123"), false));
        // The choice is left in this global, so the test can see which design was taken.
        QCOMPARE(gCashMemoReport, design);
        QVERIFY(answers.messages.empty());
        QCOMPARE(prints.jobs.size(), size_t(1));
        // The memo goes straight to the default printer without asking.
        QCOMPARE(prints.jobs[0].mode, kv::report::PrintMode::DefaultPrinter);
        const RenderedPages &pages = prints.jobs[0].pages;
        QCOMPARE(bandOf(pages, QStringLiteral("PageHeader"))
                     .topOf(QStringLiteral("House 12, Road 5, Dhanmondi, Dhaka")),
                 shopBlockTop);
        const auto *made = findMemoDesign(design);
        QVERIFY(made);
        const BandView f = bandOf(pages, QStringLiteral("calculation"));
        // Variant D prints its thanks in place of the policy, so there is no company name to look
        // for.
        if (made->variant == MemoVariant::D) {
            QVERIFY(f.text(thankYouText()));
        } else {
            // The company part as written in the shop name, blanks included, then the mark.
            const QString company = shopName.section(QLatin1Char('-'), 0, 0);
            QVERIFY(f.text(policyText(company, QStringLiteral("®"))));
        }
    }

    void shopWithoutADesignGetsOneMessage()
    {
        // The capital is the only difference from the default shop name, so the match depends on
        // letter case.
        shop(QStringLiteral("vantu-Dhanmondi"), 15, QStringLiteral("19011007788"));
        bill(123, Bill {}, {kShirt});
        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        QVERIFY(!printCashMemoNow(QStringLiteral("0000123"), false));
        QVERIFY(!previewCashMemo(QStringLiteral("0000123")));
        QVERIFY(prints.jobs.empty());
        // One message from printing and one from the preview.
        QCOMPARE(answers.messages.size(), size_t(2));
        QCOMPARE(answers.lastText(),
                 QStringLiteral("No cash memo design matches the shop name \"vantu\", so no cash "
                                "memo was printed."));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Information);
        // The bill stays stored although its memo could not be printed.
        QCOMPARE(gShopConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM SaleAccount")).toInt(),
                 1);
    }

    // The sale time as the till stores it and as older bills hold it prints alike.
    void saleTimeOfEitherForm()
    {
        int number = 123;
        // Both are stored as text, on a 12-hour and on a 24-hour clock, and both must print as
        // 3:45:12 PM.
        for (const char *stored : {"3:45:12 PM", "15:45:12"}) {
            Bill b;
            b.saleTime = QString::fromLatin1(stored);
            bill(number, b, {kShirt});
            const RenderedPages pages
                = memo(QStringLiteral("rcashmemo_sepir"),
                       QStringLiteral("%1").arg(number, 7, 10, QLatin1Char('0')));
            QVERIFY2(bandOf(pages, QStringLiteral("BillHeader")).text(QStringLiteral("3:45:12 PM")),
                     stored);
            // Both bills go into the same shop, so each needs a number of its own.
            ++number;
        }
    }

    void serverDatabasePrintsTheSameMemo()
    {
        KV_REQUIRE_PG();
        Bill b;
        b.payment = QStringLiteral("VISA");
        b.card = QStringLiteral("VISA Gold");
        bill(123, b, {kShirt, kSaree});
        // Printed before the global connection is turned to the server, as a memo reads from
        // whichever shop is open.
        const RenderedPages onFile = memo(QStringLiteral("rcashmemo_sepir"));
        QCOMPARE(onFile.count(), 1);

        kv::test::ShopDb server(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(server.ok(), qPrintable(server.error()));
        QVERIFY(gShopConnection.open(server.spec()));
        // The server's shop is new and needs the setup that init() gave the file, or the two memos
        // would differ for that reason alone.
        exec(QStringLiteral("UPDATE sysinfo SET ReturnAmount = ?"), {1});
        shop(QStringLiteral("Vantu-Dhanmondi"), 15, QStringLiteral("19011007788"));
        bill(123, b, {kShirt, kSaree});
        const RenderedPages onServer = memo(QStringLiteral("rcashmemo_sepir"));
        QCOMPARE(onServer.count(), 1);
        QCOMPARE(onServer.pages[0].texts(), onFile.pages[0].texts());
        // The server's shop is local to this test and ends before cleanup() runs, so the
        // connection is closed while its database still exists.
        gShopConnection.close();
    }

    // Every design's memo of the same sample bill, through PDF and back to a picture.
    void memoAsPdfAndPicture()
    {
        const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
        if (pdftoppm.isEmpty())
            QSKIP("pdftoppm is not installed");
        const QString docs = qEnvironmentVariable("KELVORA_WRITE_DOCS");
        QTemporaryDir dir;
        // One bill serves every design; the loop changes only the shop's profile.
        bill(123, Bill {}, {kShirt, kSaree});
        const auto &designs = memoDesigns();
        for (size_t i = 0; i < designs.size(); ++i) {
            const QString name = QString::fromLatin1(designs[i].name);
            shop(companyOf(name) + QStringLiteral("-Dhanmondi"), 15, QStringLiteral("19011007788"));
            const RenderedPages pages = memo(name);
            QCOMPARE(pages.count(), 1);
            const QString pdf = dir.filePath(name + QStringLiteral(".pdf"));
            QVERIFY(kv::report::exportPdf(pages, pdf));
            QProcess p;
            // Draws the PDF at 150 dots per inch. With -singlefile the picture is named exactly as
            // given plus .png, without a page number.
            p.start(pdftoppm,
                    {QStringLiteral("-png"),
                     QStringLiteral("-r"),
                     QStringLiteral("150"),
                     QStringLiteral("-singlefile"),
                     pdf,
                     dir.filePath(name)});
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 0);
            const QImage picture(dir.filePath(name + QStringLiteral(".png")));
            QVERIFY(!picture.isNull());
            if (!docs.isEmpty()) {
                QDir().mkpath(docs);
                QVERIFY(picture.save(QDir(docs).filePath(name + QStringLiteral(".png"))));
            }
            // 80 mm at 150 dots per inch is about 472.4 pixels, so one pixel is allowed for
            // rounding.
            QVERIFY(qAbs(picture.width() - 80 / 25.4 * 150) <= 1.0); // the 80 mm roll
            // Units become pixels by 150 / 1440, so 1440 units are 150 pixels.
            QVERIFY(qAbs(picture.height() - pages.paperOf(0).height() * 150.0 / 1440) <= 1.0);
            // The rule above the shop's address is printed where the design puts it.
            const int margin = receiptPageSetup().leftMargin,
                      topMargin = receiptPageSetup().topMargin;
            // Looks at five pixels, two above to two below the place, because rounding may move a
            // thin line up or down. The result runs from 0 for black to 255 for white.
            const auto darkestNear = [&](int x, int y) {
                int darkest = 255;
                for (int dy = -2; dy <= 2; ++dy)
                    darkest = std::min(
                        darkest,
                        picture.pixelColor(qRound(x * 150.0 / 1440), qRound(y * 150.0 / 1440) + dy)
                            .lightness());
                return darkest;
            };
            // The place is 1900 units in from the left margin, at the top of the shop block. Any
            // value below 128 counts as a printed line.
            QVERIFY2(darkestNear(margin + 1900, topMargin + designs[i].shopBlockTop) < 128,
                     designs[i].name);
        }
    }
};

// The tests open preview windows and measure fonts, so they need the application object that this
// macro creates.
QTEST_MAIN(TestCashMemo)
#include "tst_cashmemo.moc"
