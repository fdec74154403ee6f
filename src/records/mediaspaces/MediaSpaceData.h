/*
 * Holds the record of one media space and notes which of its fields have changed. Ordinary
 * settings go through setField() with a number from MediaSpaceDataField, and the per-kind
 * credentials go through setKind(), which uses one shared number for every kind. Some setters
 * write their member directly and leave no mark. The inline kind tests read the type afresh on
 * each call, while the proxy-link mode, the proxies folder and the capabilities are stored
 * results. Type, user access level and read-only flag therefore have to be in place before the
 * capabilities are adapted.
 */
#pragma once

#include "records/base/PolicyEntry.h"
#include "records/base/SiteData.h"
#include "records/base/SystemData.h"
#include "records/mediaspaces/AllCredentials.h"
#include "records/mediaspaces/Capability.h"
#include "records/mediaspaces/MediaSpaceType.h"
#include "records/users/AppsAndFeatures.h"
#include "util/core/Maybe.h"
#include "util/qorm/Wrapper.h"

#include <QDateTime>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QUuid>

namespace Qorm {

// Field numbers of a media space; the database layer names its columns by them, so they never
// change. 0 (the ID) is never marked.
enum MediaSpaceDataField {
    MediaSpaceId = 0,
    // Type, vendor, structure and capabilities have no number in this list, so a change to one of
    // them cannot appear under its own name in getDirtyFieldList().
    MediaSpaceName = 1,
    MediaSpaceDescription = 2,
    MediaSpaceCreated = 3,
    MediaSpaceRemoved = 4,
    MediaSpacePublic = 5,
    MediaSpaceBrowseable = 6,
    MediaSpaceArchive = 7,
    MediaSpaceNearline = 8,
    MediaSpaceReadOnly = 9,
    // One number covers the credentials of every kind: after a change to the SMB or the NFS part
    // the mark is the same, and it does not tell which part changed.
    MediaSpaceCredentials = 10,
    MediaSpaceSite = 11,
    // Used comes before total here, whereas the constructor takes the size before the used bytes.
    MediaSpaceUsedSize = 12,
    MediaSpaceTotalSize = 13,
    MediaSpaceMountState = 14,
    MediaSpaceMountChecked = 15,
    MediaSpaceScanLastTime = 16,
    MediaSpaceScanEnabled = 17,
    MediaSpaceScanAllowList = 18,
    MediaSpaceScanIgnoreList = 19,
    MediaSpaceStreamingProxies = 20,
    MediaSpaceEditingProxies = 21,
    MediaSpaceUsers = 22,
    MediaSpaceInheritedUsers = 23,
    MediaSpaceGroups = 24
};

// Where new media of one wrapper go on a media space.
class MediaSpaceDefaultDirectoryInfo
{
public:
    // A newly made entry stands for the wrapper Other with an empty directory until both are
    // filled in.
    Wrapper wrapper = Other;
    QString directory;
};

// A user of the space as the services list it under "qz_users".
class SpaceUser
{
public:
    QString username;
    // Starts as false, so a user entry built without setting it does not count as read-only.
    bool readOnly = false;
};

// True for the types whose new spaces are archives by default.
bool archiveFlagDefault(MediaSpaceType type);
// True for object-matrix spaces only.
bool nearlineFlagDefault(MediaSpaceType type);

// One named storage area of the system: its identity, kind of storage and folder structure,
// the credentials of every kind (the type picks the one that counts), access settings, mount
// and scan state, proxy settings and the capabilities the logged-in user may use. Setters
// mark changed fields; the construction with arguments and the type setter apply the rules
// a new space's type calls for.
class MediaSpaceData : public SystemData
{
public:
    // The fixed underlying type makes a cast from any int well defined, even for a number with no
    // enumerator, so a switch over a cast value still needs a fallback. StructureInvalid is the
    // starting value of a space; StructureNone (7) is a different value, and a test for "not set
    // yet" must compare with StructureInvalid.
    enum MediaSpaceStructureType : int {
        StructureInvalid = 0,
        StructureAvidMxf = 1,
        StructureManaged = 2,
        StructureUnmanaged = 3,
        StructureUniversal = 4,
        StructureAvidStyle = 5,
        StructureAcl = 6,
        StructureNone = 7,
        StructureAvidIsis = 8,
        StructureAvid = 9,
        StructureFinalCut = 10,
        StructurePremiere = 11,
        StructureOtherNle = 12
    };

    // Unknown is 3 and not 0: a zero-initialised mode reads as unsupported, while a new space
    // starts as ProxyLinkUnknown.
    enum MediaSpaceProxyLinkSupport : int {
        ProxyLinkUnsupported = 0,
        ProxyLinkLink = 1,
        ProxyLinkCopy = 2,
        ProxyLinkUnknown = 3
    };

    // Runs no type rules and takes just the member initialisers: id -1, type SpaceTypeVelmorant,
    // an invalid structure and an unknown proxy-link mode. The metatype declaration at the end
    // needs this constructor to be public.
    MediaSpaceData() = default;
    // Several neighbours share a type, so swapped arguments still compile: readOnly, archive,
    // browseable in that order, then size before used, later streaming before editing proxies
    // before removable. Vendor, site and credentials are not among the arguments and have to be
    // given through their setters afterwards.
    MediaSpaceData(int id, const QUuid &uuid, const QString &name, MediaSpaceType type,
        MediaSpaceStructureType structureType, const QString &description, const QDateTime &created,
        const QDateTime &removed, bool readOnly, bool archive, bool browseable, unsigned long long mountSize,
        unsigned long long mountUsed, QDateTime mountLastChecked, QString mountLastState, QDateTime scanLastTime,
        bool scanEnabled, QStringList scanAllowList, QStringList scanIgnoreList, bool streamingProxies,
        bool editingProxies, bool removable);

    int id() const { return m_id; }
    int mediaSpaceID() const { return m_id; }
    // Writes the id directly, in keeping with the rule that field 0 is never marked.
    void setMediaSpaceID(int id) { m_id = id; }
    QUuid mediaSpaceUUID() const { return m_uuid; }
    void setMediaSpaceUUID(const QUuid &uuid) { m_uuid = uuid; }
    QString name() const { return m_name; }
    // The pattern of most setters here: member, new value and field number go to setField()
    // together. The number must belong to that same member, or a change would be reported under
    // another field's name.
    void setName(const QString &name) { setField(m_name, name, MediaSpaceName); }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { setField(m_description, description, MediaSpaceDescription); }
    MediaSpaceType type() const { return m_type; }
    // Derives the proxy-link mode and the proxies folder from the new type; marks nothing.
    void setType(MediaSpaceType type);
    MediaSpaceVendor vendor() const { return m_vendor; }
    void setVendor(MediaSpaceVendor vendor) { m_vendor = vendor; }
    // The reference points into this object: it must not outlive the space, and it shows the new
    // site after setSite().
    const SiteData &site() const { return m_site; }
    // Marked only when the site's database id changes.
    void setSite(const SiteData &site);
    MediaSpaceStructureType spaceStructureType() const { return m_structureType; }
    void setSpaceStructureType(MediaSpaceStructureType structureType);
    QDateTime created() const { return m_created; }
    void setCreated(const QDateTime &created) { setField(m_created, created, MediaSpaceCreated); }
    QDateTime removed() const { return m_removed; }
    void setRemoved(const QDateTime &removed) { setField(m_removed, removed, MediaSpaceRemoved); }

    // Overload choice depends on the object, not on the use: on a non-const space even a plain
    // read picks the changeable version below. The per-kind setters further down are the way to
    // change credentials and have it marked.
    const AllCredentials &credentials() const { return m_credentials; }
    // Changes made through this reference are not marked.
    AllCredentials &credentials() { return m_credentials; }
    // Replaces the credentials of all kinds at once and leaves no mark, unlike the per-kind
    // setters.
    void setCredentials(const AllCredentials &credentials) { m_credentials = credentials; }

    bool isReadOnly() const { return m_readOnly; }
    // Changes the flag alone. The stored proxy-link mode and capabilities, whose rules also look
    // at it, keep their earlier values until they are derived again.
    void setReadOnly(bool readOnly) { setField(m_readOnly, readOnly, MediaSpaceReadOnly); }
    bool isArchive() const { return m_archive; }
    // isFastAccess() reads this flag live, so its answer changes at once.
    void setArchive(bool archive) { setField(m_archive, archive, MediaSpaceArchive); }
    bool isBrowseable() const { return m_browseable; }
    void setBroweable(bool browseable) { setField(m_browseable, browseable, MediaSpaceBrowseable); }
    AccessLevel userAccessLevel() const { return m_userAccessLevel; }
    // Has to come before adaptCapabilitesForUser(): the level starts as AccessNone, and for a user
    // without access that call changes nothing.
    void setUserAccessLevel(AccessLevel level) { m_userAccessLevel = level; }
    bool isPublic() const { return m_public; }
    // Sets and marks also an unchanged value when forced.
    void setPublic(bool isPublic, bool force = false);
    bool isNearline() const { return m_nearline; }
    void setNearline(bool nearline) { setField(m_nearline, nearline, MediaSpaceNearline); }

    // Returned by value, so editing the result leaves the space untouched; a changed list has to
    // be handed back through its setter. Users with group permission are in the separate list that
    // follows.
    QList<UserPolicyEntry> users() const { return m_users; }
    QList<UserPolicyEntry> usersWithGroupPermission() const { return m_usersWithGroupPermission; }
    QList<UserGroupPolicyEntry> groups() const { return m_groups; }
    // The three lists are marked whenever they are set.
    void setUsersWithoutGroupPermission(const QList<UserPolicyEntry> &users);
    void setUsersWithGroupPermission(const QList<UserPolicyEntry> &users);
    void setGroups(const QList<UserGroupPolicyEntry> &groups);

    // Has no setter of its own; adaptCapabilitesForUser() does the narrowing to what the user may
    // do.
    Capabilities capabilities() const { return m_capabilities; }

    unsigned long long mountSizeInBytes() const { return m_mountSize; }
    // On the own shared storage the quota follows the size.
    void setMountSizeInBytes(unsigned long long bytes, bool force = false);
    // Unsigned like the size, and nothing in these getters keeps it at or below the size. Compare
    // before subtracting: a size of 100 and a use of 120 would give a huge free space instead of
    // -20.
    unsigned long long mountUsedInBytes() const { return m_mountUsed; }
    void setMountUsedInBytes(unsigned long long bytes, bool force = false);
    QDateTime mountLastChecked() const { return m_mountLastChecked; }
    void setMountLastChecked(const QDateTime &checked)
    {
        setField(m_mountLastChecked, checked, MediaSpaceMountChecked);
    }
    QString mountLastState() const { return m_mountLastState; }
    void setMountLastState(const QString &state) { setField(m_mountLastState, state, MediaSpaceMountState); }
    QDateTime scanLastTime() const { return m_scanLastTime; }
    void setScanLastTime(const QDateTime &time) { setField(m_scanLastTime, time, MediaSpaceScanLastTime); }
    bool scanEnabled() const { return m_scanEnabled; }
    void setScanEnabled(bool enabled) { setField(m_scanEnabled, enabled, MediaSpaceScanEnabled); }
    QStringList scanAllowList() const { return m_scanAllowList; }
    void setScanAllowList(QStringList list) { setField(m_scanAllowList, list, MediaSpaceScanAllowList); }
    QStringList scanIgnoreList() const { return m_scanIgnoreList; }
    void setScanIgnoreList(QStringList list) { setField(m_scanIgnoreList, list, MediaSpaceScanIgnoreList); }
    bool streamingProxyCreationEnabled() const { return m_streamingProxies; }
    void setStreamingProxyCreationEnabled(bool enabled)
    {
        setField(m_streamingProxies, enabled, MediaSpaceStreamingProxies);
    }
    bool editingProxyCreationEnabled() const { return m_editingProxies; }
    void setEditingProxyCreationEnabled(bool enabled) { setField(m_editingProxies, enabled, MediaSpaceEditingProxies); }
    QString proxiesDirectory() const { return m_proxiesDirectory; }
    // A later setType() derives the folder again, so a folder of one's own has to be set after the
    // type.
    void setProxiesDirectory(const QString &directory) { m_proxiesDirectory = directory; }
    MediaSpaceProxyLinkSupport proxyLinkSupport() const { return m_proxyLinkSupport; }
    // Overrides the derived mode without consulting proxyLinkRule(); as with the folder, a later
    // setType() replaces it.
    void setProxyLinkSupport(MediaSpaceProxyLinkSupport support) { m_proxyLinkSupport = support; }

    bool removable() const { return m_removable; }
    void setRemovable(const bool &removable) { m_removable = removable; }
    QHostAddress localServer() const { return m_localServer; }
    void setLocalServer(const QHostAddress &server) { m_localServer = server; }
    QString localPath() const { return m_localPath; }
    void setLocalPath(const QString &path) { m_localPath = path; }
    QUuid serverId() const { return m_serverId; }
    void setServerId(const QUuid &id) { m_serverId = id; }
    // True unless the services said otherwise.
    bool userMountable() const { return m_userMountable.valueOr(true); }
    // After this call the answer is definite: false makes userMountable() return false, whereas a
    // space never told anything returns true.
    void setUserMountable(bool mountable) { m_userMountable.set(mountable); }
    void setItemsCount(int count) { m_itemsCount = count; }
    // Unset and empty differ: an unset value means no list was given, an empty list means one was
    // given without users.
    Maybe<QList<SpaceUser>> spaceUsers() const { return m_spaceUsers; }
    void setSpaceUsers(const Maybe<QList<SpaceUser>> &users) { m_spaceUsers = users; }
    void setDefaultDirectoryInfo(const MediaSpaceDefaultDirectoryInfo &info) { m_defaultDirectoryInfo = info; }

    // This flag and the ZDW flag live inside the Velmorant credentials, whatever the type of the
    // space. Replacing those credentials, alone or with all the others, replaces both flags too,
    // so set the flags after the credentials.
    bool isInMaintenanceMode() const { return m_credentials.velmorant.maintenanceMode; }
    void setIsInMaintenanceMode(bool maintenance);
    bool supportsZDW() const { return m_credentials.velmorant.zdw; }
    // Warns when a space of another kind than the own storage is said to support ZDW, and
    // sets the flag all the same.
    void setSupportsZDW(bool supports);

    const VelmorantCredentials &velmorantCredentials() const { return m_credentials.velmorant; }
    // Here and in the setters below, storing credentials of a kind does not touch the type:
    // setSMBCredentials() on a default-made space leaves it SpaceTypeVelmorant. Type and
    // credentials have to be set to match by the caller.
    void setVelmorantCredentials(const VelmorantCredentials &c) { setKind(m_credentials.velmorant, c); }
    const SMBCredentials &smbCredentials() const { return m_credentials.smb; }
    void setSMBCredentials(const SMBCredentials &c) { setKind(m_credentials.smb, c); }
    const IsisCredentials &isisCredentials() const { return m_credentials.isis; }
    void setIsisCredentials(const IsisCredentials &c) { setKind(m_credentials.isis, c); }
    const SdnaCredentials &sdnaCredentials() const { return m_credentials.sdna; }
    void setSdnaCredentials(const SdnaCredentials &c) { setKind(m_credentials.sdna, c); }
    const FlashNetCredentials &flashNetCredentials() const { return m_credentials.flashNet; }
    void setFlashNetCredentials(const FlashNetCredentials &c) { setKind(m_credentials.flashNet, c); }
    const Aws::Bucket &awsCredentials() const { return m_credentials.s3; }
    void setAwsCredentials(const Aws::Bucket &c) { setKind(m_credentials.s3, c); }
    const Aws::Vault &awsGlacierCredentials() const { return m_credentials.glacier; }
    void setAwsGlacierCredentials(const Aws::Vault &c) { setKind(m_credentials.glacier, c); }
    const GenericS3Credentials &genericS3Credentials() const { return m_credentials.genericS3; }
    void setGenericS3Credentials(const GenericS3Credentials &c) { setKind(m_credentials.genericS3, c); }
    const ObjectMatrixCredentials &objectMatrixCredentials() const { return m_credentials.objectMatrix; }
    void setObjectMatrixCredentials(const ObjectMatrixCredentials &c) { setKind(m_credentials.objectMatrix, c); }
    const BlackPearlCredentials &blackPearlCredentials() const { return m_credentials.blackPearl; }
    void setBlackPearlCredentials(const BlackPearlCredentials &c) { setKind(m_credentials.blackPearl, c); }
    const BackBlazeCredentials &backBlazeCredentials() const { return m_credentials.backBlaze; }
    void setBackBlazeCredentials(const BackBlazeCredentials &c) { setKind(m_credentials.backBlaze, c); }
    const XenDataCredentials &xenDataCredentials() const { return m_credentials.xenData; }
    void setXenDataCredentials(const XenDataCredentials &c) { setKind(m_credentials.xenData, c); }
    const ArchiwareCredentials &archiwareCredentials() const { return m_credentials.archiware; }
    void setArchiwareCredentials(const ArchiwareCredentials &c) { setKind(m_credentials.archiware, c); }
    const NFSCredentials &nfsCredentials() const { return m_credentials.nfs; }
    void setNFSCredentials(const NFSCredentials &c) { setKind(m_credentials.nfs, c); }
    const AzureSMBCredentials &azureSMBCredentials() const { return m_credentials.azureSmb; }
    void setAzureSMBCredentials(const AzureSMBCredentials &c) { setKind(m_credentials.azureSmb, c); }
    const GenericSANCredentials &genericSANCredentials() const { return m_credentials.genericSan; }
    void setGenericSANCredentials(const GenericSANCredentials &c) { setKind(m_credentials.genericSan, c); }
    const MassStoreCredentials &massStoreCredentials() const { return m_credentials.massStore; }
    void setMassStoreCredentials(const MassStoreCredentials &c) { setKind(m_credentials.massStore, c); }
    const HarmonicMediaGridCredentials &harmonicMediaGridCredentials() const { return m_credentials.harmonic; }
    void setHarmonicMediaGridCredentials(const HarmonicMediaGridCredentials &c) { setKind(m_credentials.harmonic, c); }
    const StorIQOneCredentials &storIQOneCredentials() const { return m_credentials.storIqOne; }
    void setStorIQOneCredentials(const StorIQOneCredentials &c) { setKind(m_credentials.storIqOne, c); }

    // A stored space, or a local folder with its path and server.
    bool isValid() const;
    // 1 once the space was removed, else 0.
    int status() const;
    // Static so that a type can be asked about before a space of it exists. It looks at the type
    // alone; canStorageBeMounted() also takes the last mount check into account, and
    // userMountable() reports what the services said.
    static bool isMountable(MediaSpaceType type);
    bool isMountable() const { return isMountable(m_type); }
    MediaSpaceProxyLinkSupport defaultProxyLinkSupport() const;
    // The names of the marked fields, in no defined order.
    QStringList getDirtyFieldList() const;

    // Kind of storage.
    bool isThirdParty() const { return m_type >= SpaceTypeSmb; }
    // These tests compare with single types, but isThirdParty() above relies on the order of
    // MediaSpaceType: a type placed before SpaceTypeSmb counts as the system's own, one placed at
    // or after it as third-party.
    bool isVelmorant() const { return m_type == SpaceTypeVelmorant; }
    // Covers two types whose credentials lie in separate members, so a caller still needs type()
    // to choose between awsCredentials() and genericS3Credentials().
    bool isS3() const { return m_type == SpaceTypeS3 || m_type == SpaceTypeGenericS3; }
    bool isFlashNet() const { return m_type == SpaceTypeFlashNet; }
    bool isMassStore() const { return m_type == SpaceTypeMassStore; }
    bool isHarmonicMediaGrid() const { return m_type == SpaceTypeHarmonic; }
    bool isStorIQOne() const { return m_type == SpaceTypeStorIqOne; }
    // The three answers below build on this one, so a change to the set of block-storage types
    // shifts all of them.
    static bool isBlockStorage(MediaSpaceType type);
    bool isBlockStorage() const { return isBlockStorage(m_type); }
    // Block storage flagged as an archive is not fast: with m_archive true the result is false
    // whatever the type.
    bool isFastAccess() const { return !m_archive && isBlockStorage(); }
    // The own storage is left out even where it counts as block storage.
    bool supportStorageIDFile() const { return isBlockStorage() && m_type != SpaceTypeVelmorant; }
    bool supportWriteableStorageIDFile() const { return supportStorageIDFile() && !m_readOnly; }
    // The own storage always; another mountable kind once its last mount check passed.
    bool canStorageBeMounted() const;

    // Folder organisation.
    bool isAvid() const;
    // The limit is tied to the Avid folder organisation, so a change to isAvid() changes this
    // answer as well.
    bool hasLimitInFilesPerFolder() const { return isAvid(); }
    QString defaultDirectory(Wrapper wrapper) const;
    bool isValidDirectory(const QString &directory, Wrapper wrapper) const;

    // Keeps only the capabilities of the type that the user's access, features and the
    // space's read-only flag allow; nothing changes for a user without access.
    void adaptCapabilitesForUser(const Features &features);

    // A relative cost; larger is slower. 10000 with a warning for a type without one.
    static int getSpaceSpeedMetric(MediaSpaceType type);
    int getSpeedMetric() const;

    static QString structureTypeAsInternalString(MediaSpaceStructureType structureType);
    static QString spaceStructureTypeAsUserString(MediaSpaceStructureType structureType);
    static QString spaceStructureTypeAsUserString(MediaSpaceType type, MediaSpaceStructureType structureType);
    static MediaSpaceStructureType structureTypeFromInternalString(QString text);
    static QStringList spaceStructureTypeValues();
    static QString proxyLinkSupportAsInternalString(MediaSpaceProxyLinkSupport support);
    static MediaSpaceProxyLinkSupport proxyLinkSupportFromInternalString(const QString &text);
    // The mode a space of that type, structure and read-only flag offers.
    static MediaSpaceProxyLinkSupport proxyLinkRule(
        MediaSpaceType type, MediaSpaceStructureType structureType, bool readOnly);

    QVariant toJSON(int flags) const override;
    // Never fails; never clears marks.
    bool fromJSON(const QVariant &value) override;

private:
    // Compares before assigning, so setting equal credentials again leaves the space unmarked. T
    // needs operator== and assignment, and a member its operator== ignores would be lost here: a
    // value differing just in that member returns early and is never stored.
    template<typename T>
    void setKind(T &held, const T &value)
    {
        if (held == value)
            return;
        held = value;
        markDirty(MediaSpaceCredentials);
    }
    void applyProxyLinkRule();

    // Stays -1 until an id is given.
    int m_id = -1;
    QUuid m_uuid;
    QString m_name;
    QString m_description;
    MediaSpaceType m_type = SpaceTypeVelmorant;
    MediaSpaceVendor m_vendor = VendorNone;
    SiteData m_site;
    MediaSpaceStructureType m_structureType = StructureInvalid;
    QDateTime m_created;
    QDateTime m_removed;
    AllCredentials m_credentials;
    bool m_readOnly = false;
    // Starts as false even though some types default to archive; archiveFlagDefault() gives the
    // value by type.
    bool m_archive = false;
    bool m_browseable = true;
    AccessLevel m_userAccessLevel = AccessNone;
    bool m_public = false;
    bool m_nearline = false;
    // Users, users with group permission and groups are held apart and have their own field
    // numbers, 22 to 24, so each can be marked separately.
    QList<UserPolicyEntry> m_users;
    QList<UserPolicyEntry> m_usersWithGroupPermission;
    QList<UserGroupPolicyEntry> m_groups;
    Capabilities m_capabilities;
    unsigned long long m_mountSize = 0;
    unsigned long long m_mountUsed = 0;
    QDateTime m_mountLastChecked;
    // The text a space carries before any mount state is set, so the state is not empty at the
    // start.
    QString m_mountLastState = QStringLiteral("unknown");
    QDateTime m_scanLastTime;
    bool m_scanEnabled = true;
    QStringList m_scanAllowList;
    QStringList m_scanIgnoreList;
    bool m_streamingProxies = true;
    bool m_editingProxies = true;
    QString m_proxiesDirectory;
    // Unknown until the type setter, the constructor with arguments or setProxyLinkSupport() gives
    // a mode.
    MediaSpaceProxyLinkSupport m_proxyLinkSupport = ProxyLinkUnknown;
    bool m_removable = false;
    // A default-made address is null. A local folder needs both this and the path below before
    // isValid() accepts it without a stored space.
    QHostAddress m_localServer;
    QString m_localPath;
    QUuid m_serverId;
    // Three states: unset, true and false. Keeping unset apart lets userMountable() fall back to
    // true without pretending the services had said so.
    Maybe<bool> m_userMountable;
    // -1 stands for a count not set yet, which keeps it apart from a space with 0 items.
    int m_itemsCount = -1;
    Maybe<QList<SpaceUser>> m_spaceUsers;
    MediaSpaceDefaultDirectoryInfo m_defaultDirectoryInfo;
};

} // namespace Qorm

// Lets a space travel inside a QVariant. The macro has to stand outside the namespace with the
// qualified name, after the complete class, and it needs a public default constructor, copy
// constructor and destructor.
Q_DECLARE_METATYPE(Qorm::MediaSpaceData)
