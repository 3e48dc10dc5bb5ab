#include "datareset.h"

#include "core/opendatabase.h"
#include "core/session.h"
#include "core/shopprofile.h"

#include "platform/dialogs.h"

namespace kv::admin {

QStringList resetTables()
{
    return {QStringLiteral("AccountRecord"),   QStringLiteral("BankAccount"),
            QStringLiteral("Barcode"),         QStringLiteral("CardAccount"),
            QStringLiteral("ChangeProduct"),   QStringLiteral("DiscountReference"),
            QStringLiteral("EmployeeAdvance"), QStringLiteral("EmployeeAttendance"),
            QStringLiteral("ReceiveProduct"),  QStringLiteral("SaleAccount"),
            QStringLiteral("SaleDetail"),      QStringLiteral("SalesCommision"),
            QStringLiteral("ShopExpense"),     QStringLiteral("ShopStock"),
            QStringLiteral("DiscountCard"),    QStringLiteral("ReciveCardCash"),
            QStringLiteral("ScanData"),        QStringLiteral("product_sales"),
            QStringLiteral("money_received"),  QStringLiteral("ReceiptSettlement"),
            QStringLiteral("SaleCondition"),   QStringLiteral("CustomerAccount")};
}

void resetShopData(kv::db::Database &db)
{
    kv::db::Transaction tx(db);
    // The names are the fixed list above, never typed.
    for (const QString &table : resetTables())
        db.exec(QStringLiteral("DELETE FROM ") + table);
    tx.commit();
}

QString resetQuestion()
{
    return QStringLiteral("All sale, stock and account records will be deleted. Do you want to "
                          "continue?");
}

QString resetDoneMessage()
{
    return QStringLiteral("Task Complite Successfully.");
}

void runDataReset()
{
    using kv::ui::Icon;
    if (kv::ui::msgBox(resetQuestion(), Icon::Question, kv::ui::Buttons::YesNo)
        != kv::ui::Answer::Yes)
        return;
    zunik_OpenDatabase();
    QString failure;
    try {
        gAppConfig = kv::core::readShopProfile(gShopConnection);
        resetShopData(gShopConnection);
    } catch (const kv::db::DbError &e) {
        failure = e.text();
    }
    gShopConnection.close();
    if (failure.isEmpty())
        kv::ui::msgBox(resetDoneMessage(), Icon::Information);
    else
        kv::ui::msgBox(failure, Icon::Critical);
}

} // namespace kv::admin
