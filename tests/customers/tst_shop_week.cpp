// A week of a shop, on both engines, through the routines the windows call: cash, card and
// credit sales at the till, credit invoices and part payments, an exchange with a card
// percent, a refund exchange, a customer return, payments on account, a condition, a re-save,
// deposits, expenses and card money from the bank, every day shown and closed in the cash
// book. Then a second week of days whose book moves without a sale: nothing but card money
// from the bank, a re-save alone, a line return alone, a customer return alone, a cheque
// receipt. The figures are worked out by hand. After each day: the day's Rest + V moved by the
// money the drawer took less what it paid out, the day's Previous Amount is the day before's
// Rest, and the day figures the packet reads (cash, card, total, refund) are the cash book's.
// At the end Rest + V less the first Previous Amount is all the money in less all the money
// out, every closed day shows again what it was closed with, and every reader of a day gives
// the same figures.
//
// Then days around their closes: a day shown and closed at noon and its afternoon of every
// kind of business, closed again in the evening, a sale after midnight and a look at tomorrow;
// a day closed late after the day after it was closed; a re-save and a customer return of a
// closed day's invoice on a later day, and a re-save after that day's close. Every entry is
// stored on the clerk's day, each day's Rest + V moves by the drawer's money without a close
// by hand, and every reader of a day gives the same figures.

#include "support/databases/fixture.h"
#include "support/shops/dayfigures.h"
#include "support/shops/discount_fixture.h"
#include "support/shops/exchange_target.h"
#include "support/shops/moneyreceipt.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopprofile.h"
#include "support/shops/shopsession.h"
#include "support/shops/wholesale_seed.h"

#include "cashbook/frmbank_deposit_rules.h"
#include "cashbook/frmcardrecive_rules.h"
#include "cashbook/frmshopacc_rules.h"
#include "cashbook/designs.h"
#include "cashbook/frmshopexpence_rules.h"
#include "customers/frmCustomer_Return_rules.h"
#include "exchange/exchangefinish.h"
#include "exchange/frmchangeproduct_rules.h"
#include "hoexchange/exchangefiles.h"
#include "hoexchange/sendpacket.h"
#include "payroll/moneyentry_rules.h"
#include "reports/designs.h"
#include "till/frmdiscount_card_rules.h"
#include "till/salefinish.h"
#include "wholesale/frmconditionsale_rules.h"
#include "wholesale/invoicebook.h"

#include "core/businessday.h"
#include "core/daysales.h"
#include "core/daysummary.h"
#include "core/daysummary_internal.h"
#include "core/session.h"

#include "platform/clock.h"
#include "platform/db/storedtime.h"
#include "platform/report/report.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

using kv::Money;
using kv::test::ShopSession;

namespace {

const QDate kClosed(2026, 6, 1); // the day before the week, closed with a rest of 10000
const QDate kOpening(2026, 1, 1);
const QString kShopNo = QStringLiteral("00000107");
const QString kX = QStringLiteral("1712345678"); // three wholesale customers
const QString kY = QStringLiteral("1787654321");
const QString kZ = QStringLiteral("1799999999");
const QString kDebtor = QStringLiteral("AB0001"); // the till's debtor

QDate day(int n)
{
    return kClosed.addDays(n);
}

Money m(const char *text)
{
    return *Money::parse(QLatin1String(text));
}

// The till's goods: a style of its own for each sale, pieces enough, their stock lines.
struct Retail
{
    const char *style;
    const char *price;
    int pieces;
};
// clang-format off
const Retail kRetail[] = {
    {"RS0000000001", "1000", 6}, // cash sales, the card sale, the first exchange's old piece
    {"RS0000000002", "800", 1},  // the refund exchange's old piece
    {"RS0000000003", "1000", 1}, // the card-percent exchange's old piece
    {"RS0000000004", "500", 1},  // the credit sale
    {"RS0000000005", "2000", 1}, // the first exchange's new piece
    {"RS0000000006", "600", 1},  // the refund exchange's new piece
    {"RS0000000007", "1100", 1}, // the card-percent exchange's new piece
};
// clang-format on
QString retail(int i)
{
    return QLatin1String(kRetail[i - 1].style);
}

// The wholesale goods, each style received at 1000 a piece.
const QString kWA = QStringLiteral("WS0000000001"), kWB = QStringLiteral("WS0000000002"),
              kWC = QStringLiteral("WS0000000003"), kWD = QStringLiteral("WS0000000004"),
              kWE = QStringLiteral("WS0000000005"), kWF = QStringLiteral("WS0000000006"),
              kWG = QStringLiteral("WS0000000007");

void seed(ShopSession &shop)
{
    auto &db = shop.db();
    kv::test::wholesale::seedShop(shop, kX, QDateTime(day(1), QTime(10, 30)));
    // A shop that takes member cards, its profile as the till and the exchange read it.
    gAppConfig = kv::test::ShopProfile {.licence = kShopNo,
                                        .name = QStringLiteral("Vantu-Uttara"),
                                        .initial = QStringLiteral("S"),
                                        .openingDate = kOpening,
                                        .vatRegNo = QStringLiteral("77"),
                                        .vatRate = 15,
                                        .commissionRate = 0,
                                        .discountType = 2}
                     .insert(db);
    gShopNameParts = QStringList {QStringLiteral("Vantu"), QStringLiteral("Uttara")};
    db.exec(QStringLiteral("DELETE FROM sysinfo"));
    db.exec(QStringLiteral("INSERT INTO sysinfo (hoName, hoInitial) VALUES (?, ?)"),
            {QStringLiteral("Head Office"), QStringLiteral("HK")});
    for (const QString &customer : {kY, kZ})
        shop.insert(QStringLiteral("customer_info"),
                    {"market_code", "cus_code", "cus_name", "cus_address"},
                    {QStringLiteral("M1"), customer, QStringLiteral("Trader ") + customer.right(2),
                     QStringLiteral("2 Hill St")});
    shop.insert(QStringLiteral("CreditorsInfo"), {"emp_code", "emp_name", "actual_balance"},
                {kDebtor, QStringLiteral("Debtor"), 0.0});
    shop.insert(QStringLiteral("Bank"),
                {"BankID", "AccTitle", "BankType", "ServiceType", "BankName", "Percentage"},
                {QStringLiteral("C1"), QStringLiteral("Cards"), QStringLiteral("Card Holder"),
                 QStringLiteral("VISA"), QStringLiteral("Zeta"), 2});
    shop.insert(QStringLiteral("Bank"), {"BankID", "AccTitle", "BankType", "ServiceType", "BankName"},
                {QStringLiteral("B1"), QStringLiteral("Shop"), QStringLiteral("Current"),
                 QStringLiteral("ACC-1"), QStringLiteral("Zeta")});
    shop.insert(QStringLiteral("Bank"), {"BankID", "AccTitle", "BankType", "ServiceType", "BankName"},
                {QStringLiteral("V1"), QStringLiteral("VAT"), QStringLiteral("Vat Acc"),
                 QStringLiteral("ACC-2"), QStringLiteral("Zeta")});
    shop.insert(QStringLiteral("AccountsName"), {"AccountsCode", "AccountsName", "AccountsType"},
                {1, QStringLiteral("Office"), 1});

    int n = 0;
    for (const Retail &r : kRetail) {
        ++n;
        for (int i = 1; i <= r.pieces; ++i)
            kv::test::addPiece(db, {.barcodeNum = QStringLiteral("R%1%2").arg(n).arg(i),
                                    .styleNo = QLatin1String(r.style),
                                    .unitPrice = QLatin1String(r.price)});
        kv::test::addStock(db, QLatin1String(r.style), QLatin1String(r.price), r.pieces);
    }
    for (const QString &style : {kWA, kWB, kWC, kWD, kWE, kWF, kWG})
        kv::test::wholesale::receive(db, style, 2, kOpening);

    shop.insert(QStringLiteral("AccountRecord"),
                {"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"},
                {10000.0, 10000.0, kClosed, 0.0});
}

// ---- The roads, as each window's rules take them

kv::till::StoredSale sell(kv::db::Database &db, const QDate &on, int style,
                          kv::core::PaymentKind type, const QString &name)
{
    kv::till::SaleBill bill(kv::till::TillSettings::fromProfile());
    const kv::till::Lookup found = kv::till::findGoods(db, retail(style), bill.keys(), on);
    if (found.outcome != kv::till::Lookup::Outcome::Found)
        throw std::runtime_error("no piece of the style in stock");
    bill.addLine(found.piece, 0);
    bill.paymentType = type;
    bill.paymentName = name;
    if (type == kv::core::PaymentKind::Cash)
        bill.received = bill.amountDue().toPlainString();
    kv::till::FinishInput in;
    in.saleDate = on;
    in.saleTime = QTime(11, 0);
    in.billLabel = QStringLiteral("TBA");
    in.serverDatabase = true;
    in.user = in.computerName = in.terminal = QStringLiteral("TILL1");
    return kv::till::storeSale(db, bill, in);
}

// An exchange of the old bill's first line for a piece of the new style, settled in cash;
// with the member card, its 10 % on the new piece. Returns the refusal, or nothing.
QString exchange(kv::db::Database &db, const QDate &on, std::int64_t oldBill, int newStyle,
                 bool card)
{
    using namespace kv::exchange;
    ExchangeState state(db, ExchangeSettings::fromSession());
    state.open(QStringLiteral("%1").arg(oldBill, 7, 10, QLatin1Char('0')), on);
    if (!state.shopReturn(1).done)
        return QStringLiteral("not taken back");
    if (state.pressAdd(retail(newStyle)).outcome != ExchangeState::AddResult::Outcome::Appended)
        return QStringLiteral("not added");
    if (card) {
        kv::test::ExchangeTarget target(state);
        const kv::till::CardResult r
            = kv::till::receiveCard(kv::test::kTenPercentCard, QStringLiteral("HK"), on);
        kv::till::applyDiscountPercent(target, r.percent, kv::till::VatSettings::fromSession());
        target.setDiscountCard(r.number);
    }
    state.choosePaymentType(kv::core::PaymentKind::Cash);
    state.setPaymentName(QStringLiteral("BDT"));
    if (state.payable())
        state.setReceived(state.amountDue().toPlainString());
    FinishContext ctx = FinishContext::fromSession();
    ctx.time = QTime(12, 0);
    const ExchangeBill bill = state.bill();
    const FinishCheck check = checkFinish(bill, ctx);
    if (check.outcome != FinishCheck::Outcome::Commit)
        return check.message ? check.message->text : QStringLiteral("not committed");
    storeExchange(db, bill, ctx);
    return QString();
}

kv::wholesale::InvoiceLine line(const QString &style, qint64 qty, const char *price,
                                bool unsaved = true)
{
    return {QStringLiteral("P01"), style, qty, qty, m(price), Money(), unsaved};
}

kv::wholesale::InvoiceBook book()
{
    return kv::wholesale::InvoiceBook(gShopConnection, kv::wholesale::InvoiceShop::fromSession());
}

// An invoice of the customer saved today; `paid` at the invoice (0: on credit). Its number.
QString invoice(const QString &customer, const std::vector<kv::wholesale::InvoiceLine> &lines,
                const char *paid, const QString &type = kv::wholesale::kCash)
{
    kv::wholesale::InvoiceEntry e = kv::test::wholesale::invoiceEntry(
        customer, lines, kv::clock::today(), type, m("0.15"));
    e.paid = m(paid);
    kv::core::HeadOfficeLink link;
    const auto saved = book().save(e, link);
    if (const auto *refused = std::get_if<kv::ui::Notice>(&saved))
        throw std::runtime_error(refused->text.toStdString());
    return std::get<kv::wholesale::SavedInvoice>(saved).invoiceNo;
}

QString receive(const QString &customer, const QString &reference, const char *paid,
                const QString &type = QStringLiteral("Cash"))
{
    return kv::test::receiveMoney(gShopConnection, customer, kShopNo, reference, paid, type);
}

QString refusalOf(const std::variant<kv::ui::Notice, kv::wholesale::SavedInvoice> &result)
{
    const auto *notice = std::get_if<kv::ui::Notice>(&result);
    return notice ? notice->text : QString();
}

template<typename Saved>
QString refusalOf(const std::variant<Saved, kv::ui::Notice> &result)
{
    const auto *notice = std::get_if<kv::ui::Notice>(&result);
    return notice ? notice->text : QString();
}

QString expense(const QDate &on, const char *amount)
{
    return refusalOf(kv::cashbook::saveExpense(
        gShopConnection, {QStringLiteral("Office"), QStringLiteral("tea"), QLatin1String(amount), on},
        2, QDateTime(on, QTime(13, 0))));
}

QString deposit(const QDate &on, const char *bank, const char *amount)
{
    return refusalOf(kv::cashbook::saveDeposit(
        gShopConnection,
        {QLatin1String(bank), QString(), QStringLiteral("SL%1").arg(on.day()), QLatin1String(amount), on},
        2, QDateTime(on, QTime(14, 0))));
}

QString advance(const QDate &on, const char *amount)
{
    const auto saved = kv::payroll::saveMoneyEntry(
        gShopConnection, kv::payroll::EntryKind::Advance,
        {QStringLiteral("S0001"), QStringLiteral("Clerk"), QStringLiteral("June"),
         QLatin1String(amount), QStringLiteral("Rent"), on},
        kv::clock::now());
    const auto *refused = std::get_if<kv::ui::Notice>(&saved);
    return refused ? refused->text : QString();
}

kv::core::DaySummary summaryOf(const kv::cashbook::DaySummaryTexts &f)
{
    const auto money = [](const QString &t) { return Money::fromVariant(t); };
    kv::core::DaySummary s;
    s.totalSale = money(f.totalSale);
    s.cash = money(f.cash);
    s.card = money(f.card);
    s.condAmount = money(f.condAmount);
    s.condInvoices = f.condInvoice.toLongLong();
    s.discount = money(f.discount);
    s.refund = money(f.refund);
    s.quantity = f.quantity.toLongLong();
    s.deposit = money(f.deposit);
    s.expense = money(f.expense);
    s.previous = money(f.previous);
    s.cardReceive = money(f.cardReceive);
    s.advance = money(f.advance);
    s.rest = money(f.rest);
    return s;
}

// Every reader of the days from first to last gives one set of figures for each day: the
// operation summary's Show, the period's reading, the day figures, the packet's day rows; the
// sales VAT summary's totals are the sum of the days', and the operation summary report paints
// nothing red.
void readersAgree(kv::db::Database &db, const QDate &first, const QDate &last)
{
    const std::map<QDate, kv::core::DaySummary> period
        = kv::core::daySummaries(db, first, last, kOpening);
    QTemporaryDir dir;
    const QString packetPath = dir.filePath(QStringLiteral("send.db"));
    kv::hoexchange::writeSendPacket(db, packetPath, {first, last, kShopNo, QStringLiteral("S")});
    kv::db::Database packet;
    QVERIFY(kv::hoexchange::openPacket(packet, packetPath));
    std::map<QDate, QVariantList> sent;
    for (kv::db::RecordSet r = packet.query(
             QStringLiteral("SELECT RecordDate, PreviousAmount, SaleTotal, CashSale, CardSale, "
                            "Discount, ItemsSold, Expenses, Advances, Refund, BankDeposits, "
                            "CardCashReceived, RestAmount FROM AccountRecord"));
         !r.eof(); r.moveNext()) {
        QVariantList row;
        for (int c = 1; c <= 12; ++c)
            row << r.field(c);
        sent[kv::db::readDate(r.field(0).toString())] = row;
    }
    // Only the sales, as the sales VAT summary reads them: the same sales for every day.
    const std::map<QDate, kv::core::DaySummary> salesOnly = kv::core::daySummaries(
        db, first, last, kOpening, kv::core::SummaryParts::Sales);
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const auto whole = period.find(d);
        const auto sales = salesOnly.find(d);
        const kv::core::DaySummary none;
        const kv::core::DaySummary &w = whole == period.end() ? none : whole->second;
        const kv::core::DaySummary &o = sales == salesOnly.end() ? none : sales->second;
        QVERIFY2(w.totalSale == o.totalSale && w.discount == o.discount
                     && w.quantity == o.quantity && w.refund == o.refund,
                 d.toString(Qt::ISODate).toLatin1().constData());
    }
    Money total, discount;
    qint64 quantity = 0;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const QByteArray at = d.toString(Qt::ISODate).toLatin1();
        const kv::cashbook::ShowResult shown = kv::cashbook::showDay(db, d, kOpening);
        const auto found = period.find(d);
        QVERIFY2(shown.refused == (found == period.end()), at.constData());
        if (shown.refused)
            continue;
        const kv::core::DaySummary &f = found->second;
        QVERIFY2(summaryOf(shown.figures) == f, at.constData());
        const kv::core::DaySummary sales = kv::test::dayFigures(db, d);
        QVERIFY2(sales.totalSale == f.totalSale && sales.cash == f.cash && sales.card == f.card
                     && sales.discount == f.discount,
                 at.constData());
        QVERIFY2(sales.quantity == f.quantity, at.constData());
        QVERIFY2(sales.refund == f.refund, at.constData());
        if (const auto row = sent.find(d); row != sent.end()) {
            const Money figures[] = {f.previous, f.totalSale, f.cash,    f.card,
                                     f.discount, Money::whole(f.quantity), f.expense, f.advance,
                                     f.refund,   f.deposit, f.cardReceive, f.rest};
            for (int c = 0; c < 12; ++c)
                QVERIFY2(Money::fromVariant(row->second.at(c)) == figures[c],
                         (at + " packet column " + QByteArray::number(c)).constData());
        }
        total += f.totalSale;
        discount += f.discount;
        quantity += f.quantity;
    }

    const auto vat = kv::reports::makeSalesVatSummary(first, last, m("0.15"));
    vat->run();
    QCOMPARE(Money::fromVariant(vat->field(QStringLiteral("txtgrand_total")).text()), total);
    QCOMPARE(Money::fromVariant(vat->field(QStringLiteral("txttotal_dis")).text()), discount);
    QCOMPARE(vat->field(QStringLiteral("totalquantity")).text().toLongLong(), quantity);

    const auto report = kv::cashbook::makeOperationSummary({first, last, {}, {}});
    report->run();
    for (const auto &page : report->renderedPages().pages)
        for (const auto &item : page.items)
            if (const auto *text = std::get_if<kv::report::TextItem>(&item))
                QVERIFY2(text->color != QColor(255, 0, 0), qPrintable(text->text));
}

// The day book's Rest + V of a day: its row's Rest and VAT balance.
Money restAndVat(ShopSession &shop, const QDate &day)
{
    const QVariantList row = shop.row(
        QStringLiteral("SELECT RestAmount, VatAmount FROM AccountRecord WHERE RecordDate = ?"),
        {day});
    return Money::fromVariant(row.value(0)) + Money::fromVariant(row.value(1));
}

} // namespace

class TestShopWeek : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        kv::clock::reset();
        gVatRate = Money();
    }

    void aWeekOfTheShop_data() { kv::test::engineRowsOnly(); }
    void aWeekOfTheShop()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        using kv::core::PaymentKind;
        QString i1, i2, i3, i4, i5, i6; // the invoices, as they are saved

        struct Day
        {
            const char *name;
            std::function<QString()> business; // the refusals met, or nothing
            // By hand, at 15 % VAT (a piece's VAT is its price's, raised to a whole unit):
            const char *cash;   // Cash Amount
            const char *refund; // Customer Refund
            const char *rest;   // Rest Amount, as the close stores it
            const char *vat;    // the day book's VAT balance after the day
            const char *drawer; // the money the drawer took less what it paid out
        };
        // clang-format off
        const Day week[] = {
            {"cash, card and credit sales, an expense",
             [&] {
                 sell(db, day(1), 1, PaymentKind::Cash, QStringLiteral("BDT"));  // bill 1: 1000 + 150
                 sell(db, day(1), 2, PaymentKind::Cash, QStringLiteral("BDT"));  // bill 2: 800 + 120
                 sell(db, day(1), 3, PaymentKind::Cash, QStringLiteral("BDT"));  // bill 3: 1000 + 150
                 sell(db, day(1), 1, PaymentKind::Card, QStringLiteral("VISA")); // bill 4: 1150 on the card
                 sell(db, day(1), 4, PaymentKind::Credit, kDebtor);              // bill 5: the debtor owes 575
                 return expense(day(1), "200");
             },
             // cash 1000 + 800 + 1000; rest 10000 + 2800 - 200; VAT 150 + 120 + 150, none of the
             // credit sale's 75; the drawer 1150 + 920 + 1150 - 200
             "2800", "0", "12600", "420", "3020"},
            {"credit invoices, a payment on account, an invoice paid, an exchange with a card",
             [&] {
                 i1 = invoice(kX, {line(kWA, 2, "1000")}, "0");  // X owes 2300 (VAT 300)
                 QString r = receive(kX, QStringLiteral("ADVANCE"), "1000"); // collects I1's 300
                 i2 = invoice(kY, {line(kWB, 1, "1000")}, "1150"); // receipt 1000, VAT 150
                 // Bill 1's 1000 back, 2000 new less the card's 200: 800 and its 120 paid.
                 return r + exchange(db, day(2), 1, 5, true);
             },
             // cash 1000 - 300 + 1000 + 800; VAT 420 + 300 + 150 + 120; drawer 1000 + 1150 + 920
             "2500", "0", "15100", "990", "3070"},
            {"a re-save, a line return whose credit pays a new invoice, a deposit",
             [&] {
                 kv::core::HeadOfficeLink link;
                 kv::wholesale::InvoiceEntry e = kv::test::wholesale::invoiceEntry(
                     kX, {line(kWA, 2, "1000", false), line(kWC, 1, "800")}, day(3), QString(), m("0.15"));
                 e.paid = Money();
                 QString r = refusalOf(book().resave(i1, e, link)); // the 1000 paid collects 420 now
                 const auto back = book().returnLine(i2, QStringLiteral("M1"), kY,
                                                     line(kWB, 1, "1000", false), link);
                 if (const auto *refused = std::get_if<kv::ui::Notice>(&back))
                     r += refused->text; // Y holds 1150; I2's 150 is the drawer's cash again
                 i3 = invoice(kY, {line(kWD, 2, "1000")}, "0"); // the 1150 pays it: collects 300
                 return r + deposit(day(3), "B1", "5000");
             },
             // no money in: cash - 120 + 150 - 300; rest 15100 - 270 - 5000; VAT 990 + 270
             "-270", "0", "9830", "1260", "-5000"},
            {"what is owed paid, a refund exchange",
             [&] {
                 QString r = receive(kX, i1, "2220") + receive(kY, i3, "1150");
                 // Bill 2's 800 back, 600 new: 920 less 690, 230 paid back, 30 of it VAT.
                 return r + exchange(db, day(4), 2, 6, false);
             },
             // cash 2220 + 1150; refund 800 - 600; rest 9830 + 3370 - 200; VAT 1260 - 30;
             // drawer 2220 + 1150 - 230
             "3370", "200", "13000", "1230", "3140"},
            {"a payment on account, a customer return, a condition, a cash sale",
             [&] {
                 i4 = invoice(kZ, {line(kWE, 2, "650")}, "0"); // 2 x (650 + 98)
                 QString r = receive(kZ, QStringLiteral("ADVANCE"), "1496"); // collects 196
                 const auto scan = kv::customers::scanReturn(db, kZ, kWE, m("0.15"));
                 if (scan.refusal)
                     r += scan.refusal->text;
                 // Z holds 748; 98 of VAT is the drawer's cash again.
                 kv::customers::finishReturns(db, {kShopNo, QStringLiteral("clerk"), day(5), m("0.15"), day(5)});
                 i5 = invoice(kX, {line(kWF, 1, "800")}, "0", kv::wholesale::kCondition);
                 const auto booked = kv::wholesale::saveBooking(
                     db, {i5, kX, QStringLiteral("Bus"), QStringLiteral("A"), QStringLiteral("B"),
                          QStringLiteral("4711"), QStringLiteral("clerk"), day(5), day(6)}, kShopNo);
                 if (const auto *refused = std::get_if<kv::ui::Notice>(&booked))
                     r += refused->text;
                 r += receive(kX, QStringLiteral("4711"), "920", QStringLiteral("Condition"));
                 sell(db, day(5), 1, PaymentKind::Cash, QStringLiteral("BDT")); // 1000 + 150
                 return r;
             },
             // cash 1496 - 196 + 98 + 920 - 120 + 1000; VAT 1230 + 196 - 98 + 120 + 150;
             // drawer 1496 + 920 + 1150
             "3198", "0", "16198", "1598", "3566"},
            {"a card percent turns an exchange into a refund, card money, VAT deposited",
             [&] {
                 // Bill 3's 1000 back, 1100 new less the card's 110: 10 paid back, no VAT.
                 QString r = exchange(db, day(6), 3, 7, true);
                 r += expense(day(6), "300") + deposit(day(6), "V1", "1000");
                 // The bank pays the card sale of day 1: 1150 less its 2 %.
                 r += refusalOf(kv::cashbook::saveCardReceipt(
                     db, {QStringLiteral("C1"), QStringLiteral("VISA"), QStringLiteral("R1"),
                          QStringLiteral("1127"), day(6), QString()},
                     2, QDateTime(day(6), QTime(15, 0))));
                 return r;
             },
             // cash 0; rest 16198 + 1127 - 300 - 10; VAT 1598 - 1000; drawer -10 - 300 - 1000 + 1127
             "0", "10", "17015", "598", "-183"},
            {"a cash sale, a card sale, an expense",
             [&] {
                 sell(db, day(7), 1, PaymentKind::Cash, QStringLiteral("BDT"));
                 sell(db, day(7), 1, PaymentKind::Card, QStringLiteral("VISA")); // 1150, the bank pays later
                 return expense(day(7), "100");
             },
             "1000", "0", "17915", "748", "1050"},
            // ---- The second week: the book moves without a sale.
            {"nothing but card money from the bank",
             [&] {
                 return refusalOf(kv::cashbook::saveCardReceipt(
                     db, {QStringLiteral("C1"), QStringLiteral("VISA"), QStringLiteral("R2"),
                          QStringLiteral("500"), day(8), QString()},
                     2, QDateTime(day(8), QTime(15, 0))));
             },
             "0", "0", "18415", "748", "500"},
            {"a re-save alone",
             [&] {
                 // A line of 1000 + 150 added to I3, paid 2300: the VAT it collects is 450 now.
                 kv::core::HeadOfficeLink link;
                 kv::wholesale::InvoiceEntry e = kv::test::wholesale::invoiceEntry(
                     kY, {line(kWD, 2, "1000", false), line(kWG, 1, "1000")}, day(9), QString(), m("0.15"));
                 e.paid = Money();
                 return refusalOf(book().resave(i3, e, link));
             },
             // no money: 150 of the drawer's cash becomes VAT
             "-150", "0", "18265", "898", "0"},
            {"a line return alone",
             [&] {
                 kv::core::HeadOfficeLink link;
                 const auto back = book().returnLine(i3, QStringLiteral("M1"), kY,
                                                     line(kWG, 1, "1000", false), link);
                 const auto *refused = std::get_if<kv::ui::Notice>(&back);
                 // The line was not paid: I3 owes nothing again, and the VAT its 2300 collects is
                 // 300 again, 150 of VAT the drawer's cash again.
                 return refused ? refused->text : QString();
             },
             "150", "0", "18415", "748", "0"},
            {"a customer return alone",
             [&] {
                 // Z gives back I4's other piece: Z holds 1496, its 98 of VAT is cash again.
                 const auto scan = kv::customers::scanReturn(db, kZ, kWE, m("0.15"));
                 if (scan.refusal)
                     return scan.refusal->text;
                 kv::customers::finishReturns(db, {kShopNo, QStringLiteral("clerk"), day(11), m("0.15"), day(11)});
                 return QString();
             },
             "98", "0", "18513", "650", "0"},
            {"a cheque receipt",
             [&] {
                 i6 = invoice(kX, {line(kWG, 1, "1000")}, "0"); // X owes 1150
                 return kv::test::receiveMoney(db, kX, kShopNo, i6, "1150", QStringLiteral("Cheque"),
                                               QStringLiteral("Zeta"));
             },
             // Card Amount 1150, none of it in the drawer
             "0", "0", "18513", "650", "0"},
            {"a cash sale",
             [&] {
                 sell(db, day(13), 1, PaymentKind::Cash, QStringLiteral("BDT")); // 1000 + 150
                 return QString();
             },
             "1000", "0", "19513", "800", "1150"},
        };
        // clang-format on

        Money restBefore = m("10000"), vatBefore, drawn;
        std::vector<kv::cashbook::DaySummaryTexts> closes;
        int n = 0;
        for (const Day &d : week) {
            const QDate on = day(++n);
            const QByteArray at = QByteArray("day ") + QByteArray::number(n) + ", " + d.name;
            kv::clock::setFixed(QDateTime(on, QTime(10, 30)));
            QString refused;
            try {
                refused = d.business();
            } catch (const std::exception &e) {
                refused = QString::fromUtf8(e.what());
            }
            QVERIFY2(refused.isEmpty(), (at + ": " + refused.toUtf8()).constData());

            const kv::cashbook::ShowResult shown = kv::cashbook::showDay(db, on, kOpening);
            QVERIFY2(!shown.refused, at.constData());
            const kv::cashbook::DaySummaryTexts &f = shown.figures;
            // The day opens at the rest the day before closed at.
            QVERIFY2(m(qPrintable(f.previous)) == restBefore, at.constData());
            QVERIFY2(f.cash == QLatin1String(d.cash), (at + ": cash " + f.cash.toUtf8()).constData());
            QVERIFY2(f.refund == QLatin1String(d.refund), (at + ": refund " + f.refund.toUtf8()).constData());
            // The day figures the packet reads are the cash book's.
            const kv::core::DaySummary read = kv::test::dayFigures(db, on);
            QVERIFY2(read.cash == m(d.cash), at.constData());
            QVERIFY2(read.card == m(qPrintable(f.card)), (at + ": card " + f.card.toUtf8()).constData());
            QVERIFY2(read.totalSale == m(qPrintable(f.totalSale)), at.constData());
            QVERIFY2(read.refund == m(d.refund), at.constData());

            const auto closed = kv::cashbook::closeDay(db, on, f, kOpening, QStringLiteral("15"),
                                                       QDateTime(on, QTime(20, 0)));
            QVERIFY2(closed, at.constData());
            QVERIFY2(closed->rest == m(d.rest), (at + ": rest " + closed->rest.toPlainString().toUtf8()).constData());
            QVERIFY2(closed->vat == m(d.vat), (at + ": VAT " + closed->vat.toPlainString().toUtf8()).constData());
            // Rest + V moved by what the drawer took less what it paid out.
            QVERIFY2((closed->rest + closed->vat) - (restBefore + vatBefore) == m(d.drawer),
                     at.constData());
            restBefore = closed->rest;
            vatBefore = closed->vat;
            drawn += m(d.drawer);
            closes.push_back(closed->figures);
        }
        // The cheque came in as card, in the drawer as nothing.
        QCOMPARE(closes[11].card, QStringLiteral("1150"));
        // Over the weeks: Rest + V less the first Previous Amount is all the money in less all
        // the money out.
        QCOMPARE(drawn, m("10313"));
        QCOMPARE(restBefore + vatBefore - m("10000"), drawn);
        // Every day's row holds what its close stored; nothing later changed a closed day.
        // Every closed day shows again what it was closed with, later returns, re-saves and
        // exchanges of its bills notwithstanding.
        for (int i = 1; i <= int(closes.size()); ++i) {
            const kv::cashbook::ShowResult again = kv::cashbook::showDay(db, day(i), kOpening);
            QVERIFY(!again.refused);
            QCOMPARE(again.figures, closes[i - 1]);
        }
        // The packet's days are the cash book's closed days.
        QTemporaryDir dir;
        const QString packetPath = dir.filePath(QStringLiteral("send.db"));
        kv::hoexchange::writeSendPacket(
            db, packetPath, {day(1), day(int(closes.size())), kShopNo, QStringLiteral("S")});
        kv::db::Database packet;
        QVERIFY(kv::hoexchange::openPacket(packet, packetPath));
        int sent = 0;
        for (kv::db::RecordSet r = packet.query(
                 QStringLiteral("SELECT RecordDate, PreviousAmount, SaleTotal, CashSale, CardSale, "
                                "CardCashReceived, RestAmount FROM AccountRecord ORDER BY RecordDate"));
             !r.eof(); r.moveNext(), ++sent) {
            const kv::cashbook::DaySummaryTexts &c = closes.at(sent);
            const QByteArray at = "packet day " + QByteArray::number(sent + 1);
            QVERIFY2(kv::db::readDate(r.field(0).toString()) == day(sent + 1), at.constData());
            int column = 1;
            for (const QString *figure : {&c.previous, &c.totalSale, &c.cash, &c.card,
                                          &c.cardReceive, &c.rest})
                QVERIFY2(Money::fromVariant(r.field(column++)) == m(qPrintable(*figure)),
                         (at + ", column " + QByteArray::number(column - 1)).constData());
        }
        QCOMPARE(sent, int(closes.size()));

        Money previous = m("10000");
        for (int i = 1; i <= int(std::size(week)); ++i) {
            const QVariantList row = shop.row(QStringLiteral("SELECT PreviousAmount, RestAmount "
                                                             "FROM AccountRecord WHERE RecordDate = ?"),
                                              {day(i)});
            QCOMPARE(Money::fromVariant(row.value(0)), previous);
            QCOMPARE(Money::fromVariant(row.value(1)), m(week[i - 1].rest));
            previous = m(week[i - 1].rest);
        }
        readersAgree(db, day(1), day(int(std::size(week))));

        // The credit sale's debtor owes the memo's 575; Y and X owe nothing, and Z holds 1496
        // on account.
        QCOMPARE(Money::fromVariant(shop.value(QStringLiteral("SELECT actual_balance FROM CreditorsInfo"))), m("575"));
        QCOMPARE(kv::wholesale::customerOutstanding(db, kX, m("0.15")), Money());
        QCOMPARE(kv::wholesale::customerOutstanding(db, kY, m("0.15")), Money());
        QCOMPARE(kv::wholesale::customerOutstanding(db, kZ, m("0.15")), m("-1496"));
    }

    // Days around their closes (the days after the closed day 0, at 10000 and no VAT).
    void daysAroundTheirCloses_data() { kv::test::engineRowsOnly(); }
    void daysAroundTheirCloses()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        using kv::core::PaymentKind;
        const auto at = [](const QDate &on, int hour, int minute = 0) {
            kv::clock::setFixed(QDateTime(on, QTime(hour, minute)));
        };
        const auto check = [](const QString &refused, const char *what) {
            QVERIFY2(refused.isEmpty(), (QByteArray(what) + ": " + refused.toUtf8()).constData());
        };
        const auto close = [&](const QDate &on) {
            return kv::cashbook::closeDay(db, on, kv::cashbook::showDay(db, on, kOpening).figures,
                                          kOpening, QStringLiteral("15"), kv::clock::now());
        };
        const auto count = [&](const char *table, const char *column, const QDate &after) {
            return shop.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 > ?")
                                  .arg(QLatin1String(table), QLatin1String(column)),
                              {after})
                .toInt();
        };
        std::map<QDate, Money> drawer; // the money each day's drawer took less what it paid out
        const QDate d1 = day(1), d2 = day(2), d3 = day(3), d4 = day(4);
        kv::core::HeadOfficeLink link;

        // ---- Day 1: a sale and an expense, then a look at the summary at noon (Show, Cancel).
        at(d1, 10, 30);
        const std::int64_t first
            = sell(db, d1, 1, PaymentKind::Cash, QStringLiteral("BDT")).billNumber; // 1000 + 150
        check(expense(d1, "100"), "the morning's expense");
        drawer[d1] = m("1050");
        at(d1, 12);
        const auto noon = close(d1);
        QVERIFY(noon);
        QCOMPARE(noon->rest, m("10900"));
        QCOMPARE(noon->vat, m("150"));

        // The afternoon: every kind of business, each stored on day 1 and amending its close.
        at(d1, 13);
        sell(db, d1, 1, PaymentKind::Cash, QStringLiteral("BDT")); // 1150 into the drawer
        sell(db, d1, 1, PaymentKind::Card, QStringLiteral("VISA"));
        sell(db, d1, 4, PaymentKind::Credit, kDebtor);
        check(exchange(db, d1, first, 5, false), "the exchange"); // 1000 more and its 150
        const QString i1 = invoice(kX, {line(kWA, 1, "1000")}, "1150"); // 1150 paid
        const QString i2 = invoice(kY, {line(kWB, 2, "1000")}, "0");
        check(receive(kY, i2, "1150"), "the receipt");
        {
            kv::wholesale::InvoiceEntry e = kv::test::wholesale::invoiceEntry(
                kY, {line(kWB, 2, "1000", false), line(kWC, 1, "1000")}, d1, QString(), m("0.15"));
            e.paid = Money();
            check(refusalOf(book().resave(i2, e, link)), "the re-save");
            const auto back = book().returnLine(i2, QStringLiteral("M1"), kY,
                                                line(kWC, 1, "1000", false), link);
            QVERIFY(std::holds_alternative<kv::wholesale::ReturnedLine>(back));
        }
        const auto scan = kv::customers::scanReturn(db, kY, kWB, m("0.15"));
        QVERIFY(!scan.refusal);
        kv::customers::finishReturns(db, {kShopNo, QStringLiteral("clerk"), d1, m("0.15"), d1});
        check(deposit(d1, "B1", "2000"), "the deposit");
        check(deposit(d1, "V1", "100"), "the VAT deposit");
        check(refusalOf(kv::cashbook::saveCardReceipt(
                  db, {QStringLiteral("C1"), QStringLiteral("VISA"), QStringLiteral("R1"),
                       QStringLiteral("500"), d1, QString()},
                  2, kv::clock::now())),
              "the card money");
        check(refusalOf(kv::cashbook::saveCardReceipt(
                  db, {QStringLiteral("C1"), QStringLiteral("VISA"), QStringLiteral("R2"),
                       QStringLiteral("300"), d1, QStringLiteral("B1")},
                  2, kv::clock::now())),
              "the card money put in the bank");
        check(advance(d1, "200"), "the advance");
        drawer[d1] += m("1150") + m("1150") + m("1150") + m("1150") - m("2000") - m("100")
            + m("500") - m("200");
        // Rest + V is the drawer's without another close, and the close holds what the
        // records give.
        QCOMPARE(restAndVat(shop, d1), m("10000") + drawer[d1]);
        QCOMPARE(kv::core::dayClose(db, d1), kv::core::workOutDay(db, d1, kOpening));
        const kv::cashbook::ShowResult amended = kv::cashbook::showDay(db, d1, kOpening);
        at(d1, 20);
        const auto evening = close(d1);
        QVERIFY(evening);
        QCOMPARE(evening->figures, amended.figures);
        QCOMPARE(restAndVat(shop, d1), m("10000") + drawer[d1]);

        // After midnight, still day 1's business day: a sale is day 1's; tomorrow is refused
        // and closes nothing.
        kv::clock::setFixed(QDateTime(d2, QTime(0, 30)));
        QCOMPARE(sell(db, kv::core::businessDay(kv::clock::now()), 1, PaymentKind::Cash,
                      QStringLiteral("BDT"))
                     .saleDate,
                 d1);
        drawer[d1] += m("1150");
        QCOMPARE(restAndVat(shop, d1), m("10000") + drawer[d1]);
        QVERIFY(kv::cashbook::showDay(db, d2, kOpening).refused);
        QVERIFY(!close(d2));
        // Every entry carries the clerk's day.
        for (const auto &[table, column] :
             {std::pair {"SaleAccount", "SaleDate"}, {"SaleDetail", "SaleDate"},
              {"ChangeProduct", "ChangeDate"}, {"CustomerAccount", "InvoiceDate"},
              {"product_sales", "invoice_date"}, {"money_received", "m_date"},
              {"ReceiptVat", "book_date"}, {"CustomerReturn", "return_date"},
              {"ShopExpense", "ExpDate"}, {"BankAccount", "DepositDate"},
              {"ReciveCardCash", "Recivedate"}, {"EmployeeAdvance", "AdvanceDate"},
              {"AccountRecord", "RecordDate"}, {"DayClose", "RecordDate"}})
            QVERIFY2(count(table, column, d1) == 0, table);

        // ---- Day 2 sells and is not closed; day 3 sells and is closed; then day 2 is closed
        // late, and day 3 follows it at once.
        at(d2, 11);
        sell(db, d2, 1, PaymentKind::Cash, QStringLiteral("BDT"));
        drawer[d2] = m("1150");
        at(d3, 11);
        sell(db, d3, 1, PaymentKind::Cash, QStringLiteral("BDT"));
        drawer[d3] = m("1150");
        at(d3, 20);
        const auto third = close(d3);
        QVERIFY(third);
        const Money restOfDay1 = evening->rest + m("1000"); // the sale after midnight
        QCOMPARE(third->previous, restOfDay1); // day 2's row as its sale left it
        at(d3, 20, 30);
        const auto late = close(d2);
        QVERIFY(late);
        QCOMPARE(late->rest, restOfDay1 + m("1000"));
        for (const char *table : {"AccountRecord", "DayClose"}) {
            const QVariantList row = shop.row(QStringLiteral("SELECT PreviousAmount, RestAmount "
                                                             "FROM %1 WHERE RecordDate = ?")
                                                  .arg(QLatin1String(table)),
                                              {d3});
            QCOMPARE(Money::fromVariant(row.value(0)), late->rest);
            QCOMPARE(Money::fromVariant(row.value(1)), late->rest + m("1000"));
        }

        // ---- Day 4: a re-save and a customer return of day 1's invoices count on day 4;
        // day 1 stays as it was closed. A re-save after day 4's close amends day 4.
        const kv::cashbook::ShowResult day1 = kv::cashbook::showDay(db, d1, kOpening);
        at(d4, 11);
        {
            kv::wholesale::InvoiceEntry e = kv::test::wholesale::invoiceEntry(
                kX, {line(kWA, 1, "1000", false), line(kWD, 1, "1000")}, d4, QString(), m("0.15"));
            e.paid = Money();
            check(refusalOf(book().resave(i1, e, link)), "the later re-save");
        }
        const auto scanAgain = kv::customers::scanReturn(db, kY, kWB, m("0.15"));
        QVERIFY(!scanAgain.refusal);
        kv::customers::finishReturns(db, {kShopNo, QStringLiteral("clerk"), d4, m("0.15"), d4});
        drawer[d4] = Money();
        const kv::cashbook::ShowResult fourth = kv::cashbook::showDay(db, d4, kOpening);
        QCOMPARE(fourth.figures.totalSale, QStringLiteral("0")); // 1000 re-saved, 1000 back
        QCOMPARE(fourth.figures.quantity, QStringLiteral("0"));
        QCOMPARE(kv::cashbook::showDay(db, d1, kOpening).figures, day1.figures);
        at(d4, 20);
        QVERIFY(close(d4));
        at(d4, 21);
        {
            kv::wholesale::InvoiceEntry e = kv::test::wholesale::invoiceEntry(
                kX, {line(kWA, 1, "1000", false), line(kWD, 1, "1000", false), line(kWE, 1, "650")},
                d4, QString(), m("0.15"));
            e.paid = Money();
            check(refusalOf(book().resave(i1, e, link)), "the re-save after the close");
        }
        const kv::cashbook::ShowResult after = kv::cashbook::showDay(db, d4, kOpening);
        QCOMPARE(after.figures.totalSale, QStringLiteral("650"));
        QCOMPARE(after.figures.quantity, QStringLiteral("1"));
        QCOMPARE(kv::cashbook::showDay(db, d1, kOpening).figures, day1.figures);

        // ---- Days 5 to 7: a condition invoice booked for dispatch while its day is open counts
        // in that day's sales; one of day 6 booked on day 7, after day 6's close, amends that
        // close at once: every reader gives day 6 with it, and day 6 closed again with nothing
        // moved stores what its Show gave.
        const QDate d5 = day(5), d6 = day(6), d7 = day(7);
        const auto bookFor = [&](const QString &invoiceNo, const QDate &on, const char *reference) {
            const auto booked = kv::wholesale::saveBooking(
                db, {invoiceNo, kX, QStringLiteral("Bus"), QStringLiteral("A"), QStringLiteral("B"),
                     QLatin1String(reference), QStringLiteral("clerk"), on, on.addDays(1)},
                kShopNo);
            const auto *refused = std::get_if<kv::ui::Notice>(&booked);
            return refused ? refused->text : QString();
        };
        at(d5, 11);
        const QString c5 = invoice(kX, {line(kWF, 2, "1000")}, "0", kv::wholesale::kCondition);
        check(bookFor(c5, d5, "4711"), "the booking on its day");
        drawer[d5] = Money();
        QCOMPARE(kv::cashbook::showDay(db, d5, kOpening).figures.totalSale, QStringLiteral("2000"));
        at(d6, 11);
        const QString c6 = invoice(kX, {line(kWG, 2, "1000")}, "0", kv::wholesale::kCondition);
        sell(db, d6, 3, PaymentKind::Cash, QStringLiteral("BDT")); // 1000 + 150
        drawer[d6] = m("1150");
        at(d6, 20);
        QVERIFY(close(d6));
        QCOMPARE(kv::cashbook::showDay(db, d6, kOpening).figures.totalSale, QStringLiteral("1000"));
        at(d7, 10);
        check(bookFor(c6, d7, "4712"), "the booking after its day's close");
        drawer[d7] = Money();
        const kv::cashbook::ShowResult booked = kv::cashbook::showDay(db, d6, kOpening);
        QCOMPARE(booked.figures.totalSale, QStringLiteral("3000"));
        QCOMPARE(booked.figures.condInvoice, QStringLiteral("0"));
        at(d7, 20);
        const auto redone = close(d6);
        QVERIFY(redone);
        QCOMPARE(redone->figures, booked.figures);

        // Each day's Rest + V moved by its drawer's money, and every reader agrees.
        Money before = m("10000");
        for (const QDate &d : {d1, d2, d3, d4, d6}) {
            const Money now = restAndVat(shop, d);
            QVERIFY2(now - before == drawer[d], qPrintable(d.toString(Qt::ISODate)));
            before = now;
        }
        readersAgree(db, d1, d7);
    }
};

QTEST_MAIN(TestShopWeek)
#include "tst_shop_week.moc"
