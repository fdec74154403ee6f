#pragma once

#include "records/mediaspaces/MediaSpaceData.h"

#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>

class QDataStream;
class QDebug;
class QDir;

namespace Util {

// The key label that the space type gives, then the name.
QPair<QString, QString> _key(const QString &name, Qorm::MediaSpaceType type, const Qorm::AllCredentials &credentials);
// Whether media of the wrapper may go into the folder (relative to the space's root) on a
// space of that structure. A folder with a ".." component is never valid.
bool _isValidDirectory(
    QString directory, Qorm::MediaSpaceData::MediaSpaceStructureType structureType, Qorm::Wrapper wrapper);

// Where and how one media space is mounted on a computer: which space, what kind of storage
// (type and vendor), its folder structure, the credentials of every kind and three flags.
// On this computer it finds the space's share under the mount root (a setting, "/mnt" by
// default) or, for a CIFS or NFS mount of the share, wherever the mount table puts it, and
// maps paths into and out of it.
//
// The credentials hold passwords in clear because the wire and stream forms must carry them;
// the debug form masks them, and no log line prints them.
class MountPoint
{
public:
    MountPoint();
    // A plain SMB share of that name.
    MountPoint(const QString &name, const Qorm::SMBCredentials &credentials);
    explicit MountPoint(const Qorm::MediaSpaceData &space);
    MountPoint(const MountPoint &other);
    MountPoint &operator=(const MountPoint &other);
    ~MountPoint();

    QString mediaSpaceName() const;
    QUuid mediaSpaceUUID() const;
    int mediaSpaceID() const;
    Qorm::MediaSpaceType spaceType() const;
    Qorm::MediaSpaceData::MediaSpaceStructureType spaceStructureType() const;
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);
    bool supportsZDW() const;
    bool isInMaintenanceMode() const;
    const Qorm::AllCredentials &credentials() const;

    // A name and a structure.
    bool isValid() const;
    bool isThirdParty() const;
    bool isVelmorant() const;
    bool isMountable() const;

    // Equal names, equal space types, and equal credentials of that type.
    bool operator==(const MountPoint &other) const;
    bool operator!=(const MountPoint &other) const { return !(*this == other); }
    static bool equivalent(const MountPoint &a, const MountPoint &b);
    QString user() const;
    QPair<QString, QString> key() const;
    // "label@name".
    QString mountPointKey() const;
    static QString mountPointKey(const Qorm::MediaSpaceData &space);

    QList<QHostAddress> addresses() const;
    // Whether the share is mounted here; the folder receives the mounted folder when it is.
    bool isLocallyMounted(QDir *folder = nullptr) const;
    // The path (made absolute) relative to the mounted folder; empty when not mounted.
    QString relativeFilePath(const QString &path) const;
    // The path resolved against the mounted folder; empty when not mounted or when the result
    // lies outside the mounted folder.
    QString absoluteFilePath(const QString &path) const;
    // Every entry under the mount root, by name, with its folder.
    static QMap<QString, QString> mountedDrives();
    // The folder under which this program mounts spaces itself.
    static QString localMountRootDirectory();
    // The folder under which shares are looked for.
    static QString mountRootDirectory();
    // The mount table read for CIFS and NFS mounts.
    static QString mountTablePath();
    // The folder of the first entry under the mount root named exactly (case-sensitive) like one
    // of the shares, in the order the file system lists them, else of the first CIFS or NFS mount
    // of one of them; empty when none is mounted. Empty names and names holding "/" or ".." are
    // never looked for.
    static QString mountedShareFolder(const QStringList &shareNames);
    // The path resolved against the folder and cleaned; empty when it would lie outside it, as
    // text or once the links on the way (in the part that exists) are followed.
    static QString pathInsideFolder(const QString &folder, const QString &path);
    // Whether a share name may name a folder under the mount root: not blank, not ".", without
    // "/" or "..".
    static bool isSafeShareName(const QString &shareName);

    static QString defaultDirectory(Qorm::MediaSpaceData::MediaSpaceStructureType structureType,
        const QString &platform, QString computerName, Qorm::Wrapper wrapper);
    QString defaultDirectory(Qorm::Wrapper wrapper) const;
    static QString defaultDirectory(const Qorm::MediaSpaceData &space, Qorm::Wrapper wrapper);
    bool isValidDirectory(const QString &directory, Qorm::Wrapper wrapper) const;
    static bool isValidDirectory(const Qorm::MediaSpaceData &space, const QString &directory, Qorm::Wrapper wrapper);

    // The flags go to the credentials only.
    QVariant toJSON(int flags) const;
    // Always true.
    bool fromJSON(const QVariant &value);

private:
    struct Private;
    // The folder of the mounted share; empty when it is not mounted.
    QString mountedFolder() const;

    std::unique_ptr<Private> d;
};

QDataStream &operator<<(QDataStream &stream, const MountPoint &mountPoint);
QDataStream &operator>>(QDataStream &stream, MountPoint &mountPoint);
QDebug operator<<(QDebug debug, const MountPoint &mountPoint);

} // namespace Util

Q_DECLARE_METATYPE(Util::MountPoint)
