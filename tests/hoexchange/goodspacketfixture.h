#pragma once

// Goods packets as the head office writes them, archives of them, and a web server on
// 127.0.0.1 that serves them.

#include "hoexchange/exchangefiles.h"

#include "support/databases/fixture.h"

#include "platform/db/database.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QVariantList>

namespace kv::test {

// A fresh goods packet file, open for filling.
class GoodsPacketFile
{
public:
    explicit GoodsPacketFile(const QString &path);
    ~GoodsPacketFile();
    bool ok() const { return m_db.isOpen(); }
    QString path() const { return m_path; }
    kv::db::Database &db() { return m_db; }

    // A challan line: challan, goods id, quantity, unit price, style, design, receive date.
    void addLine(const QString &billNo, const QString &pid, int quantity, double price,
                 const QString &styleNo, const QString &designNo, const QDate &date);
    // `count` pieces of a challan line, barcode numbers "<prefix>0001"…
    void addPieces(const QString &billNo, const QString &pid, int count, const QString &price,
                   const QString &styleNo, const QDate &date, const QString &prefix,
                   const QString &headOfficeBill = QStringLiteral("HO-1"));
    // A row of any packet table, values in packet position order.
    void addRow(const QString &table, const QVariantList &values);
    // Closes the file (a packet travels closed).
    void close();

private:
    QString m_path;
    kv::db::Database m_db;
};

// A ZIP archive at `archive` holding `packet` under `entryName`
// ("<shop>G/Recive Product.dll" for the shop's own packet).
bool zipPacket(const QString &archive, const QString &packet, const QString &entryName);

// The packet's folder <root>/<shop>G/ on a drive, with a copy of the packet in it.
bool putOnDrive(const QString &root, const QString &shop, const QString &packet);

// The session's shop made to receive by HTTP: its profile named `shopName` (gAppConfig),
// head-office initial "HO", medium "By HTTP", the computer on line, [Exchange] WebServer
// `webServer` and the staging in `staging`.
void receiveByHttpFrom(kv::db::Database &shop, const ProgramFolder &folder, const QString &shopName,
                       const QString &webServer, const QString &staging);

// An HTTP/1.0 server on 127.0.0.1 answering GETs by path: 200 with the body of a known path,
// the path's own status when one is set, 404 otherwise.
class WebStandIn : public QObject
{
public:
    WebStandIn();
    bool ok() const { return m_server.isListening(); }
    QString hostAndPort() const;
    void serve(const QString &path, const QByteArray &body) { m_bodies.insert(path, body); }
    void answer(const QString &path, int status) { m_status.insert(path, status); }
    // The path's body is announced whole but only its first half sent before the connection
    // is closed: a download cut off.
    void cutOff(const QString &path) { m_cut.insert(path); }
    QStringList requested() const { return m_requested; }

private:
    void take();
    QTcpServer m_server;
    QHash<QString, QByteArray> m_bodies;
    QHash<QString, int> m_status;
    QSet<QString> m_cut;
    QStringList m_requested;
};

} // namespace kv::test
