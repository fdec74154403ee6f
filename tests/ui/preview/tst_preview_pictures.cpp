// The preview's pictures that come from the server: an audio-only clip's thumbnail and an image's,
// not yet in memory, are fetched off the GUI thread from a files service that answers late. The
// window keeps turning, nothing is shown meanwhile, the picture comes, and a source chosen while
// it is fetched is not overwritten by it.
#include "GuiGapProbe.h"
#include "ScriptedModalCalls.h"
#include "StandInServices.h"
#include "TestFilesService.h"
#include "TestMetadataService.h"
#include "playback/FakePreviewPlayers.h"

#include "playback/players/MediaPlayerWidget.h"
#include "records/assets/AudioEssenceData.h"
#include "records/assets/ClipData.h"
#include "records/assets/ImageEssenceData.h"
#include "services/metadata/QormAPI.h"
#include "ui/preview/Preview.h"
#include "util/thread/GuiThreadCheck.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QtTest>

#include <memory>

namespace {

QByteArray png(const QColor &colour)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A clip with sound only, whose thumbnail the server keeps under that id.
Qorm::ClipPtr soundClip(const QString &thumbnailID)
{
    Qorm::ClipData data;
    data.setClipID(42);
    data.metaData().setClipName(QStringLiteral("Crowd"));
    data.setProxyFile(7, QStringLiteral("crowd.mov"), Media::ProxyTypeStreaming);
    Qorm::AudioEssenceData audio(1, 1, 24, 48000, QStringLiteral("pcm"));
    audio.setSampleCount(480000);
    data.setAudioEssence({audio});
    data.assetData().setThumbnailID(thumbnailID);
    data.clearDirty();
    return Qorm::ClipPtr(new Qorm::Clip(data, false));
}

Qorm::ImagePtr image(const QString &thumbnailID, const QImage &inMemory = QImage())
{
    Qorm::ImageEssenceData data;
    data.assetData().setThumbnailID(thumbnailID);
    if (!inMemory.isNull())
        data.assetData().setThumbnail(inMemory);
    return Qorm::ImagePtr(new Qorm::Image(data));
}

struct Fixture
{
    Fixture()
        : makers(&script)
        , preview(&widget)
    {
        preview.setPlayers(&makers);
        preview.setModalCalls(&calls);
    }

    QColor shown() { return widget.getImage().isNull() ? QColor() : widget.getImage().pixelColor(1, 1); }

    FakePlayers::Script script;
    FakePlayers::Makers makers;
    MediaPlayerWidget widget;
    Preview preview;
    ScriptedModalCalls calls;
};

} // namespace

class TestPreviewPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void fetchedLate_data();
    void fetchedLate();
    void sourceChosenWhileFetching();

private:
    TestMetadataService m_service;
    TestFilesService m_files;
    std::unique_ptr<TestMetadata::StandInClient> m_client;
};

void TestPreviewPictures::initTestCase()
{
    QVERIFY(m_service.start());
    QVERIFY(m_files.start());
    m_client = std::make_unique<TestMetadata::StandInClient>(m_service.port());
    QormAPI::setClientForTesting(m_client.get());
    Metadata::JSONClient::setFilesHttpPortForTesting(m_files.port());
    TestMetadata::routeServicesToLocalHost();
    Thread::GuiThreadCheck::setEnabled(true);
    // Every picture comes half a second late.
    m_files.server().route("GET", "*late.png",
        [](const TestHttp::Request &) { return TestHttp::Reply::text(200, png(Qt::red), "image/png").withDelay(500); });
}

void TestPreviewPictures::cleanupTestCase()
{
    Metadata::JSONClient::setFilesHttpPortForTesting(0);
    QormAPI::setClientForTesting(nullptr);
}

void TestPreviewPictures::init()
{
    m_files.server().clearRequests();
    Thread::GuiThreadCheck::reset();
}

void TestPreviewPictures::fetchedLate_data()
{
    QTest::addColumn<bool>("sound");
    QTest::newRow("audio-only clip") << true;
    QTest::newRow("image") << false;
}

void TestPreviewPictures::fetchedLate()
{
    QFETCH(bool, sound);
    Fixture fixture;
    // What played before.
    fixture.widget.push(QImage::fromData(png(Qt::green)));
    QCOMPARE(fixture.shown(), QColor(Qt::green));
    const QString id = sound ? QStringLiteral("sound-late.png") : QStringLiteral("image-late.png");

    GuiGapProbe probe(500);
    if (sound)
        fixture.preview.setPlaybackClip(soundClip(id));
    else
        fixture.preview.setPreviewImage(image(id));
    // Meanwhile the picture of what played before is gone.
    QCOMPARE(fixture.shown(), QColor());
    QTRY_COMPARE_WITH_TIMEOUT(fixture.shown(), QColor(Qt::red), 10000);
    QVERIFY2(probe.withoutWaiting(), qPrintable(probe.report()));
    QCOMPARE(m_files.server().requestCount(), 1);
    QVERIFY2(Thread::GuiThreadCheck::warnings().isEmpty(), qPrintable(Thread::GuiThreadCheck::warnings().join('\n')));
}

void TestPreviewPictures::sourceChosenWhileFetching()
{
    Fixture fixture;
    QImage blue(6, 4, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    fixture.preview.setPlaybackClip(soundClip(QStringLiteral("stale-late.png")));
    // Another image, whose picture is in memory, is chosen before the first picture is in.
    fixture.preview.setPreviewImage(image(QStringLiteral("other.png"), blue));
    QCOMPARE(fixture.shown(), QColor(Qt::blue));
    QTRY_VERIFY_WITH_TIMEOUT(fixture.preview.findChildren<QFutureWatcherBase *>().isEmpty(), 10000);
    QCOMPARE(m_files.server().requestCount(), 1);
    QCOMPARE(fixture.shown(), QColor(Qt::blue));
}

QTEST_MAIN(TestPreviewPictures)
#include "tst_preview_pictures.moc"
