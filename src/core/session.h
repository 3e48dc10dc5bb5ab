#pragma once

// Program-wide state of one run: the shop connection, the shop profile, the logged-in user,
// the head-office and exchange links, and the hand-over values screens and reports pass to
// each other. Nothing here is saved; everything starts empty at program start.

#include "platform/db/database.h"
#include "platform/money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

// The connections live for the whole run and are never destroyed: they may still be
// referenced while the program ends.

// ---- Shop database
extern QString gServerName;               // last line of Help/APPCONFIG.dat; "" = file database
extern QString gDateDelimiter;            // "#" file database, "'" server (never spliced)
extern kv::db::Database &gShopConnection;  // the shop database
extern kv::db::Command gShopCommand;      // runs every statement without rows
extern kv::db::RecordSet gAppConfig;      // snapshot of the shop profile (AppConfigure)
extern QStringList gShopNameParts;        // shop name split at "-"; [0] is the company part

// ---- Messages
extern QString gNotReadyMessage; // shown for features that are not available
extern QString gDisplayMessage;  // scrolling text of the sale and exchange screens

// ---- Session
extern QString gCurrentUser;
extern std::int16_t gUserStatus; // 0 ordinary user, 1 administrator, 2 master user
extern QString gComputerName;
extern QString gTransferMedia;   // "By Pen Drive", "By E-mail", "By FTP" or "By HTTP"
extern QString gCurrentScreen;   // context marker and caller tag of the look-up dialogs
extern bool gInstanceFound;
extern kv::Money gVatRate;       // VAT percent / 100
extern std::intptr_t gKeyboardHook; // non-zero while the Print Screen filter is installed

// ---- Head-office link
extern QString gHeadOfficeServer; // host name or address, at most 15 characters; "" = none
extern QString gHeadOfficeUrl;    // "http://" + gHeadOfficeServer + "/"
extern kv::db::Database &gHeadOfficeConnection;
extern kv::db::Command gHeadOfficeCommand;
extern bool gHeadOfficeOnline;
extern std::int16_t gSyncInterval; // minute of the hour of the new-challan check
extern bool gChallanCheckDone;

// ---- Exchange link (packets)
extern kv::db::Database &gExchangeConnection;
extern kv::db::Command gExchangeCommand;
extern QString gExchangeDirection;
extern QString gPacketName;

// ---- Cash book
extern QString gDepositBankType; // BankType of the bank last chosen in the bank list for a deposit

// ---- Report and hand-over parameters (set by the caller right before a screen or report opens)
extern QString gNextBillNo;
extern QString gReportKeyFrom;
extern QString gReportKeyTo;
extern QString gStartDate; // short date text
extern QString gEndDate;   // short date text
extern QString gReportMode;
extern QString gCashMemoReport; // name of the shop's cash memo design
extern bool gMemoReprint;
extern bool gMemoIsExchange;
extern QString gBillTable;        // table whose next bill number is asked for
extern QString gItemBillNo;       // piece key handed between the till's screens
extern QString gItemBarcode;
extern QString gDiscountReference; // name@contact@approver
extern kv::Money gExchangeNewTotal;
extern QString gStockListMode;    // mode word of the shop stock list ("All" or empty)

// ---- Day figures (computed by the day routines)
extern double gDaySaleTotal;
extern double gDayCashSale;
extern double gDayCardSale;
extern double gDayDiscount;
extern std::int32_t gLastExchangeBill;

namespace kv::core {

// The program's version number: major, minor and revision digits written one after the
// other (2.7.27 gives 2727).
int programVersionNumber();
QString programVersionText();

// The product name that ends the main window's caption.
inline QString productName()
{
    return QStringLiteral("Kelvora");
}

// Back to the state of a program that has just started (tests, and a fresh login phase).
void resetSession();

} // namespace kv::core
