#include "support/databases/pgrelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace kv::test {

namespace {

// The requests a client may send before its startup message, each answered by the server
// with one byte (SSL, GSS encryption), or ending the connection (cancel).
constexpr quint32 kSslRequest = 80877103;
constexpr quint32 kGssEncRequest = 80877104;
constexpr quint32 kCancelRequest = 80877102;

quint32 bigEndian(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return (quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]);
}

bool sendAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

void closeBoth(int &a, int &b)
{
    for (int *fd : {&a, &b}) {
        if (*fd >= 0) {
            ::shutdown(*fd, SHUT_RDWR);
            ::close(*fd);
            *fd = -1;
        }
    }
}

int connectTo(const QString &host, int port)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), std::to_string(port).c_str(), &hints, &found)
        != 0)
        return -1;
    int fd = -1;
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

} // namespace

// One connection through the relay: what the client sent, split into the protocol's messages
// (a COMMIT is one simple query), and whether a COMMIT passed on waits for its answer.
struct PgRelay::Pair
{
    int client = -1;
    int server = -1;
    std::string fromClient; // bytes not yet a whole message
    bool typed = false; // past the startup message: every message begins with its type
    bool awaitingAnswer = false;

    bool open() const { return client >= 0 && server >= 0; }

    // The next whole message of the client's, or an empty string.
    std::string nextMessage()
    {
        const size_t head = typed ? 5 : 4;
        if (fromClient.size() < head)
            return {};
        const size_t length = bigEndian(fromClient.data() + (typed ? 1 : 0)) + (typed ? 1 : 0);
        if (fromClient.size() < length)
            return {};
        std::string message = fromClient.substr(0, length);
        fromClient.erase(0, length);
        if (!typed && length >= 8) {
            const quint32 code = bigEndian(message.data() + 4);
            typed = code != kSslRequest && code != kGssEncRequest && code != kCancelRequest;
        }
        return message;
    }
};

namespace {

bool isCommit(const std::string &message)
{
    if (message.size() < 6 || message[0] != 'Q')
        return false;
    QString query = QString::fromUtf8(message.data() + 5).trimmed();
    if (query.endsWith(QLatin1Char(';')))
        query.chop(1);
    return query.trimmed().compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0;
}

} // namespace

PgRelay::PgRelay(const QString &serverHost, int serverPort)
    : m_serverHost(serverHost)
    , m_serverPort(serverPort)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = 0;
    socklen_t size = sizeof at;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&at), sizeof at) != 0
        || ::listen(fd, 64) != 0 || ::getsockname(fd, reinterpret_cast<sockaddr *>(&at), &size) != 0
        || ::pipe(m_wake) != 0) {
        m_error = QStringLiteral("The relay could not listen: %1").arg(QString::fromLocal8Bit(
            std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return;
    }
    m_listening = fd;
    m_port = ntohs(at.sin_port);
    m_thread = std::thread([this] { run(); });
}

PgRelay::~PgRelay()
{
    if (m_thread.joinable()) {
        m_stop = true;
        const char wake = 0;
        (void)!::write(m_wake[1], &wake, 1);
        m_thread.join();
    }
    for (int fd : {m_listening, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

kv::db::ConnectionSpec PgRelay::through(kv::db::ConnectionSpec spec) const
{
    spec.host = QStringLiteral("127.0.0.1");
    spec.port = m_port;
    return spec;
}

void PgRelay::cutNextCommit(Cut how, bool thenRefuse)
{
    m_armed = (how == Cut::AfterCommit ? 1 : 2) + (thenRefuse ? 4 : 0);
}

void PgRelay::setSilent(bool silent)
{
    m_silent = silent;
    const int turn = ++m_turnsAsked;
    const char wake = 1;
    (void)!::write(m_wake[1], &wake, 1);
    while (m_thread.joinable() && m_turnsTaken.load() < turn)
        std::this_thread::yield();
}

void PgRelay::run()
{
    std::vector<Pair> pairs;
    std::vector<char> buffer(64 * 1024);
    bool wasSilent = false;
    while (!m_stop) {
        std::vector<pollfd> watched {{m_wake[0], POLLIN, 0}, {m_listening, POLLIN, 0}};
        // What setSilent asked is taken here, before anything more is read.
        const int turn = m_turnsAsked.load();
        const bool silent = m_silent;
        if (wasSilent && !silent) {
            // What the connections held silent sent never reaches the server.
            for (Pair &p : pairs)
                closeBoth(p.client, p.server);
            pairs.clear();
        }
        wasSilent = silent;
        m_turnsTaken = turn;
        for (const Pair &p : pairs) {
            // A COMMIT passed on waits for its answer: the client is not read meanwhile.
            watched.push_back({p.awaitingAnswer || silent ? -1 : p.client, POLLIN, 0});
            watched.push_back({silent ? -1 : p.server, POLLIN, 0});
        }
        // Silent: looked at again now and then, to pass on once it speaks again.
        if (::poll(watched.data(), watched.size(), silent ? 50 : 1000) < 0)
            continue;
        if (watched[0].revents) {
            // Woken: to stop, or to take a change of setSilent before anything is read.
            char drained[16];
            (void)!::read(m_wake[0], drained, sizeof drained);
            if (m_stop)
                break;
            continue;
        }
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair &p = pairs[i];
            const short fromClient = watched[2 + 2 * i].revents;
            const short fromServer = watched[3 + 2 * i].revents;
            if (fromServer && p.open()) {
                const ssize_t n = ::recv(p.server, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n <= 0 || p.awaitingAnswer) {
                    // The server ended the connection, or answered the COMMIT cut after it:
                    // the answer is dropped with the connection.
                    closeBoth(p.client, p.server);
                } else if (!sendAll(p.client, buffer.data(), size_t(n))) {
                    closeBoth(p.client, p.server);
                }
            }
            if (fromClient && p.open() && !p.awaitingAnswer) {
                const ssize_t n = ::recv(p.client, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n <= 0) {
                    closeBoth(p.client, p.server);
                    continue;
                }
                p.fromClient.append(buffer.data(), size_t(n));
                for (std::string m = p.nextMessage(); !m.empty() && p.open();
                     m = p.nextMessage()) {
                    const int armed = isCommit(m) ? m_armed.exchange(0) : 0;
                    if (armed & 4)
                        m_refusing = true;
                    if (armed)
                        ++m_cut;
                    if ((armed & 3) == 2) {
                        closeBoth(p.client, p.server);
                        break;
                    }
                    if (!sendAll(p.server, m.data(), m.size())) {
                        closeBoth(p.client, p.server);
                        break;
                    }
                    if ((armed & 3) == 1)
                        p.awaitingAnswer = true;
                }
            }
        }
        std::erase_if(pairs, [](const Pair &p) { return !p.open(); });
        if (watched[1].revents & POLLIN) {
            const int client = ::accept(m_listening, nullptr, nullptr);
            if (client >= 0) {
                // Refusing: the connection is closed as soon as it is made, as by a server
                // that is not there.
                const int server = m_refusing ? -1 : connectTo(m_serverHost, m_serverPort);
                if (server < 0)
                    ::close(client);
                else
                    pairs.push_back(Pair {client, server, {}, false, false});
            }
        }
    }
    for (Pair &p : pairs)
        closeBoth(p.client, p.server);
}

} // namespace kv::test
