/*
 * Checks what the container and stream base classes do for a format that overrides little. A
 * scriptable fake container supplies the rate, encoding and streams, so answers it does not set
 * come from the defaults under test, and a bare audio-only subclass does the same for formats
 * without video. The conversion tests go from frames to time units and back. The last test pins
 * down how the scripted streams themselves behave, as other tests can only be trusted if the fake
 * hands out packets in the expected order.
 */
#include "media/readers/Container.h"
#include "media/readers/Stream.h"

#include "FakeContainer.h"
#include "MessageCapture.h"

#include <QtTest>

#include <limits>

namespace {

// Supplies just enough overrides to be instantiated. The video and data members are deliberately
// not overridden, so that audioOnlyContainer() sees the base class answer for them.
class WavLikeContainer : public Media::AudioOnlyContainer
{
public:
    WavLikeContainer()
        : Media::AudioOnlyContainer(Media::ClipFiles())
    {
    }
    bool initialize() override { return true; }
    int audioStreamCount() const override { return 0; }
    Media::AudioStream *audioStream(int) override { return nullptr; }
    bool seekAudio(long long) override { return true; }
    QString clipName() const override { return QString(); }
    QString tapeName() const override { return QString(); }
    QString comments() const override { return QString(); }
    QDateTime creationTime() const override { return QDateTime(); }
    QDateTime modificationTime() const override { return QDateTime(); }
};

} // namespace

class TestContainer : public QObject
{
    Q_OBJECT

private slots:
    void baseDefaults();
    void preferences();
    void frameUnits_data();
    void frameUnits();
    void nullRateConvertsToZero();
    void audioOnlyContainer();
    void streamInfoCarriesCountInStream();
    void scriptedStreamsHandOutPackets();
};

void TestContainer::baseDefaults()
{
    Fakes::FakeContainer container;
    // A rate is set so that the comparisons of frame rates below involve a real value.
    container.rate = Media::FrameRate(25, 1, false);
    QVERIFY(container.colorTable().isEmpty());
    QVERIFY(container.scene().isEmpty());
    QVERIFY(container.take().isEmpty());
    QVERIFY(container.project().isEmpty());
    QVERIFY(container.thumbnail().isNull());
    QVERIFY(container.importSettings().isEmpty());
    QVERIFY(container.videoDescriptor(0).isAbsent());
    QVERIFY(container.audioDescriptor(0).isAbsent());
    QVERIFY(!container.vfr());
    // Without figures of its own, the average rate and the rate at any given position fall back to
    // the container's single rate, even for frame 17 of a container with no frames set.
    QCOMPARE(container.avgFrameRate(), container.frameRate());
    QCOMPARE(container.frameRate(17), container.frameRate());
    QVERIFY(!container.setExternalReader(nullptr));
    // Asked before and after the encoding is set, which shows that the answer follows the
    // encoding.
    QVERIFY(!container.isXdCamMpeg2());
    container.encoding = Media::VideoEncoding::xdcamHd422Cbr1080i();
    QVERIFY(container.isXdCamMpeg2());
}

// Separates two kinds of preference. Size and quality need help from the format, so the base
// refuses them by returning false, whereas bit depth and raw audio packing are stored and can be
// read back.
void TestContainer::preferences()
{
    Fakes::FakeContainer container;
    QVERIFY(!container.setPreferredVideoSize(Media::DecimationFactor(2)));
    QVERIFY(!container.setPreferredVideoQuality(Media::QualityLow));
    QCOMPARE(container.preferredVideoBitDepth(), Media::BitDepth8);
    QVERIFY(container.setPreferredVideoBitDepth(Media::BitDepth10));
    QCOMPARE(container.preferredVideoBitDepth(), Media::BitDepth10);
    QVERIFY(container.preferredRawDecodedAudio().isNull());
    QVERIFY(container.setPreferredRawDecodedAudio(Media::AudioPacking::le24()));
    QCOMPARE(container.preferredRawDecodedAudio(), Media::AudioPacking::le24());
    // All three flags have to start switched off, as a container should become lenient only on
    // request.
    QVERIFY(!container.allowUnsafe() && !container.allowUnindexed() && !container.assumeLongGop());
    container.setAllowUnsafe(true);
    container.setAllowUnindexed(true);
    container.setAsumeLongGop(true);
    container.setProduceRawDecodedAudio(true);
    QVERIFY(container.allowUnsafe() && container.allowUnindexed() && container.assumeLongGop());
    QVERIFY(container.produceRawDecodedAudio());
}

// A unit is one second divided by the rate's numerator, so a frame lasts as many units as the
// denominator says. At 30000 / 1001 frame 10 starts at 10 * 1001 = 10010; at 25 / 1 frames and
// units coincide.
void TestContainer::frameUnits_data()
{
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("frame");
    QTest::addColumn<qint64>("units");

    QTest::newRow("ntsc frame 10") << 30000 << 1001 << 10 << qint64(10010);
    QTest::newRow("pal") << 25 << 1 << 1234 << qint64(1234);
    // Past the 32-bit range: 24 hours of 29.97 is over 2.5 million frames.
    QTest::newRow("long clip") << 30000 << 1001 << 3000000 << qint64(3003000000LL);
    // The largest frame number possible. The factor is widened before multiplying, as 2147483647 *
    // 1001 = 2149631130647 needs 64 bits.
    QTest::newRow("last frame") << 30000 << 1001 << std::numeric_limits<int>::max()
                                << qint64(std::numeric_limits<int>::max()) * 1001;
}

void TestContainer::frameUnits()
{
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, frame);
    QFETCH(qint64, units);

    Fakes::FakeContainer container;
    container.rate = Media::FrameRate(numerator, denominator, false);
    QCOMPARE(container.getFramePosInUnits(frame), units);
    // The start of a frame must convert back to that same frame, with no loss over the whole
    // range.
    QCOMPARE(container.getFramePosFromUnit(units), frame);
    // One unit earlier still belongs to the frame before, so the conversion rounds down: 10009 /
    // 1001 gives 9, where rounding to nearest would give 10.
    if (denominator > 1)
        QCOMPARE(container.getFramePosFromUnit(units - 1), frame - 1);
}

// A rate of 0 / 0 stands for an unknown rate. Both directions must return 0 rather than divide by
// the zero denominator.
void TestContainer::nullRateConvertsToZero()
{
    Fakes::FakeContainer container;
    container.rate = Media::FrameRate(0, 0, false);
    QCOMPARE(container.getFramePosInUnits(100), 0LL);
    QCOMPARE(container.getFramePosFromUnit(100), 0);
}

void TestContainer::audioOnlyContainer()
{
    WavLikeContainer container;
    QCOMPARE(container.videoStreamCount(), 0);
    QCOMPARE(container.dataStreamCount(), 0);
    // With no streams, index 0 is already out of range and must give null rather than a dangling
    // pointer.
    QVERIFY(!container.videoStream(0));
    QVERIFY(!container.dataStream(0));
    QVERIFY(container.startTimecode().isNull());
    QVERIFY(container.displayAspectRatio().isAbsent());
}

void TestContainer::streamInfoCarriesCountInStream()
{
    Fakes::FakeContainer container;
    Fakes::FakeAudioStream *stream = container.addAudioStream(Media::AudioEncoding::pcm24LittleEndian(), 2, 48000);
    // Differs from the 2 channels the stream was created with, so the info below shows which count
    // it takes: the one found in the stream.
    stream->setChannelCountInStream(6);
    stream->setContainerPos(Media::ContainerPos(QUrl("file:///clip.mov"), 3));
    const Media::AudioStreamInfo info = stream->info();
    QCOMPARE(info.channelCount(), 6);
    QCOMPARE(info.sampleRate(), 48000);
    QCOMPARE(info.encoding(), Media::AudioEncoding::pcm24LittleEndian());
    QCOMPARE(info.containerPos().streamIndex(), 3);
    QCOMPARE(info.containerPos().file(), QUrl("file:///clip.mov"));
}

void TestContainer::scriptedStreamsHandOutPackets()
{
    Fakes::FakeContainer container;
    // Matches the three packets scripted below, one for each frame.
    container.frames = 3;
    Fakes::FakeVideoStream *video = container.addVideoStream();
    video->packets = {"aaaa", "bb", "c"};
    // Positions count from zero, so the third packet, "c", is the one that fails.
    video->failAt = {2};
    QCOMPARE(video->getData().copyToByteArray(), QByteArray("aaaa"));
    // getData() does not move on by itself here: the caller reports the bytes it used, and using
    // all 4 brings up the next packet.
    video->consumeData(4);
    QCOMPARE(video->getData().copyToByteArray(), QByteArray("bb"));
    video->consumeData(2);
    // A scripted failure appears as empty data, not as the packet's single byte.
    QVERIFY(video->getData().size() == 0);
    // Access by index is independent of the sequential position, which has already moved past this
    // packet.
    QCOMPARE(video->getPacketByIndex(0).copyToByteArray(), QByteArray("aaaa"));
    // Returns to the second packet although the stream had reached the failing third.
    QVERIFY(container.seek(1));
    QCOMPARE(video->getData().copyToByteArray(), QByteArray("bb"));
    QCOMPARE(video->getPacketByIndex(1).copyToByteArray(), QByteArray("bb"));
    // The index still counts from the start of the clip after a seek, and packets before the seek
    // target are no longer available. The same call succeeded above, before the seek.
    QVERIFY(video->getPacketByIndex(0).size() == 0);
}

QTEST_GUILESS_MAIN(TestContainer)
#include "tst_container.moc"
