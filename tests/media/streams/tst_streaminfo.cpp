/*
 * Checks that the small media value types in Media keep their contents through construction,
 * copying, JSON conversion and QDataStream round trips, and that the audio sample arithmetic and
 * text conversions give exact results. Qt Test runs the slots of one class; a slot with a matching
 * _data() slot runs once for each row of that table. Round trips go mostly through streamed(),
 * which writes a value, reads it back and reports whether the bytes were used up exactly. Where
 * warnings matter, a MessageCapture is created before the call under test, so that its list covers
 * that call. The slots share no state, so they can be run singly or in another order.
 */
#include "media/audio/OwnedInterleavedAudio.h"
#include "media/encodings/BitRate.h"
#include "media/streams/AudioSamplePositioner.h"
#include "media/streams/AudioStreamInfo.h"
#include "media/streams/BitDepthStrings.h"
#include "media/streams/DataStreamInfo.h"
#include "media/streams/EncodedPicture.h"
#include "media/streams/Frame.h"
#include "util/mem/BlockRef.h"

#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QDataStream>
#include <QtTest>

using namespace Media;

// descriptorJson_data() uses AudioDescriptor as a column type, and test columns need a type known
// to QMetaType. The macro specialises a template of Qt's, so it has to stand outside any namespace
// and before the first use.
Q_DECLARE_METATYPE(Media::AudioDescriptor)

namespace {

// Writes value to a byte array and returns what a default-constructed T becomes after reading it.
// The status leaves through a pointer because QCOMPARE expands to a bare return, which a function
// returning T cannot contain; callers do the comparing.
template<typename T>
T streamed(const T &value, QDataStream::Status *status = nullptr)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << value;
    }
    QDataStream in(bytes);
    T read;
    in >> read;
    // Bytes left over after a successful read mean that the two operators disagree about the
    // format. They are reported as ReadCorruptData, so a caller comparing with Ok also catches a
    // field that is written but never read.
    if (status)
        *status = in.atEnd() ? in.status() : QDataStream::ReadCorruptData;
    return read;
}

// The smallest descriptor used here that has MXF data and no mob ids. descriptorJson_data()
// repeats the same two entries in its expected map, so both places have to change together.
AudioDescriptor mxfDescriptor()
{
    AudioDescriptor descriptor;
    descriptor.setMxfData(QVariantMap {{"ChannelCount", 2}, {"QuantizationBits", 24}});
    return descriptor;
}

} // namespace

// Qt Test finds the tests through the meta-object, as private slots. A table is tied to its test
// only by name, so renaming positioner() without positioner_data() would leave its QFETCH calls
// without data.
class TestStreamInfo : public QObject
{
    Q_OBJECT

private slots:
    void containerPos_data();
    void containerPos();
    void containerPosStream();
    void descriptorJson_data();
    void descriptorJson();
    void essenceStart();
    void audioStreamInfo();
    void audioStreamInfoStream();
    void descriptorStreamChecksData();
    void dataStreamInfo_data();
    void dataStreamInfo();
    void positioner_data();
    void positioner();
    void positionerSumsToStart_data();
    void positionerSumsToStart();
    void positionerInvalidRate_data();
    void positionerInvalidRate();
    void positionerLargeFrames();
    void bitDepthStrings_data();
    void bitDepthStrings();
    void bitDepthUnknownText_data();
    void bitDepthUnknownText();
    void bitRate();
    void encodedPicture();
    void frames();
    void metaTypes();
};

void TestStreamInfo::containerPos_data()
{
    QTest::addColumn<ContainerPos>("pos");
    QTest::addColumn<bool>("valid");

    // A position is valid when it has a non-empty URL and an index of at least 0. The rows change
    // one of these at a time: index 0 is accepted, -1 is refused, and an empty URL is refused even
    // with index 0. The URL need not be local.
    QTest::newRow("default") << ContainerPos() << false;
    QTest::newRow("file, index 0") << ContainerPos(QUrl::fromLocalFile("/media/a.mxf"), 0) << true;
    QTest::newRow("file, index 3") << ContainerPos(QUrl::fromLocalFile("/media/a.mxf"), 3) << true;
    QTest::newRow("file, index -1") << ContainerPos(QUrl::fromLocalFile("/media/a.mxf"), -1) << false;
    QTest::newRow("empty URL, index 0") << ContainerPos(QUrl(), 0) << false;
    QTest::newRow("remote URL") << ContainerPos(QUrl("http://host/a.mp4"), 1) << true;
}

void TestStreamInfo::containerPos()
{
    QFETCH(ContainerPos, pos);
    QFETCH(bool, valid);
    QCOMPARE(pos.isValid(), valid);
    QCOMPARE(ContainerPos().streamIndex(), -1);
    QVERIFY(ContainerPos().file().isEmpty());
}

void TestStreamInfo::containerPosStream()
{
    QDataStream::Status status;
    // The path contains a space, so the URL must come back equal even where its encoded and
    // decoded forms differ.
    const ContainerPos read = streamed(ContainerPos(QUrl::fromLocalFile("/a b/c.mov"), 7), &status);
    QCOMPARE(status, QDataStream::Ok);
    QCOMPARE(read.file(), QUrl::fromLocalFile("/a b/c.mov"));
    QCOMPARE(read.streamIndex(), 7);

    // A truncated stream leaves the position alone.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << ContainerPos(QUrl::fromLocalFile("/x.mov"), 2);
    }
    // With the last byte gone, whatever was written last can no longer be read, though earlier
    // data still can. The target must keep both its old file and its old index, so reading has to
    // finish before either is assigned; otherwise the result would be a mix of two positions.
    bytes.chop(1);
    QDataStream in(bytes);
    ContainerPos kept(QUrl::fromLocalFile("/kept.mov"), 5);
    in >> kept;
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    QCOMPARE(kept.file(), QUrl::fromLocalFile("/kept.mov"));
    QCOMPARE(kept.streamIndex(), 5);
}

void TestStreamInfo::descriptorJson_data()
{
    QTest::addColumn<AudioDescriptor>("descriptor");
    QTest::addColumn<QVariantMap>("expected");

    const QVariantMap data {{"ChannelCount", 2}, {"QuantizationBits", 24}};

    // The mxf_descriptor_data key is present even when there is no data, and then holds an invalid
    // QVariant. The mob_ids key is different: it appears only once at least one id is set.
    QTest::newRow("empty") << AudioDescriptor() << QVariantMap {{"mxf_descriptor_data", QVariant()}};
    QTest::newRow("data, no ids") << mxfDescriptor() << QVariantMap {{"mxf_descriptor_data", data}};

    AudioDescriptor source = mxfDescriptor();
    source.setSourceMobId("urn:smpte:umid:060a2b34.01");
    QTest::newRow("source id only") << source
                                    << QVariantMap {{"mxf_descriptor_data", data},
                                           {"mob_ids", QVariantMap {{"source_mob_id", "urn:smpte:umid:060a2b34.01"}}}};

    // An id counts as set when its QString is not null. The empty string given as source id is not
    // null, so it appears in the map as "", while the row above leaves out the master and file
    // ids, which were never set.
    AudioDescriptor all;
    all.setMasterMobId("m");
    all.setFileMobId("f");
    all.setSourceMobId("");
    QTest::newRow("all ids, empty one counts")
        << all
        << QVariantMap {{"mxf_descriptor_data", QVariant()},
               {"mob_ids", QVariantMap {{"master_mob_id", "m"}, {"file_mob_id", "f"}, {"source_mob_id", ""}}}};
}

void TestStreamInfo::descriptorJson()
{
    QFETCH(AudioDescriptor, descriptor);
    QFETCH(QVariantMap, expected);

    const QVariantMap json = descriptor.toJSON().toMap();
    QCOMPARE(json, expected);
    // Through the base, as the probe result writes it.
    const DescriptorBase &base = descriptor;
    QCOMPARE(base.toJSON().toMap(), expected);

    // Copies keep the data and the ids; the stream form too.
    const AudioDescriptor copy = descriptor;
    QCOMPARE(copy.toJSON().toMap(), expected);
    QDataStream::Status status;
    const AudioDescriptor read = streamed(descriptor, &status);
    QCOMPARE(status, QDataStream::Ok);
    QCOMPARE(read.toJSON().toMap(), expected);
    // The map comparison is backed by a direct check of nullness, because a null and an empty
    // QString compare equal. QDataStream writes them differently, so the distinction can survive
    // the round trip.
    QCOMPARE(read.sourceMobId().isNull(), descriptor.sourceMobId().isNull());
}

void TestStreamInfo::essenceStart()
{
    // Without MXF data there is no map to put the offset into. The call must then do nothing;
    // creating a map just for the offset would turn an invalid descriptor into a valid one.
    AudioDescriptor empty;
    empty.setEssenceStart(4096);
    QVERIFY(!empty.isValid());
    QVERIFY(empty.mxfData().isNull());

    AudioDescriptor descriptor = mxfDescriptor();
    QVERIFY(descriptor.isValid());
    descriptor.setEssenceStart(4096);
    QCOMPARE(descriptor.mxfData().toMap().value("dataOffset"), QVariant(qint64(4096)));
    // QVariant comparison converts between number types, so the line above would also accept an
    // int holding 4096. The type is checked separately to keep the offset 64 bits wide.
    QCOMPARE(descriptor.mxfData().toMap().value("dataOffset").userType(), int(QMetaType::LongLong));
    QCOMPARE(descriptor.mxfData().toMap().value("ChannelCount"), QVariant(2));

    // Never overwritten.
    descriptor.setEssenceStart(8192);
    QCOMPARE(descriptor.mxfData().toMap().value("dataOffset"), QVariant(qint64(4096)));
}

void TestStreamInfo::audioStreamInfo()
{
    const AudioStreamInfo empty;
    QVERIFY(!empty.containerPos().isValid());
    QCOMPARE(empty.channelCount(), 0);
    QCOMPARE(empty.sampleRate(), 0);
    // An unknown length is an absent value, not 0, so it stays distinct from a stream that is
    // known to be empty.
    QVERIFY(empty.sampleSetCount().isAbsent());
    QCOMPARE(empty.encoding(), AudioEncoding::unknown());
    QCOMPARE(empty.encoding().internalName(), AudioEncoding::unknown().internalName());
    QVERIFY(!empty.descriptor().isValid());

    const ContainerPos pos(QUrl::fromLocalFile("/media/a.wav"), 0);
    // The count is in sample sets, one sample for every channel, not in single samples: 480000 at
    // 48000 Hz is ten seconds whatever the channel count.
    AudioStreamInfo info(pos, 2, 48000, Maybe<long long>(480000), AudioEncoding::pcm24LittleEndian(), mxfDescriptor());
    QCOMPARE(info.containerPos().file(), pos.file());
    QCOMPARE(info.channelCount(), 2);
    QCOMPARE(info.sampleRate(), 48000);
    QCOMPARE(info.sampleSetCount(), Maybe<long long>(480000));
    QCOMPARE(info.encoding(), AudioEncoding::pcm24LittleEndian());
    QVERIFY(info.descriptor().isValid());

    info.setContainerPos(ContainerPos(QUrl::fromLocalFile("/media/b.wav"), 3));
    info.setDescriptor(AudioDescriptor());
    QCOMPARE(info.containerPos().streamIndex(), 3);
    QVERIFY(!info.descriptor().isValid());
}

void TestStreamInfo::audioStreamInfoStream()
{
    AudioDescriptor descriptor = mxfDescriptor();
    descriptor.setFileMobId("file-mob");
    // 1LL << 40 needs more than 32 bits, and its low 32 bits are all zero. Narrowing the count
    // anywhere on the way would turn it into 0 and fail the comparison.
    const AudioStreamInfo info(ContainerPos(QUrl::fromLocalFile("/m/a.mxf"), 2), 8, 96000, Maybe<long long>(1LL << 40),
        AudioEncoding::pcm32FloatLittleEndian(), descriptor);

    // The default-constructed info covers the other branch of each optional part: an absent sample
    // count, an unknown encoding, an invalid position and a descriptor without data.
    for (const AudioStreamInfo &original : {info, AudioStreamInfo()}) {
        QDataStream::Status status;
        const AudioStreamInfo read = streamed(original, &status);
        QCOMPARE(status, QDataStream::Ok);
        QCOMPARE(read.containerPos().file(), original.containerPos().file());
        QCOMPARE(read.containerPos().streamIndex(), original.containerPos().streamIndex());
        QCOMPARE(read.channelCount(), original.channelCount());
        QCOMPARE(read.sampleRate(), original.sampleRate());
        QCOMPARE(read.sampleSetCount(), original.sampleSetCount());
        QCOMPARE(read.encoding(), original.encoding());
        QCOMPARE(read.descriptor().toJSON(), original.descriptor().toJSON());
    }
}

void TestStreamInfo::descriptorStreamChecksData()
{
    // MXF data claiming a list of 2^31 - 1 elements: refused before Qt reserves room for them.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // This is the start of a streamed QVariant written by hand: type id, null flag and element
        // count, nine bytes with no elements after them. Trying to read the elements would run out
        // of input and give ReadPastEnd, so the expected ReadCorruptData belongs to a refusal of
        // the count itself.
        out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(0x7fffffff);
    }
    AudioDescriptor descriptor = mxfDescriptor();
    const QVariant before = descriptor.toJSON();
    MessageCapture capture;
    QDataStream in(bytes);
    in >> descriptor;
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    // A refused read must leave the target as it was, so the descriptor still has the data it held
    // before.
    QCOMPARE(descriptor.toJSON(), before);
}

void TestStreamInfo::dataStreamInfo_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("expectedId");
    QTest::addColumn<QString>("shortName");

    // The ids are plain ints so that a row can hold a number without a known encoding. Such an id,
    // 77 here, falls back to the null encoding with id 0, and the test requires that to happen
    // without a warning.
    QTest::newRow("MXF data") << 300 << 300 << AncEncoding::mxfData().shortName();
    QTest::newRow("raw VBI 8-bit") << 2 << 2 << AncEncoding::rawVbi8bit().shortName();
    QTest::newRow("no encoding") << 0 << 0 << AncEncoding().shortName();
    QTest::newRow("unknown id") << 77 << 0 << AncEncoding().shortName();
}

void TestStreamInfo::dataStreamInfo()
{
    QFETCH(int, id);
    QFETCH(int, expectedId);
    QFETCH(QString, shortName);

    QVERIFY(DataStreamInfo().encoding().isNull());
    QVERIFY(!DataStreamInfo().containerPos().isValid());
    const ContainerPos pos(QUrl::fromLocalFile("/m/anc.mxf"), 1);
    QVERIFY(DataStreamInfo(pos).encoding().isNull());
    QCOMPARE(DataStreamInfo(pos).containerPos().streamIndex(), 1);

    MessageCapture capture;
    const DataStreamInfo info(pos, AncEncodingId::AncEncodingId(id));
    QCOMPARE(info.encoding().intId(), expectedId);
    QCOMPARE(info.encoding().shortName(), shortName);
    QCOMPARE(info.containerPos().file(), pos.file());
    QVERIFY(capture.warnings().isEmpty());

    QDataStream::Status status;
    const DataStreamInfo read = streamed(info, &status);
    QCOMPARE(status, QDataStream::Ok);
    QCOMPARE(read.encoding(), info.encoding());
    QCOMPARE(read.containerPos().file(), pos.file());
    QCOMPARE(read.containerPos().streamIndex(), 1);
}

void TestStreamInfo::positioner_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<int>("sampleRate");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<qint64>>("starts");
    QTest::addColumn<int>("maximum");

    // A frame starts at the exact position rounded up: start(f) = ceil(f * sampleRate *
    // denominator / numerator). Its count is the distance to the next start. At 25 frames per
    // second this is 48000 / 25 = 1920 with nothing to round.
    QTest::newRow("25 at 48k") << FrameRate(25, 1, false) << 48000 << QList<int> {1920, 1920, 1920}
                               << QList<qint64> {0, 1920, 3840} << 1920;
    // One frame lasts 48000 * 1001 / 30000 = 1601.6 samples. The exact starts 0, 1601.6, 3203.2,
    // 4804.8, 6406.4 and 8008 round up to the values listed. Frame 2 therefore gets 4805 - 3204 =
    // 1601 samples, and the pattern repeats after five frames, which hold 8008 samples.
    QTest::newRow("29.97 at 48k") << FrameRate(30000, 1001, true) << 48000
                                  << QList<int> {1602, 1602, 1601, 1602, 1601, 1602}
                                  << QList<qint64> {0, 1602, 3204, 4805, 6407, 8008} << 1602;
    QTest::newRow("29.97 at 44.1k") << FrameRate(30000, 1001, false) << 44100
                                    << QList<int> {1472, 1471, 1472, 1471, 1472, 1471}
                                    << QList<qint64> {0, 1472, 2943, 4415, 5886, 7358} << 1472;
    // At 800.8 samples a frame, four frames of 801 run 0.8 ahead of the exact position, and the
    // fifth makes up for it with 800: 4004 - 3204.
    QTest::newRow("59.94 at 48k") << FrameRate(60000, 1001, false) << 48000 << QList<int> {801, 801, 801, 801, 800}
                                  << QList<qint64> {0, 801, 1602, 2403, 3204} << 801;
    QTest::newRow("24 at 48k") << FrameRate(24, 1, false) << 48000 << QList<int> {2000, 2000} << QList<qint64> {0, 2000}
                               << 2000;
    // A sample rate of 0 gives zero for every start and count. Only a negative rate appears among
    // the invalid rows below.
    QTest::newRow("no samples") << FrameRate(25, 1, false) << 0 << QList<int> {0, 0} << QList<qint64> {0, 0} << 0;
}

void TestStreamInfo::positioner()
{
    QFETCH(FrameRate, rate);
    QFETCH(int, sampleRate);
    QFETCH(QList<int>, counts);
    QFETCH(QList<qint64>, starts);
    QFETCH(int, maximum);

    const AudioSamplePositioner positioner(rate, sampleRate);
    for (int f = 0; f < counts.size(); ++f)
        QCOMPARE(positioner.sampleCountForFrame(f), counts.at(f));
    for (int f = 0; f < starts.size(); ++f)
        QCOMPARE(positioner.startSampleForFrame(f), starts.at(f));
    QCOMPARE(positioner.maxSampleCountForFrame(), maximum);
    // Frame 0 starts exactly at 0, so its count is the frame length rounded up, and no later frame
    // can exceed that. The maximum can thus be used to size a buffer for any frame.
    QCOMPARE(positioner.maxSampleCountForFrame(), positioner.sampleCountForFrame(0));
}

void TestStreamInfo::positionerSumsToStart_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<int>("sampleRate");

    QTest::newRow("23.976 at 48k") << FrameRate(24000, 1001, false) << 48000;
    QTest::newRow("29.97 at 44.1k") << FrameRate(30000, 1001, true) << 44100;
    QTest::newRow("59.94 at 96k") << FrameRate(60000, 1001, true) << 96000;
    QTest::newRow("50 at 32k") << FrameRate(50, 1, false) << 32000;
    // An unusual fraction that still divides evenly: 11025 * 3 / 7 = 4725 samples a frame.
    QTest::newRow("odd rate") << FrameRate(7, 3, false) << 11025;
}

void TestStreamInfo::positionerSumsToStart()
{
    QFETCH(FrameRate, rate);
    QFETCH(int, sampleRate);

    const AudioSamplePositioner positioner(rate, sampleRate);
    qint64 sum = 0;
    for (int k = 0; k < 3000; ++k) {
        // Adding up the counts must reach each start exactly, so that consecutive frames leave no
        // gap and no overlap. An error of a single sample would stay in the sum and fail at the
        // next frame. The 44.1k row repeats only after 100 frames (147147 samples), so 3000 frames
        // cover its cycle many times.
        QCOMPARE(positioner.startSampleForFrame(k), sum);
        const int count = positioner.sampleCountForFrame(k);
        QVERIFY(count <= positioner.maxSampleCountForFrame());
        sum += count;
    }
}

void TestStreamInfo::positionerInvalidRate_data()
{
    QTest::addColumn<FrameRate>("rate");
    QTest::addColumn<int>("sampleRate");

    QTest::newRow("null rate") << FrameRate() << 48000;
    QTest::newRow("zero numerator") << FrameRate(0, 1, false) << 48000;
    QTest::newRow("zero denominator") << FrameRate(25, 0, false) << 48000;
    QTest::newRow("negative sample rate") << FrameRate(25, 1, false) << -48000;
}

// A rate without frames per second used to divide by zero.
void TestStreamInfo::positionerInvalidRate()
{
    QFETCH(FrameRate, rate);
    QFETCH(int, sampleRate);

    MessageCapture capture;
    const AudioSamplePositioner positioner(rate, sampleRate);
    // The warning comes from the constructor and must be the only one. The object stays usable
    // afterwards and answers 0 to all three queries, so a caller can go on without checking first.
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("AudioSamplePositioner::CTOR: invalid frame rate or sample rate:"));
    QCOMPARE(positioner.startSampleForFrame(10), qint64(0));
    QCOMPARE(positioner.sampleCountForFrame(10), 0);
    QCOMPARE(positioner.maxSampleCountForFrame(), 0);
}

void TestStreamInfo::positionerLargeFrames()
{
    // Frame numbers near the top of the int range: no overflow of the frame number or the product.
    const AudioSamplePositioner positioner(FrameRate(30000, 1001, true), 192000);
    const int last = std::numeric_limits<int>::max();
    // Start plus count is the start of frame last + 1, a number that no longer fits an int; hence
    // the qint64 conversion before the addition. Adding 29999 before dividing by 30000 rounds up,
    // as the positioner does. The product is about 4.1e17, well within qint64.
    QCOMPARE(positioner.startSampleForFrame(last) + positioner.sampleCountForFrame(last),
        (qint64(192000) * 1001 * (qint64(last) + 1) + 29999) / 30000);
    // A frame lasts 192000 * 1001 / 30000 = 6406.4 samples, so each count is one of the two
    // neighbouring whole numbers.
    QVERIFY(positioner.sampleCountForFrame(last) == 6406 || positioner.sampleCountForFrame(last) == 6407);

    // One frame here lasts 2147483647 seconds, about 4.1e14 samples. The exact start of the last
    // frame, near 8.9e23, is beyond qint64, so only the sign is tested: the result must not wrap
    // to a negative or zero position.
    const AudioSamplePositioner huge(FrameRate(1, std::numeric_limits<int>::max(), false), 192000);
    QVERIFY(huge.startSampleForFrame(last) > 0);
}

void TestStreamInfo::bitDepthStrings_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<QString>("text");

    QTest::newRow("1") << 1 << "1-bit";
    QTest::newRow("5") << 5 << "5-bit";
    QTest::newRow("8") << 8 << "8-bit";
    QTest::newRow("10") << 10 << "10-bit";
    QTest::newRow("12") << 12 << "12-bit";
    QTest::newRow("16") << 16 << "16-bit";
}

void TestStreamInfo::bitDepthStrings()
{
    QFETCH(int, depth);
    QFETCH(QString, text);

    MessageCapture capture;
    QCOMPARE(stringFromBitDepth(BitDepth(depth)), text);
    QCOMPARE(int(bitDepthFromString(text)), depth);
    // Parsing ignores case, so "8-BIT" also gives 8.
    QCOMPARE(int(bitDepthFromString(text.toUpper())), depth);
    // This stands before the two unknown depths below, so it covers the known depths only and says
    // nothing about warnings for 24 or 0.
    QVERIFY(capture.warnings().isEmpty());

    QCOMPARE(stringFromBitDepth(BitDepth(24)), QStringLiteral("?-bit"));
    QCOMPARE(stringFromBitDepth(BitDepth(0)), QStringLiteral("?-bit"));
}

void TestStreamInfo::bitDepthUnknownText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("warning");

    // Matching is on the whole text apart from case: a leading blank is not trimmed. The "?-bit"
    // marker cannot be read back either, so a depth of 24 written as text and parsed again ends up
    // as 8, with a warning.
    QTest::newRow("24-bit") << "24-bit"
                            << "BitDepth string \"24-bit\" not recognised";
    QTest::newRow("empty") << ""
                           << "BitDepth string \"\" not recognised";
    QTest::newRow("blank around") << " 8-bit"
                                  << "BitDepth string \" 8-bit\" not recognised";
    QTest::newRow("unknown marker") << "?-bit"
                                    << "BitDepth string \"?-bit\" not recognised";
}

void TestStreamInfo::bitDepthUnknownText()
{
    QFETCH(QString, text);
    QFETCH(QString, warning);

    MessageCapture capture;
    // Unknown text yields 8 rather than an error value, so the warning is the only sign that the
    // depth was not really read. Comparing the whole list also demands that there is just one.
    QCOMPARE(int(bitDepthFromString(text)), 8);
    QCOMPARE(capture.warnings(), QStringList {warning});
}

void TestStreamInfo::bitRate()
{
    const BitRate rate = BitRate::fromBit(50000000);
    QCOMPARE(rate.asIntBit(), 50000000);
    QCOMPARE(rate.asDoubleMbit(), 50.0);
    QCOMPARE(BitRate().asDoubleMbit(), 0.0);
    // The constructor taking a double counts in Mbit, not bits: 12.5 becomes 12500000.
    QCOMPARE(BitRate(12.5).asIntBit(), 12500000);
    // 1.9999999 Mbit is 1999999.9 bits. The fraction is cut off, not rounded, so the result stays
    // below 2000000.
    QCOMPARE(BitRate::fromMbit(1.9999999).asIntBit(), 1999999);
}

void TestStreamInfo::encodedPicture()
{
    const EncodedPicture empty;
    QVERIFY(empty.isNull());
    // A null picture still reports FrameTypeI, so the frame type cannot be used to tell whether
    // there is a picture; isNull() has to be asked.
    QCOMPARE(empty.frameType(), FrameTypeI);
    QCOMPARE(empty.headerFlags(), 0);
    QCOMPARE(empty.displayDelta(), 0);

    Mem::BlockRef block = Mem::BlockRef::allocate(64);
    block.section().fillWithZeros();
    const EncodedPicture picture(-2, FrameTypeB, 0x81, block.section());
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.frameType(), FrameTypeB);
    QCOMPARE(picture.headerFlags(), 0x81);
    QCOMPARE(picture.displayDelta(), -2);
    QCOMPARE(picture.data().size(), 64);

    // The picture does not keep its bytes alive.
    block.clear();
    // Clearing the block drops its memory, and the picture turns null instead of holding on to it.
    // Whoever creates an EncodedPicture has to keep the block for as long as the bytes are needed.
    QVERIFY(picture.isNull());
}

void TestStreamInfo::frames()
{
    Picture picture;
    picture.setPixelPacking(FrameFormat::PackingUYVY422);
    const AudioSpec spec(AudioPacking::le16(), 48000, 2);
    OwnedInterleavedAudio owned(spec, 1920);
    OwnedInterleavedAudio raw(spec, 1920);
    // 1600 sample sets instead of 1920 make the decoded audio recognisable when it is read back
    // from the six-part frame.
    OwnedInterleavedAudio decoded(spec, 1600);
    const Data data(AncPacket(), AncEncodingId::MxfData);
    // Stays in scope to the end of the test because essence refers to its memory without owning
    // it. The bytes are left unfilled, as no check reads them.
    Mem::BlockRef block = Mem::BlockRef::allocate(16);
    const EncodedPicture essence(0, FrameTypeP, 0, block.section());

    const Frame empty;
    QVERIFY(empty.isNull());
    QVERIFY(empty.rawEssencePicture().isNull());
    QVERIFY(empty.audio().isNull());
    QVERIFY(empty.data().isNull());

    // The shorter constructors leave the parts they do not take null: this one has no raw essence
    // and no decoded audio, and the five-part form below lacks only the decoded audio.
    const Frame three(picture, owned.audio(), data);
    QVERIFY(!three.isNull());
    QCOMPARE(three.picture().pixelPacking(), FrameFormat::PackingUYVY422);
    QCOMPARE(three.audio().sampleSetCount(), 1920);
    QVERIFY(three.rawEssencePicture().isNull());
    QVERIFY(three.rawAudioEssence().isNull());
    QVERIFY(three.rawDecodedAudio().isNull());
    QCOMPARE(three.data().encodingId(), AncEncodingId::MxfData);

    const Frame five(picture, essence, owned.audio(), raw.audio(), data);
    QCOMPARE(five.rawEssencePicture().frameType(), FrameTypeP);
    QCOMPARE(five.rawAudioEssence().sampleSetCount(), 1920);
    QVERIFY(five.rawDecodedAudio().isNull());

    const Frame six(picture, essence, owned.audio(), raw.audio(), decoded.audio(), data);
    QCOMPARE(six.rawDecodedAudio().sampleSetCount(), 1600);
    // Shared, not copied.
    QCOMPARE(six.audio().data().constCharPtr(), owned.audio().data().constCharPtr());

    // Audio without a picture is still a null frame.
    const Frame soundOnly(Picture(), owned.audio(), Data());
    // isNull() follows the picture alone, so code that wants the sound must ask audio() and not
    // skip the frame because it is null.
    QVERIFY(soundOnly.isNull());
    QVERIFY(!soundOnly.audio().isNull());

    // Frames behave as values: changing the aspect ratio through the copy must not reach the
    // picture that three still holds.
    Frame frame = three;
    frame.setDisplayAspectRatio(AspectRatio(AspectRatio::Display16_9));
    QCOMPARE(frame.picture().displayAspectRatio(), AspectRatio(AspectRatio::Display16_9));
    QVERIFY(!three.picture().displayAspectRatio().isValid());
}

void TestStreamInfo::metaTypes()
{
    // Looking a type up by name works only with the exact registered spelling, including the
    // Media:: prefix. An unregistered name would give QMetaType::UnknownType instead of the id of
    // the C++ type.
    QCOMPARE(QMetaType::type("Media::ContainerPos"), qMetaTypeId<ContainerPos>());
    QCOMPARE(QMetaType::type("Media::AudioStreamInfo"), qMetaTypeId<AudioStreamInfo>());
    QCOMPARE(QMetaType::type("Media::DataStreamInfo"), qMetaTypeId<DataStreamInfo>());
    QCOMPARE(QMetaType::type("Media::Frame"), qMetaTypeId<Frame>());

    // Variants stream through the registered operators.
    const QVariant read = streamedVariant(QVariant::fromValue(ContainerPos(QUrl::fromLocalFile("/v.mov"), 4)));
    QCOMPARE(read.value<ContainerPos>().streamIndex(), 4);
}

// Runs the tests with a QCoreApplication, so no display is needed. The class with Q_OBJECT is
// defined in this .cpp, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestStreamInfo)
#include "tst_streaminfo.moc"
