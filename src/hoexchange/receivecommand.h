#pragma once

// The Receive Goods command of the main window, and the network transports under the names
// the rest of the program knows them by.

#include "packetfetch.h"
#include "receivegoods.h"

#include "platform/db/database.h"
#include "platform/mail/pop3.h"

#include <QString>

namespace kv::hoexchange {
// A network fetch made ready on the window's thread (its settings read there), to be run off
// it, and what the receiving window says it waits for meanwhile.
struct NetworkFetch
{
    QString waitingFor;
    PacketFetch fetch;
};
} // namespace kv::hoexchange

// The download of the shop's goods archive from the exchange web server. Throws
// kv::db::DbError.
kv::hoexchange::NetworkFetch zunik_DownloadPacketByHttp();
// Asks for the day, then makes ready the read of the head office's goods mail of that day
// from the exchange mailbox. Throws kv::db::DbError.
kv::hoexchange::NetworkFetch zunik_ReceivePacketByMail();
// Receive Goods: brings the goods packet in by the shop's medium, refuses challans received
// before, and opens the receiving window.
void havrel_mRecieveProduct_Click();

namespace kv::hoexchange {
// The exchange mailbox of the single MediaSetup row: POP3Host ("host" or "host:port"; port
// 110 by default, 995 speaks TLS from the first byte), RecipientEmail and POP3Password;
// [Exchange] Pop3RequireTls (on unless set off: the login never goes out in clear) and
// [Exchange] Pop3CaFile from the settings. Throws kv::db::DbError.
kv::mail::Pop3Account exchangeMailbox(kv::db::Database &db);
// [Exchange] MailDateFormat, by default the short date format.
QString mailDateFormat();
} // namespace kv::hoexchange
