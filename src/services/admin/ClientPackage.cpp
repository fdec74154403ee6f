#include "services/admin/ClientPackage.h"
#include "LibraryLogging.h"

#include <QDebug>
#include <QFileInfo>
#include <QRegularExpression>

namespace Qorm {

namespace {

const QString productKey = QStringLiteral("product");
const QString versionKey = QStringLiteral("version");
const QString buildKey = QStringLiteral("build");
const QString platformKey = QStringLiteral("platform");
const QString fileNameKey = QStringLiteral("filename");
const QString localUrlKey = QStringLiteral("local_url");
const QString gatewayUrlKey = QStringLiteral("gateway_url");

const QString prefix = QStringLiteral("Qorm");

// The product words of "Qorm<Product>-..." names.
App productFromWord(const QString &word)
{
    static const QList<QPair<QString, App>> words
        = {{QStringLiteral("browse"), AppBrowse}, {QStringLiteral("control"), AppControl},
            {QStringLiteral("zuredi"), AppZuredi}, {QStringLiteral("automation"), AppAutomation},
            {QStringLiteral("panel"), AppPanel}, {QStringLiteral("premierepanel"), AppPanel},
            {QStringLiteral("resolvepanel"), AppPanel}, {QStringLiteral("story"), AppStory}};
    for (const auto &entry : words) {
        if (entry.first == word)
            return entry.second;
    }
    return AppNone;
}

// Products that are packaged under the prefix but are no client applications.
bool isOtherPackage(const QString &word)
{
    return word == QLatin1String("sendto") || word == QLatin1String("prudatrigger") || word == QLatin1String("daemon");
}

QString platformFromSuffix(const QString &suffix, bool withLinux)
{
    if (suffix.endsWith(QLatin1String("msi")) || suffix.endsWith(QLatin1String("exe")))
        return QStringLiteral("windows");
    if (suffix.endsWith(QLatin1String("dmg")) || suffix.endsWith(QLatin1String("pkg")))
        return QStringLiteral("mac");
    if (withLinux && suffix.endsWith(QLatin1String("appimage")))
        return QStringLiteral("linux");
    return QStringLiteral("independent");
}

// The whole run of digits and dots just before the "+" that starts the build, then the build.
const QRegularExpression &connectPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(?:.*[^0-9.])?([0-9][0-9.]*)\\+([0-9.a-f]*)(.*)$"));
    return pattern;
}

} // namespace

ClientPackage::ClientPackage(const QString &name)
    : fileName(name)
{
    QString working = name;
    if (working.startsWith(prefix, Qt::CaseInsensitive)) {
        working.remove(prefix, Qt::CaseInsensitive);
        working = working.toLower();
        if (!readProductName(working))
            return;
    }
    if (working.contains(QLatin1String("connect"), Qt::CaseInsensitive))
        readConnectName(working);
}

// False when the name is of a package that is no client application: nothing more is read.
bool ClientPackage::readProductName(const QString &name)
{
    const QFileInfo info(name);
    const QStringList parts = info.completeBaseName().split(QLatin1Char('-'));
    if (parts.size() < 3)
        return true;
    const QString &word = parts.at(0);
    const App app = productFromWord(word);
    if (app == AppNone) {
        if (isOtherPackage(word) || name.contains(QLatin1String("sdna")))
            return false;
        qCWarning(lcLibrary).noquote() << "ClientPackage: unexpected product" << word << int(app);
    }
    product = app;
    version = ::Version::fromString(parts.at(1));
    build = parts.at(2);
    platform = platformFromSuffix(info.suffix(), false);
    return true;
}

void ClientPackage::readConnectName(const QString &name)
{
    product = AppConnect;
    const QFileInfo info(name.toLower());
    const QRegularExpressionMatch match = connectPattern().match(info.completeBaseName());
    if (match.hasMatch()) {
        version = ::Version::fromString(match.captured(1));
        build = match.captured(2);
    }
    platform = platformFromSuffix(info.suffix(), true);
}

QVariant ClientPackage::toJSON() const
{
    QVariantMap map;
    map.insert(productKey, appToInternalName(product));
    map.insert(versionKey, version.toString(::Version::All));
    map.insert(buildKey, build);
    map.insert(platformKey, platform);
    map.insert(fileNameKey, fileName);
    if (!localUrl.isEmpty())
        map.insert(localUrlKey, localUrl);
    if (!gatewayUrl.isEmpty())
        map.insert(gatewayUrlKey, gatewayUrl);
    return map;
}

bool ClientPackage::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    product = internalNameToApp(map.value(productKey).toString());
    version = ::Version::fromString(map.value(versionKey).toString());
    build = map.value(buildKey).toString();
    platform = map.value(platformKey).toString();
    fileName = map.value(fileNameKey).toString();
    localUrl = map.value(localUrlKey).toString();
    gatewayUrl = map.value(gatewayUrlKey).toString();
    return true;
}

bool ClientPackage::operator==(const ClientPackage &other) const
{
    return product == other.product && version == other.version && build == other.build && platform == other.platform
        && fileName == other.fileName && localUrl == other.localUrl && gatewayUrl == other.gatewayUrl;
}

QList<ClientPackage> ClientPackage::filter(const QList<ClientPackage> &packages, App app, const QString &platformText)
{
    if (app == AppNone && platformText.isEmpty())
        return packages;
    QList<ClientPackage> kept;
    for (const ClientPackage &package : packages) {
        if ((app == AppNone || package.product == app) && (platformText.isEmpty() || package.platform == platformText))
            kept.append(package);
    }
    return kept;
}

} // namespace Qorm
