// The cash-book windows on the offscreen platform: the day-close road of the operation
// summary (Show, the VAT toggle, Print This, Send SMS through a modem, close) and the bank
// list's keys.

#include "support/keeppicture.h"
#include "support/cashbook_seed.h"

#include "support/scriptedmodem.h"
#include "support/shopprofile.h"

#include "cashbook/frmshopacc.h"
#include "cashbook/frmsupplier_list.h"
#include "cashbook/register.h"

#include "cashmemo/design.h"

#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/report/render.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kv::test::cashbook;

namespace {

const QDate D(2024, 1, 5);

void loadProfile(kv::test::ShopSession &s)
{
    gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S01"),
                                        .name = QStringLiteral("Zeta -North"),
                                        .phone = QStringLiteral("0123"),
                                        .address = QStringLiteral("1 Main Road"),
                                        .openingDate = QDate(2023, 1, 1),
                                        .vatRate = 5}
                     .insert(s.db());
}

QStringList printedTexts(const kv::report::CapturedPrints &prints)
{
    QStringList out;
    for (const auto &job : prints.jobs)
        for (const auto &page : job.pages.pages)
            out += page.texts();
    return out;
}

} // namespace

class TestCashbookScreens : public QObject
{
    Q_OBJECT

private slots:
    KV_CASHBOOK_TEST_SLOTS(QDateTime(D, QTime(12, 0)))

    void initTestCase() { kv::cashbook::registerDesigns(); }

    void dayCloseRoad()
    {
        kv::test::ProgramFolder folder;
        kv::test::ScriptedModem modem;
        QVERIFY(modem.ok());
        folder.setSetting(QStringLiteral("Modem/Port"), modem.portName());
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        smsHost(shop, QStringLiteral("01712345678"));
        dayRow(shop, D.addDays(-1), "5000", "450");
        bill(shop, 1, "12000", "0", "12000", "Cash", "1", D);
        expense(shop, "500", D);

        kv::ui::ScriptedAnswerer answers;
        auto *w = new frmshopacc;
        w->Form_Load();
        QCOMPARE(w->txtsasaledate->date(), D);
        QVERIFY(!w->btnpsaccount->isEnabled());
        w->btnsashow->click();
        QCOMPARE(w->lblsarestamount->text(), QStringLiteral("16500"));
        QVERIFY(w->btnpsaccount->isEnabled());
        QVERIFY(w->btnsend_sms->isEnabled());
        w->lblrestamount_Click();
        QCOMPARE(w->lblsarestamount->text(), QStringLiteral("16950"));
        QVERIFY(kv::test::keepPicture(QStringLiteral("frmshopacc"), w->grab().toImage()));

        kv::report::CapturedPrints prints;
        w->btnpsaccount->click();
        QCOMPARE(prints.jobs.size(), size_t(1));
        const QStringList printed = printedTexts(prints);
        for (const char *t : {"Rest Amount + V", "16950", "05/01/2024", "Phone : 0123"})
            QVERIFY2(printed.contains(QLatin1String(t)), t);
        QVERIFY(kv::test::keepPicture(QStringLiteral("rshopaccount"),
                 kv::report::renderPage(prints.jobs.front().pages, 0, 2.0)));

        modem.play(kv::test::ScriptedModem::answers("\r\n+CMGS: 7\r\n\r\nOK\r\n"));
        w->btnsend_sms->click();
        QCOMPARE(answers.lastText(), QStringLiteral("Message sent successfully."));
        const QList<QByteArray> sent = modem.received();
        QCOMPARE(sent.size(), 5);
        QVERIFY(sent.at(4).startsWith("Tsl: 12000\r\n"));
        QVERIFY(sent.at(4).endsWith("Rst: 16950\x1A"));

        kv::test::ScriptedModem refusing;
        folder.setSetting(QStringLiteral("Modem/Port"), refusing.portName());
        refusing.play(kv::test::ScriptedModem::answers("\r\n+CMS ERROR: 500\r\n"));
        w->btnsend_sms->click();
        QCOMPARE(answers.lastText(), QStringLiteral("+CMS ERROR: 500"));
        QCOMPARE(answers.last()->icon, kv::ui::Icon::Critical);
        folder.setSetting(QStringLiteral("Modem/Port"), QString());
        w->btnsend_sms->click();
        QVERIFY(answers.lastText().startsWith(QStringLiteral("Error: ")));

        w->close(); // stores the day without the toggle's VAT
        gStartDate = QStringLiteral("01/01/2024");
        gEndDate = QStringLiteral("31/01/2024");
        auto report = kv::cashmemo::createDesign(QStringLiteral("rptopration_summary"));
        QVERIFY(report->run());
        QVERIFY(kv::test::keepPicture(QStringLiteral("rptopration_summary"),
                 kv::report::renderPage(report->renderedPages(), 0, 1.2)));
        kv::db::RecordSet rs = shop.db().query(
            QStringLiteral("SELECT PreviousAmount, RestAmount, VatAmount FROM AccountRecord WHERE "
                           "RecordDate = ?"),
            {D});
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(kv::Money::fromVariant(rs.field(1)), kv::Money::whole(16500));
        QCOMPARE(kv::Money::fromVariant(rs.field(2)), kv::Money::whole(450));
    }

    void refusedShowBlanksAndDisables()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        expense(shop, "5", D);
        kv::ui::ScriptedAnswerer answers;
        auto *w = new frmshopacc;
        w->Form_Load();
        w->btnsashow->click();
        QVERIFY(w->btnpsaccount->isEnabled());
        w->txtsasaledate->setDate(D.addDays(-3)); // blanks the figures
        QCOMPARE(w->lblsarestamount->text(), QString());
        w->btnsashow->click();
        QCOMPARE(answers.lastText(),
                 QStringLiteral("Your selected sale date doesn't match with any sale date."));
        QVERIFY(!w->btnpsaccount->isEnabled());
        w->close();
        QCOMPARE(shop.count(QStringLiteral("AccountRecord")), 0);
    }

    void bankListKeys()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        bank(shop, "B2", "Beta", "Current");
        bank(shop, "B1", "O'Neil", "Vat Acc");
        std::optional<kv::cashbook::BankChoice> got;
        int answered = 0;
        const auto result = [&](const std::optional<kv::cashbook::BankChoice> &b) {
            got = b;
            ++answered;
        };

        frmsupplier_list *list = showBankList(QStringLiteral("Deposit"), result);
        QCOMPARE(list->fgd_list->rowCount(), 3); // two banks and the empty row
        QTest::keyClick(list->fgd_list, Qt::Key_Return);
        QCOMPARE(answered, 1);
        QVERIFY(got && got->id == QLatin1String("B1"));
        QCOMPARE(gDepositBankType, QStringLiteral("Vat Acc"));

        list = showBankList(QStringLiteral("Deposit"), result);
        QTest::keyClicks(list->fgd_list, QStringLiteral("O'"));
        QCOMPARE(list->txtfind->text(), QStringLiteral("O'"));
        QCOMPARE(list->fgd_list->rowCount(), 2);
        list->cmdcancel->click();
        QCOMPARE(answered, 2);
        QVERIFY(!got);
        QCOMPARE(gDepositBankType, QStringLiteral("Vat Acc"));
    }
};

QTEST_MAIN(TestCashbookScreens)
#include "tst_cashbook_screens.moc"
