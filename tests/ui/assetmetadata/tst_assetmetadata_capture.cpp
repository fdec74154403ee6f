// The video codecs under which an entry's capture is also available, read from the database.
#include "DatabaseTestSupport.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "media/encodings/VideoEncoding.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"
#include "ui/assetmetadata/AssetMetaDataModel.h"
#include "util/thread/BackgroundCall.h"
#include "util/thread/GuiThreadCheck.h"

#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <memory>

using namespace Qorm;
using AssetMetaData::Model;
using Database::Connection;
using DatabaseTest::DirectConnection;

namespace {

// A registered clip of capture 5 in that encoding, with a data track when asked.
ClipPtr clip(int id, const Media::VideoEncoding &encoding, int dataTracks = 0)
{
    ClipData data;
    data.setClipID(id);
    VideoEssenceData video;
    video.setEncodingID(encoding.intId());
    video.setFrameRate(Media::FrameRate(Media::FrameRate::Rate25));
    data.setVideoEssence({video});
    QList<DataEssenceData> tracks;
    for (int i = 0; i < dataTracks; ++i)
        tracks << DataEssenceData(i + 1, 1);
    data.setDataEssence(tracks);
    data.capture().setCaptureID(5);
    data.clearDirty();
    return ClipPtr(new Clip(data, true));
}

} // namespace

class TestAssetMetaDataCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void alsoAvailable();
    void earlierAnswerDropped();
    void modelGoesWhileTheLookUpIsOut();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    std::unique_ptr<AssetRegister> m_register;
    QList<ClipPtr> m_clips;
};

void TestAssetMetaDataCapture::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Capture 5: 301 and 303 in DVCPRO50, 302 and 304 in IMX50, 305 in DV25.
void TestAssetMetaDataCapture::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY(direct.empty(
        {QStringLiteral("velmorant.link_chains_groups"), QStringLiteral("velmorant.link_chunk_groups_files")}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups VALUES( 5, 50 ), ( 5, 51 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id ) "
                                       "VALUES( 50, 301 ), ( 50, 302 ), ( 50, 303 ), ( 51, 304 ), ( 51, 305 )")));
    m_register = std::make_unique<AssetRegister>();
    m_clips = {clip(301, Media::VideoEncoding::dv50Pal(), 1), clip(302, Media::VideoEncoding::imx50Pal()),
        clip(303, Media::VideoEncoding::dv50Pal()), clip(304, Media::VideoEncoding::imx50Pal()),
        clip(305, Media::VideoEncoding::dv25PalPro())};
}

void TestAssetMetaDataCapture::cleanup()
{
    // The look-ups of a test end before the next: what they log belongs to the test that made them.
    QVERIFY(Thread::backgroundPool()->waitForDone(10000));
    m_clips.clear();
    m_register.reset();
}

void TestAssetMetaDataCapture::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

// Each other codec once, never the entry's own; the data-track label follows the clip. The capture
// is read off the GUI thread: the row is blank until the answer comes.
void TestAssetMetaDataCapture::alsoAvailable()
{
    Model model;
    QSignalSpy read(&model, &Model::alsoAvailableRead);
    Thread::GuiThreadCheck::reset();
    model.setAsset(AssetEntry(m_clips.first()));
    QCOMPARE(model.index(Model::FieldDataTracks, 1).data().toString(), QString("D1"));
    QTRY_COMPARE(read.count(), 1);
    QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
    QCOMPARE(model.index(Model::FieldAlsoAvailableAs, 0).data().toString(), QString("Also available as:"));
    QStringList codecs = model.index(Model::FieldAlsoAvailableAs, 1).data().toString().split(QStringLiteral(", "));
    codecs.sort();
    QStringList expected = {Media::VideoEncoding::imx50Pal().userName(), Media::VideoEncoding::dv25PalPro().userName()};
    expected.sort();
    QCOMPARE(codecs, expected);
    QCOMPARE(model.index(Model::FieldDataTracks, 0).data().toString(), QString("Data Tracks:"));
    QCOMPARE(model.index(Model::FieldDataTracks, 1).data().toString(), QString("D1"));

    // The next entry starts again: a clip alone in its capture has nothing else.
    DirectConnection direct;
    QVERIFY(direct.empty({QStringLiteral("velmorant.link_chunk_groups_files")}));
    QVERIFY(direct.exec(
        QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id ) VALUES( 50, 302 )")));
    Thread::GuiThreadCheck::reset();
    model.setAsset(AssetEntry(m_clips.at(1)));
    QTRY_COMPARE(read.count(), 2);
    QCOMPARE(Thread::GuiThreadCheck::warnings(), QStringList());
    QCOMPARE(model.index(Model::FieldAlsoAvailableAs, 0).data().toString(), QString());
    QCOMPARE(model.index(Model::FieldAlsoAvailableAs, 1).data().toString(), QString());
    QCOMPARE(model.index(Model::FieldDataTracks, 0).data().toString(), QString());
}

// An entry shown while the previous one's capture is still being read takes only its own answer.
void TestAssetMetaDataCapture::earlierAnswerDropped()
{
    Model model;
    QSignalSpy read(&model, &Model::alsoAvailableRead);
    model.setAsset(AssetEntry(m_clips.first()));
    model.setAsset(AssetEntry(m_clips.at(4)));
    QTRY_COMPARE(read.count(), 1);
    QVERIFY(!model.isLookingUp());
    QStringList codecs = model.index(Model::FieldAlsoAvailableAs, 1).data().toString().split(QStringLiteral(", "));
    codecs.sort();
    QStringList expected = {Media::VideoEncoding::imx50Pal().userName(), Media::VideoEncoding::dv50Pal().userName()};
    expected.sort();
    // Clip 301's answer would have named DV25 and not DVCPRO50.
    QCOMPARE(codecs, expected);
}

// The model goes while its look-up waits on the database (the capture's tables locked): the
// answer comes later to nothing, and the look-up, on the program's pool, ends within the test.
void TestAssetMetaDataCapture::modelGoesWhileTheLookUpIsOut()
{
    DirectConnection direct;
    QVERIFY(direct.exec(
        QStringLiteral("LOCK TABLES velmorant.link_chunk_groups_files WRITE, velmorant.link_chains_groups WRITE")));
    auto model = std::make_unique<Model>();
    model->setAsset(AssetEntry(m_clips.first()));
    QVERIFY(model->isLookingUp());
    QTRY_VERIFY(
        direct.count(QStringLiteral("information_schema.processlist WHERE state LIKE 'Waiting for table%'")) > 0);
    // On the program's pool, not Qt's.
    QCOMPARE(Thread::backgroundPool()->activeThreadCount(), 1);
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    model.reset();
    QVERIFY(direct.exec(QStringLiteral("UNLOCK TABLES")));
    QVERIFY(Thread::backgroundPool()->waitForDone(10000));
    // Its answer, queued to the model, is dropped with it.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();

    // The next model's look-up is answered.
    Model next;
    QSignalSpy read(&next, &Model::alsoAvailableRead);
    next.setAsset(AssetEntry(m_clips.first()));
    QTRY_COMPARE(read.count(), 1);
    QVERIFY(!next.index(Model::FieldAlsoAvailableAs, 1).data().toString().isEmpty());
}

QTEST_MAIN(TestAssetMetaDataCapture)
#include "tst_assetmetadata_capture.moc"
