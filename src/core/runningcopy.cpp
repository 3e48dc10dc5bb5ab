#include "runningcopy.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

namespace kv::core {

namespace {

QLocalServer *g_copyServer = nullptr;

} // namespace

// A socket name for the caption: the caption may hold any character.
QString runningCopyName(const QString &caption)
{
    const QByteArray digest = QCryptographicHash::hash(caption.toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("kelvora-main-") + QString::fromLatin1(digest.toHex().left(24));
}

bool isCopyRunning(const QString &caption)
{
    if (g_copyServer && g_copyServer->serverName() == runningCopyName(caption))
        return false; // that is this copy
    QLocalSocket socket;
    socket.connectToServer(runningCopyName(caption));
    const bool found = socket.waitForConnected(1000);
    socket.abort();
    return found;
}

bool announceRunningCopy(const QString &caption)
{
    stopAnnouncingCopy();
    const QString name = runningCopyName(caption);
    g_copyServer = new QLocalServer;
    g_copyServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Later copies only connect to learn that this one is up.
    QObject::connect(g_copyServer, &QLocalServer::newConnection, g_copyServer, [] {
        while (QLocalSocket *s = g_copyServer->nextPendingConnection()) {
            s->disconnectFromServer();
            s->deleteLater();
        }
    });
    if (g_copyServer->listen(name))
        return true;
    // A socket left behind by a copy that did not end properly.
    if (!isCopyRunning(caption)) {
        QLocalServer::removeServer(name);
        if (g_copyServer->listen(name))
            return true;
    }
    delete g_copyServer;
    g_copyServer = nullptr;
    return false;
}

void stopAnnouncingCopy()
{
    if (g_copyServer) {
        g_copyServer->close();
        delete g_copyServer;
        g_copyServer = nullptr;
    }
}

} // namespace kv::core
