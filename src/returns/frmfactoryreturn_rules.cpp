/*
 * Holds the return's checks and database work, apart from the window. An entry passes
 * checkReturnEntry, then lookUpReturnStyle, and finally commitReturn, which takes the pieces and
 * lowers their stock lines in one transaction. Refusals come back as a Notice naming the box to
 * focus, where there is one, and the calls for the head office are returned as a list for the
 * caller to send.
 */
#include "frmfactoryreturn_rules.h"

#include "core/goodsinstock.h"

#include "platform/db/retry.h"
#include "platform/money.h"

namespace kv::returns {

using kv::db::Database;
using kv::ui::Icon;
using kv::ui::Notice;

namespace {

const QString kNotInStock = QStringLiteral("Data processing error.style not found in shop stock.");

// Declared ahead because commitReturn calls it before its definition below.
std::variant<Notice, ReturnDone>
commitReturnOnce(Database &db, const ReturnEntry &entry, qint64 wanted, const QString &status);

} // namespace

// These texts fill the pick box, key the window's totals and are compared literally in
// returnStatus, commitReturnOnce and the window, so a changed spelling must be changed there as
// well.
QStringList returnTypes()
{
    return {QStringLiteral("Gift"), QStringLiteral("Loss"), QStringLiteral("Reject"),
            QStringLiteral("Return")};
}

QString returnStatus(const QString &type)
{
    if (type == QLatin1String("Return"))
        return QStringLiteral("3");
    if (type == QLatin1String("Reject"))
        return QStringLiteral("2");
    if (type == QLatin1String("Gift"))
        return QStringLiteral("8");
    // Loss ends here, and so would a type added to the list without a case of its own.
    return QStringLiteral("5");
}

std::optional<Notice> checkReturnEntry(const QString &type, const QString &styleBox)
{
    if (type.isEmpty())
        return Notice {QStringLiteral("Please select a return type"), QString(), Icon::Information,
                       QStringLiteral("cmbreturn_type")};
    const QString style = styleBox.trimmed();
    if (style.isEmpty())
        return Notice {QStringLiteral("Please inset a barcode number.   "),
                       QStringLiteral("Insert Barcode"), Icon::Information,
                       QStringLiteral("txtbarcode")};
    // Counted after trimming: 10 characters are refused, 11 are accepted.
    if (style.size() < 11)
        return Notice {QStringLiteral("Invalid Barcode"), QString(), Icon::Critical,
                       QStringLiteral("txtbarcode")};
    return std::nullopt;
}

// Completes the typed number, then reads the goods from the style's lowest-numbered piece with
// status 1. A style with no such piece, or whose pieces have no matching Product row, gives the
// not-found refusal.
std::variant<Notice, ReturnGoods> lookUpReturnStyle(Database &db, const QString &typed)
{
    const QString style = kv::core::completeStyleNo(db, typed);
    const kv::db::RecordSet goods = db.query(
        db.dialect().selectFirst(1,
                                 QStringLiteral("Product.Pname, Product.Pdiscription, "
                                                "Barcode.DesignNo FROM Barcode INNER JOIN Product "
                                                "ON Barcode.Pid = Product.Pid WHERE "
                                                "Barcode.StyleNo = ? AND Barcode.Status = '1' "
                                                "ORDER BY Barcode.Barcodenum")),
        {style});
    if (goods.eof())
        return Notice {QStringLiteral("Barcode number not found.This barcode holder product yet "
                                      "may not receive."),
                       QStringLiteral("Barcode Not Found"), Icon::Exclamation,
                       QStringLiteral("txtbarcode")};
    return ReturnGoods {style, goods.field(0).toString(), goods.field(1).toString(),
                        goods.field(2).toString()};
}

QString capReturnQuantity(Database &db, const QString &styleNo, const QString &typed)
{
    if (typed.isEmpty())
        return typed;
    const QVariant sum = db.scalar(
        QStringLiteral("SELECT SUM(QuantityonHand) FROM ShopStock WHERE StyleNo = ?"), {styleNo});
    // SUM over no rows is NULL: without a stock line for the style there is no limit to apply, and
    // the text stays as typed.
    if (sum.isNull())
        return typed;
    const qint64 stock = sum.toLongLong();
    QString text = typed;
    // Drops digits from the right until the number fits, and does not substitute the stock figure.
    // With 30 in stock, 45 becomes 4; with 3 in stock, 45 becomes 4 and then empty.
    while (!text.isEmpty() && text.toLongLong() > stock)
        text.chop(1);
    return text;
}

std::variant<Notice, ReturnDone> commitReturn(Database &db, const ReturnEntry &entry)
{
    if (entry.quantity.isEmpty())
        return Notice {QStringLiteral("Please insert your return Quantity."), QString(),
                       Icon::Information, QStringLiteral("txtquantity")};
    const qint64 wanted = entry.quantity.left(kQuantityDigits).toLongLong();
    const QString status = returnStatus(entry.type);

    std::variant<Notice, ReturnDone> result;
    // Each attempt runs the whole transaction again and overwrites result, so an abandoned attempt
    // leaves no pieces behind in the list.
    kv::db::retryTransient(db, [&] { result = commitReturnOnce(db, entry, wanted, status); });
    return result;
}

namespace {

std::variant<Notice, ReturnDone>
commitReturnOnce(Database &db, const ReturnEntry &entry, qint64 wanted, const QString &status)
{
    // The refusals below return before anything is written and without reaching the commit.
    kv::db::Transaction tx(db);
    // The first piece in stock must have an open stock line at its price. The style's pieces
    // are locked from here on.
    const kv::db::RecordSet first = db.query(
        db.dialect().selectForUpdate(QStringLiteral("Unitprice FROM Barcode WHERE StyleNo = ? AND "
                                                    "Status = '1' ORDER BY Barcodenum, Billno")),
        {entry.styleNo});
    if (first.eof())
        return Notice {kNotInStock, QStringLiteral("Process Error"), Icon::Critical, QString()};
    // A price that cannot be parsed counts as the default Money value in the stock line check.
    const kv::Money price = kv::Money::parse(first.field(0).toString()).value_or(kv::Money());
    if (db.scalar(db.dialect().selectFirst(1,
                                           QStringLiteral("1 FROM ShopStock WHERE StyleNo = ? AND "
                                                          "SalePrice = ? AND StockStatus = '1'")),
                  {entry.styleNo, price.toVariant()})
            .isNull())
        return Notice {kNotInStock,
                       entry.type == QLatin1String("Return") ? QStringLiteral("Data Error")
                                                             : QStringLiteral("Process Error"),
                       Icon::Critical, QString()};

    // Pieces are taken before the stock is lowered, because the stock step needs the list of what
    // was taken to find each price's line.
    const std::vector<kv::core::TakenPiece> pieces
        = kv::core::takePieces(db, entry.styleNo, wanted, status, entry.returnDate);
    const int changed = int(pieces.size());
    // Each piece comes off the stock line of its own price.
    kv::core::takeOffStockOfPieces(db, entry.styleNo, pieces);
    tx.commit();

    ReturnDone done;
    done.changed = changed;
    // One call goes out per piece, and a Return adds one more with the style's count. Three pieces
    // give four calls as a Return and three as a Reject.
    for (const kv::core::TakenPiece &p : pieces)
        done.mirror.push_back({QStringLiteral("CenteralReturn"),
                               {p.billNo, p.barcodeNum, status, p.sBillNo, entry.styleNo,
                                entry.returnDate}});
    if (entry.type == QLatin1String("Return"))
        done.mirror.push_back({QStringLiteral("HOReturn"), {entry.styleNo, changed}});
    return done;
}

} // namespace

} // namespace kv::returns
