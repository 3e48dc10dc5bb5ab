/*
 * Writes a finished cash sale as the tables hold it, and marks a piece of one as taken back.
 * addSoldBill adds the pieces and their lines while summing them, then writes the bill from the
 * sums; takeBackPiece later finds the line by bill and barcode number.
 */
#include "support/shops/soldbills.h"

#include "platform/money.h"

namespace kv::test {

void addSoldBill(kv::db::Database &db,
                 int number,
                 const QDate &saleDate,
                 const std::vector<SoldLine> &lines)
{
    kv::Money total, discount;
    for (const SoldLine &l : lines) {
        // Works on a copy, since the caller's piece is const and its status has to become sold.
        GoodsPiece sold = l.piece;
        sold.status = QStringLiteral("0");
        addPiece(db, sold);
        // A price that does not parse counts as zero, in the line and in the total alike.
        const kv::Money price = kv::Money::parse(sold.unitPrice).value_or(kv::Money());
        db.exec(QStringLiteral("INSERT INTO SaleDetail (SBillno, Billno, Barcodenum, Pid, "
                               "Quantity, UnitPrice, UnitDiscount, SaleDate, ChangeStatus) "
                               "VALUES (?, ?, ?, ?, 1, ?, ?, ?, ?)"),
                {number,
                 sold.billNo,
                 sold.barcodeNum,
                 sold.pid,
                 price.toVariant(),
                 kv::Money::whole(l.discount).toVariant(),
                 saleDate,
                 false});
        total += price;
        discount += kv::Money::whole(l.discount);
    }
    // Two pieces at 1000 with discounts of 100 and 50 give 2000, 150 and 1850.
    db.exec(QStringLiteral("INSERT INTO SaleAccount (SBillNo, TotalAmount, TotalDiscount, "
                           "GrossAmount, PaymentType, CardName, Status, SaleDate) "
                           "VALUES (?, ?, ?, ?, 'Cash', 'BDT', '1', ?)"),
            {number,
             total.toVariant(),
             discount.toVariant(),
             (total - discount).toVariant(),
             saleDate});
}

void takeBackPiece(kv::db::Database &db, int number, const QString &barcodeNum)
{
    db.exec(QStringLiteral("UPDATE SaleDetail SET ChangeStatus = ? WHERE SBillno = ? AND "
                           "Barcodenum = ?"),
            {true, number, barcodeNum});
    db.exec(QStringLiteral("UPDATE Barcode SET Status = '9' WHERE Barcodenum = ?"), {barcodeNum});
    // The style comes from the piece's Barcode row, so the number must belong to one piece. Stock
    // of 5 on hand and 2 sold becomes 6 and 1.
    db.exec(QStringLiteral("UPDATE ShopStock SET QuantityonHand = QuantityonHand + 1, "
                           "SoldQuantity = SoldQuantity - 1 WHERE StyleNo = (SELECT StyleNo FROM "
                           "Barcode WHERE Barcodenum = ?)"),
            {barcodeNum});
}

} // namespace kv::test
