#include "ClipFixture.h"
#include "DatabaseTestSupport.h"
#include "LocalServices.h"
#include "MessageCapture.h"
#include "TestFixtures.h"
#include "TestMetadataService.h"

#include "database/core/Connection.h"
#include "interchange/assetio/AAFImport.h"
#include "records/aafimport/AafQormData.h"
#include "records/assets/ClipData.h"
#include "services/metadata/JSONClient.h"
#include "util/json/JSON.h"

#include <QtTest>

#include <memory>

using AssetIO::ClipExport;
using AssetIO::AAF::AAFImporter;
using Database::Connection;
using DatabaseTest::ClipFixture;
using DatabaseTest::DirectConnection;

// The AAF import over the real AAF link, file and clip tables: clips written straight into the
// fixture server, their records at the metadata service stand-in.
class TestAafImportDatabase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void readingMatchedThroughTheTables();
    void clipsOfATapeSource();

private:
    void putClip(const ClipFixture &fixture);

    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    TestMetadataService m_service;
    ClipFixture m_first;
    ClipFixture m_second;
};

void TestAafImportDatabase::putClip(const ClipFixture &fixture)
{
    Qorm::ClipData clip;
    clip.setClipID(fixture.clipId);
    clip.metaData().setClipName(fixture.clipName);
    m_service.put(QStringLiteral("clips"), fixture.clipId, clip.toJSON(0).toMap());
}

void TestAafImportDatabase::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
    QVERIFY(m_service.start());
    TestMetadata::routeServicesToLocalHost();
}

void TestAafImportDatabase::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY2(direct.empty(DatabaseTest::clipTables()), qPrintable(direct.lastError()));
    QString error;
    DatabaseTest::ClipFixtureOptions options;
    options.number = 1;
    QVERIFY2(DatabaseTest::insertClip(direct, options, m_first, &error), qPrintable(error));
    options.number = 2;
    QVERIFY2(DatabaseTest::insertClip(direct, options, m_second, &error), qPrintable(error));
    // A file of the second clip under the first clip's video file name, in another folder.
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.media_space_locations (media_space_location_id, "
                                       "media_space_id, path, filename) VALUES (?, 1, 'Other/', 'clip1_0.mov')"),
        {90001}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.files_in_media_spaces (file_id, media_space_location_id) "
                                       "VALUES (?, ?)"),
        {m_second.audioFileIds.first(), 90001}));
    m_service.reset();
    putClip(m_first);
    putClip(m_second);
}

void TestAafImportDatabase::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestAafImportDatabase::readingMatchedThroughTheTables()
{
    // By the first clip's file mob id; by the second clip's video file name, which it holds in two
    // places; and by a name two different files have, which matches neither.
    const QVariantList clips {QVariantMap {{"mobid", m_first.videoMobId}, {"sourcemobid", "s1"}, {"name", "by mob id"}},
        QVariantMap {{"mobid", "unlinked-1"}, {"sourcemobid", "s2"}, {"name", "by name"},
            {"tracks", QVariantList {QVariantMap {{"locators", QStringList {"/Volumes/Media/clip2_0.mov"}}}}}},
        QVariantMap {{"mobid", "unlinked-2"}, {"sourcemobid", "s3"}, {"name", "shared name"},
            {"tracks", QVariantList {QVariantMap {{"locators", QStringList {"/Volumes/Media/clip1_0.mov"}}}}}}};
    AafImport::AafQormData data;
    data.fromJSON({{"editrate", "25/1"}, {"clips", clips}});

    TestMetadata::StandInClient client(m_service.port());
    AAFImporter importer(&client);
    MessageCapture capture;
    const QList<ClipExport> exports = importer.clipDataFromAAF(&data);
    QCOMPARE(exports.size(), 2);
    QCOMPARE(exports.at(0).clip.clipID(), m_first.clipId);
    QCOMPARE(exports.at(0).clip.metaData().clipName(), QStringLiteral("by mob id"));
    QCOMPARE(exports.at(1).clip.clipID(), m_second.clipId);
    QCOMPARE(exports.at(1).clip.metaData().clipName(), QStringLiteral("by name"));
    QCOMPARE(capture.count(QtWarningMsg, "AAFImporter: several files are named clip1_0.mov"), 1);
}

void TestAafImportDatabase::clipsOfATapeSource()
{
    // The video and audio files of the first clip all link to its tape.
    TestMetadata::StandInClient client(m_service.port());
    AAFImporter importer(&client);
    const QList<Qorm::ClipData> clips = importer.getQormClipsFromTapeSourceID(m_first.tapeMobId);
    QCOMPARE(clips.size(), 1);
    QCOMPARE(clips.first().clipID(), m_first.clipId);
    QVERIFY(importer.getQormClipsFromTapeSourceID(QStringLiteral("no such tape")).isEmpty());
}

QTEST_MAIN(TestAafImportDatabase)
#include "tst_aafimport_database.moc"
