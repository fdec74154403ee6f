#include "MountUtils.h"

#include "model/mounts/MediaSpaceProvider.h"
#include "model/users/User.h"
#include "records/mediaspaces/MediaSpaceLocation.h"
#include "records/mediaspaces/MountPoint.h"

#include "LibraryLogging.h"

#include <QDir>
#include <QFileInfo>

namespace MountUtils {

namespace {

QString currentUserName()
{
    return User::current().userName();
}

// The folder of the space's mounted volume; empty when none is mounted.
QString volumeOf(const Qorm::MediaSpaceData &space)
{
    return Util::MountPoint::mountedShareFolder(shareNamesForTests(space));
}

// The file at the path on the volume, the path cleaned; empty when it leaves the volume or names
// the volume itself.
QString fileOnVolume(const QString &volume, const QString &userPath)
{
    const QString path = Util::MountPoint::pathInsideFolder(volume, userPath);
    return path == QDir::cleanPath(QDir(volume).absolutePath()) ? QString() : path;
}

// Where the file would lie if the space were mounted under its own-storage share; empty when
// the share is not a plain folder name or the path leaves it.
QString expectedPath(const Qorm::MediaSpaceData &space, const QString &userPath)
{
    const QString share = space.velmorantCredentials().smbShare;
    if (!share.isEmpty() && !Util::MountPoint::isSafeShareName(share)) {
        qCWarning(lcLibrary) << "MountUtils::mountedFilePath: refusing share name" << share;
        return QString();
    }
    const QString volume = QDir(Util::MountPoint::mountRootDirectory()).filePath(share);
    return fileOnVolume(volume, userPath);
}

} // namespace

QStringList shareNamesForTests(const Qorm::MediaSpaceData &space)
{
    const Qorm::AllCredentials &c = space.credentials();
    switch (space.type()) {
    case Qorm::SpaceTypeVelmorant:
        return {c.velmorant.smbShare};
    case Qorm::SpaceTypeSmb:
        return {c.smb.share};
    case Qorm::SpaceTypeIsis:
        return {c.isis.workspace, QStringLiteral("%1 (\\\\%2)").arg(c.isis.workspace, c.isis.virtualName)};
    case Qorm::SpaceTypeAzureSmb:
        return {c.azureSmb.share};
    default:
        return {};
    }
}

QString userNameForTests(const Qorm::MediaSpaceData &space)
{
    const Qorm::AllCredentials &c = space.credentials();
    switch (space.type()) {
    case Qorm::SpaceTypeVelmorant:
        return c.velmorant.username;
    case Qorm::SpaceTypeSmb:
        return c.smb.username;
    case Qorm::SpaceTypeIsis:
        return c.isis.username;
    case Qorm::SpaceTypeObjectMatrix:
        return c.objectMatrix.username;
    case Qorm::SpaceTypeAzureSmb:
        return c.azureSmb.username;
    default:
        return QString();
    }
}

bool localDir(QDir &directory, const QStringList &shareNames, const QString &userName)
{
    Q_UNUSED(userName) // It names no volume.
    const QString folder = Util::MountPoint::mountedShareFolder(shareNames);
    if (folder.isEmpty())
        return false;
    directory.setPath(folder);
    return true;
}

bool isLocallyMounted(const Qorm::MediaSpaceData &space)
{
    return !volumeOf(space).isEmpty();
}

QString absoluteFilePath(const Qorm::MediaSpaceData &space, const QString &relativePath)
{
    const QString volume = volumeOf(space);
    if (volume.isEmpty())
        return QString();
    const QString path = Util::MountPoint::pathInsideFolder(volume, relativePath);
    if (path.isEmpty())
        qCWarning(lcLibrary) << "MountUtils::absoluteFilePath: path leaves the volume of" << space.name();
    return path;
}

QString mountedFilePath(
    const QList<Qorm::MediaSpaceData> &spaces, const QList<Qorm::LocationData> &locations, Option option)
{
    const QString user = currentUserName();
    Qorm::MediaSpaceLocation rememberedLocation;
    Qorm::MediaSpaceData rememberedSpace;
    for (const Qorm::MediaSpaceData &space : spaces) {
        for (const Qorm::LocationData &location : locations) {
            if (location.mediaSpaceName() != space.name())
                continue;
            const Qorm::MediaSpaceLocation spaceLocation = Qorm::MediaSpaceLocation::fromUsernameAndUserPath(
                location.mediaSpaceName(), location.userName(), location.userFullPath());
            const QString volume = volumeOf(space);
            if (!volume.isEmpty()) {
                const QString userPath = spaceLocation.userFullPath(user);
                qCDebug(lcLibrary) << "MountUtils::mountedFilePath:" << userPath;
                const QString path = fileOnVolume(volume, userPath);
                if (!path.isEmpty() && QFileInfo::exists(path))
                    return QFileInfo(path).absoluteFilePath();
            }
            rememberedLocation = spaceLocation;
            rememberedSpace = space;
        }
    }
    if (option == ConstructExpected && !rememberedLocation.mediaSpaceName().isEmpty()) {
        const QString path = expectedPath(rememberedSpace, rememberedLocation.userFullPath(user));
        if (!path.isEmpty())
            qCDebug(lcLibrary) << "MountUtils::mountedFilePath: constructed expected for unmounted file:" << path;
        return path;
    }
    return QString();
}

QString mountedFilePath(const Qorm::FileLocationData &fileLocation, Option option)
{
    const QString path = mountedFilePath(MediaSpaceProvider::mediaSpaces(), fileLocation.mediaSpaceLocations(), option);
    if (path.isEmpty())
        qCWarning(lcLibrary) << "MountUtils::mountedFilePath: no local path and media space not mounted - "
                             << fileLocation.fileName();
    return path;
}

QString mountedFilePath(const Qorm::LocationData &location, Option option)
{
    const QString path = mountedFilePath(MediaSpaceProvider::mediaSpaces(), {location}, option);
    if (path.isEmpty())
        qCWarning(lcLibrary) << "MountUtils::mountedFilePath: no local path and media space not mounted - "
                             << location.userFullPath();
    return path;
}

} // namespace MountUtils
