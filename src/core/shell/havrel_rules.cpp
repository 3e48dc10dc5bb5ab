/*
 * Answers yes-or-no questions and builds message texts from what is passed in, keeping no state
 * between calls. The result of pendingExchangeBill is meant to go into saleGoodsRefusal, which
 * turns it into a refusal text or into nothing. Only korv_PendingExchangeBill reaches for the
 * global shop connection.
 */
#include "havrel_rules.h"

#include "core/session.h"

#include "platform/db/database.h"

namespace kv::core {

QString rightsMessage()
{
    return QStringLiteral("Only administator user can access this option. ");
}

bool mayOpenAdministratorItem(int userStatus)
{
    // Zero and negative statuses are both refused.
    return userStatus > 0;
}

std::optional<QString> saleGoodsRefusal(const QString &pendingBill, const QString &currentUser)
{
    // The match is exact, so this word must stay the same as the one pendingExchangeBill returns
    // for an empty result.
    if (pendingBill == QLatin1String("None"))
        return std::nullopt;
    if (currentUser == QLatin1String("SYSTEM"))
        return QStringLiteral("Change bill number : '") + pendingBill
            + QStringLiteral("' may not be change properly.");
    return QStringLiteral("Some of your goods may not be change properly.");
}

namespace {

bool hasOwnRow(kv::db::Database &db, const QString &computerName)
{
    return db.scalar(QStringLiteral("Select count(*) from MSysDV where ComputerName=?"),
                     {computerName})
               .toInt()
        > 0;
}

} // namespace

bool toolbarShown(kv::db::Database &db, const QString &computerName)
{
    const kv::db::RecordSet rs = hasOwnRow(db, computerName)
        ? db.query(QStringLiteral("Select Toolvar from MSysDV where ComputerName=?"),
                   {computerName})
        : db.query(QStringLiteral("Select Toolvar from MSysDV"));
    if (rs.eof())
        return true;
    // Only a stored "0", with or without surrounding blanks, hides the toolbar; an empty value
    // counts as shown.
    return rs.field(0).toString().trimmed() != QLatin1String("0");
}

void storeToolbarShown(kv::db::Database &db, bool shown)
{
    db.exec(QStringLiteral("Update MSysDV set Toolvar=?"),
            {shown ? QStringLiteral("1") : QStringLiteral("0")});
}

} // namespace kv::core

QString kv::core::pendingExchangeBill(kv::db::Database &db)
{
    // Joining on the bill number as well as the piece keeps out sale lines of the same piece under
    // another bill.
    const kv::db::RecordSet rs = db.query(
        QStringLiteral("SELECT SaleDetail.SBillno FROM Barcode INNER JOIN SaleDetail ON "
                       "(Barcode.Barcodenum = SaleDetail.Barcodenum) AND (Barcode.Billno = "
                       "SaleDetail.Billno) Where Barcode.Status=?"),
        {QStringLiteral("9")});
    if (rs.eof())
        return QStringLiteral("None");
    return rs.field(0).toString();
}

QString korv_PendingExchangeBill()
{
    return kv::core::pendingExchangeBill(gShopConnection);
}
