/*
 * Checks AvCodecDecoder against ffmpeg itself: small clips are generated once with the ffmpeg
 * tool, split into packets with libavformat, fed to the decoder, and the MD5 of each picture is
 * compared with what ffmpeg prints for the same clip. The helpers at the top carry that path:
 * demux() fills a Demuxed, padded() turns a packet into a readable block, and firstPicture() or
 * decodePackets() drives the decoder and then drains it. The order of calls is set thread count,
 * initialize(), decode, flush() until no picture comes, and notifySeeked() before feeding again.
 * The clips in the temporary directory and the settings are shared by the tests, so a test that
 * changes a setting puts it back. The tests on bit depths, padding chunks and pixel formats need
 * no clip.
 */
#include "media/ffmpeg/AvCodecDecoder.h"
#include "util/settings/Settings.h"

#include "DecodedFrames.h"
#include "MediaTools.h"
#include "MessageCapture.h"
#include "TestHelpers.h"

#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>

using namespace Media;
using TestMedia::hasWarning;
using TestMedia::pictureMd5;

namespace {

// At 25 pictures a second, the clips cut with "-t 1" hold 25 frames, the number the tests compare
// with.
const QString video25 = QStringLiteral("testsrc=size=64x48:rate=25");

// The video packets of a file as libavformat reads them, and its first video stream's context.
struct Demuxed
{
    // In file order, which is decoding order: with B frames it differs from the display order of
    // the pictures.
    QList<QByteArray> packets;
    // Indexes into packets, not timestamps, so that packets.mid() can start at one of them.
    QList<int> keyFrames;
    // Owned and freed by the destructor, so a Demuxed is handed on by reference. The tests declare
    // it before the decoder that is given this context, and it is therefore destroyed after that
    // decoder.
    AVCodecContext *context = nullptr;
    ~Demuxed() { avcodec_free_context(&context); }
};

// False when the file cannot be opened or has no video stream; the context then stays null and the
// lists empty.
bool demux(const QString &path, Demuxed &out)
{
    AVFormatContext *format = nullptr;
    // A failed open leaves nothing to close, hence the early return; from here on the format is
    // closed at the end, whatever ok says.
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) != 0)
        return false;
    bool ok = avformat_find_stream_info(format, nullptr) >= 0;
    const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    ok = ok && video >= 0;
    if (ok) {
        out.context = avcodec_alloc_context3(nullptr);
        // Copies the parameters, extradata included, so the context stays usable once the format
        // is closed.
        avcodec_parameters_to_context(out.context, format->streams[video]->codecpar);
        AVPacket *packet = av_packet_alloc();
        // Ends at the end of the file and on a read error alike; a clip cut short shows up later
        // as missing pictures.
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == video) {
                // The size is taken before the packet is appended, so it is this packet's own
                // index: the first packet gives 0.
                if (packet->flags & AV_PKT_FLAG_KEY)
                    out.keyFrames << out.packets.size();
                // A deep copy, because the packet's buffer is released just below.
                out.packets << QByteArray(reinterpret_cast<const char *>(packet->data), packet->size);
            }
            // Needed for packets of other streams too, since each read hands over a new reference.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    return ok;
}

// A copy with the padding the codecs may read past the end.
Mem::BlockRef padded(const QByteArray &bytes)
{
    // The caller's array is left as it is, and the block is longer than the packet. Callers pass
    // on constSection().left(bytes.size()), so the decoder sees the packet's true size while the
    // zeros behind it stay readable.
    QByteArray withPadding = bytes;
    withPadding.append(QByteArray(AV_INPUT_BUFFER_PADDING_SIZE, '\0'));
    Mem::BlockRef block = Mem::BlockRef::allocate(withPadding.size());
    memcpy(block.section().startPtr(), withPadding.constData(), size_t(withPadding.size()));
    return block;
}

// Feeds packets until the decoder answers with a picture or a failure, then drains it: frame
// threads hold the first pictures back. The last status, DecodeTaken when no picture came.
int firstPicture(AvCodecDecoder &decoder, const QList<QByteArray> &packets)
{
    // Stops at the first status other than DecodeTaken, leaving the remaining packets unfed. A
    // DecodeFrameReady picture is still waiting in the decoder for the caller to fetch with
    // frame().
    for (const QByteArray &bytes : packets) {
        const Mem::BlockRef block = padded(bytes);
        int used = 0;
        int dropped = 0;
        const int status = decoder.decodeSomeData(block.constSection().left(bytes.size()), used, dropped);
        if (status != VideoDecoder::DecodeTaken)
            return status;
    }
    // Reached only when no packet gave a picture. One flush() is enough here, as it brings out at
    // most one picture and only the first is wanted.
    if (!decoder.flush())
        return VideoDecoder::DecodeFailed;
    return decoder.haveFrame() ? VideoDecoder::DecodeFrameReady : VideoDecoder::DecodeTaken;
}

// Feeds the packets, then drains the decoder; the MD5 of every picture, in the order given.
bool decodePackets(AvCodecDecoder &decoder, const QList<QByteArray> &packets, QList<QByteArray> &decoded)
{
    // Pictures are appended to decoded without clearing it, so a caller may put earlier ones there
    // first. False means a broken rule as well as a failed decode.
    for (const QByteArray &bytes : packets) {
        const Mem::BlockRef block = padded(bytes);
        // Starts at -1 so that a decoder that never sets it cannot pass for one that used the
        // whole packet.
        int used = -1;
        int dropped = 0;
        const int status = decoder.decodeSomeData(block.constSection().left(bytes.size()), used, dropped);
        // Each packet must be used whole with nothing dropped, and haveFrame() must agree with the
        // status: true after DecodeFrameReady, false after DecodeTaken.
        if ((status != VideoDecoder::DecodeTaken && status != VideoDecoder::DecodeFrameReady) || used != bytes.size()
            || dropped != 0 || decoder.haveFrame() != (status == VideoDecoder::DecodeFrameReady))
            return false;
        if (decoder.haveFrame())
            decoded << pictureMd5(decoder.frame());
        // Fetching the picture must clear haveFrame(); one packet gives one picture at most.
        if (decoder.haveFrame())
            return false;
    }
    // Each flush() brings out at most one held picture, so it is repeated until it succeeds
    // without one. With three pictures held, that is four calls.
    for (;;) {
        if (!decoder.flush())
            return false;
        if (!decoder.haveFrame())
            return true;
        decoded << pictureMd5(decoder.frame());
    }
}

Settings::Key threadCountKey()
{
    // Builds the nested key step by step, the group first and then the name within it.
    Settings::Key key("ffmpeg");
    key += Settings::Key("decoder-thread-count");
    return key;
}

// Works on its own copy of the encoding, so the shared starting encodings stay unchanged.
VideoEncoding sized(VideoEncoding encoding, VideoEncoding::Type type, int width, int height)
{
    encoding.setType(type);
    encoding.setGeometry(FrameGeometry::simple(width, height), true);
    return encoding;
}

// A decoder of the 64x48 test clips' encoding of that type, on a context of its own or the
// stream's, with that thread count.
std::unique_ptr<AvCodecDecoder> clipDecoder(int type, bool ownContext, const Demuxed &demuxed, int threads)
{
    const VideoEncoding encoding = sized(VideoEncoding::miscAvCodec(), VideoEncoding::Type(type), 64, 48);
    // With a context of its own the decoder has only the encoding to go by; with the stream's it
    // also gets what libavformat found in the file. Some results depend on this choice, such as
    // when frame threads start.
    std::unique_ptr<AvCodecDecoder> decoder(ownContext ? new AvCodecDecoder(encoding, ColorTable())
                                                       : new AvCodecDecoder(encoding, demuxed.context, ColorTable()));
    // Must come before initialize(), which the caller still has to call: libavcodec settles its
    // threading when the codec is opened.
    decoder->setThreadCount(threads);
    return decoder;
}

} // namespace

// Qt Test runs initTestCase() once before the other slots, then each test once per row of the
// _data slot with its name.
class TestAvCodecDecoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesEveryFrame_data();
    void decodesEveryFrame();
    void threadCountSetting_data();
    void threadCountSetting();
    void threadedDecodeAcrossSeek_data();
    void threadedDecodeAcrossSeek();
    void firstPictureBeforeFrameThreads_data();
    void firstPictureBeforeFrameThreads();
    void expectedSize_data();
    void expectedSize();
    void ownContextNeedsACodec_data();
    void ownContextNeedsACodec();
    void rleBits_data();
    void rleBits();
    void paddingChunks_data();
    void paddingChunks();
    void proxyPaddingSkipped();
    void bottomUpPictureRefused();
    void frameTwice();
    void pixelFormats_data();
    void pixelFormats();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // No options are passed, so ffmpeg hashes the decoder's own pixel format and the sums compare
    // byte for byte.
    QList<QByteArray> frameMd5s(const QString &name) const
    {
        return TestMedia::frameMd5s(QStringLiteral(ZUREDI_FFMPEG), path(name));
    }

    // Deletes the clips and the settings file when the test object goes.
    QTemporaryDir m_dir;
};

void TestAvCodecDecoder::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Keeps the thread count written by threadCountSetting() in a file of this run.
    Settings::setConfFile(path("client.conf"));
    const QString ffmpeg = QStringLiteral(ZUREDI_FFMPEG);
    // ProRes codes each picture on its own, so any packet can be decoded first; this is the 10-bit
    // 4:2:2 clip.
    QVERIFY(TestMedia::makeMedia(ffmpeg, {video25},
        {"-t", "1", "-c:v", "prores_ks", "-profile:v", "3", "-pix_fmt", "yuv422p10le"}, path("prores.mov")));
    // Two B frames in a row make packet order and display order differ, which tests the
    // reordering.
    QVERIFY(TestMedia::makeMedia(
        ffmpeg, {video25}, {"-t", "1", "-c:v", "mpeg4", "-g", "12", "-bf", "2"}, path("mpeg4.avi")));
    // Without B frames, but its pictures still refer to earlier ones, unlike those of ProRes.
    QVERIFY(TestMedia::makeMedia(ffmpeg, {video25}, {"-t", "1", "-c:v", "mpeg4", "-bf", "0"}, path("mpeg4.mov")));
    // Closed GOPs of 12: decoding from a key frame gives every picture from there on.
    QVERIFY(TestMedia::makeMedia(ffmpeg, {video25},
        {"-t", "1", "-c:v", "mpeg4", "-g", "12", "-bf", "2", "-flags", "+cgop", "-sc_threshold", "1000000000"},
        path("mpeg4gops.avi")));
    QVERIFY(TestMedia::makeMedia(
        ffmpeg, {video25}, {"-frames:v", "2", "-c:v", "rawvideo", "-pix_fmt", "rgb555le"}, path("bottomup.avi")));
    // FFmpeg stores raw RGB top-down (a negative height); a positive one makes it bottom-up.
    QFile bottomUp(path("bottomup.avi"));
    QVERIFY(bottomUp.open(QIODevice::ReadWrite));
    QByteArray bytes = bottomUp.readAll();
    // Skips the chunk's four-letter name and its four-byte size to reach the bitmap header. Inside
    // it the height comes after two four-byte fields, hence the further 8 below.
    const int header = bytes.indexOf("strf") + 8;
    // A missing chunk gives -1 + 8 = 7, which fails here.
    QVERIFY(header > 8);
    qint32 height = 0;
    memcpy(&height, bytes.constData() + header + 8, 4);
    QCOMPARE(height, -48);
    height = 48;
    // readAll() left the position at the end; going back overwrites just the four bytes of the
    // height.
    QVERIFY(bottomUp.seek(header + 8));
    QCOMPARE(bottomUp.write(reinterpret_cast<const char *>(&height), 4), qint64(4));
}

void TestAvCodecDecoder::decodesEveryFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ownContext");
    QTest::addColumn<int>("threads");
    // Frame threads hold a picture back per thread, B frames one more, until the drain.
    for (const int threads : {1, 4, 0}) {
        // A count of 0 asks for automatic threads. Four clips by three counts give twelve rows.
        const QByteArray suffix
            = threads == 0 ? QByteArray(", automatic threads") : ", " + QByteArray::number(threads) + " threads";
        QTest::newRow("ProRes, own context" + suffix)
            << "prores.mov" << int(VideoEncoding::TypeProRes) << true << threads;
        QTest::newRow("ProRes, stream context" + suffix)
            << "prores.mov" << int(VideoEncoding::TypeProRes) << false << threads;
        QTest::newRow("MPEG-4, own context" + suffix)
            << "mpeg4.mov" << int(VideoEncoding::TypeMpeg4) << true << threads;
        QTest::newRow("MPEG-4 with B frames" + suffix)
            << "mpeg4.avi" << int(VideoEncoding::TypeMpeg4) << false << threads;
    }
}

void TestAvCodecDecoder::decodesEveryFrame()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(bool, ownContext);
    QFETCH(int, threads);
    const QList<QByteArray> md5s = frameMd5s(name);
    // frameMd5s() returns an empty list when ffmpeg fails; the count keeps two empty lists from
    // comparing as equal.
    QCOMPARE(md5s.size(), 25);
    Demuxed demuxed;
    QVERIFY(demux(path(name), demuxed));
    const std::unique_ptr<AvCodecDecoder> decoder = clipDecoder(type, ownContext, demuxed, threads);
    // 2 is the result for a decoder that is ready; ownContextNeedsACodec() shows 0 for one that is
    // not.
    QCOMPARE(decoder->initialize(), 2);
    QList<QByteArray> decoded;
    QVERIFY(decodePackets(*decoder, demuxed.packets, decoded));
    QCOMPARE(decoded, md5s);
    // Drained, the decoder takes packets again.
    QVERIFY(decoder->flush());
    // A drained libavcodec context refuses packets until its buffers are flushed, so the seek is
    // announced before the next packet.
    decoder->notifySeeked();
    const Mem::BlockRef block = padded(demuxed.packets.first());
    int used = 0;
    int dropped = 0;
    // Only a failure is ruled out, because whether this packet gives a picture at once depends on
    // the threads.
    QVERIFY(decoder->decodeSomeData(block.constSection().left(demuxed.packets.first().size()), used, dropped)
        != VideoDecoder::DecodeFailed);
}

void TestAvCodecDecoder::threadCountSetting_data()
{
    QTest::addColumn<QVariant>("setting");
    QTest::addColumn<int>("configured");
    // The expected active_thread_type: 0 for a single thread, FF_THREAD_FRAME for frame threads.
    QTest::addColumn<int>("activeThreads");
    QTest::newRow("unset: automatic") << QVariant() << 0 << int(FF_THREAD_FRAME);
    QTest::newRow("one thread") << QVariant(1) << 1 << 0;
    QTest::newRow("three threads") << QVariant(3) << 3 << int(FF_THREAD_FRAME);
    QTest::newRow("negative: automatic") << QVariant(-2) << 0 << int(FF_THREAD_FRAME);
}

void TestAvCodecDecoder::threadCountSetting()
{
    QFETCH(QVariant, setting);
    QFETCH(int, configured);
    QFETCH(int, activeThreads);
    // Set before the decoder is built, and no setThreadCount() follows, so the count can come only
    // from the setting. The unset row writes an invalid QVariant.
    Settings::instance()->setValue(threadCountKey(), setting);
    QCOMPARE(AvCodecDecoder::configuredThreadCount(), configured);
    Demuxed demuxed;
    QVERIFY(demux(path("prores.mov"), demuxed));
    AvCodecDecoder decoder(
        sized(VideoEncoding::miscAvCodec(), VideoEncoding::TypeProRes, 64, 48), demuxed.context, ColorTable());
    QCOMPARE(decoder.initialize(), 2);
    // Cleared as soon as the decoder is initialized, so that a failure in the checks below does
    // not leave the value to later tests.
    Settings::instance()->setValue(threadCountKey(), QVariant());
    // Automatic is one thread per core, and frame threads only with more than one.
    if (configured > 0)
        QCOMPARE(decoder.codecContext()->thread_count, configured);
    // On a machine with one core the automatic rows skip this check, as no frame threads start
    // there.
    if (configured > 0 || QThread::idealThreadCount() > 1)
        QCOMPARE(decoder.codecContext()->active_thread_type, activeThreads);
    QList<QByteArray> decoded;
    QVERIFY(decodePackets(decoder, demuxed.packets, decoded));
    QCOMPARE(decoded, frameMd5s("prores.mov"));
}

void TestAvCodecDecoder::threadedDecodeAcrossSeek_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    // Row 10 for ProRes means packet 10, leaving pictures 10 to 24, which is 15 of them. Row 1 for
    // MPEG-4 means the second entry of keyFrames.
    QTest::addColumn<int>("keyFrame");
    QTest::newRow("ProRes") << "prores.mov" << int(VideoEncoding::TypeProRes) << 10;
    QTest::newRow("MPEG-4 with B frames") << "mpeg4gops.avi" << int(VideoEncoding::TypeMpeg4) << 1;
}

// Pictures in flight on the threads when the seek comes are dropped; decoding from a key frame
// gives ffmpeg's pictures from there on, in order, the last ones at the drain.
void TestAvCodecDecoder::threadedDecodeAcrossSeek()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(int, keyFrame);
    const QList<QByteArray> md5s = frameMd5s(name);
    QCOMPARE(md5s.size(), 25);
    Demuxed demuxed;
    QVERIFY(demux(path(name), demuxed));
    // The ProRes row names a packet (every one is a key frame), the MPEG-4 one a GOP.
    const int start = type == VideoEncoding::TypeProRes ? keyFrame : demuxed.keyFrames.value(keyFrame, -1);
    // Too few key frames give -1 and stop here. A start of 0 is refused as well, since the seek
    // has to land past the beginning.
    QVERIFY(start > 0 && demuxed.keyFrames.contains(start));
    AvCodecDecoder decoder(
        sized(VideoEncoding::miscAvCodec(), VideoEncoding::Type(type), 64, 48), demuxed.context, ColorTable());
    decoder.setThreadCount(4);
    QCOMPARE(decoder.initialize(), 2);
    // Makes sure frame threads are really in use; without them the packets below would give
    // pictures at once.
    QCOMPARE(decoder.codecContext()->active_thread_type, int(FF_THREAD_FRAME));
    // Three packets on four threads: no picture out yet, three in flight.
    for (int index = 0; index < 3; ++index) {
        const Mem::BlockRef block = padded(demuxed.packets.at(index));
        int used = 0;
        int dropped = 0;
        QCOMPARE(decoder.decodeSomeData(block.constSection().left(demuxed.packets.at(index).size()), used, dropped),
            int(VideoDecoder::DecodeTaken));
    }
    decoder.notifySeeked();
    QVERIFY(!decoder.haveFrame());
    QList<QByteArray> decoded;
    QVERIFY(decodePackets(decoder, demuxed.packets.mid(start), decoded));
    // Where a closed GOP begins, as many pictures have been shown as packets read, so one index
    // cuts both lists. A picture left over from before the seek would appear as an extra first
    // entry.
    QCOMPARE(decoded, md5s.mid(start));
    // And again from the start after the drain.
    decoder.notifySeeked();
    decoded.clear();
    QVERIFY(decodePackets(decoder, demuxed.packets, decoded));
    QCOMPARE(decoded, md5s);
}

void TestAvCodecDecoder::firstPictureBeforeFrameThreads_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("ownContext");
    QTest::addColumn<int>("threads");
    // The status of the first packet; the threads before and after the second.
    QTest::addColumn<int>("firstStatus");
    // Compared right after initialize(), before any packet is fed.
    QTest::addColumn<int>("threadsAtFirst");
    QTest::addColumn<int>("threadsAfter");
    const int taken = VideoDecoder::DecodeTaken;
    const int ready = VideoDecoder::DecodeFrameReady;
    const int frame = FF_THREAD_FRAME;
    QTest::newRow("ProRes, own context, 4 threads")
        << "prores.mov" << int(VideoEncoding::TypeProRes) << true << 4 << ready << 0 << frame;
    // Automatic threads on a single core stay at 0 after the second packet too.
    QTest::newRow("ProRes, own context, automatic threads")
        << "prores.mov" << int(VideoEncoding::TypeProRes) << true << 0 << ready << 0
        << (QThread::idealThreadCount() > 1 ? frame : 0);
    QTest::newRow("ProRes, own context, one thread")
        << "prores.mov" << int(VideoEncoding::TypeProRes) << true << 1 << ready << 0 << 0;
    // A stream's context stays as the stream made it: frame threads from the start.
    QTest::newRow("ProRes, stream context, 4 threads")
        << "prores.mov" << int(VideoEncoding::TypeProRes) << false << 4 << taken << frame << frame;
    // Pictures that refer to others need the context they were decoded in.
    QTest::newRow("MPEG-4, own context, 4 threads")
        << "mpeg4.mov" << int(VideoEncoding::TypeMpeg4) << true << 4 << taken << frame << frame;
}

// An intra-only codec on a context of its own gives the first picture from the first packet, on
// the caller's thread, and takes frame threads after it; every picture is still ffmpeg's.
void TestAvCodecDecoder::firstPictureBeforeFrameThreads()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(bool, ownContext);
    QFETCH(int, threads);
    QFETCH(int, firstStatus);
    QFETCH(int, threadsAtFirst);
    QFETCH(int, threadsAfter);
    Demuxed demuxed;
    QVERIFY(demux(path(name), demuxed));
    const std::unique_ptr<AvCodecDecoder> decoder = clipDecoder(type, ownContext, demuxed, threads);
    QCOMPARE(decoder->initialize(), 2);
    QCOMPARE(decoder->codecContext()->active_thread_type, threadsAtFirst);
    QList<QByteArray> decoded;
    // The first two packets are fed by hand, because the switch to frame threads is expected
    // between them and decodePackets() would hide it.
    for (int index = 0; index < 2; ++index) {
        const Mem::BlockRef block = padded(demuxed.packets.at(index));
        int used = 0;
        int dropped = 0;
        const int status
            = decoder->decodeSomeData(block.constSection().left(demuxed.packets.at(index).size()), used, dropped);
        // The second packet's status is left open; what counts is that its picture turns up in the
        // full list.
        if (index == 0)
            QCOMPARE(status, firstStatus);
        if (decoder->haveFrame())
            decoded << pictureMd5(decoder->frame());
    }
    // The context is asked for again, not kept from above: libavcodec sets active_thread_type when
    // a codec is opened, so a change means another opening.
    QCOMPARE(decoder->codecContext()->active_thread_type, threadsAfter);
    QVERIFY(decodePackets(*decoder, demuxed.packets.mid(2), decoded));
    // The list now joins pictures from before and after the switch; one lost, repeated or out of
    // order would show here.
    QCOMPARE(decoded, frameMd5s(name));
    // A seek keeps the threads the decoder has.
    decoder->notifySeeked();
    decoded.clear();
    QVERIFY(decodePackets(*decoder, demuxed.packets, decoded));
    QCOMPARE(decoded, frameMd5s(name));
    QCOMPARE(decoder->codecContext()->active_thread_type, threadsAfter);
}

// The clip is 64x48. A picture at least as large as expected is accepted, and a single missing
// column, 65 against 64, is enough to refuse it.
void TestAvCodecDecoder::expectedSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("as stored") << 64 << 48 << true;
    QTest::newRow("smaller expected") << 32 << 24 << true;
    QTest::newRow("larger expected") << 128 << 96 << false;
    QTest::newRow("wider expected") << 65 << 48 << false;
}

void TestAvCodecDecoder::expectedSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, accepted);
    Demuxed demuxed;
    QVERIFY(demux(path("prores.mov"), demuxed));
    // On a context of its own, so the size in the encoding is all the decoder is told beforehand.
    AvCodecDecoder decoder(sized(VideoEncoding::miscAvCodec(), VideoEncoding::TypeProRes, width, height), ColorTable());
    QCOMPARE(decoder.initialize(), 2);
    MessageCapture capture;
    const int status = firstPicture(decoder, demuxed.packets);
    QCOMPARE(status, accepted ? int(VideoDecoder::DecodeFrameReady) : int(VideoDecoder::DecodeFailed));
    // The warning must come with a refusal and must be absent otherwise.
    QCOMPARE(hasWarning(capture, "AvCodecDecoder: decode got an unexpectedly small frame"), !accepted);
    QCOMPARE(decoder.haveFrame(), accepted);
}

void TestAvCodecDecoder::ownContextNeedsACodec_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("warnings");
    QTest::newRow("WMV") << int(VideoEncoding::TypeWMV) << 64
                         << QStringList {"AvCodecDecoder: can't handle encoding type",
                                "AvCodecDecoder: avcodec_find_decoder failed"};
    QTest::newRow("MiscAvCodec") << int(VideoEncoding::TypeMiscAvCodec) << 64
                                 << QStringList {"AvCodecDecoder: can't handle encoding type",
                                        "AvCodecDecoder: avcodec_find_decoder failed"};
    // Width 0 stands for no geometry at all: the codec exists, but the context lacks a size.
    QTest::newRow("no size") << int(VideoEncoding::TypeProRes) << 0
                             << QStringList {"AvCodecDecoder context looks uninitialized"};
}

void TestAvCodecDecoder::ownContextNeedsACodec()
{
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(QStringList, warnings);
    // Starts before the decoder is built, so warnings from the constructor count as well as those
    // from initialize().
    MessageCapture capture;
    VideoEncoding encoding = VideoEncoding::miscAvCodec();
    encoding.setType(VideoEncoding::Type(type));
    if (width > 0)
        encoding.setGeometry(FrameGeometry::simple(width, 48), true);
    AvCodecDecoder decoder(encoding, ColorTable());
    QCOMPARE(decoder.initialize(), 0);
    for (const QString &warning : warnings)
        QVERIFY2(hasWarning(capture, warning), qPrintable(capture.warnings().join('\n')));
    int used = 0;
    int dropped = 0;
    // Without an open codec even an empty chunk fails, and so does the drain.
    QCOMPARE(decoder.decodeSomeData(Mem::ConstSection(), used, dropped), int(VideoDecoder::DecodeFailed));
    QVERIFY(!decoder.flush());
}

// Without palette entries the packing alone decides, as in depth 8 with none giving 24. With
// entries the depth decides, and grey depths count from 32: 40 gives 8 and 34 gives 2. Depth 33 is
// passed on as it is.
void TestAvCodecDecoder::rleBits_data()
{
    QTest::addColumn<int>("packing");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("bits");
    QTest::newRow("rgb") << int(FrameFormat::PackingRGB) << 0 << 0 << 24;
    QTest::newRow("rgb555le") << int(FrameFormat::PackingRGB555LE) << 0 << 0 << 16;
    QTest::newRow("bgra") << int(FrameFormat::PackingBGRA) << 0 << 0 << 32;
    QTest::newRow("grey 40 with palette") << int(FrameFormat::PackingRGB555LE) << 40 << 256 << 8;
    QTest::newRow("grey 34 with palette") << int(FrameFormat::PackingRGB) << 34 << 4 << 2;
    QTest::newRow("colour 8 with palette") << int(FrameFormat::PackingRGB) << 8 << 256 << 8;
    QTest::newRow("depth without palette") << int(FrameFormat::PackingRGB) << 8 << 0 << 24;
    QTest::newRow("33 is no grey depth") << int(FrameFormat::PackingRGB) << 33 << 2 << 33;
}

void TestAvCodecDecoder::rleBits()
{
    QFETCH(int, packing);
    QFETCH(int, depth);
    QFETCH(int, entries);
    QFETCH(int, bits);
    // Only the number of entries varies between rows; their colours are left at the default.
    const ColorTable table(depth, 0, 0, QVector<ColorTable::Entry>(entries));
    QCOMPARE(AvCodecDecoder::rleBitsPerCodedSample(VideoEncoding::PixelPacking(packing), table), bits);
    VideoEncoding encoding = sized(VideoEncoding::miscAvCodec(), VideoEncoding::TypeRLE, 64, 48);
    encoding.setPixelPacking(VideoEncoding::PixelPacking(packing), true);
    AvCodecDecoder decoder(encoding, table);
    // Already set by the constructor, as initialize() is not called here.
    QCOMPARE(decoder.codecContext()->bits_per_coded_sample, bits);
    QCOMPARE(int(decoder.codecContext()->codec_id), int(AV_CODEC_ID_QTRLE));
}

void TestAvCodecDecoder::paddingChunks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("padding");
    // Chunks shorter than eight bytes count as padding too, the empty one included.
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("three") << QByteArray(3, 0x7f) << true;
    QTest::newRow("long") << QByteArray(500, 0x7f) << true;
    QByteArray middle(500, 0x7f);
    middle[250] = 0;
    QTest::newRow("other bytes in the middle") << middle << true;
    QByteArray head(500, 0x7f);
    // Index 7 is the last of the first eight bytes and 492 = 500 - 8 the first of the last eight,
    // so both rows sit on the edge of what is looked at. Index 250 lies between and does not
    // matter.
    head[7] = 0;
    QTest::newRow("other byte among the first eight") << head << false;
    QByteArray tail(500, 0x7f);
    tail[492] = 1;
    QTest::newRow("other byte among the last eight") << tail << false;
}

void TestAvCodecDecoder::paddingChunks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, padding);
    const Mem::BlockRef block = padded(bytes);
    // The section ends before the added zeros; with them inside, the last eight bytes would not be
    // 0x7f.
    QCOMPARE(AvCodecDecoder::isPaddingChunk(block.constSection().left(bytes.size())), padding);
}

void TestAvCodecDecoder::proxyPaddingSkipped()
{
    AvCodecDecoder proxy(
        sized(VideoEncoding::sonympeg4Proxy(), VideoEncoding::TypeSonyMpeg4Proxy, 64, 48), ColorTable());
    QVERIFY(proxy.codecContext()->err_recognition & AV_EF_IGNORE_ERR);
    QCOMPARE(proxy.initialize(), 2);
    int used = 0;
    int dropped = 0;
    // An empty chunk is padding, so the proxy decoder reports it as used whole and gives no
    // picture.
    QCOMPARE(proxy.decodeSomeData(Mem::ConstSection(), used, dropped), int(VideoDecoder::DecodeUsedWhole));
    // Whatever the codec makes of a chunk, decoding goes on past it.
    const Mem::BlockRef block = padded(QByteArray(64, 0x7f));
    const int status = proxy.decodeSomeData(block.constSection().left(64), used, dropped);
    // Both answers let the caller go on to the next chunk; DecodeFailed would stop it.
    QVERIFY(status == VideoDecoder::DecodeUsedWhole || status == VideoDecoder::DecodeTaken);
}

void TestAvCodecDecoder::bottomUpPictureRefused()
{
    Demuxed demuxed;
    QVERIFY(demux(path("bottomup.avi"), demuxed));
    // The stream's context carries the size and pixel format, so the encoding needs no geometry.
    AvCodecDecoder decoder(VideoEncoding::miscAvCodec(), demuxed.context, ColorTable());
    QCOMPARE(decoder.initialize(), 2);
    const Mem::BlockRef block = padded(demuxed.packets.first());
    int used = 0;
    int dropped = 0;
    MessageCapture capture;
    // Raw video needs no other pictures, so the first packet is enough to bring the answer.
    QCOMPARE(decoder.decodeSomeData(block.constSection().left(demuxed.packets.first().size()), used, dropped),
        int(VideoDecoder::DecodeFailed));
    QVERIFY2(
        hasWarning(capture, "AvCodecDecoder: can't handle pixel format"), qPrintable(capture.warnings().join('\n')));
    QVERIFY(!decoder.haveFrame());
    // With no picture decoded so far, frame() gives a null one.
    QVERIFY(decoder.frame().isNull());
}

void TestAvCodecDecoder::frameTwice()
{
    Demuxed demuxed;
    QVERIFY(demux(path("prores.mov"), demuxed));
    AvCodecDecoder decoder(
        sized(VideoEncoding::miscAvCodec(), VideoEncoding::TypeProRes, 64, 48), demuxed.context, ColorTable());
    QCOMPARE(decoder.initialize(), 2);
    QCOMPARE(firstPicture(decoder, demuxed.packets), int(VideoDecoder::DecodeFrameReady));
    const Picture first = decoder.frame();
    // haveFrame() tells of a picture not fetched yet, not of whether frame() has one to give:
    // after the first fetch it is false, yet frame() returns the same picture again.
    QVERIFY(!decoder.haveFrame());
    const Picture second = decoder.frame();
    QVERIFY(!second.isNull());
    QCOMPARE(pictureMd5(second), pictureMd5(first));
    QCOMPARE(int(second.fullSize().width()), 64);
}

void TestAvCodecDecoder::pixelFormats_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("packing");
    QTest::newRow("yuv420p") << int(AV_PIX_FMT_YUV420P) << int(FrameFormat::PackingYUV420P);
    // The full-range variant shares its packing with yuv420p, so the packing alone does not tell
    // the two apart.
    QTest::newRow("yuvj420p") << int(AV_PIX_FMT_YUVJ420P) << int(FrameFormat::PackingYUV420P);
    QTest::newRow("yuyv422") << int(AV_PIX_FMT_YUYV422) << int(FrameFormat::PackingYUV422);
    QTest::newRow("rgb24") << int(AV_PIX_FMT_RGB24) << int(FrameFormat::PackingRGB);
    QTest::newRow("pal8") << int(AV_PIX_FMT_PAL8) << int(FrameFormat::PackingRGBPal8);
    QTest::newRow("monowhite") << int(AV_PIX_FMT_MONOWHITE) << int(FrameFormat::PackingMono);
    QTest::newRow("yuv422p10le") << int(AV_PIX_FMT_YUV422P10LE) << int(FrameFormat::PackingYUV422P10);
    QTest::newRow("yuv444p10le") << int(AV_PIX_FMT_YUV444P10LE) << int(FrameFormat::PackingYUV444P10);
    // A format without a packing of its own gives PackingInvalid, the one row where a warning is
    // expected.
    QTest::newRow("nv12") << int(AV_PIX_FMT_NV12) << int(FrameFormat::PackingInvalid);
}

void TestAvCodecDecoder::pixelFormats()
{
    QFETCH(int, format);
    QFETCH(int, packing);
    MessageCapture capture;
    QCOMPARE(int(AvCodecDecoder::avCodecPixFmtToPixelPacking(format)), packing);
    QCOMPARE(hasWarning(capture, "AvCodecDecoder: can't handle pixel format"), packing == FrameFormat::PackingInvalid);
}

// Runs without a window system, as nothing here draws. The moc include below is needed because the
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestAvCodecDecoder)
#include "tst_avcodecdecoder.moc"
