/*
 * Prepares goods packets and the places a shop can fetch them from. A packet database is created,
 * filled row by row and closed, then zipped or copied to a drive folder. For HTTP, a small local
 * server answers from tables the test fills beforehand and notes the paths asked for. The last
 * function points the session and the program's settings at such a server.
 */
#include "goodspacketfixture.h"

#include "support/shops/shopprofile.h"

#include "core/session.h"
#include "core/zunik.h"
#include "platform/archive/archive.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

namespace kv::test {

GoodsPacketFile::GoodsPacketFile(const QString &path)
    : m_path(path)
{
    // Makes missing parent folders first, so the packet can be created at any path the test picks.
    QDir().mkpath(QFileInfo(path).path());
    kv::hoexchange::createGoodsPacket(path);
    kv::hoexchange::openPacket(m_db, path);
}

GoodsPacketFile::~GoodsPacketFile()
{
    close();
}

void GoodsPacketFile::addLine(const QString &billNo, const QString &pid, int quantity,
                              double price, const QString &styleNo, const QString &designNo,
                              const QDate &date)
{
    // Values follow the table's column order. The fifth is the line's amount: 3 pieces at 250 give
    // 750.
    addRow(QStringLiteral("ReceiveProduct"),
           {billNo, pid, quantity, price, price * quantity, styleNo, designNo,
            date.toString(Qt::ISODate), QStringLiteral("Plain"), QStringLiteral("Blue"),
            QStringLiteral("R-1")});
}

void GoodsPacketFile::addPieces(const QString &billNo, const QString &pid, int count,
                                const QString &price, const QString &styleNo, const QDate &date,
                                const QString &prefix, const QString &headOfficeBill)
{
    kv::db::Transaction tx(m_db);
    // Numbers start at 1 and are padded to four digits: prefix "A" and count 2 give A0001 and
    // A0002.
    for (int i = 1; i <= count; ++i)
        addRow(QStringLiteral("Barcode"),
               {billNo, pid, prefix + QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), price,
                styleNo, QStringLiteral("D1"), date.toString(Qt::ISODate), headOfficeBill});
    tx.commit();
}

void GoodsPacketFile::addRow(const QString &table, const QVariantList &values)
{
    // One placeholder per value, so three values give "?,?,?". No columns are named, so the list
    // must match the table's columns in number and order.
    const QString marks = QStringList(values.size(), QStringLiteral("?")).join(u',');
    m_db.exec(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks), values);
}

void GoodsPacketFile::close()
{
    if (m_db.isOpen())
        m_db.close();
}

bool zipPacket(const QString &archive, const QString &packet, const QString &entryName)
{
    QFile::remove(archive);
    return kv::archive::writeZip(archive, {{entryName, packet}});
}

bool putOnDrive(const QString &root, const QString &shop, const QString &packet)
{
    const QString folder = root + QLatin1Char('/') + shop + QLatin1Char('G');
    // QFile::copy does not overwrite, so a second packet for the same shop and root returns false.
    return QDir().mkpath(folder)
        && QFile::copy(packet, folder + QLatin1Char('/') + kv::hoexchange::goodsPacketFileName());
}

WebStandIn::WebStandIn()
{
    // No port is given, so the system picks a free one; hostAndPort() reads it afterwards.
    m_server.listen(QHostAddress::LocalHost);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { take(); });
}

QString WebStandIn::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort());
}

void WebStandIn::take()
{
    // One signal can stand for several waiting connections, so all are taken.
    while (QTcpSocket *s = m_server.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
            // Peeking leaves a partial request in the socket, to be seen whole once the blank line
            // ending its headers arrives.
            const QByteArray request = s->peek(s->bytesAvailable());
            if (!request.contains("\r\n\r\n"))
                return;
            s->readAll();
            const QString path = QString::fromLatin1(request.split(' ').value(1));
            m_requested << path;
            // A status set by answer() wins over the default, even for a path that has a body.
            int status = m_status.value(path, m_bodies.contains(path) ? 200 : 404);
            const QByteArray body = status == 200 ? m_bodies.value(path) : QByteArray("no");
            // The length is that of the full body even when cut: of 10 bytes, 10 are announced and
            // 5 sent.
            s->write("HTTP/1.0 " + QByteArray::number(status) + " X\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                     + (m_cut.contains(path) ? body.left(body.size() / 2) : body));
            s->disconnectFromHost();
        });
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }
}

void receiveByHttpFrom(kv::db::Database &shop, const ProgramFolder &folder, const QString &shopName,
                       const QString &webServer, const QString &staging)
{
    gAppConfig = ShopProfile {.licence = QStringLiteral("17"), .name = shopName}.insert(shop);
    shop.exec(QStringLiteral("UPDATE sysinfo SET hoInitial = 'HO'"));
    gTransferMedia = QStringLiteral("By HTTP");
    // Replaces the real check, so the result does not depend on the machine's network.
    kv::core::setInternetProbe([](std::int16_t &flags) {
        flags = 2;
        return true;
    });
    folder.setSetting(QStringLiteral("Exchange/Staging"), staging);
    folder.setSetting(QStringLiteral("Exchange/WebServer"), webServer);
}

} // namespace kv::test
