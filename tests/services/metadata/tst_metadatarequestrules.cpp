// Rules every request of the metadata client keeps, whatever its family: nothing goes out for a
// record that is not stored, a picture is uploaded once and never a null one, reading leaves no
// marks behind, and a reply of another shape than asked for is no record.
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestMetadataService.h"

#include "media/core/Timecode.h"
#include "media/streams/ProxyQuality.h"
#include "records/assets/AssetData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/assets/LocationData.h"
#include "records/assets/SharedResourceData.h"
#include "records/assets/TimelineThumbnailData.h"
#include "records/ingest/SubClipData.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/logentries/LogEntryData.h"
#include "records/mediaspaces/MediaSpaceData.h"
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

Qorm::SequenceData sequenceWithId(int id)
{
    Qorm::SequenceData sequence;
    sequence.setSequenceID(id);
    return sequence;
}

template<typename Entry>
Entry entryWithId(int id)
{
    Entry entry;
    entry.setDatabaseEntryID(id);
    return entry;
}

Media::Timecode frame(int number)
{
    return Media::Timecode(0, 0, 0, number, Media::FrameRate(25, 1, false));
}

QStringList sent(TestMetadataService &service)
{
    return MetadataTest::targets(service.server().requests());
}

QImage picture()
{
    return MetadataTest::picture();
}

} // namespace

Q_DECLARE_METATYPE(Failed)
Q_DECLARE_METATYPE(Count)
Q_DECLARE_METATYPE(TestHttp::Reply)

class TestMetadataRequestRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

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

private:
    TestMetadataService m_service;
};

void TestMetadataRequestRules::initTestCase()
{
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestMetadataRequestRules::init()
{
    m_service.reset();
}

// A request naming a record by an id of 0 or less (one not stored yet) fails before anything is
// sent, with the call and the id as the last error.
void TestMetadataRequestRules::unstoredIdsSendNothing_data()
{
    QTest::addColumn<Failed>("call");
    QTest::addColumn<QString>("error");

    const auto row
        = [](const char *name, const QString &error, const Failed &call) { QTest::newRow(name) << call << error; };
    using namespace Qorm;

    // Sequences and their entries.
    row("delete an unsaved sequence entry", "deleteSequenceEntry: invalid id -1",
        [](Client &c) { return !c.deleteSequenceEntry(SequenceEntryData()); });
    row("update an unsaved sequence entry", "updateSequenceEntry: invalid id 0", [](Client &c) {
        auto entry = entryWithId<SequenceEntryData>(0);
        entry.setName(QStringLiteral("shot"));
        return !c.updateSequenceEntry(entry);
    });
    row("update an unsaved sequence", "updateSequence: invalid id -1", [](Client &c) {
        SequenceData sequence;
        sequence.setName(QStringLiteral("cut"));
        return !c.updateSequence(sequence);
    });
    row("delete sequence 0", "deleteSequence: invalid id 0", [](Client &c) { return !c.deleteSequence(0); });
    row("acquire an unsaved sequence", "acquireSequence: invalid id -1",
        [](Client &c) { return !c.acquireSequence(SequenceData(), QStringLiteral("ada")); });
    row("release an unsaved sequence", "releaseSequence: invalid id -1",
        [](Client &c) { return !c.releaseSequence(SequenceData()); });
    row("clone sequence -3", "cloneSequence: invalid id -3",
        [](Client &c) { return c.cloneSequence(-3).sequenceID() == -1; });
    row("version sequence 0", "versionSequence: invalid id 0",
        [](Client &c) { return c.versionSequence(0, SequenceData(), false, false).sequenceID() == -1; });
    row("aaf of sequence 0", "createSequenceAAF: invalid id 0", [](Client &c) { return !c.createSequenceAAF(0); });
    row("aaf bytes of sequence -1", "updateSequenceAaf: invalid id -1",
        [](Client &c) { return !c.updateSequenceAaf(-1, "aaf"); });

    // Media spaces.
    row("update a new media space", "updateMediaSpace: invalid id -1", [](Client &c) {
        MediaSpaceData space;
        space.setName(QStringLiteral("Projects"));
        return !c.updateMediaSpace(space);
    });
    row("delete media space 0", "deleteMediaSpace: invalid id 0",
        [](Client &c) { return !c.deleteMediaSpace(0, true); });
    row("users of media space -1", "getMediaSpaceUsers: invalid id -1",
        [](Client &c) { return c.getMediaSpaceUsers(-1).isEmpty(); });
    row("link users to media space 0", "linkUsersToMediaSpace: invalid id 0",
        [](Client &c) { return !c.linkUsersToMediaSpace(0, {QStringLiteral("ada")}); });
    row("unlink users from media space 0", "unlinkUsersFromMediaSpace: invalid id 0",
        [](Client &c) { return !c.unlinkUsersFromMediaSpace(0, {QStringLiteral("ada")}); });
    row("folder in media space 0", "createMediaSpaceFolder: invalid id 0", [](Client &c) {
        c.createMediaSpaceFolder(0, QStringLiteral("new"));
        return c.didError();
    });
    row("folders of media space 0", "getMediaSpaceFolders: invalid id 0", [](Client &c) {
        QByteArray reply;
        return !c.getMediaSpaceFolders(0, false, false, false, false, reply);
    });

    // Files and their locations.
    row("locations of file 0", "getFileLocations: invalid id 0",
        [](Client &c) { return !c.getFileLocations(0).isValid(); });
    row("locations of file -2", "getFileLocations: invalid id -2",
        [](Client &c) { return !c.getFileLocations(-2).isValid(); });
    row("file 0", "getFile: invalid id 0", [](Client &c) { return !c.getFile(0).isValid(); });
    row("delete file -1", "deleteFile: invalid id -1", [](Client &c) { return !c.deleteFile(-1, true); });
    row("delete file 0 with options", "deleteFile: invalid id 0",
        [](Client &c) { return !c.deleteFile(0, Metadata::DeleteMetadata); });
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
    row("chunk group clips of capture 0", "getChunkGroupClips: invalid id 0",
        [](Client &c) { return c.getChunkGroupClips(0, 3).isEmpty(); });
    row("delete capture -1", "deleteCapture: invalid id -1", [](Client &c) { return !c.deleteCapture(-1); });
    row("does clip 0 exist", "doesClipExist: invalid id 0", [](Client &c) { return !c.doesClipExist(0); });
    row("proxy of clip -1", "doesClipProxyExist: invalid id -1",
        [](Client &c) { return !c.doesClipProxyExist(-1, Media::ProxyType()); });
    row("proxy details of clip 0", "getClipProxyDetails: invalid id 0",
        [](Client &c) { return !c.getClipProxyDetails(0).isValid(); });
    row("thumbnail of clip 0", "getClipThumbnail: invalid id 0",
        [](Client &c) { return c.getClipThumbnail(0, 1).isNull(); });
    row("timeline thumbnails of clip 0", "getClipTimelineThumbnails: invalid id 0",
        [](Client &c) { return c.getClipTimelineThumbnails(0).isEmpty(); });
    row("subclip of clip 0", "createVirtualSubClip: invalid id 0",
        [](Client &c) { return c.createVirtualSubClip(0, SubClipData()) == -1; });
    row("link to parent clip 0", "createClipToParentClipLink: invalid id 0",
        [](Client &c) { return !c.createClipToParentClipLink(5, 0); });
    row("move link of clip 0", "updateClipToParentClipLink: invalid id 0",
        [](Client &c) { return !c.updateClipToParentClipLink(0, 5); });
    row("delete link of clip -1", "deleteClipToParentClipLink: invalid id -1",
        [](Client &c) { return !c.deleteClipToParentClipLink(-1); });
    row("delete clip 0", "deleteClip: invalid id 0", [](Client &c) { return !c.deleteClip(0, true); });
    row("delete an unsaved clip", "deleteClip: invalid id -1",
        [](Client &c) { return !c.deleteClip(ClipData(), Metadata::DeleteMetadata); });
    row("delete proxy of clip 0", "deleteClipProxy: invalid id 0", [](Client &c) { return !c.deleteClipProxy(0); });
    row("delete unsaved clip metadata", "deleteClipMetaData: invalid id -1", [](Client &c) {
        ClipMetaData metaData;
        return !c.deleteClipMetaData(metaData);
    });
    row("proxy of clip 0 updated", "updateClipProxy: invalid id 0",
        [](Client &c) { return !c.updateClipProxy(0, 0, QStringLiteral("p.mp4")); });
    row("end of clip -1 updated", "updateClipEndTimecode: invalid id -1",
        [](Client &c) { return !c.updateClipEndTimecode(-1, frame(3)); });
    row("update an unsaved clip", "updateClip: invalid id -1", [](Client &c) {
        ClipData clip;
        return !c.updateClip(clip, false);
    });
    row("image sequence of clip 0", "appendClipImageSequenceFiles: invalid id 0",
        [](Client &c) { return !c.appendClipImageSequenceFiles(0, 1, {"a.dpx"}); });
    row("clip of file 0", "clipIdForAudioOrVideoEssenceFile: invalid id 0",
        [](Client &c) { return c.clipIdForAudioOrVideoEssenceFile(0).clipID() == -1; });
    row("locations of clip 0", "getClipProxyLinkData: invalid id 0",
        [](Client &c) { return c.getClipProxyLinkData(0).isEmpty(); });
    row("proxy links of clip -1", "getClipProxyLinks: invalid id -1",
        [](Client &c) { return c.getClipProxyLinks(-1).isEmpty(); });
    row("proxy links of clip -1 in a space", "getClipProxyLinks: invalid id -1",
        [](Client &c) { return c.getClipProxyLinks(-1, QStringLiteral("Projects")).isEmpty(); });
    row("delete proxy links of clip 0", "deleteClipProxyLinks: invalid id 0",
        [](Client &c) { return !c.deleteClipProxyLinks(0); });
    row("proxy link of no clip", "createClipProxyLink: invalid id -1", [](Client &c) {
        ProxyLinkData link;
        return !c.createClipProxyLink(link);
    });
    row("aaf of clip 0", "setClipAafData: invalid id 0",
        [](Client &c) { return c.setClipAafData(0, "aaf").isEmpty(); });
    row("comments of clip 0", "getClipLogEntryComments: invalid id 0",
        [](Client &c) { return c.getClipLogEntryComments(0, 3).isEmpty(); });

    // Project entries, log entries and markers.
    row("update an unsaved project entry", "updateProjectEntry: invalid id -1", [](Client &c) {
        ProjectEntryData entry;
        return !c.updateProjectEntry(entry);
    });
    row("delete an unsaved project entry", "deleteProjectEntry: invalid id -1", [](Client &c) {
        ProjectEntryData entry;
        return !c.deleteProjectEntry(entry);
    });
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
        UserData stored(QStringLiteral("ada"), QStringLiteral("secret"));
        stored.setDatabaseUserID(id);
        return stored;
    };
    const auto group = [](int id) {
        UserGroupData stored;
        stored.setGroupName(QStringLiteral("editors"));
        stored.setDatabaseID(id);
        return stored;
    };
    row("delete user 0", "deleteUser: invalid id 0", [=](Client &c) { return !c.deleteUser(user(0)); });
    row("update an unsaved user", "updateUser: invalid id -1", [=](Client &c) {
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
        ProjectData project;
        project.setDatabaseProjectID(0);
        return !c.deleteProject(project, true);
    });
    row("empty an unsaved project", "deleteProjectContents: invalid id -1", [](Client &c) {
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
    row("delete asset 0", "deleteAsset: invalid id 0", [](Client &c) {
        AssetData asset;
        asset.setAssetID(0);
        return !c.deleteAsset(asset);
    });
}

void TestMetadataRequestRules::unstoredIdsSendNothing()
{
    QFETCH(Failed, call);
    QFETCH(QString, error);
    Client client(m_service.port());
    MessageCapture capture;
    QVERIFY(call(client));
    QCOMPARE(sent(m_service), QStringList());
    QVERIFY(client.didError());
    QCOMPARE(client.getError(), error);
}

// A marked null picture is not uploaded (the PUT goes alone); a create uploads its picture once,
// under the new id.
void TestMetadataRequestRules::pictures_data()
{
    QTest::addColumn<Failed>("call");
    QTest::addColumn<QStringList>("requests");

    using namespace Qorm;
    QTest::newRow("sequence entry with a null picture marked") << Failed([](Client &c) {
        auto entry = entryWithId<SequenceEntryData>(5);
        entry.markDirty(SequenceEntryThumbnail);
        return !c.updateSequenceEntry(entry);
    }) << QStringList {"PUT /sequence_entries/5"};
    QTest::newRow("project clip with a null picture marked") << Failed([](Client &c) {
        auto entry = entryWithId<ProjectClipEntryData>(5);
        entry.markDirty(SequenceEntryThumbnail);
        return !c.updateProjectClipEntry(entry);
    }) << QStringList {"PUT /project_clips/5"};
    QTest::newRow("sequence with a null picture marked") << Failed([](Client &c) {
        SequenceData sequence = sequenceWithId(5);
        sequence.assetData().setAssetID(9);
        sequence.assetData().markDirty(AssetThumbnail);
        return !c.updateSequence(sequence);
    }) << QStringList {"PUT /sequences/5"};
    QTest::newRow("log entry with a null picture marked") << Failed([](Client &c) {
        auto entry = entryWithId<LogEntryData>(5);
        entry.markThumbnailDirty();
        return !c.updateLogEntry(entry);
    }) << QStringList {"PUT /log_entries/5"};
    QTest::newRow("sequence entry created with a picture")
        << Failed([](Client &c) {
               SequenceEntryData entry(4, frame(0), frame(9), QStringLiteral("shot"), QString(), QString());
               entry.setThumbnail(picture());
               return !c.createSequenceEntry(entry);
           })
        << QStringList {"POST /sequence_entries", "POST /thumbnail/sequence_entry/1", "PUT /sequence_entries/1",
               "GET /sequence_entries/1"};
    QTest::newRow("project clip created with a picture")
        << Failed([](Client &c) {
               ProjectClipEntryData entry(4, frame(0), frame(9), QStringLiteral("take"), QString(), QString());
               entry.setThumbnail(picture());
               return !c.createProjectClipEntry(entry);
           })
        << QStringList {"POST /project_clips", "POST /thumbnail/project_clip_entry/1", "PUT /project_clips/1",
               "GET /project_clips/1"};
    QTest::newRow("sequence entry created without a picture") << Failed([](Client &c) {
        SequenceEntryData entry(4, frame(0), frame(9), QStringLiteral("shot"), QString(), QString());
        return !c.createSequenceEntry(entry);
    }) << QStringList {"POST /sequence_entries", "GET /sequence_entries/1"};
}

void TestMetadataRequestRules::pictures()
{
    QFETCH(Failed, call);
    QFETCH(QStringList, requests);
    m_service.setIdKey(QStringLiteral("sequence_entries"), QStringLiteral("sequence_entry_id"));
    m_service.setIdKey(QStringLiteral("project_clips"), QStringLiteral("project_clip_id"));
    Client client(m_service.port());
    MessageCapture capture;
    call(client);
    QCOMPARE(sent(m_service), requests);
}

// What a read gives carries no marks, so that a later update sends only what was changed.
void TestMetadataRequestRules::readingLeavesNoMarks()
{
    m_service.setIdKey(QStringLiteral("custom_metadata_fields"), QStringLiteral("custom_field_id"));
    m_service.put(QStringLiteral("custom_metadata_fields"), 1,
        {{"name", "Scene"}, {"db_key", "scene"}, {"type", "QString"}, {"extends", "logs"}});
    m_service.server().route("GET", "/captures/3/groups", Reply::json(R"([{"capture_id":4},{"capture_id":5}])"));
    m_service.server().route("GET", "/clips", Reply::json(R"([{"clip_id":4,"clip_name":"a"}])"));
    m_service.server().route("GET", "/log_entries/2/comments", Reply::json(R"([{"comment":"ok","user":"ada"}])"));
    Client client(m_service.port());

    const QList<Qorm::CustomMetaDataFieldData> fields = client.getCustomMetaDataFields();
    QCOMPARE(fields.size(), 1);
    QVERIFY(!fields.first().isDirty());
    const QList<Qorm::CaptureData> groups = client.getCaptureGroups(3);
    QCOMPARE(groups.size(), 2);
    for (const Qorm::CaptureData &group : groups)
        QVERIFY(!group.isDirty());
    const QList<Qorm::ClipData> clips = client.getClipsByMasterMobId({Qorm::Avid::MobID()});
    QCOMPARE(clips.size(), 1);
    QVERIFY(!clips.first().isDirty());
    const QList<Qorm::LogEntryCommentThreadData> comments = client.getLogEntryComments(2);
    QCOMPARE(comments.size(), 1);
    QVERIFY(!comments.first().isDirty());
}

void TestMetadataRequestRules::onlyChangedFieldsFollowAReading()
{
    m_service.setIdKey(QStringLiteral("custom_metadata_fields"), QStringLiteral("custom_field_id"));
    m_service.put(QStringLiteral("custom_metadata_fields"), 1,
        {{"name", "Scene"}, {"db_key", "scene"}, {"type", "QString"}, {"extends", "logs"}});
    Client client(m_service.port());
    QList<Qorm::CustomMetaDataFieldData> fields = client.getCustomMetaDataFields();
    QCOMPARE(fields.size(), 1);
    fields.first().setName(QStringLiteral("Take"));
    m_service.server().clearRequests();
    QVERIFY(client.updateCustomMetaDataField(fields.first(), false));
    const QVariantMap body = MetadataTest::bodyOf(m_service.server().lastRequest()).toMap();
    QCOMPARE(body.value(QStringLiteral("name")).toString(), QStringLiteral("Take"));
    QVERIFY2(!body.contains(QStringLiteral("db_key")), JSON::VariantToJSON(body).constData());
    QVERIFY(!body.contains(QStringLiteral("type")));
}

// The readers of a list that may come as one record: a list is its records, one object a list of
// one; no JSON, null, a number or a text is no record, with "Invalid reply".
void TestMetadataRequestRules::replyShapes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Count>("call");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("records");
    QTest::addColumn<QString>("error");

    using namespace Qorm;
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
                UserGroupData group;
                group.setDatabaseID(2);
                return c.getUsersInGroup(group).size();
            }},
        {"all groups", QStringLiteral("/groups"), [](Client &c) { return c.getAllUserGroups().size(); }},
        {"shared resources by name", QStringLiteral("/shared_resources"),
            [](Client &c) { return c.getSharedResourceByName(QStringLiteral("Logo")).size(); }},
    };
    const QByteArray one
        = R"({"clip_id":4,"capture_id":4,"user_id":4,"username":"ada","group_id":4,"groupname":"edit","shared_resource_id":4,"name":"Logo"})";
    for (const auto &reader : readers) {
        const char *name = std::get<0>(reader);
        const QString path = std::get<1>(reader);
        const Count call = std::get<2>(reader);
        QTest::addRow("%s: one object", name) << path << call << Reply::json(one) << 1 << QString();
        if (QByteArray(name) != "clip of a file")
            QTest::addRow("%s: a list", name)
                << path << call << Reply::json("[" + one + "," + one + "]") << 2 << QString();
        QTest::addRow("%s: null", name) << path << call << Reply::json("null") << 0 << "Invalid reply";
        QTest::addRow("%s: a number", name) << path << call << Reply::json("3") << 0 << "Invalid reply";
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
    m_service.server().route("GET", path, reply);
    Client client(m_service.port());
    MessageCapture capture;
    QCOMPARE(call(client), records);
    QCOMPARE(client.getError(), error);
}

// A create succeeds only when its reply names the new record by an id above 0; an id the record
// held before is no proof, and the record stays as it was.
void TestMetadataRequestRules::createsNeedAnIdInTheirReply_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("image"); // else a capture
    QTest::addColumn<int>("id"); // 0: the create fails and the record keeps its id 7

    QTest::newRow("image: reply with its id") << "/images" << Reply::json(R"({"image_id":9})") << true << 9;
    QTest::newRow("image: reply without id") << "/images" << Reply::json(R"({"name":"still"})") << true << 0;
    QTest::newRow("image: reply id 0") << "/images" << Reply::json(R"({"image_id":0})") << true << 0;
    QTest::newRow("image: no JSON") << "/images" << Reply::json("<html>") << true << 0;
    QTest::newRow("capture: reply with its id") << "/captures" << Reply::json(R"({"capture_id":9})") << false << 9;
    QTest::newRow("capture: reply without id") << "/captures" << Reply::json(R"({"name":"live"})") << false << 0;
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
    int held = -1;
    if (image) {
        Qorm::ImageEssenceData record;
        record.setEssenceID(7);
        created = client.createImage(record);
        held = record.imageID();
    } else {
        Qorm::CaptureData record;
        record.setCaptureID(7);
        created = client.createCapture(record, false);
        held = record.captureID();
    }
    QCOMPARE(created, id > 0);
    QCOMPARE(held, id > 0 ? id : 7);
    QCOMPARE(client.getError(), id > 0 ? QString() : QStringLiteral("Invalid id in reply"));
}

QTEST_GUILESS_MAIN(TestMetadataRequestRules)
#include "tst_metadatarequestrules.moc"
