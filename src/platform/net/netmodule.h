#pragma once

// What the program does over the network, done in the module kelvora_net (platform/modules.h)
// so that the network library and the dozen libraries it brings are loaded only when the
// network is first used. Every function blocks until its work has ended.

#include "platform/modules.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <atomic>

namespace kv::net {

// An HTTP GET of a whole answer.
struct Download
{
    // Why the transfer was ended before its answer: too large, no connection within the
    // connect time, asked to stop, or the server silent for longer than the silence time.
    enum class Stop { None, TooLarge, NoConnection, Cancelled, Silent };
    Stop stop = Stop::None;
    int status = 0;         // the HTTP status, 0 without one
    bool failed = false;    // the transport reported an error
    QString error;          // its wording
    bool cut = false;       // the server closed the connection before the whole answer came
    QByteArray body;
};

// A request sent over TCP and what came back up to the end of the answer's first line.
struct Exchange
{
    bool cancelled = false;
    QString error; // not empty: no connection, a transport error or a silent server
    QByteArray received;
};

class NetModule
{
public:
    static constexpr const char *kModule = "kelvora_net";
    static constexpr int kVersion = 2;

    // The answer to a GET of a short text, or "" with *answered false when there was none
    // within timeoutMs (or an error).
    virtual QByteArray fetchText(const QUrl &url, int timeoutMs, bool *answered) const = 0;
    // A GET that must have sent its request within connectMs, hears something at least every
    // silenceMs, ends above maxBytes and looks at `cancel` every 50 ms.
    virtual Download download(const QUrl &url, qint64 maxBytes, const std::atomic<bool> *cancel,
                              int connectMs, int silenceMs) const
        = 0;
    // True when host accepts a TCP connection on port within timeoutMs (closed again at once).
    virtual bool acceptsConnection(const QString &host, quint16 port, int timeoutMs) const = 0;
    // True when a network interface other than the loopback one is up, running and addressed.
    virtual bool hasActiveNetworkInterface() const = 0;
    // Connects within connectMs, writes the request and reads until the first line of the
    // answer is in or the server closes; silent for more than silenceMs at any step fails.
    // `cancel` is looked at every 100 ms.
    virtual Exchange sendAndReadFirstLine(const QString &host, quint16 port,
                                          const QByteArray &request,
                                          const std::atomic<bool> *cancel, int connectMs,
                                          int silenceMs) const
        = 0;

protected:
    ~NetModule() = default;
};

inline const NetModule &netModule()
{
    return kv::modules::get<NetModule>();
}

} // namespace kv::net
