// Rules every request of the metadata client keeps, whatever its family: nothing goes out for a
// record that is not stored, a picture is uploaded once and never a null one, reading leaves no
// marks behind, and a reply of another shape than asked for is no record.
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "media/core/Timecode.h"
#include "media/streams/ProxyQuality.h"
#include "records/assets/AssetCollectionData.h"
#include "records/assets/AssetData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/FileData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/assets/LocationData.h"
#include "records/assets/PlaceholderData.h"
#include "records/assets/SharedResourceData.h"
#include "records/assets/TimelineThumbnailData.h"
#include "records/base/SiteData.h"
#include "records/ingest/SubClipData.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/logentries/LogEntryData.h"
#include "records/mappings/MetadataMapping.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/metadata/CustomMetaDataFieldData.h"
#include "records/projects/FolderData.h"
#include "records/projects/MobID.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "records/projects/SequenceMarkerData.h"
#include "records/proxies/ProxyLinkData.h"
#include "records/storage/EndPointData.h"
#include "records/transcripts/TranscriptionData.h"
#include "records/transcripts/TranscriptionSpeakerData.h"
#include "records/transcripts/TranscriptionWordData.h"
#include "records/users/UserAndGroupData.h"
#include "util/json/JSON.h"

#include <QtTest>

#include <functional>

using MetadataTest::Client;
using TestHttp::Reply;

namespace {

// Whether the request failed, as its caller sees it (the picture cases only send).
using Failed = std::function<bool(Client &)>;
// The number of records a reading request gave.
using Count = std::function<int(Client &)>;

// Gives a sequence that counts as stored when the id is above 0. A default SequenceData has id -1,
// which the rows on unsaved sequences rely on.
Qorm::SequenceData sequenceWithId(int id)
{
    Qorm::SequenceData sequence;
    sequence.setSequenceID(id);
    return sequence;
}

// Works for any entry type with setDatabaseEntryID; the rows use it for sequence entries, project
// clips and log entries. Passing 0 gives an entry whose update is refused, passing 5 one whose
// update is sent.
template<typename Entry>
Entry entryWithId(int id)
{
    Entry entry;
    entry.setDatabaseEntryID(id);
    return entry;
}

// Puts the number unchanged into the last field of a timecode at 25 frames per second. The rows
// pass 0, 3 and 9, which stay below the 25 that would fill a second.
Media::Timecode frame(int number)
{
    return Media::Timecode(0, 0, 0, number, Media::FrameRate(25, 1, false));
}

// Lists what the service has received since its log was last emptied, in order, as method and
// target, for example "PUT /project_clips/5". Comparing the whole list catches a missing, an extra
// and a misplaced request in one step.
QStringList sent(TestMetadataService &service)
{
    return MetadataTest::targets(service.server().requests());
}

// Lets the rows write picture() without its namespace. It is a QImage, which can be used without a
// GUI application, unlike a QPixmap; this matters because the test runs under a guiless main.
QImage picture()
{
    return MetadataTest::picture();
}

} // namespace

// Failed and Count differ in their return type, bool against int, so each needs its own
// registration before a test table can store it and QFETCH can read it back. The macro specialises
// a Qt template and therefore has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Failed)
Q_DECLARE_METATYPE(Count)
Q_DECLARE_METATYPE(TestHttp::Reply)

class TestMetadataRequestRules : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. If it fails, Qt Test does not run the test functions, so a
    // service that cannot start shows up as one failure and not as hundreds.
    void initTestCase();
    void init();

    // Qt Test pairs a table with its test by name: the slot ending in _data runs first, then the
    // slot without the ending runs once for each row. Renaming one of the two without the other
    // breaks the pair.
    void unstoredIdsSendNothing_data();
    void unstoredIdsSendNothing();
    void pictures_data();
    void pictures();
    void readingLeavesNoMarks();
    void onlyChangedFieldsFollowAReading();
    void replyShapes_data();
    void replyShapes();
    void createsNeedAnIdInTheirReply_data();
    void createsNeedAnIdInTheirReply();
    void createsRefuseRepliesThatNameNoRecord_data();
    void createsRefuseRepliesThatNameNoRecord();

private:
    // One service for the whole run. Its port is read anew by each client, and its routes, records
    // and request log are shared state that init() resets between rows.
    TestMetadataService m_service;
};

void TestMetadataRequestRules::initTestCase()
{
    // QVERIFY returns from the function on failure, so the routing below happens only when the
    // service is up.
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

// Called before each row, not just before each test function. The rows compare the complete
// request log and expect the first created record to get id 1, so what an earlier row sent or
// stored must be gone.
void TestMetadataRequestRules::init()
{
    m_service.reset();
}

// A request naming a record by an id of 0 or less (one not stored yet) fails before anything is
// sent, with the call and the id as the last error.
void TestMetadataRequestRules::unstoredIdsSendNothing_data()
{
    // The call returns true when the request failed as its caller sees it. What failure looks like
    // depends on the return type: false, an invalid record, an id of -1, an empty list or a null
    // image. The second column is the exact text of the last error.
    QTest::addColumn<Failed>("call");
    QTest::addColumn<QString>("error");

    // Takes the error before the call, so that a row reads as name, message and then a lambda of
    // any length. The values are still streamed with the call first, because they have to follow
    // the order in which the columns were added.
    const auto row
        = [](const char *name, const QString &error, const Failed &call) { QTest::newRow(name) << call << error; };
    using namespace Qorm;

    // Sequences and their entries.
    row("delete an unsaved sequence entry", "deleteSequenceEntry: invalid id -1",
        [](Client &c) { return !c.deleteSequenceEntry(SequenceEntryData()); });
    // The id is set to 0 because a default entry has -1, as the row above shows; both must be
    // refused. The name gives the update something to send, so that a lack of changes cannot be
    // what keeps the request back.
    row("update an unsaved sequence entry", "updateSequenceEntry: invalid id 0", [](Client &c) {
        auto entry = entryWithId<SequenceEntryData>(0);
        entry.setName(QStringLiteral("shot"));
        return !c.updateSequenceEntry(entry);
    });
    // A default record is how a caller holds something not stored yet: its id is -1, and that
    // value is expected in the message. The changed name again leaves the id as the reason for the
    // refusal.
    row("update an unsaved sequence", "updateSequence: invalid id -1", [](Client &c) {
        SequenceData sequence;
        sequence.setName(QStringLiteral("cut"));
        return !c.updateSequence(sequence);
    });
    // Here the id comes as a plain argument. 0 and -1 give different messages, since the text
    // repeats the id that was passed and not a common word for all unstored ids.
    row("delete sequence 0", "deleteSequence: invalid id 0", [](Client &c) { return !c.deleteSequence(0); });
    row("acquire an unsaved sequence", "acquireSequence: invalid id -1",
        [](Client &c) { return !c.acquireSequence(SequenceData(), QStringLiteral("ada")); });
    row("release an unsaved sequence", "releaseSequence: invalid id -1",
        [](Client &c) { return !c.releaseSequence(SequenceData()); });
    // The call returns a sequence, so failure shows as the id -1 of a default record. Passing -3
    // proves two things: the refusal covers negative ids other than -1, and the message keeps the
    // id as given.
    row("clone sequence -3", "cloneSequence: invalid id -3",
        [](Client &c) { return c.cloneSequence(-3).sequenceID() == -1; });
    // The source id 0 and the sequence passed along, whose id is -1, are both unstored. The
    // message names 0, so it is the source id that is checked and reported.
    row("version sequence 0", "versionSequence: invalid id 0",
        [](Client &c) { return c.versionSequence(0, SequenceData(), false, false).sequenceID() == -1; });
    row("aaf of sequence 0", "createSequenceAAF: invalid id 0", [](Client &c) { return !c.createSequenceAAF(0); });
    // The bytes are not empty, so the id is the reason for the refusal. The message follows the
    // spelling of the method name, which differs from createSequenceAAF above; the texts are
    // compared exactly.
    row("aaf bytes of sequence -1", "updateSequenceAaf: invalid id -1",
        [](Client &c) { return !c.updateSequenceAaf(-1, "aaf"); });

    // Media spaces.
    row("update a new media space", "updateMediaSpace: invalid id -1", [](Client &c) {
        // The new media space has id -1 and a name to send, as with the unsaved sequence above.
        MediaSpaceData space;
        space.setName(QStringLiteral("Projects"));
        return !c.updateMediaSpace(space);
    });
    row("delete media space 0", "deleteMediaSpace: invalid id 0",
        [](Client &c) { return !c.deleteMediaSpace(0, true); });
    // An empty list could also be a good answer for a space without users. The call alone
    // therefore proves little here; the checks on the last error in unstoredIdsSendNothing tell
    // refusal from an empty result.
    row("users of media space -1", "getMediaSpaceUsers: invalid id -1",
        [](Client &c) { return c.getMediaSpaceUsers(-1).isEmpty(); });
    // The list holds a user, so the request would have something to link and the space id is the
    // reason that it is refused.
    row("link users to media space 0", "linkUsersToMediaSpace: invalid id 0",
        [](Client &c) { return !c.linkUsersToMediaSpace(0, {QStringLiteral("ada")}); });
    row("unlink users from media space 0", "unlinkUsersFromMediaSpace: invalid id 0",
        [](Client &c) { return !c.unlinkUsersFromMediaSpace(0, {QStringLiteral("ada")}); });
    // The result of the call is dropped and the failure is read through didError(), the way a
    // caller would who looks at the client's state afterwards.
    row("folder in media space 0", "createMediaSpaceFolder: invalid id 0", [](Client &c) {
        c.createMediaSpaceFolder(0, QStringLiteral("new"));
        return c.didError();
    });
    // The raw form hands its bytes out through the last argument and tells success by its return
    // value, so the buffer exists only to make the call possible.
    row("folders of media space 0", "getMediaSpaceFolders: invalid id 0", [](Client &c) {
        QByteArray reply;
        return !c.getMediaSpaceFolders(0, false, false, false, false, reply);
    });

    // Files and their locations.
    row("locations of file 0", "getFileLocations: invalid id 0",
        [](Client &c) { return !c.getFileLocations(0).isValid(); });
    // A second unstored id for the same call: the message has to follow the argument, -2 here and
    // 0 in the row above.
    row("locations of file -2", "getFileLocations: invalid id -2",
        [](Client &c) { return !c.getFileLocations(-2).isValid(); });
    row("file 0", "getFile: invalid id 0", [](Client &c) { return !c.getFile(0).isValid(); });
    row("delete file -1", "deleteFile: invalid id -1", [](Client &c) { return !c.deleteFile(-1, true); });
    // deleteFile takes either a bool or delete options, and both forms are expected to give the
    // same message. Each has its own row because a check in one overload does not prove one in the
    // other.
    row("delete file 0 with options", "deleteFile: invalid id 0",
        [](Client &c) { return !c.deleteFile(0, Metadata::DeleteMetadata); });
    // A default location has no file id, and -1 is what the message reports. The row further down
    // with file id 5 passes this check and is refused for the location's own id.
    row("delete a location of no file", "deleteFileLocation: invalid id -1",
        [](Client &c) { return !c.deleteFileLocation(LocationData(), false, false); });

    // Captures and clips.
    row("capture 0", "getCapture: invalid id 0", [](Client &c) { return !c.getCapture(0).isValid(); });
    row("clips of capture -1", "getCaptureClips: invalid id -1",
        [](Client &c) { return c.getCaptureClips(-1).isEmpty(); });
    row("groups of capture 0", "getCaptureGroups: invalid id 0",
        [](Client &c) { return c.getCaptureGroups(0).isEmpty(); });
    row("chunk groups of capture 0", "getChunkGroups: invalid id 0",
        [](Client &c) { return c.getChunkGroups(0).isEmpty(); });
    // The first id is the capture, the second the chunk group. Here the second is usable and the
    // first is not; a later row swaps them as (3, 0), so that both checks are covered.
    row("chunk group clips of capture 0", "getChunkGroupClips: invalid id 0",
        [](Client &c) { return c.getChunkGroupClips(0, 3).isEmpty(); });
    row("delete capture -1", "deleteCapture: invalid id -1", [](Client &c) { return !c.deleteCapture(-1); });
    row("does clip 0 exist", "doesClipExist: invalid id 0", [](Client &c) { return !c.doesClipExist(0); });
    row("proxy of clip -1", "doesClipProxyExist: invalid id -1",
        [](Client &c) { return !c.doesClipProxyExist(-1, Media::ProxyType()); });
    row("proxy details of clip 0", "getClipProxyDetails: invalid id 0",
        [](Client &c) { return !c.getClipProxyDetails(0).isValid(); });
    // The call returns an image, and a null one is how the caller sees the failure. The second
    // argument plays no part in the message.
    row("thumbnail of clip 0", "getClipThumbnail: invalid id 0",
        [](Client &c) { return c.getClipThumbnail(0, 1).isNull(); });
    row("timeline thumbnails of clip 0", "getClipTimelineThumbnails: invalid id 0",
        [](Client &c) { return c.getClipTimelineThumbnails(0).isEmpty(); });
    // A call that returns the new id reports failure as -1, so the lambda compares with that value
    // and not with false.
    row("subclip of clip 0", "createVirtualSubClip: invalid id 0",
        [](Client &c) { return c.createVirtualSubClip(0, SubClipData()) == -1; });
    // Clip 5 is fine and parent 0 is not. The message carries the 0, so the check has to reach the
    // second argument and report the id that is at fault.
    row("link to parent clip 0", "createClipToParentClipLink: invalid id 0",
        [](Client &c) { return !c.createClipToParentClipLink(5, 0); });
    // The mirror of the row above: now the clip is 0 and the parent 5. Together the two rows show
    // that neither place may hold an unstored id.
    row("move link of clip 0", "updateClipToParentClipLink: invalid id 0",
        [](Client &c) { return !c.updateClipToParentClipLink(0, 5); });
    row("delete link of clip -1", "deleteClipToParentClipLink: invalid id -1",
        [](Client &c) { return !c.deleteClipToParentClipLink(-1); });
    row("delete clip 0", "deleteClip: invalid id 0", [](Client &c) { return !c.deleteClip(0, true); });
    row("delete an unsaved clip", "deleteClip: invalid id -1",
        [](Client &c) { return !c.deleteClip(ClipData(), Metadata::DeleteMetadata); });
    row("delete proxy of clip 0", "deleteClipProxy: invalid id 0", [](Client &c) { return !c.deleteClipProxy(0); });
    // Deleting clip metadata goes by its number, so the message has id -1. Updating the same
    // default record, further down, goes by its uuid and gives "invalid uuid".
    row("delete unsaved clip metadata", "deleteClipMetaData: invalid id -1", [](Client &c) {
        ClipMetaData metaData;
        return !c.deleteClipMetaData(metaData);
    });
    row("proxy of clip 0 updated", "updateClipProxy: invalid id 0",
        [](Client &c) { return !c.updateClipProxy(0, 0, QStringLiteral("p.mp4")); });
    // The timecode is a usable one, frame 3, so the clip id is what gets the call refused.
    row("end of clip -1 updated", "updateClipEndTimecode: invalid id -1",
        [](Client &c) { return !c.updateClipEndTimecode(-1, frame(3)); });
    row("update an unsaved clip", "updateClip: invalid id -1", [](Client &c) {
        ClipData clip;
        return !c.updateClip(clip, false);
    });
    row("image sequence of clip 0", "appendClipImageSequenceFiles: invalid id 0",
        [](Client &c) { return !c.appendClipImageSequenceFiles(0, 1, {"a.dpx"}); });
    // The call gives back a clip and not a number; after a refusal it is a default clip, whose id
    // is -1.
    row("clip of file 0", "clipIdForAudioOrVideoEssenceFile: invalid id 0",
        [](Client &c) { return c.clipIdForAudioOrVideoEssenceFile(0).clipID() == -1; });
    row("locations of clip 0", "getClipProxyLinkData: invalid id 0",
        [](Client &c) { return c.getClipProxyLinkData(0).isEmpty(); });
    row("proxy links of clip -1", "getClipProxyLinks: invalid id -1",
        [](Client &c) { return c.getClipProxyLinks(-1).isEmpty(); });
    // The form with a media space name must refuse the same ids as the one without, and with the
    // same message. The name is not empty, so the clip id is the reason.
    row("proxy links of clip -1 in a space", "getClipProxyLinks: invalid id -1",
        [](Client &c) { return c.getClipProxyLinks(-1, QStringLiteral("Projects")).isEmpty(); });
    row("delete proxy links of clip 0", "deleteClipProxyLinks: invalid id 0",
        [](Client &c) { return !c.deleteClipProxyLinks(0); });
    // Takes the clip id from the link itself, since the call has no argument for it. A default
    // link holds -1, and that is the id in the message.
    row("proxy link of no clip", "createClipProxyLink: invalid id -1", [](Client &c) {
        ProxyLinkData link;
        return !c.createClipProxyLink(link);
    });
    // The call returns data and not a success flag, so an empty result is how the caller sees the
    // refusal, although the bytes passed in are not empty.
    row("aaf of clip 0", "setClipAafData: invalid id 0",
        [](Client &c) { return c.setClipAafData(0, "aaf").isEmpty(); });
    row("comments of clip 0", "getClipLogEntryComments: invalid id 0",
        [](Client &c) { return c.getClipLogEntryComments(0, 3).isEmpty(); });

    // Project entries, log entries and markers.
    row("update an unsaved project entry", "updateProjectEntry: invalid id -1", [](Client &c) {
        // A default entry is enough here: no field is changed, and the id -1 still has to be named
        // as the error.
        ProjectEntryData entry;
        return !c.updateProjectEntry(entry);
    });
    row("delete an unsaved project entry", "deleteProjectEntry: invalid id -1", [](Client &c) {
        ProjectEntryData entry;
        return !c.deleteProjectEntry(entry);
    });
    // Updating by way of a changed name keeps the row from passing merely because nothing was
    // marked for sending.
    row("update an unsaved project clip", "updateProjectClipEntry: invalid id -1", [](Client &c) {
        ProjectClipEntryData entry;
        entry.setName(QStringLiteral("take"));
        return !c.updateProjectClipEntry(entry);
    });
    row("delete an unsaved project clip", "deleteProjectClipEntry: invalid id -1", [](Client &c) {
        ProjectClipEntryData entry;
        return !c.deleteProjectClipEntry(entry);
    });
    row("update an unsaved log entry", "updateLogEntry: invalid id -1", [](Client &c) {
        LogEntryData entry;
        entry.setComment(QStringLiteral("goal"));
        return !c.updateLogEntry(entry);
    });
    row("delete log entry 0", "deleteLogEntry: invalid id 0", [](Client &c) { return !c.deleteLogEntry(0); });
    // The marker belongs to sequence 4 but was never stored itself. The message reports -1, so the
    // marker's own id is what counts and a usable sequence id does not make up for it.
    row("update an unsaved marker", "updateSequenceMarker: invalid id -1", [](Client &c) {
        SequenceMarkerData marker;
        marker.setSequenceID(4);
        marker.setComment(QStringLiteral("flash"));
        return !c.updateSequenceMarker(marker);
    });
    row("delete an unsaved marker", "deleteSequenceMarker: invalid id -1", [](Client &c) {
        SequenceMarkerData marker;
        return !c.deleteSequenceMarker(marker);
    });

    // Users and groups.
    const auto user = [](int id) {
        // Builds a user that differs from row to row only in its id: 0 and -1 for the refused
        // users, 4 for a member that is fine, so that a bad group id is the one thing wrong in the
        // membership rows.
        UserData stored(QStringLiteral("ada"), QStringLiteral("secret"));
        stored.setDatabaseUserID(id);
        return stored;
    };
    // The same for groups. The name is set, which gives the update of an unsaved group something
    // to send.
    const auto group = [](int id) {
        UserGroupData stored;
        stored.setGroupName(QStringLiteral("editors"));
        stored.setDatabaseID(id);
        return stored;
    };
    // The lambda copies the helper with [=]. The rows run long after this data function has
    // returned, so a capture by reference would point to a local that no longer exists.
    row("delete user 0", "deleteUser: invalid id 0", [=](Client &c) { return !c.deleteUser(user(0)); });
    row("update an unsaved user", "updateUser: invalid id -1", [=](Client &c) {
        // Held in a named variable so that the update gets an object of its own to work on, as a
        // caller's record would be.
        UserData unsaved = user(-1);
        return !c.updateUser(unsaved);
    });
    row("update an unsaved group", "updateUserGroup: invalid id -1", [=](Client &c) {
        UserGroupData unsaved = group(-1);
        return !c.updateUserGroup(unsaved);
    });
    row("delete group 0", "deleteUserGroup: invalid id 0", [](Client &c) { return !c.deleteUserGroup(0); });
    row("members of an unsaved group", "getUsersInGroup: invalid id -1",
        [=](Client &c) { return c.getUsersInGroup(group(-1)).isEmpty(); });
    // The member has the usable id 4 and the group has 0. The message names 0, so a good member
    // list does not hide a bad group.
    row("add members to group 0", "addUsersToGroup: invalid id 0",
        [=](Client &c) { return !c.addUsersToGroup(group(0), {user(4)}); });
    row("remove members of group -1", "removeUsersFromGroup: invalid id -1",
        [=](Client &c) { return !c.removeUsersFromGroup(group(-1), {user(4)}); });

    // Projects, their folders and assets.
    row("update an unsaved project", "updateProject: invalid id -1", [](Client &c) {
        ProjectData project;
        project.setName(QStringLiteral("p"));
        return !c.updateProject(project);
    });
    row("delete project 0", "deleteProject: invalid id 0", [](Client &c) {
        // A default project has id -1, as the neighbouring rows show, so 0 has to be set by hand
        // to cover the other edge of what is refused.
        ProjectData project;
        project.setDatabaseProjectID(0);
        return !c.deleteProject(project, true);
    });
    row("empty an unsaved project", "deleteProjectContents: invalid id -1", [](Client &c) {
        // Emptying, like deleting, could touch a lot of stored data; the refusal of id -1 has to
        // come before any request leaves the client.
        ProjectData project;
        return !c.deleteProjectContents(project);
    });
    row("restore an unsaved project", "restoreProject: invalid id -1", [](Client &c) {
        ProjectData project;
        return !c.restoreProject(project);
    });
    row("update an unsaved folder", "updateProjectFolder: invalid id -1", [](Client &c) {
        FolderData folder;
        return !c.updateProjectFolder(folder);
    });
    row("delete folder 0", "deleteProjectFolder: invalid id 0", [](Client &c) {
        FolderData folder;
        folder.setDatabaseFolderID(0);
        return !c.deleteProjectFolder(folder);
    });
    // Sets the id to 0 explicitly, as for the project above; a default asset would only repeat the
    // case of -1.
    row("delete asset 0", "deleteAsset: invalid id 0", [](Client &c) {
        AssetData asset;
        asset.setAssetID(0);
        return !c.deleteAsset(asset);
    });
    // The raw form of the read takes a query and fills a byte array. The usual read and the raw
    // read are separate paths into the client, so the id check has to hold in this one too.
    row("raw read of asset -1", "getAsset: invalid id -1", [](Client &c) {
        QByteArray reply;
        return !c.getAsset(-1, QUrlQuery(), reply);
    });
    // Assets are updated by uuid and not by number, so a default asset is refused for its null
    // uuid. Messages about a uuid carry no value, while messages about an id end with the number.
    row("update an unsaved asset", "updateAsset: invalid uuid", [](Client &c) {
        AssetData asset;
        asset.setComments(QStringLiteral("still"));
        return !c.updateAsset(asset);
    });
    // createAssetEvent takes the asset's id from the event, where it is -1 by default.
    row("event of an unsaved asset", "createAssetEvent: invalid id -1", [](Client &c) {
        AssetEventData event;
        return !c.createAssetEvent(event);
    });
    // addAssetEvent takes the asset's id as an argument of its own, and the message shows that
    // this argument, 0, is the one reported and not an id inside the event.
    row("event added to asset 0", "addAssetEvent: invalid id 0", [](Client &c) {
        AssetEventData event;
        return !c.addAssetEvent(0, event);
    });
    row("events of asset -1", "getAssetEvents: invalid id -1",
        [](Client &c) { return c.getAssetEvents(-1).isEmpty(); });
    row("update an unsaved association", "updateAssetAssociation: invalid id -1", [](Client &c) {
        AssetCollectionData association;
        return !c.updateAssetAssociation(association);
    });
    row("association 0", "getAssetAssociation: invalid id 0",
        [](Client &c) { return c.getAssetAssociation(0).id() == -1; });
    // A default QUuid is null and plays the part that 0 or -1 plays for numbers. The failure still
    // shows as the id -1 of the record returned.
    row("association by null uuid", "getAssetAssociation: invalid uuid",
        [](Client &c) { return c.getAssetAssociation(QUuid()).id() == -1; });
    row("members of association 0", "getAssetAssociationMemberIds: invalid id 0",
        [](Client &c) { return c.getAssetAssociationMemberIds(0).isEmpty(); });
    row("delete association -1", "deleteAssetAssociation: invalid id -1",
        [](Client &c) { return !c.deleteAssetAssociation(-1); });
    row("delete association by null uuid", "deleteAssetAssociation: invalid uuid",
        [](Client &c) { return !c.deleteAssetAssociation(QUuid()); });
    // The asset is 0 and the association 2; the next row passes 5 and 0. Either one being unstored
    // has to stop the request.
    row("association added to asset 0", "addAssetAssociationToAsset: invalid id 0",
        [](Client &c) { return !c.addAssetAssociationToAsset(0, 2); });
    row("association 0 added to an asset", "addAssetAssociationToAsset: invalid id 0",
        [](Client &c) { return !c.addAssetAssociationToAsset(5, 0); });
    // Again the second argument: the asset 5 is usable, and the message must carry the
    // association's -1.
    row("association -1 taken from an asset", "deleteAssetAssociationFromAsset: invalid id -1",
        [](Client &c) { return !c.deleteAssetAssociationFromAsset(5, -1); });
    row("associations of asset 0 by id", "getAssetsAssociatedToAsset: invalid id 0",
        [](Client &c) { return c.getAssetsAssociatedToAsset(0).isEmpty(); });
    row("associations of asset -1", "getAssetsAssociationsFomAsset: invalid id -1",
        [](Client &c) { return c.getAssetsAssociationsFomAsset(-1).isEmpty(); });
    row("project -1", "getProject: invalid id -1", [](Client &c) { return !c.getProject(-1, false).isValid(); });
    // Reads of a project by number, by uuid and in raw form each have their row, since they are
    // separate overloads with messages that start alike but end differently.
    row("raw read of project 0", "getProject: invalid id 0", [](Client &c) {
        QByteArray reply;
        return !c.getProject(0, QUrlQuery(), reply);
    });
    row("project by null uuid", "getProject: invalid uuid",
        [](Client &c) { return !c.getProject(QUuid(), true).isValid(); });
    row("users of project 0", "getProjectUsers: invalid id 0",
        [](Client &c) { return c.getProjectUsers(0).isEmpty(); });
    row("users of project by null uuid", "getProjectUsers: invalid uuid",
        [](Client &c) { return c.getProjectUsers(QUuid()).isEmpty(); });
    row("folder by null uuid", "getProjectFolder: invalid uuid",
        [](Client &c) { return !c.getProjectFolder(QUuid()).isValid(); });
    row("raw read of folder -1", "getProjectFolder: invalid id -1", [](Client &c) {
        QByteArray reply;
        return !c.getProjectFolder(-1, QUrlQuery(), reply);
    });
    // A path is no substitute for the project: with a usable path "a/b" the call is still refused,
    // because the project id 0 would have to go into the request.
    row("folder by path in project 0", "getProjectFolderByPath: invalid id 0",
        [](Client &c) { return !c.getProjectFolderByPath(0, QStringLiteral("a/b")).isValid(); });
    row("folder made by path in project -1", "createProjectFolderByPath: invalid id -1",
        [](Client &c) { return !c.createProjectFolderByPath(-1, QStringLiteral("a/b")).isValid(); });
    // Of the three ids 3, 4 and 0 the last, the clip, is the unstored one. The check has to cover
    // the final argument as well, and the message names its value.
    row("entry of clip 0 in a folder", "getProjectEntryForClipInFolder: invalid id 0",
        [](Client &c) { return !c.getProjectEntryForClipInFolder(3, 4, 0).isValid(); });
    row("entry of sequence -1 in a folder", "getProjectEntryForSequenceInFolder: invalid id -1",
        [](Client &c) { return !c.getProjectEntryForSequenceInFolder(3, 4, -1).isValid(); });

    // Sites and end points.
    row("update an unsaved site", "updateSite: invalid id -1", [](Client &c) {
        // The label is set so that the site has a change to send; the id of a default site is -1.
        SiteData site;
        site.setLabel(QStringLiteral("London"));
        return !c.updateSite(site);
    });
    // Pinging changes nothing in the store but still names a site, so it falls under the same rule
    // as an update or a delete.
    row("ping an unsaved site", "pingSite: invalid id -1", [](Client &c) { return !c.pingSite(SiteData()); });
    row("delete an unsaved site", "deleteSite: invalid id -1", [](Client &c) { return !c.deleteSite(SiteData()); });
    // Sites can be deleted by record or by uuid. The record form in the row above reports its id,
    // this one reports a uuid, which tells the two overloads apart.
    row("delete site by null uuid", "deleteSite: invalid uuid", [](Client &c) { return !c.deleteSite(QUuid()); });
    row("site by null uuid", "getSite: invalid uuid", [](Client &c) { return !c.getSite(QUuid()).isValid(); });
    row("update an unsaved end point", "updateEndPoint: invalid id -1", [](Client &c) {
        EndPointData endPoint;
        return !c.updateEndPoint(endPoint);
    });
    row("delete end point 0", "deleteEndPoint: invalid id 0", [](Client &c) { return !c.deleteEndPoint(0); });
    row("delete end point by null uuid", "deleteEndPoint: invalid uuid",
        [](Client &c) { return !c.deleteEndPoint(QUuid()); });
    row("end point by null uuid", "getEndPoint: invalid uuid",
        [](Client &c) { return !c.getEndPoint(QUuid()).isValid(); });

    // Markers, log entries, comments and custom fields.
    row("marker on no sequence entry", "createSequenceMarker: invalid id -1", [](Client &c) {
        // The id refused is that of the sequence entry the marker sits on. It belongs to the
        // request's path: a later row that sets it to 4 posts to /sequence_markers/4.
        SequenceMarkerData marker;
        return !c.createSequenceMarker(marker);
    });
    // A source filter is passed along, but it does not replace the sequence: with id -1 nothing
    // may be deleted. The next row covers the form by uuid with an empty filter.
    row("markers of sequence -1 deleted", "deleteSequenceMarkers: invalid id -1",
        [](Client &c) { return !c.deleteSequenceMarkers(-1, LogEntrySourceQC); });
    row("markers of a null sequence uuid deleted", "deleteSequenceMarkers: invalid uuid",
        [](Client &c) { return !c.deleteSequenceMarkers(QUuid(), LogEntrySources()); });
    row("log entry 0", "getLogEntry: invalid id 0", [](Client &c) { return !c.getLogEntry(0, false).isValid(); });
    row("log entry by null uuid", "getLogEntry: invalid uuid",
        [](Client &c) { return !c.getLogEntry(QUuid(), true).isValid(); });
    row("delete log entry by null uuid", "deleteLogEntry: invalid uuid",
        [](Client &c) { return !c.deleteLogEntry(QUuid()); });
    row("log entries of capture -1 deleted", "deleteLogEntriesForCapture: invalid id -1",
        [](Client &c) { return !c.deleteLogEntriesForCapture(-1, LogEntrySourceQC); });
    row("log entries of a null capture uuid deleted", "deleteLogEntriesForCapture: invalid uuid",
        [](Client &c) { return !c.deleteLogEntriesForCapture(QUuid(), LogEntrySources()); });
    const auto comment = [] {
        // Returns a new thread for each use, with a comment to send. The create rows copy it into
        // a variable of their own, while the update rows pass it directly.
        LogEntryCommentThreadData thread;
        thread.setComment(QStringLiteral("ok"));
        return thread;
    };
    row("comment on log entry 0", "createLogEntryComment: invalid id 0", [=](Client &c) {
        LogEntryCommentThreadData made = comment();
        return !c.createLogEntryComment(0, made);
    });
    row("comment on marker -1", "createSequenceMarkerComment: invalid id -1", [=](Client &c) {
        LogEntryCommentThreadData made = comment();
        return !c.createSequenceMarkerComment(-1, made);
    });
    row("comments of log entry 0", "getLogEntryComments: invalid id 0",
        [](Client &c) { return c.getLogEntryComments(0).isEmpty(); });
    row("comments of marker 0", "getSequenceMarkerComments: invalid id 0",
        [](Client &c) { return c.getSequenceMarkerComments(0).isEmpty(); });
    row("embedded comments of log entry -1", "getEmbeddedLogEntryComments: invalid id -1",
        [](Client &c) { return c.getEmbeddedLogEntryComments(-1, true).isEmpty(); });
    row("embedded comments of marker 0", "getEmbeddedSequenceMarkerComments: invalid id 0",
        [](Client &c) { return c.getEmbeddedSequenceMarkerComments(0, false).isEmpty(); });
    // The log entry 5 is usable and the comment 0 is not. The row below turns this round with
    // marker 0 and comment 8, so both ids of a comment are covered.
    row("comment 0 of a log entry", "getLogEntryComment: invalid id 0", [](Client &c) {
        LogEntryCommentThreadData read;
        return !c.getLogEntryComment(5, 0, read);
    });
    row("comment of marker 0", "getSequenceMarkerComment: invalid id 0", [](Client &c) {
        LogEntryCommentThreadData read;
        return !c.getSequenceMarkerComment(0, 8, read);
    });
    row("update comment -1 of a log entry", "updateLogEntryComment: invalid id -1",
        [=](Client &c) { return !c.updateLogEntryComment(5, -1, comment()); });
    row("update a comment of marker 0", "updateSequenceMarkerComment: invalid id 0",
        [=](Client &c) { return !c.updateSequenceMarkerComment(0, 8, comment()); });
    // Both ids are unstored and differ, 0 and -1. The message has to name 0, which fixes the
    // order: the log entry is checked before the comment.
    row("delete comment -1 of log entry 0", "deleteLogEntryComment: invalid id 0",
        [](Client &c) { return !c.deleteLogEntryComment(0, -1); });
    row("delete comment 0 of a marker", "deleteSequenceMarkerComment: invalid id 0",
        [](Client &c) { return !c.deleteSequenceMarkerComment(5, 0); });
    row("update an unsaved custom field", "updateCustomMetaDataField: invalid id -1", [](Client &c) {
        // The changed name gives the update something to send, so the id -1 is what stops it.
        CustomMetaDataFieldData field;
        field.setName(QStringLiteral("Scene"));
        return !c.updateCustomMetaDataField(field, true);
    });
    // Deleting needs no changed field, so a default record is enough to reach the check.
    row("delete an unsaved custom field", "deleteCustomMetaDataField: invalid id -1",
        [](Client &c) { return !c.deleteCustomMetaDataField(CustomMetaDataFieldData()); });

    // Captures, clips, their metadata, files and images.
    row("capture by null uuid", "getCapture: invalid uuid", [](Client &c) { return !c.getCapture(QUuid()).isValid(); });
    // Completes the pair begun above with (0, 3): capture 3 is usable here and chunk group 0 is
    // not.
    row("clips of chunk group 0", "getChunkGroupClips: invalid id 0",
        [](Client &c) { return c.getChunkGroupClips(3, 0).isEmpty(); });
    // Capture id 3 would do for a call that goes by number, yet this one is refused with "invalid
    // uuid". A caller that has only set the id cannot update a capture this way.
    row("update a capture without recording", "updateCaptureData: invalid uuid", [](Client &c) {
        CaptureData capture;
        capture.setCaptureID(3);
        return !c.updateCaptureData(capture);
    });
    row("delete capture by null uuid", "deleteCapture: invalid uuid",
        [](Client &c) { return !c.deleteCapture(QUuid()); });
    row("delete clip by null uuid", "deleteClip: invalid uuid", [](Client &c) { return !c.deleteClip(QUuid(), true); });
    // Goes by uuid, unlike deleteClipMetaData above, which reports the id -1 for the same default
    // record.
    row("update unsaved clip metadata", "updateClipMetaData: invalid uuid", [](Client &c) {
        ClipMetaData metaData;
        return !c.updateClipMetaData(metaData);
    });
    // File 5 is usable and location 0 is not. The failure shows as an empty path within the share,
    // since the call returns a path object and not a flag.
    row("unc path at location 0", "getFileLocationAsUNCPath: invalid id 0",
        [](Client &c) { return c.getFileLocationAsUNCPath(5, 0).pathInShare().isEmpty(); });
    // With a file id of 5 the location gets past the first check and is refused for its own id -1.
    // The row above without a file id cannot show this second check.
    row("delete an unsaved location of a file", "deleteFileLocation: invalid id -1", [](Client &c) {
        LocationData location;
        location.setFileID(5);
        return !c.deleteFileLocation(location, false, false);
    });
    // Names the location by media space and path and not by id. The path alone must not be enough
    // when the media space uuid is null.
    row("delete a location in a null media space", "deleteFileLocation: invalid uuid",
        [](Client &c) { return !c.deleteFileLocation(QUuid(), QStringLiteral("a/b.mov"), false, false); });
    // deleteImage is called by number, by record and twice by uuid, with a flag or with options.
    // The four rows make sure that no form slips past the check, and the message shows whether an
    // id or a uuid was looked at.
    row("delete image 0", "deleteImage: invalid id 0", [](Client &c) { return !c.deleteImage(0, true); });
    row("delete an unsaved image", "deleteImage: invalid id -1",
        [](Client &c) { return !c.deleteImage(ImageEssenceData(), Metadata::DeleteMetadata); });
    row("delete image by null uuid", "deleteImage: invalid uuid",
        [](Client &c) { return !c.deleteImage(QUuid(), false); });
    row("delete image by null uuid with options", "deleteImage: invalid uuid",
        [](Client &c) { return !c.deleteImage(QUuid(), Metadata::DeleteProxy); });

    // Sequences, shared resources, pictures and AAF bytes.
    row("sequence by null uuid", "getSequence: invalid uuid",
        [](Client &c) { return c.getSequence(QUuid()).sequenceID() == -1; });
    row("edit data of a null sequence uuid", "updateSequenceVrokEditData: invalid uuid",
        [](Client &c) { return !c.updateSequenceVrokEditData(QUuid(), "edit"); });
    row("xml of a null sequence uuid", "updateSequenceXmlData: invalid uuid",
        [](Client &c) { return !c.updateSequenceXmlData(QUuid(), "<xml/>"); });
    // A read by uuid returns a default entry on refusal, which isValid() tells from a stored one.
    row("sequence entry by null uuid", "getSequenceEntry: invalid uuid",
        [](Client &c) { return !c.getSequenceEntry(QUuid()).isValid(); });
    row("update an unsaved shared resource", "updateSharedResource: invalid id -1", [](Client &c) {
        SharedResourceData resource;
        return !c.updateSharedResource(resource);
    });
    // The form that also sends bytes must refuse the same record with the same message; having
    // bytes to send does not make up for a missing id.
    row("bytes of an unsaved shared resource", "updateSharedResource: invalid id -1", [](Client &c) {
        SharedResourceData resource;
        return !c.updateSharedResource(resource, "bytes");
    });
    row("delete an unsaved shared resource", "deleteSharedResource: invalid id -1", [](Client &c) {
        SharedResourceData resource;
        return !c.deleteSharedResource(resource);
    });
    // The record form above reports -1 from the default resource, the number form the 0 it was
    // given.
    row("delete shared resource 0", "deleteSharedResource: invalid id 0",
        [](Client &c) { return !c.deleteSharedResource(0); });
    // The message starts with setThumbnailData although the row calls setThumbnail, so the
    // expected text cannot be derived from the called name alone.
    row("picture of asset 0", "setThumbnailData: invalid id 0",
        [](Client &c) { return c.setThumbnail(Metadata::ThumbnailAsset, 0, picture()).isEmpty(); });
    row("picture of project -1 cloned", "cloneThumbnailData: invalid id -1",
        [](Client &c) { return c.cloneThumbnailData(Metadata::ThumbnailProject, -1).isEmpty(); });
    // The id reported for a default strip is 0 and not -1 as for the other default records here.
    // The rule covers both, which is why it refuses 0 or less and not just -1.
    row("update an unsaved timeline strip", "updateTimelineThumbnail: invalid id 0", [](Client &c) {
        TimelineThumbnailData strip;
        return !c.updateTimelineThumbnail(strip);
    });
    row("aaf bytes of id 0", "setAafData: invalid id 0", [](Client &c) { return c.setAafData(0, "aaf").isEmpty(); });
}

void TestMetadataRequestRules::unstoredIdsSendNothing()
{
    // The table holds the calls themselves, so this one function serves all the rows. A new
    // refusing call needs just a row, no new test code.
    QFETCH(Failed, call);
    QFETCH(QString, error);
    Client client(m_service.port());
    MessageCapture capture;
    // The lambda answers true for a failure, so a call that wrongly succeeds stops the row here.
    QVERIFY(call(client));
    // A refused id and a request that the service rejects look alike to the caller. The empty log
    // is what shows that the client stopped on its own.
    QCOMPARE(sent(m_service), QStringList());
    // Checked apart from the result, because some calls return an empty list or a default record,
    // which is no proof of an error in itself.
    QVERIFY(client.didError());
    QCOMPARE(client.getError(), error);
}

// A marked null picture is not uploaded (the PUT goes alone); a create uploads its picture once,
// under the new id.
void TestMetadataRequestRules::pictures_data()
{
    // The lambda's result is not used by pictures(); the rows are decided by the requests alone,
    // listed in the order in which they must arrive.
    QTest::addColumn<Failed>("call");
    QTest::addColumn<QStringList>("requests");

    using namespace Qorm;
    // Marks the picture as changed without ever setting one, so the entry's image stays null. The
    // PUT for entry 5 must still go, but no POST to a thumbnail path may come with it.
    QTest::newRow("sequence entry with a null picture marked") << Failed([](Client &c) {
        auto entry = entryWithId<SequenceEntryData>(5);
        entry.markDirty(SequenceEntryThumbnail);
        return !c.updateSequenceEntry(entry);
    }) << QStringList {"PUT /sequence_entries/5"};
    // Project clips use the same picture mark as sequence entries but are sent to their own path.
    QTest::newRow("project clip with a null picture marked") << Failed([](Client &c) {
        auto entry = entryWithId<ProjectClipEntryData>(5);
        entry.markDirty(SequenceEntryThumbnail);
        return !c.updateProjectClipEntry(entry);
    }) << QStringList {"PUT /project_clips/5"};
    // The picture of a sequence belongs to its asset, which has an id of its own. With asset 9
    // stored, a missing id cannot be the reason that no picture goes out; the null image has to
    // be.
    QTest::newRow("sequence with a null picture marked") << Failed([](Client &c) {
        SequenceData sequence = sequenceWithId(5);
        sequence.assetData().setAssetID(9);
        sequence.assetData().markDirty(AssetThumbnail);
        return !c.updateSequence(sequence);
    }) << QStringList {"PUT /sequences/5"};
    // Log entries have their own method for the mark and no flag is passed; the outcome has to be
    // the same.
    QTest::newRow("log entry with a null picture marked") << Failed([](Client &c) {
        auto entry = entryWithId<LogEntryData>(5);
        entry.markThumbnailDirty();
        return !c.updateLogEntry(entry);
    }) << QStringList {"PUT /log_entries/5"};
    // The picture can go up only after the first POST, because its path needs the new id, which is
    // 1 in a freshly reset service. The PUT then updates the entry under that id and the GET reads
    // the stored entry back. One POST to the thumbnail path in the list also proves that the PUT
    // does not upload the picture again.
    QTest::newRow("sequence entry created with a picture")
        << Failed([](Client &c) {
               SequenceEntryData entry(4, frame(0), frame(9), QStringLiteral("shot"), QString(), QString());
               entry.setThumbnail(picture());
               return !c.createSequenceEntry(entry);
           })
        << QStringList {"POST /sequence_entries", "POST /thumbnail/sequence_entry/1", "PUT /sequence_entries/1",
               "GET /sequence_entries/1"};
    // The same four steps for a project clip. The thumbnail path says project_clip_entry while the
    // record's own path says project_clips, so the two names must not be derived from each other.
    QTest::newRow("project clip created with a picture")
        << Failed([](Client &c) {
               ProjectClipEntryData entry(4, frame(0), frame(9), QStringLiteral("take"), QString(), QString());
               entry.setThumbnail(picture());
               return !c.createProjectClipEntry(entry);
           })
        << QStringList {"POST /project_clips", "POST /thumbnail/project_clip_entry/1", "PUT /project_clips/1",
               "GET /project_clips/1"};
    // The counterpart without a picture: the upload and the PUT both fall away, and only the
    // create and the read back remain.
    QTest::newRow("sequence entry created without a picture") << Failed([](Client &c) {
        SequenceEntryData entry(4, frame(0), frame(9), QStringLiteral("shot"), QString(), QString());
        return !c.createSequenceEntry(entry);
    }) << QStringList {"POST /sequence_entries", "GET /sequence_entries/1"};
}

void TestMetadataRequestRules::pictures()
{
    QFETCH(Failed, call);
    QFETCH(QStringList, requests);
    // Sets the key under which the service names the id of such a record. The client has to find
    // the new id in the reply to the create; without it the upload to /thumbnail/sequence_entry/1
    // could not follow.
    m_service.setIdKey(QStringLiteral("sequence_entries"), QStringLiteral("sequence_entry_id"));
    m_service.setIdKey(QStringLiteral("project_clips"), QStringLiteral("project_clip_id"));
    Client client(m_service.port());
    MessageCapture capture;
    // The result is left unchecked on purpose of the table: the updates name record 5, which was
    // never put into the service, so success or failure says nothing about pictures.
    call(client);
    QCOMPARE(sent(m_service), requests);
}

// What a read gives carries no marks, so that a later update sends only what was changed.
void TestMetadataRequestRules::readingLeavesNoMarks()
{
    // The custom field comes from a stored record, the other three kinds from fixed replies. This
    // way the rule is checked on several readers, each of which has to clear the marks that
    // filling a record may set.
    m_service.setIdKey(QStringLiteral("custom_metadata_fields"), QStringLiteral("custom_field_id"));
    m_service.put(QStringLiteral("custom_metadata_fields"), 1,
        {{"name", "Scene"}, {"db_key", "scene"}, {"type", "QString"}, {"extends", "logs"}});
    // The reply has two captures so that the loop below sees more than the first element; clearing
    // the marks on just one record of a list would not pass.
    m_service.server().route("GET", "/captures/3/groups", Reply::json(R"([{"capture_id":4},{"capture_id":5}])"));
    m_service.server().route("GET", "/clips", Reply::json(R"([{"clip_id":4,"clip_name":"a"}])"));
    m_service.server().route("GET", "/log_entries/2/comments", Reply::json(R"([{"comment":"ok","user":"ada"}])"));
    Client client(m_service.port());

    const QList<Qorm::CustomMetaDataFieldData> fields = client.getCustomMetaDataFields();
    // The size is compared first because QCOMPARE leaves the function on failure, so first() is
    // never called on an empty list.
    QCOMPARE(fields.size(), 1);
    QVERIFY(!fields.first().isDirty());
    const QList<Qorm::CaptureData> groups = client.getCaptureGroups(3);
    QCOMPARE(groups.size(), 2);
    for (const Qorm::CaptureData &group : groups)
        QVERIFY(!group.isDirty());
    // The reply is fixed by the route above, so a default MobID in a list of one is enough to make
    // the call.
    const QList<Qorm::ClipData> clips = client.getClipsByMasterMobId({Qorm::Avid::MobID()});
    QCOMPARE(clips.size(), 1);
    QVERIFY(!clips.first().isDirty());
    const QList<Qorm::LogEntryCommentThreadData> comments = client.getLogEntryComments(2);
    QCOMPARE(comments.size(), 1);
    QVERIFY(!comments.first().isDirty());
}

void TestMetadataRequestRules::onlyChangedFieldsFollowAReading()
{
    // The stored field has four properties: name, db_key, type and extends. Just the name is
    // changed after reading, so the others would show up in the update if reading had left marks.
    m_service.setIdKey(QStringLiteral("custom_metadata_fields"), QStringLiteral("custom_field_id"));
    m_service.put(QStringLiteral("custom_metadata_fields"), 1,
        {{"name", "Scene"}, {"db_key", "scene"}, {"type", "QString"}, {"extends", "logs"}});
    Client client(m_service.port());
    // The list is not const here, since its first element is changed in place and then passed to
    // the update.
    QList<Qorm::CustomMetaDataFieldData> fields = client.getCustomMetaDataFields();
    QCOMPARE(fields.size(), 1);
    fields.first().setName(QStringLiteral("Take"));
    // Drops the GET from the log. If the update sent nothing, the check below could otherwise pick
    // up the earlier read as the last request.
    m_service.server().clearRequests();
    QVERIFY(client.updateCustomMetaDataField(fields.first(), false));
    // Reads the sent body back as a map, so the checks do not depend on the order of its keys.
    const QVariantMap body = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("Take"));
    // The name has to be there with its new value "Take", and the untouched keys must be missing.
    // On failure this line prints the whole body, which shows at once which other fields were
    // sent.
    QVERIFY2(!body.contains(QStringLiteral("db_key")), JSON::VariantToJSON(body).constData());
    QVERIFY(!body.contains(QStringLiteral("type")));
}

// The readers of a list that may come as one record: a list is its records, one object a list of
// one; no JSON, null, a number or a text is no record, with "Invalid reply".
void TestMetadataRequestRules::replyShapes_data()
{
    // The path is the one routed for the row's call, records the number it must return, and error
    // the exact last error, empty when the reply is accepted.
    QTest::addColumn<QString>("path");
    QTest::addColumn<Count>("call");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("error");

    using namespace Qorm;
    // Each reader has a row label, the path its request goes to and a call that boils the result
    // down to a count. The path must fit the arguments in the call, as with capture 3 and
    // /captures/3/groups, or the fixed reply would not be served.
    const QList<std::tuple<const char *, QString, Count>> readers {
        {"clips by mob id", QStringLiteral("/clips"),
            [](Client &c) { return c.getClipsByMasterMobId({Avid::MobID()}).size(); }},
        {"clip of a file", QStringLiteral("/clips"),
            [](Client &c) { return c.clipIdForAudioOrVideoEssenceFile(12).clipID() > 0 ? 1 : 0; }},
        {"capture groups", QStringLiteral("/captures/3/groups"),
            [](Client &c) { return c.getCaptureGroups(3).size(); }},
        {"all users", QStringLiteral("/users"), [](Client &c) { return c.getAllUsers().size(); }},
        {"users in a group", QStringLiteral("/groups/2/users"),
            [](Client &c) {
                // The group needs an id above 0, since -1 is refused before sending, and it has to
                // be the 2 that stands in the path.
                UserGroupData group;
                group.setDatabaseID(2);
                return c.getUsersInGroup(group).size();
            }},
        {"all groups", QStringLiteral("/groups"), [](Client &c) { return c.getAllUserGroups().size(); }},
        {"shared resources by name", QStringLiteral("/shared_resources"),
            [](Client &c) { return c.getSharedResourceByName(QStringLiteral("Logo")).size(); }},
    };
    // A single object with the id and name keys of all the readers, so one body serves the whole
    // table and each reader picks out the keys it knows.
    const QByteArray one
        = R"({"clip_id":4,"capture_id":4,"user_id":4,"username":"ada","group_id":4,"groupname":"edit","shared_resource_id":4,"name":"Logo"})";
    // Crosses the seven readers with six reply shapes. One combination is left out, which gives 7
    // times 6 minus 1, or 41 rows.
    for (const auto &reader : readers) {
        const char *name = std::get<0>(reader);
        const QString path = std::get<1>(reader);
        // A copy of the call goes into the row, so the table does not depend on the list of
        // readers, which ends with this function.
        const Count call = std::get<2>(reader);
        QTest::addRow("%s: one object", name) << path << call << Reply::json(one) << 1 << QString();
        // The reader for the clip of a file returns one clip, so its count is 1 at most and a list
        // of two could never give 2. The name is wrapped in a QByteArray to compare text; two
        // plain char pointers would compare addresses.
        if (QByteArray(name) != "clip of a file")
            QTest::addRow("%s: a list", name)
                << path << call << Reply::json("[" + one + "," + one + "]") << 2 << QString();
        // null is valid JSON but holds no record, so it must set the error and not pass for an
        // empty list.
        QTest::addRow("%s: null", name) << path << call << Reply::json("null") << 0 << "Invalid reply";
        // A number is refused here, while the proxy link reader turns the same body into one
        // default record. The readers do not share one rule for this shape.
        QTest::addRow("%s: a number", name) << path << call << Reply::json("3") << 0 << "Invalid reply";
        // The raw string keeps the inner quotes, so the body is the JSON text "ada" and not a bare
        // word, which would be the case of no JSON.
        QTest::addRow("%s: a text", name) << path << call << Reply::json(R"("ada")") << 0 << "Invalid reply";
        QTest::addRow("%s: no JSON", name) << path << call << Reply::json("<html>") << 0 << "Invalid reply";
    }
}

void TestMetadataRequestRules::replyShapes()
{
    QFETCH(QString, path);
    QFETCH(Count, call);
    QFETCH(Reply, reply);
    QFETCH(int, records);
    QFETCH(QString, error);
    // The route has to be set before the call. It covers GET alone, the method with which these
    // readers ask.
    m_service.server().route("GET", path, reply);
    Client client(m_service.port());
    MessageCapture capture;
    // Compares the number of records first; a reply that is refused must give 0 and not a default
    // record.
    QCOMPARE(call(client), records);
    // Checked for accepted replies as well, where the expected text is empty: reading one object
    // in place of a list must leave no error behind.
    QCOMPARE(client.getError(), error);
}

// A create succeeds only when its reply names the new record by an id above 0; an id the record
// held before is no proof, and the record stays as it was.
void TestMetadataRequestRules::createsNeedAnIdInTheirReply_data()
{
    // The path has to belong to the kind of record the image column selects, since the reply is
    // routed by path while the flag decides which create is called.
    QTest::addColumn<QString>("path");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("image"); // else a capture
    QTest::addColumn<int>("id"); // 0: the create fails and the record keeps its id 7

    // The new id 9 differs from the 7 the record holds beforehand, so the test can tell a taken
    // over id from one left in place.
    QTest::newRow("image: reply with its id") << "/images" << Reply::json(R"({"image_id":9})") << true << 9;
    QTest::newRow("image: reply without id") << "/images" << Reply::json(R"({"name":"still"})") << true << 0;
    // An id that is present but 0 counts as little as a missing one: the record must keep its 7
    // and not be set to 0.
    QTest::newRow("image: reply id 0") << "/images" << Reply::json(R"({"image_id":0})") << true << 0;
    QTest::newRow("image: no JSON") << "/images" << Reply::json("<html>") << true << 0;
    QTest::newRow("capture: reply with its id") << "/captures" << Reply::json(R"({"capture_id":9})") << false << 9;
    QTest::newRow("capture: reply without id") << "/captures" << Reply::json(R"({"name":"live"})") << false << 0;
    // This create expects a record, so a bare 9 is refused even though it would be a good id by
    // itself. Compare the row with {"capture_id":9}, which succeeds.
    QTest::newRow("capture: a number") << "/captures" << Reply::json("9") << false << 0;
}

void TestMetadataRequestRules::createsNeedAnIdInTheirReply()
{
    QFETCH(QString, path);
    QFETCH(Reply, reply);
    QFETCH(bool, image);
    QFETCH(int, id);
    m_service.server().route("POST", path, reply);
    Client client(m_service.port());
    MessageCapture capture;
    bool created = false;
    // Starts at a value that no row expects, so the comparison below can pass only with an id read
    // from the record.
    int held = -1;
    if (image) {
        Qorm::ImageEssenceData record;
        // The record goes in with an id already set. If the client judged success by the record's
        // id after the call, a reply without one would still look fine because of this 7.
        record.setEssenceID(7);
        created = client.createImage(record);
        held = record.imageID();
    } else {
        Qorm::CaptureData record;
        // As for the image: 7 is the old id that must survive a refused reply.
        record.setCaptureID(7);
        created = client.createCapture(record, false);
        held = record.captureID();
    }
    QCOMPARE(created, id > 0);
    // With id 9 in the table the record must now hold 9; with 0 it must still hold 7, which shows
    // that a refused reply is not copied in part.
    QCOMPARE(held, id > 0 ? id : 7);
    // One message covers all the refused shapes here, from a missing id to a body that is no JSON;
    // after a success the error has to be empty.
    QCOMPARE(client.getError(), id > 0 ? QString() : QStringLiteral("Invalid id in reply"));
}

// What a create expects its reply to be: the new id, the stored record, or the new ids of a list.
enum class Answer { Id, Record, Ids };

// A create answered 200 with a body that names no new record fails with a last error, whatever
// shape the body has.
void TestMetadataRequestRules::createsRefuseRepliesThatNameNoRecord_data()
{
    // The answer kind is not a column. It is needed only while the table is built, to choose
    // bodies that name no record, and the test itself works from the finished reply.
    QTest::addColumn<QString>("path");
    QTest::addColumn<Failed>("call");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("error");

    using namespace Qorm;
    // The two texts are not tied to the path: a POST to /log_entries ends in "Invalid id in reply"
    // from createLogEntry and in "Invalid reply" from createLogEntry_IDOnly. Each create therefore
    // states its own.
    const QString invalidReply = QStringLiteral("Invalid reply");
    const QString invalidId = QStringLiteral("Invalid id in reply");
    // One create with the facts its rows share. The error is stated once because it must be the
    // same for each of the bodies tried below.
    struct Create
    {
        const char *name;
        QString path;
        Answer answer;
        QString error;
        Failed call;
    };
    // Gives any record with setName a name and returns the changed copy, so it can be applied to a
    // temporary.
    const auto named = [](auto record) {
        record.setName(QStringLiteral("n"));
        return record;
    };
    // The members are filled by position: name, path, answer, error, call. A new create needs one
    // element here and then gets a row for each body shape.
    const QList<Create> creates {
        {"timeline strip", "/timeline_thumbnails", Answer::Record, invalidReply,
            [](Client &c) {
                TimelineThumbnailData strip;
                return !c.createTimelineThumbnail(strip);
            }},
        {"log entry", "/log_entries", Answer::Id, invalidId,
            [](Client &c) {
                LogEntryData entry;
                return !c.createLogEntry(entry);
            }},
        {"log entry, id only", "/log_entries", Answer::Id, invalidReply,
            [](Client &c) { return c.createLogEntry_IDOnly(LogEntryData()) <= 0; }},
        {"markers", "/sequence_markers", Answer::Ids, invalidReply,
            [](Client &c) {
                // The list holds one default marker, so there is something to create and the POST
                // that the test expects can go out.
                QList<SequenceMarkerData> markers {SequenceMarkerData()};
                return !c.createSequenceMarkers(markers);
            }},
        {"marker", "/sequence_markers/4", Answer::Id, invalidId,
            [](Client &c) {
                SequenceMarkerData marker;
                // The entry id 4 ends up in the path, which is why the route says
                // /sequence_markers/4. Left at its default of -1 the call would be refused before
                // sending.
                marker.setSequenceEntryID(4);
                return !c.createSequenceMarker(marker);
            }},
        {"sequence", "/sequences", Answer::Record, QStringLiteral("Failed to get parse object"),
            [](Client &c) {
                // This create reports a text of its own for a reply it cannot use, so it takes
                // neither of the two shared messages.
                SequenceData sequence;
                return !c.createSequence(sequence, 0);
            }},
        {"sequence entries", "/sequence_entries", Answer::Ids, invalidReply,
            [](Client &c) {
                // Like the markers, a list of one default entry: the service is expected to answer
                // with a list of ids.
                QList<SequenceEntryData> entries {SequenceEntryData()};
                return !c.createSequenceEntries(entries);
            }},
        {"sequence entry", "/sequence_entries", Answer::Id, invalidId,
            [](Client &c) {
                SequenceEntryData entry;
                return !c.createSequenceEntry(entry);
            }},
        {"sequence entry, id only", "/sequence_entries", Answer::Id, invalidReply,
            [](Client &c) {
                SequenceEntryData entry;
                return c.createSequenceEntry_IDOnly(entry) <= 0;
            }},
        {"media space", "/mediaspaces", Answer::Id, invalidId,
            [](Client &c) {
                MediaSpaceData space;
                return !c.createMediaSpace(space);
            }},
        {"asset", "/assets", Answer::Id, invalidReply, [](Client &c) { return c.createAsset(AssetData()) <= 0; }},
        {"asset read back", "/assets", Answer::Id, invalidId,
            [](Client &c) {
                // Goes to the same path as createAsset but reports the other message. With a good
                // id it would go on to read the asset back; the test makes sure that this second
                // request is not made here.
                AssetData asset;
                return !c.createAssetEx(asset);
            }},
        {"asset event", "/assets/5/events", Answer::Record, invalidReply,
            [](Client &c) {
                // The event carries asset id 5, which has to match the path. The next row gets the
                // same path from the argument of addAssetEvent and can use a default event.
                AssetEventData event(
                    AssetEventScan, 5, QStringLiteral("ada"), QStringLiteral("n"), QString(), QDateTime());
                return !c.createAssetEvent(event);
            }},
        {"asset event added", "/assets/5/events", Answer::Record, invalidReply,
            [](Client &c) {
                AssetEventData event;
                return !c.addAssetEvent(5, event);
            }},
        {"asset association", "/assets/associations", Answer::Record, invalidReply,
            [](Client &c) {
                AssetCollectionData association;
                return !c.createAssetAssociation(association);
            }},
        {"media space location", "/mediaspaces/locations", Answer::Id, invalidReply,
            [](Client &c) { return c.createMediaSpaceLocation(LocationData()) <= 0; }},
        {"capture", "/captures", Answer::Record, invalidId,
            [](Client &c) {
                // Expects a record and still reports "Invalid id in reply", as does the image
                // below; the kind of answer does not settle the message.
                CaptureData capture;
                return !c.createCapture(capture, false);
            }},
        {"clip", "/clips", Answer::Id, invalidReply, [](Client &c) { return c.createClip(ClipData()) <= 0; }},
        {"virtual subclip", "/clips/5/subclip", Answer::Id, invalidReply,
            [](Client &c) { return c.createVirtualSubClip(5, SubClipData()) <= 0; }},
        {"clip metadata", "/metadata/", Answer::Id, invalidId,
            [](Client &c) {
                // The route for this one ends in a slash, and the request check at the end of the
                // test compares the path with it.
                ClipMetaData metaData;
                return !c.createClipMetaData(metaData);
            }},
        {"placeholder", "/clips/placeholders", Answer::Id, invalidReply,
            [](Client &c) { return c.createPlaceholderClip(PlaceholderData()) <= 0; }},
        {"placeholder from JSON", "/clips/placeholders", Answer::Id, invalidReply,
            [](Client &c) { return c.createPlaceholderClip_JSON(QVariantMap()) <= 0; }},
        {"shared resource", "/shared_resources", Answer::Record, invalidReply,
            [](Client &c) {
                SharedResourceData resource;
                return !c.createSharedResource(resource);
            }},
        {"shared resource from bytes", "/shared_resources/data", Answer::Record, invalidReply,
            [](Client &c) {
                // Has its own path ending in /data, while the error is the same as for the create
                // without bytes.
                SharedResourceData resource;
                return !c.createSharedResource(resource, "bytes");
            }},
        {"log entry comment", "/log_entries/5/comments", Answer::Id, invalidId,
            [](Client &c) {
                // The 5 is the log entry commented on, already stored, so the call passes the id
                // check and reaches the service.
                LogEntryCommentThreadData comment;
                return !c.createLogEntryComment(5, comment);
            }},
        {"marker comment", "/sequence_markers/5/comments", Answer::Id, invalidId,
            [](Client &c) {
                LogEntryCommentThreadData comment;
                return !c.createSequenceMarkerComment(5, comment);
            }},
        {"project", "/projects", Answer::Id, invalidId,
            [](Client &c) {
                ProjectData project;
                return !c.createProject(project);
            }},
        {"project, id only", "/projects", Answer::Id, invalidReply,
            [](Client &c) { return c.createProject_IDOnly(ProjectData()) <= 0; }},
        {"folder", "/project_folders", Answer::Id, invalidId,
            [](Client &c) {
                FolderData folder;
                return !c.createProjectFolder(folder);
            }},
        {"folder by path", "/project_folders", Answer::Record, invalidReply,
            [](Client &c) { return !c.createProjectFolderByPath(3, QStringLiteral("a/b")).isValid(); }},
        {"folder, id only", "/project_folders", Answer::Id, invalidReply,
            [](Client &c) { return c.createProjectFolder_IDOnly(FolderData()) <= 0; }},
        {"project clip", "/project_clips", Answer::Id, invalidId,
            [](Client &c) {
                ProjectClipEntryData entry;
                return !c.createProjectClipEntry(entry);
            }},
        {"project entry", "/project_entries", Answer::Id, invalidId,
            [](Client &c) {
                ProjectEntryData entry;
                // The entry ties sequence 8 to project 3, both usable ids, so what fails is the
                // reply and not the record.
                entry.setProjectID(3);
                entry.setSequenceID(8);
                return !c.createProjectEntry(entry);
            }},
        {"project entries", "/project_entries", Answer::Ids, invalidReply,
            [](Client &c) {
                ProjectEntryData entry;
                entry.setProjectID(3);
                entry.setSequenceID(8);
                // The list form posts to the same path as the single one, but it expects a list of
                // ids and reports "Invalid reply".
                QList<ProjectEntryData> entries {entry};
                return !c.createProjectEntries(entries);
            }},
        {"user", "/users", Answer::Record, invalidReply,
            [](Client &c) {
                // A user with both its constructor values set; createUser_Test in the next element
                // posts an equal user to the same path.
                UserData user(QStringLiteral("ada"), QStringLiteral("secret"));
                return !c.createUser(user);
            }},
        {"user, changed fields", "/users", Answer::Record, invalidReply,
            [](Client &c) {
                UserData user(QStringLiteral("ada"), QStringLiteral("secret"));
                return !c.createUser_Test(user);
            }},
        {"group", "/groups", Answer::Record, invalidReply,
            [](Client &c) {
                UserGroupData group;
                group.setGroupName(QStringLiteral("editors"));
                return !c.createUserGroup(group);
            }},
        {"image", "/images", Answer::Record, invalidId,
            [](Client &c) {
                ImageEssenceData image;
                return !c.createImage(image);
            }},
        {"file", "/files", Answer::Id, invalidReply, [](Client &c) { return c.createFile(FileData()) <= 0; }},
        {"file with locations", "/files", Answer::Id, invalidReply,
            [](Client &c) {
                // Picks the createFile overload for a file with locations. It shares path, kind of
                // answer and message with the overload for a plain file.
                FileLocationData file;
                return c.createFile(file) <= 0;
            }},
        {"file read back", "/files", Answer::Id, invalidId,
            [](Client &c) {
                // Reports the message about the id, like the asset that is read back, while both
                // createFile forms report "Invalid reply".
                FileData file;
                return !c.createFileEx(file);
            }},
        {"transcript", "/clips/5/transcripts", Answer::Record, invalidReply,
            [](Client &c) {
                TranscriptionData transcript;
                return !c.createClipTranscript(5, transcript);
            }},
        {"transcript from JSON", "/clips/5/transcripts", Answer::Record, invalidReply,
            [](Client &c) { return !c.createClipTranscript(5, QVariant(QVariantMap())); }},
        {"transcript speaker", "/clips/5/transcripts/6/speakers", Answer::Record, invalidReply,
            [](Client &c) {
                // The two ids are the clip, 5, and its transcript, 6, in the order in which they
                // appear in the path.
                TranscriptionSpeakerData speaker;
                return !c.createClipTranscriptSpeaker(5, 6, speaker);
            }},
        {"transcript word", "/clips/5/transcripts/6/words", Answer::Record, invalidReply,
            [](Client &c) {
                TranscriptionWordData word;
                return !c.createClipTranscriptWord(5, 6, word);
            }},
        {"custom template", "/custom_metadata_configurations", Answer::Record, invalidReply,
            [](Client &c) {
                CustomMetaDataConfigurationData configuration;
                configuration.setName(QStringLiteral("Sports"));
                return !c.createCustomMetaDataConfiguration(configuration);
            }},
        {"custom field", "/custom_metadata_fields", Answer::Id, invalidId,
            [](Client &c) {
                CustomMetaDataFieldData field;
                return !c.createCustomMetaDataField(field);
            }},
        {"import mapping", "/metadata/mappings", Answer::Record, invalidReply,
            [=](Client &c) {
                // The lambda copies the naming helper with [=], because it runs after this
                // function has returned.
                MetadataMapping mapping = named(MetadataMapping());
                return !c.createMetadataMapping(mapping);
            }},
        {"site", "/sites", Answer::Record, invalidReply,
            [](Client &c) {
                SiteData site;
                return !c.createSite(site);
            }},
        {"end point", "/endpoints", Answer::Record, invalidReply,
            [](Client &c) {
                EndPointData endPoint;
                return !c.createEndPoint(endPoint);
            }},
    };
    // Adds seven rows for each create. A create that expects an id gets 0 as its number, since 7
    // would be a good answer, and the others get 7. One that expects ids gets [0] as its array,
    // and the others a list holding an object. The remaining five shapes are the same for all.
    for (const Create &create : creates) {
        // Each shape once; where the shape is what the create expects, the value names no record.
        const QList<std::pair<const char *, QByteArray>> bodies {
            {"an array", create.answer == Answer::Ids ? "[0]" : R"([{"id":7}])"},
            {"a number", create.answer == Answer::Id ? "0" : "7"},
            {"a text", R"("seven")"},
            {"null", "null"},
            {"an empty object", "{}"},
            {"an object without id", R"({"name":"n","comment":"c"})"},
            {"HTML", "<html><body>Service Unavailable</body></html>"},
        };
        // The row name joins create and shape, for example "clip: a number", so a failure tells
        // which reply was not refused.
        for (const auto &body : bodies)
            QTest::addRow("%s: %s", create.name, body.first)
                << create.path << create.call << Reply::json(body.second) << create.error;
    }
}

void TestMetadataRequestRules::createsRefuseRepliesThatNameNoRecord()
{
    QFETCH(QString, path);
    QFETCH(Failed, call);
    QFETCH(Reply, reply);
    QFETCH(QString, error);
    // Routes the POST alone; the reply has status 200, so the client has nothing but the body to
    // go by.
    m_service.server().route("POST", path, reply);
    Client client(m_service.port());
    MessageCapture capture;
    // True means that the create reported failure, as a false result, an id of 0 or less or an
    // invalid record, depending on the call.
    QVERIFY(call(client));
    // Compares the exact text, so a create that fails without setting the error, or with one left
    // from elsewhere, does not pass.
    QCOMPARE(client.getError(), error);
    // Nothing is read back or sent after a reply that names no record.
    QCOMPARE(sent(m_service), QStringList {"POST " + path});
}

// Runs without a GUI application, which is enough for QImage. The moc include has to follow the
// class, because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestMetadataRequestRules)
#include "tst_metadatarequestrules.moc"
