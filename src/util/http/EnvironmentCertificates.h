#pragma once

#include <QString>

namespace Http {

// The variable that names a PEM file of further certificate authorities to trust, as a
// stand-in stack for trying the program hands its certificate over.
extern const char *const TrustedCertificatesVariable;

// Adds the certificates of that file to the authorities of Qt's default TLS configuration,
// beside the system's; certificates are still verified. Empty when the variable is unset or the
// file was taken; otherwise why nothing was added (a file that cannot be read or holds no
// certificate). GUI thread, before the first connection.
QString trustCertificatesFromEnvironment();

} // namespace Http
