// Sends the metadata client's read and create requests to a local server that answers every
// request with the fuzzed bytes, so each request reads the reply its own way (lists or single
// records, data stream or JSON, ids of creates, comment ids, users, custom fields, media spaces,
// projects, files, images, transcripts). The first byte picks the request, the second whether
// the reply is a data stream; the rest is the reply body.
#include "FuzzSupport.h"
#include "TestHttpServer.h"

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
#include "records/interchange/InterchangeData.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/mappings/MetadataMapping.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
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
#include "services/metadata/JSONClient.h"
#include "util/json/VariantBody.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>

#include <cstdint>
#include <functional>

namespace {

// One attempt per request, plain HTTP to the local server.
class LocalClient : public Metadata::JSONClient
{
public:
    explicit LocalClient(quint16 port)
        : Metadata::JSONClient(QHostAddress(QHostAddress::LocalHost), QStringLiteral("ada"), QStringLiteral("secret"))
    {
        m_portSet = true;
        m_port = port;
        m_connectionMode = Http::HTTP;
        setRetryEnabled(false);
        setTimeout(5);
    }
};

QMutex replyLock;
QByteArray replyBody;
QByteArray replyType;

// Kept to the end of the process: destroyed after Qt's own globals they would crash at exit.
QCoreApplication *application = nullptr;
TestHttp::Server *server = nullptr;
LocalClient *client = nullptr;

using Call = std::function<void(LocalClient &)>;

const Call calls[] = {
    // Clip listings
    [](LocalClient &c) { c.getClips(0, 10); },
    [](LocalClient &c) { c.clipIdForAudioOrVideoEssenceFile(3); },
    // Clips and captures
    [](LocalClient &c) { c.getClip(4); },
    [](LocalClient &c) { c.getCaptureClips(2); },
    [](LocalClient &c) { c.getCaptureGroups(2); },
    [](LocalClient &c) { c.getChunkGroups(2); },
    // Comment threads
    [](LocalClient &c) { c.getLogEntryComments(5); },
    [](LocalClient &c) { c.getEmbeddedSequenceMarkerComments(5, true); },
    [](LocalClient &c) {
        Qorm::LogEntryCommentThreadData comment;
        c.getLogEntryComment(5, 6, comment);
    },
    // Custom metadata
    [](LocalClient &c) { c.getCustomMetaDataConfiguration(1, true); },
    [](LocalClient &c) { c.getAllCustomMetaDataConfigurationsBasicDetails(); },
    [](LocalClient &c) { c.getCustomMetaDataField(7); },
    // Files
    [](LocalClient &c) { c.getFile(8); },
    [](LocalClient &c) { c.getFileLocations(8); },
    [](LocalClient &c) { c.getFileLocationsAsUNCPaths(8); },
    [](LocalClient &c) {
        Qorm::FileLocationData file;
        c.createFile(file);
    },
    // Images
    [](LocalClient &c) { c.getImage(9); },
    // Media spaces
    [](LocalClient &c) { c.getAllMediaSpaces(true); },
    [](LocalClient &c) { c.getMediaSpaceByID(3, false); },
    [](LocalClient &c) { c.findMediaSpace(QStringLiteral("a&b"), true); },
    // Projects
    [](LocalClient &c) { c.getProject(2, true); },
    [](LocalClient &c) { c.getProjectUsers(2); },
    [](LocalClient &c) { c.getAllProjects(); },
    [](LocalClient &c) { c.getProjectContentsAsList(2); },
    // Shared resources and placeholders
    [](LocalClient &c) { c.getSharedResourceByName(QStringLiteral("logo")); },
    [](LocalClient &c) { c.getSharedResource(4); },
    [](LocalClient &c) {
        Qorm::SharedResourceData resource;
        c.createSharedResource(resource);
    },
    [](LocalClient &c) { c.createPlaceholderClip(Qorm::PlaceholderData()); },
    // Transcripts
    [](LocalClient &c) { c.getAllClipTranscriptsWithSpecificSource(3, QStringLiteral("asr")); },
    [](LocalClient &c) { c.getOriginalClipTranscript(3, 1); },
    [](LocalClient &c) { c.getClipTranscriptWord(3, 1, 2); },
    // Users and groups
    [](LocalClient &c) { c.getUser(QStringLiteral("ada")); },
    [](LocalClient &c) { c.getAllUsers(); },
    [](LocalClient &c) { c.getAllUserNames(); },
    [](LocalClient &c) { c.findUserGroup(QStringLiteral("editors")); },
    // Sequences and their markers
    [](LocalClient &c) { c.getSequence(6); },
    [](LocalClient &c) { c.getSequenceOwner(6); },
    [](LocalClient &c) { c.getSequenceEntries(6); },
    [](LocalClient &c) { c.getSequenceProjectEntries(6); },
    [](LocalClient &c) {
        Qorm::SequenceEntryData entry;
        c.createSequenceEntry(entry);
    },
    [](LocalClient &c) { c.versionSequence(6, Qorm::SequenceData(), true, false); },
    [](LocalClient &c) { c.getSequenceMarker(7, true); },
    [](LocalClient &c) { c.getSequenceMarkers(6); },
    [](LocalClient &c) {
        QList<Qorm::SequenceMarkerData> markers {Qorm::SequenceMarkerData(), Qorm::SequenceMarkerData()};
        c.createSequenceMarkers(markers);
    },
    // Import mappings
    [](LocalClient &c) { c.getMetadataMapping(2, true); },
    [](LocalClient &c) { c.getAllMetadataMappingNames(); },
    [](LocalClient &c) { c.getMetadataMappings(true, false); },
    [](LocalClient &c) {
        Qorm::MetadataMapping mapping;
        c.updateMetadataMapping(mapping);
    },
    // Sites and end points
    [](LocalClient &c) { c.getAllSites(); },
    [](LocalClient &c) { c.getSiteByName(QStringLiteral("main site")); },
    [](LocalClient &c) { c.getLocalSite(); },
    [](LocalClient &c) { c.getAllEndPoints(); },
    // Clip updates, interchange files and proxy links
    [](LocalClient &c) {
        Qorm::ClipData clip;
        c.updateClip(clip, true);
    },
    [](LocalClient &c) { c.createMasterClip(Interchange::FileIDAndPaths(), {}, {}); },
    [](LocalClient &c) { c.getClipProxyLinkData(4); },
    [](LocalClient &c) { c.getClipProxyLinks(4, QStringLiteral("space one")); },
    // Assets, log entries and thumbnails
    [](LocalClient &c) { c.getAsset(4); },
    [](LocalClient &c) { c.getAssetEvents(4); },
    [](LocalClient &c) { c.getAssetAssociationMemberIds(4); },
    [](LocalClient &c) { c.getAssetsAssociationsFomAsset(4); },
    [](LocalClient &c) { c.getLogEntriesForClip(4, Qorm::LogEntrySourceUser | Qorm::LogEntrySourceQC); },
    [](LocalClient &c) {
        Qorm::LogEntryData entry;
        c.createLogEntry(entry);
    },
    [](LocalClient &c) { c.getTimelineThumbnail(3); },
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qInstallMessageHandler(quiet);
    application = new QCoreApplication(*argc, *argv);
    server = new TestHttp::Server;
    if (!server->start())
        qFatal("fuzz_services_metadata_requests: the local server did not start");
    server->route("*", QStringLiteral("/*"), [](const TestHttp::Request &) {
        QMutexLocker locker(&replyLock);
        return TestHttp::Reply::text(200, replyBody, replyType);
    });
    client = new LocalClient(server->port());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    {
        QMutexLocker locker(&replyLock);
        replyBody = fuzzBytes(data, size, 2);
        replyType = (data[1] & 1) ? QByteArray(Util::QVariantContentType) : QByteArray("application/json");
    }
    calls[data[0] % (sizeof(calls) / sizeof(calls[0]))](*client);
    server->clearRequests();
    return 0;
}
