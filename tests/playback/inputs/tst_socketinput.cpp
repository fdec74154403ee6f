// The live preview's byte streams: the message reader fed in chosen pieces, and the socket
// input over an ingest server's stand-in.
#include "playback/inputs/LivePreviewParser.h"
#include "playback/inputs/SocketInput.h"

#include "MessageCapture.h"
#include "playback/LivePreviewStandIn.h"

#include <QLoggingCategory>
#include <QTest>

using namespace LivePreview;
using Media::FrameRate;
using Media::Timecode;

namespace {

// Two neighbouring frames of one 25 fps stream, numbered 900001 and 900002 when counted from
// midnight (10 x 3600 x 25 = 900000). Cases tell messages apart by them.
const Timecode tc1(10, 0, 0, 1, FrameRate(25, 1, false));
const Timecode tc2(10, 0, 0, 2, FrameRate(25, 1, false));

// Gathers what one parser emits. The callback captures this, so a Collected has to stay where it
// was built: a copy's parser would append to the first object's list.
struct Collected
{
    // Declared ahead of the parser so that the list exists before the callback can run and is
    // destroyed after it.
    QList<LivePreviewFrame> frames;
    LivePreviewParser parser;
    explicit Collected(bool sound)
        : parser(sound, [this](const LivePreviewFrame &frame) { frames.append(frame); })
    {
    }
};

// Compares the whole picture memory, all planes in one run, so a match with m_raw also proves that
// the rows carry no padding.
QByteArray pictureMemory(const LivePreviewFrame &frame)
{
    return frame.picture.mem().copyToByteArray();
}

QByteArray audioBytes(const LivePreviewFrame &frame)
{
    return frame.audio.audio().data().copyToByteArray();
}

} // namespace

// Cases share three buffers built once in initTestCase and otherwise work on their own parser or
// sockets. The parser cases feed bytes directly and see frames at once, without an event loop; the
// socket cases have to wait with the QTRY macros, as arrival depends on one.
class TestSocketInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void picturesInEveryForm_data();
    void picturesInEveryForm();
    void soundInEveryForm_data();
    void soundInEveryForm();
    void truncatedAfterEveryByte_data();
    void truncatedAfterEveryByte();
    void twoMessagesInOneArrival();
    void clearDiscardsEarlierBytes_data();
    void clearDiscardsEarlierBytes();
    void pictureOfAnotherSizeKeepsThePrevious();
    void unusableMessagesAreDropped_data();
    void unusableMessagesAreDropped();
    void hostileSizesAllocateNothing_data();
    void hostileSizesAllocateNothing();
    void zlibPromiseOverTheCapIsRefused_data();
    void zlibPromiseOverTheCapIsRefused();
    void soundNotMatchingItsDescriptionIsSilent();
    void inSyncFollowsTheTimecodes();
    void invalidRawTimecode();
    void storedPicturesAreNeverOverwritten();
    void overSockets();
    void seekAndLoopDelay();
    void loopDelayOfAnyStatedRate_data();
    void loopDelayOfAnyStatedRate();

private:
    // Planar 4:2:2 of 64 x 48, the luma plane first. Cases read these buffers without changing
    // them, so the order in which the cases run doesn't matter to them.
    QByteArray m_raw;
    QByteArray m_mjpeg;
    QByteArray m_pcm;
};

void TestSocketInput::initTestCase()
{
    // Lets debug messages of this category through, since soundInEveryForm looks for one in the
    // captured output.
    QLoggingCategory::setFilterRules(QStringLiteral("zuredi.playback.inputs.debug=true"));
    m_raw = rawPicture(64, 48);
    m_mjpeg = mjpegPicture(64, 48);
    m_pcm = pcm(1920, 2, 48000);
    // Two bytes per pixel: 3072 of luma, then twice 32 x 48 = 1536 of chroma, 6144 in all.
    QCOMPARE(m_raw.size(), 64 * 48 * 2);
    // Every JPEG starts with these two bytes, so this proves that the helper made a bare JPEG with
    // nothing in front.
    QVERIFY(m_mjpeg.startsWith("\xff\xd8"));
    // One frame's worth of sound at 25 fps, 48000 / 25 = 1920 sample sets, of two channels with
    // two bytes each: 7680 bytes.
    QCOMPARE(m_pcm.size(), 1920 * 2 * 2);
}

void TestSocketInput::picturesInEveryForm_data()
{
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("compression");
    for (Header header : {Header::Qt, Header::Raw}) {
        const char *name = header == Header::Qt ? "Qt header" : "raw header";
        QTest::addRow("%s, uncompressed", name) << int(header) << int(None);
        QTest::addRow("%s, zlib", name) << int(header) << int(Zlib);
        QTest::addRow("%s, MJPEG", name) << int(header) << int(Mjpeg);
        // No case of the compression enum is meant by 7. The data goes out as it is, and the
        // parser is expected to take it as uncompressed and warn.
        QTest::addRow("%s, unknown compression", name) << int(header) << 7;
    }
}

void TestSocketInput::picturesInEveryForm()
{
    QFETCH(int, header);
    QFETCH(int, compression);
    Collected c(false);
    MessageCapture capture;
    // qCompress puts the uncompressed size in four bytes in front of the zlib stream, the form
    // qUncompress reads.
    QByteArray data = compression == Mjpeg ? m_mjpeg : compression == Zlib ? qCompress(m_raw) : m_raw;
    c.parser.feed(
        LivePreviewParser::Pictures, message(picturePart(Header(header), quint8(compression), tc1, 64, 48, data), {}));
    QCOMPARE(c.frames.size(), 1);
    const LivePreviewFrame &frame = c.frames[0];
    QCOMPARE(frame.frameNumber, int(tc1.totalFrames()));
    QVERIFY(frame.inSync);
    // This parser was built without sound, so a picture alone completes a frame, which then has a
    // null audio rather than an empty one.
    QVERIFY(frame.audio.audio().isNull());
    QCOMPARE(frame.picture.picture().fullSize(), Media::FrameSize(64, 48));
    if (compression == Mjpeg) {
        QCOMPARE(frame.picture.picture().pixelPacking(), Media::FrameFormat::PackingYUV422);
        // The luma of the decoded picture is close to ffmpeg's.
        const QByteArray packed = frame.picture.mem().copyToByteArray();
        // Counts pixels whose luma is more than 24 steps off. The decoder returns packed samples,
        // luma in every second byte, while m_raw has its luma together at the front, hence i * 2
        // against i. The casts to quint8 matter because char may be signed: 130 against 126 would
        // otherwise differ by 252.
        int far = 0;
        for (int i = 0; i < 64 * 48; ++i)
            far += qAbs(quint8(packed[i * 2]) - quint8(m_raw[i])) > 24;
        // JPEG loses detail at sharp edges, so a few pixels may stray: fewer than 3072 / 20 = 153
        // of them.
        QVERIFY2(far < 64 * 48 / 20, qPrintable(QString::number(far)));
    } else {
        QCOMPARE(frame.picture.picture().pixelPacking(), Media::FrameFormat::PackingYUV422P);
        QCOMPARE(pictureMemory(frame), m_raw);
    }
    // Checks both directions: the warning has to come for 7 and has to stay away for the known
    // compressions.
    QCOMPARE(capture.warnings().contains(QStringLiteral("unhandled video compression: 7")), compression == 7);
    QCOMPARE(c.parser.pendingBytes(LivePreviewParser::Pictures), 0);
}

void TestSocketInput::soundInEveryForm_data()
{
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("compression");
    QTest::newRow("Qt header") << int(Header::Qt) << int(None);
    QTest::newRow("Qt header, zlib") << int(Header::Qt) << int(Zlib);
    QTest::newRow("raw header") << int(Header::Raw) << int(None);
    QTest::newRow("raw header, zlib") << int(Header::Raw) << int(Zlib);
    QTest::newRow("raw header, unknown compression") << int(Header::Raw) << 9;
}

// With sound expected, frames are driven by the sound stream: a picture is kept silently until a
// sound message arrives and takes it along.
void TestSocketInput::soundInEveryForm()
{
    QFETCH(int, header);
    QFETCH(int, compression);
    Collected c(true);
    MessageCapture capture;
    const QByteArray data = compression == Zlib ? qCompress(m_pcm) : m_pcm;
    c.parser.feed(LivePreviewParser::Pictures, message(picturePart(Header::Raw, None, tc1, 64, 48, m_raw), {}));
    // An early frame here would mean that the picture was emitted without waiting for its sound.
    QVERIFY(c.frames.isEmpty());
    c.parser.feed(LivePreviewParser::Sound,
        message({}, soundPart(Header(header), quint8(compression), tc1, data, 1920, 48000, 2)));
    QCOMPARE(c.frames.size(), 1);
    const Media::InterleavedAudio audio = c.frames[0].audio.audio();
    QCOMPARE(audio.sampleSetCount(), 1920);
    QCOMPARE(audio.channelCount(), 2);
    QCOMPARE(audio.frequency(), 48000);
    QCOMPARE(audioBytes(c.frames[0]), m_pcm);
    // The picture came in an earlier message on the other stream, so the parser has to have kept
    // it between the two calls.
    QCOMPARE(pictureMemory(c.frames[0]), m_raw);
    QCOMPARE(capture.warnings().contains(QStringLiteral("unhandled audio compression: 9")), compression == 9);

    // A raw length of 0 is a frame without sound.
    c.parser.feed(LivePreviewParser::Sound, message({}, soundPart(Header::Raw, None, tc2, {}, 0, 0, 0)));
    // Silence still makes a frame; otherwise a source without sound would show no pictures on a
    // parser that waits for the sound stream.
    QCOMPARE(c.frames.size(), 2);
    QVERIFY(c.frames[1].audio.audio().isNull());
    if (header == int(Header::Raw))
        QVERIFY(capture.debugs().contains(QStringLiteral("frame without audio 0")));
}

void TestSocketInput::truncatedAfterEveryByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("sound");
    QTest::newRow("raw picture") << message(picturePart(Header::Raw, None, tc1, 64, 48, rawPicture(64, 48)), {})
                                 << false;
    QTest::newRow("Qt picture") << message(picturePart(Header::Qt, None, tc1, 64, 48, rawPicture(64, 48)), {}) << false;
    // Just 100 sample sets, 400 bytes, keep the number of cuts small.
    const QByteArray sound = pcm(100, 2, 48000);
    QTest::newRow("raw sound") << message({}, soundPart(Header::Raw, None, tc1, sound, 100, 48000, 2)) << true;
    QTest::newRow("Qt sound") << message({}, soundPart(Header::Qt, None, tc1, sound, 100, 48000, 2)) << true;
    // Picture and sound travel in one message on the sound stream and make a single frame, not one
    // for each part.
    QTest::newRow("both parts") << message(picturePart(Header::Qt, Zlib, tc1, 64, 48, qCompress(rawPicture(64, 48))),
        soundPart(Header::Raw, None, tc1, sound, 100, 48000, 2))
                                << true;
}

// Splits each message in two at many places and expects the same result as from one piece: TCP
// keeps the order of bytes but not the borders between writes.
void TestSocketInput::truncatedAfterEveryByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, sound);
    const auto stream = sound ? LivePreviewParser::Sound : LivePreviewParser::Pictures;
    // Each byte up to 200 is a cut, which covers the fields at the front; after that every 97th
    // will do: 199, 200, 297, 394. The loop stops short of the full size, where the message would
    // be complete.
    for (int cut = 1; cut < bytes.size(); cut += cut < 200 ? 1 : 97) {
        Collected c(sound);
        c.parser.feed(stream, bytes.left(cut));
        QVERIFY2(c.frames.isEmpty(), qPrintable(QString::number(cut)));
        // All the bytes are still held: the parser consumes nothing of a message until it has the
        // whole of it.
        QCOMPARE(c.parser.pendingBytes(stream), cut);
        c.parser.feed(stream, bytes.mid(cut));
        QCOMPARE(c.frames.size(), 1);
        QCOMPARE(c.parser.pendingBytes(stream), 0);
    }
}

void TestSocketInput::twoMessagesInOneArrival()
{
    Collected c(false);
    const QByteArray one = message(picturePart(Header::Raw, None, tc1, 64, 48, m_raw), {});
    const QByteArray two = message(picturePart(Header::Qt, None, tc2, 64, 48, m_raw), {});
    // The second message's start rides with the first; its rest follows.
    c.parser.feed(LivePreviewParser::Pictures, one + two.left(10));
    QCOMPARE(c.frames.size(), 1);
    c.parser.feed(LivePreviewParser::Pictures, two.mid(10) + one);
    // The rest of the second message and a complete third one come in one call, so feed has to go
    // on parsing until the bytes run out, not stop after one message.
    QCOMPARE(c.frames.size(), 3);
    QCOMPARE(c.frames[1].frameNumber, int(tc2.totalFrames()));
}

// Rows differ in where the marker lies: after old bytes and a stray one, straight after the old
// bytes, or twice with rubbish in between.
void TestSocketInput::clearDiscardsEarlierBytes_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("chunkStart");
    // The length is passed along because a plain literal would end at the zero byte.
    QTest::newRow("one byte, marker") << QByteArray("\x01\x00", 2) << QByteArray("x");
    QTest::newRow("marker at the chunk's start") << QByteArray("\x01\x00\x07", 3) << QByteArray();
    // The chunk becomes CLEARzzCLEAR and the message, so the last marker has to win: stopping at
    // the first would leave zz and the second marker in front of the message.
    QTest::newRow("garbage, two markers") << QByteArray("\x03") << QByteArray("CLEARzz");
}

void TestSocketInput::clearDiscardsEarlierBytes()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, chunkStart);
    Collected c(false);
    c.parser.feed(LivePreviewParser::Pictures, before);
    // Makes sure that there is something to discard; without held bytes the case would prove
    // nothing about them.
    QVERIFY(c.parser.pendingBytes(LivePreviewParser::Pictures) > 0);
    c.parser.feed(LivePreviewParser::Pictures,
        chunkStart + "CLEAR" + message(picturePart(Header::Raw, None, tc1, 64, 48, m_raw), {}));
    QCOMPARE(c.frames.size(), 1);
    QCOMPARE(pictureMemory(c.frames[0]), m_raw);
}

// A picture with too few bytes for its stated size is not shown half filled: its frame still
// comes, with the last good picture.
void TestSocketInput::pictureOfAnotherSizeKeepsThePrevious()
{
    Collected c(false);
    const QByteArray full = rawPicture(720, 576);
    QCOMPARE(full.size(), 720 * 576 * 2);
    c.parser.feed(LivePreviewParser::Pictures, message(picturePart(Header::Raw, None, tc1, 720, 576, full), {}));
    // States 720 x 576, which needs 829440 bytes, and brings 829430.
    c.parser.feed(LivePreviewParser::Pictures,
        message(picturePart(Header::Raw, None, tc2, 720, 576, full.left(full.size() - 10)), {}));
    QCOMPARE(c.frames.size(), 2);
    QCOMPARE(pictureMemory(c.frames[0]), full);
    QCOMPARE(pictureMemory(c.frames[1]), full);
}

// Each row is a well-formed message whose content can't be used, so the parser knows its length
// and can step over it.
void TestSocketInput::unusableMessagesAreDropped_data()
{
    QTest::addColumn<QByteArray>("bad");
    QTest::addColumn<bool>("sound");
    QTest::newRow("1921 x 1080") << message(picturePart(Header::Raw, None, tc1, 1921, 1080, QByteArray(10, 'x')), {})
                                 << false;
    QTest::newRow("height 0") << message(picturePart(Header::Qt, None, tc1, 64, 0, QByteArray(10, 'x')), {}) << false;
    QTest::newRow("MJPEG without a frame")
        << message(picturePart(Header::Raw, Mjpeg, tc1, 64, 48, QByteArray(300, 'j')), {}) << false;
    // Eight bytes are just right for 2 sample sets of 2 channels, so the rate alone is what makes
    // this message unusable.
    QTest::newRow("sample rate 0") << message({}, soundPart(Header::Raw, None, tc1, QByteArray(8, 's'), 2, 0, 2))
                                   << true;
    QTest::newRow("no channels") << message({}, soundPart(Header::Qt, None, tc1, QByteArray(8, 's'), 2, 48000, 0))
                                 << true;
}

void TestSocketInput::unusableMessagesAreDropped()
{
    QFETCH(QByteArray, bad);
    QFETCH(bool, sound);
    const auto stream = sound ? LivePreviewParser::Sound : LivePreviewParser::Pictures;
    Collected c(sound);
    MessageCapture capture;
    const QByteArray good = sound ? message({}, soundPart(Header::Raw, None, tc2, m_pcm, 1920, 48000, 2))
                                  : message(picturePart(Header::Raw, None, tc2, 64, 48, m_raw), {});
    // One call carries both messages. If dropping the bad one consumed a byte too many or too few,
    // the good one could not be read from its start.
    c.parser.feed(stream, bad + good);
    QCOMPARE(c.frames.size(), 1);
    QCOMPARE(c.frames[0].frameNumber, int(tc2.totalFrames()));
    QCOMPARE(c.parser.pendingBytes(stream), 0);
}

// Messages that state far more data than they bring, either in a length field of the message or in
// the size in front of zlib data.
void TestSocketInput::hostileSizesAllocateNothing_data()
{
    QTest::addColumn<QByteArray>("hostile");
    QTest::addColumn<bool>("sound");
    QByteArray bomb(4, '\0');
    // The four bytes in front of zlib data are its promised size, here 4026531840 bytes; the 20
    // bytes after them are no zlib stream.
    qToBigEndian<quint32>(0xF0000000u, bomb.data());
    bomb += QByteArray(20, 'z');
    QTest::newRow("zlib picture promising gigabytes")
        << message(picturePart(Header::Raw, Zlib, tc1, 64, 48, bomb), {}) << false;
    QTest::newRow("zlib sound promising gigabytes")
        << message({}, soundPart(Header::Raw, Zlib, tc1, bomb, 6, 48000, 2)) << true;
    // The last argument replaces the length stated for the data, so the header promises 2147483632
    // bytes while none follow.
    QTest::newRow("raw picture length of 2 GB")
        << message(picturePart(Header::Raw, None, tc1, 64, 48, {}, 0x7FFFFFF0), {}) << false;
    QTest::newRow("negative raw picture length")
        << message(picturePart(Header::Raw, None, tc1, 64, 48, {}, -7), {}) << false;
    QByteArray hugeQt = message(picturePart(Header::Qt, None, tc1, 64, 48, QByteArray(4, 'x')), {});
    // The data's 32-bit length sits just before its four bytes.
    qToBigEndian<quint32>(0x7FFFFFF0u, hugeQt.data() + hugeQt.size() - 8);
    QTest::newRow("Qt picture length of 2 GB") << hugeQt << false;
}

void TestSocketInput::hostileSizesAllocateNothing()
{
    QFETCH(QByteArray, hostile);
    QFETCH(bool, sound);
    const auto stream = sound ? LivePreviewParser::Sound : LivePreviewParser::Pictures;
    Collected c(sound);
    MessageCapture capture;
    c.parser.feed(stream, hostile);
    // Dropping the message and emitting a frame without its data are both accepted; what may not
    // happen is sound made from it.
    QVERIFY(c.frames.size() <= 1);
    for (const LivePreviewFrame &frame : c.frames)
        QVERIFY(frame.audio.audio().isNull());
    // Whatever was refused, "CLEAR" brings the stream back.
    c.frames.clear();
    const QByteArray good = sound ? message({}, soundPart(Header::Raw, None, tc2, m_pcm, 1920, 48000, 2))
                                  : message(picturePart(Header::Raw, None, tc2, 64, 48, m_raw), {});
    // The marker is needed because a huge stated length can leave the parser waiting for bytes
    // that never come. Without it the good message might be swallowed as part of that data.
    c.parser.feed(stream, "CLEAR" + good);
    QCOMPARE(c.frames.size(), 1);
    QCOMPARE(c.frames[0].frameNumber, int(tc2.totalFrames()));
}

namespace {

// Compressed in qUncompress's form, the size it promises in front replaced.
QByteArray compressedPromising(const QByteArray &data, quint32 promised)
{
    QByteArray compressed = qCompress(data);
    // Replaces the size alone. The stream behind it still inflates to data.size() bytes, so a
    // refusal can come from nothing but the promise.
    qToBigEndian<quint32>(promised, compressed.data());
    return compressed;
}

} // namespace

// The data inflates to exactly what the part describes, but promises more than its cap: it is
// refused before inflating, so the frame shows no picture from it and plays no sound from it.
void TestSocketInput::zlibPromiseOverTheCapIsRefused_data()
{
    QTest::addColumn<bool>("sound");
    QTest::addColumn<quint32>("promised");
    QTest::addColumn<bool>("refused");
    // For 64 x 48 this is 6144: a promise of 6144 is accepted, one of 6145 refused.
    const quint32 pictureCap = 64 * 48 * 2;
    QTest::newRow("picture promising its size") << false << pictureCap << false;
    QTest::newRow("picture promising a byte more than width x height x 2") << false << pictureCap + 1 << true;
    // Sound is held to a fixed limit rather than to its description, so the accepted row promises
    // its true 7680 bytes and the refused one goes a byte beyond maxSoundBytes.
    QTest::newRow("sound promising its size") << true << quint32(1920 * 2 * 2) << false;
    QTest::newRow("sound promising a byte more than the sound cap")
        << true << quint32(LivePreviewParser::maxSoundBytes) + 1 << true;
}

void TestSocketInput::zlibPromiseOverTheCapIsRefused()
{
    QFETCH(bool, sound);
    QFETCH(quint32, promised);
    QFETCH(bool, refused);
    const auto stream = sound ? LivePreviewParser::Sound : LivePreviewParser::Pictures;
    Collected c(sound);
    if (sound)
        c.parser.feed(stream,
            message({}, soundPart(Header::Raw, Zlib, tc1, compressedPromising(m_pcm, promised), 1920, 48000, 2)));
    else
        c.parser.feed(
            stream, message(picturePart(Header::Raw, Zlib, tc1, 64, 48, compressedPromising(m_raw, promised)), {}));
    // Refusing the data doesn't drop the message: the frame comes with its own timecode in both
    // cases.
    QCOMPARE(c.frames.size(), 1);
    QCOMPARE(c.frames[0].frameNumber, int(tc1.totalFrames()));
    if (sound) {
        QCOMPARE(c.frames[0].audio.audio().isNull(), refused);
        if (!refused)
            QCOMPARE(audioBytes(c.frames[0]), m_pcm);
    } else {
        QCOMPARE(c.frames[0].picture.picture().fullSize(), Media::FrameSize(64, 48));
        // The frame keeps the stated size either way, so the content has to tell whether the data
        // was used.
        QCOMPARE(pictureMemory(c.frames[0]) == m_raw, !refused);
    }
    QCOMPARE(c.parser.pendingBytes(stream), 0);
}

void TestSocketInput::soundNotMatchingItsDescriptionIsSilent()
{
    Collected c(true);
    // 0x40000000 sample sets x 16 channels x 2 bytes is 2 to the power of 35, which leaves 0 in 32
    // bits. The size has to be reckoned wider, or 100 bytes would seem enough for it.
    c.parser.feed(LivePreviewParser::Sound,
        message({}, soundPart(Header::Raw, None, tc1, m_pcm.left(100), 0x40000000u, 48000, 16)));
    // One sample set too many: 1921 x 4 = 7684 bytes are described and 7680 are there.
    c.parser.feed(LivePreviewParser::Sound, message({}, soundPart(Header::Qt, None, tc2, m_pcm, 1921, 48000, 2)));
    QCOMPARE(c.frames.size(), 2);
    QVERIFY(c.frames[0].audio.audio().isNull());
    QVERIFY(c.frames[1].audio.audio().isNull());
}

void TestSocketInput::inSyncFollowsTheTimecodes()
{
    Collected c(true);
    c.parser.feed(LivePreviewParser::Pictures, message(picturePart(Header::Raw, None, tc1, 64, 48, m_raw), {}));
    c.parser.feed(LivePreviewParser::Sound, message({}, soundPart(Header::Raw, None, tc1, m_pcm, 1920, 48000, 2)));
    // No new picture comes in between, so sound of tc2 meets the picture of tc1 and the frame is
    // out of step.
    c.parser.feed(LivePreviewParser::Sound, message({}, soundPart(Header::Raw, None, tc2, m_pcm, 1920, 48000, 2)));
    QCOMPARE(c.frames.size(), 2);
    QVERIFY(c.frames[0].inSync);
    QVERIFY(!c.frames[1].inSync);
    // The timecode follows the message that made the frame, the sound, and not the older picture.
    QCOMPARE(c.parser.currentTimecode(), tc2);
}

void TestSocketInput::invalidRawTimecode()
{
    Collected c(false);
    MessageCapture capture;
    // A rate of 0/0 can't turn a timecode into a frame number. The picture is shown all the same,
    // as frame 0, with a single warning.
    c.parser.feed(LivePreviewParser::Pictures,
        message(picturePart(Header::Raw, None, Timecode(1, 2, 3, 4, FrameRate(0, 0, false)), 64, 48, m_raw), {}));
    QCOMPARE(c.frames.size(), 1);
    QCOMPARE(c.frames[0].frameNumber, 0);
    QVERIFY(capture.warnings().filter(QStringLiteral("invalid timecode:")).size() == 1);
}

// Keeps the first frame while a second picture of the same size is parsed. A parser that reused
// its picture memory would change the frame already handed out.
void TestSocketInput::storedPicturesAreNeverOverwritten()
{
    Collected c(false);
    const QByteArray other = rawPicture(64, 48, 5);
    QVERIFY(other != m_raw);
    c.parser.feed(LivePreviewParser::Pictures, message(picturePart(Header::Raw, None, tc1, 64, 48, m_raw), {}));
    c.parser.feed(LivePreviewParser::Pictures, message(picturePart(Header::Raw, None, tc2, 64, 48, other), {}));
    QCOMPARE(pictureMemory(c.frames[0]), m_raw);
    QCOMPARE(pictureMemory(c.frames[1]), other);
}

void TestSocketInput::overSockets()
{
    Server server;
    QTcpSocket *video = nullptr;
    QTcpSocket *audio = nullptr;
    QVERIFY(server.connectPair(video, audio));
    // Built after the server and so destroyed before it, along with its use of the sockets.
    SocketInput input(video, audio);
    // A live stream has no known end, so the count is the largest int. Until the first seek there
    // is no position and no frame.
    QCOMPARE(input.frameCount(), 2147483647);
    QCOMPARE(input.pos(), -1);
    QVERIFY(input.getFrame().isNull());

    const QByteArray picture = message(picturePart(Header::Qt, Zlib, tc1, 64, 48, qCompress(m_raw)), {});
    // The list gives the offsets at which the message is split: after 1, 7 and 40 bytes and before
    // the last one. The input has to join the pieces again.
    server.write(true, picture, {1, 7, 40, picture.size() - 1});
    const QByteArray sound = message({}, soundPart(Header::Raw, None, tc1, m_pcm, 1920, 48000, 2));
    server.write(false, sound, {3, 100});
    QTRY_COMPARE(input.get_timecode(), tc1);
    // The two sockets race: sound goes on until a frame carries the picture too.
    QTRY_VERIFY(([&] {
        server.write(false, sound);
        // The argument is no frame to go to: on this input each seek moves on to the next stored
        // entry. The sound sent again bears tc1 too, so the position checked below is the same
        // however many tries it took.
        input.seek(0);
        return !input.getFrame().isNull();
    }()));
    QCOMPARE(input.pos(), int(tc1.totalFrames()));
    const Media::Frame frame = input.getFrame();
    QCOMPARE(frame.picture().fullSize(), Media::FrameSize(64, 48));
    QCOMPARE(frame.audio().sampleSetCount(), 1920);
    QVERIFY(input.inSync());
    QCOMPARE(input.get_framerate(), FrameRate(25, 1, false));
}

// Follows the wait between frames as the player catches up with the stream. Pictures alone make
// the entries here, as no sound socket is given.
void TestSocketInput::seekAndLoopDelay()
{
    Server server;
    QTcpSocket *video = nullptr;
    QTcpSocket *audio = nullptr;
    QVERIFY(server.connectPair(video, audio, false));
    SocketInput input(video, nullptr);
    // Nothing has arrived yet, so the wait is the plain frame time at 25 fps, 1000 / 25 = 40 ms.
    QCOMPARE(input.loopDelay(), 40);
    QByteArray pictures;
    for (int i = 0; i < 13; ++i)
        pictures += message(picturePart(Header::Raw, None, tc1 + i, 64, 48, m_raw), {});
    server.write(true, pictures);
    // The player started at 0; the writer is 13 ahead, then 3 once it has moved on 10.
    QTRY_COMPARE(input.get_timecode(), tc1 + 12);
    // Thirteen entries behind, the player doesn't wait at all.
    QCOMPARE(input.loopDelay(), 0);
    for (int i = 0; i < 10; ++i)
        input.seek(0);
    QCOMPARE(input.loopDelay(), 400 / 3);
    // The first of the ten seeks lands on tc1 itself, so the tenth stands on tc1 + 9, which leaves
    // three entries ahead.
    QCOMPARE(input.pos(), int((tc1 + 9).totalFrames()));
    QVERIFY(input.inSync());
    for (int i = 0; i < 3; ++i)
        input.seek(0);
    // Three more seeks reach tc1 + 12, the newest entry. With nothing ahead the plain frame time
    // applies again.
    QCOMPARE(input.loopDelay(), 40);
    // Beyond the writer it snaps back onto the newest entry.
    input.seek(0);
    QCOMPARE(input.pos(), int((tc1 + 12).totalFrames()));
    QCOMPARE(input.loopDelay(), 40);
}

void TestSocketInput::loopDelayOfAnyStatedRate_data()
{
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("delay");
    QTest::newRow("25 fps") << 25 << 1 << 40;
    // 1000 x 1001 / 30000 is 33.37, cut to whole milliseconds.
    QTest::newRow("29.97 fps") << 30000 << 1001 << 33;
    QTest::newRow("one frame a second") << 1 << 1 << 1000;
    // One frame in two seconds would mean 2000 ms; the wait stops at 1000.
    QTest::newRow("slower than a frame a second") << 1 << 2 << 1000;
    // 1000 x 33619984 is 33619984000, too much for 32 bits. A wrapped product could give a
    // negative or a short wait instead of the limit.
    QTest::newRow("a denominator that overflows the count") << 1 << 33619984 << 1000;
}

// The server states the rate: whatever it says, the wait is between none and a second.
void TestSocketInput::loopDelayOfAnyStatedRate()
{
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, delay);
    Server server;
    QTcpSocket *video = nullptr;
    QTcpSocket *audio = nullptr;
    QVERIFY(server.connectPair(video, audio, false));
    SocketInput input(video, nullptr);
    // The player starts before the first entry, then moves onto it.
    input.loopDelay();
    const Timecode stated(10, 0, 0, 0, FrameRate(numerator, denominator, false));
    server.write(true, message(picturePart(Header::Raw, None, stated, 64, 48, m_raw), {}));
    // Waits until the message has been parsed; a seek made earlier would find no entry to move
    // onto.
    QTRY_COMPARE(input.get_framerate(), stated.frameRate());
    // Takes the single entry, so none is ahead and the wait depends on the stated rate alone.
    input.seek(0);
    QCOMPARE(input.loopDelay(), delay);
}

// Sockets need an event loop but no windows, so the test also runs where there is no display.
QTEST_GUILESS_MAIN(TestSocketInput)
#include "tst_socketinput.moc"
