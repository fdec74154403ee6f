#include "records/assets/LocationData.h"

#include "LibraryLogging.h"
#include "util/core/CheckedVariant.h"
#include "util/files/FileUtils.h"
#include "util/json/VariantBody.h"
#include "util/uuid/Uuid.h"

#include <QDataStream>
#include <QFileInfo>

namespace Qorm {

namespace {

const QString fileIdKey = QStringLiteral("file_id");
const QString mediaSpaceLocationIdKey = QStringLiteral("media_space_location_id");
const QString mediaSpaceNameKey = QStringLiteral("media_space_name");
const QString mediaSpaceUuidKey = QStringLiteral("media_space_uuid");
const QString userNameKey = QStringLiteral("username");
const QString userPathKey = QStringLiteral("userpath");
const QString callerPathKey = QStringLiteral("callerpath");
const QString archiveKey = QStringLiteral("archive");
const QString lockedUntilKey = QStringLiteral("locked_until");
const QString tokenKey = QStringLiteral("token");

const QString avidMediaFolder = QStringLiteral("Avid MediaFiles/MXF/");

QString folderOf(const QString &path)
{
    QString folder;
    QString fileName;
    FileUtils::splitPath(path, folder, fileName);
    return folder;
}

QString fileNameOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// A user name that would make the folder name climb or split: it comes from the server.
bool isUnsafeFolderPart(const QString &name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String(".."));
}

} // namespace

LocationData::LocationData(int fileId, int mediaSpaceLocationId, QString mediaSpaceName, QUuid mediaSpaceUuid,
    QString userName, QString userPath, bool isArchive, QDateTime lockedUntil, QVariant token)
    : m_fileId(fileId)
    , m_mediaSpaceLocationId(mediaSpaceLocationId)
    , m_isArchive(isArchive)
    , m_mediaSpaceName(std::move(mediaSpaceName))
    , m_mediaSpaceUuid(mediaSpaceUuid)
    , m_userName(userName.isNull() ? QLatin1String("") : std::move(userName))
    , m_userPath(std::move(userPath))
    , m_lockedUntil(std::move(lockedUntil))
    , m_token(std::move(token))
{
}

QString LocationData::userFullPath(const QString &user) const
{
    if (m_userName.isEmpty() || m_userName == user || !m_userPath.startsWith(avidMediaFolder))
        return m_userPath;
    if (isUnsafeFolderPart(m_userName)) {
        qCWarning(lcLibrary) << "LocationData::userFullPath: user name not usable in a folder name:" << m_userName;
        return m_userPath;
    }
    QString path = m_userPath;
    return path.replace(avidMediaFolder, avidMediaFolder + m_userName + QLatin1Char('_'));
}

QString LocationData::userDirPath() const
{
    return folderOf(m_userPath);
}

QString LocationData::userDirPath(const QString &user) const
{
    return folderOf(userFullPath(user));
}

QString LocationData::baseName() const
{
    return fileNameOf(m_userPath);
}

QString LocationData::completeBaseName() const
{
    return QFileInfo(baseName()).completeBaseName();
}

void LocationData::detachFromDatabase()
{
    m_fileId = -1;
    m_mediaSpaceLocationId = -1;
}

bool LocationData::operator==(const LocationData &other) const
{
    return m_mediaSpaceName == other.m_mediaSpaceName && m_userName == other.m_userName
        && m_userPath == other.m_userPath;
}

bool LocationData::operator<(const LocationData &other) const
{
    if (m_mediaSpaceName != other.m_mediaSpaceName)
        return m_mediaSpaceName < other.m_mediaSpaceName;
    if (m_userName != other.m_userName)
        return m_userName < other.m_userName;
    return m_userPath < other.m_userPath;
}

LocationData LocationData::selectLocation(
    QString &mediaSpaceName, QUuid &mediaSpaceUuid, const QList<LocationData> &locations)
{
    if (locations.isEmpty())
        return LocationData();
    if (mediaSpaceName.isEmpty()) {
        mediaSpaceName = locations.first().m_mediaSpaceName;
        mediaSpaceUuid = locations.first().m_mediaSpaceUuid;
    }
    for (const LocationData &location : locations) {
        if (location.m_mediaSpaceName == mediaSpaceName)
            return location;
    }
    qCWarning(lcLibrary) << "no locations for file in media space:" << mediaSpaceName;
    return LocationData();
}

QMap<int, QList<LocationData>> LocationData::splitIntoIndividualFiles(const QList<LocationData> &locations)
{
    QMap<int, QList<LocationData>> files;
    for (const LocationData &location : locations)
        files[location.m_fileId].append(location);
    return files;
}

QVariant LocationData::toJSON(int flags) const
{
    QVariantMap map;
    map.insert(fileIdKey, m_fileId);
    map.insert(mediaSpaceLocationIdKey, m_mediaSpaceLocationId);
    map.insert(mediaSpaceNameKey, m_mediaSpaceName);
    map.insert(mediaSpaceUuidKey, uuidToStrippedString(m_mediaSpaceUuid));
    if (!m_userName.isEmpty())
        map.insert(userNameKey, m_userName);
    if (!m_userPath.isEmpty())
        map.insert(userPathKey, m_userPath);
    if (!m_callerPath.isEmpty())
        map.insert(callerPathKey, m_callerPath);
    map.insert(archiveKey, m_isArchive);
    if (writesField(flags, LocationLockedUntil, m_lockedUntil.isValid() || isDirty(LocationLockedUntil)))
        map.insert(lockedUntilKey, dateToStringOrNull(m_lockedUntil));
    if (!m_token.isNull())
        map.insert(tokenKey, m_token);
    return map;
}

bool LocationData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    m_fileId = map.value(fileIdKey).toInt();
    m_mediaSpaceLocationId = map.value(mediaSpaceLocationIdKey).toInt();
    m_mediaSpaceName = map.value(mediaSpaceNameKey).toString();
    m_mediaSpaceUuid = QUuid(map.value(mediaSpaceUuidKey).toString());
    m_userName = map.value(userNameKey).toString();
    m_userPath = map.value(userPathKey).toString();
    m_callerPath = map.value(callerPathKey).toString();
    m_isArchive = map.value(archiveKey).toBool();
    readField(map, lockedUntilKey, LocationLockedUntil,
        [this](const QVariant &v) { m_lockedUntil = dateFromString(v.toString()); });
    m_token = map.value(tokenKey);
    return true;
}

QDataStream &operator<<(QDataStream &stream, const LocationData &location)
{
    stream << qint32(location.fileID()) << qint32(location.mediaSpaceLocationID()) << location.isArchiveLocation()
           << location.mediaSpaceName() << location.mediaSpaceUUID() << location.userName() << location.userFullPath()
           << location.callerPath() << location.lockedUntil() << location.token();
    return stream;
}

QDataStream &operator>>(QDataStream &stream, LocationData &location)
{
    qint32 fileId = 0;
    qint32 mediaSpaceLocationId = 0;
    bool isArchive = false;
    QString mediaSpaceName;
    QUuid mediaSpaceUuid;
    QString userName;
    QString userPath;
    QString callerPath;
    QDateTime lockedUntil;
    QVariant token;
    stream >> fileId >> mediaSpaceLocationId >> isArchive >> mediaSpaceName >> mediaSpaceUuid >> userName >> userPath
        >> callerPath;
    // The lock time's fields are checked before Qt builds it (an unknown time kind or zone would not
    // survive being written again), and the token's bytes are walked before Qt reads them: its
    // own reader reserves room for any count a stream claims. A stream that failed already is
    // left as it is.
    if (!Util::readCheckedDateTime(stream, lockedUntil)) {
        qCWarning(lcLibrary) << "LocationData: stream holds a lock time that cannot be read";
        return stream;
    }
    Util::readCheckedVariant(stream, token);
    if (stream.status() != QDataStream::Ok)
        return stream;
    // Not valid means not locked, whatever the stream said about the time's zone; a valid time
    // is kept in UTC, so that the bytes read back the same each time.
    lockedUntil = lockedUntil.isValid() ? lockedUntil.toUTC() : QDateTime();
    LocationData read(fileId, mediaSpaceLocationId, mediaSpaceName, mediaSpaceUuid, userName, userPath, isArchive,
        lockedUntil, token);
    read.setCallerPath(callerPath);
    location = read;
    return stream;
}

namespace UNC {

namespace {

const QString serverAddressKey = QStringLiteral("server-ip");
const QString shareNameKey = QStringLiteral("share-name");
const QString pathInShareKey = QStringLiteral("path-in-share");

} // namespace

UNCPath::UNCPath(const QString &serverAddress, const QString &shareName, const QString &pathInShare)
    : m_serverAddress(serverAddress)
    , m_shareName(shareName)
    , m_pathInShare(pathInShare)
{
}

QString UNCPath::uncPath() const
{
    return QStringLiteral("//%1/%2/%3").arg(m_serverAddress, m_shareName, m_pathInShare);
}

QString UNCPath::smbPath() const
{
    return QStringLiteral("smb://%1/%2/%3").arg(m_serverAddress, m_shareName, m_pathInShare);
}

QString UNCPath::macPath() const
{
    return QStringLiteral("/Volumes/%1/%2").arg(m_shareName, m_pathInShare);
}

QVariant UNCPath::toJSON() const
{
    QVariantMap map;
    map.insert(serverAddressKey, m_serverAddress);
    map.insert(shareNameKey, m_shareName);
    map.insert(pathInShareKey, m_pathInShare);
    map.insert(QStringLiteral("unc-path"), uncPath());
    map.insert(QStringLiteral("smb-path"), smbPath());
    map.insert(QStringLiteral("mac-path"), macPath());
    return map;
}

bool UNCPath::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    if (map.contains(serverAddressKey))
        m_serverAddress = map.value(serverAddressKey).toString();
    if (map.contains(shareNameKey))
        m_shareName = map.value(shareNameKey).toString();
    if (map.contains(pathInShareKey))
        m_pathInShare = map.value(pathInShareKey).toString();
    return true;
}

} // namespace UNC

} // namespace Qorm
