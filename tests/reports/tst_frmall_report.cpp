// The report centre window offscreen: how it opens from the menu and the toolbar, its keys,
// the Summary tick across options, and what Show opens.

#include "support/shops/cashbook_seed.h"
#include "support/screens/keeppicture.h"
#include "support/shops/shopprofile.h"

#include "reports/frmall_report.h"
#include "reports/register.h"

#include "exchange/register.h"

#include "designs/design.h"

#include "core/screens.h"
#include "core/session.h"

#include "platform/dialogs.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using kv::test::ShopSession;

namespace {

const QString Shop = QStringLiteral("Alpha-Uttara");

void profile(const QVariant &vatRate)
{
    gAppConfig = kv::test::ShopProfile {.name = Shop, .initial = QStringLiteral("K"), .vatRate = vatRate,
                                        .commissionRate = QStringLiteral("0")}
                     .insert(gShopConnection);
}

frmall_report *centre()
{
    return kv::ui::openedOne<frmall_report>();
}

// A design that records that it was asked for and opens nothing.
QStringList &opened()
{
    static QStringList names;
    return names;
}
void recordDesign(const QString &name)
{
    kv::designs::registerDesign(name, [name]() -> std::unique_ptr<kv::report::Report> {
        opened() << name;
        return nullptr;
    });
}

} // namespace

class TestFrmAllReport : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(QDate(2012, 1, 6), QTime(8, 30)))

    void toolbarAndMenuOpenings_data() { engines_data(); }
    void toolbarAndMenuOpenings()
    {
        KV_OPEN_SHOP_AS(ShopSession, shop);
        profile(15);
        kv::reports::showAllReport(QVariant());
        QVERIFY(centre());
        QCOMPARE(centre()->windowTitle(), QStringLiteral("All Report"));
        QCOMPARE(centre()->SSTab1->currentIndex(), 0);
        QCOMPARE(centre()->SSTab1->tabText(0), QStringLiteral("Accounts"));
        QVERIFY(centre()->option(QStringLiteral("optreceive_bill"))->isChecked());
        QCOMPARE(centre()->cmshop_no1->currentText(), Shop);
        QCOMPARE(centre()->cmbshop_no2->currentText(), Shop);
        // 08:30: yesterday in both pickers.
        QCOMPARE(centre()->dtpstartdate->date(), QDate(2012, 1, 5));
        QCOMPARE(centre()->dtpenddate->date(), QDate(2012, 1, 5));
        QVERIFY(centre()->option(QStringLiteral("optsales_vat"))->isEnabled());
        QVERIFY(!centre()->option(QStringLiteral("optsales_commi"))->isEnabled());
        kv::test::keepPicture(QStringLiteral("frmall_report"), centre()->grab().toImage());

        // Employee Report on the open window: its tab and first option.
        kv::reports::showAllReport(1);
        QCOMPARE(centre()->SSTab1->currentIndex(), 1);
        QVERIFY(centre()->option(QStringLiteral("Optemp_information"))->isChecked());
        QVERIFY(!centre()->dtpstartdate->isEnabled());
        kv::ui::ScriptedAnswerer answers;
        centre()->btnrpprint_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Please fill all field properly."));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Information);
        centre()->btnprcancel_Click();
        QTRY_VERIFY(!centre());
    }

    void typedAndPickedKeys_data() { engines_data(); }
    void typedAndPickedKeys()
    {
        KV_OPEN_SHOP_AS(ShopSession, shop);
        profile(0);
        for (const char *code : {"C1", "C2"})
            shop.insert(QStringLiteral("customer_info"), {"cus_code"}, {QLatin1String(code)});
        kv::reports::showAllReport(1);
        QVERIFY(!centre()->option(QStringLiteral("optsales_vat"))->isEnabled());
        QRadioButton *list = centre()->option(QStringLiteral("optcus_list"));
        list->click();
        QCOMPARE(centre()->cmshop_no1->count(), 2);
        // Typed: the second key box stays as it was (the shop name the first tab left).
        QTest::keyClicks(centre()->cmshop_no1, QStringLiteral("C9"));
        QCOMPARE(centre()->cmbshop_no2->count(), 1);
        QCOMPARE(centre()->cmbshop_no2->currentText(), Shop);
        // Picked: the second list and a range of one key.
        centre()->cmshop_no1->setCurrentIndex(1);
        emit centre()->cmshop_no1->activated(1);
        QCOMPARE(centre()->cmbshop_no2->count(), 2);
        QCOMPARE(centre()->cmbshop_no2->currentText(), QStringLiteral("C2"));
        centre()->btnprcancel_Click();
    }

    void summaryTickAndWhatShowOpens_data() { engines_data(); }
    void summaryTickAndWhatShowOpens()
    {
        KV_OPEN_SHOP_AS(ShopSession, shop);
        profile(15);
        opened().clear();
        gNotReadyMessage = QStringLiteral("Not ready yet.");
        recordDesign(QStringLiteral("rptall_shop_bill_summary"));
        kv::exchange::registerDesigns();
        kv::ui::ScriptedAnswerer answers;
        kv::reports::showAllReport(QVariant());
        centre()->option(QStringLiteral("optsales_vat"))->click();
        centre()->chk_sum->setChecked(true);
        centre()->option(QStringLiteral("optreceive_bill"))->click();
        centre()->btnrpprint_Click();
        QCOMPARE(opened(), QStringList {QStringLiteral("rptall_shop_bill_summary")});
        QCOMPARE(gStartDate, QStringLiteral("05/01/2012"));
        // A design not registered yet.
        centre()->option(QStringLiteral("optcondition_sale"))->click();
        centre()->btnrpprint_Click();
        QCOMPARE(answers.lastText(), QStringLiteral("Not ready yet."));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Information);
        // A landed design previews; the centre stays open with its choices.
        centre()->setTab(2);
        QVERIFY(centre()->option(QStringLiteral("optchange_goods"))->isChecked());
        QCOMPARE(centre()->cmshop_no1->currentText(), QStringLiteral("Customer"));
        centre()->btnrpprint_Click();
        QTRY_COMPARE(kv::report::PreviewWindow::openWindows().size(), 1);
        const auto previews = kv::report::PreviewWindow::openWindows();
        QCOMPARE(previews.front()->report().name(), QStringLiteral("rptchange_goods"));
        QVERIFY(centre());
        for (auto *w : previews)
            delete w;
        centre()->btnprcancel_Click();
    }
};

QTEST_MAIN(TestFrmAllReport)
#include "tst_frmall_report.moc"
