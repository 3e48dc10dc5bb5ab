// Bank deposits: the running chain of a bank, the cap by the day book (cash or VAT), and a
// save failing half-way, on both engines; and the bank box filled from the bank list only.

#include "support/screens/cashbook_frame.h"
#include "support/shops/cashbook_seed.h"
#include "support/databases/failingdb.h"
#include "support/databases/refusewrites.h"

#include "cashbook/frmbank_deposit.h"
#include "cashbook/frmbank_deposit_rules.h"
#include "cashbook/frmsupplier_list.h"

#include "platform/dialogs.h"
#include "platform/db/retry.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/net.h"
#include "platform/ui/screen.h"

#include "core/session.h"

#include "platform/clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace kv::cashbook;
using namespace kv::test::cashbook;
using kv::Money;

namespace {

const QDate D(2024, 1, 5);

DepositEntry entry(const char *bankId, const char *amount, const char *type = "Current")
{
    return {QLatin1String(bankId), QLatin1String(type), QStringLiteral("SL-1"),
            QLatin1String(amount), D};
}

QList<QStringList> chain(kv::test::ShopSession &shop, const char *bankId)
{
    QList<QStringList> rows;
    kv::db::RecordSet rs = shop.db().query(
        QStringLiteral("SELECT TotalDeposit, DepositAmount, Status FROM BankAccount WHERE BankID "
                       "= ? ORDER BY TotalDeposit"),
        {QLatin1String(bankId)});
    for (; !rs.eof(); rs.moveNext())
        rows << QStringList {Money::fromVariant(rs.field(0)).toPlainString(),
                             Money::fromVariant(rs.field(1)).toPlainString(),
                             rs.field(2).toString()};
    return rows;
}

Money dayColumn(kv::test::ShopSession &shop, const char *column)
{
    return Money::fromVariant(shop.value(
        QStringLiteral("SELECT %1 FROM AccountRecord WHERE RecordDate = ?").arg(QLatin1String(column)),
        {D}));
}

} // namespace

class TestBankDeposit : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(D, QTime(14, 5, 9)))

    void initTestCase() { setUpScreens(); }

    void runningChain_data() { engines_data(); }
    void runningChain()
    {
        KV_OPEN_SHOP(shop);
        bank(shop, "B1", "Zeta", "Current");
        bank(shop, "B2", "Other", "Current");
        dayRow(shop, D, "20000");
        deposit(shop, "B2", "700", D.addDays(-1)); // another bank's chain is not touched

        auto first = saveDeposit(shop.db(), entry("B1", "5000"), 0, kv::clock::now());
        QVERIFY(std::holds_alternative<DepositRow>(first));
        QCOMPARE(chain(shop, "B1"), QList<QStringList>({{"5000", "5000", "1"}}));
        auto second = saveDeposit(shop.db(), entry("B1", "3000"), 0, kv::clock::now());
        QCOMPARE(chain(shop, "B1"),
                 QList<QStringList>({{"5000", "5000", "0"}, {"8000", "3000", "1"}}));
        QCOMPARE(runningDeposit(shop.db(), QStringLiteral("B1")), Money::whole(8000));
        QCOMPARE(chain(shop, "B2"), QList<QStringList>({{"700", "700", "1"}}));
        QCOMPARE(dayColumn(shop, "RestAmount"), Money::whole(12000));

        const QVariantList args = std::get<DepositRow>(second).headOfficeArguments(
            QStringLiteral("Cash"), QStringLiteral("Zeta -North"));
        QStringList texts;
        for (const QVariant &v : args)
            texts << v.toString();
        QCOMPARE(texts, QStringList({"B1", "Cash", "None", "Zeta -North", "SL-1", "3000",
                                     "05/01/2024", "2:05:09 PM"}));
    }

    void capsByAccountType_data() { engines_data(); }
    void capsByAccountType()
    {
        KV_OPEN_SHOP(shop);
        bank(shop, "V1", "Vat Bank", "Vat Acc");
        bank(shop, "B1", "Zeta", "Current");
        dayRow(shop, D, "100", "450");
        // clang-format off
        const struct { DepositEntry e; QString refusal; const char *focus; } cases[] = {
            {entry("V1", "451", "Vat Acc"), QStringLiteral("Deposit amount may not be greater than : 450"), "txtdipamount"},
            {entry("B1", "101"),            QStringLiteral("Deposit amount may not be greater than : 100"), "txtdipamount"},
            {entry("B1", "..5"),            QStringLiteral("Please insert valid deposit amount."),          "txtdipamount"},
            {entry("B1", "0."),             QStringLiteral("Please insert valid deposit amount."),          "txtdipamount"},
            {entry("", "5"),                QStringLiteral("Please insert your deposit bank id number."),   "txtbankid"},
            {entry("GONE", "5"),            QStringLiteral("Please insert your deposit bank id number."),   "txtbankid"},
        };
        // clang-format on
        for (const auto &c : cases) {
            const auto r = saveDeposit(shop.db(), c.e, 1, kv::clock::now());
            QVERIFY(std::holds_alternative<kv::ui::Notice>(r));
            QCOMPARE(std::get<kv::ui::Notice>(r).text, c.refusal);
            QCOMPARE(std::get<kv::ui::Notice>(r).focus, QLatin1String(c.focus));
        }
        DepositEntry noSlip = entry("B1", "5");
        noSlip.slip = QStringLiteral("  ");
        QCOMPARE(checkDeposit(noSlip),
                 kv::ui::Notice({QStringLiteral("Please insert your deposit slip number."),
                                 QStringLiteral("Slip Number"), kv::ui::Icon::Information,
                                 QStringLiteral("txtslipnumber")}));
        QCOMPARE(shop.count(QStringLiteral("BankAccount")), 0);

        // The type is the bank's own, whatever the entry carried.
        QVERIFY(std::holds_alternative<DepositRow>(
            saveDeposit(shop.db(), entry("V1", "450", "Current"), 1, kv::clock::now())));
        QCOMPARE(dayColumn(shop, "VatAmount"), Money());
        QCOMPARE(dayColumn(shop, "RestAmount"), Money::whole(100));
    }

    void failedDeductionKeepsTheChain_data() { engines_data(); }
    void failedDeductionKeepsTheChain()
    {
        KV_OPEN_SHOP(shop);
        bank(shop, "B1", "Zeta", "Current");
        dayRow(shop, D, "20000");
        deposit(shop, "B1", "5000", D.addDays(-1));
        kv::test::refuseWrites(shop.db(), QStringLiteral("AccountRecord"));
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError,
                                 saveDeposit(shop.db(), entry("B1", "3000"), 0, kv::clock::now()));
        QCOMPARE(chain(shop, "B1"), QList<QStringList>({{"5000", "5000", "1"}}));
    }

    // A save that meets another till's write (a busy file, a deadlock) is run again and
    // stored once; one that meets it every time is told, nothing is stored and the window
    // keeps what was typed.
    void saveMeetingAnotherTill_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<int>("busyTimes");
        QTest::addColumn<bool>("stored");
        kv::test::addEngineRows("once", [](QTestData &d) { d << 1 << true; });
        kv::test::addEngineRows("every time", [](QTestData &d) { d << -1 << false; });
    }
    void saveMeetingAnotherTill()
    {
        QFETCH(int, busyTimes);
        QFETCH(bool, stored);
        KV_OPEN_SHOP(shop);
        loadProfile(shop);
        bank(shop, "B1", "Zeta", "Current", "Shop", "ACC-9");
        dayRow(shop, D, "20000");
        kv::db::setRetryPause([](int) {});
        kv::ui::ScriptedAnswerer answers;
        Frame frame;
        showBankDeposit();
        auto *w = kv::ui::openedOne<frmbank_deposit>();
        QVERIFY(w);
        QTest::keyClick(w->txtbankid, Qt::Key_Return);
        QMdiSubWindow *list = frame.child(QStringLiteral("frmsupplier_list"));
        QVERIFY(list);
        QTest::keyClick(static_cast<frmsupplier_list *>(list->widget())->fgd_list, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::keyClicks(w->txtslipnumber, QStringLiteral("SL-7"));
        QTest::keyClicks(w->txtdipamount, QStringLiteral("3000"));
        answers.clear();

        kv::test::InjectedTransient busy(shop.db(), QStringLiteral("BankAccount"), busyTimes);
        QTest::mouseClick(w->btnsvebnk, Qt::LeftButton);
        kv::db::setRetryPause(nullptr);

        QCOMPARE(busy.met(), stored ? 1 : kv::db::kTransientAttempts);
        QCOMPARE(chain(shop, "B1"),
                 stored ? QList<QStringList>({{"3000", "3000", "1"}}) : QList<QStringList>());
        QCOMPARE(dayColumn(shop, "RestAmount"), Money::whole(stored ? 17000 : 20000));
        QVERIFY(kv::ui::openedOne<frmbank_deposit>());
        if (stored) {
            QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
            return;
        }
        QCOMPARE(answers.messages.size(), size_t(1));
        QVERIFY2(answers.lastText().contains(QStringLiteral("could not be done")),
                 qPrintable(answers.lastText()));
        QCOMPARE(w->txtslipnumber->text(), QStringLiteral("SL-7"));
    }

    // The deposit's bank box is filled from the bank list only: typing is dropped, Enter opens
    // the list while no bank is chosen, the list's choice comes back whole, Delete empties it.
    void depositBankBox()
    {
        kv::test::ShopSession shop(kv::test::EngineUnderTest::Sqlite);
        QVERIFY(shop.ok());
        loadProfile(shop);
        bank(shop, "B1", "Zeta", "Current", "Shop", "ACC-9");
        deposit(shop, "B1", "700", D.addDays(-1));
        kv::ui::ScriptedAnswerer answers;
        Frame frame;
        showBankDeposit();
        auto *w = kv::ui::openedOne<frmbank_deposit>();
        QVERIFY(w);
        QTest::keyClicks(w->txtbankid, QStringLiteral("B1"));
        QCOMPARE(w->txtbankid->text(), QString());

        QTest::keyClick(w->txtbankid, Qt::Key_Return);
        QMdiSubWindow *list = frame.child(QStringLiteral("frmsupplier_list"));
        QVERIFY(list);
        QVERIFY(!frame.child(QStringLiteral("frmbank_deposit"))->isVisible());
        QTest::keyClick(static_cast<frmsupplier_list *>(list->widget())->fgd_list, Qt::Key_Return);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frame.child(QStringLiteral("frmsupplier_list")));
        QVERIFY(frame.child(QStringLiteral("frmbank_deposit"))->isVisible());
        QCOMPARE(w->lblbankname->text(), QStringLiteral("Zeta"));
        QCOMPARE(w->lblaccuntnumber->text(), QStringLiteral("ACC-9"));
        QCOMPARE(w->lbltotaldepamount->text(), QStringLiteral("700"));
        QCOMPARE(w->focusWidget(), w->txtslipnumber);

        QTest::keyClick(w->txtbankid, Qt::Key_Return); // a bank is chosen: nothing opens
        QVERIFY(!frame.child(QStringLiteral("frmsupplier_list")));
        QTest::keyClick(w->txtbankid, Qt::Key_Delete);
        for (const QString &text : {w->txtbankid->text(), w->lblbankname->text(),
                                    w->lblacc_title->text(), w->lblaccuntnumber->text()})
            QCOMPARE(text, QString());
    }
};

int main(int argc, char *argv[])
{
    kv::ui::NetApplication app(argc, argv);
    TestBankDeposit test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_frmbank_deposit.moc"
