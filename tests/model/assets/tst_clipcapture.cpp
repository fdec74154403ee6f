// A live clip's place in its capture: the clips of its capture and chunk group, and its offset.
#include "DatabaseTestSupport.h"
#include "MessageCapture.h"
#include "TestFixtures.h"

#include "database/core/Connection.h"
#include "model/assets/AssetRegister.h"
#include "model/assets/Clip.h"

#include <QtTest>

#include <algorithm>

#include <memory>

using namespace Qorm;
using Database::Connection;
using DatabaseTest::DirectConnection;

namespace {

const Media::FrameRate rate25(Media::FrameRate::Rate25);

// A registered clip of capture 5, chunk group 50 or 51, over the frames given.
ClipPtr clip(int id, int group, const QString &start, const QString &end)
{
    ClipData data;
    data.setClipID(id);
    VideoEssenceData video;
    video.setFrameRate(rate25);
    video.setTimecodeStart(Media::Timecode::fromString(start, rate25));
    video.setTimecodeEnd(Media::Timecode::fromString(end, rate25));
    data.setVideoEssence({video});
    data.capture().setCaptureID(5);
    data.capture().setChunkGroupID(group);
    data.clearDirty();
    return ClipPtr(new Clip(data, true));
}

QList<int> ids(const QList<ClipPtr> &clips)
{
    QList<int> result;
    for (const ClipPtr &clip : clips)
        result << (clip ? clip->clipID() : 0);
    return result;
}

} // namespace

class TestClipCapture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void clipsOfCaptureAndGroup();
    void offsetInCapture_data();
    void offsetInCapture();
    void offsetOfUnlistedClip();

private:
    DatabaseTest::Environment m_environment;
    TestFixtures::ServerInfo m_server;
    std::unique_ptr<AssetRegister> m_register;
    QList<ClipPtr> m_clips;
};

void TestClipCapture::initTestCase()
{
    QVERIFY(m_environment.isValid());
    m_server = TestFixtures::mariadb();
    QVERIFY2(m_server.valid, qPrintable(m_server.reason));
}

// Capture 5: group 50 holds 301 (250 frames), 302 (100 frames) and 303; group 51 holds 304.
void TestClipCapture::init()
{
    QVERIFY(DatabaseTest::useFixtureServer());
    QVERIFY(Connection::instance()->openIfNecessary());
    DirectConnection direct;
    QVERIFY(direct.empty(
        {QStringLiteral("velmorant.link_chains_groups"), QStringLiteral("velmorant.link_chunk_groups_files")}));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chains_groups VALUES( 5, 50 ), ( 5, 51 )")));
    QVERIFY(direct.exec(QStringLiteral("INSERT INTO velmorant.link_chunk_groups_files ( chunk_group_id, clip_id ) "
                                       "VALUES( 50, 301 ), ( 50, 302 ), ( 50, 303 ), ( 51, 304 )")));
    m_register = std::make_unique<AssetRegister>();
    m_clips = {clip(301, 50, "10:00:00:00", "10:00:09:24"), clip(302, 50, "10:00:10:00", "10:00:13:24"),
        clip(303, 50, "10:00:14:00", "10:00:20:00"), clip(304, 51, "10:00:00:00", "10:00:20:00")};
}

void TestClipCapture::cleanup()
{
    m_clips.clear();
    m_register.reset();
}

void TestClipCapture::cleanupTestCase()
{
    if (Connection::haveInstance())
        Connection::remove();
}

void TestClipCapture::clipsOfCaptureAndGroup()
{
    QList<int> all = ids(m_clips.at(1)->clipsInCapture(Asset::Synchronous));
    std::sort(all.begin(), all.end());
    QCOMPARE(all, (QList<int> {301, 302, 303, 304}));
    // The registered clips themselves are answered.
    QVERIFY(m_clips.at(1)->clipsInCapture(Asset::Asynchronous).contains(m_clips.at(3)));

    QList<int> group = ids(m_clips.at(0)->clipsInCaptureGroup(Asset::Synchronous));
    std::sort(group.begin(), group.end());
    QCOMPARE(group, (QList<int> {301, 302, 303}));
    QCOMPARE(ids(m_clips.at(3)->clipsInCaptureGroup(Asset::Synchronous)), QList<int> {304});
}

void TestClipCapture::offsetInCapture_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("offset");

    QTest::newRow("first") << 0 << 0;
    QTest::newRow("second") << 1 << 250;
    QTest::newRow("third") << 2 << 350;
}

void TestClipCapture::offsetInCapture()
{
    QFETCH(int, index);
    QFETCH(int, offset);

    // One group, so the database gives the clips in key order.
    DirectConnection direct;
    QVERIFY(direct.exec(QStringLiteral("DELETE FROM velmorant.link_chains_groups WHERE chunk_group_id = 51")));
    MessageCapture capture;
    QCOMPARE(m_clips.at(index)->offsetInCapture(), offset);
    QVERIFY(!capture.mentions("wasn't in this capture"));
}

void TestClipCapture::offsetOfUnlistedClip()
{
    const ClipPtr unlisted = clip(305, 50, "10:00:00:00", "10:00:01:00");
    MessageCapture capture;
    QCOMPARE(unlisted->offsetInCapture(), 0);
    QCOMPARE(capture.warnings(), QStringList {"Capture::offsetInCapture: clip wasn't in this capture"});
}

QTEST_GUILESS_MAIN(TestClipCapture)
#include "tst_clipcapture.moc"
