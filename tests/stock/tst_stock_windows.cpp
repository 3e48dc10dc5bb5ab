// The stock windows on the offscreen platform: Goods Information lists and prints, the stock
// rebuild runs from its timers, the audit opens on an empty count.

#include "support/cashbook_seed.h"
#include "support/keeppicture.h"
#include "support/refusewrites.h"
#include "support/shopgoods.h"
#include "support/shopprofile.h"
#include "support/soldbills.h"

#include "stock/frmAdudit_Scan.h"
#include "stock/frmcalculatestock.h"
#include "stock/frmgoodsinfo.h"

#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/ui/pickbox.h"

#include <QDateEdit>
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

} // namespace

class TestStockWindows : public QObject
{
    Q_OBJECT

private slots:
    KV_CASHBOOK_TEST_SLOTS(QDateTime(D, QTime(12, 0)))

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
        QVERIFY(!w->cmbpro_type->isEnabled());
        w->bouttonshow_Click();
        QCOMPARE(w->shopstock->item(0, 4)->text(), QStringLiteral("1500.00"));
        QCOMPARE(w->lblstocktotal->text(), QStringLiteral("3"));
        QCOMPARE(w->lblstockamount->text(), QStringLiteral("1500"));
        w->print_shop_stock();

        w->TabStrip1->setCurrentIndex(1);
        w->bouttonshow_Click();
        QCOMPARE(w->gridsaleproduct->item(0, 0)->text(), QStringLiteral("K0000007"));
        QCOMPARE(w->lbltsquantity->text(), QStringLiteral("1"));
        w->print_sold_product();
        QCOMPARE(printer.jobs.size(), size_t(2));
        QVERIFY(printer.jobs[1].pages.pages.at(0).texts().contains(QStringLiteral("K0000007")));
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmgoodsinfo"), w->grab().toImage()));

        kv::ui::ScriptedAnswerer answers;
        w->TabStrip1->setCurrentIndex(0);
        w->optselctive->click();
        w->bouttonshow_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please select a goods type."));
        delete w;
    }

    void stockRebuildWindow_data() { engines_data(); }
    void stockRebuildWindow()
    {
        KV_OPEN_SHOP(shop);
        kv::test::addStock(shop.db(), QStringLiteral("OLD"), QStringLiteral("1"), 1);
        kv::test::GoodsPiece p;
        p.barcodeNum = QStringLiteral("1");
        p.styleNo = QStringLiteral("A");
        kv::test::addPiece(shop.db(), p);
        {
            frmcalculatestock w;
            w.Timer2_Timer();
            QCOMPARE(shop.count(QStringLiteral("ShopStock")), 1);
            QCOMPARE(shop.value(QStringLiteral("SELECT StyleNo FROM ShopStock")).toString(), QStringLiteral("A"));
            for (int i = 0; i < 100; ++i)
                w.Timer1_Timer();
            QVERIFY(w.calsprogrss->isHidden());
            w.Timer1->stop();
        }
    }

    void stockRebuildFailure()
    {
        kv::test::EngineUnderTest engine = kv::test::EngineUnderTest::Sqlite;
        ShopSession shop(engine);
        QVERIFY(shop.ok());
        kv::test::GoodsPiece p;
        p.barcodeNum = QStringLiteral("1");
        p.styleNo = QStringLiteral("A");
        kv::test::addPiece(shop.db(), p);
        kv::test::refuseWrites(shop.db(), QStringLiteral("ShopStock"), {QStringLiteral("INSERT")});
        kv::ui::ScriptedAnswerer answers;
        frmcalculatestock w;
        w.Timer2_Timer();
        QVERIFY(answers.lastText().contains(QStringLiteral("write refused")));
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
