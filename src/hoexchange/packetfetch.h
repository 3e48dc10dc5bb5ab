#pragma once

// The network roads of a goods packet: the archive <shop name>G.rar downloaded from the
// exchange web server, or saved from the head office's goods mail in the exchange mailbox.
// Either leaves the archive at the file it is given, or nothing.

#include "platform/mail/pop3.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace kv::hoexchange {

struct FetchResult
{
    enum class Status { Fetched, NoData, Failed };
    Status status = Status::NoData;
    QString error; // the transport's own wording (Failed)
};

// The archive's name: the shop name and "G.rar".
QString goodsArchiveName(const QString &shopName);

// The download address: http://<webServer>/<hoInitial>/<shop name>G.rar, the shop name
// percent-encoded.
QString goodsArchiveUrl(const QString &webServer, const QString &hoInitial, const QString &shopName);

// GET of the archive into `target`. 404: NoData; any other failure: Failed with the
// transport's error. An answer above maxBytes fails. Waits for the answer.
FetchResult downloadGoodsArchive(const QString &url, const QString &target, qint64 maxBytes,
                                 int timeoutMs = 60000);

// True when the subject is a goods mail of the shop for the day: exactly three parts
// separated by "~", the shop name (case and all), "G", and the day written in `dateFormat`.
bool isGoodsMailFor(const QString &subject, const QString &shopName, const QDate &day,
                    const QString &dateFormat);

// Looks through the mailbox from the highest message down; the first goods mail of the shop
// for the day wins (the mails stay). Of its attachments only <shop name>G.rar (any case) is
// kept, written to `target`. No such mail, or no such attachment: NoData.
FetchResult receiveGoodsMail(const kv::mail::Pop3Account &account, const QString &shopName,
                             const QDate &day, const QString &dateFormat, const QString &target,
                             qint64 maxBytes);

} // namespace kv::hoexchange
