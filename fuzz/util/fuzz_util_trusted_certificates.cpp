// Reads fuzzed bytes as the PEM file of further certificate authorities that the environment
// names: nothing is added unless the file holds a certificate, and then only certificates of the
// file join the default configuration's authorities, each once.
#include "FuzzSupport.h"
#include "util/http/EnvironmentCertificates.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <cstdint>

namespace {

QTemporaryDir *folder = nullptr;
QSslConfiguration *original = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(quiet);
    folder = new QTemporaryDir;
    original = new QSslConfiguration(QSslConfiguration::defaultConfiguration());
    qputenv(Http::TrustedCertificatesVariable, folder->filePath(QStringLiteral("authorities.pem")).toUtf8());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    {
        QFile file(folder->filePath(QStringLiteral("authorities.pem")));
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
    }
    QSslConfiguration::setDefaultConfiguration(*original);
    const QList<QSslCertificate> before = original->caCertificates();
    const QString refusal = Http::trustCertificatesFromEnvironment();
    const QList<QSslCertificate> after = QSslConfiguration::defaultConfiguration().caCertificates();
    const QList<QSslCertificate> inFile = QSslCertificate::fromData(bytes, QSsl::Pem);
    check(refusal.isEmpty() == !inFile.isEmpty());
    if (!refusal.isEmpty())
        check(after == before);
    for (const QSslCertificate &certificate : after)
        check(before.contains(certificate) || inFile.contains(certificate));
    check(after.size() <= before.size() + inFile.size());
    return 0;
}
