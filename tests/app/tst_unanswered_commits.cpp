// A server shop whose connection goes at the last moment of a clerk's action: the COMMIT
// reaches the server and its answer is lost on the way back, or the connection goes just
// before it. Every writer finds out on a new connection what the server did and goes on from
// there: the sale's Finish, the exchange's Finish, the invoice's Save, money received, the
// customer return, the branch transfer and the day close each go on as stored and store once.
// At the till: a Finish cut before its COMMIT tells that nothing was stored and stores once
// when pressed again; a Finish whose server cannot be asked tells that it is not known
// whether the bill was stored, and its next press looks first. So does whatever else the clerk
// or the machine does next: closing the window, clearing it (Clear All, Revert), or the till
// stopped and started again, which looks the kept outcome up and tells what became of it.

#include "support/databases/fixture.h"
#include "support/databases/pgrelay.h"
#include "support/screens/keeppicture.h"
#include "support/screens/salescreen_fixture.h"
#include "support/shops/moneyreceipt.h"
#include "support/shops/shopsession.h"
#include "support/shops/soldbills.h"
#include "support/shops/tillsale.h"
#include "support/shops/wholesale_seed.h"

#include "cashbook/frmshopacc_rules.h"
#include "cashmemo/register.h"
#include "core/leftopenwork.h"
#include "core/screens.h"
#include "core/session.h"
#include "customers/frmCustomer_Return.h"
#include "customers/frmCustomer_Return_rules.h"
#include "customers/frmcustomer_list.h"
#include "customers/frmmoney_receive.h"
#include "customers/frmmoney_receive_rules.h"
#include "customers/register.h"
#include "exchange/exchangefinish.h"
#include "returns/frmbranch_change.h"
#include "returns/frmbranch_change_rules.h"
#include "returns/register.h"
#include "till/frmsaleproduct.h"
#include "till/register.h"
#include "till/salefinish.h"
#include "wholesale/frmcus_sales.h"
#include "wholesale/frmproduct_sales.h"
#include "wholesale/register.h"

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/report/printtarget.h"
#include "platform/ui/amountbox.h"
#include "platform/ui/net.h"
#include "platform/ui/openoutcome.h"
#include "platform/ui/screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using kv::Money;
using kv::test::PgRelay;
using kv::test::ShopSession;

Q_DECLARE_METATYPE(PgRelay::Cut)

namespace {

const QDate kDay(2024, 5, 30);
const QString kShopNo = QStringLiteral("00000107");
const QString kCustomer = QStringLiteral("1712345678");
const QString kStyle = QStringLiteral("ST0000000001");
const QString kOldPiece = QStringLiteral("OLD-01");

// The wholesale shop (VAT 15 %, its customer in area M1) with four pieces of the style at 1000
// in stock, the clock at 10:00 of the day.
void seed(ShopSession &shop)
{
    kv::test::wholesale::seedShop(shop, kCustomer, QDateTime(kDay, QTime(10, 0)));
    kv::test::wholesale::receive(shop.db(), kStyle, 4, kDay.addDays(-3));
}

int count(const QString &sql)
{
    return gShopConnection.scalar(sql).toInt();
}

// The first piece of the style on a cash bill, as the till's Finish stores it.
kv::till::StoredSale sellOnePiece()
{
    kv::till::TillSettings settings;
    settings.shopNo = kShopNo;
    settings.vatPercent = Money::whole(15);
    return kv::test::sellAtTill(gShopConnection, settings, kStyle, kDay, QStringLiteral("2000"));
}

// A piece sold on bill 1 the day before, taken back on the exchange screen, and the first
// piece of the style in stock on the new bill, paid even.
kv::exchange::ExchangeBill exchangeOfBillOne()
{
    kv::test::addSoldBill(gShopConnection, 1, kDay.addDays(-1),
                          {{.piece = {.barcodeNum = kOldPiece, .styleNo = kStyle}}});
    kv::test::takeBackPiece(gShopConnection, 1, kOldPiece);
    kv::exchange::ExchangeBill b;
    b.started = true;
    b.oldBill = QStringLiteral("0000001");
    b.newBill = QStringLiteral("TBA");
    b.lines = {{QStringLiteral("01"), QStringLiteral("Shirt"), {}, QStringLiteral("M"),
                QStringLiteral("1000"), QStringLiteral("0"), QStringLiteral("1000.00"),
                QStringLiteral("C000001") + kStyle + QStringLiteral("-01"), {}}};
    b.totalAmount = b.grossAmount = b.changeAmount = Money::whole(1000);
    b.payable = true;
    b.paymentType = kv::core::PaymentKind::Cash;
    b.paymentName = QStringLiteral("BDT");
    b.received = b.change = QStringLiteral("0");
    b.changeDate = kDay;
    b.refundLimit = Money::whole(100000);
    return b;
}

kv::exchange::FinishContext exchangeContext()
{
    kv::exchange::FinishContext c;
    c.shopNo = kShopNo;
    c.vatPercent = Money::whole(15);
    c.serverDatabase = true;
    c.user = QStringLiteral("clerk");
    c.computerName = QStringLiteral("TILL1");
    c.time = QTime(10, 5);
    return c;
}

kv::wholesale::InvoiceLine onePiece()
{
    return {QStringLiteral("P01"), kStyle, 1, 1, Money::whole(1000), Money(), true};
}

// One writer of a clerk's action: made ready (on the shop through the relay, nothing cut),
// it gives the store, which tells what it stored. The store goes through the action's open
// outcome (`once`) as its window's does; the day close needs none: closed again, the day keeps
// its one row and its one close, written over with the same figures.
using Store = std::function<QString(kv::db::StoreOnce &once)>;
struct Writer
{
    std::function<Store()> ready;
    QString stored; // counts what one store writes: 1
};

std::map<QString, Writer> writers()
{
    using namespace kv;
    const auto vat = [] { return test::wholesale::money("0.15"); };
    std::map<QString, Writer> w;
    w["sale's Finish"] = {[] {
                              return [](db::StoreOnce &once) {
                                  return once.run(gShopConnection, sellOnePiece).billLabel;
                              };
                          },
                          QStringLiteral("SELECT COUNT(*) FROM SaleAccount")};
    w["exchange's Finish"] = {[] {
                                  const exchange::ExchangeBill bill = exchangeOfBillOne();
                                  return [bill](db::StoreOnce &once) {
                                      return once
                                          .run(gShopConnection,
                                               [&] {
                                                   return exchange::storeExchange(
                                                       gShopConnection, bill, exchangeContext());
                                               })
                                          .billLabel;
                                  };
                              },
                              QStringLiteral("SELECT COUNT(*) FROM ChangeProduct")};
    w["invoice's Save"] = {[] {
                               return [](db::StoreOnce &once) {
                                   return test::wholesale::sell(kCustomer, {onePiece()}, kDay,
                                                                wholesale::kCash, &once);
                               };
                           },
                           QStringLiteral("SELECT COUNT(*) FROM CustomerAccount")};
    w["money received"] = {[vat] {
                               // An invoice sold for cash with nothing paid yet.
                               wholesale::InvoiceEntry owed = test::wholesale::invoiceEntry(
                                   kCustomer, {onePiece()}, kDay, wholesale::kCash, vat());
                               owed.paid = Money();
                               core::HeadOfficeLink link;
                               const auto saved
                                   = wholesale::InvoiceBook(gShopConnection,
                                                            wholesale::InvoiceShop::fromSession())
                                         .save(owed, link);
                               const QString invoice
                                   = std::get<wholesale::SavedInvoice>(saved).invoiceNo;
                               return [invoice](db::StoreOnce &once) {
                                   const QString refused
                                       = test::receiveMoney(gShopConnection, kCustomer, kShopNo,
                                                            invoice, "500", QStringLiteral("Cash"),
                                                            QString(), &once);
                                   return refused.isEmpty() ? invoice : QString();
                               };
                           },
                           QStringLiteral("SELECT COUNT(*) FROM money_received")};
    w["customer return"] = {[vat] {
                                test::wholesale::sell(kCustomer, {onePiece()}, kDay);
                                customers::scanReturn(gShopConnection, kCustomer, kStyle, vat());
                                return [vat](db::StoreOnce &once) {
                                    const customers::FinishedReturns f
                                        = once.run(gShopConnection, [&] {
                                              return customers::finishReturns(
                                                  gShopConnection,
                                                  {kShopNo, QStringLiteral("clerk"), kDay, vat(),
                                                   kDay});
                                          });
                                    return f.held.empty() ? QStringLiteral("taken back")
                                                          : QString();
                                };
                            },
                            QStringLiteral("SELECT COUNT(*) FROM CustomerReturn")};
    w["branch transfer"] = {[] {
                                returns::scanPiece(gShopConnection, kStyle);
                                return [](db::StoreOnce &once) {
                                    const auto r = once.run(gShopConnection, [] {
                                        return returns::finishTransfer(
                                            gShopConnection,
                                            {kShopNo, QStringLiteral("S011"), kDay, kDay});
                                    });
                                    const auto *t = std::get_if<returns::StoredTransfer>(&r);
                                    return t ? t->reference : QString();
                                };
                            },
                            QStringLiteral("SELECT COUNT(*) FROM BranchChange")};
    w["day close"] = {[] {
                          sellOnePiece();
                          const QDate opening(2024, 1, 1);
                          const cashbook::DaySummaryTexts shown
                              = cashbook::showDay(gShopConnection, kDay, opening).figures;
                          return [shown, opening](db::StoreOnce &) {
                              const auto closed = cashbook::closeDay(
                                  gShopConnection, kDay, shown, opening, QStringLiteral("15"),
                                  QDateTime(kDay, QTime(20, 0)));
                              return closed ? closed->rest.toPlainString() : QString();
                          };
                      },
                      QStringLiteral("SELECT COUNT(*) FROM DayClose")};
    return w;
}

// One writer's window with its work on the screen, ready for its action's press: what the
// clerk then tries to change (by keys and clicks, as at the counter), and what the screen shows
// of that work, which must not change while it is not known whether the work was stored. A
// window whose work a button drops off the screen (Clear All, Revert) names it, and how the
// clerk enters the same work again once it was cleared.
struct WindowRoad
{
    QPointer<QWidget> window;
    QPointer<QAbstractButton> action;
    std::function<void()> edit;
    std::function<QString()> shown;
    QPointer<QAbstractButton> clear;
    std::function<void()> fill;
};

void typeInto(QWidget *box, const QString &typed)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Return);
}

// The till's screens for the sale screen's road, on a server shop.
void readySaleScreen()
{
    gServerName = QStringLiteral("127.0.0.1");
    gAppConfig = gShopConnection.query(QStringLiteral("SELECT * FROM AppConfigure"));
    gShopNameParts = {QStringLiteral("Pintrov"), QStringLiteral("Main")}; // its memo
    kv::till::registerScreens();
    kv::cashmemo::registerDesigns();
}

std::map<QString, std::function<WindowRoad()>> windowRoads()
{
    using namespace kv;
    std::map<QString, std::function<WindowRoad()>> r;
    r["Sale Goods"] = [] {
        readySaleScreen();
        frmsaleproduct *w = frmsaleproduct::open();
        const auto fill = [w] {
            typeInto(w->txtbarcode, kStyle);
            QTest::keyClick(w->txtbarcode, Qt::Key_Return);
            w->txtgsreceiveamount->setText(QStringLiteral("2000"));
        };
        fill();
        return WindowRoad {w,
                           w->sbuttonfinish,
                           [w] {
                               typeInto(w->txtbarcode, kStyle);
                               typeInto(w->txtgsreceiveamount, QStringLiteral("4000"));
                           },
                           [w] {
                               return w->lblgrossamount->text() + QLatin1Char('|')
                                   + w->txtgsreceiveamount->text();
                           },
                           w->btnsclearall,
                           fill};
    };
    r["Money Receive"] = [] {
        // An invoice sold for cash with nothing paid yet, 500 of it received.
        wholesale::InvoiceEntry owed = test::wholesale::invoiceEntry(
            kCustomer, {onePiece()}, kDay, wholesale::kCash, test::wholesale::money("0.15"));
        owed.paid = Money();
        core::HeadOfficeLink link;
        const QString invoice = std::get<wholesale::SavedInvoice>(
                                    wholesale::InvoiceBook(gShopConnection,
                                                           wholesale::InvoiceShop::fromSession())
                                        .save(owed, link))
                                    .invoiceNo;
        showMoneyReceive();
        frmmoney_receive *w = ui::openedOne<frmmoney_receive>();
        const auto fill = [w, invoice] {
            // Receive: the customer from the list.
            QTest::mouseClick(w->btnadd, Qt::LeftButton);
            if (auto *list = ui::openedOne<frmcustomer_list>())
                ui::closeWhole(list);
            w->accountPicked(
                wholesale::AccountPick {kCustomer, QStringLiteral("Rahim Traders"), {}});
            w->cmbtype->clear();
            w->cmbtype->addItems(customers::paymentTypes());
            w->cmbtype->setCurrentIndex(0);
            w->cmbtype_Click(0);
            w->txtreference_no->setText(invoice);
            w->txtreference_no_LostFocus();
            w->txtpaidamount->setText(QStringLiteral("500"));
        };
        fill();
        return WindowRoad {w,
                           w->btnsave,
                           [w] {
                               typeInto(w->txtpaidamount, QStringLiteral("9"));
                               QTest::mouseClick(w->btnadd, Qt::LeftButton);
                           },
                           [w] {
                               return w->txtpaidamount->text() + QLatin1Char('|')
                                   + w->txtreference_no->text();
                           },
                           w->btnrevert,
                           fill};
    };
    r["Customer Return"] = [] {
        // Two pieces sold to the customer; one scanned back.
        wholesale::InvoiceLine two = onePiece();
        two.orderQuantity = two.invoiceQuantity = 2;
        test::wholesale::sell(kCustomer, {two}, kDay);
        core::openScreen(QStringLiteral("frmCustomer_Return"));
        frmCustomer_Return *w = ui::openedOne<frmCustomer_Return>();
        w->customerPicked({kCustomer, QStringLiteral("Rahim Traders"), QString(),
                           QStringLiteral("M1"), QStringLiteral("Lake Area")});
        w->txtbarcode->setText(kStyle);
        w->Command1_Click();
        return WindowRoad {w,
                           w->btncrcancel,
                           [w] { typeInto(w->txtbarcode, kStyle); },
                           [w] { return w->lblquantity->text(); },
                           {},
                           {}};
    };
    r["Baranch Change"] = [] {
        gShopConnection.exec(QStringLiteral("INSERT INTO Shop (Slicensesno, Sname, Saddress, "
                                            "Status) VALUES ('S011', 'North', '1 Road', '1')"));
        frmbranch_change *w = frmbranch_change::openModal();
        w->cmb_shop_name->setCurrentText(QStringLiteral("North"));
        w->cmb_shop_name_Click();
        w->txtbarcode->setText(kStyle);
        w->Command1_Click();
        return WindowRoad {w,
                           w->Command2,
                           [w] {
                               typeInto(w->txtbarcode, kStyle);
                               QTest::mouseClick(w->Command3, Qt::LeftButton); // Reset
                           },
                           [w] { return w->lblquantity->text(); },
                           {},
                           {}};
    };
    r["Whole Sale"] = [] {
        core::openScreen(QStringLiteral("frmproduct_sales"));
        frmproduct_sales *w = ui::openedOne<frmproduct_sales>();
        const auto fill = [w] {
            QTest::keyClick(w->txtcus_code, Qt::Key_Return);
            if (auto *list = ui::openedOne<frmcus_sales>())
                QTest::keyClick(list->fgd_list, Qt::Key_Return);
            gSelectedStyleNo = kStyle;
            w->goodsPicked({QStringLiteral("P01"),
                            QString(),
                            QStringLiteral("4"),
                            kStyle,
                            Money::whole(1000)});
            w->txtorder_qnty->setText(QStringLiteral("1"));
            w->txtinvoice_qnty->setText(QStringLiteral("1"));
            w->cmdadd_pro->click();
            w->pamenttype->setCurrentText(QStringLiteral("Cash"));
            w->pamenttype_Click();
        };
        fill();
        return WindowRoad {w,
                           w->cmdsave_next_cus,
                           [w] {
                               typeInto(w->txtpaidamount, QStringLiteral("7"));
                               QTest::mouseClick(w->cmdadd_pro, Qt::LeftButton);
                           },
                           [w] {
                               return QString::number(w->frggrd->rowCount()) + QLatin1Char('|')
                                   + w->txtpaidamount->text();
                           },
                           w->cmdrevert,
                           fill};
    };
    return r;
}

// The session's shop connection through a relay in front of the shop's server.
struct ThroughRelay
{
    explicit ThroughRelay(ShopSession &shop)
        : relay(shop.spec().host, shop.spec().port)
    {
        if (relay.ok() && !gShopConnection.open(relay.through(shop.spec())))
            relay.setRefusing(true);
    }
    bool ok() const { return relay.ok() && gShopConnection.isOpen(); }
    PgRelay relay;
};

// What one press of a window's action stores, counted.
int storedBy(const QString &window)
{
    static const std::map<QString, QString> stored {
        {QStringLiteral("Sale Goods"), QStringLiteral("SELECT COUNT(*) FROM SaleAccount")},
        {QStringLiteral("Money Receive"), QStringLiteral("SELECT COUNT(*) FROM money_received")},
        {QStringLiteral("Customer Return"), QStringLiteral("SELECT COUNT(*) FROM CustomerReturn")},
        {QStringLiteral("Baranch Change"), QStringLiteral("SELECT COUNT(*) FROM BranchChange")},
        {QStringLiteral("Whole Sale"), QStringLiteral("SELECT COUNT(*) FROM CustomerAccount")}};
    return count(stored.at(window));
}

// Every writer's window may open.
void registerWriterWindows()
{
    kv::core::clearScreenRegistry();
    kv::customers::registerScreens();
    kv::wholesale::registerScreens();
    kv::returns::registerScreens();
}

// A writer's window opened on the server's shop, its connection through a relay that can cut
// the answer to a COMMIT; the clerk's messages and the prints caught, and what the window's
// action had stored before.
struct HeldWindowStage
{
    explicit HeldWindowStage(const QString &window)
        : shop(kv::test::EngineUnderTest::Postgres)
    {
        if (!shop.ok())
            return;
        seed(shop);
        registerWriterWindows();
        through.emplace(shop);
        if (!through->ok())
            return;
        road = windowRoads().at(window)();
        before = storedBy(window);
    }
    bool ok() const { return through && through->ok() && road.window && road.action; }
    QString error() const
    {
        if (!shop.ok())
            return shop.error();
        return through ? through->relay.error() + gShopConnection.errorText() : QString();
    }

    ShopSession shop;
    std::optional<ThroughRelay> through;
    kv::ui::ScriptedAnswerer answers;
    kv::report::CapturedPrints prints;
    WindowRoad road;
    int before = 0; // stored by the window's action
};

// Whether a click at the middle of `button` lands on it in its window (nothing drawn over it).
bool takesAClick(QWidget *window, QAbstractButton *button)
{
    const QPoint middle = button->mapTo(window, button->rect().center());
    const QWidget *hit = window->childAt(middle);
    return button->isVisible() && hit && (hit == button || button->isAncestorOf(hit));
}

// Whether the clerk was told a look found the work stored.
bool toldFoundStored(const kv::ui::ScriptedAnswerer &answers)
{
    return std::any_of(answers.messages.begin(), answers.messages.end(), [](const auto &m) {
        return m.text.contains(QLatin1String("was stored by the earlier"));
    });
}

} // namespace

class TestUnansweredCommits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { kv::ui::installScreenKit(); }
    void init()
    {
        kv::core::resetSession();
        kv::clock::setFixed(QDateTime(kDay, QTime(10, 0)));
    }
    void cleanup()
    {
        kv::core::resetSession();
        kv::clock::reset();
    }

    void eachWriterStoresOnce_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<bool>("serverAway"); // when the writer looks
        for (const auto &[name, writer] : writers()) {
            QTest::newRow(qPrintable(name)) << name << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", server away"))) << name << true;
        }
    }
    // The answer to the writer's COMMIT is lost: the writer finds its work stored and goes on
    // as a stored one does (it gives back what it stored). When the server cannot be asked, it
    // tells that it is not known; the next press, the server back, finds the work stored and
    // goes on with it. Stored once either way.
    void eachWriterStoresOnce()
    {
        QFETCH(QString, writer);
        QFETCH(bool, serverAway);
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop);
        ThroughRelay through(shop);
        QVERIFY2(through.ok(), qPrintable(through.relay.error() + gShopConnection.errorText()));
        const Writer w = writers().at(writer);
        const Store store = w.ready();
        QCOMPARE(count(w.stored), 0);

        kv::db::StoreOnce once;
        // While the program asks the server what became of the COMMIT, the window is told it
        // waits for that (and for how long at most), as it is for a held row.
        int lookupsTold = 0;
        const auto before = kv::db::setBusyWaitObserver([&](const kv::db::BusyWait &wait) {
            if (wait.lookup && !wait.over && wait.limitMs > 0)
                ++lookupsTold;
        });
        const auto restore = qScopeGuard([&] { kv::db::setBusyWaitObserver(before); });
        through.relay.cutNextCommit(PgRelay::Cut::AfterCommit, serverAway);
        QString told;
        try {
            told = store(once);
            QVERIFY2(!serverAway, "told as stored without asking the server");
        } catch (const kv::db::OutcomeUnknown &e) {
            QVERIFY2(serverAway, qPrintable(e.text()));
            through.relay.setRefusing(false);
            told = store(once);
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("told as a failure: ") + kv::ui::plainReason(e)));
        }
        QCOMPARE(through.relay.commitsCut(), 1);
        QVERIFY(lookupsTold >= 1);
        QVERIFY2(!told.isEmpty(), "stored nothing it could tell");
        QCOMPARE(count(w.stored), 1);
    }

    void finishAtTheTill_data()
    {
        QTest::addColumn<PgRelay::Cut>("cut");
        QTest::addColumn<bool>("serverAway"); // while Finish looks
        QTest::addColumn<QString>("told"); // in Finish's message, empty for none
        QTest::addColumn<QString>("notTold");
        QTest::addColumn<bool>("byClosing"); // the clerk closes the screen instead of Finish again
        const QString nothing = QStringLiteral("Nothing of this bill was stored.");
        const QString unknown = QStringLiteral("It is not known whether this bill was stored.");
        // clang-format off
        QTest::newRow("answer lost") << PgRelay::Cut::AfterCommit << false << QString() << QString() << false;
        QTest::newRow("cut before the COMMIT") << PgRelay::Cut::BeforeCommit << false << nothing << unknown << false;
        QTest::newRow("answer lost, server away") << PgRelay::Cut::AfterCommit << true << unknown << nothing << false;
        QTest::newRow("cut before, server away") << PgRelay::Cut::BeforeCommit << true << unknown << nothing << false;
        QTest::newRow("answer lost, server away, closed") << PgRelay::Cut::AfterCommit << true << unknown << nothing << true;
        QTest::newRow("cut before, server away, closed") << PgRelay::Cut::BeforeCommit << true << unknown << nothing << true;
        // clang-format on
    }
    // The sale screen's Finish cut at the last moment, as the clerk sees it: a bill the server
    // stored goes on at once (its memo, the screen ready for the next bill); one it never got
    // is told as not stored, stays on the screen and is stored by the next Finish; one the
    // server cannot be asked about is told as not known, and the next Finish, the server back,
    // looks first: it goes on with the stored bill, or stores it. Closing the screen meanwhile
    // looks first as Finish does and asks nothing; the screen stays while it is not known.
    // One bill, one memo, one piece sold, whatever the road.
    void finishAtTheTill()
    {
        QFETCH(PgRelay::Cut, cut);
        QFETCH(bool, serverAway);
        QFETCH(QString, told);
        QFETCH(QString, notTold);
        QFETCH(bool, byClosing);
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop);
        kv::core::clearScreenRegistry();
        readySaleScreen();
        ThroughRelay through(shop);
        QVERIFY(through.ok());

        kv::ui::ScriptedAnswerer answers;
        kv::report::CapturedPrints prints;
        const QPointer<frmsaleproduct> s = kv::test::openSaleScreenWith(kStyle);
        QVERIFY(s);
        s->txtgsreceiveamount->setText(QStringLiteral("2000"));
        QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("Fi&nish"));
        answers.clear();

        QString shownNumber; // while it was not known
        through.relay.cutNextCommit(cut, serverAway);
        QTest::mouseClick(s->sbuttonfinish, Qt::LeftButton);
        const QString said = answers.messages.empty() ? QString() : answers.lastText();
        if (told.isEmpty()) {
            QVERIFY2(!said.contains(QLatin1String("stored")), qPrintable(said));
        } else {
            QVERIFY2(said.contains(told), qPrintable(said));
            QVERIFY2(!said.contains(notTold), qPrintable(said));
            QCOMPARE(s->sbuttonfinish->text(), QStringLiteral("Fi&nish")); // the bill stays
            const auto press = [&] {
                if (byClosing) {
                    answers.queue(kv::ui::Answer::No); // were the clerk asked to sell: no
                    s->close();
                } else {
                    QTest::mouseClick(s->sbuttonfinish, Qt::LeftButton);
                }
            };
            if (serverAway) {
                // While it is not known, the bill's number is shown and a line says why the
                // screen takes no edit.
                QVERIFY2(kv::ui::heldLine(s).contains(QLatin1String("this bill was stored")),
                         qPrintable(kv::ui::heldLine(s)));
                shownNumber = s->salebillno->text();
                QVERIFY2(shownNumber != QLatin1String("TBA") && !shownNumber.isEmpty(),
                         qPrintable(shownNumber));
                if (cut == PgRelay::Cut::AfterCommit && !byClosing)
                    kv::test::keepPicture(QStringLiteral("frmsaleproduct-notknown"),
                                          s->grab().toImage());
                // Still away: looked at first, not known yet, nothing stored again.
                answers.clear();
                press();
                QVERIFY2(answers.lastText().contains(told), qPrintable(answers.lastText()));
                QVERIFY(s->isVisible()); // the screen stays
                through.relay.setRefusing(false);
                // The server back, the clerk scans another piece and types another amount
                // before Finish: the bill on the screen is what may have been stored, and
                // takes neither.
                const QString gross = s->lblgrossamount->text();
                typeInto(s->txtbarcode, kStyle);
                typeInto(s->txtgsreceiveamount, QStringLiteral("4000"));
                QCOMPARE(s->lblgrossamount->text(), gross);
                QCOMPARE(s->txtgsreceiveamount->text(), QStringLiteral("2000"));
                QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GoodsScan")), 1);
            }
            answers.clear();
            press();
            // The press that finds the bill stored says so; one that stores it now does not.
            QCOMPARE(toldFoundStored(answers), serverAway && cut == PgRelay::Cut::AfterCommit);
        }
        QCOMPARE(through.relay.commitsCut(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (byClosing) {
            // Closed as the clerk asked, once the bill is known stored.
            QVERIFY(!s || !s->isVisible());
        } else {
            QCOMPARE(s->sbuttonfinish->text(),
                     QStringLiteral("&Cancel")); // ready for the next bill
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SaleAccount")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM SaleDetail")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE Status = '0'")), 1);
        QCOMPARE(prints.jobs.size(), size_t(1)); // the memo
        if (!shownNumber.isEmpty() && cut == PgRelay::Cut::AfterCommit)
            QCOMPARE(shownNumber.right(7).toLongLong(),
                     gShopConnection.scalar(QStringLiteral("SELECT SBillNo FROM SaleAccount"))
                         .toLongLong());

        if (s)
            s->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void eachWindowWhileOpen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("byClosing"); // the clerk closes the window, not presses again
        for (const auto &[name, road] : windowRoads()) {
            QTest::newRow(qPrintable(name)) << name << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", closed"))) << name << true;
        }
    }
    // A writer's window whose action met a lost answer while the server cannot be asked: the
    // work on the screen takes no edit (keys and clicks change nothing, a line says why); the
    // window closed meanwhile looks first and stays while it is not known; the server back,
    // the press (or the close) finds the work stored and goes on with it. One work stored, and
    // that the one the screen showed.
    void eachWindowWhileOpen()
    {
        QFETCH(QString, window);
        QFETCH(bool, byClosing);
        KV_REQUIRE_PG();
        HeldWindowStage stage(window);
        QVERIFY2(stage.ok(), qPrintable(stage.error()));
        const WindowRoad &road = stage.road;
        kv::ui::ScriptedAnswerer &answers = stage.answers;
        ThroughRelay &through = *stage.through;
        const int before = stage.before;
        const QSize size = road.window->size();
        answers.clear();

        through.relay.cutNextCommit(PgRelay::Cut::AfterCommit, true);
        road.action->click();
        QVERIFY2(answers.lastText().contains(QLatin1String("It is not known whether this")),
                 qPrintable(answers.lastText()));
        const QString shown = road.shown();

        QVERIFY2(kv::ui::heldLine(road.window).contains(QLatin1String("It is not known")),
                 qPrintable(kv::ui::heldLine(road.window)));
        // The line takes room of its own: the buttons the clerk may press take their clicks.
        QVERIFY(takesAClick(road.window, road.action));
        if (road.clear)
            QVERIFY(takesAClick(road.window, road.clear));
        if (!byClosing)
            kv::test::keepPicture(QStringLiteral("held-") + window.toLower().replace(' ', '-'),
                                  road.window->grab().toImage());

        // Closed while it is still not known: looked at first, told, the window stays.
        answers.clear();
        road.window->close();
        QVERIFY(road.window && road.window->isVisible());
        QVERIFY2(answers.lastText().contains(QLatin1String("It is not known whether this")),
                 qPrintable(answers.lastText()));

        // The server back, the clerk changes the work before pressing again: not taken.
        through.relay.setRefusing(false);
        const int pending = count(QStringLiteral("SELECT COUNT(*) FROM CusReturnScan"))
            + count(QStringLiteral("SELECT COUNT(*) FROM BranchScanData"));
        road.edit();
        QCOMPARE(road.shown(), shown);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CusReturnScan"))
                     + count(QStringLiteral("SELECT COUNT(*) FROM BranchScanData")),
                 pending);
        answers.clear();
        if (byClosing)
            road.window->close();
        else
            road.action->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(through.relay.commitsCut(), 1);
        QCOMPARE(storedBy(window) - before, 1);
        // Told that the earlier press stored it, and that nothing was stored again.
        QVERIFY2(toldFoundStored(answers), qPrintable(answers.lastText()));
        if (byClosing) {
            QVERIFY(!road.window || !road.window->isVisible());
        } else if (road.window) {
            QVERIFY(kv::ui::heldLine(road.window).isEmpty());
            QCOMPARE(road.window->size(), size); // the line's room given back
        }
        if (road.window)
            road.window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void clearWhileOpen_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<PgRelay::Cut>("cut");
        QTest::addColumn<bool>("backToClear"); // the server is back when the clerk clears
        for (const QString window : {QStringLiteral("Sale Goods"),
                                     QStringLiteral("Money Receive"),
                                     QStringLiteral("Whole Sale")}) {
            QTest::newRow(qPrintable(window + QStringLiteral(", found stored")))
                << window << PgRelay::Cut::AfterCommit << true;
            QTest::newRow(qPrintable(window + QStringLiteral(", not stored")))
                << window << PgRelay::Cut::BeforeCommit << true;
            QTest::newRow(qPrintable(window + QStringLiteral(", still not known")))
                << window << PgRelay::Cut::AfterCommit << false;
        }
    }
    // A window whose action's outcome is open is cleared (Clear All, Revert): the clear looks
    // first. Found stored, the clerk is told so and the window goes on as after a stored work;
    // not stored, the work leaves the screen and, entered again, is stored once; still not
    // known, the work stays on the screen as the clerk was shown it, the words say so, and the
    // action pressed once the server is back finds it. One work stored whatever the road.
    void clearWhileOpen()
    {
        QFETCH(QString, window);
        QFETCH(PgRelay::Cut, cut);
        QFETCH(bool, backToClear);
        KV_REQUIRE_PG();
        HeldWindowStage stage(window);
        QVERIFY2(stage.ok(), qPrintable(stage.error()));
        const WindowRoad &road = stage.road;
        QVERIFY(road.clear);
        kv::ui::ScriptedAnswerer &answers = stage.answers;
        ThroughRelay &through = *stage.through;
        const int before = stage.before;
        answers.clear();

        through.relay.cutNextCommit(cut, true);
        road.action->click();
        QVERIFY2(answers.lastText().contains(QLatin1String("It is not known whether this")),
                 qPrintable(answers.lastText()));
        const QString shown = road.shown();
        // Kept on the till's own disk while it is open.
        QCOMPARE(kv::db::tillShelf().kept().size(), size_t(1));

        answers.clear();
        if (backToClear)
            through.relay.setRefusing(false);
        QTest::mouseClick(road.clear, Qt::LeftButton);
        if (!backToClear) {
            // Nothing cleared, and said so truly; the work is what the clerk was shown.
            QVERIFY2(answers.lastText().contains(QLatin1String("so it was not cleared")),
                     qPrintable(answers.lastText()));
            QVERIFY2(!answers.lastText().contains(QLatin1String("What you typed")),
                     qPrintable(answers.lastText()));
            QCOMPARE(road.shown(), shown);
            QVERIFY(!kv::ui::heldLine(road.window).isEmpty());
            through.relay.setRefusing(false);
            answers.clear();
            road.action->click();
            QVERIFY2(toldFoundStored(answers), qPrintable(answers.lastText()));
        } else if (cut == PgRelay::Cut::AfterCommit) {
            // Found stored: told so, with the work as it was shown, and gone on with.
            QVERIFY2(toldFoundStored(answers), qPrintable(answers.lastText()));
            QVERIFY(kv::ui::heldLine(road.window).isEmpty());
            QVERIFY(road.shown() != shown);
        } else {
            // Not stored: cleared without a word; the same work entered again is stored once.
            QVERIFY2(answers.messages.empty(), qPrintable(answers.lastText()));
            QVERIFY(kv::ui::heldLine(road.window).isEmpty());
            QVERIFY(road.shown() != shown);
            QCOMPARE(storedBy(window) - before, 0);
            road.fill();
            road.action->click();
            QVERIFY2(!toldFoundStored(answers), qPrintable(answers.lastText()));
        }
        QCOMPARE(through.relay.commitsCut(), 1);
        QCOMPARE(storedBy(window) - before, 1);
        QVERIFY(kv::db::tillShelf().kept().empty());
        road.window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void restartWhileOpen_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<PgRelay::Cut>("cut");
        for (const auto &[name, writer] : writers()) {
            if (name == QLatin1String("day close"))
                continue; // stores its day once however often it is closed
            QTest::newRow(qPrintable(name + QStringLiteral(", stored")))
                << name << PgRelay::Cut::AfterCommit;
            QTest::newRow(qPrintable(name + QStringLiteral(", not stored")))
                << name << PgRelay::Cut::BeforeCommit;
        }
    }
    // The program stops while it is not known whether a writer's work was stored: the open
    // outcome was kept on the till's disk, and the next start, the server back, looks it up and
    // tells the clerk what became of it, then forgets it. Work not stored, entered again, is
    // stored once.
    void restartWhileOpen()
    {
        QFETCH(QString, writer);
        QFETCH(PgRelay::Cut, cut);
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop);
        const Writer w = writers().at(writer);
        const kv::db::OpenWorkShelf shelf = kv::db::tillShelf();
        ThroughRelay through(shop);
        QVERIFY(through.ok());
        const Store store = w.ready();
        {
            kv::db::StoreOnce once;
            once.describe(QStringLiteral("work"), [] { return QStringLiteral("Work 1"); });
            once.keepOn(shelf);
            through.relay.cutNextCommit(cut, true);
            QVERIFY_THROWS_EXCEPTION(kv::db::OutcomeUnknown, store(once));
            QCOMPARE(shelf.kept().size(), size_t(1));
            // The program stops here: nothing of it is asked or told.
            gShopConnection.close();
        }
        // The next start, on a connection of its own, the server back.
        through.relay.setRefusing(false);
        QVERIFY(gShopConnection.open(through.relay.through(shop.spec())));
        const std::optional<kv::ui::Notice> told
            = kv::core::lookUpLeftOpenWork(gShopConnection, shelf);
        QVERIFY(told);
        const bool stored = cut == PgRelay::Cut::AfterCommit;
        QVERIFY2(told->text.contains(stored ? QStringLiteral("Work 1, was stored.")
                                            : QStringLiteral("Work 1, was not stored: enter it "
                                                             "again.")),
                 qPrintable(told->text));
        QVERIFY(shelf.kept().empty());
        QVERIFY(!kv::core::lookUpLeftOpenWork(gShopConnection, shelf)); // told once
        QCOMPARE(count(w.stored), stored ? 1 : 0);
        if (!stored) {
            kv::db::StoreOnce again;
            QVERIFY(!store(again).isEmpty());
            QCOMPARE(count(w.stored), 1);
        }
    }
};

int main(int argc, char *argv[])
{
    kv::ui::NetApplication app(argc, argv);
    TestUnansweredCommits test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unanswered_commits.moc"
