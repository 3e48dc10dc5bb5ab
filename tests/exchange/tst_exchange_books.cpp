// An exchange through to its books: the screen's rules, the discount dialogs' rules, Finish,
// the memo of the new bill and the cash book's figures of the day, on both engines. What the
// drawer took must be what the books say.

#include "support/databases/fixture.h"
#include "support/screens/reporttexts.h"
#include "support/shops/discount_fixture.h"
#include "support/shops/exchange_target.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/shops/shopsession.h"
#include "support/shops/soldbills.h"

#include "cashbook/frmshopacc_rules.h"
#include "cashmemo/cashmemo.h"
#include "core/session.h"
#include "exchange/exchangefinish.h"
#include "exchange/frmchangeproduct_rules.h"
#include "till/frmdiscount_card_rules.h"
#include "till/frmdiscount_reference_rules.h"

#include "platform/clock.h"

#include <QTest>

using namespace kv::exchange;
using kv::Money;
using kv::test::EngineUnderTest;
using Outcome = ExchangeState::AddResult::Outcome;

namespace {

const QDate kDay(2026, 12, 10);
const QDate kOpening(2026, 1, 1);

Money whole(std::int64_t n)
{
    return Money::whole(n);
}

QString oldLabel(int n)
{
    return QStringLiteral("S%1").arg(n, 7, 10, QLatin1Char('0'));
}

ExchangeSettings settings(int vat, int discountMode)
{
    ExchangeSettings s;
    s.initial = QStringLiteral("S");
    s.vatPercent = whole(vat);
    s.discountMode = discountMode;
    s.userStatus = 2; // the exchange is dated as chosen
    s.company = QStringLiteral("Vantu");
    return s;
}

FinishContext context(int vat)
{
    FinishContext c;
    c.shopNo = QStringLiteral("S01");
    c.initial = QStringLiteral("S");
    c.companyPart = QStringLiteral("Vantu");
    c.vatPercent = whole(vat);
    c.user = QStringLiteral("ANN");
    c.computerName = QStringLiteral("TILL1");
    c.time = QTime(11, 30);
    return c;
}

// The shop's profile (VAT registered when it charges VAT) and the chain code of the cards.
void setUpShop(kv::db::Database &db, int vat, int discountMode)
{
    gAppConfig
        = kv::test::ShopProfile {.licence = QStringLiteral("S01"),
                                 .name = QStringLiteral("Vantu-Main"),
                                 .initial = QStringLiteral("S"),
                                 .vatRegNo = vat == 0 ? QStringLiteral("0") : QStringLiteral("77"),
                                 .vatRate = vat,
                                 .commissionRate = 0,
                                 .discountType = discountMode}
              .insert(db);
    gShopNameParts = QStringList {QStringLiteral("Vantu"), QStringLiteral("Main")};
    gVatRate = whole(vat) / 100;
    db.exec(QStringLiteral("DELETE FROM sysinfo"));
    db.exec(QStringLiteral("INSERT INTO sysinfo (hoName, hoInitial) VALUES (?, ?)"),
            {QStringLiteral("Head Office"), QStringLiteral("HK")});
}

// A piece in stock of its own style, with its stock row.
QString addNewPiece(kv::db::Database &db, const QString &barcode, int price, const char *pid)
{
    const QString style = QStringLiteral("NS") + barcode.rightJustified(10, QLatin1Char('0'));
    kv::test::addPiece(db,
                       {.billNo = QStringLiteral("C000002"),
                        .barcodeNum = barcode,
                        .styleNo = style,
                        .unitPrice = QString::number(price),
                        .pid = QLatin1String(pid)});
    kv::test::addStock(db, style, QString::number(price), 1, QLatin1String(pid));
    return style;
}

// The old bill, paid in cash: its pieces at their prices and discounts, each of its own style
// with a stock row of 0 on hand. Returns what the drawer took: gross and VAT.
struct Taken
{
    Money net;
    Money vat;
};
Taken addOldBill(kv::db::Database &db,
                 int number,
                 const QDate &day,
                 const std::vector<std::tuple<QString, int, int>> &lines, // pid, price, discount
                 int vat)
{
    std::vector<kv::test::SoldLine> sold;
    Money gross;
    int n = 0;
    for (const auto &[pid, price, discount] : lines) {
        const QString style = QStringLiteral("OS%1%2")
                                  .arg(number, 4, 10, QLatin1Char('0'))
                                  .arg(++n, 6, 10, QLatin1Char('0'));
        kv::test::addStock(db, style, QString::number(price), 0, pid);
        sold.push_back({.piece = {.barcodeNum = QStringLiteral("%1%2").arg(number).arg(
                                      n, 3, 10, QLatin1Char('0')),
                                  .styleNo = style,
                                  .unitPrice = QString::number(price),
                                  .pid = pid},
                        .discount = discount});
        gross += whole(price - discount);
    }
    kv::test::addSoldBill(db, number, day, sold);
    return {gross, (whole(vat) / 100 * gross).roundUp()};
}

QString text(kv::db::Database &db, const QString &sql, const QVariantList &values = {})
{
    return Money::fromVariant(db.scalar(sql, values)).toPlainString();
}

// The memo of a bill as the exchange prints it.
QStringList memoTexts(const QString &billDigits)
{
    kv::cashmemo::CashMemo memo(*kv::cashmemo::findMemoDesign(QStringLiteral("rcashmemo_vantu")),
                                {billDigits, false, true});
    if (!memo.run())
        return {};
    return kv::test::renderedTexts(memo);
}

// The four texts of a memo line: name, quantity, whole price, amount.
QStringList memoLine(const QStringList &texts, const QString &name)
{
    const qsizetype at = texts.indexOf(name);
    return at < 0 ? QStringList() : texts.mid(at, 4);
}

} // namespace

class TestExchangeBooks : public QObject
{
    Q_OBJECT

private slots:
    KV_SHOP_TEST_SLOTS(QDateTime(kDay, QTime(11, 0)))

    // A Shirt 1000 and a Panjabi 2500 (sold with `kept` off) paid in cash; the Shirt comes
    // back, a Trouser 2000 is sold against it, and the card or the reference puts its percent
    // on the exchange screen. The percent goes on the Trouser only; the Panjabi keeps its
    // discount; the bill, its card or reference row, the head-office call, the memo and the
    // day's cash all carry the same discount, and the day's cash is what the drawer took.
    void discountOnTheNewGoods_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<bool>("card"); // else the reference, 25 % of the new goods
        QTest::addColumn<QString>("typed"); // the reference's discount as typed
        QTest::addColumn<int>("vat");
        QTest::addColumn<bool>("sameDay");
        QTest::addColumn<int>("kept");
        const auto rows
            = [](const char *name, bool card, const char *typed, int vat, bool sameDay, int kept) {
                  kv::test::addEngineRows(name, [=](QTestData &row) {
                      row << card << QString::fromLatin1(typed) << vat << sameDay << kept;
                  });
              };
        rows("card, VAT 0, same day", true, "", 0, true, 0);
        rows("card, VAT 15, earlier day", true, "", 15, false, 0);
        rows("card, VAT 0, earlier day, kept line with discount", true, "", 0, false, 125);
        rows("reference, VAT 0, earlier day", false, "25%", 0, false, 100);
        rows("reference as an amount, VAT 15, same day", false, "500", 15, true, 100);
        rows("reference, VAT 15, earlier day", false, "25%", 15, false, 0);
    }
    void discountOnTheNewGoods()
    {
        QFETCH(bool, card);
        QFETCH(QString, typed);
        QFETCH(int, vat);
        QFETCH(bool, sameDay);
        QFETCH(int, kept);
        KV_OPEN_SHOP(shop);
        auto &db = shop.db();
        const int mode = card ? 2 : 1;
        setUpShop(db, vat, mode);
        kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
        kv::test::addProduct(db, QStringLiteral("P02"), QStringLiteral("Panjabi"));
        kv::test::addProduct(db, QStringLiteral("P03"), QStringLiteral("Trouser"));
        const QDate oldDay = sameDay ? kDay : kDay.addDays(-1);
        const Taken old
            = addOldBill(db,
                         1,
                         oldDay,
                         {{QStringLiteral("P01"), 1000, 0}, {QStringLiteral("P02"), 2500, kept}},
                         vat);
        const QString trouser = addNewPiece(db, QStringLiteral("7001"), 2000, "P03");

        ExchangeState state(db, settings(vat, mode));
        state.open(QStringLiteral("0000001"), kDay);
        QVERIFY(state.shopReturn(1).done);
        QCOMPARE(state.pressAdd(trouser).outcome, Outcome::Appended);
        QVERIFY(state.payable());

        // The dialog's Receive or Discount button.
        kv::test::ExchangeTarget target(state);
        const kv::till::VatSettings vatSettings {vat != 0, whole(vat) / 100};
        std::int64_t percent = 25;
        if (card) {
            const kv::till::CardResult r
                = kv::till::receiveCard(kv::test::kTenPercentCard, QStringLiteral("HK"), kDay);
            QCOMPARE(r.outcome, kv::till::CardResult::Outcome::Apply);
            percent = 10;
            kv::till::applyDiscountPercent(target, r.percent, vatSettings);
            target.setDiscountReference(QString());
            target.setDiscountCard(r.number);
        } else {
            const kv::till::ReferenceEntries e {
                QStringLiteral("Guest"), QStringLiteral("017"), QStringLiteral("BOSS"), typed};
            const kv::till::ReferenceResult r
                = kv::till::checkReference(e, target.discountableTotal());
            QVERIFY(!r.refusal);
            kv::till::applyDiscountPercent(target, r.discount.percent, vatSettings);
            target.setDiscountCard(QString());
            target.setDiscountReference(kv::till::joinReference(e));
        }
        const std::int64_t newDiscount = 2000 * percent / 100;
        const Money discount = whole(kept + newDiscount);
        const Money gross = whole(4500) - discount;
        const Money balance = whole(2000 - newDiscount - 1000);
        const Money balanceVat = (whole(vat) / 100 * balance).roundUp();

        QCOMPARE(state.lines()[0].unitDiscount, QString::number(kept)); // the Panjabi keeps its own
        QCOMPARE(state.lines()[1].unitDiscount, QString::number(newDiscount));
        QVERIFY(state.payable());
        QCOMPARE(state.returnAmount(), balance);
        QCOMPARE(state.totalVat(), balanceVat);
        QCOMPARE(state.amountDue(), vat ? balance + balanceVat : balance);
        QVERIFY(state.setReceived(state.amountDue().toPlainString()));

        const ExchangeBill bill = state.bill();
        QCOMPARE(checkFinish(bill, context(vat)).outcome, FinishCheck::Outcome::Commit);
        const StoredExchange stored = storeExchange(db, bill, context(vat));

        // The stored bill and its lines.
        const QVariantList row = shop.row(QStringLiteral("SELECT TotalAmount, TotalDiscount, "
                                                         "GrossAmount FROM SaleAccount WHERE "
                                                         "SBillNo = ?"),
                                          {qlonglong(stored.billNumber)});
        QCOMPARE(row.size(), 3);
        QCOMPARE(Money::fromVariant(row[0]), whole(4500));
        QCOMPARE(Money::fromVariant(row[1]), discount);
        QCOMPARE(Money::fromVariant(row[2]), gross);
        QCOMPARE(text(db,
                      QStringLiteral("SELECT UnitDiscount FROM SaleDetail WHERE SBillno = ? "
                                     "AND Pid = 'P02'"),
                      {qlonglong(stored.billNumber)}),
                 QString::number(kept));
        QCOMPARE(text(db,
                      QStringLiteral("SELECT UnitDiscount FROM SaleDetail WHERE SBillno = ? "
                                     "AND Pid = 'P03'"),
                      {qlonglong(stored.billNumber)}),
                 QString::number(newDiscount));

        // The card or reference row and the head-office call carry the bill's discount.
        const QString table
            = card ? QStringLiteral("DiscountCard") : QStringLiteral("DiscountReference");
        const QVariantList discountRow
            = shop.row(QStringLiteral("SELECT PurchaseAmount, DiscountAmount FROM ") + table
                           + QStringLiteral(" WHERE SBillno = ?"),
                       {stored.billLabel});
        QCOMPARE(discountRow.size(), 2);
        QCOMPARE(Money::fromVariant(discountRow[0]), whole(4500));
        QCOMPARE(Money::fromVariant(discountRow[1]), discount);
        const QString procedure
            = card ? QStringLiteral("DisMember") : QStringLiteral("DisReference");
        const auto call
            = std::find_if(stored.mirror.begin(),
                           stored.mirror.end(),
                           [&](const HeadOfficeCall &c) { return c.procedure == procedure; });
        QVERIFY(call != stored.mirror.end());
        QCOMPARE(call->arguments[card ? 4 : 5].toDouble(), discount.toDouble());

        // The memo: the lines as stored, its net payable the bill's gross and VAT.
        gShopConnection.close();
        QVERIFY(gShopConnection.open(shop.spec()));
        const QStringList memo = memoTexts(stored.billDigits());
        QCOMPARE(memoLine(memo, QStringLiteral("Panjabi")),
                 (QStringList {"Panjabi", "1", "2500", QString::number(2500 - kept)}));
        QCOMPARE(memoLine(memo, QStringLiteral("Trouser")),
                 (QStringList {"Trouser", "1", "2000", QString::number(2000 - newDiscount)}));
        const Money memoVat = (whole(vat) / 100 * gross).roundUp();
        QVERIFY2(memo.contains((gross + memoVat).toPlainString()), qPrintable(memo.join('|')));

        // The day's cash is what the drawer took that day (less its VAT), and so is the rest.
        const Money drawer = (sameDay ? old.net : Money()) + balance;
        const kv::cashbook::ShowResult day = kv::cashbook::showDay(db, kDay, kOpening);
        QVERIFY(!day.refused);
        QCOMPARE(day.figures.cash, drawer.toPlainString());
        QCOMPARE(day.figures.refund, QStringLiteral("0"));
        QCOMPARE(day.figures.rest,
                 (Money::parse(day.figures.previous).value_or(Money()) + drawer).toPlainString());
        if (!sameDay) { // the old bill's day stays what it was
            const kv::cashbook::ShowResult before = kv::cashbook::showDay(db, oldDay, kOpening);
            QCOMPARE(before.figures.cash, old.net.toPlainString());
        }
    }

    // A bill of 21, 22 or 23 lines (the most the till sells) is exchanged piece for piece:
    // two pieces back, two new ones in their place, and the new bill holds as many lines.
    void fullBillsPieceForPiece_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<int>("lines");
        for (int n : {21, 22, 23})
            kv::test::addEngineRows(qPrintable(QStringLiteral("%1 lines").arg(n)),
                                    [=](QTestData &row) { row << n; });
    }
    void fullBillsPieceForPiece()
    {
        QFETCH(int, lines);
        KV_OPEN_SHOP(shop);
        auto &db = shop.db();
        setUpShop(db, 0, 0);
        kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
        std::vector<std::tuple<QString, int, int>> sold(size_t(lines),
                                                        {QStringLiteral("P01"), 100, 0});
        addOldBill(db, 1, kDay.addDays(-1), sold, 0);
        QStringList styles;
        for (int i = 1; i <= 3; ++i)
            styles << addNewPiece(db, QStringLiteral("800%1").arg(i), 100, "P01");

        ExchangeState state(db, settings(0, 0));
        state.open(QStringLiteral("0000001"), kDay);
        QCOMPARE(state.lineCount(), lines);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(state.shopReturn(1).done);
            QCOMPARE(state.pressAdd(styles[i]).outcome, Outcome::LookedUp);
            QCOMPARE(state.pressAdd(QString(), QString()).outcome, Outcome::Appended);
        }
        QCOMPARE(state.lineCount(), lines);
        // No line past the 23 a bill holds.
        if (lines == 23) {
            QCOMPARE(state.pressAdd(styles[2]).outcome, Outcome::LookedUp);
            const auto r = state.pressAdd(QString(), QString());
            QCOMPARE(r.outcome, Outcome::Kept);
            QCOMPARE(r.message->text,
                     QStringLiteral("You allrady taken the maxium number of goods."));
            state.resetGoodsEntry();
        }

        // Nothing to pay either way: settled in cash.
        state.choosePaymentType(kv::core::PaymentKind::Cash);
        state.setPaymentName(QStringLiteral("BDT"));
        const ExchangeBill bill = state.bill();
        QCOMPARE(checkFinish(bill, context(0)).outcome, FinishCheck::Outcome::Commit);
        const StoredExchange stored = storeExchange(db, bill, context(0));
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM SaleDetail WHERE SBillno = ?"),
                            {qlonglong(stored.billNumber)})
                     .toInt(),
                 lines);
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM SaleAccount WHERE SBillNo = 1"))
                     .toString(),
                 QStringLiteral("0"));
    }

    // Leaving the screen without storing: the pieces taken back are sold on the old bill
    // again, their stock counted out again, and the bill can be exchanged afresh.
    void leavingPutsThePiecesBack_data() { kv::test::engineRowsOnly(); }
    void leavingPutsThePiecesBack()
    {
        KV_OPEN_SHOP(shop);
        auto &db = shop.db();
        setUpShop(db, 0, 0);
        kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
        std::vector<std::tuple<QString, int, int>> sold(23, {QStringLiteral("P01"), 100, 0});
        addOldBill(db, 1, kDay.addDays(-1), sold, 0);
        const QString firstStyle = QStringLiteral("OS0001000001");
        const QString secondStyle = QStringLiteral("OS0001000002");
        const auto onHand = [&](const QString &style) {
            return shop
                .value(QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE "
                                      "StyleNo = ?"),
                       {style})
                .toInt();
        };

        ExchangeState state(db, settings(0, 0));
        state.open(QStringLiteral("0000001"), kDay);
        QVERIFY(state.shopReturn(1).done);
        QVERIFY(state.shopReturn(1).done);
        QCOMPARE(onHand(firstStyle), 1);
        QVERIFY(state.exchangePending());
        // Nothing new: Finish stores nothing.
        QCOMPARE(checkFinish(state.bill(), context(0)).outcome, FinishCheck::Outcome::Refused);

        state.abandon();
        QVERIFY(!state.exchangePending());
        QCOMPARE(onHand(firstStyle), 0);
        QCOMPARE(onHand(secondStyle), 0);
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(*) FROM SaleDetail WHERE SBillno = 1 "
                                           "AND ChangeStatus = ?"),
                            {true})
                     .toInt(),
                 0);
        QCOMPARE(
            shop.value(QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE Status <> '0'")).toInt(),
            0);
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM SaleAccount WHERE SBillNo = 1"))
                     .toString(),
                 QStringLiteral("1"));

        // A new screen finds the bill whole.
        ExchangeState again(db, settings(0, 0));
        again.open(QStringLiteral("0000001"), kDay);
        QCOMPARE(again.lineCount(), 23);
        QVERIFY(again.shopReturn(1).done);
    }

    // A refund exchange with VAT: one piece of 1000 back, 800 new, 230 paid out. The bill
    // stores that nothing was received and 230 paid back; the memo prints it; the cash book
    // counts the 230 once, 200 of refund and 30 of VAT given back.
    void refundMemo_data() { kv::test::engineRowsOnly(); }
    void refundMemo()
    {
        KV_OPEN_SHOP(shop);
        auto &db = shop.db();
        setUpShop(db, 15, 0);
        kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
        kv::test::addProduct(db, QStringLiteral("P02"), QStringLiteral("Saree"));
        kv::test::addProduct(db, QStringLiteral("P03"), QStringLiteral("Belt"));
        addOldBill(db,
                   1,
                   kDay.addDays(-1),
                   {{QStringLiteral("P01"), 1000, 0}, {QStringLiteral("P02"), 1250, 0}},
                   15);
        const QString belt = addNewPiece(db, QStringLiteral("9001"), 800, "P03");

        ExchangeState state(db, settings(15, 0));
        state.open(QStringLiteral("0000001"), kDay);
        QVERIFY(state.shopReturn(1).done);
        QCOMPARE(state.pressAdd(belt).outcome, Outcome::LookedUp);
        QCOMPARE(state.pressAdd(QString(), QString()).outcome, Outcome::Appended);
        QVERIFY(!state.payable());
        QCOMPARE(state.returnAmount(), whole(230));
        state.choosePaymentType(kv::core::PaymentKind::Cash);
        state.setPaymentName(QStringLiteral("BDT"));
        const ExchangeBill bill = state.bill();
        QCOMPARE(checkFinish(bill, context(15)).outcome, FinishCheck::Outcome::Commit);
        const StoredExchange stored = storeExchange(db, bill, context(15));

        const QVariantList row = shop.row(QStringLiteral("SELECT ReceiveAmount, ChangeAmount "
                                                         "FROM SaleAccount WHERE SBillNo = ?"),
                                          {qlonglong(stored.billNumber)});
        QCOMPARE(row.size(), 2);
        QCOMPARE(Money::fromVariant(row[0]), Money());
        QCOMPARE(Money::fromVariant(row[1]), whole(230));

        // The drawer paid 230 out: the day's refund is the goods' 1000 less 800, counted once,
        // and the VAT balance gives back the other 30.
        const kv::cashbook::ShowResult day = kv::cashbook::showDay(db, kDay, kOpening);
        QCOMPARE(day.figures.refund, QStringLiteral("200"));
        QCOMPARE(day.figures.cash, QStringLiteral("0"));
        QCOMPARE(Money::fromVariant(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord "
                                                              "WHERE RecordDate = ?"),
                                               {kDay})),
                 whole(-30));

        gShopConnection.close();
        QVERIFY(gShopConnection.open(shop.spec()));
        const QStringList memo = memoTexts(stored.billDigits());
        const qsizetype refund = memo.indexOf(QStringLiteral("Refund Amount"));
        QVERIFY2(refund >= 0, qPrintable(memo.join('|')));
        QVERIFY(!memo.contains(QStringLiteral("Change Amount")));
        QVERIFY(memo.contains(QStringLiteral("230")));
        QVERIFY(memo.contains(QStringLiteral("2358"))); // 2050 and its VAT
    }
};

QTEST_MAIN(TestExchangeBooks)
#include "tst_exchange_books.moc"
