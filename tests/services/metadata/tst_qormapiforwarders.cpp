#include "MessageCapture.h"
#include "MetadataTestClient.h"
#include "TestFilesService.h"
#include "TestMetadataService.h"

#include "records/aafimport/AafQormData.h"
#include "records/assets/AssetData.h"
#include "records/assets/CaptureData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ClipMetaData.h"
#include "records/assets/FileData.h"
#include "records/assets/FileLocationData.h"
#include "records/assets/ImageEssenceData.h"
#include "records/base/OwnerData.h"
#include "records/base/SiteData.h"
#include "records/mappings/MetadataMapping.h"
#include "records/mediaspaces/MediaSpaceData.h"
#include "records/metadata/CustomMetaDataConfigurationData.h"
#include "records/projects/FolderData.h"
#include "records/projects/ProjectClipEntryData.h"
#include "records/projects/ProjectData.h"
#include "records/projects/ProjectEntryData.h"
#include "records/projects/SequenceData.h"
#include "records/projects/SequenceEntryData.h"
#include "records/projects/SequenceMarkerData.h"
#include "records/users/UserAndGroupData.h"
#include "services/messages/SystemMessage.h"
#include "services/metadata/QormAPI.h"
#include "util/images/UtilImage.h"
#include "util/images/UtilPixmap.h"
#include "util/json/JSON.h"
#include "util/json/VariantBody.h"

#include <QPixmap>
#include <QtTest>

using MetadataTest::Client;
using TestHttp::Reply;

using Facade = std::function<QVariant()>;
using Direct = std::function<QVariant(Client &)>;
Q_DECLARE_METATYPE(Facade)
Q_DECLARE_METATYPE(Direct)
Q_DECLARE_METATYPE(TestHttp::Reply)

namespace {

const QUuid someUuid("{12345678-90ab-cdef-1234-567890abcdef}");
const QString someUuidText = QStringLiteral("12345678-90ab-cdef-1234-567890abcdef");
const QString png = QStringLiteral("image/png");

// A record of that class with an id set through the setter (which may be a base class's).
template<class Record, class Holder>
Record withId(void (Holder::*setter)(int), int id)
{
    Record record;
    (record.*setter)(id);
    return record;
}

template<class Record>
Record withId(void (Record::*setter)(int), int id)
{
    return withId<Record, Record>(setter, id);
}

Qorm::SiteData site()
{
    Qorm::SiteData result;
    result.setDatabaseId(3);
    result.setUuid(someUuid);
    result.setLabel(QStringLiteral("London"));
    return result;
}

Qorm::MetadataMapping mapping()
{
    Qorm::MetadataMapping result;
    result.fromJSON(QVariantMap {{"metadata_mapping_id", 3}, {"metadata_mapping_uuid", someUuidText}, {"name", "m"}});
    return result;
}

Qorm::CustomMetaDataFieldData field()
{
    Qorm::CustomMetaDataFieldData result;
    result.setCustomFieldID(3);
    result.setName(QStringLiteral("Scene"));
    return result;
}

// Every request both stand-ins received, with its body and content type.
QStringList log(TestMetadataService &service, TestFilesService &files)
{
    QStringList lines;
    for (const TestHttp::Request &request : service.server().requests())
        lines.append(
            QStringLiteral("metadata %1 %2 [%3] %4")
                .arg(QString::fromLatin1(request.method), MetadataTest::target(request),
                    QString::fromLatin1(request.header("Content-Type")), QString::fromLatin1(request.body.toBase64())));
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
    void init();
    void cleanupTestCase();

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
    void compareWithClient(const Facade &facade, const Direct &direct, QStringList *sent);

    TestMetadataService m_service;
    TestFilesService m_files {&m_service};
    std::unique_ptr<Client> m_client;
};

void TestQormAPIForwarders::initTestCase()
{
    QVERIFY(m_service.start());
    QVERIFY(m_files.start());
    TestMetadata::routeServicesToLocalHost();
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    m_client = std::make_unique<Client>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
}

void TestQormAPIForwarders::cleanupTestCase()
{
    QormAPI::setClientForTesting(nullptr);
    Metadata::JSONClient::setFilesHttpPortForTesting(0);
}

void TestQormAPIForwarders::init()
{
    seed();
}

// A few stored records, so that results carry something.
void TestQormAPIForwarders::seed()
{
    m_service.reset();
    m_files.server().clearRequests();
    m_service.setIdKey("sites", "site_id");
    m_service.setIdKey("custom_metadata_fields", "custom_field_id");
    m_service.setIdKey("custom_metadata_configurations", "configuration_id");
    m_service.setIdKey("metadata/mappings", "metadata_mapping_id");
    m_service.setUuidKey("metadata/mappings", "metadata_mapping_uuid");
    m_service.addLookupKey("mediaspaces", "name");
    m_service.addLookupKey("custom_metadata_fields", "db_key");
    m_service.put("sites", 3, {{"uuid", someUuidText}, {"label", "London"}, {"name", "lon"}});
    m_service.put("custom_metadata_fields", 3, {{"name", "Scene"}, {"db_key", "scene"}, {"extends", "assets"}});
    m_service.put("custom_metadata_configurations", 3, {{"name", "Drama"}});
    m_service.put("metadata/mappings", 3,
        {{"metadata_mapping_uuid", someUuidText}, {"name", "Sony"}, {"enabled", true}, {"allow_manual_import", true}});
    m_service.put("mediaspaces", 3, {{"name", "Edit & Grade"}, {"uuid", someUuidText}});
    m_service.put("clips", 3, {{"name", "A001"}});
    m_files.putFile(
        ResourceLocation::ResourceTypeImages, "t.png", UtilImage::imageToByteArray(MetadataTest::picture()));
}

// The facade's call and the client's call, each on freshly seeded stand-ins: the same
// requests and the same result.
void TestQormAPIForwarders::compareWithClient(const Facade &facade, const Direct &direct, QStringList *sent)
{
    const QVariant facadeResult = facade();
    const QStringList facadeLog = log(m_service, m_files);
    seed();
    const QVariant directResult = direct(*m_client);
    *sent = log(m_service, m_files);
    QCOMPARE(facadeLog, *sent);
    QCOMPARE(facadeResult, directResult);
}

void TestQormAPIForwarders::plainForwarders_data()
{
    QTest::addColumn<Facade>("facade");
    QTest::addColumn<Direct>("direct");

    using Metadata::DeleteOption;
    const QByteArray aaf("AAF bytes");
    const auto row = [](const char *name, Facade facade, Direct direct) { QTest::newRow(name) << facade << direct; };
    row(
        "getResourceData", [] { return QormAPI::getResourceData(ResourceLocation::ResourceTypeImages, "t.png"); },
        [](Client &c) { return c.getResourceData(ResourceLocation::ResourceTypeImages, "t.png"); });
    row(
        "getThumbnailData", [] { return QormAPI::getThumbnailData("t.png"); },
        [](Client &c) { return c.getThumbnailData("t.png"); });
    row(
        "getThumbnailImage", [] { return QormAPI::getThumbnailImage("t.png").isNull(); },
        [](Client &c) { return c.getThumbnailImage("t.png").isNull(); });
    row(
        "getThumbnailPixmap", [] { return QormAPI::getThumbnailPixmap("t.png").isNull(); },
        [](Client &c) { return c.getThumbnailPixmap("t.png").isNull(); });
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
        QTest::newRow(name) << Facade([=] {
            auto record = make();
            return QVariant(viaFacade(record));
        }) << Direct([=](Client &c) {
            auto record = make();
            return QVariant(viaClient(c, record));
        });
    };
    const auto marker
        = [] { return withId<Qorm::SequenceMarkerData>(&Qorm::SequenceMarkerData::setDatabaseEntryID, 3); };
    const auto project = [] { return withId(&Qorm::ProjectData::setDatabaseProjectID, 3); };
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
    row(
        "getMetadataMapping(int, bool)", [] { return QormAPI::getMetadataMapping(3, true).name(); },
        [](Client &c) { return c.getMetadataMapping(3, true).name(); });
    row(
        "getMetadataMapping(QUuid, bool)", [] { return QormAPI::getMetadataMapping(someUuid, true).name(); },
        [](Client &c) { return c.getMetadataMapping(someUuid, true).name(); });
    row(
        "getAllMetadataMappings", [] { return QormAPI::getAllMetadataMappings().size(); },
        [](Client &c) { return c.getAllMetadataMappings().size(); });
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
    QVERIFY(!sent.isEmpty());
}

void TestQormAPIForwarders::differingForwarders_data()
{
    QTest::addColumn<Facade>("facade");
    QTest::addColumn<Direct>("direct"); // the client's request the facade stands for
    QTest::addColumn<QString>("first"); // what the first request shows of it

    const QImage image = MetadataTest::picture(Qt::blue);
    const QByteArray bytes("not even a picture");
    QTest::newRow("setThumbnail(bytes): as they are, as PNG")
        << Facade([bytes] { return !QormAPI::setThumbnail(Metadata::ThumbnailAsset, 3, bytes).isEmpty(); })
        << Direct([bytes](Client &c) { return !c.setThumbnailData(Metadata::ThumbnailAsset, 3, bytes, png).isEmpty(); })
        << "metadata POST /thumbnail/asset/3 [image/png] " + QString::fromLatin1(bytes.toBase64());
    QTest::newRow("setThumbnail(QImage): encoded as PNG") << Facade([image] {
        return !QormAPI::setThumbnail(Metadata::ThumbnailSequence, 4, image).isEmpty();
    }) << Direct([image](Client &c) {
        return !c.setThumbnailData(Metadata::ThumbnailSequence, 4, UtilImage::imageToByteArray(image), png).isEmpty();
    })
                                                          << "metadata POST /thumbnail/sequence/4 [image/png] "
            + QString::fromLatin1(UtilImage::imageToByteArray(image).toBase64());
    QTest::newRow("setThumbnail(QPixmap): encoded as PNG") << Facade([image] {
        return !QormAPI::setThumbnail(Metadata::ThumbnailUser, 5, QPixmap::fromImage(image)).isEmpty();
    }) << Direct([image](Client &c) {
        return !c.setThumbnailData(
                     Metadata::ThumbnailUser, 5, UtilPixmap::pixmapToByteArray(QPixmap::fromImage(image)), png)
                    .isEmpty();
    })
                                                           << "metadata POST /thumbnail/user/5 [image/png] "
            + QString::fromLatin1(UtilPixmap::pixmapToByteArray(QPixmap::fromImage(image)).toBase64());
    QTest::newRow("getFile: with its locations")
        << Facade([] { return QormAPI::getFile(3).isValid(); })
        << Direct([](Client &c) { return c.getFileLocations(3).isValid(); }) << QString();
    QTest::newRow("getLogEntriesForCapture: every source")
        << Facade([] { return QormAPI::getLogEntriesForCapture(3).size(); })
        << Direct([](Client &c) { return c.getLogEntriesForCapture(3, QFlags<Qorm::LogEntrySource>()).size(); })
        << QString();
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
    QTest::newRow("getMediaSpaceByName: every switch off")
        << Facade([] { return QormAPI::getMediaSpaceByName("Edit & Grade").id(); })
        << Direct([](Client &c) { return c.getMediaSpaceByName("Edit & Grade", false, false, false, false).id(); })
        << "metadata GET /mediaspaces?name=Edit%20%26%20Grade&online=true&database=false [] ";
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
    QVERIFY(!sent.isEmpty());
    if (!first.isEmpty())
        QCOMPARE(sent.first(), first);
}

void TestQormAPIForwarders::removeThumbnailSendsNothing()
{
    MessageCapture capture;
    QVERIFY(!QormAPI::removeThumbnail("t.png"));
    QVERIFY(!QormAPI::removeThumbnail(QString()));
    QCOMPARE(capture.warnings(), QStringList({"Database::removeThumbnail NYI", "Database::removeThumbnail NYI"}));
    QVERIFY(log(m_service, m_files).isEmpty());
    QCOMPARE(m_files.server().requestCount(), 0);
}

// A read that fails gives the empty list an empty answer gives: the thread's last request tells
// them apart, with the network's or the service's words and whether the service refused it; the
// next read clears that.
void TestQormAPIForwarders::failedReadToldFromEmptyAnswer_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("capture");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("words");
    QTest::addColumn<bool>("refused");

    QTest::newRow("none stored") << "" << 7 << false << "" << false;
    QTest::newRow("no capture: nothing asked") << "closed" << 0 << false << "" << false;
    QTest::newRow("connection refused") << "closed" << 7 << true << "refused" << false;
    QTest::newRow("silent") << "silent" << 7 << true << "no answer in 1 s" << false;
    QTest::newRow("unavailable") << "503" << 7 << true << "HTTP 503" << false;
    QTest::newRow("refused by the service") << "403" << 7 << true << "HTTP 403" << true;
}

void TestQormAPIForwarders::failedReadToldFromEmptyAnswer()
{
    QFETCH(QString, fault);
    QFETCH(int, capture);
    QFETCH(bool, failed);
    QFETCH(QString, words);
    QFETCH(bool, refused);
    MessageCapture quiet;
    m_client->setTimeout(1);
    const auto undo = qScopeGuard([this] {
        m_service.setSilent(false);
        m_service.server().setRefusing(false);
        m_client->setTimeout(60);
    });
    if (fault == "closed")
        QVERIFY(m_service.server().setRefusing(true));
    else if (fault == "silent")
        m_service.setSilent(true);
    else if (!fault.isEmpty())
        m_service.failNext("GET", "/log_entries", fault.toInt());

    const Util::JSONClient::SingleAttempts once;
    QVERIFY(QormAPI::getLogEntriesForCapture(capture).isEmpty());
    QCOMPARE(QormAPI::lastRequestFailed(), failed);
    QVERIFY2(QormAPI::lastFailureText().contains(words), qPrintable(QormAPI::lastFailureText()));
    QCOMPARE(QormAPI::lastFailureWasRefusal(), refused);

    m_service.setSilent(false);
    m_service.server().setRefusing(false);
    QVERIFY(QormAPI::getSequenceMarkers(3).isEmpty());
    QVERIFY(!QormAPI::lastRequestFailed());
    QVERIFY(!QormAPI::lastFailureWasRefusal());
}

// A reply of 200 that is not what the read asked for (a sign-in page, an error object, a reply
// cut short, one record where a list belongs or a list where one record does) is a failed read
// naming what was asked, for every list and record read; an empty list is still an empty answer.
void TestQormAPIForwarders::replyNotAskedForIsAFailedRead_data()
{
    QTest::addColumn<Facade>("read"); // the number of records it gave (a record: 1 when valid)
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("words"); // how the failure ends; empty: no failure

    const auto count = [](const auto &list) { return QVariant(int(list.size())); };
    const auto valid = [](const auto &record) { return QVariant(record.isValid() ? 1 : 0); };
    const QList<std::tuple<const char *, Facade, QString>> lists {
        {"log entries of a capture", [=] { return count(QormAPI::getLogEntriesForCapture(7)); },
            "a list of log entries"},
        {"sequence markers", [=] { return count(QormAPI::getSequenceMarkers(3)); }, "a list of sequence markers"},
        {"projects", [=] { return count(QormAPI::getProjects()); }, "a list of projects"},
        {"projects of a user", [=] { return count(QormAPI::getProjects(QStringLiteral("ada"))); },
            "a list of projects"},
        {"project contents", [=] { return count(QormAPI::getProjectContentsAsList(3)); }, "a list of project entries"},
        {"sequence's project entries", [=] { return count(QormAPI::getSequenceProjectEntries(3)); },
            "a list of project entries"},
        {"clips of a capture", [=] { return count(QormAPI::getCaptureClips(3)); }, "a list of clips"},
        {"user names", [=] { return count(QormAPI::getAllUserNames()); }, "a list of user names"},
        {"custom metadata configurations", [=] { return count(QormAPI::getAllCustomMetaDataConfigurations()); },
            "a list of custom metadata configurations"},
        {"metadata mappings", [=] { return count(QormAPI::getAllMetadataMappings()); }, "a list of metadata mappings"},
        {"enabled metadata mappings", [=] { return count(QormAPI::getMetadataMappings(true, true)); },
            "a list of metadata mappings"},
        {"sites", [=] { return count(QormAPI::getAllSites()); }, "a list of sites"},
        {"site by name", [=] { return valid(QormAPI::getSiteByName(QStringLiteral("London"))); }, "a list of sites"},
    };
    const QList<std::tuple<const char *, Facade, QString>> records {
        {"clip", [=] { return valid(QormAPI::getClip(3)); }, "a clip"},
        {"clip metadata", [=] { return valid(QormAPI::getClipMetaData(3)); }, "a clip's metadata"},
        {"image", [=] { return valid(QormAPI::getImage(3)); }, "an image"},
        {"file", [=] { return valid(QormAPI::getFile(3)); }, "a file"},
        {"log entry", [=] { return valid(QormAPI::getLogEntry(3, false)); }, "a log entry"},
        {"project", [=] { return valid(QormAPI::getProject(3)); }, "a project"},
        {"project tree", [=] { return valid(QormAPI::getProjectContentsAsTree(3)); }, "a project entry"},
        {"project folder", [=] { return valid(QormAPI::getProjectFolder(3)); }, "a project folder"},
        {"project entry", [=] { return valid(QormAPI::getProjectEntry(3)); }, "a project entry"},
        {"project clip entry", [=] { return valid(QormAPI::getProjectClipEntry(3)); }, "a project clip entry"},
        {"sequence", [=] { return valid(QormAPI::getSequence(3)); }, "a sequence"},
        {"sequence entries", [=] { return count(QormAPI::getSequenceEntries(3)); }, "a sequence"},
        {"sequence owner", [=] { return valid(QormAPI::getSequenceOwner(3)); }, "an owner"},
        {"sequence entry", [=] { return valid(QormAPI::getSequenceEntry(3)); }, "a sequence entry"},
        {"sequence marker", [=] { return valid(QormAPI::getSequenceMarker(3)); }, "a sequence marker"},
        {"user by id", [=] { return valid(QormAPI::getUser(3)); }, "a user"},
        {"user by name", [=] { return valid(QormAPI::getUser(QStringLiteral("ada"))); }, "Invalid reply"},
        {"custom metadata configuration", [=] { return valid(QormAPI::getCustomMetaDataConfiguration(3, true)); },
            "a custom metadata configuration"},
        {"custom metadata field", [=] { return valid(QormAPI::getCustomMetaDataField(3)); }, "a custom metadata field"},
        {"custom metadata field by key",
            [=] { return valid(QormAPI::getCustomMetaDataFieldDataByKey(QStringLiteral("scene"))); },
            "a custom metadata field"},
        {"metadata mapping", [=] { return valid(QormAPI::getMetadataMapping(3, false)); }, "a metadata mapping"},
        {"metadata mapping by uuid", [=] { return valid(QormAPI::getMetadataMapping(someUuid, false)); },
            "a metadata mapping"},
        {"media space by uuid", [=] { return valid(QormAPI::getMediaSpaceByUuid(someUuid)); }, "Invalid reply"},
        {"media space by id", [=] { return valid(QormAPI::getMediaSpaceByID(3)); }, "Invalid reply"},
        {"media space by name", [=] { return valid(QormAPI::getMediaSpaceByName(QStringLiteral("Edit"))); },
            "a media space"},
        {"site", [=] { return valid(QormAPI::getSite(3)); }, "a site"},
        {"site by uuid", [=] { return valid(QormAPI::getSite(someUuid)); }, "a site"},
        {"local site", [=] { return valid(QormAPI::getLocalSite()); }, "a site"},
    };
    const Reply signIn = Reply::text(200,
        "<!DOCTYPE html><html><head><title>Sign in</title></head><body><form action=\"/login\" method=\"post\">"
        "<input name=\"user\"></form></body></html>",
        "text/html");
    const Reply error = Reply::json(R"({"error":"session expired"})");
    const Reply cut = Reply::json(R"([{"id":3,"clip_id":3,"name":"A0)");
    const QByteArray one = R"({"id":3,"clip_id":3,"log_entry_id":3,"project_id":3,"name":"A001","label":"London"})";
    const auto both = [&](const auto &reads) {
        for (const auto &read : reads) {
            const char *name = std::get<0>(read);
            QTest::addRow("%s: sign-in page", name) << std::get<1>(read) << signIn << std::get<2>(read);
            QTest::addRow("%s: error object", name) << std::get<1>(read) << error << std::get<2>(read);
            QTest::addRow("%s: cut short", name) << std::get<1>(read) << cut << std::get<2>(read);
        }
    };
    both(lists);
    both(records);
    for (const auto &read : lists) {
        const char *name = std::get<0>(read);
        QTest::addRow("%s: one record", name) << std::get<1>(read) << Reply::json(one) << std::get<2>(read);
        QTest::addRow("%s: empty list", name) << std::get<1>(read) << Reply::json("[]") << QString();
    }
    for (const auto &read : records) {
        QTest::addRow("%s: a list of it", std::get<0>(read))
            << std::get<1>(read) << Reply::json("[" + one + "]") << std::get<2>(read);
    }
}

void TestQormAPIForwarders::replyNotAskedForIsAFailedRead()
{
    QFETCH(Facade, read);
    QFETCH(Reply, reply);
    QFETCH(QString, words);
    m_service.server().route("GET", "/*", [reply](const TestHttp::Request &request) {
        // What is JSON comes in the form asked for, as the service's records do.
        const QVariant value = JSON::JSONToVariant(reply.body);
        const bool dataStream = request.header("Accept") == Util::QVariantContentType
            || request.header("Content-Type") == Util::QVariantContentType;
        if (!dataStream || !value.isValid())
            return reply;
        return Reply::text(200, Util::qvariantToByteArray(value), Util::QVariantContentType);
    });
    MessageCapture quiet;
    QCOMPARE(read().toInt(), 0);
    QVERIFY2(QormAPI::lastRequestFailed() == !words.isEmpty(), qPrintable(QormAPI::lastFailureText()));
    if (!words.isEmpty()) {
        const QString text = QormAPI::lastFailureText();
        // The reads the metadata client shares with the other clients say only that.
        const QString end = words == QLatin1String("Invalid reply")
            ? words
            : QStringLiteral("answered with something that is not ") + words;
        QVERIFY2(text.endsWith(end), qPrintable(text));
        QVERIFY(!QormAPI::lastFailureWasRefusal());
    }
}

QTEST_MAIN(TestQormAPIForwarders)
#include "tst_qormapiforwarders.moc"
