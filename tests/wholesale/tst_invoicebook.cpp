// The wholesale invoice book on both engines: Save's checks, a new invoice's rows (cash,
// condition, card), stock oldest first, all or nothing, two tills at once, the recall, the
// return of a saved line, the re-save of added lines and the head-office calls.

#include "support/databases/fixture.h"
#include "support/databases/refusewrites.h"
#include "support/shops/shopgoods.h"
#include "support/shops/shopsession.h"
#include "support/shops/stocklines.h"
#include "support/shops/wholesale_seed.h"
#include "support/standins/headoffice_standin.h"
#include "support/standins/headofficesent.h"

#include "wholesale/accounts.h"
#include "wholesale/invoicebook.h"

#include "core/session.h"

#include "platform/clock.h"

#include <QTest>

using kv::Money;
using kv::test::ShopSession;
using kv::test::countRows;
using namespace kv::wholesale;

namespace {

using kv::test::wholesale::receive;

Money m(const char *text)
{
    return kv::test::wholesale::money(text);
}

const QDate kToday(2026, 5, 14);
const QDate kInvoiceDay(2026, 5, 13); // the screen's date, the day before the clock's
const QString kCustomer = QStringLiteral("0100000001");
const QString kFirst = QStringLiteral("0726050001");

// The shop at 15 % VAT with its customer and goods; the clock on kToday. With pieces of
// ST1 (goods P01) and ST2 (goods P02) in stock since New Year when asked.
void seed(ShopSession &shop, int st1 = 0, int st2 = 0)
{
    kv::test::wholesale::seedShop(shop, kCustomer, QDateTime(kToday, QTime(10, 30)));
    if (st1 > 0)
        receive(shop.db(), QStringLiteral("ST1"), st1, QDate(2026, 1, 1));
    if (st2 > 0)
        receive(shop.db(), QStringLiteral("ST2"), st2, QDate(2026, 1, 1), QStringLiteral("P02"));
}

InvoiceLine line(const QString &style, qint64 qty, const char *price, const char *discount = "0",
                 const QString &pid = QStringLiteral("P01"))
{
    return InvoiceLine {pid, style, qty, qty, m(price), m(discount), true};
}

// What the screen shows for the lines: totals, VAT per unit rounded up, net payable.
InvoiceEntry entry(std::vector<InvoiceLine> lines, const QString &type, const char *paid,
                   const QString &name = QStringLiteral("BDT"))
{
    InvoiceEntry e;
    e.customerCode = kCustomer;
    e.areaCode = QStringLiteral("M1");
    e.invoiceDate = kInvoiceDay;
    e.deliveryDate = kInvoiceDay.addDays(3);
    e.lines = std::move(lines);
    for (const InvoiceLine &l : e.lines) {
        e.tpValue += l.unitPrice * l.invoiceQuantity;
        e.totalDiscount += l.unitDiscount * l.invoiceQuantity;
        e.totalVat += unitVat(l.unitPrice - l.unitDiscount, m("0.15")) * l.invoiceQuantity;
    }
    e.netValue = e.tpValue - e.totalDiscount;
    e.netPayable = e.netValue + e.totalVat;
    e.paymentType = type;
    e.paymentName = name;
    e.paid = m(paid);
    return e;
}

InvoiceBook book()
{
    return InvoiceBook(gShopConnection, InvoiceShop::fromSession());
}

QString savedNumber(const std::variant<kv::ui::Notice, SavedInvoice> &result)
{
    if (const auto *refusal = std::get_if<kv::ui::Notice>(&result))
        return QStringLiteral("refused: ") + refusal->text;
    return std::get<SavedInvoice>(result).invoiceNo;
}

QString refusal(const std::variant<kv::ui::Notice, SavedInvoice> &result)
{
    const auto *notice = std::get_if<kv::ui::Notice>(&result);
    return notice ? notice->text : QString();
}

QVariantList row(ShopSession &shop, const QString &sql, const QVariantList &values = {})
{
    const kv::db::RecordSet rs = shop.db().query(sql, values);
    QVariantList out;
    if (!rs.eof())
        for (int i = 0; i < rs.fieldCount(); ++i) {
            // SQLite hands dates back as their text.
            const QDate date = QDate::fromString(rs.field(i).toString(), Qt::ISODate);
            out << (date.isValid() ? QVariant(date) : rs.field(i));
        }
    return out;
}

// The rows a save writes, counted: lines, accounts, receipts, conditions, card rows, pieces
// sold, stock on hand.
QList<qint64> footprint(ShopSession &shop)
{
    auto &db = shop.db();
    return {countRows(db, QStringLiteral("product_sales")),
            countRows(db, QStringLiteral("CustomerAccount")),
            countRows(db, QStringLiteral("money_received")),
            countRows(db, QStringLiteral("SaleCondition")),
            countRows(db, QStringLiteral("CardAccount")),
            countRows(db, QStringLiteral("AccountRecord")),
            countRows(db, QStringLiteral("CustomerReturn")),
            countRows(db, QStringLiteral("Barcode"), QStringLiteral("Status = '0'")),
            db.scalar(QStringLiteral("SELECT SUM(QuantityonHand) FROM ShopStock")).toLongLong()};
}

// A stock line of a style at a price received on a day, and its pieces in stock at that
// price: barcodes "<style>-<firstPiece>"… as receive() numbers them.
void receiveAt(kv::db::Database &db, const QString &style, int onHand, const QDate &day,
               int price, int firstPiece)
{
    db.exec(QStringLiteral("INSERT INTO ShopStock (Pid, ReceiveQuantity, QuantityonHand, "
                           "SoldQuantity, SalePrice, StyleNo, StockStatus, StockDate) VALUES "
                           "('P01', ?, ?, 0, ?, ?, '1', ?)"),
            {onHand, onHand, price, style, day});
    for (int i = 0; i < onHand; ++i)
        kv::test::addPiece(db, {.barcodeNum = QStringLiteral("%1-%2").arg(style).arg(firstPiece + i, 2, 10, QLatin1Char('0')),
                                .styleNo = style,
                                .unitPrice = QString::number(price)});
}

// The pieces of a style sold at the till on a day, on a live bill.
void soldAtTill(ShopSession &shop, const QString &style, const QStringList &barcodes, const QDate &day)
{
    auto &db = shop.db();
    for (const QString &code : barcodes) {
        db.exec(QStringLiteral("UPDATE Barcode SET Status = '0', SaleDate = ? WHERE Barcodenum = ?"), {day, code});
        shop.insert(QStringLiteral("SaleDetail"), {"SBillno", "Billno", "Barcodenum", "SaleDate"},
                    {7, QStringLiteral("C000001"), code, day});
    }
    db.exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = QuantityonHand - ?, SoldQuantity = SoldQuantity + ? "
                           "WHERE StyleNo = ?"),
            {barcodes.size(), barcodes.size(), style});
}

} // namespace

class TestInvoiceBook : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { kv::clock::reset(); }

    // Save's entry checks, in their order; paid amounts compare as whole numbers.
    void checks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");
        // clang-format off
        QTest::newRow("blank customer")     << "customer"     << "Please Select Customer Code"                     << "txtcus_code";
        QTest::newRow("no line")            << "lines"        << "LIST is EMPTY.\nPlease Select Requite Information" << "txtpro_code";
        QTest::newRow("no payment type")    << "type"         << "Please select a payment type."                   << "pamenttype";
        QTest::newRow("no payment name")    << "name"         << "Please select a payment type name."              << "cmbptname";
        QTest::newRow("card paid 0")        << "card0"        << "Card sale paid amount may not be 0."             << "txtpaidamount";
        QTest::newRow("less without paid")  << "less"         << "Less is not allowed without paid amount."        << "pamenttype";
        QTest::newRow("paid equal to VAT")  << "paid150"      << "Condition sale paid amount should be more than : 150" << "pamenttype";
        QTest::newRow("cash paid 150.4")    << "paid150.4"    << "Condition sale paid amount should be more than : 150" << "pamenttype";
        QTest::newRow("paid 151 passes")    << "paid151"      << "" << "";
        QTest::newRow("nothing paid passes")<< "condition0"   << "" << "";
        // clang-format on
    }
    void checks()
    {
        QFETCH(QString, change);
        QFETCH(QString, text);
        QFETCH(QString, focus);
        InvoiceEntry e = entry({line(QStringLiteral("ST1"), 1, "1000")}, kCash, "1150");
        if (change == QLatin1String("customer"))
            e.customerCode = QStringLiteral("   ");
        else if (change == QLatin1String("lines"))
            e.lines.clear();
        else if (change == QLatin1String("type"))
            e.paymentType = QStringLiteral(" ");
        else if (change == QLatin1String("name"))
            e.paymentName.clear();
        else if (change == QLatin1String("card0")) {
            e.paymentType = kCard;
            e.paid = Money();
            e.less = m("5"); // the card check comes first
        } else if (change == QLatin1String("less")) {
            e.paid = Money();
            e.less = m("1");
        } else if (change.startsWith(QLatin1String("paid")))
            e.paid = *Money::parse(change.mid(4));
        else if (change == QLatin1String("condition0")) {
            e.paymentType = kCondition;
            e.paid = Money();
        }
        const auto notice = checkInvoice(e, false);
        QCOMPARE(notice ? notice->text : QString(), text);
        QCOMPARE(notice ? notice->focus : QString(), focus);
        // A recalled invoice is not asked for its payment.
        if (change == QLatin1String("type") || change == QLatin1String("name"))
            QVERIFY(!checkInvoice(e, true));
    }

    // Cash: 1000 at 15 % paid 1150. The account holds 1000 paid (VAT taken out), nothing due;
    // the receipt 1000; the day book 150; the lowest pieces sold on the invoice's day.
    void cashSale_data() { kv::test::engineRowsOnly(); }
    void cashSale()
    {
        KV_OPEN_SHOP(shop);
        seed(shop, 3);
        kv::core::HeadOfficeLink link;
        QCOMPARE(savedNumber(book().save(entry({line(QStringLiteral("ST1"), 2, "500")}, kCash, "1150"), link)),
                 kFirst);
        QCOMPARE(row(shop, QStringLiteral("SELECT TotalAmount, TotalDiscount, PaidAmount, DueAmount, "
                                          "PaymentType, CardName, Reference, InvoiceDate FROM CustomerAccount")),
                 (QVariantList {1000, 0, 1000, 0, "Cash", "BDT", "None", kInvoiceDay}));
        QCOMPARE(row(shop, QStringLiteral("SELECT cus_code, amount, lessamount, payment_type, bank_name, "
                                          "Reference, m_date, received_by FROM money_received")),
                 (QVariantList {kCustomer, 1000, 0, "Cash", "Alpha-Uttara Bangladesh", kFirst, kToday, "clerk"}));
        // The receipt is dated, and the VAT of the money paid goes to, the business day the
        // money came in, not the invoice's.
        QCOMPARE(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"), {kToday}).toInt(), 150);
        QCOMPARE(countRows(shop.db(), QStringLiteral("AccountRecord")), 1);
        QCOMPARE(row(shop, QStringLiteral("SELECT invoice_date, deli_date, pro_code, order_qnty, invoice_qnty, "
                                          "UnitPrice, discount, cur_date, prepared_by FROM product_sales")),
                 (QVariantList {kInvoiceDay, kInvoiceDay.addDays(3), "P01", 2, 2, 500, 0, kToday, "clerk"}));
        QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode"), QStringLiteral("Status = '0' AND SaleDate = ? AND Barcodenum IN ('ST1-01', 'ST1-02')"),
                           {kInvoiceDay}), 2);
        QCOMPARE(shop.value(QStringLiteral("SELECT QuantityonHand FROM ShopStock")).toInt(), 1);
    }

    // Condition, nothing paid: the account holds the VAT as paid below 0 and owes it; the
    // condition waits for booking; no receipt and no VAT in the day book. A second invoice
    // takes the next number.
    void conditionUnpaid_data() { kv::test::engineRowsOnly(); }
    void conditionUnpaid()
    {
        KV_OPEN_SHOP(shop);
        seed(shop, 3);
        kv::core::HeadOfficeLink link;
        QCOMPARE(savedNumber(book().save(entry({line(QStringLiteral("ST1"), 1, "1000")}, kCondition, "0"), link)), kFirst);
        QCOMPARE(row(shop, QStringLiteral("SELECT PaidAmount, DueAmount, PaymentType, CardName FROM CustomerAccount")),
                 (QVariantList {-150, 1150, "Cash", "Pre-Condition"}));
        QCOMPARE(row(shop, QStringLiteral("SELECT cus_code, invoice_no, Status FROM SaleCondition")),
                 (QVariantList {kCustomer, kFirst, "2"}));
        QCOMPARE(countRows(shop.db(), QStringLiteral("money_received")), 0);
        QCOMPARE(countRows(shop.db(), QStringLiteral("AccountRecord")), 0);
        // A condition row already under the next number (left by an old program) stays alone.
        shop.insert(QStringLiteral("SaleCondition"), {"invoice_no", "Status"}, {QStringLiteral("0726050002"), QStringLiteral("1")});
        const auto second = book().save(entry({line(QStringLiteral("ST1"), 1, "1000")}, kCondition, "500"), link);
        QCOMPARE(savedNumber(second), QStringLiteral("0726050002"));
        QCOMPARE(std::get<SavedInvoice>(second).notices.at(0).text, QStringLiteral("Duplicate condition"));
        QCOMPARE(countRows(shop.db(), QStringLiteral("SaleCondition"), QStringLiteral("invoice_no = '0726050002'")), 1);
        // Partly paid on condition: the receipt is "Cash" and the VAT goes to the day book.
        QCOMPARE(row(shop, QStringLiteral("SELECT amount, payment_type FROM money_received")), (QVariantList {350, "Cash"}));
        QCOMPARE(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord")).toInt(), 150);
        // Paid in full on condition: its VAT too, once, as for cash.
        QCOMPARE(savedNumber(book().save(entry({line(QStringLiteral("ST1"), 1, "1000")}, kCondition, "1150"), link)),
                 QStringLiteral("0726050003"));
        QCOMPARE(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord")).toInt(), 300);
    }

    // 5 pieces over stock rows of 3 (older) and 10: the older is used up, the newer gives 2.
    void stockOldestFirst_data() { kv::test::engineRowsOnly(); }
    void stockOldestFirst()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        receive(shop.db(), QStringLiteral("ST1"), 10, QDate(2026, 3, 1), QStringLiteral("P01"), 10);
        receive(shop.db(), QStringLiteral("ST1"), 3, QDate(2026, 1, 1));
        kv::core::HeadOfficeLink link;
        QCOMPARE(savedNumber(book().save(entry({line(QStringLiteral("ST1"), 5, "100")}, kCash, "200"), link)), kFirst);
        const kv::db::RecordSet rs = shop.db().query(
            QStringLiteral("SELECT QuantityonHand, SoldQuantity, StockStatus FROM ShopStock ORDER BY StockDate"));
        QCOMPARE((QVariantList {rs.value(0, 0), rs.value(0, 1), rs.value(0, 2)}), (QVariantList {0, 3, "0"}));
        QCOMPARE((QVariantList {rs.value(1, 0), rs.value(1, 1), rs.value(1, 2)}), (QVariantList {8, 2, "1"}));
    }

    // Card 1000 to a bank at 2 %: a running row of 1000 and 980; the next card sale of 500
    // closes it and carries on at 1500 and 1470. A service type no bank has is news after
    // the invoice was stored.
    void cardSale_data() { kv::test::engineRowsOnly(); }
    void cardSale()
    {
        KV_OPEN_SHOP(shop);
        seed(shop, 3);
        shop.insert(QStringLiteral("Bank"), {"BankID", "BankType", "ServiceType", "Percentage"},
                    {QStringLiteral("B7"), QStringLiteral("Card Holder"), QStringLiteral("VISA"), 2});
        kv::core::HeadOfficeLink link;
        for (const char *paid : {"1000", "500"})
            QVERIFY(!savedNumber(book().save(entry({line(QStringLiteral("ST1"), 1, "400")}, kCard, paid,
                                                   QStringLiteral("VISA")), link)).startsWith(QLatin1String("refused")));
        QCOMPARE(row(shop, QStringLiteral("SELECT BankID, SaleAmount, NetAmount, PaidAmount, DueAmount, EntryDate "
                                          "FROM CardAccount WHERE Status = '1'")),
                 (QVariantList {"B7", 1500, 1470, 0, 1470, kInvoiceDay}));
        QCOMPARE(row(shop, QStringLiteral("SELECT SaleAmount, NetAmount FROM CardAccount WHERE Status = '0'")),
                 (QVariantList {1000, 980}));
        // Card: no VAT in the day book.
        QCOMPARE(countRows(shop.db(), QStringLiteral("AccountRecord")), 0);

        const auto result = book().save(entry({line(QStringLiteral("ST1"), 1, "400")}, kCard, "500",
                                              QStringLiteral("AMEX")), link);
        const SavedInvoice saved = std::get<SavedInvoice>(result);
        QCOMPARE(saved.notices.size(), size_t(1));
        QCOMPARE(saved.notices[0].text, QStringLiteral("Your AMEXcard holder bank is not define."));
        QCOMPARE(saved.notices[0].title, QStringLiteral("Bank Not Found"));
        QCOMPARE(countRows(shop.db(), QStringLiteral("CustomerAccount")), 3);
        QCOMPARE(countRows(shop.db(), QStringLiteral("CardAccount")), 2);
    }

    // Stock that does not cover a line, a style without an open stock row, a piece another
    // till took while the save ran, a failing last statement: nothing stays written.
    void allOrNothing_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("fault");
        for (const char *fault : {"short", "stockless", "piece taken", "last statement"})
            kv::test::addEngineRows(fault, [&](QTestData &d) { d << QString::fromLatin1(fault); });
    }
    void allOrNothing()
    {
        QFETCH(QString, fault);
        KV_OPEN_SHOP(shop);
        seed(shop, 3, 5);
        auto &db = shop.db();
        std::vector<InvoiceLine> lines {line(QStringLiteral("ST1"), 2, "1000"),
                                        line(QStringLiteral("ST2"), 2, "500", "0", QStringLiteral("P02"))};
        if (fault == QLatin1String("short"))
            lines[1].invoiceQuantity = 6;
        if (fault == QLatin1String("stockless"))
            db.exec(QStringLiteral("UPDATE ShopStock SET StockStatus = '0' WHERE StyleNo = 'ST2'"));
        if (fault == QLatin1String("piece taken")) {
            // Once the save has taken ST1's first piece, the other pieces of ST1 leave through
            // another till (a trigger stands in for it).
            if (db.engine() == kv::db::Engine::Postgres) {
                db.exec(QStringLiteral("CREATE FUNCTION kv_take() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                       "UPDATE Barcode SET Status = '0' WHERE StyleNo = 'ST1' AND Barcodenum <> 'ST1-01'; "
                                       "RETURN NEW; END $$"));
                db.exec(QStringLiteral("CREATE TRIGGER kv_take AFTER UPDATE ON Barcode FOR EACH ROW "
                                       "WHEN (NEW.Barcodenum = 'ST1-01') EXECUTE FUNCTION kv_take()"));
            } else {
                db.exec(QStringLiteral("CREATE TRIGGER kv_take AFTER UPDATE ON Barcode WHEN NEW.Barcodenum = 'ST1-01' "
                                       "BEGIN UPDATE Barcode SET Status = '0' WHERE StyleNo = 'ST1' AND "
                                       "Barcodenum <> 'ST1-01'; END"));
            }
        }
        if (fault == QLatin1String("last statement"))
            kv::test::refuseWrites(db, QStringLiteral("AccountRecord"));
        const QList<qint64> before = footprint(shop);
        kv::core::HeadOfficeLink link;
        const InvoiceEntry e = entry(lines, kCash, "5000");
        if (fault == QLatin1String("last statement")) {
            QVERIFY_THROWS_EXCEPTION(kv::db::DbError, book().save(e, link));
        } else {
            QCOMPARE(refusal(book().save(e, link)),
                     QStringLiteral("This barcode holder's goods stock is not sufficient."));
        }
        QCOMPARE(footprint(shop), before);
    }

    // A return or a re-save whose last statement fails leaves everything as it was.
    void returnAndResaveAllOrNothing_data() { kv::test::engineRowsOnly(); }
    void returnAndResaveAllOrNothing()
    {
        KV_OPEN_SHOP(shop);
        seed(shop, 3, 3);
        auto &db = shop.db();
        kv::core::HeadOfficeLink link;
        InvoiceLine sold = line(QStringLiteral("ST1"), 2, "1000");
        QCOMPARE(savedNumber(book().save(entry({sold}, kCash, "2300"), link)), kFirst);
        sold.unsaved = false;
        const QList<qint64> before = footprint(shop);
        const QVariantList account = row(shop, QStringLiteral("SELECT TotalAmount, TotalDiscount, DueAmount FROM CustomerAccount"));

        kv::test::refuseWrites(db, QStringLiteral("CustomerReturn"));
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError,
                                 book().returnLine(kFirst, QStringLiteral("M1"), kCustomer, sold, link));
        kv::test::refuseWrites(db, QStringLiteral("CustomerAccount"), {QStringLiteral("UPDATE")});
        QVERIFY_THROWS_EXCEPTION(kv::db::DbError,
                                 book().resave(kFirst, entry({sold, line(QStringLiteral("ST2"), 1, "500", "0", QStringLiteral("P02"))},
                                                             QString(), "0", QString()), link));
        QCOMPARE(footprint(shop), before);
        QCOMPARE(row(shop, QStringLiteral("SELECT TotalAmount, TotalDiscount, DueAmount FROM CustomerAccount")), account);
    }

    // Two tills saving at once on the server database store distinct numbers.
    void twoTills()
    {
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop, 12);
        const InvoiceShop shopSide = InvoiceShop::fromSession();
        const QStringList failures = kv::test::runOnConnections(
            shop.spec(), 3, 4, [&](kv::db::Database &db, int) {
                kv::core::HeadOfficeLink link;
                const auto result = InvoiceBook(db, shopSide).save(
                    entry({line(QStringLiteral("ST1"), 1, "1000")}, kCash, "1150"), link);
                if (!std::holds_alternative<SavedInvoice>(result))
                    throw std::runtime_error(refusal(result).toStdString());
            });
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(DISTINCT SBillno) FROM CustomerAccount")).toInt(), 12);
        QCOMPARE(shop.value(QStringLiteral("SELECT COUNT(DISTINCT invoice_no) FROM product_sales")).toInt(), 12);
        QCOMPARE(shop.value(QStringLiteral("SELECT MAX(SBillno) FROM CustomerAccount")).toString(),
                 QStringLiteral("0726050012"));
        QCOMPARE(countRows(shop.db(), QStringLiteral("Barcode"), QStringLiteral("Status = '1'")), 0);
    }

    // The recall by number alone; a saved line's return takes the pieces sold on the
    // invoice's own day (not the screen's), those on no till bill first, gives the stock
    // back, lowers the account, deletes the line and adds to an earlier return. A return
    // whose pieces are not all found writes nothing.
    void recallAndReturn_data() { kv::test::engineRowsOnly(); }
    void recallAndReturn()
    {
        KV_OPEN_SHOP(shop);
        seed(shop, 3, 5);
        auto &db = shop.db();
        // A piece of ST1 sold at the till the same day, lowest in order.
        kv::test::addPiece(db, {.barcodeNum = QStringLiteral("ST1-00"), .styleNo = QStringLiteral("ST1"), .status = QStringLiteral("0")});
        db.exec(QStringLiteral("UPDATE Barcode SET SaleDate = ? WHERE Barcodenum = 'ST1-00'"), {kInvoiceDay});
        shop.insert(QStringLiteral("SaleDetail"), {"SBillno", "Billno", "Barcodenum", "SaleDate"},
                    {7, QStringLiteral("C000001"), QStringLiteral("ST1-00"), kInvoiceDay});
        kv::core::HeadOfficeLink link;
        QCOMPARE(savedNumber(book().save(entry({line(QStringLiteral("ST2"), 2, "500", "10", QStringLiteral("P02")),
                                                line(QStringLiteral("ST1"), 2, "1000")},
                                               kCash, "3428"), link)),
                 kFirst);
        kv::clock::setFixed(QDateTime(kToday.addDays(5), QTime(9, 0)));

        QVERIFY(!book().recall(QStringLiteral("0726050099")));
        const auto recalled = book().recall(QStringLiteral(" 0726050001 "));
        QVERIFY(recalled);
        QCOMPARE(recalled->customerName, QStringLiteral("Rahim Traders"));
        QCOMPARE(recalled->areaName, QStringLiteral("Lake Area"));
        QCOMPARE(recalled->invoiceDate, kInvoiceDay);
        QCOMPARE(recalled->deliveryDate, kInvoiceDay.addDays(3));
        QCOMPARE((QStringList {recalled->reference, recalled->paymentType, recalled->cardName}),
                 (QStringList {"None", "Cash", "BDT"}));
        QCOMPARE(recalled->lines.size(), size_t(2));
        QCOMPARE(recalled->lines[0].line.styleNo, QStringLiteral("ST1")); // lowest goods id first
        QCOMPARE(recalled->lines[0].productName, QStringLiteral("Shirt"));
        QVERIFY(!recalled->lines[0].line.unsaved);
        // Paid in full: nothing owed (the VAT of 490 is 74, of the discount and the price
        // apart 2 and 75, which would have shown 2 paid too much).
        QCOMPARE(recalled->outstanding, Money());

        // ST2: one of its pieces went back meanwhile, so only one is found.
        db.exec(QStringLiteral("UPDATE Barcode SET Status = '1' WHERE Barcodenum = 'ST2-01'"));
        const QList<qint64> before = footprint(shop);
        const auto shortReturn = book().returnLine(kFirst, QStringLiteral("M1"), kCustomer,
                                                   recalled->lines[1].line, link);
        QCOMPARE(std::get<kv::ui::Notice>(shortReturn).text, QStringLiteral("Goods style not found."));
        QCOMPARE(std::get<kv::ui::Notice>(shortReturn).title, QStringLiteral("Return Goods"));
        QCOMPARE(footprint(shop), before);

        shop.insert(QStringLiteral("CustomerReturn"), {"invoice_no", "StyleNo", "return_qnty"}, {kFirst, QStringLiteral("ST1"), 1});
        const auto returned = book().returnLine(kFirst, QStringLiteral("M1"), kCustomer, recalled->lines[0].line, link);
        QVERIFY(std::holds_alternative<ReturnedLine>(returned));
        QCOMPARE(countRows(db, QStringLiteral("Barcode"), QStringLiteral("StyleNo = 'ST1' AND Status = '0'")), 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT Status FROM Barcode WHERE Barcodenum = 'ST1-00'")).toString(), QStringLiteral("0"));
        QCOMPARE(row(shop, QStringLiteral("SELECT QuantityonHand, SoldQuantity, StockStatus FROM ShopStock WHERE StyleNo = 'ST1'")),
                 (QVariantList {3, 0, "1"}));
        // Two pieces that cost 2 x (1000 + 150) come off what is owed; the VAT 448 paid
        // (2 x 74 + 2 x 150) now covers 148, so 2980 paid less VAT becomes 3280.
        QCOMPARE(row(shop, QStringLiteral("SELECT TotalAmount, TotalDiscount, PaidAmount, DueAmount FROM CustomerAccount")),
                 (QVariantList {1000, 20, 3280, -2300}));
        // The day's VAT: 448 on the save's business day; the return's business day (9:00 is
        // the day before) carries it on less the 300 given back.
        QCOMPARE(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"), {kToday}).toInt(), 448);
        QCOMPARE(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"), {kToday.addDays(4)}).toInt(), 148);
        QCOMPARE(row(shop, QStringLiteral("SELECT StyleNo FROM product_sales")), (QVariantList {"ST2"}));
        QCOMPARE(shop.value(QStringLiteral("SELECT return_qnty FROM CustomerReturn")).toInt(), 3);
        QCOMPARE(std::get<ReturnedLine>(returned).outstanding,
                 customerOutstanding(db, kCustomer, m("0.15")));
    }

    // Two screens hold one recalled invoice. A line returned on one, or lowered meanwhile (a
    // customer return took a piece of it), is refused on the other, which still shows it
    // whole; a style added on both is found on the invoice by the second re-save. The refusal
    // writes nothing: no piece sold at the till that day goes back into stock, the account
    // falls or rises once, the added style has one line and its pieces are sold once.
    void otherScreenRefused_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("text");
        for (const auto &[done, text] : {std::pair {"returned", "Goods style not found."},
                                         std::pair {"lowered", "Goods style not found."},
                                         std::pair {"re-saved", "Product Already Exist in the LIST."}})
            kv::test::addEngineRows(done, [&](QTestData &d) { d << QString::fromLatin1(done) << QString::fromLatin1(text); });
    }
    void otherScreenRefused()
    {
        QFETCH(QString, done);
        QFETCH(QString, text);
        KV_OPEN_SHOP(shop);
        seed(shop, 5, 6);
        auto &db = shop.db();
        kv::core::HeadOfficeLink link;
        QCOMPARE(savedNumber(book().save(entry({line(QStringLiteral("ST1"), 2, "1000")}, kCash, "2300"), link)), kFirst);
        soldAtTill(shop, QStringLiteral("ST1"), {"ST1-03", "ST1-04", "ST1-05"}, kInvoiceDay);

        const auto screenA = book().recall(kFirst);
        const auto screenB = book().recall(kFirst);
        QVERIFY(screenA && screenB);
        const bool resaved = done == QLatin1String("re-saved");
        // What a screen does with its recalled line: returns it, or adds three of ST2 to it.
        const auto act = [&](const RecalledInvoice &screen) {
            const InvoiceLine &held = screen.lines[0].line;
            if (resaved) {
                const InvoiceEntry added = entry({held, line(QStringLiteral("ST2"), 3, "500", "0", QStringLiteral("P02"))},
                                                 QString(), "0", QString());
                const auto result = book().resave(kFirst, added, link);
                return std::holds_alternative<SavedInvoice>(result) ? QString() : refusal(result);
            }
            const auto result = book().returnLine(kFirst, QStringLiteral("M1"), kCustomer, held, link);
            const auto *notice = std::get_if<kv::ui::Notice>(&result);
            return notice ? notice->text : QString();
        };
        if (done == QLatin1String("lowered"))
            db.exec(QStringLiteral("UPDATE product_sales SET invoice_qnty = 1"));
        else
            QCOMPARE(act(*screenA), QString());
        const QList<qint64> before = footprint(shop);
        const QVariantList account = row(shop, QStringLiteral("SELECT TotalAmount, TotalDiscount, PaidAmount, DueAmount FROM CustomerAccount"));

        QCOMPARE(act(*screenB), text);
        QCOMPARE(footprint(shop), before);
        QCOMPARE(row(shop, QStringLiteral("SELECT TotalAmount, TotalDiscount, PaidAmount, DueAmount FROM CustomerAccount")), account);
        // The three pieces on the till's bill stay sold.
        QCOMPARE(countRows(db, QStringLiteral("Barcode"), QStringLiteral("Barcodenum IN ('ST1-03', 'ST1-04', 'ST1-05') AND Status = '0'")), 3);
        QCOMPARE(shop.value(QStringLiteral("SELECT COALESCE(SUM(return_qnty), 0) FROM CustomerReturn")).toInt(),
                 done == QLatin1String("returned") ? 2 : 0);
        QCOMPARE(countRows(db, QStringLiteral("product_sales"), QStringLiteral("StyleNo = 'ST2'")), resaved ? 1 : 0);
        QCOMPARE(countRows(db, QStringLiteral("Barcode"), QStringLiteral("StyleNo = 'ST2' AND Status = '0'")), resaved ? 3 : 0);
    }

    // A style at two prices: the invoice lowers the line of each piece's own price, so every
    // (style, price) line keeps as many on hand as it has pieces, the till can sell what is
    // left, and a return puts the pieces back on their own price's line.
    void twoPrices_data() { kv::test::engineRowsOnly(); }
    void twoPrices()
    {
        KV_OPEN_SHOP(shop);
        seed(shop);
        auto &db = shop.db();
        // The older line at 1000 holds the higher barcodes, the newer at 1200 the lower.
        receiveAt(db, QStringLiteral("ST1"), 2, QDate(2026, 1, 1), 1000, 3);
        receiveAt(db, QStringLiteral("ST1"), 2, QDate(2026, 2, 1), 1200, 1);
        kv::core::HeadOfficeLink link;
        QCOMPARE(savedNumber(book().save(entry({line(QStringLiteral("ST1"), 3, "1000")}, kCash, "3450"), link)), kFirst);
        QCOMPARE(kv::test::stockLinesApart(db), QStringList());
        QCOMPARE(shop.value(QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE SalePrice = 1000")).toInt(), 1);
        QCOMPARE(shop.value(QStringLiteral("SELECT QuantityonHand FROM ShopStock WHERE SalePrice = 1200")).toInt(), 0);

        const auto recalled = book().recall(kFirst);
        QVERIFY(recalled);
        QVERIFY(std::holds_alternative<ReturnedLine>(
            book().returnLine(kFirst, QStringLiteral("M1"), kCustomer, recalled->lines[0].line, link)));
        QCOMPARE(kv::test::stockLinesApart(db), QStringList());
        QCOMPARE(shop.value(QStringLiteral("SELECT SUM(QuantityonHand) FROM ShopStock")).toInt(), 4);
    }

    // A save, a line return or a re-save that meets a deadlock is run again from its start
    // before anyone is told: stored once.
    void deadlockRunAgain_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::newRow("save") << "save";
        QTest::newRow("line return") << "return";
        QTest::newRow("re-save") << "resave";
    }
    void deadlockRunAgain()
    {
        QFETCH(QString, writer);
        KV_REQUIRE_PG();
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop, 3, 3);
        auto &db = shop.db();
        kv::core::HeadOfficeLink link;
        InvoiceLine sold = line(QStringLiteral("ST1"), 2, "1000");
        if (writer != QLatin1String("save")) {
            QCOMPARE(savedNumber(book().save(entry({sold}, kCash, "2300"), link)), kFirst);
            sold.unsaved = false;
        }
        kv::test::deadlockWrites(db, QStringLiteral("ShopStock"), 2);
        if (writer == QLatin1String("save")) {
            QCOMPARE(savedNumber(book().save(entry({sold}, kCash, "2300"), link)), kFirst);
        } else if (writer == QLatin1String("return")) {
            QVERIFY(std::holds_alternative<ReturnedLine>(book().returnLine(kFirst, QStringLiteral("M1"), kCustomer, sold, link)));
        } else {
            QCOMPARE(savedNumber(book().resave(kFirst, entry({sold, line(QStringLiteral("ST2"), 1, "500", "0", QStringLiteral("P02"))},
                                                             QString(), "0", QString()), link)),
                     kFirst);
        }
        QCOMPARE(countRows(db, QStringLiteral("CustomerAccount")), 1);
        QCOMPARE(countRows(db, QStringLiteral("CustomerReturn")), writer == QLatin1String("return") ? 1 : 0);
        QCOMPARE(countRows(db, QStringLiteral("Barcode"), QStringLiteral("Status = '0'")),
                 writer == QLatin1String("return") ? 0 : writer == QLatin1String("resave") ? 3 : 2);
        QCOMPARE(kv::test::stockLinesApart(db), QStringList());
    }

    // Lines added to a recalled invoice: stored under its number and its own date, its
    // totals raised by them alone (a receipt's Less stays), owed in full with their VAT (the
    // invoice's VAT is in the day book, so theirs joins it), an earlier return of the style
    // lowered or cancelled.
    void resave_data()
    {
        kv::test::addEngineColumn();
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("returnLeft"); // 0: the return row is gone
        kv::test::addEngineRows("3 against 5", [](QTestData &d) { d << 3 << 2; });
        kv::test::addEngineRows("5 against 5", [](QTestData &d) { d << 5 << 0; });
    }
    void resave()
    {
        QFETCH(int, added);
        QFETCH(int, returnLeft);
        KV_OPEN_SHOP(shop);
        seed(shop, 1, 5);
        auto &db = shop.db();
        kv::core::HeadOfficeLink link;
        QCOMPARE(savedNumber(book().save(entry({line(QStringLiteral("ST1"), 1, "1000")}, kCash, "1150"), link)), kFirst);
        // A later receipt of the day let 20 off: it joins the save's receipt row and the discount.
        db.exec(QStringLiteral("UPDATE CustomerAccount SET TotalDiscount = TotalDiscount + 20"));
        db.exec(QStringLiteral("UPDATE money_received SET lessamount = lessamount + 20"));
        shop.insert(QStringLiteral("CustomerReturn"), {"invoice_no", "StyleNo", "return_qnty"}, {kFirst, QStringLiteral("ST2"), 5});

        InvoiceLine recalled = line(QStringLiteral("ST1"), 1, "1000");
        recalled.unsaved = false;
        InvoiceEntry e = entry({recalled, line(QStringLiteral("ST2"), added, "500", "10", QStringLiteral("P02"))}, QString(), "0", QString());
        e.invoiceDate = kToday; // the screen's date moved on
        QCOMPARE(savedNumber(book().resave(kFirst, e, link)), kFirst);

        QCOMPARE(countRows(db, QStringLiteral("product_sales")), 2);
        QCOMPARE(row(shop, QStringLiteral("SELECT invoice_date, invoice_qnty FROM product_sales WHERE StyleNo = 'ST2'")),
                 (QVariantList {kInvoiceDay, added}));
        QCOMPARE(countRows(db, QStringLiteral("Barcode"), QStringLiteral("StyleNo = 'ST2' AND Status = '0' AND SaleDate = ?"), {kInvoiceDay}),
                 added);
        // Each added piece charges 490 and its VAT 74 (73.5 up): owed 564 a piece less the 20
        // let off; paid less VAT falls by the added VAT.
        QCOMPARE(row(shop, QStringLiteral("SELECT TotalAmount, TotalDiscount, PaidAmount, DueAmount, InvoiceDate FROM CustomerAccount")),
                 (QVariantList {1000 + 500 * added, 20 + 10 * added, 1000 - 74 * added, 564 * added - 20, kInvoiceDay}));
        QCOMPARE(shop.value(QStringLiteral("SELECT VatAmount FROM AccountRecord WHERE RecordDate = ?"), {kToday}).toInt(),
                 150 + 74 * added);
        QCOMPARE(shop.value(QStringLiteral("SELECT return_qnty FROM CustomerReturn")).toInt(), returnLeft);
    }

    // The head office gets each row's values as bound arguments after the commit, an
    // apostrophe intact; a stopped head office turns the link red and gets nothing, while
    // the invoice is stored.
    void headOffice()
    {
        KV_REQUIRE_PG();
        kv::test::ProgramFolder folder;
        kv::test::HeadOfficeStandIn office;
        QVERIFY2(office.ok(), qPrintable(office.error()));
        ShopSession shop(kv::test::EngineUnderTest::Postgres);
        QVERIFY2(shop.ok(), qPrintable(shop.error()));
        seed(shop, 3, 1);
        office.useAsHeadOffice(folder);
        kv::core::HeadOfficeLink link = kv::core::HeadOfficeLink::atLoad();
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(link.shown() && link.green());

        InvoiceEntry e = entry({line(QStringLiteral("ST1"), 1, "1000", "50")}, kCash, "1100");
        e.reference = QStringLiteral("O'Hara's order");
        e.less = m("5");
        QCOMPARE(savedNumber(book().save(e, link)), kFirst);
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(office.calls(QStringLiteral("ProductSale")),
                 QList<QStringList>({{kFirst, "M1", kCustomer, "P01", "ST1", "1", "1", "1000", "50",
                                      "2026-05-13", "2026-05-16", "2026-05-14", "clerk", "insert"}}));
        QCOMPARE(office.calls(QStringLiteral("SaleGoods")).size(), 1);
        QCOMPARE(office.calls(QStringLiteral("SaleGoods"))[0].mid(0, 5),
                 (QStringList {"C000001", "ST1-01", "HO00077", "50", "Cash"}));
        QCOMPARE(office.calls(QStringLiteral("CustomAccount")),
                 QList<QStringList>({{kFirst, "M1", kCustomer, "1000", "50", "957", "-12", "2026-05-13",
                                      "O'Hara's order", "Cash", "BDT", "insert"}}));
        QCOMPARE(office.calls(QStringLiteral("MoneyRecive")),
                 QList<QStringList>({{kCustomer, "957", "5", "Cash", "Alpha-Uttara Bangladesh", kFirst,
                                      "2026-05-14", "10:30:00", "clerk"}}));

        InvoiceLine sold = line(QStringLiteral("ST1"), 1, "1000", "50");
        QVERIFY(std::holds_alternative<ReturnedLine>(book().returnLine(kFirst, QStringLiteral("M1"), kCustomer, sold, link)));
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(office.calls(QStringLiteral("ProductSale")).last().last(), QStringLiteral("delete"));
        QCOMPARE(office.calls(QStringLiteral("CustReturn")),
                 QList<QStringList>({{kFirst, "M1", kCustomer, "P01", "ST1", "1", "1000", "2026-05-14", "clerk", "insert"}}));

        // A condition sale, then a line added to it against an earlier return of its style.
        const InvoiceEntry condition = entry({line(QStringLiteral("ST1"), 1, "1000")}, kCondition, "0");
        QCOMPARE(savedNumber(book().save(condition, link)), QStringLiteral("0726050002"));
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(office.calls(QStringLiteral("ConditionSale")),
                 QList<QStringList>({{"00000107", "", kCustomer, "0726050002", "", "", "", "", "", "", "insert"}}));
        shop.insert(QStringLiteral("CustomerReturn"), {"invoice_no", "StyleNo", "return_qnty"},
                    {QStringLiteral("0726050002"), QStringLiteral("ST2"), 3});
        InvoiceEntry again = condition;
        again.paymentType.clear(); // a recalled invoice's payment type is not chosen again
        again.lines[0].unsaved = false;
        again.lines.push_back(line(QStringLiteral("ST2"), 1, "1000", "0", QStringLiteral("P02")));
        QCOMPARE(savedNumber(book().resave(QStringLiteral("0726050002"), again, link)), QStringLiteral("0726050002"));
        QVERIFY(kv::test::headOfficeSent());
        QCOMPARE(office.calls(QStringLiteral("CustReturn")).last(),
                 (QStringList {"0726050002", "", "", "", "ST2", "2", "0", "", "", "update"}));
        // The added line owes its 1000 with its VAT 150: 1195 with the 45 the condition sale
        // still owed once the 1105 the return left to the customer's credit paid on it at its
        // save (told by calls of their own).
        QStringList update;
        for (const QStringList &call : office.calls(QStringLiteral("CustomAccount")))
            if (call.last() == QLatin1String("update"))
                update = call;
        QCOMPARE(update,
                 (QStringList {"0726050002", "", kCustomer, "2000", "0", "0", "1195", "2026-05-13", "", "", "", "update"}));
        // Its piece carries the word of a type not chosen: "Card".
        QCOMPARE(office.calls(QStringLiteral("SaleGoods")).last().at(4), QStringLiteral("Card"));
        QVERIFY(link.green());

        kv::test::HeadOfficeStandIn::stopAnswering(folder);
        const qsizetype told = office.calls(QStringLiteral("CustomAccount")).size();
        QCOMPARE(savedNumber(book().save(e, link)), QStringLiteral("0726050003"));
        QVERIFY(kv::test::headOfficeSent());
        QVERIFY(!link.green());
        QCOMPARE(office.calls(QStringLiteral("CustomAccount")).size(), told);
        QCOMPARE(countRows(shop.db(), QStringLiteral("CustomerAccount")), 3);
        gHeadOfficeConnection.close();
    }
};

QTEST_GUILESS_MAIN(TestInvoiceBook)
#include "tst_invoicebook.moc"
