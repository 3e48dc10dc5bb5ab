/*
 * Tries the text as IPv4 and then as IPv6, leaving the grammar to inet_pton, which looks up no
 * names.
 */
#include "ipaddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>

namespace kv::net {

bool isIpAddress(const QString &text)
{
    if (text.isEmpty() || text.size() > 100)
        return false;
    // Also keeps out a zero character, at which inet_pton would stop reading and accept the part
    // before it.
    for (const QChar c : text)
        if (c.unicode() > 0x7e || c.unicode() <= 0x20)
            return false;
    QByteArray address = text.toLatin1();
    in_addr v4;
    if (::inet_pton(AF_INET, address.constData(), &v4) == 1)
        return true;
    const qsizetype percent = address.indexOf('%');
    // inet_pton knows no interface suffix, so it is checked and cut off here: "fe80::1%eth0" is
    // tested as "fe80::1".
    if (percent >= 0) {
        const QByteArray scope = address.mid(percent + 1);
        if (scope.isEmpty())
            return false;
        for (const char c : scope)
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'))
                return false;
        address.truncate(percent);
    }
    in6_addr v6;
    return ::inet_pton(AF_INET6, address.constData(), &v6) == 1;
}

} // namespace kv::net
