/*
 * Holds the database side of the branch transfer: scanning pieces into a shared pending list, and
 * turning that list into a stored transfer. scanPiece checks the code and adds one piece to the
 * style's row in BranchScanData, never beyond the stock on hand once the row exists.
 * finishTransfer locks those rows, checks the stock, takes a reference and lets storeTransfer move
 * the pieces, all in one transaction. Several tills work on the same tables at once, so the writes
 * check their row counts and a clash leads to another attempt, a refusal or an error. Refusals the
 * user can act on come back as a Notice; other failures are thrown.
 */
#include "frmbranch_change_rules.h"

#include "core/goodsinstock.h"

#include "platform/db/retry.h"
#include "platform/db/storeonce.h"

#include <algorithm>
#include <map>

namespace kv::returns {

using kv::db::Database;
using kv::db::RecordSet;
using kv::ui::Icon;
using kv::ui::Notice;

namespace {

// Used for a scan and for Finish; Finish adds the style on a second line, because there the user
// cannot tell which of the pending styles is meant.
const QString kStockShort = QStringLiteral("This barcode holder's goods stock is not sufficient.");

// How often Finish takes the next reference when other tills stored the ones it took, and how
// often a scan tries again when other tills' Finishes empty the list under it.
constexpr int kReferenceAttempts = 20;
constexpr int kScanAttempts = 50;

// A style whose pieces other tills sold between the stock check and the lock that takes
// them: the transfer is refused as short of stock, nothing written.
struct TakenMeanwhile
{
    QString styleNo;
};

// One row of BranchScanData, which stands for one style. The price and design are those found at
// the style's first scan; later scans only raise the quantity.
struct PendingLine
{
    QString styleNo;
    QString pid;
    kv::Money price;
    qint64 quantity = 0;
    QString designNo;
};

// Must run inside the caller's transaction, as the row locks last only as long as that does.
std::vector<PendingLine> pendingLines(Database &db)
{
    std::vector<PendingLine> lines;
    // Locked: a till finishing the same list meanwhile waits, then finds it emptied.
    const RecordSet rs = db.query(db.dialect().selectForUpdate(
        QStringLiteral("StyleNo, Pid, SalePrice, Quantity, DesignNo FROM BranchScanData "
                       "ORDER BY %1")
            .arg(db.dialect().rowId())));
    for (int row = 0; row < rs.recordCount(); ++row)
        lines.push_back({rs.value(row, 0).toString(), rs.value(row, 1).toString(),
                         kv::Money::fromVariant(rs.value(row, 2)), rs.value(row, 3).toLongLong(),
                         rs.value(row, 4).toString()});
    return lines;
}

// The first style whose pieces in stock or open stock fall short of its pending quantity.
std::optional<QString> styleShortOfStock(Database &db, const std::vector<PendingLine> &lines)
{
    // Pieces and stock lines are separate records, and both must cover the quantity. With 3
    // pending, 5 pieces in stock and 2 on hand, the style is short. These reads take no locks, so
    // a sale can still come between; storeTransfer catches that when it takes the pieces.
    for (const PendingLine &line : lines) {
        const qint64 pieces
            = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE StyleNo = ? AND "
                                       "Status = '1'"),
                        {line.styleNo})
                  .toLongLong();
        const qint64 onHand
            = db.scalar(QStringLiteral("SELECT COALESCE(SUM(QuantityonHand), 0) FROM ShopStock "
                                       "WHERE StyleNo = ? AND StockStatus = '1'"),
                        {line.styleNo})
                  .toLongLong();
        if (pieces < line.quantity || onHand < line.quantity)
            return line.styleNo;
    }
    return std::nullopt;
}

// The price a taken piece is recorded at: its own; the style's pending price when the piece
// carries none.
kv::Money recordedPrice(const kv::core::TakenPiece &piece, const PendingLine &line)
{
    return kv::Money::parse(piece.unitPrice).value_or(line.price);
}

// Writes the transfer within the caller's transaction and gathers the rows for the head office on
// the way. It commits nothing itself, so an exception at any step must end that transaction and
// undo the steps before it.
StoredTransfer storeTransfer(Database &db,
                             const TransferInput &input,
                             const std::vector<PendingLine> &lines,
                             const QString &reference)
{
    StoredTransfer stored;
    stored.reference = reference;
    // The pieces first, styles in order, then the stock lines of the prices of the pieces
    // taken: the lock order of every writer of pieces and stock lines.
    std::vector<const PendingLine *> byStyle;
    // These pointers, also the keys of the map below, point into lines, which must not change
    // while they are in use.
    for (const PendingLine &line : lines)
        byStyle.push_back(&line);
    // If one till scanned B then A and another A then B, both still take A first. Without the
    // common order each could hold the style the other waits for.
    std::stable_sort(byStyle.begin(), byStyle.end(),
                     [](const PendingLine *a, const PendingLine *b) {
                         return a->styleNo < b->styleNo;
                     });
    std::map<const PendingLine *, std::vector<kv::core::TakenPiece>> taken;
    for (const PendingLine *line : byStyle) {
        std::vector<kv::core::TakenPiece> pieces = kv::core::takePieces(
            db, line->styleNo, line->quantity, QStringLiteral("3"), input.sendDate,
            stored.reference);
        // Fewer pieces than asked means that others went between the check and this lock. A
        // partial transfer is not stored; finishTransfer turns the exception into a refusal naming
        // the style.
        if (qint64(pieces.size()) != line->quantity)
            throw TakenMeanwhile {line->styleNo};
        taken[line] = std::move(pieces);
    }
    // A second pass, begun only when the pieces of every style are held, which keeps the order of
    // locks described above.
    for (const PendingLine *line : byStyle)
        kv::core::takeOffStockOfPieces(db, line->styleNo, taken[line]);
    // One row per style and price, lowest price first, each with the pieces that left at it.
    for (const PendingLine &line : lines) {
        // The map sorts by price and counts the pieces at each one: pieces at 500, 450 and 500
        // give a row of 1 at 450, then a row of 2 at 500.
        std::map<kv::Money, qint64> byPrice;
        for (const kv::core::TakenPiece &p : taken[&line])
            ++byPrice[recordedPrice(p, line)];
        for (const auto &[price, quantity] : byPrice) {
            // The unit price is rounded to a whole amount first, halves to the even number, and
            // then multiplied. 3 pieces at 12.50 give 12 x 3 = 36, while the row keeps 12.50 as
            // its unit price.
            const kv::Money total = kv::Money::whole(price.toWholeBanker() * quantity);
            db.exec(QStringLiteral("INSERT INTO BranchChange (Slicensesno, Billno, Pid, Quantity, "
                                   "Unitprice, Totalprice, StyleNo, SendDate, DesignNo) VALUES "
                                   "(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {input.receiverShopNo, stored.reference, line.pid, quantity,
                     price.toVariant(), total.toVariant(), line.styleNo, input.sendDate,
                     line.designNo});
            // The head office row names the sending shop as well, which the local row does not,
            // and leaves out the total.
            stored.mirror.push_back({QStringLiteral("InterBranchChange"),
                                     {input.shopNo, input.receiverShopNo, stored.reference,
                                      line.pid, QString::number(quantity), price.toVariant(),
                                      line.styleNo, input.sendDate, line.designNo}});
        }
    }
    // Besides the rows per price, the head office gets one row per piece, with the same status '3'
    // that takePieces was given.
    for (const PendingLine &line : lines)
        for (const kv::core::TakenPiece &p : taken[&line])
            stored.mirror.push_back({QStringLiteral("CenteralReturn"),
                                     {p.billNo, p.barcodeNum, QStringLiteral("3"), p.sBillNo,
                                      line.styleNo, input.sendDate}});
    // Exactly the rows read (and locked) above leave the list: a style another till scanned
    // meanwhile stays pending.
    for (const PendingLine &line : lines)
        if (db.exec(QStringLiteral("DELETE FROM BranchScanData WHERE StyleNo = ? AND Quantity = ?"),
                    {line.styleNo, line.quantity})
            != 1)
            throw kv::db::DbError(
                QStringLiteral("The pending row of style %1 changed while it was transferred.")
                    .arg(line.styleNo));
    return stored;
}

// Tells a clash over the reference from other refused writes: finishTransfer asks this after a
// failure and tries again only if the reference is now in the table.
bool referenceStored(Database &db, const QString &reference)
{
    return !db.scalar(db.dialect().selectFirst(1,
                                               QStringLiteral("1 FROM BranchChange WHERE "
                                                              "Billno = ?")),
                      {reference})
                .isNull();
}

} // namespace

QString branchChangeCaption()
{
    return QStringLiteral("Inter Branch Change Goods Information");
}

// Two digits of the year, the last two characters of the shop number, then month and day. A shop
// number ending in 07 puts 07 in the third and fourth place, which keeps the references of shops
// with different endings apart.
QString referencePrefix(const QDate &today, const QString &shopNo)
{
    return today.toString(QStringLiteral("yy")) + shopNo.right(2)
        + today.toString(QStringLiteral("MMdd"));
}

// Gives the prefix followed by the highest stored sequence plus one. Nothing is reserved, so two
// tills can get the same answer until one of them has stored its transfer.
QString nextReference(Database &db, const QString &prefix)
{
    // Only references of this prefix and a sequence of digits count.
    QString pattern = prefix;
    // The backslash has to be doubled first; done last, it would also double the ones put in front
    // of % and _, and these would act as wildcards again.
    pattern.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    qint64 highest = 0;
    for (kv::db::RecordSet row
         = db.query(QStringLiteral("SELECT DISTINCT Billno FROM BranchChange WHERE Billno LIKE ? "
                                   "ESCAPE '\\'"),
                    {pattern + QLatin1Char('%')});
         !row.eof();
         row.moveNext()) {
        const QString billNo = row.field(0).toString();
        bool number = false;
        // The sequence is compared as a number, since as text 99 would rank above 100 and the same
        // reference would come up again.
        const qint64 sequence = billNo.mid(prefix.size()).toLongLong(&number);
        if (number && billNo.size() > prefix.size()
            && billNo.left(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0)
            highest = std::max(highest, sequence);
    }
    const qint64 next = highest + 1;
    // At least two digits: the first of the day ends in 01, the one after 09 in 10, and the one
    // after 99 in 100.
    return prefix + (next < 10 ? QStringLiteral("0") : QString()) + QString::number(next);
}

// The names of the active shops other than this one.
QStringList receivingShops(Database &db, const QString &shopNo)
{
    QStringList names;
    for (kv::db::RecordSet row = db.query(
             QStringLiteral("SELECT Sname FROM Shop WHERE Slicensesno <> ? AND Status = '1'"),
             {shopNo});
         !row.eof();
         row.moveNext()) {
        names << row.field(0).toString();
    }
    return names;
}

// Looks the shop up by the name shown in the box; when two shops share a name, one of them is
// taken. No match gives an empty result.
std::optional<ReceivingShop> findReceivingShop(Database &db, const QString &name)
{
    const RecordSet rs = db.query(
        db.dialect().selectFirst(1, QStringLiteral("Slicensesno, Saddress FROM Shop WHERE Sname = ?")),
        {name});
    if (rs.eof())
        return std::nullopt;
    return ReceivingShop {rs.field(0).toString(), rs.field(1).toString()};
}

namespace {

// The scan of one piece of the style, in one transaction.
ScanResult scanStyle(Database &db, const QString &style)
{
    ScanResult result;
    // The refusals below return without a commit. They come before anything is written, so ending
    // the transaction only gives up the locks.
    kv::db::Transaction tx(db);
    // A style can have several open stock lines; the one with the earliest stock date supplies the
    // design and the price.
    const RecordSet goods = db.query(
        db.dialect().selectFirst(1,
                                 QStringLiteral("Product.Pid, Product.Pname, Product.Pdiscription, "
                                                "Product.Modelno, ShopStock.DesignNo, "
                                                "ShopStock.SalePrice FROM Product INNER JOIN "
                                                "ShopStock ON Product.Pid = ShopStock.Pid WHERE "
                                                "ShopStock.StyleNo = ? AND ShopStock.StockStatus "
                                                "= '1' ORDER BY ShopStock.StockDate")),
        {style});
    if (goods.eof()) {
        result.clearGoods = true;
        result.refusal = Notice {QStringLiteral("Barcode number not found."),
                                 QStringLiteral("Invalid Barcode"), Icon::Critical,
                                 QStringLiteral("txtbarcode")};
        return result;
    }
    const kv::Money price = kv::Money::fromVariant(goods.field(5));
    // Filled in before the limits are checked, so a piece refused for the number of styles or for
    // stock still shows what it is.
    result.goods = ScannedGoods {goods.field(1).toString(), goods.field(2).toString(),
                                 goods.field(3).toString(), goods.field(4).toString(),
                                 price.toPlainString()};
    // The list is shared with the other tills: a row another till adds or takes away
    // meanwhile is counted on as it stands when this scan writes, against the stock as it
    // stands once the style's row is locked (a Finish that held it has transferred pieces).
    for (int attempt = 0; attempt < kScanAttempts; ++attempt) {
        // Locks the style's row if there is one. The stock is read after this, so that it reflects
        // a Finish this scan had to wait for.
        const bool pending
            = !db.query(db.dialect().selectForUpdate(
                            QStringLiteral("Quantity FROM BranchScanData WHERE StyleNo = ?")),
                        {style})
                   .eof();
        const qint64 stock
            = db.scalar(QStringLiteral("SELECT COALESCE(SUM(QuantityonHand), 0) FROM ShopStock "
                                       "WHERE StyleNo = ? AND StockStatus = '1'"),
                        {style})
                  .toLongLong();
        // The limit applies to the number of styles, so it is tested only when this scan would
        // begin a new one; more pieces of a listed style are still accepted.
        if (!pending) {
            const qint64 styles
                = db.scalar(QStringLiteral("SELECT COUNT(DISTINCT StyleNo) FROM BranchScanData"))
                      .toLongLong();
            if (styles >= kMaxTransferStyles) {
                result.refusal = Notice {QStringLiteral("You allrady taken the maxium number of "
                                                        "goods."),
                                         branchChangeCaption(), Icon::Exclamation,
                                         QStringLiteral("txtbarcode")};
                return result;
            }
            // Inserts nothing if another till added the style since the look above; the scan then
            // goes on to the update and counts its piece on that row.
            if (db.exec(db.dialect().insertUnlessPresent(
                            QStringLiteral("BranchScanData"),
                            {QStringLiteral("StyleNo"), QStringLiteral("Pid"),
                             QStringLiteral("SalePrice"), QStringLiteral("Quantity"),
                             QStringLiteral("DesignNo")}),
                        {style, goods.field(0), price.toVariant(), 1, goods.field(4)})
                == 1)
                break;
        }
        // Test and increase are one statement, so no other till can come between them. With a
        // stock of 5, a quantity of 4 becomes 5, and at 5 no row is changed.
        if (db.exec(QStringLiteral("UPDATE BranchScanData SET Quantity = Quantity + 1 WHERE "
                                   "StyleNo = ? AND Quantity < ?"),
                    {style, stock})
            == 1)
            break;
        // No row changed has two possible causes: the quantity has reached the stock, which is a
        // refusal, or the row is gone, which calls for another round.
        const QVariant quantity = db.scalar(
            QStringLiteral("SELECT Quantity FROM BranchScanData WHERE StyleNo = ?"), {style});
        if (!quantity.isNull() && quantity.toLongLong() >= stock) {
            result.refusal = Notice {kStockShort, branchChangeCaption(), Icon::Exclamation,
                                     QStringLiteral("txtbarcode")};
            return result;
        }
        // Another till's Finish took the row away (and a scan may have begun a new one): again.
        if (attempt + 1 == kScanAttempts)
            throw kv::db::DbError(QStringLiteral("The pending list kept changing; the piece was not "
                                                 "taken. Please scan it again."));
    }
    tx.commit();
    return result;
}

} // namespace

// Checks the typed code before the database is touched. An empty box is the one case that asks for
// the box not to be cleared.
ScanResult scanPiece(Database &db, const QString &typed)
{
    ScanResult result;
    if (typed.isEmpty()) {
        result.refusal = Notice {QStringLiteral("Please inset a barcode number.   "),
                                 QStringLiteral("Insert Barcode"), Icon::Information,
                                 QStringLiteral("txtbarcode")};
        result.clearBox = false;
        return result;
    }
    if (typed.size() != 12) {
        result.refusal = Notice {QStringLiteral("Invalid barcode number.   "),
                                 QStringLiteral("Invalid Barcode"), Icon::Critical,
                                 QStringLiteral("txtbarcode")};
        return result;
    }
    // The style is the key of the pending row, so one spelling is used; otherwise the same code
    // typed in small letters could begin a second row.
    const QString style = typed.toUpper();
    // Each try runs scanStyle from the start with a transaction and a result of its own, so a try
    // that failed before its commit leaves no piece counted.
    return kv::db::retryTransientFor<ScanResult>(db, [&] { return scanStyle(db, style); });
}

// SUM over no rows is NULL, which is how an empty list is told from a number.
std::optional<qint64> pendingTotal(Database &db)
{
    const QVariant sum = db.scalar(QStringLiteral("SELECT SUM(Quantity) FROM BranchScanData"));
    if (sum.isNull())
        return std::nullopt;
    return sum.toLongLong();
}

// Empties the list for all tills, as the rows do not say who scanned them.
void resetPending(Database &db)
{
    kv::db::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM BranchScanData"));
    tx.commit();
}

// Stores the pending list as one transfer, or returns the reason why not. Two kinds of repetition
// are nested here: the outer one repeats after transient database failures, the inner loop takes a
// new reference when another till used the same one first.
std::variant<Notice, StoredTransfer> finishTransfer(Database &db, const TransferInput &input)
{
    std::variant<Notice, StoredTransfer> result;
    kv::db::retryTransient(db, [&] {
        for (int attempt = 1;; ++attempt) {
            // Declared outside the try so that the handler can read it. If it is still empty
            // there, the failure came before a reference was taken and cannot be a clash.
            QString reference;
            try {
                kv::db::Transaction tx(db);
                // The rows are locked before the stock is checked, so the quantities checked are
                // the ones transferred.
                const std::vector<PendingLine> lines = pendingLines(db);
                if (lines.empty()) {
                    // Another till may have finished the list already. That is no error: the empty
                    // reference tells the caller that nothing was stored.
                    result = StoredTransfer {};
                    return;
                }
                if (const auto style = styleShortOfStock(db, lines)) {
                    result = Notice {kStockShort + QLatin1Char('\n') + *style,
                                     branchChangeCaption(), Icon::Exclamation, QString()};
                    return;
                }
                // Taken afresh in each round. If two tills both took sequence 07 and the other
                // stored first, the next round finds 07 in the table and takes 08.
                reference = nextReference(db, referencePrefix(input.today, input.shopNo));
                // storeTransfer runs while the argument is being built, so its writes are complete
                // before commitWith is entered.
                result = kv::db::commitWith(
                    tx, std::variant<Notice, StoredTransfer>(
                            storeTransfer(db, input, lines, reference)));
                return;
            } catch (const TakenMeanwhile &taken) {
                // The transaction went out of scope uncommitted when the exception left the try
                // block, so pieces already taken for earlier styles are back in stock.
                result = Notice {kStockShort + QLatin1Char('\n') + taken.styleNo,
                                 branchChangeCaption(), Icon::Exclamation, QString()};
                return;
            } catch (const kv::db::DbError &e) {
                // Another till stored a transfer under the same reference first (a refused
                // row): the next one. A lost connection or an open outcome is no such clash.
                if (e.failure() != kv::db::Failure::Other || attempt >= kReferenceAttempts
                    || reference.isEmpty() || !referenceStored(db, reference))
                    throw;
            }
        }
    });
    return result;
}

} // namespace kv::returns
