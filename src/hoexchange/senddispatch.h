#pragma once

// Taking the send packet to the head office: the outgoing folder copied to the transfer
// drive's root, or staged and packed for the network (an HTTP upload to the exchange web
// server, a mail to the exchange mailbox).

#include "platform/db/database.h"
#include "platform/mail/smtp.h"

#include <QByteArray>
#include <QString>

#include <atomic>

namespace kv::hoexchange {

// Copies the outgoing folder (its files) into <driveRoot>/<folder name>, overwriting what is
// there. Only into a root that is there: a missing root is never made. False with the reason.
bool copyFolderInto(const QString &folder, const QString &driveRoot, QString *error = nullptr);

// The network staging of one send: the copy of the outgoing folder and its archive.
struct StagedPacket
{
    QString folder;  // <staging>/<shop name>
    QString archive; // <staging>/<shop name>.rar (a ZIP, under the name the peer expects)
};

// The staging of a shop's packet in the staging folder `staging`.
StagedPacket stagingOf(const QString &staging, const QString &shopName);
// Copies the outgoing folder into the staging folder and packs it. False with the reason.
bool stagePacket(const QString &outgoingFolder, const QString &shopName, const QString &staging,
                 StagedPacket *staged, QString *error = nullptr);
void removeStaging(const StagedPacket &staged);

// The content type and the file name the upload and the mail give the archive.
QString archiveContentType(); // "application/x-rar-compressed"
QString uploadFileName(const QString &shopName); // "D:\<shop name>.rar"

// `count` characters, each one of A-Z, 0-9 and a-z, all equally likely.
QByteArray randomBoundary(int count);

// The whole upload request: HTTP/1.0 POST of one multipart field, nothing more.
QByteArray buildPostRequest(const QByteArray &archive, const QString &host, const QString &path,
                            const QString &field, const QString &fileName,
                            const QString &contentType, const QByteArray &boundary);

// "/<head-office initial>/uploader.php".
QString uploadPath(const QString &hoInitial);

// How one upload went: delivered on a 2xx status line; otherwise the status line of another
// answer, or the socket's error, or cancelled.
struct UploadOutcome
{
    bool delivered = false;
    bool cancelled = false;
    QString failure;
};

// How long the upload waits: to connect, then for each step of sending the request and for
// the answer's first line.
struct UploadWaits
{
    int connectMs = 15000;
    int silenceMs = 30000;
};

// One upload on its own socket: connects, writes the request, reads the status line. Blocks
// until it has ended; it runs off the window's thread, and a set `cancel` stops it.
UploadOutcome postUpload(const QString &host, quint16 port, const QByteArray &request,
                         const std::atomic<bool> *cancel = nullptr, UploadWaits waits = {});

// The mail of a staged packet: from the shop's mailbox (MediaSetup) to the exchange mailbox,
// subject "<shop>~<today in dateFormat>", the archive attached as "<shop>.rar".
kv::mail::OutgoingMail packetMail(kv::db::Database &shop, const QString &shopName,
                                  const QString &archive, const QDate &today,
                                  const QString &dateFormat);
// The SMTP account of MediaSetup (SMTPHost as "host" or "host:port", port 465 by default;
// SenderEmail, SMTPPassword); certificates to trust besides the system's from
// [Exchange] SmtpCaFile.
kv::mail::SmtpAccount packetMailAccount(kv::db::Database &shop);

QString mailSentMessage(); // "Sending mail successfully."
// What a finished send says: the records of the days from `first` to `last` are on the drive,
// in the packet named; or the exchange web server `server` took them.
QString driveSentMessage(const QDate &first, const QDate &last, const QString &packet);
QString uploadSentMessage(const QDate &first, const QDate &last, const QString &server);

} // namespace kv::hoexchange
