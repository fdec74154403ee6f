/*
 * Reads a PEM file named by an environment variable and merges its certificates into the
 * process-wide default TLS configuration. Each failure returns its message before that
 * configuration is touched, so the change is made whole or not at all.
 */
#include "util/http/EnvironmentCertificates.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace Http {

const char *const TrustedCertificatesVariable = "ZUREDI_TRUSTED_CERTIFICATES";

QString trustCertificatesFromEnvironment()
{
    const QString path = qEnvironmentVariable(TrustedCertificatesVariable);
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: cannot read %2: %3")
            .arg(QLatin1String(TrustedCertificatesVariable), path, file.errorString());
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        return QStringLiteral("%1: no certificate in %2").arg(QLatin1String(TrustedCertificatesVariable), path);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The list starts from the present authorities because setCaCertificates replaces the whole
    // set.
    QList<QSslCertificate> authorities = configuration.caCertificates();
    for (const QSslCertificate &certificate : certificates) {
        // A certificate that is already present, or repeated in the file, is added once.
        if (!authorities.contains(certificate))
            authorities << certificate;
    }
    configuration.setCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return {};
}

} // namespace Http
