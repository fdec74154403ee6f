// Sends the metadata client's read and create requests, from every file of requests
// (src/services/metadata/*Requests.cpp), to a local server that answers every
// request with the fuzzed bytes, so each request reads the reply its own way (lists or single
// records, data stream or JSON, ids of creates, comment ids, users, custom fields, media spaces,
// projects, files, images, transcripts, resources, thumbnails and AAF data from the files
// server). The first byte picks the request, the second whether the reply is a data stream; the
// rest is the reply body.
#include "PlainServiceClient.h"
#include "ReplyFuzzing.h"

#include "records/aafimport/AafQormData.h"
#include "records/assets/AssetCollectionData.h"
#include "records/assets/AssetData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/assets/PlaceholderData.h"
#include "records/assets/SharedResourceData.h"
#include "records/assets/TimelineThumbnailData.h"
#include "records/base/OwnerData.h"
#include "records/base/SiteData.h"
#include "records/ingest/SubClipData.h"
#include "records/interchange/InterchangeData.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/mappings/MetadataMapping.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/projects/FolderData.h"
#include "records/projects/MobID.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "records/projects/SequenceMarkerData.h"
#include "records/proxies/ProxyLinkData.h"
#include "records/storage/EndPointData.h"
#include "records/transcripts/TranscriptionData.h"
#include "records/transcripts/TranscriptionWordData.h"
#include "records/users/UserAndGroupData.h"
#include "services/client/ServiceMonitorAccess.h"
#include "services/metadata/JSONClient.h"
#include "util/resourcefiles/ResourceLocation.h"

#include <QHostAddress>
#include <QImage>

#include <cstdint>
#include <functional>

namespace {

// One attempt per request, plain HTTP to the local server.
using LocalClient = TestHttp::PlainServiceClient<Metadata::JSONClient>;

ReplyFuzzing::Harness<LocalClient> harness;

using Call = ReplyFuzzing::Harness<LocalClient>::Call;

const Call calls[] = {
    // ClipListingRequests.cpp: clip listings
    [](LocalClient &c) { c.getClips(0, 10); },
    [](LocalClient &c) { c.clipIdForAudioOrVideoEssenceFile(3); },
    // ClipRequests.cpp: clips and captures
    [](LocalClient &c) { c.getClip(4); },
    [](LocalClient &c) { c.getCaptureClips(2); },
    [](LocalClient &c) { c.getCaptureGroups(2); },
    [](LocalClient &c) { c.getChunkGroups(2); },
    // CommentRequests.cpp: comment threads
    [](LocalClient &c) { c.getLogEntryComments(5); },
    [](LocalClient &c) { c.getEmbeddedSequenceMarkerComments(5, true); },
    [](LocalClient &c) {
        Qorm::LogEntryCommentThreadData comment;
        c.getLogEntryComment(5, 6, comment);
    },
    // CustomMetaDataRequests.cpp: templates and fields
    [](LocalClient &c) { c.getCustomMetaDataConfiguration(1, true); },
    [](LocalClient &c) { c.getAllCustomMetaDataConfigurationsBasicDetails(); },
    [](LocalClient &c) { c.getCustomMetaDataField(7); },
    // FileRequests.cpp: files and their locations
    [](LocalClient &c) { c.getFile(8); },
    [](LocalClient &c) { c.getFileLocations(8); },
    [](LocalClient &c) { c.getFileLocationsAsUNCPaths(8); },
    [](LocalClient &c) {
        Qorm::FileLocationData file;
        c.createFile(file);
    },
    // ImageRequests.cpp: still images
    [](LocalClient &c) { c.getImage(9); },
    // MediaSpaceRequests.cpp: media spaces
    [](LocalClient &c) { c.getAllMediaSpaces(true); },
    [](LocalClient &c) { c.getMediaSpaceByID(3, false); },
    [](LocalClient &c) { c.findMediaSpace(QStringLiteral("a&b"), true); },
    // ProjectRequests.cpp: projects
    [](LocalClient &c) { c.getProject(2, true); },
    [](LocalClient &c) { c.getProjectUsers(2); },
    [](LocalClient &c) { c.getAllProjects(); },
    [](LocalClient &c) { c.getProjectContentsAsList(2); },
    // SharedResourceRequests.cpp: shared resources and placeholder clips
    [](LocalClient &c) { c.getSharedResourceByName(QStringLiteral("logo")); },
    [](LocalClient &c) { c.getSharedResource(4); },
    [](LocalClient &c) {
        Qorm::SharedResourceData resource;
        c.createSharedResource(resource);
    },
    [](LocalClient &c) { c.createPlaceholderClip(Qorm::PlaceholderData()); },
    // TranscriptRequests.cpp: transcripts
    [](LocalClient &c) { c.getAllClipTranscriptsWithSpecificSource(3, QStringLiteral("asr")); },
    [](LocalClient &c) { c.getOriginalClipTranscript(3, 1); },
    [](LocalClient &c) { c.getClipTranscriptWord(3, 1, 2); },
    // UserRequests.cpp: users and groups
    [](LocalClient &c) { c.getUser(QStringLiteral("ada")); },
    [](LocalClient &c) { c.getAllUsers(); },
    [](LocalClient &c) { c.getAllUserNames(); },
    [](LocalClient &c) { c.findUserGroup(QStringLiteral("editors")); },
    // SequenceRequests.cpp: sequences and their entries
    [](LocalClient &c) { c.getSequence(6); },
    [](LocalClient &c) { c.getSequenceOwner(6); },
    [](LocalClient &c) { c.getSequenceEntries(6); },
    [](LocalClient &c) { c.getSequenceProjectEntries(6); },
    [](LocalClient &c) {
        Qorm::SequenceEntryData entry;
        c.createSequenceEntry(entry);
    },
    [](LocalClient &c) { c.versionSequence(6, Qorm::SequenceData(), true, false); },
    // SequenceMarkerRequests.cpp: sequence markers
    [](LocalClient &c) { c.getSequenceMarker(7, true); },
    [](LocalClient &c) { c.getSequenceMarkers(6); },
    [](LocalClient &c) {
        QList<Qorm::SequenceMarkerData> markers {Qorm::SequenceMarkerData(), Qorm::SequenceMarkerData()};
        c.createSequenceMarkers(markers);
    },
    // MetadataMappingRequests.cpp: import mappings
    [](LocalClient &c) { c.getMetadataMapping(2, true); },
    [](LocalClient &c) { c.getAllMetadataMappingNames(); },
    [](LocalClient &c) { c.getMetadataMappings(true, false); },
    [](LocalClient &c) {
        Qorm::MetadataMapping mapping;
        c.updateMetadataMapping(mapping);
    },
    // SiteRequests.cpp: sites and end points
    [](LocalClient &c) { c.getAllSites(); },
    [](LocalClient &c) { c.getSiteByName(QStringLiteral("main site")); },
    [](LocalClient &c) { c.getLocalSite(); },
    [](LocalClient &c) { c.getAllEndPoints(); },
    // ClipUpdateRequests.cpp: whole-clip update read back
    [](LocalClient &c) {
        Qorm::ClipData clip;
        c.updateClip(clip, true);
    },
    // InterchangeRequests.cpp: files built by the service
    [](LocalClient &c) { c.createMasterClip(Interchange::FileIDAndPaths(), {}, {}); },
    // ProxyLinkRequests.cpp: proxy links and locations
    [](LocalClient &c) { c.getClipProxyLinkData(4); },
    [](LocalClient &c) { c.getClipProxyLinks(4, QStringLiteral("space one")); },
    // AssetRequests.cpp: assets, events and associations
    [](LocalClient &c) { c.getAsset(4); },
    [](LocalClient &c) { c.getAssetEvents(4); },
    [](LocalClient &c) { c.getAssetAssociationMemberIds(4); },
    [](LocalClient &c) { c.getAssetsAssociationsFomAsset(4); },
    // LogEntryRequests.cpp: log entries
    [](LocalClient &c) { c.getLogEntriesForClip(4, Qorm::LogEntrySourceUser | Qorm::LogEntrySourceQC); },
    [](LocalClient &c) {
        Qorm::LogEntryData entry;
        c.createLogEntry(entry);
    },
    // ThumbnailRequests.cpp: timeline thumbnails
    [](LocalClient &c) { c.getTimelineThumbnail(3); },
    // Further readers of ClipListingRequests.cpp, CommentRequests.cpp, CustomMetaDataRequests.cpp,
    // SharedResourceRequests.cpp and UserRequests.cpp (added last, so that the seeds keep their calls).
    [](LocalClient &c) {
        Qorm::Avid::MobID mob;
        mob.fromString(QStringLiteral("060a2b340101010101010f0013-000000-0000000000000001-060e2b347f7f2a80"));
        c.getClipsByMasterMobId({mob, Qorm::Avid::MobID()});
    },
    [](LocalClient &c) { c.defaultDirectory(3, QStringLiteral("edit bay"), QStringLiteral("linux"), Qorm::NoWrapper); },
    [](LocalClient &c) {
        Qorm::LogEntryCommentThreadData comment;
        c.createLogEntryComment(5, comment);
    },
    [](LocalClient &c) {
        Qorm::LogEntryCommentThreadData comment;
        c.createSequenceMarkerComment(5, comment);
    },
    [](LocalClient &c) { c.getEmbeddedLogEntryComments(5, true); },
    [](LocalClient &c) { c.getClipLogEntryComments(4, 5); },
    [](LocalClient &c) { c.getUserCustomMetaDataConfigurations(QStringLiteral("ada")); },
    [](LocalClient &c) { c.getCustomMetaDataFields(); },
    [](LocalClient &c) { c.getCustomMetaDataFieldDataByKey(QStringLiteral("field_1")); },
    [](LocalClient &c) { c.allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Logs); },
    [](LocalClient &c) {
        Qorm::CustomMetaDataFieldData field;
        c.createCustomMetaDataField(field);
    },
    [](LocalClient &c) {
        Qorm::CustomMetaDataConfigurationData configuration;
        configuration.setName(QStringLiteral("template"));
        c.createCustomMetaDataConfiguration(configuration);
    },
    [](LocalClient &c) { c.getSharedResourceByType(QStringLiteral("logo")); },
    [](LocalClient &c) {
        c.createPlaceholderClip_JSON(QVariantMap {{QStringLiteral("clipname"), QStringLiteral("a")}});
    },
    [](LocalClient &c) {
        Qorm::SharedResourceData resource;
        c.updateSharedResource(resource, QByteArray("bytes"));
    },
    [](LocalClient &c) { c.getUser(4); },
    [](LocalClient &c) { c.getUserWithDetails(QStringLiteral("ada"), QStringLiteral("all")); },
    [](LocalClient &c) { c.getAllUsersBasicDetails(); },
    [](LocalClient &c) { c.getUserGroup(2); },
    [](LocalClient &c) { c.getAllUserGroupNames(); },
    [](LocalClient &c) { c.getAllUserGroups(); },
    [](LocalClient &c) { c.getUsersInGroup(Qorm::UserGroupData()); },
    [](LocalClient &c) {
        Qorm::UserData user;
        c.createUser(user);
    },
    // ResourceRequests.cpp: resources, thumbnails and AAF data, from the files server too.
    [](LocalClient &c) { c.getThumbnailData(QStringLiteral("thumb.png")); },
    [](LocalClient &c) { c.getThumbnailImage(QStringLiteral("thumb.png")).size(); },
    [](LocalClient &c) { c.getResourceData(ResourceLocation::ResourceTypeAAF, QStringLiteral("a.aaf")); },
    [](LocalClient &c) { c.getAafData(QStringLiteral("a.aaf")); },
    [](LocalClient &c) { c.getClipAafData(4); },
    [](LocalClient &c) { check(!c.setClipAafData(4, QByteArray("aaf")).isEmpty() || c.didError()); },
    [](LocalClient &c) { check(!c.setAafData(4, QByteArray("aaf")).isEmpty() || c.didError()); },
    [](LocalClient &c) { delete c.readAafData(QByteArray("aaf")); },
    // Creates whose reply is the new id or the stored record.
    [](LocalClient &c) { c.createAsset(Qorm::AssetData()); },
    [](LocalClient &c) { c.createVirtualSubClip(4, Qorm::SubClipData()); },
    [](LocalClient &c) { c.createProjectFolderByPath(3, QStringLiteral("a/b")); },
    [](LocalClient &c) { c.createClipTranscript(4, QVariant(QVariantMap())); },
    // Thumbnail uploads, whose reply names the stored picture.
    [](LocalClient &c) {
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString id = c.setThumbnail(Metadata::ThumbnailLogEntry, 7, picture);
        check(!id.isEmpty() || c.didError());
    },
    [](LocalClient &c) {
        const QString id = c.cloneThumbnailData(Metadata::ThumbnailAsset, 7);
        check(!id.isEmpty() || c.didError());
    },
    // ImageRequests.cpp: a new still image, whose reply names it
    [](LocalClient &c) {
        Qorm::ImageEssenceData image;
        image.setEssenceID(3);
        const bool created = c.createImage(image);
        check(created ? image.isValid() : c.didError() && image.essenceID() == 3);
    },
};

// The files server is the local server too.
class LocalMonitor : public ServiceMonitorAccess
{
public:
    Qorm::ServerData host(Qorm::Service) const override
    {
        return Qorm::ServerData(QUuid(), QUuid(), QHostAddress(QHostAddress::LocalHost), QStringLiteral("localhost"));
    }
    Cluster::ClusterData preferredCluster() const override { return {}; }
    int provider() const override { return UdpProvider; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    harness.start(argc, argv, "fuzz_services_metadata_requests");
    ServiceMonitorAccess::install(std::make_shared<LocalMonitor>());
    Metadata::JSONClient::setFilesHttpPortForTesting(harness.port());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    harness.run(data, size, calls, false);
    return 0;
}
