// The module kelvora_net: the network work of the program, on Qt Network.

#include "netmodule.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <QTimer>

namespace kv::net {

namespace {

// Turns Qt's asynchronous network classes into blocking calls: the two HTTP methods run an event
// loop of their own, the socket methods use the waitFor functions. Each call makes its own objects
// and the class keeps no state, so calls on different threads share nothing here.
class QtNetModule final : public NetModule
{
public:
    QByteArray fetchText(const QUrl &url, int timeoutMs, bool *answered) const override
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setTransferTimeout(timeoutMs);
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The transfer timeout starts anew whenever bytes move, so a trickling answer could
        // outlast it. This timer bounds the whole: with 3000 ms it ends the wait at 3500, leaving
        // the request's own timeout room to act first.
        guard.start(timeoutMs + 500);
        // A reply that has already finished would never quit the loop, hence the test. User input
        // is held back while the loop runs, so a click cannot start other work in the middle of
        // this call.
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);

        QByteArray text;
        *answered = reply->isFinished() && reply->error() == QNetworkReply::NoError;
        if (*answered)
            text = reply->readAll();
        // Stops a reply the guard gave up on; a finished one is unaffected.
        reply->abort();
        delete reply;
        return text;
    }

    Download download(const QUrl &url, qint64 maxBytes, const std::atomic<bool> *cancel,
                      int connectMs, int silenceMs) const override
    {
        // The calling thread's own manager and loop: nothing here touches a window.
        QNetworkAccessManager manager;
        QNetworkRequest request(url);
        request.setTransferTimeout(silenceMs);
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        Download result;
        // The first reason wins, and it must be stored before abort(), which finishes the reply
        // and so ends the loop.
        auto end = [&](Download::Stop why) {
            if (result.stop == Download::Stop::None)
                result.stop = why;
            reply->abort();
        };
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                         [&](qint64 received, qint64 total) {
                             // The announced length counts as well: with a limit of 1000, an
                             // answer that declares 5000 bytes is stopped at the first progress
                             // report. Without a declared length total is -1, and the received
                             // bytes decide.
                             if (received > maxBytes || total > maxBytes)
                                 end(Download::Stop::TooLarge);
                         });
        // The request must be on its way within the connect time.
        QTimer connecting;
        connecting.setSingleShot(true);
        QObject::connect(&connecting, &QTimer::timeout, reply,
                         [&] { end(Download::Stop::NoConnection); });
        // Once the request is sent this timer has done its work; from then on the transfer timeout
        // watches for silence.
        QObject::connect(reply, &QNetworkReply::requestSent, &connecting, &QTimer::stop);
        connecting.start(connectMs);
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, reply, [&] {
            if (cancel && cancel->load())
                end(Download::Stop::Cancelled);
        });
        // Setting an atomic flag wakes no event loop, so it is looked at every 50 ms.
        look.start(50);
        if (!reply->isFinished())
            loop.exec();
        // The transfer timeout ends a silent transfer as if it were cancelled; only this
        // code cancels otherwise, and it says why first.
        if (result.stop == Download::Stop::None
            && (reply->error() == QNetworkReply::OperationCanceledError
                || reply->error() == QNetworkReply::TimeoutError))
            result.stop = Download::Stop::Silent;
        // Stays 0 when no HTTP answer arrived.
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.failed = reply->error() != QNetworkReply::NoError;
        result.error = reply->errorString();
        result.cut = reply->error() == QNetworkReply::RemoteHostClosedError;
        // The body is handed over only after a complete, successful transfer; a stopped or failed
        // one leaves it empty.
        if (result.stop == Download::Stop::None && !result.failed)
            result.body = reply->readAll();
        delete reply;
        return result;
    }

    bool acceptsConnection(const QString &host, quint16 port, int timeoutMs) const override
    {
        QTcpSocket socket;
        socket.connectToHost(host, port);
        // Only the connection is tried and nothing is sent, so true says that something listens on
        // the port, not that it gives useful answers.
        const bool connected = socket.waitForConnected(timeoutMs);
        socket.abort();
        return connected;
    }

    bool hasActiveNetworkInterface() const override
    {
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface &i : interfaces) {
            const auto flags = i.flags();
            if (flags.testFlag(QNetworkInterface::IsLoopBack))
                continue;
            // Up means switched on, running means that it has its resources, such as a plugged
            // cable; an address is needed too. This looks at the machine alone and does not test
            // whether anything can be reached.
            if (flags.testFlag(QNetworkInterface::IsUp)
                && flags.testFlag(QNetworkInterface::IsRunning) && !i.addressEntries().isEmpty())
                return true;
        }
        return false;
    }

    Exchange sendAndReadFirstLine(const QString &host, quint16 port, const QByteArray &request,
                                  const std::atomic<bool> *cancel, int connectMs,
                                  int silenceMs) const override
    {
        // The waits are cut into slices of this length, so a cancel is noticed within about a
        // tenth of a second however long the allowed silence is.
        constexpr int kLook = 100; // how often a wait looks at `cancel`, in ms
        auto cancelled = [cancel] { return cancel && cancel->load(); };
        Exchange stopped;
        stopped.cancelled = true;
        auto failed = [](const QString &why) {
            Exchange e;
            e.error = why;
            return e;
        };
        auto silent = [&](int ms) {
            return failed(QStringLiteral("The server %1 did not answer for %2 seconds.")
                              .arg(host)
                              .arg(ms / 1000));
        };
        QTcpSocket socket;
        socket.connectToHost(host, port);
        QElapsedTimer quiet;
        quiet.start();
        while (socket.state() != QAbstractSocket::ConnectedState) {
            if (cancelled())
                return stopped;
            if (socket.waitForConnected(kLook))
                break;
            // A slice that ends without a connection is a failure only when the socket has fallen
            // back to unconnected. Otherwise the loop goes on until connectMs is used up.
            if (socket.state() == QAbstractSocket::UnconnectedState)
                return failed(socket.errorString());
            if (quiet.elapsed() > connectMs)
                return silent(connectMs);
        }

        Exchange answer;
        auto closedByServer = [&] {
            return socket.state() == QAbstractSocket::UnconnectedState
                || socket.error() == QAbstractSocket::RemoteHostClosedError;
        };
        // A server that answers and closes before taking the whole request: the answer decides.
        socket.write(request);
        quiet.restart();
        while (socket.bytesToWrite() > 0 && !closedByServer()) {
            if (cancelled())
                return stopped;
            if (socket.waitForBytesWritten(kLook)) {
                // Progress restarts the clock, so silenceMs limits each pause and not the whole
                // sending.
                quiet.restart();
                continue;
            }
            if (closedByServer())
                break;
            // A slice in which nothing moved leaves a timeout error, and UnknownSocketError is
            // what a socket reports before any error. Both mean wait on; anything else ends the
            // exchange.
            if (socket.error() != QAbstractSocket::SocketTimeoutError
                && socket.error() != QAbstractSocket::UnknownSocketError)
                return failed(socket.errorString());
            if (quiet.elapsed() > silenceMs)
                return silent(silenceMs);
        }
        quiet.restart();
        for (;;) {
            // Reading comes before the test for the end, so bytes that arrived just ahead of the
            // close are kept. If the server closes without a line break, the answer is whatever
            // came, possibly nothing.
            answer.received += socket.readAll();
            if (answer.received.contains('\n') || closedByServer())
                break;
            if (cancelled())
                return stopped;
            if (socket.waitForReadyRead(kLook)) {
                quiet.restart();
                continue;
            }
            if (closedByServer())
                continue; // what came last is read above
            if (socket.error() != QAbstractSocket::SocketTimeoutError
                && socket.error() != QAbstractSocket::UnknownSocketError)
                return failed(socket.errorString());
            if (quiet.elapsed() > silenceMs)
                return silent(silenceMs);
        }
        // Takes in what else has arrived by now, so `received` can reach past the first line.
        answer.received += socket.readAll();
        socket.abort();
        return answer;
    }
};

const QtNetModule theNetModule;

} // namespace

} // namespace kv::net

// The loader looks this exported function up by name; it gives the address of the one table above,
// or null to a program asking for another version.
KV_MODULE_ENTRY(kv::net::NetModule, kv::net::theNetModule)
