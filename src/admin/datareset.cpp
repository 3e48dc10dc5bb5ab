/*
 * Empties the shop's business tables once the user has agreed. The question comes first, then the
 * shared shop connection is opened, the profile is read again and the deletes run in one
 * transaction. The connection is closed before the success message appears, and that message
 * depends on the guarded step having finished.
 */
#include "datareset.h"

#include "core/opendatabase.h"
#include "core/session.h"
#include "core/shopprofile.h"

#include "platform/dialogs.h"
#include "platform/ui/net.h"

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
            QStringLiteral("SaleCondition"),   QStringLiteral("CustomerAccount"),
            QStringLiteral("ReceiptVat"),      QStringLiteral("ReceiptKey"),
            QStringLiteral("DayClose"),        QStringLiteral("InvoiceChange")};
}

void resetShopData(kv::db::Database &db)
{
    // A failing DELETE throws past the commit below, so the tables emptied before it get their
    // rows back.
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
    // Any answer but Yes ends here, before a connection is opened.
    if (kv::ui::msgBox(resetQuestion(), Icon::Question, kv::ui::Buttons::YesNo)
        != kv::ui::Answer::Yes)
        return;
    zunik_OpenDatabase();
    // The connection is closed again whatever became of the reset.
    const bool done
        = kv::ui::guarded(nullptr,
                          kv::ui::FailureText {QStringLiteral("The records could not be deleted"),
                                               QStringLiteral("Nothing was deleted."),
                                               {}},
                          [] {
                              // The profile is read before anything is deleted. If that read
                              // throws, the reset is never reached and the failure text "Nothing
                              // was deleted." holds.
                              gAppConfig = kv::core::readShopProfile(gShopConnection);
                              resetShopData(gShopConnection);
                          });
    gShopConnection.close();
    // After a failure only the success message is left out; the connection has been closed either
    // way.
    if (done)
        kv::ui::msgBox(resetDoneMessage(), Icon::Information);
}

} // namespace kv::admin
