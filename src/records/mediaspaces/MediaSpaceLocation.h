#pragma once

#include "records/mediaspaces/MediaSpaceData.h"
#include "util/core/Maybe.h"

#include <QString>
#include <QVariant>

class QDataStream;
class QDebug;

namespace Qorm {

class LocationData;

// A file's place in a media space as JSON: the space's name, the owner of the user folder
// (empty where the structure has none) and the path below that folder or the content folder.
class MediaSpaceLocationData
{
public:
    MediaSpaceLocationData() = default;
    // A null user name becomes empty.
    MediaSpaceLocationData(QString mediaSpaceName, QString userName, QString userPath);

    // "user_name" only with flags other than 0, and only when the name is not null.
    QVariant toJSON(int flags) const;
    bool isValid() const { return !mediaSpaceName.isEmpty() && !userPath.isEmpty(); }
    // Present keys only.
    void fromJSON(const QVariant &value);

    QString mediaSpaceName;
    QString userName = QStringLiteral("");
    QString userPath;
};

// A file in a media space named independently of any computer's mount: the space's name, the
// owner of the user folder and the user path. Built from the paths other parties see (the
// storage server's, the archive's, the top level of the space, a user's view of the mount)
// and turned back into them.
//
// The texts come from servers, so a location never leaves its folder: a user name or user
// path with a ".." component, or an absolute user path, gives the empty location.
class MediaSpaceLocation
{
public:
    MediaSpaceLocation() = default;
    explicit MediaSpaceLocation(const MediaSpaceLocationData &data);
    MediaSpaceLocation(QString mediaSpaceName, QString userName, QString userPath);

    static MediaSpaceLocation fromLocation(const LocationData &location);
    static MediaSpaceLocation fromUsernameAndUserPath(QString mediaSpaceName, QString userName, QString userPath);
    static MediaSpaceLocation fromSpaceNameAndTopLevelPath(QString mediaSpaceName, QString topLevelPath);
    static MediaSpaceLocation fromSpaceTypeAndTopLevelPath(const MediaSpaceData::MediaSpaceStructureType &structureType,
        const QString &mediaSpaceName, const QString &topLevelPath);
    static MediaSpaceLocation fromSpaceTypeAndStorageLocalPath(
        const MediaSpaceData::MediaSpaceStructureType &structureType, const QString &mediaSpaceName,
        const QString &storageLocalPath);
    // Null with a warning when the path does not hold the space's folder.
    static QString topLevelPathFromStorageLocalPath(const QString &mediaSpaceName, const QString &storageLocalPath);
    static MediaSpaceLocation fromStorageLocalPath(const QString &storageLocalPath);
    static MediaSpaceLocation fromKebLocalPath(const QString &storageLocalPath);
    static MediaSpaceLocation fromSpaceTypeAndUserViewOfPath(
        const MediaSpaceData::MediaSpaceStructureType &structureType, const QString &mediaSpaceName,
        const QString &userName, const QString &userView);

    QString mediaSpaceName() const { return m_data.mediaSpaceName; }
    QString usernameForDatabase() const { return m_data.userName; }
    // Present only when there is an owner.
    Maybe<QString> username() const;
    QString userFullPath() const { return m_data.userPath; }
    // The path as that user sees it on the mounted space.
    QString userFullPath(const QString &viewer) const;
    QString userDirPath() const;
    QString baseName() const;
    QString toTopLevelPath(const MediaSpaceData::MediaSpaceStructureType &structureType) const;

    bool operator==(const MediaSpaceLocation &other) const;
    bool operator!=(const MediaSpaceLocation &other) const { return !(*this == other); }
    // Descending by space name, then user name, then user path.
    bool operator<(const MediaSpaceLocation &other) const;
    // The space's name does not enter.
    uint hash() const;

private:
    static MediaSpaceLocation fromStorageLocalPath(const QString &storageLocalPath, bool warnAboutKeb);

    MediaSpaceLocationData m_data;
};

uint qHash(const MediaSpaceLocation &location);
QDebug operator<<(QDebug debug, const MediaSpaceLocation &location);
QDataStream &operator<<(QDataStream &stream, const MediaSpaceLocation &location);
QDataStream &operator>>(QDataStream &stream, MediaSpaceLocation &location);

} // namespace Qorm

Q_DECLARE_METATYPE(Qorm::MediaSpaceLocation)
