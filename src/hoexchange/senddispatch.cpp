/*
 * Takes a finished outgoing folder to its destination and words the result. A drive gets a plain
 * copy through copyFolderInto; for the network, stagePacket makes the same copy in a staging
 * folder and zips it, and the archive can then go through buildPostRequest and postUpload or be
 * attached by packetMail. No state is kept between calls: the copying and packing report false
 * with a reason, an upload reports an UploadOutcome. The staged copy and archive stay on disk
 * until removeStaging is given their paths.
 */
#include "senddispatch.h"

#include "platform/archive/archive.h"
#include "platform/net/netmodule.h"
#include "platform/programfolder.h"

#include "exchangefiles.h"

#include <QDate>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

namespace kv::hoexchange {

namespace {

// Returns false whatever it is given, so a caller can record the reason and leave in one
// statement; a null `error` just drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

bool copyFolderInto(const QString &folder, const QString &driveRoot, QString *error)
{
    const QDir source(folder);
    if (!source.exists())
        return fail(error, QStringLiteral("The folder %1 is not there.").arg(folder));
    // A drive that went away leaves nothing to write into; its root is never made here.
    const QDir root(driveRoot);
    // The empty path needs its own test: QDir reads it as the working directory, which exists and
    // would be taken for the drive.
    if (driveRoot.isEmpty() || !root.exists())
        return fail(error, QStringLiteral("The folder %1 is not there.").arg(driveRoot));
    // The copy is named after the last component of the source path, so a folder out/S1 copied to
    // the root E:/ lands in E:/S1.
    const QString target = root.filePath(source.dirName());
    if (!QFileInfo(target).isDir() && !root.mkdir(source.dirName()))
        return fail(error, QStringLiteral("The folder %1 cannot be made.").arg(target));
    // Files only, hidden ones included; subfolders are passed over.
    for (const QFileInfo &f : source.entryInfoList(QDir::Files | QDir::Hidden)) {
        const QString to = QDir(target).filePath(f.fileName());
        // QFile::copy refuses to overwrite, so the file already there has to go first. Write
        // permission is added before that because Windows will not delete a read-only file.
        if (QFileInfo::exists(to)) {
            QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
            if (!QFile::remove(to))
                return fail(error, QStringLiteral("%1 cannot be replaced.").arg(to));
        }
        QFile in(f.absoluteFilePath());
        if (!in.copy(to))
            return fail(error, QStringLiteral("%1 cannot be copied: %2").arg(f.fileName(), in.errorString()));
    }
    return true;
}

StagedPacket stagingOf(const QString &staging, const QString &shopName)
{
    return {QDir(staging).filePath(shopName), QDir(staging).filePath(shopName + QStringLiteral(".rar"))};
}

bool stagePacket(const QString &outgoingFolder, const QString &shopName, const QString &staging,
                 StagedPacket *staged, QString *error)
{
    if (staging.isEmpty())
        return fail(error, QStringLiteral("The staging folder cannot be made."));
    // The outgoing folder's own name must equal the shop name: copyFolderInto names the copy after
    // its source, while s.folder, which is listed for the archive below, is named after the shop.
    const StagedPacket s = stagingOf(staging, shopName);
    if (!copyFolderInto(outgoingFolder, staging, error))
        return false;
    QList<kv::archive::Entry> entries;
    // Each file is stored under a folder named after the shop, so x.dll of shop S1 becomes
    // S1/x.dll in the archive.
    for (const QFileInfo &f : QDir(s.folder).entryInfoList(QDir::Files))
        entries.push_back({shopName + QLatin1Char('/') + f.fileName(), f.absoluteFilePath()});
    QFile::remove(s.archive);
    if (!kv::archive::writeZip(s.archive, entries, error))
        return false;
    *staged = s;
    return true;
}

void removeStaging(const StagedPacket &staged)
{
    // An empty path must be skipped, since QDir would take it for the working directory and the
    // recursive removal would start there.
    if (!staged.folder.isEmpty())
        QDir(staged.folder).removeRecursively();
    if (!staged.archive.isEmpty())
        QFile::remove(staged.archive);
}

QString archiveContentType()
{
    return QStringLiteral("application/x-rar-compressed");
}

QString uploadFileName(const QString &shopName)
{
    return QStringLiteral("D:\\") + shopName + QStringLiteral(".rar");
}

QByteArray randomBoundary(int count)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray out;
    out.reserve(count);
    // bounded(62) gives 0 to 61, exactly the 62 letters and digits, so the string's terminating
    // zero is never drawn; a changed alphabet needs a changed bound.
    for (int i = 0; i < count; ++i)
        out.append(alphabet[QRandomGenerator::global()->bounded(62)]);
    return out;
}

QString uploadPath(const QString &hoInitial)
{
    return QLatin1Char('/') + hoInitial + QStringLiteral("/uploader.php");
}

QByteArray buildPostRequest(const QByteArray &archive, const QString &host, const QString &path,
                            const QString &field, const QString &fileName,
                            const QString &contentType, const QByteArray &boundary)
{
    // The body is put together first because its size goes into the Content-Length header. With
    // the boundary AB the part opens with --AB and the body closes with --AB--.
    const QByteArray crlf("\r\n");
    QByteArray body = "--" + boundary + crlf;
    body += "Content-Disposition: form-data; name=\"" + field.toLocal8Bit() + "\"; filename=\""
          + fileName.toLocal8Bit() + "\"" + crlf;
    body += "Content-Type: " + contentType.toLatin1() + crlf + crlf;
    body += archive;
    body += crlf + "--" + boundary + "--";
    QByteArray request = "POST " + path.toLocal8Bit() + "? HTTP/1.0" + crlf;
    request += "Host: " + host.toLocal8Bit() + crlf;
    request += "Content-Type: multipart/form-data, boundary=" + boundary + crlf;
    request += "Content-Length: " + QByteArray::number(body.size()) + crlf + crlf;
    return request + body;
}

namespace {

// The answer's first line decides: "HTTP/1.x 2xx ..." is delivery.
UploadOutcome answerOf(const QByteArray &received)
{
    // An answer without a line feed is judged as a whole; trimming also takes off the carriage
    // return before the line feed.
    const qsizetype lineEnd = received.indexOf('\n');
    const QByteArray line = (lineEnd < 0 ? received : received.left(lineEnd)).trimmed();
    if (line.isEmpty())
        return {false, false, QStringLiteral("The server closed the connection without an answer.")};
    const QList<QByteArray> parts = line.split(' ');
    // "HTTP/1.1 200 OK" splits into three parts and passes on the second, 200. "HTTP/1.1 404 Not
    // Found" does not, and the whole line becomes the failure text.
    const bool ok = parts.size() >= 2 && parts.at(0).startsWith("HTTP/")
                 && parts.at(1).size() == 3 && parts.at(1).startsWith('2');
    return {ok, false, ok ? QString() : QString::fromLatin1(line)};
}

} // namespace

UploadOutcome postUpload(const QString &host, quint16 port, const QByteArray &request,
                         const std::atomic<bool> *cancel, UploadWaits waits)
{
    const kv::net::Exchange e = kv::net::netModule().sendAndReadFirstLine(
        host, port, request, cancel, waits.connectMs, waits.silenceMs);
    // Cancellation is looked at before the error, so an upload the user stopped is reported as
    // cancelled even if the exchange carries an error text too.
    if (e.cancelled)
        return {false, true, {}};
    if (!e.error.isEmpty())
        return {false, false, e.error};
    return answerOf(e.received);
}

kv::mail::SmtpAccount packetMailAccount(kv::db::Database &shop)
{
    kv::mail::SmtpAccount a;
    const kv::db::RecordSet m = shop.query(shop.dialect().selectFirst(
        1, QStringLiteral("SMTPHost, SenderEmail, SMTPPassword FROM MediaSetup")));
    // Without a MediaSetup row the account goes back with its default values.
    if (m.eof())
        return a;
    // "host" or "host:port"; 465 when it names no port.
    const QUrl server(QStringLiteral("smtps://") + m.field(0).toString().trimmed());
    a.host = server.host();
    a.port = server.port(465);
    a.user = m.field(1).toString().trimmed();
    a.password = m.field(2).toString();
    a.caFile = kv::setting(QStringLiteral("Exchange/SmtpCaFile")).toString();
    return a;
}

kv::mail::OutgoingMail packetMail(kv::db::Database &shop, const QString &shopName,
                                  const QString &archive, const QDate &today,
                                  const QString &dateFormat)
{
    kv::mail::OutgoingMail mail;
    const kv::db::RecordSet m = shop.query(shop.dialect().selectFirst(
        1, QStringLiteral("SenderEmail, RecipientEmail FROM MediaSetup")));
    // Without a MediaSetup row the sender and recipient stay unset, while the subject, text and
    // attachment are still filled in.
    if (!m.eof()) {
        mail.from = m.field(0).toString().trimmed();
        mail.to = m.field(1).toString().trimmed();
    }
    mail.subject = shopName + QLatin1Char('~') + today.toString(dateFormat);
    mail.text = QStringLiteral("Hi,\r\nThis is a system genarated mail from your ") + shopName
              + QStringLiteral(" software.\r\n\r\nBest Regards,\r\nTavrin");
    mail.attachmentPath = archive;
    mail.attachmentName = shopName + QStringLiteral(".rar");
    return mail;
}

QString mailSentMessage()
{
    return QStringLiteral("Sending mail successfully.");
}

namespace {

QString daysOf(const QDate &first, const QDate &last)
{
    const QLocale here;
    // One day reads "of <day>", a longer range "from <day> to <day>", both in the short date
    // format of the application's default locale.
    return first == last ? QStringLiteral("of %1").arg(here.toString(first, QLocale::ShortFormat))
                         : QStringLiteral("from %1 to %2")
                               .arg(here.toString(first, QLocale::ShortFormat),
                                    here.toString(last, QLocale::ShortFormat));
}

} // namespace

QString driveSentMessage(const QDate &first, const QDate &last, const QString &packet)
{
    // Both values go into one arg call, which fills the places in a single pass, so a percent sign
    // in the path is not taken for another place.
    return QStringLiteral("The records %1 are on the drive: %2.\n\nTake the drive to the head "
                          "office.")
        .arg(daysOf(first, last), QDir::toNativeSeparators(packet));
}

QString uploadSentMessage(const QDate &first, const QDate &last, const QString &server)
{
    return QStringLiteral("The records %1 were sent to the exchange web server %2.")
        .arg(daysOf(first, last), server);
}

} // namespace kv::hoexchange
