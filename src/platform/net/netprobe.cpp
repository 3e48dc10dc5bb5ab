/*
 * Forwards the probes to the network module, screening host and port first.
 */
#include "netprobe.h"

#include "netmodule.h"

namespace kv::net {

bool acceptsConnection(const QString &host, int port, int timeoutMs)
{
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535)
        return false;
    // Unchecked, port 65616 would wrap to 80 here.
    return netModule().acceptsConnection(host.trimmed(), quint16(port), timeoutMs);
}

bool hasActiveNetworkInterface()
{
    return netModule().hasActiveNetworkInterface();
}

} // namespace kv::net
