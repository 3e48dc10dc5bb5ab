#include "invoicebook.h"

#include "accounts.h"

#include "core/businessday.h"
#include "core/cardaccount.h"
#include "core/daybook.h"
#include "core/dayclose.h"
#include "core/goodsinstock.h"
#include "core/headofficelink.h"
#include "core/session.h"
#include "core/shopprofile.h"

#include "designs/design.h"

#include "platform/clock.h"
#include "platform/db/retry.h"
#include "platform/db/storeonce.h"
#include "platform/db/worklocks.h"

namespace kv::wholesale {

using kv::Money;
using kv::core::HeadOfficeCall;
using kv::db::Database;
using kv::db::RecordSet;
using kv::ui::Icon;
using kv::ui::Notice;
using kv::core::PaymentKind;

namespace {

// The kind of the entry's payment type (core/paymentkind.h).
PaymentKind kindOf(const InvoiceEntry &entry)
{
    return kv::core::paymentKindOf(QStringView(entry.paymentType));
}

} // namespace

QString invoiceCaption()
{
    return QStringLiteral("Invoice Creation");
}

InvoiceShop InvoiceShop::fromSession()
{
    InvoiceShop shop;
    shop.shopNo = kv::core::shopProfileText(QStringLiteral("Slicensesno"));
    shop.shopName = kv::core::shopProfileText(QStringLiteral("Sname"));
    shop.vatPercent = Money::fromVariant(kv::core::shopProfile(QStringLiteral("VatRate")));
    shop.vatRate = gVatRate;
    shop.user = gCurrentUser;
    return shop;
}

std::optional<Notice> checkInvoice(const InvoiceEntry &entry, bool editInvoice)
{
    const QString caption = invoiceCaption();
    const QString paidTitle = QStringLiteral("Paid Amount");
    if (entry.customerCode.trimmed().isEmpty())
        return Notice {QStringLiteral("Please Select Customer Code"),
                       caption,
                       Icon::Information,
                       QStringLiteral("txtcus_code")};
    if (entry.lines.empty())
        return Notice {QStringLiteral("LIST is EMPTY.\nPlease Select Requite Information"),
                       caption,
                       Icon::Critical,
                       QStringLiteral("txtpro_code")};
    if (!editInvoice && entry.paymentType.trimmed().isEmpty())
        return Notice {QStringLiteral("Please select a payment type."),
                       QStringLiteral("Payment Type"),
                       Icon::Information,
                       QStringLiteral("pamenttype")};
    if (!editInvoice && entry.paymentName.isEmpty())
        return Notice {QStringLiteral("Please select a payment type name."),
                       QStringLiteral("Type Name"),
                       Icon::Information,
                       QStringLiteral("cmbptname")};
    // The boxes compare as whole numbers.
    const qint64 paid = entry.paid.toWholeBanker();
    if (kindOf(entry) == PaymentKind::Card && paid == 0)
        return Notice {QStringLiteral("Card sale paid amount may not be 0."),
                       paidTitle,
                       Icon::Information,
                       QStringLiteral("txtpaidamount")};
    if (entry.less.toWholeBanker() >= 1 && paid == 0)
        return Notice {QStringLiteral("Less is not allowed without paid amount."),
                       paidTitle,
                       Icon::Information,
                       QStringLiteral("pamenttype")};
    if (paid > 0 && paid <= entry.totalVat.toWholeBanker())
        return Notice {QStringLiteral("Condition sale paid amount should be more than : ")
                           + (entry.totalVatText.isEmpty() ? entry.totalVat.toPlainString()
                                                           : entry.totalVatText),
                       paidTitle,
                       Icon::Information,
                       QStringLiteral("pamenttype")};
    return std::nullopt;
}

namespace {

constexpr int kNumberAttempts = 20;

Notice stockShort()
{
    return Notice {QStringLiteral("This barcode holder's goods stock is not sufficient."),
                   QString(),
                   Icon::Critical,
                   QStringLiteral("txtpro_code")};
}

Notice styleNotFound()
{
    return Notice {QStringLiteral("Goods style not found."),
                   QStringLiteral("Return Goods"),
                   Icon::Critical,
                   QString()};
}

// A style added to a recalled invoice that the invoice holds already.
Notice styleOnInvoice()
{
    return Notice {QStringLiteral("Product Already Exist in the LIST."),
                   QStringLiteral("Invoice Creation"),
                   Icon::Information,
                   QStringLiteral("txtpro_code")};
}

// A refusal found after rows were written: the transaction is rolled back.
struct Refused
{
    Notice notice;
};

// An empty date argument of a head-office call.
QVariant noDate()
{
    return QVariant(QMetaType(QMetaType::QDate));
}

// The head-office call that changes or deletes the recorded return of an invoice's style.
HeadOfficeCall returnChanged(const QString &invoiceNo,
                             const QString &styleNo,
                             const QVariant &quantity,
                             const QString &action)
{
    return {QStringLiteral("CustReturn"),
            {invoiceNo,
             QString(""),
             QString(""),
             QString(""),
             styleNo,
             quantity,
             0,
             noDate(),
             QString(""),
             action}};
}

// The word the pieces' head-office calls carry: "Cash" for a sale for cash or on condition,
// "Card" otherwise (a recalled invoice, whose payment type is not chosen again, included).
QString paymentWord(const QString &paymentType)
{
    return kv::core::intoTheDrawer(kv::core::paymentKindOf(QStringView(paymentType))) ? kCash
                                                                                       : kCard;
}

// The day whose book takes the money and the VAT of a payment, a return or lines added
// later: the business day.
QDate bookDay()
{
    return kv::core::businessDay(kv::clock::now());
}

// What the lines cost the customer together.
LineCharge chargeOf(const std::vector<const InvoiceLine *> &lines, const Money &vatRate)
{
    LineCharge sum;
    for (const InvoiceLine *line : lines) {
        const LineCharge charge
            = lineCharge(line->unitPrice, line->unitDiscount, line->invoiceQuantity, vatRate);
        sum.goods += charge.goods;
        sum.vat += charge.vat;
    }
    return sum;
}

std::vector<const InvoiceLine *> unsavedLines(const InvoiceEntry &entry)
{
    std::vector<const InvoiceLine *> lines;
    for (const InvoiceLine &line : entry.lines)
        if (line.unsaved)
            lines.push_back(&line);
    return lines;
}

// Every line's style has an open stock row, and its open rows and its pieces in stock cover
// the line's quantity.
bool stockCovers(Database &db, const std::vector<const InvoiceLine *> &lines)
{
    for (const InvoiceLine *line : lines) {
        const RecordSet stock = db.query(
            QStringLiteral("SELECT COUNT(*), SUM(QuantityonHand) FROM ShopStock WHERE StyleNo = ? "
                           "AND StockStatus = '1'"),
            {line->styleNo});
        if (stock.field(0).toLongLong() == 0 || stock.field(1).toLongLong() < line->invoiceQuantity)
            return false;
        const qint64 pieces
            = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Barcode WHERE StyleNo = ? AND "
                                       "Status = '1'"),
                        {line->styleNo})
                  .toLongLong();
        if (pieces < line->invoiceQuantity)
            return false;
    }
    return true;
}

bool accountStored(Database &db, const QString &invoiceNo)
{
    return !db.scalar(db.dialect().selectFirst(
                          1, QStringLiteral("1 FROM CustomerAccount WHERE SBillno = ?")),
                      {invoiceNo})
                .isNull();
}

// An invoice's account row with its new totals.
struct AccountTotals
{
    QString invoiceNo;
    QString customerCode; // the head-office call's; the row is found by invoiceNo alone
    QDate invoiceDate;
    Money total;
    Money discount;
    Money paidLessVat;
    Money due;
};

// The account row of a saved invoice changed to the totals, and the change mirrored.
void updateAccount(Database &db, const AccountTotals &account, std::vector<HeadOfficeCall> &mirror)
{
    mirror.push_back({QStringLiteral("CustomAccount"),
                      {account.invoiceNo,
                       QString(""),
                       account.customerCode,
                       account.total.toDouble(),
                       account.discount.toDouble(),
                       0,
                       account.due.toDouble(),
                       account.invoiceDate,
                       QString(""),
                       QString(""),
                       QString(""),
                       QStringLiteral("update")}});
    db.exec(QStringLiteral("UPDATE CustomerAccount SET TotalAmount = ?, TotalDiscount = ?, "
                           "PaidAmount = ?, DueAmount = ? WHERE SBillno = ?"),
            {account.total.toVariant(),
             account.discount.toVariant(),
             account.paidLessVat.toVariant(),
             account.due.toVariant(),
             account.invoiceNo});
}

// Where the lines of one save go.
struct Sale
{
    QString invoiceNo;
    QString areaCode;
    QString customerCode;
    QDate invoiceDate;
    QDate deliveryDate;
    QString paymentWord;
    bool pieceDiscounts = true; // the pieces' calls carry the line's discount, else "0"
    QString user;
    std::vector<HeadOfficeCall> mirror;
};

// One line of goods leaves the shop under the invoice: its pieces already taken, its head-office
// calls and its row.
void recordLine(Database &db,
                const InvoiceLine &line,
                const std::vector<kv::core::TakenPiece> &pieces,
                Sale &sale)
{
    const QDate today = kv::clock::today();
    sale.mirror.push_back({QStringLiteral("ProductSale"),
                           {sale.invoiceNo,
                            sale.areaCode,
                            sale.customerCode,
                            line.productCode,
                            line.styleNo,
                            line.orderQuantity,
                            line.invoiceQuantity,
                            line.unitPrice.toDouble(),
                            line.unitDiscount.toPlainString(),
                            sale.invoiceDate,
                            sale.deliveryDate,
                            today,
                            sale.user,
                            QStringLiteral("insert")}});
    const QString discount
        = sale.pieceDiscounts ? line.unitDiscount.toPlainString() : QStringLiteral("0");
    for (const kv::core::TakenPiece &piece : pieces)
        sale.mirror.push_back({QStringLiteral("SaleGoods"),
                               {piece.billNo,
                                piece.barcodeNum,
                                piece.sBillNo,
                                discount,
                                sale.paymentWord,
                                kv::core::shortDateText(sale.invoiceDate)}});
    db.exec(QStringLiteral("INSERT INTO product_sales (invoice_no, invoice_date, deli_date, "
                           "market_code, pro_code, StyleNo, order_qnty, invoice_qnty, UnitPrice, "
                           "cus_code, discount, cur_date, prepared_by, delevered) VALUES (?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {sale.invoiceNo,
             sale.invoiceDate,
             sale.deliveryDate,
             sale.areaCode,
             line.productCode,
             line.styleNo,
             line.orderQuantity,
             line.invoiceQuantity,
             line.unitPrice.toVariant(),
             sale.customerCode,
             line.unitDiscount.toVariant(),
             today,
             sale.user,
             QStringLiteral("0")});
}

using TakenGoods = std::map<const InvoiceLine *, std::vector<kv::core::TakenPiece>>;

// The lines' goods leave the stock: first every line's pieces (styles in order, each style's
// pieces lowest Barcodenum first, changed only while still in stock), then the stock lines of
// the prices of the pieces taken, oldest first; the lock order of every writer of pieces and
// stock lines.
TakenGoods takeGoods(Database &db, const std::vector<const InvoiceLine *> &lines, const Sale &sale)
{
    std::vector<const InvoiceLine *> byStyle = lines;
    std::stable_sort(byStyle.begin(), byStyle.end(),
                     [](const InvoiceLine *a, const InvoiceLine *b) {
                         return a->styleNo < b->styleNo;
                     });
    TakenGoods taken;
    for (const InvoiceLine *line : byStyle) {
        std::vector<kv::core::TakenPiece> pieces = kv::core::takePieces(
            db, line->styleNo, line->invoiceQuantity, QStringLiteral("0"), sale.invoiceDate);
        if (qint64(pieces.size()) != line->invoiceQuantity)
            throw Refused {stockShort()};
        taken[line] = std::move(pieces);
    }
    for (const InvoiceLine *line : byStyle)
        if (kv::core::takeOffStockOfPieces(db, line->styleNo, taken[line]) != 0)
            throw Refused {stockShort()};
    return taken;
}

// The lines sold: their goods, then their rows and calls from the last line to the first, as
// the grid is emptied.
void sellLines(Database &db, const std::vector<const InvoiceLine *> &lines, Sale &sale)
{
    TakenGoods taken = takeGoods(db, lines, sale);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        recordLine(db, **it, taken[*it], sale);
}

} // namespace

std::vector<kv::core::TakenPiece>
returnablePieces(Database &db, const QString &styleNo, const QDate &saleDate)
{
    std::vector<kv::core::TakenPiece> pieces;
    for (kv::db::RecordSet row
         = db.query(db.dialect().selectForUpdate(QStringLiteral(
                        "Billno, Barcodenum, SBillNo, Unitprice FROM Barcode WHERE StyleNo = ? AND "
                        "Status = '0' AND SaleDate = ? ORDER BY CASE WHEN EXISTS (SELECT 1 "
                        "FROM SaleDetail WHERE SaleDetail.Billno = Barcode.Billno AND "
                        "SaleDetail.Barcodenum = Barcode.Barcodenum AND SaleDetail.SaleDate "
                        "= ?) THEN 1 ELSE 0 END, Barcodenum, Billno")),
                    {styleNo, saleDate, saleDate});
         !row.eof();
         row.moveNext()) {
        pieces.push_back({row.field(0).toString(),
                          row.field(1).toString(),
                          row.field(2).toString(),
                          row.field(3).toString()});
    }
    return pieces;
}

InvoiceBook::InvoiceBook(Database &db, InvoiceShop shop)
    : m_db(db)
    , m_shop(std::move(shop))
{
}

std::variant<Notice, SavedInvoice> InvoiceBook::save(const InvoiceEntry &entry,
                                                     kv::core::HeadOfficeLink &link,
                                                     kv::db::StoreOnce *once)
{
    if (auto refusal = checkInvoice(entry, false))
        return *refusal;
    std::vector<const InvoiceLine *> lines;
    for (const InvoiceLine &line : entry.lines)
        lines.push_back(&line);
    SavedInvoice saved;
    kv::db::StoreOnce own;
    try {
        saved = (once ? *once : own).run(m_db, [&] {
            kv::db::retryTransient(m_db, [&](kv::db::Attempt &learnt) {
                for (int attempt = 1;; ++attempt) {
                    saved = SavedInvoice {};
                    try {
                        kv::db::Transaction tx(m_db);
                        // New invoices are numbered one at a time, before any row is locked: the
                        // number read next stays free until this commits. Taking it after the
                        // goods let a till that waited for another's pieces lose the number to
                        // it over and over.
                        kv::db::lockNameForWork(m_db, QStringLiteral("invoice number"));
                        if (!stockCovers(m_db, lines))
                            throw Refused {stockShort()};
                        // Numbered in the month of the invoice's date, which it carries.
                        saved.invoiceNo = nextInvoiceNumber(m_db, invoicePrefix(m_shop.shopNo),
                                                            entry.invoiceDate);
                        storeNew(entry, lines, saved, tx, learnt);
                        return;
                    } catch (const kv::db::DbError &e) {
                        // Another till stored an invoice under the same number first (a refused
                        // row): the next one. A lost connection or an open outcome is no such
                        // clash.
                        if (e.failure() != kv::db::Failure::Other || attempt >= kNumberAttempts
                            || saved.invoiceNo.isEmpty() || !accountStored(m_db, saved.invoiceNo))
                            throw;
                    }
                }
            });
            return saved;
        });
    } catch (const Refused &refused) {
        return refused.notice;
    }
    link.mirrorSave(saved.mirror);
    if (entry.printInvoice) {
        gReportMode = QStringLiteral("Single");
        gNextBillNo = saved.invoiceNo;
        kv::designs::printDesignNow(QStringLiteral("rptall_invoice"));
    }
    return saved;
}

void InvoiceBook::storeNew(const InvoiceEntry &asked,
                           const std::vector<const InvoiceLine *> &lines,
                           SavedInvoice &saved,
                           kv::db::Transaction &tx,
                           kv::db::Attempt &attempt)
{
    // The invoice is the day's its screen shows, its money and VAT the business day's.
    const InvoiceEntry &entry = asked;
    const QDate day = bookDay();
    kv::core::DayBooking booking(m_db, {entry.invoiceDate, day}, attempt);
    const bool condition = kindOf(entry) == PaymentKind::Condition;
    Sale sale {saved.invoiceNo,
               entry.areaCode,
               entry.customerCode,
               entry.invoiceDate,
               entry.deliveryDate,
               paymentWord(entry.paymentType),
               true,
               m_shop.user,
               {}};
    sellLines(m_db, lines, sale);

    // The account: what was paid less the invoice's VAT (the VAT goes to the day book), and
    // what the invoice still owes, VAT included, after the payment and its Less.
    const LineCharge charge = chargeOf(lines, m_shop.vatRate);
    const bool paying = entry.paid > Money();
    const Money paid = entry.paid - charge.vat;
    const Money due = charge.total() - entry.paid - (paying ? entry.less : Money());
    const QString paymentType = condition ? kCash : entry.paymentType;
    const QString cardName = condition ? kv::core::kPreCondition : entry.paymentName;
    if (condition) {
        if (m_db.scalar(m_db.dialect().selectFirst(
                            1, QStringLiteral("1 FROM SaleCondition WHERE invoice_no = ?")),
                        {saved.invoiceNo})
                .isNull()) {
            sale.mirror.push_back({QStringLiteral("ConditionSale"),
                                   {m_shop.shopNo,
                                    QString(""),
                                    entry.customerCode,
                                    saved.invoiceNo,
                                    QString(""),
                                    QString(""),
                                    QString(""),
                                    QString(""),
                                    noDate(),
                                    noDate(),
                                    QStringLiteral("insert")}});
            m_db.exec(QStringLiteral("INSERT INTO SaleCondition (cus_code, invoice_no, Status) "
                                     "VALUES (?, ?, '2')"),
                      {entry.customerCode, saved.invoiceNo});
        } else {
            saved.notices.push_back(
                {QStringLiteral("Duplicate condition"), QString(), Icon::Critical, QString()});
        }
    }
    sale.mirror.push_back({QStringLiteral("CustomAccount"),
                           {saved.invoiceNo,
                            entry.areaCode,
                            entry.customerCode,
                            entry.tpValue.toDouble(),
                            entry.totalDiscount.toDouble(),
                            paid.toDouble(),
                            due.toDouble(),
                            entry.invoiceDate,
                            entry.reference,
                            paymentType,
                            cardName,
                            QStringLiteral("insert")}});
    m_db.exec(QStringLiteral("INSERT INTO CustomerAccount (SBillno, market_code, cus_code, "
                             "TotalAmount, TotalDiscount, PaidAmount, DueAmount, InvoiceDate, "
                             "Reference, PaymentType, CardName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
                             "?, ?, ?)"),
              {saved.invoiceNo,
               entry.areaCode,
               entry.customerCode,
               entry.tpValue.toVariant(),
               entry.totalDiscount.toVariant(),
               paid.toVariant(),
               due.toVariant(),
               entry.invoiceDate,
               entry.reference,
               paymentType,
               cardName});

    if (paying) {
        const QString bank = m_shop.shopName + QStringLiteral(" Bangladesh");
        const QTime now = kv::clock::time();
        sale.mirror.push_back({QStringLiteral("MoneyRecive"),
                               {entry.customerCode,
                                paid.toPlainString(),
                                entry.less.toPlainString(),
                                paymentType,
                                bank,
                                saved.invoiceNo,
                                day,
                                now,
                                m_shop.user}});
        // Dated the day the money comes in, also when the invoice is dated earlier: its cash
        // counts on that day.
        m_db.exec(QStringLiteral("INSERT INTO money_received (cus_code, amount, lessamount, "
                                 "payment_type, bank_name, Reference, m_date, m_time, "
                                 "received_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {entry.customerCode,
                   paid.toVariant(),
                   entry.less.toVariant(),
                   paymentType,
                   bank,
                   saved.invoiceNo,
                   day,
                   now,
                   m_shop.user});
        keepReceiptKey(m_db,
                       {newReceiptKey(), entry.customerCode, saved.invoiceNo, day, now,
                        paid, entry.less, paymentType});
        // The VAT the payment collects comes into the day book on the business day the money
        // comes in (also when the invoice is dated earlier); a card sale's is not kept there.
        // The receipt holds the payment less it.
        const Money collected
            = invoiceFigures(m_db, saved.invoiceNo, m_shop.vatRate).vatCollected();
        if (!collected.isZero())
            booking.addVat(collected, day);
    }

    if (kindOf(entry) == PaymentKind::Card) {
        const RecordSet bank = m_db.query(
            m_db.dialect().selectFirst(1,
                                       QStringLiteral("BankID, Percentage FROM Bank WHERE "
                                                      "BankType = 'Card Holder' AND "
                                                      "ServiceType = ?")),
            {entry.paymentName});
        if (bank.eof()) {
            saved.notices.push_back({QStringLiteral("Your ") + entry.paymentName
                                         + QStringLiteral("card holder bank is not define."),
                                     QStringLiteral("Bank Not Found"),
                                     Icon::Exclamation,
                                     QString()});
        } else {
            const Money commission = entry.paid.percentOf(Money::fromVariant(bank.field(1)));
            kv::core::appendCardRunningRow(m_db,
                                           bank.field(0).toString(),
                                           entry.paid,
                                           entry.paid - commission,
                                           entry.invoiceDate);
        }
    }
    // What the customer holds on account pays the new invoice as far as it reaches.
    applyCustomerCredit(m_db, entry.customerCode, m_shop.vatRate, day, kv::clock::now(),
                        sale.mirror);
    saved.mirror = std::move(sale.mirror);
    booking.commitWith(tx, saved);
}

std::optional<RecalledInvoice> InvoiceBook::recall(const QString &invoiceNo)
{
    const QString number = invoiceNo.trimmed();
    RecalledInvoice recalled;
    recalled.invoiceNo = number;
    for (kv::db::RecordSet row = m_db.query(
             QStringLiteral(
                 "SELECT product_sales.invoice_date, product_sales.deli_date, "
                 "product_sales.pro_code, product_sales.order_qnty, "
                 "product_sales.invoice_qnty, product_sales.UnitPrice, "
                 "product_sales.cus_code, product_sales.discount, customer_info.cus_name, "
                 "customer_info.cus_address, product_sales.StyleNo, market.market_code, "
                 "market.market_name, Product.Pname, Product.Modelno, Product.Psize "
                 "FROM ((product_sales INNER JOIN customer_info ON product_sales.cus_code "
                 "= customer_info.cus_code) INNER JOIN market ON product_sales.market_code "
                 "= market.market_code) LEFT JOIN Product ON Product.Pid = "
                 "product_sales.pro_code WHERE product_sales.invoice_no = ? "
                 "ORDER BY product_sales.pro_code"),
             {number});
         !row.eof();
         row.moveNext()) {
        if (recalled.lines.empty()) {
            recalled.invoiceDate = row.field(0).toDate();
            recalled.deliveryDate = row.field(1).toDate();
            recalled.customerCode = row.field(6).toString();
            recalled.customerName = row.field(8).toString();
            recalled.customerAddress = row.field(9).toString();
            recalled.areaCode = row.field(11).toString();
            recalled.areaName = row.field(12).toString();
        }
        RecalledLine line;
        line.line = InvoiceLine {row.field(2).toString(),
                                 row.field(10).toString(),
                                 row.field(3).toLongLong(),
                                 row.field(4).toLongLong(),
                                 Money::fromVariant(row.field(5)),
                                 Money::fromVariant(row.field(7)),
                                 false};
        line.productName = row.field(13).toString();
        line.modelNo = row.field(14).toString();
        line.size = row.field(15).toString();
        recalled.lines.push_back(line);
    }
    if (recalled.lines.empty())
        return std::nullopt;
    const RecordSet account = m_db.query(
        QStringLiteral("SELECT Reference, PaymentType, CardName, InvoiceDate FROM CustomerAccount "
                       "WHERE SBillno = ?"),
        {number});
    if (!account.eof()) {
        recalled.reference = account.field(0).toString();
        recalled.paymentType = account.field(1).toString();
        recalled.cardName = account.field(2).toString();
        if (account.field(3).toDate().isValid())
            recalled.invoiceDate = account.field(3).toDate();
    }
    recalled.outstanding = customerOutstanding(m_db, recalled.customerCode, m_shop.vatRate);
    return recalled;
}

std::variant<Notice, ReturnedLine> InvoiceBook::returnLine(const QString &invoiceNo,
                                                           const QString &areaCode,
                                                           const QString &customerCode,
                                                           const InvoiceLine &line,
                                                           kv::core::HeadOfficeLink &link)
{
    const qint64 quantity = line.invoiceQuantity;
    ReturnedLine returned;
    std::vector<HeadOfficeCall> &mirror = returned.mirror;
    try {
        kv::db::retryTransient(m_db, [&](kv::db::Attempt &attempt) {
            mirror.clear();
            returnLineOnce(invoiceNo, areaCode, customerCode, line, mirror, attempt);
        });
    } catch (const Refused &refused) {
        return refused.notice;
    }
    link.mirrorSave(mirror);
    returned.outstanding = customerOutstanding(m_db, customerCode, m_shop.vatRate);
    return returned;
}

void InvoiceBook::returnLineOnce(const QString &invoiceNo,
                                 const QString &areaCode,
                                 const QString &customerCode,
                                 const InvoiceLine &line,
                                 std::vector<HeadOfficeCall> &mirror,
                                 kv::db::Attempt &attempt)
{
    const qint64 quantity = line.invoiceQuantity;
    kv::db::Transaction tx(m_db);
    const QDate day = bookDay();
    kv::core::DayBooking booking(m_db, day, attempt);

    // The line as it stands now, locked: another screen may have returned it, or a customer
    // return taken pieces off it, since this screen recalled it.
    const RecordSet stored = m_db.query(
        m_db.dialect().selectForUpdate(QStringLiteral("invoice_qnty FROM product_sales WHERE "
                                                      "invoice_no = ? AND StyleNo = ?")),
        {invoiceNo, line.styleNo});
    qint64 storedQuantity = 0;
    for (int r = 0; r < stored.recordCount(); ++r)
        storedQuantity += stored.value(r, 0).toLongLong();
    if (stored.recordCount() == 0 || storedQuantity != quantity)
        throw Refused {styleNotFound()};

    const RecordSet account = m_db.query(
        m_db.dialect().selectForUpdate(QStringLiteral("TotalAmount, TotalDiscount, DueAmount, "
                                                      "cus_code, InvoiceDate FROM "
                                                      "CustomerAccount WHERE SBillno = ?")),
        {invoiceNo});
    if (account.eof())
        throw Refused {styleNotFound()};
    const QDate invoiceDate = account.field(4).toDate();

    const std::vector<kv::core::TakenPiece> pieces
        = returnablePieces(m_db, line.styleNo, invoiceDate);
    if (qint64(pieces.size()) < quantity)
        throw Refused {styleNotFound()};
    const std::vector<kv::core::TakenPiece> back(pieces.begin(), pieces.begin() + quantity);

    {
        for (const kv::core::TakenPiece &piece : back) {
            if (m_db.exec(QStringLiteral("UPDATE Barcode SET Status = '1' WHERE Billno = ? AND "
                                         "Barcodenum = ? AND StyleNo = ? AND Status = '0'"),
                          {piece.billNo, piece.barcodeNum, line.styleNo})
                != 1)
                throw Refused {styleNotFound()};
            mirror.push_back({QStringLiteral("SaleGoods"),
                              {piece.billNo,
                               piece.barcodeNum,
                               piece.sBillNo,
                               QStringLiteral("0"),
                               QString(""),
                               kv::core::shortDateText(invoiceDate)}});
        }
        // The quantity back onto the style's stock lines of the pieces' prices, oldest first,
        // as far as each sold.
        if (!kv::core::putPiecesBackOnStock(m_db, line.styleNo, back))
            throw Refused {styleNotFound()};

        // The pieces give back what they cost the customer, VAT included: the invoice's VAT
        // falls by theirs, what was paid on it does not, so its paid-less-VAT rises by it.
        const InvoiceFigures before = invoiceFigures(m_db, invoiceNo, m_shop.vatRate);
        const LineCharge given
            = lineCharge(line.unitPrice, line.unitDiscount, quantity, m_shop.vatRate);
        const Money total = Money::fromVariant(account.field(0)) - line.unitPrice * quantity;
        const Money discount = Money::fromVariant(account.field(1)) - line.unitDiscount * quantity;
        updateAccount(m_db,
                      {invoiceNo,
                       account.field(3).toString(),
                       invoiceDate,
                       total,
                       discount,
                       before.paidLessVat + given.vat,
                       before.owed() - given.total()},
                      mirror);

        m_db.exec(QStringLiteral("DELETE FROM product_sales WHERE invoice_no = ? AND StyleNo = ?"),
                  {invoiceNo, line.styleNo});
        // Returned on a later day than the invoice's, the goods count off that day's sales.
        kv::core::keepInvoiceChange(m_db,
                                    {day, invoiceNo, invoiceDate, total - Money::fromVariant(account.field(0)),
                                     discount - Money::fromVariant(account.field(1)), -quantity},
                                    kv::clock::now());
        // No money moves: what the invoice's money no longer collects as VAT is the drawer's
        // cash again.
        moveCollectedVat(m_db, account.field(3).toString(), invoiceNo, before, m_shop.vatRate,
                         day, newReceiptKey());
        mirror.push_back({QStringLiteral("ProductSale"),
                          {invoiceNo,
                           QString(""),
                           QString(""),
                           QString(""),
                           line.styleNo,
                           0,
                           0,
                           0,
                           QString(""),
                           noDate(),
                           noDate(),
                           noDate(),
                           QString(""),
                           QStringLiteral("delete")}});

        // The return is the business day's, as its money is.
        const QDate today = day;
        if (m_db.exec(QStringLiteral("UPDATE CustomerReturn SET return_qnty = return_qnty + ? "
                                     "WHERE invoice_no = ? AND StyleNo = ?"),
                      {quantity, invoiceNo, line.styleNo})
            > 0) {
            mirror.push_back(returnChanged(invoiceNo, line.styleNo, 0, QStringLiteral("update")));
        } else {
            m_db.exec(QStringLiteral("INSERT INTO CustomerReturn (invoice_no, market_code, "
                                     "cus_code, pro_code, StyleNo, return_qnty, UnitPrice, "
                                     "return_date, return_by) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {invoiceNo,
                       areaCode,
                       customerCode,
                       line.productCode,
                       line.styleNo,
                       quantity,
                       line.unitPrice.toVariant(),
                       today,
                       m_shop.user});
        }
        mirror.push_back({QStringLiteral("CustReturn"),
                          {invoiceNo,
                           areaCode,
                           customerCode,
                           line.productCode,
                           line.styleNo,
                           quantity,
                           line.unitPrice.toDouble(),
                           today,
                           m_shop.user,
                           QStringLiteral("insert")}});
    }
    // What the return gave back pays what the customer's other invoices owe.
    applyCustomerCredit(m_db, customerCode, m_shop.vatRate, day, kv::clock::now(), mirror);
    booking.commit(tx);
}

std::variant<Notice, SavedInvoice> InvoiceBook::resave(const QString &invoiceNo,
                                                       const InvoiceEntry &entry,
                                                       kv::core::HeadOfficeLink &link,
                                                       kv::db::StoreOnce *once)
{
    if (auto refusal = checkInvoice(entry, true))
        return *refusal;
    const std::vector<const InvoiceLine *> lines = unsavedLines(entry);
    SavedInvoice saved;
    saved.invoiceNo = invoiceNo;
    kv::db::StoreOnce own;
    try {
        saved = (once ? *once : own).run(m_db, [&] {
            kv::db::retryTransient(m_db, [&](kv::db::Attempt &attempt) {
                resaveOnce(invoiceNo, entry, lines, saved, attempt);
            });
            return saved;
        });
    } catch (const Refused &refused) {
        return refused.notice;
    }
    link.mirrorSave(saved.mirror);
    return saved;
}

void InvoiceBook::resaveOnce(const QString &invoiceNo,
                             const InvoiceEntry &entry,
                             const std::vector<const InvoiceLine *> &lines,
                             SavedInvoice &saved,
                             kv::db::Attempt &attempt)
{
    saved.mirror.clear();
    {
        kv::db::Transaction tx(m_db);
        const QDate day = bookDay();
        kv::core::DayBooking booking(m_db, day, attempt);
        const RecordSet account = m_db.query(
            m_db.dialect().selectForUpdate(QStringLiteral("TotalAmount, TotalDiscount, "
                                                          "PaidAmount, InvoiceDate FROM "
                                                          "CustomerAccount WHERE SBillno = ? "
                                                          "AND cus_code = ?")),
            {invoiceNo, entry.customerCode});
        if (account.eof())
            throw Refused {styleNotFound()};
        // The invoice's lines as they stand now (the account row locked above keeps other
        // screens' returns and re-saves of it waiting): a style the invoice already holds,
        // saved meanwhile from another screen, is not added a second time.
        for (const InvoiceLine *line : lines)
            if (!m_db.scalar(m_db.dialect().selectFirst(
                                 1, QStringLiteral("1 FROM product_sales WHERE invoice_no = ? AND "
                                                   "StyleNo = ?")),
                             {invoiceNo, line->styleNo})
                     .isNull())
                throw Refused {styleOnInvoice()};
        if (!stockCovers(m_db, lines))
            throw Refused {stockShort()};
        const QDate invoiceDate = account.field(3).toDate();
        Sale sale {invoiceNo,
                   entry.areaCode,
                   entry.customerCode,
                   invoiceDate,
                   entry.deliveryDate,
                   paymentWord(entry.paymentType),
                   false,
                   m_shop.user,
                   {}};
        Money total = Money::fromVariant(account.field(0));
        Money discount = Money::fromVariant(account.field(1));
        const InvoiceFigures before = invoiceFigures(m_db, invoiceNo, m_shop.vatRate);
        TakenGoods taken = takeGoods(m_db, lines, sale);
        qint64 pieces = 0;
        for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
            const InvoiceLine &line = **it;
            recordLine(m_db, line, taken[*it], sale);
            total += line.unitPrice * line.invoiceQuantity;
            discount += line.unitDiscount * line.invoiceQuantity;
            pieces += line.invoiceQuantity;
            cancelReturn(invoiceNo, line, sale.mirror);
        }
        // Re-saved on a later day than the invoice's, the lines added count on that day.
        kv::core::keepInvoiceChange(m_db,
                                    {day, invoiceNo, invoiceDate,
                                     total - Money::fromVariant(account.field(0)),
                                     discount - Money::fromVariant(account.field(1)), pieces},
                                    kv::clock::now());
        // Receipts' Less stays in the discount, the date stays. The added lines are owed in
        // full, VAT included, until paid: what was paid on the invoice now covers more VAT.
        const LineCharge added = chargeOf(lines, m_shop.vatRate);
        updateAccount(m_db,
                      {invoiceNo,
                       entry.customerCode,
                       invoiceDate,
                       total,
                       discount,
                       before.paidLessVat - added.vat,
                       before.owed() + added.total()},
                      sale.mirror);
        // No money moves: the VAT of the added lines that the money already paid on the
        // invoice collects is taken from the drawer's cash into the day book's VAT.
        moveCollectedVat(m_db, entry.customerCode, invoiceNo, before, m_shop.vatRate, day,
                         newReceiptKey());
        // What the customer holds on account pays the added lines as far as it reaches.
        applyCustomerCredit(m_db, entry.customerCode, m_shop.vatRate, day,
                            kv::clock::now(), sale.mirror);
        saved.mirror = std::move(sale.mirror);
        booking.commitWith(tx, saved);
    }
}

// A line added to the invoice takes back as much of an earlier return of its style.
void InvoiceBook::cancelReturn(const QString &invoiceNo,
                               const InvoiceLine &line,
                               std::vector<HeadOfficeCall> &mirror)
{
    const QVariant returned = m_db.scalar(
        QStringLiteral(
            "SELECT return_qnty FROM CustomerReturn WHERE invoice_no = ? AND StyleNo = ?"),
        {invoiceNo, line.styleNo});
    if (returned.isNull())
        return;
    const qint64 left = returned.toLongLong() - line.invoiceQuantity;
    const bool update = left > 0;
    mirror.push_back(returnChanged(invoiceNo,
                                   line.styleNo,
                                   update ? left : 0,
                                   update ? QStringLiteral("update") : QStringLiteral("delete")));
    if (update)
        m_db.exec(QStringLiteral("UPDATE CustomerReturn SET return_qnty = ? WHERE invoice_no = ? "
                                 "AND StyleNo = ?"),
                  {left, invoiceNo, line.styleNo});
    else
        m_db.exec(QStringLiteral("DELETE FROM CustomerReturn WHERE invoice_no = ? AND StyleNo = ?"),
                  {invoiceNo, line.styleNo});
}

} // namespace kv::wholesale
