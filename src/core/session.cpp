#include "session.h"

QString gServerName;
QString gDateDelimiter;
kv::db::Database &gShopConnection = *new kv::db::Database;
kv::db::Command gShopCommand;
kv::db::RecordSet gAppConfig;
QStringList gShopNameParts;

QString gNotReadyMessage;
QString gDisplayMessage;

QString gCurrentUser;
std::int16_t gUserStatus = 0;
QString gComputerName;
QString gTransferMedia;
QString gCurrentScreen;
bool gInstanceFound = false;
kv::Money gVatRate;
std::intptr_t gKeyboardHook = 0;

QString gHeadOfficeServer;
QString gHeadOfficeUrl;
kv::db::Database &gHeadOfficeConnection = *new kv::db::Database;
kv::db::Command gHeadOfficeCommand;
bool gHeadOfficeOnline = false;
std::int16_t gSyncInterval = 0;
bool gChallanCheckDone = false;

kv::db::Database &gExchangeConnection = *new kv::db::Database;
kv::db::Command gExchangeCommand;
QString gExchangeDirection;
QString gPacketName;
QString gDepositBankType;

QString gNextBillNo;
QString gReportKeyFrom;
QString gReportKeyTo;
QString gStartDate;
QString gEndDate;
QString gReportMode;
QString gCashMemoReport;
bool gMemoReprint = false;
bool gMemoIsExchange = false;
QString gBillTable;
QString gItemBillNo;
QString gItemBarcode;
QString gDiscountReference;
kv::Money gExchangeNewTotal;
QString gStockListMode;

double gDaySaleTotal = 0;
double gDayCashSale = 0;
double gDayCardSale = 0;
double gDayDiscount = 0;
std::int32_t gLastExchangeBill = 0;

namespace kv::core {

int programVersionNumber()
{
    return QStringLiteral("%1%2%3")
        .arg(KELVORA_VERSION_MAJOR)
        .arg(KELVORA_VERSION_MINOR)
        .arg(KELVORA_VERSION_PATCH)
        .toInt();
}

QString programVersionText()
{
    return QStringLiteral("%1.%2.%3")
        .arg(KELVORA_VERSION_MAJOR)
        .arg(KELVORA_VERSION_MINOR)
        .arg(KELVORA_VERSION_PATCH);
}

void resetSession()
{
    gShopConnection.close();
    gHeadOfficeConnection.close();
    gExchangeConnection.close();
    gServerName.clear();
    gDateDelimiter.clear();
    gAppConfig = {};
    gShopNameParts.clear();
    gNotReadyMessage.clear();
    gDisplayMessage.clear();
    gCurrentUser.clear();
    gUserStatus = 0;
    gComputerName.clear();
    gTransferMedia.clear();
    gCurrentScreen.clear();
    gInstanceFound = false;
    gVatRate = {};
    gKeyboardHook = 0;
    gHeadOfficeServer.clear();
    gHeadOfficeUrl.clear();
    gHeadOfficeOnline = false;
    gSyncInterval = 0;
    gChallanCheckDone = false;
    gExchangeDirection.clear();
    gPacketName.clear();
    gDepositBankType.clear();
    gNextBillNo.clear();
    gReportKeyFrom.clear();
    gReportKeyTo.clear();
    gStartDate.clear();
    gEndDate.clear();
    gReportMode.clear();
    gCashMemoReport.clear();
    gMemoReprint = false;
    gMemoIsExchange = false;
    gBillTable.clear();
    gItemBillNo.clear();
    gItemBarcode.clear();
    gDiscountReference.clear();
    gExchangeNewTotal = {};
    gStockListMode.clear();
    gDaySaleTotal = gDayCashSale = gDayCardSale = gDayDiscount = 0;
    gLastExchangeBill = 0;
}

} // namespace kv::core
