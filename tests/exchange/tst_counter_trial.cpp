// The counter under contention: tills as separate processes on one shop database (the test
// program runs itself as each till), two selling styles that all four tills want and two
// exchanging the same earlier bills, each as fast as it can. Afterwards the stored data must
// hold together: no piece on two live bills, none both in stock and on a live bill, every
// style's stock count equal to its pieces in stock, no bill without lines, and no sale refused
// while its style still had pieces at the price.

#include "support/fixture.h"
#include "support/shopgoods.h"
#include "support/soldbills.h"

#include "core/session.h"
#include "core/zunik.h"
#include "exchange/exchangefinish.h"
#include "exchange/frmchange_rules.h"
#include "exchange/frmchangeproduct_rules.h"
#include "till/frmsaleproduct_rules.h"
#include "till/salefinish.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <cstdio>

using kv::Money;
using kv::test::EngineUnderTest;

namespace {

const QDate kDay(2024, 5, 30);
constexpr int kStyles = 4;
constexpr int kPiecesPerStyle = 120;
constexpr int kOldBills = 60; // two lines each, sold two days before
constexpr int kBillsPerTill = 75;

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

// What a till process tells the test, one "name=value" a line.
struct Tally
{
    int bills = 0; // bills stored
    int refusals = 0; // Finish refused
    int refusedWithStock = 0; // ... while the style still had a piece at the price
    int errors = 0; // anything else that failed
    int takeBacksRefused = 0; // the bill was replaced by the other screen meanwhile
    int billsReplaced = 0; // the bill check or Finish found the bill exchanged already
    int newPieceSold = 0; // an exchange's new piece sold meanwhile: added again
    QStringList notes;

    void print() const
    {
        std::printf("bills=%d\nrefusals=%d\nrefusedWithStock=%d\nerrors=%d\ntakeBacksRefused=%d\n"
                    "billsReplaced=%d\nnewPieceSold=%d\n",
                    bills,
                    refusals,
                    refusedWithStock,
                    errors,
                    takeBacksRefused,
                    billsReplaced,
                    newPieceSold);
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

// A till selling: one to three lines of random styles, paid in cash exactly.
void sell(kv::db::Database &db, bool server, int till, quint32 seed, Tally &tally)
{
    QRandomGenerator rng(seed);
    kv::till::TillSettings settings;
    settings.initial = QStringLiteral("Z");
    const QString terminal = QStringLiteral("TILL%1").arg(till);
    for (int n = 0; n < kBillsPerTill; ++n) {
        const QString label = server ? QStringLiteral("TBA")
                                     : QStringLiteral("Z")
                + kv::core::nextBillNumber(db, QStringLiteral("SaleAccount"));
        kv::till::SaleBill bill(settings);
        const int lines = 1 + int(rng.bounded(3));
        for (int l = 0; l < lines; ++l) {
            const kv::till::Lookup found
                = kv::till::findGoods(db, style(int(rng.bounded(kStyles))), bill.keys(), kDay);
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
        try {
            kv::till::storeSale(db, bill, in);
            ++tally.bills;
        } catch (const kv::till::FinishRefused &e) {
            ++tally.refusals;
            for (const kv::till::SaleLine &line : bill.lines())
                if (line.piece.styleNo.size() > 0
                    && piecesLeft(db, line.piece.styleNo, line.piece.unitPrice, bill.keys()) > 0) {
                    ++tally.refusedWithStock;
                    tally.notes << QStringLiteral("refused with %1 in stock: %2")
                                       .arg(line.piece.styleNo, e.refusal().text);
                    break;
                }
        } catch (const std::exception &e) {
            ++tally.errors;
            tally.notes << QString::fromUtf8(e.what());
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
            ++tally.errors;
            tally.notes << QString::fromUtf8(e.what());
        }
    }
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
    Tally tally;
    if (args[0] == QLatin1String("sell"))
        sell(db, server, args[1].toInt(), args[4].toUInt(), tally);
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

        std::vector<std::unique_ptr<QProcess>> tills;
        for (int t = 1; t <= 4; ++t) {
            auto p = std::make_unique<QProcess>();
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--trial-child"),
                      t <= 2 ? QStringLiteral("sell") : QStringLiteral("exchange"),
                      QString::number(t),
                      server ? QStringLiteral("postgres") : QStringLiteral("sqlite"),
                      database,
                      QString::number(seed + quint32(t))});
            QVERIFY(p->waitForStarted(10000));
            tills.push_back(std::move(p));
        }
        QMap<QString, int> total;
        QStringList notes;
        for (auto &p : tills) {
            QVERIFY(p->waitForFinished(240000));
            QCOMPARE(p->exitCode(), 0);
            for (const QByteArray &line : p->readAllStandardOutput().split('\n')) {
                const int eq = line.indexOf('=');
                if (eq < 0)
                    continue;
                const QString name = QString::fromUtf8(line.left(eq));
                if (name == QLatin1String("note"))
                    notes << QString::fromUtf8(line.mid(eq + 1));
                else
                    total[name] += line.mid(eq + 1).toInt();
            }
        }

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
              "pieces sold meanwhile, %d errors; %d pieces checked: %d on two live bills, %d in "
              "stock and on a live bill, %d held, %lld styles off, %d bills without lines",
              seed,
              total.value(QStringLiteral("bills")),
              scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM SaleAccount WHERE Status = '2'")),
              total.value(QStringLiteral("refusals")),
              total.value(QStringLiteral("refusedWithStock")),
              total.value(QStringLiteral("takeBacksRefused")),
              total.value(QStringLiteral("billsReplaced")),
              total.value(QStringLiteral("newPieceSold")),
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
};

int main(int argc, char **argv)
{
    if (argc == 7 && qstrcmp(argv[1], "--trial-child") == 0) {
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
