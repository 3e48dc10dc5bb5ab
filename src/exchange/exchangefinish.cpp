/*
 * Takes a filled-in exchange bill through its end: the check whether it may finish, the writing of
 * it in one transaction, and the follow-up at head office and the printer. checkFinish decides
 * from plain values alone. storeExchange runs an ExchangeWriter inside a retry, a new writer for
 * each attempt, so nothing half-filled carries over. The writer's steps share members and depend
 * on their order: the first locks the old bill and obtains the new number that later steps store.
 * Calls for head office are gathered while writing and sent by completeExchange, which needs the
 * stored result.
 */
#include "exchangefinish.h"

#include "exchange/changeentries.h"
#include "exchange/frmchangeproduct_rules.h"

#include "cashmemo/cashmemo.h"
#include "core/cardaccount.h"
#include "core/daybook.h"
#include "core/dayclose.h"
#include "core/goodsinstock.h"
#include "core/session.h"
#include "core/shopprofile.h"
#include "platform/clock.h"
#include "platform/db/retry.h"
#include "platform/db/storeonce.h"

#include <QLocale>

#include <map>

namespace kv::exchange {

using kv::Money;
using kv::db::Database;
using kv::ui::Icon;
using kv::core::PaymentKind;

namespace {

const QString kProcessError = QStringLiteral("Process Error");

Notice processError(const QString &text)
{
    return Notice {text, kProcessError, Icon::Critical, QString()};
}

const Notice &barcodeNotFound()
{
    static const Notice r
        = processError(QStringLiteral("Data processing error.barcode number not found."));
    return r;
}

// Gathers the bill's amounts for unsoundBill, which storeExchange asks before a transaction is
// opened. Amounts the bill holds as text (unit price, unit discount, received, change) go through
// BillFigures::amount; those already held as Money are taken as they are.
kv::till::BillFigures figuresOf(const ExchangeBill &bill)
{
    using kv::till::BillFigures;
    BillFigures f;
    for (const ExchangeLine &line : bill.lines)
        f.lines.push_back(
            {BillFigures::amount(line.unitPrice), BillFigures::amount(line.unitDiscount)});
    f.total = bill.totalAmount;
    f.discount = bill.totalDiscount;
    f.gross = bill.grossAmount;
    f.amounts = {bill.changeAmount, bill.balance, bill.totalVat, bill.amountPayable,
                 BillFigures::amount(bill.received), BillFigures::amount(bill.change)};
    return f;
}

// A new piece that is no longer in stock when the exchange is stored. Thrown inside the
// transaction; the message is read after the rollback, so it names the bill that sold it.
struct PieceGone
{
    // The two parts of the piece's key, by which storeExchange looks up the message once the
    // exception has left the retry.
    QString billNo;
    QString barcodeNum;
};

// What the writers share: the bill, the context, the numbers and what goes out afterwards.
class ExchangeWriter
{
public:
    // Bill, context and trace are kept as references, so they must outlive the writer. A writer
    // serves one run: its lists start empty here and its result is moved out at the end.
    ExchangeWriter(Database &db,
                   const ExchangeBill &bill,
                   const FinishContext &ctx,
                   const WriterTrace &trace)
        : m_db(db)
        , m_bill(bill)
        , m_ctx(ctx)
        , m_trace(trace)
    {
        // The shop initial is cut off by taking the last seven characters: "A0001234" gives 1234.
        // The queries on SaleAccount and SaleDetail use this number, while the discount tables and
        // the head-office calls use the full label.
        m_oldNumber = bill.oldBill.right(7).toLongLong();
        m_date = bill.changeDate;
        m_dateText = kv::core::shortDateText(m_date);
    }

    // Runs the steps in the order their shared state needs. The account step fills m_oldLines and
    // the new number; the stock step fills m_newLines and settles which old pieces stay with the
    // customer; the marking step reads both. A step that throws leaves before commitWith, so tx
    // goes out of scope uncommitted and the gathered calls and warnings go with the writer.
    StoredExchange run(kv::db::Attempt &attempt)
    {
        kv::db::Transaction tx(m_db);
        // The exchange is the day's the screen shows.
        kv::core::DayBooking booking(m_db, m_date, attempt, kv::core::DayPart::Bills);
        // The old bill is announced before it is touched. The new one can be announced only after
        // the account step, because its number comes from the insert. A number made of seven
        // digits fits 32 bits.
        booking.changesBill(std::int32_t(m_oldNumber));
        step(u"frmchangeproduct_save_sale_account");
        frmchangeproduct_save_sale_account();
        booking.addedBill(std::int32_t(m_out.billNumber));
        step(u"frmchangeproduct_save_sale_detail");
        frmchangeproduct_save_sale_detail();
        step(u"frmchangeproduct_save_change_product");
        frmchangeproduct_save_change_product();
        step(u"frmchangeproduct_update_shop_stock");
        frmchangeproduct_update_shop_stock();
        step(u"frmchangeproduct_mark_barcodes_exchanged");
        frmchangeproduct_mark_barcodes_exchanged();
        if (!m_bill.salesperson.isEmpty()) {
            step(u"frmchangeproduct_save_sales_commission");
            frmchangeproduct_save_sales_commission();
        }
        // The day book keeps the VAT the drawer took in, and gives back the VAT a refund paid
        // out of it: the refund less what the goods came to (the old bill's gross less the
        // new one's). A card or credit settlement passes nothing through the drawer.
        if (m_ctx.hasVat() && kv::core::intoTheDrawer(m_bill.paymentType)) {
            // Refund example: old gross 1000, new gross 700, balance 330. The goods account for
            // 300 of the refund, so the remaining 30 is VAT given back and is booked as -30.
            const Money vat = m_bill.payable
                ? m_bill.totalVat
                : -(m_bill.balance - (m_oldGross - m_bill.grossAmount));
            // A payable exchange is booked even when its VAT is zero; a refund is booked only when
            // some VAT is left over.
            if (m_bill.payable || !vat.isZero()) {
                step(u"zunik_AddVatToDayBook");
                booking.addVat(vat, m_date);
            }
        }
        // A card settlement is posted only when the customer pays. A credit settlement is written
        // in both directions, a refund as a negative amount.
        if (m_bill.payable && m_bill.paymentType == PaymentKind::Card) {
            step(u"frmchangeproduct_post_card_account");
            frmchangeproduct_post_card_account();
        } else if (m_bill.paymentType == PaymentKind::Credit) {
            step(u"frmchangeproduct_save_credit_sale");
            frmchangeproduct_save_credit_sale();
        }
        step(u"discount_record");
        saveDiscountRecord();
        // The result is moved out here, so m_out must not be read after this line.
        return booking.commitWith(tx, std::move(m_out));
    }

private:
    // The trace is optional and is told the name before the step runs, so the last name heard is
    // the step that was under way when something failed.
    void step(QStringView writer)
    {
        if (m_trace)
            m_trace(writer);
    }

    // Only queues the call. Arguments are matched by position, so their order and types in the
    // lists below are part of what head office receives.
    void call(const char *procedure, QVariantList arguments)
    {
        m_out.mirror.push_back({QString::fromLatin1(procedure), std::move(arguments)});
    }

    // Empty until the account step has set the label, so a step that uses it must run after that
    // one.
    QString newBill() const { return m_out.billLabel; }

    // The old bill is replaced and the new one appended under the first free number.
    void frmchangeproduct_save_sale_account()
    {
        // Another till may have finished an exchange of the same bill meanwhile. The bill, its
        // lines and its pieces stay locked until this exchange is stored: a take-back of this
        // bill on another screen waits for it, and everything decided below is read under the
        // locks.
        const kv::db::RecordSet old = m_db.query(
            m_db.dialect().selectForUpdate(QStringLiteral("Status, GrossAmount FROM SaleAccount "
                                                          "WHERE SBillNo = ?")),
            {qlonglong(m_oldNumber)});
        if (old.eof() || old.field(0).toString().trimmed() != QLatin1String("1"))
            throw ExchangeRefused(billDamagedMessage());
        // The old gross is kept for the VAT of a refund. The old lines are read right after it,
        // before the bill's status is changed, because the stock and marking steps decide from
        // them.
        m_oldGross = Money::fromVariant(old.field(1));
        lockOldLines();
        // The status is tested again in the update itself and exactly one row must change; no row,
        // or more than one under the same number, refuses the exchange.
        const int replaced = m_db.exec(QStringLiteral("UPDATE SaleAccount SET Status = '0' "
                                                      "WHERE SBillNo = ? AND Status = '1'"),
                                       {qlonglong(m_oldNumber)});
        if (replaced != 1)
            throw ExchangeRefused(billDamagedMessage());
        // What changed hands: cash paid in, the amount received and the change; a refund,
        // nothing received and the refund paid back (the memo prints it); else the gross.
        const bool cashPaid = m_bill.payable && kv::core::takesReceivedAmount(m_bill.paymentType);
        // The starting pair is for a payable bill whose payment kind takes no received amount: a
        // gross of 1200 stores 1200 received and 0 change. Where the kind does take one, a payable
        // 250 with 500 typed stores 500 and 250. A refund of 80 stores 0 and 80.
        QVariant received = m_bill.grossAmount.toVariant();
        QVariant change = Money().toVariant();
        if (cashPaid) {
            received = Money::parse(m_bill.received).value_or(Money()).toVariant();
            change = Money::parse(m_bill.change).value_or(Money()).toVariant();
        } else if (!m_bill.payable) {
            received = Money().toVariant();
            change = m_bill.balance.toVariant();
        }
        // The number on the screen is handed over as shown and may still read "TBA". The number
        // the insert returns is the one that counts: the label, the sale lines and the head-office
        // calls are built from it.
        m_out.billNumber = kv::till::insertSaleAccountRow(
            m_db,
            kv::till::shownBillNumber(m_bill.newBill, m_ctx.initial, m_ctx.serverDatabase),
            {m_bill.totalAmount.toVariant(),
             m_bill.totalDiscount.toVariant(),
             m_bill.grossAmount.toVariant(),
             kv::core::paymentText(m_bill.paymentType),
             m_bill.paymentName,
             QStringLiteral("2"), // a bill made by an exchange
             m_date,
             received,
             change,
             m_ctx.user,
             kv::clock::longTimeText(m_ctx.time),
             m_ctx.serverDatabase ? QVariant(m_ctx.computerName) : QVariant()});
        m_out.billLabel = kv::till::billLabel(m_ctx.initial, m_out.billNumber);
    }

    // Writes the new bill's lines chunk by chunk, with one query for the pieces and one insert per
    // chunk. Kept lines and new goods are treated alike here; they are told apart only in the
    // stock step.
    void frmchangeproduct_save_sale_detail()
    {
        const std::vector<ExchangeLine> &lines = m_bill.lines;
        kv::till::forEachChunk(lines.size(), [&](size_t from, size_t count) {
            QVariantList keys;
            // Two values per line, bill number then barcode number, in the order the key condition
            // takes them.
            for (size_t i = from; i < from + count; ++i)
                keys << lines[i].billNo() << lines[i].barcodeNum();
            const kv::db::RecordSet pieces = m_db.query(
                QStringLiteral("SELECT Billno, Barcodenum, Pid FROM Barcode WHERE ")
                    + kv::till::pieceKeysWhere(int(count)),
                keys);
            // The query promises no row order, so rows are found again by Billno and Barcodenum
            // joined, which is how the grid's piece key is built.
            std::map<QString, int> rowOf;
            for (int row = 0; row < pieces.recordCount(); ++row)
                rowOf[pieces.value(row, 0).toString() + pieces.value(row, 1).toString()] = row;
            QVariantList values;
            for (size_t i = from; i < from + count; ++i) {
                const auto row = rowOf.find(lines[i].billNo() + lines[i].barcodeNum());
                // One line without a piece in Barcode refuses the whole exchange, including chunks
                // already inserted, since the transaction is never committed.
                if (row == rowOf.end())
                    throw ExchangeRefused(barcodeNotFound());
                // Eight values per line for the eight placeholders below; the quantity is the
                // literal 1 in the statement. The key and Pid come from the Barcode row, price and
                // discount from the bill's own texts, where a text that does not parse counts as
                // zero.
                values << qlonglong(m_out.billNumber) << pieces.value(row->second, 0)
                       << pieces.value(row->second, 1) << pieces.value(row->second, 2)
                       << Money::parse(lines[i].unitPrice).value_or(Money()).toVariant()
                       << Money::parse(lines[i].unitDiscount).value_or(Money()).toVariant()
                       << m_date << false;
            }
            m_db.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, "
                                     "Quantity, UnitPrice, UnitDiscount, SaleDate, ChangeStatus) "
                                     "VALUES ")
                          + QStringList(int(count), QStringLiteral("(?, ?, ?, ?, 1, ?, ?, ?, ?)"))
                                .join(QStringLiteral(", ")),
                      values);
        });
    }

    // Links the old number to the new one, so it has to follow the insert that assigns the latter.
    void frmchangeproduct_save_change_product()
    {
        m_db.exec(QStringLiteral("INSERT INTO ChangeProduct (PrevBillNo, CurBillNo, ChangeDate) "
                                 "VALUES (?, ?, ?)"),
                  {qlonglong(m_oldNumber), qlonglong(m_out.billNumber), m_date});
    }

    // The old bill's lines and their pieces, read and locked once: whether each line was taken
    // back, and its piece's status.
    struct OldLine
    {
        // Taken from the line's ChangeStatus. keepOldLine clears it for a piece that stays with
        // the customer, and the marking step puts in stock what is still set.
        bool takenBack = false;
        QString pieceStatus; // empty: the piece is gone from Barcode
        // The piece's Barcode.SBillNo, passed on when its return is reported to head office.
        QString headOfficeBill;
    };

    // Fills m_oldLines in two locking reads, first the bill's lines, then the Barcode rows joined
    // to them. A line whose piece has no Barcode row keeps an empty status, which the marking step
    // takes as nothing to report.
    void lockOldLines()
    {
        const kv::db::RecordSet lines = m_db.query(
            m_db.dialect().selectForUpdate(QStringLiteral("Billno, Barcodenum, ChangeStatus FROM "
                                                          "SaleDetail WHERE SBillno = ?")),
            {qlonglong(m_oldNumber)});
        for (int row = 0; row < lines.recordCount(); ++row) {
            // Indexing creates the entry on first sight. Two rows for the same piece share one
            // entry, and it counts as taken back when either row says so.
            OldLine &line
                = m_oldLines[lines.value(row, 0).toString() + lines.value(row, 1).toString()];
            line.takenBack = line.takenBack || lines.value(row, 2).toBool();
        }
        const kv::db::RecordSet pieces = m_db.query(m_db.dialect().selectForUpdate(
                                                        QStringLiteral(
                                                            "Barcode.Billno, Barcode.Barcodenum, "
                                                            "Barcode.Status, Barcode.SBillNo FROM "
                                                            "Barcode INNER JOIN SaleDetail ON "
                                                            "Barcode.Billno = SaleDetail.Billno "
                                                            "AND Barcode.Barcodenum = "
                                                            "SaleDetail.Barcodenum WHERE "
                                                            "SaleDetail.SBillno = ?")),
                                                    {qlonglong(m_oldNumber)});
        for (int row = 0; row < pieces.recordCount(); ++row) {
            // Looked up with find, so a piece row without a matching line adds no entry; an added
            // one would make isOldLine answer true for it.
            const auto line = m_oldLines.find(pieces.value(row, 0).toString()
                                              + pieces.value(row, 1).toString());
            if (line == m_oldLines.end())
                continue;
            line->second.pieceStatus = pieces.value(row, 2).toString().trimmed();
            line->second.headOfficeBill = pieces.value(row, 3).toString();
        }
    }

    // A line of the old bill stays sold; any other line is a new good, which must still be in
    // stock.
    bool isOldLine(const ExchangeLine &line) const
    {
        // Works because the map's keys are Billno and Barcodenum joined, the same form as
        // pieceKey. Counting, unlike indexing, leaves the map as it was.
        return m_oldLines.count(line.pieceKey) > 0;
    }

    // A line of the old bill on the new bill stays with the customer, so it is never taken
    // back. An exchange of this bill that never finished may have taken its piece back all the
    // same (its line marked, the piece held at "9", one more on hand): that take-back is undone
    // here, before the pieces taken back are put in stock. The piece is sold again with its
    // sale date kept, and the stock row the take-back counted it into counts it out again.
    void keepOldLine(const ExchangeLine &line)
    {
        // The caller has asked isOldLine first, so indexing finds an existing entry and does not
        // make one.
        OldLine &old = m_oldLines[line.pieceKey];
        if (!old.takenBack)
            return;
        // More than one row may change, because rows for the same piece were merged into one
        // entry. None changing contradicts what was read under the lock and stops the exchange.
        const int unmarked
            = m_db.exec(QStringLiteral("UPDATE SaleDetail SET ChangeStatus = ? "
                                       "WHERE SBillno = ? AND Billno = ? AND "
                                       "Barcodenum = ? AND ChangeStatus = ?"),
                        {false, qlonglong(m_oldNumber), line.billNo(), line.barcodeNum(), true});
        if (unmarked < 1)
            throw kv::db::DbError(QStringLiteral("The piece %1 could not be kept on the new bill.")
                                      .arg(line.pieceKey));
        // Clearing the flag keeps the marking step from putting this piece in stock and reporting
        // it as returned while the customer still has it.
        old.takenBack = false;
        // Only a piece held at "9" has a take-back left to undo in Barcode and in the stock count;
        // for another status, unmarking the line is enough.
        if (old.pieceStatus != QLatin1String("9"))
            return;
        const kv::db::RecordSet piece
            = m_db.query(QStringLiteral("SELECT Unitprice, StyleNo FROM Barcode WHERE Billno = ? "
                                        "AND Barcodenum = ?"),
                         {line.billNo(), line.barcodeNum()});
        // Only the status is written, so the sale date stays. Requiring "9" in the condition and
        // one changed row ensures that the stock count below is corrected for a piece that really
        // was held.
        const int sold = m_db.exec(QStringLiteral("UPDATE Barcode SET Status = '0' WHERE "
                                                  "Billno = ? AND Barcodenum = ? AND Status = '9'"),
                                   {line.billNo(), line.barcodeNum()});
        if (sold != 1 || piece.eof())
            throw kv::db::DbError(QStringLiteral("The piece %1 could not be kept on the new bill.")
                                      .arg(line.pieceKey));
        old.pieceStatus = QStringLiteral("0");
        // The take-back's stock row: the first of the style at the piece's price. A price that
        // is not a number, or no such row, means the take-back counted nothing.
        if (const std::optional<Money> price = Money::parse(piece.field(0).toString()))
            kv::core::countPieceOutOfStockAgain(m_db, piece.field(1).toString(), *price);
    }

    // The new lines' pieces (status, style, price, head-office bill), read and locked at once.
    std::map<QString, QStringList> lockNewPieces()
    {
        // Lines of the old bill are left out, since lockOldLines has already read and locked their
        // pieces.
        std::vector<std::pair<QString, QString>> keys;
        for (const ExchangeLine &line : m_bill.lines)
            if (!isOldLine(line))
                keys.emplace_back(line.billNo(), line.barcodeNum());
        std::map<QString, QStringList> found;
        kv::till::forEachChunk(keys.size(), [&](size_t from, size_t count) {
            QVariantList values;
            for (size_t i = from; i < from + count; ++i)
                values << keys[i].first << keys[i].second;
            // The rows are ordered by style, barcode number and bill number, so within a chunk the
            // order does not depend on how the goods stand in the grid.
            const kv::db::RecordSet rows = m_db.query(
                m_db.dialect().selectForUpdate(
                    QStringLiteral("Billno, Barcodenum, Status, StyleNo, Unitprice, SBillNo FROM "
                                   "Barcode WHERE ")
                    + kv::till::pieceKeysWhere(int(count))
                    + QStringLiteral(" ORDER BY StyleNo, Barcodenum, Billno")),
                values);
            // The list's positions are used by index in the stock step: 0 the status, 1 the style,
            // 2 the price as text, 3 the head-office bill.
            for (int row = 0; row < rows.recordCount(); ++row)
                found[rows.value(row, 0).toString() + rows.value(row, 1).toString()]
                    = {rows.value(row, 2).toString().trimmed(),
                       rows.value(row, 3).toString(),
                       rows.value(row, 4).toString().trimmed(),
                       rows.value(row, 5).toString()};
        });
        return found;
    }

    // Sorts the bill's lines into kept ones, whose unfinished take-back is undone, and new ones,
    // whose pieces must be in stock. New pieces are checked and collected first, and stock is
    // lowered for them together after the loop. It must run before the marking step, which relies
    // on m_newLines and on the flags keepOldLine clears.
    void frmchangeproduct_update_shop_stock()
    {
        const std::map<QString, QStringList> pieces = lockNewPieces();
        std::vector<kv::core::StyleAndPrice> sold;
        int noStockRow = 0;
        for (const ExchangeLine &line : m_bill.lines) {
            if (isOldLine(line)) {
                keepOldLine(line);
                continue;
            }
            const auto piece = pieces.find(line.billNo() + line.barcodeNum());
            // A piece missing from Barcode is refused with a fixed message. One that exists with a
            // status other than "1" raises PieceGone instead, so that the message can tell what
            // became of it.
            if (piece == pieces.end())
                throw ExchangeRefused(barcodeNotFound());
            if (piece->second[0] != QLatin1String("1"))
                throw PieceGone {line.billNo(), line.barcodeNum()};
            // Points into the bill's own list of lines, which is const here and outlives the
            // writer, so the pointer stays good until the marking step.
            m_newLines.push_back({&line, piece->second[3]});
            // A price that is not a number has no stock row.
            if (const std::optional<Money> price = Money::parse(piece->second[2]))
                sold.emplace_back(piece->second[1], *price);
            else
                ++noStockRow;
        }
        // Adds what lowerStock returns to the lines whose price did not parse and gives one
        // warning for each: one such price and a return of 2 make three warnings. These do not
        // stop the exchange.
        for (noStockRow += kv::core::lowerStock(m_db, sold); noStockRow > 0; --noStockRow)
            m_out.warnings.push_back(processError(
                QStringLiteral("Data processing error.style not found in shop stock.")));
    }

    void frmchangeproduct_mark_barcodes_exchanged()
    {
        // The new pieces are sold; they were read in stock and locked, so each is sold exactly
        // once, and one that is not (another till sold it meanwhile) takes the whole exchange.
        kv::till::forEachChunk(m_newLines.size(), [&](size_t from, size_t count) {
            // The date comes first because its placeholder stands before those of the keys in the
            // statement.
            QVariantList values {m_date};
            for (size_t i = from; i < from + count; ++i)
                values << m_newLines[i].line->billNo() << m_newLines[i].line->barcodeNum();
            // The number of changed rows must equal the number of lines in the chunk, so the same
            // piece entered twice also fails here. The count does not tell which piece fell short,
            // so the chunk's first one is named.
            if (m_db.exec(QStringLiteral("UPDATE Barcode SET Status = '0', SaleDate = ? WHERE "
                                         "Status = '1' AND ")
                              + kv::till::pieceKeysWhere(int(count)),
                          values)
                != int(count))
                throw PieceGone {m_newLines[from].line->billNo(),
                                 m_newLines[from].line->barcodeNum()};
        });
        for (const auto &[line, headOfficeBill] : m_newLines) {
            // The discount goes out as its text in this call and as a number in the next.
            call("SaleGoods",
                 {line->billNo(),
                  line->barcodeNum(),
                  headOfficeBill,
                  line->unitDiscount,
                  kv::core::paymentText(m_bill.paymentType),
                  m_dateText});
            call("ChangeGoodsDetail",
                 {m_ctx.shopNo,
                  newBill(),
                  line->billNo(),
                  line->barcodeNum(),
                  Money::parse(line->unitDiscount).value_or(Money()).toDouble(),
                  kv::core::paymentText(m_bill.paymentType)});
        }

        // The pieces taken back are in stock again (their stock was counted back when they
        // were taken).
        for (auto &[key, old] : m_oldLines) {
            // Kept lines had their flag cleared in the stock step, so what is still marked here
            // has really come back.
            if (!old.takenBack)
                continue;
            // Splits the key as it was joined: the first seven characters are the Billno, the rest
            // the Barcodenum.
            const QString billNo = key.left(7);
            const QString barcodeNum = key.mid(7);
            // A piece still held at "9" is released to "1". One with another status is left as it
            // is in Barcode but is still reported below.
            if (old.pieceStatus == QLatin1String("9")) {
                const int back = m_db.exec(QStringLiteral("UPDATE Barcode SET Status = '1' WHERE "
                                                          "Billno = ? AND Barcodenum = ? AND "
                                                          "Status = '9'"),
                                           {billNo, barcodeNum});
                if (back != 1)
                    throw kv::db::DbError(
                        QStringLiteral("The piece %1 could not be put in stock again.").arg(key));
                old.pieceStatus = QStringLiteral("1");
            }
            if (old.pieceStatus.isEmpty())
                continue; // gone from Barcode: nothing to report
            call("ChangeGoods",
                 {m_ctx.shopNo,
                  billNo,
                  barcodeNum,
                  old.headOfficeBill,
                  m_bill.oldBill,
                  newBill(),
                  m_dateText});
            // Sent under the old bill's label with a discount of 0, whereas the new pieces go out
            // under the new label with their own unit discount.
            call("ChangeGoodsDetail",
                 {m_ctx.shopNo, m_bill.oldBill, billNo, barcodeNum, 0,
                  kv::core::paymentText(m_bill.paymentType)});
        }
    }

    // The commission on what the new bill adds to (or takes from) the old bill's gross.
    void frmchangeproduct_save_sales_commission()
    {
        const Money oldGross = Money::fromVariant(
            m_db.scalar(QStringLiteral("SELECT GrossAmount FROM SaleAccount WHERE SBillNo = ?"),
                        {qlonglong(m_oldNumber)}));
        // At 5 percent, a gross that rises from 1000 to 1400 earns 20, and one that falls to 800
        // gives -10. The row below stores the new bill's full totals beside this commission on the
        // difference.
        const Money commission = Money::fromDouble(m_ctx.commissionPercent.toDouble() / 100.0
                                                   * (m_bill.grossAmount - oldGross).toDouble());
        m_db.exec(QStringLiteral("INSERT INTO SalesCommision (emp_code, SBillNo, TotalAmount, "
                                 "TotalDiscount, GrossAmount, CommisionAmount, SaleDate, Status) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, '2')"),
                  {m_bill.salesperson,
                   newBill(),
                   m_bill.totalAmount.toVariant(),
                   m_bill.totalDiscount.toVariant(),
                   m_bill.grossAmount.toVariant(),
                   commission.toVariant(),
                   m_date});
        call("SaleCom",
             {m_bill.salesperson,
              newBill(),
              m_bill.totalAmount.toDouble(),
              m_bill.totalDiscount.toDouble(),
              m_bill.grossAmount.toDouble(),
              commission.toDouble(),
              m_dateText,
              m_bill.oldBill});
    }

    // Appends the payment to the running account of the bank whose card service bears the
    // payment's name. It is reached only for a payable card settlement.
    void frmchangeproduct_post_card_account()
    {
        const kv::db::RecordSet bank = m_db.query(
            m_db.dialect().selectFirst(1,
                                       QStringLiteral("BankID, Percentage FROM Bank WHERE "
                                                      "BankType = 'Card Holder' AND "
                                                      "ServiceType = ?")),
            {m_bill.paymentName});
        // Without such a bank the exchange is still stored; the user gets a warning and no account
        // row is written.
        if (bank.eof()) {
            m_out.warnings.push_back({QStringLiteral("Your ") + m_bill.paymentName
                                          + QStringLiteral("card holder bank is not define."),
                                      QStringLiteral("Bank Not Found"),
                                      Icon::Information,
                                      QString()});
            return;
        }
        // With VAT in force the card is charged the amount payable, otherwise the plain balance.
        const Money amount = m_ctx.hasVat() ? m_bill.amountPayable : m_bill.balance;
        // Percentage 2 gives a rate of 0.02, so a payment of 1000 is passed on as 1000 and as 980
        // after the bank's share.
        const Money rate = Money::fromVariant(bank.field(1)) / 100;
        kv::core::appendCardRunningRow(
            m_db, bank.field(0).toString(), amount, amount - rate * amount, m_date);
    }

    void frmchangeproduct_save_credit_sale()
    {
        // A credit settlement keeps the debtor in paymentName, and that goes into emp_code. The
        // sign carries the direction: a payable 300 is stored as 300, a refund of 120 as -120. The
        // month's name follows the computer's language.
        m_db.exec(QStringLiteral("INSERT INTO CreditSale (emp_code, Reference, PurcaseAmount, "
                                 "CreditMonth, SaleDate) VALUES (?, ?, ?, ?, ?)"),
                  {m_bill.paymentName,
                   kv::till::padBillNumber(m_out.billNumber),
                   (m_bill.payable ? m_bill.balance : -m_bill.balance).toVariant(),
                   QLocale::system().monthName(m_date.month(), QLocale::LongFormat),
                   m_date});
    }

    // The old bill's discount card or reference moves to the new bill: card first.
    void saveDiscountRecord()
    {
        // The total is rounded to a whole number first, so a discount of 0.40 counts as none and
        // leaves both discount tables untouched.
        if (m_bill.totalDiscount.toWholeBanker() <= 0)
            return;
        if (!m_bill.discountCard.isEmpty()) {
            // The old bill's row is retired before the new one goes in. Both tables are matched by
            // the bill's label with its initial, not by the number.
            m_db.exec(QStringLiteral("UPDATE DiscountCard SET Status = '0' WHERE SBillno = ?"),
                      {m_bill.oldBill});
            m_db.exec(QStringLiteral("INSERT INTO DiscountCard (CardNo, SBillno, PurchaseAmount, "
                                     "DiscountAmount, PurchaseDate, Status) "
                                     "VALUES (?, ?, ?, ?, ?, '2')"),
                      {m_bill.discountCard,
                       newBill(),
                       m_bill.totalAmount.toVariant(),
                       m_bill.totalDiscount.toVariant(),
                       m_date});
            call("DisMember",
                 {m_ctx.shopNo,
                  m_bill.discountCard,
                  newBill(),
                  m_bill.totalAmount.toDouble(),
                  m_bill.totalDiscount.toDouble(),
                  m_dateText,
                  m_bill.oldBill});
            // A bill with a discount card never reaches the reference part, even when a reference
            // is filled in too.
            return;
        }
        if (m_bill.discountReference.isEmpty())
            return;
        // Padding to three parts makes the indexing below valid: "name@contact" gives an empty
        // approver. Parts beyond the third are not used.
        QStringList parts = m_bill.discountReference.split(QLatin1Char('@'));
        while (parts.size() < 3)
            parts << QString();
        m_db.exec(QStringLiteral("UPDATE DiscountReference SET Status = '0' WHERE SBillno = ?"),
                  {m_bill.oldBill});
        m_db.exec(QStringLiteral("INSERT INTO DiscountReference (Name, contact_no, SBillno, "
                                 "PurchaseAmount, DiscountAmount, PurchaseDate, ApproveBy, "
                                 "Status) VALUES (?, ?, ?, ?, ?, ?, ?, '2')"),
                  {parts[0],
                   parts[1],
                   newBill(),
                   m_bill.totalAmount.toVariant(),
                   m_bill.totalDiscount.toVariant(),
                   m_date,
                   parts[2]});
        call("DisReference",
             {m_ctx.shopNo,
              parts[0],
              parts[1],
              newBill(),
              m_bill.totalAmount.toDouble(),
              m_bill.totalDiscount.toDouble(),
              m_dateText,
              parts[2],
              m_bill.oldBill});
    }

    Database &m_db;
    const ExchangeBill &m_bill;
    const FinishContext &m_ctx;
    const WriterTrace &m_trace;
    std::int64_t m_oldNumber = 0;
    Money m_oldGross; // the old bill's GrossAmount
    QDate m_date;
    // The date as text for the head-office calls; the database statements bind m_date itself.
    QString m_dateText;
    struct NewLine
    {
        const ExchangeLine *line;
        QString headOfficeBill; // Barcode.SBillNo of its piece
    };
    // The new goods, collected by the stock step and read by the marking step.
    std::vector<NewLine> m_newLines;
    std::map<QString, OldLine> m_oldLines; // by piece key
    // Filled as the steps go: number and label by the account step, then warnings and head-office
    // calls.
    StoredExchange m_out;
};

Notice
companyRefusal(const FinishContext &ctx, const char *before, const char *after, const char *title)
{
    // The pieces are joined without added spaces, so the text before must end with one and the
    // text after begin with one.
    return {QString::fromLatin1(before) + ctx.companyPart + ctx.mark + QString::fromLatin1(after),
            QString::fromLatin1(title),
            Icon::Exclamation,
            QString()};
}

FinishCheck refused(Notice r)
{
    return {FinishCheck::Outcome::Refused, std::move(r)};
}

} // namespace

FinishContext FinishContext::fromSession()
{
    // Reads the session and the shop's profile once. storeExchange works from this copy, so a
    // retried attempt writes the same user, computer and time as the first.
    FinishContext ctx;
    ctx.shopNo = kv::core::shopProfileText(QStringLiteral("Slicensesno")).trimmed();
    ctx.mark = kv::core::shopProfileText(QStringLiteral("Smark"));
    ctx.initial = kv::core::shopProfileText(QStringLiteral("Sinitial")).trimmed();
    // A rate that is missing or does not parse becomes 0 instead of stopping the exchange. For the
    // commission that also means checkFinish does not ask about a missing salesperson.
    ctx.vatPercent = Money::parse(kv::core::shopProfileText(QStringLiteral("VatRate")).trimmed()).value_or(Money());
    ctx.commissionPercent = Money::parse(kv::core::shopProfileText(QStringLiteral("CommisionRate")).trimmed()).value_or(Money());
    ctx.companyPart = gShopNameParts.value(0);
    ctx.serverDatabase = !gServerName.isEmpty();
    ctx.user = gCurrentUser;
    ctx.computerName = gComputerName.isEmpty() ? kv::clock::computerName() : gComputerName;
    ctx.time = kv::clock::time();
    return ctx;
}

QString StoredExchange::billDigits() const
{
    return kv::till::padBillNumber(billNumber);
}

// The first condition that holds decides, so the order sets which message the user sees. Nothing
// is changed here; the caller acts on the outcome and can ask again after a correction.
FinishCheck checkFinish(const ExchangeBill &bill, const FinishContext &ctx)
{
    using O = FinishCheck::Outcome;
    if (!bill.started || bill.totalAmount < Money())
        return {O::Close, std::nullopt};
    if (bill.totalAmount.isZero()) {
        // The empty title is intended for this refusal, and the focus is set so that the user can
        // go straight to entering goods.
        Notice r = companyRefusal(
            ctx, "You must add at least one goods in terms of ", " sales policies.", "");
        r.focus = QStringLiteral("txtbarcode");
        return {O::NeedGoods, r};
    }

    const bool refund = !bill.payable;
    // 1: everything taken back would be refunded.
    if (refund && bill.balance == bill.changeAmount)
        return refused(companyRefusal(ctx,
                                      "Opration is not allowed you have to add at least one "
                                      "goods in terms of ",
                                      " sales police.",
                                      "Add New Goods"));
    if (bill.paymentType == PaymentKind::None)
        return refused({QStringLiteral("Please select a payment type."),
                        QStringLiteral("Payment Type"),
                        Icon::Information,
                        QString()});
    if (bill.paymentName.isEmpty())
        return refused({QStringLiteral("Please select a payment type name."),
                        QStringLiteral("Type Name"),
                        Icon::Information,
                        QString()});
    // The balance is rounded to a whole number before the test: 0.40 becomes 0 and passes, 0.60
    // becomes 1 and is refused.
    if (bill.paymentType == PaymentKind::Card && refund && bill.balance.toWholeBanker() >= 1)
        return refused(companyRefusal(ctx,
                                      "Card amount may not be refundable in terms of ",
                                      " sales police.",
                                      "Return Amount"));
    if (kv::core::takesReceivedAmount(bill.paymentType) && !refund) {
        // Asked before the change, because an empty received amount would otherwise be reported as
        // too small.
        if (bill.received.isEmpty())
            return refused({QStringLiteral("Please insert received amount."),
                            QStringLiteral("Received Amount"),
                            Icon::Information,
                            QStringLiteral("txtgsreceiveamount")});
        if (bill.change.isEmpty())
            return refused({QStringLiteral("Received amount may not be less then payable amount."),
                            QStringLiteral("Received Amount"),
                            Icon::Exclamation,
                            QStringLiteral("txtgsreceiveamount")});
    }
    // The limit itself is allowed: with a limit of 100, a refund of 100 passes and 100.50 is
    // refused.
    if (refund && bill.balance > bill.refundLimit)
        return refused({QStringLiteral("Refund amount may not be more than ")
                            + bill.refundLimit.toPlainString()
                            + QStringLiteral(" taka.Please add a new product"),
                        QStringLiteral("Refund Amount"),
                        Icon::Exclamation,
                        QStringLiteral("txtbarcode")});
    // A question and not a refusal, so it comes last, when nothing else stands in the way. Once
    // the user agrees, noCommissionOk lets the next check through to Commit.
    if (ctx.commissionPercent > Money() && bill.salesperson.isEmpty() && bill.salespersonEnabled
        && !bill.noCommissionOk)
        return {O::AskCommission, kv::till::commissionQuestion()};
    return {O::Commit, std::nullopt};
}

StoredExchange storeExchange(Database &db,
                             const ExchangeBill &bill,
                             const FinishContext &ctx,
                             const WriterTrace &trace)
{
    // Figures that do not hold together are refused before the database is written to, and outside
    // the retry, since another attempt would meet the same figures.
    if (std::optional<Notice> unsound = kv::till::unsoundBill(figuresOf(bill)))
        throw ExchangeRefused(*unsound);
    // Set only in the handler below. The other ways out of the try block return or throw, so it
    // holds a piece whenever the code after it runs.
    std::optional<PieceGone> gone;
    try {
        // A new writer is built for each attempt, because one that failed midway holds lines,
        // calls and a bill number that were never stored.
        return kv::db::retryTransientFor<StoredExchange>(
            db, [&](kv::db::Attempt &attempt) {
                return ExchangeWriter(db, bill, ctx, trace).run(attempt);
            });
    } catch (const PieceGone &p) {
        gone = p;
    }
    // Rolled back: the piece's own message, as the goods look-up gives it.
    std::optional<Notice> message
        = kv::till::pieceStatusMessage(db, gone->billNo, gone->barcodeNum);
    throw ExchangeRefused(message.value_or(barcodeNotFound()));
}

bool printExchangeMemo(const StoredExchange &stored, bool print)
{
    // Set even when no memo is wanted, so the session's bill number is that of the stored exchange
    // either way. The return value is false when printing was not asked for.
    gNextBillNo = stored.billDigits();
    if (!print)
        return false;
    return kv::cashmemo::printCashMemoNow(gNextBillNo, true);
}

// To be called once storeExchange has returned: the queued calls describe rows that must already
// be committed when head office hears of them. The main window's entries are switched on again
// first, then the calls are handed over, and the memo is printed last.
void completeExchange(const StoredExchange &stored, const ExchangeBill &bill)
{
    gNextBillNo = stored.billDigits();
    setChangeGoodsEntriesEnabled(true);
    // The screen's own link: the sender's answer repaints its indicator while it is there.
    kv::core::HeadOfficeLink link = bill.headOffice;
    link.mirrorSave(stored.mirror);
    printExchangeMemo(stored, bill.printMemo);
}

} // namespace kv::exchange
