#include "frmCustomer_Return_rules.h"

#include "vatprice.h"

#include "wholesale/accounts.h"
#include "wholesale/invoicebook.h"

#include "core/daybook.h"
#include "core/dayclose.h"
#include "core/goodsinstock.h"
#include "core/headofficelink.h"

#include "platform/clock.h"
#include "platform/db/retry.h"
#include "platform/db/storeonce.h"

#include <QStringList>

#include <set>

namespace kv::customers {

using kv::Money;
using kv::core::HeadOfficeCall;
using kv::db::Database;
using kv::db::RecordSet;
using kv::ui::Icon;
using kv::ui::Notice;

namespace {

void countReturn(Database &db, const QString &customerCode, const QString &style,
                 const Money &vatRate, ReturnScan &result);
void finishReturnsOnce(Database &db, const ReturnShop &shop, FinishedReturns &finished,
                       kv::db::Attempt &attempt);

// How often a scan starts again when another till's Finish takes the row it counts on away.
constexpr int kScanAttempts = 50;

const QString kBox = QStringLiteral("txtbarcode");

Notice invalidBarcode(const QString &text)
{
    return Notice {text, QStringLiteral("Invalid Barcode"), Icon::Critical, kBox};
}

// A customer's invoice line of a style, with its goods.
struct OpenLine
{
    QString pid;
    QString invoiceNo;
    Money unitPrice;
    qint64 invoiceQuantity = 0;
    QVariant invoiceDate;
    ReturnGoods goods;
};

// The customer's invoice lines of the style, lowest invoice number first, but those whose
// pending row of the customer is closed.
std::vector<OpenLine> openLines(Database &db, const QString &customerCode, const QString &style,
                                const Money &vatRate)
{
    std::vector<OpenLine> lines;
    // The customer's lines of the style locked first, as a Finish locks the lines it takes
    // back: a Finish running now is waited for, and the lines are read as it left them.
    db.query(db.dialect().selectForUpdate(
                 QStringLiteral("invoice_qnty FROM product_sales WHERE cus_code = ? AND StyleNo "
                                "= ? ORDER BY invoice_no")),
             {customerCode, style});
    for (kv::db::RecordSet row = db.query(
             QStringLiteral(
                 "SELECT Product.Pid, Product.Pname, Product.Pdiscription, Product.Modelno, "
                 "product_sales.invoice_no, product_sales.UnitPrice, product_sales.invoice_qnty, "
                 "product_sales.invoice_date FROM product_sales INNER JOIN Product ON "
                 "product_sales.pro_code = Product.Pid WHERE NOT EXISTS (SELECT 1 FROM "
                 "CusReturnScan "
                 "WHERE CusReturnScan.invoice_no = product_sales.invoice_no AND "
                 "CusReturnScan.cus_code = ? AND CusReturnScan.StyleNo = ? AND "
                 "CusReturnScan.Status "
                 "= '0') AND product_sales.cus_code = ? AND product_sales.StyleNo = ? ORDER BY "
                 "product_sales.invoice_no"),
             {customerCode, style, customerCode, style});
         !row.eof();
         row.moveNext()) {
        OpenLine line;
        line.pid = row.field(0).toString();
        line.invoiceNo = row.field(4).toString();
        line.unitPrice = Money::fromVariant(row.field(5));
        line.invoiceQuantity = row.field(6).toLongLong();
        line.invoiceDate = row.field(7);
        line.goods = ReturnGoods {row.field(1).toString(),
                                  row.field(2).toString(),
                                  row.field(3).toString(),
                                  line.invoiceNo,
                                  priceWithVat(line.unitPrice, vatRate).toPlainString()};
        lines.push_back(line);
    }
    return lines;
}

enum class Count { Counted, Full, Gone };

// One piece on the line's pending row: a new row, or one more on a row below the line's
// invoice quantity. Full: the row holds the line's quantity. Gone: the row went (another
// till's Finish) after it was found there.
Count countOn(Database &db, const QString &customerCode, const QString &style,
              const OpenLine &line)
{
    if (line.invoiceQuantity < 1)
        return Count::Full;
    if (db.exec(db.dialect().insertUnlessPresent(
                    QStringLiteral("CusReturnScan"),
                    {QStringLiteral("StyleNo"), QStringLiteral("Pid"), QStringLiteral("UnitPrice"),
                     QStringLiteral("Quantity"), QStringLiteral("invoice_no"),
                     QStringLiteral("cus_code"), QStringLiteral("invoice_date"),
                     QStringLiteral("Status")}),
                {style, line.pid, line.unitPrice.toVariant(), 1, line.invoiceNo, customerCode,
                 line.invoiceDate, QStringLiteral("1")})
        == 1)
        return Count::Counted;
    if (db.exec(QStringLiteral("UPDATE CusReturnScan SET Quantity = Quantity + 1 WHERE StyleNo = "
                               "? AND invoice_no = ? AND Quantity < ?"),
                {style, line.invoiceNo, line.invoiceQuantity})
        == 1)
        return Count::Counted;
    if (db.scalar(QStringLiteral("SELECT Quantity FROM CusReturnScan WHERE StyleNo = ? AND "
                                 "invoice_no = ?"),
                  {style, line.invoiceNo})
            .isNull())
        return Count::Gone;
    return Count::Full;
}

void closeRow(Database &db, const QString &style, const QString &invoiceNo)
{
    db.exec(QStringLiteral("UPDATE CusReturnScan SET Status = '0' WHERE StyleNo = ? AND "
                           "invoice_no = ?"),
            {style, invoiceNo});
}

// ---- Finish

struct PendingRow
{
    QString styleNo;
    QString pid;
    Money unitPrice;
    qint64 quantity = 0;
    QString invoiceNo;
    QString customerCode;
    QDate invoiceDate;
};

std::vector<PendingRow> pendingRows(Database &db)
{
    const kv::db::Dialect &d = db.dialect();
    // The invoice lines of the list locked first, in invoice and style order (a scan locks
    // the lines it counts on before it writes to the list), then the list's rows. A row
    // scanned onto another line meanwhile is left for the next Finish.
    std::set<std::pair<QString, QString>> lines;
    for (kv::db::RecordSet row
         = db.query(QStringLiteral("SELECT DISTINCT invoice_no, StyleNo FROM CusReturnScan"));
         !row.eof();
         row.moveNext()) {
        lines.emplace(row.field(0).toString(), row.field(1).toString());
    }
    for (const auto &[invoiceNo, styleNo] : lines)
        db.query(d.selectForUpdate(QStringLiteral("invoice_qnty FROM product_sales WHERE "
                                                  "invoice_no = ? AND StyleNo = ?")),
                 {invoiceNo, styleNo});
    std::vector<PendingRow> rows;
    for (kv::db::RecordSet row
         = db.query(d.selectForUpdate(QStringLiteral("StyleNo, Pid, UnitPrice, Quantity, "
                                                     "invoice_no, cus_code, invoice_date FROM "
                                                     "CusReturnScan ORDER BY %1")
                                          .arg(d.rowId())));
         !row.eof();
         row.moveNext()) {
        PendingRow pending {row.field(0).toString(),
                            row.field(1).toString(),
                            Money::fromVariant(row.field(2)),
                            row.field(3).toLongLong(),
                            row.field(4).toString(),
                            row.field(5).toString(),
                            row.field(6).toDate()};
        if (lines.count({pending.invoiceNo, pending.styleNo}))
            rows.push_back(pending);
    }
    return rows;
}

// An empty date argument of a head-office call.
QVariant noDate()
{
    return QVariant(QMetaType(QMetaType::QDate));
}

// The pieces of the row's style sold on its invoice's date, back in stock: at most the row's
// quantity, lowest Barcodenum first; each only while it is still sold.
std::vector<kv::core::TakenPiece>
piecesBack(Database &db, const PendingRow &row, std::vector<HeadOfficeCall> &mirror)
{
    std::vector<kv::core::TakenPiece> back;
    for (const kv::core::TakenPiece &piece :
         kv::wholesale::returnablePieces(db, row.styleNo, row.invoiceDate)) {
        if (qint64(back.size()) == row.quantity)
            break;
        if (db.exec(QStringLiteral("UPDATE Barcode SET Status = '1' WHERE Billno = ? AND "
                                   "Barcodenum = ? AND StyleNo = ? AND Status = '0'"),
                    {piece.billNo, piece.barcodeNum, row.styleNo})
            != 1)
            continue;
        back.push_back(piece);
        mirror.push_back({QStringLiteral("SaleGoods"),
                          {piece.billNo,
                           piece.barcodeNum,
                           piece.sBillNo,
                           QStringLiteral("0"),
                           QString(""),
                           kv::core::shortDateText(row.invoiceDate)}});
    }
    return back;
}

// The return recorded: a new row of the invoice and style, or its quantity raised.
void recordReturn(Database &db, const ReturnShop &shop, const PendingRow &row,
                  const QString &marketCode, std::vector<HeadOfficeCall> &mirror)
{
    if (db.exec(QStringLiteral("UPDATE CustomerReturn SET return_qnty = COALESCE(return_qnty, "
                               "0) + ? WHERE invoice_no = ? AND StyleNo = ?"),
                {row.quantity, row.invoiceNo, row.styleNo})
        > 0) {
        const QVariant total = db.scalar(QStringLiteral("SELECT return_qnty FROM CustomerReturn "
                                                        "WHERE invoice_no = ? AND StyleNo = ?"),
                                         {row.invoiceNo, row.styleNo});
        mirror.push_back({QStringLiteral("CustReturn"),
                          {row.invoiceNo, QString(""), QString(""), QString(""), row.styleNo,
                           total.toLongLong(), 0, noDate(), QString(""),
                           QStringLiteral("update")}});
        return;
    }
    db.exec(QStringLiteral("INSERT INTO CustomerReturn (invoice_no, market_code, cus_code, "
                           "pro_code, StyleNo, return_qnty, UnitPrice, return_date, return_by) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {row.invoiceNo, marketCode, row.customerCode, row.pid, row.styleNo, row.quantity,
             row.unitPrice.toVariant(), shop.today, shop.user});
    mirror.push_back({QStringLiteral("CustReturn"),
                      {row.invoiceNo, marketCode, row.customerCode, row.pid, row.styleNo,
                       row.quantity, row.unitPrice.toDouble(), shop.today, shop.user,
                       QStringLiteral("insert")}});
}

// The row taken back on its own customer; false, with nothing written, when its invoice
// line, stock line or account row is missing.
bool takeBack(Database &db, const ReturnShop &shop, const PendingRow &row,
              std::vector<HeadOfficeCall> &mirror)
{
    const kv::db::Dialect &d = db.dialect();
    const RecordSet line = db.query(
        d.selectForUpdate(QStringLiteral("invoice_qnty, discount FROM product_sales WHERE "
                                         "invoice_no = ? AND StyleNo = ?")),
        {row.invoiceNo, row.styleNo});
    const bool stock = !db.scalar(d.selectFirst(1, QStringLiteral("1 FROM ShopStock WHERE "
                                                                  "StyleNo = ?")),
                                  {row.styleNo})
                            .isNull();
    const RecordSet account = db.query(
        d.selectForUpdate(QStringLiteral("TotalAmount, TotalDiscount, DueAmount, InvoiceDate, "
                                         "market_code FROM CustomerAccount WHERE cus_code = ? "
                                         "AND SBillno = ?")),
        {row.customerCode, row.invoiceNo});
    if (line.eof() || !stock || account.eof())
        return false;
    // The customer's own area; the invoice's when the customer is no longer registered.
    QVariant marketCode = db.scalar(
        d.selectFirst(1, QStringLiteral("market_code FROM customer_info WHERE cus_code = ?")),
        {row.customerCode});
    if (marketCode.isNull())
        marketCode = account.field(4);
    const QString market = marketCode.toString();
    const qint64 q = row.quantity;

    // The pieces first, then the stock lines of their prices (the lock order of every writer
    // of pieces and stock lines); what no piece was found for goes back onto the style's
    // oldest line.
    const std::vector<kv::core::TakenPiece> pieces = piecesBack(db, row, mirror);
    kv::core::putPiecesBackOnStock(db, row.styleNo, pieces);
    if (const qint64 unfound = q - qint64(pieces.size()); unfound > 0)
        kv::core::addToOldestLine(db, row.styleNo, unfound);

    // The pieces give back what they cost the customer, VAT included: the invoice's VAT
    // falls by theirs, what was paid on it does not, so its paid-less-VAT rises by it.
    const Money discount = Money::fromVariant(line.field(1));
    const kv::wholesale::InvoiceFigures before
        = kv::wholesale::invoiceFigures(db, row.invoiceNo, shop.vatRate);
    const kv::wholesale::LineCharge back
        = kv::wholesale::lineCharge(row.unitPrice, discount, q, shop.vatRate);
    const Money total = Money::fromVariant(account.field(0)) - row.unitPrice * q;
    const Money totalDiscount = Money::fromVariant(account.field(1)) - discount * q;
    const Money due = before.owed() - back.total();
    db.exec(QStringLiteral("UPDATE CustomerAccount SET TotalAmount = ?, TotalDiscount = ?, "
                           "PaidAmount = ?, DueAmount = ? WHERE cus_code = ? AND SBillno = ?"),
            {total.toVariant(), totalDiscount.toVariant(),
             (before.paidLessVat + back.vat).toVariant(), due.toVariant(), row.customerCode,
             row.invoiceNo});
    mirror.push_back({QStringLiteral("CustomAccount"),
                      {row.invoiceNo, QString(""), row.customerCode, total.toDouble(),
                       totalDiscount.toDouble(), 0, due.toDouble(), account.field(3).toDate(),
                       QString(""), QString(""), QString(""), QStringLiteral("update")}});

    if (total.isZero()) {
        db.exec(QStringLiteral("DELETE FROM SaleCondition WHERE invoice_no = ?"), {row.invoiceNo});
        mirror.push_back({QStringLiteral("ConditionSale"),
                          {shop.shopNo, QString(""), row.customerCode, row.invoiceNo, QString(""),
                           QString(""), QString(""), QString(""), noDate(), noDate(),
                           QStringLiteral("delete")}});
    }

    const qint64 invoiceQuantity = line.field(0).toLongLong();
    const bool whole = q >= invoiceQuantity;
    if (whole)
        db.exec(QStringLiteral("DELETE FROM product_sales WHERE invoice_no = ? AND StyleNo = ?"),
                {row.invoiceNo, row.styleNo});
    else
        db.exec(QStringLiteral("UPDATE product_sales SET invoice_qnty = ? WHERE invoice_no = ? "
                               "AND StyleNo = ?"),
                {invoiceQuantity - q, row.invoiceNo, row.styleNo});
    mirror.push_back({QStringLiteral("ProductSale"),
                      {row.invoiceNo, QString(""), QString(""), QString(""), row.styleNo, 0,
                       whole ? 0 : invoiceQuantity - q, 0, QString(""), noDate(), noDate(),
                       noDate(), QString(""),
                       whole ? QStringLiteral("delete") : QStringLiteral("update")}});
    // Returned on a later day than the invoice's, the goods count off that day's sales.
    kv::core::keepInvoiceChange(db,
                                {shop.bookDay, row.invoiceNo, account.field(3).toDate(),
                                 total - Money::fromVariant(account.field(0)),
                                 totalDiscount - Money::fromVariant(account.field(1)),
                                 -(whole ? invoiceQuantity : q)},
                                kv::clock::now());
    // No money moves: what the invoice's money no longer collects as VAT is the drawer's cash
    // again.
    kv::wholesale::moveCollectedVat(db, row.customerCode, row.invoiceNo, before, shop.vatRate,
                                    shop.bookDay, kv::wholesale::newReceiptKey());

    recordReturn(db, shop, row, market, mirror);
    return true;
}

} // namespace

QString customerReturnCaption()
{
    return QStringLiteral("Customer Return Goods Information");
}

QString completeReturnStyle(const QString &typed)
{
    const QString style = typed.size() == 11 ? typed.left(1) + QLatin1Char('I') + typed.mid(1)
                                             : typed;
    return style.toUpper();
}

ReturnScan scanReturn(Database &db,
                      const QString &customerCode,
                      const QString &typed,
                      const Money &vatRate)
{
    ReturnScan result;
    if (typed.isEmpty()) {
        result.refusal = Notice {QStringLiteral("Please inset a barcode number.   "),
                                 QStringLiteral("Insert Barcode"), Icon::Information, kBox};
        result.clearBox = false;
        return result;
    }
    if (typed.size() < 11) {
        result.refusal = invalidBarcode(QStringLiteral("Invalid barcode number.   "));
        return result;
    }
    const QString style = completeReturnStyle(typed);
    kv::db::retryTransient(db, [&] {
        result = ReturnScan {};
        countReturn(db, customerCode, style, vatRate, result);
    });
    return result;
}

namespace {

void countReturn(Database &db, const QString &customerCode, const QString &style,
                 const Money &vatRate, ReturnScan &result)
{
    kv::db::Transaction tx(db);
    for (int attempt = 1;; ++attempt) {
        const std::vector<OpenLine> lines = openLines(db, customerCode, style, vatRate);
        if (lines.empty()) {
            result.refusal = invalidBarcode(QStringLiteral("Barcode number not found."));
            return;
        }
        result.goods = lines.front().goods;
        Count count = Count::Full;
        for (const OpenLine &line : lines) {
            count = countOn(db, customerCode, style, line);
            if (count != Count::Full)
                break;
            closeRow(db, style, line.invoiceNo);
        }
        if (count == Count::Gone && attempt < kScanAttempts)
            continue;
        if (count == Count::Gone)
            throw kv::db::DbError(QStringLiteral("The pending list kept changing; the piece was "
                                                 "not counted. Please scan it again."));
        if (count == Count::Full)
            result.refusal = Notice {QStringLiteral("This barcode holder's goods invoice "
                                                    "quantity is not sufficient."),
                                     customerReturnCaption(), Icon::Exclamation, kBox};
        break;
    }
    tx.commit();
}

} // namespace

std::optional<qint64> pendingReturns(Database &db, const QString &customerCode)
{
    const QVariant sum = db.scalar(
        QStringLiteral("SELECT SUM(Quantity) FROM CusReturnScan WHERE cus_code = ?"),
        {customerCode});
    if (sum.isNull())
        return std::nullopt;
    return sum.toLongLong();
}

void resetReturns(Database &db)
{
    kv::db::Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM CusReturnScan"));
    tx.commit();
}

FinishedReturns finishReturns(Database &db, const ReturnShop &shop)
{
    FinishedReturns finished;
    kv::db::retryTransient(db, [&](kv::db::Attempt &attempt) {
        finished = FinishedReturns {};
        finishReturnsOnce(db, shop, finished, attempt);
    });
    return finished;
}

namespace {

void finishReturnsOnce(Database &db, const ReturnShop &asked, FinishedReturns &finished,
                       kv::db::Attempt &attempt)
{
    kv::db::Transaction tx(db);
    // The returns and the VAT they move are the business day's.
    ReturnShop shop = asked;
    shop.bookDay = shop.today = asked.bookDay.isValid() ? asked.bookDay : asked.today;
    // It writes the invoices' records (their totals, pieces and changes) and the payments'
    // (the VAT their settling moves): on a closed day its share is read of those alone.
    kv::core::DayBooking booking(
        db, shop.bookDay, attempt, kv::core::DayRecords::Invoices | kv::core::DayRecords::Payments);
    std::set<QString> customers;
    for (const PendingRow &row : pendingRows(db)) {
        if (row.quantity > 0 && !takeBack(db, shop, row, finished.mirror)) {
            finished.held.push_back({row.styleNo, row.invoiceNo});
            continue;
        }
        customers.insert(row.customerCode);
        db.exec(QStringLiteral("DELETE FROM CusReturnScan WHERE StyleNo = ? AND invoice_no = ?"),
                {row.styleNo, row.invoiceNo});
    }
    // What the returns gave back pays what the customers' other invoices owe.
    for (const QString &customer : customers)
        kv::wholesale::applyCustomerCredit(db, customer, shop.vatRate, shop.bookDay,
                                           kv::clock::now(), finished.mirror);
    booking.commitWith(tx, finished);
}

} // namespace

std::optional<Notice> heldNotice(const std::vector<HeldReturn> &held)
{
    if (held.empty())
        return std::nullopt;
    QStringList lines;
    for (const HeldReturn &h : held)
        lines << QStringLiteral("%1   invoice %2").arg(h.styleNo, h.invoiceNo);
    return Notice {QStringLiteral("These returns were not taken back: the invoice line, the "
                                  "stock line or the customer's account of the invoice is "
                                  "missing. They stay in the list.\n\n")
                       + lines.join(QLatin1Char('\n')),
                   customerReturnCaption(), Icon::Exclamation, QString()};
}

} // namespace kv::customers
