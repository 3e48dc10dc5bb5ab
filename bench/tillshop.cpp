/*
 * Fills a shop database with repeatable test data: products, single pieces, stock totals, past
 * sales and settings. generateShop walks the styles in order and runs prepared inserts inside one
 * transaction, carrying the running bill number, bill total and sold count from one style to the
 * next. The small functions above it turn a style or piece index into a number, barcode, price or
 * date with no random input, so the same indexes give the same values again.
 */
#include "tillshop.h"

#include "core/schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <stdexcept>

namespace kv::bench::tillshop {

namespace {

// One statement prepared once and run for every row.
class Insert
{
public:
    Insert(kv::db::Database &db, const QString &sql)
        : m_query(db.handle())
    {
        // Preparing in the constructor makes a bad statement throw before any row is run through
        // it.
        if (!m_query.prepare(sql))
            throw std::runtime_error(m_query.lastError().text().toStdString());
    }
    void run(const QVariantList &values)
    {
        // Values bind by position, so each list must follow the order of the question marks in its
        // SQL.
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec())
            throw std::runtime_error(m_query.lastError().text().toStdString());
    }

private:
    QSqlQuery m_query;
};

} // namespace

QString styleNo(int style)
{
    return QStringLiteral("ST%1").arg(style, 10, 10, QLatin1Char('0'));
}

QString pieceBillNo(int style)
{
    // The remainder makes bill numbers repeat every 1000 styles: styles 234 and 1234 both give
    // C000234.
    return QStringLiteral("C%1").arg(style % 1000, 6, 10, QLatin1Char('0'));
}

QString pieceBarcode(int style, int n)
{
    // Zero padding keeps the two parts apart: style 12, piece 5 gives 000012005.
    return QStringLiteral("%1%2")
        .arg(style, 6, 10, QLatin1Char('0'))
        .arg(n, 3, 10, QLatin1Char('0'));
}

int stylePrice(int style)
{
    // Prices cycle through 40 steps from 250 to 2200; style 41 gives 300, the same as style 1.
    return 250 + (style % 40) * 50;
}

QDate lastSaleDay()
{
    return QDate(2024, 5, 29);
}

long long generateShop(kv::db::Database &db, const ShopSize &size)
{
    const QDate received(2024, 1, 1);
    // Two pieces per bill, shared over the styles and rounded up: 100 bills over 30 styles gives
    // 229 / 30 = 7 each. The style count is the divisor, so it must not be zero.
    const int soldPerStyle = int((2LL * size.pastBills + size.styles - 1) / size.styles);
    long long inStock = 0;

    kv::db::Transaction tx(db);
    Insert product(db,
                   QStringLiteral("INSERT INTO Product (Pid, Pname, Pdiscription, Psize, "
                                  "Modelno, CreationDate) VALUES (?, ?, ?, ?, ?, ?)"));
    Insert piece(db,
                 QStringLiteral("INSERT INTO Barcode (Billno, Pid, Barcodenum, Unitprice, "
                                "Status, ReciveDate, SaleDate, StyleNo, DesignNo, SBillNo) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Insert stock(db,
                 QStringLiteral("INSERT INTO ShopStock (Pid, ReceiveQuantity, "
                                "QuantityonHand, SoldQuantity, SalePrice, StyleNo, DesignNo, "
                                "StockStatus, StockDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    Insert bill(db,
                QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, TotalDiscount, "
                               "GrossAmount, PaymentType, CardName, Status, SaleDate, "
                               "UserName) VALUES (?, ?, 0, ?, 'Cash', 'BDT', '1', ?, 'GEN')"));
    Insert line(db,
                QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, "
                               "Quantity, UnitPrice, UnitDiscount, SaleDate, ChangeStatus) "
                               "VALUES (?, ?, ?, ?, 1, ?, 0, ?, ?)"));

    // These live outside the style loop because a bill can start with the last sold piece of one
    // style and end with the first of the next.
    long long soldPieces = 0;
    int billNo = 0;
    double billTotal = 0;
    QVariantList pendingLines;
    for (int s = 0; s < size.styles; ++s) {
        const QString pid = QStringLiteral("P%1").arg(s, 6, 10, QLatin1Char('0'));
        const QString style = styleNo(s);
        const int price = stylePrice(s);
        product.run({pid,
                     QStringLiteral("Goods %1").arg(s % 97),
                     QStringLiteral("Cotton"),
                     QStringLiteral("M"),
                     style,
                     received});
        int soldHere = 0;
        for (int n = 0; n < size.piecesPerStyle; ++n) {
            // The highest piece indexes are the sold ones: with 20 pieces and 7 sold, 13 to 19.
            // The second test stops the surplus from rounding up, since 30 styles of 7 would sell
            // 210 pieces instead of 200.
            const bool sold
                = n >= size.piecesPerStyle - soldPerStyle && soldPieces < 2LL * size.pastBills;
            // Stays null for an unsold piece, which stores NULL as its SaleDate.
            QVariant saleDay;
            if (sold) {
                // Two pieces a bill.
                if (soldPieces % 2 == 0)
                    ++billNo;
                // Spreads bills over the 120 days ending on the last sale day, the earliest being
                // 31 January 2024, after the received date. Both pieces of a bill share its number
                // and so its day.
                saleDay = lastSaleDay().addDays(-(billNo % 120));
                line.run({billNo,
                          pieceBillNo(s),
                          pieceBarcode(s, n),
                          pid,
                          double(price),
                          saleDay,
                          false});
                billTotal += price;
                if (soldPieces % 2 == 1) {
                    // The bill row follows its second line because the total is only known then.
                    bill.run({billNo, billTotal, billTotal, saleDay});
                    billTotal = 0;
                }
                ++soldPieces;
                ++soldHere;
            } else {
                ++inStock;
            }
            piece.run({pieceBillNo(s),
                       pid,
                       pieceBarcode(s, n),
                       QString::number(price),
                       sold ? QStringLiteral("0") : QStringLiteral("1"),
                       received,
                       saleDay,
                       style,
                       QStringLiteral("D%1").arg(s % 300),
                       QStringLiteral("HO%1").arg(s)});
        }
        // Written after the piece loop, once soldHere is final, so on-hand plus sold equals the
        // received quantity.
        stock.run({pid,
                   size.piecesPerStyle,
                   size.piecesPerStyle - soldHere,
                   soldHere,
                   double(price),
                   style,
                   QStringLiteral("D%1").arg(s % 300),
                   size.piecesPerStyle - soldHere > 0 ? QStringLiteral("1") : QStringLiteral("0"),
                   received});
    }
    // An odd count arises only when pieces run out before two per bill are sold: 1 style, 5 pieces
    // and 3 bills leaves bill 3 with one line, and its total is still pending here.
    if (soldPieces % 2 == 1)
        bill.run({billNo, billTotal, billTotal, lastSaleDay()});
    db.exec(QStringLiteral("INSERT INTO AccountRecord (PreviousAmount, RestAmount, RecordDate, "
                           "VatAmount, Spare) VALUES (0, 0, ?, 0, 0)"),
            {lastSaleDay()});
    db.exec(QStringLiteral("INSERT INTO AppConfigure (Slicensesno, Sname, Sinitial, VatRate, "
                           "CommisionRate, DiscountType) VALUES ('042', 'Shop-Bench', 'S', 15, "
                           "0, 0)"));
    // Must stay after the last insert so that all the rows are committed together.
    tx.commit();
    return inStock;
}

} // namespace kv::bench::tillshop
