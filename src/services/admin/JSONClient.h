#pragma once

#include "media/core/FrameRate.h"
#include "media/core/FrameSize.h"
#include "media/streams/ProxyQuality.h"
#include "records/assets/LocationData.h"
#include "records/base/PolicyEntry.h"
#include "records/base/SiteData.h"
#include "records/ingest/ChannelData.h"
#include "records/ingest/CodecData.h"
#include "records/ingest/SourceData.h"
#include "records/mediaspaces/MediaSpaceConfigurationData.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/mediaspaces/MediaSpaceType.h"
#include "records/mediaspaces/MountPoint.h"
#include "records/proxies/ProxyData.h"
#include "records/servicedata/ProxyManagement.h"
#include "records/storage/BasicJob.h"
#include "records/storage/ConnectTestResult.h"
#include "records/storage/DaemonConfigurationJob.h"
#include "records/users/UserAndGroupData.h"
#include "services/admin/AdminLoginToken.h"
#include "services/admin/ChannelUse.h"
#include "services/admin/ClientPackage.h"
#include "services/admin/DatabaseBackupData.h"
#include "services/admin/NotificationData.h"
#include "services/admin/UserLoginRequest.h"
#include "services/admin/UserLoginResult.h"
#include "services/client/JSONClient.h"
#include "services/cluster/ClusterSecret.h"
#include "services/records/ServiceDetails.h"
#include "util/core/Maybe.h"
#include "util/network/ServerInfo.h"
#include "util/qorm/Wrapper.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace Qorm {
class UserDataPatch;
}

namespace Admin {

// The REST client of the admin service: users and groups, media spaces and their
// administration, mount points and mount tests, the connection details of every other service,
// the cluster secret, logins and tokens, ingest channels and their use, features, proxy formats,
// client packages, storage types, sites, configuration jobs and the database backups. Each
// method performs one request on the calling thread and blocks until it is answered (with the
// base's retries); it never throws, returns a default value on failure and leaves the outcome in
// the calling thread's last error (didError, getError). Methods that fill a list passed by
// reference touch it only after a successful request. A client holds no state of its own:
// create one per task, on the thread that reads the results.
//
// Texts that a method puts into a path or a query are percent-encoded, so that they never add
// path segments or query items of their own. The "pass" item of the mount-point requests is
// masked wherever a request is logged or recorded.
class JSONClient : public Qorm::JSONClient
{
public:
    JSONClient(const QString &userName, const QString &password);
    explicit JSONClient(const Qorm::UserData &user);
    explicit JSONClient(const Credentials &credentials);
    // Requests go to the fixed host address.
    JSONClient(const QHostAddress &address, const QString &userName, const QString &password);
    JSONClient(const QHostAddress &address, const Credentials &credentials);
    ~JSONClient() override;

    // Mount points and the servers that offer them (JSONClient.cpp).
    Util::MountPoint getUserMountPointByName(const QString &name);
    Util::MountPoint getUserMountPointByName(const QString &name, const QString &userName, const QString &password);
    Util::MountPoint getUserMountPoint(const QUuid &mediaSpace);
    Util::MountPoint getUserMountPoint(const QUuid &mediaSpace, const QString &userName, const QString &password);
    int getUserMountPoints(QList<Util::MountPoint> &mountPoints);
    QList<Util::MountPoint> getUserMountPoints();
    int getUserMountPoints(QList<Util::MountPoint> &mountPoints, const QString &userName, const QString &password);
    QList<Util::MountPoint> getUserMountPoints(const QString &userName, const QString &password);
    QList<Util::MountPoint> getAllMountPoints();
    QList<Util::ServerInfo> getAllServers();
    Util::MountPoint getAdminMountPointByName(const QString &name);
    Util::MountPoint getAdminMountPoint(const QUuid &mediaSpace);

    // Service details and the cluster secret (JSONClient.cpp).
    QList<ServiceDetails> serviceDetailsList(Qorm::Service service);
    QList<ServiceDetails> serviceDetails(bool withStatus);
    ServiceDetails serviceDetails(Qorm::Service service);
    // A non-null host is asked directly, on this client's port, credentials, time-out and
    // certificate rule, without gateway prefix or retry; a failure is the last error.
    ServiceDetails serviceDetails(Qorm::Service service, const QHostAddress &host);
    // The mount point in the details of "proxy_smb" and "files_smb"; a default one when the
    // details carry none.
    Util::MountPoint proxyMountPoint();
    Util::MountPoint filesMountPoint();
    // Empty unless the reply holds a UUID and a secret. The secret is written to no log.
    Cluster::ClusterSecret getClusterSecret();

    // Media spaces (MediaSpaceRequests.cpp). The lists keep only valid spaces; the single reads
    // give a default record for a space that was not found or not read.
    int getAllMediaSpaces(QList<Qorm::MediaSpaceData> &mediaSpaces, bool withUsers);
    QList<Qorm::MediaSpaceData> getAllMediaSpaces(bool withUsers);
    int getUserMediaSpaces(QList<Qorm::MediaSpaceData> &mediaSpaces);
    QList<Qorm::MediaSpaceData> getUserMediaSpaces();
    QList<QUuid> getUserMediaSpacesIDs();
    QStringList getAdminMediaSpacesUsers(const Qorm::MediaSpaceData &mediaSpace);
    QStringList getAdminMediaSpacesUsers(const QUuid &mediaSpace);
    QStringList getAdminMediaSpacesUsers(int mediaSpaceId);
    QList<Qorm::UserPolicyEntry> getAdminMediaSpacesUserPolicies(int mediaSpaceId, bool bypassCache);
    QList<Qorm::UserGroupPolicyEntry> getAdminMediaSpacesGroupPolicies(int mediaSpaceId, bool bypassCache);
    Qorm::MediaSpaceData getMediaSpaceByUuid(const QUuid &mediaSpace);
    Qorm::MediaSpaceData getMediaSpaceByID(const int &mediaSpaceId, bool bypassCache);
    Qorm::MediaSpaceData getAdminMediaSpaceByName(const QString &name, bool withUsers, bool withPermissions);
    Qorm::MediaSpaceData getAdminOnlineMediaSpaceByName(const QString &name);
    Qorm::MediaSpaceData getAdminMediaSpaceByID(
        const int &mediaSpaceId, bool withUsers, bool withPermissions, bool bypassCache);
    Qorm::MediaSpaceData getAdminMediaSpaceByUuid(const QUuid &mediaSpace, bool withUsers, bool withPermissions);
    Qorm::MediaSpaceData getMediaSpaceByName(
        const QString &name, bool withUsers, bool withItemCount, bool countFromDatabase);

    // Users (UserRequests.cpp). A user that was not found or not read is an empty record
    // (isValid false).
    bool createUser(Qorm::UserData &user);
    // As createUser, sending only the user's changed fields.
    bool createUser_Test(Qorm::UserData &user);
    Qorm::UserData getUser(const QString &userName);
    Qorm::UserData getUserWithGroupPermissions(const QString &userName);
    Qorm::UserData getUserWithoutGroupPermissions(const QString &userName);
    Qorm::UserData getUserWithJustGroupPermissions(const QString &userName);
    Qorm::UserData getUserWithDetails(const QString &userName, const QString &details);
    Qorm::UserData getUser(int userId);
    Qorm::UserData getUserWithGroupPermissions(int userId);
    bool deleteUser(const Qorm::UserData &user);
    // Sends the changed fields; a marked thumbnail is left out while the record holds a picture
    // (pictures do not travel in this request) and stays marked after it.
    bool updateUser(Qorm::UserData &user);
    bool updateUsers(Qorm::UserDataPatch &patch);
    QList<Qorm::UserData> getAllUsers();
    QList<Qorm::UserData> getAllUsersBasicDetails();
    QStringList getAllUserNames();
    // A caller's own path and body; the reply bytes come back untouched.
    bool proxyGet(const QString &path, QByteArray &reply);
    bool proxyPost(const QString &path, const QByteArray &body, QByteArray &reply);
    bool proxyPut(const QString &path, const QByteArray &body, QByteArray &reply);
    bool proxyDelete(const QString &path);

    // Logins, service details, configuration jobs and the database backups
    // (ConfigurationRequests.cpp).
    // The result the reply body names, also when the service refused the login (the last error
    // then holds the failed request); a default result when nothing readable came back.
    Qorm::UserLoginResult login(const Qorm::UserLoginRequest &request);
    Qorm::UserLoginResult logout(const Qorm::UserLoginRequest &request);
    bool setServiceDetails(Qorm::Service service, const ServiceDetails &details);
    // The new job's UUID; null on failure or for a reply that is no UUID text. A null value
    // sends no body. The name travels as one path segment; "." and ".." are refused.
    QUuid createConfigurationJob(const QString &name, const QVariant &value);
    Qorm::DaemonConfigurationJob getConfigurationJob(const QUuid &job);
    bool deleteConfigurationJob(const QUuid &job);
    QList<Admin::NotificationData> getNotifications();
    QUuid createDatabaseBackupJob();
    Qorm::BasicJob getDatabaseBackupJob(const QUuid &job);
    bool deleteDatabaseBackupJob(const QUuid &job);
    bool updateDatabaseBackupConfiguration(const Qorm::DatabaseBackupData &configuration);
    // As far as the reply reads; the defaults for what it leaves out.
    Qorm::DatabaseBackupData getDatabaseBackupConfiguration();

    // Tokens, ingest channels, features and password checks (ChannelRequests.cpp). Tokens and
    // passwords are written to no log.
    // A token that does not read whole is an empty one, without an error text.
    Qorm::AdminLoginToken userToken();
    // A null id sends nothing and records "invalid token id".
    Qorm::AdminLoginToken userDetailsFromToken(const QUuid &token);
    // Every element of the reply's list, a text that is no number as 0.
    QList<int> ingestChannels();
    // "server" is added for a non-null UUID.
    QList<int> freeIngestChannels(const QUuid &server);
    // The user name travels as a JSON string.
    bool enableIngestChannelForUser(int channel, QString userName);
    bool disableIngestChannelForUser(int channel, QString userName);
    QStringList optionalFeatures();
    // One features request per call; "standalone" exactly.
    bool inStandAloneMode();
    // Whether the request succeeded, then the verdict.
    QPair<bool, bool> checkPassword(const QString &userName, const QString &password);
    QPair<bool, Qorm::UserLoginResult> checkPasswordExtended(const QString &userName, const QString &password);
    bool updateChannelUsage(const ServerChannelUse &use);

    // The proxy formats and their clean-up (ProxyRequests.cpp). Lists keep the formats that
    // come as objects; a single object is a list of one.
    QList<Qorm::ProxyData> getProxyConfigurations(Media::ProxyType type);
    ProxyManagementConfig getProxyManagementConfig();
    bool setProxyConfiguration(const Qorm::ProxyData &format);
    // The rate is sent only when it is valid; a reply that does not read records "Invalid reply".
    Qorm::ProxyData getProxyConfiguration(const Media::FrameSize &size, const Media::FrameRate &rate);
    // False also for a failed request: didError tells the two apart.
    bool isProxyEnabledForChannel(const int &channel);
    bool setEnableProxyForChannel(const int &channel, const bool &enabled);

    // Mount tests, client packages and storage types (StorageRequests.cpp).
    // The new test's UUID; null for an id of 0 or less (nothing sent) or a reply that is no UUID.
    QUuid testThirdPartyMount(const Qorm::MediaSpaceData &mediaSpace, bool admin);
    QUuid testThirdPartyMount(int mediaSpaceId, bool admin);
    bool deleteThirdPartyMountTest(QUuid test);
    // Absent for a null UUID (nothing sent) or a failed request.
    Maybe<Transfer::ConnectTestResult> getThirdPartyMountTest(QUuid test);
    // A non-null host is asked directly, as serviceDetails asks one; absent on failure, which is
    // the last error. A reply that is no list is absent too, with "Invalid reply".
    Maybe<QList<Qorm::ClientPackage>> clientPackages(QHostAddress host);
    // Unknown type names are 0 at their place.
    QList<Qorm::MediaSpaceType> storageTypes(bool all);
    QList<Qorm::MediaSpaceType> supportedStorageTypes();
    QList<Qorm::MediaSpaceType> allStorageTypes();
    QList<Qorm::MediaSpaceTypeAndVendor> storageTypesAndVendors(bool all, bool names);
    QList<Qorm::MediaSpaceTypeAndVendor> allStorageTypesAndVendors();
    // The vendor is sent unless it is none.
    Qorm::MediaSpaceConfigurationData storageTypeCredentialsPropertyDescription(
        Qorm::MediaSpaceType type, Qorm::MediaSpaceVendor vendor);
    // The forms that read.
    QList<Qorm::MediaSpaceConfigurationData> allSupportedStorageTypeCredentialsPropertyDescription();

    // User groups, the media spaces of a codec, channel use and sites (GroupRequests.cpp).
    // The stored group the reply carries replaces the caller's only when it reads as a valid
    // group; otherwise the caller's group stays as it was and "Invalid reply" is the error.
    bool createUserGroup(Qorm::UserGroupData &group);
    // An empty name sends nothing.
    Qorm::UserGroupData getUserGroup(const QString &name, bool bypassCache);
    QStringList getAllUserGroupNames(const QString &userName);
    // The valid groups of the reply's list; a single object is none.
    QList<Qorm::UserGroupData> allUserGroups(const QString &userName);
    QStringList getUserGroupMember(const QString &name, bool bypassCache);
    bool addUsersToUserGroup(const QString &name, const QStringList &userNames);
    bool removeUserFromUserGroup(const QString &name, const QStringList &userNames);
    // Sends the changed fields; the marks are cleared only on success.
    bool updateUserGroup(Qorm::UserGroupData &group);
    bool deleteUserGroup(const QString &name);
    // The valid spaces replace the list after a successful request; invalid ones are dropped with a
    // warning.
    bool getMediaSpacesForCodec(const Qorm::CodecData &codec, QList<Qorm::MediaSpaceData> &list);
    // "channel_id" unless the channel is -1, "applications" unless none; one object is a list of one.
    QList<ChannelUse> getChannelUsage(int channel, QFlags<Qorm::App> applications);
    bool acquireChannel(int channel, const QHostAddress &host, const Qorm::App &application);
    bool releaseChannel(int channel, const QHostAddress &host, const Qorm::App &application);
    bool releaseChannels(
        const QString &userName, const QList<int> &channels, const QHostAddress &host, const Qorm::App &application);
    // The valid sites, unmarked.
    QList<Qorm::SiteData> getAllSites();
    QList<Qorm::SiteData> getAllConnectedSites();

    // Channel administration (ChannelAdministration.cpp). -1 asks for every channel; a single
    // object in the reply is a channel whatever it read as.
    QList<Qorm::ChannelDataExtended> getChannels(const int &channel, const bool &details, const bool &admin);
    // The channels of a server that read.
    QList<Qorm::ChannelDataExtended> getChannels(const QUuid &server);
    QStringList getChannelUsers(int channel, bool enabledOnly);
    // One record per element of the reply, partly read ones included.
    QList<Qorm::SourceData> getChannelSources(int channel, bool enabledOnly);
    QList<Qorm::CodecData> getChannelCodecs(int channel, bool enabledOnly);
    bool getChannelProxies(int channel, bool enabledOnly);
    bool updateChannelUsers(int channel, QVariant users, bool enable);
    // No records go as "*", one as its object, more as an array.
    bool updateChannelSources(int channel, QList<Qorm::SourceData> sources, bool enable);
    bool updateChannelCodecs(int channel, QList<Qorm::CodecData> codecs, bool enable);
    bool updateChannelProxies(int channel, bool enable);
    bool setChannelCustomName(int channel, const QString &name);
    bool setChannelColor(int channel, const QString &color);

    // Media-space administration (MediaSpaceAdministration.cpp). A create whose reply names no
    // id above 0 asks for the space by its name, so that a retry makes no second one; false only
    // when that finds none either.
    bool createMediaSpace(Qorm::MediaSpaceData &mediaSpace);
    // Sends the changed fields; the marks are cleared only on success.
    bool updateMediaSpace(Qorm::MediaSpaceData &mediaSpace);
    bool deleteMediaSpace(int id, bool fromDatabase, bool saveMediaToTrash);
    // The caller's body, as it is.
    bool updateSpaceMembers(int id, const QByteArray &body);
    QStringList getMediaSpaceUsers(int id);
    bool linkUsersToMediaSpace(int id, QStringList userNames);
    bool unlinkUsersFromMediaSpace(int id, QStringList userNames);
    bool linkUserPoliciesToMediaSpace(int id, QList<Qorm::UserPolicyEntry> policies);
    bool assertUserPoliciesToMediaSpace(int id, QList<Qorm::UserPolicyEntry> policies);
    bool unlinkUsersPoliciesToMediaSpace(int id, QStringList userNames);
    bool linkGroupPoliciesToMediaSpace(int id, QList<Qorm::UserGroupPolicyEntry> policies);
    bool assertGroupPoliciesToMediaSpace(int id, QList<Qorm::UserGroupPolicyEntry> policies);
    bool unlinkGroupPoliciesToMediaSpace(int id, QStringList groupNames);
    // The new location's id; -1 on failure.
    int createMediaSpaceLocation(const Qorm::LocationData &location);
    // The folder travels as one path segment; "." and ".." are refused.
    bool createMediaSpaceFolder(int id, const QString &folder);
    // The directory the reply's JSON string names; an id below 1 sends nothing and records
    // "invalid media space id", a reply that is no JSON string records "Invalid reply".
    QString defaultDirectory(int id, const QString &hostName, const QString &os, const Qorm::Wrapper &wrapper);
    // The listing as it came, for the caller to read.
    bool getMediaSpaceFolders(int id, bool itemsCount, Maybe<bool> database, bool useCache, bool produceCacheStats,
        bool real, QByteArray &reply);

private:
    QStringList nameList(const QString &path);
    bool putChannelField(int channel, const char *caller, const QString &key, const QString &value);
    bool putChannelClaim(const QString &path, const QVariantMap &body);
    Qorm::AdminLoginToken tokenAt(const QString &path);
    QList<int> channelList(const QString &path);
    bool channelUserSwitch(int channel, const QString &userName, const QString &action);
    // The accept type of the requests whose replies may come as a data stream.
    QString qvariantAccept() const;
    // GET with that accept type, the reply decoded by it.
    bool getDecoded(const QString &path, Util::JSONClientLastError &scope, QVariant &value);
    // The same for a reply that must be a list; anything else sets "Invalid reply".
    bool getList(const QString &path, Util::JSONClientLastError &scope, QVariantList &elements);
    Util::MountPoint mountPoint(const QString &path);
    int mountPoints(const QString &path, QList<Util::MountPoint> &mountPoints);
    Util::MountPoint serviceMountPoint(const QString &path);
    ServiceDetails serviceDetailsAt(const QString &path);
    int mediaSpaces(const QString &path, const char *caller, QList<Qorm::MediaSpaceData> &mediaSpaces);
    QStringList mediaSpaceUsers(const QString &path);
    Qorm::UserData userAt(const QString &path);
    QList<Qorm::UserData> users(const QString &label, const QString &path);
    bool createUser(Qorm::UserData &user, int flags);
    Qorm::UserLoginResult loginOrLogout(const QString &path, const Qorm::UserLoginRequest &request);
    QUuid createJob(const QString &path, const QByteArray &body);
    // The job a GET reads; a reply that is no object reads as a job of state 0.
    template<class Job>
    Job readJob(const QString &path);
};

} // namespace Admin
