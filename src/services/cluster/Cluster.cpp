#include "services/cluster/Cluster.h"
#include "LibraryLogging.h"

#include "util/http/Credentials.h"
#include "util/settings/SettingsStore.h"
#include "util/uuid/Uuid.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Cluster {

namespace {

const char defaultFolder[] = "/opt/velmorant/";

QMutex folderMutex;
QString folderOverride;

QMutex identityMutex;
ClusterData identityCache;

QMutex secretMutex;
ClusterSecret secretCache;

QString confPath()
{
    return configurationFolder() + QStringLiteral("cluster.conf");
}

QString secretPath()
{
    return configurationFolder() + QStringLiteral("cluster.secret");
}

// Creates or empties the file with owner-only permissions before anything is written. A
// file that was opened but not written whole is removed again.
bool writePrivateFile(const QString &path, const QByteArray &content)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    const char *data = content.constData();
    qint64 left = content.size();
    while (ok && left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ok = false;
            break;
        }
        data += written;
        left -= written;
    }
    if (::close(fd) != 0)
        ok = false;
    if (!ok)
        ::unlink(name.constData());
    return ok;
}

// The file keeps the secret as Latin-1 up to the first zero byte; any other secret would
// read back as something else.
bool storableSecret(const QString &secret)
{
    return !secret.contains(QChar::Null) && QString::fromLatin1(secret.toLatin1()) == secret;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool written = file.write(content) == content.size();
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

} // namespace

QString configurationFolder()
{
    QMutexLocker lock(&folderMutex);
    return folderOverride.isEmpty() ? QString::fromLatin1(defaultFolder) : folderOverride;
}

void setConfigurationFolder(const QString &folder)
{
    QMutexLocker lock(&folderMutex);
    folderOverride = folder;
    if (!folderOverride.isEmpty() && !folderOverride.endsWith(QLatin1Char('/')))
        folderOverride += QLatin1Char('/');
}

void clearCaches()
{
    {
        QMutexLocker lock(&identityMutex);
        identityCache = ClusterData();
    }
    QMutexLocker lock(&secretMutex);
    secretCache = ClusterSecret();
}

ClusterData localCluster()
{
    QMutexLocker lock(&identityMutex);
    if (identityCache.isValid())
        return identityCache;

    QUuid uuid(qEnvironmentVariable("VELMORANT_CLUSTER_UUID"));
    QString name = qEnvironmentVariable("VELMORANT_CLUSTER_NAME");
    if (!uuid.isNull() && !name.isEmpty()) {
        identityCache = ClusterData(uuid, name);
        return identityCache;
    }

    const QString path = confPath();
    if (!QFileInfo::exists(path)) {
        qCWarning(lcLibrary) << "Cluster::localCluster - local machine is not part of a cluster";
        return ClusterData();
    }
    QSettings conf(path, QSettings::IniFormat);
    if (conf.status() != QSettings::NoError) {
        qCWarning(lcLibrary).noquote() << QStringLiteral("Cluster::localCluster - failed to read ") + path;
        return ClusterData();
    }
    conf.beginGroup(QStringLiteral("cluster"));
    // The environment wins for each field it gives.
    if (uuid.isNull())
        uuid = QUuid(conf.value(QStringLiteral("uuid")).toString());
    if (name.isEmpty())
        name = conf.value(QStringLiteral("name")).toString();
    conf.endGroup();

    const ClusterData cluster(uuid, name);
    if (!cluster.isValid()) {
        qCWarning(lcLibrary) << "Cluster::localCluster - configuration is not valid" << cluster;
        return ClusterData();
    }
    identityCache = cluster;
    return identityCache;
}

ClusterSecret clusterSecret()
{
    QMutexLocker lock(&secretMutex);
    if (secretCache.isValid())
        return secretCache;

    const ClusterData cluster = localCluster();
    if (!cluster.isValid()) {
        qCWarning(lcLibrary) << "Cluster::clusterSecret - configuration is not valid";
        return ClusterSecret();
    }

    const QString fromEnvironment = qEnvironmentVariable("VELMORANT_CLUSTER_SECRET");
    if (!fromEnvironment.isEmpty()) {
        secretCache = ClusterSecret(cluster.uuid(), fromEnvironment);
        return secretCache;
    }

    const QString path = secretPath();
    if (!QFileInfo::exists(path)) {
        qCWarning(lcLibrary).noquote() << "Cluster::clusterSecret - secrets file does not exist at" << path;
        return ClusterSecret();
    }
    // Read with the process's own rights only: a file this user cannot read stays unread.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLibrary)
            << "Cluster::clusterSecret - failed to open secret file - is setuid enabled? (Run role assistant "
               "or setup script)";
        return ClusterSecret();
    }
    QByteArray bytes = file.readAll();
    file.close();
    if (bytes.isEmpty()) {
        qCWarning(lcLibrary) << "Cluster::clusterSecret - failed to read secret file - is setuid enabled?";
        return ClusterSecret();
    }
    const int end = bytes.indexOf('\0');
    if (end >= 0)
        bytes.truncate(end);

    secretCache = ClusterSecret(cluster.uuid(), QString::fromLatin1(bytes));
    if (secretCache.secret().isEmpty())
        qCWarning(lcLibrary) << "Cluster::clusterSecret - read secret was invalid";
    return secretCache;
}

bool initClusterSecret()
{
    return clusterSecret().isValid();
}

Credentials makeCredentials(const ClusterSecret &secret)
{
    return Credentials(uuidToStrippedString(secret.uuid()), secret.secret());
}

Credentials credentials()
{
    return makeCredentials(clusterSecret());
}

bool writeClusterFiles(const ClusterData &cluster, const ClusterSecret &secret)
{
    if (!storableSecret(secret.secret())) {
        qCWarning(lcLibrary) << "Cluster::writeClusterFiles - the secret cannot be stored as Latin-1 text";
        return false;
    }
    const QString secretFile = secretPath();
    if (!writePrivateFile(secretFile, secret.secret().toLatin1()))
        return false;

    // The name escaped as QSettings writes it, so that it cannot end its line and add keys of its own.
    const QByteArray conf = QByteArrayLiteral("[cluster]\nuuid=") + uuidToStrippedString(cluster.uuid()).toLatin1()
        + QByteArrayLiteral("\nname=") + SettingsStore::iniValueText(cluster.name()) + '\n';
    if (!writeFile(confPath(), conf)) {
        QFile::remove(secretFile);
        return false;
    }
    return true;
}

bool removeClusterFiles()
{
    QFile::remove(secretPath());
    QFile::remove(confPath());
    return true;
}

} // namespace Cluster
