#pragma once

// An in-memory admin service over TLS on 127.0.0.1, for the admin client's tests.
//
// Every request must carry Basic authentication of a user of its table (addUser): an unknown
// user or a wrong password answers 401, and so does every request but a login of a user whose
// leased login has ended on the service's clock (setNow, advance), until the next login. Requests with the
// query item "admin" set to "true" need an administrator (the user's own flag or a group's):
// others get 403. A reply is a data-stream QVariant when the request's Accept header asks for
// "application/x-qvariant", JSON otherwise.
//
// What it answers:
// - "/users": the names; "?details=<level>" every user; "?username=<name>" one user, with its
//   groups' features and applications ("group_features", "group_applications") unless
//   "permissions=user", and only those with "permissions=group"; "/users/<id>" one user. POST
//   stores a user (409 for a name that is taken) and answers it with its new "user_id"; PUT
//   "/users/<id>" merges the body, PUT "/users" applies a patch ("users" names them); DELETE.
//   Passwords are kept for the authentication and never answered.
// - "/mediaspaces": the spaces the user is a member of; "/mediaspaces/all" every space
//   ("users=true" adds the member names under "users"); "?idsonly=true" the member spaces'
//   UUIDs; "?name=<name>" one space by name; "/mediaspaces/<id or uuid>" one space ("groups=true"
//   adds its group policies under "groups"); ".../users" its member names, or with
//   "permission=true" its user policies.
// - "/mountpoints": the member spaces' mount points ("user" and "pass" name another user of the
//   table, checked as the login is); "?name=<name>", "/mountpoints/<uuid>" one;
//   "/mountpoints/all" every one; "/mountpoints/servers" the servers of setServers.
// - "/service-details": every kind's details ("status=true" adds "status"); "/<kind>" the
//   kind's details (the first of a list), "?list=true" the list; PUT stores the kind's details.
// - "/cluster/secret", "/notifications".
// - PUT "/login": checks the body's "user" and "password" (401 "bad_password", 404
//   "unknown_qorm_user"), starts a session with the body's lease ("lease" seconds; none
//   without) and answers the result with its expiry; PUT "/logout" ends it ("not_logged_in"
//   with 400 when there is none).
// - POST "/configuration/setup/<name>" and "/configuration/database/backup/job" start a job and
//   answer its UUID as a JSON text; GET and DELETE of ".../<uuid>" read and remove it (404 for
//   one that is not there); setJobState moves it on. PUT and GET
//   "/configuration/database/backup" keep the backup schedule.
// - "/tokens": issues a token for the requesting user (its name, password and a new UUID);
//   "/tokens/<uuid>" a token issued before.
// - "/channels": the channel ids; "?free=true" the free ones ("server" limits them to one
//   server); PUT "/channels/<id>/users/enable" and ".../disable" with a JSON string add and remove
//   a user; POST "/channels" keeps the channel use it is sent (channelUse).
// - "/features"; POST "/check_password" and "/check_password_extended" with [name, password].
// - "/proxies/configuration": "?type=<use>" the formats of that use; "?width=..&height=.." the
//   first format; "?channel=<id>" the channel's proxy switch (PUT sets it); PUT stores a format
//   by its "key"; "/proxies/configuration/management" the clean-up configuration.
// - POST "/mount/test/<space id>" starts a mount test of a space that exists and answers its
//   UUID; GET and DELETE "/mount/test/<uuid>"; setMountTestResult fills it in.
// - "/clients": the packages of setClientPackages.
// - "/mediaspaces/types": the supported type names ("all=true" every one); "vendors=true" the
//   type and vendor pairs instead ("names=true" with their "name"); "/mediaspaces/credentials"
//   every credential form, "?type=<type>[&vendor=<vendor>]" one (404 for none).
// - "/groups": the names ("username=<name>" the user's groups), "details=true" the records;
//   POST creates a group (409 for a name that is taken) and answers it with its "group_id";
//   "/groups/<name>" one group (PUT merges, DELETE removes); "/groups/<name>/users" its
//   members (POST adds and DELETE removes the names of the body's array).
// - "/channels/usage": the held channels ("channel_id", "applications" filter them); PUT
//   "/channels/<id>/acquire" and ".../release" with "app" and "host", "/channels/release" with
//   the user's "channels".
// - "/sites" ("connected=true" the connected ones); "/mediaspaces?codec=<codec>&container=.."
//   the spaces whose "codecs" hold the codec.
// - Channel administration: "/channels?all=true" and "?server=<uuid>" the channel records
//   ("channel_id", "label", "server_uuid", "users", "sources", "codecs", "proxy", "custom_name",
//   "color"); "/channels/<id>" one; ".../users", ".../sources", ".../codecs", ".../proxies"
//   ("enabled=true" the enabled ones); PUT ".../<part>/enable" and ".../disable" switch what the
//   body names ("*" every one); PUT "/channels/<id>" merges "custom_name" and "color".
// - Media-space administration: POST "/mediaspaces" stores a space and answers its id as a bare
//   number; PUT "/mediaspaces/<id>" merges, DELETE removes (deletedQuery keeps the query);
//   ".../users" (POST, PUT policies, DELETE names), ".../users/add" and ".../users/remove",
//   ".../groups" the same for groups; POST "/mediaspaces/locations" answers a new id; PUT
//   ".../folders/<name>" adds a folder, GET ".../folders" lists them; ".../defaultDir" answers the
//   space's "default_dir" as a JSON string.
//
// Faults: setRefusing (the port refuses connections), setDelay (every reply comes that much
// later), cutNextReplies (the next replies stop half-way through the body). Odd replies are
// routes on server(), which win over the service's own; the request log is server().requests().

#include "TestHttpServer.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QVariantMap>

class TestAdminService
{
public:
    TestAdminService();
    ~TestAdminService();
    TestAdminService(const TestAdminService &) = delete;
    TestAdminService &operator=(const TestAdminService &) = delete;

    // Listens with TLS; false with server().errorString() when it cannot.
    bool start();
    // Forgets every table, session, job and fault; the clock goes back to its start.
    void reset();
    quint16 port() const { return m_server.port(); }
    TestHttp::Server &server() { return m_server; }
    QList<QSslCertificate> certificates() const { return m_server.certificates(); }

    // Users and groups. A user's record holds "user_id", "username", "features", "applications",
    // "is_administrator" and what extra adds; the groups named give it their rights.
    void addGroup(const QString &name, const QStringList &features, const QStringList &applications = {},
        bool administrator = false);
    void addUser(int id, const QString &name, const QString &password, const QStringList &groups = {},
        bool administrator = false, const QVariantMap &extra = {});
    // The stored record (without the password); empty when there is none.
    QVariantMap user(int id) const;
    int userCount() const;

    // Media spaces, stored under their "mediaspace_id" with their "uuid"; members are user
    // names, policies maps of name to edit access (true) or browse (false).
    void addMediaSpace(const QVariantMap &space, const QStringList &members = {},
        const QMap<QString, bool> &userPolicies = {}, const QMap<QString, bool> &groupPolicies = {});
    // The servers that offer mount points.
    void setServers(const QVariantList &servers);

    // The details of one service kind by its internal name: an object, or a list of them.
    void setServiceDetails(const QString &kind, const QVariant &details);
    QVariant serviceDetails(const QString &kind) const;
    void setClusterSecret(const QUuid &uuid, const QString &secret);
    void setNotifications(const QVariant &notifications);

    // The service's clock, which ends leases.
    void setNow(const QDateTime &now);
    void advance(int seconds);
    // The end of the user's session; null when none runs.
    QDateTime sessionExpiry(const QString &user) const;

    // Jobs by UUID: their JSON ("id", "state", "error") and the configuration value they started
    // with (the request's body read as JSON; invalid for none).
    void setJobState(const QUuid &job, const QString &state, const QString &error = QString());
    QVariantMap job(const QUuid &job) const;
    QVariant jobConfiguration(const QUuid &job) const;
    QString jobName(const QUuid &job) const;
    int jobCount() const;
    QVariantMap backupSchedule() const;
    void setBackupSchedule(const QVariantMap &schedule);

    // Channels, by id, with the server they belong to; a used channel is not free.
    void addChannel(int id, const QUuid &server, bool used = false);
    QStringList channelUsers(int id) const;
    bool channelProxy(int id) const;
    QVariant channelUse() const;
    void setFeatures(const QStringList &features);
    // Proxy formats as JSON maps; the clean-up configuration.
    void setProxyFormats(const QVariantList &formats);
    QVariantList proxyFormats() const;
    void setProxyManagement(const QVariantMap &configuration);
    // The result a mount test answers; its space's id.
    void setMountTestResult(const QUuid &test, const QVariantMap &result);
    int mountTestSpace(const QUuid &test) const;
    int mountTestCount() const;
    void setClientPackages(const QVariant &packages);
    // Type pairs as maps of "type", "vendor", "name" and "supported"; the supported type names are
    // those of the supported pairs.
    void setStorageTypes(const QVariantList &pairs);
    // Credential forms as maps with "mount_type" and "vendor".
    void setCredentialForms(const QVariantList &forms);

    // A group's stored record; empty when there is none.
    QVariantMap group(const QString &name) const;
    QStringList groupMembers(const QString &name) const;
    int groupCount() const;
    // Who holds a channel ("user", "app", "host"); empty when free.
    QVariantMap channelHolder(int id) const;
    void setSites(const QVariantList &sites);
    // A channel's stored record, as "/channels/<id>" answers it.
    QVariantMap channel(int id) const;
    void setChannelParts(int id, const QVariantList &sources, const QVariantList &codecs);
    // The space's stored record, members and policies; empty when there is none.
    QVariantMap mediaSpaceRecord(int id) const;
    QStringList mediaSpaceMembers(int id) const;
    QMap<QString, bool> mediaSpaceUserPolicies(int id) const;
    QMap<QString, bool> mediaSpaceGroupPolicies(int id) const;
    QStringList mediaSpaceFolders(int id) const;
    QVariantList locations() const;

    // Faults.
    bool setRefusing(bool refusing);
    void setDelay(int milliseconds);
    void cutNextReplies(int count);

private:
    struct User
    {
        QString password;
        QVariantMap record;
        QStringList groups;
        QDateTime sessionEnd; // null: no lease running
    };
    struct Group
    {
        QStringList features;
        QStringList applications;
        bool administrator = false;
        int id = 0;
    };
    struct MediaSpace
    {
        QVariantMap record;
        QStringList members;
        QMap<QString, bool> userPolicies;
        QMap<QString, bool> groupPolicies;
        QStringList folders;
    };
    struct Channel
    {
        QUuid server;
        bool used = false;
        bool proxy = false;
        QStringList users;
        QVariantMap holder;
        QVariantList sources;
        QVariantList codecs;
        QString customName;
        QString color;
    };
    struct MountTest
    {
        int space = 0;
        QVariantMap result;
    };
    struct Job
    {
        QVariantMap record;
        QVariant configuration;
        QString name;
    };

    TestHttp::Reply handle(const TestHttp::Request &request);
    TestHttp::Reply dispatch(const TestHttp::Request &request, const QString &userName);
    // The user the request's Basic authentication names; empty with the reply to send instead.
    QString authenticate(const TestHttp::Request &request, TestHttp::Reply &refusal) const;
    bool isAdministrator(const QString &userName) const;
    QVariantMap userRecord(const User &user, const QString &permissions) const;
    const User *userNamed(const QString &name) const;
    User *userNamed(const QString &name);
    MediaSpace *mediaSpace(const QString &idOrUuid);
    QVariantMap mediaSpaceRecord(const MediaSpace &space, const QUrlQuery &query) const;
    static QVariantMap mountPoint(const MediaSpace &space);
    QList<const MediaSpace *> memberSpaces(const QString &userName) const;
    TestHttp::Reply users(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply mediaSpaces(const TestHttp::Request &request, const QStringList &segments, const QString &userName);
    TestHttp::Reply mountPoints(const TestHttp::Request &request, const QStringList &segments, const QString &userName);
    TestHttp::Reply serviceDetailsReply(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply login(const TestHttp::Request &request, bool loggingIn);
    TestHttp::Reply jobs(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply tokens(const TestHttp::Request &request, const QStringList &segments, const QString &userName);
    TestHttp::Reply channels(const TestHttp::Request &request, const QStringList &segments, const QString &userName);
    TestHttp::Reply channelClaims(
        const TestHttp::Request &request, const QStringList &segments, const QString &userName);
    TestHttp::Reply groups(const TestHttp::Request &request, const QStringList &segments);
    QVariantMap groupRecord(const QString &name) const;
    QVariantMap channelRecord(int id) const;
    TestHttp::Reply channelAdministration(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply mediaSpaceAdministration(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply passwordCheck(const TestHttp::Request &request, bool extended);
    TestHttp::Reply proxies(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply mountTests(const TestHttp::Request &request, const QStringList &segments);
    TestHttp::Reply storageTypes(const TestHttp::Request &request);
    TestHttp::Reply credentialForms(const TestHttp::Request &request);

    TestHttp::Server m_server;
    mutable QMutex m_mutex;
    QMap<QString, User> m_users; // by name
    QMap<QString, Group> m_groups;
    QMap<int, MediaSpace> m_spaces;
    QVariantList m_servers;
    QMap<QString, QVariant> m_serviceDetails;
    QVariantMap m_clusterSecret;
    QVariant m_notifications;
    QMap<QUuid, Job> m_jobs;
    QVariantMap m_backupSchedule;
    QDateTime m_now;
    QMap<QUuid, QString> m_tokens; // user by token
    QMap<int, Channel> m_channels;
    QVariant m_channelUse;
    QStringList m_features;
    QVariantList m_proxyFormats;
    QVariantMap m_proxyManagement;
    QMap<QUuid, MountTest> m_mountTests;
    QVariant m_clientPackages;
    QVariantList m_storageTypes;
    QVariantList m_credentialForms;
    QVariantList m_sites;
    QVariantList m_locations;
    int m_nextGroupId = 1;
    int m_delayMs = 0;
    int m_cutReplies = 0;
    int m_nextUserId = 1;
};
