#pragma once

#include "records/base/SystemData.h"

#include <QList>
#include <QMap>

class QDataStream;

namespace Qorm {

enum LocationDataFields { LocationLockedUntil = 1 };

// Where one file lies in one media space: the file, the media-space location row, the media
// space (name, UUID, whether it is an archive), the user the location belongs to, the file's
// path within the media space, a caller's path, a lock time and an opaque token. User paths
// are texts relative to the media space; whoever resolves them on a mount confines them to it.
class LocationData : public SystemData
{
public:
    LocationData() = default;
    // The caller path stays empty; a null user name is stored as an empty text.
    LocationData(int fileId, int mediaSpaceLocationId, QString mediaSpaceName, QUuid mediaSpaceUuid, QString userName,
        QString userPath, bool isArchive, QDateTime lockedUntil, QVariant token);

    int fileID() const { return m_fileId; }
    void setFileID(int id) { m_fileId = id; }
    int mediaSpaceLocationID() const { return m_mediaSpaceLocationId; }
    void setMediaSpaceLocationID(int id) { m_mediaSpaceLocationId = id; }
    bool isArchiveLocation() const { return m_isArchive; }
    QString mediaSpaceName() const { return m_mediaSpaceName; }
    QUuid mediaSpaceUUID() const { return m_mediaSpaceUuid; }
    QString userName() const { return m_userName; }
    QString callerPath() const { return m_callerPath; }
    void setCallerPath(const QString &path) { m_callerPath = path; }
    QDateTime lockedUntil() const { return m_lockedUntil; }
    bool isLocked() const { return m_lockedUntil.isValid(); }
    QVariant token() const { return m_token; }
    void setToken(const QVariant &token) { m_token = token; }

    // The stored user path.
    QString userFullPath() const { return m_userPath; }
    // The path as the given user sees it: another user's Avid media folders carry the
    // location's user name.
    QString userFullPath(const QString &user) const;
    // Up to and including the last "/", or empty.
    QString userDirPath() const;
    QString userDirPath(const QString &user) const;
    // The file name of the user path, extension included.
    QString baseName() const;
    // That file name up to its last ".".
    QString completeBaseName() const;

    // Both IDs set (0 counts).
    bool isValid() const { return m_fileId != -1 && m_mediaSpaceLocationId != -1; }
    void detachFromDatabase();

    // Same media space name, user name and user path.
    bool operator==(const LocationData &other) const;
    bool operator!=(const LocationData &other) const { return !(*this == other); }
    // By media space name, then user name, then user path.
    bool operator<(const LocationData &other) const;

    // The first location in the named media space; an empty name takes the first location's
    // space (name and UUID are written back). A default location, with a warning, when none.
    static LocationData selectLocation(
        QString &mediaSpaceName, QUuid &mediaSpaceUuid, const QList<LocationData> &locations);
    // File ID to that file's locations, each list in input order.
    static QMap<int, QList<LocationData>> splitIntoIndividualFiles(const QList<LocationData> &locations);

    // DirtyOnly concerns "locked_until" alone.
    QVariant toJSON(int flags) const override;
    // Absent IDs read as 0; an absent "locked_until" keeps the lock.
    bool fromJSON(const QVariant &value) override;

private:
    int m_fileId = -1;
    int m_mediaSpaceLocationId = -1;
    bool m_isArchive = false;
    QString m_mediaSpaceName;
    QUuid m_mediaSpaceUuid;
    QString m_userName;
    QString m_userPath;
    QString m_callerPath;
    QDateTime m_lockedUntil;
    QVariant m_token;
};

// The whole record in the stream's byte order and version: IDs, archive flag, media space name
// and UUID, user name, user path, caller path, lock time and the token as a variant. A read
// that fails leaves the target as it was; a read that succeeds leaves it without marks.
QDataStream &operator<<(QDataStream &stream, const LocationData &location);
QDataStream &operator>>(QDataStream &stream, LocationData &location);

namespace UNC {

// Where a file lies on a file server, as the metadata service describes it.
class UNCPath
{
public:
    UNCPath() = default;
    UNCPath(const QString &serverAddress, const QString &shareName, const QString &pathInShare);

    QString serverAddress() const { return m_serverAddress; }
    QString shareName() const { return m_shareName; }
    QString pathInShare() const { return m_pathInShare; }

    QString uncPath() const;
    QString smbPath() const;
    QString macPath() const;

    QVariant toJSON() const;
    // Absent keys leave their fields alone.
    bool fromJSON(const QVariant &value);

private:
    QString m_serverAddress;
    QString m_shareName;
    QString m_pathInShare;
};

} // namespace UNC

} // namespace Qorm
