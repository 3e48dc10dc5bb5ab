#pragma once

// Why a mail transfer failed, as far as the one who set the mail up can act on it: the
// server cannot be reached, it refused the login, its certificate could not be verified, it
// does not speak TLS from the first byte on that port, the connection broke off, it stayed
// silent; otherwise something else (the transport's own words tell it).

namespace kv::mail {

enum class TransportFault { None, Unreachable, LoginDenied, Certificate, NotTls, Cut, Silent, Other };

} // namespace kv::mail
