// The stock windows on the offscreen platform: Goods Information lists and prints, Check
// Goods counts a style's pieces, Velto Search looks a style up from its timer, the stock
// rebuild runs from its timers, the audit opens on an empty count.

#include "support/shops/cashbook_seed.h"
#include "support/screens/keeppicture.h"
#include "support/screens/mainframe.h"
#include "support/databases/refusewrites.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/shops/soldbills.h"

#include "stock/frmAdudit_Scan.h"
#include "stock/frmcalculatestock.h"
#include "stock/frmcheck_barcode.h"
#include "stock/frmgoodsinfo.h"
#include "stock/frmvelto_search.h"
#include "stock/windows.h"

#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/twips.h"
#include "platform/ui/pickbox.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <QApplication>
#include <QDateEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

using kv::test::ShopSession;

namespace {

const QDate D(2024, 3, 1);

void seedGoods(ShopSession &shop)
{
    gAppConfig = kv::test::ShopProfile {.name = QStringLiteral("Pintrov-Main Road"),
                                        .phone = QStringLiteral("0123"),
                                        .initial = QStringLiteral("K")}
                     .insert(gShopConnection);
    kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
    shop.db().exec(QStringLiteral("UPDATE Product SET Modelno = 'M-100'"));
    kv::test::addStock(shop.db(), QStringLiteral("PX0000000001"), QStringLiteral("500"), 3);
    kv::test::GoodsPiece p;
    p.barcodeNum = QStringLiteral("1");
    p.styleNo = QStringLiteral("PX0000000001");
    p.unitPrice = QStringLiteral("500");
    kv::test::addSoldBill(shop.db(), 7, D, {{p, 0}});
}

// A style of the group "PX" with a stock line at 900 and pieces in stock, sold twice and
// returned once; the goods name "Shirt" received under design "D7".
const QString Style = QStringLiteral("PX0000000001");

void seedStyle(ShopSession &shop)
{
    shop.insert(QStringLiteral("ProductGroup"), {"Initial", "GroupName"},
                {QStringLiteral("PX"), QStringLiteral("Product")});
    kv::test::addProduct(shop.db(), QStringLiteral("P01"), QStringLiteral("Shirt"));
    shop.db().exec(QStringLiteral("UPDATE Product SET Modelno = 'M-100'"));
    kv::test::addStock(shop.db(), Style, QStringLiteral("900"), 1);
    shop.db().exec(QStringLiteral("UPDATE ShopStock SET FabricPattan = 'Twill', Colour = 'Red', "
                                  "Reference = 'R9'"));
    int n = 0;
    for (const char *status : {"1", "0", "0", "3"}) {
        kv::test::GoodsPiece p;
        p.barcodeNum = QString::number(++n);
        p.styleNo = Style;
        p.unitPrice = QStringLiteral("900");
        p.status = QLatin1String(status);
        kv::test::addPiece(shop.db(), p);
    }
    shop.insert(QStringLiteral("ReceiveProduct"),
                {"Billno", "Pid", "Quantity", "Unitprice", "Totalprice", "StyleNo", "ReciveDate",
                 "DesignNo"},
                {QStringLiteral("C000001"), QStringLiteral("P01"), 4, 900, 3600, Style, D,
                 QStringLiteral("D7")});
}

QStringList rowOf(const QTableWidget *grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return cells;
}

} // namespace

class TestStockWindows : public QObject
{
    Q_OBJECT

    // A search window opened as the menu opens it, a style typed at once; closed again.
    template<class Form> static void opensOnTheStyleBox(void (*show)(), QRadioButton *Form::*design)
    {
        show();
        QPointer<Form> w = kv::ui::openedOne<Form>();
        QVERIFY(w);
        QVERIFY(w->Opt_styleno->isChecked());
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus == w->txtsearch_key,
                 qPrintable(w->objectName() + QStringLiteral(": ")
                            + (focus ? focus->objectName() : QStringLiteral("none"))));
        QTest::keyClicks(focus, Style);
        QCOMPARE(w->txtsearch_key->text(), Style);
        QVERIFY(!(w->*design)->isChecked());
        QVERIFY(w->boutton_search->isEnabled());
        kv::ui::closeWhole(w);
        QTRY_VERIFY(!w);
    }

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(12, 0)))

    void goodsInformation_data() { engines_data(); }
    void goodsInformation()
    {
        KV_OPEN_SHOP(shop);
        seedGoods(shop);
        kv::report::CapturedPrints printer;
        auto *w = new frmgoodsinfo;
        w->Form_Load();
        w->show();
        QCOMPARE(w->txtgoodsdate->date(), D);
        // The Stock tab shows the stock grid alone; the Sale tab swaps the grids.
        QVERIFY(w->frmshopstock->isVisible());
        QVERIFY(!w->shopsale->isVisible());
        QVERIFY(!w->cmbpro_type->isEnabled());
        w->bouttonshow_Click();
        QCOMPARE(w->shopstock->item(0, 4)->text(), QStringLiteral("1500.00"));
        QCOMPARE(w->lblstocktotal->text(), QStringLiteral("3"));
        QCOMPARE(w->lblstockamount->text(), QStringLiteral("1500"));
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmgoodsinfo"), w->grab().toImage()));
        w->print_shop_stock();

        w->TabStrip1->setCurrentIndex(1);
        QVERIFY(w->shopsale->isVisible());
        QVERIFY(!w->frmshopstock->isVisible());
        w->bouttonshow_Click();
        QCOMPARE(w->gridsaleproduct->item(0, 0)->text(), QStringLiteral("K0000007"));
        QCOMPARE(w->lbltsquantity->text(), QStringLiteral("1"));
        w->print_sold_product();
        QCOMPARE(printer.jobs.size(), size_t(2));
        QVERIFY(printer.jobs[1].pages.pages.at(0).texts().contains(QStringLiteral("K0000007")));

        kv::ui::ScriptedAnswerer answers;
        w->TabStrip1->setCurrentIndex(0);
        w->optselctive->click();
        w->bouttonshow_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please select a goods type."));
        delete w;
    }

    // Check Goods: the style typed through the key filter, each status counted into the grid,
    // the search by design, the refusal, and the ordinary user's print rule.
    void checkGoods_data() { engines_data(); }
    void checkGoods()
    {
        KV_OPEN_SHOP(shop);
        seedStyle(shop);
        kv::report::CapturedPrints printer;
        kv::ui::ScriptedAnswerer answers;
        frmcheck_barcode w;
        w.show();

        // "q" begins no group and is dropped; the first two characters go upper case.
        QTest::keyClicks(w.txtsearch_key, QStringLiteral("qpx000000000"));
        QCOMPARE(w.txtsearch_key->text(), QStringLiteral("PX000000000"));
        QVERIFY(!w.boutton_search->isEnabled());
        QTest::keyClicks(w.txtsearch_key, QStringLiteral("1"));
        QVERIFY(w.boutton_search->isEnabled());

        struct Case
        {
            QRadioButton *option;
            const char *quantity;
        };
        // clang-format off
        const Case cases[] = {{w.Option1, "4"}, {w.optstock, "1"}, {w.optsale, "2"},
                              {w.optreturn, "1"}, {w.optreject, "0"}};
        // clang-format on
        for (const Case &c : cases) {
            c.option->click();
            QTest::mouseClick(w.boutton_search, Qt::LeftButton);
            QCOMPARE(rowOf(w.fabricpattan, 0),
                     (QStringList {QStringLiteral("Shirt"), QStringLiteral("M-100"), QStringLiteral("M"),
                                   QStringLiteral("Red"), QStringLiteral("900"), QLatin1String(c.quantity)}));
        }

        // An ordinary user prints the pieces in stock, never the sold ones.
        gUserStatus = 0;
        w.fabricpattan->setCurrentCell(0, 0);
        w.optsale->click();
        w.print_stock_barcode();
        QCOMPARE(printer.jobs.size(), size_t(0));
        w.optstock->click();
        w.print_stock_barcode();
        QCOMPARE(printer.jobs.size(), size_t(1));

        // A style without a stock line leaves the grid empty.
        w.txtsearch_key->setText(QStringLiteral("PX0000000002"));
        w.boutton_search_Click();
        QCOMPARE(rowOf(w.fabricpattan, 0).join(QString()), QString());

        // By design: the goods names come from the stock, the style from its challan line.
        w.optgdesign->click();
        QCOMPARE(w.proname->count(), 1);
        QCOMPARE(w.proname->itemText(0), QStringLiteral("Shirt..Shirt desc"));
        w.txtsearch_key->setText(QStringLiteral("D7"));
        w.boutton_search_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please select a goods name."));
        w.proname->setCurrentIndex(0);
        w.Option1->click();
        w.boutton_search_Click();
        QCOMPARE(rowOf(w.fabricpattan, 0).value(5), QStringLiteral("4"));

        // Blanks are no design number: the message, the box trimmed.
        w.txtsearch_key->setText(QStringLiteral("   "));
        w.boutton_search_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please enter a goods design number."));
        QVERIFY(w.txtsearch_key->text().isEmpty());
    }

    // Velto Search: the key filter, then the timer's phases: the look-up fills the details and
    // opens the head office's page, the window grows and the timer stops; a style the shop
    // does not hold says so; an "FP" style is never looked up.
    void veltoSearch_data() { engines_data(); }
    void veltoSearch()
    {
        KV_OPEN_SHOP(shop);
        seedStyle(shop);
        gHeadOfficeServer = QStringLiteral("10.0.0.5");
        QList<QUrl> pages;
        kv::stock::setPageOpener([&](const QUrl &url) { pages << url; });
        frmvelto_search w;
        w.show();
        const auto tick = [&](int times) {
            for (int i = 0; i < times; ++i)
                w.Timer1_Timer();
        };

        // Letters after the first two are dropped.
        QTest::keyClicks(w.txtsearch_key, QStringLiteral("pxA0000000001"));
        QCOMPARE(w.txtsearch_key->text(), Style);
        QVERIFY(w.boutton_search->isEnabled());
        QTest::mouseClick(w.boutton_search, Qt::LeftButton);
        QVERIFY(w.Timer1->isActive());
        tick(4);
        QCOMPARE(w.txtdisplay->text(), QStringLiteral("     Searching . . . ."));
        QVERIFY(w.lblgoodsname->text().isEmpty());
        tick(1); // the first phase closes: the look-up
        QCOMPARE(w.lblgoodsname->text(), QStringLiteral("Shirt"));
        QCOMPARE(w.lblsize->text(), QStringLiteral("M Red"));
        QCOMPARE(w.lblprice->text(), QStringLiteral("900"));
        QCOMPARE(w.lblreference->text(), QStringLiteral("R9"));
        QCOMPARE(pages, QList<QUrl> {QUrl(QStringLiteral("http://10.0.0.5/veltosearch.asp?style_no=PX0000000001"))});
        QCOMPARE(w.height(), kv::px(4485));
        tick(4);
        QVERIFY(w.Timer1->isActive());
        tick(1); // the tenth tick closes the next phase: the window grows
        QVERIFY(!w.Timer1->isActive());
        QVERIFY(w.txtdisplay->isHidden());
        QCOMPARE(w.height(), kv::px(8955));

        struct Case
        {
            const char *style;
            const char *display;
        };
        // clang-format off
        const Case cases[] = {
            {"PX0000000002", "Search is complete,There is no record found ."},
            {"FP0000000001", "     Searching . . . . ."},
        };
        // clang-format on
        for (const Case &c : cases) {
            pages.clear();
            w.Opt_styleno->click(); // clears the details
            w.txtsearch_key->setText(QLatin1String(c.style));
            w.boutton_search_Click();
            QVERIFY(w.lblgoodsname->text().isEmpty());
            QVERIFY(w.txtdisplay->isVisible());
            tick(5);
            QCOMPARE(w.txtdisplay->text(), QLatin1String(c.display));
            QVERIFY(w.lblgoodsname->text().isEmpty());
            QVERIFY(pages.isEmpty());
            w.Timer1->stop();
        }

        kv::ui::ScriptedAnswerer answers;
        w.txtsearch_key->setText(QStringLiteral("  "));
        w.boutton_search_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please enter a goods style number."));
        QVERIFY(!w.Timer1->isActive());
        kv::stock::setPageOpener(nullptr);
    }

    // A style in stock, then at once one the shop does not hold: the first style's goods,
    // size and price go, and the no-record message stays over the emptied details, the window
    // small, however long the window is left, until the next search.
    void veltoNotFoundAfterFound_data() { engines_data(); }
    void veltoNotFoundAfterFound()
    {
        KV_OPEN_SHOP(shop);
        seedStyle(shop);
        QList<QUrl> pages;
        kv::stock::setPageOpener([&](const QUrl &url) { pages << url; });
        frmvelto_search w;
        w.show();
        const auto search = [&](const QString &style) {
            w.txtsearch_key->setText(style);
            w.boutton_search_Click();
            for (int i = 0; i < 10 && w.Timer1->isActive(); ++i)
                w.Timer1_Timer();
        };
        search(Style);
        QCOMPARE(w.lblprice->text(), QStringLiteral("900"));
        QCOMPARE(w.height(), kv::px(8955));

        search(QStringLiteral("PX0000000002"));
        QVERIFY(!w.Timer1->isActive());
        for (int i = 0; i < 10; ++i)
            w.Timer1_Timer(); // a tick still on its way changes nothing
        QVERIFY(w.txtdisplay->isVisible());
        QCOMPARE(w.txtdisplay->text(), QStringLiteral("Search is complete,There is no record found ."));
        for (QLabel *l : {w.lblgoodsname, w.lbldiscription, w.lblmodelno, w.lblsize, w.lblprice,
                          w.lbldesign, w.lblfabric_patten, w.lblreference})
            QVERIFY2(l->text().isEmpty(), qPrintable(l->objectName()));
        QCOMPARE(w.height(), kv::px(4485));

        search(Style);
        QCOMPARE(w.lblgoodsname->text(), QStringLiteral("Shirt"));
        QVERIFY(w.txtdisplay->isHidden());
        kv::stock::setPageOpener(nullptr);
    }

    // Opened in the frame as the menu opens them, Velto Search and Check Goods have the keys in
    // the style box at once: a style typed straight away lands there whole, not on the Design
    // option.
    void searchWindowsOpenOnTheStyleBox_data() { engines_data(); }
    void searchWindowsOpenOnTheStyleBox()
    {
        KV_OPEN_SHOP(shop);
        seedStyle(shop);
        kv::test::MainFrame frame;
        QVERIFY(QTest::qWaitForWindowActive(&frame.window));
        opensOnTheStyleBox<frmvelto_search>(&kv::stock::showVeltoSearch,
                                            &frmvelto_search::optdegin);
        if (QTest::currentTestFailed())
            return;
        opensOnTheStyleBox<frmcheck_barcode>(&kv::stock::showCheckBarcode,
                                             &frmcheck_barcode::optgdesign);
    }

    // The rebuild runs on its own connection and thread: while a writer on another connection
    // holds the stock table, the window keeps handling its events, and Close waits for the
    // rebuild's end instead of cutting it off.
    void stockRebuildWindow_data() { engines_data(); }
    void stockRebuildWindow()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addStock(shop.db(), QStringLiteral("OLD"), QStringLiteral("1"), 1);
        for (const char *style : {"A", "B", "C", "D", "E"}) {
            kv::test::GoodsPiece p;
            p.barcodeNum = QLatin1String(style);
            p.styleNo = QLatin1String(style);
            kv::test::addPiece(shop.db(), p);
        }
        kv::db::Database blocker;
        QVERIFY(blocker.openAlike(shop.db()));
        blocker.beginTransaction();
        blocker.exec(QStringLiteral("UPDATE ShopStock SET Pid = Pid"));

        QPointer<frmcalculatestock> w = new frmcalculatestock;
        w->show();
        w->Timer1->stop(); // the bar moves with the rebuild alone
        QList<int> values;
        connect(w->calsprogrss, &QProgressBar::valueChanged, [&](int v) { values << v; });
        QSignalSpy ended(w.data(), &frmcalculatestock::rebuildEnded);
        w->Timer2_Timer();
        QVERIFY(w->rebuilding());
        bool handled = false;
        QTimer::singleShot(0, w, [&] { handled = w->rebuilding(); });
        QTRY_VERIFY(handled);
        w->Command2_Click();
        QVERIFY(w->isVisible());
        QVERIFY(!w->Command2->isEnabled());
        QVERIFY(!w.isNull());

        blocker.rollback();
        QVERIFY(ended.wait(15000));
        QTRY_VERIFY(w.isNull()); // closed once the rebuild had ended
        // The bar climbs with the rebuild's reports and never goes back (how many there are is
        // the rebuild's business: the reading reports every so many pieces, a server's grouping
        // at the end of its statement). It stands at 99 only once the new table is committed,
        // until the window learns the rebuild has ended.
        QVERIFY(!values.isEmpty());
        QVERIFY(std::is_sorted(values.begin(), values.end()));
        QCOMPARE(values.back(), 99);
        QCOMPARE(values.count(99), 1);

        kv::db::Database check;
        QVERIFY(check.openAlike(blocker));
        QCOMPARE(check.scalar(QStringLiteral("SELECT COUNT(*) FROM ShopStock")).toInt(), 5);
        QCOMPARE(check.scalar(QStringLiteral("SELECT COUNT(*) FROM ShopStock WHERE StyleNo = 'OLD'")).toInt(), 0);
    }

    // A finished rebuild fills the bar on the next tick and shows "Calculation Finish".
    void stockRebuildFinishes()
    {
        ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        kv::test::GoodsPiece p;
        p.barcodeNum = QStringLiteral("1");
        p.styleNo = QStringLiteral("A");
        kv::test::addPiece(shop.db(), p);
        frmcalculatestock w;
        w.Timer1->stop();
        QSignalSpy ended(&w, &frmcalculatestock::rebuildEnded);
        w.Timer2_Timer();
        QVERIFY(ended.wait(15000));
        QCOMPARE(shop.value(QStringLiteral("SELECT StyleNo FROM ShopStock")).toString(), QStringLiteral("A"));
        QCOMPARE(w.calsprogrss->value(), 99);
        QVERIFY(!w.calsprogrss->isHidden());
        w.Timer1_Timer();
        QVERIFY(w.calsprogrss->isHidden());
        QVERIFY(w.lblbar->isHidden());
    }

    // A failure on the rebuild's thread reaches the clerk once, in the net's words, and
    // leaves the old stock table whole.
    void stockRebuildFailure_data() { engines_data(); }
    void stockRebuildFailure()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addStock(shop.db(), QStringLiteral("OLD"), QStringLiteral("1"), 1);
        kv::test::GoodsPiece p;
        p.barcodeNum = QStringLiteral("1");
        p.styleNo = QStringLiteral("A");
        kv::test::addPiece(shop.db(), p);
        kv::test::refuseWrites(shop.db(), QStringLiteral("ShopStock"), {QStringLiteral("INSERT")});
        kv::ui::ScriptedAnswerer answers;
        frmcalculatestock w;
        QSignalSpy ended(&w, &frmcalculatestock::rebuildEnded);
        w.Timer2_Timer();
        QVERIFY(ended.wait(15000));
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY(answers.lastText().startsWith(QStringLiteral("The stock could not be calculated")));
        QVERIFY(answers.lastText().contains(QStringLiteral("write refused")));
        QCOMPARE(shop.count(QStringLiteral("ShopStock")), 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT StyleNo FROM ShopStock")).toString(), QStringLiteral("OLD"));
        for (int i = 0; i < 120; ++i)
            w.Timer1_Timer();
        QVERIFY(!w.calsprogrss->isHidden()); // no "Calculation Finish"
    }

    void auditOnAnEmptyCount_data() { engines_data(); }
    void auditOnAnEmptyCount()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addStock(shop.db(), QStringLiteral("PX0000000001"), QStringLiteral("500"), 1);
        frmAdudit_Scan w;
        w.Form_Load();
        QVERIFY(!w.Command1->isEnabled());
        QVERIFY(!w.Command2->isEnabled());
        kv::ui::ScriptedAnswerer answers;
        answers.queue(kv::ui::Answer::Yes);
        w.btnreset_Click();
        QVERIFY(w.Command1->isEnabled());
        w.txtbarcode->setText(QStringLiteral("PX0000000001"));
        w.Command1_Click();
        QCOMPARE(w.lblquantity->text(), QStringLiteral("1"));
        QVERIFY(w.txtbarcode->text().isEmpty());
    }
};

QTEST_MAIN(TestStockWindows)
#include "tst_stock_windows.moc"
