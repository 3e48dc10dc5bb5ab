#pragma once

// Small network probes: whether a server accepts a connection, whether the computer is on
// a network at all.

#include <QString>

namespace kv::net {

// True when host accepts a TCP connection on port within timeoutMs milliseconds. The
// connection is closed again at once; nothing is sent.
bool acceptsConnection(const QString &host, int port, int timeoutMs);

// True when a network interface other than the loopback one is up and running.
bool hasActiveNetworkInterface();

} // namespace kv::net
