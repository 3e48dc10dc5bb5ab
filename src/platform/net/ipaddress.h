#pragma once

// IP addresses written as text, checked without the network library.

#include <QString>

namespace kv::net {

// True when the text is an IPv4 address in dotted form or an IPv6 address, the latter with
// an interface after '%' (letters, digits, '_', '-', '.') allowed. Nothing else around it.
bool isIpAddress(const QString &text);

} // namespace kv::net
