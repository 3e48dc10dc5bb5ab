// The report centre offscreen with the wholesale and customer-account designs registered as
// the program registers them: Show on condition sales, credit sales and the debtors hands the
// chosen values over and previews the design of that name.

#include "support/shops/cashbook_seed.h"
#include "support/shops/cleanslate.h"
#include "support/shops/shopprofile.h"

#include "customers/register.h"

#include "reports/frmall_report.h"

#include "wholesale/register.h"

#include "core/session.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/ui/screen.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QRadioButton>
#include <QTest>

namespace {

const QString Shop = QStringLiteral("Alpha-Uttara");

// The previews opened so far (a preview runs once the centre's click has returned).
QList<kv::report::PreviewWindow *> previews()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return kv::report::PreviewWindow::openWindows();
}

} // namespace

// Each data row names a radio button of the report centre, the text for its boxes and the design
// that should open. The test drives the centre as a user would, then checks two results: the name
// of the report in the preview window, and the globals gReportKeyFrom, gStartDate and gEndDate
// through which the chosen values are handed over.
class TestAccountReportsFromCentre : public QObject
{
    Q_OBJECT

private slots:
    // Every window of a test closes with it.
    void init()
    {
        kv::test::CleanSlate::clean();
        kv::clock::setFixed(QDateTime(QDate(2026, 12, 5), QTime(8, 30)));
    }
    void cleanup() { kv::test::CleanSlate::clean(); }
    void engines_data() { kv::test::engineRowsOnly(); }

    void showPreviewsByName_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("design");
        QTest::addColumn<QString>("keyFrom");
        QTest::addColumn<bool>("dates");
        struct Row
        {
            const char *name, *option, *first, *design, *keyFrom;
            bool dates;
        };
        // An empty first leaves both boxes alone, and an empty keyFrom skips the check of the
        // handed-over key. The debtors row has dates set to false, so the period is not compared
        // there.
        const Row rows[] = {
            {"condition sale", "optcondition_sale", "", "rptcondition_sale", "", true},
            {"credit sale",
             "optcredit_sale",
             "Individual",
             "rptcredtsale_information",
             "Individual",
             true},
            {"debtors",
             "optcreditor_info",
             "Department",
             "rptcredotor_information",
             "Department",
             false},
        };
        for (const Row &r : rows)
            kv::test::addEngineRows(r.name, [&](QTestData &t) {
                // Values must be streamed in the order of the addColumn calls above, as Qt Test
                // matches them to columns by position.
                t << QString::fromLatin1(r.option) << QString::fromLatin1(r.first)
                  << QString::fromLatin1(r.design) << QString::fromLatin1(r.keyFrom) << r.dates;
            });
    }
    void showPreviewsByName()
    {
        KV_OPEN_SHOP_AS(kv::test::ShopSession, shop);
        QFETCH(QString, option);
        QFETCH(QString, first);
        QFETCH(QString, design);
        QFETCH(QString, keyFrom);
        QFETCH(bool, dates);
        gAppConfig = kv::test::ShopProfile {.name = Shop, .vatRate = 15}.insert(gShopConnection);
        kv::wholesale::registerDesigns();
        kv::customers::registerDesigns();
        // Must outlive the click on Show: the messages it collects are checked afterwards to prove
        // that none appeared.
        kv::ui::ScriptedAnswerer answers;
        kv::reports::showAllReport(QVariant());
        frmall_report *centre = kv::ui::openedOne<frmall_report>();
        QVERIFY(centre);
        QRadioButton *chosen = centre->option(option);
        QVERIFY(chosen);
        // A widget on a tab page that is not current counts as not visible. The loop turns the
        // tabs until the button shows, so the test need not know which tab holds it.
        for (int tab = 0; tab < centre->SSTab1->count() && !chosen->isVisible(); ++tab)
            centre->setTab(tab);
        chosen->click();
        // The first box chooses; the second must not be empty.
        if (!first.isEmpty()) {
            centre->cmshop_no1->setCurrentText(first);
            centre->cmbshop_no2->setCurrentText(first);
        }
        centre->dtpstartdate->setDate(QDate(2026, 12, 1));
        centre->dtpenddate->setDate(QDate(2026, 12, 4));
        centre->btnrpprint_Click();

        const auto opened = previews();
        // Checked before the number of previews, so that a refusal by the centre fails with its
        // own message text and not with a bare count.
        QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.front()->report().name(), design);
        if (!keyFrom.isEmpty())
            QCOMPARE(gReportKeyFrom, keyFrom);
        if (dates) {
            // The period is handed over as text with the day first: 1 December 2026 becomes
            // 01/12/2026.
            QCOMPARE(gStartDate, QStringLiteral("01/12/2026"));
            QCOMPARE(gEndDate, QStringLiteral("04/12/2026"));
        }
        // The list is the test's own copy, so deleting the windows cannot disturb the loop.
        for (auto *w : opened)
            delete w;
        centre->btnprcancel_Click();
    }
};

QTEST_MAIN(TestAccountReportsFromCentre)
#include "tst_account_reports_from_centre.moc"
