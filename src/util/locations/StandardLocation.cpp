#include "util/locations/StandardLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace {

// The XDG base directory named by the variable, or the home folder followed by the
// fallback. The XDG rules ignore a value that is not an absolute path.
QString xdgBaseDirectory(const char *variable, const char *fallback)
{
    const QString value = QFile::decodeName(qgetenv(variable));
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        const QString path = QDir::cleanPath(value);
        return path == QLatin1String("/") ? QString() : path;
    }
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
}

const char *const VendorFolder = "velmorant";

} // namespace

namespace StandardLocation {

QString Conf::baseDirectoryPath(const QString &product)
{
    return xdgBaseDirectory("XDG_CONFIG_HOME", ".config") + QStringLiteral("/%1/").arg(product);
}

QString Conf::directoryPath(const QString &product, QString subPath)
{
    return baseDirectoryPath(product) + subPath;
}

QString Var::baseDirectoryPath()
{
    return xdgBaseDirectory("XDG_DATA_HOME", ".local/share") + QStringLiteral("/%1/").arg(QLatin1String(VendorFolder));
}

QString Var::directoryPath(QString subPath)
{
    return baseDirectoryPath() + subPath;
}

QString Log::baseDirectoryPath(const QString &)
{
    return xdgBaseDirectory("XDG_STATE_HOME", ".local/state")
        + QStringLiteral("/%1/logs/%2").arg(QLatin1String(VendorFolder), QCoreApplication::applicationName());
}

} // namespace StandardLocation
