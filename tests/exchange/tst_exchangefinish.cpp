// Finish of an exchange: the checks in their order, the commit on both engines (the rows of
// each kind of exchange, all-or-nothing at every writer, bill numbers, a piece sold
// meanwhile, two tills at once), the head-office mirror after the commit and the memo.

#include "support/databases/fixture.h"
#include "support/databases/othertill.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/shops/soldbills.h"
#include "support/standins/headoffice_standin.h"
#include "support/standins/headofficesent.h"

#include "cashmemo/register.h"
#include "core/headoffice.h"
#include "core/session.h"
#include "exchange/exchangefinish.h"
#include "exchange/frmchangeproduct_rules.h"
#include "till/salefinish.h"

#include "platform/clock.h"
#include "platform/report/printtarget.h"

#include <QTcpServer>
#include <QTest>

#include <atomic>
#include <barrier>
#include <functional>
#include <thread>

using namespace kv::exchange;
using kv::Money;
using kv::test::EngineUnderTest;
using Outcome = FinishCheck::Outcome;

namespace {

// The fixed business day of these tests. Old bills are dated two days earlier and the seeded
// day-book row one day earlier, so a row dated kDay can only come from the exchange or the sale
// under test. The month also matters: the credit test expects the name of month 5.
const QDate kDay(2024, 5, 30);
const QString kOldStyle = QStringLiteral("ST0000000001"); // 1000 a piece, sold on old bills
const QString kNewStyle = QStringLiteral("ST0000000002"); // 1200 a piece, in stock
const QString kTillStyle = QStringLiteral("ST0000000003"); // 250, sold by the till
const QString kKeptStyle = QStringLiteral("ST0000000004"); // 1000, its last piece sold

// Builds the settings a Finish runs with, by default without VAT and without commission, so a test
// turns on only what it checks. The company part ends in a space because the expected messages
// join it to the mark directly, giving "Velto (R)". serverDatabase keeps its default here; tests
// that want the server's bill numbering set it themselves.
FinishContext context(int vat = 0, int commission = 0)
{
    FinishContext c;
    c.shopNo = QStringLiteral("S01");
    c.initial = QStringLiteral("Z");
    c.companyPart = QStringLiteral("Velto ");
    c.mark = QStringLiteral("(R)");
    c.vatPercent = Money::whole(vat);
    c.commissionPercent = Money::whole(commission);
    c.user = QStringLiteral("ANN");
    c.computerName = QStringLiteral("TILL1");
    c.time = QTime(11, 30, 0);
    return c;
}

// Pads to five digits, so code(7) is "00007". The old pieces carry such purely numeric codes while
// the new ones start with N, which keeps the two groups apart in every query.
QString code(int n)
{
    return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0'));
}

// Writes a bill number the way the screen shows it: 12 becomes "Z0000012". SaleAccount and
// SaleDetail are queried with the bare number 12, but SalesCommision, DiscountCard and the
// head-office calls use this label, so a test must pick the right form for each table.
QString oldLabel(int number)
{
    return QStringLiteral("Z%1").arg(number, 7, 10, QLatin1Char('0'));
}

// An old bill of pieces of 1000, sold two days before.
void addOldBill(kv::db::Database &db, int number, const QStringList &pieces)
{
    // The lines keep the order of the given pieces, and tests rely on it: the first line of bill
    // 12 is 00006. The head-office bill R55 put on each piece comes back later as an argument of
    // the ChangeGoods call.
    std::vector<kv::test::SoldLine> lines;
    for (const QString &p : pieces)
        lines.push_back({.piece = {.barcodeNum = p,
                                   .styleNo = kOldStyle,
                                   .headOfficeBill = QStringLiteral("R55")}});
    kv::test::addSoldBill(db, number, kDay.addDays(-2), lines);
}

// What taking a piece back leaves before Finish: the line marked, the piece held, the stock
// counted back.
void takeBack(kv::db::Database &db, int oldNumber, const QString &piece)
{
    kv::test::takeBackPiece(db, oldNumber, piece);
}

// Old bill 12 (00006, 00007, 00008) with 00007 taken back; new pieces N0001..N0012 in stock;
// yesterday's day book.
void seed(kv::db::Database &db, int newPieces = 12)
{
    // The order of the steps matters. The old style needs its stock row and its sold count before
    // the take-back, because the take-back moves one piece between the two counts of that row.
    kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
    kv::test::addStock(db, kOldStyle, QStringLiteral("1000"), 0);
    // Ten sold before the take-back of 00007 leaves the row at 1 on hand and 9 sold afterwards.
    // The stock checks further down start from this 1/9; setting the count after the take-back
    // would leave 1/10 instead.
    db.exec(QStringLiteral("UPDATE ShopStock SET SoldQuantity = 10 WHERE StyleNo = ?"),
            {kOldStyle});
    addOldBill(db, 12, {code(6), code(7), code(8)});
    takeBack(db, 12, code(7));
    // The pieces are numbered from N0001 without gaps, in the same format as newPiece(), so a test
    // can name them by number. Each has the price of the stock row added below; a piece at another
    // price would not find that row at Finish.
    for (int i = 1; i <= newPieces; ++i)
        kv::test::addPiece(db,
                           {.barcodeNum = QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')),
                            .styleNo = kNewStyle,
                            .unitPrice = QStringLiteral("1200")});
    kv::test::addStock(db, kNewStyle, QStringLiteral("1200"), newPieces);
    // Only yesterday has a day-book row. A commit that moves VAT therefore has to make the row for
    // kDay itself, and a missing row for kDay proves that no VAT was booked.
    db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                           "VatAmount, Spare) VALUES (0, 0, ?, 0, 0)"),
            {kDay.addDays(-1)});
}

// Fills the line by position, so the values must stay in the order in which ExchangeLine declares
// its fields. The amounts are text, as on the screen: line("N0001", 1200) gives price "1200",
// discount "0", net "1200.00" and the key "C000001N0001". The serial stays empty until exchange()
// numbers the lines.
ExchangeLine line(const QString &piece, int price, int discount = 0)
{
    return {QString(),
            QStringLiteral("Shirt"),
            QString(),
            QStringLiteral("M"),
            QString::number(price),
            QString::number(discount),
            QString::number(price - discount) + QStringLiteral(".00"),
            QStringLiteral("C000001") + piece,
            QString()};
}

// Must format exactly as seed() does, or the piece would not be found in Barcode: newPiece(1) is
// "N0001".
QString newPiece(int n)
{
    return QStringLiteral("N%1").arg(n, 4, 10, QLatin1Char('0'));
}

// The exchange of an old bill: its kept lines (1000 each), new pieces (1200 each), the value
// of the pieces taken back; settled in cash exactly, without VAT.
ExchangeBill exchange(int oldNumber,
                      const QStringList &kept,
                      const QList<int> &added,
                      int back,
                      const QString &newBill = QStringLiteral("Z0000020"))
{
    // Works out the bill's amounts from its arguments alone; the database is not read, so the
    // caller must pass pieces and a value taken back that fit the seeded rows. For {00006, 00008}
    // kept, N0001 added and 1000 back, the total is 3200, the balance 200 payable, received "200"
    // and change "0".
    ExchangeBill b;
    b.started = true;
    b.oldBill = oldLabel(oldNumber);
    b.newBill = newBill;
    for (const QString &k : kept)
        b.lines.push_back(line(k, 1000));
    for (int n : added)
        b.lines.push_back(line(newPiece(n), 1200));
    // Numbered after both loops, so that the serials run on from the kept lines to the new ones:
    // two kept and one new give 01, 02 and 03. The new piece of the usual test bill is therefore
    // lines[2].
    for (size_t i = 0; i < b.lines.size(); ++i)
        b.lines[i].serial = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
    // The total covers the whole new bill, kept lines included, because the new bill replaces the
    // old one. What the customer owes is a different sum and is worked out below.
    b.totalAmount = Money::whole(1000 * kept.size() + 1200 * added.size());
    b.grossAmount = b.totalAmount;
    b.changeAmount = Money::whole(back);
    // Kept lines do not enter the difference, since they were paid on the old bill. One new piece
    // against 1000 back gives 1200 - 1000 = 200; no new piece gives -1000.
    const Money diff = Money::whole(1200 * added.size()) - b.changeAmount;
    // A difference of exactly 0 counts as payable, with a balance of 0.
    b.payable = diff >= Money();
    // The balance never holds a sign; payable tells the direction. A difference of -1000 is stored
    // as balance 1000 with payable false, and the received and change texts then stay empty.
    b.balance = b.payable ? diff : -diff;
    b.amountPayable = b.payable ? b.balance : Money();
    b.paymentType = kv::core::PaymentKind::Cash;
    b.paymentName = QStringLiteral("BDT");
    b.received = b.payable ? b.balance.toPlainString() : QString();
    b.change = b.payable ? QStringLiteral("0") : QString();
    b.changeDate = kDay;
    // High enough that no refund built here meets the limit by accident. The rows that test the
    // limit lower it to 300.
    b.refundLimit = Money::whole(100000);
    return b;
}

// Turns a cash bill into a card or credit one. The received and change texts belong to cash and
// are emptied; the balance and the totals stay as they are, so a test that needs other amounts
// sets them as well.
void payBy(ExchangeBill &b, kv::core::PaymentKind type, const QString &name)
{
    b.paymentType = type;
    b.paymentName = name;
    b.received.clear();
    b.change.clear();
}

// Compares amounts as Money rather than as text, so it does not matter whether an engine returns
// 1200 or 1200.00.
Money money(kv::db::Database &db, const QString &sql, const QVariantList &values = {})
{
    return Money::fromVariant(db.scalar(sql, values));
}

// Trimmed, because a fixed-width text column may return its value padded with spaces, and a
// one-letter status must compare equal on both engines.
QString text(kv::db::Database &db, const QString &sql, const QVariantList &values = {})
{
    return db.scalar(sql, values).toString().trimmed();
}

// The values the tests meet are '1' for a piece in stock, '0' for a sold one and '9' for a piece
// taken back whose exchange has not been finished.
QString pieceStatus(kv::db::Database &db, const QString &piece)
{
    return text(db, QStringLiteral("SELECT Status FROM Barcode WHERE Barcodenum = ?"), {piece});
}

// Every row the exchange may write, as text, to compare before and after.
QStringList snapshot(kv::db::Database &db)
{
    // Tables that hold several rows from the start are read in a fixed order, because a server may
    // return rows in another order after an update even when their contents are back to what they
    // were.
    QStringList rows;
    const QStringList tables = {
        QStringLiteral("SELECT SBillNo, Status, GrossAmount FROM SaleAccount ORDER BY SBillNo"),
        QStringLiteral("SELECT SBillno, Barcodenum, ChangeStatus FROM SaleDetail "
                       "ORDER BY SBillno, Barcodenum"),
        QStringLiteral("SELECT PrevBillNo, CurBillNo FROM ChangeProduct"),
        QStringLiteral("SELECT Barcodenum, Status, SaleDate FROM Barcode ORDER BY Barcodenum"),
        QStringLiteral("SELECT StyleNo, QuantityonHand, SoldQuantity, StockStatus FROM ShopStock "
                       "ORDER BY StyleNo"),
        QStringLiteral("SELECT SBillNo, CommisionAmount FROM SalesCommision"),
        QStringLiteral("SELECT BankID, SaleAmount, Status FROM CardAccount"),
        QStringLiteral("SELECT emp_code, PurcaseAmount FROM CreditSale"),
        QStringLiteral("SELECT CardNo, SBillno, Status FROM DiscountCard ORDER BY SBillno"),
        QStringLiteral("SELECT RecordDate, VatAmount FROM AccountRecord ORDER BY RecordDate"),
    };
    for (const QString &sql : tables) {
        kv::db::RecordSet rs = db.query(sql);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList cells;
            for (int c = 0; c < rs.fieldCount(); ++c)
                cells << rs.field(c).toString();
            rows << cells.join(QLatin1Char('|'));
        }
        // Closes each table's part, even an empty one, so a row cannot pass for a row of the
        // neighbouring table when two snapshots are compared.
        rows << QStringLiteral("--");
    }
    return rows;
}

QStringList procedures(const StoredExchange &s)
{
    // Keeps the order of the calls, which the tests check together with the names.
    QStringList names;
    for (const HeadOfficeCall &c : s.mirror)
        names << c.procedure;
    return names;
}

// A port on 127.0.0.1 that nothing listens on.
int closedPort()
{
    // Listening on port 0 lets the system choose a free port. The number has to be read before
    // close(), since a server that no longer listens reports port 0.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const int port = server.serverPort();
    server.close();
    return port;
}

} // namespace

// A macro rather than a function because it declares the shop as a local variable of the test. It
// expands to several statements, so it cannot stand as the unbraced body of an if. The tests that
// use it take their engine from the rows of their _data function.
#define OPEN_SHOP(shop)                                                                            \
    KV_OPEN_SHOP_DB(shop);                                                                         \
    seed(shop.db())

// Qt Test runs each private slot as a test, once for every row of its _data function where there
// is one. Most tests build an exchange in memory, hand it straight to storeExchange() on a freshly
// seeded shop and then read the tables and the returned StoredExchange. Two of them also call
// checkFinish(), the step that decides whether a bill may be stored, and memo() goes on to
// completeExchange(), the work after the commit.
class TestExchangeFinish : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, not just once per test, so session globals changed by one row do
    // not reach the next.
    void init() { kv::core::resetSession(); }
    // Also runs after a row that failed. A failing QCOMPARE leaves the test function at once, so a
    // reset at the end of a test body would be skipped.
    void cleanup()
    {
        kv::clock::reset();
        kv::core::resetSession();
    }

    // ---- The role of the button and the checks, in order

    void checks_data()
    {
        // Each row carries a function that alters one sound bill and its context, so a row shows
        // only what differs. The types named here must match those in QFETCH exactly, because Qt
        // looks up the value by type.
        QTest::addColumn<std::function<void(ExchangeBill &, FinishContext &)>>("change");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");
        using Change = std::function<void(ExchangeBill &, FinishContext &)>;
        // A row without a message expects the check to return none at all. Its title and focus are
        // then not compared.
        const auto row = [](const char *name,
                            Change c,
                            Outcome o,
                            QString msg = {},
                            QString title = {},
                            QString focus = {}) {
            QTest::newRow(name) << c << int(o) << msg << title << focus;
        };
        // Makes the payable cash bill a refund of the given amount. The lines, the totals and the
        // 1000 taken back stay, and so does cash as the payment, until a row changes it.
        const auto refund = [](ExchangeBill &b, int amount) {
            b.payable = false;
            b.balance = Money::whole(amount);
            b.received.clear();
            b.change.clear();
        };
        // The end shared by several expected messages. They are compared letter by letter,
        // spelling and spacing included, so a change of wording in the rules has to be made here
        // too.
        const QString policy = QStringLiteral("Velto (R) sales police.");
        // clang-format off
        row("cancel: nothing taken back", [](ExchangeBill &b, FinishContext &) { b.started = false; }, Outcome::Close);
        // This row and the next mark the border: a total of -1 closes the screen without a
        // message, while a total of exactly 0 asks for goods and puts the focus on the barcode
        // box.
        row("total below 0 closes", [](ExchangeBill &b, FinishContext &) { b.totalAmount = Money::whole(-1); }, Outcome::Close);
        row("total 0 warns", [](ExchangeBill &b, FinishContext &) { b.totalAmount = Money(); }, Outcome::NeedGoods,
            "You must add at least one goods in terms of Velto (R) sales policies.", "", "txtbarcode");
        // The refund of 1000 equals the value taken back, which is what brings the refusal; the
        // lines still on the bill do not prevent it. The payment type is missing as well, yet the
        // message is about the goods, so this check comes before the one for the payment type.
        row("all taken back refunded", [refund](ExchangeBill &b, FinishContext &) { refund(b, 1000); b.paymentType = kv::core::PaymentKind::None; },
            Outcome::Refused, "Opration is not allowed you have to add at least one goods in terms of " + policy, "Add New Goods", "");
        // At 15 % VAT the refund for 1000 of goods is 1150. That no longer equals the 1000 taken
        // back, so the exchange passes.
        row("with VAT a refund-only exchange passes", [refund](ExchangeBill &b, FinishContext &c) { c.vatPercent = Money::whole(15); refund(b, 1150); },
            Outcome::Commit);
        // Type and name are both missing here, and the type is reported first. The next row leaves
        // the type set and so gets to the check of the name.
        row("no payment type", [](ExchangeBill &b, FinishContext &) { b.paymentType = kv::core::PaymentKind::None; b.paymentName.clear(); },
            Outcome::Refused, "Please select a payment type.", "Payment Type", "");
        row("no payment name", [](ExchangeBill &b, FinishContext &) { b.paymentName.clear(); },
            Outcome::Refused, "Please select a payment type name.", "Type Name", "");
        row("card refund of 1", [refund](ExchangeBill &b, FinishContext &) { refund(b, 1); b.paymentType = kv::core::PaymentKind::Card; },
            Outcome::Refused, "Card amount may not be refundable in terms of " + policy, "Return Amount", "");
        // The refund is judged as a whole number: 1.5 rounds to 2 and is refused. The helper takes
        // whole amounts only, so the fraction is set after it.
        row("card refund of 1.5 rounds to 2", [refund](ExchangeBill &b, FinishContext &) { refund(b, 0); b.balance = Money::fromDouble(1.5); b.paymentType = kv::core::PaymentKind::Card; },
            Outcome::Refused, "Card amount may not be refundable in terms of " + policy, "Return Amount", "");
        // Together with the row above this pins the rounding of halves to the even number: 1.5
        // becomes 2, but 0.5 becomes 0, which is no refund and passes.
        row("card refund of 0.5 rounds to 0", [refund](ExchangeBill &b, FinishContext &) { refund(b, 0); b.balance = Money::fromDouble(0.5); b.paymentType = kv::core::PaymentKind::Card; },
            Outcome::Commit);
        row("card with 0 in red", [refund](ExchangeBill &b, FinishContext &) { refund(b, 0); b.paymentType = kv::core::PaymentKind::Card; }, Outcome::Commit);
        row("cash, nothing received", [](ExchangeBill &b, FinishContext &) { b.received.clear(); b.change.clear(); },
            Outcome::Refused, "Please insert received amount.", "Received Amount", "txtgsreceiveamount");
        // 200 is due and 100 received. Both rows about the received amount send the focus to the
        // same box.
        row("cash, too little received", [](ExchangeBill &b, FinishContext &) { b.received = "100"; b.change.clear(); },
            Outcome::Refused, "Received amount may not be less then payable amount.", "Received Amount", "txtgsreceiveamount");
        // The limit itself is still allowed: 300 against a limit of 300 passes, and 301 in the
        // next row is refused with the limit in the message.
        row("refund at the limit", [refund](ExchangeBill &b, FinishContext &) { refund(b, 300); b.refundLimit = Money::whole(300); }, Outcome::Commit);
        row("refund one above the limit", [refund](ExchangeBill &b, FinishContext &) { refund(b, 301); b.refundLimit = Money::whole(300); },
            Outcome::Refused, "Refund amount may not be more than 300 taka.Please add a new product", "Refund Amount", "txtbarcode");
        // The question needs three things: a commission rate, an enabled salesperson box with
        // nobody chosen, and no confirmation yet. Each of the two rows after this one takes away
        // one of them and commits.
        row("no salesperson", [](ExchangeBill &b, FinishContext &c) { c.commissionPercent = Money::whole(2); b.salespersonEnabled = true; },
            Outcome::AskCommission, "Are you sure no commision for this sale?", "Sales Commision", "cmbemp_code");
        row("no salesperson, confirmed", [](ExchangeBill &b, FinishContext &c) { c.commissionPercent = Money::whole(2); b.salespersonEnabled = true; b.noCommissionOk = true; },
            Outcome::Commit);
        row("salesperson box still disabled", [](ExchangeBill &, FinishContext &c) { c.commissionPercent = Money::whole(2); }, Outcome::Commit);
        // clang-format on
    }
    void checks()
    {
        QFETCH(std::function<void(ExchangeBill &, FinishContext &)>, change);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        // 1000 back, 1200 new: 200 payable in cash.
        ExchangeBill bill = exchange(12, {code(6), code(8)}, {1}, 1000);
        FinishContext ctx = context();
        // Runs before the check because a row may change the context, such as the VAT or
        // commission rate, as well as the bill.
        change(bill, ctx);
        const FinishCheck check = checkFinish(bill, ctx);
        QCOMPARE(int(check.outcome), outcome);
        // Checks first that a message is there exactly when the row expects one, so that the block
        // below cannot be skipped unnoticed.
        QCOMPARE(check.message.has_value(), !message.isEmpty());
        if (check.message) {
            QCOMPARE(check.message->text, message);
            QCOMPARE(check.message->title, title);
            QCOMPARE(check.message->focus, focus);
        }
    }

    // ---- The commit

    void cashExchange_data() { kv::test::engineRowsOnly(); }
    // Bill 12 (three lines, one back, one new), cash at 15 % VAT: every row it writes, the
    // writers in their order and the calls for the head office.
    void cashExchange()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        ExchangeBill bill = exchange(12, {code(6), code(8)}, {1}, 1000);
        // VAT is due on the difference only: 15 % of 200 is 30, so 230 is payable, and 250
        // received gives 20 change. exchange() knows nothing of VAT, so these values replace its
        // own.
        bill.totalVat = Money::whole(30);
        bill.amountPayable = Money::whole(230);
        bill.received = QStringLiteral("250");
        bill.change = QStringLiteral("20");
        // Makes sure that the bill stored below is one Finish would let through, since
        // storeExchange() is called here directly.
        QCOMPARE(checkFinish(bill, context(15)).outcome, Outcome::Commit);

        // storeExchange() reports the name of each writer to this callback. The name is copied
        // into a QString because a view need not stay valid after the call.
        QStringList writers;
        const StoredExchange s
            = storeExchange(db, bill, context(15), [&](QStringView w) { writers << w.toString(); });
        // The order is part of the check. No commission, card or credit writer appears, because
        // the bill is cash and the commission rate is 0.
        QCOMPARE(writers,
                 QStringList({"frmchangeproduct_save_sale_account",
                              "frmchangeproduct_save_sale_detail",
                              "frmchangeproduct_save_change_product",
                              "frmchangeproduct_update_shop_stock",
                              "frmchangeproduct_mark_barcodes_exchanged",
                              "zunik_AddVatToDayBook",
                              "discount_record"}));
        // The highest stored bill is 12, yet the new bill gets 20: without serverDatabase the
        // number shown on the screen is kept as long as it is free.
        QCOMPARE(s.billNumber, 20);
        QCOMPARE(s.billLabel, QStringLiteral("Z0000020"));
        QCOMPARE(s.billDigits(), QStringLiteral("0000020"));
        QVERIFY(s.warnings.empty());

        // Status '0' closes the old bill, so that it cannot be exchanged a second time; the new
        // bill below gets '2'.
        QCOMPARE(text(db, QStringLiteral("SELECT Status FROM SaleAccount WHERE SBillNo = 12")),
                 QStringLiteral("0"));
        const kv::db::RecordSet acc = db.query(
            QStringLiteral("SELECT TotalAmount, TotalDiscount, GrossAmount, PaymentType, "
                           "CardName, Status, SaleDate, ReceiveAmount, ChangeAmount, UserName, "
                           "ComputerName FROM SaleAccount WHERE SBillNo = 20"));
        QCOMPARE(acc.recordCount(), 1);
        // The account row holds the full new bill, 1000 + 1000 + 1200 = 3200, and not the 200
        // difference. What was paid shows in the received and change amounts, 250 and 20.
        QCOMPARE(Money::fromVariant(acc.field(0)), Money::whole(3200));
        QCOMPARE(Money::fromVariant(acc.field(2)), Money::whole(3200));
        QCOMPARE(acc.field(3).toString(), QStringLiteral("Cash"));
        QCOMPARE(acc.field(4).toString(), QStringLiteral("BDT"));
        QCOMPARE(acc.field(5).toString(), QStringLiteral("2"));
        QCOMPARE(acc.field(6).toDate(), kDay);
        QCOMPARE(Money::fromVariant(acc.field(7)), Money::whole(250));
        QCOMPARE(Money::fromVariant(acc.field(8)), Money::whole(20));
        QCOMPARE(acc.field(9).toString(), QStringLiteral("ANN"));
        QVERIFY(acc.field(10).isNull()); // the file database names no computer

        // The new bill repeats the kept lines and adds the new piece; the old keeps its own.
        QCOMPARE(
            kv::test::countRows(db, QStringLiteral("SaleDetail"), QStringLiteral("SBillno = 20")),
            3);
        QCOMPARE(
            kv::test::countRows(db, QStringLiteral("SaleDetail"), QStringLiteral("SBillno = 12")),
            3);
        QCOMPARE(money(db,
                       QStringLiteral("SELECT UnitPrice FROM SaleDetail WHERE SBillno = 20 "
                                      "AND Barcodenum = 'N0001'")),
                 Money::whole(1200));
        // This row is the link from the old bill to the new one, dated with the day of the
        // exchange.
        QCOMPARE(kv::test::countRows(db,
                                     QStringLiteral("ChangeProduct"),
                                     QStringLiteral("PrevBillNo = 12 AND CurBillNo = 20 AND "
                                                    "ChangeDate = ?"),
                                     {kDay}),
                 1);
        // Stock and pieces: only the new piece is sold; the one taken back is in stock again
        // without being counted twice.
        QCOMPARE(pieceStatus(db, newPiece(1)), QStringLiteral("0"));
        QCOMPARE(db.scalar(QStringLiteral("SELECT SaleDate FROM Barcode WHERE Barcodenum = "
                                          "'N0001'"))
                     .toDate(),
                 kDay);
        // N0002 has the same style and price as the piece sold, so it shows that the update picks
        // single pieces and not the whole style.
        QCOMPARE(pieceStatus(db, newPiece(2)), QStringLiteral("1"));
        QCOMPARE(pieceStatus(db, code(7)), QStringLiteral("1"));
        QCOMPARE(pieceStatus(db, code(6)), QStringLiteral("0"));
        // One of the twelve seeded pieces is sold: 12 on hand becomes 11, and sold goes from 0 to
        // 1.
        QCOMPARE(text(db,
                      QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE StyleNo = ?"),
                      {kNewStyle}),
                 QStringLiteral("11"));
        QCOMPARE(text(db,
                      QStringLiteral("SELECT SoldQuantity FROM ShopStock WHERE StyleNo = ?"),
                      {kNewStyle}),
                 QStringLiteral("1"));
        // The 1 on hand was already counted when the piece was taken back, before Finish. A result
        // of 2 would mean that Finish counted 00007 again.
        QCOMPARE(text(db,
                      QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE StyleNo = ?"),
                      {kOldStyle}),
                 QStringLiteral("1"));
        // The day's VAT, on a new day-book row carried from yesterday.
        QCOMPARE(money(db,
                       QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"),
                       {kDay}),
                 Money::whole(30));
        QCOMPARE(kv::test::countRows(db, QStringLiteral("SalesCommision")), 0);

        // The order is: the new piece as sold, its line on the new bill, the link between the
        // bills for the piece taken back, and the change of the old bill's line. The kept pieces
        // 00006 and 00008 cause no call.
        QCOMPARE(
            procedures(s),
            QStringList({"SaleGoods", "ChangeGoodsDetail", "ChangeGoods", "ChangeGoodsDetail"}));
        const QString day = kv::core::shortDateText(kDay);
        // The piece key "C000001N0001" arrives split in two, bill part and barcode. Of the dates
        // in these calls, the expected text is made by the program's own formatter instead of
        // being written out here.
        QCOMPARE(s.mirror[0].arguments,
                 QVariantList({"C000001", "N0001", "HO00077", "0", "Cash", day}));
        QCOMPARE(s.mirror[2].arguments,
                 QVariantList({"S01", "C000001", code(7), "R55", "Z0000012", "Z0000020", day}));
        QCOMPARE(s.mirror[3].arguments,
                 QVariantList({"S01", "Z0000012", "C000001", code(7), 0, "Cash"}));
    }

    // The index picks the payment: 0 is card, 1 is cash. The value -1 stands for a missing row,
    // since the VAT of a refund can itself be negative.
    void vatThroughTheDrawer_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("payable");
        QTest::addColumn<int>("vat"); // the day book's VAT of the day; -1: no row
        kv::test::addEngineRows("card payable", [](QTestData &d) { d << 0 << true << -1; });
        kv::test::addEngineRows("cash payable", [](QTestData &d) { d << 1 << true << 30; });
        kv::test::addEngineRows("cash refund", [](QTestData &d) { d << 1 << false << -150; });
    }
    // The day book's VAT moves with the drawer's money: in with a cash payment, out with a
    // cash refund (the refund less what the goods came to, old gross less new), not at all
    // with a card.
    void vatThroughTheDrawer()
    {
        QFETCH(int, index);
        QFETCH(bool, payable);
        QFETCH(int, vat);
        OPEN_SHOP(shop);
        auto &db = shop.db();
        // The card rows need a bank for VISA. Its percentage is 0, so no bank charge plays a part.
        db.exec(QStringLiteral("INSERT INTO Bank (BankID, BankType, ServiceType, Percentage) "
                               "VALUES ('B1', 'Card Holder', 'VISA', 0)"));
        ExchangeBill bill = payable ? exchange(12, {code(6), code(8)}, {1}, 1000)
                                    : exchange(12, {code(6), code(8)}, {}, 1000);
        // The day book gets -150 from this: the refund is 1150, and the goods went down from an
        // old gross of 3000 to a new gross of 2000, so 1150 - 1000 = 150 leaves the drawer as VAT.
        if (!payable) // two lines of 1000 kept, 1000 back: a refund with VAT is 1150
            bill.balance = Money::whole(1150);
        if (index == 0)
            payBy(bill, kv::core::PaymentKind::Card, QStringLiteral("VISA"));
        bill.totalVat = payable ? Money::whole(30) : Money();
        storeExchange(db, bill, context(15));
        const QVariant stored
            = db.scalar(QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"),
                        {kDay});
        // The query finds nothing when the exchange wrote no row for the day, and scalar() then
        // gives a null value, which is mapped to the -1 of the data rows.
        QCOMPARE(stored.isNull() ? -1 : stored.toInt(), vat);
    }

    // Finish holds to what any bill is, whatever reached it: an unsound exchange is refused
    // as a Finish refusal and nothing of it is written.
    void unsoundExchangesRefused_data() { kv::test::engineRowsOnly(); }
    void unsoundExchangesRefused()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        // One snapshot serves all the cases, because each of them must leave the database exactly
        // as it was found.
        const QStringList before = snapshot(db);
        // clang-format off
        const struct { const char *name; std::function<void(ExchangeBill &)> spoil; } cases[] = {
            {"unit discount above the price", [](ExchangeBill &b) { b.lines[2].unitDiscount = "1201"; }},
            {"unit discount below 0",         [](ExchangeBill &b) { b.lines[2].unitDiscount = "-5"; }},
            {"price no amount",               [](ExchangeBill &b) { b.lines[0].unitPrice = "1O00"; }},
            {"total discount above the total", [](ExchangeBill &b) { b.totalDiscount = b.totalAmount + Money::whole(1); b.grossAmount = Money::whole(-1); }},
            {"received past twelve digits",   [](ExchangeBill &b) { b.received = "922337203685477.5807"; }},
        };
        // clang-format on
        for (const auto &c : cases) {
            // Built anew for each case, so that an earlier spoiled value cannot be the reason for
            // a later refusal.
            ExchangeBill bill = exchange(12, {code(6), code(8)}, {1}, 1000);
            // lines[2] is the new piece at 1200, so a discount of 1201 is just one above its
            // price. The price that is no amount has the letter O in place of a zero.
            c.spoil(bill);
            try {
                storeExchange(db, bill, context());
                QFAIL(c.name);
            } catch (const kv::till::FinishRefused &e) {
                // The refusal arrives as the till's FinishRefused, not as ExchangeRefused. Only
                // this type is caught, so another exception fails the test.
                QCOMPARE(e.refusal().title, QStringLiteral("Process Error"));
            }
            QVERIFY2(snapshot(db) == before, c.name);
        }
    }

    void billTimeInTheLongForm_data() { kv::test::engineRowsOnly(); }
    void billTimeInTheLongForm()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        FinishContext ctx = context();
        // An afternoon time with one-digit hour, minute and second shows the whole format:
        // 14:05:09 becomes "2:05:09 PM", with a 12-hour clock, no leading zero for the hour and
        // two digits for the rest.
        ctx.time = QTime(14, 5, 9);
        storeExchange(db, exchange(12, {code(6), code(8)}, {1}, 1000), ctx);
        const QVariant stored
            = db.scalar(QStringLiteral("SELECT SaleTime FROM SaleAccount WHERE SBillNo = 20"));
        // The server's time column keeps the time of day, not the text it was given.
        if (db.engine() == kv::db::Engine::Sqlite)
            QCOMPARE(stored.toString(), QStringLiteral("2:05:09 PM"));
        else
            QCOMPARE(stored.toTime(), QTime(14, 5, 9));
    }

    void billNumbers_data() { kv::test::engineRowsOnly(); }
    // The number shown at opening is checked inside the commit; a server database takes the
    // highest plus one and names the computer.
    void billNumbers()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        // Bill 13 is there for the second exchange. Each exchange closes its old bill, so bill 12
        // could not be used twice.
        addOldBill(db, 13, {code(9)});
        takeBack(db, 13, code(9));
        addOldBill(db, 20, {code(10)}); // another till stored 20 meanwhile
        takeBack(db, 20, code(10));

        // The bill was opened with Z0000020, which is now taken. The commit moves on to 21 instead
        // of failing, and the returned label has to be used from here on, not the one on the bill.
        const StoredExchange a = storeExchange(db, exchange(12, {}, {1}, 1000), context());
        QCOMPARE(a.billNumber, 21);
        QCOMPARE(a.billLabel, QStringLiteral("Z0000021"));

        FinishContext server = context();
        // The flag alone selects the server's way of numbering; the test sets it on both engines.
        // The label "TBA" holds no number, so the 22 comes from the highest stored bill, 21, plus
        // one.
        server.serverDatabase = true;
        const StoredExchange b
            = storeExchange(db, exchange(13, {}, {2}, 1000, QStringLiteral("TBA")), server);
        QCOMPARE(b.billNumber, 22);
        QCOMPARE(
            text(db, QStringLiteral("SELECT ComputerName FROM SaleAccount WHERE SBillNo = 22")),
            QStringLiteral("TILL1"));
    }

    void cardAndCredit_data() { kv::test::engineRowsOnly(); }
    // The card chain of a bank, a card name without a bank, credit both ways.
    void cardAndCredit()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("INSERT INTO Bank (BankID, BankType, ServiceType, Percentage) "
                               "VALUES ('B1', 'Card Holder', 'VISA', 2.5)"));
        db.exec(QStringLiteral("INSERT INTO CreditorsInfo (emp_code, actual_balance) "
                               "VALUES ('D07', 50)"));
        // One old bill for each further exchange, each with a single piece of the same number,
        // taken back and ready for Finish.
        for (int n = 13; n <= 17; ++n) {
            addOldBill(db, n, {code(n)});
            takeBack(db, n, code(n));
        }
        // Stores a card exchange of one old bill for one new piece, with the difference set by
        // hand. The server's numbering is used, so the new bills follow the highest old one, 17,
        // as 18, 19 and 20.
        const auto card = [&](int old, int piece, int amount, const QString &name) {
            ExchangeBill b = exchange(old, {}, {piece}, 1000, QStringLiteral("TBA"));
            payBy(b, kv::core::PaymentKind::Card, name);
            b.balance = Money::whole(amount);
            // Differs from the balance on purpose: the card rows below must show the plain
            // balance. If the payable amount were posted, the first sale would be 1099 instead of
            // 1000.
            b.amountPayable = Money::whole(amount + 99); // with VAT only
            return storeExchange(db, b, [] {
                FinishContext c = context();
                c.serverDatabase = true;
                return c;
            }());
        };
        card(12, 1, 1000, QStringLiteral("VISA"));
        // The bank keeps 2.5 %: 1000 - 25 = 975. Nothing has been paid out yet, so the same sum is
        // due.
        QCOMPARE(money(db, QStringLiteral("SELECT NetAmount FROM CardAccount WHERE Status = '1'")),
                 Money::whole(975));
        QCOMPARE(money(db, QStringLiteral("SELECT DueAmount FROM CardAccount WHERE Status = '1'")),
                 Money::whole(975));
        card(13, 2, 400, QStringLiteral("VISA"));
        QCOMPARE(kv::test::countRows(db, QStringLiteral("CardAccount")), 2);
        // A bank's card rows form a running account. The second posting adds a row that carries
        // the sums on, 1000 + 400 = 1400 and 975 + 390 = 1365, and Status '1' picks that latest
        // row.
        QCOMPARE(money(db, QStringLiteral("SELECT SaleAmount FROM CardAccount WHERE Status = '1'")),
                 Money::whole(1400));
        QCOMPARE(money(db, QStringLiteral("SELECT NetAmount FROM CardAccount WHERE Status = '1'")),
                 Money::whole(1365));

        // No bank for the card: its message after the commit, no card row, the rest stored.
        const StoredExchange lost = card(14, 3, 200, QStringLiteral("AMEX"));
        // A missing bank does not undo the exchange. storeExchange() returns normally and passes
        // the message on in warnings, to be shown once the bill is stored.
        QCOMPARE(lost.warnings.size(), size_t(1));
        QCOMPARE(lost.warnings[0].text, QStringLiteral("Your AMEXcard holder bank is not define."));
        QCOMPARE(lost.warnings[0].title, QStringLiteral("Bank Not Found"));
        QCOMPARE(kv::test::countRows(db, QStringLiteral("CardAccount")), 2);
        QCOMPARE(text(db, QStringLiteral("SELECT Status FROM SaleAccount WHERE SBillNo = 14")),
                 QStringLiteral("0"));

        // Credit: a refund of 300 and a payable 300; the debtor's balance is left alone.
        ExchangeBill refund = exchange(15, {}, {}, 1000);
        // The bill has no lines, so exchange() gave it a total of 0. With 700 set as its total,
        // the 1000 taken back leaves a refund of 300.
        refund.totalAmount = refund.grossAmount = Money::whole(700); // kept nothing, for 700
        payBy(refund, kv::core::PaymentKind::Credit, QStringLiteral("D07"));
        refund.balance = Money::whole(300);
        const StoredExchange r = storeExchange(db, refund, context());
        // One new piece at 1200 against 900 back gives the 300 payable that is checked below
        // before the rows are read.
        ExchangeBill payable = exchange(16, {}, {4}, 900);
        payBy(payable, kv::core::PaymentKind::Credit, QStringLiteral("D07"));
        const StoredExchange p = storeExchange(db, payable, context());
        QCOMPARE(payable.balance, Money::whole(300));
        // Sorting by reference puts the refund first. Both bills were opened with number 20, which
        // the third card exchange has taken, so the refund is stored as 21 and the payable one as
        // 22.
        const kv::db::RecordSet cs = db.query(
            QStringLiteral("SELECT Reference, PurcaseAmount, CreditMonth, SaleDate FROM CreditSale "
                           "WHERE emp_code = 'D07' ORDER BY Reference"));
        QCOMPARE(cs.recordCount(), 2);
        QCOMPARE(cs.value(0, 0).toString(), r.billDigits());
        // CreditSale has no column for the direction, so the sign tells it: a refund on credit is
        // stored as a negative purchase.
        QCOMPARE(Money::fromVariant(cs.value(0, 1)), Money::whole(-300));
        QCOMPARE(cs.value(1, 0).toString(), p.billDigits());
        QCOMPARE(Money::fromVariant(cs.value(1, 1)), Money::whole(300));
        // The month is stored as a name in the language of the system, so the expected text is
        // taken from the system locale as well.
        QCOMPARE(cs.value(0, 2).toString(), QLocale::system().monthName(5));
        QCOMPARE(money(db, QStringLiteral("SELECT actual_balance FROM CreditorsInfo")),
                 Money::whole(50));
        QCOMPARE(kv::test::countRows(db, QStringLiteral("CardAccount")), 2);
    }

    void commissionAndDiscounts_data() { kv::test::engineRowsOnly(); }
    // Commission on the gross difference against the old bill's own gross, with or without an
    // old commission row; the discount card or reference moves to the new bill.
    void commissionAndDiscounts()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        addOldBill(db, 13, {code(9)});
        takeBack(db, 13, code(9));
        addOldBill(db, 14, {code(10)});
        takeBack(db, 14, code(10));
        // Bill 12 had a commission row and a discount card; 13 neither.
        db.exec(QStringLiteral("INSERT INTO SalesCommision (emp_code, SBillNo, GrossAmount, "
                               "CommisionAmount, Status) VALUES ('E1', 'Z0000012', 2500, 50, "
                               "'1')"));
        // The card rows are keyed by the bill label. Bill 13 gets one too, although its exchange
        // below carries a reference instead, to show that this row is then left alone.
        db.exec(QStringLiteral("INSERT INTO DiscountCard (CardNo, SBillno, PurchaseAmount, "
                               "DiscountAmount, Status) VALUES ('DC9', 'Z0000012', 3000, 10, "
                               "'1')"));
        db.exec(QStringLiteral("INSERT INTO DiscountCard (CardNo, SBillno, PurchaseAmount, "
                               "DiscountAmount, Status) VALUES ('DC9', 'Z0000013', 1000, 0, "
                               "'1')"));

        // 13: 1000 back, one new piece of 1200 less 300: gross 900, 2 % of -100.
        ExchangeBill b13 = exchange(13, {}, {1}, 1000, QStringLiteral("Z0000030"));
        // The discount is given twice, on the line and as the total of the bill, because both are
        // stored: the line's in SaleDetail, the total in the commission row and the head-office
        // calls.
        b13.lines[0].unitDiscount = QStringLiteral("300");
        b13.totalDiscount = Money::whole(300);
        b13.grossAmount = Money::whole(900);
        b13.payable = false;
        // 1000 came back against 900 of new goods, which leaves a refund of 100.
        b13.balance = Money::whole(100);
        b13.salesperson = QStringLiteral("E2");
        // The parts between the @ signs are the name, the contact number and the approver; the
        // DiscountReference row checked below holds them in separate columns.
        b13.discountReference = QStringLiteral("Ann@0171@Boss");
        const StoredExchange s13 = storeExchange(db, b13, context(0, 2));
        const kv::db::RecordSet com = db.query(
            QStringLiteral("SELECT emp_code, TotalAmount, TotalDiscount, GrossAmount, "
                           "CommisionAmount, SaleDate, Status FROM SalesCommision WHERE SBillNo = "
                           "'Z0000030'"));
        QCOMPARE(com.recordCount(), 1);
        QCOMPARE(com.field(0).toString(), QStringLiteral("E2"));
        QCOMPARE(Money::fromVariant(com.field(1)), Money::whole(1200));
        // The row holds the full gross of the new bill, 900, but the commission only on the
        // change: the old bill came to 1000, so 2 % of 900 - 1000 is -2. A negative commission
        // takes back part of what the old sale earned.
        QCOMPARE(Money::fromVariant(com.field(3)), Money::whole(900));
        QCOMPARE(Money::fromVariant(com.field(4)), Money::whole(-2));
        QCOMPARE(com.field(6).toString().trimmed(), QStringLiteral("2"));
        QCOMPARE(text(db, QStringLiteral("SELECT UnitDiscount FROM SaleDetail WHERE SBillno = 30")),
                 QStringLiteral("300"));
        // A card was not set: the reference is split and carried.
        QCOMPARE(kv::test::countRows(db,
                                     QStringLiteral("DiscountReference"),
                                     QStringLiteral("Name = 'Ann' AND contact_no = '0171' AND "
                                                    "ApproveBy = 'Boss' AND SBillno = 'Z0000030' "
                                                    "AND Status = '2'")),
                 1);
        QCOMPARE(text(db,
                      QStringLiteral("SELECT Status FROM DiscountCard WHERE SBillno = "
                                     "'Z0000013'")),
                 QStringLiteral("1"));
        const QString day = kv::core::shortDateText(kDay);
        QCOMPARE(procedures(s13),
                 QStringList({"SaleGoods",
                              "ChangeGoodsDetail",
                              "ChangeGoods",
                              "ChangeGoodsDetail",
                              "SaleCom",
                              "DisReference"}));
        // The unit discount goes to the head office as a number, not as the text of the line, so
        // the expected value is a double.
        QCOMPARE(s13.mirror[1].arguments.at(4), QVariant(300.0));
        // The last argument names the old bill, in this call and in the discount call, so the head
        // office can tell which record the new one follows.
        QCOMPARE(s13.mirror[4].arguments,
                 QVariantList({"E2", "Z0000030", 1200.0, 300.0, 900.0, -2.0, day, "Z0000013"}));
        QCOMPARE(s13.mirror[5].arguments,
                 QVariantList(
                     {"S01", "Ann", "0171", "Z0000030", 1200.0, 300.0, day, "Boss", "Z0000013"}));

        // 12: the card (it wins over a reference) and the old row replaced.
        ExchangeBill b12 = exchange(12, {code(6), code(8)}, {2}, 1000, QStringLiteral("Z0000031"));
        b12.totalDiscount = Money::whole(200);
        // New and old gross are both 3000, so the commission must be 0. The old commission row
        // says 2500; worked out from that, it would be 2 % of 500, which is 10. The 0 checked
        // below therefore proves that the old bill's own gross is used.
        b12.grossAmount = Money::whole(3000);
        b12.balance = Money::whole(0);
        b12.received = QStringLiteral("0");
        b12.salesperson = QStringLiteral("E1");
        b12.discountCard = QStringLiteral("DC9");
        // Set along with the card to show which one wins. The count of DiscountReference rows
        // stays at the 1 written by the exchange of bill 13.
        b12.discountReference = QStringLiteral("Bob@1@X");
        const StoredExchange s12 = storeExchange(db, b12, context(0, 2));
        QCOMPARE(money(db,
                       QStringLiteral("SELECT CommisionAmount FROM SalesCommision WHERE "
                                      "SBillNo = 'Z0000031'")),
                 Money::whole(0));
        // The card is moved, not copied: the old bill's row goes to '0' and a new row with '2'
        // stands for the new bill.
        QCOMPARE(text(db,
                      QStringLiteral("SELECT Status FROM DiscountCard WHERE SBillno = "
                                     "'Z0000012'")),
                 QStringLiteral("0"));
        QCOMPARE(kv::test::countRows(db,
                                     QStringLiteral("DiscountCard"),
                                     QStringLiteral("CardNo = 'DC9' AND SBillno = 'Z0000031' AND "
                                                    "DiscountAmount = 200 AND Status = '2'")),
                 1);
        QCOMPARE(kv::test::countRows(db, QStringLiteral("DiscountReference")), 1);
        QCOMPARE(s12.mirror.back().procedure, QStringLiteral("DisMember"));
        QCOMPARE(s12.mirror.back().arguments,
                 QVariantList({"S01", "DC9", "Z0000031", 3200.0, 200.0, day, "Z0000012"}));

        // 14: a card but no discount on the new bill: no discount record is touched.
        db.exec(QStringLiteral("INSERT INTO DiscountCard (CardNo, SBillno, Status) VALUES "
                               "('DC9', 'Z0000014', '1')"));
        // No discount is set on this bill, so the card number alone must not cause a discount
        // record.
        ExchangeBill b14 = exchange(14, {}, {3}, 1000, QStringLiteral("Z0000032"));
        b14.discountCard = QStringLiteral("DC9");
        const StoredExchange s14 = storeExchange(db, b14, context());
        QCOMPARE(text(db,
                      QStringLiteral("SELECT Status FROM DiscountCard WHERE SBillno = "
                                     "'Z0000014'")),
                 QStringLiteral("1"));
        // The four rows are the three inserted by this test and the one moved to bill Z0000031;
        // the exchange of bill 14 adds none.
        QCOMPARE(kv::test::countRows(db, QStringLiteral("DiscountCard")), 4);
        QCOMPARE(procedures(s14).contains(QStringLiteral("DisMember")), false);
    }

    void stockRowMissing_data() { kv::test::engineRowsOnly(); }
    // A new piece whose style has no stock row at its price (or a price that is no number):
    // the message after the commit, the rest stored.
    void stockRowMissing()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        // Only the Barcode rows are changed, while the lines of the bill still say 1200. The
        // warnings that follow show that the stock row is looked up with the price stored for the
        // piece, not the one on the line.
        db.exec(QStringLiteral("UPDATE Barcode SET Unitprice = 'abc' WHERE Barcodenum = 'N0002'"));
        db.exec(QStringLiteral("UPDATE Barcode SET Unitprice = '1300' WHERE Barcodenum = "
                               "'N0003'"));
        const StoredExchange s
            = storeExchange(db, exchange(12, {code(6), code(8)}, {1, 2, 3}, 1000), context());
        // One warning for each piece without a stock row: N0002, whose price is no number, and
        // N0003 at 1300. Only N0001 is counted, so the stock goes from 12 to 11.
        QCOMPARE(s.warnings.size(), size_t(2));
        QCOMPARE(s.warnings[0].text,
                 QStringLiteral("Data processing error.style not found in shop stock."));
        QCOMPARE(s.warnings[0].title, QStringLiteral("Process Error"));
        QCOMPARE(text(db,
                      QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE StyleNo = ?"),
                      {kNewStyle}),
                 QStringLiteral("11"));
        // The two pieces are marked as sold all the same, so they cannot be sold again although no
        // stock row counted them.
        QCOMPARE(pieceStatus(db, newPiece(2)), QStringLiteral("0"));
        QCOMPARE(pieceStatus(db, newPiece(3)), QStringLiteral("0"));
    }

    void lastPieceOfAStockRow_data() { kv::test::engineRowsOnly(); }
    void lastPieceOfAStockRow()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        // Seeded with a single new piece instead of the usual twelve, so this exchange empties the
        // stock row. At 0 on hand the row's StockStatus must change to '0' as well.
        seed(db, 1);
        storeExchange(db, exchange(12, {code(6), code(8)}, {1}, 1000), context());
        QCOMPARE(text(db,
                      QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE StyleNo = ?"),
                      {kNewStyle}),
                 QStringLiteral("0"));
        QCOMPARE(text(db,
                      QStringLiteral("SELECT StockStatus FROM ShopStock WHERE StyleNo = ?"),
                      {kNewStyle}),
                 QStringLiteral("0"));
    }

    void unfinishedExchange_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<bool>("keepFirst");
        kv::test::addEngineRows("line 1 kept", [](QTestData &d) { d << true; });
        kv::test::addEngineRows("line 1 taken back again", [](QTestData &d) { d << false; });
    }
    // Bill 13: line 1 (the last piece of its style) was taken back by an exchange that never
    // finished; the bill is opened again and lists it again. Either line 1 is kept and line 2
    // taken back, or line 1 is taken back a second time and line 2 kept; a new piece is added.
    // A kept piece stays sold with its stock as before the first take-back; only the piece
    // taken back now is in stock again, counted once, and reported to the head office.
    void unfinishedExchange()
    {
        QFETCH(bool, keepFirst);
        OPEN_SHOP(shop);
        auto &db = shop.db();
        addOldBill(db, 13, {code(21), code(22)});
        // Gives piece 00021 a style of its own. Each of the two pieces then counts in its own
        // stock row, and a wrong count can be traced to the piece that caused it.
        db.exec(QStringLiteral("UPDATE Barcode SET StyleNo = ? WHERE Barcodenum = ?"),
                {kKeptStyle, code(21)});
        // A known earlier sale date on the pieces, so the end of the test can tell a kept piece,
        // which keeps this date, from one sold again on kDay.
        db.exec(QStringLiteral("UPDATE Barcode SET SaleDate = ? WHERE Barcodenum IN (?, ?)"),
                {kDay.addDays(-2), code(21), code(22)});
        kv::test::addStock(db, kKeptStyle, QStringLiteral("1100"), 3); // another price
        kv::test::addStock(db, kKeptStyle, QStringLiteral("1000"), 0);
        // The style has two stock rows that differ in price. Only the one at 1000 has nothing on
        // hand, so this condition picks it and leaves the row at 1100 alone.
        db.exec(QStringLiteral("UPDATE ShopStock SET SoldQuantity = 5, StockStatus = '0' "
                               "WHERE StyleNo = ? AND QuantityonHand = 0"),
                {kKeptStyle});
        // A stock row as "on hand/sold status".
        const auto stock = [&](const QString &style, int price) {
            const kv::db::RecordSet rs = db.query(
                QStringLiteral("SELECT QuantityonHand, SoldQuantity, StockStatus FROM ShopStock "
                               "WHERE StyleNo = ? AND SalePrice = ?"),
                {style, price});
            return QStringLiteral("%1/%2 %3")
                .arg(rs.field(0).toString(),
                     rs.field(1).toString(),
                     rs.field(2).toString().trimmed());
        };
        QCOMPARE(stock(kKeptStyle, 1000), QStringLiteral("0/5 0"));
        QCOMPARE(stock(kOldStyle, 1000), QStringLiteral("1/9 1"));

        ExchangeSettings settings;
        settings.initial = QStringLiteral("Z");
        {
            // The inner block ends the first screen's life before the second one opens. Only what
            // the take-back has already written to the database can then carry over.
            ExchangeState first(db, settings);
            first.open(QStringLiteral("0000013"), kDay);
            QCOMPARE(first.lines().front().barcodeNum(), code(21));
            // Lines are counted from 1 here, while lines() is a container starting at 0.
            QVERIFY(first.shopReturn(1).done);
        } // the program ends before Finish
        // The piece is held with '9' and not yet back to '1'; its stock is counted back already,
        // from 0/5 to 1/4, and the emptied row becomes active again.
        QCOMPARE(pieceStatus(db, code(21)), QStringLiteral("9"));
        QCOMPARE(stock(kKeptStyle, 1000), QStringLiteral("1/4 1"));

        ExchangeState state(db, settings);
        state.open(QStringLiteral("0000013"), kDay);
        QCOMPARE(state.lines().size(), size_t(2));
        const QString kept = keepFirst ? code(21) : code(22);
        const QString back = keepFirst ? code(22) : code(21);
        // The line number is found from the first line's barcode, because the test should not
        // depend on the order in which a reopened bill lists its lines.
        QVERIFY(state.shopReturn(state.lines().front().barcodeNum() == back ? 1 : 2).done);
        QCOMPARE(state.lines().size(), size_t(1));
        QCOMPARE(state.lines().front().barcodeNum(), kept);

        const StoredExchange s = storeExchange(db, exchange(13, {kept}, {1}, 1000), context());

        QCOMPARE(pieceStatus(db, kept), QStringLiteral("0"));
        // Keeping the piece is not a new sale, so the date stays two days back. kDay here would
        // mean that Finish treated the kept piece like a new one.
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT SaleDate FROM Barcode WHERE Barcodenum = ?"), {kept})
                .toDate(),
            kDay.addDays(-2));
        QCOMPARE(pieceStatus(db, back), QStringLiteral("1"));
        // Only one line of the old bill may end up marked as changed. If 00021 is kept, the mark
        // left by the unfinished exchange has to be gone again.
        QCOMPARE(text(db,
                      QStringLiteral("SELECT Barcodenum FROM SaleDetail WHERE SBillno = 13 AND "
                                     "ChangeStatus = ?"),
                      {true}),
                 back);
        QCOMPARE(kv::test::countRows(db,
                                     QStringLiteral("SaleDetail"),
                                     QStringLiteral("SBillno = 13 AND ChangeStatus = ?"),
                                     {true}),
                 1);
        // Each piece taken back is counted into its stock once; the kept one's is as before
        // the first take-back. The row at another price is never touched.
        QCOMPARE(stock(kKeptStyle, 1000),
                 keepFirst ? QStringLiteral("0/5 0") : QStringLiteral("1/4 1"));
        QCOMPARE(stock(kOldStyle, 1000),
                 keepFirst ? QStringLiteral("2/8 1") : QStringLiteral("1/9 1"));
        QCOMPARE(stock(kKeptStyle, 1100), QStringLiteral("3/0 1"));

        QCOMPARE(
            procedures(s),
            QStringList({"SaleGoods", "ChangeGoodsDetail", "ChangeGoods", "ChangeGoodsDetail"}));
        QCOMPARE(s.mirror[2].arguments.at(2).toString(), back);
        QCOMPARE(s.mirror[3].arguments.at(3).toString(), back);
    }

    // ---- All or nothing

    void failingWriter_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("payment");
        // The number is the payment that leads to the writer: 0 card, 1 cash, 2 credit. The card
        // and credit writers run for their own kind of payment only, so they cannot be tested with
        // a cash bill.
        const QList<QPair<const char *, int>> writers = {
            {"frmchangeproduct_save_sale_account", 1},
            {"frmchangeproduct_save_sale_detail", 1},
            {"frmchangeproduct_save_change_product", 1},
            {"frmchangeproduct_update_shop_stock", 1},
            {"frmchangeproduct_mark_barcodes_exchanged", 1},
            {"frmchangeproduct_save_sales_commission", 1},
            {"zunik_AddVatToDayBook", 1},
            {"discount_record", 1},
            {"frmchangeproduct_post_card_account", 0},
            {"frmchangeproduct_save_credit_sale", 2},
        };
        for (const auto &[name, payment] : writers)
            kv::test::addEngineRows(
                name, [name, payment](QTestData &d) { d << QString::fromLatin1(name) << payment; });
    }
    // A Finish that fails at any writer leaves no row behind, and the same exchange then
    // stores once.
    void failingWriter()
    {
        QFETCH(QString, writer);
        QFETCH(int, payment);
        OPEN_SHOP(shop);
        auto &db = shop.db();
        db.exec(QStringLiteral("INSERT INTO Bank (BankID, BankType, ServiceType, Percentage) "
                               "VALUES ('B1', 'Card Holder', 'VISA', 2)"));
        ExchangeBill bill = exchange(12, {code(6), code(8)}, {1}, 1000);
        // The salesperson, the discount card and the VAT are set so that the optional writers have
        // work to do as well. Without them a row could end without ever reaching the writer it
        // names.
        bill.salesperson = QStringLiteral("E1");
        bill.discountCard = QStringLiteral("DC1");
        bill.totalDiscount = Money::whole(100);
        bill.totalVat = Money::whole(30);
        if (payment == 0)
            payBy(bill, kv::core::PaymentKind::Card, QStringLiteral("VISA"));
        if (payment == 2)
            payBy(bill, kv::core::PaymentKind::Credit, QStringLiteral("D07"));

        const QStringList before = snapshot(db);
        bool reached = false;
        try {
            // The callback throws from inside the commit, as a failing statement would, at the one
            // writer the row names.
            storeExchange(db, bill, context(15, 2), [&](QStringView w) {
                if (w == writer) {
                    reached = true;
                    throw kv::db::DbError(QStringLiteral("disk full"));
                }
            });
            // Reached only when nothing was thrown, which would mean that the writer's name never
            // came up for this bill.
            QFAIL("the failing writer was never reached");
        } catch (const kv::db::DbError &) {
        }
        QVERIFY(reached);
        // A transaction left open would hide the failure: the connection would go on seeing its
        // own unfinished rows, and the second attempt below would join them.
        QVERIFY(!db.inTransaction());
        QCOMPARE(snapshot(db), before);

        // The same bill object is stored again, this time without the callback. Exactly one new
        // bill and one link row must exist, so nothing from the failed attempt may get in the way
        // or be doubled.
        storeExchange(db, bill, context(15, 2));
        QCOMPARE(
            kv::test::countRows(db, QStringLiteral("SaleAccount"), QStringLiteral("Status = '2'")),
            1);
        QCOMPARE(kv::test::countRows(db, QStringLiteral("ChangeProduct")), 1);
    }

    void refusedCommits_data() { kv::test::engineRowsOnly(); }
    // A piece gone from Barcode, a new piece sold meanwhile by another till, an old bill
    // replaced meanwhile: each message, and nothing written.
    void refusedCommits()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        const QStringList before = snapshot(db);
        // Returns the refusal of a commit. An exchange that is stored after all gives an empty
        // notice, which then fails the comparison of the text.
        const auto refusal = [&](const ExchangeBill &bill) -> Notice {
            try {
                storeExchange(db, bill, context(15));
            } catch (const ExchangeRefused &e) {
                return e.refusal();
            }
            return {};
        };

        ExchangeBill vanished = exchange(12, {code(6), code(8)}, {1}, 1000);
        // Replaces the key of the new piece with one that exists nowhere in Barcode. The two kept
        // lines stay valid, so the refusal can only come from this line.
        vanished.lines[2].pieceKey = QStringLiteral("C000001X9999");
        Notice r = refusal(vanished);
        QCOMPARE(r.text, QStringLiteral("Data processing error.barcode number not found."));
        QCOMPARE(r.title, QStringLiteral("Process Error"));
        QCOMPARE(r.icon, kv::ui::Icon::Critical);
        QCOMPARE(snapshot(db), before);

        // Another till sold N0001 on bill 40 after it was added here.
        db.exec(QStringLiteral("UPDATE Barcode SET Status = '0', SaleDate = ? WHERE Barcodenum = "
                               "'N0001'"),
                {kDay});
        // The sale is written by hand, with no SaleAccount row for bill 40. The bill number in the
        // expected message can therefore only come from this SaleDetail row.
        db.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, "
                               "Quantity, UnitPrice, UnitDiscount, SaleDate, ChangeStatus) "
                               "VALUES (40, 'C000001', 'N0001', 'P01', 1, 1200, 0, ?, ?)"),
                {kDay, false});
        // A new snapshot is needed because the sale just written has changed the rows. The same is
        // done again below after the old bill is closed.
        const QStringList sold = snapshot(db);
        r = refusal(exchange(12, {code(6), code(8)}, {1}, 1000));
        // Only the beginning and the end of the text are checked; the part between them says where
        // the piece was sold.
        QVERIFY2(r.text.startsWith(QLatin1String("This barcode holder goods is already sold at "))
                     && r.text.endsWith(QLatin1String(" into Bill : 40")),
                 qPrintable(r.text));
        QCOMPARE(snapshot(db), sold);

        // Bill 12 was finished by another till.
        db.exec(QStringLiteral("UPDATE SaleAccount SET Status = '0' WHERE SBillNo = 12"));
        const QStringList replaced = snapshot(db);
        // Uses N0002, since N0001 counts as sold by now and would bring the other refusal.
        r = refusal(exchange(12, {code(6), code(8)}, {2}, 1000));
        QCOMPARE(r.text, QStringLiteral("This bill number allrady damaged."));
        QCOMPARE(snapshot(db), replaced);
    }

    void takeBackFromAReplacedBill_data() { kv::test::engineRowsOnly(); }
    // Two screens open bill 12; one finishes its exchange, keeping 00006. The other screen then
    // takes 00006 back: refused with the bill check's message, and nothing changes.
    void takeBackFromAReplacedBill()
    {
        OPEN_SHOP(shop);
        auto &db = shop.db();
        ExchangeSettings settings;
        settings.initial = QStringLiteral("Z");
        ExchangeState late(db, settings);
        // Opened before the exchange is stored, so this screen holds the bill as it was. The
        // take-back has to look at the bill's state in the database again instead of trusting its
        // own lines.
        late.open(QStringLiteral("0000012"), kDay);
        QCOMPARE(late.lines().front().barcodeNum(), code(6));

        storeExchange(db, exchange(12, {code(6), code(8)}, {1}, 1000), context());
        const QStringList before = snapshot(db);
        const ExchangeState::RemoveResult r = late.shopReturn(1);
        QVERIFY(!r.done);
        QVERIFY(r.message);
        QCOMPARE(r.message->text, QStringLiteral("This bill number allrady damaged."));
        QCOMPARE(r.message->icon, kv::ui::Icon::Critical);
        QCOMPARE(snapshot(db), before);
        // A refused take-back must not change the screen either: all three lines are still listed,
        // 00007 among them, and no exchange has begun.
        QCOMPARE(late.lines().size(), size_t(3));
        QVERIFY(!late.started());
    }

    // On the server database: while an exchange of bill 12 keeping 00006 is being stored,
    // another screen of the same bill takes 00006 back. The take-back waits for the Finish and
    // is then refused; 00006 stays sold on the new bill only, and the stock counts the pieces
    // in stock.
    void takeBackWhileFinishing()
    {
        // Needs two connections that wait for each other's row locks, so it runs on the Postgres
        // server only and has no _data function.
        KV_REQUIRE_PG();
        kv::test::ShopDb shop(EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        seed(db);
        ExchangeSettings settings;
        settings.initial = QStringLiteral("Z");
        // Created later, in the other till's first callback, because the screen has to work on
        // that till's own connection. It is destroyed in the second callback, while that
        // connection still exists.
        std::optional<ExchangeState> other;
        ExchangeState::RemoveResult taken;
        kv::test::OtherTill till(
            shop.spec(),
            [&](kv::db::Database &own) {
                other.emplace(own, settings);
                other->open(QStringLiteral("0000012"), kDay);
            },
            [&](kv::db::Database &) {
                taken = other->shopReturn(1);
                other.reset();
            });
        const StoredExchange s
            = storeExchange(db,
                            exchange(12, {code(6), code(8)}, {1}, 1000),
                            context(),
                            [&](QStringView writer) {
                                // By this writer the commit has begun and its earlier writes hold
                                // their locks. The other till is started from inside the open
                                // transaction and runs until it has to wait for it, so the two
                                // really overlap.
                                if (writer == u"frmchangeproduct_mark_barcodes_exchanged")
                                    till.startUntilLockedOut(db);
                            });
        // Joined only after storeExchange() has returned, since the other till waits for that
        // commit. An empty text means that it ran without an error, and its result may be read
        // only from here on.
        QCOMPARE(till.join(), QString());
        QVERIFY(!taken.done);
        QCOMPARE(taken.message.value_or(Notice {}).text,
                 QStringLiteral("This bill number allrady damaged."));

        QCOMPARE(pieceStatus(db, code(6)), QStringLiteral("0"));
        QCOMPARE(pieceStatus(db, code(7)), QStringLiteral("1"));
        QCOMPARE(kv::test::countRows(db,
                                     QStringLiteral("SaleDetail"),
                                     QStringLiteral("Barcodenum = ? AND SBillno = ?"),
                                     {code(6), qlonglong(s.billNumber)}),
                 1);
        // Compares the stock count with the pieces themselves instead of a fixed number, so a
        // piece counted in one table but not in the other shows up.
        QCOMPARE(db.scalar(QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE StyleNo = ?"),
                           {kOldStyle})
                     .toInt(),
                 kv::test::countRows(db,
                                     QStringLiteral("Barcode"),
                                     QStringLiteral("Status = '1' AND StyleNo = ?"),
                                     {kOldStyle}));
    }

    void stockRowChangedMeanwhile_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<bool>("undo");
        // Added by hand for Postgres, because the helper for engine rows would add the file
        // database too, where this wait on a single row does not occur.
        QTest::newRow("take-back") << EngineUnderTest::Postgres << false;
        QTest::newRow("undo of a take-back") << EngineUnderTest::Postgres << true;
    }
    // On the server database, a till holds the old style's stock row changed but not yet
    // committed while another screen takes 00006 back (its stock counted back), or finishes an
    // exchange of bill 12 that keeps 00007 (the earlier take-back's count undone). The screen
    // waits for the till and then counts into the row as the till left it.
    void stockRowChangedMeanwhile()
    {
        QFETCH(bool, undo);
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        seed(db);
        ExchangeSettings settings;
        settings.initial = QStringLiteral("Z");
        std::optional<ExchangeState> other;
        bool done = false;
        kv::test::OtherTill till(
            shop.spec(),
            [&](kv::db::Database &own) {
                // The screen opens the bill before the row is locked, in both variants. Only the
                // take-back or the Finish in the second callback meets the lock.
                other.emplace(own, settings);
                other->open(QStringLiteral("0000012"), kDay);
            },
            [&](kv::db::Database &own) {
                if (undo) {
                    // Keeps all three pieces, with nothing taken back and one new piece. The
                    // earlier take-back of 00007 has to be undone, which moves one piece of the
                    // old style from on hand to sold.
                    storeExchange(own, exchange(12, {code(6), code(7), code(8)}, {1}, 0), context());
                    done = true;
                } else {
                    done = other->shopReturn(1).done;
                }
                other.reset();
            });
        {
            // The update locks the stock row until the transaction ends. The other screen is
            // started while the lock is held, and the commit then lets it go on; joining before
            // the commit would leave both waiting.
            kv::db::Transaction tx(db);
            db.exec(QStringLiteral("UPDATE ShopStock SET SoldQuantity = SoldQuantity + 1, "
                                   "QuantityonHand = QuantityonHand WHERE StyleNo = ?"),
                    {kOldStyle});
            QVERIFY(till.startUntilLockedOut(db));
            tx.commit();
        }
        QCOMPARE(till.join(), QString());
        QVERIFY(done);
        const kv::db::RecordSet stock = db.query(
            QStringLiteral("SELECT QuantityonHand, SoldQuantity FROM ShopStock WHERE StyleNo = ?"),
            {kOldStyle});
        // Seeded 1 on hand (00007 taken back), 9 sold; the till added one sold.
        QCOMPARE(stock.field(0).toInt(), undo ? 0 : 2);
        QCOMPARE(stock.field(1).toInt(), undo ? 11 : 9);
        // Pieces with '9' count too: the take-back in this test is not followed by a Finish, so
        // 00006 is held and not yet back to '1', though its stock is counted already.
        QCOMPARE(stock.field(0).toInt(),
                 kv::test::countRows(db,
                                     QStringLiteral("Barcode"),
                                     QStringLiteral("Status IN ('1', '9') AND StyleNo = ?"),
                                     {kOldStyle}));
    }

    // Exchanges and a till sale finishing at the same moment on the server database: distinct
    // bill numbers; a new piece that both exchanges want goes to one of them only.
    void tillsAtOnce()
    {
        KV_REQUIRE_PG();
        constexpr int rounds = 6;
        kv::test::ShopDb shop(EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &setup = shop.db();
        seed(setup, 2 * rounds);
        for (int r = 0; r < rounds; ++r)
            for (int t = 0; t < 2; ++t) {
                // Gives every exchange an old bill of its own, 100 to 111 for six rounds of two,
                // so exchanges compete for bill numbers and new pieces but never for an old bill.
                const int old = 100 + 2 * r + t;
                addOldBill(setup, old, {code(old)});
                takeBack(setup, old, code(old));
            }
        for (int i = 1; i <= rounds; ++i)
            kv::test::addPiece(setup,
                               {.barcodeNum = QStringLiteral("T%1").arg(i),
                                .styleNo = kTillStyle,
                                .unitPrice = QStringLiteral("250")});
        kv::test::addStock(setup, kTillStyle, QStringLiteral("250"), rounds);

        FinishContext server = context();
        server.serverDatabase = true;
        // Shared by three threads and therefore atomic. The threads only count; the test macros
        // are used after the joins, since they report by leaving the function they stand in.
        std::atomic<int> stored {0}, refused {0}, failed {0};
        // All three threads meet here at the start of each round. This makes their commits collide
        // and also keeps a fast thread from running ahead into the next round.
        std::barrier sync(3);
        const auto exchanger = [&](int t) {
            // Every thread opens a connection of its own. A shared one would put all the work into
            // one transaction, and nothing would compete.
            kv::db::Database db;
            if (!db.open(shop.spec())) {
                failed += rounds;
                return;
            }
            // In round 0 the two exchanges add N0001 and N0002. In round 1 both want N0003, and
            // N0004 stays in stock. With six rounds the rounds 1, 3 and 5 each bring one refusal.
            for (int r = 0; r < rounds; ++r) {
                sync.arrive_and_wait();
                // On odd rounds both exchanges add the same new piece.
                const int piece = r % 2 == 1 ? 2 * r + 1 : 2 * r + 1 + t;
                try {
                    storeExchange(
                        db,
                        exchange(100 + 2 * r + t, {}, {piece}, 1000, QStringLiteral("TBA")),
                        server);
                    ++stored;
                } catch (const ExchangeRefused &e) {
                    // The only refusal expected is the one for a piece already sold. It is told
                    // apart by the start of its text, and any other refusal counts as a failure.
                    if (e.refusal().text.startsWith(QLatin1String("This barcode holder goods is "
                                                                  "already sold")))
                        ++refused;
                    else
                        ++failed;
                } catch (const std::exception &) {
                    ++failed;
                }
            }
        };
        // A normal sale by the till, with a piece of its own in each round. It takes its bill
        // number from the same table as the exchanges, which is the reason it takes part here.
        const auto till = [&] {
            kv::db::Database db;
            if (!db.open(shop.spec())) {
                failed += rounds;
                return;
            }
            for (int r = 0; r < rounds; ++r) {
                sync.arrive_and_wait();
                try {
                    kv::till::TillSettings s;
                    s.initial = QStringLiteral("Z");
                    kv::till::SaleBill bill(s);
                    kv::till::Piece p;
                    p.billNo = QStringLiteral("C000001");
                    p.barcodeNum = QStringLiteral("T%1").arg(r + 1);
                    p.unitPrice = QStringLiteral("250");
                    bill.addLine(p, 0);
                    bill.received = QStringLiteral("250");
                    kv::till::FinishInput in;
                    in.saleDate = kDay;
                    in.saleTime = QTime(11, 0);
                    in.billLabel = QStringLiteral("TBA");
                    in.serverDatabase = true;
                    kv::till::storeSale(db, bill, in);
                    ++stored;
                } catch (const std::exception &) {
                    ++failed;
                }
            }
        };
        // The lambdas use locals of this function by reference, so all threads must be joined
        // before it can return.
        std::thread a(exchanger, 0), b(exchanger, 1), c(till);
        a.join();
        b.join();
        c.join();

        auto &db = shop.db();
        QCOMPARE(failed.load(), 0);
        // With six rounds, 3 exchanges are refused, and of the 18 commits tried 15 are stored.
        QCOMPARE(refused.load(), rounds / 2);
        QCOMPARE(stored.load(), 3 * rounds - rounds / 2);
        // Every bill stored has a number of its own (the old bills included).
        QCOMPARE(
            db.scalar(QStringLiteral("SELECT COUNT(DISTINCT SBillNo) FROM SaleAccount")).toInt(),
            kv::test::countRows(db, QStringLiteral("SaleAccount")));
        // Bill 12 from the seed, twelve old bills and fifteen new ones make 28.
        QCOMPARE(kv::test::countRows(db, QStringLiteral("SaleAccount")),
                 1 + 2 * rounds + stored.load());
        // Each new piece is on one new bill only, and counted out of stock once.
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT Barcodenum FROM SaleDetail "
                                          "GROUP BY Billno, Barcodenum HAVING COUNT(*) > 1) x"))
                     .toInt(),
                 0);
        // Nine pieces are sold: two in each of the three even rounds and one in each odd round. A
        // count lost between two commits would leave the stock row below the number of sold
        // pieces.
        QCOMPARE(db.scalar(QStringLiteral("SELECT SoldQuantity FROM ShopStock WHERE StyleNo = ?"),
                           {kNewStyle})
                     .toInt(),
                 kv::test::countRows(db,
                                     QStringLiteral("Barcode"),
                                     QStringLiteral("Status = '0' AND StyleNo = ?"),
                                     {kNewStyle}));
        // A refused exchange keeps its old bill open.
        QCOMPARE(
            kv::test::countRows(db,
                                QStringLiteral("SaleAccount"),
                                QStringLiteral("SBillNo BETWEEN 100 AND 111 AND Status = '1'")),
            rounds / 2);
    }

    // ---- After the commit

    // The calls reach the head office after the commit; an office that does not answer the
    // ping gets none, the indicator turns red and every row is stored all the same.
    void headOffice()
    {
        KV_REQUIRE_PG();
        kv::test::ProgramFolder folder;
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        office.useAsHeadOffice(folder);
        // The link is set up and the connection made before the first exchange is handed over, so
        // the first part starts from an office that answers.
        QVERIFY(korv_ConnectHeadOffice());

        kv::test::ShopDb shop(EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop.db());
        const StoredExchange s
            = storeExchange(shop.db(), exchange(12, {code(6), code(8)}, {1}, 1000), context());
        // Handed to the head office's sender over the screen's link, as completeExchange does.
        kv::core::HeadOfficeLink link = kv::core::HeadOfficeLink::atLoad();
        link.mirrorSave(s.mirror);
        // Checked before the office's record is read, because mirrorSave() only hands the calls
        // over to the sender.
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(link.green());
        const QString day = kv::core::shortDateText(kDay);
        QCOMPARE(
            office.calls(QStringLiteral("ChangeGoods")),
            (QList<QStringList> {{"S01", "C000001", "00007", "R55", "Z0000012", "Z0000020", day}}));
        QCOMPARE(office.calls(QStringLiteral("ChangeGoodsDetail")),
                 (QList<QStringList> {{"S01", "Z0000020", "C000001", "N0001", "0", "Cash"},
                                      {"S01", "Z0000012", "C000001", "00007", "0", "Cash"}}));
        QCOMPARE(office.calls(QStringLiteral("SaleGoods")),
                 (QList<QStringList> {{"C000001", "N0001", "HO00077", "0", "Cash", day}}));

        // An indicator already red: pinged, nothing sent.
        addOldBill(shop.db(), 13, {code(9)});
        takeBack(shop.db(), 13, code(9));
        const StoredExchange red = storeExchange(
            shop.db(), exchange(13, {}, {2}, 1000, QStringLiteral("Z0000021")), context());
        kv::core::HeadOfficeLink redLink = kv::core::HeadOfficeLink::atLoad();
        // Lets the sender finish before the indicator is turned red by hand, so that no earlier
        // work of the sender overlaps with the state this part sets.
        QVERIFY(kv::test::headOfficeSent());
        redLink.turnRed();
        redLink.mirrorSave(red.mirror);
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(!redLink.green());
        // Still the single call from the first exchange.
        QCOMPARE(office.calls(QStringLiteral("ChangeGoods")).size(), 1);

        // The office stops answering: no call, red, the exchange stored.
        folder.setSetting(QStringLiteral("HeadOffice/Port"), closedPort());
        gHeadOfficeServer = QStringLiteral("127.0.0.1");
        addOldBill(shop.db(), 14, {code(10)});
        takeBack(shop.db(), 14, code(10));
        const StoredExchange down = storeExchange(
            shop.db(), exchange(14, {}, {3}, 1000, QStringLiteral("Z0000022")), context());
        link.mirrorSave(down.mirror);
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(!link.green());
        QVERIFY(!gHeadOfficeOnline);
        QCOMPARE(office.calls(QStringLiteral("ChangeGoods")).size(), 1);
        QCOMPARE(office.calls(QStringLiteral("SaleGoods")).size(), 1);
        // The shop's own rows do not depend on the head office: the new bill is there, and the
        // piece taken back is in stock.
        QCOMPARE(
            text(shop.db(), QStringLiteral("SELECT Status FROM SaleAccount WHERE SBillNo = 22")),
            QStringLiteral("2"));
        QCOMPARE(pieceStatus(shop.db(), code(10)), QStringLiteral("1"));
        gHeadOfficeConnection.close();
    }

    // A call the head office refuses stops the rest of the calls; nothing is sent again.
    void failingCallSkipsTheRest()
    {
        // Works on a list of calls made by hand and a callback in place of the office, so it needs
        // neither a database nor a server. The arguments are left empty, since only the order of
        // the calls matters.
        StoredExchange s;
        s.mirror = {{QStringLiteral("SaleGoods"), {}},
                    {QStringLiteral("ChangeGoodsDetail"), {}},
                    {QStringLiteral("ChangeGoods"), {}}};
        int pings = 0;
        QStringList made;
        const auto ping = [&] {
            ++pings;
            return true;
        };
        // ping() is evaluated once, before the first call, and only its result is passed in. The
        // second of the three calls throws, so the function returns false and ChangeGoods is never
        // tried.
        QVERIFY(!kv::core::sendSaveCalls(
            s.mirror, true, ping(), [&](const QString &p, const QVariantList &) {
                made << p;
                if (p == QLatin1String("ChangeGoodsDetail"))
                    throw kv::db::DbError(QStringLiteral("gone"));
            }));
        QCOMPARE(made, QStringList({"SaleGoods", "ChangeGoodsDetail"}));
        QCOMPARE(pings, 1);
    }

    // After the commit the memo of the new bill prints at once with the exchange mark; with
    // "Print Sales Memo" unticked nothing prints.
    void memo()
    {
        kv::cashmemo::registerDesigns();
        kv::test::ProgramFolder folder;
        kv::test::ShopDb shop(EngineUnderTest::Sqlite);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        // completeExchange() and the memo work on the program's global connection and command, not
        // on a database passed in, so both are set up on the test shop first.
        QVERIFY(gShopConnection.open(shop.spec()));
        gShopCommand.setActiveConnection(&gShopConnection);
        gAppConfig = kv::test::ShopProfile {.licence = QStringLiteral("S01"),
                                            .name = QStringLiteral("Pintrov-Main"),
                                            .initial = QStringLiteral("Z"),
                                            .vatRate = 0,
                                            .commissionRate = 0}
                         .insert(gShopConnection);
        gShopNameParts = QStringList {QStringLiteral("Pintrov"), QStringLiteral("Main")};
        seed(gShopConnection);
        // Reads the shop from the session globals, so the configuration and the name parts have to
        // be set before it. The company part is the first of the two name parts, here without the
        // trailing space that context() uses.
        FinishContext ctx = FinishContext::fromSession();
        QCOMPARE(ctx.shopNo, QStringLiteral("S01"));
        QCOMPARE(ctx.initial, QStringLiteral("Z"));
        QCOMPARE(ctx.companyPart, QStringLiteral("Pintrov"));

        // Catches print jobs while it lives, so it has to exist before completeExchange() is
        // called.
        kv::report::CapturedPrints prints;
        ExchangeBill bill = exchange(12, {code(6), code(8)}, {1}, 1000);
        const StoredExchange s = storeExchange(gShopConnection, bill, ctx);
        // Set to the opposite of what is expected, so that the false checked at the end must come
        // from printing the memo.
        gMemoReprint = true;
        bill.printMemo = false;
        completeExchange(s, bill);
        // No head office is set up in this test, so the link of the bill ends up red. The next
        // bill number is set all the same, as the bare digits without the shop's letter.
        QVERIFY(!bill.headOffice.green());
        QVERIFY(prints.jobs.empty());
        QCOMPARE(gNextBillNo, QStringLiteral("0000020"));

        bill.printMemo = true;
        // The same stored exchange is completed a second time. This prints the memo but writes no
        // second bill, because the commit was made by storeExchange() above.
        completeExchange(s, bill);
        QCOMPARE(prints.jobs.size(), size_t(1));
        QVERIFY(!gMemoReprint);
        QVERIFY(gMemoIsExchange);
        QStringList printed;
        for (const kv::report::Page &page : prints.jobs[0].pages.pages)
            printed << page.texts();
        // 3200 is the total of the whole new bill, 1000 + 1000 + 1200, so the memo shows the kept
        // goods as well as the new piece.
        QVERIFY2(printed.join(QLatin1Char(' ')).contains(QLatin1String("3200")),
                 qPrintable(printed.join(QLatin1Char('|'))));
        // Closed by hand because the connection is global and the shop it points to ends with this
        // function.
        gShopConnection.close();
    }
};

// Makes the main() that runs the slots in the order of their declaration. The include that follows
// is needed because the class with Q_OBJECT is declared in a .cpp file, where moc's output is not
// compiled on its own.
QTEST_MAIN(TestExchangeFinish)
#include "tst_exchangefinish.moc"
