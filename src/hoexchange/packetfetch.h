#pragma once

// The network roads of a goods packet: the archive <shop name>G.rar downloaded from the
// exchange web server, or saved from the head office's goods mail in the exchange mailbox.
// Either leaves the archive at the file it is given, or nothing. Both block until the
// transfer has ended; they run off the window's thread, with a flag that stops them.

#include "platform/mail/pop3.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <atomic>

namespace kv::hoexchange {

struct FetchResult
{
    enum class Status { Fetched, NoData, Failed, Cancelled };
    Status status = Status::NoData;
    QString error; // the transport's own wording (Failed)
    QString lookedFor; // NoData: what was looked for, as a sentence (the address, the mail)
};

// "The received archive is larger than <n> MiB."
QString archiveTooLargeMessage(qint64 maxArchiveBytes);

// What a mail server without TLS is told with, while [Exchange] Pop3RequireTls demands it.
QString noSecureMailMessage(const QString &host);

// The archive's name: the shop name and "G.rar".
QString goodsArchiveName(const QString &shopName);

// The download address: http://<webServer>/<hoInitial>/<shop name>G.rar, the shop name
// percent-encoded.
QString goodsArchiveUrl(const QString &webServer, const QString &hoInitial, const QString &shopName);

// How long the HTTP download waits: to reach the server and send the request, then for each
// byte of the answer.
struct HttpWaits
{
    int connectMs = 15000;
    int silenceMs = 30000;
};

// GET of the archive into `target`. 404: NoData; a server that does not answer within the
// waits: Failed, saying so with the seconds waited; any other failure: Failed with the
// transport's error. An answer above maxBytes fails. Waits for the answer, or until `cancel`
// is set (Cancelled, nothing written).
FetchResult downloadGoodsArchive(const QString &url, const QString &target, qint64 maxBytes,
                                 const std::atomic<bool> *cancel = nullptr, HttpWaits waits = {});

// True when the subject is a goods mail of the shop for the day: exactly three parts
// separated by "~", the shop name (case and all), "G", and the day written in `dateFormat`.
bool isGoodsMailFor(const QString &subject, const QString &shopName, const QDate &day,
                    const QString &dateFormat);

// Looks through the mailbox from the highest message down, reading only each mail's header
// lines; the first goods mail of the shop for the day wins, and only it is fetched whole (the
// mails stay). Of its attachments only <shop name>G.rar (any case) is kept, written to
// `target`. No such mail, or no such attachment: NoData. A set `cancel` stops it (Cancelled).
FetchResult receiveGoodsMail(const kv::mail::Pop3Account &account, const QString &shopName,
                             const QDate &day, const QString &dateFormat, const QString &target,
                             qint64 maxBytes, const std::atomic<bool> *cancel = nullptr);

} // namespace kv::hoexchange
