// Sends the admin client's requests to a local server that answers every request with the
// fuzzed bytes, so each request reads the reply its own way (mount points as users and admins
// ask for them, servers, service details, the cluster secret, media spaces and their members,
// users and user names, login results, job UUIDs and jobs, notifications, the backup schedule).
// The first byte picks the request, the second whether the reply is a data stream and its
// status; the rest is the body.
#include "PlainAdminClient.h"
#include "ReplyFuzzing.h"

#include "records/users/UserDataPatch.h"
#include "services/admin/JSONClient.h"

#include <cstdint>
#include <functional>

namespace {

using LocalClient = TestAdmin::PlainClient;

ReplyFuzzing::Harness<LocalClient> harness;

const QUuid someUuid(QStringLiteral("{1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15}"));

using Call = ReplyFuzzing::Harness<LocalClient>::Call;

const Call calls[] = {
    // JSONClient.cpp: mount points, servers, service details and the cluster secret
    [](LocalClient &c) { c.getUserMountPointByName(QStringLiteral("a b"), QStringLiteral("u"), QStringLiteral("p")); },
    [](LocalClient &c) { c.getUserMountPoint(someUuid); },
    [](LocalClient &c) {
        QList<Util::MountPoint> list;
        c.getUserMountPoints(list);
    },
    [](LocalClient &c) { c.getAllMountPoints(); },
    [](LocalClient &c) { c.getAllServers(); },
    [](LocalClient &c) { c.serviceDetailsList(Qorm::IngestService); },
    [](LocalClient &c) { c.serviceDetails(true); },
    [](LocalClient &c) { c.serviceDetails(Qorm::AmqpService); },
    [](LocalClient &c) { c.serviceDetails(Qorm::SsoService, QHostAddress(QHostAddress::LocalHost)); },
    [](LocalClient &c) { c.proxyMountPoint(); },
    [](LocalClient &c) { c.getClusterSecret(); },
    // MediaSpaceRequests.cpp: media spaces
    [](LocalClient &c) {
        QList<Qorm::MediaSpaceData> list;
        c.getAllMediaSpaces(list, true);
    },
    [](LocalClient &c) { c.getUserMediaSpaces(); },
    [](LocalClient &c) { c.getUserMediaSpacesIDs(); },
    [](LocalClient &c) { c.getAdminMediaSpacesUsers(3); },
    [](LocalClient &c) { c.getAdminMediaSpacesUserPolicies(3, true); },
    [](LocalClient &c) { c.getAdminMediaSpacesGroupPolicies(3, false); },
    [](LocalClient &c) { c.getMediaSpaceByID(3, true); },
    [](LocalClient &c) { c.getMediaSpaceByName(QStringLiteral("n"), true, true, false); },
    // UserRequests.cpp: users
    [](LocalClient &c) { c.getUser(QStringLiteral("ada")); },
    [](LocalClient &c) { c.getUser(4); },
    [](LocalClient &c) {
        Qorm::UserData user(QStringLiteral("lin"), QStringLiteral("pw"));
        c.createUser(user);
    },
    [](LocalClient &c) {
        Qorm::UserData user(QStringLiteral("lin"), QStringLiteral("pw"));
        user.setDatabaseUserID(4);
        user.setEmail(QStringLiteral("x"));
        c.updateUser(user);
    },
    [](LocalClient &c) { c.getAllUsers(); },
    [](LocalClient &c) { c.getAllUserNames(); },
    // ConfigurationRequests.cpp: logins, jobs, notifications and backups
    [](LocalClient &c) {
        Qorm::UserLoginRequest request;
        request.user = QStringLiteral("ada");
        request.password = QStringLiteral("secret");
        c.login(request);
    },
    [](LocalClient &c) {
        c.createConfigurationJob(QStringLiteral("ntp"), QVariantMap {{QStringLiteral("a"), 1}});
    },
    [](LocalClient &c) { c.getConfigurationJob(someUuid); },
    [](LocalClient &c) { c.getNotifications(); },
    [](LocalClient &c) { c.createDatabaseBackupJob(); },
    [](LocalClient &c) { c.getDatabaseBackupJob(someUuid); },
    [](LocalClient &c) { c.getDatabaseBackupConfiguration(); },
    // JSONClient.cpp: the other mount-point requests, the same readers behind other paths
    [](LocalClient &c) { c.getAdminMountPointByName(QStringLiteral("a&b")); },
    [](LocalClient &c) { c.getAdminMountPoint(someUuid); },
    [](LocalClient &c) { c.getUserMountPoint(someUuid, QStringLiteral("u"), QStringLiteral("p")); },
    [](LocalClient &c) { c.getUserMountPoints(QStringLiteral("u"), QStringLiteral("p")); },
    [](LocalClient &c) { c.filesMountPoint(); },
    [](LocalClient &c) { c.getUserMountPointByName(QStringLiteral("n")); },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    harness.start(argc, argv, "fuzz_services_admin_replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    harness.run(data, size, calls, true);
    return 0;
}
