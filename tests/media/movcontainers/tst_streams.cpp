// The MOV streams over small movies made in memory: the sound codes and byte orders, blocks of
// uncompressed sound, caption samples, the video stream's encodings and rates, GOP starts from
// the sync and partial sync tables, and sizes a file's tables give that its bytes do not hold.
#include "media/mov/Reader.h"
#include "media/movcontainers/MovAudioStream.h"
#include "media/movcontainers/MovDataStream.h"
#include "media/movcontainers/MovVideoStream.h"
#include "media/readers/Packet.h"

#include "MessageCapture.h"
#include "MovieBytes.h"
#include "MpegVideoBytes.h"

#include <QRandomGenerator>
#include <QtTest>

#include <memory>

// QTest::addColumn and QFETCH carry their values in QVariant, so both types must be known to the
// meta-type system before a test table names them.
Q_DECLARE_METATYPE(Media::AudioEncoding)
Q_DECLARE_METATYPE(MovieBytes::Track)

using MovieBytes::Track;

namespace {

// A movie of the tracks, read, with its device.
struct Movie
{
    // Builds the movie's bytes from the tracks and parses them at once, so a test can go straight
    // to the reader's track lists.
    explicit Movie(const QList<Track> &tracks, const QByteArray &extraMoov = {})
        : device(MovieBytes::movie(tracks, extraMoov))
        , reader(&device)
    {
    }
    // Takes finished bytes, for tests that need them before parsing, such as the one that puts an
    // edit list into the track first.
    explicit Movie(const QByteArray &bytes)
        : device(bytes)
        , reader(&device)
    {
    }
    // Must stay declared ahead of the reader: members are initialized in this order, and the
    // reader is given the device's address and reads through it.
    MovieBytes::Device device;
    Mov::Reader reader;
};

// One table entry per sample set, each lasting one tick of 1/48000 s. The size of a set has to be
// channels times bytes per sample: the default 4 is 16-bit stereo, 24-bit stereo needs 6 and
// 32-bit stereo 8. The defaults give 16 sets in two chunks of 8.
Track sound(const QByteArray &code, const QByteArray &specific, int sampleSets = 16, int perChunk = 8, int setSize = 4)
{
    Track track;
    track.handler = "soun";
    track.code = code;
    track.specific = specific;
    track.timescale = 48000;
    track.samplesPerChunk = perChunk;
    for (int i = 0; i < sampleSets; ++i) {
        track.durations << 1;
        track.sizes << setSize;
    }
    return track;
}

// Three coded frames of 1024 sample sets with sizes that all differ, so a frame read with its
// neighbour's size shows. The extra bytes go into the sound description, which is where the tests
// put the esds atom or leave it out.
Track compressedSound(const QByteArray &code, const QByteArray &extra)
{
    Track track;
    track.handler = "soun";
    track.code = code;
    track.specific = MovieBytes::soundV0(2, 16, 48000, extra);
    track.timescale = 48000;
    track.durations = {1024, 1024, 1024};
    track.sizes = {100, 120, 90};
    return track;
}

// Sizes and payloads are filled in step, one of each per sample. An empty sample is kept as an
// entry of size 0, which the captions test relies on.
Track captionTrack(const QByteArray &code, const QList<QByteArray> &samples)
{
    Track track;
    track.handler = "clcp";
    track.code = code;
    track.timescale = 30000;
    for (const QByteArray &sample : samples) {
        track.durations << 1001;
        track.sizes << sample.size();
        track.payloads << sample;
    }
    return track;
}

// Copies the bytes, so the result stays valid after the stream moves on. A null section and an
// empty one both become an empty array, so a test that must tell them apart asks the section
// itself.
QByteArray bytesOf(const Mem::ConstSection &section)
{
    return section.size() > 0 ? QByteArray(section.constCharPtr(), section.size()) : QByteArray();
}

// The tests name frames from 0 while the sync tables count samples from 1: {0, 12, 24} becomes {1,
// 13, 25}. The marker -1 becomes 0, and the caller switches the table off in that case.
QList<int> numbersFrom1(const QList<int> &frames)
{
    QList<int> numbers;
    for (int frame : frames)
        numbers << frame + 1;
    return numbers;
}

// The GOP start the walk back over every frame gives, without a limit on how far.
Maybe<int> walkedGopStart(const Mov::VideoTrack &track, int frame)
{
    // Decoding from a partial sync frame needs one more partial sync frame before it, so the first
    // one met is passed over and the second ends the walk. With partial frames 700 and 900 and a
    // start at 1000, 900 is passed and 700 returned; a full sync frame at 800 would be returned
    // instead.
    bool partialSeen = false;
    // A frame past the end starts at the last frame. A negative one never enters the loop and
    // gives the absent value.
    for (int i = qMin(frame, track.frameCount() - 1); i >= 0; --i) {
        const int type = track.frameSyncType(i);
        if (type == 2)
            return i;
        if (type == 1) {
            if (partialSeen)
                return i;
            partialSeen = true;
        }
    }
    // Also reached when a single partial sync frame was met and nothing before it: one alone is
    // not enough to start from.
    return Maybe<int>();
}

// Going forward, full and partial sync frames count alike, and the first one met is taken. With
// none left the result is the frame count, even for a frame beyond it.
int walkedGopStartAtOrAfter(const Mov::VideoTrack &track, int frame)
{
    for (int i = qMax(frame, 0); i < track.frameCount(); ++i) {
        if (track.frameSyncType(i) != 0)
            return i;
    }
    return track.frameCount();
}

// A device whose reads stop short at a position, as a file cut while it was open.
class ShortDevice : public MovieBytes::Device
{
public:
    // The end is a position in the file, not a number of bytes per read. size() is not overridden,
    // so the device still reports its whole length and a check against the size passes; the
    // shortage shows when the bytes are read.
    ShortDevice(const QByteArray &bytes, qint64 end)
        : MovieBytes::Device(bytes)
        , m_end(end)
    {
    }

protected:
    // A read that crosses the end is cut to what is left before it, and one that starts at or
    // behind the end gives 0 bytes, not an error.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 left = m_end - pos();
        return left <= 0 ? 0 : MovieBytes::Device::readData(data, qMin(maxSize, left));
    }

private:
    qint64 m_end;
};

} // namespace

// Qt Test runs each slot named with _data first to fill a table, then calls its namesake once per
// row. Most tests build a small movie in memory, take a track from the reader and put a stream
// over it.
class TestMovStreams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void soundEncodings_data();
    void soundEncodings();
    void soundCodes_data();
    void soundCodes();
    void uncompressedBlocks();
    void compressedFrames_data();
    void compressedFrames();
    void seekToSample();
    void captions();
    void sizesTheFileCannotHold_data();
    void sizesTheFileCannotHold();
    void shortReadGivesNoPacket();
    void videoEncodings_data();
    void videoEncodings();
    void xdcamExInMp4v_data();
    void xdcamExInMp4v();
    void codecConfigurationNeeded_data();
    void codecConfigurationNeeded();
    void standardizeFpsFromDouble_data();
    void standardizeFpsFromDouble();
    void standardizeFpsFromRational_data();
    void standardizeFpsFromRational();
    void trackRates_data();
    void trackRates();
    void gopStarts_data();
    void gopStarts();
    void gopStartsAgainstTheWalk_data();
    void gopStartsAgainstTheWalk();
};

void TestMovStreams::initTestCase()
{
    // Qt Test calls initTestCase once before the other slots, so the tables that ask encodings for
    // their internal names run after this too.
    Media::VideoEncoding::initMap();
}

// Each row pairs a sound description with the encoding expected from it. The same code can give
// different byte orders by the description's version, so code, version and sample width are varied
// together. An empty warning means that none may appear.
void TestMovStreams::soundEncodings_data()
{
    QTest::addColumn<Track>("track");
    QTest::addColumn<Media::AudioEncoding>("encoding");
    QTest::addColumn<QString>("warning");

    using A = Media::AudioEncoding;
    using namespace MovieBytes;
    QTest::newRow("sowt") << sound("sowt", soundV0(2, 16, 48000)) << A::pcm16LittleEndian() << "";
    QTest::newRow("twos") << sound("twos", soundV0(2, 16, 48000)) << A::pcm16BigEndian() << "";
    QTest::newRow("in24, version 1") << sound("in24", soundV1(2, 24, 48000, 3), 16, 8, 6) << A::pcm24BigEndian() << "";
    // The same description as the row before, with an extra atom inside that turns the byte order
    // from big-endian to little-endian.
    QTest::newRow("in24, version 1 with enda")
        << sound("in24", soundV1(2, 24, 48000, 3, littleEndianWave("in24")), 16, 8, 6) << A::pcm24LittleEndian() << "";
    // Without the version 1 fields the expected order turns round: in24, in32 and fl32 are
    // little-endian in version 0 and big-endian in version 1.
    QTest::newRow("in24, version 0") << sound("in24", soundV0(2, 24, 48000), 16, 8, 6) << A::pcm24LittleEndian() << "";
    QTest::newRow("s24b, version 1") << sound("s24b", soundV1(2, 24, 48000, 3), 16, 8, 6) << A::pcm24BigEndian() << "";
    QTest::newRow("in32, version 1") << sound("in32", soundV1(2, 32, 48000, 4), 16, 8, 8) << A::pcm32BigEndian() << "";
    QTest::newRow("in32, version 0") << sound("in32", soundV0(2, 32, 48000), 16, 8, 8) << A::pcm32LittleEndian() << "";
    QTest::newRow("fl32, version 1") << sound("fl32", soundV1(2, 32, 48000, 4), 16, 8, 8) << A::pcm32FloatBigEndian()
                                     << "";
    // The last letter of the code does not choose the byte order: in version 1, f32l and f32b are
    // both expected big-endian.
    QTest::newRow("f32l, version 1") << sound("f32l", soundV1(2, 32, 48000, 4), 16, 8, 8) << A::pcm32FloatBigEndian()
                                     << "";
    QTest::newRow("f32b, version 1") << sound("f32b", soundV1(2, 32, 48000, 4), 16, 8, 8) << A::pcm32FloatBigEndian()
                                     << "";
    QTest::newRow("fl32, version 0") << sound("fl32", soundV0(2, 32, 48000), 16, 8, 8) << A::pcm32FloatLittleEndian()
                                     << "";
    // The last argument of soundV2 holds the format flags: 1 stands for float and 2 for
    // big-endian. So 3 is big-endian float, 1 little-endian float, 2 big-endian integers and 0
    // little-endian integers.
    QTest::newRow("lpcm float, big-endian")
        << sound("lpcm", soundV2(2, 48000, 32, 3), 16, 8, 8) << A::pcm32FloatBigEndian() << "";
    QTest::newRow("lpcm float, little-endian")
        << sound("lpcm", soundV2(2, 48000, 32, 1), 16, 8, 8) << A::pcm32FloatLittleEndian() << "";
    QTest::newRow("lpcm 32-bit integers")
        << sound("lpcm", soundV2(2, 48000, 32, 0), 16, 8, 8) << A::pcm32LittleEndian() << "";
    QTest::newRow("lpcm 24-bit big-endian")
        << sound("lpcm", soundV2(2, 48000, 24, 2), 16, 8, 6) << A::pcm24BigEndian() << "";
    // The float flag is set here, yet 16-bit sound is expected as integers: the flag matters for
    // 32-bit samples.
    QTest::newRow("lpcm 16-bit, the float flag not asked")
        << sound("lpcm", soundV2(2, 48000, 16, 1), 16, 8, 4) << A::pcm16LittleEndian() << "";
    // Two channels of one byte make a set of 2 bytes; the warning speaks of the 1 byte per sample,
    // not of the set.
    QTest::newRow("lpcm 8-bit") << sound("lpcm", soundV2(2, 48000, 8, 0), 16, 8, 2) << A::unknown()
                                << "Media::MovAudioStream: lpcm with unhandled bytes per sample 1";
    QTest::newRow("mp4a, MPEG-4 audio") << compressedSound("mp4a", esds(0x40)) << A::aac() << "";
    // A descriptor with another object type gives the unknown encoding silently, while a missing
    // descriptor, as in the next row, gives it with a warning.
    QTest::newRow("mp4a of another object type") << compressedSound("mp4a", esds(0x6b)) << A::unknown() << "";
    QTest::newRow("mp4a without descriptor")
        << compressedSound("mp4a", QByteArray()) << A::unknown() << "MovAudioStream: mp4a without profile indication";
}

void TestMovStreams::soundEncodings()
{
    QFETCH(Track, track);
    QFETCH(Media::AudioEncoding, encoding);
    QFETCH(QString, warning);

    Movie movie({track});
    QCOMPARE(movie.reader.audioTracks().size(), 1);
    Media::MovAudioStream stream(&movie.device, movie.reader.audioTracks().first());
    QVERIFY(stream.init());
    // Set up after init(), so that the list holds what encoding() itself reports. The lists are
    // compared whole: an extra warning fails the row just as a missing one does.
    MessageCapture capture;
    QCOMPARE(stream.encoding(), encoding);
    QCOMPARE(capture.warnings(), warning.isEmpty() ? QStringList() : QStringList {warning});
}

void TestMovStreams::soundCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<Media::AudioEncoding>("encoding");

    using A = Media::AudioEncoding;
    QTest::newRow(".mp3") << ".mp3" << A::mpegLayer3();
    QTest::newRow("ac-3") << "ac-3" << A::ac3();
    QTest::newRow("ec-3") << "ec-3" << A::eac3();
    // The track asked has a version 0 description, so s24b comes out little-endian here, though
    // the version 1 row of the other table expects big-endian.
    QTest::newRow("s24b like in24") << "s24b" << A::pcm24LittleEndian();
    QTest::newRow("unknown") << "alaw" << A::unknown();
}

// Codes a version-0 description of another format is asked about.
void TestMovStreams::soundCodes()
{
    QFETCH(QString, code);
    QFETCH(Media::AudioEncoding, encoding);

    Movie movie({sound("sowt", MovieBytes::soundV0(2, 16, 48000))});
    Media::MovAudioStream stream(&movie.device, movie.reader.audioTracks().first());
    MessageCapture capture;
    // The code is handed in directly, past the track's own. The result still depends on the track,
    // whose description supplies the version.
    QCOMPARE(stream.encodingForFourCC(Media::FourCC(code.toLatin1().constData())), encoding);
    // The warning names the track's own code.
    QCOMPARE(capture.warnings().contains("Media::MovAudioStream: unhandled audio \"sowt\""),
        encoding == Media::AudioEncoding::unknown());
}

// 48 kHz stereo in chunks of 24000 sample sets: blocks of at most 10000, none across chunks.
void TestMovStreams::uncompressedBlocks()
{
    // 48000 sets of 4 bytes in two chunks of 24000, which is one second of sound.
    Track track = sound("sowt", MovieBytes::soundV0(2, 16, 48000), 48000, 24000);
    Movie movie({track});
    Media::MovAudioStream stream(&movie.device, movie.reader.audioTracks().first());
    QCOMPARE(stream.sampleCount(), 48000);
    QCOMPARE(stream.sampleSetCount(), Maybe<long long>(48000));
    QCOMPARE(stream.channelCount(), 2);
    QCOMPARE(stream.sampleRate(), 48000);
    QByteArray all;
    QList<int> sizes;
    // Each piece is reported as used in full before the next is asked for. An empty section marks
    // the end of the stream and ends the loop.
    for (Mem::ConstSection data = stream.getData(); data.size() > 0; data = stream.getData()) {
        sizes << data.size();
        all += bytesOf(data);
        stream.consumeData(data.size());
    }
    // A chunk of 24000 sets splits into 10000, 10000 and 4000; at 4 bytes a set that is 40000,
    // 40000 and 16000 bytes. The second chunk starts afresh instead of filling up the short block.
    QCOMPARE(sizes, (QList<int> {40000, 40000, 16000, 40000, 40000, 16000}));
    QByteArray expected;
    for (int i = 0; i < 48000; ++i)
        expected += track.payload(i);
    // The sizes alone would not show a block read from the wrong place, so the joined bytes are
    // compared with the payloads in order.
    QCOMPARE(all, expected);
    // The position counts sample sets, not bytes: 48000, though 192000 bytes were read.
    QCOMPARE(stream.movPos(), 48000);
}

void TestMovStreams::compressedFrames_data()
{
    // Chooses the last frame's length: 0 for 1024 sample sets, 1 for 500. A seek of -1 means that
    // the stream is read without seeking. Positions are those expected after each frame is
    // fetched.
    QTest::addColumn<int>("code");
    QTest::addColumn<qint64>("seek");
    QTest::addColumn<QList<int>>("frames");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<long long>("leading");

    // Four frames of 1024 sample sets; two are decoded ahead of the one that holds the
    // position, and the sets before the position are the stream's leading sets.
    QTest::newRow("from the start") << 0 << qint64(-1) << QList<int> {0, 1, 2, 3} << QList<int> {1024, 2048, 3072, 4096}
                                    << 0LL;
    // Position 1030 lies in frame 1, which covers 1024 to 2047. Two frames earlier would be before
    // the stream, so reading starts at frame 0 and 1030 sets lead. Frame 0 ends at 1024, short of
    // the target, so the position stays at 1030 until frame 1 takes it to 2048.
    QTest::newRow("into the second frame")
        << 0 << qint64(1030) << QList<int> {0, 1, 2, 3} << QList<int> {1030, 2048, 3072, 4096} << 1030LL;
    // Position 3100 lies in frame 3, so reading starts at frame 1, whose first set is 1024: 3100 -
    // 1024 = 2076 sets lead. Frames 1 and 2 end at 2048 and 3072, both before the target, so the
    // position holds at 3100 for two fetches and then goes to 4096.
    QTest::newRow("into the last frame") << 0 << qint64(3100) << QList<int> {1, 2, 3} << QList<int> {3100, 3100, 4096}
                                         << 3100LL - 1024;
    // Position 2048 is the first set of frame 2, so two whole frames, 0 and 1, are decoded ahead
    // of it: 2 * 1024 = 2048 leading sets.
    QTest::newRow("at a frame's start") << 0 << qint64(2048) << QList<int> {0, 1, 2, 3}
                                        << QList<int> {2048, 2048, 3072, 4096} << 2048LL;
    // A shorter last frame ends the stream with its sets.
    QTest::newRow("short last frame") << 1 << qint64(-1) << QList<int> {0, 1, 2, 3}
                                      << QList<int> {1024, 2048, 3072, 3572} << 0LL;
}

// One coded frame per packet, the position at the end of the frame's sets.
void TestMovStreams::compressedFrames()
{
    QFETCH(int, code);
    QFETCH(qint64, seek);
    QFETCH(QList<int>, frames);
    QFETCH(QList<int>, positions);
    QFETCH(long long, leading);

    Track track = compressedSound("mp4a", MovieBytes::esds(0x40));
    // Durations and sizes are replaced together, as each frame needs an entry in both. With the
    // short last frame the stream holds 3 * 1024 + 500 = 3572 sets.
    track.durations = {1024, 1024, 1024, code == 1 ? 500 : 1024};
    track.sizes = {100, 120, 90, 80};
    Movie movie({track});
    Media::MovAudioStream stream(&movie.device, movie.reader.audioTracks().first());
    QCOMPARE(stream.audioTrack()->isVFR(), false);
    QCOMPARE(stream.sampleCount(), qint64(code == 1 ? 3572 : 4096));
    if (seek >= 0)
        QVERIFY(stream.seekToSample(seek));
    // The count is handed over once: the second call must give 0, or a caller asking again would
    // drop the same sets twice.
    QCOMPARE(stream.takeLeadingSampleSets(), leading);
    QCOMPARE(stream.takeLeadingSampleSets(), 0LL);
    // The position is checked between getData and consumeData, so it is already at the end of the
    // frame when the frame is handed out, before its bytes are reported used.
    for (int i = 0; i < frames.size(); ++i) {
        QCOMPARE(bytesOf(stream.getData()), track.payload(frames.at(i)));
        QCOMPARE(stream.movPos(), qint64(positions.at(i)));
        stream.consumeData(track.sizes.at(frames.at(i)));
    }
    QVERIFY(stream.getData().isNull());
}

void TestMovStreams::seekToSample()
{
    // 100 sets in chunks of 30: sets 0 to 29, 30 to 59, 60 to 89 and a last chunk of 10.
    Track track = sound("twos", MovieBytes::soundV0(2, 16, 48000), 100, 30);
    Movie movie({track});
    Media::MovAudioStream stream(&movie.device, movie.reader.audioTracks().first());
    // Valid positions run from 0 to 99; the count itself is refused, as is a negative one. A
    // refused seek must leave the position where it was.
    QVERIFY(!stream.seekToSample(100));
    QVERIFY(!stream.seekToSample(-1));
    QCOMPARE(stream.movPos(), 0);
    QVERIFY(stream.seekToSample(99));
    QCOMPARE(bytesOf(stream.getData()), track.payload(99));
    QCOMPARE(bytesOf(stream.getPacketByIndex(99)), track.payload(99));
    // From set 25 the block runs to the end of its chunk, set 29, and no further: five sets, 20
    // bytes.
    QVERIFY(stream.seekToSample(25));
    QCOMPARE(bytesOf(stream.getData()),
        track.payload(25) + track.payload(26) + track.payload(27) + track.payload(28) + track.payload(29));
}

void TestMovStreams::captions()
{
    // Each filled sample is a whole cdat atom, while the packets are expected to hold what is
    // inside it. The empty second sample stands between filled ones, to show that the stream gets
    // past it.
    const QList<QByteArray> samples {AtomBytes::atom("cdat", QByteArray::fromHex("9420")), QByteArray(),
        AtomBytes::atom("cdat", QByteArray::fromHex("94ae9452")), AtomBytes::atom("cdat", QByteArray::fromHex("c845"))};
    Movie movie(QList<Track> {captionTrack("c608", samples), captionTrack("c708", samples)});
    QCOMPARE(movie.reader.captionTracks().size(), 2);
    Media::MovDataStream cea608(&movie.device, movie.reader.captionTracks().at(0));
    Media::MovDataStream cea708(&movie.device, movie.reader.captionTracks().at(1));
    QCOMPARE(int(cea608.ancEncoding()), 101);
    QCOMPARE(int(cea708.ancEncoding()), 102);
    QCOMPARE(cea608.frameCount(), 4);

    // Unlike the sound and video streams, nothing is reported as consumed here: each getData call
    // moves on by one sample.
    const Media::Data first = cea608.getData();
    QCOMPARE(first.packets().size(), 1);
    QCOMPARE(first.packets().first().dataExcludingDidSdidAndCount(), QByteArray::fromHex("9420"));
    QCOMPARE(int(first.encodingId()), 101);
    {
        // A sample of no bytes is no CDP; it is used up all the same.
        MessageCapture capture;
        QVERIFY(cea608.getData().packets().isEmpty());
        QCOMPARE(capture.warnings(), QStringList {"MovDataStream: invalid CDP"});
    }
    // Two calls were made, the second on the empty sample, so the position is 2 and the next call
    // gives the third sample.
    QCOMPARE(cea608.pos(), 2);
    QCOMPARE(cea608.getData().packets().first().dataExcludingDidSdidAndCount(), QByteArray::fromHex("94ae9452"));

    QVERIFY(cea708.seek(3));
    // After the seek the sample has not been read yet, so there is no packet for it. Once getData
    // has read it, the same call gives the whole sample with its atom header, where getData's
    // packet has the inner bytes.
    QVERIFY(cea708.getPacketByIndex(3).isNull());
    QCOMPARE(cea708.getData().packets().first().dataExcludingDidSdidAndCount(), QByteArray::fromHex("c845"));
    QCOMPARE(bytesOf(cea708.getPacketByIndex(3)), samples.at(3));
    // Sample 3 was the last, so a further call gives no packets, and the seek to 4, the sample
    // count, is refused.
    QVERIFY(cea708.getData().packets().isEmpty());
    QVERIFY(!cea708.seek(4));
    QVERIFY(!cea708.seek(-1));
}

void TestMovStreams::sizesTheFileCannotHold_data()
{
    QTest::addColumn<qint64>("lie");
    QTest::newRow("past the end of the file") << qint64(100000);
    // 0x7fff0000 is 65536 below 2^31, so it still fits a signed 32-bit int: a check for a negative
    // size would not catch it, only a comparison with the length of the file does.
    QTest::newRow("2 GB") << qint64(0x7fff0000);
}

// A sample whose size the table gives past the file gives no packet, and nothing is allocated
// for it; the position stays.
void TestMovStreams::sizesTheFileCannotHold()
{
    QFETCH(qint64, lie);

    Track track = MovieBytes::video(3);
    // The table gives a false size while the file keeps its real bytes. The track itself must
    // still be accepted by the reader, so that the stream is what turns the sample down.
    track.sizeLie = lie;
    Movie movie({track});
    QCOMPARE(movie.reader.videoTracks().size(), 1);
    Media::MovVideoStream stream(&movie.device, movie.reader.videoTracks().first());
    QVERIFY(stream.init());
    MessageCapture capture;
    QVERIFY(stream.getData().isNull());
    QCOMPARE(stream.pos(), 0);
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY2(capture.warnings().first().startsWith("MovStream: section does not lie in the file"),
        qPrintable(capture.warnings().first()));
}

void TestMovStreams::shortReadGivesNoPacket()
{
    Track track = MovieBytes::video(3);
    const QByteArray bytes = MovieBytes::movie({track});
    Movie whole(bytes);
    const Binary::Section second = whole.reader.videoTracks().first()->findFrame(1);
    // The cut falls five bytes into the second frame: the first can be read whole, the second
    // begins but cannot be completed.
    ShortDevice device(bytes, second.start() + 5);
    // The reader parses the uncut device, so the tables are complete, and the stream alone gets
    // the short one.
    Mov::Reader reader(&whole.device);
    Media::MovVideoStream stream(&device, reader.videoTracks().first());
    QVERIFY(stream.init());
    QCOMPARE(bytesOf(stream.getData()), track.payload(0));
    stream.consumeData(track.sizes.at(0));
    MessageCapture capture;
    QVERIFY(stream.getData().isNull());
    // The position has moved past the first frame and stays on the one that failed. The warning is
    // about a failed read, not about a section outside the file, because the device still reports
    // its full size.
    QCOMPARE(stream.pos(), 1);
    QCOMPARE(capture.warnings().size(), 1);
    QVERIFY(capture.warnings().first().startsWith("MovStream: failed to read section"));
}

// An empty encoding means that init() must fail. The expected internal names are asked from the
// encodings themselves, so renaming one does not break the table.
void TestMovStreams::videoEncodings_data()
{
    QTest::addColumn<Track>("track");
    QTest::addColumn<bool>("allowUnsafe");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("warning");

    using namespace MovieBytes;
    Track prores = video(2);
    prores.specific = visualSpecific(64, 48);
    QTest::newRow("ProRes takes the track's size")
        << prores << false << Media::VideoEncoding::proResVanilla().internalName() << "";
    // One track is changed from row to row; each row stores a copy when it is added, so later
    // changes leave the earlier rows alone.
    Track mp4v = video(2, 25, 1, "mp4v");
    mp4v.specific = visualSpecific(64, 48, 24, esds(0x21));
    QTest::newRow("MPEG-4 part 2, unsafe allowed")
        << mp4v << true << Media::VideoEncoding::mpeg4().internalName() << "";
    QTest::newRow("MPEG-4 part 2, unsafe not allowed") << mp4v << false << ""
                                                       << "Media::MovEncoding: won't do arbitrary mpeg4 part 2";
    // 0x65 is 101, the number the warning names. Allowing unsafe encodings does not help here: the
    // profile is unknown, not merely unwanted.
    mp4v.specific = visualSpecific(64, 48, 24, esds(0x65));
    QTest::newRow("MPEG-2 4:2:2 profile in mp4v") << mp4v << true << ""
                                                  << "Media::MovEncoding: don't know profile 101";
    mp4v.specific = visualSpecific(64, 48);
    QTest::newRow("mp4v without descriptor") << mp4v << true << ""
                                             << "Media::MovEncoding: no profile for mp4v";
}

void TestMovStreams::videoEncodings()
{
    QFETCH(Track, track);
    QFETCH(bool, allowUnsafe);
    QFETCH(QString, encoding);
    QFETCH(QString, warning);

    Movie movie({track});
    QCOMPARE(movie.reader.videoTracks().size(), 1);
    Media::MovVideoStream stream(&movie.device, movie.reader.videoTracks().first());
    stream.setAllowUnsafe(allowUnsafe);
    // Stands before init(), since the encoding is worked out and its warnings given there. Other
    // warnings are let through; the named one must be among them.
    MessageCapture capture;
    QCOMPARE(stream.init(), !encoding.isEmpty());
    QCOMPARE(stream.encoding().internalName(), encoding.isEmpty() ? QString() : encoding);
    if (!encoding.isEmpty())
        QCOMPARE(stream.encoding().encodedSize(), Media::FrameSize(64, 48));
    if (!warning.isEmpty())
        QVERIFY2(capture.warnings().contains(warning), qPrintable(capture.warnings().join('\n')));
}

void TestMovStreams::xdcamExInMp4v_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<QString>("encoding");

    QTest::newRow("1440x1080 interlaced")
        << 1440 << 1080 << false << Media::VideoEncoding::xdcamHdExSpCbr1080i().internalName();
    QTest::newRow("1440x1080 progressive")
        << 1440 << 1080 << true << Media::VideoEncoding::xdcamHdExSpCbr1080p().internalName();
    QTest::newRow("1920x1080 interlaced")
        << 1920 << 1080 << false << Media::VideoEncoding::xdcamExHqVbr1080i().internalName();
    QTest::newRow("1920x1080 progressive")
        << 1920 << 1080 << true << Media::VideoEncoding::xdcamExHqVbr1080p().internalName();
    QTest::newRow("1280x720 progressive")
        << 1280 << 720 << true << Media::VideoEncoding::xdcamExHqVbr720p().internalName();
    // The frame size alone does not decide: 1280x720 is known as progressive and refused as
    // interlaced. 720x576 is refused for its size.
    QTest::newRow("1280x720 interlaced") << 1280 << 720 << false << "";
    QTest::newRow("720x576") << 720 << 576 << false << "";
}

// The first picture tells an interlaced from a progressive clip; it stays for the decoder.
void TestMovStreams::xdcamExInMp4v()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, progressive);
    QFETCH(QString, encoding);

    const QByteArray picture = MpegVideoBytes::stream(QString("seq:%1x%2 seqext:%3 gop pic:I pce:%4:%3 slice")
                                                          .arg(width)
                                                          .arg(height)
                                                          .arg(progressive ? 1 : 0)
                                                          .arg(progressive ? "frame" : "top"));
    Track track = MovieBytes::video(2, 25, 1, "mp4v");
    track.specific = MovieBytes::visualSpecific(width, height, 24, MovieBytes::esds(0x61));
    track.payloads = {picture, picture};
    // The sizes must follow the payloads, as the length of the picture depends on what was put
    // into it.
    track.sizes = {picture.size(), picture.size()};
    Movie movie({track});
    Media::MovVideoStream stream(&movie.device, movie.reader.videoTracks().first());
    MessageCapture capture;
    QCOMPARE(stream.init(), !encoding.isEmpty());
    if (encoding.isEmpty()) {
        QVERIFY2(capture.warnings().first().startsWith("MovEncoding: no mpeg2 encoding known for"),
            qPrintable(capture.warnings().join('\n')));
        return;
    }
    QCOMPARE(stream.encoding().internalName(), encoding);
    // init() has already read the first picture to look into it, so the position is 1 before any
    // getData; that call must still give the first picture, or the decoder would lose the frame
    // the GOP starts with.
    QCOMPARE(stream.pos(), 1);
    QCOMPARE(bytesOf(stream.getData()), picture);
}

void TestMovStreams::codecConfigurationNeeded_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("warning");

    const QByteArray avcC = QByteArray::fromHex("0164001effe1000667"
                                                "64001eacd9"
                                                "01000468ebe3cb");
    QTest::newRow("avc1 with avcC") << QByteArray("avc1") << AtomBytes::atom("avcC", avcC) << true << "";
    QTest::newRow("avc1 without avcC") << QByteArray("avc1") << QByteArray() << false
                                       << "MovVideoStream: h264/avc with no avcC data";
    // Puts a zero in place of the first byte, the version, and keeps the rest. The zero is made
    // with a count because a plain string literal would end at it.
    QTest::newRow("avc1 with an avcC of version 0")
        << QByteArray("avc1") << AtomBytes::atom("avcC", QByteArray(1, '\0') + avcC.mid(1)) << false
        << "MovAvcToH264ByteStream: only handle version 1";
    QTest::newRow("hvc1 without hvcC") << QByteArray("hvc1") << QByteArray() << false
                                       << "MovVideoStream: hevc/h265 with no hvcC data";
    // An hvcC has 23 fixed bytes before its parameter sets, so 20 bytes cannot hold even those.
    QTest::newRow("hvc1 with a short hvcC") << QByteArray("hvc1") << AtomBytes::atom("hvcC", QByteArray(20, '\1'))
                                            << false << "MovHevcToH265ByteStream: config too short";
}

void TestMovStreams::codecConfigurationNeeded()
{
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, extra);
    QFETCH(bool, ok);
    QFETCH(QString, warning);

    Track track = MovieBytes::video(2, 25, 1, code);
    track.specific = MovieBytes::visualSpecific(64, 48, 24, extra);
    Movie movie({track});
    Media::MovVideoStream stream(&movie.device, movie.reader.videoTracks().first());
    MessageCapture capture;
    // The missing or broken configuration must be found in init(), not at the first frame.
    QCOMPARE(stream.init(), ok);
    if (!warning.isEmpty())
        QVERIFY2(capture.warnings().contains(warning), qPrintable(capture.warnings().join('\n')));
}

void TestMovStreams::standardizeFpsFromDouble_data()
{
    QTest::addColumn<double>("fps");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");

    // The nearest usual rate wins when it is close enough: 23.97 is 0.006 from 24000/1001, and
    // 23.99 is 0.010 from 24 but 0.014 from 24000/1001. 23.95 is 0.026 from 24000/1001, too far,
    // and stays the exact fraction 479/20.
    QTest::newRow("23.97") << 23.97 << 24000 << 1001;
    QTest::newRow("23.99 is near 24") << 23.99 << 24 << 1;
    QTest::newRow("23.95 is not 23.976") << 23.95 << 479 << 20;
    QTest::newRow("25.01") << 25.01 << 25 << 1;
    QTest::newRow("12.5") << 12.5 << 25 << 2;
    QTest::newRow("29.97") << 29.97 << 30000 << 1001;
    QTest::newRow("59.94") << 59.94 << 60000 << 1001;
    QTest::newRow("60.05") << 60.05 << 60 << 1;
    // 119.88 is kept as the exact fraction 2997/25 and not turned into 120000/1001.
    QTest::newRow("119.88") << 119.88 << 2997 << 25;
    // A numerator of 10^12 does not fit an int, so the expected answer is the zero rate 0/1
    // instead of an overflowed number.
    QTest::newRow("beyond the int range") << 1e12 << 0 << 1;
}

void TestMovStreams::standardizeFpsFromDouble()
{
    QFETCH(double, fps);
    QFETCH(int, numerator);
    QFETCH(int, denominator);

    Movie movie({MovieBytes::video(1)});
    Media::MovVideoStream stream(&movie.device, movie.reader.videoTracks().first());
    const Rational rate = stream.standardizeFps(fps);
    QCOMPARE(rate.numerator(), numerator);
    QCOMPARE(rate.denominator(), denominator);
}

void TestMovStreams::standardizeFpsFromRational_data()
{
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("expectedNumerator");
    QTest::addColumn<int>("expectedDenominator");

    // The fractions are decimal roundings or clock divisions of usual rates: 1199/50 is 23.98,
    // 2997/125 is 23.976, 90000/1501 is about 59.96 and 45000/749 about 60.08.
    QTest::newRow("23.98") << 1199 << 50 << 24000 << 1001;
    QTest::newRow("23.976") << 2997 << 125 << 24000 << 1001;
    QTest::newRow("29.97") << 2997 << 100 << 30000 << 1001;
    QTest::newRow("59.94") << 2997 << 50 << 60000 << 1001;
    QTest::newRow("90000/1501") << 90000 << 1501 << 60000 << 1001;
    QTest::newRow("90000/1498, reduced") << 45000 << 749 << 60 << 1;
    // Its value is already exactly 24, so the fraction is returned as given and not reduced to
    // 24/1.
    QTest::newRow("unreduced 2400/100 stays") << 2400 << 100 << 2400 << 100;
    QTest::newRow("30000/1001 stays") << 30000 << 1001 << 30000 << 1001;
}

void TestMovStreams::standardizeFpsFromRational()
{
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, expectedNumerator);
    QFETCH(int, expectedDenominator);

    Movie movie({MovieBytes::video(1)});
    Media::MovVideoStream stream(&movie.device, movie.reader.videoTracks().first());
    // The false keeps the fraction as written; the 2400/100 row depends on it. Numerator and
    // denominator are compared one by one, because 24/1 and 2400/100 have the same value.
    const Rational rate = stream.standardizeFps(Rational(numerator, denominator, false));
    QCOMPARE(rate.numerator(), expectedNumerator);
    QCOMPARE(rate.denominator(), expectedDenominator);
}

void TestMovStreams::trackRates_data()
{
    QTest::addColumn<int>("timescale");
    QTest::addColumn<QList<int>>("durations");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("vfr");

    // With equal durations the rate is timescale over duration, then brought to a usual one:
    // 90000/3003 reduces to 30000/1001, and 90000/1501, about 59.96, becomes 60000/1001.
    QTest::newRow("600 / 20") << 600 << QList<int> {20, 20, 20} << "30/1" << false;
    QTest::newRow("90000 / 3003") << 90000 << QList<int> {3003, 3003} << "30000/1001" << false;
    QTest::newRow("90000 / 3750") << 90000 << QList<int> {3750, 3750} << "24/1" << false;
    QTest::newRow("90000 / 1501") << 90000 << QList<int> {1501, 1501} << "60000/1001" << false;
    QTest::newRow("25 / 1") << 25 << QList<int> {1, 1} << "25/1" << false;
    // Four frames last 1001 + 1002 + 1001 + 1002 = 4006 ticks, so the average is 4 * 30000 / 4006,
    // about 29.955, which is brought to 30000/1001.
    QTest::newRow("varying durations: from the frames per second")
        << 30000 << QList<int> {1001, 1002, 1001, 1002} << "30000/1001" << true;
}

void TestMovStreams::trackRates()
{
    QFETCH(int, timescale);
    QFETCH(QList<int>, durations);
    QFETCH(QString, rate);
    QFETCH(bool, vfr);

    Track track = MovieBytes::video(durations.size(), timescale);
    track.durations = durations;
    Movie movie({track});
    QCOMPARE(movie.reader.videoTracks().size(), 1);
    Media::MovVideoStream stream(&movie.device, movie.reader.videoTracks().first());
    const Media::FrameRate got = stream.frameRate();
    QCOMPARE(QString("%1/%2").arg(got.numerator()).arg(got.denominator()), rate);
    QVERIFY(!got.isDropFrame());
    QCOMPARE(stream.vfr(), vfr);
    if (!vfr) {
        QCOMPARE(stream.avgFrameRate(), got);
        // With a constant rate a frame lasts as many units as the rate's denominator. At
        // 30000/1001 frame 10 starts at unit 10010 and frame 11 at 11011, so unit 11010 is the
        // last one that still belongs to frame 10.
        QCOMPARE(stream.getFramePosInUnits(10), 10LL * got.denominator());
        QCOMPARE(stream.getFramePosFromUnit(10LL * got.denominator()), 10);
        QCOMPARE(stream.getFramePosFromUnit(11LL * got.denominator() - 1), 10);
    } else {
        // With varying durations the units are the track's own ticks, added up frame by frame:
        // frame 2 starts at 1001 + 1002 = 2003. Asked for a single frame, frameRate uses that
        // frame's duration, 1002 for frame 1.
        QCOMPARE(stream.getFramePosInUnits(2), 2003LL);
        QCOMPARE(stream.getFramePosFromUnit(2003), 2);
        QCOMPARE(stream.frameRate(1), Media::FrameRate(30000, 1002, false));
    }
}

void TestMovStreams::gopStarts_data()
{
    QTest::addColumn<int>("frames");
    // Frames (from 0); a list starting with -1 for no table.
    QTest::addColumn<QList<int>>("sync");
    QTest::addColumn<QList<int>>("partialSync");
    QTest::addColumn<int>("frame");
    QTest::addColumn<bool>("assumeLongGop");
    QTest::addColumn<int>("start"); // -1: absent
    QTest::addColumn<int>("atOrAfter");

    // No table at all is different from an empty one: without a sync table each frame counts as a
    // sync sample, with an empty one none does.
    const QList<int> none {-1};
    // Going back from 1000, partial frame 900 is passed and 700 is the second met. Nothing lies at
    // or after 1000, so the forward search gives the frame count, 1200.
    QTest::newRow("partial sync samples only: the second met")
        << 1200 << QList<int>() << QList<int> {700, 900} << 1000 << false << 700 << 1200;
    QTest::newRow("a sync sample before the second partial one")
        << 1200 << QList<int> {950} << QList<int> {700, 900} << 1000 << false << 950 << 1200;
    QTest::newRow("a sync sample after the first partial one counts first")
        << 1200 << QList<int> {0, 800} << QList<int> {700, 900} << 1000 << false << 800 << 1200;
    // The starting frame itself counts as the first partial one met, so the walk goes on to 650,
    // while the forward search stops on 1000 at once.
    QTest::newRow("the second partial sample far back")
        << 1200 << QList<int>() << QList<int> {650, 1000} << 1000 << false << 650 << 1000;
    QTest::newRow("one GOP of 1200 frames") << 1200 << QList<int> {0} << none << 1000 << false << 0 << 1200;
    QTest::newRow("a sync sample ends the walk at once")
        << 30 << QList<int> {0, 12, 24} << none << 30 << false << 24 << 30;
    QTest::newRow("on a sync sample") << 30 << QList<int> {0, 12, 24} << none << 24 << false << 24 << 24;
    QTest::newRow("just before one") << 30 << QList<int> {0, 12, 24} << none << 23 << false << 12 << 24;
    // The two searches treat a frame past the end differently: going back starts from the last
    // frame, going forward returns the frame asked for, 5000.
    QTest::newRow("from past the end") << 1200 << QList<int> {0, 1100} << none << 5000 << false << 1100 << 5000;
    QTest::newRow("no sync sample before") << 100 << QList<int> {50} << none << 40 << false << -1 << 50;
    QTest::newRow("a negative frame") << 100 << QList<int> {0} << none << -1 << false << -1 << 0;
    QTest::newRow("the next sync sample far ahead") << 1200 << QList<int> {0, 1000} << none << 2 << false << 0 << 1000;
    // Going forward, one partial sync sample is enough to stop at; going back, two are needed.
    QTest::newRow("a partial sync sample ahead") << 100 << QList<int> {0} << QList<int> {8} << 2 << false << 0 << 8;
    QTest::newRow("no sync table, long GOPs assumed, near the start")
        << 1200 << none << none << 100 << true << 0 << 100;
    // With long GOPs assumed the start is taken 300 frames back, 500 - 300 = 200, and never before
    // frame 0, as the row for frame 100 shows.
    QTest::newRow("no sync table, long GOPs assumed") << 1200 << none << none << 500 << true << 200 << 500;
    QTest::newRow("no sync table: every frame") << 1200 << none << none << 500 << false << 500 << 500;
}

void TestMovStreams::gopStarts()
{
    QFETCH(int, frames);
    QFETCH(QList<int>, sync);
    QFETCH(QList<int>, partialSync);
    QFETCH(int, frame);
    QFETCH(bool, assumeLongGop);
    QFETCH(int, start);
    QFETCH(int, atOrAfter);

    Track track = MovieBytes::video(frames);
    // One byte per frame replaces the default sizes, which keeps movies of 1200 frames small.
    track.sizes = QList<int>();
    for (int i = 0; i < frames; ++i)
        track.sizes << 1;
    // value(0) gives 0 for an empty list, where at(0) would be out of range. So an empty list
    // means a table without entries, and just the marker -1 switches the table off.
    track.hasSync = sync.value(0) != -1;
    track.sync = numbersFrom1(sync);
    track.hasPartialSync = partialSync.value(0) != -1;
    track.partialSync = numbersFrom1(partialSync);
    Movie movie({track});
    Media::MovVideoStream stream(&movie.device, movie.reader.videoTracks().first());
    QCOMPARE(stream.frameCount(), frames);
    QCOMPARE(stream.gopStartToDecode(frame, assumeLongGop), start < 0 ? Maybe<int>() : Maybe<int>(start));
    QCOMPARE(stream.gopStartAtOrAfter(frame), atOrAfter);
}

void TestMovStreams::gopStartsAgainstTheWalk_data()
{
    QTest::addColumn<int>("firstSample");
    QTest::newRow("frames from the first sample") << 0;
    // The sync tables count the track's samples, while the stream counts frames from the edit's
    // start. With the edit, frame 0 is the eighth sample, so a start found in the tables has to be
    // shifted.
    QTest::newRow("frames from sample 7 (an edit list)") << 7;
}

// Random sync and partial sync tables: every frame's GOP starts against a walk over every frame.
void TestMovStreams::gopStartsAgainstTheWalk()
{
    QFETCH(int, firstSample);

    // The seed is fixed, so each run draws the same tables and a failing round and frame can be
    // met again.
    QRandomGenerator random(69);
    for (int round = 0; round < 20; ++round) {
        const int samples = 150;
        Track track = MovieBytes::video(samples);
        track.hasSync = true;
        track.hasPartialSync = round % 2 == 0;
        for (int i = 1; i <= samples; ++i) {
            // Of 40 equally likely draws, 0 makes a sync sample, 1 to 3 partial ones and 4 one
            // listed in both tables; the last four count in the even rounds, which have a partial
            // table. Long gaps between entries are therefore common.
            const quint32 draw = random.bounded(40);
            if (draw == 0)
                track.sync << i;
            else if (draw < 4 && track.hasPartialSync)
                track.partialSync << i;
            else if (draw == 4 && track.hasPartialSync) {
                track.sync << i;
                track.partialSync << i;
            }
        }
        QByteArray edit;
        if (firstSample > 0) {
            // One edit list entry: its duration in the movie's time units, 24 to a frame, the
            // media time at which the edit starts, and the rate 1.0 as a 16.16 fixed-point number.
            const QByteArray entry = AtomBytes::be32(quint32((samples - firstSample) * 24))
                + AtomBytes::be32(quint32(firstSample)) + AtomBytes::be32(0x10000);
            edit = AtomBytes::atom("edts", AtomBytes::atom("elst", AtomBytes::full() + AtomBytes::be32(1) + entry));
        }
        const QByteArray bytes = MovieBytes::movie({track});
        // The edit list goes into the track, ahead of its "mdia".
        QByteArray withEdit = bytes;
        if (!edit.isEmpty()) {
            // An atom's type follows its 4-byte size, so the atom starts 4 bytes before the name
            // found.
            const int mdia = withEdit.indexOf("mdia") - 4;
            withEdit.insert(mdia, edit);
            // The inserted atom lies inside both containers, so both sizes must grow by its
            // length; otherwise the parser would end them too early. Their headers stand ahead of
            // the insertion, so they have not moved.
            for (const char *container : {"moov", "trak"}) {
                const int at = withEdit.indexOf(container) - 4;
                const quint32 size = qFromBigEndian<quint32>(withEdit.constData() + at) + quint32(edit.size());
                qToBigEndian(size, withEdit.data() + at);
            }
        }
        Movie movie(withEdit);
        const Mov::VideoTrack *videoTrack = movie.reader.videoTracks().first();
        // Shows that the edit was taken up, 150 - 7 = 143 frames; without this check the
        // comparison below could pass with the edit ignored.
        QCOMPARE(videoTrack->frameCount(), samples - firstSample);
        Media::MovVideoStream stream(&movie.device, movie.reader.videoTracks().first());
        MessageCapture quiet;
        // Runs from two frames before the start to two past the last valid frame number plus one,
        // so the limits at both ends are met in each round.
        for (int frame = -2; frame < videoTrack->frameCount() + 3; ++frame) {
            const QString where = QString("round %1, frame %2").arg(round).arg(frame);
            QVERIFY2(stream.gopStartToDecode(frame, false) == walkedGopStart(*videoTrack, frame), qPrintable(where));
            // Beyond the frame count the two differ on purpose: the stream returns the frame asked
            // for, the walk the frame count. At the count itself they agree.
            if (frame <= videoTrack->frameCount())
                QVERIFY2(
                    stream.gopStartAtOrAfter(frame) == walkedGopStartAtOrAfter(*videoTrack, frame), qPrintable(where));
        }
    }
}

// The streams need no window system, so the test runs on a core application. The moc file is
// included below because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestMovStreams)
#include "tst_streams.moc"
