/*
 * Answers uploads on the loopback address and takes the kept request apart again. Each connection
 * empties the shared request buffer, arriving pieces are added to it until the declared length is
 * reached, and splitUpload then cuts the bytes into their parts.
 */
#include "uploadstandin.h"

#include <QRegularExpression>
#include <QTcpSocket>

namespace kv::test {

UploadStandIn::UploadStandIn(QByteArray reply)
    : m_reply(std::move(reply))
{
    m_server.listen(QHostAddress::LocalHost);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        QTcpSocket *s = m_server.nextPendingConnection();
        request.clear();
        connect(s, &QTcpSocket::readyRead, this, [this, s] {
            request += s->readAll();
            const qsizetype head = request.indexOf("\r\n\r\n");
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Content-Length: (\\d+)"))
                                                  .match(QString::fromLatin1(request.left(head)));
            // Data may arrive in pieces, so this waits for more. The 4 is the empty line's length:
            // what follows it is the body.
            if (head < 0 || !m.hasMatch() || request.size() - head - 4 < m.captured(1).toLongLong())
                return;
            s->write(m_reply);
            s->disconnectFromHost();
        });
    });
}

QString UploadStandIn::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

UploadParts splitUpload(const QByteArray &request)
{
    UploadParts p;
    const qsizetype head = request.indexOf("\r\n\r\n");
    if (head < 0)
        return p;
    p.head = request.left(head);
    p.body = request.mid(head + 4);
    const qsizetype b = p.head.indexOf("boundary=");
    if (b >= 0)
        p.boundary = p.head.mid(b + 9).split('\r').value(0);
    const qsizetype start = p.body.indexOf("\r\n\r\n");
    const QByteArray closing = "\r\n--" + p.boundary + "--";
    // Without the closing boundary the archive stays empty, so a cut-off upload can't pass for a
    // whole one.
    if (start >= 0 && p.body.endsWith(closing))
        p.archive = p.body.mid(start + 4, p.body.size() - start - 4 - closing.size());
    return p;
}

} // namespace kv::test
