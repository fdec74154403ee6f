/*
 * Exercises operations on interleaved sample buffers: extracting chosen channels, laying sources
 * side by side, doubling the rate, joining, and allocating, copying or converting blocks. An
 * OwnedInterleavedAudio holds memory and hands out InterleavedAudio views, so a typical case fills
 * an owner, runs an operation on its view and reads the samples back through the owner. For
 * extraction, a bit array gives the positions of a buffer's channels: the n-th set bit belongs to
 * the n-th channel, and channels meet where their positions are equal. Many cases also shorten the
 * memory below what the view claims, or capture warnings to see how an operation is refused.
 */
#include "media/audio/InterleavedAudio.h"
#include "media/audio/OwnedInterleavedAudio.h"
#include "util/mem/BlockRef.h"
#include "util/mem/ConstSection.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QBitArray>
#include <QLoggingCategory>
#include <QtTest>

using Media::AudioPacking;
using Media::AudioSpec;
using Media::InterleavedAudio;
using Media::OwnedInterleavedAudio;

namespace {

// Two bytes a sample, so a stereo set takes four bytes; byte counts in the cases below follow from
// this.
AudioSpec le16(int channels)
{
    return AudioSpec(AudioPacking::le16(), 48000, channels);
}

// An owned le16 buffer holding the samples, set after set.
OwnedInterleavedAudio filled(int channels, const QList<qint16> &samples)
{
    // The set count is an integer division, so the list must hold whole sets: four samples over
    // two channels give two sets.
    OwnedInterleavedAudio owned(le16(channels), samples.size() / channels);
    // Sample i goes to set i / channels and channel i % channels: with two channels, sample 3
    // lands in set 1, channel 1.
    for (int i = 0; i < samples.size(); ++i)
        owned.audioRef().setSample(i / channels, i % channels, samples.at(i));
    return owned;
}

// The inverse of filled(): the result has the same set-by-set order, so expected lists can be
// written just like the lists that buffers are filled from.
QList<qint16> samplesOf(const InterleavedAudio &audio)
{
    QList<qint16> samples;
    for (int set = 0; set < audio.sampleSetCount(); ++set) {
        for (int channel = 0; channel < audio.channelCount(); ++channel)
            samples << audio.getSample(set, channel);
    }
    return samples;
}

} // namespace

class TestAudioChannels : public QObject
{
    Q_OBJECT

private slots:
    void mixCompatible();
    void extract();
    void extractIncompatible();
    void extractBadSelections();
    void copySingleChannelStaysInsideTheSection_data();
    void copySingleChannelStaysInsideTheSection();
    void extractToMonoBuffers();
    void extractRunsOfChannels();
    void interleave();
    void interleaveMonoStreams_data();
    void interleaveMonoStreams();
    void doubleFrequency();
    void copyAndJoin();
    void ownedBuffers();
    void createByExtractAndConversion();
    void ownedCopyFrom();
    void reAllocMem();
};

// A null view is compatible on either side. Between real ones the channel count may differ, as 2
// and 8 do here, but not the set count, the frequency or the byte order.
void TestAudioChannels::mixCompatible()
{
    const OwnedInterleavedAudio stereo(le16(2), 10);
    QVERIFY(InterleavedAudio::mixCompatible(InterleavedAudio(), stereo.audio()));
    QVERIFY(InterleavedAudio::mixCompatible(stereo.audio(), InterleavedAudio()));
    QVERIFY(InterleavedAudio::mixCompatible(stereo.audio(), OwnedInterleavedAudio(le16(8), 10).audio()));
    QVERIFY(!InterleavedAudio::mixCompatible(stereo.audio(), OwnedInterleavedAudio(le16(2), 11).audio()));
    QVERIFY(!InterleavedAudio::mixCompatible(
        stereo.audio(), OwnedInterleavedAudio(le16(2).withFrequency(44100), 10).audio()));
    QVERIFY(!InterleavedAudio::mixCompatible(
        stereo.audio(), OwnedInterleavedAudio(AudioSpec(AudioPacking::be16(), 48000, 2), 10).audio()));
}

void TestAudioChannels::extract()
{
    OwnedInterleavedAudio source = filled(2, {21, 31, 22, 32});
    OwnedInterleavedAudio dest = filled(4, {1, 1, 1, 1, 1, 1, 1, 1});
    InterleavedAudio view = dest.audio();
    // Positions 0 and 1 have no counterpart in the source, so those channels are overwritten with
    // zero instead of keeping their 1s. Positions 2 and 3 take the source's two channels, which
    // makes the first set 0, 0, 21, 31.
    InterleavedAudio::extractChannels(view, bitsOf(4, {0, 1, 2, 3}), source.audio(), bitsOf(4, {2, 3}));
    QCOMPARE(samplesOf(dest.audio()), QList<qint16>({0, 0, 21, 31, 0, 0, 22, 32}));

    // Positions in a wider numbering: the destination holds 1, 3 and 6; the source 0, 3 and 6.
    OwnedInterleavedAudio three = filled(3, {10, 13, 16, 20, 23, 26});
    OwnedInterleavedAudio picked = filled(3, {9, 9, 9, 9, 9, 9});
    view = picked.audio();
    // Position 1 is absent from the source, so destination channel 0 becomes zero. Positions 3 and
    // 6 are the second and third channel on both sides and carry 13 and 16. No destination channel
    // asks for position 0, so 10 and 23 are dropped. The two bit arrays may differ in length, here
    // 8 and 7.
    InterleavedAudio::extractChannels(view, bitsOf(8, {1, 3, 6}), three.audio(), bitsOf(7, {0, 3, 6}));
    QCOMPARE(samplesOf(picked.audio()), QList<qint16>({0, 13, 16, 0, 23, 26}));
}

void TestAudioChannels::extractIncompatible()
{
    // Two sets against one: the layouts agree, and the length alone makes the pair incompatible.
    OwnedInterleavedAudio source = filled(2, {1, 2, 3, 4});
    OwnedInterleavedAudio dest = filled(2, {7, 7});
    InterleavedAudio view = dest.audio();
    MessageCapture capture;
    InterleavedAudio::extractChannels(view, bitsOf(2, {0, 1}), source.audio(), bitsOf(2, {0, 1}));
    QCOMPARE(capture.warnings(),
        QStringList() << "InterleavedAudio::extractChannels: incompatible dest and source"
                      << "InterleavedAudio::extractChannels: source \"le 16\" 2 ch @ "
                         "48000 Hz , 2 samples"
                      << "InterleavedAudio::extractChannels: dest \"le 16\" 2 ch @ "
                         "48000 Hz , 1 samples");
    // A refused extraction changes nothing: the 7s are neither overwritten nor zeroed.
    QCOMPARE(samplesOf(dest.audio()), QList<qint16>({7, 7}));
}

void TestAudioChannels::extractBadSelections()
{
    // More positions than channels, and a source selection that runs out: stays inside everything.
    OwnedInterleavedAudio source = filled(2, {1, 2, 3, 4});
    OwnedInterleavedAudio dest = filled(2, {7, 7, 7, 7});
    InterleavedAudio view = dest.audio();
    // Position 0 is destination channel 0 and has no source, hence the zeros. Position 1 is
    // destination channel 1 and the source's first channel, hence 1 and 3. The later positions
    // would need a third destination channel and are ignored.
    InterleavedAudio::extractChannels(view, bitsOf(6, {0, 1, 2, 3, 4, 5}), source.audio(), bitsOf(6, {1, 2, 3}));
    QCOMPARE(samplesOf(dest.audio()), QList<qint16>({0, 1, 0, 3}));

    // Here the bits are channel numbers, paired in order. Destination channel 0 takes source
    // channel 1, giving 2 and 4; destination channel 1 finds no second source bit and is zeroed.
    InterleavedAudio::copyOrZeroSelectedChannels(view, bitsOf(2, {0, 1}), source.audio(), bitsOf(2, {1}));
    QCOMPARE(samplesOf(dest.audio()), QList<qint16>({2, 0, 4, 0}));

    // Channels that do not exist are never touched.
    InterleavedAudio::copySingleChannel(view, 2, source.audio(), 0);
    InterleavedAudio::copySingleChannel(view, 0, source.audio(), 5);
    InterleavedAudio::copySingleChannel(view, -1, source.audio(), 0);
    QCOMPARE(samplesOf(dest.audio()), QList<qint16>({2, 0, 4, 0}));
    // Nor samples of another width.
    OwnedInterleavedAudio wide(AudioSpec(AudioPacking::le24(), 48000, 2), 2);
    wide.audioRef().setSilent();
    InterleavedAudio::copySingleChannel(view, 1, wide.audio(), 0);
    QCOMPARE(samplesOf(dest.audio()), QList<qint16>({2, 0, 4, 0}));
}

// Neighbouring channels move together, set by set. Whatever the width of the run and wherever
// either section ends, even inside the last set, every channel gets exactly the sets that copying
// it alone would give it, and no byte outside either section is touched.
void TestAudioChannels::extractRunsOfChannels()
{
    const int sets = 5;
    const int sourceChannels = 13;
    // These packings store 2, 3, 4 and 8 bytes a sample, so with the channel counts below the runs
    // come in many byte widths.
    for (const AudioPacking &packing :
        {AudioPacking::le16(), AudioPacking::le24(), AudioPacking::le24in32(), AudioPacking::le64()}) {
        const int width = packing.bytesPerStoredSample();
        for (int destChannels : {1, 2, 3, 5, 8, 11}) {
            // Destination channel i takes source channel i + 1, except one gap in the middle.
            QList<int> sourceOf;
            // For 8 destination channels this gives 1, 2, 3, 4, 6, 7, 8, 9: two runs of four
            // around the skipped source channel 5. With up to three channels there is a single
            // run. With 11 the list ends at 12, the last of the 13 source channels.
            for (int i = 0; i < destChannels; ++i)
                sourceOf << (i + 1 + (i >= 4 ? 1 : 0));
            // Source positions equal source channel numbers, so a destination bit directly names
            // the channel wanted. sourceOf ascends, which makes the n-th set bit belong to
            // destination channel n, as the extraction pairs them.
            QBitArray sourcePositions(16);
            QBitArray destPositions(16);
            for (int c = 0; c < sourceChannels; ++c)
                sourcePositions.setBit(c);
            for (int s : sourceOf)
                destPositions.setBit(s);
            // Nothing missing; one byte missing, which cuts the very last sample; or a sample and
            // a byte, which drops that one and cuts the one before it.
            for (int destShort : {0, 1, width + 1}) {
                // A source one byte short cuts channel 12 in the last set, which is taken by the
                // 11-channel destination alone.
                for (int sourceShort : {0, 1}) {
                    const int destStride = destChannels * width;
                    const int sourceStride = sourceChannels * width;
                    Mem::BlockRef sourceBlock = Mem::BlockRef::allocate(sets * sourceStride - sourceShort);
                    // Source bytes run from 1 to 251 and are never zero, so a sample wrongly
                    // zeroed shows up. As 251 is prime, the pattern does not fall into step with
                    // the source strides of 26, 39, 52 or 104 bytes.
                    for (int i = 0; i < sourceBlock->size(); ++i)
                        sourceBlock->startPtr()[i] = char(i % 251 + 1);
                    Mem::BlockRef destBlock = Mem::BlockRef::allocate(sets * destStride - destShort);
                    destBlock.section().fillWithChar(char(0xEE));
                    // Both views go on claiming five sets even where their section is shorter, so
                    // the extraction has to go by the section's real size.
                    const InterleavedAudio source(
                        AudioSpec(packing, 48000, sourceChannels), sets, sourceBlock.section());
                    InterleavedAudio dest(AudioSpec(packing, 48000, destChannels), sets, destBlock.section());

                    // The reference: each channel alone, a sample wherever it lies wholly in both sections.
                    QByteArray expected = destBlock.constSection().copyToByteArray();
                    const QByteArray from = sourceBlock.constSection().copyToByteArray();
                    for (int c = 0; c < destChannels; ++c) {
                        for (int set = 0; set < sets; ++set) {
                            const int to = set * destStride + c * width;
                            const int at = set * sourceStride + sourceOf.at(c) * width;
                            // With le16, two channels and one byte missing, the block has 19
                            // bytes. The last sample would start at 18 and end at 20, so it is
                            // left out altogether rather than half written. The same holds when
                            // the source sample is the one cut.
                            if (to + width <= expected.size() && at + width <= from.size())
                                expected.replace(to, width, from.mid(at, width));
                        }
                    }
                    InterleavedAudio::extractChannels(dest, destPositions, source, sourcePositions);
                    // A failure leaves the slot at once, so the message has to name the
                    // combination that was being tried.
                    QVERIFY2(destBlock.constSection().copyToByteArray() == expected,
                        qPrintable(QStringLiteral("%1, %2 channels, short by %3 and %4")
                                       .arg(packing.longName())
                                       .arg(destChannels)
                                       .arg(destShort)
                                       .arg(sourceShort)));
                }
            }
        }
    }
}

void TestAudioChannels::copySingleChannelStaysInsideTheSection_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("destChannel");
    QTest::addColumn<int>("sourceChannel");
    QTest::addColumn<int>("sectionBytes");
    QTest::addColumn<QByteArray>("expected");

    // Three sets of 16-bit samples; bytes the copy must not reach hold ee.
    QTest::newRow("stereo, whole section") << 2 << 1 << 0 << 12 << QByteArray("eeee0100eeee0300eeee0500");
    // Channel 1 of the last set needs bytes 10 and 11, but the section ends after byte 10. The
    // sample is skipped whole, so byte 10 keeps its ee.
    QTest::newRow("stereo, last sample one byte short") << 2 << 1 << 1 << 11 << QByteArray("eeee0200eeee0400eeeeee");
    // With the same 11 bytes, channel 0 of the last set lies at bytes 8 and 9 and still fits. An
    // incomplete last set must not cost the channels that are complete in it.
    QTest::newRow("stereo, first channel of a short last set")
        << 2 << 0 << 1 << 11 << QByteArray("0200eeee0400eeee0600ee");
    QTest::newRow("mono, whole section") << 1 << 0 << 1 << 6 << QByteArray("020004000600");
    QTest::newRow("mono, one byte short") << 1 << 0 << 1 << 5 << QByteArray("02000400ee");
}

void TestAudioChannels::copySingleChannelStaysInsideTheSection()
{
    QFETCH(int, channels);
    QFETCH(int, destChannel);
    QFETCH(int, sourceChannel);
    QFETCH(int, sectionBytes);
    QFETCH(QByteArray, expected);

    const OwnedInterleavedAudio source = filled(2, {1, 2, 3, 4, 5, 6});
    // A block of exactly the section's bytes, so that the sanitizer sees any write past it.
    const Mem::BlockRef block = Mem::BlockRef::allocate(sectionBytes);
    block.section().fillWithChar(char(0xee));
    // The view is told three sets whatever the section's size; the copy must find the end by the
    // section and not by this count.
    InterleavedAudio dest(le16(channels), 3, block.section());
    InterleavedAudio::copySingleChannel(dest, destChannel, source.audio(), sourceChannel);
    QCOMPARE(block.constSection().copyToByteArray().toHex(), expected);
}

void TestAudioChannels::extractToMonoBuffers()
{
    OwnedInterleavedAudio source = filled(2, {21, 31, 22, 32});
    // The views in monos do not keep memory alive, so their owners have to stay in this list for
    // as long as the views are used.
    QList<OwnedInterleavedAudio> owners;
    QVector<InterleavedAudio> monos;
    for (int i = 0; i < 4; ++i) {
        owners << filled(1, {5, 5});
        monos << owners.last().audio();
    }

    // Filter rules apply to the whole process. They are reset right after the call and before the
    // first check, because a failing check returns and would leave the category switched on for
    // later slots.
    QLoggingCategory::setFilterRules("media.interleavedAudio.debug=true");
    MessageCapture capture;
    // One buffer for each destination position: buffers 0 and 1 match no source position and have
    // their 5s zeroed, while 2 and 3 receive the two source channels.
    InterleavedAudio::extractChannels(monos, bitsOf(4, {0, 1, 2, 3}), source.audio(), bitsOf(4, {2, 3}));
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(samplesOf(monos.at(0)), QList<qint16>({0, 0}));
    QCOMPARE(samplesOf(monos.at(1)), QList<qint16>({0, 0}));
    QCOMPARE(samplesOf(monos.at(2)), QList<qint16>({21, 22}));
    QCOMPARE(samplesOf(monos.at(3)), QList<qint16>({31, 32}));
    const QStringList debugs = capture.debugs();
    QCOMPARE(debugs.size(), 5);
    QVERIFY2(debugs.at(0).startsWith("extractChannels: destPositions"), qPrintable(debugs.at(0)));
    QVERIFY2(debugs.at(0).endsWith(", destBuffers 4"), qPrintable(debugs.at(0)));
    QVERIFY2(debugs.at(1).endsWith(", destChannels 2"), qPrintable(debugs.at(1)));
    QVERIFY(debugs.at(2).startsWith("extractChannels: copyPositions"));
    QVERIFY(debugs.at(3).startsWith("extractChannels: copyToChans"));
    QVERIFY(debugs.at(4).startsWith("extractChannels: copyFromChans"));

    // Debug output is off unless switched on.
    capture.clear();
    InterleavedAudio::extractChannels(monos, bitsOf(4, {0, 1, 2, 3}), source.audio(), bitsOf(4, {2, 3}));
    QCOMPARE(capture.debugs(), QStringList());

    InterleavedAudio::extractChannels(QVector<InterleavedAudio>(), bitsOf(4, {0}), source.audio(), bitsOf(4, {0}));
    QCOMPARE(capture.warnings(), QStringList() << "InterleavedAudio::extractChannels: empty destination");

    // Only the first destination is tested for compatibility.
    capture.clear();
    OwnedInterleavedAudio longer = filled(1, {1, 2, 3});
    InterleavedAudio::extractChannels(
        QVector<InterleavedAudio>() << longer.audio(), bitsOf(1, {0}), source.audio(), bitsOf(1, {0}));
    // As many warnings as extractIncompatible() spells out for an interleaved destination, and
    // again the samples stay as they were.
    QCOMPARE(capture.warnings().size(), 3);
    QCOMPARE(samplesOf(longer.audio()), QList<qint16>({1, 2, 3}));
}

void TestAudioChannels::interleave()
{
    OwnedInterleavedAudio mono = filled(1, {1, 2});
    OwnedInterleavedAudio stereo = filled(2, {11, 12, 21, 22});
    OwnedInterleavedAudio three(le16(3), 2);
    InterleavedAudio view = three.audio();
    // Sources fill the destination's channels in list order: the mono one becomes channel 0, the
    // stereo one channels 1 and 2, so the first set reads 1, 11, 12.
    InterleavedAudio::interleave(view, {mono.audio(), stereo.audio()});
    QCOMPARE(samplesOf(three.audio()), QList<qint16>({1, 11, 12, 2, 21, 22}));

    OwnedInterleavedAudio four = filled(4, {0, 0, 0, 0, 0, 0, 0, 0});
    view = four.audio();
    MessageCapture capture;
    // One and two channels do not add up to four. The call is refused instead of leaving the
    // fourth channel empty.
    InterleavedAudio::interleave(view, {mono.audio(), stereo.audio()});
    QCOMPARE(capture.warnings(),
        QStringList() << "InterleavedAudio::interleave: dest channels 4 don't match total of source "
                         "channels 3");
    QCOMPARE(samplesOf(four.audio()), QVector<qint16>(8, 0).toList());

    capture.clear();
    OwnedInterleavedAudio shortMono = filled(1, {1});
    // Both the set count and the channel total are wrong here, yet just the compatibility warning
    // appears: that check comes first and ends the call.
    InterleavedAudio::interleave(view, {shortMono.audio()});
    QCOMPARE(capture.warnings(), QStringList() << "InterleavedAudio::interleave: incompatible dest and source");
}

// Mono 16-bit streams side by side, as the output audio stream lays them: in whole blocks of
// eight sets and the sets after them, for eight streams and for other counts.
void TestAudioChannels::interleaveMonoStreams_data()
{
    QTest::addColumn<int>("streams");
    QTest::addColumn<int>("sets");
    // With blocks of eight sets, 1 and 7 stay below a block, 8 is exactly one, and 21 is two
    // blocks with five sets left over.
    for (int streams : {1, 3, 8})
        for (int sets : {1, 7, 8, 21})
            QTest::addRow("%d streams, %d sets", streams, sets) << streams << sets;
}

void TestAudioChannels::interleaveMonoStreams()
{
    QFETCH(int, streams);
    QFETCH(int, sets);
    QList<OwnedInterleavedAudio> sources;
    QList<InterleavedAudio> views;
    for (int c = 0; c < streams; ++c) {
        QList<qint16> samples;
        // Stream and set can be read off the value: stream 2, set 3 holds 1503. With at most 21
        // sets no value occurs twice, and the range of -500 to 6520 fits a qint16.
        for (int i = 0; i < sets; ++i)
            samples << qint16(1000 * c + i - 500);
        sources << filled(1, samples);
        views << sources.last().audio();
    }
    OwnedInterleavedAudio out(le16(streams), sets);
    InterleavedAudio view = out.audio();
    InterleavedAudio::interleave(view, views);
    QList<qint16> expected;
    // Sets outside, streams inside: the sources were filled the other way round, stream by stream.
    for (int i = 0; i < sets; ++i)
        for (int c = 0; c < streams; ++c)
            expected << qint16(1000 * c + i - 500);
    QCOMPARE(samplesOf(out.audio()), expected);
}

void TestAudioChannels::doubleFrequency()
{
    OwnedInterleavedAudio source = filled(1, {100, -200});
    OwnedInterleavedAudio dest(le16(1).withFrequency(96000), 4);
    InterleavedAudio view = dest.audio();
    InterleavedAudio::doubleFrequency(view, source.audio());
    QCOMPARE(samplesOf(dest.audio()), QList<qint16>({100, 100, -200, -200}));

    OwnedInterleavedAudio stereo = filled(2, {1, 2, 3, 4});
    OwnedInterleavedAudio stereoDest(le16(2).withFrequency(96000), 4);
    view = stereoDest.audio();
    // Whole sets are repeated, giving 1, 2, 1, 2, and not single samples, which would give 1, 1,
    // 2, 2 and mix up the channels.
    InterleavedAudio::doubleFrequency(view, stereo.audio());
    QCOMPARE(samplesOf(stereoDest.audio()), QList<qint16>({1, 2, 1, 2, 3, 4, 3, 4}));

    MessageCapture capture;
    // The two refusals are kept apart: here the length of 4 fits but the rate is not doubled, and
    // below the rate fits but 3 sets are not twice 2.
    OwnedInterleavedAudio sameRate(le16(1), 4);
    view = sameRate.audio();
    InterleavedAudio::doubleFrequency(view, source.audio());
    OwnedInterleavedAudio wrongLength(le16(1).withFrequency(96000), 3);
    view = wrongLength.audio();
    InterleavedAudio::doubleFrequency(view, source.audio());
    QCOMPARE(capture.warnings(),
        QStringList() << "InterleavedAudio::doubleFrequency: incompatible specs \"le 16\" 1 "
                         "ch @ 48000 Hz \"le 16\" 1 ch @ 48000 Hz"
                      << "InterleavedAudio::doubleFrequency: incompatible lengths 3 2");
}

void TestAudioChannels::copyAndJoin()
{
    QList<qint16> firstSamples;
    QList<qint16> secondSamples;
    for (int i = 0; i < 200; ++i) {
        firstSamples << qint16(i);
        secondSamples << qint16(-i);
    }
    // 200 samples over two channels are 100 sets or 400 bytes a part, so the joined audio needs
    // 200 sets and 800 bytes.
    OwnedInterleavedAudio first = filled(2, firstSamples);
    OwnedInterleavedAudio second = filled(2, secondSamples);

    OwnedInterleavedAudio joined(le16(2), 200);
    QVERIFY(joined.audioRef().copyAndJoin(first.audio(), second.audio()));
    QCOMPARE(joined.audio().sampleSetCount(), 200);
    QCOMPARE(samplesOf(joined.audio()), firstSamples + secondSamples);

    // This buffer takes the parts' specification.
    OwnedInterleavedAudio other(AudioSpec(AudioPacking::be24(), 1, 1), 800 / 3 + 1);
    // Its 267 mono sets of three bytes make 801 bytes, just enough for the 800 needed. Room is
    // judged by bytes, and the destination's old specification is replaced rather than compared.
    QVERIFY(other.audioRef().copyAndJoin(first.audio(), second.audio()));
    QCOMPARE(other.audio().spec(), le16(2));

    OwnedInterleavedAudio tooShort(le16(2), 200);
    // One byte less than the join needs, while the view still claims 200 sets: the memory decides,
    // not the count.
    tooShort.reAllocMem(799);
    MessageCapture capture;
    QVERIFY(!tooShort.audioRef().copyAndJoin(first.audio(), second.audio()));
    QCOMPARE(capture.warnings(), QStringList() << "InterleavedAudio::copyAndJoin incompatible size");

    capture.clear();
    OwnedInterleavedAudio mono = filled(1, {1, 2});
    // The parts have to agree with each other; a stereo and a mono part cannot be joined.
    QVERIFY(!joined.audioRef().copyAndJoin(first.audio(), mono.audio()));
    QCOMPARE(capture.warnings(), QStringList() << "InterleavedAudio::copyAndJoin incompatible spec");

    capture.clear();
    // A null part or a null destination also gives false, but without a warning, so a caller has
    // to look at the return value.
    QVERIFY(!joined.audioRef().copyAndJoin(first.audio(), InterleavedAudio()));
    InterleavedAudio null;
    QVERIFY(!null.copyAndJoin(first.audio(), second.audio()));
    QCOMPARE(capture.warnings(), QStringList());
}

void TestAudioChannels::ownedBuffers()
{
    OwnedInterleavedAudio none;
    QVERIFY(!none.hasMem());
    QVERIFY(none.audio().isNull());
    QVERIFY(!none.hasEnoughMem(1));

    OwnedInterleavedAudio owned(AudioSpec(AudioPacking::le24in32(), 48000, 2), 1920);
    QVERIFY(owned.hasMem());
    // 1920 sets of two channels at four stored bytes a sample: the 24-bit samples take up 32 bits
    // each.
    QCOMPARE(owned.mem().size(), 15360);
    QVERIFY(owned.hasEnoughMem(15360));
    QVERIFY(!owned.hasEnoughMem(15361));
    QCOMPARE(owned.audio().data().size(), 15360);
    QCOMPARE(owned.audio().sampleSetCount(), 1920);

    // Copies share the block; views die with the last owner.
    InterleavedAudio view;
    {
        OwnedInterleavedAudio copy = owned;
        copy.audioRef().setSilent();
        // The original gives up its share first, leaving the copy as sole owner. The view then
        // works until the copy goes at the end of the scope, and reports null data afterwards
        // instead of pointing at released memory.
        owned = OwnedInterleavedAudio();
        view = copy.audio();
        QVERIFY(!view.data().isNull());
    }
    QVERIFY(view.data().isNull());

    MessageCapture capture;
    // 172800000 sets of 24 bytes are 4147200000 bytes, more than a signed 32-bit int can count.
    // The constructor warns and leaves an empty block.
    OwnedInterleavedAudio huge(AudioSpec(AudioPacking::le24(), 48000, 8), 48000 * 3600);
    QCOMPARE(capture.warnings(), QStringList() << "OwnedAudio: can't allocate 4147200000 bytes");
    QCOMPARE(huge.mem().size(), 0);
    // The view says more than the block holds: operations stay inside it.
    huge.audioRef().setChannelSilent(0);
    QCOMPARE(huge.audio().levels().channelCount(), 8);
}

void TestAudioChannels::createByExtractAndConversion()
{
    OwnedInterleavedAudio stereo = filled(2, {1, 2, 3, 4});
    // The destination selection sets the channel count, three, and the source gives the rest of
    // the specification and the set count. Position 2 has no source channel, so the third channel
    // is silent.
    const OwnedInterleavedAudio three
        = OwnedInterleavedAudio::createByExtract(bitsOf(3, {0, 1, 2}), stereo.audio(), bitsOf(2, {0, 1}));
    QCOMPARE(three.audio().spec(), le16(3));
    QCOMPARE(three.audio().sampleSetCount(), 2);
    QCOMPARE(samplesOf(three.audio()), QList<qint16>({1, 2, 0, 3, 4, 0}));

    const QByteArray le24 = QByteArray::fromHex("010203040506070809101112");
    OwnedInterleavedAudio source(AudioSpec(AudioPacking::le24(), 44100, 2), 2);
    // Two sets of two three-byte samples are 12 bytes, exactly the length of the literal, so the
    // block is filled to its end.
    memcpy(source.mem().charPtr(), le24.constData(), size_t(le24.size()));
    const OwnedInterleavedAudio converted
        = OwnedInterleavedAudio::createByConversion(source.audio(), AudioPacking::le16());
    QCOMPARE(converted.audio().spec(), AudioSpec(AudioPacking::le16(), 44100, 2));
    QCOMPARE(converted.audio().sampleSetCount(), 2);
    // In little-endian order the lowest byte comes first, so going to 16 bits drops 01, 04, 07 and
    // 10 and keeps the two upper bytes of each sample.
    QCOMPARE(converted.mem().copyToByteArray().toHex(), QByteArray("0203050608091112"));

    const OwnedInterleavedAudio copy = OwnedInterleavedAudio::createByCopy(source.audio());
    QCOMPARE(copy.mem().copyToByteArray(), le24);
    // Equal bytes at another address: createByCopy() duplicates the memory, whereas copying an
    // owner shares the block.
    QVERIFY(copy.mem().constCharPtr() != source.mem().constCharPtr());
    const OwnedInterleavedAudio empty = OwnedInterleavedAudio::createByCopy(source.audio().left(0));
    QCOMPARE(empty.audio().sampleSetCount(), 0);
}

void TestAudioChannels::ownedCopyFrom()
{
    OwnedInterleavedAudio source = filled(2, {1, 2, 3, 4});
    OwnedInterleavedAudio dest(le16(2), 2);
    dest.copyFrom(source.audio());
    QCOMPARE(samplesOf(dest.audio()), QList<qint16>({1, 2, 3, 4}));

    // Another specification, or too little room: nothing, silently.
    MessageCapture capture;
    // Four mono sets take the same 8 bytes as the source, so here the specification alone stops
    // the copy. The next buffer has the right specification but room for one set of the two.
    OwnedInterleavedAudio other = filled(1, {9, 9, 9, 9});
    other.copyFrom(source.audio());
    OwnedInterleavedAudio small = filled(2, {9, 9});
    small.copyFrom(source.audio());
    QCOMPARE(capture.warnings(), QStringList());
    QCOMPARE(samplesOf(other.audio()), QList<qint16>({9, 9, 9, 9}));
    QCOMPARE(samplesOf(small.audio()), QList<qint16>({9, 9}));
}

void TestAudioChannels::reAllocMem()
{
    OwnedInterleavedAudio owned(le16(2), 100);
    // This replaces the memory and leaves specification and set count alone: the view still claims
    // 100 sets, which need 400 bytes, over a block of 40.
    owned.reAllocMem(40);
    QCOMPARE(owned.audio().spec(), le16(2));
    QCOMPARE(owned.audio().sampleSetCount(), 100);
    QCOMPARE(owned.audio().data().size(), 40);
    QVERIFY(!owned.hasEnoughMem(le16(2).bytesForStoredSets(100)));
    // Within the new block whatever the count says.
    owned.audioRef().setChannelSilent(1);
    MessageCapture capture;
    // Set 10 would start at byte 40, just past the block, although it is well within the claimed
    // 100 sets. The read gives 0 and a warning.
    QCOMPARE(owned.audio().getSample(10, 0), qint16(0));
    QCOMPARE(capture.warnings(), QStringList() << "InterleavedAudio::getSample out of range 0 10 2 100");
}

QTEST_GUILESS_MAIN(TestAudioChannels)
#include "tst_audiochannels.moc"
