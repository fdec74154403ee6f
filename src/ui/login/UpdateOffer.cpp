/*
 * Compares the server's packages with the running build by version order, then vets a download
 * address in two steps: first by its text alone, with no network traffic, then with a HEAD
 * request. The functions share no state. An index from choose refers to the list passed in, and
 * reachable takes its URL as given, so the scheme and host check has to come from offerable
 * beforehand.
 */
#include "ui/login/UpdateOffer.h"

#include "LibraryLogging.h"

#include "util/http/SyncHttp.h"

namespace UpdateOffer {

QORMPackageVersion packageVersion(const Qorm::ClientPackage &package)
{
    return QORMPackageVersion(package.version, package.build);
}

int choose(const QORMPackageVersion &own, const QList<Qorm::ClientPackage> &packages, Qorm::App product,
    const QString &platform)
{
    int taken = -1;
    QORMPackageVersion takenVersion;
    for (int i = 0; i < packages.size(); ++i) {
        const Qorm::ClientPackage &package = packages.at(i);
        qCDebug(lcLibrary) << "checking:" << package.fileName;
        if (package.product != product || package.platform != platform)
            continue;
        const QORMPackageVersion version = packageVersion(package);
        // Equal versions are skipped too; as the hash takes no part in the order, a package
        // differing only in its hash is not newer.
        if (own > version || !(own < version))
            continue;
        // The strict comparison keeps the earlier of two equal packages.
        if (taken < 0 || takenVersion < version) {
            qCDebug(lcLibrary) << "  matched";
            taken = i;
            takenVersion = version;
        }
    }
    return taken;
}

QUrl offerable(const QString &localUrl, const QHostAddress &adminHost)
{
    const QUrl url(localUrl, QUrl::StrictMode);
    if (!url.isValid() || adminHost.isNull())
        return QUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QUrl();
    // Only a literal address parses, so a host name is refused without a lookup. An IPv4 address
    // in IPv6-mapped form equals its plain form.
    QHostAddress host;
    if (!host.setAddress(url.host()) || !host.isEqual(adminHost, QHostAddress::ConvertV4MappedToIPv4))
        return QUrl();
    return url;
}

bool reachable(const QUrl &url, int timeoutMs)
{
    const bool secure = url.scheme().toLower() == QLatin1String("https");
    const int port = url.port(secure ? 443 : 80);
    SyncHttp http(url.host(), secure ? Http::HTTPS : Http::HTTP, quint16(port));
    http.setTimeout(timeoutMs);
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    const qint64 answer = http.syncHead(path);
    qCDebug(lcLibrary) << "head:" << url.host() << path << answer;
    return answer >= 1;
}

} // namespace UpdateOffer
