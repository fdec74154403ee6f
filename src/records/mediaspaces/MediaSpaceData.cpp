/*
 * Holds one media space record, keeps the values that depend on its type in step, and converts it
 * to and from JSON. Changes are tracked by field number, so that toJSON can write just the dirty
 * fields when its flags ask for that. Type, structure type and the read-only flag together decide
 * the proxy link support, so they must be set before the rule is applied. For Velmorant spaces the
 * structure type and the size are also kept inside the credentials. fromJSON depends on its
 * reading order: type and vendor come before the credentials, and the type before the defaults
 * derived from it.
 */
#include "MediaSpaceData.h"

#include "records/base/RecordList.h"
#include "util/uuid/Uuid.h"

#include "LibraryLogging.h"

namespace Qorm {

namespace {

const QString kProxiesDirectory = QStringLiteral(".qorm_proxies");

bool isIn(MediaSpaceType type, std::initializer_list<MediaSpaceType> types)
{
    for (MediaSpaceType member : types) {
        if (member == type)
            return true;
    }
    return false;
}

struct StructureName
{
    // Must equal the entry's position plus one, because the name lookups index the table with the
    // value minus 1.
    MediaSpaceData::MediaSpaceStructureType value;
    const char *internalName;
    const char *userText;
};

// Values 9 to 12 are read and shown but written as "invalid".
const StructureName kStructureNames[] = {
    {MediaSpaceData::StructureAvidMxf, "avidmxf", "AvidMXF"},
    {MediaSpaceData::StructureManaged, "managed", "Managed"},
    {MediaSpaceData::StructureUnmanaged, "unmanaged", "Unmanaged"},
    {MediaSpaceData::StructureUniversal, "universal", "Universal"},
    {MediaSpaceData::StructureAvidStyle, "avidstyle", "AvidStyle"},
    {MediaSpaceData::StructureAcl, "acl", "ACL"},
    {MediaSpaceData::StructureNone, "none", "None"},
    {MediaSpaceData::StructureAvidIsis, "avidisis", "ISIS/NEXIS"},
    {MediaSpaceData::StructureAvid, "avid", "Avid"},
    {MediaSpaceData::StructureFinalCut, "finalcut", "FinalCut"},
    {MediaSpaceData::StructurePremiere, "premiere", "Premiere"},
    {MediaSpaceData::StructureOtherNle, "othernle", "OtherNLE"},
};

// Indexed by field number, so the order must follow the field enum. Numbers past the last index,
// 22, come out as "UNKNOWN" in getDirtyFieldList.
const char *kDirtyFieldNames[] = {"ID", "NAME", "DESCRIPTION", "CREATED", "REMOVED", "PUBLIC", "BROWSEABLE", "ARCHIVE",
    "NEARLINE", "READONLY", "CREDENTIALS", "UNKNOWN", "USED_SIZE", "TOTAL_SIZE", "MOUNT_STATE", "MOUNT_CHECKED",
    "SCAN_LAST_TIME", "SCAN_ENABLED", "SCAN_WHITELIST", "SCAN_BLACKLIST", "SCAN_STREAMING_PROXIES_ENABLED",
    "SCAN_EDITING_PROXIES_ENABLED", "USERS"};

// Entries of level none are left out: without "access" they would read back as browse.
template<typename Entry>
QVariantList entriesToJSON(const QList<Entry> &entries)
{
    QVariantList list;
    for (const Entry &entry : entries) {
        if (entry.getAccessLevel() != AccessNone)
            list << entry.toJSON();
    }
    return list;
}

QString dateText(const QVariant &value)
{
    return value.toString();
}

} // namespace

// Used in two places: the constructor applies it to spaces without a positive id, and fromJSON
// falls back to it when "archive" is missing or null.
bool archiveFlagDefault(MediaSpaceType type)
{
    return isIn(type,
        {SpaceTypeGlacier, SpaceTypeFlashNet, SpaceTypeStorageDna, SpaceTypeXenData, SpaceTypeBlackPearl,
            SpaceTypeArchiware, SpaceTypeAzureSmb, SpaceTypeBackBlaze, SpaceTypeMassStore});
}

bool nearlineFlagDefault(MediaSpaceType type)
{
    return type == SpaceTypeObjectMatrix;
}

MediaSpaceData::MediaSpaceData(int id, const QUuid &uuid, const QString &name, MediaSpaceType type,
    MediaSpaceStructureType structureType, const QString &description, const QDateTime &created,
    const QDateTime &removed, bool readOnly, bool archive, bool browseable, unsigned long long mountSize,
    unsigned long long mountUsed, QDateTime mountLastChecked, QString mountLastState, QDateTime scanLastTime,
    bool scanEnabled, QStringList scanAllowList, QStringList scanIgnoreList, bool streamingProxies, bool editingProxies,
    bool removable)
{
    // The arguments are stored first and then bent to the rules of the type, so they are not all
    // kept as given. The corrections come last because they must win over the values assigned
    // here. Public and nearline have no argument and start as false.
    m_id = id;
    m_uuid = uuid;
    assignField(m_name, name, MediaSpaceName);
    assignField(m_description, description, MediaSpaceDescription);
    m_type = type;
    m_vendor = VendorNone;
    m_structureType = structureType;

    // An ISIS space has a structure type of its own, which replaces "none"; fromJSON applies the
    // same correction.
    if (m_type == SpaceTypeIsis && m_structureType == StructureNone)
        m_structureType = StructureAvidIsis;
    if (m_type == SpaceTypeVelmorant) {
        m_credentials.velmorant.structureType = structureTypeAsInternalString(m_structureType);
        m_credentials.velmorant.setQuotaInBytes(mountSize);
    }

    assignField(m_created, created, MediaSpaceCreated);
    assignField(m_removed, removed, MediaSpaceRemoved);

    m_readOnly = readOnly;
    m_archive = archive;
    m_browseable = browseable;
    m_public = false;
    m_nearline = false;
    // These flags are assigned directly above, so they are marked by hand to be part of a
    // dirty-only toJSON.
    for (int field :
        {MediaSpacePublic, MediaSpaceBrowseable, MediaSpaceArchive, MediaSpaceNearline, MediaSpaceReadOnly})
        markDirty(field);

    m_capabilities = spaceTypeCapability(m_type).capabilities;

    assignField(m_mountSize, mountSize, MediaSpaceTotalSize);
    assignField(m_mountUsed, mountUsed, MediaSpaceUsedSize);
    assignField(m_mountLastChecked, mountLastChecked, MediaSpaceMountChecked);
    assignField(m_mountLastState, mountLastState, MediaSpaceMountState);
    assignField(m_scanLastTime, scanLastTime, MediaSpaceScanLastTime);
    assignField(m_scanEnabled, scanEnabled, MediaSpaceScanEnabled);
    assignField(m_scanAllowList, scanAllowList, MediaSpaceScanAllowList);
    assignField(m_scanIgnoreList, scanIgnoreList, MediaSpaceScanIgnoreList);
    assignField(m_streamingProxies, streamingProxies, MediaSpaceStreamingProxies);
    assignField(m_editingProxies, editingProxies, MediaSpaceEditingProxies);
    m_removable = removable;

    applyProxyLinkRule();

    if (m_type != SpaceTypeVelmorant) {
        if (m_description.isEmpty())
            m_description = uiStringFromType(m_type, true);
        // What cannot be mounted is neither scanned nor given proxies, whatever the arguments
        // said: SpaceTypeGlacier with scanEnabled true ends up with scanning off.
        if (!isMountable(m_type)) {
            setStreamingProxyCreationEnabled(false);
            setEditingProxyCreationEnabled(false);
            setScanEnabled(false);
        }
        // A space without a positive id takes its type's defaults in place of the archive
        // argument: id 0 with SpaceTypeGlacier and archive false gives archive true and nearline
        // false, while with id 5 the argument stands. Velmorant spaces skip this block and keep
        // the argument in both cases.
        if (m_id <= 0) {
            setArchive(archiveFlagDefault(m_type));
            setNearline(nearlineFlagDefault(m_type));
        }
    }
}

// Derives the proxy link support again; the capabilities and the archive and nearline flags keep
// the values they had under the old type.
void MediaSpaceData::setType(MediaSpaceType type)
{
    m_type = type;
    applyProxyLinkRule();
}

// proxyLinkRule does not answer ProxyLinkUnknown, so the directory is either set to the fixed name
// or cleared here, and one read from JSON is replaced.
void MediaSpaceData::applyProxyLinkRule()
{
    m_proxyLinkSupport = proxyLinkRule(m_type, m_structureType, m_readOnly);
    if (m_proxyLinkSupport == ProxyLinkLink || m_proxyLinkSupport == ProxyLinkCopy)
        m_proxiesDirectory = kProxiesDirectory;
    else if (m_proxyLinkSupport == ProxyLinkUnsupported)
        m_proxiesDirectory.clear();
}

void MediaSpaceData::setSite(const SiteData &site)
{
    // The database id alone decides whether the site changed: a site with the same id but other
    // contents is stored, yet the field is not marked.
    const bool changed = site.databaseId() != m_site.databaseId();
    m_site = site;
    if (changed)
        markDirty(MediaSpaceSite);
}

void MediaSpaceData::setSpaceStructureType(MediaSpaceStructureType structureType)
{
    m_structureType = structureType;
    if (m_type == SpaceTypeVelmorant)
        m_credentials.velmorant.structureType = structureTypeAsInternalString(structureType);
}

// With force the field is marked even when the value is the same, so that a dirty-only toJSON
// still writes it. The two size setters below work alike.
void MediaSpaceData::setPublic(bool isPublic, bool force)
{
    if (m_public == isPublic && !force)
        return;
    m_public = isPublic;
    markDirty(MediaSpacePublic);
}

// Marks the field without comparing, so handing in an equal list also counts as a change; the next
// two setters do the same.
void MediaSpaceData::setUsersWithoutGroupPermission(const QList<UserPolicyEntry> &users)
{
    m_users = users;
    markDirty(MediaSpaceUsers);
}

void MediaSpaceData::setUsersWithGroupPermission(const QList<UserPolicyEntry> &users)
{
    m_usersWithGroupPermission = users;
    markDirty(MediaSpaceInheritedUsers);
}

void MediaSpaceData::setGroups(const QList<UserGroupPolicyEntry> &groups)
{
    m_groups = groups;
    markDirty(MediaSpaceGroups);
}

void MediaSpaceData::setMountSizeInBytes(unsigned long long bytes, bool force)
{
    if (m_mountSize == bytes && !force)
        return;
    // Keeps the quota equal to the size. This comes after the early return, so an unchanged size
    // leaves the quota as it is unless force is set.
    if (m_type == SpaceTypeVelmorant)
        m_credentials.velmorant.setQuotaInBytes(bytes);
    m_mountSize = bytes;
    markDirty(MediaSpaceTotalSize);
}

void MediaSpaceData::setMountUsedInBytes(unsigned long long bytes, bool force)
{
    if (m_mountUsed == bytes && !force)
        return;
    m_mountUsed = bytes;
    markDirty(MediaSpaceUsedSize);
}

// The flag lives in the Velmorant credentials, which is why the change is booked on the
// credentials field; setSupportsZDW does so too.
void MediaSpaceData::setIsInMaintenanceMode(bool maintenance)
{
    setField(m_credentials.velmorant.maintenanceMode, maintenance, MediaSpaceCredentials);
}

void MediaSpaceData::setSupportsZDW(bool supports)
{
    if (m_credentials.velmorant.zdw == supports)
        return;
    if (supports && m_type != SpaceTypeVelmorant)
        qCWarning(lcLibrary) << "Only Velmorant spaces can support ZDW! name:" << m_name;
    m_credentials.velmorant.zdw = supports;
    markDirty(MediaSpaceCredentials);
}

bool MediaSpaceData::isValid() const
{
    if (m_id > 0)
        return true;
    return m_type == SpaceTypeLocal && !m_localPath.isEmpty() && !m_serverId.isNull();
}

int MediaSpaceData::status() const
{
    return m_removed.isValid() ? 1 : 0;
}

// Not the same list as isBlockStorage: S3 and generic S3 are mountable but not block storage,
// while local and StorNext are block storage but not mountable. This list decides in the
// constructor about scanning and proxies, the other in toJSON about the sizes.
bool MediaSpaceData::isMountable(MediaSpaceType type)
{
    return isIn(type,
        {SpaceTypeVelmorant, SpaceTypeSmb, SpaceTypeNfs, SpaceTypeIsis, SpaceTypeS3, SpaceTypeZrt, SpaceTypeGenericS3,
            SpaceTypeObjectMatrix, SpaceTypeAzureSmb, SpaceTypeGenericSan, SpaceTypeHarmonic});
}

bool MediaSpaceData::isBlockStorage(MediaSpaceType type)
{
    return isIn(type,
        {SpaceTypeVelmorant, SpaceTypeSmb, SpaceTypeNfs, SpaceTypeIsis, SpaceTypeLocal, SpaceTypeZrt, SpaceTypeStorNext,
            SpaceTypeObjectMatrix, SpaceTypeAzureSmb, SpaceTypeGenericSan, SpaceTypeHarmonic});
}

MediaSpaceData::MediaSpaceProxyLinkSupport MediaSpaceData::defaultProxyLinkSupport() const
{
    return proxyLinkRule(m_type, m_structureType, m_readOnly);
}

// Types not named below get no proxy links. A read-only SpaceTypeSmb gives ProxyLinkUnsupported
// and a writable one ProxyLinkCopy; a managed Velmorant space gives ProxyLinkLink even when it is
// read-only.
MediaSpaceData::MediaSpaceProxyLinkSupport MediaSpaceData::proxyLinkRule(
    MediaSpaceType type, MediaSpaceStructureType structureType, bool readOnly)
{
    // Stops types numbered above SpaceTypeHarmonic ahead of the lists, so adding such a type to a
    // list below has no effect until this bound is raised.
    if (type > SpaceTypeHarmonic)
        return ProxyLinkUnsupported;
    const MediaSpaceProxyLinkSupport shared = readOnly ? ProxyLinkUnsupported : ProxyLinkCopy;
    if (isIn(type, {SpaceTypeSmb, SpaceTypeNfs, SpaceTypeIsis, SpaceTypeAzureSmb, SpaceTypeHarmonic}))
        return shared;
    if (type == SpaceTypeVelmorant) {
        if (structureType == StructureManaged || structureType == StructureUnmanaged)
            return ProxyLinkLink;
        return shared;
    }
    return ProxyLinkUnsupported;
}

QStringList MediaSpaceData::getDirtyFieldList() const
{
    QStringList names;
    const int known = int(sizeof(kDirtyFieldNames) / sizeof(kDirtyFieldNames[0]));
    for (int field : dirty())
        names << QString::fromLatin1(field >= 0 && field < known ? kDirtyFieldNames[field] : "UNKNOWN");
    return names;
}

QString MediaSpaceData::structureTypeAsInternalString(MediaSpaceStructureType structureType)
{
    // The upper bound leaves out the last four table rows: StructureAvid is written as "invalid",
    // which reads back as StructureInvalid.
    if (structureType >= StructureAvidMxf && structureType <= StructureAvidIsis)
        return QString::fromLatin1(kStructureNames[structureType - 1].internalName);
    return QStringLiteral("invalid");
}

QString MediaSpaceData::spaceStructureTypeAsUserString(MediaSpaceStructureType structureType)
{
    if (structureType >= StructureAvidMxf && structureType <= StructureOtherNle)
        return QString::fromLatin1(kStructureNames[structureType - 1].userText);
    return QStringLiteral("Invalid");
}

QString MediaSpaceData::spaceStructureTypeAsUserString(MediaSpaceType type, MediaSpaceStructureType structureType)
{
    if (type == SpaceTypeVelmorant)
        return spaceStructureTypeAsUserString(structureType);
    return uiStringFromType(type, true);
}

MediaSpaceData::MediaSpaceStructureType MediaSpaceData::structureTypeFromInternalString(QString text)
{
    for (const StructureName &entry : kStructureNames) {
        // StructureNone is skipped here because the next test handles it together with two further
        // spellings.
        if (entry.value != StructureNone && text == QLatin1String(entry.internalName))
            return entry.value;
    }
    if (text == QLatin1String("thirdparty") || text == QLatin1String("localcontent") || text == QLatin1String("none"))
        return StructureNone;
    // The writer produces "invalid" for values outside its range, so that text passes without a
    // warning; an empty text does not.
    if (text != QLatin1String("invalid"))
        qCWarning(lcLibrary) << "Unknown media space structure type:" << text;
    return StructureInvalid;
}

// The names that structureTypeAsInternalString can write besides "invalid", in the order of the
// table; a change to its range must be made here too.
QStringList MediaSpaceData::spaceStructureTypeValues()
{
    return {QStringLiteral("avidmxf"), QStringLiteral("managed"), QStringLiteral("unmanaged"),
        QStringLiteral("universal"), QStringLiteral("avidstyle"), QStringLiteral("acl"), QStringLiteral("none"),
        QStringLiteral("avidisis")};
}

QString MediaSpaceData::proxyLinkSupportAsInternalString(MediaSpaceProxyLinkSupport support)
{
    switch (support) {
    case ProxyLinkUnsupported:
        return QStringLiteral("unsupported");
    case ProxyLinkLink:
        return QStringLiteral("link");
    case ProxyLinkCopy:
        return QStringLiteral("copy");
    default:
        return QStringLiteral("unknown");
    }
}

MediaSpaceData::MediaSpaceProxyLinkSupport MediaSpaceData::proxyLinkSupportFromInternalString(const QString &text)
{
    if (text.compare(QLatin1String("unsupported"), Qt::CaseInsensitive) == 0)
        return ProxyLinkUnsupported;
    if (text.compare(QLatin1String("link"), Qt::CaseInsensitive) == 0)
        return ProxyLinkLink;
    if (text.compare(QLatin1String("copy"), Qt::CaseInsensitive) == 0)
        return ProxyLinkCopy;
    return ProxyLinkUnknown;
}

// Writes either the compact summary or the full form. In the full form, identifying and type data
// go in directly, while values tracked by a field number go through put(); the flags then add the
// user and group lists. Since QVariantMap sorts by key, the order of the inserts has no effect on
// the result.
QVariant MediaSpaceData::toJSON(int flags) const
{
    QVariantMap map;
    // The compact form; credentials follow the same access rule as in the full form, since a
    // user with browse access must not receive the storage's secrets in any form.
    if (flags & Summary) {
        map.insert(QStringLiteral("uuid"), uuidToStrippedString(m_uuid));
        map.insert(QStringLiteral("name"), m_name);
        map.insert(QStringLiteral("mount_type"), stringFromType(m_type));
        if (m_vendor != VendorNone)
            map.insert(QStringLiteral("vendor"), stringFromVendor(m_vendor));
        map.insert(QStringLiteral("project_type"), structureTypeAsInternalString(m_structureType));
        map.insert(QStringLiteral("readonly"), m_readOnly);
        if (m_userAccessLevel != AccessBrowse)
            map.insert(QStringLiteral("credentials"), m_credentials.toJSON(m_type, m_vendor, 0));
        return map;
    }

    // Without dirty-only every value passes; with it, only those whose field was marked. The value
    // is worked out in either case.
    auto put = [&](int field, const char *key, const QVariant &value) {
        if (!dirtyOnly(flags) || isDirty(field))
            map.insert(QString::fromLatin1(key), value);
    };

    if (flags & ItemsCount)
        map.insert(QStringLiteral("items_count"), m_itemsCount);
    // Id, uuid and mount type are written even in a dirty-only form, so the receiver can tell
    // which space it is and fromJSON can read the credentials by type.
    map.insert(QStringLiteral("mediaspace_id"), m_id);
    map.insert(QStringLiteral("uuid"), uuidToStrippedString(m_uuid));
    put(MediaSpaceName, "name", m_name);
    put(MediaSpaceDescription, "description", m_description);
    map.insert(QStringLiteral("mount_type"), stringFromType(m_type));
    if (m_vendor != VendorNone)
        map.insert(QStringLiteral("vendor"), stringFromVendor(m_vendor));
    map.insert(QStringLiteral("type_vendor_id"), generateTypeAndVendorKey(m_type, m_vendor));
    if (m_site.isValid())
        put(MediaSpaceSite, "site", m_site.toJSON(0));
    map.insert(QStringLiteral("project_type"), structureTypeAsInternalString(m_structureType));
    map.insert(QStringLiteral("default_directory"),
        QVariantMap {{QStringLiteral("wrapper"), wrapperToInternalName(m_defaultDirectoryInfo.wrapper)},
            {QStringLiteral("directory"), m_defaultDirectoryInfo.directory}});
    put(MediaSpaceCreated, "created", dateToStringOrNull(m_created));
    put(MediaSpaceRemoved, "removed", dateToStringOrNull(m_removed));
    // Under browse access the key is missing altogether, even when the credentials are dirty.
    if (m_userAccessLevel != AccessBrowse)
        put(MediaSpaceCredentials, "credentials", m_credentials.toJSON(m_type, m_vendor, 0));
    put(MediaSpaceReadOnly, "readonly", m_readOnly);
    put(MediaSpaceArchive, "archive", m_archive);
    put(MediaSpaceBrowseable, "browse", m_browseable);
    put(MediaSpacePublic, "is_public", m_public);
    put(MediaSpaceNearline, "nearline", m_nearline);
    // Sizes belong to block storage, so an S3 space has neither key even when its sizes are set.
    if (isBlockStorage()) {
        put(MediaSpaceTotalSize, "mount_size_bytes", QVariant::fromValue<qulonglong>(m_mountSize));
        put(MediaSpaceUsedSize, "mount_used_bytes", QVariant::fromValue<qulonglong>(m_mountUsed));
    }
    put(MediaSpaceMountChecked, "mount_last_checked", dateToStringOrNull(m_mountLastChecked));
    put(MediaSpaceMountState, "mount_last_state", m_mountLastState);
    put(MediaSpaceScanLastTime, "mount_scan_last", dateToStringOrNull(m_scanLastTime));
    put(MediaSpaceScanEnabled, "mount_scan_enabled", m_scanEnabled);
    put(MediaSpaceScanAllowList, "mount_scan_whitelist", m_scanAllowList);
    put(MediaSpaceScanIgnoreList, "mount_scan_blacklist", m_scanIgnoreList);
    put(MediaSpaceStreamingProxies, "mount_scan_create_proxies", m_streamingProxies);
    put(MediaSpaceEditingProxies, "mount_scan_create_editing_proxies", m_editingProxies);
    if (m_type == SpaceTypeLocal) {
        map.insert(QStringLiteral("removable"), m_removable);
        map.insert(QStringLiteral("local_path"), m_localPath);
    }
    if (!m_serverId.isNull())
        map.insert(QStringLiteral("server_id"), uuidToStrippedString(m_serverId));
    // UserNames wins over UserEntries when both are set, and it lists just the users whose level
    // is edit; users of other levels are dropped.
    if (flags & UserNames) {
        QStringList names;
        for (const UserPolicyEntry &entry : m_users) {
            if (entry.getAccessLevel() == AccessEdit)
                names << entry.getName();
        }
        put(MediaSpaceUsers, "users", names);
    } else if (flags & UserEntries) {
        put(MediaSpaceUsers, "users", entriesToJSON(m_users));
    }
    if (flags & InheritedUsers)
        put(MediaSpaceInheritedUsers, "inherited_users", entriesToJSON(m_usersWithGroupPermission));
    if (flags & Groups)
        put(MediaSpaceGroups, "groups", entriesToJSON(m_groups));
    // Left out while unset, so a reader can tell "not known" from false.
    if (m_userMountable.isPresent())
        map.insert(QStringLiteral("user_mountable"), m_userMountable.value());
    if (m_type != SpaceTypeUnknown) {
        map.insert(QStringLiteral("capabilities"), capabilitiesToJSON(m_capabilities));
        if (!m_proxiesDirectory.isEmpty())
            map.insert(QStringLiteral("proxy_directory"), m_proxiesDirectory);
        map.insert(QStringLiteral("proxy_link_type"), proxyLinkSupportAsInternalString(m_proxyLinkSupport));
    }
    if (m_spaceUsers.isPresent()) {
        QVariantList users;
        for (const SpaceUser &user : m_spaceUsers.value()) {
            QVariantMap entry;
            // A null name leaves out the key while an empty one writes it; fromJSON in turn leaves
            // the name null when the key is missing.
            if (!user.username.isNull())
                entry.insert(QStringLiteral("username"), user.username);
            entry.insert(QStringLiteral("readonly"), user.readOnly);
            users << entry;
        }
        map.insert(QStringLiteral("qz_users"), users);
    }
    if (m_userAccessLevel != AccessNone)
        map.insert(QStringLiteral("access_level"), accessLevelToString(m_userAccessLevel));
    return map;
}

// Reads into the existing object. Depending on the key, a missing entry keeps the old value
// (vendor, users, capabilities), falls back to a default (archive, browse) or clears it
// (user_mountable, proxy_directory), so the result can differ between a fresh and a reused object.
// The return value is true for any input; callers need isValid() to notice a map without a usable
// id.
bool MediaSpaceData::fromJSON(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    auto has = [&](const char *key) { return map.contains(QString::fromLatin1(key)); };
    auto at = [&](const char *key) { return map.value(QString::fromLatin1(key)); };

    m_id = at("mediaspace_id").toInt();
    m_uuid = QUuid(at("uuid").toString());
    readField(map, QStringLiteral("name"), MediaSpaceName, [&](const QVariant &v) { m_name = v.toString(); });
    readField(map, QStringLiteral("description"), MediaSpaceDescription,
        [&](const QVariant &v) { m_description = v.toString(); });
    // Type and vendor must be known before the credentials below, whose reader takes both.
    m_type = typeFromString(at("mount_type").toString());
    if (has("vendor")) {
        const QVariant vendor = at("vendor");
        m_vendor = isNullValue(vendor) ? VendorNone : vendorFromString(vendor.toString());
    }
    readField(map, QStringLiteral("site"), MediaSpaceSite, [&](const QVariant &v) { m_site.fromJSON(v); });

    // A missing key gives StructureInvalid, a null one StructureNone. The ISIS correction below
    // acts on StructureNone only, so an ISIS space with a null project type becomes
    // StructureAvidIsis and one without the key stays StructureInvalid.
    m_structureType = StructureInvalid;
    if (has("project_type")) {
        const QVariant projectType = at("project_type");
        m_structureType
            = isNullValue(projectType) ? StructureNone : structureTypeFromInternalString(projectType.toString());
    }
    if (m_type == SpaceTypeIsis && m_structureType == StructureNone)
        m_structureType = StructureAvidIsis;

    readField(map, QStringLiteral("created"), MediaSpaceCreated,
        [&](const QVariant &v) { m_created = dateFromString(dateText(v)); });
    readField(map, QStringLiteral("removed"), MediaSpaceRemoved,
        [&](const QVariant &v) { m_removed = dateFromString(dateText(v)); });
    readField(map, QStringLiteral("credentials"), MediaSpaceCredentials,
        [&](const QVariant &v) { m_credentials.fromJSON(v, m_type, m_vendor); });
    readField(map, QStringLiteral("readonly"), MediaSpaceReadOnly, [&](const QVariant &v) { m_readOnly = v.toBool(); });

    // The type's defaults go in first and a non-null value then replaces them: SpaceTypeGlacier
    // without "archive" is an archive, with "archive" false it is not. The archive field is marked
    // only when a value was given.
    m_archive = archiveFlagDefault(m_type);
    m_nearline = nearlineFlagDefault(m_type);
    if (has("archive") && !isNullValue(at("archive"))) {
        m_archive = at("archive").toBool();
        markDirty(MediaSpaceArchive);
    }
    // Browsing is allowed unless the input says otherwise, even if the object held false before.
    m_browseable = true;
    if (has("browse") && !isNullValue(at("browse"))) {
        m_browseable = at("browse").toBool();
        markDirty(MediaSpaceBrowseable);
    }
    readField(map, QStringLiteral("nearline"), MediaSpaceNearline, [&](const QVariant &v) { m_nearline = v.toBool(); });
    readField(map, QStringLiteral("is_public"), MediaSpacePublic, [&](const QVariant &v) { m_public = v.toBool(); });
    readField(map, QStringLiteral("mount_size_bytes"), MediaSpaceTotalSize,
        [&](const QVariant &v) { m_mountSize = v.toULongLong(); });
    readField(map, QStringLiteral("mount_used_bytes"), MediaSpaceUsedSize,
        [&](const QVariant &v) { m_mountUsed = v.toULongLong(); });
    readField(map, QStringLiteral("mount_last_checked"), MediaSpaceMountChecked,
        [&](const QVariant &v) { m_mountLastChecked = dateFromString(dateText(v)); });
    readField(map, QStringLiteral("mount_last_state"), MediaSpaceMountState,
        [&](const QVariant &v) { m_mountLastState = v.toString(); });
    // Also covers an empty text that was sent, so the state is not empty after reading.
    if (m_mountLastState.isEmpty())
        m_mountLastState = QStringLiteral("unknown");
    readField(map, QStringLiteral("mount_scan_last"), MediaSpaceScanLastTime,
        [&](const QVariant &v) { m_scanLastTime = dateFromString(dateText(v)); });
    readField(map, QStringLiteral("mount_scan_enabled"), MediaSpaceScanEnabled,
        [&](const QVariant &v) { m_scanEnabled = v.toBool(); });
    readField(map, QStringLiteral("mount_scan_whitelist"), MediaSpaceScanAllowList,
        [&](const QVariant &v) { m_scanAllowList = v.toStringList(); });
    readField(map, QStringLiteral("mount_scan_blacklist"), MediaSpaceScanIgnoreList,
        [&](const QVariant &v) { m_scanIgnoreList = v.toStringList(); });
    readField(map, QStringLiteral("mount_scan_create_proxies"), MediaSpaceStreamingProxies,
        [&](const QVariant &v) { m_streamingProxies = v.toBool(); });
    readField(map, QStringLiteral("mount_scan_create_editing_proxies"), MediaSpaceEditingProxies,
        [&](const QVariant &v) { m_editingProxies = v.toBool(); });

    if (m_type == SpaceTypeLocal) {
        m_removable = at("removable").toBool();
        m_localPath = at("local_path").toString();
    }
    // A missing or empty id leaves the server as it was instead of making it null.
    const QString serverId = at("server_id").toString();
    if (!serverId.isEmpty())
        m_serverId = QUuid(serverId);

    // This list and the two after it are replaced as a whole when their key is there, and no field
    // is marked dirty here.
    if (has("users"))
        m_users = recordListFromJSON<UserPolicyEntry>(at("users"));
    if (has("inherited_users"))
        m_usersWithGroupPermission = recordListFromJSON<UserPolicyEntry>(at("inherited_users"));
    if (has("groups"))
        m_groups = recordListFromJSON<UserGroupPolicyEntry>(at("groups"));

    // Cleared first because a missing key must read as unset, the state in which toJSON leaves the
    // key out.
    m_userMountable.clear();
    if (has("user_mountable"))
        m_userMountable.set(at("user_mountable").toBool());
    m_proxiesDirectory.clear();
    if (has("proxy_directory"))
        m_proxiesDirectory = at("proxy_directory").toString();
    if (has("items_count"))
        m_itemsCount = at("items_count").toInt();

    if (has("qz_users")) {
        QList<SpaceUser> users;
        for (const QVariant &element : at("qz_users").toList()) {
            const QVariantMap entry = element.toMap();
            SpaceUser user;
            if (entry.contains(QStringLiteral("username")))
                user.username = entry.value(QStringLiteral("username")).toString();
            user.readOnly = entry.value(QStringLiteral("readonly")).toBool();
            users << user;
        }
        m_spaceUsers.set(users);
    }

    // A link type from the input is taken as it is. Without one, the rule fills in only a value
    // that is still unknown, and it runs this late because it needs the type, structure type and
    // read-only flag read above. A value that was already known is kept.
    if (has("proxy_link_type"))
        m_proxyLinkSupport = proxyLinkSupportFromInternalString(at("proxy_link_type").toString());
    else if (m_proxyLinkSupport == ProxyLinkUnknown)
        m_proxyLinkSupport = proxyLinkRule(m_type, m_structureType, m_readOnly);

    if (has("access_level"))
        m_userAccessLevel = accessLevelFromString(at("access_level").toString());
    // The type's default capabilities are not looked up here, so without the key the set stays as
    // it was.
    if (has("capabilities"))
        m_capabilities = capabilitiesFromJSON(at("capabilities"));
    // Written with every space: a space read back keeps it.
    if (has("default_directory")) {
        const QVariantMap directory = at("default_directory").toMap();
        m_defaultDirectoryInfo.wrapper = wrapperFromInternalName(directory.value(QStringLiteral("wrapper")).toString());
        m_defaultDirectoryInfo.directory = directory.value(QStringLiteral("directory")).toString();
    }
    return true;
}

} // namespace Qorm
