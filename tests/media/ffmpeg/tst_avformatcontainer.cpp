#include "media/ffmpeg/AvCodecDecoder.h"
#include "media/ffmpeg/AvFormatContainer.h"
#include "media/ffmpeg/AvFormatProtocolHandler.h"
#include "media/ffmpeg/AvFormatStream.h"
#include "media/readers/Container.h"
#include "media/readers/DecoderSelection.h"
#include "media/readers/FrameStream.h"
#include "media/readers/Reader.h"
#include "media/readers/Stream.h"
#include "media/registration/MediaReading.h"

#include "DecodedFrames.h"
#include "HttpMediaOpener.h"
#include "MediaTools.h"
#include "MessageCapture.h"
#include "TestHelpers.h"
#include "TestHttpServer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

extern "C" {
#include <libavcodec/codec_id.h>
#include <libavformat/avformat.h>
}

#include <limits>

Q_DECLARE_METATYPE(Util::FileType)

using namespace Media;
using TestMedia::clipOf;
using TestMedia::hasWarning;
using TestMedia::pictureMd5;

namespace {

struct Fixture
{
    const char *name;
    QStringList inputs;
    QStringList options;
    Util::FileType (*type)();
};

const QString video25 = QStringLiteral("testsrc=size=64x48:rate=25");
const QString sine = QStringLiteral("sine=frequency=440:sample_rate=48000");

// Small files of each kind the container reads, most with sound; GOPs of 12 frames at 25 fps
// unless said otherwise.
const QList<Fixture> &fixtures()
{
    static const QList<Fixture> list {
        {"mpeg4.avi", {video25, sine}, {"-t", "2", "-c:v", "mpeg4", "-g", "12", "-bf", "0", "-c:a", "pcm_s16le"},
            Util::FileType::avi},
        {"mpeg4-g7.avi", {"testsrc=size=64x48:rate=30"}, {"-t", "2", "-c:v", "mpeg4", "-g", "7", "-bf", "0"},
            Util::FileType::avi},
        {"wmv2.wmv", {video25, sine}, {"-t", "2", "-c:v", "wmv2", "-g", "12", "-c:a", "wmav2", "-f", "asf"},
            Util::FileType::wmv},
        {"flv1.flv", {video25, sine}, {"-t", "2", "-c:v", "flv", "-g", "12", "-c:a", "aac", "-ar", "44100"},
            Util::FileType::flv},
        {"h264.flv", {video25}, {"-t", "2", "-c:v", "libx264", "-g", "12", "-bf", "0", "-pix_fmt", "yuv420p"},
            Util::FileType::flv},
        {"dv.dv", {"testsrc=size=720x576:rate=25"}, {"-t", "0.4", "-c:v", "dvvideo", "-pix_fmt", "yuv420p", "-f", "dv"},
            Util::FileType::dv},
    };
    return list;
}

// Where each FLV tag starts, its type and the size of its data.
struct FlvTag
{
    int at;
    int type;
    int size;
};

QList<FlvTag> flvTags(const QByteArray &file)
{
    const auto byte = [&file](int at) { return quint32(uchar(file.at(at))); };
    QList<FlvTag> tags;
    if (file.size() < 9)
        return tags;
    qint64 at = qint64(byte(5) << 24 | byte(6) << 16 | byte(7) << 8 | byte(8)) + 4;
    while (at + 11 <= file.size()) {
        const int size = int(byte(int(at) + 1) << 16 | byte(int(at) + 2) << 8 | byte(int(at) + 3));
        tags.append({int(at), int(byte(int(at)) & 0x1f), size});
        at += 11 + size + 4;
    }
    return tags;
}

void put24(QByteArray &file, int at, quint32 value)
{
    file[at] = char(value >> 16);
    file[at + 1] = char(value >> 8);
    file[at + 2] = char(value);
}

// A tag's time stamp in milliseconds: 24 bits, then the 8 above them.
void stampTag(QByteArray &file, const FlvTag &tag, quint32 milliseconds)
{
    put24(file, tag.at + 4, milliseconds);
    file[tag.at + 7] = char(milliseconds >> 24);
}

// An H.264 FLV as a corrupt one comes, made from one whose GOPs are several pictures long. Its
// first picture is stamped near the end of 32-bit milliseconds and shown 800 s later, where the
// stream starts. Before the second GOP: a picture made a key frame, where a seek to the start
// lands (its time stamp lies before that start); the next one's presentation too far from its
// decoding to be taken, so that it has no time stamps; and the next followed by a second file's
// header in place of its size. FFmpeg reads on as in a second file whose times follow the last
// one it gave, which was none: from the second GOP's key frame on, packets are stamped just
// above the lowest time stamp 64 bits hold, far before the stream's start. The second GOP's
// index among the tags of pictures; -1 when there are too few.
int makeFlvWithStampsBeforeTheStream(QByteArray &file)
{
    QList<FlvTag> video;
    for (const FlvTag &tag : flvTags(file)) {
        if (tag.type == 9)
            video.append(tag);
    }
    // After a tag's header: the frame type (its high 4 bits) and codec, the AVC packet type, then
    // the presentation's offset from decoding. The decoder's configuration comes first.
    const auto isKey = [&file](const FlvTag &tag) { return (uchar(file.at(tag.at + 11)) >> 4) == 1; };
    int second = 2;
    while (second < video.size() && !isKey(video.at(second)))
        ++second;
    if (second >= video.size() || second < 5)
        return -1;
    const auto offset = [&file](const FlvTag &tag, quint32 milliseconds) { put24(file, tag.at + 13, milliseconds); };
    const quint32 late = 0xffffff00;
    stampTag(file, video.at(0), late);
    stampTag(file, video.at(1), late);
    offset(video.at(1), 800000);
    const FlvTag &sought = video.at(second - 3);
    file[sought.at + 11] = char((uchar(file.at(sought.at + 11)) & 0x0f) | 0x10);
    offset(video.at(second - 2), 1000000);
    file.insert(video.at(second - 1).at + 11 + video.at(second - 1).size, "FLV\x01\x01\x00\x00\x00\x09", 9);
    return second;
}

// A context of the test's own with one stream at 25 fps, its time stamps in milliseconds; stream
// is null when either could not be made.
struct OwnStream
{
    OwnStream()
        : context(avformat_alloc_context())
    {
        if (context)
            stream = avformat_new_stream(context, nullptr);
        if (stream) {
            stream->time_base = AVRational {1, 1000};
            stream->r_frame_rate = AVRational {25, 1};
        }
    }
    ~OwnStream() { avformat_free_context(context); }
    OwnStream(const OwnStream &) = delete;
    OwnStream &operator=(const OwnStream &) = delete;

    AVFormatContext *context = nullptr;
    AVStream *stream = nullptr;
};

} // namespace

class TestAvFormatContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensEachKind_data();
    void opensEachKind();
    void seeksOntoTheFrame_data();
    void seeksOntoTheFrame();
    void gopStartsFromTheIndex();
    void whereKeyFramesAreShown_data();
    void whereKeyFramesAreShown();
    void fixedGopWithoutIndex();
    void refusesUrls_data();
    void refusesUrls();
    void failures_data();
    void failures();
    void truncatedFile_data();
    void truncatedFile();
    void frameRates_data();
    void frameRates();
    void encodingTypes_data();
    void encodingTypes();
    void failedSeekKeepsThePosition_data();
    void failedSeekKeepsThePosition();
    void framesOfTheFileDuration_data();
    void framesOfTheFileDuration();
    void framesOfTimeStamps_data();
    void framesOfTimeStamps();
    void packetsStayUntilTheSeek();
    void displayAspectRatios_data();
    void displayAspectRatios();
    void unknownSoundDropped();
    void timeStampsOutsideTheStream_data();
    void timeStampsOutsideTheStream();
    void framesBeyond64Bits();
    void throughTheReader_data();
    void throughTheReader();
    void mpeg4PartTwoInMp4();
    void xdcamInSonyMxf();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QUrl urlOf(const QString &name, bool http) const { return TestMedia::mediaUrl(m_server, m_dir.path(), name, http); }
    std::unique_ptr<Container> open(const QString &name, const Util::FileType &type, bool http = false);
    int ffprobeFrameCount(const QString &name);
    QList<QByteArray> frameMd5s(const QString &name) const
    {
        return TestMedia::frameMd5s(QStringLiteral(ZUREDI_FFMPEG), path(name));
    }

    QTemporaryDir m_dir;
    // Where the second GOP of second-file.flv starts among its pictures' tags.
    int m_secondGop = -1;
    TestHttp::Server m_server;
    TestMedia::HttpUrlOpener m_opener;
};

void TestAvFormatContainer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    registerMediaReading();
    for (const Fixture &fixture : fixtures())
        QVERIFY2(
            TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), fixture.inputs, fixture.options, path(fixture.name)),
            fixture.name);
    QVERIFY(TestMedia::makeMedia(
        QStringLiteral(ZUREDI_FFMPEG), {sine}, {"-t", "1", "-c:a", "pcm_s16le", "-f", "avi"}, path("sound.avi")));
    QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {video25, sine},
        {"-t", "1", "-c:v", "mpeg4", "-c:a", "ac3", "-f", "avi"}, path("ac3.avi")));
    QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {video25},
        {"-t", "1", "-c:v", "rawvideo", "-pix_fmt", "yuv444p", "-f", "avi"}, path("yuv444.avi")));
    // MPEG-4 Part 2 with B-frames in MP4: the VOL header only in the "esds".
    QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {video25},
        {"-t", "2", "-c:v", "mpeg4", "-g", "12", "-bf", "2", "-f", "mp4"}, path("mpeg4.mp4")));
    QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {video25},
        {"-t", "0.2", "-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-f", "avi"}, path("raw.avi")));
    // Two B pictures between references, in open GOPs and in closed ones.
    QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {video25},
        {"-t", "2", "-c:v", "mpeg4", "-g", "12", "-bf", "2", "-f", "avi"}, path("mpeg4-bf2.avi")));
    QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {video25},
        {"-t", "2", "-c:v", "mpeg4", "-g", "12", "-bf", "2", "-flags", "+cgop", "-sc_threshold", "1000000000", "-f",
            "avi"},
        path("mpeg4-bf2-closed.avi")));
    QVERIFY(TestMedia::makeMedia(QStringLiteral(ZUREDI_FFMPEG), {"testsrc=size=1920x1080:rate=25"},
        {"-frames:v", "3", "-c:v", "mpeg2video", "-pix_fmt", "yuv420p", "-flags", "+ilme+ildct", "-top", "1", "-b:v",
            "35M", "-f", "mxf"},
        path("xdcam.mxf")));
    QFile h264(path("h264.flv"));
    QVERIFY(h264.open(QIODevice::ReadOnly));
    QByteArray secondFile = h264.readAll();
    m_secondGop = makeFlvWithStampsBeforeTheStream(secondFile);
    QVERIFY(m_secondGop > 0);
    QFile corrupt(path("second-file.flv"));
    QVERIFY(corrupt.open(QIODevice::WriteOnly) && corrupt.write(secondFile) == secondFile.size());
    corrupt.close();
    QVERIFY(m_server.start());
    TestMedia::serveFolder(m_server, m_dir.path());
    AvFormatProtocolHandler::init(&m_opener);
}

void TestAvFormatContainer::cleanupTestCase()
{
    AvFormatProtocolHandler::init(nullptr);
}

std::unique_ptr<Container> TestAvFormatContainer::open(const QString &name, const Util::FileType &type, bool http)
{
    return TestMedia::openedContainer(urlOf(name, http), type);
}

int TestAvFormatContainer::ffprobeFrameCount(const QString &name)
{
    return TestMedia::countedVideoFrames(QStringLiteral(ZUREDI_FFPROBE), path(name));
}

void TestAvFormatContainer::opensEachKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Util::FileType>("type");
    QTest::addColumn<bool>("http");
    QTest::addColumn<int>("encodingType");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<FrameRate>("rate");
    const struct
    {
        const char *name;
        VideoEncoding::Type encodingType;
        AudioEncoding audio;
        FrameRate rate;
    } rows[] = {
        {"mpeg4.avi", VideoEncoding::TypeSonyMpeg4Proxy, AudioEncoding::pcm16LittleEndian(), FrameRate(25, 1, false)},
        {"mpeg4-g7.avi", VideoEncoding::TypeSonyMpeg4Proxy, AudioEncoding::unknown(), FrameRate(30, 1, false)},
        {"wmv2.wmv", VideoEncoding::TypeWMV, AudioEncoding::wma(), FrameRate(25, 1, false)},
        {"flv1.flv", VideoEncoding::TypeMiscAvCodec, AudioEncoding::aac(), FrameRate(25, 1, false)},
        {"h264.flv", VideoEncoding::TypeH264, AudioEncoding::unknown(), FrameRate(25, 1, false)},
        {"dv.dv", VideoEncoding::TypeDV, AudioEncoding::unknown(), FrameRate(25, 1, false)},
    };
    for (bool http : {false, true}) {
        for (const auto &row : rows) {
            Util::FileType type;
            for (const Fixture &fixture : fixtures()) {
                if (QLatin1String(fixture.name) == QLatin1String(row.name))
                    type = fixture.type();
            }
            QTest::addRow("%s%s", row.name, http ? " over HTTP" : "")
                << QString(row.name) << type << http << int(row.encodingType) << row.audio.internalName() << row.rate;
        }
    }
}

void TestAvFormatContainer::opensEachKind()
{
    QFETCH(QString, name);
    QFETCH(Util::FileType, type);
    QFETCH(bool, http);
    QFETCH(int, encodingType);
    QFETCH(QString, audio);
    QFETCH(FrameRate, rate);
    std::unique_ptr<Container> container = open(name, type, http);
    QVERIFY(container);
    QVERIFY(dynamic_cast<AvFormatContainer *>(container.get()));
    QCOMPARE(int(container->videoEncoding().type()), encodingType);
    QCOMPARE(container->videoEncoding().encodedSize(), name == "dv.dv" ? FrameSize(720, 576) : FrameSize(64, 48));
    QCOMPARE(container->frameRate(), rate);
    // The duration is in the stream's time base; frames are what ffprobe counts.
    QCOMPARE(container->frameCount(), ffprobeFrameCount(name));
    QCOMPARE(container->videoStreamCount(), 1);
    QVERIFY(container->videoStream(0)->avCodecContext());
    QCOMPARE(container->videoStream(0)->containerPos().file(), urlOf(name, http));
    const bool sound = audio != AudioEncoding::unknown().internalName();
    QCOMPARE(container->audioStreamCount(), sound ? 1 : 0);
    QCOMPARE(container->audioEncoding().internalName(), sound ? audio : AudioEncoding().internalName());
    QCOMPARE(container->dataStreamCount(), 0);
    QVERIFY(container->displayAspectRatio().isPresent());
    QCOMPARE(container->pos(), 0);
}

void TestAvFormatContainer::seeksOntoTheFrame_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Util::FileType>("type");
    for (const Fixture &fixture : fixtures())
        QTest::newRow(fixture.name) << QString(fixture.name) << fixture.type();
}

// As the reader does: from the GOP start the container names, decoding and dropping up to the
// frame; the picture must be the frame that ffmpeg decodes in that place.
void TestAvFormatContainer::seeksOntoTheFrame()
{
    QFETCH(QString, name);
    QFETCH(Util::FileType, type);
    const QList<QByteArray> md5s = frameMd5s(name);
    std::unique_ptr<Container> container = open(name, type);
    QVERIFY(container);
    QCOMPARE(container->frameCount(), md5s.size());
    // DV and H.264 have decoders of their own; FFmpeg's decodes them here as the oracle does.
    std::unique_ptr<VideoDecoder> decoder(name == "dv.dv" || name == "h264.flv"
            ? new AvCodecDecoder(container->videoEncoding(), container->videoStream(0)->avCodecContext(), ColorTable())
            : DecoderSelection::createVideoDecoder(container.get(), container->videoStream(0)));
    QVERIFY(dynamic_cast<AvCodecDecoder *>(decoder.get()));
    QCOMPARE(decoder->initialize(), 2);

    const int count = container->frameCount();
    QList<int> frames {count - 1, 0, 11, 12, 13, 23, 24, 6, 7, 1};
    QRandomGenerator random(74);
    for (int i = 0; i < 6; ++i)
        frames << random.bounded(count);
    VideoStream *stream = container->videoStream(0);
    for (int frame : qAsConst(frames)) {
        if (frame >= count)
            continue;
        const Maybe<int> start = container->gopStartToDecode(frame);
        QVERIFY(start.isPresent());
        QVERIFY(start.value() <= frame);
        QVERIFY(container->seek(start.value()));
        QCOMPARE(container->pos(), start.value());
        decoder->notifySeeked();
        int toDiscard = frame - start.value();
        Picture picture;
        for (;;) {
            const Mem::ConstSection data = stream->getData();
            int used = 0;
            int dropped = 0;
            if (data.size() <= 0)
                QVERIFY(decoder->flush());
            else
                QVERIFY(decoder->decodeSomeData(data, used, dropped) != VideoDecoder::DecodeFailed);
            stream->consumeData(used);
            if (decoder->haveFrame()) {
                if (toDiscard-- == 0) {
                    picture = decoder->frame();
                    break;
                }
                decoder->frame();
            } else {
                QVERIFY2(data.size() > 0,
                    qPrintable(QStringLiteral("ran out of frames at %1 from %2").arg(frame).arg(start.value())));
            }
        }
        QVERIFY(!picture.isNull());
        QVERIFY2(pictureMd5(picture) == md5s.at(frame),
            qPrintable(QStringLiteral("frame %1 from %2").arg(frame).arg(start.value())));
    }
    decoder.reset();
}

void TestAvFormatContainer::gopStartsFromTheIndex()
{
    // At 30 fps the fixed rule would guess GOPs of 15; the index knows they are 7 long.
    std::unique_ptr<Container> container = open("mpeg4-g7.avi", Util::FileType::avi());
    QVERIFY(container);
    QCOMPARE(container->gopStartToDecode(0).value(), 0);
    QCOMPARE(container->gopStartToDecode(6).value(), 0);
    QCOMPARE(container->gopStartToDecode(7).value(), 7);
    QCOMPARE(container->gopStartToDecode(20).value(), 14);
    QCOMPARE(container->gopStartAtOrAfter(8), 14);
    QCOMPARE(container->gopStartAtOrAfter(14), 14);
    QCOMPARE(container->gopStartAtOrAfter(container->frameCount() - 1), container->frameCount());
}

void TestAvFormatContainer::whereKeyFramesAreShown_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("leadingPictures");
    QTest::newRow("no B pictures") << "mpeg4.avi" << false;
    QTest::newRow("open GOPs") << "mpeg4-bf2.avi" << true;
    QTest::newRow("closed GOPs") << "mpeg4-bf2-closed.avi" << false;
}

// The n-th key frame is stored where ffprobe's n-th key packet is and shown where its n-th
// decoded key frame is.
void TestAvFormatContainer::whereKeyFramesAreShown()
{
    QFETCH(QString, name);
    QFETCH(bool, leadingPictures);
    const auto places = [this, &name](const QString &section, const QString &entry, const QByteArray &key) {
        QByteArray output;
        QList<int> found;
        if (!TestMedia::runTool(QStringLiteral(ZUREDI_FFPROBE),
                {"-v", "error", "-select_streams", "v:0", "-show_entries", section + "=" + entry, "-of", "csv=p=0",
                    path(name)},
                &output))
            return found;
        const QList<QByteArray> lines = output.trimmed().split('\n');
        for (int n = 0; n < lines.size(); ++n) {
            if (lines.at(n).trimmed().startsWith(key))
                found << n;
        }
        return found;
    };
    const QList<int> stored = places("packet", "flags", "K");
    const QList<int> shown = places("frame", "key_frame", "1");
    QVERIFY(stored.size() > 2);
    QCOMPARE(shown.size(), stored.size());
    QCOMPARE(stored != shown, leadingPictures);

    std::unique_ptr<Container> container = open(name, Util::FileType::avi());
    QVERIFY(container);
    // Backwards, so that each key frame is read afresh after the seek.
    for (int n = stored.size() - 1; n >= 0; --n) {
        QCOMPARE(container->gopStartToDecode(stored.at(n)), Maybe<int>(stored.at(n)));
        QVERIFY(container->seek(stored.at(n)));
        QCOMPARE(container->firstShownFrame(stored.at(n)), shown.at(n));
        // The packets read ahead are still handed out from the key frame on.
        const Mem::ConstSection first = container->videoStream(0)->getData();
        QVERIFY(first.size() > 0);
        QCOMPARE(container->videoStream(0)->getPacketByIndex(stored.at(n)).constStartPtr(), first.constStartPtr());
    }
}

void TestAvFormatContainer::fixedGopWithoutIndex()
{
    // A DV file has no index: 25 fps gives GOPs of 12.
    std::unique_ptr<Container> container = open("dv.dv", Util::FileType::dv());
    QVERIFY(container);
    QCOMPARE(container->frameCount(), 10);
    QCOMPARE(container->gopStartToDecode(11).value(), 0);
    QCOMPARE(container->gopStartToDecode(5).value(), 0);
    QCOMPARE(container->gopStartAtOrAfter(1), 10);
    QCOMPARE(container->gopStartAtOrAfter(0), 0);
}

void TestAvFormatContainer::refusesUrls_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("warning");
    QTest::newRow("concatenation") << QString("concat:%1|%1") << "AvFormatContainer: unsupported URL scheme";
    QTest::newRow("ftp") << QString("ftp://127.0.0.1/%1") << "AvFormatContainer: unsupported URL scheme";
    QTest::newRow("https") << QString("https://127.0.0.1/%1") << "AvFormatContainer: unsupported URL scheme";
    QTest::newRow("bare path") << QString("%1") << "AvFormatContainer: unsupported URL scheme";
    // The opener has nothing there: FFmpeg's own HTTP is not tried instead.
    QTest::newRow("http, missing") << QString("http://127.0.0.1:1/missing.avi") << "AvFormatContainer: cannot open";
}

void TestAvFormatContainer::refusesUrls()
{
    QFETCH(QString, url);
    QFETCH(QString, warning);
    MessageCapture capture;
    AvFormatContainer container(clipOf(QUrl(url.arg(path("mpeg4.avi"))), Util::FileType::avi()));
    QVERIFY(!container.initialize());
    QVERIFY2(hasWarning(capture, warning), qPrintable(capture.warnings().join('\n')));
    QCOMPARE(container.videoStreamCount(), 0);
}

void TestAvFormatContainer::failures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Util::FileType>("type");
    QTest::addColumn<QString>("warning");
    QTest::newRow("not a kind of its own")
        << "mpeg4.avi" << Util::FileType::mov() << "AvFormatContainer: unhandled container type";
    QTest::newRow("sound only") << "sound.avi" << Util::FileType::avi() << "AvFormatContainer: no video streams found";
    QTest::newRow("wrong kind") << "dv.dv" << Util::FileType::flv() << "AvFormatContainer: av_find_stream_info";
    QTest::newRow("missing file") << "none.avi" << Util::FileType::avi() << "AvFormatContainer: av_open_input_file:";
    QTest::newRow("pixel format") << "yuv444.avi" << Util::FileType::avi() << "AvFormatContainer: not handling pix_fmt";
}

void TestAvFormatContainer::failures()
{
    QFETCH(QString, name);
    QFETCH(Util::FileType, type);
    QFETCH(QString, warning);
    MessageCapture capture;
    AvFormatContainer container(clipOf(QUrl::fromLocalFile(path(name)), type));
    QVERIFY(!container.initialize());
    QVERIFY2(hasWarning(capture, warning), qPrintable(capture.warnings().join('\n')));
}

void TestAvFormatContainer::truncatedFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Util::FileType>("type");
    QTest::addColumn<QString>("warning");
    QTest::newRow("AVI without its index") << "mpeg4.avi" << Util::FileType::avi() << QString();
    // Cut, the file tells neither its duration nor where its frames are.
    QTest::newRow("ASF without its index")
        << "wmv2.wmv" << Util::FileType::wmv() << "AvFormatContainer: no video stream index entries";
}

void TestAvFormatContainer::truncatedFile()
{
    QFETCH(QString, name);
    QFETCH(Util::FileType, type);
    QFETCH(QString, warning);
    QFile whole(path(name));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QString cutName = "cut-" + name;
    QFile cut(path(cutName));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    MessageCapture capture;
    std::unique_ptr<Container> container = open(cutName, type);
    if (!warning.isEmpty()) {
        QVERIFY(!container);
        QVERIFY(hasWarning(capture, warning));
        return;
    }
    QVERIFY2(container, qPrintable(capture.warnings().join('\n')));
    VideoStream *stream = container->videoStream(0);
    int packets = 0;
    for (Mem::ConstSection data = stream->getData(); data.size() > 0; data = stream->getData()) {
        stream->consumeData(data.size());
        ++packets;
    }
    QVERIFY(packets > 0);
    QVERIFY(packets < 50);
    QCOMPARE(stream->getData().size(), 0);
    QVERIFY(container->seek(0));
    QVERIFY(stream->getData().size() > 0);
}

void TestAvFormatContainer::frameRates_data()
{
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<FrameRate>("rate");
    QTest::newRow("25") << 25 << 1 << FrameRate(25, 1, false);
    QTest::newRow("50/2") << 50 << 2 << FrameRate(25, 1, false);
    QTest::newRow("1199/50") << 1199 << 50 << FrameRate(24000, 1001, false);
    QTest::newRow("2997/125") << 2997 << 125 << FrameRate(24000, 1001, false);
    QTest::newRow("2997/100") << 2997 << 100 << FrameRate(30000, 1001, true);
    QTest::newRow("5994/100") << 5994 << 100 << FrameRate(60000, 1001, true);
    QTest::newRow("30000/1001") << 30000 << 1001 << FrameRate(30000, 1001, true);
    QTest::newRow("24000/1001") << 24000 << 1001 << FrameRate(24000, 1001, false);
}

void TestAvFormatContainer::frameRates()
{
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(FrameRate, rate);
    QCOMPARE(AvFormatContainer::frameRateOf(numerator, denominator), rate);
}

void TestAvFormatContainer::encodingTypes_data()
{
    QTest::addColumn<int>("codec");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("mpeg4") << int(AV_CODEC_ID_MPEG4) << int(VideoEncoding::TypeMpeg4) << "MPEG-4";
    QTest::newRow("wmv2") << int(AV_CODEC_ID_WMV2) << int(VideoEncoding::TypeWMV) << "Windows Movie";
    QTest::newRow("h264") << int(AV_CODEC_ID_H264) << int(VideoEncoding::TypeH264) << "H.264";
    QTest::newRow("hevc") << int(AV_CODEC_ID_HEVC) << int(VideoEncoding::TypeHEVC) << "HEVC/H.265";
    QTest::newRow("svq3") << int(AV_CODEC_ID_SVQ3) << int(VideoEncoding::TypeSVQ3) << "Sorenson Video v3";
    QTest::newRow("raw") << int(AV_CODEC_ID_RAWVIDEO) << int(VideoEncoding::TypeQuickTimeUncompressed)
                         << "QuickTime Uncompressed";
    QTest::newRow("flv1") << int(AV_CODEC_ID_FLV1) << int(VideoEncoding::TypeMiscAvCodec) << "Unknown";
}

void TestAvFormatContainer::encodingTypes()
{
    QFETCH(int, codec);
    QFETCH(int, type);
    QFETCH(QString, name);
    MessageCapture capture;
    const VideoEncoding::Type found = AvFormatContainer::encodingTypeFromAvCodecId(codec);
    QCOMPARE(int(found), type);
    QCOMPARE(nameFromType(found), name);
    QCOMPARE(
        hasWarning(capture, "encodingTypeFromAvCodecId: unsupported codec:"), type == VideoEncoding::TypeMiscAvCodec);
}

void TestAvFormatContainer::failedSeekKeepsThePosition_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<qint64>("start");
    QTest::newRow("before the stream") << -1000000 << qint64(0);
    // A corrupt file's start can lie anywhere in 64 bits: the frame has no time stamp there.
    QTest::newRow("past the highest time stamp") << 24 << qint64(std::numeric_limits<qint64>::max() - 10);
}

void TestAvFormatContainer::failedSeekKeepsThePosition()
{
    QFETCH(int, frame);
    QFETCH(qint64, start);
    std::unique_ptr<Container> container = open("mpeg4.avi", Util::FileType::avi());
    QVERIFY(container);
    QVERIFY(container->seek(24));
    QCOMPARE(container->pos(), 24);
    auto *video = dynamic_cast<AvFormatVideoStream *>(container->videoStream(0));
    QVERIFY(video);
    if (start != 0)
        video->avStream()->start_time = start;
    MessageCapture capture;
    QVERIFY(!container->seek(frame));
    QCOMPARE(container->pos(), 24);
    QVERIFY(hasWarning(capture, "failed to seek to"));
    QVERIFY(!container->seekAudio(0));
}

void TestAvFormatContainer::framesOfTheFileDuration_data()
{
    QTest::addColumn<qint64>("fileStart");
    QTest::addColumn<qint64>("streamStart");
    QTest::addColumn<int>("frames");
    const qint64 lowest = std::numeric_limits<qint64>::min();
    QTest::newRow("from the file's start") << qint64(0) << qint64(0) << 50;
    QTest::newRow("a stream starting 400 ms later") << qint64(0) << qint64(400) << 40;
    // A corrupt file's starts can lie anywhere in 64 bits: a duration that cannot be told counts
    // what the stream's index holds, none here.
    QTest::newRow("starts too far apart to subtract") << lowest + 1 << qint64(9000000000000000) << 0;
    QTest::newRow("a start beyond 64 bits in microseconds") << qint64(0) << lowest / 1000 * 2 << 0;
}

// FLV gives its video stream no duration: the file's (2 s), less where the stream starts after
// the file, counts its frames at 25 fps. A stream over a context of the test's own.
void TestAvFormatContainer::framesOfTheFileDuration()
{
    QFETCH(qint64, fileStart);
    QFETCH(qint64, streamStart);
    QFETCH(int, frames);
    const OwnStream own;
    QVERIFY(own.stream);
    own.stream->duration = AV_NOPTS_VALUE;
    own.stream->start_time = streamStart;
    own.context->duration = 2000000;
    own.context->start_time = fileStart;
    QCOMPARE(AvFormatVideoStream(nullptr, own.stream, own.context).frameCount(), frames);
}

void TestAvFormatContainer::framesOfTimeStamps_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("stamp");
    QTest::addColumn<bool>("counts"); // whether the stamp counts a frame
    QTest::addColumn<qint64>("frame");
    const qint64 lowest = std::numeric_limits<qint64>::min();
    const qint64 highest = std::numeric_limits<qint64>::max();
    QTest::newRow("at the start") << qint64(0) << qint64(0) << true << qint64(0);
    QTest::newRow("a second in") << qint64(1000) << qint64(2000) << true << qint64(25);
    QTest::newRow("a second before the start") << qint64(1000) << qint64(0) << true << qint64(-25);
    // A corrupt file's time stamps and start can lie anywhere in 64 bits (the lowest of them is
    // no start): a distance that does not fit counts no frame, where wrapped it would be one
    // near the start.
    QTest::newRow("the highest stamp after the lowest start") << lowest + 1 << highest << false << qint64(0);
    QTest::newRow("a stamp far before the highest start") << highest << lowest + 39 << false << qint64(0);
}

// Time stamps of a stream at 25 fps in milliseconds give the frames from its start, and those
// frames the stamps again. A stream over a context of the test's own.
void TestAvFormatContainer::framesOfTimeStamps()
{
    QFETCH(qint64, start);
    QFETCH(qint64, stamp);
    QFETCH(bool, counts);
    QFETCH(qint64, frame);
    const OwnStream own;
    QVERIFY(own.stream);
    own.stream->start_time = start;
    const AvFormatVideoStream video(nullptr, own.stream, own.context);
    const Maybe<long long> found = video.frameOfTimestamp(stamp);
    QCOMPARE(found.isPresent(), counts);
    if (!counts)
        return;
    QCOMPARE(qint64(found.value()), frame);
    QCOMPARE(video.timestampOfFrame(int(frame)), Maybe<long long>(stamp));
}

void TestAvFormatContainer::packetsStayUntilTheSeek()
{
    std::unique_ptr<Container> container = open("mpeg4.avi", Util::FileType::avi());
    QVERIFY(container);
    QVERIFY(container->seek(0));
    VideoStream *video = container->videoStream(0);
    AudioStream *audio = container->audioStream(0);
    const QByteArray first = video->getData().copyToByteArray();
    video->consumeData(first.size());
    QVERIFY(video->getData().size() > 0);
    QCOMPARE(video->getPacketByIndex(0).copyToByteArray(), first);
    QVERIFY(audio->getData().size() > 0);
    QCOMPARE(audio->channelCount(), 1);
    QCOMPARE(audio->sampleRate(), 48000);
    QVERIFY(audio->sampleSetCount().isAbsent());
    QVERIFY(container->seek(12));
    QCOMPARE(video->getPacketByIndex(0).size(), 0);
    QVERIFY(video->getData().size() > 0);
    QVERIFY(video->getPacketByIndex(12).size() > 0);
}

void TestAvFormatContainer::displayAspectRatios_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Util::FileType>("type");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("encodingType");
    QTest::newRow("square pixels") << "mpeg4.avi" << Util::FileType::avi() << 4 << 3
                                   << int(VideoEncoding::TypeSonyMpeg4Proxy);
    QTest::newRow("PAL DV") << "dv.dv" << Util::FileType::dv() << 4 << 3 << int(VideoEncoding::TypeDV);
    // Raw video in AVI tells no pixel shape: known, but 0:1.
    QTest::newRow("no sample aspect") << "raw.avi" << Util::FileType::avi() << 0 << 1
                                      << int(VideoEncoding::TypeQuickTimeUncompressed);
}

void TestAvFormatContainer::displayAspectRatios()
{
    QFETCH(QString, name);
    QFETCH(Util::FileType, type);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, encodingType);
    std::unique_ptr<Container> container = open(name, type);
    QVERIFY(container);
    const Maybe<AspectRatio> ratio = container->displayAspectRatio();
    QVERIFY(ratio.isPresent());
    QCOMPARE(ratio.value().numerator(), numerator);
    QCOMPARE(ratio.value().denominator(), denominator);
    QCOMPARE(int(ratio.value().type()), int(AspectRatio::Display));
    QCOMPARE(int(container->videoEncoding().type()), encodingType);
}

void TestAvFormatContainer::unknownSoundDropped()
{
    MessageCapture capture;
    std::unique_ptr<Container> container = open("ac3.avi", Util::FileType::avi());
    QVERIFY(container);
    QCOMPARE(container->audioStreamCount(), 0);
    QVERIFY(hasWarning(capture, "AvFormatAudioStream: don't know codec"));
    // Its packets are thrown away as they are read.
    VideoStream *video = container->videoStream(0);
    int packets = 0;
    for (Mem::ConstSection data = video->getData(); data.size() > 0; data = video->getData()) {
        video->consumeData(data.size());
        ++packets;
    }
    QCOMPARE(packets, container->frameCount());
}

void TestAvFormatContainer::timeStampsOutsideTheStream_data()
{
    TestMedia::addLocalAndHttpRows();
}

// A corrupt file's time stamps and start can lie anywhere in 64 bits. Those whose distance from
// the stream's start does not fit in them count no frame: no key frame is taken from them, and
// their packets are read as ffprobe reads them, also after a seek.
void TestAvFormatContainer::timeStampsOutsideTheStream()
{
    QFETCH(bool, http);
    const QString name = QStringLiteral("second-file.flv");
    QByteArray output;
    QVERIFY(TestMedia::runTool(QStringLiteral(ZUREDI_FFPROBE),
        {"-v", "error", "-count_packets", "-select_streams", "v:0", "-show_entries", "stream=nb_read_packets", "-of",
            "csv=p=0", path(name)},
        &output));
    const int expected = output.trimmed().split(',').first().toInt();
    QVERIFY(expected > m_secondGop);
    std::unique_ptr<Container> container = open(name, Util::FileType::flv(), http);
    QVERIFY(container);
    VideoStream *stream = container->videoStream(0);
    const auto readAll = [stream] {
        int packets = 0;
        for (Mem::ConstSection data = stream->getData(); data.size() > 0; data = stream->getData()) {
            stream->consumeData(data.size());
            ++packets;
        }
        return packets;
    };
    // Opened, the file is read from the picture made a key frame, the third before the second GOP
    // (the decoder's configuration is no packet).
    const int before = m_secondGop - 3 - 1;
    QCOMPARE(readAll(), expected - before);
    // Sought, that picture is dropped too, since it lies before the start; the one without time
    // stamps ends the dropping.
    QVERIFY(container->seek(0));
    QCOMPARE(readAll(), expected - before - 1);
    // The key frames stamped in the stream come before its start: none is named, and 25 fps gives
    // the fixed GOPs of 12.
    for (int frame : {0, 1, 12, 13})
        QCOMPARE(container->gopStartToDecode(frame), Maybe<int>(frame / 12 * 12));
}

// A stream whose frames are counted so finely that a packet's frame number from its start does
// not fit in 64 bits: the packet is not taken for one before the frame sought.
void TestAvFormatContainer::framesBeyond64Bits()
{
    std::unique_ptr<Container> container = open("h264.flv", Util::FileType::flv());
    QVERIFY(container);
    QVERIFY(container->seek(0));
    auto *video = dynamic_cast<AvFormatVideoStream *>(container->videoStream(0));
    QVERIFY(video);
    video->avStream()->r_frame_rate = AVRational {std::numeric_limits<int>::max(), 1};
    video->avStream()->start_time = -5000000000000;
    QVERIFY(video->getData().size() > 0);
}

void TestAvFormatContainer::throughTheReader_data()
{
    TestMedia::addLocalAndHttpRows();
}

// The whole road a player takes: the reader over the factory's container and decoder, seeking
// back and forth.
void TestAvFormatContainer::throughTheReader()
{
    QFETCH(bool, http);
    const QList<QByteArray> md5s = frameMd5s("mpeg4.avi");
    ClipFiles files = clipOf(urlOf("mpeg4.avi", http), Util::FileType::avi());
    std::unique_ptr<Reader> reader(Reader::create(files));
    QVERIFY(reader);
    QVERIFY(reader->initialize());
    FrameStream *stream = reader->frameStream();
    QVERIFY(stream);
    QCOMPARE(stream->frameCount(), md5s.size());
    for (int frame : {30, 5, 12, 11, 49, 0, 1, 2}) {
        QVERIFY(stream->seek(frame));
        const Frame decoded = stream->getFrame();
        QVERIFY(!decoded.picture().isNull());
        QVERIFY2(pictureMd5(decoded.picture()) == md5s.at(frame), qPrintable(QString::number(frame)));
    }
}

void TestAvFormatContainer::xdcamInSonyMxf()
{
    // A Sony custom MXF file's MPEG-2 is told apart by its size, packing and field order.
    std::unique_ptr<Container> container = open("xdcam.mxf", Util::FileType::mxfopsonycustom());
    QVERIFY(container);
    QCOMPARE(int(container->videoEncoding().type()), int(VideoEncoding::TypeXDCAM));
    QCOMPARE(container->videoEncoding().encodedSize(), FrameSize(1920, 1080));
    QCOMPARE(container->frameCount(), 3);
    QVERIFY(container->isXdCamMpeg2());
}

// The MOV container's MPEG-4 Part 2 through the reader and FFmpeg's decoder: the decoder gets
// the stream's VOL header, so every frame is ffmpeg's, in order.
void TestAvFormatContainer::mpeg4PartTwoInMp4()
{
    const QList<QByteArray> md5s = frameMd5s("mpeg4.mp4");
    QCOMPARE(md5s.size(), 50);
    std::unique_ptr<Reader> reader(
        Reader::create(clipOf(QUrl::fromLocalFile(path("mpeg4.mp4")), Util::FileType::mp4())));
    QVERIFY(reader);
    // MPEG-4 Part 2 in MOV is read only when asked for.
    reader->setAllowUnsafe(true);
    QVERIFY(reader->initialize());
    QVERIFY(reader->videoStreamInfo());
    QCOMPARE(reader->videoStreamInfo().value().encoding().type(), VideoEncoding::TypeMpeg4);
    FrameStream *stream = reader->frameStream();
    QVERIFY(stream);
    QCOMPARE(stream->frameCount(), md5s.size());
    for (int frame = 0; frame < md5s.size(); ++frame) {
        const Frame decoded = stream->getFrame();
        QVERIFY(!decoded.picture().isNull());
        QVERIFY2(pictureMd5(decoded.picture()) == md5s.at(frame), qPrintable(QString::number(frame)));
    }
    // Seeks within the first GOP; those into later ones start at a key frame that B-frames of
    // the GOP before follow in decode order, which is not what is at stake here.
    for (int frame : {5, 0, 9, 2, 1, 7}) {
        QVERIFY(stream->seek(frame));
        const Frame decoded = stream->getFrame();
        QVERIFY(!decoded.picture().isNull());
        QVERIFY2(pictureMd5(decoded.picture()) == md5s.at(frame), qPrintable(QString::number(frame)));
    }
}

QTEST_GUILESS_MAIN(TestAvFormatContainer)
#include "tst_avformatcontainer.moc"
