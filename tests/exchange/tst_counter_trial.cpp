// The counter under contention: tills as separate processes on one shop database (the test
// program runs itself as each till), two selling styles that all four tills want and two
// exchanging the same earlier bills, each as fast as it can. Afterwards the stored data must
// hold together: no piece on two live bills, none both in stock and on a live bill, every
// style's stock count equal to its pieces in stock, no bill without lines, and no sale refused
// while its style still had pieces at the price.
//
// Eight tills finishing sales as fast as they can, each of goods of its own, so that the bill
// number is all they share: every sale is stored, each under a number of its own, the numbers
// running on without a gap (a unit of work run again after a failure may leave one).
//
// The stock rebuild beside a selling till on the shop server: no sale waits out the rebuild's
// long part, and the rebuilt stock lines hold the pieces that sales took meanwhile.
//
// The back office beside a selling till: two tills saving, recalling, returning lines of and
// re-saving invoices of one customer, two transferring and returning goods centrally, two
// taking that customer's returns, two importing one goods packet at once, on styles at two
// prices, and one closing the day again and again while they book on it. Afterwards every
// scanned transfer piece is transferred or still pending, no invoice line was returned past
// what it sold, every (style, price) stock line holds its pieces in stock, no piece is both in
// stock and on a live bill, the packet was stored once and no clerk saw the engine's own text
// nor was refused because a close came in.

#include "hoexchange/goodspacketfixture.h"

#include "support/databases/fixture.h"
#include "support/shops/shopgoods.h"
#include "support/shops/soldbills.h"
#include "support/shops/stocklines.h"
#include "support/shops/wholesale_seed.h"

#include "customers/frmCustomer_Return_rules.h"
#include "hoexchange/goodsimport.h"
#include "returns/frmbranch_change_rules.h"
#include "returns/frmfactoryreturn_rules.h"
#include "stock/stockrebuild.h"
#include "wholesale/invoicebook.h"

#include "core/dayclose.h"
#include "core/daysummary_internal.h"
#include "core/session.h"
#include "core/zunik.h"
#include "exchange/exchangefinish.h"
#include "exchange/frmchange_rules.h"
#include "exchange/frmchangeproduct_rules.h"
#include "till/frmsaleproduct_rules.h"
#include "till/salefinish.h"

#include "platform/db/retry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <functional>
#include <optional>

using kv::Money;
using kv::test::EngineUnderTest;

namespace {

const QDate kDay(2024, 5, 30);
constexpr int kStyles = 4;
constexpr int kPiecesPerStyle = 120;
constexpr int kOldBills = 60; // two lines each, sold two days before
constexpr int kBillsPerTill = 75;
constexpr int kNumberTills = 8;
constexpr int kNumberSales = 500; // each numbering till's sales, one or two pieces each

QString style(int s)
{
    return QStringLiteral("ST%1").arg(s + 1, 10, 10, QLatin1Char('0'));
}

QString price(int s)
{
    return QString::number(500 + 250 * s);
}

// Styles 1..4, kPiecesPerStyle pieces each in stock, and the old bills: line 1 of bill n a
// piece of style n % 4, line 2 of style (n + 1) % 4.
void seed(kv::db::Database &db)
{
    kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
    kv::db::Transaction tx(db);
    for (int s = 0; s < kStyles; ++s) {
        for (int i = 1; i <= kPiecesPerStyle; ++i)
            kv::test::addPiece(db,
                               {.barcodeNum = QStringLiteral("%1%2")
                                                  .arg(QChar(u'A' + s))
                                                  .arg(i, 4, 10, QLatin1Char('0')),
                                .styleNo = style(s),
                                .unitPrice = price(s)});
        kv::test::addStock(db, style(s), price(s), kPiecesPerStyle);
    }
    for (int n = 1; n <= kOldBills; ++n) {
        std::vector<kv::test::SoldLine> lines;
        for (int l = 0; l < 2; ++l) {
            const int s = (n + l) % kStyles;
            lines.push_back({.piece = {.barcodeNum = QStringLiteral("O%1%2")
                                                         .arg(n, 3, 10, QLatin1Char('0'))
                                                         .arg(l),
                                       .styleNo = style(s),
                                       .unitPrice = price(s)}});
        }
        kv::test::addSoldBill(db, n, kDay.addDays(-2), lines);
    }
    db.exec(QStringLiteral("UPDATE ShopStock SET SoldQuantity = ?"), {kOldBills * 2 / kStyles});
    db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                           "VatAmount, Spare) VALUES (0, 0, ?, 0, 0)"),
            {kDay.addDays(-1)});
    tx.commit();
}

// A wait for another till that ran out (the shop's 15 seconds, on a machine too busy to let
// the till in meanwhile) reaches the clerk as a refusal in the program's words, as any of the
// window's actions does through the screen kit's net: counted as such, never as an error, and
// the till goes on.
bool waitRanOut(const std::exception &e)
{
    const auto *db = dynamic_cast<const kv::db::DbError *>(&e);
    return db && db->cause() == kv::db::Cause::Held;
}

// What a till process tells the test, one "name=value" a line.
struct Tally
{
    int bills = 0; // bills stored
    int refusals = 0; // Finish refused
    int refusedWithStock = 0; // ... while the style still had a piece at the price
    int waitsRanOut = 0; // an action refused after waiting its limit for another till
    int errors = 0; // anything else that failed
    int takeBacksRefused = 0; // the bill was replaced by the other screen meanwhile
    int billsReplaced = 0; // the bill check or Finish found the bill exchanged already
    int newPieceSold = 0; // an exchange's new piece sold meanwhile: added again
    int runAgain = 0; // a unit of work run again after a transient failure
    QStringList notes;

    void failed(const std::exception &e)
    {
        if (waitRanOut(e)) {
            ++waitsRanOut;
            return;
        }
        ++errors;
        notes << QString::fromUtf8(e.what());
    }

    void print() const
    {
        std::printf("bills=%d\nrefusals=%d\nrefusedWithStock=%d\nwaitsRanOut=%d\nerrors=%d\n"
                    "takeBacksRefused=%d\nbillsReplaced=%d\nnewPieceSold=%d\nrunAgain=%d\n",
                    bills,
                    refusals,
                    refusedWithStock,
                    waitsRanOut,
                    errors,
                    takeBacksRefused,
                    billsReplaced,
                    newPieceSold,
                    runAgain);
        for (const QString &n : notes)
            std::printf("note=%s\n", qPrintable(n));
    }
};

int piecesLeft(kv::db::Database &db, const QString &styleNo, const QString &unitPrice,
               const QStringList &keysOnBill)
{
    int left = 0;
    kv::db::RecordSet rs = db.query(QStringLiteral("SELECT Billno, Barcodenum, Unitprice FROM "
                                                   "Barcode WHERE StyleNo = ? AND Status = '1'"),
                                    {styleNo});
    for (; !rs.eof(); rs.moveNext())
        if (!keysOnBill.contains(rs.field(0).toString() + rs.field(1).toString())
            && Money::parse(rs.field(2).toString()) == Money::parse(unitPrice))
            ++left;
    return left;
}

// A till selling `bills` bills: one to `mostLines` lines of random styles (styleOf(0 …
// styles - 1)), paid in cash exactly.
void sell(kv::db::Database &db, bool server, int till, quint32 seed, Tally &tally,
          const std::function<QString(int)> &styleOf = style, int styles = kStyles,
          int bills = kBillsPerTill, int mostLines = 3)
{
    QRandomGenerator rng(seed);
    kv::till::TillSettings settings;
    settings.initial = QStringLiteral("Z");
    const QString terminal = QStringLiteral("TILL%1").arg(till);
    // Every step of a bill (the number, the look-ups, the scan log, Finish) is a clerk's
    // action: a failure of any is told and the till goes on with the next bill.
    for (int n = 0; n < bills; ++n) {
        try {
            const QString label = server ? QStringLiteral("TBA")
                                         : QStringLiteral("Z")
                    + kv::core::nextBillNumber(db, QStringLiteral("SaleAccount"));
            kv::till::SaleBill bill(settings);
            const int lines = 1 + int(rng.bounded(quint32(mostLines)));
            for (int l = 0; l < lines; ++l) {
                const kv::till::Lookup found = kv::till::findGoods(
                    db, styleOf(int(rng.bounded(styles))), bill.keys(), kDay);
                if (found.outcome != kv::till::Lookup::Outcome::Found
                    || !kv::core::styleInStock(db, found.piece))
                    continue;
                bill.addLine(found.piece, 0);
                kv::till::logScan(db, label, found.piece, QStringLiteral("ANN"), terminal, kDay,
                                  QTime(10, 0));
            }
            if (bill.isEmpty())
                continue;
            bill.received = bill.amountDue().toPlainString();
            kv::till::FinishInput in;
            in.saleDate = kDay;
            in.saleTime = QTime(10, 0);
            in.billLabel = label;
            in.serverDatabase = server;
            in.user = QStringLiteral("ANN");
            in.computerName = terminal;
            in.terminal = terminal;
            std::optional<kv::till::FinishRefused> refused;
            try {
                kv::till::storeSale(db, bill, in);
                ++tally.bills;
            } catch (const kv::till::FinishRefused &e) {
                refused = e;
            }
            if (refused) {
                ++tally.refusals;
                for (const kv::till::SaleLine &line : bill.lines())
                    if (line.piece.styleNo.size() > 0
                        && piecesLeft(db, line.piece.styleNo, line.piece.unitPrice, bill.keys())
                            > 0) {
                        ++tally.refusedWithStock;
                        tally.notes << QStringLiteral("refused with %1 in stock: %2")
                                           .arg(line.piece.styleNo, refused->refusal().text);
                        break;
                    }
            }
        } catch (const std::exception &e) {
            tally.failed(e);
        }
    }
}

// A till exchanging the old bills in order: one line taken back, a piece of the same style
// added in its place, Finish. The other exchanging till works through the same bills.
void exchangeBills(kv::db::Database &db, bool server, int till, quint32 seed, Tally &tally)
{
    using kv::exchange::ExchangeState;
    QRandomGenerator rng(seed);
    kv::exchange::ExchangeSettings settings;
    settings.initial = QStringLiteral("Z");
    settings.userStatus = 1;
    settings.serverDatabase = server;
    kv::exchange::FinishContext ctx;
    ctx.initial = QStringLiteral("Z");
    ctx.serverDatabase = server;
    ctx.user = QStringLiteral("ANN");
    ctx.computerName = QStringLiteral("TILL%1").arg(till);
    ctx.time = QTime(11, 0);
    for (int n = 1; n <= kOldBills; ++n) {
        try {
            const QString digits = kv::till::padBillNumber(n);
            if (kv::exchange::checkBill(db, digits, kv::exchange::AdministratorExchangeDays, kDay)
                    .outcome
                != kv::exchange::BillCheck::Outcome::Open) {
                ++tally.billsReplaced;
                continue;
            }
            ExchangeState state(db, settings);
            state.open(digits, kDay);
            state.loadPaymentType();
            const int row = 1 + int(rng.bounded(2));
            const QString key = state.lines()[size_t(row - 1)].pieceKey;
            const ExchangeState::RemoveResult back = state.shopReturn(row);
            if (!back.done) {
                ++tally.takeBacksRefused;
                continue;
            }
            const QString styleNo
                = db.scalar(QStringLiteral("SELECT StyleNo FROM Barcode WHERE Billno = ? AND "
                                           "Barcodenum = ?"),
                            {key.left(7), key.mid(7)})
                      .toString();
            bool stored = false;
            for (int attempt = 0; attempt < 50 && !stored; ++attempt) {
                if (state.lineCount() == 2)
                    state.removeNewLine(2);
                // The piece looked up may leave the stock before it is added: look up again.
                if (state.pressAdd(styleNo).outcome
                        != ExchangeState::AddResult::Outcome::LookedUp
                    || state.pressAdd(styleNo, QStringLiteral("0")).outcome
                        != ExchangeState::AddResult::Outcome::Appended) {
                    state.resetGoodsEntry();
                    continue;
                }
                const kv::exchange::ExchangeBill bill = state.bill();
                if (kv::exchange::checkFinish(bill, ctx).outcome
                    != kv::exchange::FinishCheck::Outcome::Commit) {
                    ++tally.errors;
                    tally.notes << QStringLiteral("exchange of bill %1 not ready").arg(n);
                    break;
                }
                try {
                    kv::exchange::storeExchange(db, bill, ctx);
                    stored = true;
                    ++tally.bills;
                } catch (const kv::exchange::ExchangeRefused &e) {
                    if (e.refusal().text == QLatin1String("This bill number allrady damaged.")) {
                        ++tally.billsReplaced;
                        break;
                    }
                    ++tally.newPieceSold;
                }
            }
        } catch (const std::exception &e) {
            tally.failed(e);
        }
    }
}

// ---- The bill numbers

QString numberTillStyle(int till)
{
    return QStringLiteral("NT%1").arg(till, 10, 10, QLatin1Char('0'));
}

// Each numbering till's style, with a piece for every line it may sell.
void seedNumberTills(kv::db::Database &db)
{
    kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
    kv::db::Transaction tx(db);
    for (int t = 1; t <= kNumberTills; ++t) {
        for (int i = 1; i <= 2 * kNumberSales; ++i)
            kv::test::addPiece(db,
                               {.barcodeNum = QStringLiteral("N%1%2").arg(t).arg(i, 5, 10, QLatin1Char('0')),
                                .styleNo = numberTillStyle(t),
                                .unitPrice = QStringLiteral("700")});
        kv::test::addStock(db, numberTillStyle(t), QStringLiteral("700"), 2 * kNumberSales);
    }
    tx.commit();
}

// A numbering till: its sales of its own style, the units of work run again counted.
void sellNumbered(kv::db::Database &db, bool server, int till, quint32 seed, Tally &tally)
{
    kv::db::setRetryPause([&tally](int attempt) {
        ++tally.runAgain;
        QThread::msleep(ulong(5 * attempt + QRandomGenerator::global()->bounded(15 * attempt)));
    });
    sell(db, server, till, seed, tally, [till](int) { return numberTillStyle(till); }, 1,
         kNumberSales, 2);
}

// ---- The back office

constexpr int kOfficeStyles = 4;
constexpr int kPiecesPerPrice = 60;
constexpr int kOfficeRounds = 40;
constexpr int kInvoiceSaves = 300; // a till's invoices in the invoice-number race
const QString kCustomer = QStringLiteral("0100000001");
const QString kPacketChallan = QStringLiteral("I000001");

QString officeStyle(int s)
{
    return QStringLiteral("WS%1").arg(s + 1, 10, 10, QLatin1Char('0'));
}

// Two prices a style: the older line at the lower price holds the higher barcode numbers.
QString officePrice(int s, int line)
{
    return QString::number(800 + 100 * line + 10 * s);
}

kv::wholesale::InvoiceShop invoiceShop()
{
    return {QStringLiteral("00000107"), QStringLiteral("Alpha-Uttara"),
            Money::whole(15), *Money::parse(QStringLiteral("0.15")), QStringLiteral("clerk")};
}

void seedOffice(kv::db::Database &db, int piecesPerPrice = kPiecesPerPrice)
{
    kv::test::addProduct(db, QStringLiteral("P01"), QStringLiteral("Shirt"));
    kv::db::Transaction tx(db);
    for (int s = 0; s < kOfficeStyles; ++s)
        for (int l = 0; l < 2; ++l) {
            for (int i = 1; i <= piecesPerPrice; ++i)
                kv::test::addPiece(db,
                                   {.barcodeNum = QStringLiteral("%1%2%3")
                                                      .arg(QChar(u'A' + s))
                                                      .arg(1 - l)
                                                      .arg(i, 4, 10, QLatin1Char('0')),
                                    .styleNo = officeStyle(s),
                                    .unitPrice = officePrice(s, l)});
            db.exec(QStringLiteral("INSERT INTO ShopStock (Pid, ReceiveQuantity, QuantityonHand, "
                                   "SoldQuantity, SalePrice, StyleNo, StockStatus, StockDate) "
                                   "VALUES ('P01', ?, ?, 0, ?, ?, '1', ?)"),
                    {piecesPerPrice, piecesPerPrice, officePrice(s, l).toInt(), officeStyle(s),
                     QDate(2024, 1 + l, 1)});
        }
    db.exec(QStringLiteral("INSERT INTO market (market_code, market_name) VALUES ('M1', 'Lake')"));
    db.exec(QStringLiteral("INSERT INTO customer_info (market_code, cus_code, cus_name) VALUES "
                           "('M1', ?, 'Rahim Traders')"),
            {kCustomer});
    db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                           "VatAmount, Spare) VALUES (0, 0, ?, 0, 0)"),
            {kDay.addDays(-1)});
    // The day's book has moved before any till starts (the morning's tea), so the closing
    // till has a day to close from its first round, however late the others begin.
    db.exec(QStringLiteral("INSERT INTO ShopExpense (AccountsCode, Purpose, ExpenseAmount, "
                           "ExpDate, ExpTime) VALUES (1, 'Tea', 10, ?, '08:00')"),
            {kDay});
    tx.commit();
}

// The goods packet both importing tills receive: two styles of its own.
void writeOfficePacket(const QString &path)
{
    kv::test::GoodsPacketFile p(path);
    for (int s = 0; s < 2; ++s) {
        const QString styleNo = QStringLiteral("WP%1").arg(s + 1, 10, 10, QLatin1Char('0'));
        p.addLine(kPacketChallan, QStringLiteral("P01"), 20, 700, styleNo, QStringLiteral("D1"), kDay);
        p.addPieces(kPacketChallan, QStringLiteral("P01"), 20, QStringLiteral("700"), styleNo, kDay,
                    QStringLiteral("P%1-").arg(s));
    }
    p.close();
}

struct OfficeTally
{
    QMap<QString, int> counts;
    QStringList notes;

    void error(const QString &where, const std::exception &e)
    {
        if (waitRanOut(e)) {
            ++counts[QStringLiteral("waitsRanOut")];
            return;
        }
        ++counts[QStringLiteral("errors")];
        notes << where + QStringLiteral(": ") + QString::fromUtf8(e.what());
    }
    void print() const
    {
        for (auto it = counts.begin(); it != counts.end(); ++it)
            std::printf("%s=%d\n", qPrintable(it.key()), it.value());
        for (const QString &n : notes)
            std::printf("note=%s\n", qPrintable(n));
    }
};

kv::wholesale::InvoiceLine invoiceLine(int s, qint64 quantity, bool unsaved = true)
{
    return {QStringLiteral("P01"), officeStyle(s), quantity, quantity, Money::whole(1000), Money(), unsaved};
}

// A new cash invoice of one line, up to `most` pieces of a style, counted as saved or refused.
void saveInvoice(kv::wholesale::InvoiceBook &book, kv::core::HeadOfficeLink &link, QRandomGenerator &rng,
                 quint32 most, OfficeTally &tally)
{
    const std::vector<kv::wholesale::InvoiceLine> lines {invoiceLine(int(rng.bounded(kOfficeStyles)), 1 + rng.bounded(most))};
    const auto saved = book.save(kv::test::wholesale::invoiceEntry(kCustomer, lines, kDay, kv::wholesale::kCash, invoiceShop().vatRate), link);
    ++tally.counts[std::holds_alternative<kv::wholesale::SavedInvoice>(saved) ? QStringLiteral("invoices") : QStringLiteral("invoiceRefusals")];
}

// Saves invoices, and recalls the customer's invoices to return one of their lines or add one.
void invoices(kv::db::Database &db, quint32 seed, OfficeTally &tally)
{
    QRandomGenerator rng(seed);
    kv::wholesale::InvoiceBook book(db, invoiceShop());
    kv::core::HeadOfficeLink link;
    for (int n = 0; n < kOfficeRounds; ++n) {
        try {
            saveInvoice(book, link, rng, 3, tally);

            QStringList numbers;
            for (kv::db::RecordSet r
                 = db.query(QStringLiteral("SELECT SBillno FROM CustomerAccount ORDER BY SBillno"));
                 !r.eof();
                 r.moveNext()) {
                numbers << r.field(0).toString();
            }
            if (numbers.isEmpty())
                continue;
            const QString number = numbers.at(int(rng.bounded(quint32(numbers.size()))));
            const auto recalled = book.recall(number);
            if (!recalled || recalled->lines.empty())
                continue;
            if (rng.bounded(2) == 0) {
                const auto &line = recalled->lines[rng.bounded(quint32(recalled->lines.size()))].line;
                const auto returned = book.returnLine(number, recalled->areaCode, recalled->customerCode, line, link);
                ++tally.counts[std::holds_alternative<kv::wholesale::ReturnedLine>(returned) ? QStringLiteral("linesReturned") : QStringLiteral("lineReturnsRefused")];
            } else {
                kv::wholesale::InvoiceEntry entry;
                for (const auto &r : recalled->lines)
                    entry.lines.push_back(r.line);
                entry.lines.push_back(invoiceLine(int(rng.bounded(kOfficeStyles)), 1 + rng.bounded(2)));
                entry.customerCode = recalled->customerCode;
                entry.areaCode = recalled->areaCode;
                entry.invoiceDate = kDay;
                entry.deliveryDate = kDay;
                const auto again = book.resave(number, entry, link);
                ++tally.counts[std::holds_alternative<kv::wholesale::SavedInvoice>(again) ? QStringLiteral("resaves") : QStringLiteral("resavesRefused")];
            }
        } catch (const std::exception &e) {
            tally.error(QStringLiteral("invoice"), e);
        }
    }
}

// Saves invoices one after another as fast as it can, a piece or two of a style each: what a
// clerk would be told of a save that failed is noted (a refusal is the program's own notice).
void invoiceSaves(kv::db::Database &db, quint32 seed, OfficeTally &tally)
{
    QRandomGenerator rng(seed);
    kv::wholesale::InvoiceBook book(db, invoiceShop());
    kv::core::HeadOfficeLink link;
    for (int n = 0; n < kInvoiceSaves; ++n) {
        try {
            saveInvoice(book, link, rng, 2, tally);
        } catch (const std::exception &e) {
            if (waitRanOut(e))
                ++tally.counts[QStringLiteral("invoiceWaitsRanOut")];
            else
                tally.error(QStringLiteral("invoice save"), e);
        }
    }
}

// Scans pieces for a transfer and finishes it; now and then a central return.
void transfers(kv::db::Database &db, quint32 seed, OfficeTally &tally)
{
    QRandomGenerator rng(seed);
    const kv::returns::TransferInput input {QStringLiteral("S007"), QStringLiteral("S011"), kDay, kDay};
    for (int n = 0; n < kOfficeRounds; ++n) {
        try {
            const int scans = 1 + int(rng.bounded(3));
            for (int i = 0; i < scans; ++i) {
                if (!kv::returns::scanPiece(db, officeStyle(int(rng.bounded(kOfficeStyles)))).refusal)
                    ++tally.counts[QStringLiteral("transferScans")];
                else
                    ++tally.counts[QStringLiteral("transferScansRefused")];
            }
            const auto finished = kv::returns::finishTransfer(db, input);
            ++tally.counts[std::holds_alternative<kv::returns::StoredTransfer>(finished) ? QStringLiteral("transfers") : QStringLiteral("transfersRefused")];
            if (n % 4 == 0) {
                const auto done = kv::returns::commitReturn(
                    db, {QStringLiteral("Loss"), officeStyle(int(rng.bounded(kOfficeStyles))), QString::number(1 + rng.bounded(2)), kDay});
                if (const auto *d = std::get_if<kv::returns::ReturnDone>(&done))
                    tally.counts[QStringLiteral("centrallyReturned")] += d->changed;
            }
        } catch (const std::exception &e) {
            tally.error(QStringLiteral("transfer"), e);
        }
    }
}

kv::customers::ReturnShop returnShop()
{
    return {QStringLiteral("00000107"), QStringLiteral("clerk"), kDay, *Money::parse(QStringLiteral("0.15")), kDay};
}

// Scans the customer's returned pieces and finishes every third scan.
void customerReturns(kv::db::Database &db, quint32 seed, OfficeTally &tally)
{
    QRandomGenerator rng(seed);
    for (int n = 1; n <= kOfficeRounds * 2; ++n) {
        try {
            const auto scanned = kv::customers::scanReturn(db, kCustomer, officeStyle(int(rng.bounded(kOfficeStyles))),
                                                           returnShop().vatRate);
            ++tally.counts[scanned.refusal ? QStringLiteral("returnScansRefused") : QStringLiteral("returnScans")];
            if (n % 3 == 0) {
                const auto finished = kv::customers::finishReturns(db, returnShop());
                tally.counts[QStringLiteral("returnsHeld")] += int(finished.held.size());
                ++tally.counts[QStringLiteral("returnFinishes")];
            }
        } catch (const std::exception &e) {
            tally.error(QStringLiteral("customer return"), e);
        }
    }
}

// The day closed again and again while the other tills book on it.
void closeTheDay(kv::db::Database &db, OfficeTally &tally)
{
    for (int n = 1; n <= kOfficeRounds; ++n) {
        try {
            if (kv::core::closeDayBook(db, kDay, kDay.addDays(-1), QStringLiteral("15"),
                                       QDateTime(kDay, QTime(20, 0))))
                ++tally.counts[QStringLiteral("closes")];
        } catch (const std::exception &e) {
            tally.error(QStringLiteral("close"), e);
        }
    }
}

// One till selling the back office's styles throughout.
void sellOffice(kv::db::Database &db, bool server, int till, quint32 seed, OfficeTally &tally)
{
    Tally sold;
    sell(db, server, till, seed, sold, officeStyle, kOfficeStyles);
    tally.counts[QStringLiteral("sales")] += sold.bills;
    tally.counts[QStringLiteral("salesRefused")] += sold.refusals;
    tally.counts[QStringLiteral("errors")] += sold.errors;
    tally.counts[QStringLiteral("waitsRanOut")] += sold.waitsRanOut;
    tally.notes += sold.notes;
}

void importOfficePacket(kv::db::Database &db, const QString &path, OfficeTally &tally)
{
    try {
        kv::db::Database packet;
        if (!kv::hoexchange::openPacket(packet, path))
            throw std::runtime_error("the packet did not open");
        kv::hoexchange::importGoodsPacket(db, packet, QFileInfo(path).dir().filePath(QStringLiteral("Image")));
        ++tally.counts[QStringLiteral("imports")];
    } catch (const kv::hoexchange::PacketRefused &e) {
        if (e.text() == kv::hoexchange::alreadyReceivedMessage())
            ++tally.counts[QStringLiteral("importsRefused")];
        else
            tally.error(QStringLiteral("import"), e);
    } catch (const std::exception &e) {
        tally.error(QStringLiteral("import"), e);
    }
}

int officeChild(kv::db::Database &db, bool server, const QStringList &args)
{
    OfficeTally tally;
    const QString role = args[0];
    const quint32 seed = args[4].toUInt();
    if (role == QLatin1String("invoices"))
        invoices(db, seed, tally);
    else if (role == QLatin1String("invoice-saves"))
        invoiceSaves(db, seed, tally);
    else if (role == QLatin1String("transfers"))
        transfers(db, seed, tally);
    else if (role == QLatin1String("returns"))
        customerReturns(db, seed, tally);
    else if (role == QLatin1String("office-sell"))
        sellOffice(db, server, args[1].toInt(), seed, tally);
    else if (role == QLatin1String("closes"))
        closeTheDay(db, tally);
    else
        importOfficePacket(db, args.value(5), tally);
    tally.print();
    std::fflush(stdout);
    return 0;
}

int trialChild(const QStringList &args)
{
    // role, till number, engine, database, seed
    const bool server = args[2] == QLatin1String("postgres");
    kv::db::ConnectionSpec spec;
    if (server) {
        spec = kv::test::PgServer::fromEnvironment().spec(args[3]);
    } else {
        spec.database = args[3];
    }
    kv::db::Database db;
    if (!db.open(spec))
        return 2;
    if (args[0] != QLatin1String("sell") && args[0] != QLatin1String("exchange")
        && args[0] != QLatin1String("numbers"))
        return officeChild(db, server, args);
    Tally tally;
    if (args[0] == QLatin1String("sell"))
        sell(db, server, args[1].toInt(), args[4].toUInt(), tally);
    else if (args[0] == QLatin1String("numbers"))
        sellNumbered(db, server, args[1].toInt(), args[4].toUInt(), tally);
    else
        exchangeBills(db, server, args[1].toInt(), args[4].toUInt(), tally);
    tally.print();
    std::fflush(stdout);
    return 0;
}

int scalarInt(kv::db::Database &db, const QString &sql, const QVariantList &values = {})
{
    return db.scalar(sql, values).toInt();
}

// The tills as processes of this program, one a role: till number t (from 1), the engine,
// the database, seed + t and the extra argument when there is one. What they tell is summed by
// name; error says what went wrong with a process.
struct TillsRun
{
    QMap<QString, int> total;
    QStringList notes;
    QString error;
};

using Tills = std::vector<std::unique_ptr<QProcess>>;

Tills startTills(const QStringList &roles, bool server, const QString &database, quint32 seed,
                 const QString &extra, TillsRun &run)
{
    Tills tills;
    for (int t = 1; t <= roles.size(); ++t) {
        QStringList args {QStringLiteral("--trial-child"), roles[t - 1], QString::number(t),
                          server ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
                          database, QString::number(seed + quint32(t))};
        if (!extra.isEmpty())
            args << extra;
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QCoreApplication::applicationFilePath(), args);
        if (!p->waitForStarted(10000))
            run.error = QStringLiteral("till %1 did not start").arg(t);
        tills.push_back(std::move(p));
    }
    return tills;
}

// Waits for the tills and sums what they tell.
void finishTills(Tills &tills, const QStringList &roles, int waitMs, TillsRun &run)
{
    for (size_t t = 0; t < tills.size(); ++t) {
        QProcess &p = *tills[t];
        // A till may have ended already, while the test waited for it otherwise.
        if ((p.state() != QProcess::NotRunning && !p.waitForFinished(waitMs))
            || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            run.error = QStringLiteral("till %1 (%2) did not end well").arg(t + 1).arg(roles[int(t)]);
            continue;
        }
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq < 0)
                continue;
            const QString name = QString::fromUtf8(line.left(eq));
            if (name == QLatin1String("note"))
                run.notes << QString::fromUtf8(line.mid(eq + 1));
            else
                run.total[name] += line.mid(eq + 1).toInt();
        }
    }
}

TillsRun runTills(const QStringList &roles, bool server, const QString &database, quint32 seed,
                  const QString &extra, int waitMs)
{
    TillsRun run;
    Tills tills = startTills(roles, server, database, seed, extra, run);
    finishTills(tills, roles, waitMs, run);
    return run;
}

} // namespace

class TestCounterTrial : public QObject
{
    Q_OBJECT

private slots:
    void fourTills_data() { kv::test::engineRowsOnly(); }
    void fourTills()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        seed(db);
        const bool server = engine == EngineUnderTest::Postgres;
        const QString database = shop.spec().database;
        const quint32 seed = QRandomGenerator::global()->generate();

        const TillsRun run = runTills({QStringLiteral("sell"), QStringLiteral("sell"),
                                       QStringLiteral("exchange"), QStringLiteral("exchange")},
                                      server, database, seed, QString(), 240000);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        const QMap<QString, int> &total = run.total;
        const QStringList &notes = run.notes;

        // The data afterwards. A live bill is one not replaced by an exchange; a line of it
        // taken back by an exchange that never finished does not hold its piece.
        const QString onLiveBill = QStringLiteral(
            "FROM SaleDetail d INNER JOIN SaleAccount a ON a.SBillNo = d.SBillno "
            "WHERE a.Status <> '0' AND d.ChangeStatus = ?");
        const int onTwoBills = scalarInt(
            db,
            QStringLiteral("SELECT COUNT(*) FROM (SELECT d.Billno, d.Barcodenum ")
                + onLiveBill
                + QStringLiteral(" GROUP BY d.Billno, d.Barcodenum HAVING COUNT(*) > 1) x"),
            {false});
        const int inStockAndSold = scalarInt(
            db,
            QStringLiteral("SELECT COUNT(*) FROM Barcode b WHERE b.Status = '1' AND EXISTS "
                           "(SELECT 1 ")
                + onLiveBill
                + QStringLiteral(" AND d.Billno = b.Billno AND d.Barcodenum = b.Barcodenum)"),
            {false});
        QStringList drift;
        for (int s = 0; s < kStyles; ++s) {
            const int counted
                = scalarInt(db,
                            QStringLiteral("SELECT SUM(QuantityonHand) FROM ShopStock WHERE "
                                           "StyleNo = ?"),
                            {style(s)});
            const int pieces = scalarInt(db,
                                         QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE "
                                                        "StyleNo = ? AND Status IN ('1', '9')"),
                                         {style(s)});
            if (counted != pieces)
                drift << QStringLiteral("%1: %2 counted, %3 in stock")
                             .arg(style(s))
                             .arg(counted)
                             .arg(pieces);
        }
        const int withoutLines
            = scalarInt(db,
                        QStringLiteral("SELECT COUNT(*) FROM SaleAccount a WHERE NOT EXISTS "
                                       "(SELECT 1 FROM SaleDetail d WHERE d.SBillno = a.SBillNo)"));
        const int held = scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE Status = '9'"));
        const int pieces = scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM Barcode"));

        qInfo("seed %u: %d bills stored (%d of them exchanges), %d refused (%d while the style "
              "had stock), %d take-backs refused, %d exchanges found their bill replaced, %d new "
              "pieces sold meanwhile, %d refused after their wait ran out, %d errors; %d pieces "
              "checked: %d on two live bills, %d in "
              "stock and on a live bill, %d held, %lld styles off, %d bills without lines",
              seed,
              total.value(QStringLiteral("bills")),
              scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM SaleAccount WHERE Status = '2'")),
              total.value(QStringLiteral("refusals")),
              total.value(QStringLiteral("refusedWithStock")),
              total.value(QStringLiteral("takeBacksRefused")),
              total.value(QStringLiteral("billsReplaced")),
              total.value(QStringLiteral("newPieceSold")),
              total.value(QStringLiteral("waitsRanOut")),
              total.value(QStringLiteral("errors")),
              pieces,
              onTwoBills,
              inStockAndSold,
              held,
              qlonglong(drift.size()),
              withoutLines);
        for (const QString &n : notes.mid(0, 10))
            qInfo("%s", qPrintable(n));

        QCOMPARE(total.value(QStringLiteral("errors")), 0);
        QCOMPARE(onTwoBills, 0);
        QCOMPARE(inStockAndSold, 0);
        QVERIFY2(drift.isEmpty(), qPrintable(drift.join(QStringLiteral("; "))));
        QCOMPARE(withoutLines, 0);
        QCOMPARE(total.value(QStringLiteral("refusedWithStock")), 0);
        // No old bill was exchanged twice.
        QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(DISTINCT PrevBillNo) FROM ChangeProduct")),
                 scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM ChangeProduct")));
    }

    // Eight tills, each selling goods of its own as fast as it can: the bill number is all
    // they share. No sale is refused or fails, each is stored under a number of its own, and
    // the numbers run from the first to the last without a gap but where a unit of work was run
    // again after a transient failure (its number may have been passed by meanwhile).
    void billNumbers_data() { kv::test::engineRowsOnly(); }
    void billNumbers()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        seedNumberTills(db);
        const bool server = engine == EngineUnderTest::Postgres;
        const quint32 seed = QRandomGenerator::global()->generate();
        const TillsRun run = runTills(QStringList(kNumberTills, QStringLiteral("numbers")), server,
                                      shop.spec().database, seed, QString(), 900000);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        const QMap<QString, int> &total = run.total;
        const int stored = scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM SaleAccount"));
        const int numbers = scalarInt(db, QStringLiteral("SELECT COUNT(DISTINCT SBillNo) FROM SaleAccount"));
        const int highest = scalarInt(db, QStringLiteral("SELECT MAX(SBillNo) FROM SaleAccount"));
        const int lowest = scalarInt(db, QStringLiteral("SELECT MIN(SBillNo) FROM SaleAccount"));
        const int withoutLines = scalarInt(
            db, QStringLiteral("SELECT COUNT(*) FROM SaleAccount a WHERE NOT EXISTS (SELECT 1 "
                               "FROM SaleDetail d WHERE d.SBillno = a.SBillNo)"));
        qInfo("seed %u: %d sales stored, %d refused, %d refused after their wait ran out, %d "
              "errors, %d units run again; numbers %d to %d, %d of them distinct",
              seed, total.value(QStringLiteral("bills")), total.value(QStringLiteral("refusals")),
              total.value(QStringLiteral("waitsRanOut")), total.value(QStringLiteral("errors")),
              total.value(QStringLiteral("runAgain")), lowest, highest, numbers);
        for (const QString &n : run.notes.mid(0, 10))
            qInfo("%s", qPrintable(n));

        QCOMPARE(total.value(QStringLiteral("errors")), 0);
        QCOMPARE(total.value(QStringLiteral("refusals")), 0);
        QCOMPARE(total.value(QStringLiteral("waitsRanOut")), 0);
        QCOMPARE(total.value(QStringLiteral("bills")), kNumberTills * kNumberSales);
        QCOMPARE(stored, kNumberTills * kNumberSales);
        QCOMPARE(numbers, stored);
        QCOMPARE(withoutLines, 0);
        QCOMPARE(lowest, 1);
        QVERIFY2(highest - stored <= total.value(QStringLiteral("runAgain")),
                 qPrintable(QStringLiteral("%1 numbers passed by, %2 units run again")
                                .arg(highest - stored)
                                .arg(total.value(QStringLiteral("runAgain")))));
    }

    // A rebuild on the shop server while a till sells: the rebuild's reading is made to last
    // until the till has stored a share of its bills (or half a minute, longer than any sale
    // may wait). No sale is refused, and the stock lines rebuilt then hold, for every style and
    // price, the pieces in stock and those gone, the sales made during the reading included.
    void rebuildBesideSales()
    {
        KV_REQUIRE_PG();
        kv::test::ShopDb shop(EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        auto &db = shop.db();
        seed(db);
        // Lines out of step with the pieces, for the rebuild to mend.
        db.exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = QuantityonHand + 5, SoldQuantity = 99"));
        kv::db::Database watch;
        QVERIFY(watch.open(shop.spec()));
        const auto stored = [&watch] {
            return scalarInt(watch, QStringLiteral("SELECT COUNT(*) FROM SaleAccount"));
        };
        const int before = stored();
        const quint32 seed = QRandomGenerator::global()->generate();
        TillsRun run;
        Tills tills = startTills({QStringLiteral("sell")}, true, shop.spec().database, seed, QString(), run);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));

        bool waited = false;
        int soldWhileReading = 0;
        const qint64 lines = kv::stock::rebuildShopStock(db, [&](int percent) {
            if (waited || percent <= 0 || percent >= 100)
                return;
            waited = true;
            QElapsedTimer clock;
            clock.start();
            while (stored() - before < kBillsPerTill / 3 && clock.elapsed() < 30000
                   && tills.front()->state() != QProcess::NotRunning)
                tills.front()->waitForFinished(50);
            soldWhileReading = stored() - before;
        });
        finishTills(tills, {QStringLiteral("sell")}, 240000, run);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        qInfo("seed %u: %lld lines, %d bills stored while the rebuild read, %d in all, %d refused, "
              "%d errors",
              seed, qlonglong(lines), soldWhileReading, run.total.value(QStringLiteral("bills")),
              run.total.value(QStringLiteral("refusals")), run.total.value(QStringLiteral("errors")));
        for (const QString &n : run.notes.mid(0, 10))
            qInfo("%s", qPrintable(n));

        QVERIFY(waited);
        QVERIFY(soldWhileReading >= kBillsPerTill / 3);
        QCOMPARE(run.total.value(QStringLiteral("refusals")), 0);
        QCOMPARE(run.total.value(QStringLiteral("errors")), 0);
        QVERIFY(lines >= kStyles);
        // Every style's line holds its pieces in stock and those gone.
        QStringList apart = kv::test::stockLinesApart(db);
        for (int s = 0; s < kStyles; ++s) {
            const int sold = scalarInt(db, QStringLiteral("SELECT SUM(SoldQuantity) FROM ShopStock WHERE StyleNo = ?"),
                                       {style(s)});
            const int gone = scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE StyleNo = ? AND "
                                                          "Status <> '1'"),
                                       {style(s)});
            if (sold != gone)
                apart << QStringLiteral("%1: %2 sold, %3 pieces gone").arg(style(s)).arg(sold).arg(gone);
        }
        QVERIFY2(apart.isEmpty(), qPrintable(apart.join(QStringLiteral("; "))));
    }

    void backOffice_data() { kv::test::engineRowsOnly(); }
    void backOffice()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        seedOffice(db);
        const bool server = engine == EngineUnderTest::Postgres;
        const quint32 seed = QRandomGenerator::global()->generate();
        QTemporaryDir dir;
        const QString packet = dir.filePath(QStringLiteral("Recive Product.dll"));
        writeOfficePacket(packet);

        const QStringList roles {QStringLiteral("import"), QStringLiteral("import"),
                                 QStringLiteral("invoices"), QStringLiteral("invoices"),
                                 QStringLiteral("transfers"), QStringLiteral("transfers"),
                                 QStringLiteral("returns"), QStringLiteral("returns"),
                                 QStringLiteral("office-sell"), QStringLiteral("closes")};
        const TillsRun run = runTills(roles, server, shop.spec().database, seed, packet, 300000);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        const QMap<QString, int> &total = run.total;
        const QStringList &notes = run.notes;

        // Every scanned transfer piece transferred or still pending.
        const int transferred = scalarInt(db, QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM BranchChange"));
        const int pendingTransfer = scalarInt(db, QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM BranchScanData"));
        // Pending customer returns counted past their line, or on a line that is gone (the
        // invoice screen may return a line after its pieces were scanned: counted, not failed).
        const int returnsPastLine = scalarInt(
            db, QStringLiteral("SELECT COUNT(*) FROM CusReturnScan r WHERE NOT EXISTS (SELECT 1 FROM "
                               "product_sales s WHERE s.invoice_no = r.invoice_no AND s.StyleNo = "
                               "r.StyleNo AND s.invoice_qnty >= r.Quantity)"));
        const kv::customers::FinishedReturns last = kv::customers::finishReturns(db, returnShop());
        // Each style's sold pieces are those on the till's bills and on the invoices' lines:
        // a line returned twice, or twice on one invoice, puts them apart.
        QStringList soldApart;
        for (int s = 0; s < kOfficeStyles; ++s) {
            const int sold = scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE StyleNo = ? AND Status = '0'"), {officeStyle(s)});
            const int onBills = scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM SaleDetail d INNER JOIN Barcode b ON "
                                                             "b.Billno = d.Billno AND b.Barcodenum = d.Barcodenum WHERE b.StyleNo = ?"),
                                          {officeStyle(s)});
            const int onInvoices = scalarInt(db, QStringLiteral("SELECT COALESCE(SUM(invoice_qnty), 0) FROM product_sales WHERE StyleNo = ?"),
                                             {officeStyle(s)});
            if (sold != onBills + onInvoices)
                soldApart << QStringLiteral("%1: %2 sold, %3 on bills, %4 on invoices").arg(officeStyle(s)).arg(sold).arg(onBills).arg(onInvoices);
        }
        const int inStockAndOnBill = scalarInt(
            db, QStringLiteral("SELECT COUNT(*) FROM Barcode b WHERE b.Status = '1' AND EXISTS (SELECT 1 FROM "
                               "SaleDetail d WHERE d.Billno = b.Billno AND d.Barcodenum = b.Barcodenum)"));
        const int twiceOnInvoice = scalarInt(
            db, QStringLiteral("SELECT COUNT(*) FROM (SELECT invoice_no, StyleNo FROM product_sales GROUP BY "
                               "invoice_no, StyleNo HAVING COUNT(*) > 1) x"));
        const QStringList linesApart = kv::test::stockLinesApart(db);

        qInfo("seed %u: %d invoices (%d refused), %d lines returned (%d refused), %d re-saves (%d refused); "
              "%d transfer scans (%d refused), %d transfers, %d pieces returned centrally; %d return scans "
              "(%d refused), %d return Finishes, %d held; %d sales (%d refused); %d imports, %d refused as "
              "received; %d refused after their wait ran out, %d errors. Transferred %d, pending %d; %d returns past their line, %d held at the end, "
              "%lld styles sold apart, %d pieces in stock and on a bill, %d styles twice on an invoice, "
              "%lld stock lines apart",
              seed, total.value(QStringLiteral("invoices")), total.value(QStringLiteral("invoiceRefusals")),
              total.value(QStringLiteral("linesReturned")), total.value(QStringLiteral("lineReturnsRefused")),
              total.value(QStringLiteral("resaves")), total.value(QStringLiteral("resavesRefused")),
              total.value(QStringLiteral("transferScans")), total.value(QStringLiteral("transferScansRefused")),
              total.value(QStringLiteral("transfers")), total.value(QStringLiteral("centrallyReturned")),
              total.value(QStringLiteral("returnScans")), total.value(QStringLiteral("returnScansRefused")),
              total.value(QStringLiteral("returnFinishes")), total.value(QStringLiteral("returnsHeld")),
              total.value(QStringLiteral("sales")), total.value(QStringLiteral("salesRefused")),
              total.value(QStringLiteral("imports")), total.value(QStringLiteral("importsRefused")),
              total.value(QStringLiteral("waitsRanOut")), total.value(QStringLiteral("errors")),
              transferred, pendingTransfer, returnsPastLine,
              int(last.held.size()), qlonglong(soldApart.size()), inStockAndOnBill, twiceOnInvoice,
              qlonglong(linesApart.size()));
        for (const QString &n : notes.mid(0, 10))
            qInfo("%s", qPrintable(n));

        QCOMPARE(total.value(QStringLiteral("errors")), 0);
        QVERIFY(total.value(QStringLiteral("closes")) > 0);
        // Every unit that booked on the day after a close amended the close by what it moved,
        // side by side with the others: the close is what the day's records give.
        const std::optional<kv::core::DaySummary> close = kv::core::dayClose(db, kDay);
        QVERIFY(close);
        QVERIFY(*close == kv::core::workOutDay(db, kDay, kDay.addDays(-1)));
        QCOMPARE(transferred + pendingTransfer, total.value(QStringLiteral("transferScans")));
        QVERIFY2(soldApart.isEmpty(), qPrintable(soldApart.join(QStringLiteral("; "))));
        QCOMPARE(inStockAndOnBill, 0);
        QCOMPARE(twiceOnInvoice, 0);
        QVERIFY2(linesApart.isEmpty(), qPrintable(linesApart.join(QStringLiteral("; "))));
        QCOMPARE(total.value(QStringLiteral("imports")), 1);
        QCOMPARE(total.value(QStringLiteral("importsRefused")), 1);
        QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE Billno = ?"), {kPacketChallan}), 40);
    }

    // Two tills saving invoices beside a selling till, on the same styles: every save is
    // stored under the next free number or refused for stock in the program's words; none
    // fails with the engine's text, and the numbers run on without a gap.
    void invoiceNumbers_data() { kv::test::engineRowsOnly(); }
    void invoiceNumbers()
    {
        KV_OPEN_SHOP_DB(shop);
        auto &db = shop.db();
        seedOffice(db, 160);
        const bool server = engine == EngineUnderTest::Postgres;
        const quint32 seed = QRandomGenerator::global()->generate();
        const TillsRun run = runTills({QStringLiteral("invoice-saves"), QStringLiteral("invoice-saves"),
                                       QStringLiteral("office-sell")},
                                      server, shop.spec().database, seed, QString(), 240000);
        QVERIFY2(run.error.isEmpty(), qPrintable(run.error));
        const QMap<QString, int> &total = run.total;
        const int invoices = total.value(QStringLiteral("invoices"));
        const int accounts = scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM CustomerAccount"));
        const int numbered = scalarInt(db, QStringLiteral("SELECT COUNT(DISTINCT invoice_no) FROM product_sales"));
        QStringList numbers;
        for (kv::db::RecordSet r = db.query(QStringLiteral("SELECT SBillno FROM CustomerAccount"));
             !r.eof();
             r.moveNext()) {
            numbers << r.field(0).toString();
        }
        qint64 highest = 0;
        for (const QString &n : numbers)
            highest = std::max(highest, n.mid(6).toLongLong()); // "07" + yyMM, then the serial
        const int waitsRanOut = total.value(QStringLiteral("invoiceWaitsRanOut"));
        qInfo("seed %u: %d invoices saved, %d refused, %d refused after their wait ran out, %d "
              "failed with another text; %d sales (%d refused, %d after their wait ran out); %d "
              "account rows, highest serial %lld",
              seed, invoices, total.value(QStringLiteral("invoiceRefusals")), waitsRanOut,
              total.value(QStringLiteral("errors")), total.value(QStringLiteral("sales")),
              total.value(QStringLiteral("salesRefused")),
              total.value(QStringLiteral("waitsRanOut")), accounts, qlonglong(highest));
        for (const QString &n : run.notes.mid(0, 10))
            qInfo("%s", qPrintable(n));

        QCOMPARE(total.value(QStringLiteral("errors")), 0);
        // Each save stored, refused for stock, or refused after its wait ran out (nothing of it
        // stored, so no number lost).
        QCOMPARE(invoices + total.value(QStringLiteral("invoiceRefusals")) + waitsRanOut,
                 2 * kInvoiceSaves);
        QVERIFY(invoices + waitsRanOut > kInvoiceSaves);
        QCOMPARE(accounts, invoices);
        QCOMPARE(numbered, invoices);
        QCOMPARE(highest, qint64(invoices));
    }
};

int main(int argc, char **argv)
{
    if (argc >= 7 && qstrcmp(argv[1], "--trial-child") == 0) {
        QCoreApplication app(argc, argv);
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        return trialChild(args);
    }
    QCoreApplication app(argc, argv);
    TestCounterTrial test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_counter_trial.moc"
