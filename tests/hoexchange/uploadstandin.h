#pragma once

// The exchange web server's upload script on 127.0.0.1: it keeps the raw request of each
// upload and, once the whole request is in (by its Content-Length), answers with the reply it
// was given and closes (an empty reply: it closes without answering).

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

namespace kv::test {

class UploadStandIn : public QObject
{
public:
    explicit UploadStandIn(QByteArray reply);
    bool ok() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "127.0.0.1:<port>", as [Exchange] WebServer names it.
    QString hostAndPort() const;
    // The last request, byte for byte.
    QByteArray request;

private:
    QTcpServer m_server;
    QByteArray m_reply;
};

// The parts of an upload request, the boundary found in its Content-Type.
struct UploadParts
{
    QByteArray head;     // up to the empty line, without it
    QByteArray boundary;
    QByteArray body;     // everything after the empty line
    QByteArray archive;  // the file's bytes inside the body
};
UploadParts splitUpload(const QByteArray &request);

} // namespace kv::test
