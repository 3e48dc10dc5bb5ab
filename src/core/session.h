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

namespace kv::core {

// Every value of the session in one place. The program-wide names below (gCurrentUser,
// gAppConfig...) are names for its members; resetSession() starts them all afresh at once.
struct SessionState
{
    // ---- Shop database
    QString serverName; // last line of Help/APPCONFIG.dat; "" = file database
    QString dateDelimiter; // "#" file database, "'" server (never spliced)
    kv::db::Command shopCommand; // runs every statement without rows
    kv::db::RecordSet appConfig; // snapshot of the shop profile (AppConfigure)
    QStringList shopNameParts; // shop name split at "-"; [0] is the company part

    // ---- Messages
    QString notReadyMessage; // shown for features that are not available
    QString displayMessage; // scrolling text of the sale and exchange screens

    // ---- Session
    QString currentUser;
    std::int16_t userStatus = 0; // 0 ordinary user, 1 administrator, 2 master user
    QString computerName;
    QString transferMedia; // "By Pen Drive", "By E-mail", "By FTP" or "By HTTP"
    QString currentScreen; // context marker and caller tag of the look-up dialogs
    bool instanceFound = false;
    kv::Money vatRate; // VAT percent / 100
    std::intptr_t keyboardHook = 0; // non-zero while the Print Screen filter is installed

    // ---- Head-office link
    QString headOfficeServer; // host name or address, at most 15 characters; "" = none
    QString headOfficeUrl; // "http://" + gHeadOfficeServer + "/"
    kv::db::Command headOfficeCommand;
    bool headOfficeOnline = false;
    std::int16_t syncInterval = 0; // minute of the hour of the new-challan check
    bool challanCheckDone = false;

    // ---- Exchange link (packets)
    kv::db::Command exchangeCommand;
    QString exchangeDirection;
    QString packetName;
    bool pathExists = false; // the live pull found the goods staging folder there already

    // ---- Cash book
    QString depositBankType; // BankType of the bank last chosen in the bank list for a deposit

    // ---- Report and hand-over parameters (set by the caller right before a screen or report
    // opens)
    QString nextBillNo;
    QString reportKeyFrom;
    QString reportKeyTo;
    QString startDate; // short date text
    QString endDate; // short date text
    QString reportMode;
    QString cashMemoReport; // name of the shop's cash memo design
    bool memoReprint = false;
    bool memoIsExchange = false;
    QString billTable; // table whose next bill number is asked for
    QString itemBillNo; // piece key handed between the till's screens
    QString itemBarcode;
    QString discountReference; // name@contact@approver
    kv::Money exchangeNewTotal;
    QString stockListMode; // mode word of the shop stock list ("All" or empty)
    QString selectedStyleNo; // style chosen in the goods list for the next invoice line

    // ---- The day routines
    std::int32_t lastExchangeBill = 0; // the exchange bill last asked of its item difference
};

SessionState &sessionState();

} // namespace kv::core

// The program-wide names of the session values (see SessionState for what each holds).

// ---- Shop database
extern QString &gServerName;
extern QString &gDateDelimiter;
extern kv::db::Database &gShopConnection;
extern kv::db::Command &gShopCommand;
extern kv::db::RecordSet &gAppConfig;
extern QStringList &gShopNameParts;

// ---- Messages
extern QString &gNotReadyMessage;
extern QString &gDisplayMessage;

// ---- Session
extern QString &gCurrentUser;
extern std::int16_t &gUserStatus;
extern QString &gComputerName;
extern QString &gTransferMedia;
extern QString &gCurrentScreen;
extern bool &gInstanceFound;
extern kv::Money &gVatRate;
extern std::intptr_t &gKeyboardHook;

// ---- Head-office link
extern QString &gHeadOfficeServer;
extern QString &gHeadOfficeUrl;
extern kv::db::Database &gHeadOfficeConnection;
extern kv::db::Command &gHeadOfficeCommand;
extern bool &gHeadOfficeOnline;
extern std::int16_t &gSyncInterval;
extern bool &gChallanCheckDone;
extern kv::db::Database &gExchangeConnection;
extern kv::db::Command &gExchangeCommand;
extern QString &gExchangeDirection;
extern QString &gPacketName;
extern bool &gPathExists;

// ---- Cash book
extern QString &gDepositBankType;
// gNextBillNo carries one number or word from the window that asks to the design or dialog
// that answers, and means something else in each room:
//   till, exchange   the bill's 7 digits: the next bill (nextBillNumber), then the stored one
//                    its memo prints (cash memo, print dialog)
//   wholesale        the saved invoice's number, for its print
//   stock            the challan number to print; the day of the sold-goods list; the
//                    statuses of the stock barcode list ("0123" for all)
//   cash book        the day of the expense list (rshopexpense)
extern QString &gNextBillNo;
extern QString &gReportKeyFrom;
extern QString &gReportKeyTo;
extern QString &gStartDate;
extern QString &gEndDate;
extern QString &gReportMode;
extern QString &gCashMemoReport;
extern bool &gMemoReprint;
extern bool &gMemoIsExchange;
extern QString &gBillTable;
extern QString &gItemBillNo;
extern QString &gItemBarcode;
extern QString &gDiscountReference;
extern kv::Money &gExchangeNewTotal;
extern QString &gStockListMode;
extern QString &gSelectedStyleNo;

// ---- The day routines
extern std::int32_t &gLastExchangeBill;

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
