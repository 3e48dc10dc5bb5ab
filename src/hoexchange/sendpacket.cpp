/*
 * Fills a packet database with a shop's records for a range of days. makeSteps lists the steps in
 * order, each pairing the shape of one packet table with either a date-range SELECT or a walk of
 * its own. sendPacketTables hands those shapes to createPacket, and gatherSendData runs the steps
 * through runStep, which converts the values and inserts the rows. writeSendPacket ties this
 * together: it creates and opens the file, gathers inside one transaction, and removes the file
 * when a step fails. The steps share a Gathering, which holds both databases, the range and the
 * day figures.
 */
#include "sendpacket.h"

#include "packetvalue.h"

#include "core/daysales.h"
#include "core/daysummary.h"
#include "core/session.h"
#include "core/zunik.h"
#include "core/paymentkind.h"

#include "platform/db/cursor.h"
#include "platform/db/rowinserter.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kv::hoexchange {

using K = kv::db::ColumnKind;
using Row = QVariantList;

// The message is built in the base initialiser, which runs before the members are set, so `table`
// and `reason` are still whole when it reads them and can be moved from afterwards.
GatherFailure::GatherFailure(int step, QString table, QString reason)
    : std::runtime_error(QStringLiteral("step %1 (%2): %3").arg(step).arg(table, reason).toStdString())
    , m_step(step)
    , m_table(std::move(table))
    , m_reason(std::move(reason))
{}

// Puts the shop's initial before the padded number. Steps 12 and 13 both send their bill numbers
// through here, so an exchange and its lines carry the same bill text in the packet.
QString prefixedBill(const QString &initial, const QVariant &billNumber)
{
    QString text = billNumber.toString();
    return initial + zunik_PadBillNumber(text);
}

namespace {

PacketTable table(const QString &name, std::vector<PacketColumn> columns)
{
    return PacketTable {name, std::move(columns)};
}

// Holds references, not copies, so it must not outlive the databases and the range handed to
// gatherSendData.
struct Gathering
{
    kv::db::Database &shop;
    kv::db::Database &packet;
    const SendRange &range;
    // The days' figures as every reader gives them (a closed day's as its close stored them),
    // read when the first day-book row asks: a range without one reads none of them.
    mutable std::optional<std::map<QDate, kv::core::DaySummary>> days;

    const std::map<QDate, kv::core::DaySummary> &dayFigures() const
    {
        // The steps receive a const Gathering, which is why `days` is mutable. The first call
        // reads the whole range at once and later calls return the same map, so further day-book
        // rows cost a look-up and no new reading.
        if (!days)
            days = kv::core::daySummaries(shop, range.first, range.last,
                                          kv::core::openingDay(shop));
        return *days;
    }
};

// One step: the rows of `source` whose `dateColumn` lies in the range, in the order of
// `orderColumn`, each shaped into one packet row. A step with `run` walks its own rows.
struct Step
{
    PacketTable packetTable;
    QString source;
    QString dateColumn;
    QString orderColumn;
    QStringList columns; // read from the source, in this order
    // Must return one value for each column of packetTable, in that order; runStep matches values
    // to columns by position.
    std::function<Row(const Gathering &, const Row &)> shape; // none: the row as read
    // Calls the function it is given once for each packet row. When this is set, runStep uses
    // neither the source and column fields above nor `shape`.
    std::function<void(const Gathering &, const std::function<void(const Row &)> &)> run;
};

QStringList namesOf(const PacketTable &t)
{
    QStringList names;
    for (const PacketColumn &c : t.columns)
        names << c.name;
    return names;
}

// A straight copy: the first columns of the shop table to the same positions.
Step copyStep(const char *source, int columnCount, const char *dateColumn, const char *orderColumn)
{
    PacketTable t = shopShapedPacketTable(QLatin1String(source), columnCount);
    // The same names serve as the packet's columns and as the SELECT list, so positions agree
    // without a shaping function.
    return Step {t, t.name, QLatin1String(dateColumn), QLatin1String(orderColumn), namesOf(t), {}, {}};
}

QStringList shopColumns(const char *source, int columnCount = -1)
{
    return namesOf(shopShapedPacketTable(QLatin1String(source), columnCount));
}

// A walk's column as a value: the value read for the row before while the column holds the
// same text. A month's pieces share their days, bills and states, and a text kept is written
// into the packet without being made again.
class KeptText
{
public:
    // Use one object for each column of a walk. For the texts A1, A1, A2 the first and third calls
    // read the cursor's value and the second returns the one kept. The reference points at the
    // member, which the next call may overwrite, so the caller has to copy it.
    const QVariant &read(const kv::db::Cursor &c, int column)
    {
        // The null test keeps a null from matching a kept empty text.
        if (m_text && !c.isNull(column) && c.utf8(column) == m_bytes)
            return m_value;
        m_value = c.value(column);
        // Numbers and nulls are not kept: the flag goes false and the next call reads afresh.
        m_text = m_value.typeId() == QMetaType::QString && !m_value.isNull();
        if (m_text) {
            // The bytes are copied because a string_view does not own them, and they are compared
            // after the cursor has moved to another row.
            const std::string_view bytes = c.utf8(column);
            m_bytes.assign(bytes.data(), bytes.size());
        }
        return m_value;
    }

private:
    QVariant m_value;
    std::string m_bytes;
    bool m_text = false;
};

// Step 1: the pieces sold in the range, each with its sale's unit discount and payment type
// (retail bill first, then the wholesale invoice of its style on its sale date, else 0 and
// "Cash"). The two look-ups are prepared once and run again for each piece.
void soldPieces(const Gathering &g, const std::function<void(const Row &)> &write)
{
    using kv::db::Cursor;
    Cursor retail(g.shop,
                  QStringLiteral("SELECT SaleDetail.UnitDiscount, SaleAccount.PaymentType FROM SaleAccount "
                                 "INNER JOIN SaleDetail ON SaleAccount.SBillNo = SaleDetail.SBillno "
                                 "WHERE SaleDetail.Billno = ? AND SaleDetail.Barcodenum = ?"),
                  Cursor::Keep::Yes);
    Cursor wholesale(g.shop,
                     QStringLiteral("SELECT product_sales.discount, CustomerAccount.PaymentType FROM "
                                    "product_sales INNER JOIN CustomerAccount ON product_sales.invoice_no "
                                    "= CustomerAccount.SBillno WHERE product_sales.StyleNo = ? AND "
                                    "CustomerAccount.InvoiceDate = ?"),
                     Cursor::Keep::Yes);
    Cursor pieces(g.shop, QStringLiteral("SELECT Billno, Barcodenum, Status, SaleDate, StyleNo, DesignNo, "
                                         "SBillNo FROM Barcode WHERE SaleDate BETWEEN ? AND ? ORDER BY SaleDate"));
    // Both bounds belong to the range, so a first day equal to the last still selects that date.
    pieces.bind(1, g.range.first);
    pieces.bind(2, g.range.last);
    const QVariant cash = kv::core::paymentText(kv::core::PaymentKind::Cash);
    // Billno, Barcodenum, UnitDiscount, PaymentType, Status, SaleDate, StyleNo, DesignNo, SBillNo
    Row out(9);
    // Indexed by the column of `pieces`. The row `out` is reused for each piece, so the loop has
    // to set all nine places every time or a value of the piece before would be sent again.
    KeptText kept[7];
    while (pieces.next()) {
        // pieces: Billno, Barcodenum, Status, SaleDate, StyleNo, DesignNo, SBillNo
        retail.bind(1, pieces, 0);
        // Parameters are counted from 1 and the cursor's columns from 0: these two binds pass the
        // piece's Billno and Barcodenum.
        retail.bind(2, pieces, 1);
        const Cursor *sale = &retail;
        // Only the first matching sale line is used. The wholesale look-up runs just for pieces
        // without a retail line, keyed by StyleNo (column 4) and SaleDate (column 3).
        if (!retail.next()) {
            wholesale.bind(1, pieces, 4);
            wholesale.bind(2, pieces.date(3));
            // A null `sale` stands for no sale found by either look-up and selects the 0 and the
            // cash text below.
            sale = wholesale.next() ? &wholesale : nullptr;
        }
        out[0] = kept[0].read(pieces, 0);
        out[1] = kept[1].read(pieces, 1);
        out[2] = sale ? sale->real(0) : 0.0;
        out[3] = sale ? sale->value(1) : cash;
        // The discount and payment type take places 2 and 3 of the packet row, which moves the
        // remaining columns by two: Status goes from 2 to 4, SBillNo from 6 to 8.
        for (int c = 2; c < 7; ++c)
            out[c + 2] = kept[c].read(pieces, c);
        write(out);
    }
}

// Step 10: the day-book row with the day's figures as every reader gives them: a closed day's
// as it was closed (what the head office was sent at the close, amended by what moved on the
// day after it), an open day's as the shop tables now stand.
Row shapeDayBookRow(const Gathering &g, const Row &r)
{
    // r: PreviousAmount, RestAmount, RecordDate, VatAmount
    const QDate day = kv::db::readDate(r.at(2));
    const auto found = g.dayFigures().find(day);
    // The zeros keep the row at the fourteen values of the AccountRecord packet table; the sixth
    // is an integer because ItemsSold is an integer column.
    if (found == g.dayFigures().end()) // nothing moved on the day: its row as it stands
        return {r.at(0), 0.0, 0.0, 0.0, 0.0, QVariant::fromValue(std::int32_t(0)), 0.0, 0.0, 0.0,
                0.0, 0.0, r.at(1), r.at(2), r.at(3)};
    // The previous and rest amounts come from the summary here, so the row's own first two values
    // are not used; its date and VAT amount still are.
    const kv::core::DaySummary &c = found->second;
    return {c.previous.toDouble(),
            c.totalSale.toDouble(),
            c.cash.toDouble(),
            c.card.toDouble(),
            c.discount.toDouble(),
            QVariant::fromValue(std::int32_t(c.quantity)),
            c.expense.toDouble(),
            c.advance.toDouble(),
            c.refund.toDouble(),
            c.deposit.toDouble(),
            c.cardReceive.toDouble(),
            c.rest.toDouble(),
            r.at(2),
            r.at(3)};
}

// Step 13: the lines given back in the range's exchanges, then the lines sold in them,
// exchange by exchange.
void exchangeLines(const Gathering &g, const std::function<void(const Row &)> &write)
{
    const QVariantList range {g.range.first, g.range.last};
    kv::db::Cursor given(
        g.shop,
        QStringLiteral("SELECT ChangeProduct.PrevBillNo, SaleDetail.Billno, SaleDetail.Barcodenum, "
                       "SaleDetail.UnitDiscount, SaleAccount.PaymentType FROM (SaleDetail INNER "
                       "JOIN SaleAccount ON SaleDetail.SBillno = SaleAccount.SBillNo) INNER JOIN "
                       "ChangeProduct ON SaleDetail.SBillno = ChangeProduct.PrevBillNo WHERE "
                       "SaleDetail.ChangeStatus = ? AND ChangeProduct.ChangeDate BETWEEN ? AND ? "
                       "ORDER BY ChangeProduct.ChangeDate"));
    // ChangeStatus true picks the lines given back. Their bill is PrevBillNo, the bill they were
    // first sold on.
    given.bind({true, g.range.first, g.range.last});
    while (given.next())
        write({prefixedBill(g.range.shopInitial, given.value(0)),
               given.value(1),
               given.value(2),
               given.value(3),
               given.value(4)});
    const kv::db::RecordSet exchanges = g.shop.query(
        QStringLiteral("SELECT PrevBillNo, CurBillNo FROM ChangeProduct WHERE ChangeDate BETWEEN "
                       "? AND ? ORDER BY ChangeDate"),
        range);
    for (int i = 0; i < exchanges.recordCount(); ++i) {
        const QVariant prev = exchanges.value(i, 0);
        const QVariant cur = exchanges.value(i, 1);
        // The prefixed number goes into the packet rows only; the query below binds `cur` and
        // `prev` as ChangeProduct holds them, to match the shop's SaleDetail.
        const QString newBill = prefixedBill(g.range.shopInitial, cur);
        for (kv::db::RecordSet r = g.shop.query(
                 QStringLiteral(
                     "SELECT SaleDetail.Billno, SaleDetail.Barcodenum, SaleDetail.UnitDiscount, "
                     "SaleAccount.PaymentType FROM SaleDetail INNER JOIN SaleAccount ON "
                     "SaleDetail.SBillno = SaleAccount.SBillNo WHERE SaleDetail.SBillno = ? "
                     "AND (SaleDetail.Barcodenum NOT IN (SELECT Barcodenum FROM SaleDetail "
                     "WHERE SBillno = ?) OR SaleDetail.Billno NOT IN (SELECT Billno FROM "
                     "SaleDetail WHERE SBillno = ?))"),
                 {cur, prev, prev});
             !r.eof();
             r.moveNext())
            write({newBill, r.field(0), r.field(1), r.field(2), r.field(3)});
    }
}

// The order counts: a step's place in this list, from 1, is the number a GatherFailure reports,
// and the step numbers in the comments above follow it. Inserting a step renumbers those after it.
std::vector<Step> makeSteps()
{
    auto col = [](const char *name, K kind) { return PacketColumn {QLatin1String(name), kind}; };
    std::vector<Step> s;

    // Only `run` is set, so the empty date and order columns never reach a SELECT; soldPieces
    // makes its nine values in the order of these columns.
    s.push_back({table(QStringLiteral("Barcode"),
                       {col("Billno", K::Text), col("Barcodenum", K::Text),
                        col("UnitDiscount", K::Money), col("PaymentType", K::Text),
                        col("Status", K::Text), col("SaleDate", K::Date), col("StyleNo", K::Text),
                        col("DesignNo", K::Text), col("SBillNo", K::Text)}),
                 QStringLiteral("Barcode"), {}, {}, {}, {}, soldPieces});

    {
        PacketTable t = shopShapedPacketTable(QStringLiteral("ShopExpense"));
        // The packet's table has one column more than the shop's, at the front; the SELECT list
        // below comes from the unwidened shape, and the shaping function supplies the extra value.
        t.columns.insert(t.columns.begin(), col("ShopNumber", K::Text));
        s.push_back({t, QStringLiteral("ShopExpense"), QStringLiteral("ExpDate"),
                     QStringLiteral("ExpDate"), shopColumns("ShopExpense"),
                     [](const Gathering &g, const Row &r) {
                         // The shop number has to come first, as the column does, or each value
                         // would land one column off.
                         Row out {g.range.shopNumber};
                         return out + r;
                     },
                     {}});
    }
    s.push_back(copyStep("DiscountCard", 6, "PurchaseDate", "PurchaseDate"));
    s.push_back(copyStep("DiscountReference", 8, "PurchaseDate", "PurchaseDate"));
    s.push_back(copyStep("EmployeeAdvance", 6, "AdvanceDate", "AdvanceDate"));
    s.push_back(copyStep("EmployeeAttendance", 7, "AttendanceDate", "AttendanceDate"));
    s.push_back(copyStep("EmployeePenalty", 6, "PenaltyDate", "PenaltyDate"));
    // The packet calls this table BankDeposit, while the rows come from the shop's BankAccount.
    s.push_back({table(QStringLiteral("BankDeposit"),
                       {col("BankID", K::Text), col("DpSlipNumber", K::Text),
                        col("PaymentType", K::Text), col("DepositAmount", K::Money),
                        col("DepositDate", K::Date), col("DepositTime", K::Time)}),
                 QStringLiteral("BankAccount"), QStringLiteral("DepositDate"),
                 QStringLiteral("DepositDate"),
                 {QStringLiteral("BankID"), QStringLiteral("DpSlipNumber"),
                  QStringLiteral("DepositAmount"), QStringLiteral("DepositDate"),
                  QStringLiteral("DepositTime")},
                 [](const Gathering &, const Row &r) {
                     // Five values are read and six returned: the payment type is not read but set
                     // to the cash text at the third place, which moves the amount, date and time
                     // one place on.
                     return Row {r.at(0), r.at(1),
                                 kv::core::paymentText(kv::core::PaymentKind::Cash), r.at(2),
                                 r.at(3), r.at(4)};
                 },
                 {}});
    s.push_back(copyStep("SalesCommision", 8, "SaleDate", "SaleDate"));
    // shapeDayBookRow turns the four columns read into these fourteen. Both lists have to change
    // together, since the length check in runStep notices a missing value but not two swapped
    // ones.
    s.push_back({table(QStringLiteral("AccountRecord"),
                       {col("PreviousAmount", K::Money), col("SaleTotal", K::Money),
                        col("CashSale", K::Money), col("CardSale", K::Money),
                        col("Discount", K::Money), col("ItemsSold", K::Integer),
                        col("Expenses", K::Money), col("Advances", K::Money),
                        col("Refund", K::Money), col("BankDeposits", K::Money),
                        col("CardCashReceived", K::Money), col("RestAmount", K::Money),
                        col("RecordDate", K::Date), col("VatAmount", K::Money)}),
                 QStringLiteral("AccountRecord"), QStringLiteral("RecordDate"),
                 QStringLiteral("RecordDate"), shopColumns("AccountRecord", 4), shapeDayBookRow, {}});
    s.push_back(copyStep("ReciveCardCash", 5, "Recivedate", "Recivedate"));
    s.push_back({table(QStringLiteral("ChangeProduct"),
                       {col("PrevBillNo", K::Text), col("CurBillNo", K::Text),
                        col("ChangeDate", K::Date)}),
                 QStringLiteral("ChangeProduct"), QStringLiteral("ChangeDate"),
                 QStringLiteral("ChangeDate"), shopColumns("ChangeProduct", 3),
                 [](const Gathering &g, const Row &r) {
                     // The first two values are bill numbers and get the shop's initial; the third
                     // is the date and passes as read.
                     return Row {prefixedBill(g.range.shopInitial, r.at(0)),
                                 prefixedBill(g.range.shopInitial, r.at(1)), r.at(2)};
                 },
                 {}});
    s.push_back({table(QStringLiteral("ChangeProductDetail"),
                       {col("SBillNo", K::Text), col("Billno", K::Text), col("Barcodenum", K::Text),
                        col("UnitDiscount", K::Money), col("PaymentType", K::Text)}),
                 QStringLiteral("SaleDetail"), {}, {}, {}, {}, exchangeLines});
    s.push_back(copyStep("customer_info", 9, "add_date", "add_date"));
    s.push_back(copyStep("product_sales", 14, "invoice_date", "invoice_date"));
    s.push_back(copyStep("CustomerAccount", 8, "InvoiceDate", "InvoiceDate"));
    s.push_back(copyStep("CustomerReturn", 9, "return_date", "return_date"));
    s.push_back(copyStep("money_received", 9, "m_date", "m_date"));
    s.push_back(copyStep("SaleCondition", 10, "BookingDate", "BookingDate"));
    // The only copy step sorted by something other than its date column: the date selects the
    // rows, Billno orders them.
    s.push_back(copyStep("BranchChange", 9, "SendDate", "Billno"));
    s.push_back(copyStep("CreditorsInfo", 10, "adddate", "adddate"));
    s.push_back(copyStep("CreditSale", 5, "SaleDate", "SaleDate"));
    return s;
}

const std::vector<Step> &steps()
{
    // Built on first use and kept until the program ends, so references to the steps and their
    // tables stay valid.
    static const std::vector<Step> all = makeSteps();
    return all;
}

void runStep(const Gathering &g, const Step &step)
{
    const PacketTable &t = step.packetTable;
    QStringList quoted;
    for (const PacketColumn &c : t.columns)
        quoted << QLatin1Char('"') + c.name + QLatin1Char('"');
    kv::db::RowInserter insert(g.packet, QLatin1Char('"') + t.name + QLatin1Char('"'), quoted);
    QVariantList values;
    // A column's value as the last row had it is shaped once: a month's rows share few days.
    QVariantList lastIn(qsizetype(t.columns.size())), lastOut(qsizetype(t.columns.size()));
    const auto write = [&](const Row &row) {
        // A row of the wrong length is refused before any of it is inserted, since values are
        // matched to columns by position alone. gatherSendData turns the error into a
        // GatherFailure that names the step.
        if (row.size() != qsizetype(t.columns.size()))
            throw kv::db::DbError(QStringLiteral("a row of %1 values for %2 positions")
                                      .arg(row.size())
                                      .arg(t.columns.size()));
        values.resize(row.size());
        for (qsizetype i = 0; i < row.size(); ++i) {
            const K kind = t.columns[size_t(i)].kind;
            if (kind != K::Date) {
                values[i] = packetValue(row.at(i), kind, PacketForm::Sent);
                continue;
            }
            const QVariant &in = row.at(i);
            // Reuse needs text on both sides: before the first row lastIn holds invalid variants,
            // and a date that arrives as another type is converted each time. For the texts D1,
            // D1, D2 packetValue runs for the first and third rows, and the second takes lastOut.
            if (!(in.typeId() == QMetaType::QString && lastIn[i].typeId() == QMetaType::QString
                  && in.toString() == lastIn[i].toString())) {
                lastIn[i] = in;
                lastOut[i] = packetValue(in, kind, PacketForm::Sent);
            }
            values[i] = lastOut[i];
        }
        insert.add(values);
    };
    // A walk does its own reading; it shares only the conversion and insertion in `write`, and the
    // inserter still has to be finished after its last row.
    if (step.run) {
        step.run(g, write);
        insert.finish();
        return;
    }
    // Table and column names cannot be bound as parameters, so they are placed in the text, while
    // the two days are bound.
    const QString select = QStringLiteral("SELECT %1 FROM %2 WHERE %3 BETWEEN ? AND ? ORDER BY %4")
                               .arg(step.columns.join(u','), step.source, step.dateColumn,
                                    step.orderColumn);
    kv::db::Cursor rows(g.shop, select);
    rows.bind({g.range.first, g.range.last});
    while (rows.next()) {
        Row row;
        row.reserve(step.columns.size());
        for (qsizetype i = 0; i < step.columns.size(); ++i)
            row << rows.value(int(i));
        // `row` keeps the order of step.columns, which is the order the shaping functions index
        // by.
        write(step.shape ? step.shape(g, row) : row);
    }
    insert.finish();
}

} // namespace

const std::vector<PacketTable> &sendPacketTables()
{
    // Taken from the very steps that later write the rows, so a table is created in the shape it
    // is filled in.
    static const std::vector<PacketTable> tables = [] {
        std::vector<PacketTable> t;
        for (const Step &s : steps())
            t.push_back(s.packetTable);
        return t;
    }();
    return tables;
}

void gatherSendData(kv::db::Database &shop, kv::db::Database &packet, const SendRange &range)
{
    const Gathering g {shop, packet, range};
    // One transaction spans all the steps: an exception from any of them leaves before the commit,
    // so a partly gathered packet is never committed.
    kv::db::Transaction tx(packet);
    int number = 0;
    // Numbers run from 1; writeSendPacket uses 0 for a failure to create or open the file.
    for (const Step &step : steps()) {
        ++number;
        // Only database errors are wrapped. The DbError stays nested inside the GatherFailure,
        // where std::rethrow_if_nested can bring it out; other exceptions pass through as they
        // are.
        try {
            runStep(g, step);
        } catch (const kv::db::DbError &e) {
            // The step that failed, around the database's own failure (the net words it).
            std::throw_with_nested(GatherFailure(number, step.packetTable.name, e.text()));
        }
    }
    tx.commit();
}

void writeSendPacket(kv::db::Database &shop, const QString &path, const SendRange &range)
{
    // A packet left by an earlier send goes first, so the new one starts from an empty file.
    QFile::remove(path);
    kv::db::Database packet;
    try {
        createPacket(path, sendPacketTables());
        // The false result is turned into a DbError so that failing to open takes the same way out
        // as failing to create: file removed, step 0 reported.
        if (!openPacket(packet, path))
            throw kv::db::DbError(QStringLiteral("The send packet cannot be opened."));
    } catch (const kv::db::DbError &e) {
        QFile::remove(path);
        std::throw_with_nested(GatherFailure(0, sendPacketFileName(), e.text()));
    }
    try {
        gatherSendData(shop, packet, range);
    } catch (...) {
        // The database is closed before the removal because Windows does not delete a file that is
        // open. The bare throw then passes on the same exception with its nested cause.
        packet.close();
        QFile::remove(path);
        throw;
    }
    // Closed before returning, so the caller can copy the file at once.
    packet.close();
}

} // namespace kv::hoexchange
