/*
 * Keeps each card bank's debt as a chain of CardAccount rows, where the row with Status '1'
 * carries the totals so far and older rows stay as history. Posting reads that row, retires it and
 * inserts its successor; the card names are a separate plain read of Bank.
 */
#include "cardaccount.h"

namespace kv::core {

using kv::Money;

void appendCardRunningRow(kv::db::Database &db,
                          const QString &bankId,
                          const Money &amount,
                          const Money &net,
                          const QDate &date)
{
    // Changes no value; it is there for the row lock, which lasts only as long as the caller's
    // transaction, as none is opened here. The running row must be read after it, or two tills
    // could add to the same totals.
    db.exec(QStringLiteral("UPDATE Bank SET Percentage = Percentage WHERE BankID = ?"), {bankId});
    const kv::db::RecordSet running
        = db.query(db.dialect().selectFirst(1,
                                            QStringLiteral("SaleAmount, NetAmount, PaidAmount FROM "
                                                           "CardAccount WHERE BankID = ? AND "
                                                           "Status = '1'")),
                   {bankId});
    // A running row of 500 sale, 490 net and 100 paid, plus a sale of 200 with 196 net, gives 700,
    // 686 and 100, so 586 due.
    Money saleAmount = amount, netAmount = net, paid;
    if (!running.eof()) {
        saleAmount += Money::fromVariant(running.field(0));
        netAmount += Money::fromVariant(running.field(1));
        paid = Money::fromVariant(running.field(2));
        // Retired before the insert, so that the bank keeps a single running row.
        db.exec(QStringLiteral("UPDATE CardAccount SET Status = '0' WHERE BankID = ? "
                               "AND Status = '1'"),
                {bankId});
    }
    db.exec(QStringLiteral("INSERT INTO CardAccount (BankID, SaleAmount, NetAmount, PaidAmount, "
                           "DueAmount, Status, EntryDate) VALUES (?, ?, ?, ?, ?, '1', ?)"),
            {bankId,
             saleAmount.toVariant(),
             netAmount.toVariant(),
             paid.toVariant(),
             (netAmount - paid).toVariant(),
             date});
}

QStringList cardNames(kv::db::Database &db)
{
    kv::db::RecordSet rows = db.query(QStringLiteral("SELECT ServiceType FROM Bank WHERE "
                                                     "BankType = 'Card Holder' ORDER BY BankID"));
    QStringList names;
    for (; !rows.eof(); rows.moveNext())
        names << rows.field(0).toString();
    return names;
}

} // namespace kv::core
