/*
 * Owns the single SessionState of the run and gives its members their program-wide names. Each
 * such name is a reference, so a write through it and a read through sessionState() meet in the
 * same object. The three database connections stand outside that object, on the heap, and have to
 * be closed by themselves. resetSession() therefore does both: it closes the connections, then
 * overwrites the state in place.
 */
#include "session.h"

namespace {

// The names below are bound to its members at compile time (constant initialisation), so
// they are valid whatever the order in which the program's statics are constructed.
kv::core::SessionState g_session;

} // namespace

QString &gServerName = g_session.serverName;
QString &gDateDelimiter = g_session.dateDelimiter;
// Kept out of SessionState, so assigning a fresh state leaves this object alone. Nothing deletes
// it, which keeps the reference good until the process ends.
kv::db::Database &gShopConnection = *new kv::db::Database;
kv::db::Command &gShopCommand = g_session.shopCommand;
kv::db::RecordSet &gAppConfig = g_session.appConfig;
QStringList &gShopNameParts = g_session.shopNameParts;

QString &gNotReadyMessage = g_session.notReadyMessage;
QString &gDisplayMessage = g_session.displayMessage;

QString &gCurrentUser = g_session.currentUser;
std::int16_t &gUserStatus = g_session.userStatus;
QString &gComputerName = g_session.computerName;
QString &gTransferMedia = g_session.transferMedia;
QString &gCurrentScreen = g_session.currentScreen;
bool &gInstanceFound = g_session.instanceFound;
kv::Money &gVatRate = g_session.vatRate;
std::intptr_t &gKeyboardHook = g_session.keyboardHook;

QString &gHeadOfficeServer = g_session.headOfficeServer;
QString &gHeadOfficeUrl = g_session.headOfficeUrl;
kv::db::Database &gHeadOfficeConnection = *new kv::db::Database;
kv::db::Command &gHeadOfficeCommand = g_session.headOfficeCommand;
bool &gHeadOfficeOnline = g_session.headOfficeOnline;
std::int16_t &gSyncInterval = g_session.syncInterval;
bool &gChallanCheckDone = g_session.challanCheckDone;

kv::db::Database &gExchangeConnection = *new kv::db::Database;
kv::db::Command &gExchangeCommand = g_session.exchangeCommand;
QString &gExchangeDirection = g_session.exchangeDirection;
QString &gPacketName = g_session.packetName;
bool &gPathExists = g_session.pathExists;
QString &gDepositBankType = g_session.depositBankType;

QString &gNextBillNo = g_session.nextBillNo;
QString &gReportKeyFrom = g_session.reportKeyFrom;
QString &gReportKeyTo = g_session.reportKeyTo;
QString &gStartDate = g_session.startDate;
QString &gEndDate = g_session.endDate;
QString &gReportMode = g_session.reportMode;
QString &gCashMemoReport = g_session.cashMemoReport;
bool &gMemoReprint = g_session.memoReprint;
bool &gMemoIsExchange = g_session.memoIsExchange;
QString &gBillTable = g_session.billTable;
QString &gItemBillNo = g_session.itemBillNo;
QString &gItemBarcode = g_session.itemBarcode;
QString &gDiscountReference = g_session.discountReference;
kv::Money &gExchangeNewTotal = g_session.exchangeNewTotal;
QString &gStockListMode = g_session.stockListMode;
QString &gSelectedStyleNo = g_session.selectedStyleNo;

std::int32_t &gLastExchangeBill = g_session.lastExchangeBill;

namespace kv::core {

int programVersionNumber()
{
    // The parts are joined without padding: 2.7.3 gives 273, which is below the 2627 of 2.6.27.
    // The numbers follow the order of versions only while each part keeps its count of digits.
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

SessionState &sessionState()
{
    return g_session;
}

void resetSession()
{
    gShopConnection.close();
    gHeadOfficeConnection.close();
    gExchangeConnection.close();
    // Assigns into the existing object rather than making another, because the references above
    // are bound to its members for good. A value added to SessionState is reset here without more
    // code, while a new connection needs its own close() above.
    g_session = SessionState {};
}

} // namespace kv::core
