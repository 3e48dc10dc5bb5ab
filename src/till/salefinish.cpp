/*
 * Checks and stores a finished sale. checkFinish() answers with a refusal, the commission question
 * or leave to commit; storeSale() then tests the figures and runs storeSaleOnce(), which does its
 * writing in one transaction and is started again after a transient database failure. Within it
 * the bill number comes first, then the pieces are locked and marked sold, then stock, commission,
 * payment, discount and scan rows are posted. A FinishRefused thrown on the way leaves before the
 * commit, while lesser problems are collected as warnings.
 */
#include "salefinish.h"

#include "core/cardaccount.h"
#include "core/daybook.h"
#include "core/dayclose.h"
#include "core/goodsinstock.h"

#include "platform/clock.h"
#include "platform/db/numbering.h"
#include "platform/db/retry.h"
#include "platform/db/storeonce.h"

#include <QLocale>

namespace kv::till {

using kv::Money;
using kv::db::Database;
using kv::ui::Icon;
using kv::ui::Notice;

namespace {

Notice processError(const QString &text)
{
    return Notice {text, QStringLiteral("Process Error"), Icon::Critical, QString()};
}

// Collects what unsoundBill() checks. Unit prices and the received money are still text on the
// bill, so they go through BillFigures::amount(), and the received money counts only for payment
// types that take it: leftover text under another type cannot refuse the bill.
BillFigures figuresOf(const SaleBill &bill)
{
    BillFigures f;
    for (const SaleLine &line : bill.lines())
        f.lines.push_back({BillFigures::amount(line.piece.unitPrice),
                           Money::whole(line.unitDiscount)});
    f.total = bill.totalAmount();
    f.discount = bill.totalDiscount();
    f.gross = bill.gross();
    f.amounts = {bill.vat(), bill.amountDue()};
    if (kv::core::takesReceivedAmount(bill.paymentType))
        f.amounts.push_back(BillFigures::amount(bill.received));
    return f;
}

// Appends the bill's row under the first free bill number.
std::int64_t insertSaleAccount(Database &db, const SaleBill &bill, const FinishInput &in)
{
    // Received money and change are stored as null for payment types without them, and the
    // computer name as null when the database is not on a server. The values must follow the
    // column order in insertSaleAccountRow(), from TotalAmount on.
    const bool cash = kv::core::takesReceivedAmount(bill.paymentType);
    return insertSaleAccountRow(
        db,
        shownBillNumber(in.billLabel, bill.settings().initial, in.serverDatabase),
        {bill.totalAmount().toVariant(),
         bill.totalDiscount().toVariant(),
         bill.gross().toVariant(),
         kv::core::paymentText(bill.paymentType),
         bill.paymentName,
         QStringLiteral("1"), // an ordinary sale
         in.saleDate,
         cash ? Money::parse(bill.received).value_or(Money()).toVariant() : QVariant(),
         cash ? Money::parse(bill.change()).value_or(Money()).toVariant() : QVariant(),
         in.user,
         kv::clock::longTimeText(in.saleTime),
         in.serverDatabase ? QVariant(in.computerName) : QVariant()});
}

// A Barcode row as read under the lock. key() joins bill number and barcode number without a
// separator, as the searches in takePiece() and storeSaleOnce() do; "12" and "0034" give "120034".
// If one of them joined differently, pieces on file would count as missing.
struct StoredPiece
{
    QString billNo;
    QString barcodeNum;
    QString pid;
    QString styleNo;
    QString unitPrice;
    QString headOfficeBill; // Barcode.SBillNo: the number the piece came with
    QString status;

    QString key() const { return billNo + barcodeNum; }
};

Notice pieceNotFound()
{
    return processError(
        QStringLiteral("Data processing error.barcode number not found in shop barcode."));
}

// Reads by position, so the numbers follow the column list in lockedPieces(). The status is
// trimmed because it is compared with "1" exactly, and padding from a fixed-width column would
// make a piece in stock look sold.
StoredPiece storedPieceOf(const kv::db::RecordSet &rows, int row)
{
    return StoredPiece {rows.value(row, 0).toString(),
                        rows.value(row, 1).toString(),
                        rows.value(row, 2).toString(),
                        rows.value(row, 3).toString(),
                        rows.value(row, 4).toString(),
                        rows.value(row, 5).toString(),
                        rows.value(row, 6).toString().trimmed()};
}

// The pieces under their keys (bill number, barcode number), locked until the bill is stored
// or dropped: a till finishing at the same moment waits for them and then reads them sold.
// Keyed by Billno + Barcodenum; a key with no piece is missing.
std::map<QString, StoredPiece> lockedPieces(Database &db,
                                            const std::vector<std::pair<QString, QString>> &keys)
{
    const kv::db::RecordSet rows = db.query(
        db.dialect().selectForUpdate(
            QStringLiteral("Billno, Barcodenum, Pid, StyleNo, Unitprice, SBillNo, Status FROM "
                           "Barcode WHERE %1 ORDER BY StyleNo, Barcodenum, Billno")
                .arg(pieceKeyIsOneOf(db))),
        pieceKeyList(db, keys));
    std::map<QString, StoredPiece> found;
    for (int row = 0; row < rows.recordCount(); ++row) {
        StoredPiece piece = storedPieceOf(rows, row);
        found.emplace(piece.key(), std::move(piece));
    }
    return found;
}

std::optional<StoredPiece>
lockedPiece(Database &db, const QString &billNo, const QString &barcodeNum)
{
    std::map<QString, StoredPiece> one = lockedPieces(db, {{billNo, barcodeNum}});
    if (one.empty())
        return std::nullopt;
    return one.begin()->second;
}

// The line's piece while it is in stock (own: the line's piece as read and locked, if any). A
// line is a piece of a style at a price, not the label in the clerk's hand: when another till
// sold the piece meanwhile, the next piece of the style at the same price in the look-up's
// order (text order of Barcodenum) that is not among keysTaken takes its place.
StoredPiece takePiece(Database &db,
                      const std::optional<StoredPiece> &own,
                      const QStringList &keysTaken)
{
    if (!own)
        throw FinishRefused(pieceNotFound());
    if (own->status == QLatin1String("1"))
        return *own;
    const std::optional<Money> price = Money::parse(own->unitPrice.trimmed());
    // This list is read without asking for locks, so it only suggests candidates; each is read
    // again through lockedPiece() before it is taken.
    const kv::db::RecordSet others
        = db.query(QStringLiteral("SELECT Billno, Barcodenum, Unitprice FROM Barcode WHERE "
                                  "StyleNo = ? AND Status = '1' ORDER BY Barcodenum"),
                   {own->styleNo});
    // A price that cannot be read ends the search before it starts and the bill is refused.
    for (int row = 0; price && row < others.recordCount(); ++row) {
        const QString billNo = others.value(row, 0).toString();
        const QString barcodeNum = others.value(row, 1).toString();
        // Prices are compared as amounts, not as text: "500" and "500.00" match, and a candidate
        // whose price cannot be read is passed over.
        if (keysTaken.contains(billNo + barcodeNum, Qt::CaseSensitive)
            || Money::parse(others.value(row, 2).toString().trimmed()) != price)
            continue;
        // Another till may have sold the candidate since the list was read, so its status is
        // checked once more under the lock; if it is gone the search goes on to the next one.
        const std::optional<StoredPiece> other = lockedPiece(db, billNo, barcodeNum);
        if (other && other->status == QLatin1String("1"))
            return *other;
    }
    throw FinishRefused(pieceNotFound());
}

// Overwrites the shown piece's identity and price with the stored row's, since takePiece() may
// have put another piece in its place; the remaining fields stay as shown.
Piece storedAs(const Piece &shown, const StoredPiece &stored)
{
    Piece p = shown;
    p.billNo = stored.billNo;
    p.barcodeNum = stored.barcodeNum;
    p.pid = stored.pid;
    p.styleNo = stored.styleNo;
    p.unitPrice = stored.unitPrice;
    return p;
}

// The scan row of each piece on the stored bill becomes the bill's: one open row of this till
// with the piece's style and price, the latest first. Rows of pieces that left the bill, or of
// a bill that was never finished, stay open. One statement whatever the styles on the bill:
// the groups (style, price, pieces) travel as one list.
void markScansSold(Database &db,
                   const std::vector<kv::core::StyleAndPrice> &pieces,
                   const FinishInput &in,
                   const StoredSale &sale)
{
    const std::vector<kv::db::ListKind> kinds {kv::db::ListKind::Text, kv::db::ListKind::Money,
                                               kv::db::ListKind::Integer};
    std::vector<QVariantList> groups;
    // Two pieces of style A at 500 and one of B at 300 make the groups (A, 500, 2) and (B, 300,
    // 1). The statement numbers each group's open rows from the highest row id down and marks
    // those with k up to wanted: the two latest of A and the latest of B.
    for (const auto &[group, n] : kv::core::countByStyleAndPrice(pieces))
        groups.push_back({group.first, group.second.toVariant(), n});
    // The open rows of this till are found by the bill's index; each group's own are numbered
    // from the latest on, and as many as the group has pieces are taken.
    QVariantList values {sale.billLabel, in.billLabel, in.terminal};
    // The placeholders are filled in the order they stand in the text: new label, old label and
    // terminal of the outer statement, then the list, then label and terminal of the inner select.
    values += db.dialect().listValues(kinds, groups);
    values << in.billLabel << in.terminal;
    // in.billLabel is the label the open scan rows carry and sale.billLabel the one really stored;
    // they differ when the bill got another number. A group with fewer open rows than pieces marks
    // those there are, without an error.
    db.exec(QStringLiteral("UPDATE GoodsScan SET Status = 'SOLD', SBillNo = ? WHERE SBillNo = ? "
                           "AND TerminalName = ? AND Status = 'QUE' AND %1 IN (SELECT r.id FROM "
                           "(SELECT s.%1 AS id, l.c3 AS wanted, ROW_NUMBER() OVER (PARTITION BY "
                           "l.n ORDER BY s.%1 DESC) AS k FROM GoodsScan s INNER JOIN (%2) l ON "
                           "s.StyleNo = l.c1 AND s.Unitprice = l.c2 WHERE s.SBillNo = ? AND "
                           "s.TerminalName = ? AND s.Status = 'QUE') r WHERE r.k <= r.wanted)")
                .arg(db.dialect().rowId(), db.dialect().listRows(kinds)),
            values);
}

void postCommission(Database &db, const SaleBill &bill, const FinishInput &in, StoredSale &sale)
{
    const Money commission = bill.gross().percentOf(bill.settings().commissionPercent);
    db.exec(QStringLiteral("INSERT INTO SalesCommision (emp_code, SBillNo, TotalAmount, "
                           "TotalDiscount, GrossAmount, CommisionAmount, SaleDate, Status) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, '1')"),
            {in.salesperson,
             sale.billLabel,
             bill.totalAmount().toVariant(),
             bill.totalDiscount().toVariant(),
             bill.gross().toVariant(),
             commission.toVariant(),
             in.saleDate});
    sale.mirror.push_back({QStringLiteral("SaleCom"),
                           {in.salesperson,
                            sale.billLabel,
                            bill.totalAmount().toDouble(),
                            bill.totalDiscount().toDouble(),
                            bill.gross().toDouble(),
                            commission.toDouble(),
                            kv::core::shortDateText(in.saleDate),
                            QStringLiteral("Sale")}});
}

// The card-holder bank's running row is closed and the next one appended. The bank's row is
// locked first, so two tills posting to one bank take turns.
void postCard(Database &db, const SaleBill &bill, const FinishInput &in, StoredSale &sale)
{
    const kv::db::RecordSet bank
        = db.query(db.dialect().selectFirst(1,
                                            QStringLiteral("BankID, Percentage FROM Bank WHERE "
                                                           "BankType = 'Card Holder' AND "
                                                           "ServiceType = ?")),
                   {bill.paymentName});
    // A missing bank does not stop the sale: a warning goes back with the stored bill, and only
    // the bank's running row is left out.
    if (bank.eof()) {
        sale.warnings.push_back({QStringLiteral("Your ") + bill.paymentName
                                     + QStringLiteral("card holder bank is not define."),
                                 QStringLiteral("Bank Not Found"),
                                 Icon::Exclamation,
                                 QString()});
        return;
    }
    const QString bankId = bank.field(0).toString();
    const Money amount = bill.amountDue();
    // The bank's percentage is taken off: 1000 at 2 percent gives a share of 20 and a net of 980.
    const Money share = amount.percentOf(Money::fromVariant(bank.field(1)));
    const Money net = amount - share;

    kv::core::appendCardRunningRow(db, bankId, amount, net, in.saleDate);
}

// The debtor owes what the memo asks: the goods after discount and their VAT.
void postCredit(Database &db, const SaleBill &bill, const FinishInput &in, StoredSale &sale)
{
    const Money owed = bill.amountDue();
    // COALESCE is needed because NULL plus an amount is NULL, which would lose the first debt. The
    // number of changed rows tells whether the debtor exists.
    const int debtors = db.exec(QStringLiteral("UPDATE CreditorsInfo SET actual_balance = "
                                               "COALESCE(actual_balance, 0) + ? "
                                               "WHERE emp_code = ?"),
                                {owed.toDouble(), bill.paymentName});
    if (debtors == 0)
        throw FinishRefused({QStringLiteral("Debtor %1 is not found.").arg(bill.paymentName),
                             QStringLiteral("Employee ID"),
                             Icon::Exclamation,
                             QStringLiteral("pamenttype")});
    db.exec(QStringLiteral("INSERT INTO CreditSale (emp_code, Reference, PurcaseAmount, "
                           "CreditMonth, SaleDate) VALUES (?, ?, ?, ?, ?)"),
            {bill.paymentName,
             padBillNumber(sale.billNumber),
             owed.toVariant(),
             QLocale::system().monthName(in.saleDate.month(), QLocale::LongFormat),
             in.saleDate});
}

void postDiscount(Database &db, const SaleBill &bill, const FinishInput &in, StoredSale &sale)
{
    // The discount is rounded to whole units first, so a total of 0.40 counts as none and leaves
    // no row.
    if (bill.totalDiscount().toWholeBanker() <= 0)
        return;
    const QString date = kv::core::shortDateText(in.saleDate);
    const QString shopNo = bill.settings().shopNo;
    // A discount card goes before a reference: with both given, only the card is recorded.
    if (!in.discountCard.isEmpty()) {
        db.exec(QStringLiteral("INSERT INTO DiscountCard (CardNo, SBillno, PurchaseAmount, "
                               "DiscountAmount, PurchaseDate, Status) "
                               "VALUES (?, ?, ?, ?, ?, '1')"),
                {in.discountCard,
                 sale.billLabel,
                 bill.totalAmount().toVariant(),
                 bill.totalDiscount().toVariant(),
                 in.saleDate});
        sale.mirror.push_back({QStringLiteral("DisMember"),
                               {shopNo,
                                in.discountCard,
                                sale.billLabel,
                                bill.totalAmount().toDouble(),
                                bill.totalDiscount().toDouble(),
                                date,
                                QStringLiteral("Sale")}});
        return;
    }
    if (in.discountReference.isEmpty())
        return;
    // The reference is one text of name, contact and approver joined by "@". Padding to three
    // parts keeps parts[2] valid: "A@123" becomes "A", "123" and an empty approver. Parts after
    // the third are ignored.
    QStringList parts = in.discountReference.split(QLatin1Char('@'));
    while (parts.size() < 3)
        parts << QString();
    db.exec(QStringLiteral("INSERT INTO DiscountReference (Name, contact_no, SBillno, "
                           "PurchaseAmount, DiscountAmount, PurchaseDate, ApproveBy, Status) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, '1')"),
            {parts[0],
             parts[1],
             sale.billLabel,
             bill.totalAmount().toVariant(),
             bill.totalDiscount().toVariant(),
             in.saleDate,
             parts[2]});
    sale.mirror.push_back({QStringLiteral("DisReference"),
                           {shopNo,
                            parts[0],
                            parts[1],
                            sale.billLabel,
                            bill.totalAmount().toDouble(),
                            bill.totalDiscount().toDouble(),
                            date,
                            parts[2],
                            QStringLiteral("Sale")}});
}

} // namespace

// Gives the number in a shown label, or 0 when there is none to try first. With the initial "S",
// "S00042" gives 42, while "S", "S4x" and "T42" give 0. On a server database it is 0 whatever the
// label, so the number comes from the database.
std::int64_t shownBillNumber(const QString &label, const QString &initial, bool serverDatabase)
{
    if (serverDatabase || !label.startsWith(initial))
        return 0;
    bool ok = false;
    const std::int64_t n = label.mid(initial.size()).toLongLong(&ok);
    return ok && n > 0 ? n : 0;
}

std::int64_t
insertSaleAccountRow(Database &db, std::int64_t candidate, const QVariantList &valuesAfterNumber)
{
    // SBillNo has to stay first, because the candidate is put in front of valuesAfterNumber, and
    // the others in the order the callers pass their values.
    static const QStringList columns {QStringLiteral("SBillNo"),
                                      QStringLiteral("TotalAmount"),
                                      QStringLiteral("TotalDiscount"),
                                      QStringLiteral("GrossAmount"),
                                      QStringLiteral("PaymentType"),
                                      QStringLiteral("CardName"),
                                      QStringLiteral("Status"),
                                      QStringLiteral("SaleDate"),
                                      QStringLiteral("ReceiveAmount"),
                                      QStringLiteral("ChangeAmount"),
                                      QStringLiteral("UserName"),
                                      QStringLiteral("SaleTime"),
                                      QStringLiteral("ComputerName")};
    const QString table = QStringLiteral("SaleAccount");
    if (candidate > 0) {
        QVariantList values {qlonglong(candidate)};
        values += valuesAfterNumber;
        // One changed row means the candidate was free and now belongs to this bill. If another
        // bill already has it nothing is inserted, and the code goes on to the next number.
        if (db.exec(db.dialect().insertUnlessPresent(table, columns), values) == 1)
            return candidate;
    }
    // The next number, taken in the statement that stores the row (one round trip on a server).
    if (const std::optional<qint64> stored
        = kv::db::insertUnderNextNumber(db, table, columns, valuesAfterNumber))
        return *stored;
    throw kv::db::DbError(QStringLiteral("No free bill number could be taken."));
}

// Gives a condition for n pieces with two placeholders each, bill number before barcode number.
// The outer brackets keep the ORs together when the caller adds an AND. n must be at least 1,
// since 0 leaves empty brackets.
QString pieceKeysWhere(int n)
{
    return QLatin1Char('(')
        + QStringList(n, QStringLiteral("(Billno = ? AND Barcodenum = ?)")).join(QStringLiteral(" OR "))
        + QLatin1Char(')');
}

namespace {

const std::vector<kv::db::ListKind> &pieceKeyKinds()
{
    static const std::vector<kv::db::ListKind> kinds {kv::db::ListKind::Text,
                                                      kv::db::ListKind::Text};
    return kinds;
}

} // namespace

// Gives only the SQL text; the values come from pieceKeyList() and have to be bound at the place
// where this text stands in the statement. Comparing the pair as one keeps a bill number from
// matching with the barcode number of another key.
QString pieceKeyIsOneOf(const kv::db::Database &db)
{
    return QStringLiteral("(Billno, Barcodenum) IN (SELECT l.c1, l.c2 FROM (%1) l)")
        .arg(db.dialect().listRows(pieceKeyKinds()));
}

QVariantList pieceKeyList(const kv::db::Database &db,
                          const std::vector<std::pair<QString, QString>> &keys)
{
    std::vector<QVariantList> rows;
    rows.reserve(keys.size());
    for (const auto &[billNo, barcodeNum] : keys)
        rows.push_back({billNo, barcodeNum});
    return db.dialect().listValues(pieceKeyKinds(), rows);
}

// Calls fn with a start and a count, in order. If kRowsPerStatement were 100, a total of 250 would
// give (0, 100), (100, 100) and (200, 50); a total of 0 gives no call.
void forEachChunk(size_t total, const std::function<void(size_t, size_t)> &fn)
{
    for (size_t from = 0; from < total; from += kRowsPerStatement)
        fn(from, std::min(kRowsPerStatement, total - from));
}

std::optional<Notice> unsoundBill(const BillFigures &bill)
{
    for (const auto &[price, discount] : bill.lines) {
        if (!price || !price->fitsWholeDigits() || *price < Money())
            return processError(QStringLiteral("The price of a piece is not an amount."));
        // The discount is in whole units, so it is measured against the rounded price: a piece at
        // 99.60 may carry a discount of 100.
        if (!discount || *discount < Money() || *discount > price->roundBanker())
            return processError(QStringLiteral("A unit discount is more than the price or "
                                               "below 0."));
    }
    if (bill.discount > bill.total || bill.gross < Money())
        return processError(QStringLiteral("The total discount is more than the bill."));
    std::vector<std::optional<Money>> figures = bill.amounts;
    figures.insert(figures.end(), {bill.total, bill.discount, bill.gross});
    for (const std::optional<Money> &figure : figures)
        if (!figure || !figure->fitsWholeDigits())
            return processError(QStringLiteral("An amount of the bill is out of range."));
    return std::nullopt;
}

// The tests run from payment type to name to money, and the first one that fails is reported; each
// notice names the field it concerns.
std::optional<Notice> paymentRefusal(const SaleBill &bill)
{
    if (bill.paymentType == PaymentKind::None)
        return Notice {QStringLiteral("Please select a payment type."),
                       QStringLiteral("Payment Type"),
                       Icon::Information,
                       QStringLiteral("pamenttype")};
    if (bill.paymentName.isEmpty())
        return Notice {QStringLiteral("Please select a payment type name."),
                       QStringLiteral("Type Name"),
                       Icon::Information,
                       QStringLiteral("cmbptname")};
    if (kv::core::takesReceivedAmount(bill.paymentType)) {
        if (bill.received.trimmed().isEmpty())
            return Notice {QStringLiteral("Please insert received amount."),
                           QStringLiteral("Received Amount"),
                           Icon::Information,
                           QStringLiteral("txtgsreceiveamount")};
        // The change is worked out from the final amount due, so money short of it never
        // passes.
        if (bill.change().isEmpty())
            return Notice {QStringLiteral("Received amount may not be less then total amount."),
                           QStringLiteral("Received Amount"),
                           Icon::Exclamation,
                           QStringLiteral("txtgsreceiveamount")};
    }
    return std::nullopt;
}

// The question comes up only when the commission rate is above 0, no salesperson is given and the
// clerk has not yet confirmed.
bool needsCommissionQuestion(const SaleBill &bill,
                             const QString &salesperson,
                             bool noCommissionConfirmed)
{
    return bill.settings().commissionPercent > Money() && salesperson.isEmpty()
        && !noCommissionConfirmed;
}

Notice commissionQuestion()
{
    return {QStringLiteral("Are you sure no commision for this sale?"),
            QStringLiteral("Sales Commision"),
            Icon::Question,
            QStringLiteral("cmbemp_code")};
}

// Stores nothing. A yes to the commission question is passed in by calling again with
// noCommissionConfirmed set, which leads to Commit if the payment still passes.
FinishCheck checkFinish(const SaleBill &bill, const QString &salesperson, bool noCommissionConfirmed)
{
    using O = FinishCheck::Outcome;
    if (std::optional<Notice> refusal = paymentRefusal(bill))
        return {O::Refused, std::move(refusal)};
    if (needsCommissionQuestion(bill, salesperson, noCommissionConfirmed))
        return {O::AskCommission, commissionQuestion()};
    return {O::Commit, std::nullopt};
}

namespace {

// One whole attempt at storing the bill. The order matters: the number is needed by the rows that
// follow, the pieces have to be locked before they are marked sold, and the scan rows need the
// list of pieces really sold. Nothing counts until commitWith() at the end.
StoredSale storeSaleOnce(Database &db, const SaleBill &bill, const FinishInput &in,
                         kv::db::Attempt &attempt)
{
    // The result is built inside the attempt, so a repeated attempt starts without the warnings
    // and mirror rows of the one that failed.
    StoredSale sale;
    kv::db::Transaction tx(db);
    // The bill is the day's the screen shows.
    kv::core::DayBooking booking(db, in.saleDate, attempt, kv::core::DayPart::Bills);
    sale.saleDate = in.saleDate;

    sale.billNumber = insertSaleAccount(db, bill, in);
    booking.addedBill(std::int32_t(sale.billNumber));
    sale.billLabel = billLabel(bill.settings().initial, sale.billNumber);

    // The bill's pieces, read and locked in one go; a line whose piece another till sold
    // meanwhile takes the next piece of its style at its price.
    std::vector<std::pair<QString, QString>> keys;
    for (const SaleLine &line : bill.lines())
        keys.emplace_back(line.piece.billNo, line.piece.barcodeNum);
    const std::map<QString, StoredPiece> own = lockedPieces(db, keys);
    std::vector<StoredPiece> pieces;
    // Starting with all the bill's own keys stops one line's replacement from being a piece
    // another line holds. With lines A and B of one style and price and A sold elsewhere, B is
    // passed over and the next piece, C, is taken; its key then joins the list.
    QStringList keysTaken = bill.keys();
    for (const SaleLine &line : bill.lines()) {
        const auto found = own.find(line.piece.billNo + line.piece.barcodeNum);
        const StoredPiece piece = takePiece(db,
                                            found == own.end() ? std::nullopt
                                                               : std::optional(found->second),
                                            keysTaken);
        keysTaken << piece.key();
        pieces.push_back(piece);
    }

    // The lines in bill order, and every piece sold: locked and in stock, each is sold once.
    const std::vector<kv::db::ListKind> lineKinds {kv::db::ListKind::Text, kv::db::ListKind::Text,
                                                   kv::db::ListKind::Text, kv::db::ListKind::Money,
                                                   kv::db::ListKind::Money};
    std::vector<QVariantList> lines;
    std::vector<std::pair<QString, QString>> soldKeys;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // pieces has one entry per line in the same order, so index i joins them. Keys and Pid
        // come from the piece taken, price and discount from the bill's line.
        const SaleLine &line = bill.lines()[i];
        lines.push_back({pieces[i].billNo, pieces[i].barcodeNum, pieces[i].pid,
                         line.price().toVariant(), Money::whole(line.unitDiscount).toVariant()});
        soldKeys.emplace_back(pieces[i].billNo, pieces[i].barcodeNum);
    }
    // These three fill the placeholders before the list: bill number, sale date and ChangeStatus.
    // The list's values must follow, as its rows stand in the FROM clause behind them.
    QVariantList detailValues {qlonglong(sale.billNumber), in.saleDate, false};
    detailValues += db.dialect().listValues(lineKinds, lines);
    db.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, Quantity, "
                           "UnitPrice, UnitDiscount, SaleDate, ChangeStatus) SELECT ?, l.c1, "
                           "l.c2, l.c3, 1, l.c4, l.c5, ?, ? FROM (%1) l ORDER BY l.n")
                .arg(db.dialect().listRows(lineKinds)),
            detailValues);
    QVariantList soldValues {in.saleDate};
    soldValues += pieceKeyList(db, soldKeys);
    // The status test and the count work together: each piece must change from in stock to sold
    // exactly once. If three pieces give only two changed rows, one was not in stock or stood on
    // the bill twice, and the whole bill is refused.
    if (db.exec(QStringLiteral("UPDATE Barcode SET Status = '0', SaleDate = ? WHERE Status = '1' "
                               "AND ")
                    + pieceKeyIsOneOf(db),
                soldValues)
        != int(pieces.size()))
        throw FinishRefused(pieceNotFound());
    std::vector<kv::core::StyleAndPrice> sold;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const StoredPiece &piece = pieces[i];
        sale.pieces.push_back(storedAs(bill.lines()[i].piece, piece));
        sale.mirror.push_back({QStringLiteral("SaleGoods"),
                               {piece.billNo,
                                piece.barcodeNum,
                                piece.headOfficeBill,
                                QString::number(bill.lines()[i].unitDiscount),
                                kv::core::paymentText(bill.paymentType),
                                kv::core::shortDateText(in.saleDate)}});
        sold.emplace_back(piece.styleNo, Money::parse(piece.unitPrice).value_or(Money()));
    }

    // The returned count becomes one warning each; a style missing from stock does not undo the
    // sale.
    for (int missing = kv::core::lowerStock(db, sold); missing > 0; --missing)
        sale.warnings.push_back(
            processError(QStringLiteral("Data processing error.style not found in shop stock.")));

    // The day book keeps the VAT the drawer took: a cash sale's. A card sale's and a credit
    // sale's (the debtor is charged it with the goods) never pass through the drawer.
    if (kv::core::intoTheDrawer(bill.paymentType) && bill.settings().hasVat())
        booking.addVat(bill.vat(), in.saleDate);

    if (!in.salesperson.isEmpty())
        postCommission(db, bill, in, sale);
    if (bill.paymentType == PaymentKind::Card)
        postCard(db, bill, in, sale);
    else if (bill.paymentType == PaymentKind::Credit)
        postCredit(db, bill, in, sale);
    postDiscount(db, bill, in, sale);

    // This works with replaced pieces too: takePiece() keeps style and price, the two things a
    // scan row is matched by.
    markScansSold(db, sold, in, sale);

    return booking.commitWith(tx, std::move(sale));
}

} // namespace

StoredSale storeSale(Database &db, const SaleBill &bill, const FinishInput &in)
{
    // The figures are checked once, before a transaction opens, because they do not change between
    // attempts. Payment and the commission question are not looked at here, so checkFinish() has
    // to come first.
    if (std::optional<Notice> unsound = unsoundBill(figuresOf(bill)))
        throw FinishRefused(*unsound);
    return kv::db::retryTransientFor<StoredSale>(db, [&](kv::db::Attempt &attempt) {
        return storeSaleOnce(db, bill, in, attempt);
    });
}

} // namespace kv::till
