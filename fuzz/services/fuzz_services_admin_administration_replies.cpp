// Sends the admin client's administration requests to a local server that answers every request
// with the fuzzed bytes, so each reads the reply its own way (tokens, channel lists and uses,
// features, password checks, proxy formats, mount tests, client packages, storage types and
// credential forms, groups and their members, sites, channels with their sources and codecs,
// media spaces created, their users and default directory). The first byte picks the request,
// the second whether the reply is a data stream and its status; the rest is the body.
#include "PlainAdminClient.h"
#include "ReplyFuzzing.h"

#include "services/admin/JSONClient.h"

#include <cstdint>
#include <functional>

namespace {

using LocalClient = TestAdmin::PlainClient;

ReplyFuzzing::Harness<LocalClient> harness;

const QUuid someUuid(QStringLiteral("{1d4c9a2e-5b7f-4e61-8a3d-2f9c0b6e7a15}"));

using Call = ReplyFuzzing::Harness<LocalClient>::Call;

const Call calls[] = {
    // ChannelRequests.cpp and ProxyRequests.cpp
    [](LocalClient &c) { c.userToken(); },
    [](LocalClient &c) { c.userDetailsFromToken(someUuid); },
    [](LocalClient &c) { c.ingestChannels(); },
    [](LocalClient &c) { c.freeIngestChannels(someUuid); },
    [](LocalClient &c) { c.inStandAloneMode(); },
    [](LocalClient &c) { c.checkPassword(QStringLiteral("ada"), QStringLiteral("secret")); },
    [](LocalClient &c) { c.checkPasswordExtended(QStringLiteral("ada"), QStringLiteral("secret")); },
    [](LocalClient &c) { c.getProxyConfigurations(Media::ProxyTypeEditing); },
    [](LocalClient &c) { c.getProxyManagementConfig(); },
    [](LocalClient &c) { c.getProxyConfiguration(Media::FrameSize(1920, 1080), Media::FrameRate(25, 1, false)); },
    [](LocalClient &c) { c.isProxyEnabledForChannel(3); },
    // StorageRequests.cpp
    [](LocalClient &c) { c.testThirdPartyMount(8, true); },
    [](LocalClient &c) { c.getThirdPartyMountTest(someUuid); },
    [](LocalClient &c) { c.clientPackages(QHostAddress()); },
    [](LocalClient &c) { c.allStorageTypes(); },
    [](LocalClient &c) { c.allStorageTypesAndVendors(); },
    [](LocalClient &c) { c.storageTypeCredentialsPropertyDescription(Qorm::SpaceTypeGenericS3, Qorm::VendorWasabi); },
    [](LocalClient &c) { c.allSupportedStorageTypeCredentialsPropertyDescription(); },
    // GroupRequests.cpp
    [](LocalClient &c) {
        Qorm::UserGroupData group(QStringLiteral("cutters"));
        c.createUserGroup(group);
    },
    [](LocalClient &c) { c.getUserGroup(QStringLiteral("editors"), true); },
    [](LocalClient &c) { c.getAllUserGroupNames(QStringLiteral("ada")); },
    [](LocalClient &c) { c.allUserGroups(QString()); },
    [](LocalClient &c) { c.getUserGroupMember(QStringLiteral("editors"), false); },
    [](LocalClient &c) {
        QList<Qorm::MediaSpaceData> list;
        Qorm::CodecData codec(QStringLiteral("dnxhd"), QStringLiteral("mxf"));
        c.getMediaSpacesForCodec(codec, list);
    },
    [](LocalClient &c) { c.getChannelUsage(3, Qorm::AppZuredi); },
    [](LocalClient &c) { c.getAllSites(); },
    // ChannelAdministration.cpp
    [](LocalClient &c) { c.getChannels(-1, true, true); },
    [](LocalClient &c) { c.getChannels(someUuid); },
    [](LocalClient &c) { c.getChannelUsers(4, true); },
    [](LocalClient &c) { c.getChannelSources(4, false); },
    [](LocalClient &c) { c.getChannelCodecs(4, false); },
    [](LocalClient &c) { c.getChannelProxies(4, false); },
    [](LocalClient &c) { c.updateChannelUsers(4, QStringList {QStringLiteral("ada")}, true); },
    // MediaSpaceAdministration.cpp
    [](LocalClient &c) {
        Qorm::MediaSpaceData space;
        space.setName(QStringLiteral("News"));
        c.createMediaSpace(space);
    },
    [](LocalClient &c) { c.getMediaSpaceUsers(5); },
    [](LocalClient &c) { c.createMediaSpaceLocation(Qorm::LocationData()); },
    [](LocalClient &c) { c.defaultDirectory(5, QStringLiteral("edit1"), QStringLiteral("linux"), Qorm::QuickTime); },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    harness.start(argc, argv, "fuzz_services_admin_administration_replies");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    harness.run(data, size, calls, true);
    return 0;
}
