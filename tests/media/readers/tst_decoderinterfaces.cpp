/*
 * Checks the decoder base classes and the queue that holds decoded audio. The decoder tests use
 * fakes that override little, so the defaults for frame type, metadata and encodings become
 * visible. The queue tests push ramps of rising sample values and take them out again in other
 * portions, so a lost, repeated or misplaced sample appears as a wrong number. Warnings are
 * captured where running short of samples must be reported, or must not happen.
 */
#include "media/audio/OwnedInterleavedAudio.h"
#include "media/readers/AudioDecoder.h"
#include "media/readers/AudioFifo.h"

#include "FakeDecoders.h"
#include "MessageCapture.h"

#include <QtTest>

namespace {

// With a single channel a sample's index is also its position in time, which keeps the expected
// values simple.
const Media::AudioSpec mono16(Media::AudioPacking::le16(), 48000, 1);

// Mono audio whose samples count up from first.
Media::OwnedInterleavedAudio ramp(int first, int count)
{
    Media::OwnedInterleavedAudio audio(mono16, count);
    for (int i = 0; i < count; ++i)
        audio.audioRef().setSample(i, 0, qint16(first + i));
    return audio;
}

} // namespace

class TestDecoderInterfaces : public QObject
{
    Q_OBJECT

private slots:
    void videoDecoderEncodings();
    void videoDecoderDefaults();
    void audioDecoderBase();
    void nullAudioDecoder();
    void fifoTakesAcrossBlocks();
    void fifoShortfall();
    void fifoEmptyPushSetsSpec();
    void fifoSharedBlocks();
    void fifoKeepsOrderWhileReusingRoom();
};

void TestDecoderInterfaces::videoDecoderEncodings()
{
    Fakes::FakeVideoDecoder decoder(Media::VideoEncoding::xdcamHd422Cbr1080i());
    const QString container = Media::VideoEncoding::xdcamHd422Cbr1080i().internalName();
    const QString specific = Media::VideoEncoding::xdcamHd422Cbr720p().internalName();
    // Guards the test itself: if both names were equal, the comparisons below could not tell which
    // encoding was returned.
    QVERIFY(container != specific);
    QCOMPARE(decoder.encoding().internalName(), container);
    // What the decoder finds in the stream takes precedence in encoding(), while
    // containerEncoding() keeps what the file claimed.
    decoder.setSpecificEncoding(Media::VideoEncoding::xdcamHd422Cbr720p());
    QCOMPARE(decoder.encoding().internalName(), specific);
    QCOMPARE(decoder.containerEncoding().internalName(), container);
    QVERIFY(decoder.decoderOutputEncoding().isNull());
}

void TestDecoderInterfaces::videoDecoderDefaults()
{
    Fakes::FakeVideoDecoder decoder;
    const QByteArray packet(16, '\0');
    // The block only refers to the packet's bytes, so the array must outlive it. The cast is
    // needed because unowned() takes a writable pointer; the decoder receives just the constant
    // section.
    const Mem::BlockRef block = Mem::BlockRef::unowned(const_cast<char *>(packet.data()), packet.size());
    QCOMPARE(decoder.frameType(block.constSection()), Media::FrameTypeUnknown);
    QCOMPARE(decoder.headerFlags(block.constSection()), Media::HeaderFlags(0));
    QVERIFY(!decoder.streamMetadata().hasTimecode);
    QVERIFY(decoder.streamMetadata().timecode.isNull());
    QVERIFY(!decoder.setPreferredSize(Media::DecimationFactor(2)));

    // The fake returns these results in turn. In this script the first call yields no frame and
    // the second one does.
    decoder.statuses = {1, 2};
    int used = 0;
    int dropped = 0;
    QCOMPARE(decoder.decodeSomeData(block.constSection(), used, dropped), 1);
    QVERIFY(!decoder.haveFrame());
    QCOMPARE(decoder.decodeSomeData(block.constSection(), used, dropped), 2);
    QVERIFY(decoder.haveFrame());
    // Taking the frame hands it over, so the decoder must not offer it a second time.
    decoder.frame();
    QVERIFY(!decoder.haveFrame());
}

void TestDecoderInterfaces::audioDecoderBase()
{
    Fakes::FakeAudioDecoder decoder(44100, 6);
    QVERIFY(!decoder.isInitialized());
    QCOMPARE(decoder.initialize(), 2);
    QVERIFY(decoder.isInitialized());
    // The rate and channel count come from the constructor, and the packing is 16-bit
    // little-endian unless a decoder chooses otherwise.
    QCOMPARE(decoder.outSpec(), Media::AudioSpec(Media::AudioPacking::le16(), 44100, 6));
    QCOMPARE(decoder.sampleRate(), 44100);
    QCOMPARE(decoder.channelsInStream(), 6);
}

void TestDecoderInterfaces::nullAudioDecoder()
{
    MessageCapture capture;
    Media::NullAudioDecoder decoder(48000, 2);
    const QByteArray bytes(100, 'x');
    const Mem::BlockRef block = Mem::BlockRef::unowned(const_cast<char *>(bytes.data()), bytes.size());
    // Before initialize() no bytes are accepted. Afterwards the whole packet counts as used
    // although it yields no samples, so a caller that loops until its data is consumed can finish.
    QCOMPARE(decoder.decodeData(block.constSection()), 0);
    decoder.initialize();
    QCOMPARE(decoder.decodeData(block.constSection()), 100);
    QCOMPARE(decoder.samplesAvailableCount(), 0);
    QVERIFY(decoder.outRawSpec().isNull());

    Media::OwnedInterleavedAudio out(decoder.outSpec(), 0);
    // Asking for nothing is legitimate and must stay silent; only a request for actual samples, as
    // below, earns the warning.
    decoder.takeSamples(out.audio(), Media::InterleavedAudio());
    QVERIFY(capture.warnings().isEmpty());
    Media::OwnedInterleavedAudio some(decoder.outSpec(), 4);
    // Gives the buffer a known content, so the final comparison shows that the decoder wrote
    // nothing audible into it.
    some.audioRef().setSilent();
    decoder.takeSamples(some.audio(), Media::InterleavedAudio());
    QCOMPARE(capture.warnings(), QStringList {"attempt to read from NullAudioDecoder"});
    QCOMPARE(some.audio().getSample(0, 0), qint16(0));
}

void TestDecoderInterfaces::fifoTakesAcrossBlocks()
{
    Media::AudioFifo fifo;
    // The ramp is a temporary that dies at the end of this statement, so the queue has to copy the
    // samples while pushing.
    fifo.push(ramp(0, 1000).audio());
    fifo.push(ramp(1000, 600).audio());
    QCOMPARE(fifo.samplesAvailableCount(), 1600);

    Media::OwnedInterleavedAudio out(mono16, 1200);
    fifo.take(out.audio());
    // The positions lie at both ends of the output and on both sides of the seam: 999 is the last
    // sample of the first block and 1000 the first of the second.
    for (int i : {0, 999, 1000, 1199})
        QCOMPARE(out.audio().getSample(i, 0), qint16(i));
    QCOMPARE(fifo.samplesAvailableCount(), 400);

    Media::OwnedInterleavedAudio rest(mono16, 400);
    fifo.take(rest.audio());
    // The first take used 200 samples of the second block, so the rest starts at 1200 and runs to
    // 1599.
    QCOMPARE(rest.audio().getSample(0, 0), qint16(1200));
    QCOMPARE(rest.audio().getSample(399, 0), qint16(1599));
    QCOMPARE(fifo.samplesAvailableCount(), 0);
}

// A request for more than the queue holds is met as far as possible: 500 samples are delivered, a
// warning is logged and the queue ends up empty. The other 300 places keep what the caller had
// there.
void TestDecoderInterfaces::fifoShortfall()
{
    MessageCapture capture;
    Media::AudioFifo fifo;
    fifo.push(ramp(1, 500).audio());
    Media::OwnedInterleavedAudio out(mono16, 800);
    // A negative marker cannot be mistaken for a ramp sample, as those run from 1 to 500, nor for
    // silence.
    for (int i = 0; i < 800; ++i)
        out.audioRef().setSample(i, 0, -7);
    fifo.take(out.audio());
    QCOMPARE(capture.warnings(), QStringList {"AudioFifo::takeSamples: not enough samples"});
    QCOMPARE(out.audio().getSample(0, 0), qint16(1));
    QCOMPARE(out.audio().getSample(499, 0), qint16(500));
    QCOMPARE(out.audio().getSample(500, 0), qint16(-7));
    QCOMPARE(out.audio().getSample(799, 0), qint16(-7));
    QCOMPARE(fifo.samplesAvailableCount(), 0);
}

void TestDecoderInterfaces::fifoEmptyPushSetsSpec()
{
    Media::AudioFifo fifo;
    QVERIFY(fifo.spec().isNull());
    Media::OwnedInterleavedAudio empty(mono16, 0);
    // No samples arrive, but the queue learns the format from the push. Later clear() removes the
    // samples and keeps that format.
    fifo.push(empty.audio());
    QCOMPARE(fifo.spec(), mono16);
    QCOMPARE(fifo.samplesAvailableCount(), 0);
    fifo.push(ramp(0, 10).audio());
    fifo.clear();
    QCOMPARE(fifo.samplesAvailableCount(), 0);
    QCOMPARE(fifo.spec(), mono16);
}

void TestDecoderInterfaces::fifoSharedBlocks()
{
    Media::AudioFifo fifo(mono16);
    fifo.pushBack(ramp(10, 5));
    // Pushed second but must come out first: the order is 0 to 4, then 10 to 14.
    fifo.pushFront(ramp(0, 5));
    QCOMPARE(fifo.samplesAvailableCount(), 10);
    Media::OwnedInterleavedAudio out(mono16, 10);
    fifo.take(out.audio());
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(out.audio().getSample(i, 0), qint16(i));
        QCOMPARE(out.audio().getSample(5 + i, 0), qint16(10 + i));
    }
}

// Pushes go into room the queue keeps after earlier pushes; sets taken in part, pushed after a
// partial take or larger than that room must still come out in order.
void TestDecoderInterfaces::fifoKeepsOrderWhileReusingRoom()
{
    MessageCapture capture;
    Media::AudioFifo fifo(mono16);
    int next = 0;
    int expected = 0;
    // next is the value the following push starts with and expected the one the following take
    // must begin with, so together the pushes form one unbroken ramp.
    const auto push = [&](int count) {
        fifo.push(ramp(next, count).audio());
        next += count;
    };
    const auto take = [&](int count) {
        Media::OwnedInterleavedAudio out(mono16, count);
        fifo.take(out.audio());
        for (int i = 0; i < count; ++i)
            QCOMPARE(out.audio().getSample(i, 0), qint16(expected + i));
        expected += count;
    };
    push(10);
    // Leaves 4 of the 10 samples, so the next push lands behind a block that is partly used.
    take(6);
    push(10);
    take(14);
    // Larger than anything pushed so far, and followed by a small push that has to line up behind
    // it.
    push(50);
    push(3);
    take(20);
    // Puts in a ready-made block between two copied pushes; the push of 5 must queue behind it and
    // not slip into room before it. It bypasses the lambda, so next is advanced by hand.
    fifo.pushBack(ramp(next, 7));
    next += 7;
    push(5);
    // Empties the queue exactly: 53 - 20 + 7 + 5 = 45. The last push and take then show that it
    // still works after being drained.
    take(45);
    QCOMPARE(fifo.samplesAvailableCount(), 0);
    push(8);
    take(8);
    // A take that ran short would have warned, so silence confirms that the sums above add up.
    QVERIFY(capture.warnings().isEmpty());
}

QTEST_GUILESS_MAIN(TestDecoderInterfaces)
#include "tst_decoderinterfaces.moc"
