#include "MountPoint.h"

#include "util/app/SystemInfo.h"
#include "util/files/MountTable.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/settings/Settings.h"
#include "util/uuid/Uuid.h"

#include "LibraryLogging.h"

#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Util {

using Qorm::MediaSpaceData;

namespace {

const int metaTypeId = [] {
    qRegisterMetaTypeStreamOperators<MountPoint>("Util::MountPoint");
    return qRegisterMetaType<MountPoint>("Util::MountPoint");
}();

const qint32 kStreamMarker = 14;

Settings::Key mountRootKey()
{
    static const Settings::Key key("mediaspaces/mount-root");
    return key;
}

Settings::Key localMountRootKey()
{
    static const Settings::Key key("mediaspaces/local-mount-root");
    return key;
}

Settings::Key mountTableKey()
{
    static const Settings::Key key("mediaspaces/mount-table");
    return key;
}

// The label of the key, and whether user() gives it too.
struct Label
{
    QString text;
    bool isUser;
};

Label labelFor(Qorm::MediaSpaceType type, const Qorm::AllCredentials &c)
{
    switch (type) {
    case Qorm::SpaceTypeVelmorant:
        return {c.velmorant.username, true};
    case Qorm::SpaceTypeSmb:
        return {c.smb.username, true};
    case Qorm::SpaceTypeNfs:
        return {QStringLiteral("nfs"), false};
    case Qorm::SpaceTypeIsis:
        return {c.isis.username, true};
    case Qorm::SpaceTypeS3:
        return {QStringLiteral("awss3"), false};
    case Qorm::SpaceTypeZrt:
        return {c.smb.username, false};
    case Qorm::SpaceTypeStorageDna:
        return {QStringLiteral("sdna"), false};
    case Qorm::SpaceTypeGenericS3:
        return {QStringLiteral("generics3"), false};
    case Qorm::SpaceTypeObjectMatrix:
        return {c.objectMatrix.username, true};
    case Qorm::SpaceTypeXenData:
        return {c.xenData.username, false};
    case Qorm::SpaceTypeBlackPearl:
        return {QStringLiteral("blackpearl"), false};
    case Qorm::SpaceTypeArchiware:
        return {c.archiware.username, false};
    case Qorm::SpaceTypeAzureSmb:
        return {c.azureSmb.username, true};
    case Qorm::SpaceTypeBackBlaze:
        return {QStringLiteral("backblaze"), false};
    case Qorm::SpaceTypeGenericSan:
        return {QStringLiteral("genericsan"), true};
    case Qorm::SpaceTypeHarmonic:
        return {c.harmonic.username, false};
    default:
        return {QStringLiteral("unknown"), false};
    }
}

QString shareFor(Qorm::MediaSpaceType type, const Qorm::AllCredentials &c)
{
    switch (type) {
    case Qorm::SpaceTypeVelmorant:
        return c.velmorant.smbShare;
    case Qorm::SpaceTypeSmb:
        return c.smb.share;
    case Qorm::SpaceTypeIsis:
        return c.isis.workspace;
    case Qorm::SpaceTypeAzureSmb:
        return c.azureSmb.share;
    default:
        return QString();
    }
}

// The share a network mount's source names: "//host/share[/...]" for CIFS, the last folder of
// "host:/path" for NFS; empty for other file systems.
QString sharedName(const MountEntry &entry)
{
    const QString type = entry.fsType;
    if (type == QLatin1String("cifs") || type == QLatin1String("smb3") || type == QLatin1String("smbfs")) {
        if (!entry.source.startsWith(QLatin1String("//")))
            return QString();
        const QStringList parts = entry.source.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return parts.size() >= 2 ? parts.at(1) : QString();
    }
    if (type == QLatin1String("nfs") || type == QLatin1String("nfs4")) {
        const int colon = entry.source.indexOf(QLatin1Char(':'));
        const QStringList parts = entry.source.mid(colon + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        return parts.isEmpty() ? QString() : parts.last();
    }
    return QString();
}

QDir::Filters rootFilters()
{
    return QDir::AllDirs | QDir::System | QDir::NoDotAndDotDot;
}

bool hasParentComponent(const QString &path)
{
    return path.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

} // namespace

struct MountPoint::Private
{
    QUuid uuid;
    int databaseId = -1;
    QString name;
    Qorm::MediaSpaceType spaceType = Qorm::SpaceTypeUnknown;
    Qorm::MediaSpaceVendor vendor = Qorm::VendorNone;
    MediaSpaceData::MediaSpaceStructureType structureType = MediaSpaceData::StructureInvalid;
    Qorm::AllCredentials credentials;
    bool readOnly = false;
    bool zdw = false;
    bool maintenanceMode = false;
};

QPair<QString, QString> _key(const QString &name, Qorm::MediaSpaceType type, const Qorm::AllCredentials &credentials)
{
    return qMakePair(labelFor(type, credentials).text, name);
}

bool _isValidDirectory(QString directory, MediaSpaceData::MediaSpaceStructureType structureType, Qorm::Wrapper wrapper)
{
    // A folder from a server must stay below the space's root.
    if (hasParentComponent(directory))
        return false;
    if (structureType != MediaSpaceData::StructureAvidMxf && structureType != MediaSpaceData::StructureUniversal
        && structureType != MediaSpaceData::StructureAvidStyle && structureType != MediaSpaceData::StructureAvidIsis)
        return true;
    if (directory.startsWith(QLatin1Char('/')))
        directory.remove(0, 1);
    if (directory.endsWith(QLatin1Char('/')))
        directory.chop(1);
    static const QRegularExpression numbered(QStringLiteral("\\AAvid MediaFiles/MXF/[0-9]+\\z"));
    const QString mxf = QStringLiteral("Avid MediaFiles/MXF/");
    switch (wrapper) {
    case Qorm::MXFOp1a:
        return directory.startsWith(QLatin1String("Avid MediaFiles/UME/"));
    case Qorm::MXFOpAtom:
        if (structureType == MediaSpaceData::StructureAvidMxf || structureType == MediaSpaceData::StructureUniversal)
            return numbered.match(directory).hasMatch();
        return !numbered.match(directory).hasMatch() && directory.startsWith(mxf);
    default:
        return true;
    }
}

MountPoint::MountPoint()
    : d(new Private)
{
}

MountPoint::MountPoint(const QString &name, const Qorm::SMBCredentials &credentials)
    : d(new Private)
{
    d->name = name;
    d->spaceType = Qorm::SpaceTypeSmb;
    d->structureType = MediaSpaceData::StructureNone;
    d->credentials.smb = credentials;
}

MountPoint::MountPoint(const Qorm::MediaSpaceData &space)
    : d(new Private)
{
    d->name = space.name();
    d->uuid = space.mediaSpaceUUID();
    d->databaseId = space.mediaSpaceID();
    d->spaceType = space.type();
    d->vendor = space.vendor();
    d->structureType = space.spaceStructureType();
    d->readOnly = space.isReadOnly();
    d->zdw = space.supportsZDW();
    d->maintenanceMode = space.isInMaintenanceMode();
    d->credentials = space.credentials();
}

MountPoint::MountPoint(const MountPoint &other)
    : d(new Private(*other.d))
{
}

MountPoint &MountPoint::operator=(const MountPoint &other)
{
    if (this != &other)
        *d = *other.d;
    return *this;
}

MountPoint::~MountPoint() = default;

QString MountPoint::mediaSpaceName() const
{
    return d->name;
}

QUuid MountPoint::mediaSpaceUUID() const
{
    return d->uuid;
}

int MountPoint::mediaSpaceID() const
{
    return d->databaseId;
}

Qorm::MediaSpaceType MountPoint::spaceType() const
{
    return d->spaceType;
}

MediaSpaceData::MediaSpaceStructureType MountPoint::spaceStructureType() const
{
    return d->structureType;
}

bool MountPoint::isReadOnly() const
{
    return d->readOnly;
}

void MountPoint::setReadOnly(bool readOnly)
{
    d->readOnly = readOnly;
}

bool MountPoint::supportsZDW() const
{
    return d->zdw;
}

bool MountPoint::isInMaintenanceMode() const
{
    return d->maintenanceMode;
}

const Qorm::AllCredentials &MountPoint::credentials() const
{
    return d->credentials;
}

bool MountPoint::isValid() const
{
    return !d->name.isEmpty() && d->structureType != MediaSpaceData::StructureInvalid;
}

bool MountPoint::isThirdParty() const
{
    return d->spaceType != Qorm::SpaceTypeVelmorant;
}

bool MountPoint::isVelmorant() const
{
    return d->spaceType == Qorm::SpaceTypeVelmorant;
}

bool MountPoint::isMountable() const
{
    return MediaSpaceData::isMountable(d->spaceType);
}

bool MountPoint::operator==(const MountPoint &other) const
{
    // Both sides' credentials are rendered with the same type, so the comparison is symmetric.
    if (d->spaceType != other.d->spaceType || d->name != other.d->name)
        return false;
    return d->credentials.toJSON(d->spaceType, d->vendor, 0) == other.d->credentials.toJSON(d->spaceType, d->vendor, 0);
}

bool MountPoint::equivalent(const MountPoint &a, const MountPoint &b)
{
    return a.d->name == b.d->name && a.d->spaceType == b.d->spaceType && a.user() == b.user();
}

QString MountPoint::user() const
{
    const Label label = labelFor(d->spaceType, d->credentials);
    return label.isUser ? label.text : QString();
}

QPair<QString, QString> MountPoint::key() const
{
    return _key(d->name, d->spaceType, d->credentials);
}

QString MountPoint::mountPointKey() const
{
    const QPair<QString, QString> pair = key();
    return QStringLiteral("%1@%2").arg(pair.first, pair.second);
}

QString MountPoint::mountPointKey(const Qorm::MediaSpaceData &space)
{
    const QPair<QString, QString> pair = _key(space.name(), space.type(), space.credentials());
    return QStringLiteral("%1@%2").arg(pair.first, pair.second);
}

QList<QHostAddress> MountPoint::addresses() const
{
    QList<QHostAddress> result;
    switch (d->spaceType) {
    case Qorm::SpaceTypeVelmorant:
        for (const ServerInfo &server : d->credentials.velmorant.servers)
            result << server.addresses();
        if (result.isEmpty() && !d->credentials.velmorant.zrtAddress.isNull())
            result << d->credentials.velmorant.zrtAddress;
        break;
    case Qorm::SpaceTypeSmb:
        result << d->credentials.smb.host;
        break;
    case Qorm::SpaceTypeNfs:
        result << d->credentials.nfs.host;
        break;
    default:
        break;
    }
    return result;
}

QString MountPoint::mountedFolder() const
{
    return mountedShareFolder(QStringList(shareFor(d->spaceType, d->credentials)));
}

bool MountPoint::isSafeShareName(const QString &shareName)
{
    // "." would name the mount root itself, a blank name nothing at all.
    return !shareName.trimmed().isEmpty() && shareName != QLatin1String(".") && !shareName.contains(QLatin1Char('/'))
        && !shareName.contains(QLatin1String(".."));
}

QString MountPoint::mountedShareFolder(const QStringList &shareNames)
{
    QStringList shares;
    for (const QString &share : shareNames) {
        if (isSafeShareName(share))
            shares << share;
        else if (!share.isEmpty())
            qCWarning(lcLibrary) << "MountPoint::mountedShareFolder: refusing share name" << share;
    }
    if (shares.isEmpty())
        return QString();
    QDir root(mountRootDirectory());
    const QStringList entries = root.entryList(rootFilters(), QDir::Unsorted);
    for (const QString &entry : entries) {
        if (shares.contains(entry) && root.cd(entry))
            return root.absolutePath();
    }
    for (const MountEntry &entry : MountTable::read(mountTablePath())) {
        if (shares.contains(sharedName(entry)))
            return QDir(entry.mountPoint).absolutePath();
    }
    return QString();
}

namespace {

// The path with every link on the way followed, as far as the path exists; the part that does
// not exist yet is added as written. Empty when even the root of the path cannot be resolved.
QString canonicalPath(const QString &path)
{
    QString existing = path;
    QStringList missing;
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return QString();
        missing.prepend(existing.mid(slash + 1));
        existing.truncate(qMax(slash, 1));
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // A link that leads nowhere has no canonical form: what it would name is unknown.
    if (canonical.isEmpty())
        return QString();
    if (missing.isEmpty())
        return canonical;
    return (canonical.endsWith(QLatin1Char('/')) ? canonical : canonical + QLatin1Char('/'))
        + missing.join(QLatin1Char('/'));
}

bool atOrBelow(const QString &path, const QString &root)
{
    return path == root || path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
}

} // namespace

QString MountPoint::pathInsideFolder(const QString &folder, const QString &path)
{
    const QString resolved = QDir::cleanPath(QDir(folder).absoluteFilePath(path));
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    if (!atOrBelow(resolved, root))
        return QString();
    // Compared again with every link followed: a link inside the folder may lead out of it.
    const QString canonicalRoot = canonicalPath(root);
    const QString canonicalResolved = canonicalPath(resolved);
    if (canonicalRoot.isEmpty() || canonicalResolved.isEmpty() || !atOrBelow(canonicalResolved, canonicalRoot))
        return QString();
    return resolved;
}

bool MountPoint::isLocallyMounted(QDir *folder) const
{
    const QString mounted = mountedFolder();
    if (mounted.isEmpty())
        return false;
    if (folder)
        *folder = QDir(mounted);
    return true;
}

QString MountPoint::relativeFilePath(const QString &path) const
{
    const QString mounted = mountedFolder();
    if (mounted.isEmpty())
        return QString();
    return QDir(mounted).relativeFilePath(QFileInfo(path).absoluteFilePath());
}

QString MountPoint::absoluteFilePath(const QString &path) const
{
    const QString mounted = mountedFolder();
    if (mounted.isEmpty())
        return QString();
    const QString resolved = pathInsideFolder(mounted, path);
    if (resolved.isEmpty())
        qCWarning(lcLibrary) << "MountPoint::absoluteFilePath: path leaves the mounted folder of" << d->name;
    return resolved;
}

QMap<QString, QString> MountPoint::mountedDrives()
{
    QMap<QString, QString> drives;
    const QDir root(mountRootDirectory());
    for (const QString &entry : root.entryList(rootFilters(), QDir::Unsorted))
        drives.insert(entry, root.filePath(entry));
    return drives;
}

QString MountPoint::localMountRootDirectory()
{
    return Settings::instance()->value(localMountRootKey(), QStringLiteral("/mnt/qorm")).toString();
}

QString MountPoint::mountRootDirectory()
{
    return Settings::instance()->value(mountRootKey(), QStringLiteral("/mnt")).toString();
}

QString MountPoint::mountTablePath()
{
    return Settings::instance()->value(mountTableKey(), MountTable::defaultPath()).toString();
}

QString MountPoint::defaultDirectory(MediaSpaceData::MediaSpaceStructureType structureType, const QString &platform,
    QString computerName, Qorm::Wrapper wrapper)
{
    if (structureType == MediaSpaceData::StructureAvidMxf || structureType == MediaSpaceData::StructureUniversal)
        return QStringLiteral("Avid MediaFiles/MXF/1");
    const bool perComputer
        = structureType == MediaSpaceData::StructureAvidStyle || structureType == MediaSpaceData::StructureAvidIsis;
    if (!perComputer || (wrapper != Qorm::MXFOpAtom && wrapper != Qorm::MXFOp1a))
        return QString();
    if (computerName.isEmpty())
        computerName = SystemInfo::instance()->hostName();
    if (platform == QLatin1String("windows")) {
        computerName = computerName.toUpper();
    } else if (platform == QLatin1String("mac")) {
        computerName.replace(QLatin1Char(' '), QLatin1Char('-'));
        computerName.remove(QLatin1Char('\''));
    }
    if (wrapper == Qorm::MXFOpAtom)
        return QStringLiteral("Avid MediaFiles/MXF/%1.1").arg(computerName);
    return QStringLiteral("Avid MediaFiles/UME/%1.1/Creating").arg(computerName);
}

QString MountPoint::defaultDirectory(Qorm::Wrapper wrapper) const
{
    // The platform text stays "mac": the folder names must match those of other clients.
    return defaultDirectory(d->structureType, QStringLiteral("mac"), SystemInfo::instance()->computerName(), wrapper);
}

QString MountPoint::defaultDirectory(const Qorm::MediaSpaceData &space, Qorm::Wrapper wrapper)
{
    return defaultDirectory(
        space.spaceStructureType(), QStringLiteral("mac"), SystemInfo::instance()->computerName(), wrapper);
}

bool MountPoint::isValidDirectory(const QString &directory, Qorm::Wrapper wrapper) const
{
    return _isValidDirectory(directory, d->structureType, wrapper);
}

bool MountPoint::isValidDirectory(const Qorm::MediaSpaceData &space, const QString &directory, Qorm::Wrapper wrapper)
{
    return _isValidDirectory(directory, space.spaceStructureType(), wrapper);
}

QVariant MountPoint::toJSON(int flags) const
{
    QVariantMap map;
    map.insert(QStringLiteral("media_space_id"),
        d->uuid.isNull() ? Qorm::SystemData::nullValue() : QVariant(uuidToStrippedString(d->uuid)));
    if (d->databaseId > 0)
        map.insert(QStringLiteral("media_space_database_id"), d->databaseId);
    map.insert(QStringLiteral("media_space_name"), d->name);
    map.insert(QStringLiteral("space_type"), Qorm::stringFromType(d->spaceType));
    map.insert(QStringLiteral("space_structure_type"), MediaSpaceData::structureTypeAsInternalString(d->structureType));
    if (d->vendor != Qorm::VendorNone)
        map.insert(QStringLiteral("vendor"), Qorm::stringFromVendor(d->vendor));
    map.insert(QStringLiteral("supports_zdw"), d->zdw);
    map.insert(QStringLiteral("read_only"), d->readOnly);
    map.insert(QStringLiteral("maintenance_mode"), d->maintenanceMode);
    const QVariant credentials = d->credentials.toJSON(d->spaceType, d->vendor, flags);
    map.insert(QStringLiteral("credentials"), credentials.isValid() ? credentials : Qorm::SystemData::nullValue());
    return map;
}

bool MountPoint::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    d->uuid = QUuid(map.value(QStringLiteral("media_space_id")).toString());
    if (map.contains(QStringLiteral("media_space_database_id")))
        d->databaseId = map.value(QStringLiteral("media_space_database_id")).toInt();
    d->name = map.value(QStringLiteral("media_space_name")).toString();
    d->spaceType = Qorm::typeFromString(map.value(QStringLiteral("space_type")).toString());
    d->structureType
        = MediaSpaceData::structureTypeFromInternalString(map.value(QStringLiteral("space_structure_type")).toString());
    if (map.contains(QStringLiteral("vendor"))) {
        const QVariant vendor = map.value(QStringLiteral("vendor"));
        d->vendor
            = Qorm::SystemData::isNullValue(vendor) ? Qorm::VendorNone : Qorm::vendorFromString(vendor.toString());
    }
    d->zdw = map.value(QStringLiteral("supports_zdw")).toBool();
    d->readOnly = map.value(QStringLiteral("read_only")).toBool();
    d->maintenanceMode = map.value(QStringLiteral("maintenance_mode")).toBool();
    d->credentials.fromJSON(map.value(QStringLiteral("credentials")), d->spaceType, d->vendor);
    return true;
}

QDataStream &operator<<(QDataStream &stream, const MountPoint &mountPoint)
{
    stream << kStreamMarker << mountPoint.toJSON(0);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, MountPoint &mountPoint)
{
    qint32 marker = 0;
    stream >> marker;
    if (marker != kStreamMarker) {
        qCDebug(lcLibrary) << "MountPoint >> unexpected format";
        return stream;
    }
    // Walked before Qt reads it: a count from outside could otherwise ask for gigabytes.
    QVariant json;
    Util::readCheckedVariant(stream, json);
    if (stream.status() != QDataStream::Ok)
        return stream;
    mountPoint.fromJSON(json);
    return stream;
}

QDebug operator<<(QDebug debug, const MountPoint &mountPoint)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << "MountPoint:\n" << JSON::prettyPrint(mountPoint.toJSON(Qorm::SystemData::MaskPasswords));
    return debug;
}

} // namespace Util
