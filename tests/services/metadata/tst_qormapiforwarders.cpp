/*
 * Runs each row's call twice, once through the static QormAPI facade and once on a Client, and
 * requires equal request logs and equal results. The data functions supply the calls as pairs of
 * lambdas, and one shared helper runs them, reseeding the two local test servers in between so
 * that both calls start from the same records. The remaining tests are about failure reporting:
 * they make a server refuse, stall or answer with the wrong content, run one read, and then ask
 * the facade what it remembers of the last request. That memory is replaced by the next request,
 * so it has to be examined directly after the read.
 */
#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestFilesService.h"
#include "TestMetadataService.h"

#include "records/aafimport/AafQormData.h"
#include "records/assets/AssetCollectionData.h"
#include "records/assets/AssetData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/FileData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/assets/LocationData.h"
#include "records/assets/SharedResourceData.h"
#include "records/assets/TimelineThumbnailData.h"
#include "records/base/OwnerData.h"
#include "records/base/SiteData.h"
#include "records/logentries/LogEntryCommentThreadData.h"
#include "records/mappings/MetadataMapping.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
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
#include "services/messages/SystemMessage.h"
#include "services/metadata/QormAPI.h"
#include "util/images/UtilImage.h"
#include "util/images/UtilPixmap.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"
#include "util/qorm/Wrapper.h"

#include <QPixmap>
#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

using Facade = std::function<QVariant()>;
using Direct = std::function<QVariant(Client &)>;
// QTest columns keep their cells as QVariants, and QFETCH casts them back, so the std::function
// types and Reply have to be registered metatypes. The macro specialises a Qt template in the
// global namespace, which is why these lines stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Facade)
Q_DECLARE_METATYPE(Direct)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

// The same id in two spellings: with braces for the QUuid constructor, and without them as it is
// stored by seed and as it shows in a query such as
// /mediaspaces?uuid=12345678-90ab-cdef-1234-567890abcdef. The two have to be changed together, or
// the lookups by uuid no longer find the seeded records.
const QUuid someUuid("{12345678-90ab-cdef-1234-567890abcdef}");
const QString someUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");
const QString png = QStringLiteral("image/png");

// A record of that class with an id set through the setter (which may be a base class's).
template<class Record, class Holder>
Record withId(void (Holder::*setter)(int), int id)
{
    // Record cannot be deduced from the arguments here, so this overload is chosen only when the
    // caller names it, as in withId<Qorm::SequenceMarkerData>(...). Holder is then deduced from
    // the setter. Applying the setter compiles only if Holder is Record itself or an accessible
    // base of it.
    Record record;
    (record.*setter)(id);
    return record;
}

template<class Record>
Record withId(void (Record::*setter)(int), int id)
{
    // With a setter declared in the record's own class, Record follows from the pointer and the
    // caller need not name it. Passing both template arguments leaves just the two-parameter
    // overload as a match, so this forwards and does not call itself. For an inherited setter,
    // deduction would yield the base class, hence the other form.
    return withId<Record, Record>(setter, id);
}

Qorm::SiteData site()
{
    // Agrees with the site that seed stores: id 3, the shared uuid and the label London. Rows that
    // delete or update through this record therefore address an existing site, and rows that
    // create one overwrite the id first.
    Qorm::SiteData result;
    result.setDatabaseId(3);
    result.setUuid(someUuid);
    result.setLabel(QStringLiteral("London"));
    return result;
}

Qorm::MetadataMapping mapping()
{
    Qorm::MetadataMapping result;
    // Filled through fromJSON with the keys the service uses for mappings, so id and uuid match
    // the stored mapping 3. The name is "m" where seed stores "Sony", which gives the update row a
    // real change to send.
    result.fromJSON(QVariantMap {{"metadata_mapping_id", 3}, {"metadata_mapping_uuid", someUuidText}, {"name", "m"}});
    return result;
}

Qorm::CustomMetaDataFieldData field()
{
    // Sets the id and the name and nothing else. The updateCustomMetaDataField row relies on this:
    // its expected body is {"custom_field_id":3,"name":"Scene"}, so another setter called here
    // could add a key and break that comparison.
    Qorm::CustomMetaDataFieldData result;
    result.setCustomFieldID(3);
    result.setName(QStringLiteral("Scene"));
    return result;
}

// Every request both stand-ins received, with its body and content type.
QStringList log(TestMetadataService &service, TestFilesService &files)
{
    // The metadata server's requests come first and the files server's after them, whatever order
    // they arrived in. Equal logs thus prove equal order within each server, not between the two.
    QStringList lines;
    // The values are given to a single arg call, which replaces the markers in one pass. With
    // chained calls, a target such as /mediaspaces?name=Edit%20%26%20Grade would have its own %20
    // and %26 taken for markers. The body is in base64 so that image or AAF bytes stay printable
    // on one line. A GET without a body gives "metadata GET /projects/3 [] ", and its trailing
    // blank belongs to the expected texts below.
    for (const TestHttp::Request &request : service.server().requests())
        lines.append(
            QStringLiteral("metadata %1 %2 [%3] %4")
                .arg(QString::fromLatin1(request.method), MetadataTest::target(request),
                    QString::fromLatin1(request.header("Content-Type")), QString::fromLatin1(request.body.toBase64())));
    // Lines for the files server hold just the method and the target, so a difference in headers
    // or body on that side would not show in a comparison.
    for (const TestHttp::Request &request : files.server().requests())
        lines.append(
            QStringLiteral("files %1 %2").arg(QString::fromLatin1(request.method), MetadataTest::target(request)));
    return lines;
}

} // namespace

// The static facade: each forwarder reaches the process-wide client's request as the client
// itself would be asked.
class TestQormAPIForwarders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init before each test function and again before each data row, so a row starts
    // from seeded servers without doing anything itself. initTestCase and cleanupTestCase run
    // once, around the whole set.
    void init();
    void cleanupTestCase();

    // Qt Test pairs a slot with its _data slot by name and runs the slot once for each row the
    // other one added. Renaming one of a pair without the other leaves the test without its rows.
    void plainForwarders_data();
    void plainForwarders();
    void differingForwarders_data();
    void differingForwarders();
    void removeThumbnailSendsNothing();
    void failedReadToldFromEmptyAnswer_data();
    void failedReadToldFromEmptyAnswer();
    void replyNotAskedForIsAFailedRead_data();
    void replyNotAskedForIsAFailedRead();

private:
    void seed();
    // On return, sent holds the log of the direct call, so that the caller can make further checks
    // on it without running anything again.
    void compareWithClient(const Facade &facade, const Direct &direct, QStringList *sent);

    // Has to be declared before m_files, whose initialiser takes its address. Members are
    // destroyed in reverse order, so the files server also goes before the metadata server it
    // points to.
    TestMetadataService m_service;
    TestFilesService m_files {&m_service};
    // Created in initTestCase and not here, because its constructor needs the port of a server
    // that is already running. This pointer owns the client; the facade is given a plain pointer
    // to it.
    std::unique_ptr<Client> m_client;
};

void TestQormAPIForwarders::initTestCase()
{
    // The servers are started before their ports are read below. A failed check in initTestCase
    // makes Qt Test skip the test functions, so no row runs against a server that did not start.
    QVERIFY(m_service.start());
    QVERIFY(m_files.start());
    TestMetadata::routeServicesToLocalHost();
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    // From here on the facade and the direct calls share one client object. Both sides of a
    // comparison therefore have the same settings, and a timeout set on m_client also applies to
    // calls made through QormAPI.
    m_client = std::make_unique<Client>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestQormAPIForwarders::cleanupTestCase()
{
    // The facade holds the client as a plain pointer, so it has to let go before m_client is
    // destroyed together with this test object. The files port is a static setting that would
    // outlive the object too, and it is set to 0 for the same reason.
    QormAPI::setClientForTesting(nullptr);
    Metadata::JSONClient::setFilesHttpPortForTesting(0);
}

void TestQormAPIForwarders::init()
{
    // Seeding here means the first call in compareWithClient needs no seeding of its own; only the
    // second one does.
    seed();
}

// A few stored records, so that results carry something.
void TestQormAPIForwarders::seed()
{
    // Starts from an empty store and empty request lists. Clearing the requests matters as much as
    // the records: the logs are compared whole, so a request left from the previous row or from
    // the facade's call would make two equal calls look different.
    m_service.reset();
    m_files.server().clearRequests();
    // These name the JSON field that carries a resource's id or uuid, as the record classes read
    // and write it, for example custom_field_id for custom_metadata_fields. Clips and media spaces
    // are stored without such a setting.
    m_service.setIdKey("sites", "site_id");
    m_service.setIdKey("custom_metadata_fields", "custom_field_id");
    m_service.setIdKey("custom_metadata_configurations", "configuration_id");
    m_service.setIdKey("metadata/mappings", "metadata_mapping_id");
    m_service.setUuidKey("metadata/mappings", "metadata_mapping_uuid");
    // Two rows look a record up by something other than its id or uuid: getMediaSpaceByName sends
    // ?name=, and getCustomMetaDataFieldDataByKey asks for "scene", the db_key stored below.
    m_service.addLookupKey("mediaspaces", "name");
    m_service.addLookupKey("custom_metadata_fields", "db_key");
    // The records stored here share id 3, the id most rows ask for. The createCustomMetaDataField
    // row also counts on it: it expects the new field to get id 4, the one after the stored 3, so
    // a further field with a higher id would upset that row.
    m_service.put("sites", 3, {{"uuid", someUuidText}, {"label", "London"}, {"name", "lon"}});
    m_service.put("custom_metadata_fields", 3, {{"name", "Scene"}, {"db_key", "scene"}, {"extends", "assets"}});
    m_service.put("custom_metadata_configurations", 3, {{"name", "Drama"}});
    m_service.put("metadata/mappings", 3,
        {{"metadata_mapping_uuid", someUuidText}, {"name", "Sony"}, {"enabled", true}, {"allow_manual_import", true}});
    // The blank and the ampersand are there for the lookup by name, which has to send them
    // escaped. A plain name would not show whether the query was encoded.
    m_service.put("mediaspaces", 3, {{"name", "Edit & Grade"}, {"uuid", someUuidText}});
    m_service.put("clips", 3, {{"name", "A001"}});
    // The picture behind the rows that read "t.png". It is kept on the files server, which is why
    // init has to clear the requests of both servers.
    m_files.putFile(
        ResourceLocation::ResourceTypeImages, "t.png", UtilImage::imageToByteArray(MetadataTest::picture()));
}

// The facade's call and the client's call, each on freshly seeded stand-ins: the same
// requests and the same result.
void TestQormAPIForwarders::compareWithClient(const Facade &facade, const Direct &direct, QStringList *sent)
{
    // This runs on the state init has just seeded. The log is copied before seed is called, since
    // seed empties the request lists it is made from.
    const QVariant facadeResult = facade();
    const QStringList facadeLog = log(m_service, m_files);
    // Without a second seeding the direct call would see what the facade's call left behind. After
    // createCustomMetaDataField, for instance, field 4 would already be stored and the second
    // create could no longer get that id; after a delete, the record would be gone.
    seed();
    const QVariant directResult = direct(*m_client);
    *sent = log(m_service, m_files);
    // Requests are compared before results, so a forwarder that asks for the wrong thing is
    // reported by the request itself. A failing QCOMPARE returns from this helper alone; the
    // caller carries on, and sent is already filled at that point.
    QCOMPARE(facadeLog, *sent);
    // Both sides are QVariants, so rows that read a record or a picture boil it down to a value
    // QVariant can compare: an id, a name, a count, a flag or the JSON form. The pointers returned
    // for an AAF reading could not be compared, since two readings have two addresses.
    QCOMPARE(facadeResult, directResult);
}

void TestQormAPIForwarders::plainForwarders_data()
{
    // The column names and types have to match the QFETCH lines of the test function; a mismatch
    // is found when the test runs, not when it is compiled.
    QTest::addColumn<Facade>("facade");
    QTest::addColumn<Direct>("direct");

    using Metadata::DeleteOption;
    // Captured by value in the lambdas below. The data function has returned by the time a row is
    // run, so a capture by reference would refer to a dead local.
    const QByteArray aaf("AAF bytes");
    // The parameters are typed as Facade and Direct so that each lambda is turned into the exact
    // type of its column. The std::function also turns the lambda's bool, int, string or byte
    // array into a QVariant, which spares the rows from doing it.
    const auto row = [](const char *name, Facade facade, Direct direct) { QTest::newRow(name) << facade << direct; };
    row(
        "getResourceData", [] { return QormAPI::getResourceData(ResourceLocation::ResourceTypeImages, "t.png"); },
        [](Client &c) { return c.getResourceData(ResourceLocation::ResourceTypeImages, "t.png"); });
    row(
        "getThumbnailData", [] { return QormAPI::getThumbnailData("t.png"); },
        [](Client &c) { return c.getThumbnailData("t.png"); });
    // The picture is reduced to whether it is null. What tells a wrong forwarder from a right one
    // here is the logged request for t.png.
    row(
        "getThumbnailImage", [] { return QormAPI::getThumbnailImage("t.png").isNull(); },
        [](Client &c) { return c.getThumbnailImage("t.png").isNull(); });
    row(
        "getThumbnailPixmap", [] { return QormAPI::getThumbnailPixmap("t.png").isNull(); },
        [](Client &c) { return c.getThumbnailPixmap("t.png").isNull(); });
    // The reading comes back as a plain pointer that the caller owns, so each side puts it in a
    // unique_ptr. The pointer is gone when the lambda returns, and just the fact that there was
    // one is passed on.
    row(
        "readAafData",
        [aaf] {
            std::unique_ptr<AafImport::AafQormData> read(QormAPI::readAafData(aaf));
            return bool(read);
        },
        [aaf](Client &c) {
            std::unique_ptr<AafImport::AafQormData> read(c.readAafData(aaf));
            return bool(read);
        });
    row(
        "setAafData", [aaf] { return !QormAPI::setAafData(7, aaf).isEmpty(); },
        [aaf](Client &c) { return !c.setAafData(7, aaf).isEmpty(); });
    row(
        "getAafData", [] { return QormAPI::getAafData("x.aaf"); }, [](Client &c) { return c.getAafData("x.aaf"); });
    // The record is built inside each lambda and held in a named variable. Both sides thus start
    // from an equal record, whatever the first call may have done to its own.
    row(
        "updateAssetData",
        [] {
            auto asset = withId(&Qorm::AssetData::setAssetID, 3);
            return QormAPI::updateAssetData(asset);
        },
        [](Client &c) {
            auto asset = withId(&Qorm::AssetData::setAssetID, 3);
            return c.updateAssetData(asset);
        });
    row(
        "getClip", [] { return QormAPI::getClip(3).clipID(); }, [](Client &c) { return c.getClip(3).clipID(); });
    row(
        "createClipMetaData",
        [] {
            Qorm::ClipMetaData metaData;
            metaData.setUuid(someUuid);
            return QormAPI::createClipMetaData(metaData);
        },
        [](Client &c) {
            Qorm::ClipMetaData metaData;
            metaData.setUuid(someUuid);
            return c.createClipMetaData(metaData);
        });
    row(
        "getClipMetaData", [] { return QormAPI::getClipMetaData(3).metaDataID(); },
        [](Client &c) { return c.getClipMetaData(3).metaDataID(); });
    row(
        "updateClipMetaData",
        [] {
            auto metaData = withId(&Qorm::ClipMetaData::setMetaDataID, 3);
            metaData.setUuid(someUuid);
            return QormAPI::updateClipMetaData(metaData);
        },
        [](Client &c) {
            auto metaData = withId(&Qorm::ClipMetaData::setMetaDataID, 3);
            metaData.setUuid(someUuid);
            return c.updateClipMetaData(metaData);
        });
    row(
        "deleteClipMetaData",
        [] {
            auto metaData = withId(&Qorm::ClipMetaData::setMetaDataID, 3);
            return QormAPI::deleteClipMetaData(metaData);
        },
        [](Client &c) {
            auto metaData = withId(&Qorm::ClipMetaData::setMetaDataID, 3);
            return c.deleteClipMetaData(metaData);
        });
    row(
        "deleteClipProxy", [] { return QormAPI::deleteClipProxy(3); }, [](Client &c) { return c.deleteClipProxy(3); });
    row(
        "updateCaptureData",
        [] {
            auto capture = withId(&Qorm::CaptureData::setCaptureID, 3);
            capture.setRecordingID(QUuid("{12345678-90ab-cdef-1234-567890abcdef}"));
            return QormAPI::updateCaptureData(capture);
        },
        [](Client &c) {
            auto capture = withId(&Qorm::CaptureData::setCaptureID, 3);
            capture.setRecordingID(QUuid("{12345678-90ab-cdef-1234-567890abcdef}"));
            return c.updateCaptureData(capture);
        });
    row(
        "getCaptureClips", [] { return QormAPI::getCaptureClips(3).size(); },
        [](Client &c) { return c.getCaptureClips(3).size(); });
    row(
        "getImage", [] { return QormAPI::getImage(3).isValid(); }, [](Client &c) { return c.getImage(3).isValid(); });
    // deleteFile has several overloads, and so do other forwarders below, so the row names carry
    // the parameter types. Row names have to differ for a failure, or a row chosen on the command
    // line, to point at one overload.
    row(
        "deleteFile(int, bool)", [] { return QormAPI::deleteFile(3, true); },
        [](Client &c) { return c.deleteFile(3, true); });
    row(
        "deleteFile(FileData, options)",
        [] {
            return QormAPI::deleteFile(
                withId(&Qorm::FileData::setFileID, 3), Metadata::DeleteProxy | Metadata::DeleteAaf);
        },
        [](Client &c) {
            return c.deleteFile(withId(&Qorm::FileData::setFileID, 3), Metadata::DeleteProxy | Metadata::DeleteAaf);
        });
    // The flag is wrapped in DeleteOptions on purpose. A bare enumerator converts to bool by a
    // built-in conversion, which overload resolution prefers to building a flags object, so
    // deleteFile(3, Metadata::DeleteOnline) would end up in the (int, bool) form that is tested
    // above. The row with two flags joined by | needs no wrapping.
    row(
        "deleteFile(int, options)",
        [] { return QormAPI::deleteFile(3, Metadata::DeleteOptions(Metadata::DeleteOnline)); },
        [](Client &c) { return c.deleteFile(3, Metadata::DeleteOptions(Metadata::DeleteOnline)); });
    row(
        "getLogEntry", [] { return QormAPI::getLogEntry(3, true).databaseEntryID(); },
        [](Client &c) { return c.getLogEntry(3, true).databaseEntryID(); });
    row(
        "createLogEntry",
        [] {
            Qorm::LogEntryData entry;
            entry.setName("cut", true);
            return QormAPI::createLogEntry(entry);
        },
        [](Client &c) {
            Qorm::LogEntryData entry;
            entry.setName("cut", true);
            return c.createLogEntry(entry);
        });
    row(
        "updateLogEntry",
        [] {
            auto entry = withId(&Qorm::LogEntryData::setDatabaseEntryID, 3);
            return QormAPI::updateLogEntry(entry);
        },
        [](Client &c) {
            auto entry = withId(&Qorm::LogEntryData::setDatabaseEntryID, 3);
            return c.updateLogEntry(entry);
        });
    row(
        "deleteLogEntry(int)", [] { return QormAPI::deleteLogEntry(3); },
        [](Client &c) { return c.deleteLogEntry(3); });
    row(
        "getProjectContentsAsList", [] { return QormAPI::getProjectContentsAsList(3).size(); },
        [](Client &c) { return c.getProjectContentsAsList(3).size(); });
    row(
        "getProjectFolder", [] { return QormAPI::getProjectFolder(3).isValid(); },
        [](Client &c) { return c.getProjectFolder(3).isValid(); });
    // Project 3 and sequence 4 are different numbers, so the two fields cannot be exchanged in the
    // body without the logs showing it.
    row(
        "createProjectEntry",
        [] {
            Qorm::ProjectEntryData entry;
            entry.setProjectID(3);
            entry.setSequenceID(4);
            return QormAPI::createProjectEntry(entry);
        },
        [](Client &c) {
            Qorm::ProjectEntryData entry;
            entry.setProjectID(3);
            entry.setSequenceID(4);
            return c.createProjectEntry(entry);
        });
    row(
        "getProjectEntry", [] { return QormAPI::getProjectEntry(3).isValid(); },
        [](Client &c) { return c.getProjectEntry(3).isValid(); });
    row(
        "getSequence", [] { return QormAPI::getSequence(3).isValid(); },
        [](Client &c) { return c.getSequence(3).isValid(); });
    row(
        "getSequenceEntry", [] { return QormAPI::getSequenceEntry(3).isValid(); },
        [](Client &c) { return c.getSequenceEntry(3).isValid(); });
    row(
        "deleteSequenceEntry",
        [] {
            auto entry = withId(&Qorm::SequenceEntryData::setDatabaseEntryID, 3);
            return QormAPI::deleteSequenceEntry(entry);
        },
        [](Client &c) {
            auto entry = withId(&Qorm::SequenceEntryData::setDatabaseEntryID, 3);
            return c.deleteSequenceEntry(entry);
        });
    // A forwarder taking a record the client changes: both sides get the same fresh record.
    const auto recordRow = [](const char *name, auto make, auto viaFacade, auto viaClient) {
        // make is called inside both lambdas, when the row runs, and not once up front. If a
        // create writes the new id into its record, the other side still begins with an untouched
        // one. The copy is a named variable because the calls take it by non-const reference. Only
        // the call's return value is compared, not what became of the record.
        QTest::newRow(name) << Facade([=] {
            auto record = make();
            return QVariant(viaFacade(record));
        }) << Direct([=](Client &c) {
            auto record = make();
            return QVariant(viaClient(c, record));
        });
    };
    // The record type is named because the setter may come from a base class, in which case
    // deduction would give that base and the marker lambdas would not accept it. The clip entry
    // maker below is written the same way.
    const auto marker
        = [] { return withId<Qorm::SequenceMarkerData>(&Qorm::SequenceMarkerData::setDatabaseEntryID, 3); };
    const auto project = [] { return withId(&Qorm::ProjectData::setDatabaseProjectID, 3); };
    // Folder 3 in project 2: the two ids differ, so a request that used one in place of the other
    // would be seen. The named makers are shared by the update and delete rows, and the create
    // rows adapt them.
    const auto folder = [] {
        auto made = withId(&Qorm::FolderData::setDatabaseFolderID, 3);
        made.setProjectID(2);
        made.setName("Day 1");
        return made;
    };
    const auto projectEntry = [] { return withId(&Qorm::ProjectEntryData::setDatabaseEntryID, 3); };
    const auto clipEntry
        = [] { return withId<Qorm::ProjectClipEntryData>(&Qorm::ProjectClipEntryData::setDatabaseEntryID, 3); };
    const auto sequence = [] {
        auto made = withId(&Qorm::SequenceData::setSequenceID, 3);
        made.setName("Cut");
        return made;
    };
    const auto sequenceEntry = [] { return withId(&Qorm::SequenceEntryData::setDatabaseEntryID, 3); };
    const auto user = [] {
        auto made = withId(&Qorm::UserData::setDatabaseUserID, 3);
        made.setUserName("ada");
        return made;
    };
    // Sets the id of the sequence entry the marker belongs to, and not an id of the marker, which
    // has none before it is created. The update and delete rows use the marker maker with its own
    // id instead.
    recordRow(
        "createSequenceMarker", [] { return withId(&Qorm::SequenceMarkerData::setSequenceEntryID, 3); },
        [](Qorm::SequenceMarkerData &r) { return QormAPI::createSequenceMarker(r); },
        [](Client &c, Qorm::SequenceMarkerData &r) { return c.createSequenceMarker(r); });
    row(
        "getSequenceMarkers", [] { return QormAPI::getSequenceMarkers(3).size(); },
        [](Client &c) { return c.getSequenceMarkers(3).size(); });
    recordRow(
        "updateSequenceMarker", marker, [](Qorm::SequenceMarkerData &r) { return QormAPI::updateSequenceMarker(r); },
        [](Client &c, Qorm::SequenceMarkerData &r) { return c.updateSequenceMarker(r); });
    recordRow(
        "deleteSequenceMarker", marker, [](Qorm::SequenceMarkerData &r) { return QormAPI::deleteSequenceMarker(r); },
        [](Client &c, Qorm::SequenceMarkerData &r) { return c.deleteSequenceMarker(r); });
    recordRow(
        "updateProject", project, [](Qorm::ProjectData &r) { return QormAPI::updateProject(r); },
        [](Client &c, Qorm::ProjectData &r) { return c.updateProject(r); });
    row(
        "getProjectContentsAsTree", [] { return QormAPI::getProjectContentsAsTree(3).isValid(); },
        [](Client &c) { return c.getProjectContentsAsTree(3).isValid(); });
    recordRow(
        "createProject",
        [] {
            Qorm::ProjectData made;
            made.setName("Feature");
            return made;
        },
        [](Qorm::ProjectData &r) { return QormAPI::createProject(r); },
        [](Client &c, Qorm::ProjectData &r) { return c.createProject(r); });
    recordRow(
        "deleteProject", project, [](Qorm::ProjectData &r) { return QormAPI::deleteProject(r, true); },
        [](Client &c, Qorm::ProjectData &r) { return c.deleteProject(r, true); });
    recordRow(
        "deleteProjectContents", project, [](Qorm::ProjectData &r) { return QormAPI::deleteProjectContents(r); },
        [](Client &c, Qorm::ProjectData &r) { return c.deleteProjectContents(r); });
    // Begins with the shared folder and replaces id 3 by -1, since a folder about to be created
    // has no stored id yet. Project 2 and the name "Day 1" remain. The maker lambda is captured by
    // value because it is a local of this function.
    recordRow(
        "createProjectFolder",
        [folder] {
            auto made = folder();
            made.setDatabaseFolderID(-1);
            return made;
        },
        [](Qorm::FolderData &r) { return QormAPI::createProjectFolder(r); },
        [](Client &c, Qorm::FolderData &r) { return c.createProjectFolder(r); });
    recordRow(
        "updateProjectFolder", folder, [](Qorm::FolderData &r) { return QormAPI::updateProjectFolder(r); },
        [](Client &c, Qorm::FolderData &r) { return c.updateProjectFolder(r); });
    recordRow(
        "deleteProjectFolder", folder, [](Qorm::FolderData &r) { return QormAPI::deleteProjectFolder(r); },
        [](Client &c, Qorm::FolderData &r) { return c.deleteProjectFolder(r); });
    recordRow(
        "updateProjectEntry", projectEntry, [](Qorm::ProjectEntryData &r) { return QormAPI::updateProjectEntry(r); },
        [](Client &c, Qorm::ProjectEntryData &r) { return c.updateProjectEntry(r); });
    recordRow(
        "deleteProjectEntry", projectEntry, [](Qorm::ProjectEntryData &r) { return QormAPI::deleteProjectEntry(r); },
        [](Client &c, Qorm::ProjectEntryData &r) { return c.deleteProjectEntry(r); });
    recordRow(
        "createProjectClipEntry", [] { return Qorm::ProjectClipEntryData(); },
        [](Qorm::ProjectClipEntryData &r) { return QormAPI::createProjectClipEntry(r); },
        [](Client &c, Qorm::ProjectClipEntryData &r) { return c.createProjectClipEntry(r); });
    row(
        "getProjectClipEntry", [] { return QormAPI::getProjectClipEntry(3).isValid(); },
        [](Client &c) { return c.getProjectClipEntry(3).isValid(); });
    recordRow(
        "updateProjectClipEntry", clipEntry,
        [](Qorm::ProjectClipEntryData &r) { return QormAPI::updateProjectClipEntry(r); },
        [](Client &c, Qorm::ProjectClipEntryData &r) { return c.updateProjectClipEntry(r); });
    recordRow(
        "deleteProjectClipEntry", clipEntry,
        [](Qorm::ProjectClipEntryData &r) { return QormAPI::deleteProjectClipEntry(r); },
        [](Client &c, Qorm::ProjectClipEntryData &r) { return c.deleteProjectClipEntry(r); });
    // The same pattern as for folders: the shared sequence with its id set back to -1. The 4 is a
    // separate argument and differs from the 3 used for stored records, so it can be recognised in
    // the request.
    recordRow(
        "createSequence",
        [sequence] {
            auto made = sequence();
            made.setSequenceID(-1);
            return made;
        },
        [](Qorm::SequenceData &r) { return QormAPI::createSequence(r, 4); },
        [](Client &c, Qorm::SequenceData &r) { return c.createSequence(r, 4); });
    row(
        "cloneSequence", [] { return QormAPI::cloneSequence(3).sequenceID(); },
        [](Client &c) { return c.cloneSequence(3).sequenceID(); });
    row(
        "getSequenceOwner", [] { return QormAPI::getSequenceOwner(3).toJSON(); },
        [](Client &c) { return c.getSequenceOwner(3).toJSON(); });
    row(
        "getSequenceEntries", [] { return QormAPI::getSequenceEntries(3).size(); },
        [](Client &c) { return c.getSequenceEntries(3).size(); });
    recordRow(
        "updateSequence", sequence, [](Qorm::SequenceData &r) { return QormAPI::updateSequence(r); },
        [](Client &c, Qorm::SequenceData &r) { return c.updateSequence(r); });
    row(
        "updateSequenceAaf", [] { return QormAPI::updateSequenceAaf(3, "AAF bytes"); },
        [](Client &c) { return c.updateSequenceAaf(3, "AAF bytes"); });
    row(
        "deleteSequence(int)", [] { return QormAPI::deleteSequence(3); },
        [](Client &c) { return c.deleteSequence(3); });
    // The name holds a blank and an ampersand, both of which need escaping in a URL; a bare
    // ampersand would begin a new query parameter. If the facade escaped the name before passing
    // it on, the client would escape it again, and the two logs would differ.
    row(
        "acquireSequence", [sequence] { return QormAPI::acquireSequence(sequence(), "ada lovelace&x"); },
        [sequence](Client &c) { return c.acquireSequence(sequence(), "ada lovelace&x"); });
    row(
        "releaseSequence", [sequence] { return QormAPI::releaseSequence(sequence()); },
        [sequence](Client &c) { return c.releaseSequence(sequence()); });
    row(
        "releaseAllUserSequences", [] { return QormAPI::releaseAllUserSequences("ada lovelace&x"); },
        [](Client &c) { return c.releaseAllUserSequences("ada lovelace&x"); });
    row(
        "getSequenceProjectEntries", [] { return QormAPI::getSequenceProjectEntries(3).size(); },
        [](Client &c) { return c.getSequenceProjectEntries(3).size(); });
    recordRow(
        "createSequenceEntry", [] { return Qorm::SequenceEntryData(); },
        [](Qorm::SequenceEntryData &r) { return QormAPI::createSequenceEntry(r); },
        [](Client &c, Qorm::SequenceEntryData &r) { return c.createSequenceEntry(r); });
    recordRow(
        "updateSequenceEntry", sequenceEntry,
        [](Qorm::SequenceEntryData &r) { return QormAPI::updateSequenceEntry(r); },
        [](Client &c, Qorm::SequenceEntryData &r) { return c.updateSequenceEntry(r); });
    recordRow(
        "updateUser", user, [](Qorm::UserData &r) { return QormAPI::updateUser(r); },
        [](Client &c, Qorm::UserData &r) { return c.updateUser(r); });
    row(
        "getUser(int)", [] { return QormAPI::getUser(3).userName(); },
        [](Client &c) { return c.getUser(3).userName(); });
    row(
        "getUser(QString)", [] { return QormAPI::getUser("ada lovelace&x").userName(); },
        [](Client &c) { return c.getUser("ada lovelace&x").userName(); });
    recordRow(
        "deleteUser", user, [](Qorm::UserData &r) { return QormAPI::deleteUser(r); },
        [](Client &c, Qorm::UserData &r) { return c.deleteUser(r); });
    row(
        "getAllUserNames", [] { return QormAPI::getAllUserNames(); }, [](Client &c) { return c.getAllUserNames(); });
    row(
        "getCustomMetaDataConfiguration", [] { return QormAPI::getCustomMetaDataConfiguration(3, true).name(); },
        [](Client &c) { return c.getCustomMetaDataConfiguration(3, true).name(); });
    row(
        "getAllCustomMetaDataConfigurations", [] { return QormAPI::getAllCustomMetaDataConfigurations().size(); },
        [](Client &c) { return c.getAllCustomMetaDataConfigurations().size(); });
    // Joins two facts in one bool: the create succeeded, and the record passed in now carries id
    // 4, the one after the seeded field 3. The && runs the create first, so the id is read after
    // the call has had its chance to fill it in.
    row(
        "createCustomMetaDataField",
        [] {
            Qorm::CustomMetaDataFieldData created;
            created.setName("Take");
            return QormAPI::createCustomMetaDataField(created) && created.customFieldID() == 4;
        },
        [](Client &c) {
            Qorm::CustomMetaDataFieldData created;
            created.setName("Take");
            return c.createCustomMetaDataField(created) && created.customFieldID() == 4;
        });
    row(
        "getCustomMetaDataField", [] { return QormAPI::getCustomMetaDataField(3).name(); },
        [](Client &c) { return c.getCustomMetaDataField(3).name(); });
    row(
        "deleteCustomMetaDataField", [] { return QormAPI::deleteCustomMetaDataField(field()); },
        [](Client &c) { return c.deleteCustomMetaDataField(field()); });
    row(
        "allCustomMetaDataFields()", [] { return QormAPI::allCustomMetaDataFields().size(); },
        [](Client &c) { return c.allCustomMetaDataFields().size(); });
    row(
        "allCustomMetaDataFields(Extends)",
        [] { return QormAPI::allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Markers).size(); },
        [](Client &c) { return c.allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Markers).size(); });
    row(
        "getCustomMetaDataFieldDataByKey", [] { return QormAPI::getCustomMetaDataFieldDataByKey("scene").name(); },
        [](Client &c) { return c.getCustomMetaDataFieldDataByKey("scene").name(); });
    row(
        "createMetadataMapping",
        [] {
            Qorm::MetadataMapping created;
            created.setName("ALE");
            return QormAPI::createMetadataMapping(created);
        },
        [](Client &c) {
            Qorm::MetadataMapping created;
            created.setName("ALE");
            return c.createMetadataMapping(created);
        });
    // The stored mapping has both id 3 and the shared uuid, so this row and the next reach the
    // same record by different requests. That lets each overload be tested against an answer with
    // content.
    row(
        "getMetadataMapping(int, bool)", [] { return QormAPI::getMetadataMapping(3, true).name(); },
        [](Client &c) { return c.getMetadataMapping(3, true).name(); });
    row(
        "getMetadataMapping(QUuid, bool)", [] { return QormAPI::getMetadataMapping(someUuid, true).name(); },
        [](Client &c) { return c.getMetadataMapping(someUuid, true).name(); });
    row(
        "getAllMetadataMappings", [] { return QormAPI::getAllMetadataMappings().size(); },
        [](Client &c) { return c.getAllMetadataMappings().size(); });
    // The two switches are given different values, so that exchanging them on the way to the
    // client does not go unnoticed, as it would with two equal ones.
    row(
        "getMetadataMappings", [] { return QormAPI::getMetadataMappings(true, false).size(); },
        [](Client &c) { return c.getMetadataMappings(true, false).size(); });
    row(
        "updateMetadataMapping",
        [] {
            Qorm::MetadataMapping changed = mapping();
            return QormAPI::updateMetadataMapping(changed);
        },
        [](Client &c) {
            Qorm::MetadataMapping changed = mapping();
            return c.updateMetadataMapping(changed);
        });
    row(
        "deleteMetadataMapping(QUuid)", [] { return QormAPI::deleteMetadataMapping(someUuid); },
        [](Client &c) { return c.deleteMetadataMapping(someUuid); });
    row(
        "deleteMetadataMapping(int)", [] { return QormAPI::deleteMetadataMapping(3); },
        [](Client &c) { return c.deleteMetadataMapping(3); });
    row(
        "sendSystemMessage(SystemMessage)", [] { return QormAPI::sendSystemMessage(SystemMessage("k", 4)); },
        [](Client &c) { return c.sendSystemMessage(SystemMessage("k", 4)); });
    // One message carries a number and the other a text, so the body compared has both kinds of
    // value in it, in list order.
    row(
        "sendSystemMessage(list)",
        [] {
            return QormAPI::sendSystemMessage(QList<SystemMessage> {{"k", 4}, {"l", "five"}});
        },
        [](Client &c) {
            return c.sendSystemMessage(QList<SystemMessage> {{"k", 4}, {"l", "five"}});
        });
    row(
        "createSite",
        [] {
            Qorm::SiteData created = site();
            created.setDatabaseId(-1);
            return QormAPI::createSite(created);
        },
        [](Client &c) {
            Qorm::SiteData created = site();
            created.setDatabaseId(-1);
            return c.createSite(created);
        });
    row(
        "updateSite",
        [] {
            Qorm::SiteData changed = site();
            return QormAPI::updateSite(changed);
        },
        [](Client &c) {
            Qorm::SiteData changed = site();
            return c.updateSite(changed);
        });
    // This row and the next two address one and the same site by record, by id and by uuid. Each
    // can delete it because init and compareWithClient seed the store again before every call.
    row(
        "deleteSite(SiteData)", [] { return QormAPI::deleteSite(site()); },
        [](Client &c) { return c.deleteSite(site()); });
    row(
        "deleteSite(int)", [] { return QormAPI::deleteSite(3); }, [](Client &c) { return c.deleteSite(3); });
    row(
        "deleteSite(QUuid)", [] { return QormAPI::deleteSite(someUuid); },
        [](Client &c) { return c.deleteSite(someUuid); });
    row(
        "getSite(int)", [] { return QormAPI::getSite(3).label(); }, [](Client &c) { return c.getSite(3).label(); });
    row(
        "getSite(QUuid)", [] { return QormAPI::getSite(someUuid).label(); },
        [](Client &c) { return c.getSite(someUuid).label(); });
    // Asks in capitals for the site stored with the label "London". The row does not say how names
    // are matched; it requires that facade and client arrive at the same id with the same request.
    row(
        "getSiteByName", [] { return QormAPI::getSiteByName("LONDON").databaseId(); },
        [](Client &c) { return c.getSiteByName("LONDON").databaseId(); });
    row(
        "getAllSites", [] { return QormAPI::getAllSites().size(); }, [](Client &c) { return c.getAllSites().size(); });
    row(
        "getLocalSite", [] { return QormAPI::getLocalSite().label(); },
        [](Client &c) { return c.getLocalSite().label(); });
}

void TestQormAPIForwarders::plainForwarders()
{
    QFETCH(Facade, facade);
    QFETCH(Direct, direct);
    QStringList sent;
    compareWithClient(facade, direct, &sent);
    // Two empty logs are equal, so a pair of calls that sent nothing at all would pass the
    // comparison. This check makes sure that the row has really tested a request.
    QVERIFY(!sent.isEmpty());
}

void TestQormAPIForwarders::differingForwarders_data()
{
    // In these rows the facade's call is not the client's call with the same arguments. The direct
    // side spells out what the facade adds or converts: a content type, a switch that is off, or
    // the id taken from a record.
    QTest::addColumn<Facade>("facade");
    QTest::addColumn<Direct>("direct"); // the client's request the facade stands for
    // A whole log line, so it fixes method, target, content type and body at once. It guards what
    // comparing the two sides cannot, namely that both might be wrong in the same way. Rows that
    // leave it empty rely on the comparison alone.
    QTest::addColumn<QString>("first"); // what the first request shows of it

    const QImage image = MetadataTest::picture(Qt::blue);
    // Deliberately not an image. The facade has to hand the bytes on untouched under the type
    // image/png; if it tried to decode and encode them again, the body could not equal the base64
    // of this text.
    const QByteArray bytes("not even a picture");
    QTest::newRow("setThumbnail(bytes): as they are, as PNG")
        << Facade([bytes] { return !QormAPI::setThumbnail(Metadata::ThumbnailAsset, 3, bytes).isEmpty(); })
        << Direct([bytes](Client &c) { return !c.setThumbnailData(Metadata::ThumbnailAsset, 3, bytes, png).isEmpty(); })
        << "metadata POST /thumbnail/asset/3 [image/png] " + QString::fromLatin1(bytes.toBase64());
    // The expected body is produced with the same encoder as the direct call. The row thus fixes
    // the target, the content type and the choice of PNG encoding, while the encoder's own output
    // is taken as given.
    QTest::newRow("setThumbnail(QImage): encoded as PNG") << Facade([image] {
        return !QormAPI::setThumbnail(Metadata::ThumbnailSequence, 4, image).isEmpty();
    }) << Direct([image](Client &c) {
        return !c.setThumbnailData(Metadata::ThumbnailSequence, 4, UtilImage::imageToByteArray(image), png).isEmpty();
    })
                                                          << "metadata POST /thumbnail/sequence/4 [image/png] "
            + QString::fromLatin1(UtilImage::imageToByteArray(image).toBase64());
    // The pixmap is made inside the lambdas from the captured image. QPixmap needs a running GUI
    // application, which exists both when the rows are built and when they are run.
    QTest::newRow("setThumbnail(QPixmap): encoded as PNG") << Facade([image] {
        return !QormAPI::setThumbnail(Metadata::ThumbnailUser, 5, QPixmap::fromImage(image)).isEmpty();
    }) << Direct([image](Client &c) {
        return !c.setThumbnailData(
                     Metadata::ThumbnailUser, 5, UtilPixmap::pixmapToByteArray(QPixmap::fromImage(image)), png)
                    .isEmpty();
    })
                                                           << "metadata POST /thumbnail/user/5 [image/png] "
            + QString::fromLatin1(UtilPixmap::pixmapToByteArray(QPixmap::fromImage(image)).toBase64());
    // The direct side calls a differently named method: reading a file through the facade means
    // reading it together with its locations.
    QTest::newRow("getFile: with its locations")
        << Facade([] { return QormAPI::getFile(3).isValid(); })
        << Direct([](Client &c) { return c.getFileLocations(3).isValid(); }) << QString();
    // An empty set of flags is passed for the source, which here means no restriction and not "no
    // source".
    QTest::newRow("getLogEntriesForCapture: every source")
        << Facade([] { return QormAPI::getLogEntriesForCapture(3).size(); })
        << Direct([](Client &c) { return c.getLogEntriesForCapture(3, QFlags<Qorm::LogEntrySource>()).size(); })
        << QString();
    // The record form has to come down to the id form. Id 6 occurs nowhere in the seeded data, so
    // it can only come from the record given to the facade.
    QTest::newRow("deleteLogEntry(record): by its id")
        << Facade([] { return QormAPI::deleteLogEntry(withId(&Qorm::LogEntryData::setDatabaseEntryID, 6)); })
        << Direct([](Client &c) { return c.deleteLogEntry(6); }) << QString();
    QTest::newRow("getProject: without item counts")
        << Facade([] { return QormAPI::getProject(3).isValid(); })
        << Direct([](Client &c) { return c.getProject(3, false).isValid(); }) << "metadata GET /projects/3 [] ";
    QTest::newRow("getSequenceMarker: without custom fields")
        << Facade([] { return QormAPI::getSequenceMarker(3).databaseEntryID(); })
        << Direct([](Client &c) { return c.getSequenceMarker(3, false).databaseEntryID(); }) << QString();
    QTest::newRow("getProjects: without item counts")
        << Facade([] { return QormAPI::getProjects().size(); })
        << Direct([](Client &c) { return c.getProjects(false).size(); }) << QString();
    QTest::newRow("getProjects(user): without item counts")
        << Facade([] { return QormAPI::getProjects("ada lovelace").size(); })
        << Direct([](Client &c) { return c.getProjects("ada lovelace", false).size(); }) << QString();
    QTest::newRow("deleteSequence(record): by its id")
        << Facade([] { return QormAPI::deleteSequence(withId(&Qorm::SequenceData::setSequenceID, 6)); })
        << Direct([](Client &c) { return c.deleteSequence(6); }) << QString();
    // The false asks for the changed fields alone. The field helper sets an id and a name, and the
    // body must hold those two keys and no others. It is compared byte for byte, so the order of
    // the keys and the lack of blanks count as well.
    QTest::newRow("updateCustomMetaDataField: changed fields only")
        << Facade([] {
               Qorm::CustomMetaDataFieldData changed = field();
               return QormAPI::updateCustomMetaDataField(changed);
           })
        << Direct([](Client &c) {
               Qorm::CustomMetaDataFieldData changed = field();
               return c.updateCustomMetaDataField(changed, false);
           })
        << "metadata PUT /custom_metadata_fields/3 [application/json] "
            + QString::fromLatin1(QByteArray(R"({"custom_field_id":3,"name":"Scene"})").toBase64());
    QTest::newRow("getMediaSpaceByUuid: no users, not as administrator")
        << Facade([] { return QormAPI::getMediaSpaceByUuid(someUuid).id(); })
        << Direct([](Client &c) { return c.getMediaSpaceByUuid(someUuid, false, false).id(); })
        << "metadata GET /mediaspaces?uuid=" + someUuidText + " [] ";
    QTest::newRow("getMediaSpaceByID: not as administrator")
        << Facade([] { return QormAPI::getMediaSpaceByID(3).id(); })
        << Direct([](Client &c) { return c.getMediaSpaceByID(3, false).id(); }) << "metadata GET /mediaspaces/3 [] ";
    // Shows the whole query. The blanks in "Edit & Grade" become %20 and the ampersand %26, so the
    // name stays one parameter. With the four switches off, online=true and database=false are
    // still sent, and no further parameter may appear.
    QTest::newRow("getMediaSpaceByName: every switch off")
        << Facade([] { return QormAPI::getMediaSpaceByName("Edit & Grade").id(); })
        << Direct([](Client &c) { return c.getMediaSpaceByName("Edit & Grade", false, false, false, false).id(); })
        << "metadata GET /mediaspaces?name=Edit%20%26%20Grade&online=true&database=false [] ";
    // The form with key and value has to wrap them in a single SystemMessage and must send the
    // same request as that message would.
    QTest::newRow("sendSystemMessage(key, value): one message")
        << Facade([] { return QormAPI::sendSystemMessage("k", 4); })
        << Direct([](Client &c) { return c.sendSystemMessage(SystemMessage("k", 4)); }) << QString();
}

void TestQormAPIForwarders::differingForwarders()
{
    QFETCH(Facade, facade);
    QFETCH(Direct, direct);
    QFETCH(QString, first);
    QStringList sent;
    compareWithClient(facade, direct, &sent);
    // Also a precondition for the line after it: first() must not be called on an empty list.
    QVERIFY(!sent.isEmpty());
    if (!first.isEmpty())
        QCOMPARE(sent.first(), first);
}

void TestQormAPIForwarders::removeThumbnailSendsNothing()
{
    // Set up before the calls so that it catches their warnings. The comparison below asks for
    // exactly two, one per call, in which the null name is treated like the real one.
    MessageCapture capture;
    QVERIFY(!QormAPI::removeThumbnail("t.png"));
    QVERIFY(!QormAPI::removeThumbnail(QString()));
    QCOMPARE(capture.warnings(), QStringList({"Database::removeThumbnail NYI", "Database::removeThumbnail NYI"}));
    // init cleared both request lists just before this function, so anything in the log would stem
    // from the two calls above.
    QVERIFY(log(m_service, m_files).isEmpty());
    QCOMPARE(m_files.server().requestCount(), 0);
}

// A read that fails gives the empty list an empty answer gives: the thread's last request tells
// them apart, with the network's or the service's words and whether the service refused it; the
// next read clears that.
void TestQormAPIForwarders::failedReadToldFromEmptyAnswer_data()
{
    // Names the disturbance to set up. The test function knows some of the words, and it reads
    // anything else that is not empty as an HTTP status for the next request.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("capture");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("answered"); // the service answered, with something other than asked

    QTest::newRow("none stored") << "" << 7 << false << "" << false << false;
    // The service refuses connections, and still no failure is expected. That is the proof that no
    // request is made for capture 0, because a request would have been refused and recorded as a
    // failure.
    QTest::newRow("no capture: nothing asked") << "closed" << 0 << false << "" << false << false;
    QTest::newRow("connection refused") << "closed" << 7 << true << "refused" << false << false;
    // The 1 s in the text is the timeout the test function sets on the client, so the two have to
    // be changed together.
    QTest::newRow("silent") << "silent" << 7 << true << "no answer in 1 s" << false << false;
    // 503 and 403 both count as failed, but just the 403 in the next row counts as a refusal by
    // the service. The flag separates "not allowed" from "not working", not failure from success.
    QTest::newRow("unavailable") << "503" << 7 << true << "HTTP 503" << false << false;
    QTest::newRow("refused by the service") << "403" << 7 << true << "HTTP 403" << true << false;
    // A gateway's error page is its status and reason, never its markup.
    QTest::newRow("gateway's error page") << "gateway page" << 7 << true << "HTTP 502: Bad Gateway" << false << false;
    // In the page the title stands on its own line with blanks around it, while the text expected
    // here has "Sign in" without them. The status is 200, so the failure has to be recognised from
    // the content and not from the status.
    QTest::newRow("sign-in page")
        << "sign-in page" << 7 << true
        << "the metadata service answered with a web page titled \"Sign in\", not a list of log entries" << false
        << true;
    // The read asks for a data stream; a service that answers its errors in JSON all the same.
    QTest::newRow("JSON error object")
        << "JSON error object" << 7 << true
        << "the metadata service answered with an error object (\"session expired\"), not a list of log entries"
        << false << true;
}

void TestQormAPIForwarders::failedReadToldFromEmptyAnswer()
{
    QFETCH(QString, fault);
    QFETCH(int, capture);
    QFETCH(bool, failed);
    QFETCH(QString, words);
    QFETCH(bool, refused);
    QFETCH(bool, answered);
    // Collects what the provoked failures log while this function runs.
    MessageCapture quiet;
    m_client->setTimeout(1);
    // A failing check returns from the middle of the function, and the servers and the client are
    // shared by all rows. Undoing the changes in a guard keeps one failed row from leaving the
    // following ones with a silent server or a timeout of one second.
    const auto undo = qScopeGuard([this] {
        m_service.setSilent(false);
        m_service.server().setRefusing(false);
        m_client->setTimeout(60);
    });
    // Each named fault needs its own branch ahead of the last one. There the text is converted
    // with toInt, so "503" gives 503, while an unknown word would give 0. An empty fault matches
    // no branch and leaves the service as seeded.
    if (fault == "closed")
        QVERIFY(m_service.server().setRefusing(true));
    else if (fault == "silent")
        m_service.setSilent(true);
    else if (fault == "gateway page")
        m_service.server().route("GET", "/log_entries*",
            Reply::text(502,
                "<html>\r\n<head><title>502 Bad Gateway</title></head>\r\n<body>\r\n<center><h1>502 Bad "
                "Gateway</h1></center>\r\n<hr><center>nginx</center>\r\n</body>\r\n</html>\r\n",
                "text/html"));
    else if (fault == "sign-in page")
        m_service.server().route("GET", "/log_entries*",
            Reply::text(200, "<!DOCTYPE html>\n<html><head><title>\n  Sign in\n</title></head></html>", "text/html"));
    else if (fault == "JSON error object")
        m_service.server().route("GET", "/log_entries*", Reply::json(R"({"error":"session expired"})"));
    else if (!fault.isEmpty())
        m_service.failNext("GET", "/log_entries", fault.toInt());

    // Kept alive to the end of the function, since its effect is tied to its lifetime. A fault set
    // with failNext is meant for the next request; if the client tried again, the second attempt
    // could meet a working service and the failure would not be seen.
    const Util::JSONClient::SingleAttempts once;
    // The list is empty in every row, whether the read worked or not, which is why the checks
    // after it have to turn to the facade's record of the last request.
    QVERIFY(QormAPI::getLogEntriesForCapture(capture).isEmpty());
    QCOMPARE(QormAPI::lastRequestFailed(), failed);
    const QString text = QormAPI::lastFailureText();
    // A contains check, because the text may say more than the part a row is about. An empty
    // expectation is contained in any text, so rows without expected words pass here.
    QVERIFY2(text.contains(words), qPrintable(text));
    // The text has to be fit for showing as one line. The gateway page is full of tags and line
    // ends, so quoting it would be caught here even though the expected words were present.
    QVERIFY2(!text.contains(QLatin1Char('<')) && !text.contains(QLatin1Char('\n')), qPrintable(text));
    // The two flags split failures into three groups: refused by the service (403), answered with
    // something else (the sign-in page and the error object), and neither of these (no connection,
    // no answer, or the statuses 503 and 502).
    QCOMPARE(QormAPI::lastFailureWasRefusal(), refused);
    QCOMPARE(QormAPI::lastFailureWasOtherAnswer(), answered);

    // The service has to work again for the second half, so this cannot wait for the guard. The
    // read that follows succeeds with an empty list, and it must wipe the failure left by the one
    // before.
    m_service.setSilent(false);
    m_service.server().setRefusing(false);
    QVERIFY(QormAPI::getSequenceMarkers(3).isEmpty());
    QVERIFY(!QormAPI::lastRequestFailed());
    QVERIFY(!QormAPI::lastFailureWasRefusal());
}

// A reply of 200 that is not what the read asked for (a sign-in page, an error object, a reply
// cut short, one record where a list belongs or a list where one record does) is a failed read
// whose words say what came and what was asked, for every list and record read of the facade and
// its client; an empty list is still an empty answer. The reads that take one record for a list
// of one keep doing so.
void TestQormAPIForwarders::replyNotAskedForIsAFailedRead_data()
{
    // The result is a number for lists and records alike, so the test function can treat all reads
    // in the same way: 0 stands for nothing read.
    QTest::addColumn<Facade>("read"); // the number of records it gave (a record: 1 when valid)
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("words"); // what came and what was asked; empty: no failure
    // The -1 is for reads that accept the reply but whose number of usable records depends on
    // which fields of the sample record they need.
    QTest::addColumn<int>("records"); // on success; -1: any

    // What each read takes: a list only; a list, or one record as a list of one; one record; any
    // JSON value; a folder's text; a picture.
    enum class Takes { List, ListOrOne, Record, AnyJson, Folder, Picture };
    struct Read
    {
        // The members are filled by position in the table below, so their order is fixed by it.
        // The last one is the phrase the failure text must end in after "not", for example "a list
        // of sites".
        const char *name;
        Takes takes;
        Facade read;
        QString what;
    };
    // The explicit int keeps the QVariant the same type whatever size type the container has.
    const auto count = [](const auto &list) { return QVariant(int(list.size())); };
    const auto valid = [](const auto &record) { return QVariant(record.isValid() ? 1 : 0); };
    // Serves the reads that the table calls on the client itself. The lambdas copy this pointer,
    // so the client must live until the last row has run; initTestCase and cleanupTestCase see to
    // that.
    Metadata::JSONClient *client = QormAPI::client_();
    Qorm::UserGroupData group;
    group.setDatabaseID(3);
    // An empty record to start the two comment reads from. Their lambdas capture it by value.
    Qorm::LogEntryCommentThreadData comment;
    using T = Takes;
    // One entry here becomes several rows in the loop below: five for a List, ListOrOne or AnyJson
    // read, four for a Record, and six for a Folder or Picture. The kind describes the reply and
    // not the result. Sequence entries are a Record read, as they come inside one sequence, though
    // the lambda counts the entries; the site by name is a List read that yields one site.
    const QList<Read> reads {
        // Lists.
        {"log entries of a capture", T::List, [=] { return count(QormAPI::getLogEntriesForCapture(7)); },
            "a list of log entries"},
        {"log entries of a clip", T::List, [=] { return count(client->getLogEntriesForClip(7, {})); },
            "a list of log entries"},
        {"sequence markers", T::List, [=] { return count(QormAPI::getSequenceMarkers(3)); },
            "a list of sequence markers"},
        {"projects", T::List, [=] { return count(QormAPI::getProjects()); }, "a list of projects"},
        {"projects of a user", T::List, [=] { return count(QormAPI::getProjects(QStringLiteral("ada"))); },
            "a list of projects"},
        {"all projects", T::List, [=] { return count(client->getAllProjects()); }, "a list of projects"},
        {"project names", T::List, [=] { return count(client->getAllProjectNames()); }, "a list of project names"},
        {"project users", T::List, [=] { return count(client->getProjectUsers(3)); }, "a list of user names"},
        {"project users by uuid", T::List, [=] { return count(client->getProjectUsers(someUuid)); },
            "a list of user names"},
        {"project contents", T::List, [=] { return count(QormAPI::getProjectContentsAsList(3)); },
            "a list of project entries"},
        {"folder contents", T::List, [=] { return count(client->getProjectContentsAsListForFolder(3, 4)); },
            "a list of project entries"},
        {"sequence's project entries", T::List, [=] { return count(QormAPI::getSequenceProjectEntries(3)); },
            "a list of project entries"},
        {"clips of a capture", T::List, [=] { return count(QormAPI::getCaptureClips(3)); }, "a list of clips"},
        {"clips of a chunk group", T::List, [=] { return count(client->getChunkGroupClips(3, 2)); }, "a list of clips"},
        {"chunk groups", T::List, [=] { return count(client->getChunkGroups(3)); }, "a list of chunk groups"},
        {"clip listing", T::List, [=] { return count(client->getClips(0, 10)); }, "a list of clip ids"},
        {"timeline thumbnails", T::List, [=] { return count(client->getClipTimelineThumbnails(3)); },
            "a list of timeline thumbnails"},
        {"asset events", T::List, [=] { return count(client->getAssetEvents(3)); }, "a list of asset events"},
        {"asset collection members", T::List, [=] { return count(client->getAssetAssociationMemberIds(3)); },
            "a list of asset ids"},
        {"asset's collection ids", T::List, [=] { return count(client->getAssetsAssociatedToAsset(3)); },
            "a list of asset collection ids"},
        {"asset's collections", T::List, [=] { return count(client->getAssetsAssociationsFomAsset(3)); },
            "a list of asset collections"},
        {"media spaces", T::List, [=] { return count(client->getAllMediaSpaces(false)); }, "a list of media spaces"},
        {"media space users", T::List, [=] { return count(client->getMediaSpaceUsers(3)); }, "a list of user names"},
        {"user names", T::List, [=] { return count(QormAPI::getAllUserNames()); }, "a list of user names"},
        {"user group names", T::List, [=] { return count(client->getAllUserGroupNames()); }, "a list of user names"},
        {"log entry comments", T::List, [=] { return count(client->getLogEntryComments(3)); }, "a list of comments"},
        {"sequence marker comments", T::List, [=] { return count(client->getSequenceMarkerComments(3)); },
            "a list of comments"},
        {"transcripts", T::List, [=] { return count(client->getAllClipTranscripts(3, false, false, false)); },
            "a list of transcripts"},
        {"transcripts in a language", T::List,
            [=] { return count(client->getAllClipTranscriptsWithSpecificLanguage(3, QStringLiteral("en"))); },
            "a list of transcripts"},
        {"custom metadata configurations", T::List,
            [=] { return count(QormAPI::getAllCustomMetaDataConfigurations()); },
            "a list of custom metadata configurations"},
        {"user's custom metadata configurations", T::List,
            [=] { return count(client->getUserCustomMetaDataConfigurations(QStringLiteral("ada"))); },
            "a list of custom metadata configurations"},
        {"custom metadata configurations, basic", T::List,
            [=] { return count(client->getAllCustomMetaDataConfigurationsBasicDetails()); },
            "a list of custom metadata configurations"},
        {"user's custom metadata configurations, basic", T::List,
            [=] { return count(client->getUserCustomMetaDataConfigurationsBasicDetails()); },
            "a list of custom metadata configurations"},
        {"custom metadata fields", T::List, [=] { return count(client->getCustomMetaDataFields()); },
            "a list of custom metadata fields"},
        {"metadata mappings", T::List, [=] { return count(QormAPI::getAllMetadataMappings()); },
            "a list of metadata mappings"},
        {"enabled metadata mappings", T::List, [=] { return count(QormAPI::getMetadataMappings(true, true)); },
            "a list of metadata mappings"},
        {"metadata mapping names", T::List, [=] { return count(client->getAllMetadataMappingNames()); },
            "a list of metadata mapping names"},
        {"sites", T::List, [=] { return count(QormAPI::getAllSites()); }, "a list of sites"},
        {"site by name", T::List, [=] { return valid(QormAPI::getSiteByName(QStringLiteral("London"))); },
            "a list of sites"},
        {"end points", T::List, [=] { return count(client->getAllEndPoints()); }, "a list of end points"},
        {"UNC paths", T::List, [=] { return count(client->getFileLocationsAsUNCPaths(3)); }, "a list of UNC paths"},
        // Lists that take one record for a list of one.
        {"capture groups", T::ListOrOne, [=] { return count(client->getCaptureGroups(3)); }, "a list of captures"},
        {"clips by mob id", T::ListOrOne, [=] { return count(client->getClipsByMasterMobId({})); }, "a list of clips"},
        {"clip of a file", T::ListOrOne, [=] { return valid(client->clipIdForAudioOrVideoEssenceFile(12)); },
            "a list of clips"},
        {"shared resources by name", T::ListOrOne,
            [=] { return count(client->getSharedResourceByName(QStringLiteral("a"))); }, "a list of shared resources"},
        {"shared resources by type", T::ListOrOne,
            [=] { return count(client->getSharedResourceByType(QStringLiteral("t"))); }, "a list of shared resources"},
        {"users", T::ListOrOne, [=] { return count(client->getAllUsers()); }, "a list of users"},
        {"users, basic", T::ListOrOne, [=] { return count(client->getAllUsersBasicDetails()); }, "a list of users"},
        {"users in a group", T::ListOrOne, [=] { return count(client->getUsersInGroup(group)); }, "a list of users"},
        {"user groups", T::ListOrOne, [=] { return count(client->getAllUserGroups()); }, "a list of user groups"},
        {"custom metadata fields of assets", T::ListOrOne,
            [=] { return count(QormAPI::allCustomMetaDataFields(Qorm::CustomMetaDataFieldData::Assets)); },
            "a list of custom metadata fields"},
        {"proxy links", T::ListOrOne, [=] { return count(client->getClipProxyLinks(3)); }, "a list of proxy links"},
        {"proxy links of a space", T::ListOrOne,
            [=] { return count(client->getClipProxyLinks(3, QStringLiteral("Edit"))); }, "a list of proxy links"},
        {"clip locations", T::ListOrOne, [=] { return count(client->getClipProxyLinkData(3)); },
            "a list of clip locations"},
        // Records.
        {"asset", T::Record, [=] { return valid(client->getAsset(3)); }, "an asset"},
        {"asset by uuid", T::Record, [=] { return valid(client->getAsset(someUuid)); }, "an asset"},
        {"clip by asset uuid", T::Record, [=] { return valid(client->getClip(someUuid)); }, "an asset"},
        {"asset collection", T::Record, [=] { return valid(client->getAssetAssociation(3)); }, "an asset collection"},
        {"asset collection by uuid", T::Record, [=] { return valid(client->getAssetAssociation(someUuid)); },
            "an asset collection"},
        {"capture", T::Record, [=] { return valid(client->getCapture(3)); }, "a capture"},
        {"capture by uuid", T::Record, [=] { return valid(client->getCapture(someUuid)); }, "a capture"},
        {"clip", T::Record, [=] { return valid(QormAPI::getClip(3)); }, "a clip"},
        {"clip's proxy details", T::Record, [=] { return QVariant(client->getClipProxyDetails(3).isValid() ? 1 : 0); },
            "a clip"},
        {"clip metadata", T::Record, [=] { return valid(QormAPI::getClipMetaData(3)); }, "a clip's metadata"},
        {"timeline thumbnail", T::Record, [=] { return valid(client->getTimelineThumbnail(3)); },
            "a timeline thumbnail"},
        {"image", T::Record, [=] { return valid(QormAPI::getImage(3)); }, "an image"},
        {"image by uuid", T::Record, [=] { return valid(client->getImage(someUuid)); }, "an image"},
        {"file", T::Record, [=] { return valid(QormAPI::getFile(3)); }, "a file"},
        {"file by hash", T::Record, [=] { return valid(client->getFile(QByteArray("ab:cd"))); }, "a file"},
        {"file locations", T::Record, [=] { return valid(client->getFileLocations(3)); }, "a file"},
        {"UNC path", T::Record,
            [=] {
                // Validity is judged by text here: a path equal to that of a default-made UNCPath
                // counts as nothing read and gives 0.
                const Qorm::UNC::UNCPath path = client->getFileLocationAsUNCPath(3, 4);
                return QVariant(path.uncPath() == Qorm::UNC::UNCPath().uncPath() ? 0 : 1);
            },
            "a UNC path"},
        {"log entry", T::Record, [=] { return valid(QormAPI::getLogEntry(3, false)); }, "a log entry"},
        {"log entry by uuid", T::Record, [=] { return valid(client->getLogEntry(someUuid, false)); }, "a log entry"},
        {"log entry's comments", T::Record, [=] { return count(client->getEmbeddedLogEntryComments(3, true)); },
            "a log entry"},
        {"sequence marker's comments", T::Record,
            [=] { return count(client->getEmbeddedSequenceMarkerComments(3, true)); }, "a sequence marker"},
        {"clip's log entry comments", T::Record, [=] { return count(client->getClipLogEntryComments(3, 4)); },
            "a clip"},
        {"log entry comment", T::Record,
            [=] {
                // The read fills the record it is given. A by-value capture is const in a lambda
                // that is not mutable, so a local copy is needed, and each run starts from an
                // empty comment.
                Qorm::LogEntryCommentThreadData read = comment;
                return QVariant(client->getLogEntryComment(3, 4, read) ? 1 : 0);
            },
            "a comment"},
        {"sequence marker comment", T::Record,
            [=] {
                Qorm::LogEntryCommentThreadData read = comment;
                return QVariant(client->getSequenceMarkerComment(3, 4, read) ? 1 : 0);
            },
            "a comment"},
        {"project", T::Record, [=] { return valid(QormAPI::getProject(3)); }, "a project"},
        {"project by uuid", T::Record, [=] { return valid(client->getProject(someUuid, false)); }, "a project"},
        {"project by name", T::Record, [=] { return valid(client->findProject(QStringLiteral("Drama"))); },
            "a project"},
        {"project tree", T::Record, [=] { return valid(QormAPI::getProjectContentsAsTree(3)); }, "a project entry"},
        {"project folder", T::Record, [=] { return valid(QormAPI::getProjectFolder(3)); }, "a project folder"},
        {"project folder by uuid", T::Record, [=] { return valid(client->getProjectFolder(someUuid)); },
            "a project folder"},
        {"project folder by path", T::Record,
            [=] { return valid(client->getProjectFolderByPath(3, QStringLiteral("a/b"))); }, "a project folder"},
        {"project entry", T::Record, [=] { return valid(QormAPI::getProjectEntry(3)); }, "a project entry"},
        {"project entry of a clip", T::Record, [=] { return valid(client->getProjectEntryForClipInFolder(3, 4, 5)); },
            "a project entry"},
        {"project clip entry", T::Record, [=] { return valid(QormAPI::getProjectClipEntry(3)); },
            "a project clip entry"},
        {"sequence", T::Record, [=] { return valid(QormAPI::getSequence(3)); }, "a sequence"},
        {"sequence by uuid", T::Record, [=] { return valid(client->getSequence(someUuid)); }, "a sequence"},
        {"sequence entries", T::Record, [=] { return count(QormAPI::getSequenceEntries(3)); }, "a sequence"},
        {"sequence owner", T::Record, [=] { return valid(QormAPI::getSequenceOwner(3)); }, "an owner"},
        {"sequence entry", T::Record, [=] { return valid(QormAPI::getSequenceEntry(3)); }, "a sequence entry"},
        {"sequence marker", T::Record, [=] { return valid(QormAPI::getSequenceMarker(3)); }, "a sequence marker"},
        {"transcript", T::Record, [=] { return valid(client->getClipTranscript(3, 4, false, false, false)); },
            "a transcript"},
        {"transcript speaker", T::Record, [=] { return valid(client->getClipTranscriptSpeaker(3, 4, 5)); },
            "a transcript speaker"},
        {"transcript word", T::Record, [=] { return valid(client->getClipTranscriptWord(3, 4, 5)); },
            "a transcript word"},
        {"user by id", T::Record, [=] { return valid(QormAPI::getUser(3)); }, "a user"},
        {"user by name", T::Record, [=] { return valid(QormAPI::getUser(QStringLiteral("ada"))); }, "a user"},
        {"user group", T::Record, [=] { return valid(client->getUserGroup(3)); }, "a user group"},
        {"user group by name", T::Record, [=] { return valid(client->findUserGroup(QStringLiteral("editors"))); },
            "a user group"},
        {"custom metadata configuration", T::Record,
            [=] { return valid(QormAPI::getCustomMetaDataConfiguration(3, true)); }, "a custom metadata configuration"},
        {"custom metadata field", T::Record, [=] { return valid(QormAPI::getCustomMetaDataField(3)); },
            "a custom metadata field"},
        {"custom metadata field by key", T::Record,
            [=] { return valid(QormAPI::getCustomMetaDataFieldDataByKey(QStringLiteral("scene"))); },
            "a custom metadata field"},
        {"metadata mapping", T::Record, [=] { return valid(QormAPI::getMetadataMapping(3, false)); },
            "a metadata mapping"},
        {"metadata mapping by uuid", T::Record, [=] { return valid(QormAPI::getMetadataMapping(someUuid, false)); },
            "a metadata mapping"},
        {"media space by uuid", T::Record, [=] { return valid(QormAPI::getMediaSpaceByUuid(someUuid)); },
            "a media space"},
        {"media space by id", T::Record, [=] { return valid(QormAPI::getMediaSpaceByID(3)); }, "a media space"},
        {"media space by name", T::Record, [=] { return valid(QormAPI::getMediaSpaceByName(QStringLiteral("Edit"))); },
            "a media space"},
        {"shared resource", T::Record, [=] { return valid(client->getSharedResource(3)); }, "a shared resource"},
        {"site", T::Record, [=] { return valid(QormAPI::getSite(3)); }, "a site"},
        {"site by uuid", T::Record, [=] { return valid(QormAPI::getSite(someUuid)); }, "a site"},
        {"local site", T::Record, [=] { return valid(QormAPI::getLocalSite()); }, "a site"},
        {"end point", T::Record, [=] { return valid(client->getEndPoint(3)); }, "an end point"},
        {"end point by uuid", T::Record, [=] { return valid(client->getEndPoint(someUuid)); }, "an end point"},
        {"AAF reading", T::Record,
            [=] {
                // The facade hands over a pointer that the caller has to delete. A null pointer
                // means that the reading failed and counts as 0.
                std::unique_ptr<AafImport::AafQormData> reading(QormAPI::readAafData("aaf"));
                return QVariant(reading ? 1 : 0);
            },
            "a reading of an AAF file"},
        // Any JSON value: a transcript's source data.
        {"transcript source data", T::AnyJson,
            [=] { return QVariant(client->getOriginalClipTranscript(3, 4).isValid() ? 1 : 0); },
            "a transcript's source data"},
        // A folder, as a JSON text or bare.
        {"default folder", T::Folder,
            [=] {
                // The number is the length of the folder's text, so a failed read has to give an
                // empty text to count as 0.
                return QVariant(
                    client->defaultDirectory(3, QStringLiteral("edit1"), QStringLiteral("linux"), Qorm::QuickTime)
                        .size());
            },
            "a folder"},
        // Pictures, of the metadata service and of the files service.
        {"clip thumbnail", T::Picture, [=] { return QVariant(client->getClipThumbnail(3, 0).isNull() ? 0 : 1); },
            "a picture"},
        {"stored thumbnail", T::Picture,
            [=] { return QVariant(QormAPI::getThumbnailImage(QStringLiteral("t.png")).isNull() ? 0 : 1); },
            "a picture"},
    };
    // Sent with status 200, as a login page in front of a service would be. Nothing but the
    // content shows that this is not the answer asked for.
    const Reply signIn = Reply::text(200,
        "<!DOCTYPE html>\n<html>\n<head>\n<title>Sign in</title>\n</head>\n<body><form action=\"/login\" "
        "method=\"post\">\n<input name=\"user\"></form></body>\n</html>\n",
        "text/html");
    const Reply error = Reply::json(R"({"error":"session expired"})");
    // Ends in the middle of a string, with the quote, the brace and the bracket all left open.
    // What is there so far begins like a proper list of clips, so a reader that kept the part it
    // understood would wrongly report a success.
    const Reply cut = Reply::json(R"([{"id":3,"clip_id":3,"name":"A0)");
    // One record for many reads: it carries several id keys side by side, along with a name and a
    // label. Not each read finds what it needs in it, so the rows that accept it as a list leave
    // the number of records open.
    const QByteArray one = R"({"id":3,"clip_id":3,"log_entry_id":3,"project_id":3,"name":"A001","label":"London"})";
    const Reply single = Reply::json(one);
    const Reply listOfOne = Reply::json("[" + one + "]");
    const Reply empty = Reply::json("[]");
    // Both values go into one arg call, so a percent sign in one cannot be taken for a marker. For
    // a single record sent to the read of sites this gives "answered with a single record, not a
    // list of sites".
    const auto fails = [](const char *shape, const QString &what) {
        return QStringLiteral("answered with %1, not %2").arg(QLatin1String(shape), what);
    };
    for (const Read &read : reads) {
        const char *name = read.name;
        QTest::addRow("%s: sign-in page", name)
            << read.read << signIn << fails("a web page titled \"Sign in\"", read.what) << 0;
        // Expected for every kind of read, including the one that takes any JSON value. An object
        // with an error in it is thus told apart from a record before the question of shape comes
        // up.
        QTest::addRow("%s: error object", name)
            << read.read << error << fails("an error object (\"session expired\")", read.what) << 0;
        QTest::addRow("%s: cut short", name) << read.read << cut << fails("JSON cut short", read.what) << 0;
        // The three replies above fail for each read. From here on it depends on the kind whether
        // a well-formed reply of another shape is a failure.
        switch (read.takes) {
        // One bare record is refused, but an empty list is a plain success with 0 records. These
        // two rows together separate "nothing there" from "wrong answer".
        case Takes::List:
            QTest::addRow("%s: one record", name) << read.read << single << fails("a single record", read.what) << 0;
            QTest::addRow("%s: empty list", name) << read.read << empty << QString() << 0;
            break;
        // The same bare record is a success here. The count stays open with -1, because a read
        // like "clip of a file" reports validity and not the length of a list.
        case Takes::ListOrOne:
            QTest::addRow("%s: one record, a list of one", name) << read.read << single << QString() << -1;
            QTest::addRow("%s: empty list", name) << read.read << empty << QString() << 0;
            break;
        // A list is refused even when it holds exactly one record that would do by itself, so the
        // read must not quietly take the first element.
        case Takes::Record:
            QTest::addRow("%s: a list of it", name) << read.read << listOfOne << fails("a list", read.what) << 0;
            break;
        // Both shapes are accepted and count as 1, since the lambda just asks whether a valid
        // value came back.
        case Takes::AnyJson:
            QTest::addRow("%s: one record", name) << read.read << single << QString() << 1;
            QTest::addRow("%s: a list", name) << read.read << listOfOne << QString() << 1;
            break;
        // Neither kind accepts a JSON object or a list, not even an empty list, which a List read
        // would take as an answer without records.
        case Takes::Folder:
        case Takes::Picture:
            QTest::addRow("%s: one record", name) << read.read << single << fails("a single record", read.what) << 0;
            QTest::addRow("%s: a list", name) << read.read << listOfOne << fails("a list", read.what) << 0;
            QTest::addRow("%s: empty list", name) << read.read << empty << fails("a list", read.what) << 0;
            break;
        }
    }
}

void TestQormAPIForwarders::replyNotAskedForIsAFailedRead()
{
    QFETCH(Facade, read);
    QFETCH(Reply, reply);
    QFETCH(QString, words);
    QFETCH(int, records);
    // The reply is captured by value because the server keeps the handler as a route and calls it
    // later. The handler looks at each request, as the reads do not all ask for the same format.
    const auto answer = [reply](const TestHttp::Request &request) {
        // What is JSON comes in the form asked for, as the service's records do.
        const QVariant value = JSON::JSONToVariant(reply.body);
        // The wish for a data stream may be stated in either header, so both are looked at.
        const bool dataStream = request.header("Accept") == Util::QVariantContentType
            || request.header("Content-Type") == Util::QVariantContentType;
        // A reply that does not parse as JSON, such as the sign-in page or the cut list, gives an
        // invalid value and is sent unchanged even to a read that asked for a data stream. "[]"
        // parses to an empty but valid list and is therefore converted.
        if (!dataStream || !value.isValid())
            return reply;
        return Reply::text(200, Util::qvariantToByteArray(value), Util::QVariantContentType);
    };
    // The pattern covers any path, so a row need not know which address its read uses. Both
    // servers get the handler because the stored thumbnail is fetched from the files service. It
    // takes the place of the seeded records for GET requests.
    m_service.server().route("GET", "/*", answer);
    m_files.server().route("GET", "/*", answer);
    MessageCapture quiet;
    const int got = read().toInt();
    // The expected words double as the expected outcome: if there are none, the read must have
    // succeeded. On a mismatch, the failure text is printed to show what the client made of the
    // reply.
    QVERIFY2(QormAPI::lastRequestFailed() == !words.isEmpty(), qPrintable(QormAPI::lastFailureText()));
    if (words.isEmpty()) {
        // A negative number means that any count will do, so it is not compared.
        if (records >= 0)
            QCOMPARE(got, records);
        // What follows applies to failed reads only.
        return;
    }
    // A failed read must not hand out anything, neither records from the readable part of a cut
    // reply nor a half-filled one.
    QCOMPARE(got, 0);
    const QString text = QormAPI::lastFailureText();
    // Compared from the end, because the text begins with the name of the service that answered,
    // which can differ between reads. The end holds both what came and what had been asked for.
    QVERIFY2(text.endsWith(words), qPrintable(text));
    // The service answered: neither a refusal nor a service out of reach.
    QVERIFY(QormAPI::lastFailureWasOtherAnswer());
    QVERIFY(!QormAPI::lastFailureWasRefusal());
}

// Supplies main with an application object of the kind the linked Qt modules call for; the pixmap
// rows need a GUI one. The test class is declared in a source file, so the moc output has to be
// included after it.
QTEST_MAIN(TestQormAPIForwarders)
#include "tst_qormapiforwarders.moc"
