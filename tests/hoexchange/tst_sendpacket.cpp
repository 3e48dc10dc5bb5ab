// The send packet on both engines: what each kind of step writes at each position, the rows
// a range takes, and a failing step that leaves no packet.

#include "support/shops/cleanslate.h"
#include "support/shops/shopsession.h"

#include "core/daybook.h"
#include "core/daysummary.h"
#include "core/session.h"
#include "hoexchange/packetvalue.h"
#include "hoexchange/sendpacket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <exception>

using namespace kv::hoexchange;
using kv::test::ShopSession;

namespace {

// The expected rows below spell these days out as text ("2024-05-14", "2024-05-15"), so moving
// either constant means rewriting those strings. The two days must stay consecutive, because other
// days are counted from them, such as D1.addDays(2) for the day after D2.
const QDate D1(2024, 5, 14);
const QDate D2(2024, 5, 15);

QStringList S(std::initializer_list<const char *> names)
{
    QStringList l;
    for (const char *n : names)
        l << QLatin1String(n);
    return l;
}

// Every row of a packet table, its values joined by "|" (a null shown as "<null>").
QStringList packetRows(const QString &path, const QString &table)
{
    // Reads the packet through a connection of its own after the writer has returned. A packet
    // that can't be opened comes back as one marker row, so the caller's comparison fails with a
    // readable value instead of an empty list, which some tests expect as a correct result.
    kv::db::Database db;
    if (!openPacket(db, path))
        return {QStringLiteral("<no packet>")};
    QStringList rows;
    // Sorting by rowid gives the rows in the order they were written, so comparing whole lists
    // also checks the order in which a step writes. The table name is put into the text because an
    // identifier can't be bound as a value.
    for (kv::db::RecordSet r
         = db.query(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table));
         !r.eof();
         r.moveNext()) {
        // SELECT * keeps the table's own column order, so the place of a value in the joined text
        // is its position in the packet. Numbers take their shortest text: 7.5 gives "7.5" and a
        // zero gives "0".
        QStringList v;
        for (int i = 0; i < r.fieldCount(); ++i)
            v << (r.field(i).isNull() ? QStringLiteral("<null>") : r.field(i).toString());
        rows << v.join(u'|');
    }
    return rows;
}

// The two fixed texts come back in the expected rows: "17" as the first value of an expense row,
// "XY" in front of the bill numbers of an exchange.
SendRange range(const QDate &first, const QDate &last)
{
    return SendRange {first, last, QStringLiteral("17"), QStringLiteral("XY")};
}

// The amounts are the same for each bill, since the tests that use this helper check only the
// payment type that a piece or an exchange line takes from its bill.
void addBill(ShopSession &shop, int bill, const char *payment, const QDate &day)
{
    shop.insert(QStringLiteral("SaleAccount"), S({"SBillNo", "GrossAmount", "TotalAmount", "TotalDiscount", "PaymentType", "Status", "SaleDate"}),
                {bill, 100, 100, 0, QLatin1String(payment), QStringLiteral("0"), day});
}

// A line is told apart by challan and piece together, so one piece number may stand under two
// challans. The changed flag marks a line that an exchange took back; in the tests below it
// decides which lines of the previous bill get a row.
void addLine(ShopSession &shop, int bill, const char *challan, const char *piece, double discount,
             bool changed, const QDate &day)
{
    shop.insert(QStringLiteral("SaleDetail"), S({"SBillno", "Billno", "Barcodenum", "Pid", "Quantity", "UnitPrice", "UnitDiscount", "SaleDate", "ChangeStatus"}),
                {bill, QLatin1String(challan), QLatin1String(piece), QStringLiteral("P1"), 1, 100, discount, day, changed});
}

// The piece carries bill "5" whatever bill sold it, and that number is copied to the end of its
// packet row. The payment doesn't follow from it: the pieces of bill 20 below also say 5, yet are
// expected with the "Cash" of bill 20. A null saleDate makes a piece that was never sold.
void addPiece(ShopSession &shop, const char *challan, const char *piece, const char *status,
              const QVariant &saleDate, const char *style)
{
    shop.insert(QStringLiteral("Barcode"), S({"Billno", "Pid", "Barcodenum", "Unitprice", "Status", "SaleDate", "StyleNo", "DesignNo", "SBillNo"}),
                {QLatin1String(challan), QStringLiteral("P1"), QLatin1String(piece), QStringLiteral("100"),
                 QLatin1String(status), saleDate, QLatin1String(style), QStringLiteral("D"), QStringLiteral("5")});
}

} // namespace

// Lets values of these two types travel through the columns of a test table and be fetched again
// by QFETCH. The macro specialises a Qt template, so it has to stand at global scope, outside the
// unnamed namespace above.
Q_DECLARE_METATYPE(kv::db::ColumnKind)
Q_DECLARE_METATYPE(kv::hoexchange::PacketForm)

class tst_sendpacket : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before each data row and not just once per function, so the second
    // engine's run doesn't start from what the first one left.
    void init() { kv::test::CleanSlate::clean(); }

    void prefixedBillNumbers_data()
    {
        // The bill column is a QVariant because the function takes a number as well as text; the
        // last row passes text.
        QTest::addColumn<QVariant>("bill");
        QTest::addColumn<QString>("expected");
        // The number is filled with zeros up to seven digits behind the prefix, so 123 becomes
        // 0000123. Seven is a least width and not a limit: an eight-digit number keeps all its
        // digits.
        QTest::newRow("short") << QVariant(123) << QStringLiteral("XY0000123");
        QTest::newRow("seven digits") << QVariant(1234567) << QStringLiteral("XY1234567");
        QTest::newRow("longer") << QVariant(QStringLiteral("12345678")) << QStringLiteral("XY12345678");
    }
    void prefixedBillNumbers()
    {
        QFETCH(QVariant, bill);
        QFETCH(QString, expected);
        QCOMPARE(prefixedBill(QStringLiteral("XY"), bill), expected);
    }

    void piecesAndExchanges_data() { kv::test::engineRowsOnly(); }
    void piecesAndExchanges()
    {
        KV_OPEN_SHOP(shop);
        QTemporaryDir dir;
        // A retail piece, a piece taken back by an unfinished exchange, a piece of a
        // wholesale invoice, one never sold and one sold outside the range.
        addBill(shop, 5, "Card", D1);
        // The sale line supplies the piece's discount of 7.5, and bill 5, which the line names,
        // supplies "Card".
        addLine(shop, 5, "C1", "P-RET", 7.5, false, D1);
        addPiece(shop, "C1", "P-RET", "0", D1, "ST-A");
        // Has no sale line, and no wholesale invoice carries style ST-B, so nothing supplies a
        // discount or a payment. The expected row shows what is written then: 0 and "Cash".
        addPiece(shop, "C1", "P-NINE", "9", D2, "ST-B");
        // Has no sale line either, but its style and sale date are those of invoice W1 below,
        // which gives it the discount 3 and the payment "Credit".
        addPiece(shop, "C1", "P-WHOLE", "0", D2, "ST-W");
        // Without a sale date the piece can't fall into any range, and it must not show up as a
        // row with an empty date.
        addPiece(shop, "C1", "P-UNSOLD", "1", QVariant(), "ST-A");
        // One day past the end of the range. The range includes its last day, as the rows of D2
        // show, so this is the nearest day that has to be left out.
        addPiece(shop, "C1", "P-LATER", "0", D2.addDays(1), "ST-A");
        // The wholesale figures lie in two tables joined by the invoice number: the discount here,
        // the payment type in CustomerAccount. Both rows are needed for the "3|Credit" expected of
        // P-WHOLE.
        shop.insert(QStringLiteral("product_sales"), S({"invoice_no", "invoice_date", "StyleNo", "discount"}),
                    {QStringLiteral("W1"), D2, QStringLiteral("ST-W"), 3});
        shop.insert(QStringLiteral("CustomerAccount"), S({"SBillno", "InvoiceDate", "PaymentType"}),
                    {QStringLiteral("W1"), D2, QStringLiteral("Credit")});
        // An exchange taking back two pieces of bill 10 and selling three new ones (a line
        // of the previous bill sold again gives no row).
        addBill(shop, 10, "Cash", D1);
        // X1 and X2 are flagged as taken back and give a row each under bill 10. X9 is not
        // flagged: the customer kept it, so it gives no row for the previous bill.
        addLine(shop, 10, "C1", "X1", 1, true, D1);
        addLine(shop, 10, "C1", "X2", 2, true, D1);
        addLine(shop, 10, "C1", "X9", 0, false, D1);
        addBill(shop, 11, "Card", D2);
        // Of the four lines on the new bill, three count as new. "C1", "X9" repeats a line of bill
        // 10 and is dropped, while "C2", "X9" is another piece with the same number and stays.
        // Comparing piece numbers alone would lose it.
        addLine(shop, 11, "C1", "N1", 0, false, D2);
        addLine(shop, 11, "C1", "N2", 0, false, D2);
        addLine(shop, 11, "C2", "X9", 0, false, D2);
        addLine(shop, 11, "C1", "X9", 0, false, D2);
        // This row makes bill 11 the successor of bill 10. Its ChangeDate is the day that ends up
        // in the packet's own ChangeProduct row.
        shop.insert(QStringLiteral("ChangeProduct"), S({"PrevBillNo", "CurBillNo", "ChangeDate"}), {10, 11, D2});

        const QString path = dir.filePath(QStringLiteral("Send Data.dll"));
        writeSendPacket(shop.db(), path, range(D1, D2));

        // The values are challan, piece, discount, payment, status, sale date, style, design and
        // bill. The piece of D1 comes before those of D2, and P-UNSOLD and P-LATER are absent.
        QCOMPARE(packetRows(path, QStringLiteral("Barcode")),
                 QStringList({QStringLiteral("C1|P-RET|7.5|Card|0|2024-05-14|ST-A|D|5"),
                              QStringLiteral("C1|P-NINE|0|Cash|9|2024-05-15|ST-B|D|5"),
                              QStringLiteral("C1|P-WHOLE|3|Credit|0|2024-05-15|ST-W|D|5")}));
        QCOMPARE(packetRows(path, QStringLiteral("ChangeProduct")),
                 QStringList({QStringLiteral("XY0000010|XY0000011|2024-05-15")}));
        // The lines taken back come first, then the new ones. Each line carries the payment of its
        // own bill, "Cash" for 10 and "Card" for 11, and not one payment for the whole exchange.
        QCOMPARE(packetRows(path, QStringLiteral("ChangeProductDetail")),
                 QStringList({QStringLiteral("XY0000010|C1|X1|1|Cash"),
                              QStringLiteral("XY0000010|C1|X2|2|Cash"),
                              QStringLiteral("XY0000011|C1|N1|0|Card"),
                              QStringLiteral("XY0000011|C1|N2|0|Card"),
                              QStringLiteral("XY0000011|C2|X9|0|Card")}));
    }

    // A month's sold pieces: several to a bill over several days, a sale line without a
    // discount (the bill's payment, no wholesale look-up), a piece sold on a bill that an
    // exchange replaced and sold again later (the first line found: the earlier sale).
    void soldPiecesOverSeveralDays_data() { kv::test::engineRowsOnly(); }
    void soldPiecesOverSeveralDays()
    {
        KV_OPEN_SHOP(shop);
        QTemporaryDir dir;
        const QDate d3 = D1.addDays(2);
        addBill(shop, 20, "Cash", D1);
        addLine(shop, 20, "C1", "A1", 5, false, D1);
        addLine(shop, 20, "C1", "A2", 0, false, D1);
        // The first of two sale lines for piece B1: sold on bill 20 at a discount of 2.25 and then
        // taken back, which is why it is flagged.
        addLine(shop, 20, "C2", "B1", 2.25, true, D1);
        addBill(shop, 21, "Card", D2);
        addLine(shop, 21, "C1", "A3", 1, false, D2);
        // The helper takes a double and can't leave the discount empty, so the null is set
        // afterwards. A null discount on an existing line must not be treated like a missing line.
        shop.db().exec(QStringLiteral("UPDATE SaleDetail SET UnitDiscount = NULL WHERE Barcodenum = ?"), {QStringLiteral("A3")});
        addBill(shop, 22, "Card", d3);
        // The same piece sold again two days later at a discount of 9 on a "Card" bill. The
        // expected row still has 2.25 and "Cash", so a look-up that took the latest line would
        // fail here.
        addLine(shop, 22, "C2", "B1", 9, false, d3);
        shop.insert(QStringLiteral("ChangeProduct"), S({"PrevBillNo", "CurBillNo", "ChangeDate"}), {20, 22, d3});
        // A trap for A3: same style and same day as the piece, with a discount of 8 on "Credit".
        // If the null discount led to the wholesale look-up, A3 would come out as 8|Credit and not
        // as 0|Card.
        shop.insert(QStringLiteral("product_sales"), S({"invoice_no", "invoice_date", "StyleNo", "discount"}),
                    {QStringLiteral("W2"), D2, QStringLiteral("ST-A"), 8});
        shop.insert(QStringLiteral("CustomerAccount"), S({"SBillno", "InvoiceDate", "PaymentType"}),
                    {QStringLiteral("W2"), D2, QStringLiteral("Credit")});
        addPiece(shop, "C1", "A1", "0", D1, "ST-A");
        addPiece(shop, "C1", "A2", "0", D1, "ST-A");
        addPiece(shop, "C2", "B1", "0", d3, "ST-B");
        addPiece(shop, "C1", "A3", "0", D2, "ST-A");

        const QString path = dir.filePath(QStringLiteral("Send Data.dll"));
        writeSendPacket(shop.db(), path, range(D1, d3));
        const QStringList pieces = packetRows(path, QStringLiteral("Barcode"));
        // The count is checked first because the positions 2 and 3 are read below; QCOMPARE leaves
        // the function when it fails, so those reads stay in range.
        QCOMPARE(pieces.size(), 4);
        // The day order holds; within a day the pieces come in any order.
        QCOMPARE(QStringList(pieces.mid(0, 2)).join(u';').count(QStringLiteral("2024-05-14")), 2);
        // A1 and A2 share a day, so they are looked for anywhere in the list. A3 and B1 are each
        // alone on their day and can be checked by position.
        QVERIFY(pieces.contains(QStringLiteral("C1|A1|5|Cash|0|2024-05-14|ST-A|D|5")));
        QVERIFY(pieces.contains(QStringLiteral("C1|A2|0|Cash|0|2024-05-14|ST-A|D|5")));
        QCOMPARE(pieces.at(2), QStringLiteral("C1|A3|0|Card|0|2024-05-15|ST-A|D|5"));
        // The row mixes two sales: the date 2024-05-16 is the piece's own and belongs to the later
        // sale, while discount and payment come from the earlier line.
        QCOMPARE(pieces.at(3), QStringLiteral("C2|B1|2.25|Cash|0|2024-05-16|ST-B|D|5"));
        // One row only. A1 and A2 were not taken back, and B1 on bill 22 repeats a line of bill
        // 20, so it isn't a new piece of the exchange.
        QCOMPARE(packetRows(path, QStringLiteral("ChangeProductDetail")),
                 QStringList({QStringLiteral("XY0000020|C2|B1|2.25|Cash")}));
    }

    void cashBookAndRegisters_data() { kv::test::engineRowsOnly(); }
    void cashBookAndRegisters()
    {
        KV_OPEN_SHOP(shop);
        QTemporaryDir dir;
        // The two banks differ in BankType, and that alone separates the deposits: both are listed
        // in BankDeposit, but only the one at B1 counts in the day's total.
        shop.insert(QStringLiteral("Bank"), S({"BankID", "BankType"}), {QStringLiteral("B1"), QStringLiteral("Current")});
        shop.insert(QStringLiteral("Bank"), S({"BankID", "BankType"}), {QStringLiteral("BV"), QStringLiteral("Vat Acc")});
        // TotalDeposit and DepositAmount are given different values on purpose of the check: the
        // packet row must show 300, the single deposit, and not 900.
        shop.insert(QStringLiteral("BankAccount"), S({"BankID", "DpSlipNumber", "TotalDeposit", "DepositAmount", "Status", "DepositDate", "DepositTime"}),
                    {QStringLiteral("B1"), QStringLiteral("S1"), 900, 300, QStringLiteral("1"), D1, QTime(10, 5)});
        shop.insert(QStringLiteral("BankAccount"), S({"BankID", "DpSlipNumber", "TotalDeposit", "DepositAmount", "Status", "DepositDate", "DepositTime"}),
                    {QStringLiteral("BV"), QStringLiteral("S2"), 900, 40, QStringLiteral("1"), D1, QTime(11, 0)});
        shop.insert(QStringLiteral("ShopExpense"), S({"AccountsCode", "Purpose", "ExpenseAmount", "ExpDate", "ExpTime"}),
                    {4, QStringLiteral("Tea"), 12.5, D1, QTime(9, 0)});
        // The amounts fit the day: 1000 less the deposit of 300 and the expense of 12.5 leaves
        // 687.5. The 40 paid into the Vat Acc bank is not taken off. D2 then opens and closes with
        // the same 687.5.
        shop.insert(QStringLiteral("AccountRecord"), S({"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"}), {1000, 687.5, D1, 8});
        shop.insert(QStringLiteral("AccountRecord"), S({"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"}), {687.5, 687.5, D2, 0});
        // Transfers go by number, whatever their dates; the condition sale by its booking.
        shop.insert(QStringLiteral("BranchChange"), S({"Slicensesno", "Billno", "SendDate"}), {QStringLiteral("L"), QStringLiteral("T2"), D1});
        shop.insert(QStringLiteral("BranchChange"), S({"Slicensesno", "Billno", "SendDate"}), {QStringLiteral("L"), QStringLiteral("T1"), D2});
        // Booked three days before the range but delivered inside it, so choosing by delivery
        // would give a row where none is expected.
        shop.insert(QStringLiteral("SaleCondition"), S({"ConditionNo", "BookingDate", "Delivarydate"}), {QStringLiteral("K1"), D1.addDays(-3), D1});

        const QString path = dir.filePath(QStringLiteral("Send Data.dll"));
        writeSendPacket(shop.db(), path, range(D1, D2));

        QCOMPARE(packetRows(path, QStringLiteral("BankDeposit")),
                 QStringList({QStringLiteral("B1|S1|Cash|300|2024-05-14|10:05:00"),
                              QStringLiteral("BV|S2|Cash|40|2024-05-14|11:00:00")}));
        // The shop's "17" isn't stored with the expense; it comes from the range handed to the
        // writer.
        QCOMPARE(packetRows(path, QStringLiteral("ShopExpense")),
                 QStringList({QStringLiteral("17|4|Tea|12.5|2024-05-14|09:00:00")}));
        // The Vat Acc deposit is not in the day's deposits; a quiet day gives zeros.
        QCOMPARE(packetRows(path, QStringLiteral("AccountRecord")),
                 QStringList({QStringLiteral("1000|0|0|0|0|0|12.5|0|0|300|0|687.5|2024-05-14|8"),
                              QStringLiteral("687.5|0|0|0|0|0|0|0|0|0|0|687.5|2024-05-15|0")}));
        QCOMPARE(packetRows(path, QStringLiteral("BranchChange")).size(), 2);
        QVERIFY(packetRows(path, QStringLiteral("BranchChange")).at(0).startsWith(QStringLiteral("L|T1|")));
        QCOMPARE(packetRows(path, QStringLiteral("SaleCondition")), QStringList());
    }

    // The day-book rows carry each day's figures as the day's own readings give them: sales
    // by payment, pieces, expenses, advances, deposits, card cash and an exchange's refund of
    // a bill sold before the range, on busy, quiet and exchanging days.
    void dayBookRowsCarryEachDaysFigures_data() { kv::test::engineRowsOnly(); }
    void dayBookRowsCarryEachDaysFigures()
    {
        KV_OPEN_SHOP(shop);
        QTemporaryDir dir;
        auto &db = shop.db();
        // d0 lies before the range and d3 is its last day. A bill sold on d0 gets no day row, yet
        // it has to be found when an exchange on d3 refunds it.
        const QDate d0 = D1.addDays(-3), d3 = D2.addDays(1);
        // The gross value is what is left after the discount, so the stored TotalAmount is gross
        // plus discount: 900 and 100 give 1000. Each piece becomes a sale line of quantity 1 with
        // its own Pid, which makes the piece count equal the day's quantity.
        const auto bill = [&](int no, const QDate &day, double gross, double discount,
                              const char *type, const char *status, int pieces) {
            shop.insert(QStringLiteral("SaleAccount"), S({"SBillNo", "GrossAmount", "TotalAmount", "TotalDiscount", "PaymentType", "Status", "SaleDate"}),
                        {no, gross, gross + discount, discount, QLatin1String(type), QLatin1String(status), day});
            for (int i = 0; i < pieces; ++i)
                shop.insert(QStringLiteral("SaleDetail"), S({"SBillno", "Pid", "Quantity", "SaleDate"}),
                            {no, QStringLiteral("P%1-%2").arg(no).arg(i), 1, day});
        };
        // Covers the tables where a day's figure needs just an amount and a date; the column names
        // come from the caller because they differ from table to table.
        const auto sum = [&](const char *table, const char *amount, const char *date, double value, const QDate &day) {
            shop.insert(QLatin1String(table), S({amount, date}), {value, day});
        };
        shop.insert(QStringLiteral("Bank"), S({"BankID", "BankType"}), {QStringLiteral("B1"), QStringLiteral("Current")});
        shop.insert(QStringLiteral("Bank"), S({"BankID", "BankType"}), {QStringLiteral("BV"), QStringLiteral("Vat Acc")});
        bill(1, D1, 900, 100, "Cash", "1", 3);
        bill(2, D1, 450.5, 20, "Card", "1", 2);
        bill(3, d0, 1000, 0, "Cash", "0", 1);
        // This bill replaces bill 3. Its 800 against the earlier 1000 leaves a refund of 200, and
        // its 2 pieces against the 1 taken back leave a quantity of 1. The 800 itself is not
        // expected among the sales of d3.
        bill(4, d3, 800, 0, "Cash", "2", 2);
        shop.insert(QStringLiteral("ChangeProduct"), S({"PrevBillNo", "CurBillNo", "ChangeDate"}), {3, 4, d3});
        sum("ShopExpense", "ExpenseAmount", "ExpDate", 12.5, D1);
        sum("ShopExpense", "ExpenseAmount", "ExpDate", 7.25, D2);
        sum("EmployeeAdvance", "AdvanceAmount", "AdvanceDate", 300, D1);
        sum("ReciveCardCash", "Reciveamount", "Recivedate", 99.75, D1);
        sum("ReciveCardCash", "Reciveamount", "Recivedate", 40, d3);
        shop.insert(QStringLiteral("BankAccount"), S({"BankID", "DepositAmount", "DepositDate"}), {QStringLiteral("B1"), 250, D1});
        shop.insert(QStringLiteral("BankAccount"), S({"BankID", "DepositAmount", "DepositDate"}), {QStringLiteral("BV"), 30, D1});
        // Each record stores the same 500 and 600, which fit none of the days, so the test can
        // tell a stored amount from a counted one. The first row shows its own 500 as previous;
        // the later rows show the 600 stored by the record before them.
        for (const QDate &day : {D1, D2, d3})
            shop.insert(QStringLiteral("AccountRecord"), S({"PreviousAmount", "RestAmount", "RecordDate", "VatAmount"}), {500, 600, day, 5});

        const QString path = dir.filePath(QStringLiteral("Send Data.dll"));
        writeSendPacket(db, path, range(D1, d3));

        // Each day as every reader gives it: its figures, and its Previous Amount and Rest as
        // the cash book counts them (the first row opens the book).
        QStringList expected;
        // Builds each expected row from the same readings that the rest of the program uses, in
        // the order of the packet's columns. If the writer gets its figures by a route of its own,
        // it still has to agree with them.
        for (const QDate &day : {D1, D2, d3}) {
            const auto summary = kv::core::daySummary(db, day, kv::core::openingDay(db));
            // The summary can be missing, so it is checked before it is dereferenced below.
            QVERIFY(summary);
            const kv::core::DaySummary &f = *summary;
            QStringList v;
            // Amounts are turned into doubles so that their text matches what packetRows reads
            // back, "500" and not a money text with fixed decimals. The quantity goes in as an
            // integer.
            for (const QVariant &x : QVariantList {summary->previous.toDouble(), f.totalSale.toDouble(), f.cash.toDouble(), f.card.toDouble(), f.discount.toDouble(),
                                                   QVariant::fromValue(std::int32_t(f.quantity)),
                                                   kv::core::dayExpenses(db, day).toDouble(),
                                                   kv::core::dayAdvances(db, day).toDouble(),
                                                   f.refund.toDouble(),
                                                   kv::core::dayBankDeposits(db, day).toDouble(),
                                                   kv::core::dayCardCashReceived(db, day).toDouble(),
                                                   summary->rest.toDouble(), day.toString(Qt::ISODate), 5})
                v << x.toString();
            expected << v.join(u'|');
        }
        QCOMPARE(packetRows(path, QStringLiteral("AccountRecord")), expected);
        // The fixture gives the figures it is meant to: a busy day, a quiet one, a refund.
        QCOMPARE(expected.at(0), QStringLiteral("500|1470.5|900|450.5|120|5|12.5|300|0|250|99.75|937.25|2024-05-14|5"));
        // The quiet day opens with the stored 600, not with the 937.25 counted for the day before,
        // and 600 - 7.25 = 592.75.
        QCOMPARE(expected.at(1), QStringLiteral("600|0|0|0|0|0|7.25|0|0|0|0|592.75|2024-05-15|5"));
        // The refund lowers the rest and the card cash raises it: 600 - 200 + 40 = 440.
        QCOMPARE(expected.at(2), QStringLiteral("600|0|0|0|0|1|0|0|200|0|40|440|2024-05-16|5"));
    }

    // The two packets keep dates and times in their own forms: the pull as ISO text with a
    // 'T', the send as the head office reads it (a file's text as it is kept).
    void packetFormsOfDatesAndTimes_data()
    {
        using K = kv::db::ColumnKind;
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<K>("kind");
        QTest::addColumn<PacketForm>("form");
        QTest::addColumn<QVariant>("written");
        const QDateTime at(D1, QTime(14, 30, 5));
        const PacketForm pulled = PacketForm::Pulled, sent = PacketForm::Sent;
        // Wraps the literal as a QString, because the test compares types as well as values and
        // the function's text results are QStrings.
        const auto text = [](const char *t) { return QVariant(QString::fromLatin1(t)); };
        // clang-format off
        QTest::newRow("pulled date and time")       << QVariant(at) << K::DateTime << pulled << text("2024-05-14T14:30:05");
        QTest::newRow("pulled date as midnight")    << QVariant(D1) << K::DateTime << pulled << text("2024-05-14T00:00:00");
        // The spaces around the text are dropped before it is read, and the space between day and
        // time becomes a 'T'.
        QTest::newRow("pulled text date and time")  << text(" 2024-05-14 14:30:05 ") << K::DateTime << pulled << text("2024-05-14T14:30:05");
        // When just the day can be read, the rest of the text is dropped and the time becomes
        // midnight. The next row has no readable day at all and is passed on untouched.
        QTest::newRow("pulled text day and more")   << text("2024-05-14 noon") << K::DateTime << pulled << text("2024-05-14T00:00:00");
        QTest::newRow("pulled no date")             << text("soon") << K::DateTime << pulled << text("soon");
        QTest::newRow("pulled day of a date-time")  << QVariant(at) << K::Date << pulled << text("2024-05-14");
        // A time stays a QTime in the pulled form, while the sent form below turns it into text.
        QTest::newRow("pulled time as it came")     << QVariant(QTime(9, 5)) << K::Time << pulled << QVariant(QTime(9, 5));
        QTest::newRow("pulled number as it came")   << text("12.50") << K::Money << pulled << text("12.50");
        QTest::newRow("sent date and time")         << QVariant(at) << K::DateTime << sent << text("2024-05-14 14:30:05");
        // The sent form doesn't complete a bare day with a midnight, unlike the pulled form, which
        // writes T00:00:00.
        QTest::newRow("sent file's midnight kept")  << text("2024-05-14") << K::DateTime << sent << text("2024-05-14");
        QTest::newRow("sent file's text kept")      << text("2024-05-14 14:30:05") << K::DateTime << sent << text("2024-05-14 14:30:05");
        QTest::newRow("sent day of a date-time")    << QVariant(at) << K::Date << sent << text("2024-05-14");
        QTest::newRow("sent file's day")            << text("2024-05-14") << K::Date << sent << text("2024-05-14");
        // The 250 milliseconds are cut off; the sent text ends at the seconds.
        QTest::newRow("sent time")                  << QVariant(QTime(9, 5, 7, 250)) << K::Time << sent << text("09:05:07");
        QTest::newRow("sent file's time")           << text("09:05:07") << K::Time << sent << text("09:05:07");
        QTest::newRow("sent long time kept")        << text("9:05:07 AM") << K::Time << sent << text("9:05:07 AM");
        // The same text that the pulled form leaves alone becomes a double here, so the packet
        // holds a number.
        QTest::newRow("sent number typed")          << text("12.50") << K::Money << sent << QVariant(12.5);
        // clang-format on
    }
    void packetFormsOfDatesAndTimes()
    {
        QFETCH(QVariant, value);
        QFETCH(kv::db::ColumnKind, kind);
        QFETCH(PacketForm, form);
        QFETCH(QVariant, written);
        const QVariant out = packetValue(value, kind, form);
        // The type is compared first because two QVariants holding different number types can
        // still be equal; the value check alone would let such a change pass.
        QCOMPARE(out.typeId(), written.typeId());
        QCOMPARE(out, written);
    }

    void failingStepLeavesNoPacket_data() { kv::test::engineRowsOnly(); }
    void failingStepLeavesNoPacket()
    {
        KV_OPEN_SHOP(shop);
        QTemporaryDir dir;
        // Gives the Barcode step a row to write, so the packet isn't empty of work when the later
        // step fails.
        addPiece(shop, "C1", "P1", "0", D1, "ST");
        // Removes a table that one step reads, so that step's query fails on either engine without
        // any special hook in the writer.
        shop.db().exec(QStringLiteral("DROP TABLE CreditSale"));
        const QString path = dir.filePath(QStringLiteral("Send Data.dll"));
        try {
            writeSendPacket(shop.db(), path, range(D1, D1));
            // Reached only when nothing was thrown; without it a writer that swallowed the failure
            // would pass up to the file check.
            QFAIL("the packet was written");
        } catch (const GatherFailure &f) {
            // The failure names the step by number and by table. The number is fixed here and in
            // the text below, so both have to follow if CreditSale takes another place among the
            // steps.
            QCOMPARE(f.step(), 22);
            QCOMPARE(f.table(), QStringLiteral("CreditSale"));
            QVERIFY(QString::fromLocal8Bit(f.what()).startsWith(
                QStringLiteral("step 22 (CreditSale)")));
            // The database's own failure travels with it, for the net to word.
            QVERIFY_THROWS_EXCEPTION(
                kv::db::DbError, dynamic_cast<const std::nested_exception &>(f).rethrow_nested());
        }
        // Checked after the failure has been handled: a file left by the earlier steps could be
        // taken for a complete packet.
        QVERIFY(!QFile::exists(path));
    }
};

// Starts the tests with a core application and no GUI, which is enough for databases and files.
// The moc file is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_sendpacket)
#include "tst_sendpacket.moc"
