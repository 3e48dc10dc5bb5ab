#pragma once

// The Receive Goods command of the main window, and the network transports under the names
// the rest of the program knows them by.

#include "packetfetch.h"

#include "platform/db/database.h"
#include "platform/mail/pop3.h"

#include <QString>

// The shop's goods archive from the exchange web server into `archive`.
kv::hoexchange::FetchResult zunik_DownloadPacketByHttp(const QString &archive);
// Asks for the day, then the head office's goods mail of that day from the exchange mailbox
// into `archive`.
kv::hoexchange::FetchResult zunik_ReceivePacketByMail(const QString &archive);
// Receive Goods: brings the goods packet in by the shop's medium, refuses challans received
// before, and opens the receiving window.
void havrel_mRecieveProduct_Click();

namespace kv::hoexchange {
// The exchange mailbox of the single MediaSetup row: POP3Host ("host" or "host:port"; port
// 110 by default), RecipientEmail and POP3Password; [Exchange] Pop3RequireTls and
// [Exchange] Pop3CaFile from the settings. Throws kv::db::DbError.
kv::mail::Pop3Account exchangeMailbox(kv::db::Database &db);
// [Exchange] MailDateFormat, by default the short date format.
QString mailDateFormat();
} // namespace kv::hoexchange
